// Launchers for a crafted Wine prefix: each rule of the icon choice, the entries written
// for shortcuts of both layouts, a rerun that gives identical files and removes what has
// gone, the removal, and the command line.

#include "launchers/Launchers.h"
#include "icons/MultiIcon.h"
#include "launchers/DesktopEntry.h"
#include "launchers/IconChoice.h"
#include "launchers/WinePrefix.h"
#include "library/PrivateTempFolder.h"
#include "tests/CliRunner.h"
#include "tests/launchers/CraftedPrefix.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <map>

namespace pictavo {
namespace {

using crafted::ItemLayout;
using crafted::LinkRecipe;

// Every file below a folder with its bytes.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
    // A missing folder gives an empty map, which the dry-run test counts on. Keys are full paths,
    // so merging the maps of subfolders never loses a file.
    std::map<std::string, std::string> files;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return files;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        // lstat is used, so a link to a folder is not entered but read through as a file.
        struct stat info {};
        ::lstat(path.c_str(), &info);
        // mimeinfo.cache is skipped: it is written by update-desktop-database when that tool is
        // installed, and comparisons must not depend on it.
        if (S_ISDIR(info.st_mode))
            files.merge(FilesBelow(path));
        else if (name != "mimeinfo.cache") // update-desktop-database's, where it is installed
            files[path] = crafted::ReadBytes(path);
    }
    ::closedir(dir);
    return files;
}

class LaunchersTest : public testing::Test {
protected:
    // Programs are copies of PE fixtures laid out to meet each rule of the icon choice. game.exe
    // and 我的游戏.exe carry icons, while plain.exe and the two tool.exe copies yield none of their
    // own.
    void SetUp() override {
        crafted::MakePrefix(Prefix());
        Program("Game/game.exe", "icons32.dll");
        Program("Plain/plain.exe", "noicons32.dll");
        // PLAIN.ico differs from plain.exe in case only, so the "beside" rule must match the base
        // name regardless of case.
        Program("Plain/PLAIN.ico", "app.ico");
        Program("Plain/other.ico", "one.ico");
        Program("Only/tool.exe", "noicons32.dll");
        Program("Only/logo.ico", "app.ico");
        Program("Two/tool.exe", "noicons32.dll");
        Program("Two/a.ico", "app.ico");
        // Two .ico files sit beside Two/tool.exe, which leaves the folder rule without a single
        // choice.
        Program("Two/b.ico", "one.ico");
        Program("Batch/run.ico", "app.ico");
        Program("游戏公司/我的游戏.exe", "icons32.dll");
        // A batch file, which has no icon of its own, so only the .ico beside it can serve.
        crafted::WriteBytes(ProgramFiles() + "/Batch/run.bat", "@echo off\r\n");
    }
    std::string Prefix() const { return work.Path() + "prefix"; }
    std::string Data() const { return work.Path() + "data"; }
    std::string ProgramFiles() const { return Prefix() + "/drive_c/Program Files"; }
    // Copies a fixture's bytes to a path below Program Files; WriteBytes creates the folders on
    // the way.
    void Program(const std::string& path, const std::string& fixture) {
        crafted::WriteBytes(ProgramFiles() + "/" + path,
                            crafted::ReadBytes(crafted::PeFixture(fixture)));
    }
    void Shortcut(const std::string& folder, const std::string& name, const LinkRecipe& recipe) {
        crafted::WriteBytes(folder + "/" + name, crafted::MakeLink(recipe));
    }
    TPrivateTempFolder work;
};

// Expected reads "<How> <source relative to Program Files> <Index, or # and the resource id>".
struct IconCase {
    const char* Name;
    std::string IconLocation;
    int IconIndex;
    std::string Target;   // below Program Files
    std::string Expected; // "how source index-or-id"
};

