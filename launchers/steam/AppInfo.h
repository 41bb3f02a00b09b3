#pragma once
// Steam's app cache, appcache/appinfo.vdf, versions 27, 28 and 29 (little-endian):
//   header: u32 magic (0x07564427, ...28, ...29), u32 universe, and in v29 an i64 offset
//           of the key table (u32 count, then NUL-terminated strings);
//   records: u32 appid (0 ends them), u32 size of the rest of the record, u32 info state,
//           u32 last updated, u64 token, 20-byte SHA-1, u32 change number, in v28 and
//           later a second 20-byte SHA-1, then the app's binary key-values (in v29 each
//           key an index into the key table).
// Records are stepped over by their size, never by their contents.

#include "util/Stream.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace pictavo::steam {

struct TAppInfo {
    uint32_t AppId = 0;
    std::string Name;       // common/name
    std::string ClientIcon; // common/clienticon: steam/games/CLIENTICON.ico
    std::string OsList;     // common/oslist: "windows,macos,linux"
};

struct TAppInfoFile {
    int Version = 0;
    std::map<uint32_t, TAppInfo> Apps;
    // What was damaged ("" when nothing): a damaged record is left out and the next one
    // read; a record or table that leaves the file ends the reading.
    std::vector<std::string> Damage;
};

// Reads the apps of `wanted` (every app when it is null). Raises EReadError when the
// header is no appinfo.vdf header of a known version, or its key table leaves the file.
TAppInfoFile ReadAppInfo(Stream& stream, const std::set<uint32_t>* wanted = nullptr);

// Whether an oslist names Linux ("windows,linux" does, "windows" does not).
bool OsListHasLinux(const std::string& osList);

} // namespace pictavo::steam
