// A Wine prefix's registry values, environment strings over Wine's defaults, drives and
// case-insensitive paths.

#include "launchers/WinePrefix.h"
#include "library/PrivateTempFolder.h"
#include "tests/launchers/CraftedPrefix.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

// The text appended to SystemReg holds edge cases: a section header with trailing text, an escaped
// quote, a dword, the default value written as @, and a header missing its ']'.
TEST(WineRegistry, ValuesAsWineWritesThem) {
    const TRegistryValues values = ParseWineRegistry(
        crafted::SystemReg() + "\n[Software\\\\Odd] 1\n\"Quote\"=\"say \\\"hi\\\"\"\n"
                               "\"Number\"=dword:00000001\n@=\"default\"\n[Cut\n\"X\"=\"y\"\n");
    // Key path and value name are given in a different case from SystemReg and still match, so
    // lookups ignore case.
    EXPECT_EQ(RegistryValue(values, "software\\microsoft\\windows\\currentversion",
                            "programfilesdir (X86)"),
              "C:\\Program Files (x86)");
    const std::string environment =
        "System\\CurrentControlSet\\Control\\Session Manager\\Environment";
    EXPECT_EQ(RegistryValue(values, environment, "windir"), "C:\\windows");
    // Environment strings are stored as written; %ProgramFiles% stays unexpanded at this level.
    EXPECT_EQ(RegistryValue(values, environment, "GAMES"), "%ProgramFiles%\\è");
    EXPECT_EQ(RegistryValue(values, "Software\\Odd", "Quote"), "say \"hi\"");
    // A dword line yields an empty string, so only string values are returned here.
    EXPECT_EQ(RegistryValue(values, "Software\\Odd", "Number"), "");
    // The @ line is stored under the empty value name.
    EXPECT_EQ(RegistryValue(values, "Software\\Odd", ""), "default");
    // "X" follows a header without its closing bracket, and no key named "Cut" receives it.
    EXPECT_EQ(RegistryValue(values, "Cut", "X"), "");
    const TRegistryValues user = ParseWineRegistry(crafted::UserReg("tester"));
    // user.reg is parsed on its own. Its TOOLS still refers to %GAMES%, which only the system file
    // defines.
    EXPECT_EQ(RegistryValue(user, "Environment", "TOOLS"), "%GAMES%\\工具");
}

// Each test gets a fresh temporary folder and a prefix crafted inside it by SetUp. Prefix() joins
// work.Path() and "prefix" with no separator.
class WinePrefixTest : public testing::Test {
protected:
    void SetUp() override { crafted::MakePrefix(Prefix()); }
    std::string Prefix() const { return work.Path() + "prefix"; }
    TPrivateTempFolder work;
};

TEST_F(WinePrefixTest, EnvironmentFromTheRegistryOverWinesDefaults) {
    const TWinePrefix prefix(Prefix());
    // Variable names match in any case, several can appear in one text, and per-user values build
    // on the user "tester". TOOLS traces as %GAMES%\工具, then GAMES as %ProgramFiles%\è, giving
    // C:\Program Files\è\工具. Unknown names and lone '%' are kept verbatim, and "%%" is no escape:
    // in "50%%ProgramData%" the first '%' stays and the name after it expands.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"%ProgramFiles%\\Game", "C:\\Program Files\\Game"},
        {"%programfiles(x86)%", "C:\\Program Files (x86)"},
        {"%SystemRoot%|%windir%", "C:\\windows|C:\\windows"},
        {"%USERPROFILE%", "C:\\users\\tester"},
        {"%APPDATA%", "C:\\users\\tester\\AppData\\Roaming"},
        {"%LOCALAPPDATA%", "C:\\users\\tester\\AppData\\Local"},
        {"%PUBLIC%", "C:\\users\\Public"},
        {"%ProgramData%", "C:\\ProgramData"},
        {"%CommonProgramFiles%", "C:\\Program Files\\Common Files"},
        {"%TOOLS%\\x", "C:\\Program Files\\è\\工具\\x"}, // user's value over the system's
        {"100% %NOSUCH% %", "100% %NOSUCH% %"},
        {"50%%ProgramData%", "50%C:\\ProgramData"},
    };
    for (const auto& [text, expanded] : cases)
        EXPECT_EQ(prefix.Expand(text), expanded) << text;
}

