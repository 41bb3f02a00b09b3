// The readers of Steam's key-values: text (libraryfolders.vdf, *.acf, config.vdf), binary
// (shortcuts.vdf, appinfo.vdf's apps) and appinfo.vdf of versions 27, 28 and 29, each a
// table over small files made here.

#include "launchers/steam/AppInfo.h"
#include "launchers/steam/BinaryKeyValues.h"
#include "launchers/steam/TextKeyValues.h"
#include "tests/launchers/steam/SteamFiles.h"
#include "util/Exceptions.h"
#include "util/Stream.h"

#include <gtest/gtest.h>

namespace pictavo::steam {
namespace {

using steamfiles::BinaryKv;

// A tree as one line: key=value, key{...}.
std::string Describe(const TKeyValue& section) {
    std::string text;
    for (const TKeyValue& child : section.Children) {
        if (!text.empty())
            text += " ";
        text += child.Key;
        // Recursive: sections print as key{...}, with an empty section as key{}, and values as
        // key=value, siblings joined by single spaces.
        text += child.IsSection() ? "{" + Describe(child) + "}" : "=" + child.Value;
    }
    return text;
}

struct TextCase {
    const char* Name;
    const char* Text;
    // An empty Expected marks text that must be refused with EReadError rather than parsed.
    const char* Expected; // "" for a damaged text
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.Name;
}

class TextKeyValues : public testing::TestWithParam<TextCase> {};

TEST_P(TextKeyValues, ReadsTreeOrRefusesDamage) {
    const TextCase& c = GetParam();
    if (c.Expected[0] == '\0') {
        EXPECT_THROW(ParseTextKeyValues(c.Text), EReadError);
        return;
    }
    EXPECT_EQ(Describe(ParseTextKeyValues(c.Text)), c.Expected);
}

// Covers the new and old libraryfolders forms; the escapes \\, \" and \n decoded; an unknown
// escape kept with its backslash; bare words; // comments to the end of the line; a [$LINUX]
// condition dropped; and CRLF. The last four rows must be refused.
INSTANTIATE_TEST_SUITE_P(
    Table, TextKeyValues,
    testing::Values(
        TextCase{
            "LibraryFoldersNewForm",
            "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/u/.local/share/Steam\"\n"
            "\t\t\"apps\"\n\t\t{\n\t\t\t\"440\"\t\t\"123\"\n\t\t}\n\t}\n}\n",
            "libraryfolders{0{path=/home/u/.local/share/Steam apps{440=123}}}"},
        TextCase{"LibraryFoldersOldForm",
                 "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1\"\n\t\"1\"\t\t\"/mnt/"
                 "games\"\n}\n",
                 "LibraryFolders{TimeNextStatsReport=1 1=/mnt/games}"},
        TextCase{"EscapesAndWindowsPath",
                 "\"a\" \"C:\\\\Program Files\\\\Steam\" \"b\" \"say \\\"hi\\\"\\n\"",
                 "a=C:\\Program Files\\Steam b=say \"hi\"\n"},
        TextCase{"UnknownEscapeKeepsBackslash", "\"a\" \"x\\qy\"", "a=x\\qy"},
        TextCase{"BareWordsCommentsAndConditions",
                 "// a comment\nAppState { appid 440 // trailing\n name \"TF 2\" [$LINUX] }",
                 "AppState{appid=440 name=TF 2}"},
        TextCase{"ChineseKept", "\"name\" \"游戏\"", "name=游戏"},
        TextCase{"CarriageReturns", "\"a\"\r\n{\r\n\"b\" \"c\"\r\n}\r\n", "a{b=c}"},
        TextCase{"UnclosedQuote", "\"a\" \"b", ""},
        TextCase{"UnclosedSection", "\"a\" { \"b\" \"c\"", ""},
        TextCase{"StrayClose", "\"a\" \"b\" }", ""}, TextCase{"KeyWithoutValue", "\"a\"", ""}),
    [](const auto& p) { return std::string(p.param.Name); });

// Whitespace and a comment alone give a root with no children, not an error.
TEST(TextKeyValues, EmptyTextIsAnEmptyTree) {
    EXPECT_TRUE(ParseTextKeyValues("  // nothing\n").Children.empty());
}

// The text is also never closed, so it passes only if the parser reports it before running out of
// stack on 10000 open sections.
TEST(TextKeyValues, DeepNestingIsDamageNotACrash) {
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += "\"a\" {";
    EXPECT_THROW(ParseTextKeyValues(text), EReadError);
}

// FindSection and Text ignore case in keys, and Text gives "" for a missing key.
TEST(KeyValues, KeysMatchInAnyCase) {
    const TKeyValue root = ParseTextKeyValues("AppState { appID 10 Name x }");
    const TKeyValue* state = root.FindSection("appstate");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->Text("appid"), "10");
    EXPECT_EQ(state->Text("NAME"), "x");
    EXPECT_EQ(state->Text("missing"), "");
}

struct BinaryCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Expected; // "" for damaged bytes
};

