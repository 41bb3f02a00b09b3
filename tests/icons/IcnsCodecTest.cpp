// macOS icons: every element type read, written back and read again; the run-length
// coding; files cut short or lying about their lengths.

#include "icons/IcnsCodec.h"
#include "icons/IconImageRgba.h"
#include "icons/Jpeg2000Codec.h"
#include "icons/PngCodec.h"
#include "util/Stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <openjpeg.h>

namespace pictavo {
namespace {

// A picture whose every pixel differs, with alpha from clear to opaque.
std::vector<uint8_t> Pattern(int side, bool withAlpha) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            rgba.push_back(static_cast<uint8_t>(x * 7 + y));
            rgba.push_back(static_cast<uint8_t>(y * 5 + 3));
            rgba.push_back(static_cast<uint8_t>((x ^ y) * 3));
            // Alpha runs over the pixel index i = x + y*side from 0 to side*side-1, so the
            // top-left pixel is clear and the last is opaque; for side 16, i = 255 gives
            // 255*255/255 = 255. The colour bytes wrap modulo 256 through the cast.
            rgba.push_back(withAlpha ? static_cast<uint8_t>((x + y * side) * 255 / (side * side - 1)) : 255);
        }
    return rgba;
}

// Picks every fourth byte starting at channel, so channel 3 gives the alpha plane that the mask
// elements store as one byte per pixel.
std::vector<uint8_t> Plane(const std::vector<uint8_t>& rgba, int channel) {
    std::vector<uint8_t> plane;
    for (size_t i = channel; i < rgba.size(); i += 4)
        plane.push_back(rgba[i]);
    return plane;
}

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> Packed(const std::vector<uint8_t>& bytes) {
    return PackIcnsRle(bytes.data(), bytes.size());
}

// For it32 the packed data follows four zero bytes; the other RGB types start directly with the
// packed data. The planes go red, then green, then blue.
std::vector<uint8_t> RgbElement(const std::vector<uint8_t>& rgba, bool it32) {
    std::vector<uint8_t> data;
    if (it32)
        data.assign(4, 0);
    std::vector<uint8_t> planes;
    for (int c = 0; c < 3; ++c)
        Append(planes, Plane(rgba, c));
    Append(data, Packed(planes)); // one run of all three planes, as some writers do
    return data;
}

// After the four-byte "ARGB" tag, alpha, red, green and blue are each packed as a separate
// run-length stream, in the order of {3, 0, 1, 2}.
std::vector<uint8_t> ArgbElement(const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> data = {'A', 'R', 'G', 'B'};
    for (int c : {3, 0, 1, 2})
        Append(data, Packed(Plane(rgba, c)));
    return data;
}

std::vector<uint8_t> PngElement(int side, const std::vector<uint8_t>& rgba) {
    // The row callback copies row y, side*4 bytes, from the interleaved RGBA buffer.
    return EncodePngRows(side, side, [&](int y, uint8_t* row) {
        std::memcpy(row, rgba.data() + static_cast<size_t>(y) * side * 4, static_cast<size_t>(side) * 4);
    });
}

// ---- A JPEG 2000 codestream made with OpenJPEG's encoder, lossless ----

OPJ_SIZE_T WriteToVector(void* buffer, OPJ_SIZE_T count, void* user) {
    // Appends every byte OpenJPEG hands over and returns count, so the write is reported whole.
    auto* out = static_cast<std::vector<uint8_t>*>(user);
    out->insert(out->end(), static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + count);
    return count;
}
OPJ_OFF_T SkipInVector(OPJ_OFF_T count, void* user) {
    auto* out = static_cast<std::vector<uint8_t>*>(user);
    // A skip forward grows the vector by count value-initialised bytes, so the skipped span reads
    // as zeros.
    out->resize(out->size() + static_cast<size_t>(count));
    return count;
}
OPJ_BOOL SeekInVector(OPJ_OFF_T, void*) {
    // Seeking is refused, so the encoder must write the codestream front to back.
    return OPJ_FALSE;
}

