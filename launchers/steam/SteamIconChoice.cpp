/*
 * Chooses the icon of a Steam game or a non-Steam shortcut by trying candidate files in a fixed
 * order of preference, keeping one that really yields an icon. For a game, Steam's cached icon
 * wins unless it is poor; then the game's programs are tried, programs matching the game's name
 * first, then the largest files, compared by icon quality. For a shortcut, the icon field comes
 * first, then its program, or, when that program is a Wine or Proton runner, the .exe files named
 * in its launch options. When nothing is found, each failure's reason is gathered into the
 * choice's Reason. The loaded icon is kept in TChosenIcon, so LoadChosenIcon need not read the
 * file again.
 */
#include "launchers/steam/SteamIconChoice.h"

#include "icons/MultiIcon.h"
#include "launchers/Launchers.h"
#include "launchers/steam/Shortcuts.h"
#include "launchers/steam/SteamFolders.h"
#include "library/FileIcons.h"
#include "library/IconTheme.h"
#include "platform/CaseFolding.h"
#include "platform/Paths.h"
#include "util/Exceptions.h"

#include <algorithm>
#include <exception>

namespace pictavo::steam {

namespace {

// Programs whose icon is read when no name is close: the largest files first.
constexpr size_t MaxProgramsCompared = 16;

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The icon at the location, or null when the file gives none; `error` gets why.
std::shared_ptr<TMultiIcon> LoadIconAt(const TIconLocation& location, std::string& error) {
    if (!IsRegularFile(location.File)) {
        error = location.File + ": no such file";
        return nullptr;
    }
    auto icon = std::make_shared<TMultiIcon>();
    try {
        // A resource Id, parsed from a negative number, takes precedence over Index. An Index at
        // or beyond the file's icon count is "no icon".
        if (!location.Id.empty())
            LoadFileIconById(*icon, location.File, location.Id);
        else if (IconCountOfFile(location.File) > location.Index)
            LoadFileIcon(*icon, location.File, location.Index);
        else
            throw Exception("no icon");
    } catch (const std::exception& failure) {
        error = location.File + ": " + failure.what();
        return nullptr;
    }
    // A file that loads but holds no image, or only images of size 0, still counts as having no
    // icon.
    if (icon->IconCount() == 0 || IconQualityOf(*icon).Size == 0) {
        error = location.File + ": no icon";
        return nullptr;
    }
    return icon;
}

std::shared_ptr<TChosenIcon> Chosen(const TIconLocation& location, TIconHow how,
                                    std::shared_ptr<TMultiIcon> icon) {
    auto chosen = std::make_shared<TChosenIcon>();
    chosen->File = location.File;
    chosen->Index = location.Index;
    chosen->Id = location.Id;
    chosen->How = how;
    chosen->Icon = std::move(icon);
    return chosen;
}

// The game's main program with its icon, or null.
std::shared_ptr<TChosenIcon> ProgramIcon(const TGameFolder& folder, const std::string& gameName,
                                         const std::string& installDir) {
    // `named` receives how many programs at the front of the list match the game; the first of
    // these that has an icon wins outright.
    size_t named = 0;
    std::vector<TProgramFile> programs = GameProgramsInOrder(folder, gameName, installDir, named);
    std::string ignored;
    for (size_t i = 0; i < named; ++i)
        if (auto icon = LoadIconAt({programs[i].Path, 0, ""}, ignored))
            return Chosen({programs[i].Path, 0, ""}, TIconHow::ProgramByName, icon);
    std::vector<TProgramFile> others(programs.begin() + static_cast<std::ptrdiff_t>(named),
                                     programs.end());
    // Largest files first. stable_sort keeps the earlier order among equal sizes, and only the
    // largest 16 are opened, which bounds the cost in folders with many programs.
    std::stable_sort(others.begin(), others.end(),
                     [](const TProgramFile& a, const TProgramFile& b) { return a.Size > b.Size; });
    if (others.size() > MaxProgramsCompared)
        others.resize(MaxProgramsCompared);
    std::shared_ptr<TChosenIcon> best;
    TIconQuality bestQuality;
    for (const TProgramFile& program : others) {
        auto icon = LoadIconAt({program.Path, 0, ""}, ignored);
        if (icon == nullptr)
            continue;
        const TIconQuality quality = IconQualityOf(*icon);
        // Only a strictly better icon replaces the best, so at equal quality the larger file, met
        // earlier, wins.
        if (best == nullptr || IsBetterIcon(quality, bestQuality)) {
            best = Chosen({program.Path, 0, ""}, TIconHow::ProgramLargestIcon, icon);
            bestQuality = quality;
        }
    }
    return best;
}

} // namespace

const char* IconHowText(TIconHow how) {
    switch (how) {
    case TIconHow::SteamCache:
        return "steam-cache";
    case TIconHow::ProgramByName:
        return "program-name";
    case TIconHow::ProgramLargestIcon:
        return "program-largest-icon";
    case TIconHow::IconField:
        return "icon-field";
    case TIconHow::ShortcutProgram:
        return "exe";
    case TIconHow::LaunchOptions:
        return "launch-options";
    }
    return "";
}

TIconQuality IconQualityOf(const TMultiIcon& icon) {
    TIconQuality best;
    for (const ThemeImageShape& shape : ThemeImageShapes(icon)) {
        // Quality is the longer side, then the depth: 48 pixels at 8 bits beats 32 pixels at 32
        // bits.
        const TIconQuality quality{std::max(shape.Width, shape.Height), shape.Depth};
        if (IsBetterIcon(quality, best))
            best = quality;
    }
    return best;
}

bool IsPoorIcon(const TIconQuality& quality) {
    // 32 pixels at 4 bits is poor; 32 pixels at 8 bits, or 48 pixels at 4 bits, is not.
    return quality.Size <= 32 && quality.Depth <= 4;
}

bool IsBetterIcon(const TIconQuality& a, const TIconQuality& b) {
    return a.Size > b.Size || (a.Size == b.Size && a.Depth > b.Depth);
}

TIconChoice ChooseGameIcon(const std::string& cacheFile,
                           const std::function<const TGameFolder&()>& folder,
                           const std::string& gameName, const std::string& installDir) {
    TIconChoice choice;
    std::string cacheProblem;
    std::shared_ptr<TMultiIcon> cached;
    if (cacheFile.empty())
        cacheProblem = "appinfo.vdf names no cached icon";
    else
        cached = LoadIconAt({cacheFile, 0, ""}, cacheProblem);
    // A cached icon that is good enough is used without looking in the install folder at all.
    if (cached != nullptr && !IsPoorIcon(IconQualityOf(*cached))) {
        choice.Chosen = Chosen({cacheFile, 0, ""}, TIconHow::SteamCache, cached);
        return choice;
    }
    // The folder is produced by a callback, so it is built only when the cache is missing,
    // unreadable or poor.
    std::shared_ptr<TChosenIcon> program = ProgramIcon(folder(), gameName, installDir);
    // A poor cached icon is still kept unless a program's icon is strictly better.
    if (cached != nullptr && (program == nullptr || !IsBetterIcon(IconQualityOf(*program->Icon),
                                                                  IconQualityOf(*cached)))) {
        choice.Chosen = Chosen({cacheFile, 0, ""}, TIconHow::SteamCache, cached);
        return choice;
    }
    if (program != nullptr) {
        choice.Chosen = program;
        // Here a cached icon can only exist if it is poor, so the reason names poor quality;
        // otherwise it explains why the cache gave nothing.
        choice.Reason =
            cached != nullptr ? "the cached icon has 16 colours at 32 pixels" : cacheProblem;
        return choice;
    }
    choice.Reason = cacheProblem + "; no program in the install folder has an icon";
    return choice;
}

TIconChoice ChooseShortcutIcon(const TShortcut& shortcut) {
    TIconChoice choice;
    std::vector<std::string> problems;
    std::string problem;
    // The icon field's location may carry a ",index" or ",-id". If it fails, its problem is kept
    // only for the Reason.
    if (!shortcut.Icon.empty()) {
        const TIconLocation location = ParseIconLocation(shortcut.Icon);
        if (auto icon = LoadIconAt(location, problem)) {
            choice.Chosen = Chosen(location, TIconHow::IconField, icon);
            return choice;
        }
        problems.push_back(problem);
    }
    const std::string exe = UnquotedPath(shortcut.Exe);
    if (exe.empty()) {
        problems.push_back("the shortcut names no program");
    } else if (!IsWineRunner(exe)) {
        if (auto icon = LoadIconAt({exe, 0, ""}, problem)) {
            choice.Chosen = Chosen({exe, 0, ""}, TIconHow::ShortcutProgram, icon);
            return choice;
        }
        problems.push_back(problem);
    } else {
        bool found = false;
        // Every word ending in ".exe", in any case, is tried in order until one has an icon.
        for (const std::string& word : SplitCommandLine(shortcut.LaunchOptions)) {
            if (!EndsWith(platform::LowerCase8(word), ".exe"))
                continue;
            found = true;
            std::string program = word;
            // "Z:\games\x.exe" becomes "\games\x.exe" and then "/games/x.exe". A relative word is
            // joined to the start folder; a path on any other drive letter is used as it stands.
            if (program.size() > 2 && (program[0] == 'Z' || program[0] == 'z') &&
                program[1] == ':') {
                program = program.substr(2); // Wine's drive of the whole file system
                std::replace(program.begin(), program.end(), '\\', '/');
            } else if (program[0] != '/' && !UnquotedPath(shortcut.StartDir).empty()) {
                program = UnquotedPath(shortcut.StartDir) + "/" + program;
            }
            if (auto icon = LoadIconAt({program, 0, ""}, problem)) {
                choice.Chosen = Chosen({program, 0, ""}, TIconHow::LaunchOptions, icon);
                return choice;
            }
            problems.push_back(problem);
        }
        if (!found)
            problems.push_back("the launch options name no Windows program");
    }
    // Problems are joined with "; " in the order they were met.
    for (const std::string& text : problems)
        choice.Reason += (choice.Reason.empty() ? "" : "; ") + text;
    return choice;
}

std::shared_ptr<TMultiIcon> LoadChosenIcon(const TChosenIcon& chosen) {
    // Reuses the icon loaded during the choice. Otherwise the file is read again, and a failure
    // raises EInvalidGraphic.
    if (chosen.Icon != nullptr)
        return chosen.Icon;
    std::string error;
    std::shared_ptr<TMultiIcon> icon = LoadIconAt({chosen.File, chosen.Index, chosen.Id}, error);
    if (icon == nullptr)
        throw EInvalidGraphic(error);
    return icon;
}

TIconLocation ParseIconLocation(const std::string& text) {
    TIconLocation location;
    std::string file = text;
    // The last comma splits off the number: "a.exe,-101" gives Id "101", and "icon.ico,2" gives
    // Index 2. When the text after it is not a number, as in "a,b.png", the whole text stays the
    // file.
    const size_t comma = file.rfind(',');
    if (comma != std::string::npos) {
        std::string number = file.substr(comma + 1);
        while (!number.empty() && number.front() == ' ')
            number.erase(0, 1);
        const bool negative = !number.empty() && number[0] == '-';
        const std::string digits = negative ? number.substr(1) : number;
        // At most 9 digits, so std::stoi cannot overflow an int.
        if (!digits.empty() && digits.size() <= 9 &&
            digits.find_first_not_of("0123456789") == std::string::npos) {
            if (negative)
                location.Id = digits;
            else
                location.Index = std::stoi(digits);
            file.resize(comma);
        }
    }
    location.File = UnquotedPath(file);
    return location;
}

std::string UnquotedPath(const std::string& text) {
    // Spaces and tabs are trimmed. From a quoted path, only the text inside the quotes is kept:
    // "\"/usr/bin/wine\" x" gives "/usr/bin/wine". An unclosed quote takes the rest of the text.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    if (text[first] != '"')
        return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
    const size_t close = text.find('"', first + 1);
    return text.substr(first + 1, (close == std::string::npos ? text.size() : close) - first - 1);
}

bool IsWineRunner(const std::string& program) {
    const std::string name = platform::LowerCase8(platform::FileNameOf(program));
    // A name ending in ".exe" is never a runner, even when it contains "wine". Any other name
    // containing "wine" or "proton" in any case is a runner, and so is exactly "umu-run".
    if (EndsWith(name, ".exe"))
        return false;
    return name.find("wine") != std::string::npos || name.find("proton") != std::string::npos ||
           name == "umu-run";
}

} // namespace pictavo::steam
