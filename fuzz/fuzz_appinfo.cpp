// Reads fuzzed bytes as Steam's appinfo.vdf: every record that reads is an app of its own
// appid; a damaged record or table is said, never read past.

#include "launchers/steam/AppInfo.h"
#include "util/Exceptions.h"
#include "util/Stream.h"

#include <cstdint>
#include <cstdlib>

using namespace pictavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteViewStream stream(data, size);
    steam::TAppInfoFile file;
    try {
        file = steam::ReadAppInfo(stream);
    } catch (const Exception&) {
        return 0; // rejected input is fine; crashes and sanitizer reports are not
    }
    if (file.Version < 27 || file.Version > 29)
        std::abort();
    for (const auto& [appId, app] : file.Apps)
        if (appId == 0 || app.AppId != appId)
            std::abort();
    return 0;
}
