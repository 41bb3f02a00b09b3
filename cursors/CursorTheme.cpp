// Writing a cursor theme.

#include "cursors/CursorTheme.h"

#include "cursors/CursorRoles.h"
#include "cursors/XcursorImages.h"
#include "util/AtomicFile.h"
#include "platform/CodePage.h"
#include "util/Exceptions.h"
#include "util/Messages.h"
#include "util/TempFileCleanup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <climits>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pictavo {

namespace {

constexpr const char* WorkFolderPrefix = ".pictavo-theme-";
// The file by which a theme is known as Pictavo's own: only such a theme is replaced.
constexpr const char* ThemeMarkFile = ".pictavo-cursor-theme";
// The longest file name the folder can take.
constexpr size_t MaxThemeNameBytes = NAME_MAX;

// The temporary folder of a theme being written: removed with what it holds unless the
// theme was renamed into place, also when a SIGINT or SIGTERM ends the process. Held and
// marked as a writer's while it lives, so that a run killed outright leaves a folder the
// next run in DIR knows and removes.
class TThemeWorkFolder {
public:
    explicit TThemeWorkFolder(const std::string& parent) {
        RemoveDeadWritersFolders(parent, WorkFolderPrefix);
        std::string pattern = parent + "/" + WorkFolderPrefix + "XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw EFCreateError(
                Format(_("无法在 %s 中创建文件夹：%s"), parent.c_str(), std::strerror(errno)));
        FPath = pattern;
        FRegistration.emplace(FPath, TTempKind::Tree);
        FFd = ::open(FPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (FFd >= 0) {
            LockAndMarkAsWriters(FFd);
            ::fchmod(FFd, 0755);
        }
    }
    ~TThemeWorkFolder() {
        std::error_code ignored;
        if (!FPath.empty())
            fs::remove_all(FPath, ignored);
        for (int fd : {FFd, FEarlierFd})
            if (fd >= 0)
                ::close(fd);
    }
    TThemeWorkFolder(const TThemeWorkFolder&) = delete;
    TThemeWorkFolder& operator=(const TThemeWorkFolder&) = delete;

    const std::string& Path() const { return FPath; }
    // The earlier theme at `target`, about to take the work folder's name, is held and
    // marked first: a kill after the exchange leaves it to the next run as a leftover.
    void HoldEarlier(const std::string& target) {
        FEarlierFd = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (FEarlierFd >= 0)
            LockAndMarkAsWriters(FEarlierFd);
    }
    // The new theme is in place: it keeps no mark; with a plain rename nothing is left.
    void Placed(bool exchanged) {
        if (FFd >= 0)
            UnmarkWriters(FFd);
        if (!exchanged) {
            FRegistration.reset();
            FPath.clear();
        }
    }

private:
    std::string FPath;
    std::optional<TTempFileRegistration> FRegistration;
    int FFd = -1;
    int FEarlierFd = -1;
};

bool IsRealFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsSymbolicLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// A theme an earlier Pictavo wrote before themes carried their mark: its index.theme and
// its cursors, nothing else, and the index says it was converted.
bool IsUnmarkedThemeOfOurs(const std::string& folder) {
    std::error_code error;
    int entries = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name != "index.theme" && name != "cursors")
            return false;
        ++entries;
    }
    if (error || entries != 2 || !IsRegularFile(folder + "/index.theme") ||
        !IsRealFolder(folder + "/cursors"))
        return false;
    std::ifstream index(folder + "/index.theme");
    std::string line;
    while (std::getline(index, line))
        if (line.rfind("Comment=Converted from", 0) == 0)
            return true;
    return false;
}

std::string NotOursText(const std::string& target) {
    return Format(_("%s 已存在，但不是 Pictavo 写的光标主题；它保持原样，请换一个名称"),
                  target.c_str());
}

std::string LinkText(const std::string& target) {
    return Format(_("%s 是符号链接；Pictavo 不跟随它写入，它保持原样"), target.c_str());
}

// Refuses, before any work, a target that is a link or that is not a theme of ours.
void CheckTarget(const std::string& target) {
    if (IsSymbolicLink(target))
        throw EFCreateError(LinkText(target));
    std::error_code error;
    if (fs::symlink_status(target, error).type() != fs::file_type::not_found &&
        !IsCursorThemeFolder(target))
        throw EFCreateError(NotOursText(target));
}

// The comment in English, which desktops show by default, and in Chinese for zh_CN.
std::string IndexTheme(const std::string& name, const std::string& schemeName) {
    std::string comment = schemeName.empty()
                              ? "Converted from Windows cursors"
                              : "Converted from the Windows cursor scheme " + schemeName;
    std::string chinese = schemeName.empty()
                              ? std::string(N_("由 Windows 光标转换"))
                              : Format(N_("由 Windows 光标方案 %s 转换"), schemeName.c_str());
    for (std::string* text : {&comment, &chinese})
        for (char& c : *text)
            if (c == '\n' || c == '\r')
                c = ' ';
    return "[Icon Theme]\nName=" + name + "\nComment=" + comment + "\nComment[zh_CN]=" + chinese +
           "\n";
}

