// The table of pictavo-cli commands. Each command lives in its own cmd_*.cpp file.

#include "cli/Command.h"

namespace pictavo::cli {

// Declares the run function and help text of each command, defined in the cmd_*.cpp files, and
// gathers them into one table that Commands returns. Each entry pairs a command's name and
// one-line summary with its help text and the function that runs it, in the order the entries are
// listed.
int RunImages(const Arguments& args);
extern const char ImagesHelp[];
int RunIcons(const Arguments& args);
extern const char IconsHelp[];
int RunVersion(const Arguments& args);
extern const char VersionHelp[];
int RunScan(const Arguments& args);
extern const char ScanHelp[];
int RunExtract(const Arguments& args);
extern const char ExtractHelp[];
int RunBuild(const Arguments& args);
extern const char BuildHelp[];
int RunRemove(const Arguments& args);
extern const char RemoveHelp[];
int RunCursorTheme(const Arguments& args);
extern const char CursorThemeHelp[];
int RunSetIcon(const Arguments& args);
extern const char SetIconHelp[];
int RunLaunchersCommand(const Arguments& args);
extern const char LaunchersHelp[];
int RunMakeIcon(const Arguments& args);
extern const char MakeIconHelp[];
int RunSteam(const Arguments& args);
extern const char SteamHelp[];

// The table is a function-local static, built on the first call. Code in other files that runs
// during static initialization therefore never reads it before it exists, and C++11 makes that
// first construction thread-safe.
const std::vector<Command>& Commands() {
    static const std::vector<Command> table = {
        {"images", "list the images of an ICO or CUR file", ImagesHelp, RunImages},
        {"icons", "list the icons of a module or ICO/CUR file", IconsHelp, RunIcons},
        {"version", "show the version information of a file or of pictavo", VersionHelp,
         RunVersion},
        {"scan", "list the files of a folder that hold icons", ScanHelp, RunScan},
        {"extract", "write icons of a file as .ico files", ExtractHelp, RunExtract},
        {"build", "collect icons into an icon library", BuildHelp, RunBuild},
        {"remove", "remove an icon from an icon library", RemoveHelp, RunRemove},
        {"cursor-theme", "write a Windows cursor pack as a Linux cursor theme", CursorThemeHelp,
         RunCursorTheme},
        {"set-icon", "replace the icon of a Windows program", SetIconHelp, RunSetIcon},
        {"launchers", "make desktop entries for the shortcuts of a Wine prefix", LaunchersHelp,
         RunLaunchersCommand},
        {"make-icon", "make ICO, ICNS, PNG and theme icons from one picture", MakeIconHelp,
         RunMakeIcon},
        {"steam", "give Steam's games and non-Steam shortcuts their own icons", SteamHelp,
         RunSteam},
    };
    // A reference to the one static table is returned, so every caller sees the same entries for
    // the life of the program, with no copy made.
    return table;
}

} // namespace pictavo::cli
