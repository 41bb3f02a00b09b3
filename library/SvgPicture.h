#pragma once
// SVG pictures for make-icon, drawn with librsvg. A picture is drawn from its bytes alone:
// one that names anything outside itself (a file, an address, an external entity, a
// style sheet to import) is refused before it is parsed, and librsvg is given no base
// location, so it could not resolve such a name either.

#include "icons/IconImageRgba.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pictavo {

// True when the bytes look like an SVG document (optional byte-order mark, white space,
// XML declaration or comments, then "<svg" or "<!DOCTYPE svg"), or the file name ends in
// ".svg".
bool LooksLikeSvg(const std::vector<uint8_t>& bytes, const std::string& fileName);

// The first thing outside the document an SVG names: an external entity, a link or
// url() to anything but a fragment ("#id") or inline data ("data:"), an @import; ""
// when it names nothing. The scan is of the text as written.
std::string SvgExternalReference(const std::vector<uint8_t>& bytes);

class TSvgPicture {
public:
    // Parses the document. Raises EInvalidGraphic with a clear message when it names
    // something outside itself, is compressed (.svgz), or cannot be parsed.
    explicit TSvgPicture(const std::vector<uint8_t>& bytes);
    ~TSvgPicture();
    TSvgPicture(const TSvgPicture&) = delete;
    TSvgPicture& operator=(const TSvgPicture&) = delete;

    // The picture drawn to fit a size x size square, centred, the rest transparent.
    // Raises EInvalidGraphic when librsvg cannot draw it.
    RgbaImage Render(int size) const;

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
};

} // namespace pictavo