void WriteRole(const TCursorRole& role, const std::string& file, const std::string& cursorsFolder,
               const std::vector<int>& sizes) {
    try {
        const TAnimatedCursor cursor = LoadCursorAnimation(file);
        SaveXcursorFile(XcursorImagesOf(cursor, CursorSizes(cursor, sizes)),
                        cursorsFolder + "/" + role.ThemeName);
        for (const char* alias : role.Aliases)
            fs::create_symlink(role.ThemeName, cursorsFolder + "/" + alias);
    } catch (const std::exception& error) {
        throw Exception(
            Format(_("光标 %s（%s）：%s"), role.RegistryName, file.c_str(), error.what()));
    }
}

// Puts the finished theme at `target`: by a plain rename when nothing is there, else by
// exchanging it with the earlier theme of ours in one step, which then goes.
void PutThemeInPlace(TThemeWorkFolder& work, const std::string& target) {
    AtCommitStep("theme-placing");
    std::error_code error;
    const bool exists = fs::symlink_status(target, error).type() != fs::file_type::not_found;
    if (!exists) {
        if (::renameat2(AT_FDCWD, work.Path().c_str(), AT_FDCWD, target.c_str(),
                        RENAME_NOREPLACE) != 0)
            throw EFCreateError(Format(_("无法创建 %s：%s"), target.c_str(), std::strerror(errno)));
        work.Placed(false);
        return;
    }
    CheckTarget(target);
    work.HoldEarlier(target);
    if (::renameat2(AT_FDCWD, work.Path().c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0)
        throw EFCreateError(Format(_("无法替换 %s：%s"), target.c_str(), std::strerror(errno)));
    AtCommitStep("theme-exchanged");
    // The work folder's name now holds the earlier theme; the destructor removes it.
    work.Placed(true);
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

} // namespace

const std::vector<int>& DefaultThemeSizes() {
    static const std::vector<int> sizes = {24, 32, 48, 64};
    return sizes;
}

std::string UserCursorThemesFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/')
        return std::string(data) + "/icons";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.local/share/icons";
}

std::string ThemeNameOfSource(const std::string& source) {
    std::error_code error;
    fs::path folder = fs::path(source).lexically_normal();
    if (!fs::is_directory(folder, error))
        folder = folder.parent_path();
    if (!folder.has_filename())
        folder = folder.parent_path(); // a trailing '/'
    const std::string name = folder.filename().string();
    return IsValidThemeName(name) ? name : "Cursors";
}

bool IsCursorThemeFolder(const std::string& folder) {
    if (!IsRealFolder(folder))
        return false;
    return IsRegularFile(folder + "/" + ThemeMarkFile) || IsUnmarkedThemeOfOurs(folder);
}

std::string ThemeNameError(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return _("主题名称不能为空，不能是“.”或“..”，也不能含有“/”");
    if (name.size() > MaxThemeNameBytes)
        return Format(_("主题名称太长：%zu 字节，最多 %zu 字节"), name.size(), MaxThemeNameBytes);
    if (platform::Utf16ToUtf8(platform::Utf8ToUtf16(name)) != name)
        return _("主题名称不是 UTF-8 文本");
    return "";
}

bool IsValidThemeName(const std::string& name) {
    return ThemeNameError(name).empty();
}

std::string WriteCursorTheme(const TCursorScheme& scheme, const TCursorThemeRequest& request) {
    if (const std::string problem = ThemeNameError(request.Name); !problem.empty())
        throw Exception(problem);
    if (!scheme.Missing.empty())
        throw Exception(Format(_("光标 %s 不在光标包的文件夹中"), scheme.Missing.front().c_str()));
    const std::string folder = request.Folder.empty() ? "." : request.Folder;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        throw EFCreateError(
            Format(_("无法创建文件夹 %s：%s"), folder.c_str(), error.message().c_str()));
    const std::string target = folder + "/" + request.Name;
    CheckTarget(target);

    TThemeWorkFolder work(folder);
    const std::string cursorsFolder = work.Path() + "/cursors";
    fs::create_directory(cursorsFolder);
    const std::vector<TCursorRole>& roles = CursorRoles();
    const size_t total = static_cast<size_t>(scheme.RoleCount());
    size_t done = 0;
    for (size_t r = 0; r < roles.size() && r < scheme.RoleFiles.size(); ++r) {
        if (scheme.RoleFiles[r].empty())
            continue;
        if (request.OnCursor)
            request.OnCursor(done, total, scheme.RoleFiles[r]);
        WriteRole(roles[r], scheme.RoleFiles[r], cursorsFolder, request.Sizes);
        ++done;
    }
    // The last moment to stop: after it the theme goes into place.
    if (request.OnCursor)
        request.OnCursor(done, total, std::string());
    const std::string index = IndexTheme(request.Name, scheme.Name);
    WriteFileAtomically(work.Path() + "/index.theme",
                        std::vector<uint8_t>(index.begin(), index.end()));
    const std::string mark = "A cursor theme written by Pictavo, which may replace it.\n";
    WriteFileAtomically(work.Path() + "/" + ThemeMarkFile,
                        std::vector<uint8_t>(mark.begin(), mark.end()));
    // Everything on the disk before the name appears.
    SyncFolder(work.Path());
    PutThemeInPlace(work, target);
    SyncFolder(folder);
    return target;
}

} // namespace pictavo
