/*
 * Checks that TMultiIcon loads icon and cursor files and writes them back. Fixtures must
 * round-trip byte for byte with their per-image fields checked. PNG blocks are kept as read and
 * are decoded only when asked for. Damaged, truncated or oversized input is rejected, leaving the
 * icon in a defined state. The test helpers move bytes in and out, and BlockOf finds an image's
 * block through its directory entry: entries are 16 bytes from offset 6, with the block size at +8
 * and its offset at +12.
 */
#include "IconTestSupport.h"
#include "tests/CraftedFiles.h"

#include "icons/IconImageRgba.h"
#include "icons/MultiIcon.h"
#include "util/Exceptions.h"

#include <array>
#include <cctype>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using test::FixtureBytes;
using test::LoadBytes;
using test::SaveBytes;

// One fixture and what loading it must report, with one expected record in `images` per image, in
// directory order.
struct RoundTripCase {
    const char* file;
    bool isCursor;
    std::vector<std::array<int, 5>> images; // width, height, bpp, hotspot x, hotspot y
};

// GoogleTest uses this overload to name a failing parameter, so a failure shows the file name
// instead of the struct's raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.file;
}

class IconRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(IconRoundTrip, LoadsEveryImageAndSavesTheSameBytes) {
    const RoundTripCase& c = GetParam();
    const std::vector<uint8_t> original = FixtureBytes(c.file);
    TMultiIcon icon;
    icon.LoadFromFile(test::IconFixture(c.file));
    EXPECT_EQ(icon.IsCursor(), c.isCursor);
    ASSERT_EQ(icon.IconCount(), static_cast<int>(c.images.size()));
    for (int i = 0; i < icon.IconCount(); ++i) {
        const TMultiIconImage image = icon.GetIconData(i);
        const auto& want = c.images[static_cast<size_t>(i)];
        EXPECT_EQ(image.Width, want[0]) << i;
        EXPECT_EQ(image.Height, want[1]) << i;
        EXPECT_EQ(image.BitsPerPixel, want[2]) << i;
        EXPECT_EQ(image.HotspotX, static_cast<uint32_t>(want[3])) << i;
        EXPECT_EQ(image.HotspotY, static_cast<uint32_t>(want[4])) << i;
        // The in-memory header keeps the picture's own height at byte 8; the doubled
        // colour-plus-mask height appears only in the saved block, as the next test checks.
        EXPECT_EQ(LoadI32(image.Header.get() + 8), image.Height) << "stored header height";
        EXPECT_EQ(image.HeaderSize, 40 + 4 * PaletteColors(image.BitsPerPixel));
        // Both bit arrays are Height rows of RowSize bytes, and the mask is one bit per pixel
        // whatever the colour depth.
        EXPECT_EQ(image.ColorBitsSize, RowSize(image.Width, image.BitsPerPixel) * image.Height);
        EXPECT_EQ(image.MaskBitsSize, RowSize(image.Width, 1) * image.Height);
    }
    // Comparing the whole file also checks directory order, offsets and padding, not only the
    // pixel data.
    EXPECT_EQ(SaveBytes(icon), original);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, IconRoundTrip,
    testing::Values(RoundTripCase{"bitmaps.ico",
                                  false,
                                  {{16, 16, 4, 0, 0}, {32, 32, 8, 0, 0}, {32, 32, 32, 0, 0}}},
                    RoundTripCase{"cursor.cur", true, {{32, 32, 1, 5, 7}, {16, 16, 8, 3, 4}}},
                    RoundTripCase{"large256.ico", false, {{256, 256, 1, 0, 0}}}),
    [](const testing::TestParamInfo<RoundTripCase>& p) {
        // GoogleTest names allow only letters, digits and '_', so "bitmaps.ico" becomes
        // "bitmaps_ico".
        std::string name = p.param.file;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(IconStream, WritesColourCountsAndDoubledHeaderHeight) {
    TMultiIcon icon;
    icon.LoadFromFile(test::IconFixture("bitmaps.ico"));
    const std::vector<uint8_t> saved = SaveBytes(icon);
    // Byte 2 of each 16-byte entry is the colour count: 16 for the 4-bit image, 0 for the 8- and
    // 32-bit ones.
    EXPECT_EQ(saved[6 + 2], 16); // 4 bits
    EXPECT_EQ(saved[22 + 2], 0); // 8 bits
    EXPECT_EQ(saved[38 + 2], 0); // 32 bits
    // Entry 1 begins at 22 = 6 + 16; its block offset is at +12.
    const uint32_t secondOffset = LoadU32(saved.data() + 22 + 12);
    // The stored height counts the colour rows and the mask rows, so 32 is written as 64.
    EXPECT_EQ(LoadI32(saved.data() + secondOffset + 8), 64);
    // The header's image-size field (byte 20) is written as 0.
    EXPECT_EQ(LoadU32(saved.data() + secondOffset + 20), 0u);
    // The API still reports the single height of 32.
    EXPECT_EQ(icon.GetIconHeight(1), 32);
}

// The block of entry i of an icon file, as its entry places it.
std::vector<uint8_t> BlockOf(const std::vector<uint8_t>& file, size_t i) {
    const uint8_t* entry = file.data() + 6 + 16 * i;
    const uint32_t size = LoadU32(entry + 8), offset = LoadU32(entry + 12);
    return {file.begin() + offset, file.begin() + offset + size};
}

// A PNG image is the author's file: written back as it was read, never decoded and
// encoded again, and the bitmap beside it too.
TEST(IconStream, PngImageIsWrittenAsItWasRead) {
    const std::vector<uint8_t> original = FixtureBytes("png256.ico");
    TMultiIcon icon;
    LoadBytes(icon, original);
    ASSERT_EQ(icon.IconCount(), 2);
    const TMultiIconImage png = icon.GetIconData(0);
    EXPECT_TRUE(png.IsPng);
    EXPECT_EQ(png.Width, 256);
    EXPECT_EQ(png.Height, 256);
    // BytesInRes equals the size field at +8 of the first directory entry.
    EXPECT_EQ(static_cast<uint32_t>(png.BytesInRes), LoadU32(original.data() + 6 + 8));
    ASSERT_NE(png.Png, nullptr);
    EXPECT_EQ(png.Png->Width(), 256);

    const std::vector<uint8_t> saved = SaveBytes(icon);
    EXPECT_EQ(BlockOf(saved, 0), BlockOf(original, 0));
    EXPECT_EQ(BlockOf(saved, 1), BlockOf(original, 1));
    // The width byte holds only 0..255, so a 256-wide image stores 0.
    EXPECT_EQ(saved[6], 0); // 256 is written as 0
    // The planes field at +4 of the entry is written as 1, and the bit count follows at +6.
    EXPECT_EQ(LoadU16(saved.data() + 6 + 4), 1);
    EXPECT_EQ(LoadU16(saved.data() + 6 + 6), png.BitsPerPixel);
    EXPECT_EQ(icon.GetIconData(0).BytesInRes, png.BytesInRes);

    TMultiIcon reloaded;
    LoadBytes(reloaded, saved);
    ASSERT_EQ(reloaded.IconCount(), 2);
    // After a save and reload, the PNG decodes to the same pixels.
    EXPECT_EQ(reloaded.GetIconData(0).Png->Pixels(), png.Png->Pixels());
    EXPECT_EQ(SaveBytes(reloaded), saved);
}

// A PNG image's bit count is the picture's own depth, whatever its entry says; a saved
// file states it too.
TEST(IconStream, PngImageStatesThePicturesOwnDepth) {
    // 16-bit grey with alpha counts as 32 bits and 16-bit RGB as 48. Every entry here claims 8
    // bits, so each result must come from the picture and not from the entry.
    for (const auto& [name, ownBits] : {std::pair{"png-gray1.png", 1},
                                        {"png-palette-trns.png", 8},
                                        {"png-rgb-trns.png", 24},
                                        {"png-rgba-interlaced.png", 32},
                                        {"png-gray-alpha16.png", 32},
                                        {"png-rgb16.png", 48}}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> png = FixtureBytes(name);
        EXPECT_EQ(ReadPngBitsPerPixel(png.data(), png.size()), ownBits);
        TMultiIcon icon;
        LoadBytes(icon, crafted::IconFileOfPngs({png}, 8));
        EXPECT_EQ(icon.GetIconInfo(0).BitsPerPixel, ownBits);
        const std::vector<uint8_t> saved = SaveBytes(icon);
        EXPECT_EQ(LoadU16(saved.data() + 6 + 6), ownBits);
        EXPECT_EQ(BlockOf(saved, 0), png);
        EXPECT_EQ(icon.GetIconData(0).BitsPerPixel, ownBits);
    }
    // A buffer without the PNG signature reports depth 0.
    const uint8_t notPng[26] = {};
    EXPECT_EQ(ReadPngBitsPerPixel(notPng, sizeof notPng), 0);
}

// Loading reads the headers only: a PNG whose compressed data is damaged loads, lists
// and is written back as it is; it has no pixels when they are asked for, and the
// decoder says why when they are needed.
TEST(IconStream, LoadingDecodesNothingAndPixelsComeWhenAsked) {
    std::vector<uint8_t> png = FixtureBytes("png-rgba-interlaced.png");
    png[png.size() - 20] ^= 0xFF; // inside the last data chunk, or its checksum
    const std::vector<uint8_t> bitmap = test::MakeBitmapBlock(test::BlockRecipe{});
    std::vector<uint8_t> file = crafted::IconFileOfPngs({png, bitmap}, 8);
    TMultiIcon icon;
    LoadBytes(icon, file);
    ASSERT_EQ(icon.IconCount(), 2);
    const TMultiIconImage info = icon.GetIconInfo(0);
    EXPECT_TRUE(info.IsPng);
    EXPECT_EQ(info.BitsPerPixel, 32);
    // GetIconInfo reads headers only, so no decoded picture is attached.
    EXPECT_EQ(info.Png, nullptr);
    EXPECT_EQ(icon.GetIconInfo(1).BitsPerPixel, 4);
    // The bitmap beside it is not decoded by GetIconInfo either.
    EXPECT_EQ(icon.GetIconInfo(1).ColorBitmap, nullptr);
    EXPECT_EQ(BlockOf(SaveBytes(icon), 0), png);

    // Asking for the data tries the decode, which fails on the damaged stream and leaves Png null.
    // Converting that record then throws, rather than returning an empty image.
    EXPECT_EQ(icon.GetIconData(0).Png, nullptr);
    EXPECT_THROW(IconImageToRgba(icon.GetIconData(0)), EInvalidGraphic);
    EXPECT_NE(icon.GetIconData(1).ColorBitmap, nullptr);
    // IconImageToRgba decodes the bitmap from the header-only record itself.
    EXPECT_EQ(IconImageToRgba(icon.GetIconInfo(1)).Width, 16); // decoded when needed
}

TEST(IconStream, EightBitBlockWithSixteenColoursIsInvalid) {
    TMultiIcon icon;
    try {
        icon.LoadFromFile(test::IconFixture("short-palette.ico"));
        FAIL() << "loaded";
    } catch (const Exception& error) {
        // Only the generic format message is checked, not the reason the palette is refused.
        EXPECT_STREQ(error.what(), "Invalid icon format");
    }
    // After the failure the image count stays, no image is current, and the bad record holds no
    // header.
    EXPECT_EQ(icon.IconCount(), 1);
    EXPECT_EQ(icon.CurrentIndex(), -1);
    EXPECT_EQ(icon.GetIconData(0).Header, nullptr);
}

// The offsets in the directory are right, but the blocks are stored in the other
// order: the loader reads them in directory order behind the directory and refuses.
TEST(IconStream, BlocksStoredOutOfDirectoryOrderAreMisread) {
    test::BlockRecipe second;
    second.width = second.height = 32;
    second.bpp = 8;
    const std::vector<uint8_t> first = test::MakeBitmapBlock(test::BlockRecipe{});
    const std::vector<uint8_t> later = test::MakeBitmapBlock(second);
    std::vector<uint8_t> bytes =
        test::MakeIconStream(1, {{16, 16, 1, 4, first}, {32, 32, 1, 8, later}});
    // Data starts after the 6-byte header and the two 16-byte entries, at byte 38.
    const size_t data = 6 + 2 * 16;
    std::copy(later.begin(), later.end(), bytes.begin() + data);
    std::copy(first.begin(), first.end(), bytes.begin() + data + later.size());
    // The offsets are swapped to match, so each entry still points at its own block.
    StoreU32(bytes.data() + 6 + 12, static_cast<uint32_t>(data + later.size()));
    StoreU32(bytes.data() + 22 + 12, static_cast<uint32_t>(data));

    TMultiIcon icon;
    try {
        LoadBytes(icon, bytes);
        FAIL() << "loaded";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Invalid icon format");
    }
    EXPECT_EQ(icon.GetIconData(0).Header, nullptr);
}

TEST(IconStream, MngBlockGoesToTheDecoderAndItsErrorPropagates) {
    TMultiIcon icon;
    // The decoder's own exception type reaches the caller, not a generic format error.
    EXPECT_THROW(icon.LoadFromFile(test::IconFixture("mng.ico")), EInvalidGraphic);
}

TEST(IconStream, FailedLoadKeepsEarlierImagesAndEmptiesTheRest) {
    std::vector<uint8_t> bytes = FixtureBytes("bitmaps.ico");
    // Entry 1's size field (6 + 16 + 8) grows by 4, so the second image fails to load after the
    // first has succeeded.
    StoreU32(bytes.data() + 6 + 16 + 8, LoadU32(bytes.data() + 6 + 16 + 8) + 4);
    TMultiIcon icon;
    EXPECT_THROW(LoadBytes(icon, bytes), Exception);
    ASSERT_EQ(icon.IconCount(), 3);
    EXPECT_EQ(icon.CurrentIndex(), -1);
    EXPECT_NE(icon.GetIconData(0).ColorBitmap, nullptr);
    EXPECT_EQ(icon.GetIconData(1).Width, 0);
    EXPECT_EQ(icon.GetIconData(2).Width, 0);
    // The empty records are skipped on saving.
    const std::vector<uint8_t> saved = SaveBytes(icon);
    // Offset 4 is the image count: only the one loaded image is written.
    EXPECT_EQ(LoadU16(saved.data() + 4), 1);
}

TEST(IconStream, CountZeroIsAnEmptyIconAndAnEmptyIconSavesNothing) {
    TMultiIcon icon;
    // Reserved 0, type 1 (icon), count 0, and nothing after.
    LoadBytes(icon, {0, 0, 1, 0, 0, 0});
    EXPECT_TRUE(icon.GetEmpty());
    EXPECT_EQ(icon.CurrentIndex(), -1);
    EXPECT_EQ(icon.ScreenDepth(), 0);
    EXPECT_TRUE(SaveBytes(icon).empty());
}

struct TruncationCase {
    const char* name;
    size_t keep; // bytes of bitmaps.ico left; 0 means "all but the last"
};

void PrintTo(const TruncationCase& c, std::ostream* os) {
    *os << c.name;
}

class IconTruncated : public testing::TestWithParam<TruncationCase> {};

TEST_P(IconTruncated, StreamEndingEarlyIsRejected) {
    std::vector<uint8_t> bytes = FixtureBytes("bitmaps.ico");
    // With keep = 0 the cut removes only the last byte, which lies in the last image's mask.
    const size_t keep = GetParam().keep ? GetParam().keep : bytes.size() - 1;
    bytes.resize(keep);
    // Exactly the kept bytes live on the heap, so a read past them is caught by ASan.
    auto exact = std::make_unique<uint8_t[]>(keep);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    ByteViewStream stream(exact.get(), keep);
    TMultiIcon icon;
    // Every cut point must surface as a read error, whichever structure it falls inside.
    EXPECT_THROW(icon.LoadFromStream(&stream), EReadError);
    EXPECT_EQ(icon.CurrentIndex(), -1);
}

// The directory of three entries ends at 54 and the first block starts there. 54 + 20 falls in its
// 40-byte header, and 54 + 150 falls past its 16-colour palette, inside the colour bits.
INSTANTIATE_TEST_SUITE_P(Cuts, IconTruncated,
                         testing::Values(TruncationCase{"InsideHeader", 4},
                                         TruncationCase{"InsideDirectory", 6 + 20},
                                         TruncationCase{"InsideFirstBlockHeader", 54 + 20},
                                         TruncationCase{"InsideFirstBlockBits", 54 + 150},
                                         TruncationCase{"InsideLastMask", 0}),
                         [](const testing::TestParamInfo<TruncationCase>& p) {
                             return std::string(p.param.name);
                         });

TEST(IconStream, HugeCountsAndSizesFailFastWithoutAllocating) {
    // 65535 images of 256 x 256 at 32 bits claimed by 6 bytes.
    TMultiIcon icon;
    // The count is 0xFFFF, followed by no entries at all.
    EXPECT_THROW(LoadBytes(icon, {0, 0, 1, 0, 0xFF, 0xFF}), EReadError);
    // One PNG entry that claims 2 GB.
    std::vector<uint8_t> png =
        test::MakeIconStream(1, {{0, 0, 1, 32, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}}});
    // The entry claims 0x7FFFFFFF bytes, though only the 8-byte PNG signature follows.
    StoreU32(png.data() + 6 + 8, 0x7FFFFFFF);
    EXPECT_THROW(LoadBytes(icon, png), EReadError);
    // A bitmap header of 65535 x 65535 at 32 bits with a byte count to match.
    std::vector<uint8_t> block(40);
    StoreI32(block.data() + 4, 65535);
    // The height field is doubled as stored, for colour plus mask.
    StoreI32(block.data() + 8, 2 * 65535);
    StoreU16(block.data() + 14, 32);
    std::vector<uint8_t> big = test::MakeIconStream(1, {{0, 0, 1, 32, block}});
    // The entry's byte count is near 2 GB, yet this refusal is reported as an invalid format
    // rather than a read error.
    StoreU32(big.data() + 6 + 8, 0x7FFFFFF0);
    try {
        LoadBytes(icon, big);
        FAIL() << "loaded";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Invalid icon format");
    }
}

} // namespace
} // namespace pictavo
