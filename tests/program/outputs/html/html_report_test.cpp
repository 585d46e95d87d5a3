// The HTML report: which edges an object's view draws, and the page that
// holds the run, read back the way the page's script reads it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "html_report.h"
#include "html_report_view.h"

namespace {

using namespace tessarin_host;

// An object of the page with the mesh that its view is chosen from, and the
// geometry of its own findings.
struct MeshedObject : HtmlReportObject {
    // Stays out of the page's object: Paged copies just the HtmlReportObject part, so the page
    // sees the mesh through the view chosen from it.
    HtmlReportMesh mesh;
    // The vertices that findings touch, as lines and points. The base's own findings hold just a
    // name and a count, so a test has to fill both.
    std::vector<HtmlReportFinding> drawnFindings;
};

// Lets a test pass one object where the program's function takes the mesh, pairs, findings and
// name apart. The budget limits the edges drawn besides the duplicates.
ViewGeometry ChooseViewGeometry(const MeshedObject& object, std::size_t budget = kOtherEdgeBudget) {
    return tessarin_host::ChooseViewGeometry(object.mesh, object.pairs, object.drawnFindings,
                                             object.fullName, budget);
}

// The object as the page gets it: its view chosen as its check chooses it.
HtmlReportObject Paged(const MeshedObject& object) {
    // Copying into the base type slices off the mesh and the drawn findings, which leaves what
    // WriteHtmlReport takes.
    HtmlReportObject paged = object;
    // A view is chosen when there is a pair or a finding to show and the mesh has an edge.
    // Otherwise the view stays unset, which the page writes as null.
    if ((!object.pairs.empty() || !object.drawnFindings.empty()) && !object.mesh.edges.empty()) {
        paged.view = ChooseViewGeometry(object);
    }
    return paged;
}

// A strip of `quads` unit quads along x whose last quad has its own copy of
// the side it shares, so that side's edge exists twice (quads = 2):
//
//   1---3 5---7
//   |   | |   |      3 and 5 in one place, 2 and 4 in another
//   0---2 4---6
//
// Edges: the bottom and top sides, quad by quad, then the rungs from left to
// right; the pair is the rung 2-3 and its copy 4-5.
MeshedObject SplitStrip(int quads) {
    // The result has 2 * quads + 4 vertices and 3 * quads + 2 edges: for quads = 2, vertices 0 to
    // 7 and edges 0 to 7. Tests rely on this numbering, so adding vertices or edges in another
    // order changes what they expect.
    MeshedObject object;
    object.name = "strip";
    object.fullName = "model.strip";
    HtmlReportMesh& mesh = object.mesh;
    for (int i = 0; i < quads; ++i) {
        mesh.positions.push_back({static_cast<double>(i), 0.0, 0.0});
        mesh.positions.push_back({static_cast<double>(i), 1.0, 0.0});
    }
    // The copy of the last shared side, then the far side.
    const int copy = static_cast<int>(mesh.positions.size());
    // These two repeat the positions of vertices 2 * quads - 2 and 2 * quads - 1 exactly, so the
    // copied rung has the same ends under other vertex numbers.
    mesh.positions.push_back({quads - 1.0, 0.0, 0.0});
    mesh.positions.push_back({quads - 1.0, 1.0, 0.0});
    mesh.positions.push_back({static_cast<double>(quads), 0.0, 0.0});
    mesh.positions.push_back({static_cast<double>(quads), 1.0, 0.0});
    // Stops one quad early, because the last quad hangs on the copied vertices and not on the
    // originals.
    for (int i = 0; i + 1 < quads; ++i) {
        mesh.edges.push_back({2 * i, 2 * i + 2});
        mesh.edges.push_back({2 * i + 1, 2 * i + 3});
    }
    mesh.edges.push_back({copy, copy + 2});
    mesh.edges.push_back({copy + 1, copy + 3});
    for (int i = 0; i < quads; ++i) {
        // The last turn adds the original shared side, 2 * quads - 2 to 2 * quads - 1, which is
        // the first edge of the pair.
        mesh.edges.push_back({2 * i, 2 * i + 1});
    }
    mesh.edges.push_back({copy, copy + 1});
    mesh.edges.push_back({copy + 2, copy + 3});
    // Counted from the back: the last three edges are the shared rung, its copy and the far side.
    // With quads = 2 there are 8 edges, so the pair is edges 5 and 6.
    const int rung = static_cast<int>(mesh.edges.size()) - 3;
    const int copiedRung = static_cast<int>(mesh.edges.size()) - 2;
    HtmlReportPair pair;
    pair.edges = {rung, copiedRung};
    // Vertex numbers as a file counts them, from 1, so one more than the mesh index. With quads =
    // 3 the rung 4-5 and its copy 6-7 become 5, 6 and 7, 8.
    pair.fileVertices = {{{2LL * quads - 1, 2LL * quads}, {2LL * quads + 1, 2LL * quads + 2}}};
    // Two differing line numbers, so that the page test can tell which edge of the pair a line
    // belongs to.
    pair.lines = {4, 9};
    pair.largestDifference = 0.0;
    object.pairs.push_back(pair);
    object.edgeCount = static_cast<int>(mesh.edges.size());
    // Kept apart from the list of pairs: a test can empty the list and still expect this count on
    // the page.
    object.pairCount = 1;
    return object;
}

// Unpacks the flat list of vertex numbers, two to a line, keeping its order and each line's
// direction.
std::vector<std::array<int, 2>> DrawnEdges(const ViewGeometry& view) {
    std::vector<std::array<int, 2>> edges;
    // Testing k + 1 against the size also handles an empty list, where size() - 1 would wrap
    // around.
    for (std::size_t k = 0; k + 1 < view.lines.size(); k += 2) {
        edges.push_back({static_cast<int>(view.lines[k]), static_cast<int>(view.lines[k + 1])});
    }
    return edges;
}

// A drawn vertex, back in the mesh's coordinates.
std::array<double, 3> DrawnPosition(const ViewGeometry& view, std::uint32_t vertex) {
    // The view holds single-precision coordinates relative to its offset. Adding the double offset
    // gives back the exact mesh position when the centred value fits a float, as with the strip's
    // whole and half units.
    return {view.positions[3 * vertex] + view.offset[0],
            view.positions[3 * vertex + 1] + view.offset[1],
            view.positions[3 * vertex + 2] + view.offset[2]};
}

bool SameEnds(const MeshedObject& object, int edge, const ViewGeometry& view,
              const std::array<int, 2>& line) {
    const std::array<int, 2>& ends = object.mesh.edges[static_cast<std::size_t>(edge)];
    for (int end = 0; end < 2; ++end) {
        // Exact comparison, with first end against first end, so a line drawn in the reverse
        // direction does not match. It suits meshes whose centred coordinates lose nothing in
        // single precision.
        if (object.mesh.positions[static_cast<std::size_t>(ends[end])] !=
            DrawnPosition(view, static_cast<std::uint32_t>(line[end]))) {
            return false;
        }
    }
    return true;
}

// The mesh edge that each drawn line shows, found by its ends' positions; -1
// for a line that shows none. The duplicates, which share their positions,
// are the first lines, in the order of duplicateEdges.
std::vector<int> DrawnMeshEdges(const MeshedObject& object, const ViewGeometry& view) {
    const std::vector<std::array<int, 2>> lines = DrawnEdges(view);
    std::vector<int> found;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // A position search could not tell a rung from its copy, so the leading lines are taken
        // from duplicateEdges by rank and then merely confirmed by position.
        if (k < view.duplicateEdges.size()) {
            const int edge = view.duplicateEdges[k];
            found.push_back(SameEnds(object, edge, view, lines[k]) ? edge : -1);
            continue;
        }
        found.push_back(-1);
        for (std::size_t edge = 0; edge < object.mesh.edges.size(); ++edge) {
            // Skipping the duplicates keeps an ordinary line from being credited to one of them.
            // If several remaining edges lie in one place, the last of them wins.
            const bool duplicate =
                std::find(view.duplicateEdges.begin(), view.duplicateEdges.end(),
                          static_cast<std::int32_t>(edge)) != view.duplicateEdges.end();
            if (!duplicate && SameEnds(object, static_cast<int>(edge), view, lines[k])) {
                found.back() = static_cast<int>(edge);
            }
        }
    }
    return found;
}

