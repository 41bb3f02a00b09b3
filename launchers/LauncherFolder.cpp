/*
 * Keeps account of the files Pictavo writes for one launcher folder under a data home, so that a
 * later run can replace them and remove those it no longer writes. The constructor loads the
 * previous run's list of hashes and paths into FEarlier. WriteEntry and WriteIcon go through
 * WriteFile, which records each file's hash in FNow and queues changed bytes in FBatch;
 * KeepEarlier carries earlier files over into FNow. Finish then flushes the batch, removes earlier
 * files missing from FNow whose bytes still match their hash, rewrites the list and refreshes the
 * caches.
 */
#include "launchers/LauncherFolder.h"

#include "launchers/LauncherNames.h"
#include "library/IconTheme.h"
#include "platform/Paths.h"
#include "platform/RunProgram.h"
#include "util/AtomicFile.h"
#include "util/Exceptions.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace pictavo {

namespace {

constexpr const char* ListFileName = ".pictavo-written";
constexpr const char* ApplicationsFolder = "applications";
constexpr const char* IconsFolder = "icons";

// Backslash and newline are escaped so the owner always fits on the single "owner " line of the
// list. The constructor compares this escaped form with the raw text read back from the list.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '\\' ? "\\\\" : c == '\n' ? "\\n" : std::string(1, c);
    return out;
}

// The paths of the folders of `relativeFolder` below `base`, outermost first.
std::vector<std::string> FoldersBelow(const std::string& base, const std::string& relativeFolder) {
    // For example, base "/d" and "a//b" give "/d/a" and "/d/a/b"; empty parts are skipped, and "."
    // gives no folders.
    std::vector<std::string> folders;
    std::string path = base;
    std::istringstream parts(relativeFolder == "." ? "" : relativeFolder);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (!part.empty())
            folders.push_back(path += "/" + part);
    return folders;
}

// Creates `relativeFolder`'s folders below the existing folder `base`, one by one,
// refusing any that is a symbolic link or no folder.
void MakeFoldersBelow(const std::string& base, const std::string& relativeFolder) {
    for (const std::string& path : FoldersBelow(base, relativeFolder)) {
        struct stat info {};
        // A folder that is missing is created, and EEXIST is accepted in case it appeared in the
        // meantime. It is then examined again so the link and folder checks below also cover it.
        if (::lstat(path.c_str(), &info) != 0) {
            if (errno != ENOENT || (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) ||
                ::lstat(path.c_str(), &info) != 0)
                throw EFCreateError(
                    Format("Cannot create folder %s: %s", path.c_str(), std::strerror(errno)));
        }
        if (S_ISLNK(info.st_mode))
            throw EFCreateError(
                Format("%s is a symbolic link; Pictavo does not write through it", path.c_str()));
        if (!S_ISDIR(info.st_mode))
            throw EFCreateError(Format("Cannot create folder %s: not a folder", path.c_str()));
    }
}

// Creates DATA_HOME itself (following links: it is the user's choice) when it is missing.
void MakeDataHome(const std::string& dataHome) {
    // Each prefix that ends before a '/', and then the whole path, is created in turn. For
    // example, "/h/u/share" creates "/h", "/h/u" and "/h/u/share". Starting at 1 skips the empty
    // prefix before a leading '/', and EEXIST for existing folders or links is ignored.
    for (size_t end = 1; end <= dataHome.size(); ++end) {
        if (end < dataHome.size() && dataHome[end] != '/')
            continue;
        const std::string folder = dataHome.substr(0, end);
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            throw EFCreateError(
                Format("Cannot create folder %s: %s", folder.c_str(), std::strerror(errno)));
    }
}

// Whether every folder of the file `relative` below `base` is a real folder (no link).
bool FoldersAreReal(const std::string& base, const std::string& relative) {
    // lstat fails for a missing folder and S_ISDIR is false for a link, so both make the answer
    // false.
    for (const std::string& path : FoldersBelow(base, platform::FolderOf(relative))) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return false;
    }
    return true;
}

// The bytes of a regular file (a link is not followed); false when there is none.
bool ReadRegularFile(const std::string& path, std::string& bytes) {
    // O_NOFOLLOW refuses a link as the last part of the path, and O_NONBLOCK keeps the open of a
    // FIFO from waiting. The fstat check then refuses anything that is not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    bytes.clear();
    char buffer[65536];
    while (ok) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried. A count of 0 is the end of the file and means
        // success, while a negative count means failure.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return ok;
}

std::string HashText(uint64_t hash) {
    return Format("%016llx", static_cast<unsigned long long>(hash));
}

