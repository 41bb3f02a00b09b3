// shortcuts.vdf: its shortcuts read with keys in any case, and written back with only
// the icon fields changed, every other byte kept.

#include "launchers/steam/Shortcuts.h"
#include "tests/launchers/steam/SteamFiles.h"
#include "util/Exceptions.h"

#include <gtest/gtest.h>

namespace pictavo::steam {
namespace {

using steamfiles::Shortcut;

const std::vector<Shortcut> ThreeShortcuts = {
    {0x9A3B5C7Du, "Game One", "\"/games/one/one.exe\"", "", true, ""},
    {0xC0FFEE01u, "游戏二", "\"/usr/bin/wine\"", "/games/two/two.ico", true,
     "\"Z:\\games\\two\\two.exe\" -windowed"},
    {0x80000003u, "Three", "/games/three", "", false, "", true},
};

// ShortcutsFile writes each appid through an Int32 cast, so every id here with its top bit set
// comes back right only if the parser reads the field as unsigned: 0x9A3B5C7D must not turn
// negative.
TEST(Shortcuts, ReadsFieldsInAnyKeyCaseAndAppIdUnsigned) {
    const std::vector<TShortcut> shortcuts =
        ParseShortcuts(steamfiles::ShortcutsFile(ThreeShortcuts));
    ASSERT_EQ(shortcuts.size(), 3u);
    EXPECT_EQ(shortcuts[0].AppId, 0x9A3B5C7Du);
    EXPECT_EQ(shortcuts[0].AppName, "Game One");
    EXPECT_EQ(shortcuts[0].Exe, "\"/games/one/one.exe\"");
    // HasIcon is true even though Icon is empty, because the first shortcut has an icon field
    // whose value is empty.
    EXPECT_TRUE(shortcuts[0].HasIcon);
    EXPECT_EQ(shortcuts[1].AppName, "游戏二");
    EXPECT_EQ(shortcuts[1].Icon, "/games/two/two.ico");
    EXPECT_EQ(shortcuts[1].LaunchOptions, "\"Z:\\games\\two\\two.exe\" -windowed");
    EXPECT_EQ(shortcuts[2].AppName, "Three"); // written as "appname"
    EXPECT_EQ(shortcuts[2].Exe, "/games/three");
    // The third shortcut was built with HasIcon false, so its file has no icon field at all.
    EXPECT_FALSE(shortcuts[2].HasIcon);
}

// This is the smallest file: a section type byte 0x00, the key "shortcuts" with its NUL, one 0x08
// closing that section and a second 0x08 closing the file. ShortcutsFile ends the same way with
// End().End().
TEST(Shortcuts, EmptyFileOfSteamHasNoShortcuts) {
    const std::vector<uint8_t> empty = {0x00, 's', 'h', 'o', 'r',  't', 'c',
                                        'u',  't', 's', 0,   0x08, 0x08};
    EXPECT_TRUE(ParseShortcuts(empty).empty());
}

TEST(Shortcuts, DamagedOrForeignFileIsRefused) {
    std::vector<uint8_t> bytes = steamfiles::ShortcutsFile(ThreeShortcuts);
    // Halving the bytes leaves sections unclosed, and ParseShortcuts must throw rather than return
    // the shortcuts read so far.
    bytes.resize(bytes.size() / 2);
    EXPECT_THROW(ParseShortcuts(bytes), EReadError);
    // The structure is well formed, but its top section is "x" and not "shortcuts", so the file is
    // refused as well.
    const std::vector<uint8_t> foreign = {0x00, 'x', 0, 0x08, 0x08};
    EXPECT_THROW(ParseShortcuts(foreign), EReadError);
}

TEST(Shortcuts, WrittenBackWithOnlyTheIconChanged) {
    const std::vector<uint8_t> before = steamfiles::ShortcutsFile(ThreeShortcuts);
    const std::vector<TShortcut> shortcuts = ParseShortcuts(before);
    const std::string icon0 = "/home/u/.steam/steam/userdata/5/config/grid/2587581565_icon.png";
    const std::string icon1 = "/x.png";
    // The map goes from shortcut index to the new icon path. Index 0 has an empty icon value and
    // index 1 already has one.
    const std::vector<uint8_t> after =
        WithShortcutIcons(before, shortcuts, {{0, icon0}, {1, icon1}});

    // The same file built with those icons: every other byte is the same.
    std::vector<Shortcut> expected = ThreeShortcuts;
    expected[0].Icon = icon0;
    expected[1].Icon = icon1;
    // The expected file is built with the same recipe and only the icons replaced, so any change
    // outside the icon values fails this byte comparison.
    EXPECT_EQ(after, steamfiles::ShortcutsFile(expected));

    const std::vector<TShortcut> reread = ParseShortcuts(after);
    EXPECT_EQ(reread[0].Icon, icon0);
    EXPECT_EQ(reread[1].Icon, icon1);
    EXPECT_EQ(reread[2].Icon, "");
    EXPECT_EQ(reread[1].LaunchOptions, shortcuts[1].LaunchOptions);
}

TEST(Shortcuts, IconFieldAddedWhereTheShortcutHasNone) {
    const std::vector<uint8_t> before = steamfiles::ShortcutsFile(ThreeShortcuts);
    const std::vector<TShortcut> shortcuts = ParseShortcuts(before);
    // Shortcut 2 has no icon field, so WithShortcutIcons has to insert a whole new field instead
    // of replacing a value.
    const std::vector<uint8_t> after = WithShortcutIcons(before, shortcuts, {{2, "/three.png"}});
    // The field goes before the shortcut's end byte; the bytes before and after it stay.
    const size_t at = shortcuts[2].EntryEnd;
    // The explicit length keeps the embedded NULs that a C-string constructor would stop at. That
    // is 1 type byte, 4 for "icon", 1 NUL, 10 for "/three.png" and 1 NUL, 17 in all.
    const std::string field("\x01icon\0/three.png\0", 17);
    ASSERT_EQ(after.size(), before.size() + field.size());
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + static_cast<long>(at), after.begin()));
    EXPECT_EQ(std::string(after.begin() + static_cast<long>(at),
                          after.begin() + static_cast<long>(at + field.size())),
              field);
    EXPECT_TRUE(std::equal(before.begin() + static_cast<long>(at), before.end(),
                           after.begin() + static_cast<long>(at + field.size())));
    EXPECT_EQ(ParseShortcuts(after)[2].Icon, "/three.png");
}

