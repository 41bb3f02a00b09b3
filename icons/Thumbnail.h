#pragma once
// The thumbnail of a Windows file as a file manager shows it: the first icon of a
// module (the file itself for ICO and CUR), its best image for the wanted size, scaled
// down by the one scaler of every exporter when it is larger.

#include "icons/IconImageRgba.h"
#include "icons/ImageScaler.h"
#include "icons/MultiIcon.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pictavo {

// The image of the icon to show at `size` x `size`: among the images at least that
// large on both sides the deepest, and of those the smallest; when none is that large,
// the largest (the deepest of equals). -1 when the icon holds no image with pixels.
int BestThumbnailImage(const TMultiIcon& icon, int size);

// The pixels of an image to scale: a PNG image's decoded pixels where they are (a copy of
// a large picture would double its memory), a bitmap image's converted into `converted`.
RgbaPixels ImagePixels(const TMultiIconImage& image, RgbaImage& converted);

// The thumbnail of the file at `size`. Raises Exception when the file holds no icon or
// cannot be read.
RgbaImage MakeThumbnail(const std::string& fileName, int size);
// The same as a PNG file. A PNG image that needs no scaling is given as it is stored.
std::vector<uint8_t> MakeThumbnailPng(const std::string& fileName, int size);
// The same for an icon loaded already.
std::vector<uint8_t> IconThumbnailPng(const TMultiIcon& icon, int size);

} // namespace pictavo
