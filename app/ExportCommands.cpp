// The export commands of the main window: whole icons into a folder
// ("保存为图标"), the selected image as .ico or .png ("保存为图标...") and as
// .bmp on a chosen colour
// ("保存为位图..."). The file work is the core's (library/IconExport); write
// errors reach the application's error report.

#include "app/CursorGuard.h"
#include "app/IconBox.h"
#include "app/IconGrid.h"
#include "app/ImageMimeData.h"
#include "app/LongWork.h"
#include "app/MainWindow.h"
#include "app/Settings.h"
#include "icons/ExportNames.h"
#include "icons/IconImageRgba.h"
#include "icons/IconOnColor.h"
#include "library/FileIcons.h"
#include "library/IconExport.h"
#include "library/IconLibraryBuilder.h"
#include "library/LibrarySources.h"
#include "library/PrivateTempFolder.h"
#include "platform/Paths.h"
#include "icons/Thumbnail.h"

#include <QClipboard>
#include <QDrag>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSettings>
#include <climits>

using pictavo::TColor;

namespace {

// Where the last file of that kind (".ico", ".bmp", ".png", ".icl") went, kept between runs.
QString SaveFolderKey(const std::string& kind) {
    // The kind is appended as it is, so each extension keeps its own remembered folder under
    // SettingsGroup. For example, ".ico" and ".bmp" give two separate keys.
    return QString(SettingsGroup) + "/SaveFolder" + QString::fromStdString(kind);
}

// These are Qt filter strings, with ";;" separating entries. The second entry of each lets any
// file be picked.
const QString IconFilter = "Icons (*.ico);;All files (*)";
const QString BitmapFilter = "Bitmaps (*.bmp);;All files (*)";
const QString PngFilter = "PNG images (*.png);;All files (*)";

// The image a launcher shows at full size: the largest, the deepest of equals; -1 for none.
int LargestImage(const pictavo::TMultiIcon& icon) {
    // INT_MAX as the size limit means no image is too large to qualify.
    return pictavo::BestThumbnailImage(icon, INT_MAX);
}

} // namespace

TThumbRef Twnd_pictavo_Main::SelectedThumb() const {
    // FSelectedThumb is a tile position. Thumb turns it into a reference that tests false when
    // there is no tile, and SelectedImage and SelectionAsPng rely on that.
    return Thumb(FSelectedThumb);
}

QString Twnd_pictavo_Main::AskSaveName(const QString& title, const std::string& kind,
                                       const std::string& sourceFile,
                                       const std::string& proposedName, const QString& filter,
                                       bool confirmOverwrite) {
    QSettings settings("Vantrel", "Pictavo");
    // This is the last folder used for this kind, or empty on first use. SaveDialogStart combines
    // it with the source file and the proposed name into the dialog's starting path.
    const std::string lastFolder = settings.value(SaveFolderKey(kind)).toString().toStdString();
    const std::string start = pictavo::SaveDialogStart(lastFolder, sourceFile, proposedName);
    const QString chosen =
        FDialogs->SaveFileName(title, QString::fromStdString(start), filter, confirmOverwrite);
    // Only a confirmed choice updates the remembered folder; a cancel keeps the previous one.
    if (!chosen.isEmpty())
        settings.setValue(SaveFolderKey(kind), QFileInfo(chosen).absolutePath());
    return chosen;
}

void Twnd_pictavo_Main::cmSaveIcon(Take take) {
    QSettings settings("Vantrel", "Pictavo");
    // Whole icons go into a folder, so a folder browser is shown. It uses the same ".ico" key as
    // the single-image .ico save, so the two share their starting folder.
    const QString folder =
        FDialogs->FolderName(tr("选择目标"), settings.value(SaveFolderKey(".ico")).toString());
    if (folder.isEmpty())
        return;
    settings.setValue(SaveFolderKey(".ico"), folder);
    CursorGuard hourglass;
    const std::vector<pictavo::TIconSource> icons =
        pictavo::SourcesFromView(ViewedIcons(), take == Take::Selected);
    // Every file is written whole: a cancel keeps the ones already written.
    size_t written = 0;
    // The guard reports on every exit: completion, cancel or an exception from a save. It counts
    // only the files finished before that point.
    const auto report = qScopeGuard([&] { ShowStatus(SavedIconsText(written, folder)); });
    LongWork->Run(tr("保存为图标"), [&](TWorkProgress& progress) {
        progress.SetTotal(icons.size());
        for (size_t i = 0; i < icons.size(); ++i) {
            progress.Step(i, icons[i].FileName);
            pictavo::SaveIconIntoFolder(folder.toStdString(), icons[i].FileName,
                                        icons[i].IconIndex);
            ++written;
        }
        // The final step marks every file done after the last one has been written.
        progress.Step(icons.size());
    });
}

