/*
 * Makes desktop launchers for the .lnk and .url shortcuts of one Wine prefix. RunLaunchers
 * resolves the prefix and data home and opens the TLauncherFolder named after the prefix. It then
 * either removes everything or passes each shortcut found to LauncherRun::Make. Make reads the
 * shortcut into a ShortcutInfo, resolves its target in the prefix, chooses an icon and writes the
 * icon and entry through the folder. Each shortcut that cannot be written now but may come back is
 * passed to KeepEarlier, so that Finish, called last, removes only the files of shortcuts that are
 * gone. Every shortcut leaves a TLauncherRecord, which LaunchersJsonLines renders as JSON lines.
 */
#include "launchers/Launchers.h"

#include "icons/MultiIcon.h"
#include "launchers/DesktopEntry.h"
#include "launchers/LauncherFolder.h"
#include "launchers/LauncherNames.h"
#include "launchers/ShellLink.h"
#include "launchers/UrlShortcut.h"
#include "launchers/WinePrefix.h"
#include "platform/CaseFolding.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "util/Exceptions.h"
#include "util/JsonText.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace pictavo {

namespace {

// ReadSmallFile reads up to one byte more than this to tell an oversized file apart.
constexpr size_t MaxShortcutBytes = 1 << 20; // far above any real shortcut
// Depth 0 is the shortcut folder itself; deeper subfolders are not entered.
constexpr int MaxFolderDepth = 16;
const char* const GenericProgramIcon = "application-x-executable";
const char* const GenericLinkIcon = "text-html";

// An unset or empty HOME gives "/".
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] != '\0' ? home : "/";
}

// realpath fails for a path that does not exist; ExpandFileName then gives an absolute form
// without needing the file.
std::string AbsolutePath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return platform::ExpandFileName(path);
    std::string result = real;
    std::free(real);
    return result;
}

// stat follows links, so a link to a folder counts; a missing or empty path gives false.
bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// substr(dot) keeps the dot, so the extension is compared as ".lnk", not "lnk".
bool HasExtension(const std::string& path, const char* extension) {
    const size_t dot = platform::ExtensionDot(path);
    return dot != std::string::npos && platform::SameText8(path.substr(dot), extension);
}

bool ReadSmallFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // An empty file is accepted as empty bytes; a file longer than the limit fills the extra byte
    // and is refused.
    bytes.assign(MaxShortcutBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes.size() <= MaxShortcutBytes;
}

void FindIn(const std::string& folder, const std::string& place, int depth,
            std::vector<TShortcutFile>& found) {
    std::vector<platform::FindData> entries;
    // Entries are gathered and then sorted by name, so shortcuts come in the same order on every
    // run whatever order the directory lists.
    platform::FileFinder finder(folder, "*");
    for (platform::FindData data; finder.Next(data);)
        if (data.FileName != "." && data.FileName != "..")
            entries.push_back(data);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.FileName < b.FileName; });
    for (const platform::FindData& entry : entries) {
        const std::string path = folder + "/" + entry.FileName;
        const uint32_t attributes = entry.FileAttributes;
        // Subfolders are followed only when they are real folders: a link could loop.
        if (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) {
            // Subfolders nested deeper than MaxFolderDepth are skipped silently.
            if (!(attributes & platform::FILE_ATTRIBUTE_REPARSE_POINT) && depth < MaxFolderDepth)
                FindIn(path, place + "/" + entry.FileName, depth + 1, found);
        } else if ((attributes & platform::FILE_ATTRIBUTE_ARCHIVE) &&
                   (HasExtension(entry.FileName, ".lnk") || HasExtension(entry.FileName, ".url"))) {
            // Place is the folder kind followed by the path below it; together with the prefix
            // path it keys the launcher name.
            found.push_back({path, place + "/" + entry.FileName});
        }
    }
}

// The lower case of a file name, as Wine names a program's windows after it.
std::string WindowClassOf(const std::string& unixPath) {
    // The table is indexed by each UTF-16 unit of the file name, which is lowered unit by unit.
    const uint16_t* lower = platform::LowerCase16Table();
    std::u16string name = platform::Utf8ToUtf16(platform::FileNameOf(unixPath));
    for (char16_t& c : name)
        c = static_cast<char16_t>(lower[c]);
    return platform::Utf16ToUtf8(name);
}

