// make-icon as a build script runs it: the whole `pictavo-cli make-icon` process.
//   - a 1024-pixel PNG to an ICO of the 7 default sizes (16 to 256);
//   - an 8192-pixel PNG (256 MB of pixels, more than is ever held: it is read a row at a
//     time) to the same ICO. Target: within 2 s and 256 MB.
// The counters give each process's CPU time and its peak memory (max_rss_mb).
// The side-by-side ratio against another icon converter is not measured here: running
// other icon tools is not part of this project's benchmarks.
//
// The pictures are made here, once, into the temporary folder: a shaded disc with a thin
// ring on a transparent field, the kind of artwork an icon is made from.

#include "bench/BenchCli.h"
#include "bench/BenchProcess.h"
#include "icons/PngCodec.h"
#include "util/Stream.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <sys/stat.h>

namespace {

using namespace pictavo;

std::string Artwork(int side) {
    const std::string path = "/tmp/pictavo-bench-art-" + std::to_string(side) + ".png";
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && info.st_size > 0)
        return path;
    const double centre = side / 2.0;
    const std::vector<uint8_t> png = EncodePngRows(side, side, [&](int y, uint8_t* row) {
        for (int x = 0; x < side; ++x) {
            const double d = std::hypot(x - centre, y - centre) / centre;
            uint8_t* p = row + static_cast<size_t>(x) * 4;
            const bool ring = std::abs(d - 0.7) < 0.01;
            p[0] = ring ? 255 : static_cast<uint8_t>(40 + 180 * x / side);
            p[1] = ring ? 255 : static_cast<uint8_t>(60 + 150 * y / side);
            p[2] = ring ? 255 : 200;
            p[3] = d < 0.95 ? 255 : 0;
        }
    });
    WriteFileBytes(path, png);
    return path;
}

void MakeIco(benchmark::State& state, int side) {
    const std::vector<std::string> command = {bench::CliProgram(), "make-icon", Artwork(side), "-o",
                                              "/tmp/pictavo-bench-made.ico"};
    double cpuMs = 0;
    double maxRss = 0;
    for (auto _ : state) {
        struct rusage usage {};
        if (bench::RunProgram(command, &usage) != 0) {
            state.SkipWithError("pictavo-cli make-icon failed");
            return;
        }
        cpuMs += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        maxRss = std::max(maxRss, usage.ru_maxrss / 1024.0);
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
    state.counters["max_rss_mb"] = maxRss;
}

void BM_MakeIcoFrom1024(benchmark::State& state) {
    MakeIco(state, 1024);
}
BENCHMARK(BM_MakeIcoFrom1024)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MakeIcoFrom8192(benchmark::State& state) {
    MakeIco(state, 8192);
}
BENCHMARK(BM_MakeIcoFrom8192)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
