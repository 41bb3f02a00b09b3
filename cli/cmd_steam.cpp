// pictavo-cli steam: the icons of Steam's games and non-Steam shortcuts mended.

#include "cli/Command.h"
#include "cli/CommandSupport.h"
#include "launchers/Launchers.h"
#include "launchers/steam/SteamFix.h"
#include "util/Exceptions.h"
#include "util/JsonText.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace pictavo::cli {

extern const char SteamHelp[] =
    "Usage: pictavo-cli steam [STEAM_ROOT] [-o DATA_HOME] [--user ID] [--menu] [--replace]\n"
    "                         [--json] [--dry-run]\n"
    "Gives Steam's games and non-Steam shortcuts their own icons:\n"
    "- each installed game's icon (Steam's cached .ico, else the game's main program)\n"
    "  goes into DATA_HOME/icons/hicolor as steam_icon_APPID.png at every standard size\n"
    "  up to its largest image; the sizes Steam wrote itself stay;\n"
    "- the game's desktop entries (in DATA_HOME/applications and on the desktop) get\n"
    "  Icon=steam_icon_APPID where they say steam or nothing, and, for a game run as a\n"
    "  Windows program, StartupWMClass=steam_app_APPID so that the dock shows it;\n"
    "- each non-Steam shortcut whose icon is empty, an .ico, .exe or .dll, or missing\n"
    "  gets a 256-px PNG in userdata/ID/config/grid/APPID_icon.png, named by its icon\n"
    "  field; shortcuts.vdf keeps every other byte, and the old file is kept as\n"
    "  shortcuts.vdf.bak. While Steam runs, shortcuts.vdf is left alone.\n"
    "STEAM_ROOT is by default the first of ~/.steam/root, ~/.steam/steam,\n"
    "~/.local/share/Steam, the Flatpak's and the Snap's Steam folder.\n"
    "  -o DATA_HOME  where applications/ and icons/ are (default $XDG_DATA_HOME, else\n"
    "                ~/.local/share)\n"
    "  --user ID     only the non-Steam shortcuts of userdata/ID\n"
    "  --menu        also write an entry for each installed game that has none, in\n"
    "                DATA_HOME/applications/pictavo-steam/\n"
    "  --replace     replace the icon sizes Steam wrote itself\n"
    "  --json        print one JSON object per game or shortcut: kind, appid, name,\n"
    "                icon (source, index, how), files, desktop, status, reason\n"
    "  --dry-run     write nothing; print what would be written\n"
    "Prints one line per game and shortcut: STATUS<TAB>KIND<TAB>APPID<TAB>NAME, then\n"
    "each file written. STATUS is ok, unchanged, no-icon, steam-running, damaged or\n"
    "failed. A rerun changes nothing.\n"
    "Exit status 0 when every item is done; 1 when some are not (no icon found, Steam\n"
    "running, a damaged file, a failed write; the others are done) or there is no\n"
    "Steam folder; 2 on bad usage.\n";

namespace {

// Fix is handed to planning and fixing as it is; Json and RootGiven stay with the command.
struct SteamCommandOptions {
    steam::TSteamOptions Fix;
    bool Json = false;
    bool RootGiven = false;
};

// An unset or empty HOME gives "/", so Home is never an empty string.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] != '\0' ? home : "/";
}

// Returns an empty string when the arguments are usable, else the usage message. Home and the
// default DataHome are filled only when parsing succeeds, after the loop. DefaultDataHome is used
// only when -o was not given.
std::string ParseSteamArguments(const Arguments& args, SteamCommandOptions& options) {
    bool operands = false;
    bool dataHomeGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool option = !operands && arg.size() > 1 && arg[0] == '-';
        if (option && arg == "--") {
            operands = true;
        } else if (option && (arg == "-o" || arg == "--user")) {
            // Both -o and --user refuse a missing value and an empty one.
            if (i + 1 == args.size())
                return arg + " needs a value";
            const std::string& value = args[++i];
            if (value.empty())
                return arg + " needs a value";
            if (arg == "-o") {
                options.Fix.DataHome = value;
                dataHomeGiven = true;
            } else if (value.find('/') != std::string::npos || value == "." || value == "..") {
                return "--user takes the name of a folder of userdata/, not '" + value + "'";
            } else {
                options.Fix.User = value;
            }
        } else if (option && arg == "--menu") {
            options.Fix.Menu = true;
        } else if (option && arg == "--replace") {
            options.Fix.Replace = true;
        } else if (option && arg == "--json") {
            options.Json = true;
        } else if (option && arg == "--dry-run") {
            options.Fix.DryRun = true;
        } else if (option) {
            return "unknown option " + arg;
        } else if (!options.RootGiven) {
            options.Fix.SteamRoot = arg;
            options.RootGiven = true;
        } else {
            return "expected at most one STEAM_ROOT";
        }
    }
    options.Fix.Home = HomeFolder();
    if (!dataHomeGiven)
        options.Fix.DataHome = DefaultDataHome();
    return "";
}