// The rules are tried in order: the icon location by index, by resource id or as an .ico file;
// then the target's first icon; then an .ico with the target's base name; then the only .ico in
// the folder; then none. A location that is missing, or whose index is past the icons it holds,
// falls through to the target.
TEST_F(LaunchersTest, EachRuleOfTheIconChoice) {
    const std::vector<IconCase> cases = {
        {"LocationByIndex", "%ProgramFiles%\\game\\GAME.EXE", 1, "Game/game.exe",
         "icon-location Game/game.exe 1"},
        {"LocationById", "C:\\Program Files\\Game\\game.exe", -101, "Game/game.exe",
         "icon-location Game/game.exe #101"},
        {"LocationIco", "C:\\Program Files\\Plain\\other.ico", 0, "Plain/plain.exe",
         "icon-location Plain/other.ico 0"},
        {"LocationMissingThenTarget", "C:\\nowhere.ico", 0, "Game/game.exe",
         "target Game/game.exe 0"},
        {"LocationIndexTooLargeThenTarget", "C:\\Program Files\\Game\\game.exe", 7, "Game/game.exe",
         "target Game/game.exe 0"},
        {"TargetsFirstIcon", "", 0, "游戏公司/我的游戏.exe", "target 游戏公司/我的游戏.exe 0"},
        {"IcoOfTheBaseNameBeside", "", 0, "Plain/plain.exe", "beside Plain/PLAIN.ico 0"},
        {"BatchHasNoIconsOfItsOwn", "", 0, "Batch/run.bat", "beside Batch/run.ico 0"},
        {"OnlyIcoInTheFolder", "", 0, "Only/tool.exe", "folder Only/logo.ico 0"},
        {"TwoIcosAreNoChoice", "", 0, "Two/tool.exe", "none  0"},
    };
    const TWinePrefix prefix(Prefix());
    const std::string programs = Prefix() + "/dosdevices/c:/Program Files/";
    for (const IconCase& c : cases) {
        TIconRequest request;
        request.IconLocation = c.IconLocation;
        request.IconIndex = c.IconIndex;
        // The target is given as a Unix path through the prefix; an unresolvable path becomes "".
        request.Target = prefix.UnixPath("C:\\Program Files\\" + c.Target).value_or("");
        TMultiIcon icon;
        const TIconChoice choice = ChooseShortcutIcon(prefix, request, icon);
        std::string source = choice.Source;
        // Sources come through dosdevices/c:, so stripping that start leaves the path relative to
        // Program Files that Expected uses.
        if (source.rfind(programs, 0) == 0)
            source.erase(0, programs.size());
        // For "none" the source is empty, hence the two spaces in that expected string.
        EXPECT_EQ(choice.How + " " + source + " " +
                      (choice.Id.empty() ? std::to_string(choice.Index) : "#" + choice.Id),
                  c.Expected)
            << c.Name;
        // The icon is filled exactly when a source was chosen.
        EXPECT_EQ(icon.IconCount() > 0, choice.How != "none") << c.Name;
    }
}

