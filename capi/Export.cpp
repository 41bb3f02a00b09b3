// An icon as bytes (PNG, ICO) and as launcher icons of the user's icon theme.

#include "capi/FileHandle.h"
#include "capi/Guard.h"
#include "capi/include/pictavo/pictavo.h"
#include "library/IconExport.h"
#include "library/IconTheme.h"
#include "library/SquareIconPng.h"
#include "icons/Thumbnail.h"
#include "util/Stream.h"

#include <climits>

using namespace pictavo;
using namespace pictavo::capi;

namespace {

// The largest picture a PNG may be asked for: the decode budget's 64 MB of pixels.
constexpr int MaxPngSize = 4096;

// A non-negative index from BestThumbnailImage means the icon has at least one image to choose
// from.
bool HasImage(const TMultiIcon& icon) {
    return BestThumbnailImage(icon, 1) >= 0;
}

// Both cases return PICTAVO_NO_ICON (1, not an error). The text tells a file with no icons at all
// ("the file holds no icon") from an icon that exists but has no image ("icon 2 has no image").
int NoIcon(const pictavo_file* f, int icon) {
    return Fail(PICTAVO_NO_ICON, f->Name + ": " +
                                     (f->File->Count() == 0 ? std::string("the file holds no icon")
                                                            : Format("icon %d has no image", icon)));
}

// PICTAVO_OK when the file has icon `icon`; otherwise the code that says why not.
int CheckIconNumber(const pictavo_file* f, int icon) {
    // An empty file is checked first, so any icon number, even one out of range, gets
    // PICTAVO_NO_ICON rather than PICTAVO_E_ARG.
    if (f->File->Count() == 0)
        return NoIcon(f, icon);
    // For example, icon 5 of a file that holds 3 gives "NAME: no icon 5 (the file holds 3)" with
    // PICTAVO_E_ARG.
    if (!f->HasIcon(icon))
        return Fail(PICTAVO_E_ARG, Format("%s: no icon %d (the file holds %d)", f->Name.c_str(),
                                          icon, f->File->Count()));
    return PICTAVO_OK;
}

} // namespace

extern "C" int pictavo_icon_png(const pictavo_file* f, int icon, int size, unsigned flags,
                                unsigned char** data, size_t* len) {
    // Any flag bit other than PICTAVO_UPSCALE is rejected, as is a size of 0 or 4097.
    if (!f || !data || !len || size <= 0 || size > MaxPngSize || (flags & ~PICTAVO_UPSCALE) != 0)
        return Fail(PICTAVO_E_ARG, "pictavo_icon_png: invalid argument");
    *data = nullptr;
    *len = 0;
    // The outputs were already set to null and 0, and only HandOut sets them otherwise. So every
    // failure from here on leaves them null and 0.
    if (const int code = CheckIconNumber(f, icon); code != PICTAVO_OK)
        return code;
    // Guarded clears the last error first. Any exception from loading or encoding becomes a code
    // and a message naming f->Name.
    return Guarded(f->Name, [&] {
        // The file's mutex is held while the PNG is encoded, so two threads exporting from the
        // same file take turns.
        return f->WithIcon(icon, [&](TMultiIcon& loaded) {
            if (!HasImage(loaded))
                return NoIcon(f, icon);
            // The flag's bit becomes SquareIconPng's bool argument.
            const std::vector<uint8_t> png =
                SquareIconPng(loaded, size, (flags & PICTAVO_UPSCALE) != 0);
            // The caller owns only the malloc'd copy and releases it with pictavo_free. The vector
            // is freed when this lambda returns.
            return HandOut(png.data(), png.size(), data, len) ? PICTAVO_OK
                                                              : Fail(PICTAVO_E_NOMEM, "out of memory");
        });
    });
}

extern "C" int pictavo_icon_ico(const pictavo_file* f, int icon, unsigned char** data,
                                size_t* len) {
    if (!f || !data || !len)
        return Fail(PICTAVO_E_ARG, "pictavo_icon_ico: invalid argument");
    *data = nullptr;
    *len = 0;
    if (const int code = CheckIconNumber(f, icon); code != PICTAVO_OK)
        return code;
    return Guarded(f->Name, [&] {
        return f->WithIcon(icon, [&](TMultiIcon& loaded) {
            // Unlike the PNG, no image choice is made here, so any icon with at least one image is
            // written whole.
            if (loaded.IconCount() == 0)
                return NoIcon(f, icon);
            const std::vector<uint8_t> bytes = IconFileBytes(loaded);
            return HandOut(bytes.data(), bytes.size(), data, len) ? PICTAVO_OK
                                                                  : Fail(PICTAVO_E_NOMEM, "out of memory");
        });
    });
}

extern "C" int pictavo_install_icon(const pictavo_file* f, int icon, const char* name,
                                    const char* data_home, int* sizes, int max_sizes) {
    // sizes may be null only when max_sizes is 0.
    if (!f || max_sizes < 0 || (max_sizes > 0 && !sizes))
        return Fail(PICTAVO_E_ARG, "pictavo_install_icon: invalid argument");
    // The slots are zeroed before any other check, so every return leaves the unused slots 0.
    for (int i = 0; i < max_sizes; ++i)
        sizes[i] = 0;
    // Bytes have no file name to name the icon after.
    if ((!name && f->FromMemory) || (name && !IsThemeIconName(name)))
        return Fail(PICTAVO_E_ARG, Format("pictavo_install_icon: not an icon name: %s",
                                          name ? name : "(none)"));
    if (const int code = CheckIconNumber(f, icon); code != PICTAVO_OK)
        return code;
    // An empty data_home counts as none. "" uses UserIconThemeFolder(), while "/x" gives
    // "/x/icons".
    const std::string theme =
        data_home && *data_home ? std::string(data_home) + "/icons" : UserIconThemeFolder();
    // When no name is given, a file opened from a path takes its name from that path. Memory files
    // were already required to give one.
    const std::string iconName = name ? name : ThemeIconName(f->Name);
    return Guarded(f->Name, [&] {
        return f->WithIcon(icon, [&](TMultiIcon& loaded) {
            // Nothing is written when ChooseThemeImages keeps none of the icon's image shapes.
            if (ChooseThemeImages(ThemeImageShapes(loaded)).empty())
                return Fail(PICTAVO_NO_ICON,
                            Format("%s: icon %d has no image of 16 x 16 pixels or more",
                                   f->Name.c_str(), icon));
            // The theme's errors name the theme's folder, not the file.
            std::vector<std::string> written;
            // This nested Guarded names the theme folder in its errors, and it returns the code
            // rather than throwing, so the sizes below are still filled in.
            const int code = Guarded(theme, [&] {
                // If SaveIconToTheme throws, written stays empty and no sizes are reported.
                written = SaveIconToTheme(loaded, theme, iconName);
                return PICTAVO_OK;
            });
            // The theme's sizes are written from the smallest up, one file each.
            for (size_t i = 0; i < written.size() && static_cast<int>(i) < max_sizes; ++i)
                sizes[i] = HicolorSizes()[i];
            return code;
        });
    });
}
