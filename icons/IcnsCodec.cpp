/*
 * Reads and writes macOS icon files: an "icns" header with the total length, then elements that
 * each hold a four-byte type, a big-endian length that counts its own header, and data. Elements
 * whose type is in the Types table are decoded to RGBA. PNG data is kept as it is; JPEG 2000, ARGB
 * and run-length RGB with its separate 8-bit mask element are re-encoded as PNG, so every image
 * record carries a PNG block. One icon budget is charged for all of a file's pictures. The writer
 * puts a table of contents element first.
 */
#include "icons/IcnsCodec.h"

#include "icons/DecodeBudget.h"
#include "icons/Jpeg2000Codec.h"
#include "util/Exceptions.h"
#include "util/PngSignature.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace pictavo {

namespace {

// Both the file header and each element header are a four-byte type followed by a four-byte
// length.
constexpr size_t HeaderSize = 8;
// No ICNS type holds a picture above 1024 pixels; a JPEG 2000 one is allowed twice that.
constexpr int MaxJpeg2000Side = 2048;

// Chooses how ReadImage decodes an element whose data has neither a PNG nor a JPEG 2000 signature.
enum class ElementKind {
    PngOnly,   // PNG or JPEG 2000
    Argb,      // "ARGB" and four run-length channels, or PNG or JPEG 2000
    Rgb,       // three run-length channels (or uncompressed), or PNG or JPEG 2000
};

struct TypeInfo {
    const char* Name;
    int Side;
    ElementKind Kind;
    // nullptr for types that have no separate mask element.
    const char* Mask; // the 8-bit mask of a run-length RGB type
};

// Side is both the width and the height in pixels. Any type that is not listed here, such as a
// mask or "TOC ", yields no image.
const TypeInfo Types[] = {
    {"is32", 16, ElementKind::Rgb, "s8mk"},     {"il32", 32, ElementKind::Rgb, "l8mk"},
    {"ih32", 48, ElementKind::Rgb, "h8mk"},     {"it32", 128, ElementKind::Rgb, "t8mk"},
    {"icp4", 16, ElementKind::Rgb, nullptr},    {"icp5", 32, ElementKind::Rgb, nullptr},
    {"icp6", 64, ElementKind::PngOnly, nullptr}, {"ic07", 128, ElementKind::PngOnly, nullptr},
    {"ic08", 256, ElementKind::PngOnly, nullptr}, {"ic09", 512, ElementKind::PngOnly, nullptr},
    {"ic10", 1024, ElementKind::PngOnly, nullptr}, {"ic11", 32, ElementKind::PngOnly, nullptr},
    {"ic12", 64, ElementKind::PngOnly, nullptr}, {"ic13", 256, ElementKind::PngOnly, nullptr},
    {"ic14", 512, ElementKind::PngOnly, nullptr}, {"ic04", 16, ElementKind::Argb, nullptr},
    {"ic05", 32, ElementKind::Argb, nullptr},   {"icsb", 18, ElementKind::Argb, nullptr},
    {"icsB", 36, ElementKind::PngOnly, nullptr}, {"sb24", 24, ElementKind::PngOnly, nullptr},
    {"SB24", 48, ElementKind::PngOnly, nullptr},
};

// Linear search; nullptr for an unlisted type.
const TypeInfo* FindType(uint32_t type) {
    for (const TypeInfo& info : Types)
        if (IcnsType(info.Name) == type)
            return &info;
    return nullptr;
}

uint32_t LoadU32BE(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

void AppendU32BE(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

[[noreturn]] void BadData(const char* type) {
    throw EInvalidGraphic(std::string("Invalid ICNS image data (") + type + ")");
}

// The first element of the type wins, and later duplicates are ignored.
const IcnsElement* FindElement(const std::vector<IcnsElement>& elements, const char* name) {
    const uint32_t type = IcnsType(name);
    for (const IcnsElement& element : elements)
        if (element.Type == type)
            return &element;
    return nullptr;
}

// The picture of a run-length RGB element: three channel planes, after four zero bytes
// for it32; or, at exactly four bytes a pixel, the pixels uncompressed (a pad byte, red,
// green, blue).
std::vector<uint8_t> DecodeRgb(const TypeInfo& info, const std::vector<uint8_t>& data) {
    // For is32 this gives 256 pixels: data of exactly 1024 bytes is read as uncompressed, and
    // anything else must unpack to 768 bytes of planes. Alpha starts at 255 in every case.
    const size_t pixels = static_cast<size_t>(info.Side) * info.Side;
    std::vector<uint8_t> rgba(pixels * 4, 255);
    if (data.size() == pixels * 4) {
        for (size_t i = 0; i < pixels; ++i)
            std::memcpy(&rgba[i * 4], &data[i * 4 + 1], 3);
        return rgba;
    }
    // it32 data carries four leading bytes before its planes, and they are skipped.
    const size_t skip = std::string(info.Name) == "it32" ? 4 : 0;
    if (data.size() < skip)
        BadData(info.Name);
    std::vector<uint8_t> planes(pixels * 3);
    if (!UnpackIcnsRle(data.data() + skip, data.size() - skip, planes.data(), planes.size()))
        BadData(info.Name);
    // Plane c holds channel c of every pixel in order; this loop interleaves the planes into RGBA.
    for (size_t i = 0; i < pixels; ++i)
        for (size_t c = 0; c < 3; ++c)
            rgba[i * 4 + c] = planes[c * pixels + i];
    return rgba;
}

// An ARGB element: "ARGB", then the alpha, red, green and blue planes run-length coded.
std::vector<uint8_t> DecodeArgb(const TypeInfo& info, const std::vector<uint8_t>& data) {
    // The caller has matched "ARGB", so the data has at least the four bytes skipped here.
    const size_t pixels = static_cast<size_t>(info.Side) * info.Side;
    std::vector<uint8_t> planes(pixels * 4);
    if (!UnpackIcnsRle(data.data() + 4, data.size() - 4, planes.data(), planes.size()))
        BadData(info.Name);
    std::vector<uint8_t> rgba(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        // The alpha plane comes first in the data and moves to the fourth byte of each pixel.
        rgba[i * 4 + 0] = planes[pixels + i];
        rgba[i * 4 + 1] = planes[2 * pixels + i];
        rgba[i * 4 + 2] = planes[3 * pixels + i];
        rgba[i * 4 + 3] = planes[i];
    }
    return rgba;
}

bool IsArgb(const std::vector<uint8_t>& data) {
    return data.size() >= 4 && std::memcmp(data.data(), "ARGB", 4) == 0;
}

// A decoded picture as an image record holding a PNG file, like an ICO's PNG image: every
// image of the container is then a stored PNG that is written out as it is.
TMultiIconImage PixelImage(int width, int height, const std::vector<uint8_t>& rgba) {
    // Rows are copied top-down, each one width × 4 bytes.
    const size_t stride = static_cast<size_t>(width) * 4;
    const std::vector<uint8_t> png = EncodePngRows(width, height, [&](int y, uint8_t* row) {
        std::memcpy(row, rgba.data() + static_cast<size_t>(y) * stride, stride);
    });
    TMultiIconImage image;
    TakePngImageBlock(image, png.data(), png.size());
    return image;
}

// One element's image; false for a type that holds no picture.
bool ReadImage(const std::vector<IcnsElement>& elements, const IcnsElement& element,
               TDecodeBudget& budget, TMultiIconImage& image) {
    // The signature checks run before the kind is looked at, so any listed type may hold PNG or
    // JPEG 2000.
    const TypeInfo* info = FindType(element.Type);
    if (!info)
        return false;
    const std::vector<uint8_t>& data = element.Data;
    if (HasPngSignature(data.data(), data.size())) {
        // A PNG is priced from its header before it is kept.
        budget.Spend(DecodedBytesOfBlock(data.data(), data.size()));
        TakePngImageBlock(image, data.data(), data.size());
    } else if (HasJpeg2000Signature(data.data(), data.size())) {
        // The JPEG 2000 size is known only after decoding. MaxJpeg2000Side bounds that decoding,
        // and only the result is charged.
        RgbaImage picture = DecodeJpeg2000(data.data(), data.size(), MaxJpeg2000Side);
        budget.Spend(picture.Pixels.size());
        image = PixelImage(picture.Width, picture.Height, picture.Pixels);
    } else if (info->Kind == ElementKind::Argb && IsArgb(data)) {
        // For example, ic04 is charged 4 × 16 × 16 = 1024 bytes.
        budget.Spend(uint64_t{4} * info->Side * info->Side);
        image = PixelImage(info->Side, info->Side, DecodeArgb(*info, data));
    } else if (info->Kind == ElementKind::Rgb) {
        budget.Spend(uint64_t{4} * info->Side * info->Side);
        std::vector<uint8_t> rgba = DecodeRgb(*info, data);
        const size_t pixels = rgba.size() / 4;
        // The mask replaces alpha only when it has at least one byte per pixel; otherwise alpha
        // stays at 255. icp4 and icp5 have no mask.
        const IcnsElement* mask = info->Mask ? FindElement(elements, info->Mask) : nullptr;
        if (mask && mask->Data.size() >= pixels)
            for (size_t i = 0; i < pixels; ++i)
                rgba[i * 4 + 3] = mask->Data[i];
        image = PixelImage(info->Side, info->Side, rgba);
    } else {
        // Reached by a PngOnly type without a signature, or an Argb type without "ARGB". The
        // exception ends the read of the whole file.
        BadData(info->Name);
    }
    image.BitsPerPixel = 32;
    // Records the element's stored size, not the size of the PNG that was made.
    image.BytesInRes = static_cast<int32_t>(data.size());
    return true;
}

// Whether an element looks like a picture ReadImage takes, from its type and first bytes.
bool LooksLikeImage(const IcnsElement& element) {
    // Decodes nothing, so any non-empty data of an Rgb type counts as an image.
    const TypeInfo* info = FindType(element.Type);
    if (!info || element.Data.empty())
        return false;
    const std::vector<uint8_t>& data = element.Data;
    return HasPngSignature(data.data(), data.size()) ||
           HasJpeg2000Signature(data.data(), data.size()) ||
           (info->Kind == ElementKind::Argb && IsArgb(data)) || info->Kind == ElementKind::Rgb;
}

// Takes everything from the current position onward, and refuses a remainder over MaxIcnsFile
// before allocating.
std::vector<uint8_t> ReadRest(Stream& stream) {
    const int64_t left = stream.Remaining();
    if (left < 0 || static_cast<uint64_t>(left) > MaxIcnsFile)
        throw Exception("Invalid icon format");
    std::vector<uint8_t> bytes(static_cast<size_t>(left));
    stream.ReadBuffer(bytes.data(), bytes.size());
    return bytes;
}

} // namespace

// The name must have at least four characters.
uint32_t IcnsType(const char* name) {
    return LoadU32BE(reinterpret_cast<const uint8_t*>(name));
}

std::string IcnsTypeName(uint32_t type) {
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8)
        name.push_back(static_cast<char>(type >> shift));
    return name;
}

bool IsIcnsData(const uint8_t* data, size_t size) {
    return size >= 4 && std::memcmp(data, "icns", 4) == 0;
}

// Seeks back by the number of bytes actually read, so the position is unchanged even on a stream
// shorter than four bytes.
bool IcnsStreamAhead(Stream& stream) {
    uint8_t magic[4] = {};
    const size_t got = stream.Read(magic, sizeof magic);
    stream.Seek(-static_cast<int64_t>(got), SeekOrigin::Current);
    return IsIcnsData(magic, got);
}

std::vector<IcnsElement> ReadIcnsElements(const uint8_t* data, size_t size) {
    if (!IsIcnsData(data, size))
        throw Exception("Invalid icon format");
    if (size < HeaderSize)
        throw EReadError("Stream read error");
    // A header that claims less than is there ends the file early; one that claims more
    // is checked element by element.
    const size_t end = std::min<size_t>(size, std::max<size_t>(HeaderSize, LoadU32BE(data + 4)));
    std::vector<IcnsElement> elements;
    size_t position = HeaderSize;
    while (position < end) {
        if (end - position < HeaderSize)
            throw EReadError("Stream read error");
        const uint32_t length = LoadU32BE(data + position + 4);
        // The length must include its own header, so each pass advances by at least eight bytes
        // and the element lies entirely within end.
        if (length < HeaderSize || length > end - position)
            throw EReadError("Stream read error");
        IcnsElement element;
        element.Type = LoadU32BE(data + position);
        element.Data.assign(data + position + HeaderSize, data + position + length);
        elements.push_back(std::move(element));
        position += length;
    }
    return elements;
}

std::vector<TMultiIconImage> ReadIcnsImages(const uint8_t* data, size_t size) {
    const std::vector<IcnsElement> elements = ReadIcnsElements(data, size);
    TDecodeBudget budget = IconDecodeBudget();
    std::vector<TMultiIconImage> images;
    for (const IcnsElement& element : elements) {
        TMultiIconImage image;
        // Elements that hold no picture are skipped, but a damaged picture element raises and no
        // image is returned.
        if (ReadImage(elements, element, budget, image))
            images.push_back(std::move(image));
    }
    return images;
}

std::vector<TMultiIconImage> ReadIcnsStream(Stream& stream) {
    const std::vector<uint8_t> bytes = ReadRest(stream);
    return ReadIcnsImages(bytes.data(), bytes.size());
}

bool IcnsStreamHasImages(Stream& stream) {
    try {
        const std::vector<uint8_t> bytes = ReadRest(stream);
        // Returns true at the first element that looks like a picture. Any exception, including an
        // unreadable stream, gives false.
        for (const IcnsElement& element : ReadIcnsElements(bytes.data(), bytes.size()))
            if (LooksLikeImage(element))
                return true;
    } catch (const std::exception&) {
    }
    return false;
}

// Runs of 3 to 130 equal bytes become the lead byte 0x80 + run − 3, followed by the byte. Other
// bytes go out in literals of 1 to 128, led by length − 1. For example, "AAAAB" gives 0x81 'A'
// 0x00 'B'.
std::vector<uint8_t> PackIcnsRle(const uint8_t* bytes, size_t count) {
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < count) {
        size_t run = 1;
        while (i + run < count && run < 130 && bytes[i + run] == bytes[i])
            ++run;
        if (run >= 3) {
            out.push_back(static_cast<uint8_t>(0x80 + run - 3));
            out.push_back(bytes[i]);
            i += run;
            continue;
        }
        // Bytes as they are, up to the next run of three.
        size_t literal = 0;
        // A literal stops before a run of three. The byte at i never starts such a run here, so
        // the literal is at least one byte long.
        while (i + literal < count && literal < 128 &&
               !(i + literal + 2 < count && bytes[i + literal] == bytes[i + literal + 1] &&
                 bytes[i + literal] == bytes[i + literal + 2]))
            ++literal;
        out.push_back(static_cast<uint8_t>(literal - 1));
        out.insert(out.end(), bytes + i, bytes + i + literal);
        i += literal;
    }
    return out;
}