TEST_F(LaunchersTest, EntriesForShortcutsOfBothLayoutsAndAnIdenticalRerun) {
    const std::string menu = crafted::StartMenu(Prefix());
    LinkRecipe game;
    game.Target = "C:\\Program Files\\Game\\game.exe";
    // The arguments are split as Windows would split them and quoted again for Exec, so "a b"
    // stays one argument and 100% becomes "100%%".
    game.Arguments = "-windowed \"a b\" 100%";
    game.WorkingDir = "C:\\Program Files\\Game";
    game.Description = "Plays the game";
    game.IconLocation = "%ProgramFiles%\\Game\\game.exe";
    game.IconIndex = -101;
    Shortcut(menu + "/Games", "My Game.lnk", game);
    LinkRecipe chinese;
    chinese.Target = "C:\\Program Files\\游戏公司\\我的游戏.exe";
    // This link stores its target in the Wine item layout; the others use the default layout.
    chinese.Layout = ItemLayout::Wine;
    Shortcut(menu, "我的游戏.lnk", chinese);
    LinkRecipe gone;
    gone.Target = "C:\\Program Files\\Gone\\gone.exe";
    Shortcut(menu, "Gone.lnk", gone);
    // Half of a valid link is kept, which the run must report as damaged rather than read.
    std::vector<uint8_t> broken = crafted::MakeLink(game);
    broken.resize(broken.size() / 2);
    crafted::WriteBytes(menu + "/Broken.lnk", broken);
    // An Internet shortcut on the Public desktop: its URL becomes an xdg-open launcher, and its
    // icon comes from IconFile.
    crafted::WriteBytes(Prefix() + "/drive_c/users/Public/Desktop/Site.url",
                        "[InternetShortcut]\r\nURL=https://example.org/?a=1&b=$x\r\n"
                        "IconFile=C:\\Program Files\\Plain\\other.ico\r\nIconIndex=0\r\n");

    TLaunchersOptions options;
    options.Prefix = Prefix();
    options.DataHome = Data();
    const TLaunchersResult result = RunLaunchers(options);
    // The run goes on past the damaged and the missing-target shortcuts, but it ends with exit
    // code 1.
    EXPECT_EQ(result.ExitCode(), 1);
    std::map<std::string, const TLauncherRecord*> byName;
    for (const TLauncherRecord& record : result.Records)
        byName[record.Name] = &record;
    // Five records, each named after its shortcut file without the extension, come from both the
    // Start Menu and the Public desktop.
    ASSERT_EQ(byName.size(), 5u);
    EXPECT_EQ(byName["Broken"]->Status, "damaged");
    EXPECT_EQ(byName["Gone"]->Status, "missing-target");
    EXPECT_TRUE(byName["Gone"]->Desktop.empty());
    EXPECT_EQ(byName["Site"]->Status, "ok");
    EXPECT_EQ(byName["我的游戏"]->Status, "ok");
    EXPECT_EQ(byName["我的游戏"]->Icon.How, "target");
    const TLauncherRecord& my = *byName["My Game"];
    EXPECT_EQ(my.Status, "ok");
    EXPECT_EQ(my.Icon.Id, "101");
    // Nine sizes, from 16 up to 256, are written for the icon of game.exe.
    EXPECT_EQ(my.Sizes, (std::vector<int>{16, 22, 24, 32, 48, 64, 96, 128, 256}));

    const TDesktopEntry entry = ParseDesktopEntry(crafted::ReadBytes(my.Desktop));
    // Paths in the entry go through dosdevices/c: of the prefix the run used.
    const std::string c = result.Prefix + "/dosdevices/c:";
    EXPECT_EQ(entry.Get("Name"), "My Game");
    EXPECT_EQ(entry.Get("Comment"), "Plays the game");
    EXPECT_EQ(entry.Get("Exec"), "env " + ExecArgument("WINEPREFIX=" + result.Prefix) +
                                     " wine \"C:\\\\Program Files\\\\Game\\\\game.exe\" "
                                     "-windowed \"a b\" \"100%%\"");
    EXPECT_EQ(entry.Get("Path"), c + "/Program Files/Game");
    // StartupWMClass is the file name of the target.
    EXPECT_EQ(entry.Get("StartupWMClass"), "game.exe");
    EXPECT_EQ(entry.Get("X-Pictavo-Shortcut"), menu + "/Games/My Game.lnk");
    const std::string icon = entry.Get("Icon");
    // The icon name is built by StableName from the kind wine and the shortcut name, so it starts
    // with wine-my-game-.
    EXPECT_EQ(icon.rfind("wine-my-game-", 0), 0u) << icon;
    // Bytes 1 to 3 of a PNG file spell "PNG".
    EXPECT_EQ(
        crafted::ReadBytes(Data() + "/icons/hicolor/256x256/apps/" + icon + ".png").substr(1, 3),
        "PNG");
    const TDesktopEntry site = ParseDesktopEntry(crafted::ReadBytes(byName["Site"]->Desktop));
    EXPECT_EQ(site.Get("Exec"), "xdg-open \"https://example.org/?a=1&b=\\$x\"");
    const TDesktopEntry wine = ParseDesktopEntry(crafted::ReadBytes(byName["我的游戏"]->Desktop));
    EXPECT_EQ(wine.Get("StartupWMClass"), "我的游戏.exe");
    // Two shortcuts never share an icon name.
    EXPECT_NE(wine.Get("Icon"), icon);

    // A rerun gives the same files, byte for byte; a shortcut that goes takes its launcher.
    const std::map<std::string, std::string> before = FilesBelow(Data());
    RunLaunchers(options);
    // A rerun with unchanged shortcuts gives the same files, byte for byte.
    EXPECT_EQ(FilesBelow(Data()), before);
    ASSERT_EQ(::unlink((menu + "/Games/My Game.lnk").c_str()), 0);
    const TLaunchersResult after = RunLaunchers(options);
    // 10 = My Game's entry plus its icon in the nine sizes listed above.
    EXPECT_EQ(after.Removed.size(), 10u); // the entry and nine sizes of its icon
    const std::map<std::string, std::string> left = FilesBelow(Data());
    EXPECT_EQ(left.count(my.Desktop), 0u);
    EXPECT_EQ(left.size(), before.size() - 10);

    // The removal takes all that was written and leaves a file of the user's.
    const std::string mine = Data() + "/applications/" + result.Folder + "/mine.desktop";
    crafted::WriteBytes(mine, "[Desktop Entry]\n");
    options.Remove = true;
    const TLaunchersResult removed = RunLaunchers(options);
    EXPECT_EQ(FilesBelow(Data()),
              (std::map<std::string, std::string>{{mine, "[Desktop Entry]\n"}}));
    // Every file in left is removed, but the list of written files, though removed too, is not
    // reported.
    EXPECT_EQ(removed.Removed.size(), left.size() - 1); // all but the list itself
}

