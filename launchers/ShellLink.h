#pragma once
// Windows shortcuts (.lnk) as the Shell Link binary format describes them: the header,
// the target's item list, the link info, the string data and the extra-data blocks that
// name the target or icon through environment strings or a special or known folder.
// Text is UTF-8; where a field has an ANSI and a Unicode form, the Unicode form wins
// (Wine writes '?' in the ANSI form for every character outside its code page).

#include "util/Exceptions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pictavo {

// A shortcut that is cut short or whose lengths point outside it.
class EShellLinkError : public Exception {
    using Exception::Exception;
};

// Header flags.
constexpr uint32_t SLF_HAS_ID_LIST = 0x1;
constexpr uint32_t SLF_HAS_LINK_INFO = 0x2;
constexpr uint32_t SLF_HAS_NAME = 0x4;
constexpr uint32_t SLF_HAS_RELPATH = 0x8;
constexpr uint32_t SLF_HAS_WORKINGDIR = 0x10;
constexpr uint32_t SLF_HAS_ARGS = 0x20;
constexpr uint32_t SLF_HAS_ICONLOCATION = 0x40;
constexpr uint32_t SLF_UNICODE = 0x80;
constexpr uint32_t SLF_FORCE_NO_LINKINFO = 0x100;
constexpr uint32_t SLF_HAS_EXP_SZ = 0x200;
constexpr uint32_t SLF_HAS_EXP_ICON_SZ = 0x4000;

struct TShellLink {
    uint32_t Flags = 0;
    uint32_t FileAttributes = 0;
    int32_t IconIndex = 0; // N >= 0: the N-th icon; -ID: the icon with resource ID
    uint32_t ShowCommand = 0;

    // The target as its item list names it: "C:\Program Files\Game\app.exe", each item by
    // its long name; "" when the list names no file on a drive.
    std::string ItemPath;
    // The link info's local path (base path and common suffix), its Unicode form when it
    // has one.
    std::string LocalPath;
    // The ANSI form of the local path, when the link info has both.
    std::string LocalPathAnsi;

    std::string Description;
    std::string RelativePath;
    std::string WorkingDir;
    std::string Arguments;
    std::string IconLocation;

    std::string EnvTarget; // the environment-variable block: "%ProgramFiles%\Game\app.exe"
    std::string EnvIcon;   // the icon environment block
    // The target through its special or known folder block: "%ProgramFiles%\Game\app.exe",
    // the folder's variable and the items below it. "" when neither block gives one.
    std::string FolderTarget;
    uint32_t SpecialFolder = 0; // its CSIDL, 0 without the block
    std::string KnownFolder;    // its GUID ("{905E63B6-...}"), "" without the block
};

// ANSI text as UTF-8: valid UTF-8 as it is, else each byte as its Latin-1 character (the
// code page of a file's maker is unknown; Western text then reads right).
std::string AnsiText(const std::string& bytes);

// Reads a whole .lnk file. Raises EShellLinkError for anything that is no shortcut or is
// damaged: every length is checked against the file.
TShellLink ReadShellLink(const uint8_t* data, size_t size);
TShellLink ReadShellLink(const std::vector<uint8_t>& bytes);

// The target's Windows paths to try, best first, each once: the item list's, the
// environment block's, the folder block's, the link info's (its ANSI form only without
// '?'). The relative path is not among them (it is relative to the shortcut's folder).
std::vector<std::string> TargetCandidates(const TShellLink& link);

// The icon's Windows path: the icon environment block's when it has one, else the icon
// location; "" when the shortcut names no icon.
std::string IconPath(const TShellLink& link);

} // namespace pictavo