TEST(HtmlReportViewTest, ASmallObjectIsDrawnWholeWithTheDuplicatesFirst) {
    const MeshedObject object = SplitStrip(4);
    const ViewGeometry view = ChooseViewGeometry(object);
    // With 4 quads the mesh has 14 edges, and the pair is edges 11 and 12.
    const int rung = object.pairs[0].edges[0];
    const int copy = object.pairs[0].edges[1];
    EXPECT_EQ(view.duplicateEdges, (std::vector<std::int32_t>{rung, copy}));
    // The other edges are those outside the pair, here 12 of 14, which is within the default
    // budget and so drawn in full.
    EXPECT_EQ(view.otherEdges, object.mesh.edges.size() - 2);
    EXPECT_EQ(view.otherEdgesDrawn, view.otherEdges);
    EXPECT_EQ(view.undrawable, 0u);
    ASSERT_EQ(view.lines.size(), 2 * object.mesh.edges.size());
    // Every vertex once, and each line with the ends of its mesh edge, in
    // the mesh's direction.
    EXPECT_EQ(view.positions.size(), 3 * object.mesh.positions.size());
    // Not const, because it is sorted below; the two leading entries have to be checked before
    // that, while they are still in drawing order.
    std::vector<int> drawn = DrawnMeshEdges(object, view);
    EXPECT_EQ(drawn[0], rung);
    EXPECT_EQ(drawn[1], copy);
    std::sort(drawn.begin(), drawn.end());
    // Sorted, the drawn edges must equal 0, 1, 2 and so on up to the last, which shows at once
    // that none is missing, repeated or unmatched.
    std::vector<int> every(object.mesh.edges.size());
    std::iota(every.begin(), every.end(), 0);
    EXPECT_EQ(drawn, every);
    // The box from x 0 to 4, y 0 to 1, z 0.
    EXPECT_EQ(view.offset, (std::array<double, 3>{2.0, 0.5, 0.0}));
    // Half the diagonal of that box, so a sphere of this radius about the offset encloses the
    // strip.
    EXPECT_DOUBLE_EQ(view.radius, std::hypot(2.0, 0.5));
}

