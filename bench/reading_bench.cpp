// Reading mesh files: OBJ and OFF texts of the 1M-edge seam mesh, on one
// thread and on all, each beside a plain streaming pass over the same file
// in the same run (read in 1 MB pieces, every byte summed), so that the
// ratio holds on a busy machine. Counters: MB/s (bytes_per_second), edges,
// and the heap held at the peak of reading, per edge, the mesh read
// included; and the same for a file of comments that holds one triangle.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "mesh_file.h"
#include "peak_memory.h"
#include "seam_mesh.h"
#include "standin.h"

namespace {

using tessarin_host::MeshFormat;
using testing_meshes::QuadsForEdges;
using testing_meshes::SeamMesh;
using testing_meshes::SeamMeshShape;

// The edge count is a double because Reading divides the peak heap by it, and the byte count is
// what both kinds of benchmark report as processed per iteration.
struct BenchFile {
    std::filesystem::path path;
    std::size_t bytes;
    double edges;
};

// A number as exporters write them: six decimals.
void AppendNumber(std::string& text, double value) {
    char number[32];
    // The leading space parts the numbers, so 0.01 becomes " 0.010000"; a jitter of 0.0009 still
    // shows in six decimals.
    std::snprintf(number, sizeof number, " %.6f", value);
    text += number;
}

// Faces count vertices from 1 in OBJ and from 0 in OFF, where the corner count leads the line: a
// triangle on vertices 0, 1, 2 is written "f 1 2 3" or "3 0 1 2".
std::string MeshText(const standin::MeshData& mesh, MeshFormat format) {
    std::string text = format == MeshFormat::Obj
                           ? "# seam mesh\no seam\n"
                           : "OFF\n" + std::to_string(mesh.positions.size()) + " " +
                                 std::to_string(mesh.polygonSizes.size()) + " 0\n";
    for (const XSI::MATH::CVector3& p : mesh.positions) {
        text += format == MeshFormat::Obj ? "v" : "";
        AppendNumber(text, p.GetX());
        AppendNumber(text, p.GetY());
        AppendNumber(text, p.GetZ());
        text += '\n';
    }
    // Runs on across faces, since polygonVertices is one flat list cut up by the sizes: after a
    // first quad, the second reads corners 4 to 7.
    std::size_t corner = 0;
    for (int size : mesh.polygonSizes) {
        text += format == MeshFormat::Obj ? "f" : std::to_string(size);
        for (int k = 0; k < size; ++k, ++corner) {
            const int vertex = mesh.polygonVertices[corner];
            text += ' ' + std::to_string(format == MeshFormat::Obj ? vertex + 1 : vertex);
        }
        text += '\n';
    }
    return text;
}

// The stream is a temporary, so it is closed and flushed before the path is returned. Binary mode
// keeps the file's length equal to text.size(), which the callers record as its bytes.
std::filesystem::path Written(const std::string& name, const std::string& text) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path, std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    return path;
}

// The 1M-edge seam mesh of the scan benchmarks, written once per format.
const BenchFile& SeamFile(MeshFormat format) {
    // Returned references stay valid when the other format is added later, as a std::map doesn't
    // move its elements.
    static std::map<MeshFormat, BenchFile> files;
    auto found = files.find(format);
    if (found == files.end()) {
        SeamMeshShape shape;
        shape.quads = QuadsForEdges(1'000'000, shape.tile);
        shape.spacing = 0.01;
        shape.jitter = 0.0009;
        standin::MeshData mesh = SeamMesh(shape);
        const std::string text = MeshText(mesh, format);
        standin::Reset();
        const double edges = standin::EdgeCount(standin::AddPolygonMesh(L"seam", mesh));
        standin::Reset();
        const char* name =
            format == MeshFormat::Obj ? "tessarin_bench_seam.obj" : "tessarin_bench_seam.off";
        found = files.emplace(format, BenchFile{Written(name, text), text.size(), edges}).first;
    }
    return found->second;
}

// 64 MB of comments, then one triangle.
const BenchFile& CommentFile() {
    static const BenchFile file = [] {
        std::string text;
        const std::string comment = "# exported by hand, nothing to see on this line at all\n";
        // Whole lines of 55 bytes are added, so the text passes 67,108,864 bytes by less than one
        // line: 1,220,162 lines make 67,108,910.
        while (text.size() < (std::size_t{64} << 20)) {
            text += comment;
        }
        text += "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
        return BenchFile{Written("tessarin_bench_comments.obj", text), text.size(), 3};
    }();
    return file;
}

void StreamingPass(benchmark::State& state, const BenchFile& file) {
    // Allocated once outside the loop, so that only opening, reading, summing and closing are
    // timed.
    std::vector<unsigned char> buffer(std::size_t{1} << 20);
    for (auto _ : state) {
        std::FILE* stream = std::fopen(file.path.c_str(), "rb");
        unsigned long long sum = 0;
        for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), stream)) > 0;) {
            // Sums just the bytes got, as the last piece is usually shorter and leaves old bytes
            // behind it in the buffer.
            sum = std::accumulate(buffer.begin(), buffer.begin() + static_cast<long>(got), sum);
        }
        std::fclose(stream);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes));
}

// The heap count stays on here, so the times include its cost. The mesh is freed at the end of
// each iteration, which keeps it out of the next one's starting figure.
void Reading(benchmark::State& state, const BenchFile& file, unsigned threads) {
    tessarin_host::ReadingOptions options;
    options.threads = threads;
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t before = HeldBytes();
        ResetPeakBytes();
        tessarin_host::MeshFile mesh = tessarin_host::ReadMeshFile(file.path, options);
        // Keeps the largest peak of all iterations, taken while the mesh is still alive. Only
        // memory from operator new is seen.
        peak = std::max(peak, PeakBytes() - before);
        benchmark::DoNotOptimize(mesh.polygonSizes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes));
    state.counters["edges"] = file.edges;
    // For the comment file this divides by 3 edges, so a peak of 3 MB would show as 1,000,000;
    // peak_MB is the useful figure there.
    state.counters["peak_B_per_edge"] = static_cast<double>(peak) / file.edges;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
}

// Argument: the threads, 0 for one per processor.
void BM_ReadObj(benchmark::State& state) {
    // The file is made, if it isn't yet, before Reading enters its timed loop.
    Reading(state, SeamFile(MeshFormat::Obj), static_cast<unsigned>(state.range(0)));
}
void BM_ReadOff(benchmark::State& state) {
    Reading(state, SeamFile(MeshFormat::Off), static_cast<unsigned>(state.range(0)));
}
void BM_ReadComments(benchmark::State& state) {
    Reading(state, CommentFile(), static_cast<unsigned>(state.range(0)));
}
void BM_StreamingPass_Obj(benchmark::State& state) {
    StreamingPass(state, SeamFile(MeshFormat::Obj));
}
void BM_StreamingPass_Off(benchmark::State& state) {
    StreamingPass(state, SeamFile(MeshFormat::Off));
}
void BM_StreamingPass_Comments(benchmark::State& state) {
    StreamingPass(state, CommentFile());
}

} // namespace

// Wall time, as for the readers below, so that the two rates can be compared.
BENCHMARK(BM_StreamingPass_Obj)->Unit(benchmark::kMillisecond)->UseRealTime();
// By default the library goes by the main thread's CPU time, which would miss the work of other
// reading threads and overstate the rate.
BENCHMARK(BM_ReadObj)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_StreamingPass_Off)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadOff)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_StreamingPass_Comments)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadComments)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
