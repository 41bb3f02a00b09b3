#pragma once
// The whole job of making launchers for a Wine prefix: its shortcuts found and read,
// each turned into a desktop entry with its icon in Pictavo's own folder for the prefix,
// the entries of shortcuts that have gone removed, and a record of each shortcut for the
// command line's JSON, the window's list and the C library.

#include "launchers/IconChoice.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pictavo {

class TMultiIcon;
class TWinePrefix;

// What became of one shortcut. Status: "ok", "no-icon" (written with a generic icon),
// "missing-target", "damaged" (neither written), "failed" (the entry could not be
// written); Reason says why for every status but "ok".
struct TLauncherRecord {
    std::string Shortcut; // its Unix path
    std::string Name;
    std::string Target; // as the shortcut names it (a Windows path, or the URL)
    TIconChoice Icon;
    std::string Desktop; // the entry's path ("" when none is written)
    std::vector<int> Sizes;
    std::string Status;
    std::string Reason;
    bool Selected = true; // false when TLaunchersOptions::Only left it out
};

struct TLaunchersOptions {
    std::string Prefix;   // "" for DefaultWinePrefix()
    std::string DataHome; // "" for DefaultDataHome()
    std::string Wine;     // the program that runs Windows programs, "" for "wine"
    bool DryRun = false;  // write and remove nothing; the result says what would be
    bool Remove = false;  // remove what Pictavo wrote for the prefix instead
    // Only these shortcuts (their paths as the records name them) get launchers; the
    // earlier launchers of the others are removed. Unset: every shortcut.
    std::optional<std::set<std::string>> Only;
    // Called after each shortcut with how many are done of how many.
    std::function<void(size_t done, size_t total)> Progress;
    // Asked before each shortcut; true stops the run (the shortcuts not reached keep
    // their earlier launchers).
    std::function<bool()> Cancelled;
    // Called with each shortcut's record and the icon chosen for it (empty for none).
    std::function<void(const TLauncherRecord&, const TMultiIcon&)> OnRecord;
};

struct TLaunchersResult {
    std::string Prefix; // as used: absolute
    std::string Folder; // Pictavo's folder for the prefix under DATA_HOME/applications
    std::vector<TLauncherRecord> Records;
    std::vector<std::string> Written; // every file written (would be, in a dry run)
    std::vector<std::string> Removed; // every file removed (would be, in a dry run)
    bool Cancelled = false;

    // 0 when every shortcut got its launcher, 1 when some could not.
    int ExitCode() const;
    // How many entries were written (or would be).
    size_t EntryCount() const;
};

// $WINEPREFIX, else ~/.wine.
std::string DefaultWinePrefix();
// $XDG_DATA_HOME, else ~/.local/share (a relative value counts as unset).
std::string DefaultDataHome();

// Pictavo's folder for a prefix: "pictavo-wine-SLUG-HASH" of the prefix's folder name and
// its absolute path (StableName), so two prefixes never share one.
std::string LauncherFolderOf(const std::string& prefixPath);

// A shortcut file of the prefix: its Unix path and its place ("desktop/Game.lnk").
struct TShortcutFile {
    std::string Path;
    std::string Place;
};
// The .lnk and .url files of the prefix's Start Menu and Desktop folders (the user's and
// all users'), their subfolders included, in path order.
std::vector<TShortcutFile> FindShortcuts(const TWinePrefix& prefix);

// A Windows command line split into its arguments as Windows programs split theirs.
std::vector<std::string> SplitCommandLine(const std::string& line);

// Runs the job. Raises Exception when the prefix is no Wine prefix or Pictavo's folder
// cannot be used; a shortcut's failure is in its record.
TLaunchersResult RunLaunchers(const TLaunchersOptions& options);

// One JSON object per line: per shortcut {"shortcut", "name", "target", "icon": {"source",
// "index" or "id", "chosen"}, "desktop", "sizes", "status", "reason"}; after a removal,
// {"removed": PATH} per file.
std::string LaunchersJsonLines(const TLaunchersResult& result);

} // namespace pictavo
