#pragma once
// The recipe of the crafted shortcuts (.lnk) of the tests, benchmark and fuzz seeds: a
// shortcut written from its parts as the Shell Link format lays them out, with its
// target's items in either layout: Windows' (the short name, then an extension block
// 0xBEEF0004 of version 9 holding the Unicode long name) or Wine's (the short name, then
// the Unicode name right after it), or with a Unicode primary name.

#include "platform/CodePage.h"
#include "util/Bytes.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace pictavo::crafted {

enum class ItemLayout { Windows, Wine, NameAfterShortName, UnicodeName };

struct LinkRecipe {
    std::string Target; // "C:\Program Files\Game\app.exe": the item list ("" for none)
    ItemLayout Layout = ItemLayout::Windows;
    bool ComputerRoot = true;    // the root item is the computer (else the network)
    std::string LinkInfoAnsi;    // the link info's local path ("" for no link info)
    std::string LinkInfoUnicode; // its Unicode form ("" for a link info without one)
    bool Unicode = true;         // the string data's form
    bool CountClosingNul = false;
    std::string Description, RelativePath, WorkingDir, Arguments, IconLocation;
    int32_t IconIndex = 0;
    std::string EnvTarget, EnvIcon; // the environment blocks ("" for none)
    uint32_t SpecialFolder = 0;     // a special folder block for the item...
    int FolderItem = -1;            // ...with this index below the drive (-1: no block)
    bool KnownFolder = false;       // the block is the known folder ProgramFiles instead
};

inline void AppendUtf16(std::vector<uint8_t>& out, const std::string& text, bool nul = true) {
    for (char16_t c : platform::Utf8ToUtf16(text))
        AppendU16(out, c);
    if (nul)
        AppendU16(out, 0);
}

// An 8.3 short name as Windows makes it: upper case, other characters as '_', a long
// base name cut to six characters and "~1".
inline std::string ShortName(const std::string& name) {
    auto upper = [](const std::string& part) {
        std::string out;
        for (unsigned char c : part)
            if ((c & 0xC0) != 0x80) // one '_' per character, not per byte
                out.push_back(c < 0x80 && std::isalnum(c) ? static_cast<char>(std::toupper(c))
                                                          : '_');
        return out;
    };
    const size_t dot = name.rfind('.');
    std::string base = upper(name.substr(0, dot));
    const std::string ext = dot == std::string::npos ? "" : upper(name.substr(dot + 1));
    if (base.size() > 8)
        base = base.substr(0, 6) + "~1";
    return ext.empty() ? base : base + "." + ext.substr(0, 3);
}

inline std::vector<uint8_t> FileItem(const std::string& name, ItemLayout layout, bool folder) {
    std::vector<uint8_t> body;
    const uint8_t type = static_cast<uint8_t>((folder ? 0x31 : 0x32) |
                                              (layout == ItemLayout::UnicodeName ? 0x04 : 0));
    body.push_back(type);
    body.push_back(0);
    AppendU32(body, folder ? 0 : 1234); // size
    AppendU32(body, 0x5A215A21);        // DOS date and time
    AppendU16(body, folder ? 0x10 : 0x20);
    if (layout == ItemLayout::UnicodeName) {
        AppendUtf16(body, name);
    } else {
        const std::string shortName = ShortName(name);
        body.insert(body.end(), shortName.begin(), shortName.end());
        body.push_back(0);
        if ((body.size() + 2) % 2 != 0)
            body.push_back(0); // to an even offset in the item
        if (layout == ItemLayout::NameAfterShortName) {
            AppendUtf16(body, name);
        } else {
            const bool windows = layout == ItemLayout::Windows;
            std::vector<uint8_t> block;
            AppendU16(block, windows ? 9 : 0);          // version
            AppendU32(block, windows ? 0xBEEF0004 : 0); // signature
            AppendU32(block, 0x5A215A21);               // creation
            AppendU32(block, 0x5A215A21);               // last access
            AppendU16(block, windows ? 0x2E : 0);       // identifier
            if (windows)
                block.resize(block.size() + 2 + 8 + 8, 0);
            AppendU16(block, 0); // no localized name
            if (windows)
                block.resize(block.size() + 4 + 4, 0);
            AppendUtf16(block, name);
            AppendU16(block, static_cast<uint16_t>(body.size() + 2)); // where the block began
            AppendU16(body, static_cast<uint16_t>(block.size() + 2));
            body.insert(body.end(), block.begin(), block.end());
        }
    }
    std::vector<uint8_t> item;
    AppendU16(item, static_cast<uint16_t>(body.size() + 2));
    item.insert(item.end(), body.begin(), body.end());
    return item;
}

