#pragma once
// The programs in a game's install folder: its Windows programs (.exe) with the
// ones that are no game left out (uninstallers, crash handlers, set-ups,
// redistributables), the order in which they are tried for the game's icon, and
// whether the folder holds a Linux program.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pictavo::steam {

struct TProgramFile {
    std::string Path;
    std::string RelativePath; // below the install folder
    int Depth = 0;            // 0 for a program in the install folder itself
    int64_t Size = 0;
};

struct TGameFolder {
    std::vector<TProgramFile> WindowsPrograms; // every .exe, helpers included
    bool HasLinuxProgram = false;              // an executable ELF file
};

// Walks the folder and the folders below it (not through symbolic links to folders;
// at most MaxSurveyDepth deep and MaxSurveyEntries entries in all).
TGameFolder SurveyGameFolder(const std::string& installFolder);
constexpr int MaxSurveyDepth = 8;
constexpr int MaxSurveyEntries = 20000;

// Whether a program is no game: an uninstaller, a crash handler or reporter, a set-up
// or installer, a redistributable or a program in a folder of redistributables. A word
// that is part of the game's own name or folder marks no helper ("Crash Bandicoot").
bool IsHelperProgram(const std::string& relativePath, const std::string& gameName = "",
                     const std::string& installDir = "");

// How close a program's name is to the game's name or install folder: 3 the same
// (letters and digits alike, case aside), 2 one holds the other, 1 a shared word of
// three or more letters, 0 nothing in common.
int NameCloseness(const std::string& programPath, const std::string& gameName,
                  const std::string& installDir);

// The programs that are no helpers, those with a name close to the game's first
// (closest first, then the shallowest, then the largest file), then the others in
// folder order. `named` receives how many of them come first by name.
std::vector<TProgramFile> GameProgramsInOrder(const TGameFolder& folder,
                                              const std::string& gameName,
                                              const std::string& installDir, size_t& named);

// A game run as a Windows program: one Steam runs with a compatibility tool, or whose
// oslist (when known) lacks Linux, or whose folder holds Windows programs and no
// Linux one. A game that is none of these is a native Linux game.
// `folder` is called only when the first two do not decide.
bool IsWindowsGame(bool hasCompatTool, const std::string& osList,
                   const std::function<const TGameFolder&()>& folder);

} // namespace pictavo::steam
