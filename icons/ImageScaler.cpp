/*
 * Resamples 8-bit RGBA images with a separable three-lobe Lanczos filter. When shrinking by a
 * large ratio, whole blocks of source pixels are averaged first. PlanAxis works out, for each
 * axis, the block size and each target pixel's first block and weights. The scaler pulls source
 * rows through a row callback: NextBlockRow averages one band of rows into blocks with alpha
 * premultiplied, filters them across and keeps the result; Row mixes kept rows down and undoes the
 * premultiplication. Rows must be asked for in increasing order, because kept rows that are used
 * up are dropped.
 */
#include "icons/ImageScaler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace pictavo {

namespace {

constexpr double Lobes = 3.0;
// Beyond this ratio whole blocks are averaged first, leaving the filter at least
// MinFilterRatio source blocks per target pixel.
constexpr double BlockRatio = 6.0;
constexpr double MinFilterRatio = 3.0;

// The normalized sinc, with the limit 1 at zero so that the division is never by zero.
double Sinc(double x) {
    if (x == 0.0)
        return 1.0;
    const double a = std::numbers::pi * x;
    return std::sin(a) / a;
}

// The Lanczos window is zero from three lobes outward, which is what bounds each pixel's taps.
double Lanczos(double x) {
    return std::abs(x) < Lobes ? Sinc(x) * Sinc(x / Lobes) : 0.0;
}

// Rounds, then clamps: -3.2 gives 0 and 255.6 gives 255.
uint8_t ToByte(float value) {
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// A zero or negative side is refused before PlanAxis divides by it.
int CheckedSide(int side) {
    if (side <= 0)
        throw std::invalid_argument("ImageScaler: an image side must be positive");
    return side;
}

} // namespace

// Keeps the aspect ratio and makes the longer side `size`: 300 x 150 fitted to 64 gives 64 x 32.
// Each side stays at least 1, so 1000 x 1 gives 64 x 1 rather than 64 x 0.
void FittedSize(int width, int height, int size, int& fittedWidth, int& fittedHeight) {
    fittedWidth = width;
    fittedHeight = height;
    if (width <= size && height <= size)
        return;
    const int longer = std::max(width, height);
    fittedWidth = std::max(1, static_cast<int>(std::lround(double(width) * size / longer)));
    fittedHeight = std::max(1, static_cast<int>(std::lround(double(height) * size / longer)));
}

// From 100 to 10 pixels: the ratio 10 reaches BlockRatio, so Reduce is 10 / 3 = 3 and Blocks is
// 34. The step is 3.33 blocks and the reach is 10, so target 0 (centre 1.67) takes blocks 0 to 11.
ImageScaler::AxisPlan ImageScaler::PlanAxis(int from, int to) {
    AxisPlan plan;
    const double ratio = static_cast<double>(from) / to;
    if (ratio >= BlockRatio)
        plan.Reduce = static_cast<int>(ratio / MinFilterRatio);
    plan.Blocks = (from + plan.Reduce - 1) / plan.Reduce;
    // Positions are in blocks: block j covers [j, j + 1), target pixel i is centred on
    // (i + 0.5) * step.
    const double step = ratio / plan.Reduce;
    const double widen = std::max(1.0, step); // a shrinking filter widens with the ratio
    const double reach = Lobes * widen;
    plan.Targets.resize(static_cast<size_t>(to));
    for (int i = 0; i < to; ++i) {
        const double centre = (i + 0.5) * step;
        const int first = std::max(0, static_cast<int>(std::floor(centre - reach)));
        // Taps are clipped to the existing blocks at both edges.
        const int end = std::min(plan.Blocks, static_cast<int>(std::ceil(centre + reach)));
        Taps& taps = plan.Targets[static_cast<size_t>(i)];
        taps.First = first;
        double total = 0.0;
        std::vector<double> weights;
        for (int j = first; j < end; ++j) {
            weights.push_back(Lanczos((j + 0.5 - centre) / widen));
            total += weights.back();
        }
        // The weights are divided by their own sum, so the clipped sets at the edges still add up
        // to 1 and flat areas stay flat.
        for (double w : weights)
            taps.Weights.push_back(static_cast<float>(w / total));
    }
    return plan;
}

// The lambda copies the RgbaPixels and indexes rows from its pointer, so the pixel data must
// outlive the scaler.
ImageScaler::ImageScaler(const RgbaPixels& source, int targetWidth, int targetHeight)
    : ImageScaler(
          source.Width, source.Height,
          [source](int y) { return source.Pixels + static_cast<size_t>(y) * source.Width * 4; },
          targetWidth, targetHeight) {}

// blockRow_ holds 4 floats per block across. sum_ holds 4 floats per target column.
ImageScaler::ImageScaler(int sourceWidth, int sourceHeight, RgbaRowSource rows, int targetWidth,
                         int targetHeight)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), rows_(std::move(rows)),
      columns_(PlanAxis(CheckedSide(sourceWidth), CheckedSide(targetWidth))),
      lines_(PlanAxis(CheckedSide(sourceHeight), CheckedSide(targetHeight))),
      blockRow_(static_cast<size_t>(columns_.Blocks) * 4),
      blockLine_(blockRow_.size()), sum_(static_cast<size_t>(targetWidth) * 4) {}

