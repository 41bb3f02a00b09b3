// "另存为 macOS 图标 (.icns)…": the selected tile's icon as a macOS icon file.
// "从图片制作图标…": a PNG or SVG picture as a Windows icon, a macOS icon and launcher icons
// in the user's icon theme, each chosen with a check box. Both run off the window's
// thread with progress; the file work is the core's (library/MakeIcon).

#include "app/Dialogs.h"
#include "app/IconGrid.h"
#include "app/LongWork.h"
#include "app/MainWindow.h"
#include "icons/ExportNames.h"
#include "library/FileIcons.h"
#include "library/IconTheme.h"
#include "library/MakeIcon.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Qt file-dialog filters: entries are separated by ";;", and each one ends with a catch-all entry
// so that any file name can still be picked.
const QString IcnsFilter = "macOS icons (*.icns);;All files (*)";
const QString IcoFilter = "Icons (*.ico);;All files (*)";
const QString PictureFilter = "Pictures (*.png *.svg);;All files (*)";

// The core's progress, one of `parts` pieces of work, as the window's progress.
pictavo::MakeIconProgress PartOf(TWorkProgress& progress, int part, int parts,
                                 const std::string& item) {
    // Each part gets 100 steps of one shared total, so the parts share the bar evenly whatever
    // their own step counts.
    progress.SetTotal(static_cast<size_t>(parts) * 100);
    // The callback holds progress by reference, so it is only valid inside the work given to
    // LongWork->Run. It always returns true.
    return [&progress, part, item](int done, int total) {
        // Worked example: part 1 of 3 reporting 5 of 10 steps gives 100 + 50 = 150 of 300. A total
        // of 0 is read as 1, so it never divides by zero.
        progress.Step(static_cast<size_t>(part * 100 + done * 100 / std::max(total, 1)), item);
        return true;
    };
}

} // namespace

void Twnd_pictavo_Main::cmSaveAsIcns() {
    const TThumbRef tile = SelectedThumb();
    if (!tile)
        return;
    const std::string module = tile->ModuleName();
    const int index = tile->IconIndex();
    // The suggested name is the module's export base name, an underscore and the icon index, such
    // as base_3.icns for icon 3.
    const QString fileName =
        AskSaveName(tr("另存为 macOS 图标"), ".icns", module,
                    pictavo::ExportBaseName(module) + "_" + std::to_string(index) + ".icns",
                    IcnsFilter, true);
    if (fileName.isEmpty())
        return;
    const std::string written = pictavo::WithDefaultExtension(fileName.toStdString(), ".icns");
    // Loading runs inside the work too, so a slow module does not block the window. The status is
    // set only when Run reports success.
    const bool done = LongWork->Run(tr("另存为 macOS 图标"), [&](TWorkProgress& progress) {
        pictavo::TMultiIcon icon;
        pictavo::LoadFileIcon(icon, module, index);
        pictavo::SaveIconAsIcns(icon, written, PartOf(progress, 0, 1, written));
    });
    if (done)
        ShowStatus(tr("已保存到 %1").arg(QString::fromStdString(written)));
}

void Twnd_pictavo_Main::cmMakeIconsFromPicture() {
    const QString title = tr("从图片制作图标");
    const QString picture = FDialogs->OpenFileName(title, QString(), PictureFilter);
    if (picture.isEmpty())
        return;
    // Three check boxes, with Windows and macOS checked at first. The order of this list fixes the
    // indexes 0, 1 and 2 that are read below.
    const std::optional<QList<bool>> chosen = FDialogs->CheckChoices(
        title, tr("要制作的图标："),
        {tr("Windows 图标 (.ico)"), tr("macOS 图标 (.icns)"), tr("我的图标主题中的启动器图标")},
        {true, true, false});
    if (!chosen || !chosen->contains(true))
        return;
    const std::string source = picture.toStdString();
    const std::string base = pictavo::ExportBaseName(source);
    std::vector<pictavo::TMakeIconRequest> requests;
    // Each accepted name becomes one request. A cancelled dialog returns false and the whole
    // command stops, so requests already collected are dropped and nothing is made.
    const auto ask = [&](const QString& caption, const std::string& extension,
                         const QString& filter) {
        const QString name = AskSaveName(caption, extension, source, base + extension, filter, true);
        if (!name.isEmpty())
            requests.push_back({{source},
                                pictavo::WithDefaultExtension(name.toStdString(), extension),
                                {},
                                {},
                                false});
        return !name.isEmpty();
    };
    if (chosen->value(0) && !ask(tr("保存为图标"), ".ico", IcoFilter))
        return;
    if (chosen->value(1) && !ask(tr("另存为 macOS 图标"), ".icns", IcnsFilter))
        return;
    if (chosen->value(2)) {
        const std::optional<std::string> name = AskThemeIconName(title, source);
        if (!name)
            return;
        // The theme request writes into the user's theme folder, with the chosen name in the field
        // that file requests leave empty.
        requests.push_back({{source}, pictavo::UserIconThemeFolder() + "/", {}, *name, false});
    }
    std::vector<std::string> written;
    LongWork->Run(title, [&](TWorkProgress& progress) {
        // At least one request exists here: every checked box either added one or has already
        // returned.
        const int parts = static_cast<int>(requests.size());
        for (int i = 0; i < parts; ++i) {
            const pictavo::TMakeIconRequest& request = requests[static_cast<size_t>(i)];
            const pictavo::TMakeIconResult result =
                pictavo::MakeIcon(request, PartOf(progress, i, parts, request.Output));
            // Results of all parts are gathered. Run's own result is not checked, so the status
            // reports whatever files were written.
            written.insert(written.end(), result.Written.begin(), result.Written.end());
        }
    });
    // %n picks the plural form; only the first file is named.
    if (!written.empty())
        ShowStatus(tr("已制作 %n 个文件，第一个是 %1", nullptr, static_cast<int>(written.size()))
                       .arg(QDir::toNativeSeparators(QString::fromStdString(written.front()))));
}
