// The .lnk reader over crafted shortcuts (tests/launchers/CraftedLinks.h is their
// recipe): both item layouts, the link info, the string data in both forms, the
// extra-data blocks, and damaged files.

#include "launchers/ShellLink.h"
#include "tests/launchers/CraftedLinks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace pictavo {
namespace {

using crafted::ItemLayout;
using crafted::LinkRecipe;

// One row of the table: a recipe for the crafted bytes, the ItemPath the reader must produce, and
// the exact list TargetCandidates must return, in order. Name doubles as the test's name through
// the lambda at the end of the instantiation and through PrintTo.
struct LinkCase {
    const char* Name;
    LinkRecipe Recipe;
    std::string ItemPath;
    std::vector<std::string> Candidates;
};

// gtest calls this overload to print a parameter, so a failure shows the case name rather than a
// dump of the whole recipe.
void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.Name;
}

// Builds a recipe that sets only the target path and the item layout, leaving every other
// LinkRecipe field at its default; the layout defaults to Windows, so most rows name it only when
// they test another one.
LinkRecipe Target(const std::string& target, ItemLayout layout = ItemLayout::Windows) {
    LinkRecipe recipe;
    recipe.Target = target;
    recipe.Layout = layout;
    return recipe;
}

// The folder and file name both hold non-ASCII characters, so each layout must carry the long
// names and not just short ones. The rows expect these same bytes back unchanged.
const std::string Chinese = "C:\\Program Files\\游戏公司\\我的游戏.exe";

// Sets no Target, so the rows built from it expect an empty ItemPath and candidates that come from
// the link info alone. The LinkInfoAnsiOnly row passes an empty Unicode string.
LinkRecipe WithLinkInfo(const std::string& ansi, const std::string& unicode) {
    LinkRecipe recipe;
    recipe.LinkInfoAnsi = ansi;
    recipe.LinkInfoUnicode = unicode;
    return recipe;
}

// Item path plus an environment-form target. The matching row expects the item path first and the
// environment form second.
LinkRecipe WithEnvironment() {
    LinkRecipe recipe = Target("C:\\Program Files (x86)\\Game\\app.exe");
    recipe.EnvTarget = "%ProgramFiles%\\Game\\app.exe";
    return recipe;
}

// Same target as WithEnvironment, plus a folder block: special when `known` is false, known-folder
// form when true. Both rows expect the same two candidates as the environment block, so the reader
// must rebuild the %ProgramFiles% form from the folder block.
LinkRecipe WithFolder(bool known) {
    LinkRecipe recipe = Target("C:\\Program Files (x86)\\Game\\app.exe");
    recipe.SpecialFolder = 0x26;
    recipe.KnownFolder = known;
    recipe.FolderItem = 0;
    return recipe;
}

// With ComputerRoot false, the row expects an empty ItemPath and no candidates at all.
LinkRecipe OnNetwork() {
    LinkRecipe recipe = Target("C:\\share\\app.exe");
    recipe.ComputerRoot = false;
    return recipe;
}

class ShellLinkTable : public testing::TestWithParam<LinkCase> {};

TEST_P(ShellLinkTable, TargetFromEachLayout) {
    const std::vector<uint8_t> bytes = crafted::MakeLink(GetParam().Recipe);
    const TShellLink link = ReadShellLink(bytes);
    EXPECT_EQ(link.ItemPath, GetParam().ItemPath);
    // The whole vector is compared, so order and extra entries count. For example,
    // LinkInfoUnicodeBeatsAnsiQuestionMarks expects only the Unicode path, and the ANSI one with
    // '?' must be left out.
    EXPECT_EQ(TargetCandidates(link), GetParam().Candidates);
}