// Builds a JSON array with no spaces: {"a","b"} gives ["a","b"], and an empty vector gives [].
std::string JsonList(const std::vector<std::string>& items) {
    std::string text = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += ',';
        text += JsonString(items[i]);
    }
    text += ']';
    return text;
}

// Writes null when no icon was chosen. Otherwise both index and id are written, whichever one
// identifies the icon.
std::string JsonIcon(const steam::TIconChoice& icon) {
    if (icon.Chosen == nullptr)
        return "null";
    const steam::TChosenIcon& chosen = *icon.Chosen;
    return "{\"source\":" + JsonString(chosen.File) + ",\"index\":" + std::to_string(chosen.Index) +
           ",\"id\":" + JsonString(chosen.Id) +
           ",\"how\":" + JsonString(steam::IconHowText(chosen.How)) + "}";
}

// One JSON object per item on one line; appid is printed unsigned with %u.
void PrintJson(const steam::TSteamItem& item) {
    std::printf("{\"kind\":%s,\"appid\":%u,\"name\":%s,\"icon\":%s,\"files\":%s,"
                "\"desktop\":%s,\"status\":%s,\"reason\":%s}\n",
                JsonString(item.IsShortcut ? "shortcut" : "game").c_str(), item.AppId,
                JsonString(item.Name).c_str(), JsonIcon(item.Icon).c_str(),
                JsonList(item.Files).c_str(), JsonList(item.Desktop).c_str(),
                JsonString(steam::SteamStatusText(item.Status)).c_str(),
                JsonString(item.Reason).c_str());
}

// The status line comes first. The icon line appears only when an icon was chosen and something is
// listed under Files or Desktop. The reason appears only for statuses IsNotDone counts as not
// done.
void PrintText(const steam::TSteamItem& item, bool dryRun) {
    std::printf("%s\t%s\t%u\t%s\n", steam::SteamStatusText(item.Status),
                item.IsShortcut ? "shortcut" : "game", item.AppId, LineText(item.Name).c_str());
    if (item.Icon.Chosen != nullptr && (!item.Files.empty() || !item.Desktop.empty()))
        std::printf("  icon (%s): %s\n", steam::IconHowText(item.Icon.Chosen->How),
                    LineText(item.Icon.Chosen->File).c_str());
    // In a dry run the same lists are printed with "would write" instead of "wrote".
    const char* verb = dryRun ? "would write" : "wrote";
    for (const std::string& file : item.Files)
        std::printf("  %s %s\n", verb, LineText(file).c_str());
    for (const std::string& entry : item.Desktop)
        std::printf("  %s %s\n", verb, LineText(entry).c_str());
    if (!item.Reason.empty() && steam::IsNotDone(item.Status))
        std::printf("  %s\n", LineText(item.Reason).c_str());
}

} // namespace

// Plans, applies every item in order, then calls Finish. An exception at any of these steps is a
// whole-command failure before any item is printed. Any plan problem makes the exit status 1, even
// when every item succeeded.
int RunSteam(const Arguments& args) {
    SteamCommandOptions options;
    const std::string usage = ParseSteamArguments(args, options);
    if (!usage.empty())
        return UsageError(CommandNamed("steam"), usage);
    steam::TSteamPlan plan;
    try {
        plan = steam::PlanSteamFixes(options.Fix);
        steam::TSteamFixer fixer(plan, options.Fix);
        for (steam::TSteamItem& item : plan.Items)
            fixer.Apply(item);
        fixer.Finish();
    } catch (const std::exception& error) {
        return Failure(error.what());
    }
    bool notDone = !plan.Problems.empty();
    bool steamRunning = false;
    for (const std::string& problem : plan.Problems)
        SayError(LineText(problem));
    for (const steam::TSteamItem& item : plan.Items) {
        if (options.Json)
            PrintJson(item);
        else
            PrintText(item, options.Fix.DryRun);
        // One not-done item is enough for exit status 1; the other items are still printed.
        notDone = notDone || steam::IsNotDone(item.Status);
        steamRunning = steamRunning || item.Status == steam::TSteamStatus::SteamRunning;
    }
    // Standard output is flushed so the listing is out before the closing note on standard error.
    std::fflush(stdout);
    // The Steam-running note is given once, however many items had that status.
    if (steamRunning)
        SayError("Steam is running: shortcuts.vdf was left as it is; quit Steam and run "
                 "this again for the non-Steam shortcuts");
    return notDone ? ExitFailure : ExitOk;
}

} // namespace pictavo::cli
