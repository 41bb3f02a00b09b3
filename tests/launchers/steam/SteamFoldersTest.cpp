// Where Steam is and what it holds: the root's candidates in order, the libraries of
// libraryfolders.vdf in its new and old forms, app manifests old and new, the games a
// compatibility tool runs, and the users' folders.

#include "launchers/steam/SteamFolders.h"
#include "tests/cursors/ScratchFolder.h"
#include "tests/launchers/steam/SteamFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pictavo::steam {
namespace {

using cursortest::ScratchFolder;
using steamfiles::WriteText;

// Each step adds a candidate of higher rank: an empty home yields "", the Flatpak folder wins
// while it is alone, ~/.local/share/Steam outranks it, and ~/.steam/root outranks both.
TEST(SteamFolders, RootIsTheFirstCandidateThatExists) {
    ScratchFolder home;
    EXPECT_EQ(FindSteamRoot(home.Path()), "");
    const std::string flatpak = home.Path() + "/.var/app/com.valvesoftware.Steam/data/Steam";
    WriteText(flatpak + "/steam.sh", "");
    EXPECT_EQ(FindSteamRoot(home.Path()), flatpak);
    const std::string local = home.Path() + "/.local/share/Steam";
    WriteText(local + "/steam.sh", "");
    EXPECT_EQ(FindSteamRoot(home.Path()), local);
    ::mkdir((home.Path() + "/.steam").c_str(), 0755);
    // The link points at the .local folder, yet the expected result is the link's own path, so the
    // root is returned as found, not resolved.
    ASSERT_EQ(::symlink(local.c_str(), (home.Path() + "/.steam/root").c_str()), 0);
    EXPECT_EQ(FindSteamRoot(home.Path()), home.Path() + "/.steam/root");
}

TEST(SteamFolders, LibrariesInTheNewAndOldFormEachOnce) {
    ScratchFolder scratch;
    const std::string root = scratch.Path() + "/Steam";
    const std::string games = scratch.Path() + "/games";
    ::mkdir(games.c_str(), 0755);
    std::vector<std::string> problems;
    // New form: entry 0 repeats the root and entry 2 names a folder never made; the result lists
    // the root once and drops the missing folder.
    WriteText(root + "/steamapps/libraryfolders.vdf",
              "\"libraryfolders\" { \"0\" { \"path\" \"" + root + "\" } \"1\" { \"path\" \"" +
                  games + "\" } \"2\" { \"path\" \"" + scratch.Path() + "/gone\" } }");
    EXPECT_EQ(SteamLibraries(root, problems), (std::vector<std::string>{root, games}));
    // Old form: numbered keys hold the paths directly and the other keys are not libraries; the
    // root, never listed here, still comes first.
    WriteText(root + "/steamapps/libraryfolders.vdf",
              "\"LibraryFolders\" { \"TimeNextStatsReport\" \"1\" \"ContentStatsID\" \"-5\" "
              "\"1\" \"" +
                  games + "\" }");
    EXPECT_EQ(SteamLibraries(root, problems), (std::vector<std::string>{root, games}));
    // problems is shared by both calls, so neither well-formed file produced a problem.
    EXPECT_TRUE(problems.empty());
    // A truncated file still yields the root alone and adds exactly one problem.
    WriteText(root + "/steamapps/libraryfolders.vdf", "\"libraryfolders\" { \"0\" {");
    EXPECT_EQ(SteamLibraries(root, problems), std::vector<std::string>{root});
    EXPECT_EQ(problems.size(), 1u);
}

// Games come back in numeric app-id order (70, 80, 90, 620), not in the file names' text order,
// which would put 620 first; other.acf does not match appmanifest_*.acf and adds no game.
TEST(SteamFolders, ManifestsNewOldAndDamaged) {
    ScratchFolder library;
    const std::string apps = library.Path() + "/steamapps/";
    WriteText(
        apps + "appmanifest_620.acf",
        "\"AppState\" { \"appid\" \"620\" \"name\" \"Portal 2\" \"installdir\" \"Portal 2\" }");
    // Old manifest form: the id key is spelled appID and the name sits inside UserConfig.
    WriteText(apps + "appmanifest_70.acf",
              "\"AppState\" { \"appID\" \"70\" \"installdir\" \"Half-Life\" "
              "\"UserConfig\" { \"name\" \"Half-Life\" } }");
    // A manifest cut short still yields a game, marked by its Damage text.
    WriteText(apps + "appmanifest_80.acf", "\"AppState\" { \"appid\" \"80\" ");
    WriteText(apps + "appmanifest_90.acf",
              "\"AppState\" { \"appid\" \"90\" \"installdir\" \"../../etc\" }");
    WriteText(apps + "other.acf", "not a manifest");
    const std::vector<TInstalledGame> games = LibraryGames(library.Path());
    ASSERT_EQ(games.size(), 4u);
    EXPECT_EQ(games[0].AppId, 70u);
    EXPECT_EQ(games[0].Name, "Half-Life");
    EXPECT_EQ(games[0].InstallFolder, library.Path() + "/steamapps/common/Half-Life");
    EXPECT_TRUE(games[0].Damage.empty());
    EXPECT_EQ(games[1].AppId, 80u);
    EXPECT_FALSE(games[1].Damage.empty());
    EXPECT_EQ(games[2].AppId, 90u);
    EXPECT_FALSE(games[2].Damage.empty()); // an install folder outside the library
    EXPECT_EQ(games[3].Name, "Portal 2");
}

TEST(SteamFolders, CompatToolMappingNamesTheGamesRunWithATool) {
    ScratchFolder root;
    std::vector<std::string> problems;
    WriteText(root.Path() + "/config/config.vdf",
              "\"InstallConfigStore\" { \"Software\" { \"Valve\" { \"Steam\" { "
              "\"CompatToolMapping\" { \"0\" { \"name\" \"proton_9\" } "
              "\"440\" { \"name\" \"proton_experimental\" } \"570\" { \"name\" \"\" } } } } } }");
    // The entry under 0 and the one with an empty tool name are not counted, which leaves 440.
    EXPECT_EQ(CompatToolApps(root.Path(), problems), std::set<uint32_t>{440});
    EXPECT_TRUE(problems.empty());
}

TEST(SteamFolders, UserFoldersLeaveOutZeroAndAc) {
    ScratchFolder root;
    for (const char* user : {"0", "ac", "123", "456"})
        WriteText(root.Path() + "/userdata/" + user + "/config/localconfig.vdf", "");
    // Folders 0 and ac are left out and the rest come in ascending order; a given user id narrows
    // the list to that one user.
    EXPECT_EQ(
        UserFolders(root.Path(), ""),
        (std::vector<std::string>{root.Path() + "/userdata/123", root.Path() + "/userdata/456"}));
    EXPECT_EQ(UserFolders(root.Path(), "456"),
              std::vector<std::string>{root.Path() + "/userdata/456"});
}

TEST(SteamFolders, AppIdsAreDecimalAndFitUnsigned32Bits) {
    // 0 is the rejection value: one past 4294967295, a sign, a trailing letter and an empty string
    // all give 0.
    EXPECT_EQ(ParseAppId("440"), 440u);
    EXPECT_EQ(ParseAppId("4294967295"), 4294967295u);
    EXPECT_EQ(ParseAppId("4294967296"), 0u);
    EXPECT_EQ(ParseAppId("-1"), 0u);
    EXPECT_EQ(ParseAppId("12a"), 0u);
    EXPECT_EQ(ParseAppId(""), 0u);
}

} // namespace
} // namespace pictavo::steam
