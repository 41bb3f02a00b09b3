#pragma once
// The desktop entries Steam writes for its games (Exec=steam steam://rungameid/APPID),
// found in the menu's and the desktop's folders, and changed in two keys only: Icon and
// StartupWMClass of the [Desktop Entry] group. Every other line keeps its bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace pictavo::steam {

// The game an entry starts: the appid after steam://rungameid/ in its Exec, or 0 when
// it starts none (or a non-Steam shortcut, whose ids are larger than 32 bits).
uint32_t SteamEntryAppId(const std::string& text);

// The text with the key set to the value in the [Desktop Entry] group: its line
// replaced where the group has one, else a line added after the group's last key.
// Every other line is kept byte for byte; a text without the group is returned as it is.
std::string WithDesktopEntryKey(const std::string& text, const std::string& key,
                                const std::string& value);

struct TSteamEntryFile {
    std::string Path;
    uint32_t AppId = 0;
    std::string Text;
};

// The .desktop files directly in each folder that start a Steam game.
std::vector<TSteamEntryFile> FindSteamEntries(const std::vector<std::string>& folders);

// The user's desktop folder: what `xdg-user-dir DESKTOP` says, else HOME/Desktop.
std::string UserDesktopFolder(const std::string& home);

} // namespace pictavo::steam