TEST_F(LaunchersTest, CancelAndSelectionKeepOrDropLaunchers) {
    const std::string menu = crafted::StartMenu(Prefix());
    LinkRecipe recipe;
    recipe.Target = "C:\\Program Files\\Game\\game.exe";
    for (const char* name : {"A.lnk", "B.lnk", "C.lnk"})
        Shortcut(menu, name, recipe);
    TLaunchersOptions options;
    options.Prefix = Prefix();
    options.DataHome = Data();
    // Three shortcuts with the same target make three entries.
    const TLaunchersResult all = RunLaunchers(options);
    ASSERT_EQ(all.EntryCount(), 3u);

    // Cancelled after the first: the others keep their launchers.
    size_t asked = 0;
    // The callback answers true from its second call on, so only one shortcut is handled. A
    // cancelled run removes nothing, and the other shortcuts keep the launchers of the earlier
    // run.
    options.Cancelled = [&asked]() { return ++asked > 1; };
    const TLaunchersResult cancelled = RunLaunchers(options);
    EXPECT_TRUE(cancelled.Cancelled);
    EXPECT_EQ(cancelled.Records.size(), 1u);
    EXPECT_TRUE(cancelled.Removed.empty());

    // Only B checked: A's and C's launchers go.
    options.Cancelled = nullptr;
    // Only holds shortcut paths; launchers of unchecked shortcuts are removed.
    options.Only = std::set<std::string>{menu + "/B.lnk"};
    std::vector<size_t> progress;
    options.Progress = [&progress](size_t done, size_t total) {
        // done * 10 + total packs each call into one number: 13, 23 and 33 mean 1, 2 and 3 of 3.
        // The total counts every shortcut found, not only the checked one.
        progress.push_back(done * 10 + total);
    };
    const TLaunchersResult only = RunLaunchers(options);
    EXPECT_EQ(only.EntryCount(), 1u);
    EXPECT_EQ(progress, (std::vector<size_t>{13, 23, 33}));
    // Records come in the order A, B, C, so Records[1] is B's entry and is still there. A's
    // removed entry reads back as empty.
    EXPECT_FALSE(crafted::ReadBytes(all.Records[1].Desktop).empty());
    EXPECT_TRUE(crafted::ReadBytes(all.Records[0].Desktop).empty());
}

