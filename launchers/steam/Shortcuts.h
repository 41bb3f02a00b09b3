#pragma once
// The non-Steam games of one user, userdata/ID/config/shortcuts.vdf: binary key-values
// with a section "shortcuts" holding one section per game ("0", "1", ...) with the
// fields appid (int32, read as unsigned), AppName, Exe, StartDir, icon, LaunchOptions
// and others, their keys in any case. The file is written back with only the icon
// fields changed: every other byte is kept.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pictavo::steam {

struct TShortcut {
    size_t Index = 0;   // among the file's shortcuts
    uint32_t AppId = 0; // read, or for a file without it the id Steam derives
    std::string AppName;
    std::string Exe;
    std::string StartDir;
    std::string Icon;
    std::string LaunchOptions;
    // Where the icon's text lies in the file ([IconOffset, IconEnd)), when it has the
    // field; else where a new field goes (the shortcut's end byte).
    bool HasIcon = false;
    size_t IconOffset = 0;
    size_t IconEnd = 0;
    size_t EntryEnd = 0;
};

// The shortcuts of a shortcuts.vdf. Raises EReadError when the file is damaged or has
// no "shortcuts" section.
std::vector<TShortcut> ParseShortcuts(const std::vector<uint8_t>& bytes);

// The bytes of the file with the icon of each shortcut in `icons` (by Index) set to the
// text given; a shortcut without an icon field gets one ("icon") at its end. Every other
// byte is kept. A text holding a NUL raises EWriteError.
std::vector<uint8_t> WithShortcutIcons(const std::vector<uint8_t>& bytes,
                                       const std::vector<TShortcut>& shortcuts,
                                       const std::map<size_t, std::string>& icons);

// The id Steam gives a shortcut saved without one: the CRC-32 of Exe followed by
// AppName, with the top bit set.
uint32_t DerivedShortcutAppId(const std::string& exe, const std::string& appName);

} // namespace pictavo::steam