std::vector<uint8_t> Jpeg2000Element(int side, const std::vector<uint8_t>& rgba) {
    // Four 8-bit components at full resolution, with the image grid set to side by side and
    // component 3 flagged as alpha, are filled from the interleaved buffer.
    opj_image_cmptparm_t components[4] = {};
    for (auto& c : components) {
        c.dx = c.dy = 1;
        c.w = c.h = static_cast<OPJ_UINT32>(side);
        c.prec = 8;
    }
    opj_image_t* image = opj_image_create(4, components, OPJ_CLRSPC_SRGB);
    image->x1 = image->y1 = static_cast<OPJ_UINT32>(side);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < side * side; ++i)
            image->comps[c].data[i] = rgba[static_cast<size_t>(i) * 4 + c];
    image->comps[3].alpha = 1;
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0; // lossless
    parameters.cp_disto_alloc = 1;
    parameters.numresolution = 3;
    // OPJ_CODEC_J2K gives a bare codestream, not a JP2 file with boxes.
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
    std::vector<uint8_t> out;
    // OPJ_FALSE makes this an output stream, and out is its target through the three callbacks
    // above.
    opj_stream_t* stream = opj_stream_create(4096, OPJ_FALSE);
    opj_stream_set_user_data(stream, &out, nullptr);
    opj_stream_set_write_function(stream, WriteToVector);
    opj_stream_set_skip_function(stream, SkipInVector);
    opj_stream_set_seek_function(stream, SeekInVector);
    // Each step runs only if the one before succeeded.
    const bool ok = opj_setup_encoder(codec, &parameters, image) &&
                    opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                    opj_end_compress(codec, stream);
    // The stream, codec and image are freed whether or not encoding worked, before the expectation
    // is checked. On failure the returned bytes may be partial.
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    EXPECT_TRUE(ok);
    return out;
}

// ---- Round trips ----

struct TypeCase {
    const char* type;
    int side;
    const char* encoding; // "png", "jp2", "argb", "rgb"
    const char* mask;     // the mask element of an RGB type, or nullptr
};

void PrintTo(const TypeCase& c, std::ostream* out) {
    *out << c.type << " " << c.encoding;
}

class IcnsRoundTrip : public testing::TestWithParam<TypeCase> {};

