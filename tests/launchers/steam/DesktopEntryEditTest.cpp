// A Steam desktop entry changed in two keys only (Icon, StartupWMClass), every other line
// kept byte for byte; the game it starts read from its Exec.

#include "launchers/steam/SteamDesktopEntries.h"

#include <gtest/gtest.h>

namespace pictavo::steam {
namespace {

// As Steam writes them, with a comment, a localised key and an action group.
const std::string SteamEntry = "[Desktop Entry]\n"
                               "Name=Portal 2\n"
                               "Comment=Play this game on Steam\n"
                               "# written by Steam\n"
                               "Exec=steam steam://rungameid/620\n"
                               "Icon=steam\n"
                               "Icon[de]=steam\n"
                               "Terminal=false\n"
                               "Type=Application\n"
                               "Categories=Game;\n"
                               "\n"
                               "[Desktop Action Play]\n"
                               "Icon=steam\n"
                               "Exec=steam steam://rungameid/620\n";

// Only the first "Icon=steam\n" (11 bytes, in the [Desktop Entry] group) changes; Icon[de] and the
// action group's Icon stay as they are.
TEST(SteamDesktopEntry, IconReplacedInItsLineOnly) {
    std::string expected = SteamEntry;
    expected.replace(expected.find("Icon=steam\n"), 11, "Icon=steam_icon_620\n");
    EXPECT_EQ(WithDesktopEntryKey(SteamEntry, "Icon", "steam_icon_620"), expected);
}

// find() lands on the newline that ends Categories=Game;, and +1 places the new key after it and
// before the blank line. A missing key therefore goes after the group's last key, not at the end
// of the file.
TEST(SteamDesktopEntry, MissingKeyAddedAfterTheGroupsLastKey) {
    std::string expected = SteamEntry;
    expected.insert(expected.find("\n\n[Desktop Action") + 1, "StartupWMClass=steam_app_620\n");
    EXPECT_EQ(WithDesktopEntryKey(SteamEntry, "StartupWMClass", "steam_app_620"), expected);
}

// The two edits compose: the second call sees the first's output, and the expected text is both
// single edits applied in turn.
TEST(SteamDesktopEntry, BothKeysAndNothingElseChanges) {
    const std::string text =
        WithDesktopEntryKey(WithDesktopEntryKey(SteamEntry, "Icon", "steam_icon_620"),
                            "StartupWMClass", "steam_app_620");
    std::string expected = SteamEntry;
    expected.replace(expected.find("Icon=steam\n"), 11, "Icon=steam_icon_620\n");
    expected.insert(expected.find("\n\n[Desktop Action") + 1, "StartupWMClass=steam_app_620\n");
    EXPECT_EQ(text, expected);
}

// A replaced or added line keeps the file's CRLF ending. When the last line has no newline, the
// new key is joined with "\n" and the file still ends without one. A group with no keys gets its
// first key right after the header.
TEST(SteamDesktopEntry, CrlfLinesAndAFileWithoutFinalNewline) {
    const std::string crlf = "[Desktop Entry]\r\nName=A\r\nIcon=steam\r\n";
    EXPECT_EQ(WithDesktopEntryKey(crlf, "Icon", "x"), "[Desktop Entry]\r\nName=A\r\nIcon=x\r\n");
    EXPECT_EQ(WithDesktopEntryKey(crlf, "StartupWMClass", "y"),
              "[Desktop Entry]\r\nName=A\r\nIcon=steam\r\nStartupWMClass=y\r\n");
    EXPECT_EQ(WithDesktopEntryKey("[Desktop Entry]\nName=A", "Icon", "x"),
              "[Desktop Entry]\nName=A\nIcon=x");
    EXPECT_EQ(WithDesktopEntryKey("[Desktop Entry]\n", "Icon", "x"), "[Desktop Entry]\nIcon=x\n");
}

// The old line's spacing around '=' is not kept; the replacement is written as "Icon=x".
TEST(SteamDesktopEntry, SpacesAroundTheEqualsSignStillNameTheKey) {
    EXPECT_EQ(WithDesktopEntryKey("[Desktop Entry]\nIcon = steam\nName=A\n", "Icon", "x"),
              "[Desktop Entry]\nIcon=x\nName=A\n");
}

// With no [Desktop Entry] group, nothing is added and the text comes back unchanged.
TEST(SteamDesktopEntry, TextWithoutTheGroupStaysAsItIs) {
    const std::string other = "[Other]\nIcon=steam\n";
    EXPECT_EQ(WithDesktopEntryKey(other, "Icon", "x"), other);
}

TEST(SteamDesktopEntry, AppIdFromExec) {
    EXPECT_EQ(SteamEntryAppId(SteamEntry), 620u);
    EXPECT_EQ(SteamEntryAppId("[Desktop Entry]\nExec=steam steam://rungameid/440 -x\n"), 440u);
    // A non-Steam shortcut's id is 64 bits wide: no game of an appmanifest.
    EXPECT_EQ(
        SteamEntryAppId("[Desktop Entry]\nExec=steam steam://rungameid/12345678901234567890\n"),
        0u);
    EXPECT_EQ(SteamEntryAppId("[Desktop Entry]\nExec=firefox\n"), 0u);
    EXPECT_EQ(SteamEntryAppId("[Other]\nExec=steam steam://rungameid/440\n"), 0u);
}

} // namespace
} // namespace pictavo::steam