TEST(HtmlReportViewTest, PastTheBudgetTheEdgesAroundTheDuplicatesComeFirstThenAnEvenSpread) {
    // Every prefix of the other edges drawn must be an even spread too: the
    // page draws only a prefix of them while the view turns.
    struct Case {
        const char* name;
        int quads;
        std::size_t budget;
        // Of the other edges drawn: how many touch the duplicate rung.
        std::size_t touchingDrawn;
    };
    // The duplicate rungs' ends touch four other edges: the bottom and top
    // sides of the quads on either side.
    const Case cases[] = {
        {"room for the touching edges and some of the rest", 40, 10, 4},
        {"room for some of the touching edges only", 40, 2, 2},
        {"room for every edge", 40, 1000, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshedObject object = SplitStrip(c.quads);
        const ViewGeometry view = ChooseViewGeometry(object, c.budget);
        // With 40 quads there are 122 edges, so 120 besides the pair. A budget of 10 draws 10 of
        // them, and a budget of 1000 draws the whole 120.
        const std::size_t others = object.mesh.edges.size() - 2;
        EXPECT_EQ(view.otherEdges, others);
        EXPECT_EQ(view.otherEdgesDrawn, std::min(others, c.budget));
        // Two vertex numbers a line, and the two duplicates come on top of the budget instead of
        // using it up.
        EXPECT_EQ(view.lines.size(), 2 * (2 + view.otherEdgesDrawn));
        EXPECT_EQ(view.duplicateEdges.size(), 2u);

        const std::vector<int> drawn = DrawnMeshEdges(object, view);
        // Has to stop the test on failure, since the loop below uses the entries as edge numbers;
        // -1 among them would index outside the mesh.
        ASSERT_EQ(drawn.size(), 2 + view.otherEdgesDrawn);
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), -1), 0);
        const auto& rung = object.mesh.edges[static_cast<std::size_t>(object.pairs[0].edges[0])];
        const auto& copy = object.mesh.edges[static_cast<std::size_t>(object.pairs[0].edges[1])];
        std::size_t touching = 0;
        std::vector<int> rest;
        // Starts at 2, past the rung and its copy.
        for (std::size_t k = 2; k < drawn.size(); ++k) {
            const auto& e = object.mesh.edges[static_cast<std::size_t>(drawn[k])];
            // Touching means sharing a vertex number with the rung or its copy. With 40 quads
            // those are vertices 78 to 81, met by the edges 76-78, 77-79, 80-82 and 81-83.
            const bool touches = e[0] == rung[0] || e[0] == rung[1] || e[1] == rung[0] ||
                                 e[1] == rung[1] || e[0] == copy[0] || e[0] == copy[1] ||
                                 e[1] == copy[0] || e[1] == copy[1];
            touching += touches;
            if (touches) {
                // Once an edge that does not touch has been seen, no touching edge may follow.
                // With a budget of 2 the rest stays empty, because the touching edges use up the
                // room.
                EXPECT_TRUE(rest.empty()) << "edge " << drawn[k] << " touches, after the rest";
            } else {
                rest.push_back(drawn[k]);
            }
        }
        EXPECT_EQ(touching, c.touchingDrawn);
        // Half of the rest, taken from the front, already spans most of the
        // mesh: it is not bunched at the mesh's start.
        if (rest.size() >= 4) {
            // With a budget of 10, four edges touch and six are left, so the half is the first
            // three of them.
            const auto half = rest.begin() + static_cast<std::ptrdiff_t>(rest.size() / 2);
            const int span =
                *std::max_element(rest.begin(), half) - *std::min_element(rest.begin(), half);
            // Edge numbers stand in for place along the strip. Three edges taken from the start
            // would span a number or two, whereas here the span must exceed 60 of the 120.
            EXPECT_GT(span, static_cast<int>(others) / 2);
        }
    }
}