QString Twnd_pictavo_Main::SavedIconsText(size_t icons, const QString& where) {
    // %n selects the plural form for the count, which tr takes as an int.
    return tr("%n 个图标已保存到 %1", nullptr, static_cast<int>(icons)).arg(where);
}

int Twnd_pictavo_Main::SelectedImage() const {
    // An image index counts only while a tile is selected. Otherwise -1 makes the commands below
    // do nothing.
    return SelectedThumb() ? IconBox->SelectedImageIndex() : -1;
}

QString Twnd_pictavo_Main::AskImageSaveName(int image, const QString& title,
                                            const std::string& extension, const QString& filter) {
    const TThumbRef tile = SelectedThumb();
    // The proposed name is derived from the tile's module, its icon index, the image index and the
    // extension.
    const std::string proposed =
        pictavo::ImageExportName(tile->ModuleName(), tile->IconIndex(), image, extension);
    // The module also steers the starting folder. Overwrite confirmation is always on for
    // single-image saves.
    return AskSaveName(title, extension, tile->ModuleName(), proposed, filter, true);
}

void Twnd_pictavo_Main::cmSavetoIcon() {
    const int image = SelectedImage();
    if (image < 0)
        return;
    const QString fileName = AskImageSaveName(image, tr("保存为图标"), ".ico", IconFilter);
    if (fileName.isEmpty())
        return;
    pictavo::SaveImageAsIcon(FIcon, image, fileName.toStdString());
    ShowStatus(tr("已保存到 %1").arg(fileName));
}

void Twnd_pictavo_Main::cmSaveToBMP() {
    const int image = SelectedImage();
    if (image < 0)
        return;

    pictavo::TAlphaBitmap bitmap;
    std::unique_ptr<pictavo::platform::IconHandle> handle;
    try {
        // Creating a handle can fail for lack of resources. A stored PNG image is then drawn on
        // white without asking for a colour, and any other image rethrows.
        handle = FIcon.CreateIconHandle(image);
    } catch (const pictavo::EOutOfResources&) {
        const pictavo::TMultiIconImage stored = FIcon.GetIconData(image);
        if (!stored.IsPng || !stored.Png)
            throw; // nothing that could be written
        pictavo::DrawPngOnWhite(*stored.Png, bitmap);
    }
    // The user is asked for a background colour, starting at white, only when a handle exists.
    // Cancelling ends the command before a file name is asked.
    if (handle) {
        TColor color = pictavo::clWhite;
        if (!FDialogs->PickBackgroundColor(*handle, color))
            return;
        pictavo::DrawIconOnColor(*handle, color, bitmap);
    }
    // The name is asked after the bitmap is drawn, so a cancel here throws that drawing away.
    const QString fileName = AskImageSaveName(image, tr("保存为位图"), ".bmp", BitmapFilter);
    if (fileName.isEmpty())
        return;
    pictavo::SaveBitmapFile(bitmap, fileName.toStdString());
    ShowStatus(tr("已保存到 %1").arg(fileName));
}

void Twnd_pictavo_Main::cmSaveImageAsPng() {
    const int image = SelectedImage();
    if (image < 0)
        return;
    const QString fileName = AskImageSaveName(image, tr("保存为 PNG"), ".png", PngFilter);
    if (fileName.isEmpty())
        return;
    // WithDefaultExtension settles the final name, and that name, not the typed one, is both
    // written and reported.
    const std::string written = pictavo::WithDefaultExtension(fileName.toStdString(), ".png");
    pictavo::WriteExportFile(written, pictavo::ImageAsPng(FIcon.GetIconInfo(image)));
    ShowStatus(tr("已保存到 %1").arg(QString::fromStdString(written)));
}

bool Twnd_pictavo_Main::SelectionAsPng(std::vector<uint8_t>& png, std::string& name) {
    const TThumbRef tile = SelectedThumb();
    if (!tile)
        return false;
    // If an image is chosen in the image list, it comes from FIcon. Otherwise the tile's icon is
    // loaded into `loaded`, which must outlive the `icon` pointer.
    int image = IconBox->SelectedImageIndex();
    pictavo::TMultiIcon loaded;
    const pictavo::TMultiIcon* icon = &FIcon;
    if (image < 0) {
        // No image chosen: the tile's icon as a launcher shows it, its largest image.
        pictavo::LoadFileIcon(loaded, tile->ModuleName(), tile->IconIndex());
        image = LargestImage(loaded);
        icon = &loaded;
    }
    // The index is still -1 when the icon has no images, so there is nothing to export.
    if (image < 0)
        return false;
    png = pictavo::ImageAsPng(icon->GetIconInfo(image));
    // The name uses the image index actually exported, including the largest one picked above.
    name = pictavo::ImageExportName(tile->ModuleName(), tile->IconIndex(), image, ".png");
    return true;
}

