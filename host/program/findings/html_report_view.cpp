#include "html_report_view.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace tessarin_host {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// How far from the duplicates and the findings a vertex can be and still be
// drawn: beyond any real model, and far enough below single precision's
// 3.4e38 that the GPU's sums of such coordinates stay finite. A stray vertex
// farther out would otherwise squeeze the whole object into one pixel.
constexpr double kReach = 1e30;

using Position = std::array<double, 3>;

bool IsFinite(const Position& p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// A box around positions, empty until one is added.
struct Box {
    Position low{kInfinity, kInfinity, kInfinity};
    Position high{-kInfinity, -kInfinity, -kInfinity};

    bool Empty() const { return low[0] > high[0]; }
    void Add(const Position& p) {
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], p[axis]);
            high[axis] = std::max(high[axis], p[axis]);
        }
    }
    // Halved before the difference is taken, which could overflow.
    Position HalfSize() const {
        return {high[0] / 2 - low[0] / 2, high[1] / 2 - low[1] / 2, high[2] / 2 - low[2] / 2};
    }
    Position Centre() const {
        const Position half = HalfSize();
        return {low[0] + half[0], low[1] + half[1], low[2] + half[2]};
    }
};

// What each vertex of the mesh is to the view, one bit each.
enum VertexMark : unsigned char {
    // An end of a duplicate edge, or a vertex of a finding.
    kShown = 1,
    // Within reach of what is shown, with finite coordinates.
    kDrawable = 2,
    // An end of an edge.
    kOnAnEdge = 4,
    // Named by a line or a point of the view.
    kDrawn = 8,
};

// What each edge is to the view.
enum EdgeClass : unsigned char { kDuplicate, kUndrawable, kTouching, kRest };

// The duplicate edges in mesh order, and the marks of the shown vertices;
// returns the box around those that are finite.
Box MarkShown(const ViewMesh& mesh, const std::vector<HtmlReportPair>& pairs,
              const std::vector<HtmlReportFinding>& findings, std::vector<unsigned char>& marks,
              std::vector<std::int32_t>& duplicateEdges) {
    for (const HtmlReportPair& pair : pairs) {
        duplicateEdges.insert(duplicateEdges.end(), pair.edges.begin(), pair.edges.end());
    }
    std::sort(duplicateEdges.begin(), duplicateEdges.end());
    duplicateEdges.erase(std::unique(duplicateEdges.begin(), duplicateEdges.end()),
                         duplicateEdges.end());
    Box box;
    const auto show = [&](int vertex) {
        const auto v = static_cast<std::size_t>(vertex);
        marks[v] |= kShown;
        if (IsFinite(mesh.Position(v))) {
            box.Add(mesh.Position(v));
        }
    };
    for (std::int32_t edge : duplicateEdges) {
        for (int vertex : mesh.edges[static_cast<std::size_t>(edge)]) {
            show(vertex);
        }
    }
    for (const HtmlReportFinding& finding : findings) {
        for (const std::array<int, 2>& line : finding.lines) {
            show(line[0]);
            show(line[1]);
        }
        for (int vertex : finding.points) {
            show(vertex);
        }
    }
    return box;
}

// Marks the vertices within reach of `anchor`.
void MarkDrawable(const ViewMesh& mesh, const Position& anchor, std::vector<unsigned char>& marks) {
    for (std::size_t vertex = 0; vertex < mesh.VertexCount(); ++vertex) {
        const Position& p = mesh.Position(vertex);
        if (IsFinite(p) && std::fabs(p[0] - anchor[0]) < kReach &&
            std::fabs(p[1] - anchor[1]) < kReach && std::fabs(p[2] - anchor[2]) < kReach) {
            marks[vertex] |= kDrawable;
        }
    }
}

// Sorts the edges that are not duplicates into those that cannot be drawn,
// those that touch a shown vertex and the rest, counting each class in
// `view`, and marks the ends of every edge.
std::vector<unsigned char> ClassifyEdges(const ViewMesh& mesh, std::vector<unsigned char>& marks,
                                         ViewGeometry& view) {
    std::vector<unsigned char> classes(mesh.edges.size(), kRest);
    for (std::int32_t edge : view.duplicateEdges) {
        classes[static_cast<std::size_t>(edge)] = kDuplicate;
    }
    for (std::size_t edge = 0; edge < mesh.edges.size(); ++edge) {
        const auto v0 = static_cast<std::size_t>(mesh.edges[edge][0]);
        const auto v1 = static_cast<std::size_t>(mesh.edges[edge][1]);
        marks[v0] |= kOnAnEdge;
        marks[v1] |= kOnAnEdge;
        if (classes[edge] == kDuplicate) {
            continue;
        }
        ++view.otherEdges;
        if (!(marks[v0] & marks[v1] & kDrawable)) {
            classes[edge] = kUndrawable;
            ++view.undrawable;
        } else if ((marks[v0] | marks[v1]) & kShown) {
            classes[edge] = kTouching;
        }
    }
    return classes;
}

