// Throughput of the locate scan over a synthetic image, next to the C library's memmem for
// the two markers and memchr over the same bytes. After the standard report a short table
// gives the medians side by side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/fillers.hpp"
#include "platform/image.hpp"
#include "settings/locate.hpp"

namespace {

using zqbench::Filler;

void bm_locate(benchmark::State& state, Filler filler, std::size_t size) {
    const std::string exe = zqbench::make_image(size, filler);
    if (!plat::image_alloc(static_cast<std::uint32_t>(size))) {
        state.SkipWithError("no memory for the image");
        return;
    }
    plat::image_copy_in(0, reinterpret_cast<const std::uint8_t*>(exe.data()), size);
    settings::Blocks blocks;
    settings::reset(blocks);
    // As the configuration stage leaves it: slot 0 holds the marker.
    std::copy(settings::user_marker.begin(), settings::user_marker.end(), blocks.user.begin());
    // Every run copies the blocks over markers that the blocks themselves begin with, so
    // each iteration does the same work on the same bytes.
    for (auto _ : state) {
        const settings::Found found = settings::locate_blocks(blocks, static_cast<std::uint32_t>(size));
        if (!found.attr || !found.user) {
            state.SkipWithError("a marker was not found");
            break;
        }
        benchmark::ClobberMemory();
    }
    plat::image_release();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// What the scan would cost on the C library's search alone: memmem for each marker over the
// whole image, as the scan looks for each marker from the start.
void bm_memmem(benchmark::State& state, Filler filler, std::size_t size) {
    const std::string exe = zqbench::make_image(size, filler);
    for (auto _ : state) {
        const void* attr = memmem(exe.data(), size, settings::attr_marker.data(), settings::attr_marker.size());
        const void* user = memmem(exe.data(), size, settings::user_marker.data(), settings::user_marker.size());
        benchmark::DoNotOptimize(attr);
        benchmark::DoNotOptimize(user);
        if (!attr || !user) {
            state.SkipWithError("a marker was not found");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// One memchr call that runs the whole length: the bytes are the image's, with 0xFF
// turned into 0xFE so that the searched 0xFF is not among them.
void bm_memchr(benchmark::State& state, Filler filler, std::size_t size) {
    std::string exe = zqbench::make_image(size, filler);
    for (char& c : exe)
        if (c == '\xff') c = '\xfe';
    std::vector<unsigned char> bytes(exe.begin(), exe.end());
    for (auto _ : state) {
        const void* hit = memchr(bytes.data(), 0xFF, bytes.size());
        benchmark::DoNotOptimize(hit);
        if (hit) {
            state.SkipWithError("memchr hit");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

enum Kind { scan, library, byte };
const char* const kind_names[] = {"locate", "memmem", "memchr"};

struct Row {
    double gbs[3] = {0, 0, 0};  // by Kind: GB/s of the median repetition
};

std::string key(Filler f, std::size_t size) {
    const std::string n = size >= (1u << 20) ? std::to_string(size >> 20) + " MiB" : std::to_string(size >> 10) + " KiB";
    return std::string(zqbench::filler_name(f)) + " " + n;
}

std::map<std::string, Row> rows;
std::vector<std::string> order;
std::map<std::string, std::pair<std::string, Kind>> names;  // benchmark -> (row, kind)
std::map<std::string, std::size_t> sizes;

bool table_only = false;  // --table-only: the table without the standard report

// The standard console report, keeping the median of each benchmark for the table.
class TableReporter : public benchmark::ConsoleReporter {
public:
    bool ReportContext(const Context& context) override {
        return table_only || ConsoleReporter::ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        if (!table_only) ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
            const std::string base = r.run_name.function_name;
            const auto n = names.find(base);
            if (n == names.end() || r.error_occurred) continue;
            const double gbs = static_cast<double>(sizes[base]) / r.GetAdjustedRealTime();
            rows[n->second.first].gbs[n->second.second] = gbs;
        }
    }
};

void add(Filler f, std::size_t size) {
    const std::string row = key(f, size);
    order.push_back(row);
    const std::string tail = std::string("/") + zqbench::filler_name(f) + "/" + std::to_string(size >> 10) + "KiB";
    for (Kind k : {scan, library, byte}) {
        const std::string name = kind_names[k] + tail;
        names[name] = {row, k};
        sizes[name] = size;
        auto* b = benchmark::RegisterBenchmark(name.c_str(), k == scan ? bm_locate : k == library ? bm_memmem : bm_memchr,
                                               f, size);
        b->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.05)->UseRealTime()->Unit(
            benchmark::kNanosecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (Filler f : zqbench::all_fillers)
        for (std::size_t size : {std::size_t{64} << 10, std::size_t{64} << 20}) add(f, size);
    if (argc > 1 && strcmp(argv[1], "--table-only") == 0) {
        table_only = true;
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    printf("%-20s %10s %12s %12s %12s\n", "image", "scan GB/s", "memmem GB/s", "memchr GB/s", "scan/memchr");
    for (const std::string& k : order) {
        const auto r = rows.find(k);
        if (r == rows.end()) continue;  // filtered out or failed
        const double* g = r->second.gbs;
        printf("%-20s %10.2f %12.2f %12.2f %12.2f\n", k.c_str(), g[scan], g[library], g[byte],
               g[byte] > 0 ? g[scan] / g[byte] : 0.0);
    }
    return 0;
}
