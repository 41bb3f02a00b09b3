// Stored pictures pass through unchanged: a PNG file (of every kind an author may choose)
// or a bitmap block goes through extract, build (new, --update, remove), set-icon and back
// out byte for byte, and every directory and group entry on the way states the picture's
// own bit count. The pictures are made here with libpng.

#include "peres/ModuleReader.h"
#include "peres/PEFormat.h"
#include "library/PrivateTempFolder.h"
#include "tests/CliRunner.h"
#include "tests/CraftedFiles.h"
#include "util/Bytes.h"
#include "util/IconDirectory.h"
#include "util/Stream.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

namespace pictavo {
namespace {

using testsupport::CliRun;

struct PictureKind {
    const char* Name;
    int ColorType; // a PNG colour type; -1 for a 32-bit bitmap block
    int Depth;
    int Side;
    bool ExtraChunks; // text, physical size, gamma and a private chunk
    int OwnBits;      // what every entry must state
};

void PrintTo(const PictureKind& kind, std::ostream* out) {
    *out << kind.Name;
}

void AppendBytes(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

void NoFlush(png_structp) {}

int Channels(int colorType) {
    switch (colorType) {
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1; // grey, palette
    }
}

// A PNG file of the kind: rows of a byte pattern, a 16-colour palette with transparency
// for a palette picture.
std::vector<uint8_t> MakePng(const PictureKind& kind) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const size_t rowBytes =
        (static_cast<size_t>(kind.Side) * Channels(kind.ColorType) * kind.Depth + 7) / 8;
    std::vector<uint8_t> row(rowBytes);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, kind.Side, kind.Side, kind.Depth, kind.ColorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    png_byte alphas[16];
    if (kind.ColorType == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < 16; ++i) {
            palette[i] = {static_cast<png_byte>(i * 16), static_cast<png_byte>(255 - i * 16), 80};
            alphas[i] = static_cast<png_byte>(i * 17);
        }
        png_set_PLTE(png, info, palette, 16);
        png_set_tRNS(png, info, alphas, 16, nullptr);
    }
    png_text text{};
    png_unknown_chunk privateChunk{};
    png_byte privateData[4] = {1, 2, 3, 4};
    if (kind.ExtraChunks) {
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<char*>("Author");
        text.text = const_cast<char*>("Pictavo test");
        png_set_text(png, info, &text, 1);
        png_set_pHYs(png, info, 3780, 3780, PNG_RESOLUTION_METER);
        png_set_gAMA_fixed(png, info, 45455);
        std::memcpy(privateChunk.name, "prVt", 5);
        privateChunk.data = privateData;
        privateChunk.size = sizeof privateData;
        privateChunk.location = PNG_HAVE_IHDR;
        png_set_unknown_chunks(png, info, &privateChunk, 1);
    }
    png_write_info(png, info);
    for (int y = 0; y < kind.Side; ++y) {
        for (size_t x = 0; x < rowBytes; ++x)
            row[x] = static_cast<uint8_t>(kind.ColorType == PNG_COLOR_TYPE_PALETTE
                                              ? (x + y) % 16
                                              : x * 7 + static_cast<size_t>(y) * 13);
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A 32-bit bitmap block whose header keeps what a loader may ignore: the image size and
// the resolution.
std::vector<uint8_t> MakeBitmapBlock(int side) {
    const uint32_t colorBytes = static_cast<uint32_t>(side * side * 4);
    const uint32_t maskBytes = static_cast<uint32_t>((side + 31) / 32 * 4 * side);
    std::vector<uint8_t> block;
    AppendU32(block, 40);
    AppendU32(block, static_cast<uint32_t>(side));
    AppendU32(block, static_cast<uint32_t>(side * 2));
    AppendU16(block, 1);
    AppendU16(block, 32);
    AppendU32(block, 0);
    AppendU32(block, colorBytes + maskBytes);
    AppendU32(block, 2835);
    AppendU32(block, 2835);
    AppendU32(block, 0);
    AppendU32(block, 0);
    for (uint32_t i = 0; i < colorBytes; ++i)
        block.push_back(static_cast<uint8_t>(i * 5));
    block.insert(block.end(), maskBytes, 0x0F);
    return block;
}

std::vector<uint8_t> MakePicture(const PictureKind& kind) {
    return kind.ColorType < 0 ? MakeBitmapBlock(kind.Side) : MakePng(kind);
}

// An icon file of the one picture, its entry claiming 8 bits: what comes out must state
// the picture's own count, not repeat this one.
std::vector<uint8_t> IconFileOf(const std::vector<uint8_t>& picture, int side) {
    std::vector<uint8_t> file = crafted::IconFileOfPngs({picture}, 8);
    file[6] = IconSideByte(side);
    file[7] = IconSideByte(side);
    return file;
}

// The one image of an .ico file: its entry's sides, planes and bit count, and its block.
void ExpectIconFileHolds(const std::vector<uint8_t>& file, const std::vector<uint8_t>& picture,
                         const PictureKind& kind) {
    ASSERT_GE(file.size(), 22u);
    EXPECT_EQ(LoadU16(file.data() + 2), IconFileType);
    ASSERT_EQ(LoadU16(file.data() + 4), 1);
    EXPECT_EQ(file[6], IconSideByte(kind.Side));
    EXPECT_EQ(file[7], IconSideByte(kind.Side));
    EXPECT_EQ(LoadU16(file.data() + 10), 1) << "planes";
    EXPECT_EQ(LoadU16(file.data() + 12), kind.OwnBits) << "bit count";
    const uint32_t size = LoadU32(file.data() + 14), offset = LoadU32(file.data() + 18);
    ASSERT_EQ(size, picture.size());
    ASSERT_LE(uint64_t{offset} + size, file.size());
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), file.begin() + offset))
        << "the block is not the picture's bytes";
}

