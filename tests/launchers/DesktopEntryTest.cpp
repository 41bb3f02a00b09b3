// Desktop entries as launchers are written: Exec quoting, value escaping, and the file
// read back as a desktop reads it.

#include "launchers/DesktopEntry.h"
#include "util/Exceptions.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

// Each case shows the quoting rule: an argument made only of characters that are plain in Exec
// (letters, digits, '=', '/', '.', '-') stays bare. Anything else, including the empty string, a
// space, a tab or non-ASCII, is put in double quotes. Inside the quotes '"', '`', '$' and '\' get
// a backslash, and '%' is doubled ("100%" becomes "100%%").
TEST(ExecArgument, QuotedByTheDesktopEntryRules) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"wine", "wine"},
        {"WINEPREFIX=/home/u/.wine", "WINEPREFIX=/home/u/.wine"},
        {"", "\"\""},
        {"C:\\Program Files\\Game\\app.exe", "\"C:\\\\Program Files\\\\Game\\\\app.exe\""},
        {"My Game.exe", "\"My Game.exe\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"it's", "\"it's\""},
        {"$HOME", "\"\\$HOME\""},
        {"`id`", "\"\\`id\\`\""},
        {"100%", "\"100%%\""},
        {"%f", "\"%%f\""},
        {"a;b|c&d>e<f", "\"a;b|c&d>e<f\""},
        {"~user", "\"~user\""},
        {"*.txt?", "\"*.txt?\""},
        {"(x)#", "\"(x)#\""},
        {"游戏.exe", "\"游戏.exe\""},
        {"tab\there", "\"tab\there\""},
        {"-windowed", "-windowed"},
    };
    for (const auto& [argument, quoted] : cases)
        EXPECT_EQ(ExecArgument(argument), quoted) << argument;
    // ExecLine joins its arguments with single spaces and quotes each one as ExecArgument would,
    // so only the two arguments that need it get quotes.
    EXPECT_EQ(ExecLine({"env", "WINEPREFIX=/p q", "wine", "C:\\a.exe"}),
              "env \"WINEPREFIX=/p q\" wine \"C:\\\\a.exe\"");
}

// After the string escapes, a backslash of a quoted argument is four in the file.
TEST(DesktopEntryText, ExecBackslashesAreFourInTheFile) {
    // ExecArgument turns the one backslash into two, and DesktopEntryText then escapes the value
    // again, doubling each backslash to make four.
    TDesktopEntry entry;
    entry.Set("Exec", ExecLine({"wine", "C:\\a b.exe"}));
    EXPECT_EQ(DesktopEntryText(entry), "[Desktop Entry]\nExec=wine \"C:\\\\\\\\a b.exe\"\n");
}

TEST(DesktopEntryValue, EscapesAndRefusals) {
    EXPECT_EQ(DesktopEntryValue("a\\b"), "a\\\\b");
    EXPECT_EQ(DesktopEntryValue("line1\nline2\tx\ry"), "line1\\nline2\\tx\\ry");
    // Only a leading space becomes \s; the trailing space is written as it is.
    EXPECT_EQ(DesktopEntryValue(" lead and trail "), "\\slead and trail ");
    EXPECT_EQ(DesktopEntryValue("游戏"), "游戏");
    // Bytes that are not valid UTF-8, and control characters other than newline, tab and carriage
    // return, make the value throw instead of being written.
    EXPECT_THROW(DesktopEntryValue("bad\xff"), Exception);
    EXPECT_THROW(DesktopEntryValue("bell\x07"), Exception);
}

TEST(DesktopEntryText, KeysInOrderSetReplacesAndTheTextReadsBack) {
    TDesktopEntry entry;
    entry.Set("Type", "Application");
    entry.Set("Name", " 游戏 \\ one");
    entry.Set("Comment", "two\nlines");
    // Setting a key a second time replaces its value where it already stands, so Name stays second
    // in the text below.
    entry.Set("Name", "  游戏 \\ one"); // replaced in its place
    const std::string text = DesktopEntryText(entry);
    EXPECT_EQ(text, "[Desktop Entry]\nType=Application\nName=\\s 游戏 \\\\ one\n"
                    "Comment=two\\nlines\n");
    const TDesktopEntry back = ParseDesktopEntry("# comment\n" + text + "[Other]\nName=x\n");
    EXPECT_EQ(back.Keys, entry.Keys);
    // A key with a space is accepted by Set and refused only when the text is made.
    entry.Set("Bad Key", "x");
    EXPECT_THROW(DesktopEntryText(entry), Exception);
}

TEST(DisplayText, ControlCharactersAndBrokenBytesBecomeReadable) {
    // Leading and trailing whitespace is trimmed, and the tab and newline inside become a single
    // space.
    EXPECT_EQ(DisplayText("  My\tGame\n "), "My Game");
    // A broken byte becomes U+FFFD (EF BF BD); the control characters on the next line are
    // dropped, leaving an empty string.
    EXPECT_EQ(DisplayText("a\xff"), "a\xef\xbf\xbd");
    EXPECT_EQ(DisplayText("\x01\x02"), "");
}

} // namespace
} // namespace pictavo
