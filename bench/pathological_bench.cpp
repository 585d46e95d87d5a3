// Whole command runs on meshes meant to hurt: a fan of 1M edges around one
// vertex, a 10M-edge split mesh, coordinates of 1e300 and 1e-300, every
// coordinate NaN, thresholds of 1e308 and 1e-320; and how soon a cancel
// pressed during a run on 1M edges ends its scan. Each runs once: the
// figures are time, peak heap beyond what was held before the run, matches
// and whether the run ended with an error (the match limit).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "peak_memory.h"
#include "plugin_names.h"
#include "run_state.h"
#include "seam_mesh.h"
#include "standin.h"
#include "test_meshes.h"
#include "xsi_value.h"

namespace {

using Clock = std::chrono::steady_clock;
using testing_meshes::QuadsForEdges;
using testing_meshes::SeamMesh;
using testing_meshes::SeamMeshShape;

standin::MeshData Split(int edges) {
    SeamMeshShape shape;
    shape.quads = QuadsForEdges(edges, shape.tile);
    shape.spacing = 0.01;
    shape.jitter = 0.0009;
    return SeamMesh(shape);
}

standin::MeshData Scaled(standin::MeshData mesh, double factor) {
    for (XSI::MATH::CVector3& p : mesh.positions) {
        p = XSI::MATH::CVector3(p.GetX() * factor, p.GetY() * factor, p.GetZ() * factor);
    }
    return mesh;
}

standin::MeshData AllNaN(standin::MeshData mesh) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::fill(mesh.positions.begin(), mesh.positions.end(), XSI::MATH::CVector3(nan, nan, nan));
    return mesh;
}

// Runs the command once on the mesh with the threshold given as text.
void RunOnce(benchmark::State& state, standin::MeshData (*make)(), const wchar_t* threshold) {
    standin::Reset();
    standin::SelectObjects({standin::AddPolygonMesh(L"m", make())});
    standin::LoadPlugin("");
    XSI::CValueArray arguments;
    arguments.Add(XSI::CValue(threshold));
    for (auto _ : state) {
        std::size_t before = HeldBytes();
        ResetPeakBytes();
        standin::RunCommand(kCommandName, arguments);
        state.counters["peak_MB"] = static_cast<double>(PeakBytes() - before) / 1e6;
    }
    state.counters["edges"] = static_cast<double>(g_edgeCount);
    state.counters["matches"] = static_cast<double>(g_matchCount);
    state.counters["stopped"] = standin::Log().back().severity == XSI::siErrorMsg;
    standin::Reset();
}

standin::MeshData Fan1M() {
    return testing_meshes::Fan(500000, 500.0);
}
standin::MeshData Split10M() {
    return Split(10000000);
}
standin::MeshData Split1M() {
    return Split(1000000);
}
standin::MeshData Huge() {
    return Scaled(Split(1000000), 1e300);
}
standin::MeshData Tiny() {
    return Scaled(Split(1000000), 1e-300);
}
standin::MeshData NaNs() {
    return AllNaN(Split(1000000));
}

// Presses cancel from another thread `delay` after the command starts, and
// measures from the press to the report's message box.
class ReportTime : public standin::HostObserver {
public:
    void MessageBoxShown(const standin::MessageBoxRecord&) override { shown = Clock::now(); }
    Clock::time_point shown;
};

void BM_CancelLatency(benchmark::State& state) {
    standin::Reset();
    standin::SelectObjects({standin::AddPolygonMesh(L"m", Split1M())});
    standin::LoadPlugin("");
    XSI::CValueArray arguments;
    // A wide threshold: every edge has neighbours to compare with, so the
    // scan runs long enough to be cancelled midway.
    arguments.Add(XSI::CValue(L"0.015"));
    ReportTime report;
    standin::SetObserver(&report);
    const auto delay = std::chrono::milliseconds(state.range(0));
    for (auto _ : state) {
        Clock::time_point pressed;
        std::thread presser([&] {
            std::this_thread::sleep_for(delay);
            pressed = Clock::now();
            standin::PressCancel();
        });
        Clock::time_point start = Clock::now();
        standin::RunCommand(kCommandName, arguments);
        presser.join();
        state.counters["run_ms"] =
            std::chrono::duration<double, std::milli>(report.shown - start).count();
        state.counters["press_to_report_ms"] =
            std::chrono::duration<double, std::milli>(report.shown - pressed).count();
        state.counters["outer_records"] = standin::ProgressBar().value;
    }
    standin::SetObserver(nullptr);
    standin::Reset();
}

} // namespace

BENCHMARK_CAPTURE(RunOnce, fan_1M_edges, Fan1M, L"0.001")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunOnce, split_10M_edges, Split10M, L"0.001")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunOnce, coordinates_1e300, Huge, L"0.001")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunOnce, coordinates_1e_300, Tiny, L"0.001")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunOnce, all_NaN, NaNs, L"0.001")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunOnce, threshold_1e308, Split1M, L"1e308")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunOnce, threshold_1e_320, Split1M, L"1e-320")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CancelLatency)
    ->Arg(20)
    ->Arg(60)
    ->Arg(120)
    ->Arg(160)
    ->Arg(200)
    ->Arg(250)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
