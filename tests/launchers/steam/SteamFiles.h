#pragma once
// Recipes for the small Steam files the tests, fuzz seeds and benchmark make: binary
// key-values (shortcuts.vdf, the apps of appinfo.vdf), appinfo.vdf of versions 27 to 29,
// icon files of a chosen size and depth, and programs with such icons.

#include "tests/CraftedFiles.h"
#include "util/Bytes.h"

#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pictavo::steamfiles {

// Binary key-values built field by field. With a key table (appinfo.vdf v29) each key is
// written as its index in Keys, added there on first use.
class BinaryKv {
public:
    explicit BinaryKv(bool keyTable = false) : FKeyTable(keyTable) {}

    BinaryKv& Section(const std::string& key) { return Field(0x00, key); }
    BinaryKv& String(const std::string& key, const std::string& value) {
        Field(0x01, key);
        Text(value);
        return *this;
    }
    BinaryKv& Int32(const std::string& key, int32_t value) {
        Field(0x02, key);
        AppendU32(Bytes, static_cast<uint32_t>(value));
        return *this;
    }
    BinaryKv& UInt64(const std::string& key, uint64_t value) {
        Field(0x07, key);
        AppendU32(Bytes, static_cast<uint32_t>(value));
        AppendU32(Bytes, static_cast<uint32_t>(value >> 32));
        return *this;
    }
    BinaryKv& Int64(const std::string& key, int64_t value) {
        Field(0x0A, key);
        AppendU32(Bytes, static_cast<uint32_t>(value));
        AppendU32(Bytes, static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32));
        return *this;
    }
    BinaryKv& End() {
        Bytes.push_back(0x08);
        return *this;
    }

    std::vector<uint8_t> Bytes;
    std::vector<std::string> Keys;

private:
    BinaryKv& Field(uint8_t type, const std::string& key) {
        Bytes.push_back(type);
        if (!FKeyTable) {
            Text(key);
            return *this;
        }
        uint32_t index = 0;
        while (index < Keys.size() && Keys[index] != key)
            ++index;
        if (index == Keys.size())
            Keys.push_back(key);
        AppendU32(Bytes, index);
        return *this;
    }
    void Text(const std::string& text) {
        Bytes.insert(Bytes.end(), text.begin(), text.end());
        Bytes.push_back(0);
    }
    bool FKeyTable;
};

struct App {
    uint32_t AppId = 0;
    std::string Name;
    std::string ClientIcon;
    std::string OsList;
};

// The key-values of one app as appinfo.vdf holds them.
inline void AppKeyValues(BinaryKv& kv, const App& app) {
    kv.Section("appinfo").Int32("appid", static_cast<int32_t>(app.AppId)).Section("common");
    kv.String("name", app.Name).String("type", "Game");
    if (!app.ClientIcon.empty())
        kv.String("clienticon", app.ClientIcon);
    if (!app.OsList.empty())
        kv.String("oslist", app.OsList);
    kv.End().End().End();
}

// appinfo.vdf of the version (27, 28 or 29) with the apps. v29 keeps every app's keys in
// one table at the end.
inline std::vector<uint8_t> AppInfoFile(int version, const std::vector<App>& apps) {
    std::vector<uint8_t> out;
    AppendU32(out, 0x07564400u + static_cast<uint32_t>(version));
    AppendU32(out, 1); // universe
    const size_t tableOffsetAt = out.size();
    if (version >= 29) {
        AppendU32(out, 0);
        AppendU32(out, 0);
    }
    BinaryKv keys(version >= 29); // collects the table across apps
    for (const App& app : apps) {
        keys.Bytes.clear();
        AppKeyValues(keys, app);
        std::vector<uint8_t> record;
        AppendU32(record, 2);          // info state
        AppendU32(record, 1700000000); // last updated
        AppendU32(record, 0);          // token
        AppendU32(record, 0);
        record.insert(record.end(), 20, 0xAB); // SHA-1
        AppendU32(record, 12345);              // change number
        if (version >= 28)
            record.insert(record.end(), 20, 0xCD); // SHA-1 of the key-values
        record.insert(record.end(), keys.Bytes.begin(), keys.Bytes.end());
        AppendU32(out, app.AppId);
        AppendU32(out, static_cast<uint32_t>(record.size()));
        out.insert(out.end(), record.begin(), record.end());
    }
    AppendU32(out, 0); // the end of the records
    if (version >= 29) {
        const uint64_t offset = out.size();
        StoreU32(out.data() + tableOffsetAt, static_cast<uint32_t>(offset));
        StoreU32(out.data() + tableOffsetAt + 4, static_cast<uint32_t>(offset >> 32));
        AppendU32(out, static_cast<uint32_t>(keys.Keys.size()));
        for (const std::string& key : keys.Keys) {
            out.insert(out.end(), key.begin(), key.end());
            out.push_back(0);
        }
    }
    return out;
}

