// The HTML report's share of a run with --html on a 1M-edge object: choosing
// what its view draws, and writing the page. The object is a grid of
// 707 x 707 unit quads (1,000,998 edges) whose view lists 1,000 pairs and
// draws 1,000 groups of unwelded vertices, as a run's page holds at most
// --max-locations (1,000) of each. The view reads the positions through the
// object's vertex list, as a run's view reads the file's.
#include <benchmark/benchmark.h>

#include <numeric>
#include <ostream>
#include <streambuf>

#include "html_report.h"
#include "html_report_view.h"

namespace {

using namespace tessarin_host;

constexpr int kQuads = 707;
constexpr int kListed = 1000;

struct PageObject {
    HtmlReportMesh mesh;
    // Every vertex of the mesh, as the vertex list of an object that uses
    // every vertex of its file.
    std::vector<int> vertices;
    std::vector<HtmlReportPair> pairs;
    std::vector<HtmlReportFinding> findings;

    ViewMesh View() const { return ViewMesh(mesh.positions, vertices, mesh.edges); }
};

const PageObject& GridObject() {
    static const PageObject object = [] {
        PageObject made;
        const int side = kQuads + 1;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                made.mesh.positions.push_back({double(x), double(y), 0.0});
            }
        }
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const int v = y * side + x;
                if (x + 1 < side) {
                    made.mesh.edges.push_back({v, v + 1});
                }
                if (y + 1 < side) {
                    made.mesh.edges.push_back({v, v + side});
                }
            }
        }
        made.vertices.resize(made.mesh.positions.size());
        std::iota(made.vertices.begin(), made.vertices.end(), 0);
        // Pairs of neighbouring edges spread over the grid, and a group of
        // two vertices at each pair's first edge.
        const int edges = static_cast<int>(made.mesh.edges.size());
        HtmlReportFinding& groups = made.findings.emplace_back();
        groups.name = "unwelded-vertices";
        groups.items = kListed;
        for (int k = 0; k < kListed; ++k) {
            HtmlReportPair pair;
            const int edge = static_cast<int>(static_cast<long long>(k) * (edges - 1) / kListed);
            pair.edges = {edge, edge + 1};
            made.pairs.push_back(pair);
            const auto& ends = made.mesh.edges[static_cast<std::size_t>(edge)];
            groups.points.insert(groups.points.end(), ends.begin(), ends.end());
        }
        return made;
    }();
    return object;
}

// An output that counts what it is given and keeps none of it.
class CountingBuffer : public std::streambuf {
public:
    std::size_t bytes = 0;

protected:
    std::streamsize xsputn(const char*, std::streamsize count) override {
        bytes += static_cast<std::size_t>(count);
        return count;
    }
    int_type overflow(int_type c) override {
        ++bytes;
        return c;
    }
};

void BM_ChooseViewGeometry(benchmark::State& state) {
    const PageObject& object = GridObject();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ChooseViewGeometry(object.View(), object.pairs, object.findings, "grid"));
    }
    state.counters["edges"] = static_cast<double>(object.mesh.edges.size());
}

void BM_WriteHtmlReport(benchmark::State& state) {
    const PageObject& object = GridObject();
    HtmlReport report;
    report.threshold = "0.001";
    HtmlReportObject shown;
    shown.name = shown.fullName = "grid";
    shown.edgeCount = static_cast<int>(object.mesh.edges.size());
    shown.pairCount = kListed;
    shown.findings = {{"unwelded-vertices", kListed}};
    shown.pairs = object.pairs;
    shown.view = ChooseViewGeometry(object.View(), object.pairs, object.findings, "grid");
    report.files.push_back({"grid.obj", "", {shown}});
    std::size_t bytes = 0;
    for (auto _ : state) {
        CountingBuffer buffer;
        std::ostream out(&buffer);
        WriteHtmlReport(report, out);
        bytes = buffer.bytes;
    }
    state.counters["page_MB"] = static_cast<double>(bytes) / 1e6;
}

} // namespace

BENCHMARK(BM_ChooseViewGeometry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteHtmlReport)->Unit(benchmark::kMillisecond);
