/*
 * Finds Steam's root among fixed candidates, then its libraries from libraryfolders.vdf, each
 * library's games from its appmanifest files, the appids that config.vdf maps to a compatibility
 * tool, and the users' folders under userdata. A damaged vdf file does not stop the scan: its
 * error goes into the caller's `problems` list, or into a game's Damage, and the rest is still
 * read. Folder listings are sorted, so every result comes out in the same order from run to run.
 * The small helpers at the end (FolderNames, IsFolder, IsRegularFile, ParseAppId) serve the
 * functions above them.
 */
#include "launchers/steam/SteamFolders.h"

#include "icons/ExportNames.h"
#include "launchers/steam/TextKeyValues.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <exception>
#include <stdexcept>
#include <sys/stat.h>

namespace pictavo::steam {

// realpath with a null buffer allocates the result with malloc, hence the free. On failure the
// path comes back unchanged, so removing duplicates falls back to comparing the text.
std::string RealPathOf(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return path;
    std::string result = real;
    std::free(real);
    return result;
}

namespace {

// The library paths of a libraryfolders.vdf tree.
std::vector<std::string> PathsOf(const TKeyValue& root) {
    std::vector<std::string> paths;
    const TKeyValue* list = root.FindSection("libraryfolders");
    if (list == nullptr)
        return paths;
    for (const TKeyValue& entry : list->Children) {
        // Only numeric keys are libraries. ParseAppId gives 0 for "0" itself, so the extra test
        // keeps library "0".
        if (ParseAppId(entry.Key) == 0 && entry.Key != "0")
            continue; // TimeNextStatsReport, ContentStatsID
        // The new form is a section with a "path" key; the old form maps the number straight to a
        // path.
        const std::string path = entry.IsSection() ? entry.Text("path") : entry.Value;
        if (!path.empty())
            paths.push_back(path);
    }
    return paths;
}

} // namespace

std::vector<std::string> SteamRootCandidates(const std::string& home) {
    return {
        PathInFolder(home, ".steam/root"),
        PathInFolder(home, ".steam/steam"),
        PathInFolder(home, ".local/share/Steam"),
        PathInFolder(home, ".var/app/com.valvesoftware.Steam/.local/share/Steam"),
        PathInFolder(home, ".var/app/com.valvesoftware.Steam/data/Steam"),
        PathInFolder(home, "snap/steam/common/.local/share/Steam"),
    };
}

std::string FindSteamRoot(const std::string& home) {
    for (const std::string& candidate : SteamRootCandidates(home))
        if (IsFolder(candidate))
            return candidate;
    return "";
}

std::vector<std::string> SteamLibraries(const std::string& steamRoot,
                                        std::vector<std::string>& problems) {
    // The root goes first, so it is the spelling kept when a listed library resolves to the same
    // folder.
    std::vector<std::string> libraries = {steamRoot};
    for (const char* name : {"steamapps/libraryfolders.vdf", "config/libraryfolders.vdf"}) {
        const std::string file = PathInFolder(steamRoot, name);
        if (!IsRegularFile(file))
            continue;
        try {
            for (const std::string& path : PathsOf(ReadTextKeyValues(file)))
                libraries.push_back(path);
        } catch (const std::exception& error) {
            problems.push_back(error.what());
        }
        // Only the first of the two files that exists is read, even when reading it fails;
        // config/libraryfolders.vdf is used only when steamapps/libraryfolders.vdf is not a
        // regular file.
        break;
    }
    std::vector<std::string> unique;
    std::set<std::string> seen;
    // If ~/.steam/steam links to ~/.local/share/Steam and both are listed, only the first spelling
    // stays. Paths that are not folders are dropped.
    for (const std::string& library : libraries)
        if (IsFolder(library) && seen.insert(RealPathOf(library)).second)
            unique.push_back(library);
    return unique;
}

std::vector<TInstalledGame> LibraryGames(const std::string& library) {
    const std::string steamapps = PathInFolder(library, "steamapps");
    std::vector<TInstalledGame> games;
    for (const std::string& name : FolderNames(steamapps)) {
        if (name.rfind("appmanifest_", 0) != 0 || name.size() < 4 ||
            name.compare(name.size() - 4, 4, ".acf") != 0)
            continue;
        TInstalledGame game;
        game.Manifest = PathInFolder(steamapps, name);
        try {
            const TKeyValue root = ReadTextKeyValues(game.Manifest);
            const TKeyValue* state = root.FindSection("AppState");
            if (state == nullptr)
                throw std::runtime_error(game.Manifest + ": no AppState section");
            game.AppId = ParseAppId(state->Text("appid"));
            game.InstallDir = state->Text("installdir");
            game.Name = state->Text("name");
            if (game.Name.empty())
                if (const TKeyValue* user = state->FindSection("UserConfig"))
                    game.Name = user->Text("name");
            // An installdir with a slash, or "..", is refused, so InstallFolder cannot point
            // outside steamapps/common.
            if (game.AppId == 0 || game.InstallDir.empty() ||
                game.InstallDir.find('/') != std::string::npos || game.InstallDir == "..")
                throw std::runtime_error(game.Manifest + ": no appid or installdir");
        } catch (const std::exception& error) {
            game.Damage = error.what();
            // Skips the 12 characters of "appmanifest_" and the 4 of ".acf": "appmanifest_440.acf"
            // gives "440" and so appid 440. A non-numeric middle gives 0.
            game.AppId = ParseAppId(name.substr(12, name.size() - 16));
            games.push_back(std::move(game));
            continue;
        }
        // Only a manifest that read well gets an InstallFolder; a damaged game keeps it "".
        game.InstallFolder = PathInFolder(PathInFolder(steamapps, "common"), game.InstallDir);
        games.push_back(std::move(game));
    }
    // std::sort is not stable, so games with equal appids, such as two damaged ones with 0, come
    // in no set order.
    std::sort(games.begin(), games.end(),
              [](const TInstalledGame& a, const TInstalledGame& b) { return a.AppId < b.AppId; });
    return games;
}

std::set<uint32_t> CompatToolApps(const std::string& steamRoot,
                                  std::vector<std::string>& problems) {
    std::set<uint32_t> apps;
    const std::string file = PathInFolder(steamRoot, "config/config.vdf");
    if (!IsRegularFile(file))
        return apps;
    try {
        const TKeyValue root = ReadTextKeyValues(file);
        // Keeps only section entries with a numeric key and a non-empty tool name. The default
        // entry "0" is dropped because ParseAppId gives 0 for it.
        if (const TKeyValue* mapping = root.FindSectionBelow("CompatToolMapping"))
            for (const TKeyValue& entry : mapping->Children)
                if (entry.IsSection() && ParseAppId(entry.Key) != 0 && !entry.Text("name").empty())
                    apps.insert(ParseAppId(entry.Key));
    } catch (const std::exception& error) {
        problems.push_back(error.what());
    }
    return apps;
}

std::vector<std::string> UserFolders(const std::string& steamRoot, const std::string& user) {
    const std::string userdata = PathInFolder(steamRoot, "userdata");
    std::vector<std::string> folders;
    for (const std::string& name : FolderNames(userdata)) {
        // The "0" and "ac" folders are never users. With `user` set, every other name is skipped.
        if (name == "0" || name == "ac" || (!user.empty() && name != user))
            continue;
        const std::string folder = PathInFolder(userdata, name);
        if (IsFolder(folder))
            folders.push_back(folder);
    }
    return folders;
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    // readdir returns names in no set order, hence the sort below.
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

uint32_t ParseAppId(const std::string& text) {
    // Only plain ASCII digits, up to 10 of them, are accepted: no sign, spaces or hex.
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    // Ten digits can pass 32 bits: "4294967296" gives 0.
    return value > UINT32_MAX ? 0 : static_cast<uint32_t>(value);
}

} // namespace pictavo::steam
