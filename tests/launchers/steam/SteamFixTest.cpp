// The whole mend over a Steam folder made here: the icons written beside Steam's own,
// the entries changed in two keys, the non-Steam shortcuts given PNG icons with
// shortcuts.vdf written back (and kept as .bak), nothing written while Steam runs, a dry
// run, --menu, and a rerun that changes nothing. Then the command with its exit codes.

#include "launchers/steam/SteamFix.h"
#include "launchers/steam/Shortcuts.h"
#include "tests/CliRunner.h"
#include "tests/cursors/ScratchFolder.h"
#include "tests/launchers/steam/SteamTree.h"
#include "util/Stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <unistd.h>

namespace pictavo::steam {
namespace {

using cursortest::ScratchFolder;
using steamfiles::TreeLayout;

// Every file below the folder with its bytes.
std::map<std::string, std::vector<uint8_t>> Snapshot(const std::string& folder) {
    // The map is keyed by full path, so comparing two snapshots catches any file that was added,
    // changed or removed anywhere under the folder.
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().string()] = ReadFileBytes(entry.path().string());
    return files;
}

// Reads the whole file as text, so desktop entries can be compared as strings.
std::string Text(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// Each test starts from a new Steam tree under FScratch.Path(). The options point inside that
// tree, and so do all the paths the helpers build.
class SteamFix : public testing::Test {
protected:
    void SetUp() override {
        // Steam's root sits under the scratch home, where the command test later finds it through
        // HOME.
        FTree.Root = FScratch.Path() + "/home/.local/share/Steam";
        FTree.DataHome = FScratch.Path() + "/home/.local/share";
        FTree.Libraries = {FScratch.Path() + "/games"};
        // A Windows game with a good cached icon; a native Linux game whose cache is
        // missing; a game with no icon anywhere; a Windows game without Steam's entry.
        FTree.Games = {
            {440, "Windows Game", 0, true, 64, false, "windows", false, true},
            {570, "Native Game", 1, false, 48, true, "windows,linux", false, true},
            {730, "Iconless", 1, false, 0, false, "windows,linux", true, true},
            {999, "No Entry", 0, true, 64, false, "windows", false, false},
        };
        FTree.Shortcuts = {{"Empty Icon", ""}, {"Has Png", ""}, {"Named Exe", "/gone/game.exe"}};
        // MakeSteamTree lays out the games, shortcuts and Steam files from FTree, and uses the PE
        // fixture noicons32.dll as the base for the programs it makes.
        steamfiles::MakeSteamTree(
            FTree, ReadFileBytes(std::string(PICTAVO_FIXTURES) + "/pe/noicons32.dll"));
        // The second shortcut already shows a PNG of the user's.
        const std::string userPng = FScratch.Path() + "/mine.png";
        steamfiles::WriteFile(userPng, crafted::BlankPng(64, 64));
        ShortcutsPath = FTree.Root + "/userdata/12345/config/shortcuts.vdf";
        // Rewrites shortcuts.vdf so that shortcut 1 already names the user's PNG. The tests expect
        // that shortcut to stay Unchanged.
        std::vector<uint8_t> bytes = ReadFileBytes(ShortcutsPath);
        bytes = WithShortcutIcons(bytes, ParseShortcuts(bytes), {{1, userPng}});
        steamfiles::WriteFile(ShortcutsPath, bytes);

        // Every option points inside the scratch folder. PidFile is where the running-Steam test
        // writes a process id.
        Options.Home = FScratch.Path() + "/home";
        Options.DataHome = FTree.DataHome;
        Options.DesktopFolder = FScratch.Path() + "/home/Desktop";
        Options.PidFile = FScratch.Path() + "/home/.steam/steam.pid";
    }

    // Follows the order the fixer needs: plan, then Apply on each item by reference (which fills
    // in its Status, Files and Desktop), then Finish once at the end. It returns the filled items
    // and expects no problems in the plan.
    std::vector<TSteamItem> Run(const TSteamOptions& options) {
        TSteamPlan plan = PlanSteamFixes(options);
        TSteamFixer fixer(plan, options);
        for (TSteamItem& item : plan.Items)
            fixer.Apply(item);
        fixer.Finish();
        EXPECT_TRUE(plan.Problems.empty());
        return plan.Items;
    }

    // Throwing when no item matches the kind and name fails the test instead of returning a
    // dangling reference.
    static const TSteamItem& Item(const std::vector<TSteamItem>& items, bool shortcut,
                                  const std::string& name) {
        for (const TSteamItem& item : items)
            if (item.IsShortcut == shortcut && item.Name == name)
                return item;
        throw std::runtime_error("no item " + name);
    }

    std::string Entry(const std::string& name) const {
        return FTree.DataHome + "/applications/" + name + ".desktop";
    }
    // For example, Icon(32, 440) gives DataHome/icons/hicolor/32x32/apps/steam_icon_440.png.
    std::string Icon(int size, uint32_t appId) const {
        return FTree.DataHome + "/icons/hicolor/" + std::to_string(size) + "x" +
               std::to_string(size) + "/apps/steam_icon_" + std::to_string(appId) + ".png";
    }

    ScratchFolder FScratch;
    TreeLayout FTree;
    TSteamOptions Options;
    std::string ShortcutsPath;
};

TEST_F(SteamFix, GamesGetIconsAndEntriesTheirTwoKeys) {
    // Steam's own 32-px icon is read before the run, to prove the run leaves it untouched.
    const std::vector<uint8_t> steams32 = ReadFileBytes(Icon(32, 440));
    const std::vector<TSteamItem> items = Run(Options);

    const TSteamItem& windows = Item(items, false, "Windows Game");
    EXPECT_EQ(windows.Status, TSteamStatus::Ok);
    EXPECT_EQ(windows.Icon.Chosen->How, TIconHow::SteamCache);
    EXPECT_TRUE(windows.WindowsGame);
    // Size 32 is not in the list because it is Steam's own size. That is why Files holds exactly
    // these eight.
    for (int size : {16, 22, 24, 48, 64, 96, 128, 256})
        EXPECT_TRUE(Exists(Icon(size, 440))) << size;
    EXPECT_EQ(ReadFileBytes(Icon(32, 440)), steams32); // Steam's size stays
    EXPECT_EQ(windows.Files.size(), 8u);
    // The whole entry is compared, and only this Windows game gets StartupWMClass=steam_app_440.
    EXPECT_EQ(Text(Entry("Windows Game")),
              "[Desktop Entry]\nName=Windows Game\nComment=Play this game on Steam\n"
              "Exec=steam steam://rungameid/440\nIcon=steam_icon_440\nTerminal=false\n"
              "Type=Application\nCategories=Game;\nStartupWMClass=steam_app_440\n");

    const TSteamItem& native = Item(items, false, "Native Game");
    EXPECT_EQ(native.Status, TSteamStatus::Ok);
    EXPECT_EQ(native.Icon.Chosen->How, TIconHow::ProgramByName);
    EXPECT_FALSE(native.WindowsGame);
    // The native game gets no StartupWMClass line, but it still names its icon.
    EXPECT_EQ(Text(Entry("Native Game")).find("StartupWMClass"), std::string::npos);
    EXPECT_NE(Text(Entry("Native Game")).find("\nIcon=steam_icon_570\n"), std::string::npos);

    const TSteamItem& iconless = Item(items, false, "Iconless");
    // With no icon found, the status is NoIcon and a reason must be given.
    EXPECT_EQ(iconless.Status, TSteamStatus::NoIcon);
    EXPECT_FALSE(iconless.Reason.empty());
    // Mapped to a compatibility tool: the dock key still goes in; Steam's 32-px icon is
    // there, so the entry names it.
    EXPECT_NE(Text(Entry("Iconless")).find("StartupWMClass=steam_app_730"), std::string::npos);

    const TSteamItem& noEntry = Item(items, false, "No Entry");
    EXPECT_EQ(noEntry.Status, TSteamStatus::Ok);
    // Options.Menu is false here, so no menu entry is written for the game that has none.
    EXPECT_TRUE(noEntry.Desktop.empty()); // no --menu
}

TEST_F(SteamFix, ShortcutsGetPngIconsAndTheFileOnlyItsIconFields) {
    const std::vector<uint8_t> before = ReadFileBytes(ShortcutsPath);
    const std::vector<TShortcut> old = ParseShortcuts(before);
    const std::vector<TSteamItem> items = Run(Options);

    const TSteamItem& empty = Item(items, true, "Empty Icon");
    EXPECT_EQ(empty.Status, TSteamStatus::Ok);
    EXPECT_EQ(empty.Icon.Chosen->How, TIconHow::ShortcutProgram);
    // The shortcut icon goes into Steam's grid folder, named after the appid, such as
    // grid/2587581565_icon.png.
    const std::string grid0 =
        FTree.Root + "/userdata/12345/config/grid/" + std::to_string(old[0].AppId) + "_icon.png";
    EXPECT_TRUE(Exists(grid0));
    // This shortcut already shows a PNG, so nothing is done to it.
    EXPECT_EQ(Item(items, true, "Has Png").Status, TSteamStatus::Unchanged);
    const TSteamItem& named = Item(items, true, "Named Exe");
    EXPECT_EQ(named.Status, TSteamStatus::Ok); // the missing file gives way to the Exe

    const std::string grid2 =
        FTree.Root + "/userdata/12345/config/grid/" + std::to_string(old[2].AppId) + "_icon.png";
    // The expected bytes come from WithShortcutIcons on the original file. Only the icon fields of
    // shortcuts 0 and 2 may differ.
    EXPECT_EQ(ReadFileBytes(ShortcutsPath),
              WithShortcutIcons(before, old, {{0, grid0}, {2, grid2}}));
    // The backup holds the file exactly as it was before the run.
    EXPECT_EQ(ReadFileBytes(ShortcutsPath + ".bak"), before);
}

TEST_F(SteamFix, RerunChangesNothing) {
    // With Menu on, the first run also writes the menu entries, and the rerun must find them
    // already in place.
    Options.Menu = true;
    Run(Options);
    const auto first = Snapshot(FScratch.Path());
    const std::vector<TSteamItem> again = Run(Options);
    for (const TSteamItem& item : again) {
        EXPECT_TRUE(item.Files.empty()) << item.Name;
        EXPECT_TRUE(item.Desktop.empty()) << item.Name;
        // Iconless never gets an icon, so its status is not checked, but it still must write
        // nothing.
        if (item.Name != "Iconless") {
            EXPECT_EQ(item.Status, TSteamStatus::Unchanged) << item.Name;
        }
    }
    // The whole tree must be byte for byte what the first run left.
    EXPECT_EQ(Snapshot(FScratch.Path()), first);
}

TEST_F(SteamFix, MenuWritesAnEntryForAGameWithoutOne) {
    Options.Menu = true;
    const std::vector<TSteamItem> items = Run(Options);
    // Menu entries go into their own folder, named steam-app-<appid>.desktop.
    const std::string path = FTree.DataHome + "/applications/pictavo-steam/steam-app-999.desktop";
    ASSERT_EQ(Item(items, false, "No Entry").Desktop, std::vector<std::string>{path});
    const std::string text = Text(path);
    EXPECT_NE(text.find("\nName=No Entry\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=steam steam://rungameid/999\n"), std::string::npos);
    EXPECT_NE(text.find("\nIcon=steam_icon_999\n"), std::string::npos);
    EXPECT_NE(text.find("\nStartupWMClass=steam_app_999\n"), std::string::npos);
    EXPECT_NE(text.find("\nCategories=Game;\n"), std::string::npos);
    // Only the game without an entry gets one.
    EXPECT_FALSE(Exists(FTree.DataHome + "/applications/pictavo-steam/steam-app-440.desktop"));
}

TEST_F(SteamFix, WhileSteamRunsShortcutsVdfIsNotWrittenButGamesAre) {
    // Writing this process's own id makes the pid file name a live process, so Steam counts as
    // running.
    steamfiles::WriteText(Options.PidFile, std::to_string(::getpid()));
    const std::vector<uint8_t> before = ReadFileBytes(ShortcutsPath);
    const std::vector<TSteamItem> items = Run(Options);
    EXPECT_EQ(Item(items, true, "Empty Icon").Status, TSteamStatus::SteamRunning);
    EXPECT_EQ(Item(items, true, "Named Exe").Status, TSteamStatus::SteamRunning);
    // Has Png needs no change, so it is Unchanged rather than SteamRunning.
    EXPECT_EQ(Item(items, true, "Has Png").Status, TSteamStatus::Unchanged);
    EXPECT_EQ(ReadFileBytes(ShortcutsPath), before);
    // No backup is made, because shortcuts.vdf was not written.
    EXPECT_FALSE(Exists(ShortcutsPath + ".bak"));
    // Games are still fixed while Steam runs.
    EXPECT_EQ(Item(items, false, "Windows Game").Status, TSteamStatus::Ok);
}

TEST_F(SteamFix, DryRunWritesNothingAndSaysWhat) {
    // The dry run must report the files and entry it would write while the tree stays exactly as
    // this snapshot.
    const auto before = Snapshot(FScratch.Path());
    Options.DryRun = true;
    Options.Menu = true;
    const std::vector<TSteamItem> items = Run(Options);
    EXPECT_EQ(Snapshot(FScratch.Path()), before);
    EXPECT_EQ(Item(items, false, "Windows Game").Files.size(), 8u);
    EXPECT_EQ(Item(items, false, "Windows Game").Desktop.size(), 1u);
    EXPECT_EQ(Item(items, true, "Empty Icon").Status, TSteamStatus::Ok);
}

TEST_F(SteamFix, ReplaceWritesOverSteamsOwnSizes) {
    Options.Replace = true;
    const std::vector<uint8_t> steams32 = ReadFileBytes(Icon(32, 440));
    Run(Options);
    EXPECT_NE(ReadFileBytes(Icon(32, 440)), steams32);
}

TEST_F(SteamFix, DamagedFilesAreSaidAndTheRestGoesOn) {
    // Both shortcuts.vdf and an app manifest are damaged, and each is expected to give one Damaged
    // item with a reason.
    steamfiles::WriteText(ShortcutsPath, "\x00shortcuts\x00\x01"
                                         "cut");
    // The manifest text stops in the middle of a key-value pair.
    steamfiles::WriteText(FTree.Root + "/steamapps/appmanifest_5.acf", "\"AppState\" { \"appid\" ");
    TSteamPlan plan = PlanSteamFixes(Options);
    TSteamFixer fixer(plan, Options);
    for (TSteamItem& item : plan.Items)
        fixer.Apply(item);
    fixer.Finish();
    int damaged = 0;
    for (const TSteamItem& item : plan.Items)
        if (item.Status == TSteamStatus::Damaged) {
            ++damaged;
            EXPECT_FALSE(item.Reason.empty());
        }
    // Exactly two items are damaged, and the good game beside them is still fixed.
    EXPECT_EQ(damaged, 2);
    EXPECT_EQ(Item(plan.Items, false, "Windows Game").Status, TSteamStatus::Ok);
}

TEST_F(SteamFix, NoSteamFolderIsAnError) {
    Options.SteamRoot = FScratch.Path() + "/nowhere";
    // A Steam root that does not exist makes planning throw, before any item is made.
    EXPECT_THROW(PlanSteamFixes(Options), Exception);
}

// The command finds Steam under HOME, prints JSON, and says by its exit code whether
// everything was done.
TEST_F(SteamFix, CommandExitCodesAndJson) {
    // HOME is saved so it can be put back after the runs. An unset HOME is restored as an empty
    // string.
    const std::string home = FScratch.Path() + "/home";
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    using testsupport::RunProgram;
    // An unknown option gives the usage exit code 2.
    const testsupport::CliRun usage = RunProgram("pictavo-cli", {"steam", "--bogus"});
    const testsupport::CliRun run = RunProgram("pictavo-cli", {"steam", "--json"});
    // The rerun uses the tree the first run left.
    const testsupport::CliRun rerun = RunProgram("pictavo-cli", {"steam", "--json"});
    const testsupport::CliRun none =
        RunProgram("pictavo-cli", {"steam", FScratch.Path() + "/nowhere"});
    ::setenv("HOME", savedHome.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");

    EXPECT_EQ(usage.Status, 2);
    // The iconless game is not done.
    EXPECT_EQ(run.Status, 1) << run.Err;
    const std::vector<std::string> lines = testsupport::Lines(run.Out);
    // There is one JSON line per item: four games and three shortcuts.
    ASSERT_EQ(lines.size(), 7u) << run.Out;
    // rfind with position 0 checks that the line starts with this prefix.
    EXPECT_EQ(lines[0].rfind("{\"kind\":\"game\",\"appid\":440,\"name\":\"Windows Game\","
                             "\"icon\":{\"source\":",
                             0),
              0u)
        << lines[0];
    EXPECT_NE(lines[0].find("\"how\":\"steam-cache\""), std::string::npos);
    EXPECT_NE(lines[0].find("\"status\":\"ok\""), std::string::npos);
    EXPECT_NE(run.Out.find("\"status\":\"no-icon\""), std::string::npos);
    EXPECT_NE(run.Out.find("\"kind\":\"shortcut\""), std::string::npos);
    // The rerun still exits 1 because the iconless game stays undone, and since nothing changes,
    // no item reports ok.
    EXPECT_EQ(rerun.Status, 1);
    EXPECT_EQ(rerun.Out.find("\"status\":\"ok\""), std::string::npos) << rerun.Out;
    // A Steam folder given as an argument that does not exist gives exit 1, with the message
    // prefixed by the program name.
    EXPECT_EQ(none.Status, 1);
    EXPECT_NE(none.Err.find("pictavo-cli: "), std::string::npos);
}

} // namespace
} // namespace pictavo::steam
