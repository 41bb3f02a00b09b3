#pragma once
// Whether Steam runs. While it does, shortcuts.vdf must not be written: Steam writes its
// own copy over it on exit, and deletes a file it cannot read.

#include <string>

namespace pictavo::steam {

// ~/.steam/steam.pid, where Steam writes its process id.
std::string SteamPidFile(const std::string& home);

// True when the file names a process that is alive (one of another user counts). A
// missing or unreadable file, or one that names no live process, is false.
bool IsSteamRunning(const std::string& pidFile);

} // namespace pictavo::steam
