// Cursor images at the sizes of a theme, and the Xcursor file.

#include "cursors/XcursorImages.h"

#include "icons/Thumbnail.h"
#include "util/Exceptions.h"
#include "util/Messages.h"

#include <X11/Xcursor/Xcursor.h>
#include <algorithm>
#include <map>
#include <memory>

namespace pictavo {

namespace {

int LongerSide(int width, int height) {
    return std::max(width, height);
}

// Every pixel repeated factor x factor times.
RgbaImage EnlargeWithoutSmoothing(const RgbaImage& image, int factor) {
    RgbaImage out;
    out.Width = image.Width * factor;
    out.Height = image.Height * factor;
    out.Pixels.resize(static_cast<size_t>(out.Width) * out.Height * 4);
    for (int y = 0; y < out.Height; ++y) {
        const uint8_t* from = &image.Pixels[static_cast<size_t>(y / factor) * image.Width * 4];
        uint8_t* to = &out.Pixels[static_cast<size_t>(y) * out.Width * 4];
        for (int x = 0; x < out.Width; ++x)
            std::copy_n(from + static_cast<size_t>(x / factor) * 4, 4,
                        to + static_cast<size_t>(x) * 4);
    }
    return out;
}

std::vector<uint32_t> PremultipliedArgb(const RgbaImage& image) {
    std::vector<uint32_t> out(static_cast<size_t>(image.Width) * image.Height);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t* p = &image.Pixels[i * 4];
        const uint32_t a = p[3];
        auto times = [a](uint32_t c) { return (c * a + 127) / 255; };
        out[i] = (a << 24) | (times(p[0]) << 16) | (times(p[1]) << 8) | times(p[2]);
    }
    return out;
}

// A hotspot coordinate on a side scaled from `from` to `to` pixels: the pixel that the old
// one's top-left corner falls in, so that a doubled image has it at the top left of the
// doubled pixel.
int ScaledHotspot(uint32_t hotspot, int from, int to) {
    const int64_t scaled = static_cast<int64_t>(hotspot) * to / from;
    return static_cast<int>(std::clamp<int64_t>(scaled, 0, to - 1));
}

// The pixel bytes of every image of the file, at most: each image is at most size x size.
uint64_t XcursorPixelBytes(size_t steps, const std::vector<int>& sizes) {
    uint64_t perStep = 0;
    for (int size : sizes)
        perStep += uint64_t{static_cast<uint32_t>(size)} * static_cast<uint32_t>(size) * 4;
    return perStep * steps;
}

} // namespace

std::vector<int> CursorSizes(const TAnimatedCursor& cursor, const std::vector<int>& extraSizes) {
    std::vector<int> sizes = extraSizes;
    for (const std::shared_ptr<TMultiIcon>& frame : cursor.Frames)
        for (int i = 0; i < frame->IconCount(); ++i)
            sizes.push_back(LongerSide(frame->GetIconWidth(i), frame->GetIconHeight(i)));
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    sizes.erase(std::remove_if(sizes.begin(), sizes.end(), [](int s) { return s <= 0; }),
                sizes.end());
    return sizes;
}

RgbaImage ScaleCursorImage(const RgbaImage& image, int size) {
    const int side = LongerSide(image.Width, image.Height);
    if (side <= 0 || side == size)
        return image;
    if (side > size)
        return FitImage(image, size);
    const int factor = (size + side - 1) / side;
    return FitImage(EnlargeWithoutSmoothing(image, factor), size);
}

TXcursorImage FrameAtSize(const TMultiIcon& frame, int size) {
    const int best = BestThumbnailImage(frame, size);
    if (best < 0)
        throw EInvalidGraphic("The cursor frame holds no image");
    const TMultiIconImage source = frame.GetIconData(best);
    const RgbaImage scaled = ScaleCursorImage(IconImageToRgba(source), size);
    TXcursorImage out;
    out.NominalSize = size;
    out.Width = scaled.Width;
    out.Height = scaled.Height;
    out.HotspotX = ScaledHotspot(source.HotspotX, source.Width, scaled.Width);
    out.HotspotY = ScaledHotspot(source.HotspotY, source.Height, scaled.Height);
    out.Pixels = std::make_shared<const std::vector<uint32_t>>(PremultipliedArgb(scaled));
    return out;
}

std::vector<TXcursorImage> XcursorImagesOf(const TAnimatedCursor& cursor,
                                           const std::vector<int>& sizes) {
    const uint64_t bytes = XcursorPixelBytes(cursor.Steps.size(), sizes);
    if (bytes > MaxXcursorPixelBytes)
        throw Exception(Format(
            _("光标的 %zu 步在 %zu 种尺寸下需要 %llu MB 的图像，超过一个光标文件的上限 %llu MB"),
                               cursor.Steps.size(), sizes.size(),
                               static_cast<unsigned long long>((bytes + (1 << 20) - 1) >> 20),
                               static_cast<unsigned long long>(MaxXcursorPixelBytes >> 20)));
    std::vector<TXcursorImage> out;
    for (int size : sizes) {
        // A frame shown at several steps is scaled once per size.
        std::map<int, TXcursorImage> frames;
        for (const TAniStep& step : cursor.Steps) {
            auto found = frames.find(step.Frame);
            if (found == frames.end())
                found = frames
                            .emplace(step.Frame,
                                     FrameAtSize(*cursor.Frames.at(static_cast<size_t>(step.Frame)),
                                                 size))
                            .first;
            out.push_back(found->second);
            out.back().DelayMs = step.DelayMs();
        }
    }
    return out;
}

void SaveXcursorFile(const std::vector<TXcursorImage>& images, const std::string& fileName) {
    // The images point at the shared pixels: a frame that many steps show is not copied
    // for each of them. libXcursor only reads them while it writes.
    std::vector<XcursorImage> headers(images.size());
    std::vector<XcursorImage*> pointers;
    for (size_t i = 0; i < images.size(); ++i) {
        const TXcursorImage& image = images[i];
        XcursorImage& header = headers[i];
        header.version = XCURSOR_IMAGE_VERSION;
        header.size = static_cast<XcursorDim>(image.NominalSize);
        header.width = static_cast<XcursorDim>(image.Width);
        header.height = static_cast<XcursorDim>(image.Height);
        header.xhot = static_cast<XcursorDim>(image.HotspotX);
        header.yhot = static_cast<XcursorDim>(image.HotspotY);
        header.delay = image.DelayMs;
        header.pixels = const_cast<XcursorPixel*>(image.Pixels->data());
        pointers.push_back(&header);
    }
    XcursorImages set{static_cast<int>(pointers.size()), pointers.data(), nullptr};
    if (!XcursorFilenameSaveImages(fileName.c_str(), &set))
        throw Exception("Cannot write the Xcursor file " + fileName);
}

} // namespace pictavo