// A path of the list that may be Pictavo's: in its own folder or the icon theme, with no
// "." or ".." part that could lead out of them.
bool IsListedPathAllowed(const std::string& relative, const std::string& folderName) {
    const std::string own = std::string(ApplicationsFolder) + "/" + folderName + "/";
    const std::string theme = std::string(IconsFolder) + "/hicolor/";
    // rfind(x, 0) == 0 is a prefix test.
    if (relative.rfind(own, 0) != 0 && relative.rfind(theme, 0) != 0)
        return false;
    size_t pos = 0;
    // The path is split on '/'. An empty part, as in "a//b" or a trailing '/', and any "." or ".."
    // part refuse the path. The loop stops once pos passes the end after the last part.
    while (pos <= relative.size()) {
        size_t slash = relative.find('/', pos);
        if (slash == std::string::npos)
            slash = relative.size();
        const std::string part = relative.substr(pos, slash - pos);
        if (part.empty() || part == "." || part == "..")
            return false;
        pos = slash + 1;
    }
    // The list never names its own file, so RemoveListed cannot remove it.
    return relative != own + ListFileName;
}

TWrittenList ReadList(const std::string& path, const std::string& folderName) {
    TWrittenList list;
    std::string text;
    if (!ReadRegularFile(path, text))
        return list;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("owner ", 0) == 0) {
            list.Owner = line.substr(6);
            continue;
        }
        // A file line is 16 hex digits, a space at index 16 and at least one character of path.
        // For example: 00000000000000ab applications/pictavo-x/a.desktop.
        if (line.size() < 18 || line[16] != ' ')
            continue;
        char* hashEnd = nullptr;
        const std::string hash = line.substr(0, 16);
        const unsigned long long value = std::strtoull(hash.c_str(), &hashEnd, 16);
        const std::string relative = line.substr(17);
        // The hash counts only if strtoull consumed all 16 characters; a line that fails this or
        // the path checks is dropped silently.
        if (hashEnd == hash.c_str() + 16 && IsListedPathAllowed(relative, folderName))
            list.Files[relative] = value;
    }
    return list;
}

std::string ListText(const TWrittenList& list) {
    // The owner line comes first, then one line per file in std::map order, so the same list
    // always gives the same text.
    std::string text = "owner " + list.Owner + "\n";
    for (const auto& [relative, hash] : list.Files)
        text += HashText(hash) + " " + relative + "\n";
    return text;
}

} // namespace

