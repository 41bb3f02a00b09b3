// "修复 Steam 游戏图标…" (File menu): Steam's games and non-Steam shortcuts listed with the
// icon each gets and what would change, and the ticked ones mended by the core, as
// pictavo-cli steam does it.

#include "app/Dialogs.h"
#include "app/LongWork.h"
#include "app/MainWindow.h"
#include "launchers/Launchers.h"
#include "launchers/steam/SteamFix.h"
#include "icons/Thumbnail.h"

#include <QDir>
#include <cstdlib>

namespace {

using pictavo::steam::TSteamItem;
using pictavo::steam::TSteamStatus;

// Previews are rendered 32 pixels square.
constexpr int PreviewSize = 32;

QString StatusText(const TSteamItem& item) {
    switch (item.Status) {
    case TSteamStatus::Ok:
        return Twnd_pictavo_Main::tr("将修复");
    case TSteamStatus::Unchanged:
        return Twnd_pictavo_Main::tr("无需修改");
    case TSteamStatus::NoIcon:
        return Twnd_pictavo_Main::tr("没有找到图标");
    case TSteamStatus::SteamRunning:
        return Twnd_pictavo_Main::tr("Steam 正在运行，请先退出 Steam");
    case TSteamStatus::Damaged:
        return Twnd_pictavo_Main::tr("文件已损坏");
    case TSteamStatus::Failed:
        return Twnd_pictavo_Main::tr("无法写入");
    }
    // Reached only for a status outside the listed cases, giving an empty status text.
    return {};
}

QImage Preview(const TSteamItem& item) {
    // No chosen icon gives a null image, so the row shows no picture.
    if (item.Icon.Chosen == nullptr)
        return {};
    try {
        const std::vector<uint8_t> png = pictavo::IconThumbnailPng(
            *pictavo::steam::LoadChosenIcon(*item.Icon.Chosen), PreviewSize);
        return QImage::fromData(png.data(), static_cast<int>(png.size()), "PNG");
    } catch (const std::exception&) {
        return {};
    }
}

// One row per item of the dry run: ticked where it would change something.
std::vector<TCheckRow> SteamRows(const std::vector<TSteamItem>& preview) {
    std::vector<TCheckRow> rows;
    for (const TSteamItem& item : preview) {
        TCheckRow row;
        row.Icon = Preview(item);
        // The source column shows the chosen icon's file with native separators, or the item's
        // reason when there is none.
        const QString source =
            item.Icon.Chosen != nullptr
                ? QDir::toNativeSeparators(QString::fromStdString(item.Icon.Chosen->File))
                : QString::fromStdString(item.Reason);
        row.Texts = {QString::fromStdString(item.Name),
                     item.IsShortcut ? Twnd_pictavo_Main::tr("非 Steam 游戏")
                                     : Twnd_pictavo_Main::tr("游戏"),
                     QString::number(item.AppId), StatusText(item), source};
        // Only items that would be fixed can be ticked, and they start ticked.
        row.Enabled = item.Status == TSteamStatus::Ok;
        row.Checked = row.Enabled;
        rows.push_back(row);
    }
    return rows;
}

} // namespace

void Twnd_pictavo_Main::cmFixSteamIcons() {
    Guarded(tr("未能修复 Steam 游戏图标。"), [this] { FixSteamIcons(); });
}

void Twnd_pictavo_Main::FixSteamIcons() {
    const QString title = tr("修复 Steam 游戏图标");
    pictavo::steam::TSteamOptions options;
    const char* home = std::getenv("HOME");
    // A missing or empty HOME falls back to "/".
    options.Home = home != nullptr && home[0] != '\0' ? home : "/";
    options.DataHome = pictavo::DefaultDataHome();
    pictavo::steam::TSteamPlan plan;
    std::vector<TSteamItem> preview;
    // What each item would get: a dry run over a copy of the plan.
    const bool looked = LongWork->Run(title, [&](TWorkProgress& progress) {
        plan = pictavo::steam::PlanSteamFixes(options);
        // The dry run is given copies of the items, so `plan` keeps its own items for the real
        // pass.
        preview = plan.Items;
        pictavo::steam::TSteamOptions dry = options;
        dry.DryRun = true;
        pictavo::steam::TSteamFixer fixer(plan, dry);
        progress.SetTotal(preview.size());
        for (size_t i = 0; i < preview.size(); ++i) {
            progress.Step(i, preview[i].Name);
            fixer.Apply(preview[i]);
        }
        fixer.Finish();
    });
    if (!looked)
        return;
    // One flag per preview row, in the same order as `plan.Items`, which the second pass indexes
    // by.
    const std::optional<std::vector<bool>> chosen = FDialogs->CheckList(
        title, {tr("名称"), tr("类型"), tr("AppID"), tr("状态"), tr("图标来源")},
        SteamRows(preview));
    // The dialog was dismissed, so nothing is written.
    if (!chosen)
        return;
    size_t fixed = 0;
    size_t notDone = 0;
    const bool finished = LongWork->Run(title, [&](TWorkProgress& progress) {
        // The real options, without DryRun, so this fixer writes.
        pictavo::steam::TSteamFixer fixer(plan, options);
        progress.SetTotal(plan.Items.size());
        try {
            // Bounded by both sizes so a shorter flag list is never read past its end.
            for (size_t i = 0; i < plan.Items.size() && i < chosen->size(); ++i) {
                progress.Step(i, plan.Items[i].Name);
                // An unticked item is skipped but still counted as a progress step.
                if (!(*chosen)[i])
                    continue;
                fixer.Apply(plan.Items[i]);
            }
        } catch (const TWorkCancelled&) {
            fixer.Finish(); // what was done is completed, never left half
            // Rethrown so `Run` still sees the cancellation.
            throw;
        }
        fixer.Finish();
    });
    // Counts come from the plan items' statuses after the pass; unticked items count in neither
    // total.
    for (size_t i = 0; i < plan.Items.size() && i < chosen->size(); ++i) {
        if (!(*chosen)[i])
            continue;
        if (plan.Items[i].Status == TSteamStatus::Ok)
            ++fixed;
        else if (pictavo::steam::IsNotDone(plan.Items[i].Status))
            ++notDone;
    }
    if (!finished)
        ShowStatus(tr("已取消：已修复 %n 项。", nullptr, static_cast<int>(fixed)));
    else if (notDone > 0)
        ShowStatus(
            tr("已修复 %n 项；%1 项未能修复。", nullptr, static_cast<int>(fixed)).arg(notDone));
    else
        ShowStatus(tr("已修复 %n 项。", nullptr, static_cast<int>(fixed)));
}
