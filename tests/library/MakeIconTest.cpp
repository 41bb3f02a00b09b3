// make-icon: every kind of source into every kind of output, the exact size winning, no
// upscaling unless asked, the PNG types, a picture too large to hold, and bad input that
// ends with a clear message and nothing written.

#include "icons/MultiIcon.h"
#include "icons/IconImageRgba.h"
#include "icons/PngCodec.h"
#include "library/IconTheme.h"
#include "library/MakeIcon.h"
#include "library/PrivateTempFolder.h"
#include "tests/CliRunner.h"
#include "tests/library/LibraryTestFiles.h"
#include "util/Exceptions.h"
#include "util/Stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <png.h>
#include <sys/stat.h>

namespace pictavo {
namespace {

// True for a folder as well as a file, since stat only asks whether the path resolves. stat
// follows a link, so a link whose target is gone counts as absent.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

using PixelFn = std::function<void(int x, int y, uint8_t* rgba)>;

// A PNG file of any colour type and depth, written with libpng. `pixel` gives RGBA;
// grey types take red, palette types index by red (the palette is grey, tRNS clear at 0).
void WritePng(const std::string& path, int width, int height, int colorType, int depth,
              const PixelFn& pixel, bool interlaced = false) {
    // ASSERT_NE returns from this void function when the open fails, so no libpng state is made
    // for a file that is not there. The calling test goes on and fails later, where it reads the
    // file back.
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    // Level 1 is zlib's fastest setting. The tests read pixels back and never the file's size,
    // which matters most for the 16384-pixel strip below.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, width, height, depth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette is grey: entry i is (i, i, i). A tRNS of one zero entry makes index 0 fully
    // clear and leaves every other index opaque. A palette pixel whose red is 200 therefore reads
    // back as opaque grey 200, and red 0 reads back as clear.
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[256];
        png_byte alpha[1] = {0};
        for (int i = 0; i < 256; ++i)
            palette[i] = {static_cast<png_byte>(i), static_cast<png_byte>(i), static_cast<png_byte>(i)};
        png_set_PLTE(png, info, palette, 256);
        png_set_tRNS(png, info, alpha, 1, nullptr);
    }
    png_write_info(png, info);
    // The samples per pixel: 4 for RGBA, 3 for RGB, 2 for grey with alpha, and 1 for grey or
    // palette, which take only red.
    const int channels = colorType == PNG_COLOR_TYPE_RGBA ? 4 : colorType == PNG_COLOR_TYPE_RGB ? 3
                         : colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    // Depths 8 and 16, the only ones passed, give 1 and 2 bytes per sample. At 16 bits the 8-bit
    // value is written into both bytes, so 200 becomes 200 * 257, which scales back to exactly
    // 200.
    const int bytes = depth / 8;
    std::vector<uint8_t> row(static_cast<size_t>(width) * channels * bytes);
    // png_set_interlace_handling returns the number of passes: 7 for Adam7. Each pass hands libpng
    // every full row, and libpng keeps only that pass's pixels, so the same pixel function runs
    // once per pass.
    const int passes = interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t rgba[4];
                pixel(x, y, rgba);
                // For grey with alpha the second sample is alpha, not green. The other types take
                // their first `channels` entries of r, g, b, a in order.
                const uint8_t values[4] = {rgba[0], channels == 2 ? rgba[3] : rgba[1], rgba[2], rgba[3]};
                for (int c = 0; c < channels; ++c)
                    for (int b = 0; b < bytes; ++b)
                        row[(static_cast<size_t>(x) * channels + c) * bytes + b] = values[c];
            }
            // One row buffer is reused for every row, because png_write_row copies what it needs
            // before returning.
            png_write_row(png, row.data());
        }
    // The order matters: the end chunk is written first, then libpng's structures are freed, and
    // only then is the file closed under them.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// Opaque unless an alpha is given.
PixelFn Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return [=](int, int, uint8_t* p) { p[0] = r; p[1] = g; p[2] = b; p[3] = a; };
}

