/*
 * Surveys a Steam game's install folder and ranks its Windows programs to find the likely game
 * program. SurveyGameFolder walks the folder tree within MaxSurveyDepth and MaxSurveyEntries,
 * collecting each .exe with its relative path, depth and size, and notes whether an executable ELF
 * file is present. GameProgramsInOrder drops helper programs such as installers and
 * redistributables through IsHelperProgram. It scores the rest by how closely their file names
 * match the game's name or install folder, and puts the close ones first. IsWindowsGame decides
 * from a compatibility tool or the app's OS list, and falls back on the survey only when those do
 * not decide.
 */
#include "launchers/steam/GamePrograms.h"

#include "icons/ExportNames.h"
#include "launchers/steam/AppInfo.h"
#include "platform/CaseFolding.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pictavo::steam {

namespace {

bool EndsWith(const std::string& text, const char* tail) {
    const size_t length = std::strlen(tail);
    return text.size() >= length && text.compare(text.size() - length, length, tail) == 0;
}

bool Holds(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// Letters and digits alone, in lower case: "Hollow_Knight" -> "hollowknight".
std::string Squeezed(const std::string& text) {
    std::string squeezed;
    // Bytes of 0x80 and above are kept, so the UTF-8 letters of non-English names survive.
    for (char c : platform::LowerCase8(text))
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            static_cast<unsigned char>(c) >= 0x80)
            squeezed.push_back(c);
    return squeezed;
}

// The words of three or more characters, in lower case.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // The added space makes sure the last word is ended and counted.
    for (char c : platform::LowerCase8(text) + " ") {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            static_cast<unsigned char>(c) >= 0x80) {
            word.push_back(c);
            continue;
        }
        // Words shorter than three characters are dropped, so "of" never counts as a shared word.
        if (word.size() >= 3)
            words.push_back(word);
        word.clear();
    }
    return words;
}

bool IsElfProgram(int folderFd, const char* name) {
    // O_NOFOLLOW skips symbolic links and O_NONBLOCK keeps the open from blocking on a FIFO; any
    // failure to open counts as not a program.
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    unsigned char magic[4] = {};
    // Only a file whose first four bytes are the ELF signature counts, and a short read counts as
    // not ELF.
    const bool elf = ::read(fd, magic, 4) == 4 && std::memcmp(magic,
                                                              "\x7F"
                                                              "ELF",
                                                              4) == 0;
    ::close(fd);
    return elf;
}

class FolderSurvey {
public:
    explicit FolderSurvey(TGameFolder& result) : FResult(result) {}

    void Walk(const std::string& folder, const std::string& relative, int depth) {
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr)
            return;
        std::vector<std::string> subfolders;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            // FEntries counts entries across the whole walk; once it passes MaxSurveyEntries, the
            // remaining entries are still read from the directory but ignored.
            if (name == "." || name == ".." || ++FEntries > MaxSurveyEntries)
                continue;
            struct stat info {};
            // AT_SYMLINK_NOFOLLOW makes a link neither a folder nor a file here, so the walk never
            // follows a link out of the install folder or into a loop.
            if (::fstatat(::dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            const std::string rel = relative.empty() ? name : relative + "/" + name;
            if (S_ISDIR(info.st_mode)) {
                subfolders.push_back(name);
            } else if (S_ISREG(info.st_mode)) {
                // The .exe test ignores case, so GAME.EXE counts.
                if (EndsWith(platform::LowerCase8(name), ".exe"))
                    FResult.WindowsPrograms.push_back({PathInFolder(folder, name), rel, depth,
                                                       static_cast<int64_t>(info.st_size)});
                else if (!FResult.HasLinuxProgram && (info.st_mode & 0111) != 0 &&
                         IsElfProgram(::dirfd(dir), name.c_str()))
                    FResult.HasLinuxProgram = true;
            }
        }
        ::closedir(dir);
        // The directory is closed before recursing, so only one handle is open at a time; a folder
        // at MaxSurveyDepth has its files listed, but its subfolders are not entered.
        if (depth + 1 > MaxSurveyDepth)
            return;
        // Subfolders are entered in sorted order, so the entry budget is spent the same way on
        // every run whatever order readdir returns.
        std::sort(subfolders.begin(), subfolders.end());
        for (const std::string& name : subfolders)
            Walk(PathInFolder(folder, name), relative.empty() ? name : relative + "/" + name,
                 depth + 1);
    }

private:
    TGameFolder& FResult;
    int FEntries = 0;
};

} // namespace

TGameFolder SurveyGameFolder(const std::string& installFolder) {
    TGameFolder folder;
    FolderSurvey(folder).Walk(installFolder, "", 0);
    // Sorting by relative path makes the order independent of directory listing order;
    // GameProgramsInOrder's stable sort keeps this order among ties.
    std::sort(folder.WindowsPrograms.begin(), folder.WindowsPrograms.end(),
              [](const TProgramFile& a, const TProgramFile& b) {
                  return a.RelativePath < b.RelativePath;
              });
    return folder;
}

