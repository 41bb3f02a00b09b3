#pragma once
// An icon as one square PNG of a wanted size, the picture a launcher files in its SxS
// icon folder: made from the image that best fits the size, never a small picture
// passed off as a large one.

#include <cstdint>
#include <vector>

namespace pictavo {

class TMultiIcon;

// The PNG of the icon's best image for `size` (BestThumbnailImage): an image of exactly
// size x size as `extract --png` writes it (a stored PNG byte for byte); a larger one
// scaled down smoothly to fit, centred on a transparent size x size square. When the
// icon's largest image is smaller than size, that image at its own size (on a square of
// its longer side), or with `upscale` scaled up smoothly to size. Raises EInvalidGraphic
// when the icon holds no image with pixels.
std::vector<uint8_t> SquareIconPng(const TMultiIcon& icon, int size, bool upscale);

} // namespace pictavo
