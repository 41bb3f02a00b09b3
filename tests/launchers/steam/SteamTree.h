/*
 * Builds a Steam folder on disk from a TreeLayout, so tests can predict every path the code under
 * test will find. MakeSteamTree writes libraryfolders.vdf first. It then walks the games once,
 * writing each game's manifest, install folder, optional cached icon, compat-tool entry and
 * desktop entry, while collecting the appinfo entries and the CompatToolMapping text, which it
 * writes after the loop. Shortcuts come last, into the configured user's shortcuts.vdf. LibraryOf,
 * InstallFolderOf and ClientIconOf build paths exactly as MakeSteamTree does, so tests use them to
 * name the results they expect.
 */
#pragma once
// A Steam folder as Steam leaves it, made for the tests and the benchmark: libraries with
// app manifests and games' programs, appinfo.vdf, the cached icons, config.vdf, Steam's
// own desktop entries with Icon=steam and its 32-px icons, and users' shortcuts.vdf.

#include "tests/launchers/steam/SteamFiles.h"

#include <cstdio>
#include <string>
#include <vector>

namespace pictavo::steamfiles {

// One game and the files MakeSteamTree writes for it; each flag adds or leaves out one file or
// entry.
struct TreeGame {
    uint32_t AppId = 0;
    std::string Name;
    int Library = 0;          // 0 is the Steam folder itself
    bool CachedIcon = true;   // steam/games/CLIENTICON.ico, 16 to 256 px
    int ProgramIconSize = 64; // the game's NAME.exe; 0 for none
    // Adds an executable game.x86_64 that holds only the ELF identification bytes.
    bool LinuxProgram = false;
    // Goes unchanged into the game's appinfo.vdf entry.
    const char* OsList = "windows";
    // Adds a CompatToolMapping entry naming proton_9 to config.vdf.
    bool CompatTool = false;
    bool SteamEntry = true; // Steam's applications/NAME.desktop with Icon=steam
};

struct TreeShortcut {
    std::string Name;
    std::string Icon; // "" for an empty icon field
};

struct TreeLayout {
    std::string Root; // the Steam folder
    // Parent of the applications and icons/hicolor folders that receive the desktop entries and
    // their pictures.
    std::string DataHome;
    // Element k - 1 is the library that TreeGame::Library calls k.
    std::vector<std::string> Libraries; // besides the root
    std::vector<TreeGame> Games;
    std::vector<TreeShortcut> Shortcuts;
    std::string User = "12345";
};

inline std::string ClientIconOf(uint32_t appId) {
    char hash[41];
    // Eight hex digits of the app id, then 32 zero digits: 40 characters plus the terminator fill
    // the 41-byte buffer, so app id 620 gives 0000026c followed by 32 zeros.
    std::snprintf(hash, sizeof hash, "%08x%032x", appId, 0);
    return hash;
}

inline std::string LibraryOf(const TreeLayout& tree, int library) {
    // at() throws for a library number beyond Libraries rather than reading past the vector.
    return library == 0 ? tree.Root : tree.Libraries.at(static_cast<size_t>(library - 1));
}

inline std::string InstallFolderOf(const TreeLayout& tree, const TreeGame& game) {
    return LibraryOf(tree, game.Library) + "/steamapps/common/" + game.Name;
}

// The programs of the shortcuts: one program with a 64-px icon, in the Steam folder.
inline std::string ShortcutProgram(const TreeLayout& tree) {
    // The .. steps out of Root, so the program lies in a programs folder beside it.
    return tree.Root + "/../programs/tool.exe";
}

inline void MakeSteamTree(const TreeLayout& tree, const std::vector<uint8_t>& moduleBase) {
    // Entry 0 is always the root; the extra libraries follow as 1, 2, ... each with an empty
    // label.
    std::string folders =
        "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + tree.Root + "\"\n\t}\n";
    for (size_t i = 0; i < tree.Libraries.size(); ++i)
        folders += "\t\"" + std::to_string(i + 1) + "\"\n\t{\n\t\t\"path\"\t\t\"" +
                   tree.Libraries[i] + "\"\n\t\t\"label\"\t\t\"\"\n\t}\n";
    WriteText(tree.Root + "/steamapps/libraryfolders.vdf", folders + "}\n");

    const std::vector<uint8_t> cached = PngIcon({16, 32, 48, 256});
    std::vector<App> apps;
    std::string compat;
    for (const TreeGame& game : tree.Games) {
        const std::string library = LibraryOf(tree, game.Library);
        const std::string id = std::to_string(game.AppId);
        // installdir equals the name, which is what InstallFolderOf assumes when it builds the
        // folder path.
        WriteText(library + "/steamapps/appmanifest_" + id + ".acf",
                  "\"AppState\"\n{\n\t\"appid\"\t\t\"" + id +
                      "\"\n\t\"Universe\"\t\t\"1\"\n"
                      "\t\"name\"\t\t\"" +
                      game.Name +
                      "\"\n\t\"StateFlags\"\t\t\"4\"\n"
                      "\t\"installdir\"\t\t\"" +
                      game.Name + "\"\n}\n");
        const std::string folder = InstallFolderOf(tree, game);
        // Without a program the folder still gets a file, so the install folder exists either way.
        if (game.ProgramIconSize > 0)
            WriteFile(folder + "/" + game.Name + ".exe",
                      ProgramWithIcon(moduleBase, game.ProgramIconSize,
                                      static_cast<uint8_t>(game.AppId)));
        else
            WriteText(folder + "/readme.txt", "no program");
        if (game.LinuxProgram)
            WriteFile(folder + "/game.x86_64", {0x7F, 'E', 'L', 'F', 2, 1, 1});
        if (game.LinuxProgram)
            ::chmod((folder + "/game.x86_64").c_str(), 0755);
        // The clienticon field is left empty exactly when no cached icon file is written below, so
        // appinfo names no icon that is absent.
        apps.push_back(
            {game.AppId, game.Name, game.CachedIcon ? ClientIconOf(game.AppId) : "", game.OsList});
        if (game.CachedIcon)
            WriteFile(tree.Root + "/steam/games/" + ClientIconOf(game.AppId) + ".ico", cached);
        if (game.CompatTool)
            compat += "\t\t\t\t\t\"" + id +
                      "\"\n\t\t\t\t\t{\n\t\t\t\t\t\t\"name\"\t\t\"proton_9\"\n"
                      "\t\t\t\t\t\t\"config\"\t\t\"\"\n\t\t\t\t\t\t\"priority\"\t\t\"250\"\n\t\t\t"
                      "\t\t}\n";
        if (game.SteamEntry) {
            WriteText(tree.DataHome + "/applications/" + game.Name + ".desktop",
                      "[Desktop Entry]\nName=" + game.Name +
                          "\nComment=Play this game on Steam\nExec=steam steam://rungameid/" + id +
                          "\nIcon=steam\nTerminal=false\nType=Application\nCategories=Game;\n");
            // Steam's own 32-px picture.
            WriteFile(tree.DataHome + "/icons/hicolor/32x32/apps/steam_icon_" + id + ".png",
                      crafted::BlankPng(32, 32, 7));
        }
    }
    WriteFile(tree.Root + "/appcache/appinfo.vdf", AppInfoFile(29, apps));
    // Written even when no game uses a compat tool; CompatToolMapping is then an empty block.
    WriteText(
        tree.Root + "/config/config.vdf",
        "\"InstallConfigStore\"\n{\n\t\"Software\"\n\t{\n\t\t\"Valve\"\n\t\t{\n\t\t\t\"Steam\"\n"
        "\t\t\t{\n\t\t\t\t\"CompatToolMapping\"\n\t\t\t\t{\n" +
            compat + "\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n");

    // The one shared program is written only when some shortcut needs it.
    if (!tree.Shortcuts.empty())
        WriteFile(ShortcutProgram(tree), ProgramWithIcon(moduleBase, 64, 1));
    std::vector<Shortcut> shortcuts;
    // Ids start at 0x80000000 and step by 7919, so shortcuts 0, 1 and 2 get 0x80000000, 0x80001EEF
    // and 0x80003DDE; the program path goes in wrapped in quotes.
    for (size_t i = 0; i < tree.Shortcuts.size(); ++i)
        shortcuts.push_back({0x80000000u + static_cast<uint32_t>(i) * 7919u, tree.Shortcuts[i].Name,
                             "\"" + ShortcutProgram(tree) + "\"", tree.Shortcuts[i].Icon, true,
                             ""});
    WriteFile(tree.Root + "/userdata/" + tree.User + "/config/shortcuts.vdf",
              ShortcutsFile(shortcuts));
    // User 0 gets a file that is not a shortcuts file; UserFolders leaves folder 0 out, as the
    // SteamFolders test expects.
    WriteText(tree.Root + "/userdata/0/config/shortcuts.vdf", "not Steam's");
}

} // namespace pictavo::steamfiles
