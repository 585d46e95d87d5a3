// Whole runs on the meshes that make_bench_meshes writes (made here when
// missing, in build/bench-meshes): tessarin-host as a process, and the same
// run inside this program, split into reading the file, building the
// object and the command's run. Beside each, the plain streaming pass that
// its figures are measured against in the same run: reading the file's
// bytes once.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench_meshes.h"
#include "mesh_file.h"
#include "mesh_findings.h"
#include "object_findings.h"
#include "object_run.h"
#include "peak_memory.h"
#include "placed_findings.h"
#include "run_state.h"
#include "scene_building.h"
#include "standin.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct BenchFile {
    const char* name;
    standin::MeshData (*make)();
    const char* threshold;
};

const BenchFile kSeam{"seam.obj", [] { return WholeRunSeamMesh(0.01); }, "0.001"};
const BenchFile kSeamCoarse{"seam_coarse.obj", [] { return WholeRunSeamMesh(0.1); }, "0.05"};
const BenchFile kCrowded{"crowded.obj", [] { return CrowdedMesh(100000); }, "1"};

// The file's path, written first if it is not there yet.
std::string PathOf(const BenchFile& file) {
    std::filesystem::path folder = TESSARIN_BENCH_MESHES;
    std::filesystem::create_directories(folder);
    std::string path = (folder / file.name).string();
    if (!std::filesystem::exists(path) && !WriteObj(file.make(), path.c_str())) {
        std::fprintf(stderr, "%s: cannot write the file\n", path.c_str());
        std::exit(1);
    }
    return path;
}

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The streaming pass: the file's bytes read once, the lines counted.
void BM_ReadFileBytes(benchmark::State& state, const BenchFile* file) {
    UncountedHeap uncounted;
    std::string path = PathOf(*file);
    std::vector<char> buffer(1 << 20);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::size_t lines = 0;
        bytes = 0;
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) ||
               in.gcount() > 0) {
            auto got = static_cast<std::size_t>(in.gcount());
            for (std::size_t k = 0; k < got; ++k) {
                lines += buffer[k] == '\n';
            }
            bytes += got;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}

