/*
 * Tells whether Steam runs by reading the process id from its pid file and asking the kernel, with
 * signal 0, whether that process exists.
 */
#include "launchers/steam/SteamRunning.h"

#include "icons/ExportNames.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pictavo::steam {

std::string SteamPidFile(const std::string& home) {
    return PathInFolder(home, ".steam/steam.pid");
}

bool IsSteamRunning(const std::string& pidFile) {
    FILE* file = std::fopen(pidFile.c_str(), "r");
    if (file == nullptr)
        return false;
    char text[32] = {};
    // At most 31 bytes are read and terminated, so strtol stays inside the buffer.
    const size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[length] = '\0';
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(text, &end, 10);
    // Text without a leading number, an overflow, or an id outside 1 to 0x3FFFFFFF counts as not
    // running; ids of 0 or below would make kill address process groups.
    if (end == text || errno != 0 || pid <= 0 || pid > 0x3FFFFFFF)
        return false;
    // Signal 0 only asks whether the process exists.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace pictavo::steam
