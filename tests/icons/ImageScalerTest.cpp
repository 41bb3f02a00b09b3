// The one scaler of every exporter against a plain reference of the same filter, and the
// qualities a downscaled icon needs: thin lines stay sharp, edges get no dark fringe.

#include "icons/ImageScaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace pictavo {
namespace {

// The reference: a separable Lanczos-3 filter over premultiplied alpha, in doubles, with
// nothing but the textbook formula. A target pixel i is centred on (i + 0.5) * ratio in
// source pixels; a shrinking filter is widened by the ratio; taps past the edge are left
// out and the others normalised.
double Lanczos3(double x) {
    if (x == 0)
        return 1;
    if (std::abs(x) >= 3)
        return 0;
    const double a = std::numbers::pi * x;
    return 3 * std::sin(a) * std::sin(a / 3) / (a * a);
}

std::vector<std::vector<double>> ReferenceWeights(int from, int to) {
    const double ratio = double(from) / to;
    const double widen = std::max(1.0, ratio);
    std::vector<std::vector<double>> weights(to, std::vector<double>(from, 0.0));
    for (int i = 0; i < to; ++i) {
        double total = 0;
        for (int j = 0; j < from; ++j) {
            weights[i][j] = Lanczos3((j + 0.5 - (i + 0.5) * ratio) / widen);
            total += weights[i][j];
        }
        for (double& w : weights[i])
            w /= total;
    }
    return weights;
}

// Premultiplied RGBA in doubles, target size.
std::vector<double> ReferenceScale(const RgbaImage& image, int width, int height) {
    const auto wx = ReferenceWeights(image.Width, width);
    const auto wy = ReferenceWeights(image.Height, height);
    std::vector<double> out(static_cast<size_t>(width) * height * 4, 0.0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int sy = 0; sy < image.Height; ++sy)
                for (int sx = 0; sx < image.Width; ++sx) {
                    const double w = wx[x][sx] * wy[y][sy];
                    if (w == 0)
                        continue;
                    const uint8_t* p = &image.Pixels[(static_cast<size_t>(sy) * image.Width + sx) * 4];
                    double* o = &out[(static_cast<size_t>(y) * width + x) * 4];
                    for (int c = 0; c < 3; ++c)
                        o[c] += w * p[c] * p[3] / 255.0;
                    o[3] += w * p[3];
                }
    return out;
}

// A picture with smooth shading, hard edges, transparency and fine detail.
RgbaImage TestPicture(int width, int height) {
    RgbaImage image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = x - width / 2.0, dy = y - height / 2.0;
            const bool inside = dx * dx + dy * dy < 0.16 * width * height;
            image.Pixels.push_back(static_cast<uint8_t>(x * 255 / width));
            image.Pixels.push_back(static_cast<uint8_t>(y * 255 / height));
            image.Pixels.push_back(static_cast<uint8_t>((x / 3 + y / 5) % 2 ? 230 : 20));
            image.Pixels.push_back(inside ? 255 : static_cast<uint8_t>(x % 7 == 0 ? 128 : 0));
        }
    return image;
}

struct ReferenceCase {
    int sourceWidth, sourceHeight, width, height;
    double maxDifference; // in levels
};

void PrintTo(const ReferenceCase& c, std::ostream* out) {
    *out << c.sourceWidth << "x" << c.sourceHeight << " to " << c.width << "x" << c.height;
}

class ScalerAgainstReference : public testing::TestWithParam<ReferenceCase> {};

TEST_P(ScalerAgainstReference, MatchesThePlainFilter) {
    const ReferenceCase& c = GetParam();
    const RgbaImage source = TestPicture(c.sourceWidth, c.sourceHeight);
    const RgbaImage scaled =
        ScaleImage({source.Width, source.Height, source.Pixels.data()}, c.width, c.height);
    const std::vector<double> expected = ReferenceScale(source, c.width, c.height);
    ASSERT_EQ(scaled.Pixels.size(), expected.size());
    // Alpha is clipped to 0..255 and colour unpremultiplied by the unclipped alpha; a
    // colour counts by its alpha (the colour of a nearly clear pixel hardly shows).
    double worst = 0;
    for (size_t i = 0; i < scaled.Pixels.size(); i += 4) {
        const double alpha = std::clamp(expected[i + 3], 0.0, 255.0);
        worst = std::max(worst, std::abs(scaled.Pixels[i + 3] - alpha));
        for (int ch = 0; ch < 3; ++ch) {
            const double colour =
                alpha > 0 ? std::clamp(expected[i + ch] * 255.0 / expected[i + 3], 0.0, 255.0) : 0;
            worst = std::max(worst, std::abs(scaled.Pixels[i + ch] - colour) * alpha / 255.0);
        }
    }
    EXPECT_LE(worst, c.maxDifference);
}