// What one shortcut resolves to: Url is set only for .url files, and TargetUnix is empty when the
// target cannot be found.
struct ShortcutInfo {
    std::string Name;
    std::string Comment;
    std::string Target;     // as named
    std::string TargetUnix; // "" when missing
    std::string WindowsTarget;
    std::string Arguments;
    std::string WorkingDir; // Unix
    std::string Url;
    TIconRequest Icon;
};

// Reads a .lnk and resolves its target in the prefix.
void ReadLink(const TWinePrefix& prefix, const std::string& bytes, const std::string& folder,
              ShortcutInfo& info) {
    // Parse errors propagate to LauncherRun::Read, which records the shortcut as damaged.
    const TShellLink link =
        ReadShellLink(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    info.Comment = DisplayText(link.Description);
    info.Arguments = link.Arguments;
    // Candidates are tried in order and the first with a Unix path wins, while Target still shows
    // the first candidate.
    const std::vector<std::string> candidates = TargetCandidates(link);
    info.Target = !candidates.empty() ? candidates.front() : link.RelativePath;
    for (const std::string& candidate : candidates)
        if (const std::optional<std::string> path = prefix.UnixPath(candidate)) {
            info.TargetUnix = *path;
            info.WindowsTarget = prefix.Expand(candidate);
            break;
        }
    // A relative path is tried below the shortcut's own folder only when no candidate resolved;
    // WindowsTarget stays empty then, so ExecArguments uses start /unix.
    if (info.TargetUnix.empty() && !link.RelativePath.empty())
        if (const std::optional<std::string> path = prefix.UnixPathBelow(folder, link.RelativePath))
            info.TargetUnix = *path;
    // The working folder is kept only when it exists as a folder; otherwise EntryOf uses the
    // target's folder.
    if (!link.WorkingDir.empty())
        if (const std::optional<std::string> path = prefix.UnixPath(link.WorkingDir))
            info.WorkingDir = IsFolder(*path) ? *path : "";
    info.Icon.IconLocation = IconPath(link);
    info.Icon.IconIndex = link.IconIndex;
}

void ReadUrl(const std::string& bytes, ShortcutInfo& info) {
    const TUrlShortcut url = ParseUrlShortcut(bytes);
    info.Url = url.Url;
    info.Target = url.Url;
    info.Icon.IconLocation = url.IconFile;
    info.Icon.IconIndex = url.IconIndex;
}

std::vector<std::string> ExecArguments(const TWinePrefix& prefix, const std::string& wine,
                                       const ShortcutInfo& info) {
    // URLs and folder targets open with xdg-open; everything else runs under Wine with WINEPREFIX
    // set through env.
    if (!info.Url.empty())
        return {"xdg-open", info.Url};
    if (IsFolder(info.TargetUnix))
        return {"xdg-open", info.TargetUnix};
    std::vector<std::string> args = {"env", "WINEPREFIX=" + prefix.Path(), wine};
    // Only an .exe or .com target with a Windows path is run directly.
    const bool program =
        HasExtension(info.TargetUnix, ".exe") || HasExtension(info.TargetUnix, ".com");
    if (program && !info.WindowsTarget.empty()) {
        args.push_back(info.WindowsTarget);
    } else {
        // Batch files and documents open as Windows would open them.
        args.insert(args.end(), {"start", "/unix", info.TargetUnix});
    }
    // Each argument of the shortcut's Windows command line becomes its own argument.
    for (const std::string& argument : SplitCommandLine(info.Arguments))
        args.push_back(argument);
    return args;
}

TDesktopEntry EntryOf(const TWinePrefix& prefix, const std::string& wine, const ShortcutInfo& info,
                      const std::string& icon, const std::string& shortcut) {
    TDesktopEntry entry;
    entry.Set("Type", "Application");
    entry.Set("Name", info.Name);
    if (!info.Comment.empty())
        entry.Set("Comment", info.Comment);
    entry.Set("Exec", ExecLine(ExecArguments(prefix, wine, info)));
    // A URL shortcut has no working folder or window class.
    if (info.Url.empty()) {
        const std::string folder =
            !info.WorkingDir.empty() ? info.WorkingDir : platform::FolderOf(info.TargetUnix);
        entry.Set("Path", folder);
        entry.Set("StartupWMClass", WindowClassOf(info.TargetUnix));
    }
    entry.Set("Icon", icon);
    entry.Set("X-Pictavo-Shortcut", shortcut);
    return entry;
}

// The name of a shortcut's entry and icon: readable from its name, stable for the prefix
// and the shortcut's place in it.
std::string LauncherNameOf(const std::string& prefixPath, const TShortcutFile& file) {
    // The newline separates prefix and place, so the same file name in two folders or two prefixes
    // gives different hashes.
    return StableName("wine", DisplayText(platform::BaseNameOf(file.Path)),
                      prefixPath + "\n" + file.Place);
}

std::string JsonSizes(const std::vector<int>& sizes) {
    std::string text = "[";
    for (size_t i = 0; i < sizes.size(); ++i)
        text += (i ? "," : "") + std::to_string(sizes[i]);
    return text + "]";
}

std::string JsonIcon(const TIconChoice& icon) {
    if (icon.How == "none")
        return "{\"source\":null,\"chosen\":\"none\"}";
    // An icon with an Id is reported by its id, otherwise by its index.
    const std::string which = icon.Id.empty() ? "\"index\":" + std::to_string(icon.Index)
                                              : "\"id\":" + JsonString(icon.Id);
    return "{\"source\":" + JsonString(icon.Source) + "," + which +
           ",\"chosen\":" + JsonString(icon.How) + "}";
}

// Holds references to the options, prefix, folder and result, so it must not outlive RunLaunchers'
// locals; each Make appends one record.
class LauncherRun {
public:
    LauncherRun(const TLaunchersOptions& options, const TWinePrefix& prefix,
                TLauncherFolder& folder, TLaunchersResult& result)
        : FOptions(options), FPrefix(prefix), FFolder(folder), FResult(result),
          FWine(options.Wine.empty() ? "wine" : options.Wine) {}

    void Make(const TShortcutFile& file) {
        TLauncherRecord record;
        record.Shortcut = file.Path;
        ShortcutInfo info;
        info.Name = DisplayText(platform::BaseNameOf(file.Path));
        record.Name = info.Name;
        const std::string name = LauncherNameOf(FPrefix.Path(), file);
        // No Only set selects every shortcut. An unselected shortcut is still read and gets an
        // icon choice for the record, but is neither written nor kept.
        record.Selected = !FOptions.Only || FOptions.Only->count(file.Path) > 0;
        TMultiIcon icon;
        if (!Read(file, info, record)) {
            // A damaged shortcut is still there; a missing target's program is gone.
            if (record.Status == "damaged")
                FFolder.KeepEarlier(name, name);
        } else {
            ChooseIcon(file, info, record, icon);
            if (record.Selected)
                Write(info, name, record, icon);
        }
        // OnRecord also sees the shortcuts that failed to read, with an empty icon.
        if (FOptions.OnRecord)
            FOptions.OnRecord(record, icon);
        FResult.Records.push_back(record);
    }

private:
    bool Read(const TShortcutFile& file, ShortcutInfo& info, TLauncherRecord& record) {
        std::string bytes;
        try {
            // A read failure is thrown so that it is recorded as damaged, as parse errors are.
            if (!ReadSmallFile(file.Path, bytes))
                throw EShellLinkError("The shortcut cannot be read");
            if (HasExtension(file.Path, ".url"))
                ReadUrl(bytes, info);
            else
                ReadLink(FPrefix, bytes, platform::FolderOf(file.Path), info);
        } catch (const std::exception& error) {
            record.Status = "damaged";
            record.Reason = error.what();
            return false;
        }
        record.Target = info.Target;
        // A URL shortcut needs no Unix target.
        if (info.Url.empty() && info.TargetUnix.empty()) {
            record.Status = "missing-target";
            record.Reason = info.Target.empty() ? "The shortcut names no target"
                                                : "The target is not in the prefix";
            return false;
        }
        return true;
    }

    void ChooseIcon(const TShortcutFile& file, ShortcutInfo& info, TLauncherRecord& record,
                    TMultiIcon& icon) {
        // A folder target gives no file for the icon search.
        info.Icon.Target = IsFolder(info.TargetUnix) ? "" : info.TargetUnix;
        info.Icon.ShortcutFolder = platform::FolderOf(file.Path);
        record.Icon = ChooseShortcutIcon(FPrefix, info.Icon, icon);
        // A shortcut with no icon is still written, with a generic theme icon.
        record.Status = record.Icon.How == "none" ? "no-icon" : "ok";
        if (record.Icon.How == "none")
            record.Reason = !record.Icon.Reason.empty() ? record.Icon.Reason : "No icon found";
    }

    void Write(const ShortcutInfo& info, const std::string& name, TLauncherRecord& record,
               const TMultiIcon& icon) {
        try {
            // Generic theme icons stand in until an icon of its own is written.
            std::string iconName = info.Url.empty() ? GenericProgramIcon : GenericLinkIcon;
            if (record.Icon.How != "none") {
                try {
                    record.Sizes = FFolder.WriteIcon(icon, name);
                    iconName = name;
                } catch (const EInvalidGraphic& error) {
                    record.Status = "no-icon";
                    record.Reason = error.what();
                }
            }
            record.Desktop =
                FFolder.WriteEntry(name, EntryOf(FPrefix, FWine, info, iconName, record.Shortcut));
        } catch (const std::exception& error) {
            record.Status = "failed";
            record.Reason = error.what();
            record.Desktop.clear();
            FFolder.KeepEarlier(name, name);
        }
    }

    const TLaunchersOptions& FOptions;
    const TWinePrefix& FPrefix;
    TLauncherFolder& FFolder;
    TLaunchersResult& FResult;
    std::string FWine;
};

} // namespace

