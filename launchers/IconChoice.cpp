/*
 * Chooses a shortcut's icon by trying its rules in turn through LoadIcon, which turns every
 * failure into a reason string instead of an exception. Only the reason from the icon location is
 * kept and passed to every later Chosen result. Failures of the later rules go into a string that
 * is ignored.
 */
#include "launchers/IconChoice.h"

#include "icons/MultiIcon.h"
#include "launchers/WinePrefix.h"
#include "library/FileIcons.h"
#include "platform/CaseFolding.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "util/Exceptions.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace pictavo {

namespace {

// The extension from its dot is compared without case, so ".BAT" matches ".bat".
bool HasExtension(const std::string& path, const char* extension) {
    const size_t dot = platform::ExtensionDot(path);
    return dot != std::string::npos && platform::SameText8(path.substr(dot), extension);
}

// Loads icon `index` (or the group `id`) of the file; false with the reason when it cannot.
bool LoadIcon(const std::string& file, int index, const std::string& id, TMultiIcon& icon,
              std::string& reason) {
    // An id takes precedence over the index. For an index past the end, the reason names both
    // numbers: index 3 of a file with 2 icons gives "no icon 3 (the file holds 2)".
    try {
        if (!id.empty()) {
            LoadFileIconById(icon, file, id);
            return true;
        }
        const int count = IconCountOfFile(file);
        if (index >= count) {
            reason =
                count == 0 ? "no icons" : Format("no icon %d (the file holds %d)", index, count);
            return false;
        }
        LoadFileIcon(icon, file, index);
        return true;
    } catch (const std::exception& error) {
        reason = error.what();
        return false;
    }
}

// The .ico files of a folder, in name order.
std::vector<std::string> IconFilesIn(const std::string& folder) {
    // Only entries that are not folders and carry the archive attribute are kept. They are sorted
    // by byte order, so the "beside" and "folder" rules see the files in the same order on every
    // run.
    std::vector<std::string> names;
    platform::FileFinder finder(folder, "*.ico");
    platform::FindData data;
    while (finder.Next(data))
        if (!(data.FileAttributes & platform::FILE_ATTRIBUTE_DIRECTORY) &&
            (data.FileAttributes & platform::FILE_ATTRIBUTE_ARCHIVE))
            names.push_back(data.FileName);
    std::sort(names.begin(), names.end());
    return names;
}

TIconChoice Chosen(const char* how, const std::string& source, int index, const std::string& id,
                   const std::string& reason) {
    TIconChoice choice;
    choice.How = how;
    choice.Source = source;
    choice.Index = index;
    choice.Id = id;
    choice.Reason = reason;
    return choice;
}

// The icon location's Unix path: a Windows path of the prefix, or a path relative to the
// shortcut's folder.
std::optional<std::string> IconLocationPath(const TWinePrefix& prefix, const TIconRequest& r) {
    // A path the prefix maps directly is taken first. Otherwise %NAME% is expanded, and a path
    // that still starts with a drive letter has no Unix path. Anything else is taken as relative
    // to the shortcut's folder.
    if (std::optional<std::string> path = prefix.UnixPath(r.IconLocation))
        return path;
    const std::string expanded = prefix.Expand(r.IconLocation);
    if (expanded.size() >= 2 && expanded[1] == ':')
        return std::nullopt;
    return prefix.UnixPathBelow(r.ShortcutFolder, expanded);
}

} // namespace

TIconChoice ChooseShortcutIcon(const TWinePrefix& prefix, const TIconRequest& request,
                               TMultiIcon& icon) {
    std::string reason;
    if (!request.IconLocation.empty()) {
        const std::optional<std::string> file = IconLocationPath(prefix, request);
        // A negative IconIndex is a resource ID. For example, -5 gives index 0 and id "5". The
        // cast to int64_t keeps the negation of the smallest int from overflowing.
        const int index = request.IconIndex >= 0 ? request.IconIndex : 0;
        const std::string id =
            request.IconIndex < 0 ? std::to_string(-static_cast<int64_t>(request.IconIndex)) : "";
        if (!file)
            reason = "the icon file is missing";
        else if (LoadIcon(*file, index, id, icon, reason))
            return Chosen("icon-location", *file, index, id, "");
    }
    const std::string& target = request.Target;
    if (target.empty())
        return Chosen("none", "", 0, "", reason);
    std::string ignored;
    // A .bat or .cmd target is never loaded for icons.
    if (!HasExtension(target, ".bat") && !HasExtension(target, ".cmd") &&
        LoadIcon(target, 0, "", icon, ignored))
        return Chosen("target", target, 0, "", reason);
    const std::string folder = platform::FolderOf(target);
    const std::vector<std::string> icons = IconFilesIn(folder);
    const std::string base = platform::BaseNameOf(target);
    // Each .ico whose base name matches the target's, compared with case folded, is tried in
    // sorted order until one loads.
    for (const std::string& name : icons)
        if (platform::SameTextFolded16(platform::BaseNameOf(name), base) &&
            LoadIcon(folder + "/" + name, 0, "", icon, ignored))
            return Chosen("beside", folder + "/" + name, 0, "", reason);
    // This rule applies only when the folder holds exactly one .ico; with two or more, none of
    // them is chosen.
    if (icons.size() == 1 && LoadIcon(folder + "/" + icons[0], 0, "", icon, ignored))
        return Chosen("folder", folder + "/" + icons[0], 0, "", reason);
    return Chosen("none", "", 0, "", reason);
}

} // namespace pictavo