void PrintTo(const BinaryCase& c, std::ostream* os) {
    *os << c.Name;
}

class BinaryKeyValues : public testing::TestWithParam<BinaryCase> {};

TEST_P(BinaryKeyValues, ReadsTreeOrRefusesDamage) {
    const BinaryCase& c = GetParam();
    if (c.Expected[0] == '\0') {
        EXPECT_THROW(ParseBinaryKeyValues(c.Bytes.data(), c.Bytes.size()), EReadError);
        return;
    }
    EXPECT_EQ(Describe(ParseBinaryKeyValues(c.Bytes.data(), c.Bytes.size())), c.Expected);
}

// Drops the last `drop` bytes; drop must not exceed the size.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t drop) {
    bytes.resize(bytes.size() - drop);
    return bytes;
}

std::vector<uint8_t> Kv(const std::function<void(BinaryKv&)>& build) {
    BinaryKv kv;
    build(kv);
    return kv.Bytes;
}

// The expected texts fix the rules. 1ull<<40 prints as 1099511627776. Float and wide-string values
// come out empty, yet the following z=y is read, so their bytes were skipped correctly. The colour
// bytes 1,2,3,4 read little-endian are 0x04030201 = 67305985. 0x0B closes a section like 0x08, and
// the top level may end with the bytes. Any cut-off or unknown type is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, BinaryKeyValues,
    testing::Values(
        BinaryCase{"AllTypes", Kv([](BinaryKv& kv) {
                       kv.Section("s").String("str", "v").Int32("i", -5).UInt64("u", 1ull << 40);
                       kv.Int64("l", -2).End().End();
                   }),
                   "s{str=v i=-5 u=1099511627776 l=-2}"},
        BinaryCase{"FloatPointerColourAndWideString",
                   {0x03, 'f', 0,    1,   2, 3, 4,    0x04, 'p', 0,    1,   0,
                    0,    0,   0x06, 'c', 0, 1, 2,    3,    4,   0x05, 'w', 0,
                    'h',  0,   'i',  0,   0, 0, 0x01, 'z',  0,   'y',  0,   0x08},
                   "f= p=1 c=67305985 w= z=y"},
        BinaryCase{"AlternateEnd", {0x00, 's', 0, 0x01, 'k', 0, 'v', 0, 0x0B, 0x08}, "s{k=v}"},
        BinaryCase{"TopLevelMayEndWithTheBytes", {0x02, 'n', 0, 7, 0, 0, 0}, "n=7"},
        BinaryCase{"UnknownType", {0x09, 'k', 0, 0x08}, ""},
        BinaryCase{"StringCutOff", {0x01, 'k', 0, 'v', 'v'}, ""},
        BinaryCase{"KeyCutOff", {0x01, 'k'}, ""}, BinaryCase{"IntCutOff", {0x02, 'k', 0, 1, 2}, ""},
        BinaryCase{"UInt64CutOff", {0x07, 'k', 0, 1, 2, 3, 4, 5, 6, 7}, ""},
        BinaryCase{"WideStringCutOff", {0x05, 'k', 0, 'h', 0, 'i'}, ""},
        BinaryCase{"SectionCutOff",
                   Cut(Kv([](BinaryKv& kv) { kv.Section("s").String("k", "v").End(); }), 1), ""}),
    [](const auto& p) { return std::string(p.param.Name); });

TEST(BinaryKeyValues, EmptyBytesAreAnEmptyTree) {
    EXPECT_TRUE(ParseBinaryKeyValues(nullptr, 0).Children.empty());
}

// 100000 section openings of three bytes each, never closed; the parser must report them instead
// of overflowing the stack.
TEST(BinaryKeyValues, DeepNestingIsDamageNotACrash) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 100000; ++i)
        bytes.insert(bytes.end(), {0x00, 's', 0});
    EXPECT_THROW(ParseBinaryKeyValues(bytes.data(), bytes.size()), EReadError);
}

