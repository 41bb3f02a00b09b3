#include "launchers/WinePrefix.h"

#include "platform/CaseFolding.h"
#include "platform/FileSystem.h"

#include <cstdlib>
#include <sys/stat.h>

namespace pictavo {

namespace {

const char* const EnvironmentKey =
    "System\\CurrentControlSet\\Control\\Session Manager\\Environment";
const char* const CurrentVersionKey = "Software\\Microsoft\\Windows\\CurrentVersion";
const char* const ShellFoldersKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool PathExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    platform::FileFinder finder(folder, "*", platform::FindScope::All,
                                platform::FindDetail::Listing);
    platform::FindData data;
    while (finder.Next(data))
        if (data.FileName != "." && data.FileName != "..")
            names.push_back(data.FileName);
    return names;
}

// The parts of a Windows path between its separators (\ or /), "." dropped and ".."
// taking the part before it away.
std::vector<std::string> PathParts(const std::string& path) {
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find_first_of("\\/", pos);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(pos, end - pos);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    return parts;
}

// The Unix user whose folder the prefix has under drive_c/users: $USER when it has one,
// else the only folder there besides Public.
std::string PrefixUserName(const std::string& prefix) {
    const char* user = std::getenv("USER");
    const std::string users = prefix + "/drive_c/users";
    if (user != nullptr && user[0] != '\0' && IsFolder(users + "/" + user))
        return user;
    std::string only;
    int count = 0;
    for (const std::string& name : FolderNames(users))
        if (name != "Public" && name != "Default" && IsFolder(users + "/" + name)) {
            only = name;
            ++count;
        }
    if (count == 1)
        return only;
    return user != nullptr && user[0] != '\0' ? user : "user";
}

} // namespace

TWinePrefix::TWinePrefix(const std::string& path) : FPath(path) {
    while (FPath.size() > 1 && FPath.back() == '/')
        FPath.pop_back();
    FSystem = ReadWineRegistry(FPath + "/system.reg");
    FUser = ReadWineRegistry(FPath + "/user.reg");
    SetDefaults();
    ReadRegistry();
}

bool TWinePrefix::IsPrefix(const std::string& path) {
    return IsFolder(path + "/drive_c") || IsFolder(path + "/dosdevices") ||
           PathExists(path + "/system.reg");
}

void TWinePrefix::SetDefaults() {
    // A 32-bit prefix has one program folder, which 32-bit programs also know as x86's.
    const bool win32 = !IsFolder(FPath + "/drive_c/windows/syswow64") &&
                       IsFolder(FPath + "/drive_c/windows/system32");
    const std::string user = PrefixUserName(FPath);
    const std::string programs32 = win32 ? "C:\\Program Files" : "C:\\Program Files (x86)";
    const std::pair<const char*, std::string> defaults[] = {
        {"systemdrive", "C:"},
        {"systemroot", "C:\\windows"},
        {"windir", "C:\\windows"},
        {"programfiles", "C:\\Program Files"},
        {"programfiles(x86)", programs32},
        {"programw6432", "C:\\Program Files"},
        {"commonprogramfiles", "C:\\Program Files\\Common Files"},
        {"commonprogramfiles(x86)", programs32 + "\\Common Files"},
        {"programdata", "C:\\ProgramData"},
        {"allusersprofile", "C:\\ProgramData"},
        {"public", "C:\\users\\Public"},
        {"username", user},
        {"userprofile", "C:\\users\\" + user},
        {"homedrive", "C:"},
        {"homepath", "\\users\\" + user},
        {"appdata", "C:\\users\\" + user + "\\AppData\\Roaming"},
        {"localappdata", "C:\\users\\" + user + "\\AppData\\Local"},
    };
    for (const auto& [name, value] : defaults)
        FVariables[name] = value;
}