TEST(HtmlReportViewTest, EdgesThatCannotBeDrawnAreLeftOutAndCounted) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        // Added as the mesh's last vertex and joined to vertex 0 by one extra edge, so the count
        // of undrawable edges is 0 or 1.
        std::array<double, 3> farVertex;
        std::size_t undrawable;
    };
    const Case cases[] = {
        {"a finite vertex", {5.0, 1.0, 0.0}, 0},
        {"NaN", {nan, 1.0, 0.0}, 1},
        {"infinity", {5.0, -inf, 0.0}, 1},
        // It would squeeze the rest into one pixel: left out, the rest drawn.
        {"finite, but far beyond the rest", {1e300, 1.0, 0.0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshedObject object = SplitStrip(2);
        object.mesh.positions.push_back(c.farVertex);
        // The new vertex has just been pushed, so its number is size - 1, which is 8 here.
        object.mesh.edges.push_back({0, static_cast<int>(object.mesh.positions.size()) - 1});
        const ViewGeometry view = ChooseViewGeometry(object);
        EXPECT_EQ(view.undrawable, c.undrawable);
        // Edges left out still count among the other edges. The budget is far from reached here,
        // so drawn and undrawable together must make up the total.
        EXPECT_EQ(view.otherEdgesDrawn + view.undrawable, view.otherEdges);
        for (float coordinate : view.positions) {
            EXPECT_TRUE(std::isfinite(coordinate));
        }
        // The far vertex moves the frame only when it is drawable: the box then runs from x 0 to 5
        // with its centre at 2.5, otherwise from 0 to 2 with its centre at 1.
        EXPECT_EQ(view.offset, (std::array<double, 3>{c.undrawable == 0 ? 2.5 : 1.0, 0.5, 0.0}));
    }
}

// The strip without its pair, with two findings at its left end: the
// outline of the first quad, 0-2-3-1, and a point on vertex 0.
MeshedObject StripWithFindings(int quads) {
    // Needs at least two quads: with one, vertices 2 and 3 would be the copied side at x = 0 and
    // not the first quad's right side.
    MeshedObject object = SplitStrip(quads);
    // Without the pair, the rung and its copy are ordinary edges to the chooser, so the findings
    // alone decide which edges come first.
    object.pairs.clear();
    object.pairCount = 0;
    object.drawnFindings.push_back(
        {"doubled-faces", 1, {{{0, 2}}, {{2, 3}}, {{3, 1}}, {{1, 0}}}, {}});
    // A finding of points and no lines, next to one of lines and no points, so both kinds go
    // through every test that uses this object.
    object.drawnFindings.push_back({"unwelded-vertices", 1, {}, {0}});
    object.findings = {{"doubled-faces", 1}, {"unwelded-vertices", 1}};
    return object;
}

TEST(HtmlReportViewTest, FindingsAreDrawnWhereTheyLieAndTheEdgesAroundThemFirst) {
    const MeshedObject object = StripWithFindings(40);
    // The first quad's four sides, and the bottom and top sides of the next
    // quad, touch the findings.
    const ViewGeometry view = ChooseViewGeometry(object, 3);
    // With no pairs the list of duplicates is empty, so the drawn lines start directly with the
    // other edges.
    EXPECT_TRUE(view.duplicateEdges.empty());
    ASSERT_EQ(view.findings.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        const HtmlReportFinding& given = object.drawnFindings[k];
        const ViewFinding& drawn = view.findings[k];
        SCOPED_TRACE(given.name);
        EXPECT_EQ(drawn.name, given.name);
        EXPECT_EQ(drawn.items, given.items);
        // The view stores a finding's lines flat, so line n has its ends at 2n and 2n + 1. These
        // are vertex numbers of the view, not of the mesh, and are therefore compared by position.
        ASSERT_EQ(drawn.lines.size(), 2 * given.lines.size());
        for (std::size_t line = 0; line < given.lines.size(); ++line) {
            for (int end = 0; end < 2; ++end) {
                EXPECT_EQ(DrawnPosition(view, drawn.lines[2 * line + end]),
                          object.mesh.positions[static_cast<std::size_t>(given.lines[line][end])]);
            }
        }
        ASSERT_EQ(drawn.points.size(), given.points.size());
        for (std::size_t point = 0; point < given.points.size(); ++point) {
            EXPECT_EQ(DrawnPosition(view, drawn.points[point]),
                      object.mesh.positions[static_cast<std::size_t>(given.points[point])]);
        }
    }
    // The rung and its copy count here too, since no pair sets them apart.
    EXPECT_EQ(view.otherEdges, object.mesh.edges.size());
    EXPECT_EQ(view.otherEdgesDrawn, 3u);
    for (int edge : DrawnMeshEdges(object, view)) {
        ASSERT_GE(edge, 0);
        const std::array<int, 2>& ends = object.mesh.edges[static_cast<std::size_t>(edge)];
        // Vertices 0 to 3 are the first quad's corners. Six edges have an end there, so a budget
        // of 3 must be filled from those six.
        EXPECT_TRUE(ends[0] <= 3 || ends[1] <= 3) << "edge " << edge << " touches no finding";
    }
    // Framed as the whole strip, as without the findings.
    EXPECT_EQ(view.offset, ChooseViewGeometry(SplitStrip(40)).offset);
}

TEST(HtmlReportViewTest, AFindingsLineOrPointThatCannotBeDrawnIsLeftOut) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    MeshedObject object = StripWithFindings(2);
    // The number of the NaN vertex about to be added, 8 here; the infinite one after it is 9.
    const int notANumber = static_cast<int>(object.mesh.positions.size());
    object.mesh.positions.push_back({nan, 0.0, 0.0});
    object.mesh.positions.push_back({0.0, inf, 0.0});
    // From the good vertex 0 to the infinite one: a single undrawable end is enough to drop the
    // line.
    object.drawnFindings[0].lines.push_back({0, notANumber + 1});
    object.drawnFindings[1].points.push_back(notANumber);
    const ViewGeometry view = ChooseViewGeometry(object);
    // The four sides of the quad remain, with two vertex numbers each; the fifth line is gone.
    EXPECT_EQ(view.findings[0].lines.size(), 2 * 4u);
    EXPECT_EQ(view.findings[1].points.size(), 1u);
    for (float coordinate : view.positions) {
        EXPECT_TRUE(std::isfinite(coordinate));
        // The strip is 2 long and centred, so its coordinates stay within 1. A larger value would
        // mean that a bad vertex had got into the view or moved the frame.
        EXPECT_LT(std::fabs(coordinate), 10.0f);
    }
}

