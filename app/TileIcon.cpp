/*
 * Turns a multi-image icon into a `QImage`. It lists each image's size and depth, lets
 * `PickTileImage` choose one, and converts that image's RGBA pixels. For a tile, it also scales
 * the image into the rectangle `TileIconRect` gives, at device resolution. `IconPicture` and
 * `RenderTileIcon` both build on `BestIconImage` and catch every `std::exception`, returning an
 * empty result.
 */
#include "app/TileIcon.h"

#include "app/TileRules.h"
#include "icons/IconImageRgba.h"
#include "icons/MultiIcon.h"
#include "library/FileIcons.h"

#include <cmath>
#include <exception>
#include <vector>

namespace {

int Scaled(int pixels, qreal ratio) {
    // Rounds to the nearest pixel, halves away from zero; for example, 17 at ratio 1.5 gives 26.
    return static_cast<int>(std::lround(pixels * ratio));
}

QImage ToQImage(const pictavo::RgbaImage& rgba) {
    QImage image(rgba.Width, rgba.Height, QImage::Format_RGBA8888);
    const size_t row = 4 * static_cast<size_t>(rgba.Width);
    // A failed allocation or a pixel buffer shorter than Width×Height×4 gives a null image rather
    // than reading past the buffer.
    if (image.isNull() || rgba.Pixels.size() < row * static_cast<size_t>(rgba.Height))
        return {};
    for (int y = 0; y < rgba.Height; ++y)
        std::copy_n(rgba.Pixels.data() + row * static_cast<size_t>(y), row, image.scanLine(y));
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QImage BestIconImage(const pictavo::TMultiIcon& icon, int size) {
    std::vector<pictavo::TImageFacts> facts;
    for (int i = 0; i < icon.IconCount(); ++i)
        facts.push_back(
            {icon.GetIconWidth(i), icon.GetIconHeight(i), icon.GetIconInfo(i).BitsPerPixel});
    const int picked = pictavo::PickTileImage(facts, size);
    // A negative pick means the icon offers no usable image.
    if (picked < 0)
        return {};
    return ToQImage(pictavo::IconImageToRgba(icon.GetIconData(picked)));
}

QImage IconPicture(const pictavo::TMultiIcon& icon, int size) {
    try {
        const QImage image = BestIconImage(icon, size);
        // Only shrinks; a smaller image is returned at its own size.
        if (image.width() > size || image.height() > size)
            return image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return image;
    } catch (const std::exception&) {
        return {};
    }
}

TTileIcon RenderTileIcon(const std::string& moduleName, int iconIndex, int iconSize, int tileSide,
                         qreal ratio, pictavo::TFileIconLoader* loader) {
    try {
        pictavo::TMultiIcon icon;
        icon.SetDrawAllImages(false);
        if (loader)
            loader->Load(icon, moduleName, iconIndex);
        else
            pictavo::LoadFileIcon(icon, moduleName, iconIndex);
        // Picks for device pixels; for example, icon size 32 at ratio 2 asks for a 64-pixel image.
        QImage image = BestIconImage(icon, Scaled(iconSize, ratio));
        if (image.isNull())
            return {};
        // A large image is fitted into the icon size; a small one keeps its own size, as
        // on a screen of normal density.
        const pictavo::TTileRect place =
            pictavo::TileIconRect(tileSide, iconSize, image.width(), image.height());
        const QSize device(Scaled(place.Width, ratio), Scaled(place.Height, ratio));
        if (image.width() > device.width() || image.height() > device.height())
            image = image.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The ratio makes the image paint at the place's logical size. For example, a 64-pixel
        // image in a 32-wide place gets ratio 2, and an unscaled 16-pixel image in a 16-wide place
        // gets ratio 1.
        image.setDevicePixelRatio(static_cast<qreal>(image.width()) / place.Width);
        return {image, QRect(place.Left, place.Top, place.Width, place.Height)};
    } catch (const std::exception&) {
        return {}; // the tile is still framed and captioned
    }
}