// Sets the view's offset and radius from the box around the drawable
// vertices that edges use: its centre is taken off every position, so that
// single precision keeps the detail of far-out objects.
void FrameView(const ViewMesh& mesh, const std::vector<unsigned char>& marks, ViewGeometry& view) {
    Box extent;
    for (std::size_t vertex = 0; vertex < mesh.VertexCount(); ++vertex) {
        if ((marks[vertex] & (kDrawable | kOnAnEdge)) == (kDrawable | kOnAnEdge)) {
            extent.Add(mesh.Position(vertex));
        }
    }
    if (!extent.Empty()) {
        view.offset = extent.Centre();
        const Position half = extent.HalfSize();
        const double radius = std::hypot(half[0], half[1], half[2]);
        // A single point has no size to show it at.
        view.radius = radius > 0 ? radius : 1.0;
    }
}

// Takes `wanted` of the `count` members of a class, evenly spread, member
// by member: member j when the running share floor(j * wanted / count)
// steps up at it. Kept as the remainder of j * wanted / count: two
// divisions a member took a fifth of a 1M-edge view's time.
class EvenSpread {
public:
    EvenSpread(std::size_t count, std::size_t wanted) : m_count(count), m_wanted(wanted) {}
    bool TakesNext() {
        m_remainder += m_wanted;
        if (m_remainder < m_count) {
            return false;
        }
        m_remainder -= m_count;
        return true;
    }

private:
    std::size_t m_count;
    std::size_t m_wanted;
    std::size_t m_remainder = 0;
};

// The members of each of the two classes that are taken, in mesh order.
// The host numbers its edges in an int.
struct TakenEdges {
    std::vector<std::uint32_t> touching;
    std::vector<std::uint32_t> rest;
};

// Of the other edges, `budget` at most: the touching ones first, then the
// rest, each an even spread over its class.
TakenEdges TakeOtherEdges(const std::vector<unsigned char>& classes, std::size_t budget) {
    const auto touching = static_cast<std::size_t>(
        std::count(classes.begin(), classes.end(), static_cast<unsigned char>(kTouching)));
    const auto rest = static_cast<std::size_t>(
        std::count(classes.begin(), classes.end(), static_cast<unsigned char>(kRest)));
    const std::size_t touchingWanted = std::min(touching, budget);
    const std::size_t restWanted = std::min(rest, budget - touchingWanted);
    TakenEdges taken;
    taken.touching.reserve(touchingWanted);
    taken.rest.reserve(restWanted);
    EvenSpread touchingSpread(touching, touchingWanted);
    EvenSpread restSpread(rest, restWanted);
    for (std::size_t edge = 0; edge < classes.size(); ++edge) {
        if (classes[edge] == kTouching && touchingSpread.TakesNext()) {
            taken.touching.push_back(static_cast<std::uint32_t>(edge));
        } else if (classes[edge] == kRest && restSpread.TakesNext()) {
            taken.rest.push_back(static_cast<std::uint32_t>(edge));
        }
    }
    return taken;
}

// The places 0 .. count - 1 in an order whose every prefix is an even spread
// over them: by the bit-reversed place (0, 1/2, 1/4, 3/4, ...). A counter
// kept bit-reversed, over the next power of two, gives that order without a
// sort, which took 2% of a 1M-edge run with --html.
template <class Visit> void InPrefixOrder(std::size_t count, const Visit& visit) {
    std::size_t size = 1;
    while (size < count) {
        size *= 2;
    }
    std::size_t place = 0;
    for (std::size_t step = 0; step < size; ++step) {
        if (place < count) {
            visit(place);
        }
        // Adds one at the top bit, carrying downwards.
        std::size_t bit = size / 2;
        while (bit > 0 && (place & bit)) {
            place ^= bit;
            bit /= 2;
        }
        place |= bit;
    }
}

