// The icon each game and shortcut gets: the order of the sources, the programs left out,
// the closeness of names, and the rule that tells a game run as a Windows program.

#include "launchers/steam/GamePrograms.h"
#include "launchers/steam/Shortcuts.h"
#include "launchers/steam/SteamIconChoice.h"
#include "platform/Paths.h"
#include "tests/cursors/ScratchFolder.h"
#include "tests/launchers/steam/SteamFiles.h"
#include "util/Stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace pictavo::steam {
namespace {

using cursortest::ScratchFolder;

// The fixture is read once into a function-local static and shared by every case. It is the base
// that ProgramWithIcon adds icons to, and the default bytes of a file.
const std::vector<uint8_t>& NoIconsModule() {
    static const std::vector<uint8_t> bytes =
        ReadFileBytes(std::string(PICTAVO_FIXTURES) + "/pe/noicons32.dll");
    return bytes;
}

// A file of the game folder: a program with an icon of `size` pixels (0: none), or
// raw bytes.
struct GameFile {
    std::string Path;
    int IconSize = 0;
    // Used only when IconSize is 0; if it is empty too, the file gets the icon-less module, which
    // is still a program.
    std::vector<uint8_t> Bytes = {};
};

struct SourceCase {
    const char* Name;
    std::vector<uint8_t> Cache; // empty: no cached icon
    std::vector<GameFile> Files;
    // Besides "none", the text is the How text, a space, then "cache" or the chosen file's path
    // relative to the game folder.
    const char* Expected; // "how file", or "none"
};

void PrintTo(const SourceCase& c, std::ostream* os) {
    *os << c.Name;
}

class GameIconSource : public testing::TestWithParam<SourceCase> {};

TEST_P(GameIconSource, FirstSourceThatWorks) {
    const SourceCase& c = GetParam();
    ScratchFolder scratch;
    const std::string game = scratch.Path() + "/common/MyGame";
    ::mkdir((scratch.Path() + "/common").c_str(), 0755);
    ::mkdir(game.c_str(), 0755);
    // Stays empty when the case has no cache bytes, and ChooseGameIcon is then given an empty
    // path.
    std::string cache;
    if (!c.Cache.empty()) {
        cache = scratch.Path() + "/games/0a1b2c.ico";
        steamfiles::WriteFile(cache, c.Cache);
    }
    for (const GameFile& file : c.Files)
        steamfiles::WriteFile(game + "/" + file.Path,
                              file.IconSize > 0
                                  ? steamfiles::ProgramWithIcon(NoIconsModule(), file.IconSize)
                                  : (file.Bytes.empty() ? NoIconsModule() : file.Bytes));
    // The survey is passed as a callback that counts its calls. It stores the result in `folder`,
    // which outlives the call because the callback returns it by reference.
    int surveys = 0;
    TGameFolder folder;
    const TIconChoice choice = ChooseGameIcon(
        cache,
        [&]() -> const TGameFolder& {
            ++surveys;
            folder = SurveyGameFolder(game);
            return folder;
        },
        "My Game", "MyGame");
    // A case with no icon must still give a non-empty Reason.
    if (std::string(c.Expected) == "none") {
        EXPECT_EQ(choice.Chosen, nullptr);
        EXPECT_FALSE(choice.Reason.empty());
        return;
    }
    ASSERT_NE(choice.Chosen, nullptr) << choice.Reason;
    // A file equal to the cache path is shown as "cache"; otherwise the game folder and its slash
    // are cut off to leave the relative path.
    const std::string file =
        choice.Chosen->File == cache ? "cache" : choice.Chosen->File.substr(game.size() + 1);
    EXPECT_EQ(std::string(IconHowText(choice.Chosen->How)) + " " + file, c.Expected);
    EXPECT_NE(choice.Chosen->Icon, nullptr);
    if (c.Name == std::string("GoodCacheWins")) {
        EXPECT_EQ(surveys, 0); // a good cached icon needs no look at the programs
    }
}

// The rows fix the order of sources. A good cached icon wins without a survey. A missing or
// damaged cache falls to programs ranked by name, where an exact name beats a longer one. A
// 32-pixel cached bitmap loses to a 256-pixel program icon but stays against a 16-pixel one.
// Helpers are left out before the largest icon is taken. A named program with no icon falls
// through to the largest. Helpers plus a text file give "none".
INSTANTIATE_TEST_SUITE_P(
    Table, GameIconSource,
    testing::Values(
        SourceCase{"GoodCacheWins",
                   steamfiles::PngIcon({256}),
                   {{"MyGame.exe", 256}},
                   "steam-cache cache"},
        SourceCase{"MissingCacheTakesTheProgramByName",
                   {},
                   {{"OtherTool.exe", 256}, {"Game/Binaries/Win64/MyGame-Win64-Shipping.exe", 48}},
                   "program-name Game/Binaries/Win64/MyGame-Win64-Shipping.exe"},
        SourceCase{"ExactNameBeatsAPartOfIt",
                   {},
                   {{"MyGameLauncher.exe", 256}, {"bin/my_game.exe", 48}},
                   "program-name bin/my_game.exe"},
        SourceCase{"PoorCacheGivesWayToABetterProgram",
                   steamfiles::BitmapIcon(32, 4),
                   {{"mygame.exe", 256}},
                   "program-name mygame.exe"},
        SourceCase{"PoorCacheStaysWithoutABetterProgram",
                   steamfiles::BitmapIcon(32, 4),
                   {{"mygame.exe", 16}},
                   "steam-cache cache"},
        SourceCase{"DamagedCacheGivesWay",
                   {'M', 'Z', 0, 1, 2, 3},
                   {{"MyGame.exe", 32}},
                   "program-name MyGame.exe"},
        SourceCase{"HelpersLeftOutThenTheLargestIcon",
                   {},
                   {{"unins000.exe", 256},
                    {"UnityCrashHandler64.exe", 256},
                    {"_CommonRedist/vcredist_x64.exe", 256},
                    {"setup.exe", 256},
                    {"tool.exe", 32},
                    {"data/viewer.exe", 128}},
                   "program-largest-icon data/viewer.exe"},
        SourceCase{"NamedProgramWithoutIconFallsToTheLargest",
                   {},
                   {{"MyGame.exe", 0}, {"other.exe", 64}},
                   "program-largest-icon other.exe"},
        SourceCase{
            "NothingAtAll", {}, {{"unins000.exe", 256}, {"readme.txt", 0, {'h', 'i'}}}, "none"}),
    [](const auto& p) { return std::string(p.param.Name); });

struct HelperCase {
    const char* Path;
    bool Helper;
};

// Helper words count anywhere in the path, folders included: _CommonRedist, redist and
// EasyAntiCheat mark every program below them. Ordinary game names and engine shipping builds are
// not helpers.
TEST(GamePrograms, HelpersAreToldFromGames) {
    const HelperCase cases[] = {
        {"unins000.exe", true},
        {"Uninstall.exe", true},
        {"UnityCrashHandler64.exe", true},
        {"crashpad_handler.exe", true},
        {"Setup.exe", true},
        {"GameInstaller.exe", true},
        {"_CommonRedist/DirectX/Jun2010/DXSETUP.exe", true},
        {"redist/vc_redist.x64.exe", true},
        {"EasyAntiCheat/EasyAntiCheat_EOS_Setup.exe", true},
        {"Game.exe", false},
        {"Binaries/Win64/Game-Win64-Shipping.exe", false},
        {"hl2.exe", false},
    };
    for (const HelperCase& c : cases)
        EXPECT_EQ(IsHelperProgram(c.Path), c.Helper) << c.Path;
    // A word of the game's own name is no sign of a helper.
    EXPECT_FALSE(IsHelperProgram("CrashBandicoot.exe", "Crash Bandicoot", "Crash"));
}

// From the rows: a whole-name match scores 3, ignoring case, spaces and underscores. Name plus a
// suffix, or a match on the second name, scores 2; witcher3 scores 2 against "The Witcher 3". One
// word of the name scores 1. Abbreviations such as hl2 or a score 0.
TEST(GamePrograms, NameCloseness) {
    EXPECT_EQ(NameCloseness("/g/Hollow_Knight.exe", "Hollow Knight", "Hollow Knight"), 3);
    EXPECT_EQ(NameCloseness("/g/hl2.exe", "Half-Life 2", "Half-Life 2"), 0);
    EXPECT_EQ(NameCloseness("/g/Stray-Win64-Shipping.exe", "Stray", "Stray"), 2);
    EXPECT_EQ(NameCloseness("/g/witcher3.exe", "The Witcher 3: Wild Hunt", "The Witcher 3"), 2);
    EXPECT_EQ(NameCloseness("/g/DarkSoulsIII.exe", "DARK SOULS III", "DARK SOULS III"), 3);
    EXPECT_EQ(NameCloseness("/g/souls_launcher.exe", "Dark Souls", "DS"), 1);
    EXPECT_EQ(NameCloseness("/g/a.exe", "Alan Wake", "AlanWake"), 0);
}

struct WindowsCase {
    const char* Name;
    bool CompatTool;
    const char* OsList;
    bool WindowsProgram;
    bool LinuxProgram;
    bool Expected;
};

// From the table, a compatibility tool makes it a Windows game. A known OS list without linux also
// does. Otherwise, whether linux is listed or the list is empty, it is one only when Windows
// programs exist and no Linux program does.
TEST(GamePrograms, WindowsGameRule) {
    const WindowsCase cases[] = {
        {"CompatToolMapped", true, "windows,linux", true, true, true},
        {"OsListWithoutLinux", false, "windows", false, false, true},
        {"NativeWithBothPrograms", false, "windows,linux", true, true, false},
        {"LinuxListedButOnlyWindowsPrograms", false, "windows,linux", true, false, true},
        {"UnknownOsListWindowsPrograms", false, "", true, false, true},
        {"UnknownOsListLinuxProgram", false, "", false, true, false},
        {"UnknownOsListNothing", false, "", false, false, false},
        {"NativeLinuxOnly", false, "linux", false, true, false},
    };
    for (const WindowsCase& c : cases) {
        TGameFolder folder;
        if (c.WindowsProgram)
            folder.WindowsPrograms.push_back({"/g/game.exe", "game.exe", 0, 10});
        folder.HasLinuxProgram = c.LinuxProgram;
        EXPECT_EQ(
            IsWindowsGame(c.CompatTool, c.OsList, [&]() -> const TGameFolder& { return folder; }),
            c.Expected)
            << c.Name;
    }
}

// Game.EXE is found despite its upper-case extension. Depth 3 counts the folders above it: Game,
// Binaries, Win64.
TEST(GamePrograms, SurveyFindsProgramsBelowAndTellsLinuxPrograms) {
    ScratchFolder scratch;
    const std::string game = scratch.Path();
    steamfiles::WriteFile(game + "/Game/Binaries/Win64/Game.EXE", {'M', 'Z'});
    steamfiles::WriteFile(game + "/libfoo.so", {0x7F, 'E', 'L', 'F', 2});
    TGameFolder folder = SurveyGameFolder(game);
    ASSERT_EQ(folder.WindowsPrograms.size(), 1u);
    EXPECT_EQ(folder.WindowsPrograms[0].RelativePath, "Game/Binaries/Win64/Game.EXE");
    EXPECT_EQ(folder.WindowsPrograms[0].Depth, 3);
    EXPECT_FALSE(folder.HasLinuxProgram); // a library that is not executable
    steamfiles::WriteFile(game + "/bin/game.x86_64", {0x7F, 'E', 'L', 'F', 2});
    ::chmod((game + "/bin/game.x86_64").c_str(), 0755);
    steamfiles::WriteFile(game + "/run.sh", {'#', '!'});
    ::chmod((game + "/run.sh").c_str(), 0755);
    // An executable ELF file and an executable script are both added before this check, so either
    // may be what counts as the Linux program.
    EXPECT_TRUE(SurveyGameFolder(game).HasLinuxProgram);
}

// A bare path gets index 0. A quoted path may hold spaces and takes the number after the comma as
// its index. A negative number becomes an Id string without the sign. A comma not followed by a
// number stays part of the file name.
TEST(ShortcutIcon, IconLocationsAsWindowsWritesThem) {
    const TIconLocation plain = ParseIconLocation("/games/a.ico");
    EXPECT_EQ(plain.File, "/games/a.ico");
    EXPECT_EQ(plain.Index, 0);
    const TIconLocation indexed = ParseIconLocation("\"/games/my game/a.exe\",2");
    EXPECT_EQ(indexed.File, "/games/my game/a.exe");
    EXPECT_EQ(indexed.Index, 2);
    const TIconLocation byId = ParseIconLocation("/games/a.dll,-101");
    EXPECT_EQ(byId.File, "/games/a.dll");
    EXPECT_EQ(byId.Id, "101");
    EXPECT_EQ(ParseIconLocation("/games/a,b.ico").File, "/games/a,b.ico");
}

// Judged by the runner's file name: wine, wine64, proton and umu-run count, but a name that only
// starts with "wine" does not.
TEST(ShortcutIcon, WineRunners) {
    EXPECT_TRUE(IsWineRunner("/usr/bin/wine"));
    EXPECT_TRUE(IsWineRunner("/usr/bin/wine64"));
    EXPECT_TRUE(IsWineRunner("/home/u/.steam/steam/steamapps/common/Proton 8.0/proton"));
    EXPECT_TRUE(IsWineRunner("umu-run"));
    EXPECT_FALSE(IsWineRunner("/games/winemaker.exe"));
    EXPECT_FALSE(IsWineRunner("/usr/bin/retroarch"));
}

// Checks the sources in order: the Icon field, then the program in Exe, then, when Exe is a Wine
// runner, the program named in the launch options.
TEST(ShortcutIcon, IconFieldThenExeThenLaunchOptions) {
    ScratchFolder scratch;
    const std::string dir = scratch.Path();
    steamfiles::WriteFile(dir + "/named.ico", steamfiles::PngIcon({48}));
    steamfiles::WriteFile(dir + "/my game/game.exe",
                          steamfiles::ProgramWithIcon(NoIconsModule(), 64));
    // The file only needs the name wine under a bin folder; IsWineRunner goes by the name.
    steamfiles::WriteFile(dir + "/wine/bin/wine", {'#', '!'});

    TShortcut shortcut;
    shortcut.Icon = dir + "/named.ico";
    shortcut.Exe = "\"" + dir + "/my game/game.exe\"";
    TIconChoice choice = ChooseShortcutIcon(shortcut);
    ASSERT_NE(choice.Chosen, nullptr);
    EXPECT_EQ(choice.Chosen->How, TIconHow::IconField);

    // The icon file does not exist, so the quoted Exe path is used, with its quotes removed.
    shortcut.Icon = dir + "/gone.ico";
    choice = ChooseShortcutIcon(shortcut);
    ASSERT_NE(choice.Chosen, nullptr);
    EXPECT_EQ(choice.Chosen->How, TIconHow::ShortcutProgram);
    EXPECT_EQ(choice.Chosen->File, dir + "/my game/game.exe");

    shortcut.Exe = "\"" + dir + "/wine/bin/wine\"";
    // Prefixing Z: and turning '/' into '\\' writes the Unix path the way Wine names it. The
    // chooser must map it back to the same file under dir.
    std::string windowsPath = "Z:" + dir + "/my game/game.exe";
    for (char& c : windowsPath)
        if (c == '/')
            c = '\\';
    shortcut.LaunchOptions = "\"" + windowsPath + "\" -skipintro";
    choice = ChooseShortcutIcon(shortcut);
    ASSERT_NE(choice.Chosen, nullptr) << choice.Reason;
    EXPECT_EQ(choice.Chosen->How, TIconHow::LaunchOptions);
    EXPECT_EQ(choice.Chosen->File, dir + "/my game/game.exe");

    // With no program path in the launch options, there is no icon, and Reason names the launch
    // options.
    shortcut.LaunchOptions = "-skipintro";
    choice = ChooseShortcutIcon(shortcut);
    EXPECT_EQ(choice.Chosen, nullptr);
    EXPECT_NE(choice.Reason.find("launch options"), std::string::npos);
}

} // namespace
} // namespace pictavo::steam