// A run's view reads the object's vertices among the file's, through the
// object's vertex list: the file's other vertices, here one before each of
// the object's and none of them drawable, must not show through.
TEST(HtmlReportViewTest, AViewReadThroughAVertexListIsTheViewOfTheVerticesItNames) {
    MeshedObject object = StripWithFindings(40);
    // Pairs are put back so that duplicates, findings and other edges are all read through the
    // vertex list.
    object.pairs = SplitStrip(40).pairs;
    std::vector<std::array<double, 3>> filePositions;
    std::vector<int> vertices;
    for (const std::array<double, 3>& p : object.mesh.positions) {
        // The decoy would spoil a view in two ways: NaN cannot be drawn, and 1e35 still fits a
        // float but would blow up the box.
        filePositions.push_back({std::numeric_limits<double>::quiet_NaN(), 1e35, p[2]});
        // Taken between the two pushes, so it is the place where the real vertex is about to go:
        // object vertex 0 is file vertex 1, and object vertex 1 is file vertex 3.
        vertices.push_back(static_cast<int>(filePositions.size()));
        filePositions.push_back(p);
    }
    // A budget of 7 makes the chooser pick among the other edges, while the default draws the 120
    // of them, so both paths are compared.
    for (std::size_t budget : {std::size_t{7}, kOtherEdgeBudget}) {
        SCOPED_TRACE(budget);
        const ViewGeometry copied = ChooseViewGeometry(object, budget);
        const ViewGeometry read = tessarin_host::ChooseViewGeometry(
            ViewMesh(filePositions, vertices, object.mesh.edges), object.pairs,
            object.drawnFindings, object.fullName, budget);
        // Exact equality is meant from here on: the same coordinates are read in both cases, so
        // even the rounding must agree.
        EXPECT_EQ(read.offset, copied.offset);
        EXPECT_EQ(read.radius, copied.radius);
        EXPECT_EQ(read.positions, copied.positions);
        EXPECT_EQ(read.lines, copied.lines);
        EXPECT_EQ(read.duplicateEdges, copied.duplicateEdges);
        EXPECT_EQ(read.otherEdges, copied.otherEdges);
        EXPECT_EQ(read.otherEdgesDrawn, copied.otherEdgesDrawn);
        EXPECT_EQ(read.undrawable, copied.undrawable);
        ASSERT_EQ(read.findings.size(), copied.findings.size());
        for (std::size_t k = 0; k < read.findings.size(); ++k) {
            EXPECT_EQ(read.findings[k].lines, copied.findings[k].lines);
            EXPECT_EQ(read.findings[k].points, copied.findings[k].points);
        }
    }
}

