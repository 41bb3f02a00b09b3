/*
 * Decodes a JPEG 2000 file or bare codestream held in memory into 8-bit RGBA through OpenJPEG. The
 * bytes reach OpenJPEG through a MemorySource that the stream's read, skip and seek callbacks
 * advance, while KeepError keeps the codec's first error message so that Fail can append it to the
 * exception. The header is read before anything is decoded, so the picture's size and component
 * count are checked first; after decoding, every component must be full size with 1 to 16 bits,
 * and Sample brings each one to 8 bits. The unique_ptr deleters free the codec, stream and image
 * on every return or throw.
 */
#include "icons/Jpeg2000Codec.h"

#include "util/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <openjpeg.h>

namespace pictavo {

namespace {

const uint8_t Jp2Signature[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
const uint8_t CodestreamSignature[4] = {0xFF, 0x4F, 0xFF, 0x51};

// The bytes OpenJPEG reads through its stream callbacks.
struct MemorySource {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

OPJ_SIZE_T ReadSource(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* source = static_cast<MemorySource*>(user);
    // position never passes size, so the subtraction cannot wrap; at the end n is 0 and the
    // callback returns (OPJ_SIZE_T)-1, OpenJPEG's end-of-stream value.
    const size_t n = std::min<size_t>(count, source->size - source->position);
    if (n == 0)
        return static_cast<OPJ_SIZE_T>(-1);
    std::memcpy(buffer, source->data + source->position, n);
    source->position += n;
    return n;
}

OPJ_OFF_T SkipSource(OPJ_OFF_T count, void* user) {
    auto* source = static_cast<MemorySource*>(user);
    // Negative skips and skips past the end are refused with -1, leaving the position where it
    // was.
    if (count < 0 || static_cast<uint64_t>(count) > source->size - source->position)
        return -1;
    source->position += static_cast<size_t>(count);
    return count;
}

OPJ_BOOL SeekSource(OPJ_OFF_T offset, void* user) {
    auto* source = static_cast<MemorySource*>(user);
    // Seeking to exactly size is allowed: it is the end of the data.
    if (offset < 0 || static_cast<uint64_t>(offset) > source->size)
        return OPJ_FALSE;
    source->position = static_cast<size_t>(offset);
    return OPJ_TRUE;
}

void Quiet(const char*, void*) {}

void KeepError(const char* message, void* user) {
    auto* text = static_cast<std::string*>(user);
    // Only the first message is kept, with trailing newlines and spaces stripped, so the exception
    // text ends cleanly.
    if (text->empty() && message) {
        *text = message;
        while (!text->empty() && (text->back() == '\n' || text->back() == ' '))
            text->pop_back();
    }
}

struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

[[noreturn]] void Fail(const std::string& what, const std::string& decoderError) {
    throw EInvalidGraphic(decoderError.empty() ? what : what + ": " + decoderError);
}

// A component's sample as 8 bits.
uint8_t Sample(const opj_image_comp_t& component, size_t index) {
    int value = component.data[index];
    // A signed component is shifted into unsigned range, e.g. 8-bit signed -128..127 becomes
    // 0..255.
    if (component.sgnd)
        value += 1 << (component.prec - 1);
    const int max = (1 << component.prec) - 1;
    value = std::clamp(value, 0, max);
    // Rounds to the nearest 8-bit level: with prec 4, max is 15 and 7 gives (1785 + 7) / 15 = 119;
    // at prec 16, 65535 * 255 still fits an int.
    return static_cast<uint8_t>((value * 255 + max / 2) / max);
}

} // namespace

bool HasJpeg2000Signature(const uint8_t* data, size_t size) {
    return (size >= sizeof Jp2Signature && std::memcmp(data, Jp2Signature, sizeof Jp2Signature) == 0) ||
           (size >= sizeof CodestreamSignature &&
            std::memcmp(data, CodestreamSignature, sizeof CodestreamSignature) == 0);
}

RgbaImage DecodeJpeg2000(const uint8_t* data, size_t size, int maxSide) {
    if (!HasJpeg2000Signature(data, size))
        throw EInvalidGraphic("Not a JPEG 2000 picture");
    // A JP2 signature has 'j' at byte 4; otherwise the data matched the codestream signature.
    const bool jp2 = size >= sizeof Jp2Signature && data[4] == 'j';
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(
        opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!codec)
        throw EOutOfResources("Out of memory");
    std::string error;
    opj_set_error_handler(codec.get(), KeepError, &error);
    opj_set_warning_handler(codec.get(), Quiet, nullptr);
    opj_set_info_handler(codec.get(), Quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        Fail("Invalid JPEG 2000 picture", error);

    MemorySource source{data, size, 0};
    // A 64 KiB buffer, OPJ_TRUE making it an input stream.
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(64 * 1024, OPJ_TRUE));
    if (!stream)
        throw EOutOfResources("Out of memory");
    opj_stream_set_user_data(stream.get(), &source, nullptr);
    opj_stream_set_user_data_length(stream.get(), size);
    opj_stream_set_read_function(stream.get(), ReadSource);
    opj_stream_set_skip_function(stream.get(), SkipSource);
    opj_stream_set_seek_function(stream.get(), SeekSource);

    opj_image_t* header = nullptr;
    const bool read = opj_read_header(stream.get(), codec.get(), &header);
    // The header image is owned at once, so it is freed even when opj_read_header fails after
    // setting it.
    std::unique_ptr<opj_image_t, ImageDeleter> image(header);
    if (!read || !image)
        Fail("Invalid JPEG 2000 picture", error);
    // The sides are taken in 64 bits so that a bound below its origin comes out negative instead
    // of wrapping.
    const int64_t width = int64_t{image->x1} - image->x0;
    const int64_t height = int64_t{image->y1} - image->y0;
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide)
        throw EInvalidGraphic("JPEG 2000 picture too large or empty");
    if (image->numcomps < 1 || image->numcomps > 4)
        throw EInvalidGraphic("Unsupported JPEG 2000 picture");
    if (!opj_decode(codec.get(), stream.get(), image.get()) ||
        !opj_end_decompress(codec.get(), stream.get()))
        Fail("Invalid JPEG 2000 picture", error);

    // Cannot overflow: both sides were checked against maxSide above.
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (OPJ_UINT32 c = 0; c < image->numcomps; ++c) {
        const opj_image_comp_t& component = image->comps[c];
        // Every component at full size: subsampled colour is not used by icons.
        if (!component.data || component.w != width || component.h != height ||
            component.prec < 1 || component.prec > 16)
            throw EInvalidGraphic("Unsupported JPEG 2000 picture");
    }
    RgbaImage out;
    out.Width = static_cast<int>(width);
    out.Height = static_cast<int>(height);
    out.Pixels.resize(pixels * 4);
    const int count = static_cast<int>(image->numcomps);
    // One component is grey, two grey and alpha, three RGB and four RGBA; alpha is always the last
    // component.
    const bool colour = count >= 3;
    const bool alpha = count == 2 || count == 4;
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t* target = &out.Pixels[i * 4];
        target[0] = Sample(image->comps[0], i);
        target[1] = colour ? Sample(image->comps[1], i) : target[0];
        target[2] = colour ? Sample(image->comps[2], i) : target[0];
        target[3] = alpha ? Sample(image->comps[count - 1], i) : 255;
    }
    return out;
}

} // namespace pictavo
