#pragma once
// Mending the icons of Steam's games and non-Steam shortcuts, in two steps: the plan
// reads Steam's folders and chooses each item's icon (writing nothing), then the fixer
// writes what each chosen item needs. The command line and the window both drive it.

#include "launchers/steam/SteamDesktopEntries.h"
#include "launchers/steam/SteamIconChoice.h"
#include "util/AtomicFile.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace pictavo {
class TLauncherFolder;
}

namespace pictavo::steam {

// The folder of Pictavo's own under DATA_HOME/applications for the entries --menu writes.
constexpr const char* SteamLauncherFolder = "pictavo-steam";

struct TSteamOptions {
    std::string Home;          // the user's home, where Steam and its pid file are found
    std::string SteamRoot;     // "" for the first of SteamRootCandidates that exists
    std::string DataHome;      // where applications/ and icons/ are
    std::string DesktopFolder; // "" for UserDesktopFolder
    std::string PidFile;       // "" for SteamPidFile
    std::string User;          // "" for every user's shortcuts
    bool Menu = false;         // write entries for installed games that have none
    bool Replace = false;      // replace the icon sizes Steam wrote itself
    bool DryRun = false;       // write nothing; say what would be written
};

enum class TSteamStatus { Ok, NoIcon, Unchanged, SteamRunning, Damaged, Failed };
// "ok", "no-icon", "unchanged", "steam-running", "damaged", "failed".
const char* SteamStatusText(TSteamStatus status);

struct TSteamItem {
    bool IsShortcut = false;
    uint32_t AppId = 0;
    std::string Name;
    TIconChoice Icon;
    TSteamStatus Status = TSteamStatus::Unchanged;
    std::string Reason;
    std::vector<std::string> Files;   // written (in a dry run: to be written)
    std::vector<std::string> Desktop; // desktop entries changed or made

    // A game.
    std::string InstallFolder;
    bool WindowsGame = false;
    std::vector<TSteamEntryFile> Entries;
    // A shortcut.
    std::string ShortcutsFile;
    size_t ShortcutIndex = 0;
    std::string GridFile;
    bool NeedsIcon = false; // its icon field is empty, names an icon source or is missing
};

struct TSteamPlan {
    std::string SteamRoot;
    bool SteamRunning = false;
    std::vector<TSteamItem> Items;
    // Damaged files that belong to no single item (libraryfolders.vdf, config.vdf,
    // appinfo.vdf).
    std::vector<std::string> Problems;
};

// Reads Steam's folders and chooses every item's icon. Raises Exception when there is no
// Steam folder.
TSteamPlan PlanSteamFixes(const TSteamOptions& options);

// Writes what the planned items need, item by item; Finish writes each shortcuts.vdf
// once, with the icons of its shortcuts that were applied.
class TSteamFixer {
public:
    // With --menu, raises Exception when Pictavo's Steam folder holds the entries of
    // another Steam folder.
    TSteamFixer(const TSteamPlan& plan, const TSteamOptions& options);
    ~TSteamFixer();
    TSteamFixer(const TSteamFixer&) = delete;
    TSteamFixer& operator=(const TSteamFixer&) = delete;

    // Sets the item's Status, Reason, Files and Desktop. The new pictures are flushed
    // to the disk, the entries written and a shortcut's icon field set by Finish.
    void Apply(TSteamItem& item);
    // Flushes the new pictures, writes the entries and the shortcuts.vdf files (the old
    // one kept as shortcuts.vdf.bak) and completes their items; with --menu, removes the entries it
    // wrote earlier for games that are gone or have an entry of Steam's now.
    void Finish();

private:
    void ApplyGame(TSteamItem& item);
    void ApplyShortcut(TSteamItem& item);
    void WriteMenuEntry(TSteamItem& item, bool hasIcon);
    // MakeFolderPath, once per folder.
    void MakeFolder(const std::string& folder);

    const TSteamPlan& FPlan;
    TSteamOptions FOptions;
    // Per shortcuts.vdf: its items applied and the icon text each gets.
    struct PendingFile {
        std::vector<TSteamItem*> Items;
        std::map<size_t, std::string> Icons;
    };
    std::map<std::string, PendingFile> FPending;
    bool FThemeChanged = false;
    std::unique_ptr<TLauncherFolder> FMenu; // with --menu
    std::set<const TSteamItem*> FApplied;
    std::vector<TSteamItem*> FAppliedOrder;
    // New pictures, flushed to the disk together by Finish.
    TAtomicFileBatch FNewFiles;
    // Entries to write once the pictures are on the disk.
    struct EntryWrite {
        TSteamItem* Item;
        std::string Path;
        std::string Text;
    };
    std::vector<EntryWrite> FEntries;
    std::set<std::string> FFoldersMade;
};

// Whether an item is not done: no icon, Steam running, damaged or failed.
bool IsNotDone(TSteamStatus status);

} // namespace pictavo::steam
