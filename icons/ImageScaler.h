#pragma once
// Image scaling for every exporter, the thumbnailer and make-icon: a separable windowed-sinc
// (Lanczos-3) filter over premultiplied alpha, so that thin lines stay sharp and
// transparent pixels leave no dark fringe. It works a row at a time and holds a few rows
// of the target, never a copy of the source: a picture far larger than memory allows
// (read a row at a time from its file) costs no more than those rows. Before the filter,
// a source many times larger than the target is averaged over whole blocks of pixels,
// which costs far less and, at such ratios, moves the result by a few levels at the
// sharpest edges only.

#include "icons/IconImageRgba.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace pictavo {

// Pixels someone else holds: top-down rows of Width x 4 bytes (red, green, blue, alpha).
struct RgbaPixels {
    int Width = 0;
    int Height = 0;
    const uint8_t* Pixels = nullptr;
};

// Row y of a source (Width x 4 bytes of RGBA), asked top down, each row once; the bytes
// must stay valid until the next call.
using RgbaRowSource = std::function<const uint8_t*(int y)>;

// The width and height of an image scaled to fit `size` x `size` keeping its shape;
// an image that fits already keeps its own.
void FittedSize(int width, int height, int size, int& fittedWidth, int& fittedHeight);

class ImageScaler {
public:
    // The source pixels must outlive the scaler.
    ImageScaler(const RgbaPixels& source, int targetWidth, int targetHeight);
    // A source read a row at a time.
    ImageScaler(int sourceWidth, int sourceHeight, RgbaRowSource rows, int targetWidth,
                int targetHeight);
    // Writes target row y (targetWidth x 4 bytes). Rows are asked top down; asking for a
    // row above one already given raises std::logic_error.
    void Row(int y, uint8_t* out);

    // The filter's taps along one axis: target pixel i takes Weights[k] of block
    // First + k, where a block is Reduce source pixels averaged.
    struct Taps {
        int First = 0;
        std::vector<float> Weights;
    };
    struct AxisPlan {
        int Reduce = 1;
        int Blocks = 0; // the source's size in blocks
        std::vector<Taps> Targets;
    };
    static AxisPlan PlanAxis(int from, int to);

private:
    void NextBlockRow();
    void FilterBlockRow(const std::vector<float>& blocks, std::vector<float>& out) const;

    int sourceWidth_ = 0;
    int sourceHeight_ = 0;
    RgbaRowSource rows_;
    AxisPlan columns_;
    AxisPlan lines_;
    int nextSourceRow_ = 0;
    int lastTargetRow_ = -1;
    std::vector<float> blockRow_;  // one row of blocks, premultiplied, being summed
    std::vector<float> blockLine_; // one source row's blocks
    // Rows of blocks already filtered across, firstKept_ the index of the first.
    std::deque<std::vector<float>> kept_;
    int firstKept_ = 0;
    std::vector<float> sum_;
};

// The image scaled to exactly width x height (larger or smaller).
RgbaImage ScaleImage(const RgbaPixels& source, int width, int height);
// The image made to fit `size` x `size` keeping its shape: a larger image scaled down;
// an image that already fits comes back unchanged.
RgbaImage FitImage(const RgbaImage& image, int size);

} // namespace pictavo
