// Drawing a container's images over a canvas, and turning an image into an icon handle.

#include "icons/AlphaBitmap.h"
#include "icons/MultiIcon.h"

#include <algorithm>
#include <cstring>

namespace pictavo {

namespace {

// Tests bit x of a 1-bit row, leftmost pixel in the highest bit: x = 10 tests byte 1 against 0x20.
bool MaskBitSet(const uint8_t* row, int x) {
    return (row[x / 8] & (0x80 >> (x % 8))) != 0;
}

} // namespace

// Copies the pixel rows into a buffer of RowSize, with rows padded to 4 bytes (a 5-pixel 1-bit row
// takes 4), times the height. The rest stays zero when the bitmap holds fewer bytes.
std::vector<uint8_t> GetBitmapPixels(const platform::Bitmap& bitmap) {
    const size_t size =
        static_cast<size_t>(RowSize(bitmap.Width(), bitmap.BitsPerPixel())) * bitmap.Height();
    std::vector<uint8_t> bits(size);
    std::copy_n(bitmap.Bits(), std::min(size, bitmap.BitsSize()), bits.data());
    return bits;
}

// At 32 bits the colour rows are blended over a copy of the canvas; at other depths the colour
// bitmap is copied in as it is. Each pixel whose mask bit is set is then put back from an
// untouched copy of the canvas before drawing. Null colorBits or maskBits are read back from the
// bitmaps. colorBits must hold w x 4 bytes per row.
void DrawMasked(platform::Surface& canvas, int x, int y, int bitDepth, const uint8_t* maskBits,
                const uint8_t* colorBits, const platform::Bitmap& maskBitmap,
                const platform::Bitmap& colorBitmap, int w, int h) {
    TAlphaBitmap work;
    work.SetSize(w, h);
    const platform::Rect target{x, y, x + w, y + h};

    if (bitDepth == 32) {
        std::vector<uint8_t> readBack;
        // The read-back vector lives until the function returns, so colorBits stays valid.
        if (!colorBits) {
            readBack = GetBitmapPixels(colorBitmap);
            colorBits = readBack.data();
        }
        work.CopyFromCanvas(canvas, target);
        for (int row = 0; row < h; ++row)
            BlendRow(colorBits + static_cast<size_t>(row) * w * 4, work.ScanLine(row), w);
    } else {
        platform::CopyBitmapToSurface(*work.Canvas(), 0, 0, colorBitmap);
    }

    // A separate copy is needed because, at 32 bits, work already holds the blended colours.
    TAlphaBitmap background;
    background.SetSize(w, h);
    background.CopyFromCanvas(canvas, target);
    std::vector<uint8_t> maskReadBack;
    if (!maskBits) {
        maskReadBack = GetBitmapPixels(maskBitmap);
        maskBits = maskReadBack.data();
    }
    // Mask rows are padded to 4 bytes, so even w = 20 steps 4 bytes per row.
    const size_t maskRow = static_cast<size_t>(RowSize(w, 1));
    for (int row = 0; row < h; ++row) {
        const uint8_t* mask = maskBits + row * maskRow;
        uint8_t* pixel = work.ScanLine(row);
        const uint8_t* under = background.ScanLine(row);
        for (int px = 0; px < w; ++px)
            if (MaskBitSet(mask, px))
                std::memcpy(pixel + 4 * px, under + 4 * px, 4);
    }
    work.DrawTo(canvas, target);
}

// With FDrawAllImages the images are stacked down the rect, scaled by the rect over GetWidth and
// GetHeight, with a 2-row gap: a rect height of 200, a total of 100 and a 32-pixel image draw it
// 64 high and move y by 68. Otherwise the current image fills the rect.
void TMultiIcon::Draw(platform::Surface& canvas, const platform::Rect& rect) {
    if (GetEmpty())
        return;
    int x = rect.left, y = rect.top;
    const int64_t width = rect.Width(), height = rect.Height();
    if (FDrawAllImages) {
        const int64_t totalW = GetWidth(), totalH = GetHeight();
        if (totalW <= 0 || totalH <= 0)
            return;
        for (int i = 0; i < IconCount(); ++i) {
            const TMultiIconImage& image = FImages[static_cast<size_t>(i)];
            DrawImage(canvas, x, y, static_cast<int>(image.Width * width / totalW),
                      static_cast<int>(image.Height * height / totalH), i);
            y += static_cast<int>((image.Height + 2) * height / totalH);
        }
        return;
    }
    if (canvas.DeviceDepth() != FScreenDepth)
        UpdateMetrics();
    DrawImage(canvas, x, y, static_cast<int>(width), static_cast<int>(height), FCurrentIndex);
}

// Out-of-range indexes and empty boxes draw nothing. A PNG image draws itself; a bitmap image goes
// through DrawMasked, scaled first when the box differs from its size.
void TMultiIcon::DrawImage(platform::Surface& canvas, int x, int y, int width, int height, int i) {
    if (i < 0 || i >= IconCount() || width <= 0 || height <= 0)
        return;
    const TMultiIconImage& image = DecodedImage(static_cast<size_t>(i));
    if (image.IsPng) {
        if (image.Png)
            image.Png->Draw(canvas, {x, y, x + width, y + height});
        return;
    }
    if (!image.ColorBitmap || !image.MaskBitmap)
        return; // the empty record of a failed load, or a picture that does not decode
    if (width == image.Width && height == image.Height) {
        DrawMasked(canvas, x, y, image.BitsPerPixel, image.MaskBits, image.ColorBits,
                   *image.MaskBitmap, *image.ColorBitmap, width, height);
        return;
    }
    // Scale colour and mask once with the same nearest-pixel mapping, then composite.
    const std::unique_ptr<platform::Bitmap> color =
        GdiCheck(platform::Bitmap::CreateCompatible(*image.ColorBitmap, width, height));
    const std::unique_ptr<platform::Bitmap> mask =
        GdiCheck(platform::Bitmap::CreateMonochrome(width, height));
    const platform::Rect to{0, 0, width, height};
    const platform::Rect from{0, 0, image.Width, image.Height};
    // Both bitmaps are stretched over the same rects, so each mask bit stays over its colour
    // pixel. The null pointers make DrawMasked read the scaled pixels back.
    platform::StretchBlt(*color, to, *image.ColorBitmap, from);
    platform::StretchBlt(*mask, to, *image.MaskBitmap, from);
    DrawMasked(canvas, x, y, image.BitsPerPixel, nullptr, nullptr, *mask, *color, width, height);
}

// An out-of-range index falls back to 0 when all images are drawn, else to the current index. The
// colour bits become a screen-depth bitmap, whose rows and the mask rows are copied into
// zero-filled buffers, cut short when longer.
std::unique_ptr<platform::IconHandle> TMultiIcon::CreateIconHandle(int i) {
    if (GetEmpty())
        return nullptr;
    if (platform::ScreenDepth() != FScreenDepth)
        UpdateMetrics();
    if (i < 0 || i >= IconCount())
        i = FDrawAllImages ? 0 : FCurrentIndex;
    const TMultiIconImage& image = DecodedImage(static_cast<size_t>(i));

    // A PNG image has no header: the conversion fails here, and callers rely on that.
    const std::unique_ptr<platform::Bitmap> screen = GdiCheck(platform::Bitmap::CreateScreenBitmap(
        image.Header.get(), static_cast<size_t>(image.HeaderSize), image.ColorBits,
        static_cast<size_t>(image.ColorBitsSize)));
    const size_t xorSize = static_cast<size_t>(RowSize(image.Width, FScreenDepth)) * image.Height;
    const size_t andSize = static_cast<size_t>(RowSize(image.Width, 1)) * image.Height;
    std::vector<uint8_t> colorBuffer(xorSize), maskBuffer(xorSize);
    std::copy_n(screen->Bits(), std::min(xorSize, screen->BitsSize()), colorBuffer.data());
    if (image.MaskBits)
        std::copy_n(image.MaskBits, std::min<size_t>(andSize, image.MaskBitsSize),
                    maskBuffer.data());
    return GdiCheck(platform::IconHandle::Create(image.Width, image.Height, 1, FScreenDepth,
                                                 maskBuffer.data(), colorBuffer.data()));
}

} // namespace pictavo