// Below a ratio of 6 the scaler is the filter itself (rounding only); above it, whole
// blocks are averaged first, which moves a few levels at the sharpest edges.
INSTANTIATE_TEST_SUITE_P(Ratios, ScalerAgainstReference,
                         testing::Values(ReferenceCase{40, 40, 16, 16, 1.0},
                                         ReferenceCase{64, 48, 24, 18, 1.0},
                                         ReferenceCase{37, 53, 20, 29, 1.0},
                                         ReferenceCase{100, 100, 32, 32, 1.0},
                                         ReferenceCase{16, 16, 40, 40, 1.0},
                                         ReferenceCase{256, 256, 16, 16, 6.0},
                                         ReferenceCase{192, 96, 24, 12, 6.0}));

std::vector<uint8_t> PixelAt(const RgbaImage& image, int x, int y) {
    const auto at = image.Pixels.begin() + (static_cast<size_t>(y) * image.Width + x) * 4;
    return {at, at + 4};
}

TEST(ImageScaler, ThinLinesStaySharp) {
    // A 2-pixel black line on white, halved: one dark column, white two columns away.
    RgbaImage lines{64, 64, std::vector<uint8_t>(64 * 64 * 4, 255)};
    for (int y = 0; y < 64; ++y)
        for (int x : {30, 31})
            for (int c = 0; c < 3; ++c)
                lines.Pixels[(static_cast<size_t>(y) * 64 + x) * 4 + c] = 0;
    const RgbaImage half = FitImage(lines, 32);
    EXPECT_LE(PixelAt(half, 15, 16)[0], 40);
    EXPECT_GE(PixelAt(half, 13, 16)[0], 235);
    EXPECT_GE(PixelAt(half, 17, 16)[0], 235);
}

TEST(ImageScaler, EdgesGetNoDarkFringe) {
    // An opaque red disc on transparent black: every pixel with any alpha stays red.
    RgbaImage disc{96, 96, std::vector<uint8_t>(96 * 96 * 4, 0)};
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x)
            if ((x - 48) * (x - 48) + (y - 48) * (y - 48) < 30 * 30) {
                uint8_t* p = &disc.Pixels[(static_cast<size_t>(y) * 96 + x) * 4];
                p[0] = 255;
                p[3] = 255;
            }
    for (int size : {48, 24, 16}) {
        const RgbaImage small = FitImage(disc, size);
        int edge = 0;
        for (size_t i = 0; i < small.Pixels.size(); i += 4) {
            if (small.Pixels[i + 3] == 0)
                continue;
            edge += small.Pixels[i + 3] < 255;
            EXPECT_GE(small.Pixels[i], 254) << size;
            EXPECT_LE(small.Pixels[i + 1], 1) << size;
            EXPECT_LE(small.Pixels[i + 2], 1) << size;
        }
        EXPECT_GT(edge, 0) << "the edge is smoothed at " << size;
    }
}

TEST(ImageScaler, RowsReadOneAtATimeGiveTheSamePicture) {
    const RgbaImage source = TestPicture(300, 200);
    int asked = -1;
    ImageScaler streamed(
        300, 200,
        [&](int y) {
            EXPECT_EQ(y, asked + 1) << "rows are read top down, each once";
            asked = y;
            return source.Pixels.data() + static_cast<size_t>(y) * 300 * 4;
        },
        45, 30);
    const RgbaImage whole = ScaleImage({300, 200, source.Pixels.data()}, 45, 30);
    std::vector<uint8_t> row(45 * 4);
    for (int y = 0; y < 30; ++y) {
        streamed.Row(y, row.data());
        EXPECT_TRUE(std::equal(row.begin(), row.end(), whole.Pixels.begin() + y * 45 * 4));
    }
    EXPECT_EQ(asked, 199);
    EXPECT_THROW(streamed.Row(3, row.data()), std::logic_error);
}

} // namespace
} // namespace pictavo