uint64_t ContentHash(const std::string& bytes) {
    // Each byte is xored into a 64-bit value that is then multiplied, so the result depends on
    // byte order; empty input returns the starting constant.
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

bool IsLauncherFolderName(const std::string& name) {
    // The name must have something after the "pictavo-" prefix and must also pass IsLauncherName.
    return name.rfind("pictavo-", 0) == 0 && name.size() > 8 && IsLauncherName(name);
}

TLauncherFolder::TLauncherFolder(const std::string& dataHome, const std::string& folderName,
                                 const std::string& owner, bool dryRun)
    : FDataHome(dataHome), FFolderName(folderName), FDryRun(dryRun) {
    if (!IsLauncherFolderName(folderName))
        throw Exception(Format("Not a launcher folder name: %s", folderName.c_str()));
    // FNow.Owner is always set, so Finish writes this owner. An earlier list without an owner
    // line, or no list at all, is accepted.
    FNow.Owner = Escaped(owner);
    FEarlier = ReadList(
        Below(std::string(ApplicationsFolder) + "/" + folderName + "/" + ListFileName), folderName);
    if (!FEarlier.Owner.empty() && FEarlier.Owner != FNow.Owner)
        throw Exception(
            Format("%s holds the launchers of %s", FolderPath().c_str(), FEarlier.Owner.c_str()));
}

std::string TLauncherFolder::Below(const std::string& relative) const {
    return FDataHome + "/" + relative;
}

std::string TLauncherFolder::FolderPath() const {
    return Below(std::string(ApplicationsFolder) + "/" + FFolderName);
}

std::string TLauncherFolder::EntryPath(const std::string& entryName) const {
    return FolderPath() + "/" + entryName + ".desktop";
}

void TLauncherFolder::WriteFile(const std::string& relative, const std::string& bytes) {
    // The hash is recorded even on a dry run and when the bytes are unchanged, so Finish never
    // counts this file as gone.
    FNow.Files[relative] = ContentHash(bytes);
    FWritten.push_back(Below(relative));
    if (FDryRun)
        return;
    const std::string path = Below(relative);
    std::string old;
    // An identical file reached through real folders is left untouched: no write, and no changed
    // flag, so a rerun with nothing new refreshes no cache.
    if (FoldersAreReal(FDataHome, relative) && ReadRegularFile(path, old) && old == bytes)
        return; // a rerun leaves the file as it is
    MakeDataHome(FDataHome);
    MakeFoldersBelow(FDataHome, platform::FolderOf(relative));
    // Writes are only queued here; they reach the disk when Finish flushes FBatch.
    FBatch.Write(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    (relative.rfind(IconsFolder, 0) == 0 ? FIconsChanged : FEntriesChanged) = true;
}

std::string TLauncherFolder::WriteEntry(const std::string& entryName, const TDesktopEntry& entry) {
    if (!IsLauncherName(entryName))
        throw Exception(Format("Not a launcher name: %s", entryName.c_str()));
    const std::string relative =
        std::string(ApplicationsFolder) + "/" + FFolderName + "/" + entryName + ".desktop";
    WriteFile(relative, DesktopEntryText(entry));
    return Below(relative);
}

std::vector<int> TLauncherFolder::WriteIcon(const TMultiIcon& icon, const std::string& iconName) {
    if (!IsLauncherName(iconName))
        throw Exception(Format("Not an icon name: %s", iconName.c_str()));
    const std::vector<ThemeImageChoice> choices = ChooseThemeImages(ThemeImageShapes(icon));
    if (choices.empty())
        throw EInvalidGraphic(Format("The icon has no image of %d x %d pixels or more",
                                     HicolorSizes().front(), HicolorSizes().front()));
    std::vector<int> sizes;
    for (const ThemeImageChoice& choice : choices) {
        const std::string relative =
            ThemeIconPath(IconsFolder, choice.Size, iconName); // icons/hicolor/SxS/apps/
        // A dry run records a placeholder hash without encoding the PNG, since nothing is written.
        if (FDryRun) {
            FNow.Files[relative] = 0;
            FWritten.push_back(Below(relative));
        } else {
            const std::vector<uint8_t> png = ThemeImagePng(icon, choice);
            WriteFile(relative, std::string(png.begin(), png.end()));
        }
        sizes.push_back(choice.Size);
    }
    return sizes;
}

void TLauncherFolder::KeepEarlier(const std::string& entryName, const std::string& iconName) {
    const std::string entry =
        std::string(ApplicationsFolder) + "/" + FFolderName + "/" + entryName + ".desktop";
    // Earlier files for this entry, and icons named iconName.png at any size, are kept in FNow
    // unless already written this run, so Finish leaves them in place.
    for (const auto& [relative, hash] : FEarlier.Files) {
        const bool isIcon = relative.rfind(std::string(IconsFolder) + "/", 0) == 0 &&
                            platform::FileNameOf(relative) == iconName + ".png";
        if ((relative == entry || isIcon) && FNow.Files.count(relative) == 0)
            FNow.Files[relative] = hash;
    }
}

std::vector<std::string>
TLauncherFolder::RemoveListed(const std::map<std::string, uint64_t>& files) {
    std::vector<std::string> removed;
    // A file is removed only if it is reached through real folders, is a regular file and still
    // hashes to the listed value; a file the user has changed is left alone. A dry run reports it
    // without unlinking.
    for (const auto& [relative, hash] : files) {
        const std::string path = Below(relative);
        std::string bytes;
        // Only a file that still holds what Pictavo wrote, reached through real folders.
        if (!FoldersAreReal(FDataHome, relative) || !ReadRegularFile(path, bytes) ||
            ContentHash(bytes) != hash)
            continue;
        if (!FDryRun && ::unlink(path.c_str()) != 0 && errno != ENOENT)
            throw EWriteError(Format("Cannot remove %s: %s", path.c_str(), std::strerror(errno)));
        (relative.rfind(IconsFolder, 0) == 0 ? FIconsChanged : FEntriesChanged) = true;
        removed.push_back(path);
    }
    return removed;
}

void TLauncherFolder::Refresh() {
    // A dry run never runs the tools, even though RemoveListed sets the flags on a dry run.
    if (FDryRun)
        return;
    if (FEntriesChanged)
        platform::RunQuietly({"update-desktop-database", "-q", Below(ApplicationsFolder)});
    if (FIconsChanged)
        RefreshThemeCache(Below(IconsFolder));
}

std::vector<std::string> TLauncherFolder::Finish() {
    // The files listed earlier but not written or kept this run are the ones to remove.
    std::map<std::string, uint64_t> gone;
    for (const auto& [relative, hash] : FEarlier.Files)
        if (FNow.Files.count(relative) == 0)
            gone[relative] = hash;
    if (!FDryRun)
        FBatch.Flush(); // the new files are on the disk before the old ones go
    const std::vector<std::string> removed = RemoveListed(gone);
    if (!FDryRun) {
        const std::string list =
            std::string(ApplicationsFolder) + "/" + FFolderName + "/" + ListFileName;
        std::string old;
        const std::string text = ListText(FNow);
        // The list is rewritten atomically, and only when its text differs.
        if (!ReadRegularFile(Below(list), old) || old != text) {
            MakeDataHome(FDataHome);
            MakeFoldersBelow(FDataHome, platform::FolderOf(list));
            WriteFileAtomically(Below(list), std::vector<uint8_t>(text.begin(), text.end()));
        }
    }
    Refresh();
    // Replacing FEarlier with FNow makes a second Finish remove nothing more.
    FEarlier = FNow;
    return removed;
}

std::vector<std::string> TLauncherFolder::RemoveAll() {
    // Every listed file that still matches its hash is removed, whatever this run wrote.
    std::vector<std::string> removed = RemoveListed(FEarlier.Files);
    if (!FDryRun) {
        const std::string list = FolderPath() + "/" + ListFileName;
        // The list file is unlinked only through real folders. rmdir fails on a folder that is not
        // empty, so files the user added keep the folder.
        if (FoldersAreReal(FDataHome, std::string(ApplicationsFolder) + "/" + FFolderName + "/" +
                                          ListFileName))
            ::unlink(list.c_str());
        ::rmdir(FolderPath().c_str()); // only when nothing else is in it
    }
    Refresh();
    FEarlier = TWrittenList();
    return removed;
}

} // namespace pictavo
