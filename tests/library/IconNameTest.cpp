// The icon name a program's icon takes in an icon theme: the file's name, or for a file
// name that is not ASCII the program's own name from its version resource.

#include "library/IconName.h"
#include "library/PrivateTempFolder.h"
#include "library/ProgramVersion.h"
#include "tests/library/ProgramChecks.h"
#include "util/Stream.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

struct NameCase {
    const char* File;
    const char* InternalName;
    const char* OriginalFilename;
    const char* Name;
};

TEST(ThemeIconNameOf, FileNameOrTheProgramsOwnName) {
    const NameCase cases[] = {
        {"/games/My Game.exe", "", "", "my-game"},
        {"Setup_v1.2.EXE", "", "", "setup_v1.2"},
        {"C++ (x64)+.dll", "", "", "c----x64--"},
        {"noextension", "", "", "noextension"},
        {"...exe", "", "", "icon"}, // dots alone would be no name of its own
        {"+++.exe", "", "", "icon"}, // nor dashes alone
        // An ASCII file name wins over the version resource.
        {"/w/notepad2.exe", "Notepad", "NOTEPAD.EXE", "notepad2"},
        // Not ASCII: InternalName, then OriginalFilename, without their extensions.
        {"/w/任务管理器.exe", "Taskmgr", "Taskmgr.exe.mui", "taskmgr"},
        {"/w/任务管理器.exe", "", "Taskmgr.exe.mui", "taskmgr"},
        {"/w/任务管理器.exe", "任务", "TaskMgr.EXE", "taskmgr"},
        {"/w/记事本.exe", "Note Pad.exe", "", "note-pad"},
        // Neither gives an ASCII name: letters and digits of any script stay.
        {"/w/任务管理器.exe", "", "", "任务管理器"},
        {"/w/任务管理器 2.exe", "任务", "***", "任务管理器-2"},
        {"Ärger-Spiel.exe", "", "", "ärger-spiel"},
        {"/w/ΑΒΓ.exe", "", "", "αβγ"},
        {"/w/！？.exe", "", "", "icon"}, // punctuation of another script is no letter
        {"/w/😀x.exe", "", "", "-x"},   // one dash for a character outside the 16-bit plane
    };
    for (const NameCase& c : cases) {
        const std::string name = ThemeIconNameOf(c.File, c.InternalName, c.OriginalFilename);
        EXPECT_EQ(name, c.Name) << c.File << " / " << c.InternalName << " / " << c.OriginalFilename;
        EXPECT_TRUE(IsThemeIconName(name)) << name;
    }
}

TEST(IsThemeIconName, LettersAndDigitsOfAnyScriptWithDotsDashesAndUnderscores) {
    for (const std::string bad : {"", ".", "..", "---", "-._", "a/b", "a b", "a\n", "a\xff",
                                  "\xe4", "任务 管理", "x！"})
        EXPECT_FALSE(IsThemeIconName(bad)) << bad;
    for (const std::string good :
         {"org.example.MyGame", "wine-notepad_1", ".hidden", "ä", "任务管理器", "-x", "7"})
        EXPECT_TRUE(IsThemeIconName(good)) << good;
}

// The version resource is read from the file itself when its name is not ASCII.
TEST(ThemeIconName, ReadsTheVersionResourceOfAProgramWithAChineseName) {
    TPrivateTempFolder work;
    const std::string program = work.Path() + "任务管理器.exe";
    WriteFileBytes(program, ReadFileBytes(test::ProgramFixture("prog32.exe")));
    TProgramVersionChange change;
    change.ProgramFileName = program;
    change.Strings = {{"InternalName", "Taskmgr"}, {"OriginalFilename", "Taskmgr.exe.mui"}};
    SetProgramVersion(change);
    EXPECT_EQ(ThemeIconName(program), "taskmgr");

    const std::string icon = work.Path() + "图标.ico";
    WriteFileBytes(icon, ReadFileBytes(std::string(PICTAVO_FIXTURES) + "/pe/one.ico"));
    EXPECT_EQ(ThemeIconName(icon), "图标");
    EXPECT_EQ(ThemeIconName(work.Path() + "missing 文件.exe"), "missing-文件");
}

} // namespace
} // namespace pictavo
