#pragma once
// The picture files made of a Steam game's or shortcut's icon: a game's
// steam_icon_APPID.png in the hicolor theme at every standard size up to its largest
// image (as `extract --theme` makes them, never scaled up), beside the sizes Steam wrote
// itself; a shortcut's one PNG of 256 pixels in the user's grid folder.

#include <cstdint>
#include <string>
#include <vector>

namespace pictavo {
class TMultiIcon;
}

namespace pictavo::steam {

struct TFileBytes {
    std::string Path;
    std::vector<uint8_t> Bytes;
};

// "steam_icon_APPID", the name Steam gives a game's icon.
std::string SteamIconName(uint32_t appId);

// The theme files of the game's icon that are to be written: each standard size whose
// file is missing, or with `replace` whose file holds other bytes. `themeFolder` is
// DATA_HOME/icons. Raises EInvalidGraphic when no image covers the smallest size.
std::vector<TFileBytes> GameThemeFiles(const TMultiIcon& icon, const std::string& themeFolder,
                                       uint32_t appId, bool replace);

// Whether the theme holds a picture of the icon name at `size` pixels or larger.
bool ThemeHasIconOfAtLeast(const std::string& themeFolder, const std::string& name, int size);

// userdata/ID/config/grid/APPID_icon.png.
std::string GridIconPath(const std::string& userFolder, uint32_t appId);

// The PNG of 256 x 256 pixels made of the icon: its image of that size as it is, else
// the smallest larger one scaled down; an icon whose images are all smaller gives its
// largest as it is. Raises EInvalidGraphic for an icon without pixels.
std::vector<uint8_t> GridIconPng(const TMultiIcon& icon);
constexpr int GridIconSize = 256;

// Whether the file exists and holds exactly these bytes.
bool FileHolds(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace pictavo::steam
