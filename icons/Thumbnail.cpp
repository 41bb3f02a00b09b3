#include "icons/Thumbnail.h"

#include "icons/ModuleIcons.h"
#include "util/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pictavo {

namespace {

struct Candidate {
    int Index = -1;
    int64_t Area = 0;
    int Depth = 0;
    bool Fits = false;
};

Candidate Describe(const TMultiIcon& icon, int i, int size) {
    const TMultiIconImage image = icon.GetIconData(i);
    Candidate c;
    c.Index = i;
    int width = image.Width;
    int height = image.Height;
    if (image.IsPng && image.Png) {
        width = image.Png->Width();
        height = image.Png->Height();
    }
    c.Area = int64_t{width} * height;
    // A PNG image of a cursor has its hotspot in the bit-count field; PNG is true colour.
    c.Depth = image.IsPng ? 32 : image.BitsPerPixel;
    c.Fits = width >= size && height >= size;
    return c;
}

bool HasPixels(const TMultiIconImage& image) {
    return image.IsPng ? image.Png && !image.Png->Empty() : image.ColorBitmap && image.MaskBitmap;
}

// Better: fitting beats not fitting; among fitting images the deeper, then the smaller;
// among the others the larger, then the deeper.
bool Better(const Candidate& a, const Candidate& b) {
    if (a.Fits != b.Fits)
        return a.Fits;
    if (a.Fits) {
        if (a.Depth != b.Depth)
            return a.Depth > b.Depth;
        return a.Area < b.Area;
    }
    if (a.Area != b.Area)
        return a.Area > b.Area;
    return a.Depth > b.Depth;
}

} // namespace

int BestThumbnailImage(const TMultiIcon& icon, int size) {
    Candidate best;
    for (int i = 0; i < icon.IconCount(); ++i) {
        if (!HasPixels(icon.GetIconData(i)))
            continue;
        const Candidate c = Describe(icon, i, size);
        if (best.Index < 0 || Better(c, best))
            best = c;
    }
    return best.Index;
}

RgbaPixels ImagePixels(const TMultiIconImage& image, RgbaImage& converted) {
    if (image.IsPng)
        return {image.Png->Width(), image.Png->Height(), image.Png->Pixels().data()};
    converted = IconImageToRgba(image);
    return {converted.Width, converted.Height, converted.Pixels.data()};
}

namespace {

// The first icon of a module, else the file itself as an ICO or CUR file.
void LoadFirstIcon(TMultiIcon& icon, const std::string& fileName) {
    if (GetModuleIconCount(fileName) > 0)
        icon.LoadFromModule(fileName, 0);
    else if (ModuleReader::Open(fileName))
        throw Exception("The file holds no icon"); // a module without icon groups
    else
        icon.LoadFromFile(fileName);
}

TMultiIconImage BestImage(const TMultiIcon& icon, int size) {
    const int best = BestThumbnailImage(icon, size);
    if (best < 0)
        throw Exception("The file holds no icon");
    return icon.GetIconData(best);
}

} // namespace

RgbaImage MakeThumbnail(const std::string& fileName, int size) {
    TMultiIcon icon;
    LoadFirstIcon(icon, fileName);
    return FitImage(IconImageToRgba(BestImage(icon, size)), size);
}

std::vector<uint8_t> MakeThumbnailPng(const std::string& fileName, int size) {
    TMultiIcon icon;
    LoadFirstIcon(icon, fileName);
    return IconThumbnailPng(icon, size);
}

std::vector<uint8_t> IconThumbnailPng(const TMultiIcon& icon, int size) {
    const TMultiIconImage image = BestImage(icon, size);
    // A stored PNG that needs no scaling is the thumbnail already; encoding it again
    // would cost more than everything else together.
    if (image.IsPng && !image.Png->StoredBytes().empty() && image.Png->Width() <= size &&
        image.Png->Height() <= size)
        return image.Png->StoredBytes();
    // A PNG image is scaled from its decoded pixels where they are, and the thumbnail
    // encoded as it is scaled: file managers run many thumbnailers at once, and full
    // copies of a 4096-pixel picture would multiply the memory each one takes.
    RgbaImage converted;
    const RgbaPixels source = ImagePixels(image, converted);
    int width = 0;
    int height = 0;
    FittedSize(source.Width, source.Height, size, width, height);
    if (width == source.Width && height == source.Height) {
        const size_t stride = static_cast<size_t>(width) * 4;
        return EncodePngRows(width, height, [&](int y, uint8_t* row) {
            std::memcpy(row, source.Pixels + static_cast<size_t>(y) * stride, stride);
        });
    }
    ImageScaler scaler(source, width, height);
    return EncodePngRows(width, height, [&](int y, uint8_t* row) { scaler.Row(y, row); });
}

} // namespace pictavo
