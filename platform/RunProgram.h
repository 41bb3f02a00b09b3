#pragma once
// Running a helper program of the desktop (an icon-cache or menu-database refresher) and
// waiting for it.

#include <string>
#include <vector>

namespace pictavo::platform {

// Runs args[0], found on the PATH, with the arguments; its input and output are
// /dev/null. True when it ran and exited 0; false when it is missing or failed.
bool RunQuietly(const std::vector<std::string>& args);

} // namespace pictavo::platform