// tessarin-host on the file, as a user runs it: its wall time.
void BM_HostProgram(benchmark::State& state, const BenchFile* file) {
    std::string path = PathOf(*file);
    std::string host = TESSARIN_HOST_PATH;
    std::vector<std::string> arguments = {host,          "--no-progress", "--json",
                                          "--threshold", file->threshold, path};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t child;
        int status = 0;
        if (posix_spawn(&child, host.c_str(), &actions, nullptr, argv.data(), environ) != 0 ||
            waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
            state.SkipWithError("tessarin-host failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

// The mesh findings of the file's one object, as a run makes them: its
// edges as the scene numbers them, then the four searches, placed in the
// file. Returns how many it found.
std::size_t FindFindings(const tessarin_host::MeshFile& mesh, const XSI::CRef& object,
                         double threshold) {
    const std::vector<tessarin_host::PlacedFinding> found = tessarin_host::FindPlacedFindings(
        mesh, mesh.objects.at(0),
        tessarin_host::FileEdgesOf(mesh, mesh.objects.at(0), standin::MeshEdges(object)), threshold,
        1, tessarin_host::kAllMeshFindings, tessarin_host::kFindingItemsShown);
    std::size_t count = 0;
    for (const tessarin_host::PlacedFinding& finding : found) {
        count += static_cast<std::size_t>(finding.count);
    }
    return count;
}

// Each of the four searches of the mesh findings on the file's one object,
// given its edges as the run gives them (the scene's, in the file's vertex
// numbers): each search's median time, and the peak heap each takes beyond
// what was held before it, per edge.
void BM_MeshFindingSearches(benchmark::State& state, const BenchFile* file) {
    const std::string path = PathOf(*file);
    const double threshold = std::strtod(file->threshold, nullptr);
    const tessarin_host::MeshFile mesh = tessarin_host::ReadMeshFile(path);
    standin::Reset();
    std::vector<tessarin_host::BuiltObject> objects = tessarin_host::BuildScene(mesh, "m");
    const std::vector<std::array<int, 2>> edges = tessarin_host::FileEdgesOf(
        mesh, mesh.objects.at(0), standin::MeshEdges(objects.at(0).object));
    const tessarin_host::FindingsMesh view{mesh.positions, mesh.polygonSizes, mesh.polygonVertices,
                                           edges};
    const char* names[4] = {"zero_length", "unwelded", "reversed", "doubled"};
    std::vector<double> seconds[4];
    double peaks[4] = {0, 0, 0, 0};
    for (auto _ : state) {
        tessarin_host::VertexGroupLookup lookup;
        for (int search = 0; search < 4; ++search) {
            const std::size_t before = HeldBytes();
            ResetPeakBytes();
            const Clock::time_point start = Clock::now();
            std::size_t found = 0;
            switch (search) {
            case 0:
                found = tessarin_host::FindZeroLengthEdges(view, threshold).size();
                break;
            case 1:
                found = tessarin_host::FindUnweldedVertices(view, threshold, lookup).Count();
                break;
            case 2:
                found = tessarin_host::FindReversedCopies(view, threshold, lookup).size();
                break;
            default:
                found = tessarin_host::FindDoubledFaces(view, threshold, lookup).size();
                break;
            }
            seconds[search].push_back(Seconds(start, Clock::now()));
            peaks[search] = std::max(peaks[search], static_cast<double>(PeakBytes() - before));
            benchmark::DoNotOptimize(found);
        }
    }
    for (int search = 0; search < 4; ++search) {
        state.counters[std::string(names[search]) + "_ms"] = Median(seconds[search]) * 1e3;
        state.counters[std::string(names[search]) + "_B_per_edge"] =
            peaks[search] / static_cast<double>(edges.size());
    }
    standin::ClearScene();
    standin::Reset();
}

// One tessarin-host run: its wall time and peak resident memory, or none
// when it could not be run or failed.
struct ProcessCost {
    double seconds = 0;
    double peakBytes = 0;
};

// Runs `arguments` through run_measured, which reads the run's own peak:
// started from this program, its peak would count this program's.
std::optional<ProcessCost> RunHost(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), TESSARIN_RUN_MEASURED_PATH);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    int result[2];
    if (pipe(result) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, result[1], 1);
    posix_spawn_file_actions_addclose(&actions, result[0]);
    posix_spawn_file_actions_addclose(&actions, result[1]);
    pid_t child;
    const bool started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(result[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; started && (got = read(result[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(result[0]);
    int status = 0;
    ProcessCost cost;
    int hostStatus = -1;
    if (!started || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0 ||
        std::sscanf(text.c_str(), "%lf %lf %d", &cost.seconds, &cost.peakBytes, &hostStatus) != 3 ||
        hostStatus < 0 || hostStatus > 1) {
        return std::nullopt;
    }
    return cost;
}

// One way of running tessarin-host -j 1 on a file, and the run whose
// figures its own are given against (its place in the list; itself for
// none).
struct HostVariant {
    const char* name;
    const BenchFile* file;
    std::vector<std::string> options;
    std::size_t against = 0;
};

// Runs each variant in turn in each iteration, so that the machine's noise
// falls on all of them alike. Counters: each run's median time and peak
// resident memory, and their ratios to those of the run it is given
// against.
void RunSideBySide(benchmark::State& state, const std::vector<HostVariant>& variants) {
    std::vector<std::string> paths;
    for (const HostVariant& variant : variants) {
        paths.push_back(PathOf(*variant.file));
    }
    std::vector<std::vector<double>> seconds(variants.size());
    std::vector<std::vector<double>> peaks(variants.size());
    for (auto _ : state) {
        for (std::size_t k = 0; k < variants.size(); ++k) {
            std::vector<std::string> arguments = {
                TESSARIN_HOST_PATH,         "--no-progress", "--force", "-j", "1", "--threshold",
                variants[k].file->threshold};
            arguments.insert(arguments.end(), variants[k].options.begin(),
                             variants[k].options.end());
            arguments.push_back(paths[k]);
            const std::optional<ProcessCost> cost = RunHost(arguments);
            if (!cost) {
                state.SkipWithError(
                    (std::string("tessarin-host failed with ") + variants[k].name).c_str());
                return;
            }
            seconds[k].push_back(cost->seconds);
            peaks[k].push_back(cost->peakBytes);
        }
    }
    for (std::size_t k = 0; k < variants.size(); ++k) {
        const std::string name = variants[k].name;
        state.counters[name + "_ms"] = Median(seconds[k]) * 1e3;
        state.counters[name + "_MB"] = Median(peaks[k]) / 1e6;
        const std::size_t against = variants[k].against;
        if (against != k) {
            state.counters[name + "_x"] = Median(seconds[k]) / Median(seconds[against]);
            state.counters[name + "_mem_x"] = Median(peaks[k]) / Median(peaks[against]);
        }
    }
}

// The cost of each output option beside the plain run, on the seam mesh.
void BM_OptionCosts(benchmark::State& state) {
    const std::filesystem::path outputs =
        std::filesystem::path(TESSARIN_BENCH_MESHES) / "option-costs";
    std::filesystem::create_directories(outputs);
    const std::string page = (outputs / "page.html").string();
    const std::string overlays = (outputs / "overlays").string();
    const std::string copies = (outputs / "welded").string();
    RunSideBySide(state,
                  {
                      {"plain", &kSeam, {}},
                      {"locations", &kSeam, {"--locations"}},
                      {"overlay", &kSeam, {"--overlay", overlays}},
                      {"html", &kSeam, {"--html", page}},
                      {"fix", &kSeam, {"--fix", copies}},
                      {"all4",
                       &kSeam,
                       {"--locations", "--overlay", overlays, "--html", page, "--fix", copies}},
                  });
}

// The four findings beside the command's duplicates alone (--checks
// duplicate-edges), on the seam mesh and on the crowded one.
void BM_FindingCosts(benchmark::State& state) {
    RunSideBySide(state, {
                             {"seam_plain", &kSeam, {"--checks", "duplicate-edges"}, 0},
                             {"seam_findings", &kSeam, {}, 0},
                             {"crowded_plain", &kCrowded, {"--checks", "duplicate-edges"}, 2},
                             {"crowded_findings", &kCrowded, {}, 2},
                         });
}

// The same run in this program: the three phases timed apart, and the peak
// heap beyond what was held before, less the file's own size, per edge;
// the times also with the heap count off, which costs the reading of a
// file most. With `findings`, the mesh findings are made between building
// the object and the command's run, as the program makes them, while the
// file's mesh is still held, and timed as a fourth phase.
void BM_WholeRunPhases(benchmark::State& state, const BenchFile* file, bool countHeap,
                       bool findings = false) {
    std::optional<UncountedHeap> uncounted;
    if (!countHeap) {
        uncounted.emplace();
    }
    std::string path = PathOf(*file);
    double fileBytes = static_cast<double>(std::filesystem::file_size(path));
    standin::Reset();
    standin::LoadPlugin("");
    std::wstring threshold(file->threshold, file->threshold + std::strlen(file->threshold));
    double read = 0;
    double build = 0;
    double command = 0;
    double findingsSeconds = 0;
    std::size_t found = 0;
    double peakBeyondFile = 0;
    int edges = 0;
    for (auto _ : state) {
        g_edgeList = std::vector<EdgeRecord>();
        g_duplicateIndices = std::vector<std::int32_t>();
        std::size_t before = HeldBytes();
        ResetPeakBytes();
        Clock::time_point start = Clock::now();
        tessarin_host::MeshFile mesh = tessarin_host::ReadMeshFile(path);
        Clock::time_point readDone = Clock::now();
        std::vector<tessarin_host::BuiltObject> objects = tessarin_host::BuildScene(mesh, "m");
        Clock::time_point sceneDone = Clock::now();
        if (findings) {
            found = FindFindings(mesh, objects.at(0).object, std::strtod(file->threshold, nullptr));
        }
        mesh = tessarin_host::MeshFile();
        Clock::time_point built = Clock::now();
        findingsSeconds = Seconds(sceneDone, built);
        tessarin_host::RunRecord run = tessarin_host::RunCommandOn(objects.at(0).object, threshold);
        Clock::time_point done = Clock::now();
        state.SetIterationTime(Seconds(start, done));
        read = Seconds(start, readDone);
        build = Seconds(readDone, sceneDone);
        command = Seconds(built, done);
        edges = standin::EdgeCount(objects[0].object);
        peakBeyondFile = static_cast<double>(PeakBytes() - before) - fileBytes;
        state.PauseTiming();
        standin::ClearScene();
        state.ResumeTiming();
    }
    state.counters["read_ms"] = read * 1e3;
    state.counters["build_ms"] = build * 1e3;
    state.counters["command_ms"] = command * 1e3;
    state.counters["edges"] = edges;
    if (findings) {
        state.counters["findings_ms"] = findingsSeconds * 1e3;
        state.counters["findings"] = static_cast<double>(found);
    }
    state.counters["matches"] = static_cast<double>(g_matchCount);
    if (countHeap) {
        state.counters["peak_B_per_edge_beyond_file"] = peakBeyondFile / edges;
    }
    standin::UnloadPlugin(L"TessarinPlugin");
    standin::Reset();
}

} // namespace

BENCHMARK_CAPTURE(BM_ReadFileBytes, seam, &kSeam)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostProgram, seam, &kSeam)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_HostProgram, seam_coarse, &kSeamCoarse)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HostProgram, crowded, &kCrowded)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OptionCosts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FindingCosts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);
BENCHMARK_CAPTURE(BM_MeshFindingSearches, seam, &kSeam)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MeshFindingSearches, crowded, &kCrowded)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeRunPhases, seam, &kSeam, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_WholeRunPhases, seam_uncounted, &kSeam, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
// The plain run and the run with all four mesh findings, side by side, on
// the seam and the crowded mesh.
BENCHMARK_CAPTURE(BM_WholeRunPhases, seam_with_findings, &kSeam, true, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_WholeRunPhases, crowded, &kCrowded, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_WholeRunPhases, crowded_with_findings, &kCrowded, true, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_WholeRunPhases, seam_coarse, &kSeamCoarse, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
