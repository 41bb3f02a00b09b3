// Steam counts as running when its pid file names a live process.

#include "launchers/steam/SteamRunning.h"
#include "tests/cursors/ScratchFolder.h"
#include "tests/launchers/steam/SteamFiles.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pictavo::steam {
namespace {

TEST(SteamRunning, PidFileOfALiveProcessOrOfADeadOne) {
    cursortest::ScratchFolder home;
    const std::string pidFile = SteamPidFile(home.Path());
    EXPECT_EQ(pidFile, home.Path() + "/.steam/steam.pid");
    EXPECT_FALSE(IsSteamRunning(pidFile)); // no file

    steamfiles::WriteText(pidFile, std::to_string(::getpid()) + "\n");
    EXPECT_TRUE(IsSteamRunning(pidFile));

    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child); // gone, not even a zombie
    steamfiles::WriteText(pidFile, std::to_string(child));
    EXPECT_FALSE(IsSteamRunning(pidFile));

    for (const char* text : {"", "abc", "0", "-1", "99999999999999999999"}) {
        steamfiles::WriteText(pidFile, text);
        EXPECT_FALSE(IsSteamRunning(pidFile)) << text;
    }
}

} // namespace
} // namespace pictavo::steam