void Twnd_pictavo_Main::cmCopy() {
    // Ctrl+C in the icon view (or with selected tiles but none current) copies the
    // selected tiles, as the tile menu's copy does.
    if ((ScrollBox->hasFocus() || !SelectedThumb()) &&
        !pictavo::SelectedTilePositions(ScrollBox->Tiles()).empty()) {
        cmCopyTiles();
        return;
    }
    std::vector<uint8_t> png;
    std::string name;
    // The empty second argument puts the image on the clipboard without a file path.
    if (SelectionAsPng(png, name))
        QGuiApplication::clipboard()->setMimeData(ImageMimeData(png, {}));
}

QMimeData* Twnd_pictavo_Main::DragImageData() {
    std::vector<uint8_t> png;
    std::string name;
    if (!SelectionAsPng(png, name))
        return nullptr;
    // The private folder is created on first use and kept for later drags and copies.
    if (!FDragFolder)
        FDragFolder = std::make_unique<pictavo::TPrivateTempFolder>();
    // Only the file-name part is used inside the private folder. The file is written before the
    // mime data refers to it.
    const std::string path = FDragFolder->File(pictavo::platform::FileNameOf(name));
    pictavo::WriteExportFile(path, png);
    return ImageMimeData(png, QString::fromStdString(path));
}

QMimeData* Twnd_pictavo_Main::TileDragData(int position) {
    return TilesData(pictavo::TilesTakenWith(ScrollBox->Tiles(), position), false);
}

QMimeData* Twnd_pictavo_Main::TilesData(const std::vector<int>& positions, bool imageOfFirst) {
    if (!FDragFolder)
        FDragFolder = std::make_unique<pictavo::TPrivateTempFolder>();
    std::vector<std::pair<std::string, int>> icons; // read here, on the window's thread
    for (int position : positions)
        if (const TThumbRef tile = Thumb(position))
            icons.emplace_back(tile->ModuleName(), tile->IconIndex());
    // An image is sent along when the caller asks for it (copy) or when exactly one icon is taken.
    const bool withImage = imageOfFirst || icons.size() == 1;
    const std::string folder = FDragFolder->Path();
    QStringList paths;
    std::vector<uint8_t> png;
    // The same writer serves both paths: one icon runs directly with a null progress, several run
    // under LongWork.
    const auto write = [&](TWorkProgress* progress) {
        if (progress)
            progress->SetTotal(icons.size());
        for (size_t i = 0; i < icons.size(); ++i) {
            const auto& [module, index] = icons[i];
            if (progress)
                progress->Step(i, pictavo::platform::FileNameOf(module));
            // The whole icon as an .ico file for file managers, its largest image for the rest.
            pictavo::TMultiIcon icon;
            pictavo::LoadFileIcon(icon, module, index);
            const int best = LargestImage(icon);
            // An icon with no images writes no file and adds no path.
            if (best < 0)
                continue;
            const QString path =
                QString::fromStdString(pictavo::SaveIconIntoFolder(icon, folder, module, index));
            if (paths.contains(path))
                continue; // the same icon twice in the view
            paths.append(path);
            // The size is 1 right after the first append, so the PNG always comes from the first
            // icon actually written.
            if (paths.size() == 1 && withImage)
                png = pictavo::ImageAsPng(icon.GetIconInfo(best));
        }
    };
    // Many tiles (all of a large view) take a while: the window answers meanwhile, and
    // Cancel gives no drag at all.
    bool finished = true;
    if (icons.size() == 1)
        write(nullptr);
    else
        finished = LongWork->Run(tr("复制"), [&](TWorkProgress& progress) { write(&progress); });
    // Removed with the folder also when a SIGTERM ends the window.
    for (const QString& path : paths)
        FDragFolder->File(pictavo::platform::FileNameOf(path.toStdString()));
    // A cancelled run gives no mime data, even if some files were already written. Those files
    // stay in the private folder.
    return paths.isEmpty() || !finished ? nullptr : FilesMimeData(paths, png);
}

void Twnd_pictavo_Main::cmCopyTiles() {
    const std::vector<int> selected = pictavo::SelectedTilePositions(ScrollBox->Tiles());
    if (selected.empty())
        return;
    // TilesData returns nullptr when nothing was written or the work was cancelled. The clipboard
    // is changed only when there is data.
    if (QMimeData* copied = TilesData(selected, true))
        QGuiApplication::clipboard()->setMimeData(copied);
}

void Twnd_pictavo_Main::DragTile(int position) {
    QMimeData* dragged = nullptr;
    Guarded([&] { dragged = TileDragData(position); });
    // TileDragData runs through Guarded, and no drag starts if it produced nothing.
    if (dragged == nullptr)
        return;
    // The drag belongs to the tile view and offers only copying. exec returns when the drag ends.
    auto* drag = new QDrag(ScrollBox);
    drag->setMimeData(dragged);
    drag->exec(Qt::CopyAction);
}
