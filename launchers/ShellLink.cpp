#include "launchers/ShellLink.h"

#include "platform/CodePage.h"
#include "util/Bytes.h"
#include "util/JsonText.h"

#include <cstring>

namespace pictavo {

namespace {

constexpr uint32_t HeaderSize = 0x4C;
constexpr uint8_t LinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                   0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// {20D04FE0-3AEA-1069-A2D8-08002B30309D}: the computer, whose items are the drives.
constexpr uint8_t MyComputerClsid[16] = {0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, 0x69, 0x10,
                                         0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};
constexpr uint32_t EnvironmentBlock = 0xA0000001;
constexpr uint32_t SpecialFolderBlock = 0xA0000005;
constexpr uint32_t IconEnvironmentBlock = 0xA0000007;
constexpr uint32_t KnownFolderBlock = 0xA000000B;
constexpr uint32_t ExtensionSignature = 0xBEEF0004;

[[noreturn]] void RaiseDamaged() {
    throw EShellLinkError("The shortcut is damaged or cut short");
}

std::string Utf16Text(const ByteView& view, uint64_t offset, uint64_t units) {
    std::u16string wide;
    for (uint64_t i = 0; i < units; ++i)
        wide.push_back(static_cast<char16_t>(view.U16(offset + 2 * i)));
    return platform::Utf16ToUtf8(wide);
}

// A NUL-terminated ANSI string from offset up to the NUL or the window's end; `end` is
// set past the NUL.
std::string AnsiZ(const ByteView& view, uint64_t offset, uint64_t& end) {
    std::string bytes;
    end = offset;
    while (view.Holds(end, 1)) {
        const uint8_t c = view.U8(end++);
        if (c == 0)
            break;
        bytes.push_back(static_cast<char>(c));
    }
    return AnsiText(bytes);
}

// A NUL-terminated UTF-16 string; false when no NUL ends it inside the window.
bool Utf16Z(const ByteView& view, uint64_t offset, std::string& text, uint64_t& end) {
    std::u16string wide;
    for (uint64_t at = offset; view.Holds(at, 2); at += 2) {
        const char16_t c = static_cast<char16_t>(view.U16(at));
        if (c == 0) {
            text = platform::Utf16ToUtf8(wide);
            end = at + 2;
            return true;
        }
        wide.push_back(c);
    }
    return false;
}

// A name Wine writes after the short name: UTF-16, ended by NUL, of printable characters.
bool PlausibleUtf16Name(const ByteView& view, uint64_t offset, std::string& name) {
    uint64_t end = 0;
    if (!Utf16Z(view, offset, name, end) || name.empty())
        return false;
    for (uint64_t at = offset; at + 2 < end; at += 2)
        if (view.U16(at) < 0x20)
            return false;
    return true;
}

// Where the long name lies in an extension block of the given version.
uint64_t LongNameOffset(uint16_t version) {
    if (version >= 9)
        return 46;
    if (version == 8)
        return 42;
    if (version == 7)
        return 38;
    return 20;
}

// The long name of a file item. Windows writes an extension block after the short name
// (signature 0xBEEF0004, the name's place set by its version); Wine writes a block of the
// same frame without the signature, the name 20 bytes in. Both blocks end with their own
// offset in the item. Else the UTF-16 name may follow the short name directly.
std::string LongName(const ByteView& item, uint64_t afterShortName) {
    const uint64_t aligned = (afterShortName + 1) & ~uint64_t{1};
    std::string name;
    uint64_t end = 0;
    if (item.Holds(aligned, 4)) {
        const uint16_t blockSize = item.U16(aligned);
        if (blockSize >= 24 && item.Holds(aligned, blockSize) &&
            item.U16(aligned + blockSize - 2) == aligned) {
            const ByteView block = item.Sub(aligned, blockSize - 2);
            const uint64_t at =
                block.U32(4) == ExtensionSignature ? LongNameOffset(block.U16(2)) : 20;
            return Utf16Z(block, at, name, end) ? name : "";
        }
    }
    for (uint64_t offset : {aligned, afterShortName})
        if (PlausibleUtf16Name(item, offset, name))
            return name;
    return "";
}

struct ItemName {
    uint64_t Offset = 0; // of the item in the list
    std::string Name;
};

// The name of one item of the list: a drive ("C:\") or a file or folder; false for any
// other kind of item.
bool ReadItemName(const ByteView& item, bool& isDrive, std::string& name) {
    const uint8_t type = item.U8(2);
    isDrive = (type & 0x70) == 0x20;
    uint64_t end = 0;
    if (isDrive) {
        name = AnsiZ(item, 3, end);
        return name.size() >= 2 && name[1] == ':';
    }
    if ((type & 0x70) != 0x30 || !item.Holds(14, 1))
        return false;
    if (type & 0x04) { // the primary name itself is Unicode
        return Utf16Z(item, 14, name, end) && !name.empty();
    }
    const std::string shortName = AnsiZ(item, 14, end);
    const std::string longName = LongName(item, end);
    name = longName.empty() ? shortName : longName;
    return !name.empty();
}

// Reads the item list; sets the link's item path and returns the items below the drive.
std::vector<ItemName> ReadItemList(const ByteView& list, TShellLink& link) {
    std::vector<ItemName> names;
    std::string path;
    bool onComputer = false;
    bool usable = true;
    uint64_t offset = 0;
    for (int index = 0;; ++index) {
        const uint16_t size = list.U16(offset);
        if (size == 0)
            break;
        if (size < 3)
            RaiseDamaged();
        const ByteView item = list.Sub(offset, size);
        if (index == 0 && item.U8(2) == 0x1F && item.Holds(4, 16)) {
            onComputer = std::memcmp(item.At(4, 16), MyComputerClsid, 16) == 0;
            usable = onComputer;
        } else if (usable) {
            bool isDrive = false;
            std::string name;
            if (!ReadItemName(item, isDrive, name) || (isDrive != path.empty())) {
                usable = false;
            } else if (isDrive) {
                path = name.back() == '\\' ? name : name + "\\";
            } else {
                path += (path.back() == '\\' ? "" : "\\") + name;
                names.push_back({offset, name});
            }
        }
        offset += size;
    }
    if (usable && onComputer && !path.empty())
        link.ItemPath = path;
    return names;
}

// Text at an offset of the link info, up to its NUL.
std::string LinkInfoText(const ByteView& info, uint32_t offset, bool unicode) {
    if (offset == 0 || offset >= info.Size())
        return "";
    uint64_t end = 0;
    std::string text;
    if (!unicode)
        return AnsiZ(info, offset, end);
    if (!Utf16Z(info, offset, text, end))
        RaiseDamaged();
    return text;
}

void ReadLinkInfo(const ByteView& info, TShellLink& link) {
    const uint32_t headerSize = info.U32(4);
    const uint32_t flags = info.U32(8);
    if (headerSize < 0x1C || headerSize > info.Size())
        RaiseDamaged();
    if ((flags & 1) == 0)
        return; // a network path: nothing on the prefix's drives
    const std::string ansiBase = LinkInfoText(info, info.U32(16), false);
    const std::string ansiSuffix = LinkInfoText(info, info.U32(24), false);
    link.LocalPathAnsi = ansiBase + ansiSuffix;
    link.LocalPath = link.LocalPathAnsi;
    if (headerSize >= 0x24) {
        const std::string base = LinkInfoText(info, info.U32(28), true);
        const std::string suffix = LinkInfoText(info, info.U32(32), true);
        if (!base.empty())
            link.LocalPath = base + suffix;
    }
}

// One counted string of the string data; moves `offset` past it.
std::string CountedString(const ByteView& file, uint64_t& offset, bool unicode) {
    const uint16_t count = file.U16(offset);
    offset += 2;
    std::string text;
    if (unicode) {
        text = Utf16Text(file, offset, count);
        offset += uint64_t{count} * 2;
    } else {
        const uint8_t* bytes = file.At(offset, count);
        text = AnsiText(std::string(reinterpret_cast<const char*>(bytes), count));
        offset += count;
    }
    // A closing NUL counted in the length is no part of the text.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

// The Unicode form of an environment block (the ANSI one when it is empty).
std::string EnvironmentBlockText(const ByteView& block) {
    if (block.Size() < 0x314)
        RaiseDamaged();
    std::string text;
    uint64_t end = 0;
    if (Utf16Z(block.Sub(268, 520), 0, text, end) && !text.empty())
        return text;
    return AnsiZ(block.Sub(8, 260), 0, end);
}

// The variable of a special folder (CSIDL) that the prefix's environment can expand.
const char* SpecialFolderVariable(uint32_t csidl) {
    switch (csidl) {
    case 0x1A:
        return "%APPDATA%";
    case 0x1C:
        return "%LOCALAPPDATA%";
    case 0x23:
        return "%ProgramData%";
    case 0x24:
        return "%SystemRoot%";
    case 0x25:
        return "%SystemRoot%\\system32";
    case 0x26:
        return "%ProgramFiles%";
    case 0x28:
        return "%USERPROFILE%";
    case 0x2A:
        return "%ProgramFiles(x86)%";
    case 0x2B:
        return "%CommonProgramFiles%";
    default:
        return nullptr;
    }
}

std::string GuidText(const ByteView& view, uint64_t offset) {
    return Format("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", view.U32(offset),
                  view.U16(offset + 4), view.U16(offset + 6), view.U8(offset + 8),
                  view.U8(offset + 9), view.U8(offset + 10), view.U8(offset + 11),
                  view.U8(offset + 12), view.U8(offset + 13), view.U8(offset + 14),
                  view.U8(offset + 15));
}

const char* KnownFolderVariable(const std::string& guid) {
    static const std::pair<const char*, const char*> folders[] = {
        {"{905E63B6-C1BF-494E-B29C-65B732D3D21A}", "%ProgramFiles%"},
        {"{6D809377-6AF0-444B-8957-A3773F02200E}", "%ProgramFiles%"},
        {"{7C5A40EF-A0FB-4BFC-874A-C0F2E0B9FA8E}", "%ProgramFiles(x86)%"},
        {"{F38BF404-1D43-42F2-9305-67DE0B28FC23}", "%SystemRoot%"},
        {"{1AC14E77-02E7-4E5D-B744-2EB1AE5198B7}", "%SystemRoot%\\system32"},
        {"{3EB685DB-65F9-4CF6-A03A-E3EF65729F3D}", "%APPDATA%"},
        {"{F1B32785-6FBA-4FCF-9D55-7B8E7F157091}", "%LOCALAPPDATA%"},
        {"{62AB5D82-FDC1-4DC3-A9DD-070D1D495D97}", "%ProgramData%"},
        {"{5E6C858F-0E22-4760-9AFE-EA3317B67173}", "%USERPROFILE%"},
        {"{DFDF76A2-C82A-4D63-906A-5644AC457385}", "%PUBLIC%"},
        {"{F7F1ED05-9F6D-47A2-AAAE-29D317C6F066}", "%CommonProgramFiles%"},
    };
    for (const auto& [known, variable] : folders)
        if (guid == known)
            return variable;
    return nullptr;
}

// "%VAR%\rest": the folder's variable and the names of the items from the block's offset.
std::string FolderTargetOf(const char* variable, uint32_t offset,
                           const std::vector<ItemName>& items) {
    if (variable == nullptr)
        return "";
    std::string rest;
    bool found = false;
    for (const ItemName& item : items) {
        if (item.Offset == offset)
            found = true; // the block's offset points at the folder's own item
        else if (found)
            rest += "\\" + item.Name;
    }
    return found && !rest.empty() ? variable + rest : "";
}

void ReadExtraData(const ByteView& file, uint64_t offset, const std::vector<ItemName>& items,
                   TShellLink& link) {
    uint32_t folderOffset = 0;
    const char* folderVariable = nullptr;
    for (;;) {
        const uint32_t size = file.U32(offset); // a shortcut cut before its terminal block fails
        if (size < 4)
            break; // the terminal block
        if (size < 8)
            RaiseDamaged();
        const ByteView block = file.Sub(offset, size);
        const uint32_t signature = block.U32(4);
        if (signature == EnvironmentBlock) {
            link.EnvTarget = EnvironmentBlockText(block);
        } else if (signature == IconEnvironmentBlock) {
            link.EnvIcon = EnvironmentBlockText(block);
        } else if (signature == SpecialFolderBlock && size >= 0x10) {
            link.SpecialFolder = block.U32(8);
            folderVariable = SpecialFolderVariable(link.SpecialFolder);
            folderOffset = block.U32(12);
        } else if (signature == KnownFolderBlock && size >= 0x1C) {
            link.KnownFolder = GuidText(block, 8);
            folderVariable = KnownFolderVariable(link.KnownFolder);
            folderOffset = block.U32(24);
        }
        offset += size;
    }
    link.FolderTarget = FolderTargetOf(folderVariable, folderOffset, items);
}

} // namespace

std::string AnsiText(const std::string& bytes) {
    if (IsValidUtf8(bytes))
        return bytes;
    std::u16string wide;
    for (unsigned char c : bytes)
        wide.push_back(c);
    return platform::Utf16ToUtf8(wide);
}

TShellLink ReadShellLink(const uint8_t* data, size_t size) {
    const ByteView file(data, size, RaiseDamaged);
    if (!file.Holds(0, HeaderSize) || file.U32(0) != HeaderSize ||
        std::memcmp(file.At(4, 16), LinkClsid, 16) != 0)
        throw EShellLinkError("Not a Windows shortcut");
    TShellLink link;
    link.Flags = file.U32(0x14);
    link.FileAttributes = file.U32(0x18);
    link.IconIndex = file.I32(0x38);
    link.ShowCommand = file.U32(0x3C);
    uint64_t offset = HeaderSize;
    std::vector<ItemName> items;
    if (link.Flags & SLF_HAS_ID_LIST) {
        const uint16_t listSize = file.U16(offset);
        items = ReadItemList(file.Sub(offset + 2, listSize), link);
        offset += 2 + uint64_t{listSize};
    }
    if ((link.Flags & SLF_HAS_LINK_INFO) && !(link.Flags & SLF_FORCE_NO_LINKINFO)) {
        const uint32_t infoSize = file.U32(offset);
        if (infoSize < 0x1C)
            RaiseDamaged();
        ReadLinkInfo(file.Sub(offset, infoSize), link);
        offset += infoSize;
    }
    const bool unicode = (link.Flags & SLF_UNICODE) != 0;
    const std::pair<uint32_t, std::string*> strings[] = {
        {SLF_HAS_NAME, &link.Description},
        {SLF_HAS_RELPATH, &link.RelativePath},
        {SLF_HAS_WORKINGDIR, &link.WorkingDir},
        {SLF_HAS_ARGS, &link.Arguments},
        {SLF_HAS_ICONLOCATION, &link.IconLocation}};
    for (const auto& [flag, field] : strings)
        if (link.Flags & flag)
            *field = CountedString(file, offset, unicode);
    ReadExtraData(file, offset, items, link);
    return link;
}

TShellLink ReadShellLink(const std::vector<uint8_t>& bytes) {
    return ReadShellLink(bytes.data(), bytes.size());
}

std::vector<std::string> TargetCandidates(const TShellLink& link) {
    std::vector<std::string> candidates;
    auto add = [&candidates](const std::string& path) {
        if (path.empty())
            return;
        for (const std::string& known : candidates)
            if (known == path)
                return;
        candidates.push_back(path);
    };
    add(link.ItemPath);
    if (link.Flags & SLF_HAS_EXP_SZ)
        add(link.EnvTarget);
    add(link.FolderTarget);
    if (link.LocalPath != link.LocalPathAnsi)
        add(link.LocalPath);
    if (link.LocalPathAnsi.find('?') == std::string::npos)
        add(link.LocalPathAnsi);
    return candidates;
}

std::string IconPath(const TShellLink& link) {
    if ((link.Flags & SLF_HAS_EXP_ICON_SZ) && !link.EnvIcon.empty())
        return link.EnvIcon;
    return link.IconLocation;
}

} // namespace pictavo