// The items of "C:\a\b": the root, the drive, then one item per name; the offsets of the
// names' items in the list are returned in `offsets`.
inline std::vector<uint8_t> ItemList(const LinkRecipe& recipe, std::vector<uint16_t>& offsets) {
    std::vector<uint8_t> list = {0x14, 0x00, 0x1F, 0x50};
    const uint8_t computer[16] = {0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, 0x69, 0x10,
                                  0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};
    const uint8_t network[16] = {0x60, 0x2C, 0x8D, 0x20, 0xEA, 0x3A, 0x69, 0x10,
                                 0xA2, 0xD7, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};
    list.insert(list.end(), recipe.ComputerRoot ? computer : network,
                (recipe.ComputerRoot ? computer : network) + 16);
    std::vector<uint8_t> drive = {0x19, 0x00, 0x2F};
    drive.insert(drive.end(), recipe.Target.begin(), recipe.Target.begin() + 3);
    drive.resize(0x19, 0);
    list.insert(list.end(), drive.begin(), drive.end());
    std::vector<std::string> names;
    size_t pos = 3;
    while (pos < recipe.Target.size()) {
        size_t slash = recipe.Target.find('\\', pos);
        if (slash == std::string::npos)
            slash = recipe.Target.size();
        names.push_back(recipe.Target.substr(pos, slash - pos));
        pos = slash + 1;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        offsets.push_back(static_cast<uint16_t>(list.size()));
        const std::vector<uint8_t> item = FileItem(names[i], recipe.Layout, i + 1 < names.size());
        list.insert(list.end(), item.begin(), item.end());
    }
    AppendU16(list, 0);
    return list;
}

inline std::vector<uint8_t> LinkInfo(const LinkRecipe& recipe) {
    const bool unicode = !recipe.LinkInfoUnicode.empty();
    const uint32_t headerSize = unicode ? 0x24 : 0x1C;
    std::vector<uint8_t> volume = {0x10, 0,    0,    0,    3, 0, 0, 0, 0x78,
                                   0x56, 0x34, 0x12, 0x10, 0, 0, 0, 0, 0};
    volume.resize(0x12);
    std::vector<uint8_t> tail = volume;
    const uint32_t volumeOffset = headerSize;
    const uint32_t baseOffset = headerSize + static_cast<uint32_t>(tail.size());
    tail.insert(tail.end(), recipe.LinkInfoAnsi.begin(), recipe.LinkInfoAnsi.end());
    tail.push_back(0);
    const uint32_t suffixOffset = headerSize + static_cast<uint32_t>(tail.size());
    tail.push_back(0);
    uint32_t baseUnicode = 0, suffixUnicode = 0;
    if (unicode) {
        if (tail.size() % 2)
            tail.push_back(0);
        baseUnicode = headerSize + static_cast<uint32_t>(tail.size());
        AppendUtf16(tail, recipe.LinkInfoUnicode);
        suffixUnicode = headerSize + static_cast<uint32_t>(tail.size());
        AppendU16(tail, 0);
    }
    std::vector<uint8_t> info;
    AppendU32(info, headerSize + static_cast<uint32_t>(tail.size()));
    AppendU32(info, headerSize);
    AppendU32(info, 1); // volume ID and local base path
    AppendU32(info, volumeOffset);
    AppendU32(info, baseOffset);
    AppendU32(info, 0);
    AppendU32(info, suffixOffset);
    if (unicode) {
        AppendU32(info, baseUnicode);
        AppendU32(info, suffixUnicode);
    }
    info.insert(info.end(), tail.begin(), tail.end());
    return info;
}