int TLaunchersResult::ExitCode() const {
    // Exit 1 when any selected record is damaged, missing its target or failed; no-icon counts as
    // success.
    for (const TLauncherRecord& record : Records)
        if (record.Selected && record.Status != "ok" && record.Status != "no-icon")
            return 1;
    return 0;
}

size_t TLaunchersResult::EntryCount() const {
    size_t count = 0;
    for (const TLauncherRecord& record : Records)
        count += record.Desktop.empty() ? 0 : 1;
    return count;
}

std::string DefaultWinePrefix() {
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix != nullptr && prefix[0] != '\0')
        return prefix;
    return HomeFolder() + "/.wine";
}

std::string DefaultDataHome() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // Per the XDG base directory rules, a relative XDG_DATA_HOME is ignored.
    if (data != nullptr && data[0] == '/')
        return data;
    return HomeFolder() + "/.local/share";
}

std::string LauncherFolderOf(const std::string& prefixPath) {
    // E.g. "/home/u/.wine" gives "pictavo-wine-wine-" plus a hash of the full path.
    return StableName("pictavo-wine", platform::FileNameOf(prefixPath), prefixPath);
}

std::vector<TShortcutFile> FindShortcuts(const TWinePrefix& prefix) {
    std::vector<TShortcutFile> found;
    std::set<std::string> seen;
    for (const TWinePrefix::ShortcutFolder& folder : prefix.ShortcutFolders()) {
        // Folders with no Unix path in the prefix are skipped.
        const std::optional<std::string> path = prefix.UnixPath(folder.WindowsPath);
        if (!path)
            continue;
        // Shortcuts are named by their real paths (the Desktop may be the user's own).
        const std::string real = AbsolutePath(*path);
        // Keyed by the real path, so a folder reached by two names is scanned only once.
        if (seen.insert(real).second) // two names of one folder are read once
            FindIn(real, folder.Kind, 0, found);
    }
    return found;
}