struct Shortcut {
    uint32_t AppId = 0;
    std::string AppName;
    std::string Exe;
    std::string Icon;
    bool HasIcon = true;
    std::string LaunchOptions;
    bool LowerCaseKeys = false; // as older Steam wrote them: appname, exe
};

// shortcuts.vdf with the shortcuts, their fields as Steam writes them.
inline std::vector<uint8_t> ShortcutsFile(const std::vector<Shortcut>& shortcuts) {
    BinaryKv kv;
    kv.Section("shortcuts");
    for (size_t i = 0; i < shortcuts.size(); ++i) {
        const Shortcut& s = shortcuts[i];
        kv.Section(std::to_string(i)).Int32("appid", static_cast<int32_t>(s.AppId));
        kv.String(s.LowerCaseKeys ? "appname" : "AppName", s.AppName);
        kv.String(s.LowerCaseKeys ? "exe" : "Exe", s.Exe).String("StartDir", "\"/tmp/\"");
        if (s.HasIcon)
            kv.String("icon", s.Icon);
        kv.String("ShortcutPath", "").String("LaunchOptions", s.LaunchOptions);
        kv.Int32("IsHidden", 0).Int32("AllowOverlay", 1).Int32("LastPlayTime", 1690000000);
        kv.Section("tags").String("0", "favorite").End();
        kv.End();
    }
    kv.End().End();
    return kv.Bytes;
}

// An icon file of one square bitmap image of the size and depth (4 or 32 bits).
inline std::vector<uint8_t> BitmapIcon(int size, int bits) {
    const int colors = bits <= 8 ? 1 << bits : 0;
    const int colorRow = ((size * bits + 31) / 32) * 4;
    const int maskRow = ((size + 31) / 32) * 4;
    const uint32_t imageSize = static_cast<uint32_t>(40 + 4 * colors + (colorRow + maskRow) * size);
    std::vector<uint8_t> out;
    AppendU16(out, 0);
    AppendU16(out, 1);
    AppendU16(out, 1);
    out.push_back(static_cast<uint8_t>(size >= 256 ? 0 : size));
    out.push_back(static_cast<uint8_t>(size >= 256 ? 0 : size));
    out.push_back(static_cast<uint8_t>(colors >= 256 ? 0 : colors));
    out.push_back(0);
    AppendU16(out, 1);
    AppendU16(out, static_cast<uint16_t>(bits));
    AppendU32(out, imageSize);
    AppendU32(out, 22);
    AppendU32(out, 40);
    AppendU32(out, static_cast<uint32_t>(size));
    AppendU32(out, static_cast<uint32_t>(size * 2));
    AppendU16(out, 1);
    AppendU16(out, static_cast<uint16_t>(bits));
    for (int i = 0; i < 6; ++i)
        AppendU32(out, 0);
    for (int i = 0; i < colors; ++i)
        AppendU32(out, static_cast<uint32_t>(i * 0x111111));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < colorRow; ++x)
            out.push_back(static_cast<uint8_t>(x * 7 + y));
    out.insert(out.end(), static_cast<size_t>(maskRow * size), 0);
    return out;
}

// An icon file of PNG images of the sizes (the first pixel told apart by `seed`).
inline std::vector<uint8_t> PngIcon(const std::vector<int>& sizes, uint8_t seed = 0) {
    std::vector<std::vector<uint8_t>> pngs;
    for (int size : sizes)
        pngs.push_back(
            crafted::BlankPng(static_cast<uint32_t>(size), static_cast<uint32_t>(size), seed));
    return crafted::IconFileOfPngs(pngs);
}

// A module (made from the PE fixture noicons32.dll) whose one icon group is the PNG
// image of the size.
inline std::vector<uint8_t> ProgramWithIcon(const std::vector<uint8_t>& base, int size,
                                            uint8_t seed = 0) {
    const std::vector<uint8_t> png =
        crafted::BlankPng(static_cast<uint32_t>(size), static_cast<uint32_t>(size), seed);
    return crafted::ModuleWith(base, {{1, png}},
                               {crafted::IconGroup({1}, static_cast<uint32_t>(png.size()))});
}

// Writes the bytes, making the file's folders first.
inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            break;
        done += static_cast<size_t>(written);
    }
    ::close(fd);
}

inline void WriteText(const std::string& path, const std::string& text) {
    WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace pictavo::steamfiles
