// The image record's routines: taking one image data block as it is, decoding its
// pixels when they are needed, and the block again for writing.

#include "icons/MultiIcon.h"
#include "util/Bytes.h"
#include "util/PngSignature.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace pictavo {

namespace {

int64_t DivUp64(int64_t a, int64_t b) {
    if (b == 0)
        return 0;
    return a / b + (a % b > 0 ? 1 : 0);
}

int64_t RowSize64(int64_t width, int64_t bpp) {
    return DivUp64(width * bpp, 32) * 4;
}

// Rows of `rowBytes` times `height`, or -1 when either is negative or the product is
// beyond any real image.
int64_t BlockBytes(int64_t rowBytes, int64_t height) {
    int64_t product = 0;
    if (rowBytes < 0 || height < 0 || __builtin_mul_overflow(rowBytes, height, &product) ||
        product > INT32_MAX)
        return -1;
    return product;
}

} // namespace

int DivUp(int a, int b) {
    return static_cast<int>(DivUp64(a, b));
}

int RowSize(int width, int bpp) {
    return static_cast<int>(RowSize64(width, bpp));
}

int PaletteColors(int bpp) {
    return bpp >= 0 && bpp <= 8 ? 1 << bpp : 0;
}

void FreeImage(TMultiIconImage& image) {
    image = TMultiIconImage{};
}

BitmapBlockLayout MeasureBitmapBlock(const uint8_t* header) {
    BitmapBlockLayout layout;
    layout.width = LoadI32(header + 4);
    layout.height = LoadI32(header + 8) / 2;
    layout.bitsPerPixel = LoadU16(header + 14);
    layout.headerSize = 40 + 4 * int64_t{PaletteColors(layout.bitsPerPixel)};
    layout.colorSize = BlockBytes(RowSize64(layout.width, layout.bitsPerPixel), layout.height);
    layout.maskSize = BlockBytes(RowSize64(layout.width, 1), layout.height);
    layout.valid = layout.colorSize >= 0 && layout.maskSize >= 0;
    return layout;
}

void TakeBitmapImageBlock(TMultiIconImage& image, const uint8_t* block, size_t size,
                          const char* shortBlockMessage) {
    if (!block || size < 40)
        throw Exception(shortBlockMessage);
    const BitmapBlockLayout layout = MeasureBitmapBlock(block);
    if (!layout.valid || static_cast<uint64_t>(layout.Total()) > size)
        throw Exception(shortBlockMessage);
    // Refused now, as making its bitmaps would refuse it: a listing must not show an
    // image that cannot be drawn.
    if (layout.width <= 0 || layout.height <= 0 || !platform::IsDibDepth(layout.bitsPerPixel))
        throw EOutOfResources("GDI object could not be created.");
    image.IsPng = false;
    image.BitsPerPixel = layout.bitsPerPixel;
    image.Width = layout.width;
    image.Height = layout.height;
    image.Stored = std::make_shared<const std::vector<uint8_t>>(
        block, block + static_cast<size_t>(layout.Total()));
}

void TakePngImageBlock(TMultiIconImage& image, const uint8_t* block, size_t size) {
    uint32_t width = 0, height = 0;
    if (!ReadPngSize(block, size, width, height))
        throw EInvalidGraphic("Not a PNG image: no header chunk");
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX)
        throw EInvalidGraphic("Invalid PNG image size");
    image.IsPng = true;
    // The picture's own size: a directory entry may say otherwise (16 x 16 for a 48-pixel
    // PNG), and names, listings and the choice of image go by what is in the file.
    image.Width = static_cast<int32_t>(width);
    image.Height = static_cast<int32_t>(height);
    // Its own depth too: an entry saying 8 bits for an RGBA picture is not what is shown.
    image.BitsPerPixel = ReadPngBitsPerPixel(block, size);
    image.Stored = std::make_shared<const std::vector<uint8_t>>(block, block + size);
}

bool ImagePixelsDecoded(const TMultiIconImage& image) {
    return image.IsPng ? image.Png != nullptr : image.ColorBitmap && image.MaskBitmap;
}

namespace {

void DecodeBitmapPixels(TMultiIconImage& image, const uint8_t* block, size_t size) {
    if (size < 40)
        throw Exception("Invalid icon format");
    const BitmapBlockLayout layout = MeasureBitmapBlock(block);
    if (!layout.valid || static_cast<uint64_t>(layout.Total()) > size)
        throw Exception("Invalid icon format");
    auto header = std::make_shared<uint8_t[]>(static_cast<size_t>(layout.headerSize));
    std::memcpy(header.get(), block, static_cast<size_t>(layout.headerSize));
    StoreI32(header.get() + 8, layout.height);

    std::shared_ptr<platform::Bitmap> color =
        GdiCheck(platform::Bitmap::CreateDIBSection(header.get(), layout.headerSize));
    std::shared_ptr<platform::Bitmap> mask =
        GdiCheck(platform::Bitmap::CreateMonochrome(layout.width, layout.height));
    if (!color->Bits() || !mask->Bits() ||
        color->BitsSize() != static_cast<size_t>(layout.colorSize) ||
        mask->BitsSize() != static_cast<size_t>(layout.maskSize))
        throw Exception("Error while allocating icon data");
    const uint8_t* bits = block + layout.headerSize;
    std::memcpy(color->Bits(), bits, static_cast<size_t>(layout.colorSize));
    std::memcpy(mask->Bits(), bits + layout.colorSize, static_cast<size_t>(layout.maskSize));

    image.HeaderSize = static_cast<int32_t>(layout.headerSize);
    image.Header = std::move(header);
    image.ColorBits = color->Bits();
    image.ColorBitsSize = static_cast<int32_t>(layout.colorSize);
    image.ColorBitmap = std::move(color);
    image.MaskBits = mask->Bits();
    image.MaskBitsSize = static_cast<int32_t>(layout.maskSize);
    image.MaskBitmap = std::move(mask);
}

} // namespace

void DecodeImagePixels(TMultiIconImage& image) {
    if (!image.Stored || ImagePixelsDecoded(image))
        return;
    const std::vector<uint8_t>& block = *image.Stored;
    if (!image.IsPng) {
        DecodeBitmapPixels(image, block.data(), block.size());
        return;
    }
    auto png = std::make_shared<TPngImage>();
    png->LoadFromBytes(block.data(), block.size());
    image.Png = std::move(png);
}

std::shared_ptr<const std::vector<uint8_t>> ImageDataBlock(const TMultiIconImage& image) {
    if (image.Stored)
        return image.Stored;
    if (image.IsPng)
        return image.Png ? std::make_shared<const std::vector<uint8_t>>(image.Png->SaveToBytes())
                         : nullptr;
    if (!image.Header || !image.ColorBits || !image.MaskBits)
        return nullptr;
    auto block = std::make_shared<std::vector<uint8_t>>(image.Header.get(),
                                                        image.Header.get() + image.HeaderSize);
    // The block header carries the doubled height of colour and mask together.
    StoreI32(block->data() + 8, image.Height * 2);
    block->insert(block->end(), image.ColorBits, image.ColorBits + image.ColorBitsSize);
    block->insert(block->end(), image.MaskBits, image.MaskBits + image.MaskBitsSize);
    return block;
}

} // namespace pictavo
