// Cursor schemes from an install.inf and from file names.

#include "cursors/CursorScheme.h"
#include "cursors/CursorRoles.h"
#include "platform/CodePage.h"
#include "util/Exceptions.h"
#include "util/Stream.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace pictavo {
namespace {

// The fixture cursor pack that the tests read and copy from.
const std::string Pack = std::string(PICTAVO_FIXTURES) + "/cursors/pack";

// Linear search for a registry name's index in CursorRoles; -1 when there is none.
int Role(const char* registryName) {
    const auto& roles = CursorRoles();
    for (size_t r = 0; r < roles.size(); ++r)
        if (std::string(roles[r].RegistryName) == registryName)
            return static_cast<int>(r);
    return -1;
}

// A role name Role does not know gives -1, which becomes the largest size_t, so at() throws
// std::out_of_range.
std::string FileOf(const TCursorScheme& scheme, const char* role) {
    return fs::path(scheme.RoleFiles.at(static_cast<size_t>(Role(role)))).filename().string();
}

using TempDir = cursortest::ScratchFolder;

// The index order is the registry's. The indexes 0, 5 and 14 are the theme names default, text and
// pointer.
TEST(CursorRoles, SeventeenInRegistryOrder) {
    const auto& roles = CursorRoles();
    ASSERT_EQ(roles.size(), 17u);
    const char* order[] = {"Arrow",   "Help",    "AppStarting", "Wait",   "Crosshair", "IBeam",
                           "NWPen",   "No",      "SizeNS",      "SizeWE", "SizeNWSE",  "SizeNESW",
                           "SizeAll", "UpArrow", "Hand",        "Pin",    "Person"};
    for (size_t r = 0; r < roles.size(); ++r)
        EXPECT_STREQ(roles[r].RegistryName, order[r]);
    EXPECT_EQ(roles[0].ThemeName, "default");
    EXPECT_EQ(roles[5].ThemeName, "text");
    EXPECT_EQ(roles[14].ThemeName, "pointer");
}

// The cases show how roles are matched from file names: case and separators are ignored, a leading
// number and a folder are ignored, and some known misspellings still match. Names that match
// nothing give no role.
TEST(CursorRoles, RolesFromTheUsualFileNames) {
    const struct {
        const char* file;
        const char* role; // nullptr: no role
    } cases[] = {
        {"Normal Select.cur", "Arrow"},
        {"01 Normal Select.ani", "Arrow"},
        {"busy.ani", "Wait"},
        {"Working In Background.ani", "AppStarting"},
        {"text_select.cur", "IBeam"},
        {"Link-Select.cur", "Hand"},
        {"IBeam.cur", "IBeam"},
        {"SizeNWSE.cur", "SizeNWSE"},
        {"Diagonal Resize 2.cur", "SizeNESW"},
        {"unavailiable.cur", "No"},
        {"Handwriting.cur", "NWPen"},
        {"Location Select.cur", "Pin"},
        {"/some/folder/Alternate Select.cur", "UpArrow"},
        {"readme.cur", nullptr},
        {"123.cur", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::optional<int> role = RoleOfFileName(c.file);
        if (!c.role)
            EXPECT_FALSE(role.has_value());
        else
            EXPECT_EQ(role.value_or(-1), Role(c.role));
    }
}

// Commas split the fields, and quotes keep commas and semicolons inside a field. A doubled quote
// inside quotes stands for one quote. An unquoted semicolon starts a comment, and the space before
// it is dropped. Empty fields are kept.
TEST(CursorScheme, InfFields) {
    EXPECT_EQ(InfFields("HKCU,\"a,b\",c ; comment"),
              (std::vector<std::string>{"HKCU", "a,b", "c"}));
    EXPECT_EQ(InfFields("a,,\"say \"\"hi\"\"\""),
              (std::vector<std::string>{"a", "", "say \"hi\""}));
    EXPECT_EQ(InfFields("\"x;y\""), (std::vector<std::string>{"x;y"}));
}

TEST(CursorScheme, FromInstallInf) {
    const TCursorScheme scheme = ReadSchemeFromInf(Pack + "/install.inf");
    EXPECT_EQ(scheme.Name, "Pictavo Test");
    // Six roles are set; a role the .inf does not name reads as an empty string, as with Help.
    EXPECT_EQ(scheme.RoleCount(), 6);
    EXPECT_EQ(FileOf(scheme, "Arrow"), "Normal Select.cur"); // named in another case
    EXPECT_EQ(FileOf(scheme, "AppStarting"), "Working in Background.ani");
    EXPECT_EQ(FileOf(scheme, "Wait"), "Busy.ani");
    EXPECT_EQ(FileOf(scheme, "IBeam"), "Text Select.cur");
    EXPECT_EQ(FileOf(scheme, "No"), "Unavailable.cur");
    EXPECT_EQ(FileOf(scheme, "Hand"), "Link Select.cur");
    EXPECT_EQ(FileOf(scheme, "Help"), "");
    EXPECT_TRUE(scheme.Missing.empty());
}

// An .inf saved as UTF-16, with or without its byte-order mark (known then by its zero
// bytes), naming a file that is not there, and single role lines.
TEST(CursorScheme, Utf16InfAndMissingFiles) {
    // %B% and %LINK% find the keys b and Link, so string keys match whatever their case, and
    // busy.ANI finds Busy.ani. The scheme list's empty second field leaves Help unset, and its
    // third field, gone.cur, is absent, so it is listed as missing for AppStarting.
    const std::string text =
        "[Wreg]\r\n"
        "HKCU,\"Control Panel\\Cursors\",Hand,0x00020000,\"%10%\\Cursors\\%LINK%\"\r\n"
        "HKCU,\"Control "
        "Panel\\Cursors\\Schemes\",\"Schéma\",0x00020000,\"%10%\\x\\%B%,,gone.cur\"\r\n"
        "[Strings]\r\nb=busy.ANI\r\nLink=\"Link Select.cur\"\r\n";
    struct Encoding {
        const char* Name;
        std::vector<uint8_t> Mark;
        bool BigEndian;
    };
    for (const Encoding& encoding : {Encoding{"little-endian with mark", {0xFF, 0xFE}, false},
                                     Encoding{"little-endian without mark", {}, false},
                                     Encoding{"big-endian with mark", {0xFE, 0xFF}, true},
                                     Encoding{"big-endian without mark", {}, true}}) {
        SCOPED_TRACE(encoding.Name);
        TempDir dir;
        fs::copy_file(Pack + "/Busy.ani", dir.Path() + "/Busy.ani");
        fs::copy_file(Pack + "/Link Select.cur", dir.Path() + "/Link Select.cur");
        std::vector<uint8_t> bytes = encoding.Mark;
        // Each UTF-16 unit becomes two bytes in the chosen order, after the byte-order mark when
        // there is one.
        for (char16_t c : platform::Utf8ToUtf16(text)) {
            const uint8_t low = static_cast<uint8_t>(c), high = static_cast<uint8_t>(c >> 8);
            bytes.push_back(encoding.BigEndian ? high : low);
            bytes.push_back(encoding.BigEndian ? low : high);
        }
        WriteFileBytes(dir.Path() + "/install.inf", bytes);
        const TCursorScheme scheme = ReadCursorScheme(dir.Path()); // the folder's .inf decides
        EXPECT_EQ(scheme.Name, "Schéma");
        EXPECT_EQ(FileOf(scheme, "Arrow"), "Busy.ani");
        EXPECT_EQ(FileOf(scheme, "Hand"), "Link Select.cur");
        ASSERT_EQ(scheme.Missing.size(), 1u);
        EXPECT_EQ(scheme.Missing[0], "AppStarting: gone.cur");
    }
}

// Sparkle.cur has no role and goes to Unmatched; wait.cur is a second Wait and goes to Repeated.
// notes.txt appears in neither, so each list holds one name.
TEST(CursorScheme, FromFileNamesOfAFolder) {
    TempDir dir;
    for (const char* name : {"Busy.ani", "Text Select.cur", "Link Select.cur"})
        fs::copy_file(Pack + "/" + name, dir.Path() + "/" + name);
    fs::copy_file(Pack + "/Unavailable.cur", dir.Path() + "/Sparkle.cur");
    fs::copy_file(Pack + "/Normal Select.cur", dir.Path() + "/wait.cur"); // after Busy.ani
    WriteFileBytes(dir.Path() + "/notes.txt", {'x'});
    const TCursorScheme scheme = ReadCursorScheme(dir.Path());
    EXPECT_EQ(scheme.RoleCount(), 3);
    EXPECT_EQ(FileOf(scheme, "Wait"), "Busy.ani");
    EXPECT_EQ(FileOf(scheme, "IBeam"), "Text Select.cur");
    EXPECT_EQ(FileOf(scheme, "Hand"), "Link Select.cur");
    ASSERT_EQ(scheme.Unmatched.size(), 1u);
    EXPECT_EQ(fs::path(scheme.Unmatched[0]).filename(), "Sparkle.cur");
    ASSERT_EQ(scheme.Repeated.size(), 1u);
    EXPECT_EQ(fs::path(scheme.Repeated[0]).filename(), "wait.cur");
}

// An .inf with no usable lines throws whether it is read directly or as the folder's .inf; a
// missing .inf path throws too.
TEST(CursorScheme, NothingToTake) {
    TempDir dir;
    WriteFileBytes(dir.Path() + "/install.inf", {'[', 'x', ']'});
    EXPECT_THROW(ReadSchemeFromInf(dir.Path() + "/install.inf"), Exception);
    EXPECT_THROW(ReadCursorScheme(dir.Path()), Exception);
    EXPECT_THROW(ReadCursorScheme(dir.Path() + "/absent.inf"), Exception);
}

} // namespace
} // namespace pictavo
