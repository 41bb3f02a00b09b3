/*
 * Turns an icon into one square PNG. The image that best fits the wanted size is picked first.
 * When that image is smaller than the size and upscaling is asked for, it is enlarged here: a
 * bilinear sampler over premultiplied alpha fills each row that EncodePngRows asks for. Every
 * other case goes to ThemeImagePng, which keeps an exact image as stored and fits and centres any
 * other.
 */
#include "library/SquareIconPng.h"

#include "icons/IconImageRgba.h"
#include "icons/MultiIcon.h"
#include "library/IconTheme.h"
#include "icons/Thumbnail.h"
#include "util/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pictavo {

namespace {

// One sample of the source at (x, y) between pixel centres, interpolated over
// premultiplied alpha so that transparent pixels leave no dark fringe.
void SampleBilinear(const RgbaPixels& source, double x, double y, uint8_t* out) {
    // Clamping keeps samples near the edges inside the picture: a centre at -0.25 on the first
    // column reads column 0 only, so border pixels repeat instead of being read out of range.
    x = std::clamp(x, 0.0, double(source.Width - 1));
    y = std::clamp(y, 0.0, double(source.Height - 1));
    const int x0 = static_cast<int>(x);
    const int y0 = static_cast<int>(y);
    // On the last row or column x1 equals x0, so both weights fall on the same pixel.
    const int x1 = std::min(x0 + 1, source.Width - 1);
    const int y1 = std::min(y0 + 1, source.Height - 1);
    const double fx = x - x0;
    const double fy = y - y0;
    const int xs[4] = {x0, x1, x0, x1};
    const int ys[4] = {y0, y0, y1, y1};
    // The four weights sum to 1: at x = 2.25, y = 0.5 the pixels (2,0), (3,0), (2,1) and (3,1) get
    // 0.375, 0.125, 0.375 and 0.125.
    const double weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    double sum[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const uint8_t* pixel =
            source.Pixels + (static_cast<size_t>(ys[k]) * source.Width + xs[k]) * 4;
        // Each colour is weighted by its alpha too, so a fully transparent neighbour adds nothing
        // to the colour and only lowers the alpha.
        const double alpha = pixel[3] * weights[k];
        for (int ch = 0; ch < 3; ++ch)
            sum[ch] += pixel[ch] * alpha;
        sum[3] += alpha;
    }
    out[3] = static_cast<uint8_t>(std::lround(std::clamp(sum[3], 0.0, 255.0)));
    // Dividing by the summed alpha undoes the premultiplication; where every neighbour is
    // transparent the colour is 0.
    for (int ch = 0; ch < 3; ++ch)
        out[ch] = sum[3] > 0 ? static_cast<uint8_t>(std::lround(std::clamp(sum[ch] / sum[3], 0.0, 255.0)))
                             : 0;
}

// The image scaled up to fit size x size keeping its shape, centred on a transparent square.
std::vector<uint8_t> UpscaledPng(const TMultiIconImage& image, int size) {
    RgbaImage converted;
    const RgbaPixels source = ImagePixels(image, converted);
    const int longer = std::max(source.Width, source.Height);
    // The longer side becomes size and the other keeps the proportion, never below 1: a 20 x 10
    // image at size 48 becomes 48 x 24.
    const int width = std::max(1, static_cast<int>(std::lround(double(source.Width) * size / longer)));
    const int height = std::max(1, static_cast<int>(std::lround(double(source.Height) * size / longer)));
    // scale maps an output pixel back to source pixels, 20 / 48 in that example; it is below 1
    // because this path only enlarges.
    const double scale = double(longer) / size;
    // The leftover space is split evenly, any odd pixel going right or down: 48 x 24 sits at left
    // 0, top 12.
    const int left = (size - width) / 2;
    const int top = (size - height) / 2;
    return EncodePngRows(size, size, [&](int y, uint8_t* row) {
        // Every row starts transparent, so rows above and below the picture and columns beside it
        // stay clear.
        std::memset(row, 0, static_cast<size_t>(size) * 4);
        if (y < top || y >= top + height)
            return;
        // Pixel centres map to pixel centres (the +0.5 and -0.5), so the enlarged picture is not
        // shifted by half a source pixel.
        const double sy = (y - top + 0.5) * scale - 0.5;
        for (int x = 0; x < width; ++x)
            SampleBilinear(source, (x + 0.5) * scale - 0.5, sy,
                           row + static_cast<size_t>(left + x) * 4);
    });
}

} // namespace

std::vector<uint8_t> SquareIconPng(const TMultiIcon& icon, int size, bool upscale) {
    // A negative index means the icon has no image with pixels.
    const int best = BestThumbnailImage(icon, size);
    if (best < 0)
        throw EInvalidGraphic("The icon holds no image");
    const TMultiIconImage image = icon.GetIconData(best);
    // For a PNG image the size is read from the PNG itself rather than from the image's own
    // fields.
    const int width = image.IsPng ? image.Png->Width() : image.Width;
    const int height = image.IsPng ? image.Png->Height() : image.Height;
    const int longer = std::max(width, height);
    // Only a smaller image with upscale takes the local scaler. Without upscale it stays at its
    // own size, so a 32-pixel image asked for at 256 gives a 32-pixel PNG.
    if (longer < size && upscale)
        return UpscaledPng(image, size);
    // target never exceeds the image: a 512 image at 256 gives 256, a 48 image at 256 gives 48.
    // The last field marks a square image already at target.
    const int target = std::min(longer, size);
    // ThemeImagePng writes an exact image as stored, and fits and centres any other.
    return ThemeImagePng(icon, {target, best, width == target && height == target});
}

} // namespace pictavo
