/*
 * Builds the PNG bytes written for a Steam game's icon into the hicolor theme and for a shortcut's
 * icon into the grid folder. GameThemeFiles turns each of ChooseThemeImages' choices into a theme
 * path and a PNG, dropping sizes the caller need not write, so only changed files come back.
 * GridIconPng uses the last choice when it is of GridIconSize, else falls back to the icon's
 * largest image unscaled. FileHolds is the byte comparison both rely on.
 */
#include "launchers/steam/SteamIconFiles.h"

#include "icons/ExportNames.h"
#include "icons/MultiIcon.h"
#include "launchers/steam/SteamFolders.h"
#include "library/IconTheme.h"
#include "util/AtomicFile.h"
#include "util/Exceptions.h"
#include "util/Stream.h"

#include <algorithm>
#include <exception>
#include <sys/stat.h>

namespace pictavo::steam {

std::string SteamIconName(uint32_t appId) {
    return "steam_icon_" + std::to_string(appId);
}

std::vector<TFileBytes> GameThemeFiles(const TMultiIcon& icon, const std::string& themeFolder,
                                       uint32_t appId, bool replace) {
    // The error names the first of HicolorSizes, the size no image could cover.
    const std::vector<ThemeImageChoice> choices = ChooseThemeImages(ThemeImageShapes(icon));
    if (choices.empty())
        throw EInvalidGraphic(Format("The icon has no image of %d x %d pixels or more",
                                     HicolorSizes().front(), HicolorSizes().front()));
    std::vector<TFileBytes> files;
    for (const ThemeImageChoice& choice : choices) {
        const std::string path = ThemeIconPath(themeFolder, choice.Size, SteamIconName(appId));
        // Checking existence before encoding spares the PNG work for a size that is kept.
        const bool exists = Exists(path);
        if (exists && !replace)
            continue; // Steam's own picture of that size stays
        std::vector<uint8_t> png = ThemeImagePng(icon, choice);
        // With `replace`, a file already holding the same bytes is left out too, so an unchanged
        // theme gives an empty list.
        if (exists && FileHolds(path, png))
            continue;
        files.push_back({path, std::move(png)});
    }
    return files;
}

bool ThemeHasIconOfAtLeast(const std::string& themeFolder, const std::string& name, int size) {
    // True at the first standard size at or above `size` that is a regular file: asked for 48 with
    // only the 256 file present, the answer is true.
    for (int standard : HicolorSizes())
        if (standard >= size && IsRegularFile(ThemeIconPath(themeFolder, standard, name)))
            return true;
    return false;
}

std::string GridIconPath(const std::string& userFolder, uint32_t appId) {
    return PathInFolder(userFolder, "config/grid/" + std::to_string(appId) + "_icon.png");
}

std::vector<uint8_t> GridIconPng(const TMultiIcon& icon) {
    const std::vector<ThemeImageShape> shapes = ThemeImageShapes(icon);
    const std::vector<ThemeImageChoice> choices = ChooseThemeImages(shapes);
    if (!choices.empty() && choices.back().Size == GridIconSize)
        return ThemeImagePng(icon, choices.back());
    // All images are smaller: the largest (by its shorter side, then its depth) as it is.
    int best = -1;
    // Zero-width shapes are skipped. A shape wins on a longer shorter side, then on a deeper
    // image: 48x32 against 32x32 ties at 32, and depth decides.
    for (size_t i = 0; i < shapes.size(); ++i) {
        const ThemeImageShape& s = shapes[i];
        if (s.Width == 0)
            continue;
        if (best < 0) {
            best = static_cast<int>(i);
            continue;
        }
        const ThemeImageShape& b = shapes[static_cast<size_t>(best)];
        const int side = std::min(s.Width, s.Height);
        const int bestSide = std::min(b.Width, b.Height);
        if (side > bestSide || (side == bestSide && s.Depth > b.Depth))
            best = static_cast<int>(i);
    }
    // Reached only when every shape has zero width.
    if (best < 0)
        throw EInvalidGraphic("The icon has no image");
    const ThemeImageShape& chosen = shapes[static_cast<size_t>(best)];
    ThemeImageChoice choice;
    choice.Image = best;
    // The longer side is the size; only a square image is marked exact.
    choice.Size = std::max(chosen.Width, chosen.Height);
    choice.Exact = chosen.Width == chosen.Height;
    return ThemeImagePng(icon, choice);
}

bool FileHolds(const std::string& path, const std::vector<uint8_t>& bytes) {
    struct stat info {};
    // A missing, non-regular or differently sized file is false without reading its bytes.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<uint64_t>(info.st_size) != bytes.size())
        return false;
    try {
        return ReadFileBytes(path) == bytes;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace pictavo::steam