// The place of each vertex marked kDrawn among the view's positions: how
// many drawn vertices come before it. Kept as one bit a vertex and the
// count before each 64 of them, 1.5 bits a vertex where a table of places
// took 32 (2.2 MB of a 1M-edge view).
class DrawnPlaces {
public:
    explicit DrawnPlaces(const std::vector<unsigned char>& marks)
        : m_drawn((marks.size() + 63) / 64, 0), m_before(m_drawn.size(), 0) {
        for (std::size_t vertex = 0; vertex < marks.size(); ++vertex) {
            if (marks[vertex] & kDrawn) {
                m_drawn[vertex / 64] |= std::uint64_t{1} << (vertex % 64);
            }
        }
        std::uint32_t count = 0;
        for (std::size_t word = 0; word < m_drawn.size(); ++word) {
            m_before[word] = count;
            count += static_cast<std::uint32_t>(std::popcount(m_drawn[word]));
        }
    }
    // Expects a drawn vertex.
    std::uint32_t Of(int vertex) const {
        const auto v = static_cast<std::size_t>(vertex);
        const std::uint64_t earlier = m_drawn[v / 64] & ((std::uint64_t{1} << (v % 64)) - 1);
        return m_before[v / 64] + static_cast<std::uint32_t>(std::popcount(earlier));
    }

private:
    std::vector<std::uint64_t> m_drawn;
    std::vector<std::uint32_t> m_before;
};

// Gives each vertex marked kDrawn its place among the view's positions
// (DrawnPlaces), relative to the offset, in single precision. In the order
// of the mesh, so that the positions are read in one sweep: in the order the
// lines name them, a 1M-edge view lost 40 ms to cache misses.
void PlaceDrawnVertices(const ViewMesh& mesh, const std::vector<unsigned char>& marks,
                        ViewGeometry& view) {
    const auto drawn = static_cast<std::size_t>(std::count_if(
        marks.begin(), marks.end(), [](unsigned char mark) { return (mark & kDrawn) != 0; }));
    view.positions.resize(3 * drawn);
    std::size_t next = 0;
    for (std::size_t vertex = 0; vertex < mesh.VertexCount(); ++vertex) {
        if (marks[vertex] & kDrawn) {
            for (std::size_t axis = 0; axis < 3; ++axis) {
                view.positions[3 * next + axis] =
                    static_cast<float>(mesh.Position(vertex)[axis] - view.offset[axis]);
            }
            ++next;
        }
    }
}

bool Drawable(const std::vector<unsigned char>& marks, int vertex) {
    return (marks[static_cast<std::size_t>(vertex)] & kDrawable) != 0;
}

// Marks kDrawn every vertex that a line or point of the view names: the
// ends of the duplicates and of the other edges taken, and the findings'
// vertices whose lines and points can be drawn.
void MarkDrawn(const ViewMesh& mesh, const std::vector<std::int32_t>& duplicateEdges,
               const TakenEdges& taken, const std::vector<HtmlReportFinding>& findings,
               std::vector<unsigned char>& marks) {
    const auto mark = [&](std::size_t edge) {
        marks[static_cast<std::size_t>(mesh.edges[edge][0])] |= kDrawn;
        marks[static_cast<std::size_t>(mesh.edges[edge][1])] |= kDrawn;
    };
    for (std::int32_t edge : duplicateEdges) {
        mark(static_cast<std::size_t>(edge));
    }
    for (const std::vector<std::uint32_t>* edges : {&taken.touching, &taken.rest}) {
        for (std::uint32_t edge : *edges) {
            mark(edge);
        }
    }
    for (const HtmlReportFinding& finding : findings) {
        for (const std::array<int, 2>& line : finding.lines) {
            if (Drawable(marks, line[0]) && Drawable(marks, line[1])) {
                marks[static_cast<std::size_t>(line[0])] |= kDrawn;
                marks[static_cast<std::size_t>(line[1])] |= kDrawn;
            }
        }
        for (int vertex : finding.points) {
            if (Drawable(marks, vertex)) {
                marks[static_cast<std::size_t>(vertex)] |= kDrawn;
            }
        }
    }
}

// The findings' lines and points whose every vertex can be drawn.
void AddFindings(const std::vector<HtmlReportFinding>& findings,
                 const std::vector<unsigned char>& marks, const DrawnPlaces& places,
                 ViewGeometry& view) {
    for (const HtmlReportFinding& finding : findings) {
        ViewFinding& drawn = view.findings.emplace_back();
        drawn.name = finding.name;
        drawn.items = finding.items;
        for (const std::array<int, 2>& line : finding.lines) {
            if (Drawable(marks, line[0]) && Drawable(marks, line[1])) {
                drawn.lines.push_back(places.Of(line[0]));
                drawn.lines.push_back(places.Of(line[1]));
            }
        }
        for (int vertex : finding.points) {
            if (Drawable(marks, vertex)) {
                drawn.points.push_back(places.Of(vertex));
            }
        }
    }
}