// With both registry files gone and no syswow64 folder, the values fall back: ProgramFiles(x86)
// becomes the plain Program Files, and the user name still resolves.
TEST_F(WinePrefixTest, DefaultsWithoutRegistryFilesAndForA32BitPrefix) {
    ::unlink((Prefix() + "/system.reg").c_str());
    ::unlink((Prefix() + "/user.reg").c_str());
    ::rmdir((Prefix() + "/drive_c/windows/syswow64").c_str());
    const TWinePrefix prefix(Prefix());
    EXPECT_EQ(prefix.Expand("%ProgramFiles(x86)%"), "C:\\Program Files");
    EXPECT_EQ(prefix.Expand("%APPDATA%"), "C:\\users\\tester\\AppData\\Roaming");
    EXPECT_EQ(prefix.Expand("%windir%"), "C:\\windows");
}

// Files are created in mixed case, including non-ASCII letters. The "-d" sibling folder is reached
// through the d: drive in the expected paths.
TEST_F(WinePrefixTest, PathsAreFoundWithoutRegardToCase) {
    crafted::WriteBytes(Prefix() + "/drive_c/Program Files/Game/app.exe", "x");
    crafted::WriteBytes(Prefix() + "/drive_c/Program Files/Äpfel/Über.exe", "x");
    crafted::WriteBytes(Prefix() + "-d/Setup/Run.EXE", "x");
    const TWinePrefix prefix(Prefix());
    const std::string c = Prefix() + "/dosdevices/c:";
    const std::vector<std::pair<std::string, std::string>> found = {
        {"C:\\PROGRAM FILES\\Game\\APP.EXE", c + "/Program Files/Game/app.exe"},
        {"c:/program files/game/app.exe", c + "/Program Files/Game/app.exe"},
        {"%ProgramFiles%\\GAME\\.\\x\\..\\app.exe", c + "/Program Files/Game/app.exe"},
        {"C:\\program files\\äPFEL\\über.exe", c + "/Program Files/Äpfel/Über.exe"},
        {"d:\\setup\\run.exe", Prefix() + "/dosdevices/d:/Setup/Run.EXE"},
        {"\\\\?\\C:\\Program Files\\Game", c + "/Program Files/Game"},
    };
    for (const auto& [windows, unix] : found)
        EXPECT_EQ(prefix.UnixPath(windows).value_or("(none)"), unix) << windows;
    // A missing file, a drive with no mapping, a path with no drive and a UNC path all give no
    // result.
    for (const std::string missing :
         {"C:\\Program Files\\Game\\other.exe", "E:\\app.exe", "app.exe", "\\\\server\\x"})
        EXPECT_FALSE(prefix.UnixPath(missing)) << missing;
    // UnixPathBelow resolves a relative Windows path under a given Unix folder with the same case
    // rule.
    EXPECT_EQ(prefix.UnixPathBelow(c + "/Program Files", "game\\APP.exe").value_or(""),
              c + "/Program Files/Game/app.exe");
}

// ShortcutFolders returns Windows paths that may still hold variables, so each is expanded before
// comparing. The expected list also fixes the order: start-menu, desktop, common-start-menu,
// common-desktop.
TEST_F(WinePrefixTest, ShortcutFoldersFromTheRegistryOrTheirDefaults) {
    const TWinePrefix prefix(Prefix());
    std::vector<std::string> folders;
    for (const auto& folder : prefix.ShortcutFolders())
        folders.push_back(folder.Kind + "=" + prefix.Expand(folder.WindowsPath));
    EXPECT_EQ(folders,
              (std::vector<std::string>{
                  "start-menu=C:\\users\\tester\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu",
                  "desktop=C:\\users\\tester\\Desktop",
                  "common-start-menu=C:\\ProgramData\\Microsoft\\Windows\\Start Menu",
                  "common-desktop=C:\\users\\Public\\Desktop"}));
    // The crafted prefix counts as a prefix, but the temporary folder holding it does not.
    EXPECT_TRUE(TWinePrefix::IsPrefix(Prefix()));
    EXPECT_FALSE(TWinePrefix::IsPrefix(work.Path()));
}

} // namespace
} // namespace pictavo
