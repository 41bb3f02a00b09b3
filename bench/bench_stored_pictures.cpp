// Stored pictures pass through: what listing, extracting and collecting the icons of a
// large module cost when every picture is copied, never decoded or encoded again.
// Measured as a user runs them, a whole `pictavo-cli` process each, on a DLL of 16 000
// icon groups; each group holds a 16 x 16 32-bit bitmap and a 32 x 32 8-bit grey PNG
// (about 24 MB). An older pictavo-cli is measured on the same machine by naming it in
// PICTAVO_BENCH_CLI (see BenchCli.h).
//
// Icons: `pictavo-cli icons FILE`, every group listed from the headers.
// ExtractIco: `pictavo-cli extract FILE -o DIR`, 16 000 .ico files written.
// Build: `pictavo-cli build LIBRARY FILE`, one library of all 16 000 icons. Its image
// resources must not be larger than the module's ("images/sources" at most 1): a picture
// that went through a decoder and an encoder comes out larger (the grey PNG as RGBA), or
// at least as other bytes.
//
// "CPU ms" is the process's own processor time (user and system), which a busy machine
// does not inflate; the wall time also holds waiting for the disk.
//
// The module is built here, once, into the temporary folder.

#include "bench/BenchCli.h"
#include "bench/BenchFolders.h"
#include "bench/BenchIconImages.h"
#include "bench/BenchPeImage.h"
#include "bench/BenchProcess.h"
#include "peres/ModuleReader.h"
#include "util/Bytes.h"
#include "util/Stream.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace pictavo;
using bench::Resource;

constexpr int GroupCount = 16000;
const char* const ModulePath = "/tmp/pictavo-bench-16000-stored.dll";
const std::string Work = "/tmp/pictavo-bench-stored-";

void AppendBytes(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

void NoFlush(png_structp) {}

// A side x side 8-bit grey PNG: a gradient with a little noise, as a small grey icon.
std::vector<uint8_t> GreyPng(int side, int seed) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> row(static_cast<size_t>(side));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    uint32_t noise = 2166136261u + static_cast<uint32_t>(seed);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            noise = noise * 1664525u + 1013904223u;
            row[static_cast<size_t>(x)] = static_cast<uint8_t>((x + y) * 4 + (noise >> 30));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

void AppendEntry(std::vector<uint8_t>& group, int side, int bits, size_t size, uint32_t id) {
    group.push_back(static_cast<uint8_t>(side));
    group.push_back(static_cast<uint8_t>(side));
    group.push_back(0);
    group.push_back(0);
    AppendU16(group, 1);
    AppendU16(group, static_cast<uint16_t>(bits));
    AppendU32(group, static_cast<uint32_t>(size));
    AppendU16(group, static_cast<uint16_t>(id));
}

std::vector<uint8_t> Module() {
    std::vector<Resource> images, groups;
    for (uint32_t g = 0; g < GroupCount; ++g) {
        // Image ids 1 .. 32 000 fit the 16 bits of an entry.
        const uint32_t bitmapId = 2 * g + 1, pngId = 2 * g + 2;
        images.push_back({pe::RtIcon, bitmapId, bench::BitmapBlock(16, static_cast<int>(g))});
        images.push_back({pe::RtIcon, pngId, GreyPng(32, static_cast<int>(g))});
        std::vector<uint8_t> group;
        AppendU16(group, 0);
        AppendU16(group, 1);
        AppendU16(group, 2);
        AppendEntry(group, 16, 32, images[images.size() - 2].Bytes.size(), bitmapId);
        AppendEntry(group, 32, 8, images.back().Bytes.size(), pngId);
        groups.push_back({pe::RtGroupIcon, 40000 + g, group});
    }
    images.insert(images.end(), groups.begin(), groups.end());
    return bench::DataAndResourcesDll(images, 0x1000, 0);
}

bool PrepareModule() {
    struct stat info {};
    if (stat(ModulePath, &info) != 0 || info.st_size == 0)
        WriteFileBytes(ModulePath, Module());
    return !ReadFileBytes(ModulePath).empty();
}

// The bytes of every icon image resource of a module; 0 when it is no module.
uint64_t ImageResourceBytes(const std::string& fileName) {
    const std::unique_ptr<ModuleReader> module = ModuleReader::Open(fileName);
    if (!module)
        return 0;
    uint64_t total = 0;
    module->EnumResourceNames(pe::RtIcon, [&](const ResourceName& name) {
        const auto found = name.IsNumeric ? module->FindResource(name.Id, pe::RtIcon)
                                          : module->FindResource(name.Text, pe::RtIcon);
        total += found ? found->Size : 0;
        return true;
    });
    return total;
}

double CpuSeconds(const struct rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the command once per iteration, with `before` run outside the timing; sets the
// wall and processor time per run.
template <typename Before>
void RunTimed(benchmark::State& state, const std::vector<std::string>& args, Before before) {
    double cpu = 0;
    for (auto _ : state) {
        before();
        struct rusage usage {};
        const auto start = std::chrono::steady_clock::now();
        const int status = bench::RunProgram(args, &usage);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpu += CpuSeconds(usage);
        if (status != 0) {
            state.SkipWithError(("pictavo-cli " + args[1] + " failed").c_str());
            return;
        }
    }
    state.counters["CPU ms"] = cpu * 1000.0 / static_cast<double>(state.iterations());
}

void BM_Icons(benchmark::State& state) {
    if (!PrepareModule()) {
        state.SkipWithError("the generated module is missing");
        return;
    }
    RunTimed(state, {bench::CliProgram(), "icons", ModulePath}, [] {});
}
BENCHMARK(BM_Icons)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_ExtractIco(benchmark::State& state) {
    if (!PrepareModule()) {
        state.SkipWithError("the generated module is missing");
        return;
    }
    const std::string folder = Work + "extract";
    RunTimed(state, {bench::CliProgram(), "extract", ModulePath, "-o", folder}, [&] {
        bench::RemoveFolder(folder);
        ::mkdir(folder.c_str(), 0755);
    });
    if (bench::RemoveFolder(folder) != GroupCount)
        state.SkipWithError("pictavo-cli extract wrote another number of files");
}
BENCHMARK(BM_ExtractIco)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_Build(benchmark::State& state) {
    if (!PrepareModule()) {
        state.SkipWithError("the generated module is missing");
        return;
    }
    const std::string library = Work + "library.icl";
    RunTimed(state, {bench::CliProgram(), "build", library, ModulePath}, [&] {
        ::unlink(library.c_str());
        ::unlink((Work + "library.~icl").c_str());
    });
    const uint64_t sources = ImageResourceBytes(ModulePath);
    const uint64_t stored = ImageResourceBytes(library);
    state.counters["images MB"] = static_cast<double>(stored) / 1e6;
    state.counters["sources MB"] = static_cast<double>(sources) / 1e6;
    struct stat info {};
    if (stat(library.c_str(), &info) == 0)
        state.counters["library MB"] = static_cast<double>(info.st_size) / 1e6;
    state.counters["images/sources"] =
        sources > 0 ? static_cast<double>(stored) / static_cast<double>(sources) : 0;
    // An older pictavo-cli named for comparison is only measured.
    if (stored > sources && bench::CliProgram() == PICTAVO_CLI)
        state.SkipWithError("the library's images are larger than their sources");
    ::unlink(library.c_str());
}
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
