// pictavo-cli launchers: a Wine prefix's shortcuts as desktop entries with their icons.

#include "cli/Command.h"
#include "cli/CommandSupport.h"
#include "launchers/Launchers.h"

#include <cstdio>
#include <exception>

namespace pictavo::cli {

extern const char LaunchersHelp[] =
    "Usage: pictavo-cli launchers [PREFIX] [-o DATA_HOME] [--wine CMD] [--json]\n"
    "                             [--dry-run] [--remove]\n"
    "Makes a desktop entry with its icon for every shortcut (.lnk, .url) in the Start\n"
    "Menu and Desktop folders (the user's and all users') of the Wine prefix PREFIX\n"
    "(default $WINEPREFIX, else ~/.wine). The entries go into a folder of Pictavo's own\n"
    "for the prefix under DATA_HOME/applications (DATA_HOME: default $XDG_DATA_HOME,\n"
    "else ~/.local/share); the icons into DATA_HOME/icons/hicolor at every standard size\n"
    "up to the icon's largest image. The icon is the shortcut's own, else the target's\n"
    "first, else an .ico beside the target; a generic icon otherwise. A rerun writes the\n"
    "same bytes and removes the entries of shortcuts that have gone.\n"
    "Prints the path of each entry written.\n"
    "  -o DATA_HOME  where applications/ and icons/ are\n"
    "  --wine CMD    the program that runs Windows programs (default wine), for\n"
    "                launchers that bring their own Wine build\n"
    "  --json        one JSON object per shortcut: shortcut, name, target, icon (source,\n"
    "                index or id, chosen), desktop, sizes, status (ok, no-icon,\n"
    "                missing-target, damaged, failed) and reason\n"
    "  --dry-run     write nothing; print what would be written and removed\n"
    "  --remove      remove every file Pictavo wrote for the prefix (never another file)\n"
    "Exit status 0 when every shortcut got its entry; 1 when some could not (the others\n"
    "are written), or the prefix or DATA_HOME cannot be used; 2 on bad usage.\n";

namespace {

// Returns an empty string when the arguments are usable, else the usage message. Options that are
// not given keep the values TLaunchersOptions starts with. A lone "-" counts as PREFIX, because an
// option needs at least two characters. After "--" every argument is an operand, so a prefix named
// "-x" can be given as "-- -x".
std::string ParseArguments(const Arguments& args, TLaunchersOptions& options, bool& json) {
    bool operands = false;
    bool prefixGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool option = !operands && arg.size() > 1 && arg[0] == '-';
        if (option && arg == "--") {
            operands = true;
        } else if (option && (arg == "-o" || arg == "--wine")) {
            // Both a missing and an empty value are refused. The value is taken by advancing i, so
            // "-o --json" takes "--json" as DATA_HOME instead of reading it as an option.
            if (i + 1 == args.size() || args[i + 1].empty())
                return arg + " needs a value";
            (arg == "-o" ? options.DataHome : options.Wine) = args[++i];
        } else if (option && arg == "--json") {
            json = true;
        } else if (option && arg == "--dry-run") {
            options.DryRun = true;
        } else if (option && arg == "--remove") {
            options.Remove = true;
        } else if (option) {
            return "unknown option " + arg;
        } else if (!prefixGiven) {
            options.Prefix = arg;
            prefixGiven = true;
        } else {
            return "expected at most one PREFIX";
        }
    }
    return "";
}

// Tells standard error about each selected record whose status is not "ok". Records with Selected
// false stay silent whatever their status.
void SayFailures(const TLaunchersResult& result) {
    for (const TLauncherRecord& record : result.Records) {
        if (!record.Selected || record.Status == "ok")
            continue;
        // A "no-icon" record gets an extra note that a generic icon is used, unlike the other
        // failing statuses.
        if (record.Status == "no-icon")
            SayError(record.Shortcut + ": " + record.Reason + "; a generic icon is used");
        else
            SayError(record.Shortcut + ": " + record.Reason);
    }
}

// The dry-run check comes first, so "--dry-run --remove" prints prefixed "write"/"remove" lines. A
// plain --remove prints only the removed paths. Otherwise there is one line per record that has a
// desktop path.
void PrintPlain(const TLaunchersResult& result, const TLaunchersOptions& options) {
    if (options.DryRun) {
        for (const std::string& path : result.Written)
            std::printf("write %s\n", LineText(path).c_str());
        for (const std::string& path : result.Removed)
            std::printf("remove %s\n", LineText(path).c_str());
        return;
    }
    if (options.Remove) {
        for (const std::string& path : result.Removed)
            std::printf("%s\n", LineText(path).c_str());
        return;
    }
    // Records with an empty Desktop print nothing here; their failures, if any, were already told
    // by SayFailures.
    for (const TLauncherRecord& record : result.Records)
        if (!record.Desktop.empty())
            std::printf("%s\n", LineText(record.Desktop).c_str());
}

} // namespace

// A usage error returns before anything runs. An exception from RunLaunchers fails the whole
// command with nothing on standard output. Otherwise failures go to standard error first, then the
// listing, and the exit status comes from the result.
int RunLaunchersCommand(const Arguments& args) {
    TLaunchersOptions options;
    bool json = false;
    const std::string usage = ParseArguments(args, options, json);
    if (!usage.empty())
        return UsageError(CommandNamed("launchers"), usage);
    TLaunchersResult result;
    try {
        result = pictavo::RunLaunchers(options);
    } catch (const std::exception& error) {
        return Failure(error.what());
    }
    // Failures are told on standard error in both modes, so with --json standard output holds only
    // the JSON lines.
    SayFailures(result);
    if (json)
        std::fputs(LaunchersJsonLines(result).c_str(), stdout);
    else
        PrintPlain(result, options);
    return result.ExitCode();
}

} // namespace pictavo::cli
