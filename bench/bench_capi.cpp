// libpictavo as launchers call it (the C interface, in one process).
//
// BestPngCorpus: pictavo_open + pictavo_icon_png(128) + pictavo_close for every file of
// the test fixtures; counters median_ms and p95_ms per file (targets 2 ms and 5 ms).
// LargeProgram: the same at 256 on a 400 MB program whose resources lie behind 400 MB of
// code; counters ms per call (target 5 ms) and extra_MB, the resident memory the calls
// added (target 16 MB): only the headers, the resource directory and the icon are read.
// TwoThreads: the corpus split over two threads against one; counter ratio, the two
// threads' time over one thread's (target 0.6 on two free cores).
//
// The Python module's share is measured by bench_pictavo_python over the same files.

#include "bench/BenchLargeFile.h"
#include "bench/BenchPeImage.h"
#include "util/Bytes.h"
#include "util/Stream.h"

#include <pictavo/pictavo.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace pictavo;
using Clock = std::chrono::steady_clock;

const char* const LargeProgramPath = "/tmp/pictavo-bench-400mb.dll";
constexpr uint32_t LargeDataSize = 400u << 20;

std::vector<std::string> Corpus() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PICTAVO_FIXTURES)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() &&
            (ext == ".exe" || ext == ".dll" || ext == ".ico" || ext == ".cur" || ext == ".ani" ||
             ext == ".icl"))
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// What a launcher does for one file; the PNG's length, 0 when there is none.
size_t BestPng(const std::string& path, int size) {
    pictavo_file* file = nullptr;
    size_t len = 0;
    if (pictavo_open(path.c_str(), &file) == PICTAVO_OK) {
        unsigned char* png = nullptr;
        if (pictavo_icon_png(file, 0, size, 0, &png, &len) != PICTAVO_OK)
            len = 0;
        pictavo_free(png);
    }
    pictavo_close(file);
    return len;
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * values.size()))];
}

void BM_BestPngCorpus(benchmark::State& state) {
    const std::vector<std::string> files = Corpus();
    std::vector<double> ms;
    for (auto _ : state)
        for (const std::string& path : files) {
            const auto start = Clock::now();
            benchmark::DoNotOptimize(BestPng(path, 128));
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p95_ms"] = Percentile(ms, 0.95);
}
BENCHMARK(BM_BestPngCorpus)->Unit(benchmark::kMillisecond)->Iterations(20);

// A group of one icon with big.ico's two images: a 32-px bitmap and a 256-px PNG.
std::vector<bench::Resource> BigIconResources() {
    const std::vector<uint8_t> ico = ReadFileBytes(std::string(PICTAVO_FIXTURES) + "/pe/big.ico");
    std::vector<bench::Resource> resources;
    std::vector<uint8_t> group;
    AppendU16(group, 0);
    AppendU16(group, 1);
    AppendU16(group, 2);
    for (uint16_t i = 0; i < 2; ++i) {
        const uint8_t* entry = ico.data() + 6 + 16 * i;
        const uint32_t size = LoadU32(entry + 8);
        const uint32_t offset = LoadU32(entry + 12);
        resources.push_back({pe::RtIcon, i + 1u,
                             std::vector<uint8_t>(ico.begin() + offset, ico.begin() + offset + size)});
        group.insert(group.end(), entry, entry + 8); // size, colours, planes, bit count
        AppendU32(group, size);
        AppendU16(group, static_cast<uint16_t>(i + 1));
    }
    resources.push_back({pe::RtGroupIcon, 1, group});
    return resources;
}

// The resident memory of the process, from /proc.
double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void BM_LargeProgram(benchmark::State& state) {
    const std::vector<bench::Resource> resources = BigIconResources();
    const uint64_t size = bench::HeadersSize + LargeDataSize +
                          bench::AlignUp(bench::ResourceSectionFileSize(resources), bench::FileAlignment);
    if (!bench::PrepareLargeFile(LargeProgramPath, size, [&] {
            return bench::DataAndResourcesDll(resources, LargeDataSize, 0);
        })) {
        state.SkipWithError("the 400 MB program could not be made");
        return;
    }
    const double before = ResidentMegabytes();
    size_t len = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(len = BestPng(LargeProgramPath, 256));
    if (len == 0)
        state.SkipWithError("no icon from the 400 MB program");
    state.counters["extra_MB"] = ResidentMegabytes() - before;
}
BENCHMARK(BM_LargeProgram)->Unit(benchmark::kMillisecond)->Iterations(50);

// Every file of the corpus, `rounds` times, shared by `threads` threads: each takes the
// next file when it is done, so that a few large files do not leave one thread idle.
double CorpusSeconds(const std::vector<std::string>& files, int threads, int rounds) {
    const auto start = Clock::now();
    std::atomic<size_t> next{0};
    const size_t total = files.size() * static_cast<size_t>(rounds);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (size_t i = next++; i < total; i = next++)
                benchmark::DoNotOptimize(BestPng(files[i % files.size()], 128));
        });
    for (std::thread& worker : workers)
        worker.join();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_TwoThreads(benchmark::State& state) {
    const std::vector<std::string> files = Corpus();
    double one = 0;
    double two = 0;
    for (auto _ : state) {
        one += CorpusSeconds(files, 1, 10);
        two += CorpusSeconds(files, 2, 10);
    }
    state.counters["ratio"] = two / one;
}
BENCHMARK(BM_TwoThreads)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
