/*
 * Builds a plan of installed Steam games and non-Steam shortcuts with the icon chosen for each,
 * then applies it in two phases. PlanSteamFixes only reads: libraries, appinfo, compatibility
 * tools, desktop entries and each user's shortcuts.vdf. TSteamFixer::Apply stages each item's
 * theme files, edited entry texts, grid pictures and shortcuts.vdf icon fields. Finish then writes
 * in a fixed order: it flushes the pictures, replaces the entries together, rewrites each
 * shortcuts.vdf, and finishes the menu folder and the theme cache. Items are held by pointer from
 * Apply until Finish, so they must stay where they are in between.
 */
#include "launchers/steam/SteamFix.h"

#include "icons/ExportNames.h"
#include "launchers/LauncherFolder.h"
#include "launchers/steam/AppInfo.h"
#include "launchers/steam/ReplaceFiles.h"
#include "launchers/steam/Shortcuts.h"
#include "launchers/steam/SteamFolders.h"
#include "launchers/steam/SteamIconFiles.h"
#include "launchers/steam/SteamRunning.h"
#include "library/IconTheme.h"
#include "platform/CaseFolding.h"
#include "platform/Paths.h"
#include "util/AtomicFile.h"
#include "util/Exceptions.h"
#include "util/Stream.h"

#include <exception>
#include <optional>
#include <set>

