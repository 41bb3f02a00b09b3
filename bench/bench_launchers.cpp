// Launchers for a Wine prefix of 200 shortcuts, measured as a user runs them: the whole
// `pictavo-cli launchers PREFIX -o DATA_HOME` process, first into an empty DATA_HOME
// (every entry and every icon size written), then again over its own result (a rerun:
// everything read and chosen again, nothing written). Target: at most 50 ms per shortcut
// on a warm cache and at most 64 MB. The counters give ms per shortcut, the process's CPU
// time and its peak memory.
//
// The prefix is built here, once, into the temporary folder: 40 of its shortcuts point
// into a 420 MB game (the executable of bench_theme: 200 icon groups behind a data section),
// each at another of its icons, of which only that icon is read; the other 160 point at
// 40 small programs of 8 icon groups each, half of them through the program's first icon
// and half through an icon location; all in the Start Menu's subfolders, in both item
// layouts.

#include "bench/BenchCli.h"
#include "bench/BenchIconImages.h"
#include "bench/BenchLargeFile.h"
#include "bench/BenchPeImage.h"
#include "bench/BenchProcess.h"
#include "tests/launchers/CraftedPrefix.h"
#include "util/Stream.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

using namespace pictavo;

constexpr int ShortcutCount = 200;
constexpr int BigGameShortcuts = 40;
constexpr int SmallPrograms = 40;
constexpr uint32_t GameSize = 420u * 1024 * 1024;
const char* const GamePath = "/tmp/pictavo-bench-game-420mb.exe";
const std::string Prefix = "/tmp/pictavo-bench-prefix";
const std::string DataHome = "/tmp/pictavo-bench-launchers";

std::vector<uint8_t> Game() {
    const std::vector<bench::Resource> resources = bench::IconGroupsWithPng(200, {16, 32, 48});
    const uint32_t dataSize =
        GameSize - bench::HeadersSize - bench::ResourceSectionFileSize(resources);
    return bench::DataAndResourcesDll(resources, dataSize, GameSize);
}

void RemoveTree(const std::string& path) {
    bench::RunProgram({"/bin/rm", "-rf", path});
}

bool MakePrefix() {
    if (!bench::PrepareLargeFile(GamePath, GameSize, Game))
        return false;
    RemoveTree(Prefix);
    crafted::MakePrefix(Prefix, "bench");
    const std::string programs = Prefix + "/drive_c/Program Files";
    crafted::MakeFolders(programs + "/Big Game");
    if (::symlink(GamePath, (programs + "/Big Game/game.exe").c_str()) != 0)
        return false;
    const std::vector<uint8_t> small =
        bench::DataAndResourcesDll(bench::IconGroupsWithPng(8, {16, 32, 48}), 4096, 0);
    for (int p = 0; p < SmallPrograms; ++p)
        crafted::WriteBytes(programs + "/Tool " + std::to_string(p) + "/tool.exe", small);
    const std::string menu = crafted::StartMenu(Prefix, "bench");
    for (int i = 0; i < ShortcutCount; ++i) {
        crafted::LinkRecipe recipe;
        recipe.Layout = i % 2 == 0 ? crafted::ItemLayout::Windows : crafted::ItemLayout::Wine;
        if (i < BigGameShortcuts) {
            recipe.Target = "C:\\Program Files\\Big Game\\game.exe";
            recipe.IconLocation = recipe.Target;
            recipe.IconIndex = i * 5;
        } else {
            recipe.Target =
                "C:\\Program Files\\Tool " + std::to_string(i % SmallPrograms) + "\\tool.exe";
            if (i % 2 == 0) {
                recipe.IconLocation =
                    "%ProgramFiles%\\Tool " + std::to_string(i % SmallPrograms) + "\\tool.exe";
                recipe.IconIndex = i % 8;
            }
        }
        recipe.Arguments = "-level " + std::to_string(i);
        crafted::WriteBytes(menu + "/Group " + std::to_string(i / 10) + "/Shortcut " +
                                std::to_string(i) + ".lnk",
                            crafted::MakeLink(recipe));
    }
    return true;
}

void RunLaunchers(benchmark::State& state, bool fresh) {
    static const bool made = MakePrefix();
    if (!made) {
        state.SkipWithError("the generated prefix is missing");
        return;
    }
    const std::vector<std::string> command = {bench::CliProgram(), "launchers", Prefix, "-o",
                                              DataHome};
    if (!fresh && bench::RunProgram(command) != 0) {
        state.SkipWithError("pictavo-cli launchers failed");
        return;
    }
    double cpuMs = 0;
    double wallMs = 0;
    long peakKb = 0;
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            RemoveTree(DataHome);
            state.ResumeTiming();
        }
        struct rusage usage {};
        const auto start = std::chrono::steady_clock::now();
        const int status = bench::RunProgram(command, &usage);
        wallMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (status != 0) {
            state.SkipWithError("pictavo-cli launchers failed");
            return;
        }
        cpuMs += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        peakKb = std::max(peakKb, usage.ru_maxrss);
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
    state.counters["peak_mb"] = static_cast<double>(peakKb) / 1024;
    state.counters["ms_per_shortcut"] =
        wallMs / static_cast<double>(state.iterations()) / ShortcutCount;
}

void BM_LaunchersFirstRun(benchmark::State& state) {
    RunLaunchers(state, true);
}
BENCHMARK(BM_LaunchersFirstRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_LaunchersRerun(benchmark::State& state) {
    RunLaunchers(state, false);
}
BENCHMARK(BM_LaunchersRerun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
