/*
 * Reads a PNG file from disk one 8-bit RGBA row at a time, so a large picture is never held whole.
 * The constructor opens the file, creates libpng structures that allocate through LimitedMalloc
 * and report through OnError, and reads the header with its size checks; each ReadRow then decodes
 * the next row into the caller's buffer. All libpng state lives in one heap Job, and ReadHeader
 * and ReadOneRow each set their own setjmp point, because a jump can only return to a frame that
 * is still running.
 */
#include "icons/PngRowReader.h"

#include "icons/PngToRgba.h"
#include "util/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace pictavo {

namespace {

constexpr uint32_t MaxSide = 16384;
// Deflate cannot expand data by more than this factor.
constexpr uint64_t MaxDeflateRatio = 1032;

} // namespace

// Everything libpng's longjmp may skip over lives here, never in a frame it jumps across.
struct PngRowReader::Job {
    FILE* file = nullptr;
    // Drives both the allocation cap and the size check; it is 0 when ftell fails, which leaves a
    // 4 MB allocation cap.
    uint64_t fileSize = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    char error[256] = {};
    uint32_t width = 0;
    uint32_t height = 0;
};

namespace {

void OnError(png_structp png, png_const_charp message) {
    auto* job = static_cast<PngRowReader::Job*>(png_get_error_ptr(png));
    std::snprintf(job->error, sizeof job->error, "%s", message ? message : "PNG error");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// No single allocation beyond the file's size (or 4 MB): a chunk length field claiming
// gigabytes fails as out of memory instead of reserving them.
png_voidp LimitedMalloc(png_structp png, png_alloc_size_t size) {
    const auto* job = static_cast<const PngRowReader::Job*>(png_get_mem_ptr(png));
    if (size > std::max<png_alloc_size_t>(job->fileSize, png_alloc_size_t{4} << 20))
        return nullptr;
    return std::malloc(size);
}

void LimitedFree(png_structp, png_voidp memory) {
    std::free(memory);
}

bool ReadHeader(PngRowReader::Job* job) {
    // After a jump this returns false with the message in job->error; the jump point dies with
    // this frame, so each row read sets a new one.
    if (setjmp(png_jmpbuf(job->png)))
        return false;
    png_set_user_limits(job->png, MaxSide, MaxSide);
    png_init_io(job->png, job->file);
    png_read_info(job->png, job->info);
    png_structp png = job->png;
    png_infop info = job->info;
    job->width = png_get_image_width(png, info);
    job->height = png_get_image_height(png, info);
    const uint64_t rawBytes = uint64_t{job->height} * (png_get_rowbytes(png, info) + 1);
    // Example: a 100-byte file claiming 10000 x 10000 RGBA needs about 400 million raw bytes
    // against a bound of 184224, and is rejected.
    if (rawBytes > MaxDeflateRatio * job->fileSize + 8 * uint64_t{job->height} + 1024)
        png_error(png, "PNG image is larger than its data");
    // Reading one row at a time yields finished picture rows only for a file that is not
    // interlaced.
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
        png_error(png, "Interlaced PNG pictures this large are not supported");
    ExpandPngToRgba8(png, info);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t{job->width} * 4)
        png_error(png, "Unsupported PNG pixel format");
    return true;
}

bool ReadOneRow(PngRowReader::Job* job, uint8_t* rgba) {
    if (setjmp(png_jmpbuf(job->png)))
        return false;
    // rgba must hold Width() * 4 bytes.
    png_read_row(job->png, rgba, nullptr);
    return true;
}

void Close(PngRowReader::Job& job) {
    if (job.png)
        png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr);
    if (job.file)
        std::fclose(job.file);
    job.png = nullptr;
    job.info = nullptr;
    job.file = nullptr;
}

} // namespace

PngRowReader::PngRowReader(const std::string& fileName) : job_(std::make_unique<Job>()) {
    job_->file = std::fopen(fileName.c_str(), "rb");
    if (!job_->file)
        throw EFOpenError(Format("Cannot open file \"%s\". %s", fileName.c_str(),
                                 std::strerror(errno)));
    std::fseek(job_->file, 0, SEEK_END);
    const long size = std::ftell(job_->file);
    std::fseek(job_->file, 0, SEEK_SET);
    // ftell gives -1 on failure, which becomes a size of 0.
    job_->fileSize = size > 0 ? static_cast<uint64_t>(size) : 0;
    job_->png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, job_.get(), OnError, OnWarning,
                                         job_.get(), LimitedMalloc, LimitedFree);
    if (job_->png)
        job_->info = png_create_info_struct(job_->png);
    // Both failure paths fall through to the throw below; only a header read without error
    // returns.
    if (!job_->png || !job_->info)
        std::snprintf(job_->error, sizeof job_->error, "Out of memory");
    else if (ReadHeader(job_.get()))
        return;
    const std::string error = job_->error;
    Close(*job_); // no destructor runs for a constructor that raises
    throw EInvalidGraphic(error);
}

PngRowReader::~PngRowReader() {
    Close(*job_);
}

int PngRowReader::Width() const {
    return static_cast<int>(job_->width);
}

int PngRowReader::Height() const {
    return static_cast<int>(job_->height);
}

void PngRowReader::ReadRow(uint8_t* rgba) {
    // The row that failed is lost, and the message comes from the job's error buffer.
    if (!ReadOneRow(job_.get(), rgba))
        throw EInvalidGraphic(job_->error);
}

} // namespace pictavo