// [ValueOffset, ValueEnd) covers exactly the string's bytes, with its NUL at ValueEnd, and a
// section's End is the offset of its 0x08 byte. Callers can locate a value in the file this way.
TEST(BinaryKeyValues, StringOffsetsPointAtTheText) {
    const std::vector<uint8_t> bytes =
        Kv([](BinaryKv& kv) { kv.Section("s").String("icon", "abc").End().End(); });
    const TKeyValue root = ParseBinaryKeyValues(bytes.data(), bytes.size());
    const TKeyValue& icon = root.Children.at(0).Children.at(0);
    EXPECT_EQ(std::string(bytes.begin() + static_cast<long>(icon.ValueOffset),
                          bytes.begin() + static_cast<long>(icon.ValueEnd)),
              "abc");
    EXPECT_EQ(bytes[icon.ValueEnd], 0);
    EXPECT_EQ(bytes[root.Children.at(0).End], 0x08);
}

// Given a key table, each key is a 4-byte little-endian index into it instead of inline text: 0
// gives "common" and 1 gives "name". Index 2 with two entries is refused.
TEST(BinaryKeyValues, KeyTableIndexesAndRefusesOutsideIt) {
    const std::vector<std::string_view> keys = {"common", "name"};
    const std::vector<uint8_t> bytes = {0x00, 0, 0, 0, 0, 0x01, 1, 0, 0, 0, 'x', 0, 0x08, 0x08};
    EXPECT_EQ(Describe(ParseBinaryKeyValues(bytes.data(), bytes.size(), 0, &keys)),
              "common{name=x}");
    const std::vector<uint8_t> outside = {0x01, 2, 0, 0, 0, 'x', 0, 0x08};
    EXPECT_THROW(ParseBinaryKeyValues(outside.data(), outside.size(), 0, &keys), EReadError);
}

struct AppInfoCase {
    const char* Name;
    int Version;
};

void PrintTo(const AppInfoCase& c, std::ostream* os) {
    *os << c.Name;
}

class AppInfoVersions : public testing::TestWithParam<AppInfoCase> {};

// Ids, names, client-icon strings and OS lists that every version must give back unchanged.
const std::vector<steamfiles::App> TwoApps = {
    {440, "Team Fortress 2", "e3f375a78bfc2f2b6a9e5bd0a7cdfb4d1e6a0bd1", "windows,linux"},
    {620, "Portal 2", "0a1b2c", "windows"},
};

TEST_P(AppInfoVersions, ReadsNameClientIconAndOsList) {
    const std::vector<uint8_t> bytes = steamfiles::AppInfoFile(GetParam().Version, TwoApps);
    ByteViewStream stream(bytes.data(), bytes.size());
    const TAppInfoFile file = ReadAppInfo(stream);
    EXPECT_EQ(file.Version, GetParam().Version);
    EXPECT_TRUE(file.Damage.empty());
    ASSERT_EQ(file.Apps.size(), 2u);
    const TAppInfo& tf2 = file.Apps.at(440);
    EXPECT_EQ(tf2.Name, "Team Fortress 2");
    EXPECT_EQ(tf2.ClientIcon, "e3f375a78bfc2f2b6a9e5bd0a7cdfb4d1e6a0bd1");
    EXPECT_EQ(tf2.OsList, "windows,linux");
    EXPECT_EQ(file.Apps.at(620).OsList, "windows");
}

// With a wanted set, only the listed ids are kept in Apps.
TEST_P(AppInfoVersions, ReadsOnlyTheAppsAskedFor) {
    const std::vector<uint8_t> bytes = steamfiles::AppInfoFile(GetParam().Version, TwoApps);
    ByteViewStream stream(bytes.data(), bytes.size());
    const std::set<uint32_t> wanted = {620};
    const TAppInfoFile file = ReadAppInfo(stream, &wanted);
    ASSERT_EQ(file.Apps.size(), 1u);
    EXPECT_EQ(file.Apps.at(620).Name, "Portal 2");
}