// The name generator returns each row's Name, so names must be unique and made only of characters
// gtest accepts in test names.
INSTANTIATE_TEST_SUITE_P(
    Table, ShellLinkTable,
    testing::Values(
        LinkCase{"WindowsExtensionBlock", Target(Chinese), Chinese, {Chinese}},
        LinkCase{
            "WineBlockWithoutSignature", Target(Chinese, ItemLayout::Wine), Chinese, {Chinese}},
        LinkCase{"NameRightAfterShortName",
                 Target(Chinese, ItemLayout::NameAfterShortName),
                 Chinese,
                 {Chinese}},
        LinkCase{
            "UnicodePrimaryName", Target(Chinese, ItemLayout::UnicodeName), Chinese, {Chinese}},
        LinkCase{"WineOddShortName",
                 Target("C:\\Ab\\x.exe", ItemLayout::Wine),
                 "C:\\Ab\\x.exe",
                 {"C:\\Ab\\x.exe"}},
        LinkCase{"OddShortNameThenName",
                 Target("C:\\Ab\\x.exe", ItemLayout::NameAfterShortName),
                 "C:\\Ab\\x.exe",
                 {"C:\\Ab\\x.exe"}},
        LinkCase{"DriveOnlyIsTheDrive", Target("D:\\"), "D:\\", {"D:\\"}},
        LinkCase{"LinkInfoUnicodeBeatsAnsiQuestionMarks",
                 WithLinkInfo("C:\\??\\app.exe", "C:\\游戏\\app.exe"),
                 "",
                 {"C:\\游戏\\app.exe"}},
        LinkCase{
            "LinkInfoAnsiOnly", WithLinkInfo("C:\\Games\\app.exe", ""), "", {"C:\\Games\\app.exe"}},
        LinkCase{"EnvironmentBlockAfterItems",
                 WithEnvironment(),
                 "C:\\Program Files (x86)\\Game\\app.exe",
                 {"C:\\Program Files (x86)\\Game\\app.exe", "%ProgramFiles%\\Game\\app.exe"}},
        LinkCase{"SpecialFolderBlock",
                 WithFolder(false),
                 "C:\\Program Files (x86)\\Game\\app.exe",
                 {"C:\\Program Files (x86)\\Game\\app.exe", "%ProgramFiles%\\Game\\app.exe"}},
        LinkCase{"KnownFolderBlock",
                 WithFolder(true),
                 "C:\\Program Files (x86)\\Game\\app.exe",
                 {"C:\\Program Files (x86)\\Game\\app.exe", "%ProgramFiles%\\Game\\app.exe"}},
        LinkCase{"NetworkRootGivesNoItemPath", OnNetwork(), "", {}}),
    [](const testing::TestParamInfo<LinkCase>& p) { return p.param.Name; });

// Runs all four combinations of Unicode or ANSI strings, with or without the closing NUL counted
// in each string's length. The ANSI description is the single byte 0xE9 but is expected back as
// the literal "café", so the reader converts ANSI text rather than copying it.
TEST(ShellLink, StringDataInBothFormsWithAndWithoutACountedNul) {
    for (bool unicode : {true, false})
        for (bool nul : {false, true}) {
            LinkRecipe recipe = Target("C:\\Games\\app.exe");
            recipe.Unicode = unicode;
            recipe.CountClosingNul = nul;
            recipe.Description = unicode ? "游戏 description" : "caf\xe9"; // Latin-1 in ANSI
            recipe.RelativePath = "..\\..\\Games\\app.exe";
            recipe.WorkingDir = "C:\\Games";
            recipe.Arguments = "-windowed \"a b\"";
            recipe.IconLocation = "C:\\Games\\game.ico";
            // A negative icon index must survive as is; it is stored next to the location and is
            // not folded into it.
            recipe.IconIndex = -101;
            const TShellLink link = ReadShellLink(crafted::MakeLink(recipe));
            // The trace is set after the read, so it labels only the expectations below, which is
            // where each combination is told apart.
            SCOPED_TRACE(testing::Message() << "unicode " << unicode << " nul " << nul);
            EXPECT_EQ(link.Description, unicode ? "游戏 description" : "café");
            EXPECT_EQ(link.RelativePath, "..\\..\\Games\\app.exe");
            EXPECT_EQ(link.WorkingDir, "C:\\Games");
            EXPECT_EQ(link.Arguments, "-windowed \"a b\"");
            EXPECT_EQ(link.IconLocation, "C:\\Games\\game.ico");
            EXPECT_EQ(link.IconIndex, -101);
            // No EnvIcon is set here, so IconPath falls back to IconLocation.
            EXPECT_EQ(IconPath(link), "C:\\Games\\game.ico");
        }
}