// Returns true only when exactly count bytes are filled. It fails when the input ends first or
// when a packet would overrun out, and input left after count bytes is ignored.
bool UnpackIcnsRle(const uint8_t* data, size_t size, uint8_t* out, size_t count) {
    size_t in = 0;
    size_t done = 0;
    while (done < count) {
        if (in >= size)
            return false;
        const uint8_t lead = data[in++];
        if (lead < 0x80) {
            const size_t n = size_t{lead} + 1;
            if (n > size - in || n > count - done)
                return false;
            std::memcpy(out + done, data + in, n);
            in += n;
            done += n;
        } else {
            const size_t n = size_t{lead} - 0x80 + 3;
            if (in >= size || n > count - done)
                return false;
            std::memset(out + done, data[in++], n);
            done += n;
        }
    }
    return true;
}

std::vector<uint8_t> WriteIcnsFile(const std::vector<IcnsElement>& elements) {
    std::vector<uint8_t> toc;
    for (const IcnsElement& element : elements) {
        AppendU32BE(toc, element.Type);
        AppendU32BE(toc, static_cast<uint32_t>(element.Data.size() + HeaderSize));
    }
    // Adds the file header, the TOC header, the TOC and every element with its header. One element
    // of 100 bytes gives 8 + 8 + 8 + 108 = 132.
    uint64_t total = HeaderSize + HeaderSize + toc.size();
    for (const IcnsElement& element : elements)
        total += HeaderSize + element.Data.size();
    if (total > MaxIcnsFile)
        throw ECompressionError("The ICNS file would be too large");
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(total));
    AppendU32BE(out, IcnsType("icns"));
    AppendU32BE(out, static_cast<uint32_t>(total));
    AppendU32BE(out, IcnsType("TOC "));
    AppendU32BE(out, static_cast<uint32_t>(toc.size() + HeaderSize));
    out.insert(out.end(), toc.begin(), toc.end());
    for (const IcnsElement& element : elements) {
        AppendU32BE(out, element.Type);
        AppendU32BE(out, static_cast<uint32_t>(element.Data.size() + HeaderSize));
        out.insert(out.end(), element.Data.begin(), element.Data.end());
    }
    return out;
}

// The types that hold a PNG of this side. 32, 64, 256 and 512 each give two types, and a side not
// listed gives none.
std::vector<uint32_t> IcnsPngTypesOfSide(int side) {
    static const std::pair<int, const char*> Written[] = {
        {16, "icp4"}, {32, "icp5"}, {32, "ic11"},  {64, "icp6"},  {64, "ic12"},  {128, "ic07"},
        {256, "ic08"}, {256, "ic13"}, {512, "ic09"}, {512, "ic14"}, {1024, "ic10"}};
    std::vector<uint32_t> types;
    for (const auto& [typeSide, name] : Written)
        if (typeSide == side)
            types.push_back(IcnsType(name));
    return types;
}

} // namespace pictavo
