// Reads fuzzed bytes as a user's shortcuts.vdf; a file that reads is written back with
// every icon changed, and must read again as the same shortcuts with the new icons, and
// give its own bytes back when nothing changes.

#include "launchers/steam/Shortcuts.h"
#include "util/Exceptions.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

using namespace pictavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    std::vector<steam::TShortcut> shortcuts;
    try {
        shortcuts = steam::ParseShortcuts(bytes);
    } catch (const Exception&) {
        return 0; // rejected input is fine; crashes and sanitizer reports are not
    }
    if (steam::WithShortcutIcons(bytes, shortcuts, {}) != bytes)
        std::abort();
    std::map<size_t, std::string> icons;
    for (const steam::TShortcut& shortcut : shortcuts)
        icons[shortcut.Index] = "/grid/" + std::to_string(shortcut.Index) + "_icon.png";
    const std::vector<steam::TShortcut> again =
        steam::ParseShortcuts(steam::WithShortcutIcons(bytes, shortcuts, icons));
    if (again.size() != shortcuts.size())
        std::abort();
    for (size_t i = 0; i < again.size(); ++i)
        if (again[i].Icon != icons[i] || again[i].AppId != shortcuts[i].AppId ||
            again[i].AppName != shortcuts[i].AppName || again[i].Exe != shortcuts[i].Exe)
            std::abort();
    return 0;
}
