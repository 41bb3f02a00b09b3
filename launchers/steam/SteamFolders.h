#pragma once
// Where Steam keeps things: its root folder, its libraries and their installed games,
// the compatibility tools it runs games with, and its users' folders.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace pictavo::steam {

// The root folders Steam may be in, in the order they are tried: ~/.steam/root,
// ~/.steam/steam, ~/.local/share/Steam, the Flatpak's (.../.local/share/Steam and
// .../data/Steam) and the Snap's.
std::vector<std::string> SteamRootCandidates(const std::string& home);
// The first candidate that is a folder; "" when none is.
std::string FindSteamRoot(const std::string& home);

// Every library's folder: those of steamapps/libraryfolders.vdf (or
// config/libraryfolders.vdf), in the new form ("0" { "path" "..." }) and the old one
// ("1" "..."), and the root itself; each once (by its real path). A damaged or missing
// file is said in `problems`; the root is then still a library.
std::vector<std::string> SteamLibraries(const std::string& steamRoot,
                                        std::vector<std::string>& problems);

struct TInstalledGame {
    uint32_t AppId = 0;
    std::string Name;
    std::string InstallDir;
    std::string InstallFolder; // LIBRARY/steamapps/common/INSTALLDIR
    std::string Manifest;
    std::string Damage; // why the manifest could not be read ("" when it could)
};

// The games of one library, from its steamapps/appmanifest_APPID.acf files, in the
// order of their appids. A manifest that cannot be read, or lacks appid or installdir,
// gives a game with its Damage said (and the appid of its file name).
std::vector<TInstalledGame> LibraryGames(const std::string& library);

// The appids config/config.vdf's CompatToolMapping runs with a compatibility tool (one
// named, not the default entry "0"). Empty when the file is missing; a damaged file is
// said in `problems`.
std::set<uint32_t> CompatToolApps(const std::string& steamRoot, std::vector<std::string>& problems);

// The users' folders userdata/ID, without "0" and "ac"; only `user` when it is not "".
std::vector<std::string> UserFolders(const std::string& steamRoot, const std::string& user);

// The names in a folder but "." and "..", sorted; empty when it cannot be read.
std::vector<std::string> FolderNames(const std::string& folder);
bool IsFolder(const std::string& path);
// The path with every link resolved; the path itself when that fails.
std::string RealPathOf(const std::string& path);
bool IsRegularFile(const std::string& path);

// A decimal appid ("440"); 0 for anything else.
uint32_t ParseAppId(const std::string& text);

} // namespace pictavo::steam