bool IsHelperProgram(const std::string& relativePath, const std::string& gameName,
                     const std::string& installDir) {
    const std::string path = platform::LowerCase8(relativePath);
    // A helper word that also appears in the squeezed game name or install folder is part of the
    // game's own name and is excused, so for "Crash Bandicoot" a program named crash.exe is not
    // treated as a helper.
    const std::string game = Squeezed(gameName) + " " + Squeezed(installDir);
    const auto helper = [&game](const std::string& text, const char* part) {
        return Holds(text, part) && !Holds(game, part);
    };
    const std::string name = platform::FileNameOf(path);
    // A file name that starts with "unins", such as unins000.exe, is a helper.
    if (name.rfind("unins", 0) == 0 && !Holds(game, "unins"))
        return true;
    static const char* const helperNames[] = {
        "uninstall", "crash",         "setup",      "install",    "redist",
        "dxweb",     "dotnet",        "directx",    "physx",      "oalinst",
        "prereq",    "easyanticheat", "battleye",   "beservice",  "updater",
        "bugreport", "errorreport",   "cefprocess", "subprocess", "helper"};
    for (const char* part : helperNames)
        if (helper(name, part))
            return true;
    // Folder words match anywhere in the folder part of the lower-cased path at any depth, so
    // _commonredist/vcredist/x64 holds "redist".
    const std::string folder = platform::FolderPartOf(path);
    static const char* const helperFolders[] = {"redist",        "directx",   "dotnet",
                                                "vcredist",      "installer", "prereq",
                                                "easyanticheat", "battleye",  "physx"};
    for (const char* part : helperFolders)
        if (helper(folder, part))
            return true;
    return false;
}

// Scores 3 when the squeezed base name equals the game name or install folder, 2 when one contains
// the other, 1 when they share a word, and 0 otherwise. For the game "Hollow Knight", the base
// names hollow_knight, hollowknightlauncher and knight_tool score 3, 2 and 1.
int NameCloseness(const std::string& programPath, const std::string& gameName,
                  const std::string& installDir) {
    const std::string program = Squeezed(platform::BaseNameOf(platform::FileNameOf(programPath)));
    // A name with no letters or digits cannot match anything.
    if (program.empty())
        return 0;
    int best = 0;
    for (const std::string& other : {Squeezed(gameName), Squeezed(installDir)}) {
        if (other.empty())
            continue;
        if (program == other)
            return 3;
        // The three-character minimum keeps a short name such as "go" from matching inside longer
        // names.
        const bool holds = (other.size() >= 3 && Holds(program, other.c_str())) ||
                           (program.size() >= 3 && Holds(other, program.c_str()));
        if (holds)
            best = std::max(best, 2);
    }
    // Containment is checked before word matches, so a score of 2 is never lowered to 1.
    if (best > 0)
        return best;
    const std::vector<std::string> programWords =
        Words(platform::BaseNameOf(platform::FileNameOf(programPath)));
    for (const std::string& text : {gameName, installDir})
        for (const std::string& word : Words(text))
            if (std::find(programWords.begin(), programWords.end(), word) != programWords.end())
                return 1;
    return 0;
}

std::vector<TProgramFile> GameProgramsInOrder(const TGameFolder& folder,
                                              const std::string& gameName,
                                              const std::string& installDir, size_t& named) {
    std::vector<std::pair<int, TProgramFile>> close;
    std::vector<TProgramFile> others;
    for (const TProgramFile& program : folder.WindowsPrograms) {
        // Helper programs are dropped entirely and appear in neither group.
        if (IsHelperProgram(program.RelativePath, gameName, installDir))
            continue;
        const int closeness = NameCloseness(program.Path, gameName, installDir);
        if (closeness > 0)
            close.emplace_back(closeness, program);
        else
            others.push_back(program);
    }
    // Closer names come first, then shallower files, then larger ones, so a 3 at depth 0 comes
    // before a 3 at depth 2.
    std::stable_sort(close.begin(), close.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first > b.first;
        if (a.second.Depth != b.second.Depth)
            return a.second.Depth < b.second.Depth;
        return a.second.Size > b.second.Size;
    });
    std::vector<TProgramFile> ordered;
    for (auto& [closeness, program] : close)
        ordered.push_back(program);
    // `named` tells the caller how many leading entries matched the name; the rest follow in
    // relative-path order.
    named = ordered.size();
    ordered.insert(ordered.end(), others.begin(), others.end());
    return ordered;
}

bool IsWindowsGame(bool hasCompatTool, const std::string& osList,
                   const std::function<const TGameFolder&()>& folder) {
    // A compatibility tool settles the question without touching the folder.
    if (hasCompatTool)
        return true;
    // A non-empty OS list without Linux means Windows; a list that names Linux falls through to
    // the survey instead of deciding for Linux.
    if (!osList.empty() && !OsListHasLinux(osList))
        return true;
    // The folder is surveyed only here, through the callback, so the walk is skipped whenever an
    // earlier check decides.
    const TGameFolder& programs = folder();
    // A folder with .exe files and no ELF program counts as Windows, while a folder with no .exe
    // files does not.
    return !programs.WindowsPrograms.empty() && !programs.HasLinuxProgram;
}

} // namespace pictavo::steam