TEST(HtmlReportViewTest, PositionsAreKeptRelativeToTheObjectsCentre) {
    struct Case {
        const char* name;
        double shift;
        double scale;
        // Half the diagonal of the 2 by 1 strip, times the scale. With scale 0 the box has no
        // size, and the radius is expected to be 1 and not 0.
        double expectedRadius;
    };
    const Case cases[] = {
        // In single precision 1e7 + 0.5 is 1e7.
        {"far from the origin", 1e7, 1.0, std::hypot(1.0, 0.5)},
        {"tiny", 0.0, 1e-30, std::hypot(1.0, 0.5) * 1e-30},
        {"every vertex at one point", 3.0, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshedObject object = SplitStrip(2);
        for (std::array<double, 3>& p : object.mesh.positions) {
            // The shift moves z as well, so a centre that was subtracted on two axes alone would
            // show.
            p = {c.shift + c.scale * p[0], c.shift + c.scale * p[1], c.shift + c.scale * p[2]};
        }
        const ViewGeometry view = ChooseViewGeometry(object);
        EXPECT_DOUBLE_EQ(view.radius, c.expectedRadius);
        // Each drawn vertex within single precision of a vertex of the mesh,
        // for the size of the object.
        const double tolerance = 1e-6 * c.expectedRadius;
        // Compared with a tolerance and not through SameEnds, since values such as those scaled by
        // 1e-30 need not survive single precision exactly.
        for (std::size_t v = 0; v < view.positions.size() / 3; ++v) {
            const std::array<double, 3> p = DrawnPosition(view, static_cast<std::uint32_t>(v));
            const bool onMesh = std::any_of(object.mesh.positions.begin(),
                                            object.mesh.positions.end(), [&](const auto& q) {
                                                return std::fabs(p[0] - q[0]) <= tolerance &&
                                                       std::fabs(p[1] - q[1]) <= tolerance &&
                                                       std::fabs(p[2] - q[2]) <= tolerance;
                                            });
            EXPECT_TRUE(onMesh) << p[0] << " " << p[1] << " " << p[2];
        }
    }
}

TEST(HtmlReportViewTest, ReferencesOutsideTheMeshAreRefused) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Each breaks one
        // reference in a fresh strip of 8 vertices and 8 edges, so the number 8 is the first one
        // out of range.
        void (*spoil)(MeshedObject&);
    };
    const Case cases[] = {
        {"a pair's edge past the last",
         [](MeshedObject& o) { o.pairs[0].edges[1] = static_cast<int>(o.mesh.edges.size()); }},
        {"a negative edge", [](MeshedObject& o) { o.pairs[0].edges[0] = -1; }},
        {"an edge's vertex past the last",
         [](MeshedObject& o) { o.mesh.edges[0][1] = static_cast<int>(o.mesh.positions.size()); }},
        {"a finding's point past the last vertex",
         [](MeshedObject& o) {
             o.drawnFindings.push_back(
                 {"unwelded-vertices", 1, {}, {static_cast<int>(o.mesh.positions.size())}});
         }},
        {"a finding's line from a negative vertex",
         [](MeshedObject& o) {
             o.drawnFindings.push_back({"reversed-copies", 1, {{-1, 0}}, {}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshedObject object = SplitStrip(2);
        c.spoil(object);
        // Checks the choice of the view; the next test covers references that go wrong after the
        // view has been chosen.
        EXPECT_THROW(ChooseViewGeometry(object), std::invalid_argument);
    }
}

TEST(HtmlReportViewTest, APageWhosePairOrFindingIsNotInItsViewIsRefused) {
    const struct {
        const char* name;
        void (*spoil)(HtmlReportObject&);
    } cases[] = {
        {"a pair's edge the view does not draw as a duplicate",
         [](HtmlReportObject& o) { o.pairs[0].edges[0] = 0; }},
        {"a pair's negative edge", [](HtmlReportObject& o) { o.pairs[0].edges[0] = -1; }},
        {"a finding's point past the view's vertices",
         [](HtmlReportObject& o) {
             // Vertices take three coordinates each, so size / 3 is the first number past the last
             // vertex.
             o.view->findings[1].points[0] =
                 static_cast<std::uint32_t>(o.view->positions.size() / 3);
         }},
        {"a finding's line with one end",
         [](HtmlReportObject& o) { o.view->findings[0].lines.pop_back(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeshedObject meshed = StripWithFindings(2);
        // StripWithFindings drops the pairs, but the cases spoil a pair as well as a finding. Both
        // strips number their edges alike, so the pair still fits.
        meshed.pairs = SplitStrip(2).pairs;
        // The view is chosen from the sound object first and spoiled afterwards, so the exception
        // has to come from WriteHtmlReport.
        HtmlReportObject object = Paged(meshed);
        c.spoil(object);
        HtmlReport report;
        report.files.push_back({"a.obj", "", {object}});
        std::ostringstream page;
        EXPECT_THROW(WriteHtmlReport(report, page), std::invalid_argument);
        // The check has to finish before the first byte goes out, or a refused report would leave
        // a partial page in the stream.
        EXPECT_EQ(page.str(), "") << "nothing of the page is written";
    }
}

// Gathers 6 bits a character and gives out a byte whenever 8 are there. "QUI=" is 16, 20, 8: after
// U the bits are 1044, and 1044 >> 4 is 65, 'A'; after I, 66824 >> 2 is 16706, whose low byte is
// 66, 'B'.
std::vector<unsigned char> Base64Bytes(const std::string& text) {
    std::vector<unsigned char> bytes;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* at = std::strchr(digits, c);
        // Stops at padding or at a character outside the alphabet. Padding in the middle of a text
        // therefore cuts the result short, and the comparison with the expected array fails.
        if (c == '=' || at == nullptr) {
            break;
        }
        // Older bits may run off the top of the word; that does no harm, because fewer than 8 bits
        // are still waiting when a character is added.
        bits = (bits << 6) | static_cast<unsigned>(at - digits);
        count += 6;
        if (count >= 8) {
            count -= 8;
            // The cast keeps the low 8 bits, so bits already given out fall away, and the count
            // bits below them wait for the next character.
            bytes.push_back(static_cast<unsigned char>(bits >> count));
        }
    }
    return bytes;
}

// Value must be 4 or 8 bytes wide, as the two branches at the end copy exactly those sizes.
template <class Value> std::vector<Value> TypedArray(const nlohmann::json& base64) {
    const std::vector<unsigned char> bytes = Base64Bytes(base64.get<std::string>());
    // A check that does not return, because this function has a value to give back; stray bytes at
    // the end are then left unread by the division below.
    EXPECT_EQ(bytes.size() % sizeof(Value), 0u);
    std::vector<Value> values(bytes.size() / sizeof(Value));
    for (std::size_t k = 0; k < values.size(); ++k) {
        // Little-endian, as typed arrays are in every browser.
        unsigned long long bits = 0;
        for (std::size_t b = 0; b < sizeof(Value); ++b) {
            // Building the number with shifts gives the same value on a host of either byte order:
            // the bytes 00 00 80 3F become 0x3F800000, which is 1.0f.
            bits |= static_cast<unsigned long long>(bytes[k * sizeof(Value) + b]) << (8 * b);
        }
        if constexpr (sizeof(Value) == 4) {
            const std::uint32_t narrow = static_cast<std::uint32_t>(bits);
            // Copies the bit pattern. A cast from the integer would convert its value instead and
            // give a wrong float.
            std::memcpy(&values[k], &narrow, sizeof narrow);
        } else {
            std::memcpy(&values[k], &bits, sizeof bits);
        }
    }
    return values;
}

std::string PageOf(const HtmlReport& report) {
    std::ostringstream page;
    WriteHtmlReport(report, page);
    return page.str();
}

// The text between the opening tag and the next "</script>".
std::string ScriptText(const std::string& page, const std::string& openingTag) {
    const std::size_t start = page.find(openingTag);
    EXPECT_NE(start, std::string::npos) << openingTag;
    // ASSERT cannot be used in a function that returns a value, so the failure is recorded above
    // and an empty text returned.
    if (start == std::string::npos) {
        return "";
    }
    const std::size_t from = start + openingTag.size();
    // If the closing tag is missing, find gives npos, the length becomes huge and substr runs to
    // the end of the page.
    return page.substr(from, page.find("</script>", from) - from);
}

// Parsing throws on text that is not JSON, so a page with its data block missing or cut short
// fails the calling test here.
nlohmann::json PageData(const std::string& page) {
    return nlohmann::json::parse(
        ScriptText(page, "<script type=\"application/json\" id=\"report-data\">"));
}

// One file for each outcome: an object with nothing to show, an object with a pair and findings,
// and a file that could not be read.
HtmlReport RunOfThreeFiles() {
    HtmlReport report;
    report.threshold = "0.001";
    MeshedObject clean;
    clean.name = "cube";
    clean.fullName = "cube";
    // Set by hand with no mesh behind it, so the count on the page has to come from this field;
    // without a mesh, pairs or findings, Paged gives no view.
    clean.edgeCount = 12;
    report.files.push_back({"cube.obj", "", {Paged(clean)}});
    MeshedObject strip = SplitStrip(3);
    // A strip of the same length has the same vertex numbers, so these findings fit this mesh.
    strip.drawnFindings = StripWithFindings(3).drawnFindings;
    // The 4 differs on purpose from the single item of the drawn finding: the object's counts and
    // the items in the view come from different fields, and a mix-up would show.
    strip.findings = {{"doubled-faces", 1}, {"unwelded-vertices", 4}};
    report.files.push_back({"dir/strip.obj", "", {Paged(strip)}});
    report.files.push_back({"bad.off", "line 3: text where a number must be", {}});
    return report;
}

TEST(HtmlReportPageTest, TheDataBlockHoldsEveryFileObjectAndPair) {
    const HtmlReport report = RunOfThreeFiles();
    const nlohmann::json data = PageData(PageOf(report));
    EXPECT_EQ(data["threshold"], "0.001");
    ASSERT_EQ(data["files"].size(), 3u);
    EXPECT_EQ(data["files"][0], nlohmann::json::parse(R"({"path": "cube.obj", "error": null,
        "objects": [{"name": "cube", "fullName": "cube", "edges": 12, "pairs": 0,
                     "incomplete": null, "findings": {}, "view": null}]})"));
    EXPECT_EQ(data["files"][2], nlohmann::json::parse(R"({"path": "bad.off",
        "error": "line 3: text where a number must be", "objects": []})"));
    const nlohmann::json& strip = data["files"][1]["objects"][0];
    EXPECT_EQ(strip["fullName"], "model.strip");
    EXPECT_EQ(strip["edges"], report.files[1].objects[0].edgeCount);
    EXPECT_EQ(strip["pairs"], 1);
    EXPECT_EQ(strip["findings"],
              nlohmann::json::parse(R"({"doubled-faces": 1, "unwelded-vertices": 4})"));
    // The object refers to its view by place in the page's list of views. The cube has none and
    // takes no place, so the strip's is number 0.
    ASSERT_EQ(strip["view"], 0);

    ASSERT_EQ(data["views"].size(), 1u);
    const nlohmann::json& view = data["views"][0];
    const ViewGeometry& expected = *report.files[1].objects[0].view;
    // Compared exactly, so the doubles must be written with enough digits to read back unchanged.
    EXPECT_EQ(view["offset"].get<std::vector<double>>(),
              std::vector<double>(expected.offset.begin(), expected.offset.end()));
    EXPECT_EQ(view["radius"].get<double>(), expected.radius);
    EXPECT_EQ(TypedArray<float>(view["positions"]), expected.positions);
    EXPECT_EQ(TypedArray<std::uint32_t>(view["lines"]), expected.lines);
    EXPECT_EQ(TypedArray<std::int32_t>(view["duplicateEdges"]), expected.duplicateEdges);
    EXPECT_EQ(view["otherEdges"], expected.otherEdges);
    EXPECT_EQ(view["otherEdgesDrawn"], expected.otherEdgesDrawn);
    EXPECT_EQ(view["undrawable"], 0);
    ASSERT_EQ(view["findings"].size(), expected.findings.size());
    for (std::size_t k = 0; k < expected.findings.size(); ++k) {
        const nlohmann::json& finding = view["findings"][k];
        EXPECT_EQ(finding["name"], expected.findings[k].name);
        EXPECT_EQ(finding["items"], expected.findings[k].items);
        EXPECT_EQ(TypedArray<std::uint32_t>(finding["lines"]), expected.findings[k].lines);
        EXPECT_EQ(TypedArray<std::uint32_t>(finding["points"]), expected.findings[k].points);
    }

    const HtmlReportPair& pair = report.files[1].objects[0].pairs[0];
    const nlohmann::json& pairs = view["pairs"];
    EXPECT_EQ(pairs["count"], 1);
    // The pairs are written as columns, one array for each property, with the two edges of a pair
    // side by side.
    EXPECT_EQ(TypedArray<std::int32_t>(pairs["edges"]),
              (std::vector<std::int32_t>{pair.edges[0], pair.edges[1]}));
    // Vertex numbers and lines travel as doubles, which hold whole numbers exactly up to 2 to the
    // 53rd. Here they are the rung 5-6 and its copy 7-8 of a strip of three quads.
    EXPECT_EQ(TypedArray<double>(pairs["fileVertices"]), (std::vector<double>{5, 6, 7, 8}));
    EXPECT_EQ(TypedArray<double>(pairs["lines"]), (std::vector<double>{4, 9}));
    EXPECT_EQ(TypedArray<double>(pairs["differences"]), (std::vector<double>{0.0}));
}

TEST(HtmlReportPageTest, ArraysOfManyPiecesComeBackWhole) {
    // Written 1,536 bytes at a time: a strip of 1,000 quads has 24,048
    // bytes of positions and 24,016 of lines, neither a whole number of
    // pieces.
    HtmlReport report;
    report.files.push_back({"strip.obj", "", {Paged(SplitStrip(1000))}});
    const nlohmann::json view = PageData(PageOf(report))["views"][0];
    const ViewGeometry& expected = *report.files[0].objects[0].view;
    // If a piece before the last were padded, decoding would stop there and this array would come
    // back short.
    EXPECT_EQ(TypedArray<float>(view["positions"]), expected.positions);
    EXPECT_EQ(TypedArray<std::uint32_t>(view["lines"]), expected.lines);
}

// The page writes the view that the object's check chose, whether or not
// its pairs are listed, and none where the check chose none; the object's
// count of pairs stays either way.
TEST(HtmlReportPageTest, AnObjectGetsAViewWhenItsCheckGaveOne) {
    struct Case {
        const char* name;
        bool view;
        bool listedPairs;
    };
    const Case cases[] = {
        {"a view, its pairs listed", true, true},
        {"a view, no pair listed", true, false},
        {"no view, its pairs listed", false, true},
        {"no view, no pair listed", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshedObject object = SplitStrip(2);
        // The slice keeps the pair and its count but has no view until the case gives it one.
        HtmlReportObject paged = object;
        if (c.view) {
            paged.view = ChooseViewGeometry(object);
        }
        if (!c.listedPairs) {
            // Done after the view is chosen, so the view still draws its duplicates although no
            // pair is listed for them.
            paged.pairs.clear();
        }
        HtmlReport report;
        report.files.push_back({"strip.obj", "", {paged}});
        const nlohmann::json data = PageData(PageOf(report));
        EXPECT_EQ(data["files"][0]["objects"][0]["pairs"], 1) << "the count stays";
        EXPECT_EQ(data["files"][0]["objects"][0]["view"].is_null(), !c.view);
        // The list of views holds no empty place for an object without one.
        EXPECT_EQ(data["views"].size(), c.view ? 1u : 0u);
    }
}

TEST(HtmlReportPageTest, NamesAndPathsCannotCloseTheirScriptElement) {
    HtmlReport report;
    // The closing tag goes into three differently handled strings: the threshold, a path and a
    // full name. The error text carries a comment opener, which HTML also treats specially inside
    // a script.
    report.threshold = "</script><script>alert(1)</script>";
    MeshedObject object = SplitStrip(2);
    object.fullName = "a</script><b>";
    // The capitals matter because HTML matches tag names without regard to case, and the byte FF
    // is never valid in UTF-8.
    report.files.push_back({"</SCRIPT>\xFF.obj", "line 1: <!-- -->", {Paged(object)}});
    const std::string page = PageOf(report);
    // The import map, the data and the page's script: nothing else closes.
    std::size_t closings = 0;
    for (std::size_t at = page.find("</"); at != std::string::npos; at = page.find("</", at + 1)) {
        // Eight characters are just "</script", without the bracket, since HTML also ends the
        // element when a space or a slash follows the name.
        std::string tag = page.substr(at, 8);
        for (char& ch : tag) {
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        closings += tag == "</script";
    }
    EXPECT_EQ(closings, 3u);
    const nlohmann::json data = PageData(page);
    // The values must come back as given, so the writer may escape the dangerous characters but
    // not drop them.
    EXPECT_EQ(data["threshold"], report.threshold);
    // EF BF BD is U+FFFD, the replacement character, which takes the place of the invalid byte so
    // that the data stays valid JSON.
    EXPECT_EQ(data["files"][0]["path"], "</SCRIPT>\xEF\xBF\xBD.obj");
    EXPECT_EQ(data["files"][0]["error"], "line 1: <!-- -->");
    EXPECT_EQ(data["files"][0]["objects"][0]["fullName"], "a</script><b>");
}

TEST(HtmlReportPageTest, ThePageCarriesThreeJsAndItsOwnPartsAndNeedsNothingElse) {
    const std::string page = PageOf(RunOfThreeFiles());
    // Searching backwards from position 0 can match at the very start alone, so this tests for a
    // prefix. Browsers fall back to quirks mode when the doctype is missing.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    // Base64 has no braces, so the embedded modules cannot set this off by chance; the same holds
    // for the space and the angle bracket searched for below.
    EXPECT_EQ(page.find("{{"), std::string::npos) << "every part filled in";
    const nlohmann::json modules =
        nlohmann::json::parse(ScriptText(page, "<script type=\"importmap\">"));
    const std::string prefix = "data:text/javascript;base64,";
    // The names by which the page's script imports the modules; the browser looks them up in the
    // import map, so they must match letter for letter.
    for (const char* name : {"three", "three/addons/controls/OrbitControls.js"}) {
        SCOPED_TRACE(name);
        const std::string url = modules["imports"][name].get<std::string>();
        ASSERT_EQ(url.rfind(prefix, 0), 0u);
        const std::vector<unsigned char> bytes = Base64Bytes(url.substr(prefix.size()));
        const std::string module(bytes.begin(), bytes.end());
        // Shows that the data decodes to JavaScript module text and not merely to some bytes.
        EXPECT_NE(module.find("export"), std::string::npos);
    }
    const std::vector<unsigned char> three =
        Base64Bytes(modules["imports"]["three"].get<std::string>().substr(prefix.size()));
    const std::string threeText(three.begin(), three.end());
    // Tells that the module under this name is the three.js library itself, since the search for
    // "export" would pass for other modules too.
    EXPECT_NE(threeText.find("WebGLRenderer"), std::string::npos);
    // Everything else it would have to fetch: no file, address or script of
    // its own comes from elsewhere.
    EXPECT_EQ(page.find(" src="), std::string::npos);
    EXPECT_EQ(page.find("<link"), std::string::npos);
    const std::string viewer = ScriptText(page, "<script type=\"module\">");
    EXPECT_NE(viewer.find("from 'three'"), std::string::npos);
    // Searched in the page's own script alone, because the library's text, or base64 by chance,
    // may well contain these letters.
    EXPECT_EQ(viewer.find("http"), std::string::npos);
}

} // namespace