// Both sources are set, and IconPath must prefer the environment block even though IconLocation is
// present.
TEST(ShellLink, IconEnvironmentBlockWinsOverTheIconLocation) {
    LinkRecipe recipe = Target("C:\\Games\\app.exe");
    recipe.IconLocation = "C:\\Program Files\\Game\\icons.dll";
    recipe.EnvIcon = "%ProgramFiles%\\游戏\\icons.dll";
    const TShellLink link = ReadShellLink(crafted::MakeLink(recipe));
    EXPECT_EQ(IconPath(link), "%ProgramFiles%\\游戏\\icons.dll");
}

// Every cut of a shortcut, and every length raised past the end, is reported, never read
// beyond the file.
TEST(ShellLink, DamagedAndCutShortcutsAreReported) {
    // The recipe fills item list, folder block, link info in both forms, a string and an icon
    // environment block, so the cuts and bent bytes below land inside each section.
    LinkRecipe recipe = WithFolder(true);
    recipe.LinkInfoAnsi = "C:\\Games\\app.exe";
    recipe.LinkInfoUnicode = "C:\\Games\\app.exe";
    recipe.Description = "d";
    recipe.EnvIcon = "%ProgramFiles%\\i.ico";
    const std::vector<uint8_t> whole = crafted::MakeLink(recipe);
    // Reading the intact file must succeed, so any throw below comes from the damage alone.
    ASSERT_NO_THROW(ReadShellLink(whole));
    // Every prefix from 0 up to size minus five bytes must throw EShellLinkError. Cuts inside the
    // last four bytes are not checked.
    for (size_t cut = 0; cut + 4 < whole.size(); ++cut) {
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(cut));
        EXPECT_THROW(ReadShellLink(part), EShellLinkError) << cut;
    }
    // Writes 0xFF,0xFF over each pair of adjacent bytes from 0x4C on, so any 16-bit length there
    // becomes huge. Either a normal result or EShellLinkError is accepted; any other exception
    // escapes the try and fails the test.
    for (size_t at = 0x4C; at + 1 < whole.size(); ++at) {
        std::vector<uint8_t> bent = whole;
        bent[at] = 0xFF;
        bent[at + 1] = 0xFF;
        try {
            ReadShellLink(bent);
        } catch (const EShellLinkError&) {
        }
    }
    // One byte of the header set to zero must make the reader refuse the file as a link.
    std::vector<uint8_t> notLink = whole;
    notLink[4] = 0;
    EXPECT_THROW(ReadShellLink(notLink), EShellLinkError);
}

// PICTAVO_FIXTURES is a macro naming the fixture folder. The whole file is read in binary mode, so
// no byte is translated.
std::vector<uint8_t> Fixture(const std::string& name) {
    std::ifstream in(std::string(PICTAVO_FIXTURES) + "/launchers/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Shortcuts written by Wine 8's own shell (tests/fixtures/launchers/make_wine_links.sh):
// the long names are in Wine's blocks, the ANSI path has '?' for each Chinese character.
TEST(ShellLink, ShortcutsWrittenByWine) {
    const TShellLink game = ReadShellLink(Fixture("wine8-my-game.lnk"));
    EXPECT_EQ(game.ItemPath, "C:\\Program Files\\Game\\My Game.exe");
    EXPECT_EQ(game.Arguments, "-windowed \"a b\"");
    EXPECT_EQ(game.WorkingDir, "C:\\Program Files\\Game");
    EXPECT_EQ(game.Description, "Plays it");
    // The fixture's icon is the program itself, with IconIndex 2 kept separately.
    EXPECT_EQ(IconPath(game), "C:\\Program Files\\Game\\My Game.exe");
    EXPECT_EQ(game.IconIndex, 2);

    const TShellLink chinese = ReadShellLink(Fixture("wine8-chinese.lnk"));
    EXPECT_EQ(chinese.ItemPath, "C:\\Program Files\\游戏公司\\我的游戏.exe");
    // The ANSI local path keeps Wine's '?' bytes, yet TargetCandidates offers only the item path,
    // so the '?' form is never tried as a target.
    EXPECT_EQ(chinese.LocalPathAnsi, "C:\\Program Files\\????\\????.exe");
    EXPECT_EQ(TargetCandidates(chinese),
              std::vector<std::string>{"C:\\Program Files\\游戏公司\\我的游戏.exe"});
}

} // namespace
} // namespace pictavo