TEST_P(IcnsRoundTrip, ReadsBackThePixelsWritten) {
    const TypeCase& c = GetParam();
    // Every encoding but plain RGB carries alpha, and plain RGB has alpha only through a mask
    // element. Without a mask the pattern is opaque, so it matches what the reader produces.
    const bool alpha = std::string(c.encoding) != "rgb" || c.mask;
    const std::vector<uint8_t> rgba = Pattern(c.side, alpha);
    std::vector<IcnsElement> elements;
    const std::string encoding = c.encoding;
    std::vector<uint8_t> data = encoding == "png"    ? PngElement(c.side, rgba)
                                : encoding == "jp2"  ? Jpeg2000Element(c.side, rgba)
                                : encoding == "argb" ? ArgbElement(rgba)
                                                     : RgbElement(rgba, std::string(c.type) == "it32");
    elements.push_back({IcnsType(c.type), data});
    // The mask element is the raw alpha plane, not run-length packed.
    if (c.mask)
        elements.push_back({IcnsType(c.mask), Plane(rgba, 3)});
    // The file is built in memory and read back through a MemoryStream.
    MemoryStream file(WriteIcnsFile(elements));

    TMultiIcon icon;
    icon.LoadFromStream(&file);
    ASSERT_EQ(icon.IconCount(), 1) << "a mask is no image of its own";
    const TMultiIconImage image = icon.GetIconData(0);
    EXPECT_EQ(image.Width, c.side);
    EXPECT_EQ(image.Height, c.side);
    // The whole RGBA buffer must match byte for byte, so PNG, JPEG 2000 and the run-length coding
    // all have to be lossless here.
    EXPECT_EQ(IconImageToRgba(image).Pixels, rgba);
    if (encoding == "png") {
        EXPECT_EQ(ImageAsPng(image), data) << "a stored PNG passes through as it is";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, IcnsRoundTrip,
    testing::Values(TypeCase{"icp4", 16, "png", nullptr}, TypeCase{"icp5", 32, "png", nullptr},
                    TypeCase{"icp6", 64, "png", nullptr}, TypeCase{"ic07", 128, "png", nullptr},
                    TypeCase{"ic08", 256, "png", nullptr}, TypeCase{"ic11", 32, "png", nullptr},
                    TypeCase{"ic12", 64, "png", nullptr}, TypeCase{"ic04", 16, "argb", nullptr},
                    TypeCase{"ic05", 32, "argb", nullptr}, TypeCase{"icsb", 18, "argb", nullptr},
                    TypeCase{"is32", 16, "rgb", "s8mk"}, TypeCase{"il32", 32, "rgb", "l8mk"},
                    TypeCase{"ih32", 48, "rgb", "h8mk"}, TypeCase{"it32", 128, "rgb", "t8mk"},
                    TypeCase{"il32", 32, "rgb", nullptr}, TypeCase{"ic07", 128, "jp2", nullptr},
                    TypeCase{"ic04", 16, "jp2", nullptr}));

TEST(IcnsFile, WritesHeaderLengthAndTableOfContents) {
    const std::vector<uint8_t> png = PngElement(16, Pattern(16, true));
    const std::vector<uint8_t> file = WriteIcnsFile({{IcnsType("icp4"), png}, {IcnsType("ic11"), png}});
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "icns");
    // Reads a big-endian 32-bit word at the given offset.
    const auto u32 = [&](size_t at) {
        return uint32_t{file[at]} << 24 | uint32_t{file[at + 1]} << 16 | uint32_t{file[at + 2]} << 8 | file[at + 3];
    };
    // The word after "icns" is the length of the whole file.
    EXPECT_EQ(u32(4), file.size());
    const std::vector<IcnsElement> elements = ReadIcnsElements(file.data(), file.size());
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(IcnsTypeName(elements[0].Type), "TOC ");
    // The table names each following element with its whole length.
    ASSERT_EQ(elements[0].Data.size(), 16u);
    EXPECT_EQ(u32(16), IcnsType("icp4"));
    // An element's length counts its own 8-byte header.
    EXPECT_EQ(u32(20), png.size() + 8);
    EXPECT_EQ(u32(24), IcnsType("ic11"));
    EXPECT_EQ(elements[2].Data, png);
}

TEST(IcnsRle, PacksAndUnpacksRunsAndLiterals) {
    // The format's own example: literals, then runs of 3, 4 and 5.
    const std::vector<uint8_t> packed = {0x02, 1, 2, 2, 0x80, 3, 0x81, 4, 0x82, 5};
    // A lead byte below 0x80 copies lead+1 literal bytes, as with 0x02 giving 1, 2, 2. A lead byte
    // of 0x80 or more repeats the next byte lead-125 times, as with 0x82 giving five 5s.
    const std::vector<uint8_t> plain = {1, 2, 2, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 5};
    std::vector<uint8_t> out(plain.size());
    ASSERT_TRUE(UnpackIcnsRle(packed.data(), packed.size(), out.data(), out.size()));
    EXPECT_EQ(out, plain);
    EXPECT_EQ(PackIcnsRle(plain.data(), plain.size()), packed);
    // Longest runs and literals split where the lead byte ends.
    std::vector<uint8_t> long_(300, 9);
    for (int i = 0; i < 200; ++i)
        long_.push_back(static_cast<uint8_t>(i));
    const std::vector<uint8_t> again = Packed(long_);
    out.assign(long_.size(), 0);
    ASSERT_TRUE(UnpackIcnsRle(again.data(), again.size(), out.data(), out.size()));
    EXPECT_EQ(out, long_);
    // Data that ends early or runs past the picture is refused.
    EXPECT_FALSE(UnpackIcnsRle(packed.data(), packed.size() - 1, out.data(), plain.size()));
    // The output has room for 14 bytes while the data unpacks to 15.
    EXPECT_FALSE(UnpackIcnsRle(packed.data(), packed.size(), out.data(), plain.size() - 1));
}

