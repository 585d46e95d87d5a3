// Benchmarks of the duplicate scan and of whole command runs in the
// stand-in host, on split meshes of 20k, 100k and 1M edges, a fan and a
// pile of coincident quads. Counters: edges, matches found, and peak heap
// bytes per edge beyond the edge records (for the scans: beyond what was
// held before the scan, which includes the records). Benchmarks without a
// memory figure run with the heap count off.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "bench_meshes.h"
#include "command_run.h"
#include "duplicate_scan.h"
#include "edge_list_builder.h"
#include "peak_memory.h"
#include "plugin_names.h"
#include "reference_scan.h"
#include "run_state.h"
#include "scan_candidates.h"
#include "scan_outcome.h"
#include "seam_mesh.h"
#include "standin.h"
#include "test_meshes.h"
#include "xsi_application.h"
#include "xsi_geometry.h"
#include "xsi_siobject.h"
#include "xsi_value.h"

namespace {

using testing_meshes::CoincidentQuads;
using testing_meshes::QuadsForEdges;
using testing_meshes::SeamMesh;
using testing_meshes::SeamMeshShape;

constexpr double kThreshold = 0.001;

// Vertex spacings, in thresholds, of the split meshes: dense (a 1M-edge
// mesh some 7 units across, as a detailed model in the host's units) and
// sparse.
constexpr int kDense = 10;
constexpr int kSparse = 100;
// Vertices two thresholds apart: a threshold coarse against the mesh.
constexpr int kCoarse = 2;

// A split mesh of about `edges` edges: tiles of 32 x 32 quads, the copies
// along tile borders less than 0.9 thresholds apart, so each is a duplicate.
standin::MeshData SplitMesh(int edges, int spacingInThresholds) {
    SeamMeshShape shape;
    shape.tile = 32;
    shape.quads = QuadsForEdges(edges, shape.tile);
    shape.spacing = spacingInThresholds * kThreshold;
    shape.jitter = 0.9 * kThreshold;
    return SeamMesh(shape);
}

// A fresh host holding one mesh, its edge list built as a run builds it.
// Meshes are made once per shape and kept: making a 1M-edge one takes
// longer than scanning it.
const standin::MeshData& CachedMesh(const std::pair<int, int>& shape,
                                    standin::MeshData (*make)(int, int)) {
    static std::map<std::pair<int, int>, standin::MeshData> meshes;
    auto found = meshes.find(shape);
    if (found == meshes.end()) {
        found = meshes.emplace(shape, make(shape.first, shape.second)).first;
    }
    return found->second;
}

XSI::CRef FreshHostWith(const standin::MeshData& mesh) {
    standin::Reset();
    g_edgeList.clear();
    g_edgeList.shrink_to_fit();
    g_duplicateIndices.clear();
    g_duplicateIndices.shrink_to_fit();
    XSI::CRef object = standin::AddPolygonMesh(L"split", mesh);
    g_threshold = kThreshold;
    return object;
}

standin::MeshData Split(int edges, int spacing) {
    return SplitMesh(edges, spacing);
}
standin::MeshData Fan(int edges, int radiusInThresholds) {
    return testing_meshes::Fan(edges / 2, radiusInThresholds * kThreshold);
}
standin::MeshData Crowded(int edges, int) {
    return CrowdedMesh(edges);
}
standin::MeshData Coincident(int edges, int) {
    return CoincidentQuads(edges / 4);
}

// The 1M-edge seam mesh of the whole-run benchmarks, vertices 10
// thresholds apart, and with `strays` 1 one more triangle reaching a stray
// vertex at (1e15, 0, 0), as broken exports leave them: the scan must cost
// the same with it (within 1.2 x).
standin::MeshData SeamWithStray(int, int strays) {
    standin::MeshData mesh = WholeRunSeamMesh(kDense * kThreshold);
    for (int k = 0; k < strays; ++k) {
        const int first = static_cast<int>(mesh.positions.size());
        mesh.positions.emplace_back(-1.0, -1.0, 0.0);
        mesh.positions.emplace_back(-1.01, -1.0, 0.0);
        mesh.positions.emplace_back(1e15, 0.0, 0.0);
        mesh.polygonSizes.push_back(3);
        mesh.polygonVertices.insert(mesh.polygonVertices.end(), {first, first + 1, first + 2});
    }
    return mesh;
}

using MeshMaker = standin::MeshData (*)(int, int);

void SetCounters(benchmark::State& state, std::size_t peakBeyond) {
    double edges = static_cast<double>(g_edgeList.size());
    state.counters["edges"] = edges;
    state.counters["matches"] = static_cast<double>(g_matchCount);
    state.counters["peak_B_per_edge"] = edges > 0 ? static_cast<double>(peakBeyond) / edges : 0;
}

// One scan, from a built list, timed with its progress bar calls.
template <void (*Scan)()> void ScanBench(benchmark::State& state, MeshMaker make) {
    XSI::CRef object = FreshHostWith(
        CachedMesh({static_cast<int>(state.range(0)), static_cast<int>(state.range(1))}, make));
    PrepareRun(object);
    std::size_t peakBeyond = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_duplicateIndices.clear();
        g_duplicateIndices.shrink_to_fit();
        g_matchCount = 0;
        std::size_t before = HeldBytes();
        ResetPeakBytes();
        state.ResumeTiming();
        Scan();
        peakBeyond = PeakBytes() - before;
    }
    SetCounters(state, peakBeyond);
}

