// Desktop launchers of a Wine prefix's programs, as `pictavo-cli launchers --json` makes them.

#include "capi/Guard.h"
#include "capi/include/pictavo/pictavo.h"
#include "launchers/Launchers.h"
#include "launchers/WinePrefix.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

using namespace pictavo;
using namespace pictavo::capi;

extern "C" int pictavo_launchers(const char* prefix, const char* data_home, unsigned flags,
                                 char** json) {
    // Only PICTAVO_DRY_RUN and PICTAVO_REMOVE are accepted; any other bit is an argument error.
    if (!json || (flags & ~(PICTAVO_DRY_RUN | PICTAVO_REMOVE)) != 0)
        return Fail(PICTAVO_E_ARG, "pictavo_launchers: invalid argument");
    *json = nullptr;
    TLaunchersOptions options;
    // With no prefix given, errors from the run are named "(the Wine prefix)".
    return Guarded(prefix && *prefix ? prefix : "(the Wine prefix)", [&] {
        options.Prefix = prefix ? prefix : "";
        options.DataHome = data_home ? data_home : "";
        options.DryRun = (flags & PICTAVO_DRY_RUN) != 0;
        options.Remove = (flags & PICTAVO_REMOVE) != 0;
        // An empty prefix falls back to DefaultWinePrefix(), for the checks below as well.
        const std::string folder = options.Prefix.empty() ? DefaultWinePrefix() : options.Prefix;
        struct stat info {};
        if (::stat(folder.c_str(), &info) != 0) {
            // errno is saved before Fail and restored after it, so the caller still sees stat's
            // reason.
            const int error = errno;
            Fail(PICTAVO_E_IO, folder + ": " + std::strerror(error));
            errno = error;
            return PICTAVO_E_IO;
        }
        // A folder that exists but is not a Wine prefix gives PICTAVO_E_FORMAT, not PICTAVO_E_IO.
        if (!TWinePrefix::IsPrefix(folder))
            return Fail(PICTAVO_E_FORMAT, folder + ": no Wine prefix");
        // Each shortcut's failure is in its line; the call fails only as a whole.
        const std::string text = LaunchersJsonLines(RunLaunchers(options));
        // The extra byte holds the terminating NUL. The caller releases the text with
        // pictavo_free.
        char* copy = static_cast<char*>(std::malloc(text.size() + 1));
        if (!copy)
            return Fail(PICTAVO_E_NOMEM, "out of memory");
        std::memcpy(copy, text.c_str(), text.size() + 1);
        *json = copy;
        return PICTAVO_OK;
    });
}
