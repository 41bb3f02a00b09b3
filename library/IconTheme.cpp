#include "library/IconTheme.h"

#include "icons/ExportNames.h"
#include "icons/IconImageRgba.h"
#include "icons/MultiIcon.h"
#include "platform/Paths.h"
#include "platform/RunProgram.h"
#include "icons/Thumbnail.h"
#include "util/AtomicFile.h"
#include "util/Exceptions.h"
#include "util/Messages.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace pictavo {

namespace {

bool HasPixels(const TMultiIconImage& image) {
    return image.IsPng ? image.Png && !image.Png->Empty() : image.ColorBitmap && image.MaskBitmap;
}

bool Covers(const ThemeImageShape& image, int size) {
    return image.Width >= size && image.Height >= size;
}

// The exact S x S image for the size, the deepest first; -1 when there is none.
int ExactImage(const std::vector<ThemeImageShape>& images, int size) {
    int best = -1;
    for (size_t i = 0; i < images.size(); ++i) {
        const ThemeImageShape& image = images[i];
        if (image.Width == size && image.Height == size &&
            (best < 0 || image.Depth > images[static_cast<size_t>(best)].Depth))
            best = static_cast<int>(i);
    }
    return best;
}

// The smallest image covering the size (by its shorter side, then its area), the
// deepest of equals; -1 when none covers it.
int SmallestCovering(const std::vector<ThemeImageShape>& images, int size) {
    int best = -1;
    auto key = [](const ThemeImageShape& s) {
        return std::make_tuple(std::min(s.Width, s.Height), int64_t{s.Width} * s.Height, -s.Depth);
    };
    for (size_t i = 0; i < images.size(); ++i)
        if (Covers(images[i], size) &&
            (best < 0 || key(images[i]) < key(images[static_cast<size_t>(best)])))
            best = static_cast<int>(i);
    return best;
}

// What a write adds to the theme, the new files and the folders made for them, so that a
// write that fails takes them away again and leaves nothing of itself behind. (A file it
// replaced cannot be given back; it was replaced whole.)
class TThemeAdditions {
public:
    TThemeAdditions() = default;
    ~TThemeAdditions() {
        for (const std::string& file : FFiles)
            ::unlink(file.c_str());
        for (auto folder = FFolders.rbegin(); folder != FFolders.rend(); ++folder)
            ::rmdir(folder->c_str());
    }
    TThemeAdditions(const TThemeAdditions&) = delete;
    TThemeAdditions& operator=(const TThemeAdditions&) = delete;

    // Creates the folder and every missing folder above it.
    void MakeFolders(const std::string& path) { pictavo::MakeFolders(path, &FFolders); }
    // Writes the file into the batch; a file that was not there before counts as added.
    void Write(TAtomicFileBatch& files, const std::string& path, const std::vector<uint8_t>& png) {
        const bool added = !Exists(path);
        files.Write(path, png);
        if (added)
            FFiles.push_back(path);
    }
    // The write succeeded: everything stays.
    void Keep() {
        FFiles.clear();
        FFolders.clear();
    }

private:
    std::vector<std::string> FFiles;
    std::vector<std::string> FFolders;
};

// Refuses a symbolic link at any folder between the theme folder and the icon files
// (hicolor, SxS, apps): what is written, replaced or removed stays inside the theme
// folder. Folders that do not exist yet are made as real folders.
void RefuseLinkedFolders(const std::string& themeFolder, const std::string& path) {
    const std::string below = path.substr(themeFolder.size());
    for (size_t slash = below.find('/', 1); slash != std::string::npos;
         slash = below.find('/', slash + 1)) {
        const std::string folder = themeFolder + below.substr(0, slash);
        struct stat info {};
        if (::lstat(folder.c_str(), &info) != 0)
            return;
        if (S_ISLNK(info.st_mode))
            throw EFCreateError(
                Format(_("%s 是符号链接；主题只写入 %s 之内的真实文件夹，不跟随链接"),
                       folder.c_str(), themeFolder.c_str()));
    }
}

std::string HicolorFolder(const std::string& themeFolder) {
    return PathInFolder(themeFolder, "hicolor");
}

} // namespace

void MakeFolders(const std::string& path, std::vector<std::string>* made) {
    for (size_t end = 1; end <= path.size(); ++end) {
        if (end < path.size() && path[end] != '/')
            continue;
        const std::string folder = path.substr(0, end);
        struct stat info {};
        if (::mkdir(folder.c_str(), 0755) == 0) {
            if (made)
                made->push_back(folder);
        } else if (errno != EEXIST)
            throw EFCreateError(Format("Cannot create folder %s: %s", folder.c_str(),
                                       std::strerror(errno)));
        if (end == path.size() && (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)))
            throw EFCreateError(Format("Cannot create folder %s: not a folder", folder.c_str()));
    }
}

const std::vector<int>& HicolorSizes() {
    static const std::vector<int> sizes = {16, 22, 24, 32, 48, 64, 96, 128, 256};
    return sizes;
}

std::vector<ThemeImageChoice> ChooseThemeImages(const std::vector<ThemeImageShape>& images) {
    std::vector<ThemeImageChoice> choices;
    for (int size : HicolorSizes()) {
        const int exact = ExactImage(images, size);
        if (exact >= 0) {
            choices.push_back({size, exact, true});
            continue;
        }
        const int covering = SmallestCovering(images, size);
        if (covering < 0)
            break; // the larger sizes are covered by no image either
        choices.push_back({size, covering, false});
    }
    return choices;
}