void BM_FastScan(benchmark::State& state, MeshMaker make) {
    ScanBench<ScanEdgeList>(state, make);
}
void BM_AllPairsWalk(benchmark::State& state, MeshMaker make) {
    ScanBench<ReferenceScanEdgeList>(state, make);
}

// The plain streaming pass that the scans are measured against: every
// coordinate of every record read once, in order.
void BM_RecordsPass(benchmark::State& state, MeshMaker make) {
    UncountedHeap uncounted;
    XSI::CRef object = FreshHostWith(
        CachedMesh({static_cast<int>(state.range(0)), static_cast<int>(state.range(1))}, make));
    PrepareRun(object);
    for (auto _ : state) {
        double sum = 0;
        for (const EdgeRecord& record : g_edgeList) {
            sum += record.pos0[0] + record.pos0[1] + record.pos0[2] + record.pos1[0] +
                   record.pos1[1] + record.pos1[2];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["edges"] = static_cast<double>(g_edgeList.size());
}

// The crowded mesh under threshold 1: the scan, with its progress bar
// calls.
void BM_CrowdedScan(benchmark::State& state) {
    UncountedHeap uncounted;
    XSI::CRef object = FreshHostWith(CachedMesh({static_cast<int>(state.range(0)), 0}, Crowded));
    g_threshold = 1.0;
    PrepareRun(object);
    for (auto _ : state) {
        state.PauseTiming();
        g_duplicateIndices.clear();
        g_matchCount = 0;
        state.ResumeTiming();
        ScanEdgeList();
    }
    SetCounters(state, 0);
}

// The fast scan's own preparation, without the progress bar.
void BM_ScanCandidates(benchmark::State& state) {
    UncountedHeap uncounted;
    XSI::CRef object = FreshHostWith(
        CachedMesh({static_cast<int>(state.range(0)), static_cast<int>(state.range(1))}, Split));
    PrepareRun(object);
    ScanCandidates candidates;
    for (auto _ : state) {
        FindScanCandidates(g_edgeList, g_threshold, candidates);
        benchmark::DoNotOptimize(candidates.members.data());
    }
    state.counters["edges"] = static_cast<double>(g_edgeList.size());
}

// The progress bar calls that any scan makes, one round per record, and
// nothing else: what the host's bar costs.
void BM_ProgressBarRounds(benchmark::State& state) {
    UncountedHeap uncounted;
    XSI::CRef object = FreshHostWith(CachedMesh({static_cast<int>(state.range(0)), kDense}, Split));
    PrepareRun(object);
    XSI::CString status = L"Duplicate Edges Found : " + XSI::CString(XSI::CValue(0));
    for (auto _ : state) {
        g_progressBar.PutMaximum(static_cast<int>(g_edgeList.size()));
        g_progressBar.PutValue(0);
        for (std::size_t p = 0; p < g_edgeList.size(); ++p) {
            if (g_progressBar.IsCancelPressed()) {
                break;
            }
            int maximum = g_progressBar.GetMaximum();
            if (g_progressBar.GetValue() >= maximum) {
                break;
            }
            g_progressBar.Increment(1);
            g_progressBar.PutStatusText(status);
        }
    }
    state.counters["edges"] = static_cast<double>(g_edgeList.size());
}

// The host's own walk over a mesh, as the edge list builder makes it.
void BM_HostWalk(benchmark::State& state) {
    UncountedHeap uncounted;
    XSI::CRef object = FreshHostWith(CachedMesh({static_cast<int>(state.range(0)), kDense}, Split));
    XSI::PolygonMesh mesh = XSI::X3DObject(object).GetActivePrimitive().GetGeometry(0.0);
    for (auto _ : state) {
        XSI::CEdgeRefArray edges = mesh.GetEdges();
        double sum = 0.0;
        for (int i = 0, count = edges.GetCount(); i < count; ++i) {
            XSI::CVertexRefArray ends = XSI::Edge(edges[i]).GetVertices();
            sum += XSI::Vertex(ends[0]).GetPosition().GetX() +
                   XSI::Vertex(ends[1]).GetPosition().GetZ();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["edges"] = static_cast<double>(standin::EdgeCount(object));
}

void BM_BuildEdgeList(benchmark::State& state) {
    UncountedHeap uncounted;
    XSI::CRef object = FreshHostWith(CachedMesh({static_cast<int>(state.range(0)), kDense}, Split));
    for (auto _ : state) {
        BuildEdgeList(XSI::SIObject(object));
    }
    state.counters["edges"] = static_cast<double>(g_edgeList.size());
}

// The selection script of a run that found one index per edge.
void BM_SelectDuplicateEdges(benchmark::State& state) {
    UncountedHeap uncounted;
    XSI::CRef object = FreshHostWith(CachedMesh({static_cast<int>(state.range(0)), kDense}, Split));
    standin::LoadPlugin("");
    PrepareRun(object);
    g_duplicateIndices.clear();
    for (const EdgeRecord& record : g_edgeList) {
        g_duplicateIndices.push_back(record.index);
    }
    for (auto _ : state) {
        SelectDuplicateEdges();
        // The host keeps every script it received.
        state.PauseTiming();
        standin::ClearRecords();
        state.ResumeTiming();
    }
    state.counters["indices"] = static_cast<double>(g_duplicateIndices.size());
    standin::UnloadPlugin(kPluginName);
}

// The host's side of that selection alone: the same script, made once,
// run by the script engine.
void BM_SelectionScript(benchmark::State& state) {
    UncountedHeap uncounted;
    XSI::CRef object = FreshHostWith(CachedMesh({static_cast<int>(state.range(0)), kDense}, Split));
    XSI::CString script = L"SelectGeometryComponents \"split.edge[";
    for (int k = 0, count = standin::EdgeCount(object); k < count; ++k) {
        script += k > 0 ? L"," : L"";
        script += XSI::CString(XSI::CValue(k));
    }
    script += L"]\"";
    for (auto _ : state) {
        XSI::Application().ExecuteScriptCode(script, L"VBScript");
        state.PauseTiming();
        standin::ClearRecords();
        state.ResumeTiming();
    }
    state.counters["indices"] = static_cast<double>(standin::SelectedEdges().size());
}

// The plain pass that the selection is measured against: each index of
// the same list written in decimal, with a comma, into one wide text, and
// read back.
void BM_SelectionTextPass(benchmark::State& state) {
    UncountedHeap uncounted;
    std::vector<std::int32_t> indices(static_cast<std::size_t>(state.range(0)));
    for (std::size_t k = 0; k < indices.size(); ++k) {
        indices[k] = static_cast<std::int32_t>(k);
    }
    for (auto _ : state) {
        std::wstring text;
        for (std::int32_t index : indices) {
            char digits[12];
            char* end = std::to_chars(digits, digits + sizeof digits, index).ptr;
            text.append(digits, end);
            text += L',';
        }
        long long sum = 0;
        for (wchar_t c : text) {
            sum += c;
        }
        benchmark::DoNotOptimize(sum);
    }
}

// The whole command, as a user runs it on the selected mesh: build, scan,
// selection, report.
void BM_CommandRun(benchmark::State& state, MeshMaker make) {
    XSI::CRef object = FreshHostWith(
        CachedMesh({static_cast<int>(state.range(0)), static_cast<int>(state.range(1))}, make));
    standin::LoadPlugin("");
    for (auto _ : state) {
        state.PauseTiming();
        // The run leaves its edges selected; the user selects the object
        // again for the next.
        standin::SelectObjects({object});
        // Each run starts from empty lists, as the first run after a load.
        g_edgeList = std::vector<EdgeRecord>();
        g_duplicateIndices = std::vector<std::int32_t>();
        std::size_t before = HeldBytes();
        ResetPeakBytes();
        state.ResumeTiming();
        standin::RunCommand(kCommandName, XSI::CValueArray());
        // The records stay after the run; what else the run held at its
        // peak is what counts.
        SetCounters(state, PeakBytes() - before - g_edgeList.capacity() * sizeof(EdgeRecord));
    }
    standin::UnloadPlugin(kPluginName);
}

constexpr int k20k = 20000;
constexpr int k100k = 100000;
constexpr int k1M = 1000000;

void Sizes(benchmark::internal::Benchmark* bench, std::initializer_list<int> sizes,
           std::initializer_list<int> spacings) {
    for (int spacing : spacings) {
        for (int size : sizes) {
            bench->Args({size, spacing});
        }
    }
    bench->ArgNames({"edges", "spacing_t"})->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_HostWalk)->Arg(k1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildEdgeList)->Arg(k20k)->Arg(k100k)->Arg(k1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgressBarRounds)->Arg(k1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanCandidates)->Apply([](auto* b) {
    Sizes(b, {k20k, k100k, k1M}, {kDense, kSparse});
});
BENCHMARK_CAPTURE(BM_AllPairsWalk, split, Split)
    ->Apply([](auto* b) {
        Sizes(b, {k20k}, {kDense, kSparse});
    }) -> Iterations(1);
BENCHMARK_CAPTURE(BM_FastScan, split, Split)->Apply([](auto* b) {
    Sizes(b, {k20k, k100k, k1M}, {kDense, kSparse});
    b->Args({k1M, kCoarse});
});
BENCHMARK_CAPTURE(BM_FastScan, seam_stray, SeamWithStray)->Apply([](auto* b) {
    // Keyed by its own edge count among the meshes kept.
    b->Args({1050602, 0})->Args({1050602, 1})->ArgNames({"edges", "strays"});
    b->Unit(benchmark::kMillisecond);
});
// Spokes around one pole, sharing their vertex 0, and as many rim edges;
// the rim points 12.6 thresholds apart (no duplicates: radius 2e4 t at 20k
// edges, 1e5 t at 100k) or 0.63 apart (a few each: 1e3 t, 5e3 t).
BENCHMARK_CAPTURE(BM_AllPairsWalk, fan, Fan)
    ->Apply([](auto* b) {
        Sizes(b, {k20k}, {20000, 1000});
    }) -> Iterations(1);
BENCHMARK_CAPTURE(BM_FastScan, fan, Fan)->Apply([](auto* b) {
    b->Args({k20k, 20000})->Args({k20k, 1000})->Args({k100k, 100000})->Args({k100k, 5000});
    b->ArgNames({"edges", "radius_t"})->Unit(benchmark::kMillisecond);
});
// 1000 copies of one quad: every edge matches 999 others.
BENCHMARK_CAPTURE(BM_AllPairsWalk, coincident, Coincident)
    ->Apply([](auto* b) { Sizes(b, {4000}, {0}); }) -> Iterations(1);
BENCHMARK_CAPTURE(BM_FastScan, coincident, Coincident)->Apply([](auto* b) {
    Sizes(b, {4000}, {0});
});
BENCHMARK(BM_SelectDuplicateEdges)->Arg(k1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionScript)->Arg(k1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionTextPass)->Arg(k1M)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RecordsPass, split, Split)->Apply([](auto* b) { Sizes(b, {k1M}, {kDense}); });
BENCHMARK_CAPTURE(BM_RecordsPass, crowded, Crowded)
    ->Args({k100k, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdedScan)->Arg(k100k)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CommandRun, split, Split)->Apply([](auto* b) {
    Sizes(b, {k20k, k100k, k1M}, {kDense, kSparse});
});

BENCHMARK_MAIN();
