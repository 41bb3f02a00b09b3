#pragma once
// The desktop entries and icons Pictavo keeps for one source of launchers (a Wine prefix,
// a Steam library): DATA_HOME/applications/FOLDER/NAME.desktop and their icons in
// DATA_HOME/icons/hicolor/SxS/apps/ICON.png. FOLDER/.pictavo-written lists every file
// written with a hash of its bytes, so that a rerun removes the files of launchers that
// have gone and a removal takes exactly what Pictavo wrote: a file that is not on the
// list, or no longer holds the bytes written, is the user's and stays.
//
// No folder below DATA_HOME is followed when it is a symbolic link: a write or removal
// through one is refused (it could land anywhere), so a link planted in the applications
// or icon folders never redirects a write.

#include "launchers/DesktopEntry.h"
#include "util/AtomicFile.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pictavo {

class TMultiIcon;

// The list of what was written for one folder: the path below DATA_HOME of each file
// and the hash of its bytes.
struct TWrittenList {
    std::string Owner; // what the folder is for (a prefix's path)
    std::map<std::string, uint64_t> Files;
};

// FNV-1a, 64 bits: tells the bytes Pictavo wrote from a file the user changed since.
uint64_t ContentHash(const std::string& bytes);

// Whether a folder name may be given to TLauncherFolder: "pictavo-" and then what
// IsLauncherName accepts (so Pictavo's folders are told from a user's by their name).
bool IsLauncherFolderName(const std::string& name);

class TLauncherFolder {
public:
    // Raises Exception when folderName is no launcher folder name, or when the folder's
    // list says it belongs to another owner (two sources never share a folder).
    // A dry run writes and removes nothing and says what it would.
    TLauncherFolder(const std::string& dataHome, const std::string& folderName,
                    const std::string& owner, bool dryRun = false);

    // DATA_HOME/applications/FOLDER.
    std::string FolderPath() const;
    // DATA_HOME/applications/FOLDER/NAME.desktop.
    std::string EntryPath(const std::string& entryName) const;

    // Writes the entry as NAME.desktop (NAME as IsLauncherName accepts), whole
    // (DesktopEntryText), unless the file already holds those bytes; returns its path. Raises the
    // errors of DesktopEntryText and the file errors.
    std::string WriteEntry(const std::string& entryName, const TDesktopEntry& entry);

    // Writes the icon as ICON.png into the hicolor theme, as `extract --theme` does: every
    // standard size up to its largest image, never scaled up. Returns the sizes written.
    // Raises EInvalidGraphic when no image covers the smallest standard size, Exception for
    // a name IsLauncherName refuses, and the file errors.
    std::vector<int> WriteIcon(const TMultiIcon& icon, const std::string& iconName);

    // Keeps the earlier run's files of an entry and its icon that this run could not write
    // (its shortcut is damaged now, but not gone).
    void KeepEarlier(const std::string& entryName, const std::string& iconName);

    // Removes the files of the earlier run that this run neither wrote nor kept, saves the
    // list, and refreshes the menu database and the icon cache when anything changed.
    // Returns the paths removed (in a dry run: that would be removed).
    std::vector<std::string> Finish();

    // Removes every file of the list that still holds what was written, then the list and
    // the folder when nothing else is in it; refreshes as Finish does. Returns the paths
    // removed.
    std::vector<std::string> RemoveAll();

    // The files written this run (in a dry run: that would be), in order.
    const std::vector<std::string>& Written() const { return FWritten; }

private:
    std::string Below(const std::string& relative) const;
    void WriteFile(const std::string& relative, const std::string& bytes);
    std::vector<std::string> RemoveListed(const std::map<std::string, uint64_t>& files);
    void Refresh();

    std::string FDataHome;
    std::string FFolderName;
    bool FDryRun;
    TWrittenList FEarlier;
    TWrittenList FNow;
    std::vector<std::string> FWritten;
    TAtomicFileBatch FBatch; // the new files reach the disk together
    bool FEntriesChanged = false;
    bool FIconsChanged = false;
};

} // namespace pictavo
