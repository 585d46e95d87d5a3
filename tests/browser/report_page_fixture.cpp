// Writes HTML report pages for the browser test and for measuring large
// pages, from mesh files and from a generated mesh:
//
//   report_page_fixture PAGE [--threshold T] [--split-grid EDGES] FILE...
//
// Each file is read and put in the host's scene as the program does; the
// pairs of each object come from comparing every edge with every other
// edge by the match rule, so they do not depend on the plug-in's scan.
// --split-grid adds a generated sheet of about EDGES edges, cut into tiles
// whose borders are not welded; its pairs are the tile borders, known from
// how it is made.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "html_report.h"
#include "html_report_view.h"
#include "mesh_file.h"
#include "scene_building.h"
#include "standin.h"
#include "text_encoding.h"
#include "xsi_geometry.h"
#include "xsi_siobject.h"

namespace {

using namespace tessarin_host;

// The host's numbering: edges in order of first appearance, polygon by
// polygon, corner k to corner k + 1 and the last back to the first; vertex 0
// is the end with the lower index; a corner pair on one vertex makes none.
std::vector<std::array<int, 2>> NumberEdges(const standin::MeshData& mesh) {
    std::vector<std::array<int, 2>> edges;
    std::map<std::pair<int, int>, int> known;
    std::size_t corner = 0;
    for (int size : mesh.polygonSizes) {
        for (int k = 0; k < size; ++k) {
            const int a = mesh.polygonVertices[corner + static_cast<std::size_t>(k)];
            const int b = mesh.polygonVertices[corner + static_cast<std::size_t>((k + 1) % size)];
            if (a == b) {
                continue;
            }
            const std::pair<int, int> key{std::min(a, b), std::max(a, b)};
            if (known.emplace(key, static_cast<int>(edges.size())).second) {
                edges.push_back({key.first, key.second});
            }
        }
        corner += static_cast<std::size_t>(size);
    }
    return edges;
}

// Fails the fixture when its numbering is not the host's: the host's edges
// must have the same ends, in the same order.
void CheckAgainstHost(const XSI::CRef& object, const HtmlReportMesh& mesh) {
    XSI::PolygonMesh hostMesh = XSI::X3DObject(object).GetActivePrimitive().GetGeometry(DBL_MAX);
    XSI::CEdgeRefArray edges = hostMesh.GetEdges();
    bool same = static_cast<std::size_t>(edges.GetCount()) == mesh.edges.size();
    for (int edge = 0; same && edge < edges.GetCount(); ++edge) {
        XSI::CVertexRefArray ends = XSI::Edge(edges[edge]).GetVertices();
        for (int end = 0; end < 2; ++end) {
            const XSI::MATH::CVector3 p = XSI::Vertex(ends[end]).GetPosition();
            const std::array<double, 3>& q = mesh.positions[static_cast<std::size_t>(
                mesh.edges[static_cast<std::size_t>(edge)][end])];
            same = same && p.GetX() == q[0] && p.GetY() == q[1] && p.GetZ() == q[2];
        }
    }
    if (!same) {
        throw std::runtime_error("the fixture numbers edges unlike the host");
    }
}

// Every pair of edges whose six coordinates, vertex 0 against vertex 0 and
// vertex 1 against vertex 1, each differ by strictly less than the
// threshold; in the order of the first edge, then of the second.
std::vector<HtmlReportPair> AllPairs(const HtmlReportMesh& mesh, double threshold,
                                     const std::vector<long long>& fileVertex) {
    std::vector<HtmlReportPair> pairs;
    for (std::size_t i = 0; i < mesh.edges.size(); ++i) {
        for (std::size_t j = i + 1; j < mesh.edges.size(); ++j) {
            double largest = 0.0;
            bool match = true;
            for (int end = 0; end < 2 && match; ++end) {
                const auto& a = mesh.positions[static_cast<std::size_t>(mesh.edges[i][end])];
                const auto& b = mesh.positions[static_cast<std::size_t>(mesh.edges[j][end])];
                for (int axis = 0; axis < 3 && match; ++axis) {
                    const double difference = std::fabs(a[axis] - b[axis]);
                    match = difference < threshold;
                    largest = std::max(largest, difference);
                }
            }
            if (!match) {
                continue;
            }
            HtmlReportPair pair;
            pair.edges = {static_cast<int>(i), static_cast<int>(j)};
            for (int side = 0; side < 2; ++side) {
                const std::array<int, 2>& edge = mesh.edges[side == 0 ? i : j];
                pair.fileVertices[side] = {fileVertex[static_cast<std::size_t>(edge[0])],
                                           fileVertex[static_cast<std::size_t>(edge[1])]};
            }
            pair.largestDifference = largest;
            pairs.push_back(pair);
        }
    }
    return pairs;
}

// The file's number of each vertex of an object: the object keeps the
// vertices its polygons use, in ascending order of their place in the file.
std::vector<long long> FileVertexNumbers(const MeshFile& file, const FileObject& object,
                                         long long firstNumber) {
    std::size_t corner = 0;
    for (std::size_t polygon = 0; polygon < object.firstPolygon; ++polygon) {
        corner += static_cast<std::size_t>(file.polygonSizes[polygon]);
    }
    std::vector<long long> used;
    for (std::size_t polygon = 0; polygon < object.polygonCount; ++polygon) {
        const int size = file.polygonSizes[object.firstPolygon + polygon];
        for (int k = 0; k < size; ++k) {
            used.push_back(file.polygonVertices[corner++] + firstNumber);
        }
    }
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    return used;
}

HtmlReportFile CheckFile(const std::string& path, double threshold) {
    HtmlReportFile report;
    report.path = path;
    try {
        const MeshFile file = ReadMeshFile(path);
        const std::filesystem::path name(path);
        std::string extension = name.extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const long long firstNumber = extension == ".obj" ? 1 : 0;
        const std::vector<BuiltObject> built = BuildScene(file, name.stem().string());
        if (built.size() != file.objects.size()) {
            throw std::runtime_error("the scene does not hold one object per object of the file");
        }
        for (std::size_t k = 0; k < built.size(); ++k) {
            const XSI::SIObject host(built[k].object);
            const standin::MeshData data = ObjectMesh(file, file.objects[k]);
            HtmlReportObject object;
            object.name = WideToUtf8(host.GetName().GetWideString());
            object.fullName = WideToUtf8(host.GetFullName().GetWideString());
            HtmlReportMesh mesh;
            for (const XSI::MATH::CVector3& p : data.positions) {
                mesh.positions.push_back({p.GetX(), p.GetY(), p.GetZ()});
            }
            mesh.edges = NumberEdges(data);
            CheckAgainstHost(built[k].object, mesh);
            object.edgeCount = static_cast<int>(mesh.edges.size());
            object.pairs =
                AllPairs(mesh, threshold, FileVertexNumbers(file, file.objects[k], firstNumber));
            object.pairCount = static_cast<long long>(object.pairs.size());
            if (!object.pairs.empty()) {
                object.view = ChooseViewGeometry(mesh, object.pairs, {}, object.fullName);
            }
            report.objects.push_back(std::move(object));
        }
    } catch (const MeshFileError& error) {
        report.error =
            (error.Line() > 0 ? "line " + std::to_string(error.Line()) + ": " : "") + error.what();
    }
    standin::ClearScene();
    return report;
}

// A wavy sheet of square tiles of 32 x 32 quads; each tile has vertices of
// its own, so the edges along a border between two tiles exist twice, in the
// same direction. Vertices are numbered row by row within each tile.
HtmlReportFile SplitGrid(long long wantedEdges) {
    constexpr int kQuads = 32;
    constexpr int kSide = kQuads + 1;
    constexpr long long kEdgesPerTile = 2LL * kQuads * kSide;
    const int tilesAcross = std::max(
        1,
        static_cast<int>(std::lround(std::sqrt(static_cast<double>(wantedEdges) / kEdgesPerTile))));
    const int tilesDown = tilesAcross;

    HtmlReportObject object;
    object.name = "split_grid";
    object.fullName = "split_grid";
    HtmlReportMesh mesh;
    // First edge of each tile's horizontal and vertical runs, to find border
    // edges by their place.
    std::vector<int> firstEdge;
    for (int ty = 0; ty < tilesDown; ++ty) {
        for (int tx = 0; tx < tilesAcross; ++tx) {
            const int base = static_cast<int>(mesh.positions.size());
            for (int j = 0; j < kSide; ++j) {
                for (int i = 0; i < kSide; ++i) {
                    const double x = tx * kQuads + i;
                    const double y = ty * kQuads + j;
                    mesh.positions.push_back({x, y, 4.0 * std::sin(x * 0.06) * std::cos(y * 0.05)});
                }
            }
            firstEdge.push_back(static_cast<int>(mesh.edges.size()));
            // Horizontal edges row by row, then vertical edges column by column.
            for (int j = 0; j < kSide; ++j) {
                for (int i = 0; i < kQuads; ++i) {
                    mesh.edges.push_back({base + j * kSide + i, base + j * kSide + i + 1});
                }
            }
            for (int i = 0; i < kSide; ++i) {
                for (int j = 0; j < kQuads; ++j) {
                    mesh.edges.push_back({base + j * kSide + i, base + (j + 1) * kSide + i});
                }
            }
        }
    }
    const auto horizontal = [&](int tile, int row, int i) {
        return firstEdge[tile] + row * kQuads + i;
    };
    const auto vertical = [&](int tile, int column, int j) {
        return firstEdge[tile] + kSide * kQuads + column * kQuads + j;
    };
    const auto addPair = [&](int a, int b) {
        HtmlReportPair pair;
        pair.edges = {std::min(a, b), std::max(a, b)};
        for (int side = 0; side < 2; ++side) {
            const std::array<int, 2>& edge = mesh.edges[static_cast<std::size_t>(pair.edges[side])];
            pair.fileVertices[side] = {edge[0] + 1LL, edge[1] + 1LL};
        }
        object.pairs.push_back(pair);
    };
    for (int ty = 0; ty < tilesDown; ++ty) {
        for (int tx = 0; tx < tilesAcross; ++tx) {
            const int tile = ty * tilesAcross + tx;
            for (int k = 0; k < kQuads; ++k) {
                if (tx + 1 < tilesAcross) {
                    addPair(vertical(tile, kQuads, k), vertical(tile + 1, 0, k));
                }
                if (ty + 1 < tilesDown) {
                    addPair(horizontal(tile, kQuads, k), horizontal(tile + tilesAcross, 0, k));
                }
            }
        }
    }
    std::sort(object.pairs.begin(), object.pairs.end(),
              [](const HtmlReportPair& a, const HtmlReportPair& b) { return a.edges < b.edges; });
    object.edgeCount = static_cast<int>(mesh.edges.size());
    object.pairCount = static_cast<long long>(object.pairs.size());
    object.view = ChooseViewGeometry(mesh, object.pairs, {}, object.fullName);

    HtmlReportFile file;
    file.path = "split grid of " + std::to_string(mesh.edges.size()) + " edges (generated)";
    file.objects.push_back(std::move(object));
    return file;
}

int Usage() {
    std::fputs("usage: report_page_fixture PAGE [--threshold T] [--split-grid EDGES] FILE...\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage();
    }
    const std::string page = argv[1];
    HtmlReport report;
    report.threshold = "0.001";
    // In the order given: a file, or the edges of a generated grid.
    std::vector<std::pair<std::string, long long>> inputs;
    for (int k = 2; k < argc; ++k) {
        const std::string argument = argv[k];
        if (argument == "--threshold" || argument == "--split-grid") {
            if (k + 1 == argc) {
                return Usage();
            }
            if (argument == "--threshold") {
                report.threshold = argv[++k];
            } else {
                inputs.emplace_back("", std::atoll(argv[++k]));
            }
        } else {
            inputs.emplace_back(argument, 0);
        }
    }
    try {
        const double threshold = std::stod(report.threshold);
        for (const auto& [file, gridEdges] : inputs) {
            report.files.push_back(file.empty() ? SplitGrid(gridEdges)
                                                : CheckFile(file, threshold));
        }
        std::ofstream out(page, std::ios::binary);
        WriteHtmlReport(report, out);
        out.close();
        if (!out) {
            throw std::runtime_error("cannot write " + page);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "report_page_fixture: %s\n", error.what());
        return 1;
    }
    return 0;
}