struct BadCase {
    const char* name;
    std::vector<uint8_t> bytes;
    bool probeRefuses; // the folder scan's probe judges structure, not pixels
};

void PrintTo(const BadCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<uint8_t> Header(uint32_t length) {
    return {'i', 'c', 'n', 's', uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
            uint8_t(length)};
}

std::vector<uint8_t> WithElement(const char* type, uint32_t length, std::vector<uint8_t> data) {
    // The file header's length is always true, while the element's length field takes whatever
    // value is given, so each case can lie only about the element.
    std::vector<uint8_t> file = Header(static_cast<uint32_t>(8 + 8 + data.size()));
    file.insert(file.end(), type, type + 4);
    for (int shift = 24; shift >= 0; shift -= 8)
        file.push_back(static_cast<uint8_t>(length >> shift));
    Append(file, data);
    return file;
}

class IcnsBadFile : public testing::TestWithParam<BadCase> {};

TEST_P(IcnsBadFile, FailsCleanly) {
    const std::vector<uint8_t>& bytes = GetParam().bytes;
    // Every bad file must make the full reader throw. Only structural faults must also be refused
    // by the probe, since a bad RLE, PNG or JPEG 2000 payload sits in a well-formed element.
    EXPECT_ANY_THROW(ReadIcnsImages(bytes.data(), bytes.size()));
    MemoryStream probe(bytes);
    if (GetParam().probeRefuses) {
        EXPECT_FALSE(IconStreamHasImages(probe));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, IcnsBadFile,
    testing::Values(BadCase{"header only, cut", {'i', 'c', 'n', 's', 0, 0}, true},
                    BadCase{"element past the end", WithElement("ic07", 4000, {1, 2, 3}), true},
                    BadCase{"element shorter than its header", WithElement("ic07", 4, {1, 2, 3, 4}), true},
                    BadCase{"bad RLE", WithElement("is32", 8 + 3, {0x7F, 1, 2}), false},
                    BadCase{"PNG type without PNG", WithElement("ic08", 8 + 4, {1, 2, 3, 4}), true},
                    BadCase{"damaged PNG", WithElement("ic07", 8 + 8, {0x89, 'P', 'N', 'G', 13, 10, 26, 10}), false},
                    BadCase{"JPEG 2000 cut short",
                            WithElement("ic07", 8 + 12, {0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 0x87, 10}), false}));

TEST(IcnsFile, ProbeCountsFilesWithImagesAndSkipsOtherTypes) {
    const std::vector<uint8_t> png = PngElement(16, Pattern(16, true));
    // Element types that hold no image, such as "icnV" and "name", are passed over. The probe
    // answers yes only when an image element is present.
    MemoryStream good(WriteIcnsFile({{IcnsType("icnV"), {0, 0, 0, 0}}, {IcnsType("icp4"), png}}));
    EXPECT_TRUE(IconStreamHasImages(good));
    MemoryStream none(WriteIcnsFile({{IcnsType("icnV"), {0, 0, 0, 0}}, {IcnsType("name"), {'x'}}}));
    EXPECT_FALSE(IconStreamHasImages(none));
    // The probe read from the stream, so it is rewound before the full load.
    good.SetPosition(0);
    TMultiIcon icon;
    icon.LoadFromStream(&good);
    EXPECT_EQ(icon.IconCount(), 1);
}

TEST(Jpeg2000, RefusesPicturesAboveTheSideLimitBeforeDecoding) {
    const std::vector<uint8_t> j2k = Jpeg2000Element(64, Pattern(64, true));
    // The third argument is a side limit: a 64-pixel picture decodes at a limit of 64 and throws
    // EInvalidGraphic at 32.
    EXPECT_EQ(DecodeJpeg2000(j2k.data(), j2k.size(), 64).Width, 64);
    EXPECT_THROW(DecodeJpeg2000(j2k.data(), j2k.size(), 32), EInvalidGraphic);
}

} // namespace
} // namespace pictavo
