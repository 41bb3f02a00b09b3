#pragma once
// Where a Steam game's or non-Steam shortcut's icon comes from.
//
// A game: Steam's cached steam/games/CLIENTICON.ico; a damaged cache file, or one of
// 16 colours at 32 pixels at most, gives way to the game's main program when that has a
// better icon. The main program is the one whose name is closest to the game's name or
// install folder (helpers left out), else the remaining program with the largest icon.
//
// A shortcut: the file its icon field names (FILE,N and FILE,-ID as Windows writes
// them), else its program (Exe), or, when Exe is a Wine or Proton runner, the Windows
// program its launch options name.

#include "launchers/steam/GamePrograms.h"

#include <functional>
#include <memory>
#include <string>

namespace pictavo {
class TMultiIcon;
}

namespace pictavo::steam {

struct TShortcut;

enum class TIconHow {
    SteamCache,         // steam/games/CLIENTICON.ico
    ProgramByName,      // the program whose name is closest to the game's
    ProgramLargestIcon, // no program's name is close: the largest icon among them
    IconField,          // a shortcut's icon field
    ShortcutProgram,    // a shortcut's Exe
    LaunchOptions,      // the Windows program in a shortcut's launch options
};

// "steam-cache", "program-name", "program-largest-icon", "icon-field", "exe",
// "launch-options".
const char* IconHowText(TIconHow how);

struct TChosenIcon {
    std::string File;
    int Index = 0;  // the icon's number in the file, when Id is ""
    std::string Id; // a module's icon group named by resource ID ("-ID" in Windows)
    TIconHow How = TIconHow::SteamCache;
    std::shared_ptr<TMultiIcon> Icon; // null once released; LoadChosenIcon reads it again
};

struct TIconChoice {
    std::shared_ptr<TChosenIcon> Chosen; // null when there is none
    std::string Reason;                  // why there is none; why a cache gave way
};

// The largest side among an icon's images, and that image's depth.
struct TIconQuality {
    int Size = 0;
    int Depth = 0;
};
TIconQuality IconQualityOf(const TMultiIcon& icon);
// A 16-colour icon of 32 pixels or less.
bool IsPoorIcon(const TIconQuality& quality);
bool IsBetterIcon(const TIconQuality& a, const TIconQuality& b);

// The icon of an installed game. `cacheFile` is "" when appinfo.vdf gives no
// clienticon. `folder` is called only when the programs are needed.
TIconChoice ChooseGameIcon(const std::string& cacheFile,
                           const std::function<const TGameFolder&()>& folder,
                           const std::string& gameName, const std::string& installDir);

// The icon of a non-Steam shortcut.
TIconChoice ChooseShortcutIcon(const TShortcut& shortcut);

// The chosen icon's pictures: the ones held, else read again from its file. Raises the
// errors of the load (the file changed since it was chosen).
std::shared_ptr<TMultiIcon> LoadChosenIcon(const TChosenIcon& chosen);

// An icon location as Windows writes it: quotes removed, "FILE,N" the N-th icon,
// "FILE,-ID" the icon group with resource ID.
struct TIconLocation {
    std::string File;
    int Index = 0;
    std::string Id;
};
TIconLocation ParseIconLocation(const std::string& text);

// A path as Steam stores it, in double quotes or bare: the quotes and the blanks around
// it removed ("\"/games/My Game/game.exe\"" -> "/games/My Game/game.exe").
std::string UnquotedPath(const std::string& text);

// Whether a program is a Wine or Proton runner (wine, wine64, proton, umu-run, ...),
// which starts a Windows program rather than being one.
bool IsWineRunner(const std::string& program);

} // namespace pictavo::steam