// Splits by Windows rules: `"C:\x y" -z` gives `C:\x y` and `-z`.
std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\') {
            size_t count = 0;
            while (i < line.size() && line[i] == '\\') {
                ++count;
                ++i;
            }
            // After the run, i is at the quote, which this branch consumes; `a\\\"b` gives `a\"b`.
            if (i < line.size() && line[i] == '"') {
                // 2n backslashes and a quote: n backslashes, and the quote opens or closes;
                // 2n + 1: n backslashes and a quote.
                current.append(count / 2, '\\');
                if (count % 2 == 1)
                    current.push_back('"');
                else
                    quoted = !quoted;
            } else {
                current.append(count, '\\');
                // Steps back so the outer ++i lands on the character after the backslashes, or
                // ends at the end of the line.
                --i;
            }
            inArgument = true;
        } else if (c == '"') {
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                // The argument stays quoted after the pair.
                current.push_back('"'); // "" inside quotes is one quote
                ++i;
            } else {
                quoted = !quoted;
            }
            // A bare "" still makes an empty argument, since inArgument is set.
            inArgument = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            current.push_back(c);
            inArgument = true;
        }
    }
    // An unclosed quote just ends the last argument.
    if (inArgument)
        arguments.push_back(current);
    return arguments;
}

TLaunchersResult RunLaunchers(const TLaunchersOptions& options) {
    TLaunchersResult result;
    // The prefix is made absolute first, so the folder name and the launcher keys are the same
    // from any working folder.
    result.Prefix = AbsolutePath(options.Prefix.empty() ? DefaultWinePrefix() : options.Prefix);
    const std::string dataHome =
        platform::ExpandFileName(options.DataHome.empty() ? DefaultDataHome() : options.DataHome);
    if (!TWinePrefix::IsPrefix(result.Prefix))
        throw Exception(Format("%s is no Wine prefix", result.Prefix.c_str()));
    const TWinePrefix prefix(result.Prefix);
    result.Folder = LauncherFolderOf(result.Prefix);
    // The constructor throws when the folder's list names another owner.
    TLauncherFolder folder(dataHome, result.Folder, result.Prefix, options.DryRun);
    // Removal scans no shortcuts and skips Finish.
    if (options.Remove) {
        result.Removed = folder.RemoveAll();
        return result;
    }
    const std::vector<TShortcutFile> shortcuts = FindShortcuts(prefix);
    LauncherRun run(options, prefix, folder, result);
    for (size_t i = 0; i < shortcuts.size(); ++i) {
        // On cancel, the shortcuts not reached keep their earlier files, so Finish removes nothing
        // of theirs.
        if (options.Cancelled && options.Cancelled()) {
            result.Cancelled = true;
            for (size_t rest = i; rest < shortcuts.size(); ++rest) {
                const std::string name = LauncherNameOf(result.Prefix, shortcuts[rest]);
                folder.KeepEarlier(name, name);
            }
            break;
        }
        run.Make(shortcuts[i]);
        // Reported after each shortcut as done and total, e.g. 3 of 10.
        if (options.Progress)
            options.Progress(i + 1, shortcuts.size());
    }
    // Runs even after a cancel, saving what was written.
    result.Removed = folder.Finish();
    result.Written = folder.Written();
    return result;
}

std::string LaunchersJsonLines(const TLaunchersResult& result) {
    std::string text;
    for (const TLauncherRecord& r : result.Records) {
        // Unselected records are left out; each removed path follows as its own line.
        if (!r.Selected)
            continue;
        text += "{\"shortcut\":" + JsonString(r.Shortcut) + ",\"name\":" + JsonString(r.Name) +
                ",\"target\":" + JsonString(r.Target) + ",\"icon\":" + JsonIcon(r.Icon) +
                ",\"desktop\":" + (r.Desktop.empty() ? "null" : JsonString(r.Desktop)) +
                ",\"sizes\":" + JsonSizes(r.Sizes) + ",\"status\":" + JsonString(r.Status) +
                ",\"reason\":" + JsonString(r.Reason) + "}\n";
    }
    for (const std::string& path : result.Removed)
        text += "{\"removed\":" + JsonString(path) + "}\n";
    return text;
}

} // namespace pictavo
