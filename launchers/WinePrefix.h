#pragma once
// A Wine prefix as its programs see it: drive letters from PREFIX/dosdevices, Windows
// paths found without regard to case, and the environment strings of its registry
// (system.reg, user.reg) over Wine's defaults.

#include "launchers/WineRegistry.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

class TWinePrefix {
public:
    // Reads the prefix's registry files; a prefix without them has Wine's defaults.
    explicit TWinePrefix(const std::string& path);

    const std::string& Path() const { return FPath; }

    // Whether the folder looks like a Wine prefix: it has drive_c, dosdevices or
    // system.reg.
    static bool IsPrefix(const std::string& path);

    // The Unix folder of a drive (PREFIX/dosdevices/x:, which may point anywhere; c: is
    // drive_c when dosdevices is missing); "" for a drive the prefix does not have.
    std::string DriveFolder(char letter) const;

    // The value of an environment variable (any case), "" when the prefix has none.
    std::string Variable(const std::string& name) const;

    // The text with every %NAME% the prefix knows replaced by its value (values may hold
    // further %NAME%, to a few levels); unknown names stay as written.
    std::string Expand(const std::string& text) const;

    // The existing Unix path of a Windows path ("%ProgramFiles%\Game\APP.EXE",
    // "c:/x", "C:\a\..\b"): the environment expanded, the drive's folder, then each part
    // matched as written or else without regard to case. nullopt when a part is missing
    // or the path names no drive.
    std::optional<std::string> UnixPath(const std::string& windowsPath) const;

    // The Unix path of a relative Windows path below an existing Unix folder, matched as
    // UnixPath matches.
    std::optional<std::string> UnixPathBelow(const std::string& unixFolder,
                                             const std::string& relativePath) const;

    // Where shortcuts are kept: the user's Start Menu and Desktop, then all users' (kinds
    // "start-menu", "desktop", "common-start-menu", "common-desktop"); Windows paths.
    struct ShortcutFolder {
        std::string Kind;
        std::string WindowsPath;
    };
    std::vector<ShortcutFolder> ShortcutFolders() const;

private:
    void SetDefaults();
    void ReadRegistry();
    std::optional<std::string> Match(const std::string& folder, const std::string& part) const;

    std::string FPath;
    std::map<std::string, std::string> FVariables; // lower-case name -> value
    TRegistryValues FSystem;
    TRegistryValues FUser;
    // The names in folders already listed, for the next path through them.
    mutable std::map<std::string, std::vector<std::string>> FListings;
};

} // namespace pictavo
