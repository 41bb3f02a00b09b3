// Mending a Steam folder as a user runs it: the whole `pictavo-cli steam` process over a
// Steam folder of 300 installed games in 3 libraries (two in three with Steam's cached
// icon of 16 to 256 pixels, the others with only their program's 64-px icon), each with
// Steam's desktop entry and 32-px icon, and 50 non-Steam shortcuts with empty icons.
// Target: at most 2 s and 64 MB for the first run, which writes every icon, entry and
// the shortcuts; the rerun writes nothing. The counters give the peak memory (MB) and
// the process's CPU time; on a busy machine the wall time waits for the others.
//
// The folder is made here, once, into the temporary folder, and copied afresh (outside
// the timing) before each first run.

#include "bench/BenchCli.h"
#include "bench/BenchProcess.h"
#include "tests/launchers/steam/SteamTree.h"
#include "util/Stream.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace pictavo;
namespace fs = std::filesystem;

const std::string Template = "/tmp/pictavo-bench-steam-template";
const std::string Work = "/tmp/pictavo-bench-steam";

constexpr int GameCount = 300;
constexpr int ShortcutCount = 50;

steamfiles::TreeLayout Layout(const std::string& home) {
    steamfiles::TreeLayout tree;
    tree.Root = home + "/.local/share/Steam";
    tree.DataHome = home + "/.local/share";
    tree.Libraries = {home + "/library1", home + "/library2"};
    for (int i = 0; i < GameCount; ++i) {
        steamfiles::TreeGame game;
        game.AppId = 10000 + static_cast<uint32_t>(i) * 10;
        game.Name = "Game " + std::to_string(i);
        game.Library = i % 3;
        game.CachedIcon = i % 3 != 2;
        game.ProgramIconSize = 64;
        game.LinuxProgram = i % 5 == 0;
        game.OsList = i % 5 == 0 ? "windows,linux" : "windows";
        game.CompatTool = i % 7 == 0;
        tree.Games.push_back(game);
    }
    for (int i = 0; i < ShortcutCount; ++i)
        tree.Shortcuts.push_back({"Shortcut " + std::to_string(i), ""});
    return tree;
}

bool PrepareTemplate() {
    static bool made = false;
    if (made)
        return true;
    fs::remove_all(Template);
    steamfiles::MakeSteamTree(Layout(Template),
                              ReadFileBytes(std::string(PICTAVO_FIXTURES) + "/pe/noicons32.dll"));
    made = fs::exists(Template + "/.local/share/Steam/appcache/appinfo.vdf");
    return made;
}

// The template copied to Work, its library list pointed at the copy's libraries.
void FreshCopy() {
    fs::remove_all(Work);
    fs::copy(Template, Work, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const std::string list = Work + "/.local/share/Steam/steamapps/libraryfolders.vdf";
    const std::vector<uint8_t> bytes = ReadFileBytes(list);
    std::string text(bytes.begin(), bytes.end());
    for (size_t at = text.find(Template); at != std::string::npos; at = text.find(Template, at))
        text.replace(at, Template.size(), Work);
    steamfiles::WriteText(list, text);
}

void RunSteam(benchmark::State& state, bool fresh) {
    if (!PrepareTemplate()) {
        state.SkipWithError("the Steam folder could not be made");
        return;
    }
    ::setenv("HOME", Work.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    const std::vector<std::string> command = {bench::CliProgram(), "steam",
                                              Work + "/.local/share/Steam"};
    if (!fresh) {
        FreshCopy();
        bench::RunProgram(command); // the first run; what is measured is the next
    }
    double peakMb = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            FreshCopy();
            state.ResumeTiming();
        }
        struct rusage usage {};
        const int status = bench::RunProgram(command, &usage);
        if (status != 0 && status != 1) {
            state.SkipWithError("pictavo-cli steam failed");
            return;
        }
        peakMb = std::max(peakMb, static_cast<double>(usage.ru_maxrss) / 1024.0);
        cpuMs += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    }
    state.counters["peak_mb"] = peakMb;
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
}

void BM_SteamFirstRun(benchmark::State& state) {
    RunSteam(state, true);
}
BENCHMARK(BM_SteamFirstRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SteamRerun(benchmark::State& state) {
    RunSteam(state, false);
}
BENCHMARK(BM_SteamRerun)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