// A disc on a transparent field, in the middle of the picture.
PixelFn Disc(int width, int height) {
    return [=](int x, int y, uint8_t* p) {
        // Doubled coordinates put the centre at (width / 2, height / 2) without fractions. r is
        // the radius in the same doubled units. At 40 x 40, r = 36, which is a disc of 18 pixels
        // around (20, 20). Pixel (20, 2) gives dy = -36 and 1296 < 1296 is false, so that pixel is
        // clear.
        const int dx = 2 * x - width, dy = 2 * y - height;
        const int r = std::min(width, height) - 4;
        const bool in = dx * dx + dy * dy < r * r;
        // Only alpha marks the disc. The colour is the same inside and out, so a scaled edge shows
        // no blend with another colour.
        p[0] = 40; p[1] = 120; p[2] = 220; p[3] = in ? 255 : 0;
    };
}

// With no width or height, only a 100-unit viewBox, the size of each picture comes from the
// request.
const char Circle[] = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>"
                      "<circle cx='50' cy='50' r='45' fill='#d04020'/></svg>";

// Name and Upscale keep TMakeIconRequest's defaults.
TMakeIconRequest Request(std::vector<std::string> sources, std::string output,
                         std::vector<int> sizes = {}) {
    TMakeIconRequest request;
    request.Sources = std::move(sources);
    request.Output = std::move(output);
    request.Sizes = std::move(sizes);
    return request;
}

class MakeIconFiles : public testing::Test {
public:
    // Paths under this test's private folder. Text writes the file, then returns the same path.
    std::string File(const std::string& name) const { return work.Path() + name; }
    std::string Text(const std::string& name, const std::string& text) const {
        WriteFileBytes(File(name), std::vector<uint8_t>(text.begin(), text.end()));
        return File(name);
    }
    // The tests compare FolderEntries of this folder, so it holds only what each test itself
    // writes.
    TPrivateTempFolder work;
};

// Only widths, in the order the file stores its images; the expected lists take each image as
// square.
std::vector<int> Sides(const TMultiIcon& icon) {
    std::vector<int> sides;
    for (int i = 0; i < icon.IconCount(); ++i)
        sides.push_back(icon.GetIconWidth(i));
    return sides;
}

// ---- Sources by outputs ----

struct SourceOutputCase {
    const char* source;   // "png", "svg", "ico", "module", "icns"
    const char* output;   // "x.ico", "x.icns", "x.png", "theme/"
    std::vector<int> expected; // the sides of the images written, as read back
};

// Names each parameter in gtest's output as "source to output".
void PrintTo(const SourceOutputCase& c, std::ostream* out) {
    *out << c.source << " to " << c.output;
}

class MakeIconTable : public MakeIconFiles, public testing::WithParamInterface<SourceOutputCase> {
protected:
    // Writes the source file afresh for each case and returns its path. The icns source is made
    // with sizes 16 and 128 only, so its largest side is 128. That is why the icns cases stop at
    // 128 and do not upscale.
    std::string Source(const std::string& kind) {
        if (kind == "png") {
            WritePng(File("wide.png"), 300, 200, PNG_COLOR_TYPE_RGBA, 8, Disc(300, 200));
            return File("wide.png");
        }
        if (kind == "svg")
            return Text("logo.svg", Circle);
        if (kind == "ico")
            return PeFixture("big.ico"); // 32 x 32 at 32 bits, 256 x 256 PNG
        if (kind == "module")
            return PeFixture("icons32.dll") + ",2"; // its third icon is big.ico
        // An ICNS made by make-icon itself from the SVG.
        TMakeIconRequest request = Request({Text("logo.svg", Circle)}, File("made.icns"), {16, 128});
        // Written into the same work folder, so this made icon sits beside the case's output.
        MakeIcon(request);
        return File("made.icns");
    }
};