void TWinePrefix::ReadRegistry() {
    auto set = [this](const char* name, const std::string& value) {
        if (!value.empty())
            FVariables[name] = value;
    };
    set("programfiles", RegistryValue(FSystem, CurrentVersionKey, "ProgramFilesDir"));
    set("programfiles(x86)", RegistryValue(FSystem, CurrentVersionKey, "ProgramFilesDir (x86)"));
    set("commonprogramfiles", RegistryValue(FSystem, CurrentVersionKey, "CommonFilesDir"));
    set("commonprogramfiles(x86)",
        RegistryValue(FSystem, CurrentVersionKey, "CommonFilesDir (x86)"));
    set("systemroot",
        RegistryValue(FSystem, "Software\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot"));
    // The environment of all users, then the user's own, as Wine sets up a process's.
    for (const TRegistryValues* values : {&FSystem, &FUser}) {
        const auto found =
            values->find(platform::LowerCase8(values == &FSystem ? EnvironmentKey : "Environment"));
        if (found != values->end())
            for (const auto& [name, value] : found->second)
                FVariables[name] = value;
    }
    set("appdata", RegistryValue(FUser, ShellFoldersKey, "AppData"));
    set("localappdata", RegistryValue(FUser, ShellFoldersKey, "Local AppData"));
}

std::string TWinePrefix::Variable(const std::string& name) const {
    const auto found = FVariables.find(platform::LowerCase8(name));
    return found == FVariables.end() ? "" : found->second;
}

std::string TWinePrefix::Expand(const std::string& text) const {
    std::string result = text;
    for (int level = 0; level < 8 && result.find('%') != std::string::npos; ++level) {
        std::string next;
        size_t pos = 0;
        bool changed = false;
        while (pos < result.size()) {
            const size_t open = result.find('%', pos);
            const size_t close = open == std::string::npos ? open : result.find('%', open + 1);
            if (close == std::string::npos) {
                next += result.substr(pos);
                break;
            }
            const auto found =
                FVariables.find(platform::LowerCase8(result.substr(open + 1, close - open - 1)));
            if (found == FVariables.end()) {
                next += result.substr(pos, close - pos); // the second % may open a name
                pos = close;
                continue;
            }
            next += result.substr(pos, open - pos) + found->second;
            pos = close + 1;
            changed = true;
        }
        result = next;
        if (!changed)
            break;
    }
    return result;
}

std::string TWinePrefix::DriveFolder(char letter) const {
    const char lower = platform::LowerCase8(letter);
    if (lower < 'a' || lower > 'z')
        return "";
    const std::string device = FPath + "/dosdevices/" + lower + ":";
    if (IsFolder(device))
        return device;
    if (lower == 'c' && !PathExists(FPath + "/dosdevices") && IsFolder(FPath + "/drive_c"))
        return FPath + "/drive_c";
    return "";
}

std::optional<std::string> TWinePrefix::Match(const std::string& folder,
                                              const std::string& part) const {
    const std::string exact = folder + "/" + part;
    if (PathExists(exact))
        return exact;
    auto listing = FListings.find(folder);
    if (listing == FListings.end())
        listing = FListings.emplace(folder, FolderNames(folder)).first;
    for (const std::string& name : listing->second)
        if (platform::SameTextFolded16(name, part))
            return folder + "/" + name;
    return std::nullopt;
}

std::optional<std::string> TWinePrefix::UnixPathBelow(const std::string& unixFolder,
                                                      const std::string& relativePath) const {
    std::string path = unixFolder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    for (const std::string& part : PathParts(relativePath)) {
        const std::optional<std::string> next = Match(path, part);
        if (!next)
            return std::nullopt;
        path = *next;
    }
    return path;
}

std::optional<std::string> TWinePrefix::UnixPath(const std::string& windowsPath) const {
    std::string path = Expand(windowsPath);
    if (path.rfind("\\\\?\\", 0) == 0)
        path.erase(0, 4);
    if (path.size() < 2 || path[1] != ':')
        return std::nullopt;
    const std::string drive = DriveFolder(path[0]);
    if (drive.empty())
        return std::nullopt;
    return UnixPathBelow(drive, path.substr(2));
}

std::vector<TWinePrefix::ShortcutFolder> TWinePrefix::ShortcutFolders() const {
    auto folder = [](const TRegistryValues& values, const char* name, const std::string& fallback) {
        const std::string set = RegistryValue(values, ShellFoldersKey, name);
        return set.empty() ? fallback : set;
    };
    return {
        {"start-menu", folder(FUser, "Start Menu", "%APPDATA%\\Microsoft\\Windows\\Start Menu")},
        {"desktop", folder(FUser, "Desktop", "%USERPROFILE%\\Desktop")},
        {"common-start-menu",
         folder(FSystem, "Common Start Menu", "%ProgramData%\\Microsoft\\Windows\\Start Menu")},
        {"common-desktop", folder(FSystem, "Common Desktop", "%PUBLIC%\\Desktop")},
    };
}

} // namespace pictavo