// The other edges taken, after the lines there are: the touching ones, then
// the rest, each in prefix order. Their lines are made in mesh order, which
// reads the mesh in one sweep, and then put in that order.
void AddOtherLines(const ViewMesh& mesh, const TakenEdges& taken, const DrawnPlaces& places,
                   ViewGeometry& view) {
    std::vector<std::uint32_t> lines;
    for (const std::vector<std::uint32_t>* edges : {&taken.touching, &taken.rest}) {
        lines.clear();
        lines.reserve(2 * edges->size());
        for (std::uint32_t edge : *edges) {
            lines.push_back(places.Of(mesh.edges[edge][0]));
            lines.push_back(places.Of(mesh.edges[edge][1]));
        }
        InPrefixOrder(edges->size(), [&](std::size_t place) {
            view.lines.push_back(lines[2 * place]);
            view.lines.push_back(lines[2 * place + 1]);
        });
    }
}

} // namespace

void CheckViewReferences(const ViewMesh& mesh, const std::vector<HtmlReportPair>& pairs,
                         const std::vector<HtmlReportFinding>& findings,
                         const std::string& object) {
    const std::size_t vertexCount = mesh.VertexCount();
    const std::size_t edgeCount = mesh.edges.size();
    const auto fail = [&](const std::string& what) {
        throw std::invalid_argument("HTML report: object " + object + ": " + what);
    };
    // Who names the vertex is put in words only when it fails.
    const auto checkVertex = [&](int vertex, const auto& whose) {
        if (vertex < 0 || static_cast<std::size_t>(vertex) >= vertexCount) {
            fail(whose() + " names vertex " + std::to_string(vertex) + " of " +
                 std::to_string(vertexCount));
        }
    };
    for (std::size_t edge = 0; edge < edgeCount; ++edge) {
        for (int vertex : mesh.edges[edge]) {
            checkVertex(vertex, [&] { return "edge " + std::to_string(edge); });
        }
    }
    for (const HtmlReportPair& pair : pairs) {
        for (int edge : pair.edges) {
            if (edge < 0 || static_cast<std::size_t>(edge) >= edgeCount) {
                fail("a pair names edge " + std::to_string(edge) + " of " +
                     std::to_string(edgeCount));
            }
        }
    }
    for (const HtmlReportFinding& finding : findings) {
        const auto line = [&] { return "a line of " + finding.name; };
        for (const std::array<int, 2>& ends : finding.lines) {
            checkVertex(ends[0], line);
            checkVertex(ends[1], line);
        }
        for (int vertex : finding.points) {
            checkVertex(vertex, [&] { return "a point of " + finding.name; });
        }
    }
}

ViewGeometry ChooseViewGeometry(const ViewMesh& mesh, const std::vector<HtmlReportPair>& pairs,
                                const std::vector<HtmlReportFinding>& findings,
                                const std::string& object, std::size_t otherEdgeBudget) {
    CheckViewReferences(mesh, pairs, findings, object);
    ViewGeometry view;
    std::vector<unsigned char> marks(mesh.VertexCount(), 0);
    const Box shown = MarkShown(mesh, pairs, findings, marks, view.duplicateEdges);
    MarkDrawable(mesh, shown.Empty() ? Position{} : shown.Centre(), marks);
    const std::vector<unsigned char> classes = ClassifyEdges(mesh, marks, view);
    FrameView(mesh, marks, view);

    const TakenEdges taken = TakeOtherEdges(classes, otherEdgeBudget);
    MarkDrawn(mesh, view.duplicateEdges, taken, findings, marks);
    PlaceDrawnVertices(mesh, marks, view);
    const DrawnPlaces places(marks);
    // Every line there is, at once: grown line by line, the lines of a
    // 1M-edge view took 3.2 MB to keep 2.4 MB.
    view.lines.reserve(2 *
                       (view.duplicateEdges.size() + taken.touching.size() + taken.rest.size()));
    for (std::int32_t edge : view.duplicateEdges) {
        for (int vertex : mesh.edges[static_cast<std::size_t>(edge)]) {
            view.lines.push_back(places.Of(vertex));
        }
    }
    AddFindings(findings, marks, places, view);
    AddOtherLines(mesh, taken, places, view);
    view.otherEdgesDrawn = taken.touching.size() + taken.rest.size();
    return view;
}

} // namespace tessarin_host