// Reads the source rows of the next row of blocks, averages them over premultiplied
// alpha, filters the result across and keeps it.
void ImageScaler::NextBlockRow() {
    // Cleared first, because every source row of the band adds into it.
    std::fill(blockRow_.begin(), blockRow_.end(), 0.0f);
    const int reduce = columns_.Reduce;
    // The last band may be shorter: with a height of 100 and Reduce 3, the band starting at row 99
    // has only that row.
    const int last = std::min(sourceHeight_, nextSourceRow_ + lines_.Reduce);
    const int rowCount = last - nextSourceRow_;
    for (; nextSourceRow_ < last; ++nextSourceRow_) {
        const uint8_t* pixels = rows_(nextSourceRow_);
        for (int b = 0; b < columns_.Blocks; ++b) {
            float* block = &blockRow_[static_cast<size_t>(b) * 4];
            const int end = std::min(sourceWidth_, (b + 1) * reduce);
            // One over the pixel count of the block, so that the sums become an average; blocks at
            // the right or bottom edge may count fewer pixels.
            const float share = 1.0f / static_cast<float>((end - b * reduce) * rowCount);
            float r = 0, g = 0, bl = 0, a = 0;
            for (int x = b * reduce; x < end; ++x) {
                const uint8_t* p = pixels + static_cast<size_t>(x) * 4;
                const float alpha = p[3];
                r += p[0] * alpha;
                g += p[1] * alpha;
                bl += p[2] * alpha;
                a += alpha;
            }
            // Colours are weighted by alpha over 255, so a pixel of red 200 at alpha 255 next to a
            // clear pixel averages to red 100 at alpha 127.5. Row's division then restores 200,
            // and clear pixels do not darken the result.
            block[0] += r * (share / 255.0f);
            block[1] += g * (share / 255.0f);
            block[2] += bl * (share / 255.0f);
            block[3] += a * share;
        }
    }
    // Each kept row is one band already filtered across: targetWidth x 4 floats.
    kept_.emplace_back(sum_.size());
    FilterBlockRow(blockRow_, kept_.back());
}

void ImageScaler::FilterBlockRow(const std::vector<float>& blocks, std::vector<float>& out) const {
    for (size_t x = 0; x < columns_.Targets.size(); ++x) {
        const Taps& taps = columns_.Targets[x];
        const float* from = &blocks[static_cast<size_t>(taps.First) * 4];
        float r = 0, g = 0, b = 0, a = 0;
        for (size_t k = 0; k < taps.Weights.size(); ++k, from += 4) {
            const float w = taps.Weights[k];
            r += from[0] * w;
            g += from[1] * w;
            b += from[2] * w;
            a += from[3] * w;
        }
        float* target = &out[x * 4];
        target[0] = r;
        target[1] = g;
        target[2] = b;
        target[3] = a;
    }
}

// Each call's y must be above the previous call's. Block rows are read until this row's last tap
// is kept, rows before its first tap are dropped, and the weighted kept rows are summed.
void ImageScaler::Row(int y, uint8_t* out) {
    if (y <= lastTargetRow_)
        throw std::logic_error("ImageScaler: rows are asked top down");
    lastTargetRow_ = y;
    const Taps& taps = lines_.Targets[static_cast<size_t>(y)];
    const int end = taps.First + static_cast<int>(taps.Weights.size());
    while (firstKept_ + static_cast<int>(kept_.size()) < end)
        NextBlockRow();
    // Rows above this target row's reach serve no later row either.
    while (firstKept_ < taps.First) {
        kept_.pop_front();
        ++firstKept_;
    }
    std::fill(sum_.begin(), sum_.end(), 0.0f);
    for (size_t k = 0; k < taps.Weights.size(); ++k) {
        // Kept rows are indexed from firstKept_, the block row held at the front of the deque.
        const std::vector<float>& row = kept_[static_cast<size_t>(taps.First - firstKept_) + k];
        const float w = taps.Weights[k];
        for (size_t i = 0; i < sum_.size(); ++i)
            sum_[i] += row[i] * w;
    }
    for (size_t x = 0; x * 4 < sum_.size(); ++x) {
        const float* s = &sum_[x * 4];
        uint8_t* target = out + x * 4;
        // Colour is un-premultiplied as the sum times 255 over the alpha. Where the alpha is zero
        // or rounds to zero, the pixel becomes transparent black.
        target[3] = ToByte(s[3]);
        // The filter's negative lobes may leave a colour beyond its alpha; it is clipped.
        for (int ch = 0; ch < 3; ++ch)
            target[ch] = s[3] > 0.0f && target[3] > 0 ? ToByte(s[ch] * 255.0f / s[3]) : 0;
    }
}

// The source must hold Width x Height x 4 bytes; rows are pulled top down into the output.
RgbaImage ScaleImage(const RgbaPixels& source, int width, int height) {
    RgbaImage out;
    out.Width = width;
    out.Height = height;
    out.Pixels.resize(static_cast<size_t>(width) * height * 4);
    ImageScaler scaler(source, width, height);
    for (int y = 0; y < height; ++y)
        scaler.Row(y, &out.Pixels[static_cast<size_t>(y) * width * 4]);
    return out;
}

// An image that already fits is returned as a copy, without filtering.
RgbaImage FitImage(const RgbaImage& image, int size) {
    if (image.Width <= size && image.Height <= size)
        return image;
    int width = 0;
    int height = 0;
    FittedSize(image.Width, image.Height, size, width, height);
    return ScaleImage({image.Width, image.Height, image.Pixels.data()}, width, height);
}

} // namespace pictavo
