/*
 * Decodes and encodes PNG data in memory through libpng, with limits taken from the input's size.
 * LoadFromBytes fills a ReadJob, and RunRead sets libpng up with callbacks that read from the
 * job's buffer, cap each allocation and store errors before libpng jumps back to RunRead's setjmp
 * point. PrepareRead rejects pictures too large for their data and sets up 8-bit RGBA rows that
 * point into one pixel buffer. EncodePngRows runs RunWrite, which asks the caller for each row and
 * appends libpng's output to a vector. PngFileLength finds IEND by chunk lengths alone, and Draw
 * blends pixels onto a blue-green-red-alpha canvas.
 */
#include "icons/PngCodec.h"

#include "icons/PngToRgba.h"
#include "util/Exceptions.h"
#include "util/Stream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace pictavo {

namespace {

// Passed to png_set_user_limits as both the width and the height limit, so libpng itself raises an
// error for a larger header.
constexpr uint32_t MaxSide = 16384;
// The cap on decoded RGBA bytes: 4096 x 4096 x 4 is exactly 64 MB and passes, since only a larger
// value is rejected.
constexpr uint64_t MaxPixelBytes = uint64_t{64} << 20;
// Deflate cannot expand data by more than this factor.
constexpr uint64_t MaxDeflateRatio = 1032;

// libpng reports errors by longjmp. Everything a job touches across that jump lives in
// the job itself (owned by the caller), so the jump skips no destructor.
struct ReadJob {
    // position advances in ReadBytes; after a successful decode LoadFromBytes uses it as the end
    // of the PNG file.
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    char error[256] = {};
    uint32_t width = 0;
    uint32_t height = 0;
    // Both point at vectors in LoadFromBytes's frame, which the jump never crosses; rows gets one
    // pointer per picture row into pixels.
    std::vector<uint8_t>* pixels = nullptr;
    std::vector<png_bytep>* rows = nullptr;
};

struct WriteJob {
    uint32_t width = 0;
    uint32_t height = 0;
    char error[256] = {};
    std::vector<uint8_t>* output = nullptr;
    const std::function<void(int, uint8_t*)>* fillRow = nullptr;
    // Owned outside RunWrite: libpng's error handling jumps over that frame's destructors.
    std::vector<uint8_t> row;
};

// Truncates to 255 characters plus the terminator; a null message becomes "PNG error".
void StoreError(char (&target)[256], const char* message) {
    std::snprintf(target, sizeof target, "%s", message ? message : "PNG error");
}

// libpng's error handler must not return, so after storing the text it jumps to the setjmp point
// in RunRead.
void OnReadError(png_structp png, png_const_charp message) {
    StoreError(static_cast<ReadJob*>(png_get_error_ptr(png))->error, message);
    png_longjmp(png, 1);
}

void OnWriteError(png_structp png, png_const_charp message) {
    StoreError(static_cast<WriteJob*>(png_get_error_ptr(png))->error, message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep target, png_size_t count) {
    ReadJob* job = static_cast<ReadJob*>(png_get_io_ptr(png));
    // Compares against the bytes left instead of adding to position, so a huge count cannot
    // overflow; png_error does not return.
    if (count > job->size - job->position)
        png_error(png, "Unexpected end of PNG data");
    std::memcpy(target, job->data + job->position, count);
    job->position += count;
}

void WriteBytes(png_structp png, png_bytep data, png_size_t count) {
    WriteJob* job = static_cast<WriteJob*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        job->output->insert(job->output->end(), data, data + count);
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    // png_error is raised only after the catch block has ended, so the jump never leaves a handler
    // whose exception is still active.
    if (failed)
        png_error(png, "Out of memory");
}

void FlushBytes(png_structp) {}

// The decoder allocates a chunk's whole length before reading it. No chunk can be
// longer than the data, so one allocation may not exceed the data's size (or 4 MB,
// room for rows, the inflate state and compressed text); a length field beyond that
// then fails as out of memory instead of reserving gigabytes.
png_voidp LimitedMalloc(png_structp png, png_alloc_size_t size) {
    const ReadJob* job = static_cast<const ReadJob*>(png_get_mem_ptr(png));
    // Example: a 1 KB file whose chunk claims 100 MB asks for more than max(1 KB, 4 MB), gets
    // null, and libpng raises its out-of-memory error.
    if (size > std::max<png_alloc_size_t>(job->size, png_alloc_size_t{4} << 20))
        return nullptr;
    return std::malloc(size);
}

void LimitedFree(png_structp, png_voidp memory) {
    std::free(memory);
}

// Sets up the transformations that turn any PNG into 8-bit RGBA and sizes the buffers.
// Returns false (with job->error set) when the image is too large for its data.
bool PrepareRead(png_structp png, png_infop info, ReadJob* job) {
    png_read_info(png, info);
    job->width = png_get_image_width(png, info);
    job->height = png_get_image_height(png, info);
    // Filtered bytes per row plus one filter byte. Example: a 100-byte file claiming 10000 x 10000
    // RGBA needs about 400 million bytes, far above 1032 * 100 + 8 * 10000 + 1024 = 184224, so it
    // is rejected.
    const uint64_t rawBytes = uint64_t{job->height} * (png_get_rowbytes(png, info) + 1);
    const uint64_t outBytes = uint64_t{job->width} * job->height * 4;
    if (rawBytes > MaxDeflateRatio * job->size + 8 * uint64_t{job->height} + 1024 ||
        outBytes > MaxPixelBytes) {
        StoreError(job->error, "PNG image is larger than its data");
        return false;
    }
    ExpandPngToRgba8(png, info);
    // Makes png_read_image run all interlace passes, so every row is complete when it returns.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Each row pointer below addresses exactly width * 4 bytes; any other row size after the
    // transformations would overrun them.
    if (png_get_rowbytes(png, info) != size_t{job->width} * 4) {
        StoreError(job->error, "Unsupported PNG pixel format");
        return false;
    }
    try {
        // outBytes is at most 64 MB here, so the cast is exact; pixels must not be reallocated
        // after the row pointers are taken.
        job->pixels->assign(static_cast<size_t>(outBytes), 0);
        job->rows->resize(job->height);
    } catch (const std::bad_alloc&) {
        StoreError(job->error, "Out of memory");
        return false;
    }
    for (uint32_t y = 0; y < job->height; ++y)
        (*job->rows)[y] = job->pixels->data() + size_t{y} * job->width * 4;
    return true;
}

bool RunRead(ReadJob* job) {
    // The job serves as error pointer and memory pointer, which is how OnReadError and
    // LimitedMalloc find it.
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, job, OnReadError, OnWarning,
                                               job, LimitedMalloc, LimitedFree);
    if (!png) {
        StoreError(job->error, "Out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        StoreError(job->error, "Out of memory");
        return false;
    }
    // Reached again with a non-zero value when an error handler jumps; the message is already in
    // job->error.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_user_limits(png, MaxSide, MaxSide);
    png_set_read_fn(png, job, ReadBytes);
    // PrepareRead's own checks return false without jumping, so the structures are released here
    // too.
    if (!PrepareRead(png, info, job)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_read_image(png, job->rows->data());
    // Reads the chunks after the image data up to IEND, leaving position just behind IEND for
    // LoadFromBytes.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// A failure of the caller's row maker must not unwind through libpng's frames.
bool FillRow(const WriteJob& job, int y, uint8_t* row) {
    try {
        (*job.fillRow)(y, row);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool RunWrite(WriteJob* job) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job, OnWriteError, OnWarning);
    if (!png) {
        StoreError(job->error, "Out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        StoreError(job->error, "Out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, job, WriteBytes, FlushBytes);
    png_set_IHDR(png, info, job->width, job->height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < job->height; ++y) {
        // Any failure of the caller's row maker is reported as "Out of memory" and jumps to the
        // setjmp point above.
        if (!FillRow(*job, static_cast<int>(y), job->row.data()))
            png_error(png, "Out of memory");
        png_write_row(png, job->row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

void TPngImage::LoadFromBytes(const uint8_t* data, size_t size) {
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    ReadJob job;
    job.data = data;
    // Null data counts as zero bytes, so the first read raises an error instead of copying from
    // null.
    job.size = data ? size : 0;
    job.pixels = &pixels;
    job.rows = &rows;
    // The members are assigned only after a successful decode; on failure the previous picture
    // stays as it was.
    if (!RunRead(&job))
        throw EInvalidGraphic(job.error);
    width_ = static_cast<int>(job.width);
    height_ = static_cast<int>(job.height);
    pixels_ = std::move(pixels);
    // The decoder stops behind IEND: padding a module stores after the file is left out.
    stored_.assign(data, data + job.position);
}

std::vector<uint8_t> TPngImage::SaveToBytes() const {
    if (Empty())
        throw ECompressionError("Cannot encode an empty PNG image");
    const size_t stride = static_cast<size_t>(width_) * 4;
    // Copies row y of the current pixels; stored_ is not consulted, so the output is always a
    // fresh encode.
    return EncodePngRows(width_, height_, [&](int y, uint8_t* row) {
        std::memcpy(row, pixels_.data() + static_cast<size_t>(y) * stride, stride);
    });
}

std::vector<uint8_t> EncodePngRows(int width, int height,
                                   const std::function<void(int y, uint8_t* row)>& fillRow) {
    if (width <= 0 || height <= 0)
        throw ECompressionError("Cannot encode an empty PNG image");
    std::vector<uint8_t> output;
    WriteJob job;
    job.width = static_cast<uint32_t>(width);
    job.height = static_cast<uint32_t>(height);
    job.output = &output;
    job.fillRow = &fillRow;
    // One row buffer, reused for every row RunWrite asks for.
    job.row.resize(static_cast<size_t>(width) * 4);
    if (!RunWrite(&job))
        throw ECompressionError(job.error);
    return output;
}

size_t PngFileLength(const uint8_t* data, size_t size) {
    constexpr size_t SignatureBytes = 8, ChunkFrameBytes = 12; // length, type, CRC
    size_t at = SignatureBytes;
    // Stops when fewer than 12 bytes remain for a chunk frame; size >= at keeps the subtraction
    // from wrapping. The 8-byte signature is skipped, not checked.
    while (data != nullptr && size >= at && size - at >= ChunkFrameBytes) {
        const uint64_t length = (uint64_t{data[at]} << 24) | (uint64_t{data[at + 1]} << 16) |
                                (uint64_t{data[at + 2]} << 8) | data[at + 3];
        // A chunk running past the data ends the walk and the whole size is returned. Example:
        // signature 8 + IHDR 25 + IDAT with 100 data bytes 112 + IEND 12 gives 157, also when 3
        // padding bytes follow.
        if (length > size - at - ChunkFrameBytes)
            break;
        const bool end = std::memcmp(data + at + 4, "IEND", 4) == 0;
        at += ChunkFrameBytes + static_cast<size_t>(length);
        if (end)
            return at;
    }
    return size;
}

void TPngImage::SaveToFile(const std::string& fileName) const {
    WriteFileBytes(fileName, SaveToBytes());
}

void TPngImage::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        throw EInvalidGraphic("Invalid PNG image size");
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    stored_.clear();
}

void TPngImage::Draw(platform::Surface& canvas, const platform::Rect& rect) const {
    const int w = rect.Width(), h = rect.Height();
    if (Empty() || w <= 0 || h <= 0)
        return;
    for (int dy = 0; dy < h; ++dy) {
        const int ty = rect.top + dy;
        if (ty < 0 || ty >= canvas.Height())
            continue;
        // Nearest source row, in 64 bits so dy * height_ cannot overflow: a 16-row image drawn 32
        // rows high maps dy 0 and 1 to sy 0.
        const int sy = static_cast<int>(static_cast<int64_t>(dy) * height_ / h);
        const uint8_t* sourceRow = pixels_.data() + static_cast<size_t>(sy) * width_ * 4;
        uint8_t* targetRow = canvas.Row(ty);
        for (int dx = 0; dx < w; ++dx) {
            const int tx = rect.left + dx;
            if (tx < 0 || tx >= canvas.Width())
                continue;
            const int sx = static_cast<int>(static_cast<int64_t>(dx) * width_ / w);
            const uint8_t* s = sourceRow + 4 * sx; // red, green, blue, alpha
            uint8_t* d = targetRow + 4 * tx;       // blue, green, red, alpha
            const unsigned a = s[3];
            const uint8_t rgb[3] = {s[2], s[1], s[0]};
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<uint8_t>((rgb[c] * a + d[c] * (255 - a) + 127) / 255);
            // The result's alpha is a plus the remaining share of the canvas's: a = 128 over d =
            // 255 gives 128 + 127 = 255.
            d[3] = static_cast<uint8_t>(a + (d[3] * (255 - a) + 127) / 255);
        }
    }
}

} // namespace pictavo