namespace pictavo::steam {

namespace {

// The plan keeps where each icon is, not its pictures: the pictures of hundreds of games
// would take hundreds of MB. Apply reads the icon again.
void ReleaseIcon(TIconChoice& choice) {
    if (choice.Chosen != nullptr)
        choice.Chosen->Icon.reset();
}

// A clienticon names a file of steam/games/ by its hash; anything else is not used.
bool IsClientIconName(const std::string& name) {
    // At most 64 hex digits, so the name can hold no path separator or dot, and the file built
    // from it stays directly in steam/games.
    return !name.empty() && name.size() <= 64 &&
           name.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// Whether a shortcut's icon field asks for a picture Steam shows: it is empty, names an
// icon file, a program or a library (which Steam on Linux does not read), or names a
// file that is not there.
bool ShortcutNeedsIcon(const std::string& icon) {
    if (icon.empty())
        return true;
    const std::string file = ParseIconLocation(icon).File;
    const size_t dot = platform::ExtensionDot(file);
    const std::string extension =
        dot == std::string::npos ? "" : platform::LowerCase8(file.substr(dot));
    if (extension == ".ico" || extension == ".exe" || extension == ".dll")
        return true;
    return !IsRegularFile(file);
}

std::string ThemeFolderOf(const TSteamOptions& options) {
    return PathInFolder(options.DataHome, "icons");
}

// The installed games of every library, each appid once (the first library's).
std::vector<TInstalledGame> InstalledGames(const std::vector<std::string>& libraries) {
    std::vector<TInstalledGame> games;
    std::set<uint32_t> seen;
    for (const std::string& library : libraries)
        for (TInstalledGame& game : LibraryGames(library))
            if (game.AppId == 0 || seen.insert(game.AppId).second)
                games.push_back(std::move(game));
    return games;
}

std::map<uint32_t, TAppInfo> AppsOf(const std::string& steamRoot,
                                    const std::vector<TInstalledGame>& games,
                                    std::vector<std::string>& problems) {
    const std::string file = PathInFolder(steamRoot, "appcache/appinfo.vdf");
    // Without appinfo.vdf, games are planned with no names, client icons or oslist from it.
    if (!IsRegularFile(file))
        return {};
    std::set<uint32_t> wanted;
    for (const TInstalledGame& game : games)
        wanted.insert(game.AppId);
    try {
        FileStream stream(file, FileMode::OpenRead);
        TAppInfoFile appInfo = ReadAppInfo(stream, &wanted);
        // Damage found while reading is reported, but the apps that were read are still used.
        for (const std::string& damage : appInfo.Damage)
            problems.push_back(file + ": " + damage);
        return std::move(appInfo.Apps);
    } catch (const std::exception& error) {
        problems.push_back(file + ": " + error.what());
        return {};
    }
}

TSteamItem GameItem(const TInstalledGame& game, const TAppInfo* app, bool compatTool,
                    const std::string& steamRoot, const std::vector<TSteamEntryFile>& entries) {
    TSteamItem item;
    item.AppId = game.AppId;
    // The manifest's name is preferred, then appinfo's. If both are missing the name stays empty,
    // and WriteMenuEntry later falls back to "Steam APPID".
    item.Name = !game.Name.empty() ? game.Name : app != nullptr ? app->Name : "";
    item.InstallFolder = game.InstallFolder;
    // A damaged manifest gets no icon, no survey and no entries, and Apply skips the item.
    if (!game.Damage.empty()) {
        item.Status = TSteamStatus::Damaged;
        item.Reason = game.Damage;
        return item;
    }
    // The folder is surveyed at most once, and only if ChooseGameIcon or IsWindowsGame asks for
    // it, since a survey may walk up to MaxSurveyEntries entries.
    std::optional<TGameFolder> survey;
    const auto folder = [&]() -> const TGameFolder& {
        if (!survey)
            survey = SurveyGameFolder(game.InstallFolder);
        return *survey;
    };
    // The cache file is "" when appinfo has no entry for the game or its clienticon is not a plain
    // hex name.
    const std::string cacheFile =
        app != nullptr && IsClientIconName(app->ClientIcon)
            ? PathInFolder(steamRoot, "steam/games/" + app->ClientIcon + ".ico")
            : "";
    item.Icon = ChooseGameIcon(cacheFile, folder, item.Name, game.InstallDir);
    ReleaseIcon(item.Icon);
    item.WindowsGame = IsWindowsGame(compatTool, app != nullptr ? app->OsList : "", folder);
    // Each game gets copies of all its entries; a menu entry and a desktop entry may share one
    // appid.
    for (const TSteamEntryFile& entry : entries)
        if (entry.AppId == game.AppId)
            item.Entries.push_back(entry);
    return item;
}

void AddShortcutItems(const std::string& userFolder, std::vector<TSteamItem>& items) {
    const std::string file = PathInFolder(userFolder, "config/shortcuts.vdf");
    if (!IsRegularFile(file))
        return;
    std::vector<TShortcut> shortcuts;
    try {
        shortcuts = ParseShortcuts(ReadFileBytes(file));
    } catch (const std::exception& error) {
        // A shortcuts.vdf that cannot be parsed becomes a single Damaged item named by its path.
        // No shortcut of that file is touched.
        TSteamItem item;
        item.IsShortcut = true;
        item.Name = file;
        item.ShortcutsFile = file;
        item.Status = TSteamStatus::Damaged;
        item.Reason = file + ": " + error.what();
        items.push_back(std::move(item));
        return;
    }
    for (const TShortcut& shortcut : shortcuts) {
        TSteamItem item;
        item.IsShortcut = true;
        item.AppId = shortcut.AppId;
        item.Name = shortcut.AppName;
        item.ShortcutsFile = file;
        item.ShortcutIndex = shortcut.Index;
        item.GridFile = GridIconPath(userFolder, shortcut.AppId);
        // An icon is chosen only for shortcuts that need one; ApplyShortcut marks the others
        // Unchanged.
        item.NeedsIcon = ShortcutNeedsIcon(shortcut.Icon);
        if (item.NeedsIcon) {
            item.Icon = ChooseShortcutIcon(shortcut);
            ReleaseIcon(item.Icon);
        }
        items.push_back(std::move(item));
    }
}

// Whether an entry's Icon is to name the game's theme icon: it says "steam", is empty
// or missing. An entry naming its own steam_icon_APPID needs no change of text.
bool EntryIconNeedsName(const std::string& text) {
    const std::string icon = ParseDesktopEntry(text).Get("Icon");
    return icon.empty() || icon == "steam";
}

std::string MenuEntryName(uint32_t appId) {
    return "steam-app-" + std::to_string(appId);
}

} // namespace

const char* SteamStatusText(TSteamStatus status) {
    switch (status) {
    case TSteamStatus::Ok:
        return "ok";
    case TSteamStatus::NoIcon:
        return "no-icon";
    case TSteamStatus::Unchanged:
        return "unchanged";
    case TSteamStatus::SteamRunning:
        return "steam-running";
    case TSteamStatus::Damaged:
        return "damaged";
    case TSteamStatus::Failed:
        return "failed";
    }
    return "";
}

bool IsNotDone(TSteamStatus status) {
    // NoIcon, SteamRunning, Damaged and Failed all count as not done.
    return status != TSteamStatus::Ok && status != TSteamStatus::Unchanged;
}

TSteamPlan PlanSteamFixes(const TSteamOptions& options) {
    TSteamPlan plan;
    plan.SteamRoot = !options.SteamRoot.empty() ? options.SteamRoot : FindSteamRoot(options.Home);
    if (plan.SteamRoot.empty())
        throw Exception("No Steam folder found (~/.steam/root, ~/.steam/steam, "
                        "~/.local/share/Steam, the Flatpak's or the Snap's)");
    if (!IsFolder(plan.SteamRoot))
        throw Exception(plan.SteamRoot + ": not a folder");
    // Whether Steam runs is decided once, for the whole plan. ApplyShortcut refuses to write
    // shortcuts while it does.
    plan.SteamRunning =
        IsSteamRunning(!options.PidFile.empty() ? options.PidFile : SteamPidFile(options.Home));
    const std::vector<TInstalledGame> games =
        InstalledGames(SteamLibraries(plan.SteamRoot, plan.Problems));
    const std::map<uint32_t, TAppInfo> apps = AppsOf(plan.SteamRoot, games, plan.Problems);
    const std::set<uint32_t> compatTools = CompatToolApps(plan.SteamRoot, plan.Problems);
    const std::string desktop =
        !options.DesktopFolder.empty() ? options.DesktopFolder : UserDesktopFolder(options.Home);
    const std::vector<TSteamEntryFile> entries =
        FindSteamEntries({PathInFolder(options.DataHome, "applications"), desktop});
    // Games come first in the item list, then each user's shortcuts.
    for (const TInstalledGame& game : games) {
        const auto app = apps.find(game.AppId);
        plan.Items.push_back(GameItem(game, app != apps.end() ? &app->second : nullptr,
                                      compatTools.count(game.AppId) != 0, plan.SteamRoot, entries));
    }
    for (const std::string& user : UserFolders(plan.SteamRoot, options.User))
        AddShortcutItems(user, plan.Items);
    return plan;
}

TSteamFixer::TSteamFixer(const TSteamPlan& plan, const TSteamOptions& options)
    : FPlan(plan), FOptions(options) {
    // Without the Menu option FMenu stays null, and both ApplyGame and Finish check for that.
    if (options.Menu)
        FMenu = std::make_unique<TLauncherFolder>(options.DataHome, SteamLauncherFolder,
                                                  RealPathOf(plan.SteamRoot), options.DryRun);
}

TSteamFixer::~TSteamFixer() = default;

void TSteamFixer::Apply(TSteamItem& item) {
    // A damaged item is not recorded as applied, so Finish keeps its earlier menu entry.
    if (item.Status == TSteamStatus::Damaged)
        return;
    // Clearing Files and Desktop makes an item applied again report only this run's changes.
    item.Files.clear();
    item.Desktop.clear();
    FApplied.insert(&item);
    FAppliedOrder.push_back(&item);
    try {
        if (item.IsShortcut)
            ApplyShortcut(item);
        else
            ApplyGame(item);
    } catch (const std::exception& error) {
        // Any exception becomes this item's Failed status, and the caller can go on with the next
        // item.
        item.Status = TSteamStatus::Failed;
        item.Reason = error.what();
    }
}

void TSteamFixer::ApplyGame(TSteamItem& item) {
    const std::string theme = ThemeFolderOf(FOptions);
    const std::string name = SteamIconName(item.AppId);
    // noIcon starts as the plan's reason when no icon was chosen. A chosen icon that fails to
    // decode sets it below.
    std::string noIcon = item.Icon.Chosen == nullptr ? item.Icon.Reason : "";
    if (item.Icon.Chosen != nullptr) {
        try {
            const std::vector<TFileBytes> files = GameThemeFiles(
                *LoadChosenIcon(*item.Icon.Chosen), theme, item.AppId, FOptions.Replace);
            for (const TFileBytes& file : files) {
                if (!FOptions.DryRun) {
                    MakeFolder(platform::FolderOf(file.Path));
                    // The picture is written through FNewFiles, which Finish flushes before
                    // anything names it.
                    FNewFiles.Write(file.Path, file.Bytes);
                }
                item.Files.push_back(file.Path);
            }
            // A dry run never sets FThemeChanged, so Finish refreshes no cache for it.
            FThemeChanged = FThemeChanged || (!files.empty() && !FOptions.DryRun);
        } catch (const EInvalidGraphic& error) {
            noIcon = item.Icon.Chosen->File + ": " + error.what();
        }
    }
    // An icon already in the theme from an earlier run still lets entries name it.
    const bool hasIcon = !item.Files.empty() || ThemeHasIcon(theme, name);
    for (const TSteamEntryFile& entry : item.Entries) {
        std::string text = entry.Text;
        // Icon is changed only when the entry says "steam" or nothing. StartupWMClass is added
        // only for a Windows game, and only when the entry lacks it, as steam_app_APPID.
        if (hasIcon && EntryIconNeedsName(text))
            text = WithDesktopEntryKey(text, "Icon", name);
        if (item.WindowsGame && ParseDesktopEntry(text).Get("StartupWMClass").empty())
            text = WithDesktopEntryKey(text, "StartupWMClass",
                                       "steam_app_" + std::to_string(item.AppId));
        // An entry whose text would not change is neither queued nor reported.
        if (text == entry.Text)
            continue;
        // A dry run still reports the path in Desktop, but queues nothing for Finish.
        if (!FOptions.DryRun)
            FEntries.push_back({&item, entry.Path, text});
        item.Desktop.push_back(entry.Path);
    }
    // A menu entry is written only for a game without a Steam entry of its own, so the menu shows
    // no second one.
    if (FMenu != nullptr && item.Entries.empty())
        WriteMenuEntry(item, hasIcon);
    // NoIcon takes precedence over any entry change. Otherwise the item is Ok when a file or an
    // entry changed, and Unchanged when nothing did.
    if (!noIcon.empty()) {
        item.Status = TSteamStatus::NoIcon;
        item.Reason = noIcon;
    } else {
        item.Status =
            item.Files.empty() && item.Desktop.empty() ? TSteamStatus::Unchanged : TSteamStatus::Ok;
        item.Reason = item.Icon.Reason;
    }
}

void TSteamFixer::WriteMenuEntry(TSteamItem& item, bool hasIcon) {
    const std::string appId = std::to_string(item.AppId);
    TDesktopEntry entry;
    entry.Set("Type", "Application");
    entry.Set("Name", DisplayText(item.Name.empty() ? "Steam " + appId : item.Name));
    entry.Set("Exec", ExecLine({"steam", "steam://rungameid/" + appId}));
    entry.Set("Icon", hasIcon ? SteamIconName(item.AppId) : "steam");
    if (item.WindowsGame)
        entry.Set("StartupWMClass", "steam_app_" + appId);
    entry.Set("Categories", "Game;");
    entry.Set("X-Pictavo-Steam-AppId", appId);
    const std::string name = MenuEntryName(item.AppId);
    const std::string text = DesktopEntryText(entry);
    // Compared before writing, so rewriting identical bytes is not reported as a change;
    // WriteEntry is still called either way.
    const bool same =
        FileHolds(FMenu->EntryPath(name), std::vector<uint8_t>(text.begin(), text.end()));
    const std::string path = FMenu->WriteEntry(name, entry);
    if (!same)
        item.Desktop.push_back(path);
}

void TSteamFixer::ApplyShortcut(TSteamItem& item) {
    if (!item.NeedsIcon) {
        item.Status = TSteamStatus::Unchanged;
        return;
    }
    if (item.Icon.Chosen == nullptr) {
        item.Status = TSteamStatus::NoIcon;
        item.Reason = item.Icon.Reason;
        return;
    }
    // This is checked after the two icon checks, so a shortcut that needs nothing, or has no icon,
    // reports that instead.
    if (FPlan.SteamRunning) {
        item.Status = TSteamStatus::SteamRunning;
        item.Reason = "Steam is running; shortcuts.vdf is written only while it is not";
        return;
    }
    std::vector<uint8_t> png;
    try {
        png = GridIconPng(*LoadChosenIcon(*item.Icon.Chosen));
    } catch (const EInvalidGraphic& error) {
        item.Status = TSteamStatus::NoIcon;
        item.Reason = item.Icon.Chosen->File + ": " + error.what();
        return;
    }
    // The grid picture is written only when its bytes differ. The icon field is set to its path
    // either way.
    if (!FileHolds(item.GridFile, png)) {
        if (!FOptions.DryRun) {
            MakeFolder(platform::FolderOf(item.GridFile));
            FNewFiles.Write(item.GridFile, png);
        }
        item.Files.push_back(item.GridFile);
    }
    // Shortcuts are gathered per shortcuts.vdf and keyed by index, so Finish rewrites each file
    // once with all of its icons.
    PendingFile& pending = FPending[item.ShortcutsFile];
    pending.Items.push_back(&item);
    pending.Icons[item.ShortcutIndex] = item.GridFile;
    // Ok is provisional here: Finish sets Failed if the file cannot be rewritten.
    item.Status = TSteamStatus::Ok;
}

void TSteamFixer::MakeFolder(const std::string& folder) {
    // Each folder is created at most once per fixer.
    if (FFoldersMade.insert(folder).second)
        MakeFolderPath(folder);
}

void TSteamFixer::Finish() {
    // The pictures reach the disk before any entry or shortcut names them.
    try {
        FNewFiles.Flush();
    } catch (const std::exception& error) {
        // A failed flush fails every applied item that wrote a file. It also drops all entry and
        // shortcut writes, so nothing comes to name a picture whose bytes may not be on the disk.
        for (TSteamItem* item : FAppliedOrder)
            if (!item->Files.empty()) {
                item->Status = TSteamStatus::Failed;
                item->Reason = error.what();
            }
        FEntries.clear();
        FPending.clear();
    }
    std::vector<TFileText> texts;
    for (const EntryWrite& entry : FEntries)
        texts.push_back({entry.Path, entry.Text});
    // All entries are replaced with two flushes in all. Errors come back in the order of texts, so
    // index i matches FEntries[i].
    const std::vector<std::string> errors = ReplaceFilesTogether(texts);
    for (size_t i = 0; i < FEntries.size(); ++i)
        if (!errors[i].empty()) {
            FEntries[i].Item->Status = TSteamStatus::Failed;
            FEntries[i].Item->Reason = FEntries[i].Path + ": " + errors[i];
        }
    FEntries.clear();
    // Each shortcuts.vdf is read, checked, spliced and replaced on its own; a failure fails only
    // that file's items.
    for (auto& [file, pending] : FPending) {
        try {
            if (!FOptions.DryRun) {
                const std::vector<uint8_t> bytes = ReadFileBytes(file);
                const std::vector<TShortcut> shortcuts = ParseShortcuts(bytes);
                // The file is read again: one that changed since the plan gets no icon
                // at a place that now holds another shortcut.
                for (const TSteamItem* item : pending.Items)
                    if (item->ShortcutIndex >= shortcuts.size() ||
                        shortcuts[item->ShortcutIndex].AppId != item->AppId)
                        throw Exception("the file changed while its icons were made");
                // The splice uses the offsets of the bytes just read, not those from the plan.
                const std::vector<uint8_t> changed =
                    WithShortcutIcons(bytes, shortcuts, pending.Icons);
                TAtomicFile out(file);
                out.Output().WriteBuffer(changed.data(), changed.size());
                out.CommitKeepingBackup(file + ".bak");
            }
            // A dry run still reports the file for each of its items.
            for (TSteamItem* item : pending.Items)
                item->Files.push_back(file);
        } catch (const std::exception& error) {
            for (TSteamItem* item : pending.Items) {
                item->Status = TSteamStatus::Failed;
                item->Reason = file + ": " + error.what();
            }
        }
    }
    FPending.clear();
    if (FMenu != nullptr) {
        // A game not applied (a cancelled run, a damaged manifest) keeps its entry.
        for (const TSteamItem& item : FPlan.Items)
            if (!item.IsShortcut && FApplied.count(&item) == 0)
                FMenu->KeepEarlier(MenuEntryName(item.AppId), "");
        FMenu->Finish();
    }
    // The cache is refreshed once per Finish. The flag is reset so a later Finish refreshes only
    // after new theme files.
    if (FThemeChanged)
        RefreshThemeCache(ThemeFolderOf(FOptions));
    FThemeChanged = false;
}

} // namespace pictavo::steam