// Backslashes are literal unless they stand before a quote. 2n backslashes before a quote give n
// and the quote still opens or closes, "" inside quotes gives one quote, and a bare "" gives an
// empty argument.
TEST(SplitCommandLine, AsWindowsProgramsSplitTheirs) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"", {}},
        {"  -a   b ", {"-a", "b"}},
        {"\"a b\" c", {"a b", "c"}},
        {"a\\\\b \\\"q\\\"", {"a\\\\b", "\"q\""}},
        {"\"x\\\\\" y", {"x\\", "y"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"\"", {""}},
    };
    for (const auto& [line, arguments] : cases)
        EXPECT_EQ(SplitCommandLine(line), arguments) << line;
}

// The dry run exits 0, prints a "write <path>" line for each file it would make below a folder
// named pictavo-wine-prefix-..., and leaves the data folder empty.
TEST_F(LaunchersTest, CommandLineExitCodesJsonAndDryRun) {
    LinkRecipe recipe;
    recipe.Target = "C:\\Program Files\\Game\\game.exe";
    Shortcut(crafted::StartMenu(Prefix()), "Game.lnk", recipe);
    const testsupport::CliRun dry =
        testsupport::RunProgram("pictavo-cli", {"launchers", Prefix(), "-o", Data(), "--dry-run"});
    EXPECT_EQ(dry.Status, 0) << dry.Err;
    EXPECT_NE(dry.Out.find("write " + Data() + "/applications/pictavo-wine-prefix-"),
              std::string::npos)
        << dry.Out;
    EXPECT_TRUE(FilesBelow(Data()).empty());

    const testsupport::CliRun run = testsupport::RunProgram(
        "pictavo-cli", {"launchers", Prefix(), "-o", Data(), "--json", "--wine", "/opt/my wine"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::string> lines = testsupport::Lines(run.Out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"status\":\"ok\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"icon\":{\"source\":"), std::string::npos) << lines[0];
    // 11 is the length of "desktop":" up to the opening quote of the value.
    const size_t desktop = lines[0].find("\"desktop\":\"") + 11;
    const std::string entry =
        crafted::ReadBytes(lines[0].substr(desktop, lines[0].find('"', desktop) - desktop));
    EXPECT_NE(entry.find(" \"/opt/my wine\" "), std::string::npos) << entry;

    // An unreadable shortcut in the Start Menu makes the exit status 1.
    crafted::WriteBytes(crafted::StartMenu(Prefix()) + "/Bad.lnk", "L\0\0\0");
    EXPECT_EQ(testsupport::RunProgram("pictavo-cli", {"launchers", Prefix(), "-o", Data()}).Status,
              1);
    // A folder that is not a Wine prefix also gives exit status 1.
    EXPECT_EQ(
        testsupport::RunProgram("pictavo-cli", {"launchers", work.Path(), "-o", Data()}).Status, 1);
    // Usage errors (an unknown option, two prefixes, or -o without a value) give exit status 2.
    EXPECT_EQ(testsupport::RunProgram("pictavo-cli", {"launchers", "--bogus"}).Status, 2);
    EXPECT_EQ(testsupport::RunProgram("pictavo-cli", {"launchers", "a", "b"}).Status, 2);
    EXPECT_EQ(testsupport::RunProgram("pictavo-cli", {"launchers", "-o"}).Status, 2);
    const testsupport::CliRun help =
        testsupport::RunProgram("pictavo-cli", {"launchers", "--help"});
    // --help exits 0, and its text describes the exit statuses.
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("Exit status"), std::string::npos);
}

} // namespace
} // namespace pictavo
