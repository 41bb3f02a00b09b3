// "为 Wine 前缀创建启动器…" (File menu, and the folder tree's menu on a prefix): the
// prefix's shortcuts as desktop entries, through the core's launchers as pictavo-cli
// launchers makes them. First a dry run lists what would be made; the user checks the
// shortcuts; then those are written, with progress and Cancel.

#include "app/Dialogs.h"
#include "app/LongWork.h"
#include "app/MainWindow.h"
#include "app/TileIcon.h"
#include "icons/MultiIcon.h"
#include "launchers/Launchers.h"
#include "launchers/WinePrefix.h"

#include <QDir>
#include <QMenu>
#include <QTreeView>
#include <mutex>

namespace {

QString StatusText(const pictavo::TLauncherRecord& record) {
    if (record.Status == "ok")
        return Twnd_pictavo_Main::tr("就绪");
    if (record.Status == "no-icon")
        return Twnd_pictavo_Main::tr("没有图标（使用通用图标）");
    if (record.Status == "missing-target")
        return Twnd_pictavo_Main::tr("目标不存在");
    if (record.Status == "damaged")
        return Twnd_pictavo_Main::tr("快捷方式已损坏");
    return Twnd_pictavo_Main::tr("无法写入");
}

bool Writable(const pictavo::TLauncherRecord& record) {
    return record.Status == "ok" || record.Status == "no-icon";
}

// The core's progress as the window's: a cancel is asked for through Cancelled, so the
// run ends at a shortcut's end and keeps its list of what it wrote.
void ReportTo(pictavo::TLaunchersOptions& options, TWorkProgress& progress) {
    options.Progress = [&progress](size_t done, size_t total) {
        progress.SetTotal(total);
        try {
            progress.Step(done);
        } catch (const TWorkCancelled&) {
            // Seen by Cancelled before the next shortcut.
        }
    };
    options.Cancelled = [&progress] { return progress.Cancelled(); };
}

} // namespace

void Twnd_pictavo_Main::BuildLauncherCommands() {
    pmMakeLaunchers = ShellTreePopup->addAction(tr("为 Wine 前缀创建启动器…"), this, [this] {
        Guarded([&] { cmMakeLaunchersForFolder(); });
    });
    pmMakeLaunchers->setObjectName("pmMakeLaunchers");
    // Offered on a folder that is a Wine prefix.
    connect(ShellTreePopup, &QMenu::aboutToShow, this, [this] {
        const QString folder = ShellTreeSelectedFolder();
        pmMakeLaunchers->setVisible(!folder.isEmpty() &&
                                    pictavo::TWinePrefix::IsPrefix(folder.toStdString()));
    });
}

void Twnd_pictavo_Main::cmMakeLaunchers() {
    const QString selected = ShellTreeSelectedFolder();
    const QString start =
        !selected.isEmpty() && pictavo::TWinePrefix::IsPrefix(selected.toStdString())
            ? selected
            : QString::fromStdString(pictavo::DefaultWinePrefix());
    const QString prefix = FDialogs->FolderName(tr("选择 Wine 前缀"), start);
    if (!prefix.isEmpty())
        Guarded(tr("未能创建启动器。"), [&] { MakeLaunchers(prefix); });
}

void Twnd_pictavo_Main::cmMakeLaunchersForFolder() {
    const QString folder = ShellTreeSelectedFolder();
    if (!folder.isEmpty())
        Guarded(tr("未能创建启动器。"), [&] { MakeLaunchers(folder); });
}

void Twnd_pictavo_Main::MakeLaunchers(const QString& prefix) {
    if (!pictavo::TWinePrefix::IsPrefix(prefix.toStdString())) {
        FDialogs->ShowError(tr("%1 不是 Wine 前缀。").arg(QDir::toNativeSeparators(prefix)));
        return;
    }
    const QString title = tr("为 Wine 前缀创建启动器");
    pictavo::TLaunchersOptions options;
    options.Prefix = prefix.toStdString();
    options.DryRun = true;
    std::vector<TCheckRow> rows;
    std::vector<std::string> shortcuts; // of the rows
    std::mutex rowsLock;
    options.OnRecord = [&](const pictavo::TLauncherRecord& record,
                           const pictavo::TMultiIcon& icon) {
        TCheckRow row;
        row.Icon = IconPicture(icon, 32);
        row.Texts = {QString::fromStdString(record.Name), StatusText(record),
                     QString::fromStdString(record.Shortcut)};
        row.Enabled = Writable(record);
        row.Checked = row.Enabled;
        const std::lock_guard<std::mutex> hold(rowsLock);
        rows.push_back(row);
        shortcuts.push_back(record.Shortcut);
    };
    pictavo::TLaunchersResult scan;
    const bool scanned = LongWork->Run(tr("正在读取快捷方式…"), [&](TWorkProgress& progress) {
        ReportTo(options, progress);
        scan = pictavo::RunLaunchers(options);
    });
    if (!scanned || scan.Cancelled)
        return;
    if (rows.empty()) {
        ShowStatus(tr("%1 中没有快捷方式。").arg(QDir::toNativeSeparators(prefix)));
        return;
    }
    const std::optional<std::vector<bool>> checked =
        FDialogs->CheckList(title, {tr("名称"), tr("状态"), tr("快捷方式")}, rows);
    if (!checked)
        return;
    options.DryRun = false;
    options.OnRecord = nullptr;
    options.Only.emplace();
    for (size_t i = 0; i < shortcuts.size() && i < checked->size(); ++i)
        if ((*checked)[i])
            options.Only->insert(shortcuts[i]);
    pictavo::TLaunchersResult result;
    LongWork->Run(tr("正在创建启动器…"), [&](TWorkProgress& progress) {
        ReportTo(options, progress);
        result = pictavo::RunLaunchers(options);
    });
    size_t failed = 0;
    for (const pictavo::TLauncherRecord& record : result.Records)
        failed += record.Selected && !Writable(record) ? 1 : 0;
    const QString count = QString::number(result.EntryCount());
    if (result.Cancelled)
        ShowStatus(tr("已取消：已创建 %1 个启动器。").arg(count));
    else if (failed > 0)
        ShowStatus(tr("已创建 %1 个启动器；%2 个快捷方式未能创建。").arg(count).arg(failed));
    else
        ShowStatus(tr("已创建 %1 个启动器。").arg(count));
}