// The first icon group of a module: its one entry states the picture, whose image
// resource holds its bytes.
void ExpectModuleHolds(const std::string& fileName, const std::vector<uint8_t>& picture,
                       const PictureKind& kind) {
    const std::unique_ptr<ModuleReader> module = ModuleReader::Open(fileName);
    ASSERT_NE(module, nullptr) << fileName;
    std::optional<ResourceName> first;
    module->EnumResourceNames(pe::RtGroupIcon, [&first](const ResourceName& name) {
        first = name;
        return false;
    });
    ASSERT_TRUE(first && first->IsNumeric);
    const std::optional<ResourceBytes> group = module->FindResource(first->Id, pe::RtGroupIcon);
    ASSERT_TRUE(group && group->Size == 6 + 14) << "one entry";
    const uint8_t* entry = group->Data + 6;
    EXPECT_EQ(entry[0], IconSideByte(kind.Side));
    EXPECT_EQ(entry[1], IconSideByte(kind.Side));
    EXPECT_EQ(entry[2], IconColorCountByte(kind.OwnBits));
    EXPECT_EQ(LoadU16(entry + 4), 1) << "planes";
    EXPECT_EQ(LoadU16(entry + 6), kind.OwnBits) << "bit count";
    EXPECT_EQ(LoadU32(entry + 8), picture.size());
    const std::optional<ResourceBytes> image = module->FindResource(LoadU16(entry + 12), pe::RtIcon);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(std::vector<uint8_t>(image->Data, image->Data + image->Size), picture)
        << "the image resource is not the picture's bytes";
}

class StoredPictures : public testing::TestWithParam<PictureKind> {
protected:
    CliRun Run(const std::vector<std::string>& args) { return testsupport::RunCli(args); }
    TPrivateTempFolder work;
};

TEST_P(StoredPictures, GoThroughExtractBuildAndSetIconByteForByte) {
    const PictureKind& kind = GetParam();
    const std::vector<uint8_t> picture = MakePicture(kind);
    ASSERT_FALSE(picture.empty());
    const std::string icon = work.Path() + "pic.ico";
    WriteFileBytes(icon, IconFileOf(picture, kind.Side));
    const std::string folder = work.Path();

    // extract: the icon file written again.
    CliRun run = Run({"extract", icon, "-o", folder + "."});
    ASSERT_EQ(run.Status, 0) << run.Err;
    ExpectIconFileHolds(ReadFileBytes(folder + "pic_0.ico"), picture, kind);

    // build: into a library, listed with the picture's own depth, and out again.
    const std::string library = folder + "lib.icl";
    run = Run({"build", library, icon});
    ASSERT_EQ(run.Status, 0) << run.Err;
    ExpectModuleHolds(library, picture, kind);
    run = Run({"icons", library});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find(Format("[0] %dx%d - %dbit", kind.Side, kind.Side, kind.OwnBits)),
              std::string::npos)
        << run.Out;
    run = Run({"extract", library, "-o", folder + "."});
    ASSERT_EQ(run.Status, 0) << run.Err;
    ExpectIconFileHolds(ReadFileBytes(folder + "lib_0.ico"), picture, kind);

    // build --update and remove: the images already there stay as they are.
    run = Run({"build", library, "--update", icon, icon});
    ASSERT_EQ(run.Status, 0) << run.Err;
    ExpectModuleHolds(library, picture, kind);
    run = Run({"remove", library, "2"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    ExpectModuleHolds(library, picture, kind);
    // a library built from a library: the picture moves module to module.
    const std::string second = folder + "second.icl";
    run = Run({"build", second, library + ":1"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    ExpectModuleHolds(second, picture, kind);

    // set-icon: into a program, from the library, and out again.
    const std::string program = folder + "game.exe";
    WriteFileBytes(program, ReadFileBytes(std::string(PICTAVO_FIXTURES) + "/program/prog64s.exe"));
    run = Run({"set-icon", program, library + ":0"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    ExpectModuleHolds(program, picture, kind);
    run = Run({"extract", program, "-i", "0", "-o", "-"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    ExpectIconFileHolds(std::vector<uint8_t>(run.Out.begin(), run.Out.end()), picture, kind);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StoredPictures,
    testing::Values(PictureKind{"grey1", PNG_COLOR_TYPE_GRAY, 1, 48, false, 1},
                    PictureKind{"grey8", PNG_COLOR_TYPE_GRAY, 8, 32, false, 8},
                    PictureKind{"grey16", PNG_COLOR_TYPE_GRAY, 16, 24, false, 16},
                    PictureKind{"greyAlpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 32, false, 16},
                    PictureKind{"greyAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, 256, false, 32},
                    PictureKind{"paletteTransparent", PNG_COLOR_TYPE_PALETTE, 8, 64, false, 8},
                    PictureKind{"rgb", PNG_COLOR_TYPE_RGB, 8, 48, false, 24},
                    PictureKind{"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, 256, false, 32},
                    PictureKind{"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, 64, false, 64},
                    PictureKind{"rgbaExtraChunks", PNG_COLOR_TYPE_RGB_ALPHA, 8, 48, true, 32},
                    PictureKind{"bitmap32", -1, 32, 32, false, 32}),
    [](const testing::TestParamInfo<PictureKind>& p) { return std::string(p.param.Name); });

} // namespace
} // namespace pictavo