TEST_P(AppInfoVersions, RecordLeavingTheFileKeepsTheAppsBeforeIt) {
    std::vector<uint8_t> bytes = steamfiles::AppInfoFile(GetParam().Version, TwoApps);
    // The second record's size made larger than what follows it.
    const size_t headerSize = GetParam().Version >= 29 ? 16 : 8;
    // Records start after the header, each with a 4-byte app id and then a 4-byte size. The second
    // record therefore begins at headerSize + 8 + the first record's size.
    const size_t second = headerSize + 8 + LoadU32(bytes.data() + headerSize + 4);
    // The second record's size now runs far past the end. The first app must survive and the
    // damage must be noted, rather than the whole read failing.
    StoreU32(bytes.data() + second + 4, 0x7FFFFFF0u);
    ByteViewStream stream(bytes.data(), bytes.size());
    const TAppInfoFile file = ReadAppInfo(stream);
    EXPECT_EQ(file.Apps.size(), 1u);
    EXPECT_EQ(file.Apps.count(440), 1u);
    EXPECT_FALSE(file.Damage.empty());
}

TEST_P(AppInfoVersions, DamagedRecordIsSkippedByItsSize) {
    std::vector<uint8_t> bytes = steamfiles::AppInfoFile(GetParam().Version, TwoApps);
    // The first record's key-values start with an unknown type byte.
    const size_t headerSize = GetParam().Version >= 29 ? 16 : 8;
    // The bytes of fixed fields between a record's size and its key-values, which are larger from
    // version 28 on.
    const size_t fields = GetParam().Version >= 28 ? 60 : 40;
    // Corrupting one record's key-values must drop only that app. The reader skips by the record's
    // size, so 620 is still read and one damage entry is recorded.
    bytes[headerSize + 8 + fields] = 0x1F;
    ByteViewStream stream(bytes.data(), bytes.size());
    const TAppInfoFile file = ReadAppInfo(stream);
    EXPECT_EQ(file.Apps.count(440), 0u);
    EXPECT_EQ(file.Apps.at(620).Name, "Portal 2");
    ASSERT_EQ(file.Damage.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, AppInfoVersions,
                         testing::Values(AppInfoCase{"V27", 27}, AppInfoCase{"V28", 28},
                                         AppInfoCase{"V29", 29}),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST(AppInfo, RefusesUnknownVersionAndCutHeader) {
    std::vector<uint8_t> bytes = steamfiles::AppInfoFile(28, TwoApps);
    bytes[0] = 0x26; // version 26... as magic 0x07564426
    ByteViewStream unknown(bytes.data(), bytes.size());
    EXPECT_THROW(ReadAppInfo(unknown), EReadError);
    // Version 29's magic bytes, then only five more: fewer than the 16-byte header that version
    // uses above, so the read is refused.
    const std::vector<uint8_t> cut = {0x29, 0x44, 0x56, 0x07, 1, 0, 0, 0, 0x10};
    ByteViewStream header(cut.data(), cut.size());
    EXPECT_THROW(ReadAppInfo(header), EReadError);
}

TEST(AppInfo, KeyTableOutsideTheFileOrCountTooLargeIsRefused) {
    std::vector<uint8_t> bytes = steamfiles::AppInfoFile(29, TwoApps);
    std::vector<uint8_t> outside = bytes;
    // In version 29, offset 8 holds the position of the key table. Pointing it 100 bytes past the
    // end must be refused.
    StoreU32(outside.data() + 8, static_cast<uint32_t>(bytes.size() + 100));
    ByteViewStream a(outside.data(), outside.size());
    EXPECT_THROW(ReadAppInfo(a), EReadError);
    std::vector<uint8_t> count = bytes;
    // The key table's first four bytes are its entry count. 0xFFFFFFFF must be refused instead of
    // being trusted for a read or an allocation.
    StoreU32(count.data() + LoadU32(bytes.data() + 8), 0xFFFFFFFFu);
    ByteViewStream b(count.data(), count.size());
    EXPECT_THROW(ReadAppInfo(b), EReadError);
}

// Items are comma-separated and may have spaces after the comma. Only a whole item equal to linux
// counts, so "linuxish" and the empty list do not.
TEST(AppInfo, OsListNamesLinuxOrNot) {
    EXPECT_TRUE(OsListHasLinux("windows,linux"));
    EXPECT_TRUE(OsListHasLinux("linux"));
    EXPECT_TRUE(OsListHasLinux("windows, linux"));
    EXPECT_FALSE(OsListHasLinux("windows,macos"));
    EXPECT_FALSE(OsListHasLinux("linuxish"));
    EXPECT_FALSE(OsListHasLinux(""));
}

} // namespace
} // namespace pictavo::steam