TEST(Shortcuts, NoChangeGivesTheSameBytes) {
    const std::vector<uint8_t> before = steamfiles::ShortcutsFile(ThreeShortcuts);
    // With an empty change map, the output must equal the input byte for byte.
    EXPECT_EQ(WithShortcutIcons(before, ParseShortcuts(before), {}), before);
}

TEST(Shortcuts, IconHoldingNulIsRefused) {
    const std::vector<uint8_t> before = steamfiles::ShortcutsFile(ThreeShortcuts);
    // Strings in this format end at a NUL, so a value holding one cannot be written and is refused
    // with EWriteError.
    EXPECT_THROW(WithShortcutIcons(before, ParseShortcuts(before), {{0, std::string("a\0b", 3)}}),
                 EWriteError);
}

TEST(Shortcuts, MissingAppIdIsDerivedAsSteamDoes) {
    steamfiles::BinaryKv kv;
    // No appid field is written here. The three End calls close section "0", then "shortcuts",
    // then the file.
    kv.Section("shortcuts").Section("0").String("AppName", "Game").String("Exe", "\"/g.exe\"");
    kv.End().End().End();
    const std::vector<TShortcut> shortcuts = ParseShortcuts(kv.Bytes);
    ASSERT_EQ(shortcuts.size(), 1u);
    EXPECT_EQ(shortcuts[0].AppId, DerivedShortcutAppId("\"/g.exe\"", "Game"));
    // The id derived for a shortcut without an appid has its top bit set.
    EXPECT_NE(shortcuts[0].AppId & 0x80000000u, 0u);
    // CRC-32 of "123456789" is CBF43926; the top bit is set.
    EXPECT_EQ(DerivedShortcutAppId("1234", "56789"), 0xCBF43926u);
}

} // namespace
} // namespace pictavo::steam