inline void CountedString(std::vector<uint8_t>& out, const std::string& text, const LinkRecipe& r) {
    const std::u16string wide = platform::Utf8ToUtf16(text);
    const size_t count = (r.Unicode ? wide.size() : text.size()) + (r.CountClosingNul ? 1 : 0);
    AppendU16(out, static_cast<uint16_t>(count));
    if (r.Unicode)
        AppendUtf16(out, text, r.CountClosingNul);
    else
        out.insert(out.end(), text.begin(), text.end());
    if (!r.Unicode && r.CountClosingNul)
        out.push_back(0);
}

inline void EnvironmentBlock(std::vector<uint8_t>& out, uint32_t signature,
                             const std::string& text) {
    AppendU32(out, 0x314);
    AppendU32(out, signature);
    std::vector<uint8_t> ansi(260, 0);
    for (size_t i = 0; i < text.size() && i < 259; ++i)
        ansi[i] = static_cast<unsigned char>(text[i]) < 0x80 ? text[i] : '?';
    out.insert(out.end(), ansi.begin(), ansi.end());
    std::vector<uint8_t> wide;
    AppendUtf16(wide, text);
    wide.resize(520, 0);
    out.insert(out.end(), wide.begin(), wide.end());
}

inline std::vector<uint8_t> MakeLink(const LinkRecipe& r) {
    uint32_t flags = 0;
    flags |= r.Target.empty() ? 0 : 0x1;
    flags |= r.LinkInfoAnsi.empty() ? 0 : 0x2;
    flags |= r.Description.empty() ? 0 : 0x4;
    flags |= r.RelativePath.empty() ? 0 : 0x8;
    flags |= r.WorkingDir.empty() ? 0 : 0x10;
    flags |= r.Arguments.empty() ? 0 : 0x20;
    flags |= r.IconLocation.empty() ? 0 : 0x40;
    flags |= r.Unicode ? 0x80 : 0;
    flags |= r.EnvTarget.empty() ? 0 : 0x200;
    flags |= r.EnvIcon.empty() ? 0 : 0x4000;
    std::vector<uint8_t> out;
    AppendU32(out, 0x4C);
    const uint8_t clsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    out.insert(out.end(), clsid, clsid + 16);
    AppendU32(out, flags);
    AppendU32(out, 0x20);
    out.resize(out.size() + 24, 0); // three file times
    AppendU32(out, 1234);
    AppendU32(out, static_cast<uint32_t>(r.IconIndex));
    AppendU32(out, 1); // SW_SHOWNORMAL
    out.resize(0x4C, 0);
    std::vector<uint16_t> offsets;
    if (!r.Target.empty()) {
        const std::vector<uint8_t> list = ItemList(r, offsets);
        AppendU16(out, static_cast<uint16_t>(list.size()));
        out.insert(out.end(), list.begin(), list.end());
    }
    if (!r.LinkInfoAnsi.empty()) {
        const std::vector<uint8_t> info = LinkInfo(r);
        out.insert(out.end(), info.begin(), info.end());
    }
    for (const std::string* text :
         {&r.Description, &r.RelativePath, &r.WorkingDir, &r.Arguments, &r.IconLocation})
        if (!text->empty())
            CountedString(out, *text, r);
    if (!r.EnvTarget.empty())
        EnvironmentBlock(out, 0xA0000001, r.EnvTarget);
    if (!r.EnvIcon.empty())
        EnvironmentBlock(out, 0xA0000007, r.EnvIcon);
    if (r.FolderItem >= 0 && static_cast<size_t>(r.FolderItem) < offsets.size()) {
        if (r.KnownFolder) {
            AppendU32(out, 0x1C);
            AppendU32(out, 0xA000000B);
            // {905E63B6-C1BF-494E-B29C-65B732D3D21A}, ProgramFiles
            const uint8_t guid[16] = {0xB6, 0x63, 0x5E, 0x90, 0xBF, 0xC1, 0x4E, 0x49,
                                      0xB2, 0x9C, 0x65, 0xB7, 0x32, 0xD3, 0xD2, 0x1A};
            out.insert(out.end(), guid, guid + 16);
        } else {
            AppendU32(out, 0x10);
            AppendU32(out, 0xA0000005);
            AppendU32(out, r.SpecialFolder);
        }
        AppendU32(out, offsets[static_cast<size_t>(r.FolderItem)]);
    }
    AppendU32(out, 0); // the terminal block
    return out;
}

} // namespace pictavo::crafted