TEST_P(MakeIconTable, WritesEveryKindFromEveryKind) {
    const SourceOutputCase& c = GetParam();
    TMakeIconRequest request;
    request.Sources = {Source(c.source)};
    request.Output = File(c.output);
    // The theme files take this name, as in hicolor/48x48/apps/app.png.
    request.Name = "app";
    const TMakeIconResult result = MakeIcon(request);
    const std::string output = c.output;
    // For a theme, Written is not checked. The check is which standard sizes have a file, and a
    // scalable SVG must exist only when the source was an SVG.
    if (output == "theme/") {
        std::vector<int> sides;
        for (int size : HicolorSizes())
            if (Exists(ThemeIconPath(File("theme"), size, "app")))
                sides.push_back(size);
        EXPECT_EQ(sides, c.expected);
        EXPECT_EQ(Exists(File("theme/hicolor/scalable/apps/app.svg")), std::string(c.source) == "svg");
        return;
    }
    // A single-file output writes exactly that one path.
    ASSERT_EQ(result.Written, std::vector<std::string>{request.Output});
    if (output == "x.png") {
        const std::vector<uint8_t> bytes = ReadFileBytes(request.Output);
        TPngImage png;
        png.LoadFromBytes(bytes.data(), bytes.size());
        // A PNG output holds one square image, here of side 256.
        EXPECT_EQ(std::vector<int>{png.Width()}, c.expected);
        EXPECT_EQ(png.Height(), png.Width());
        return;
    }
    TMultiIcon icon;
    icon.LoadFromFile(request.Output);
    EXPECT_EQ(Sides(icon), c.expected);
    // In an ICO, images of side 256 and up are stored as PNG and smaller ones as bitmaps.
    if (output == "x.ico") {
        for (int i = 0; i < icon.IconCount(); ++i)
            EXPECT_EQ(icon.GetIconData(i).IsPng, icon.GetIconWidth(i) >= 256) << i;
    }
}

// The orders in which the sides read back. ICO lists the largest first. ICNS lists the smallest
// first and repeats some sides, as 32 and 64 show.
const std::vector<int> IcoAll = {256, 128, 64, 48, 32, 24, 16};
const std::vector<int> IcnsTo256 = {16, 32, 32, 64, 64, 128, 256, 256};
const std::vector<int> IcnsAll = {16, 32, 32, 64, 64, 128, 256, 256, 512, 512, 1024};
const std::vector<int> ThemeAll = {16, 22, 24, 32, 48, 64, 96, 128, 256};

// Module and icns sources are paired only with ICO and theme outputs.
INSTANTIATE_TEST_SUITE_P(
    SourcesByOutputs, MakeIconTable,
    testing::Values(SourceOutputCase{"png", "x.ico", IcoAll}, SourceOutputCase{"png", "x.icns", IcnsTo256},
                    SourceOutputCase{"png", "x.png", {256}}, SourceOutputCase{"png", "theme/", ThemeAll},
                    SourceOutputCase{"svg", "x.ico", IcoAll}, SourceOutputCase{"svg", "x.icns", IcnsAll},
                    SourceOutputCase{"svg", "x.png", {256}}, SourceOutputCase{"svg", "theme/", ThemeAll},
                    SourceOutputCase{"ico", "x.ico", IcoAll}, SourceOutputCase{"ico", "x.icns", IcnsTo256},
                    SourceOutputCase{"ico", "x.png", {256}}, SourceOutputCase{"ico", "theme/", ThemeAll},
                    SourceOutputCase{"module", "x.ico", IcoAll}, SourceOutputCase{"module", "theme/", ThemeAll},
                    SourceOutputCase{"icns", "x.ico", {128, 64, 48, 32, 24, 16}},
                    SourceOutputCase{"icns", "theme/", {16, 22, 24, 32, 48, 64, 96, 128}}));

// ---- The rules ----

std::vector<uint8_t> PixelOf(const TMultiIcon& icon, int index, int x, int y) {
    // The pixel sits at byte (y * Width + x) * 4. At (8, 8) of a 16-wide image that is byte 544.
    const RgbaImage image = IconImageToRgba(icon.GetIconData(index));
    const auto at = image.Pixels.begin() + (static_cast<size_t>(y) * image.Width + x) * 4;
    return {at, at + 4};
}

