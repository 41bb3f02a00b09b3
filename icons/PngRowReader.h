#pragma once
// A PNG file read a row at a time as 8-bit RGBA, for pictures too large to hold decoded
// (an 8192-pixel square is 256 MB of pixels): only one row and libpng's own state are in
// memory at once.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace pictavo {

class PngRowReader {
public:
    // Opens the file and reads its header. Raises EFOpenError when it cannot be opened,
    // EInvalidGraphic for anything that is not a PNG, for an interlaced picture (its rows
    // come in seven passes, which needs the whole picture), for a side above 16384, and
    // for a picture larger than the file's compressed data could hold.
    explicit PngRowReader(const std::string& fileName);
    ~PngRowReader();
    PngRowReader(const PngRowReader&) = delete;
    PngRowReader& operator=(const PngRowReader&) = delete;

    int Width() const;
    int Height() const;
    // Decodes the next row into `rgba` (Width() x 4 bytes). Raises EInvalidGraphic with
    // the decoder's message for damaged or missing data.
    void ReadRow(uint8_t* rgba);

    struct Job;

private:
    std::unique_ptr<Job> job_;
};

} // namespace pictavo
