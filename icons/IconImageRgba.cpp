/*
 * Turns one icon image record into top-down RGBA bytes or a PNG file. IconImageToRgba decodes a
 * copy of the record when its pixels are missing, then takes a PNG's pixels or reads the colour
 * bitmap pixel by pixel. The alpha comes from the alpha channel or from the mask. ImageAsPng
 * prefers a PNG's own bytes and otherwise encodes those RGBA pixels.
 */
#include "icons/IconImageRgba.h"

namespace pictavo {

namespace {

bool AlphaIsZeroEverywhere(const platform::Bitmap& color) {
    for (int y = 0; y < color.Height(); ++y)
        for (int x = 0; x < color.Width(); ++x)
            if ((color.PixelBGRA(x, y) >> 24) != 0)
                return false;
    return true;
}

RgbaImage BitmapToRgba(const platform::Bitmap& color, const platform::Bitmap& mask) {
    RgbaImage out;
    out.Width = color.Width();
    out.Height = color.Height();
    out.Pixels.resize(static_cast<size_t>(out.Width) * out.Height * 4);
    // The alpha channel is used only at 32 bits with some alpha above zero; 24-bit images and
    // all-zero alpha take the mask.
    const bool useAlpha = color.BitsPerPixel() == 32 && !AlphaIsZeroEverywhere(color);
    uint8_t* p = out.Pixels.data();
    for (int y = 0; y < out.Height; ++y) {
        for (int x = 0; x < out.Width; ++x, p += 4) {
            const uint32_t bgra = color.PixelBGRA(x, y);
            // PixelBGRA holds alpha in the top byte and red in bits 16 to 23: 0x80FF0000 gives red
            // 255 and alpha 128.
            p[0] = static_cast<uint8_t>(bgra >> 16);
            p[1] = static_cast<uint8_t>(bgra >> 8);
            p[2] = static_cast<uint8_t>(bgra);
            if (useAlpha)
                p[3] = static_cast<uint8_t>(bgra >> 24);
            else
                p[3] = mask.RawPixel(x, y) != 0 ? 0 : 255; // a set mask bit is transparent
        }
    }
    return out;
}

} // namespace

RgbaImage IconImageToRgba(const TMultiIconImage& given) {
    // A record whose pixels were not decoded, or did not decode: decoding it here gives
    // them, or the decoder's own reason.
    TMultiIconImage decoded;
    // A copy is decoded so that the given record is left unchanged; only then is decoded.Stored
    // set, which picks the copy below.
    if (!ImagePixelsDecoded(given) && given.Stored) {
        decoded = given;
        DecodeImagePixels(decoded);
    }
    const TMultiIconImage& image = decoded.Stored ? decoded : given;
    if (image.IsPng && image.Png && !image.Png->Empty())
        return {image.Png->Width(), image.Png->Height(), image.Png->Pixels()};
    if (!image.ColorBitmap || !image.MaskBitmap)
        throw EInvalidGraphic("The icon image holds no pixels");
    return BitmapToRgba(*image.ColorBitmap, *image.MaskBitmap);
}

std::vector<uint8_t> ImageAsPng(const TMultiIconImage& image) {
    if (image.IsPng && image.Stored) {
        const std::vector<uint8_t>& stored = *image.Stored;
        // The block is cut at PngFileLength, so anything stored after that length is not written.
        return {stored.begin(),
                stored.begin() + static_cast<ptrdiff_t>(PngFileLength(stored.data(), stored.size()))};
    }
    if (image.IsPng && image.Png && !image.Png->StoredBytes().empty())
        return image.Png->StoredBytes();
    const RgbaImage rgba = IconImageToRgba(image);
    TPngImage png;
    png.SetPixels(rgba.Width, rgba.Height, rgba.Pixels);
    return png.SaveToBytes();
}

} // namespace pictavo