TEST_F(MakeIconFiles, TheSourceOfExactlyASizeWinsForThatSize) {
    WritePng(File("red.png"), 256, 256, PNG_COLOR_TYPE_RGBA, 8, Solid(255, 0, 0));
    WritePng(File("blue16.png"), 16, 16, PNG_COLOR_TYPE_RGBA, 8, Solid(0, 0, 255));
    // Sizes 16, 32 and 256 read back largest first. Image 2 (16) must be the exact blue source.
    // Image 1 (32) is scaled from red, because blue's 16 pixels cannot cover 32.
    MakeIcon(Request({File("red.png"), File("blue16.png")}, File("x.ico"), {16, 32, 256}));
    TMultiIcon icon;
    icon.LoadFromFile(File("x.ico"));
    ASSERT_EQ(Sides(icon), (std::vector<int>{256, 32, 16}));
    EXPECT_EQ(PixelOf(icon, 2, 8, 8), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(PixelOf(icon, 1, 8, 8), (std::vector<uint8_t>{255, 0, 0, 255}));
    // A 256 PNG source of exactly that size is stored as it was given.
    EXPECT_EQ(ImageAsPng(icon.GetIconData(0)), ReadFileBytes(File("red.png")));
}

TEST_F(MakeIconFiles, NoSizeAboveTheLargestSourceUnlessAsked) {
    WritePng(File("small.png"), 40, 40, PNG_COLOR_TYPE_RGBA, 8, Disc(40, 40));
    // With no sizes given, all ICO sizes are tried. A 40-pixel source leaves out every size above
    // 40, in descending order.
    const TMakeIconResult kept = MakeIcon(Request({File("small.png")}, File("x.ico")));
    EXPECT_EQ(kept.SizesLeftOut, (std::vector<int>{256, 128, 64, 48}));
    TMultiIcon icon;
    icon.LoadFromFile(File("x.ico"));
    EXPECT_EQ(Sides(icon), (std::vector<int>{32, 24, 16}));

    TMakeIconRequest upscale = Request({File("small.png")}, File("y.ico"));
    upscale.Upscale = true;
    EXPECT_TRUE(MakeIcon(upscale).SizesLeftOut.empty());
    icon.LoadFromFile(File("y.ico"));
    EXPECT_EQ(Sides(icon), IcoAll);

    // Nothing left at all: a clear error, no file.
    try {
        // The only size asked for is above 40, so nothing is left to write. The error names
        // --upscale and no file is made.
        MakeIcon(Request({File("small.png")}, File("z.png"), {256}));
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_NE(std::string(error.what()).find("--upscale"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(Exists(File("z.png")));
}

TEST_F(MakeIconFiles, ANonSquareSourceIsCentredOnATransparentSquare) {
    // A 300 x 150 RGB source has no alpha, so its pixels read back opaque. At 64 it becomes 64 x
    // 32 on rows 16 to 47, so rows 2 and 61 are clear and row 32 is green.
    WritePng(File("wide.png"), 300, 150, PNG_COLOR_TYPE_RGB, 8, Solid(10, 200, 30));
    MakeIcon(Request({File("wide.png")}, File("x.ico"), {64}));
    TMultiIcon icon;
    icon.LoadFromFile(File("x.ico"));
    EXPECT_EQ(PixelOf(icon, 0, 32, 2)[3], 0);   // above the picture
    EXPECT_EQ(PixelOf(icon, 0, 32, 32), (std::vector<uint8_t>{10, 200, 30, 255}));
    EXPECT_EQ(PixelOf(icon, 0, 32, 61)[3], 0);  // below it
}

struct PngTypeCase {
    const char* name;
    int colorType;
    int depth;
};

void PrintTo(const PngTypeCase& c, std::ostream* out) {
    *out << c.name;
}

class MakeIconPngTypes : public MakeIconFiles, public testing::WithParamInterface<PngTypeCase> {};

TEST_P(MakeIconPngTypes, EveryPngTypeIsTaken) {
    const PngTypeCase& c = GetParam();
    // Grey 200 on the left half, clear (where the type has alpha) on the right.
    WritePng(File("in.png"), 64, 64, c.colorType, c.depth, [](int x, int, uint8_t* p) {
        p[0] = p[1] = p[2] = x < 32 ? 200 : 0;
        p[3] = x < 32 ? 255 : 0;
    });
    MakeIcon(Request({File("in.png")}, File("out.png"), {32}));
    const std::vector<uint8_t> bytes = ReadFileBytes(File("out.png"));
    TPngImage png;
    png.LoadFromBytes(bytes.data(), bytes.size());
    ASSERT_EQ(png.Width(), 32);
    // Byte (16 * 32 + 4) * 4 = 2064 is the red of pixel (4, 16).
    EXPECT_EQ(png.Pixels()[(16 * 32 + 4) * 4], 200);
    EXPECT_EQ(png.Pixels()[(16 * 32 + 4) * 4 + 3], 255);
}

INSTANTIATE_TEST_SUITE_P(
    Types, MakeIconPngTypes,
    testing::Values(PngTypeCase{"rgba", PNG_COLOR_TYPE_RGBA, 8}, PngTypeCase{"rgb", PNG_COLOR_TYPE_RGB, 8},
                    PngTypeCase{"grey", PNG_COLOR_TYPE_GRAY, 8},
                    PngTypeCase{"grey_alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
                    PngTypeCase{"palette_trns", PNG_COLOR_TYPE_PALETTE, 8},
                    PngTypeCase{"rgba16", PNG_COLOR_TYPE_RGBA, 16}));

TEST_F(MakeIconFiles, APictureTooLargeToHoldIsReadARowAtATime) {
    // 16384 x 1100 pixels decode to 72 MB, beyond what is held whole.
    WritePng(File("long.png"), 16384, 1100, PNG_COLOR_TYPE_RGB, 8, Solid(90, 60, 30));
    MakeIcon(Request({File("long.png")}, File("x.png"), {64}));
    const std::vector<uint8_t> bytes = ReadFileBytes(File("x.png"));
    TPngImage png;
    png.LoadFromBytes(bytes.data(), bytes.size());
    ASSERT_EQ(png.Width(), 64);
    const uint8_t* middle = &png.Pixels()[(32 * 64 + 32) * 4];
    EXPECT_EQ(std::vector<uint8_t>(middle, middle + 4), (std::vector<uint8_t>{90, 60, 30, 255}));
    EXPECT_EQ(png.Pixels()[3], 0) << "the strip is centred on a clear square";
}

// ---- Bad input ----

struct BadSourceCase {
    const char* name;
    std::function<std::string(MakeIconFiles&)> make; // writes the source, returns its path
    const char* message;                             // part of the error
};

void PrintTo(const BadSourceCase& c, std::ostream* out) {
    *out << c.name;
}

class MakeIconBadSource : public MakeIconFiles, public testing::WithParamInterface<BadSourceCase> {};

TEST_P(MakeIconBadSource, EndsWithAClearMessageAndWritesNothing) {
    // The source is written before counting, so only what MakeIcon adds would change the count.
    const std::string source = GetParam().make(*this);
    const size_t before = FolderEntries(work.Path()).size();
    // Every kind of output is tried. For "theme/" even the folder must not appear.
    for (const char* output : {"out.ico", "out.icns", "theme/"}) {
        try {
            MakeIcon(Request({source}, File(output)));
            ADD_FAILURE() << "no error for " << output;
        } catch (const Exception& error) {
            const std::string text = error.what();
            EXPECT_NE(text.find(GetParam().message), std::string::npos) << text;
            EXPECT_NE(text.find(source), std::string::npos) << "names the file: " << text;
        }
    }
    EXPECT_EQ(FolderEntries(work.Path()).size(), before) << "nothing was written";
}

// Half the bytes of a valid 64 x 64 PNG. The whole file is removed, so cut.png is the only new
// entry.
std::string Truncated(MakeIconFiles& test) {
    WritePng(test.work.Path() + "whole.png", 64, 64, PNG_COLOR_TYPE_RGBA, 8, Disc(64, 64));
    std::vector<uint8_t> bytes = ReadFileBytes(test.work.Path() + "whole.png");
    ::unlink((test.work.Path() + "whole.png").c_str());
    bytes.resize(bytes.size() / 2);
    WriteFileBytes(test.work.Path() + "cut.png", bytes);
    return test.work.Path() + "cut.png";
}

// A valid header chunk claiming 100000 x 100000, then nothing.
std::string Huge(MakeIconFiles& test) {
    // The 8-byte signature, the 4-byte length and the 4-byte type put IHDR's width at byte 16 and
    // its height at byte 20.
    WritePng(test.work.Path() + "h.png", 1, 1, PNG_COLOR_TYPE_RGBA, 8, Solid(1, 2, 3));
    std::vector<uint8_t> bytes = ReadFileBytes(test.work.Path() + "h.png");
    ::unlink((test.work.Path() + "h.png").c_str());
    for (int at : {16, 20}) { // width and height of IHDR, big-endian
        bytes[at] = 0;
        bytes[at + 1] = 0x01;
        bytes[at + 2] = 0x86;
        bytes[at + 3] = 0xA0;
    }
    WriteFileBytes(test.work.Path() + "huge.png", bytes);
    return test.work.Path() + "huge.png";
}

INSTANTIATE_TEST_SUITE_P(
    Sources, MakeIconBadSource,
    testing::Values(
        BadSourceCase{"empty", [](MakeIconFiles& files) { return files.Text("empty.png", ""); }, "empty"},
        BadSourceCase{"truncated_png", Truncated, "PNG"},
        BadSourceCase{"png_claiming_100000", Huge, "100000 x 100000"},
        BadSourceCase{"svg_naming_a_local_file",
                      [](MakeIconFiles& files) {
                          // An SVG that draws a file of the local system is refused, and the error
                          // names that path.
                          return files.Text("file.svg", "<svg xmlns='http://www.w3.org/2000/svg' "
                                                    "xmlns:xlink='http://www.w3.org/1999/xlink'>"
                                                    "<image xlink:href='/etc/hostname' width='9' "
                                                    "height='9'/></svg>");
                      },
                      "/etc/hostname"},
        BadSourceCase{"svg_with_css_url",
                      [](MakeIconFiles& files) {
                          return files.Text("css.svg", "<svg xmlns='http://www.w3.org/2000/svg'>"
                                                   "<rect style=\"fill:url(file:///etc/passwd)\" "
                                                   "width='9' height='9'/></svg>");
                      },
                      "file:///etc/passwd"},
        BadSourceCase{"svg_external_entity",
                      [](MakeIconFiles& files) {
                          // A DOCTYPE entity taken from a file must end with an error, not be
                          // expanded into the text.
                          return files.Text("xxe.svg", "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY "
                                                   "x SYSTEM 'file:///etc/passwd'>]><svg "
                                                   "xmlns='http://www.w3.org/2000/svg'><text>&x;"
                                                   "</text></svg>");
                      },
                      "external entity"},
        BadSourceCase{"not_a_picture", [](MakeIconFiles& files) { return files.Text("notes.txt", "hello"); },
                      "not a picture"}));

// References within the document (the gradient #g, the rect #r) are drawn, unlike the outside
// references refused above: pixel (0, 0) reads opaque blue.
TEST_F(MakeIconFiles, SvgLinksInsideTheDocumentAreDrawn) {
    const std::string svg =
        Text("inner.svg", "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                          "viewBox='0 0 10 10'><defs><linearGradient id='g'><stop offset='0' "
                          "stop-color='#00f'/></linearGradient></defs><rect id='r' width='10' "
                          "height='10' fill='url(#g)'/><use xlink:href='#r'/></svg>");
    MakeIcon(Request({svg}, File("x.png"), {16}));
    const std::vector<uint8_t> bytes = ReadFileBytes(File("x.png"));
    TPngImage png;
    png.LoadFromBytes(bytes.data(), bytes.size());
    EXPECT_EQ(std::vector<uint8_t>(png.Pixels().begin(), png.Pixels().begin() + 4),
              (std::vector<uint8_t>{0, 0, 255, 255}));
}

TEST_F(MakeIconFiles, AnIconIsSavedAsIcnsWithItsOwnImagesWhereItHasThem) {
    TMultiIcon big;
    big.LoadFromFile(PeFixture("big.ico")); // 32 x 32 at 32 bits, 256 x 256 PNG
    std::vector<std::pair<int, int>> steps;
    // The progress callback returns true to go on. Its last call must report done equal to total.
    SaveIconAsIcns(big, File("big.icns"), [&](int done, int total) {
        steps.emplace_back(done, total);
        return true;
    });
    TMultiIcon icns;
    icns.LoadFromFile(File("big.icns"));
    EXPECT_EQ(Sides(icns), IcnsTo256);
    // In IcnsTo256, index 6 is the first 256 image, which keeps big.ico's 256 PNG. Index 1 is the
    // first 32 image, whose pixels equal big.ico's 32-bit image.
    EXPECT_EQ(ImageAsPng(icns.GetIconData(6)), ImageAsPng(big.GetIconData(1)));
    EXPECT_EQ(IconImageToRgba(icns.GetIconData(1)).Pixels, IconImageToRgba(big.GetIconData(0)).Pixels);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().first, steps.back().second);
}

// ---- The command ----

TEST_F(MakeIconFiles, CommandPrintsWhatItWroteAndNamesTheSizesLeftOut) {
    WritePng(File("small.png"), 40, 40, PNG_COLOR_TYPE_RGBA, 8, Disc(40, 40));
    // A 40-pixel source written as ICNS prints the path it wrote on stdout and names the sizes
    // left out on stderr, largest first.
    const testsupport::CliRun run = testsupport::RunCli({"make-icon", File("small.png"), "-o", File("x.icns")});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, File("x.icns") + "\n");
    EXPECT_NE(run.Err.find("left out"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("1024, 512, 256, 128, 64"), std::string::npos) << run.Err;

    // Without -o, and with an output of no known kind, the status is 2. A missing source gives 1
    // and leaves no file behind.
    const testsupport::CliRun usage = testsupport::RunCli({"make-icon", File("small.png")});
    EXPECT_EQ(usage.Status, 2);
    const testsupport::CliRun badOut = testsupport::RunCli({"make-icon", File("small.png"), "-o", File("x.gif")});
    EXPECT_EQ(badOut.Status, 2);
    const testsupport::CliRun missing = testsupport::RunCli({"make-icon", File("none.png"), "-o", File("y.ico")});
    EXPECT_EQ(missing.Status, 1);
    EXPECT_FALSE(Exists(File("y.ico")));
}

TEST_F(MakeIconFiles, AMacOsIconCountsLikeAnIconFileInEveryCommand) {
    WritePng(File("logo.png"), 64, 64, PNG_COLOR_TYPE_RGBA, 8, Disc(64, 64));
    ASSERT_EQ(testsupport::RunCli({"make-icon", File("logo.png"), "-o", File("logo.icns")}).Status, 0);
    // scan lists the ICNS as an icon holder but not the PNG it was made from.
    const testsupport::CliRun scan = testsupport::RunCli({"scan", work.Path()});
    EXPECT_NE(scan.Out.find("logo.icns"), std::string::npos) << scan.Out;
    EXPECT_EQ(scan.Out.find("logo.png"), std::string::npos) << "a PNG file holds no icon";
    const testsupport::CliRun images = testsupport::RunCli({"images", File("logo.icns")});
    // One line for each image of the 64-pixel ICNS.
    EXPECT_EQ(testsupport::Lines(images.Out).size(), 5u) << images.Out; // 16, 32 twice, 64 twice
    const testsupport::CliRun icons = testsupport::RunCli({"icons", File("logo.icns")});
    EXPECT_EQ(icons.Status, 0) << icons.Err;
    ::mkdir(File("png").c_str(), 0755);
    // With --png each image becomes its own file, so there are five. Without it the whole icon
    // becomes one file.
    const testsupport::CliRun png = testsupport::RunCli({"extract", File("logo.icns"), "--png", "-o", File("png")});
    EXPECT_EQ(png.Status, 0) << png.Err;
    EXPECT_EQ(FolderEntries(File("png")).size(), 5u);
    ::mkdir(File("ico").c_str(), 0755);
    const testsupport::CliRun ico = testsupport::RunCli({"extract", File("logo.icns"), "-o", File("ico")});
    EXPECT_EQ(ico.Status, 0) << ico.Err;
    ASSERT_EQ(FolderEntries(File("ico")).size(), 1u);
    // The thumbnailer reads the ICNS too and writes a 32-pixel PNG.
    const testsupport::CliRun thumbnail = testsupport::RunProgram(
        "pictavo-thumbnailer", {"-s", "32", File("logo.icns"), File("thumb.png")});
    EXPECT_EQ(thumbnail.Status, 0) << thumbnail.Err;
    const std::vector<uint8_t> bytes = ReadFileBytes(File("thumb.png"));
    TPngImage thumb;
    thumb.LoadFromBytes(bytes.data(), bytes.size());
    EXPECT_EQ(thumb.Width(), 32);
}

} // namespace
} // namespace pictavo