std::vector<ThemeImageShape> ThemeImageShapes(const TMultiIcon& icon) {
    std::vector<ThemeImageShape> shapes;
    for (int i = 0; i < icon.IconCount(); ++i) {
        const TMultiIconImage image = icon.GetIconData(i);
        ThemeImageShape shape;
        if (HasPixels(image)) {
            // A PNG image is as large as its picture; a cursor's PNG entry holds its
            // hotspot where the depth would be, and PNG is true colour anyway.
            shape.Width = image.IsPng ? image.Png->Width() : image.Width;
            shape.Height = image.IsPng ? image.Png->Height() : image.Height;
            shape.Depth = image.IsPng ? 32 : image.BitsPerPixel;
        }
        shapes.push_back(shape);
    }
    return shapes;
}

std::string UserIconThemeFolder() {
    // Relative values are to be ignored, as if the variable were not set.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/')
        return PathInFolder(data, "icons");
    const char* home = std::getenv("HOME");
    return PathInFolder(home != nullptr && home[0] != '\0' ? home : "/", ".local/share/icons");
}

std::string ThemeIconPath(const std::string& themeFolder, int size, const std::string& name) {
    return Format("%s/%dx%d/apps/%s.png", HicolorFolder(themeFolder).c_str(), size, size,
                  name.c_str());
}

bool ThemeHasIcon(const std::string& themeFolder, const std::string& name) {
    for (int size : HicolorSizes())
        if (Exists(ThemeIconPath(themeFolder, size, name)))
            return true;
    return false;
}

std::vector<uint8_t> ThemeImagePng(const TMultiIcon& icon, const ThemeImageChoice& choice) {
    const TMultiIconImage image = icon.GetIconData(choice.Image);
    if (choice.Exact)
        return ImageAsPng(image);
    RgbaImage converted;
    const RgbaPixels source = ImagePixels(image, converted);
    const int size = choice.Size;
    int width = 0;
    int height = 0;
    FittedSize(source.Width, source.Height, size, width, height);
    ImageScaler scaler(source, width, height);
    const int left = (size - width) / 2;
    const int top = (size - height) / 2;
    return EncodePngRows(size, size, [&](int y, uint8_t* row) {
        std::memset(row, 0, static_cast<size_t>(size) * 4);
        if (y >= top && y < top + height)
            scaler.Row(y - top, row + static_cast<size_t>(left) * 4);
    });
}

std::vector<std::string> SaveIconToTheme(const TMultiIcon& icon, const std::string& themeFolder,
                                         const std::string& name) {
    if (!IsThemeIconName(name))
        throw Exception(Format("Not an icon name: %s", name.c_str()));
    const std::vector<ThemeImageChoice> choices = ChooseThemeImages(ThemeImageShapes(icon));
    if (choices.empty())
        throw EInvalidGraphic(Format("The icon has no image of %d x %d pixels or more",
                                     HicolorSizes().front(), HicolorSizes().front()));
    // Every size is looked at before anything is written: a refused theme is left as it was.
    for (int size : HicolorSizes())
        RefuseLinkedFolders(themeFolder, ThemeIconPath(themeFolder, size, name));
    std::vector<std::string> written;
    TThemeAdditions additions;
    TAtomicFileBatch files; // flushed to the disk together
    for (const ThemeImageChoice& choice : choices) {
        const std::string path = ThemeIconPath(themeFolder, choice.Size, name);
        const std::vector<uint8_t> png = ThemeImagePng(icon, choice);
        additions.MakeFolders(platform::FolderOf(path));
        // Checked again where it is written: a link planted meanwhile is not followed.
        RefuseLinkedFolders(themeFolder, path);
        additions.Write(files, path, png);
        written.push_back(path);
    }
    files.Flush();
    additions.Keep();
    // A larger size of an earlier icon of this name would otherwise win over the new one.
    for (size_t i = choices.size(); i < HicolorSizes().size(); ++i) {
        const std::string stale = ThemeIconPath(themeFolder, HicolorSizes()[i], name);
        RefuseLinkedFolders(themeFolder, stale);
        if (::unlink(stale.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR)
            throw EWriteError(
                Format("Cannot remove %s: %s", stale.c_str(), std::strerror(errno)));
    }
    RefreshThemeCache(themeFolder);
    return written;
}

void RefreshThemeCache(const std::string& themeFolder) {
    const std::string hicolor = HicolorFolder(themeFolder);
    struct stat cache {};
    const bool cached = ::stat(PathInFolder(hicolor, "icon-theme.cache").c_str(), &cache) == 0;
    if (cached && platform::RunQuietly({"gtk-update-icon-cache", "--quiet", "--force",
                                        "--ignore-theme-index", hicolor}))
        return;
    // Running programs look at the theme folder's time to see that the theme changed, and
    // a cache older than its folder (by the second) is not used.
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    timespec times[2] = {{0, UTIME_OMIT}, now};
    if (cached && now.tv_sec <= cache.st_mtim.tv_sec)
        times[1] = {cache.st_mtim.tv_sec + 1, 0};
    ::utimensat(AT_FDCWD, hicolor.c_str(), times, 0);
}

} // namespace pictavo

namespace pictavo {

void MakeFolderPath(const std::string& path) {
    MakeFolders(path);
}

} // namespace pictavo
