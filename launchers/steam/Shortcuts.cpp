/*
 * Reads shortcuts.vdf with the binary key-value parser and writes icons back by splicing bytes.
 * ShortcutOf records, for each shortcut section, the offsets of its icon text or of its end byte.
 * WithShortcutIcons then replaces or inserts text at those offsets and copies everything in
 * between unchanged. The offsets hold only for the exact bytes that were parsed, so the same bytes
 * must be passed to both.
 */
#include "launchers/steam/Shortcuts.h"

#include "launchers/steam/BinaryKeyValues.h"
#include "util/Exceptions.h"

#include <algorithm>
#include <cstdlib>
#include <zlib.h>

namespace pictavo::steam {

namespace {

TShortcut ShortcutOf(const TKeyValue& entry, size_t index) {
    TShortcut shortcut;
    shortcut.Index = index;
    shortcut.AppName = entry.Text("AppName");
    shortcut.Exe = entry.Text("Exe");
    shortcut.StartDir = entry.Text("StartDir");
    shortcut.LaunchOptions = entry.Text("LaunchOptions");
    shortcut.EntryEnd = entry.End;
    // The appid is parsed as a signed 64-bit decimal and then cast. The Int32 text "-2147483648"
    // therefore gives 0x80000000. A missing, section-typed or empty appid falls back to the
    // derived id.
    const TKeyValue* appId = entry.Find("appid");
    if (appId != nullptr && !appId->IsSection() && !appId->Value.empty())
        shortcut.AppId = static_cast<uint32_t>(std::strtoll(appId->Value.c_str(), nullptr, 10));
    else
        shortcut.AppId = DerivedShortcutAppId(shortcut.Exe, shortcut.AppName);
    // Only a String-typed field counts as the icon, since its ValueOffset and ValueEnd locate text
    // that can be overwritten. The first such field wins, whatever the case of its key.
    for (const TKeyValue& field : entry.Children)
        if (field.Type == TKeyValueType::String && SameKey(field.Key, "icon")) {
            shortcut.HasIcon = true;
            shortcut.Icon = field.Value;
            shortcut.IconOffset = field.ValueOffset;
            shortcut.IconEnd = field.ValueEnd;
            break;
        }
    return shortcut;
}

struct Splice {
    size_t Offset = 0;
    size_t Erase = 0;
    std::string Insert;
};

} // namespace

std::vector<TShortcut> ParseShortcuts(const std::vector<uint8_t>& bytes) {
    const TKeyValue root = ParseBinaryKeyValues(bytes.data(), bytes.size());
    const TKeyValue* list = root.FindSection("shortcuts");
    if (list == nullptr)
        throw EReadError("No \"shortcuts\" section");
    std::vector<TShortcut> shortcuts;
    // Index counts only child sections, so a stray value among the shortcuts does not shift the
    // indexes that icons are keyed by.
    for (const TKeyValue& entry : list->Children)
        if (entry.IsSection())
            shortcuts.push_back(ShortcutOf(entry, shortcuts.size()));
    return shortcuts;
}

std::vector<uint8_t> WithShortcutIcons(const std::vector<uint8_t>& bytes,
                                       const std::vector<TShortcut>& shortcuts,
                                       const std::map<size_t, std::string>& icons) {
    std::vector<Splice> splices;
    for (const TShortcut& shortcut : shortcuts) {
        const auto icon = icons.find(shortcut.Index);
        if (icon == icons.end())
            continue;
        // A NUL would end the binary string early in the file.
        if (icon->second.find('\0') != std::string::npos)
            throw EWriteError("An icon path holds a NUL character");
        // An existing icon has only its text overwritten, and its NUL after IconEnd stays. A
        // missing icon gets a whole field inserted before the section's end byte: the String type
        // byte 0x01, the key "icon" and its NUL, then the text and its NUL.
        if (shortcut.HasIcon)
            splices.push_back(
                {shortcut.IconOffset, shortcut.IconEnd - shortcut.IconOffset, icon->second});
        else
            splices.push_back(
                {shortcut.EntryEnd, 0, std::string("\x01icon\0", 6) + icon->second + '\0'});
    }
    // Splices are applied in one pass in offset order.
    std::sort(splices.begin(), splices.end(),
              [](const Splice& a, const Splice& b) { return a.Offset < b.Offset; });
    std::vector<uint8_t> out;
    // 256 bytes per splice is only a capacity guess; longer texts just grow the vector.
    out.reserve(bytes.size() + 256 * splices.size());
    size_t copied = 0;
    for (const Splice& splice : splices) {
        // A splice starting inside the range the previous one erased, or erasing past the buffer,
        // is refused rather than copying bytes twice.
        if (splice.Offset < copied || splice.Offset + splice.Erase > bytes.size())
            throw EWriteError("Shortcut fields overlap");
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(copied),
                   bytes.begin() + static_cast<std::ptrdiff_t>(splice.Offset));
        out.insert(out.end(), splice.Insert.begin(), splice.Insert.end());
        copied = splice.Offset + splice.Erase;
    }
    // The tail after the last splice is copied as it was; with no splices, that tail is the whole
    // file.
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(copied), bytes.end());
    return out;
}

uint32_t DerivedShortcutAppId(const std::string& exe, const std::string& appName) {
    const std::string key = exe + appName;
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(key.data()), static_cast<uInt>(key.size()));
    // The top bit is ORed in, so a derived id is always at least 0x80000000.
    return static_cast<uint32_t>(crc) | 0x80000000u;
}

} // namespace pictavo::steam
