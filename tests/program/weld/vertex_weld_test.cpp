// Welding an object's duplicate edges: each group of vertices joined
// through pairs becomes its lowest-numbered member in the faces, in rounds
// until no pair is left; faces that collapse are kept and counted.
#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <span>
#include <utility>

#include "edge_locations.h"
#include "mesh_file.h"
#include "mesh_files.h"
#include "mesh_findings.h"
#include "object_pairs.h"
#include "pair_search.h"
#include "seam_mesh.h"
#include "vertex_weld.h"

namespace {

using tessarin_host::FileObject;
using tessarin_host::MeshFile;
using tessarin_host::WeldObject;
using tessarin_host::WeldOutcome;

// Vertex k lies at xs[k] on the x axis, unless `positions` gives it.
MeshFile FileOf(std::vector<std::array<double, 3>> positions, std::vector<int> sizes,
                std::vector<int> corners, std::vector<FileObject> objects = {}) {
    MeshFile file;
    file.positions = std::move(positions);
    file.polygonSizes = std::move(sizes);
    file.polygonVertices = std::move(corners);
    // The face count is read from the file because sizes has already been moved from. Without
    // objects given, one nameless object covers every face.
    file.objects = objects.empty() ? std::vector<FileObject>{{"", 0, file.polygonSizes.size()}}
                                   : std::move(objects);
    file.namesObjects = file.objects.size() > 1;
    return file;
}

std::array<double, 3> X(double x) {
    return {x, 0, 0};
}

TEST(VertexWeldTest, GroupsBecomeTheirLowestMemberInRoundsUntilNoPairIsLeft) {
    struct WeldCase {
        const char* name;
        MeshFile file;
        double threshold;
        std::vector<int> corners;
        struct {
            std::size_t joinedVertices;
            int rounds;
            std::size_t collapsedFaces;
        } outcome;
    };
    // The outcome lists joined vertices, rounds and collapsed faces, in that order. In the
    // second-round case vertex 2 lies at 0.09 and vertex 5 at -0.05, which is 0.14 apart and over
    // the threshold of 0.1. Once the corner names vertex 0 instead, the distance is 0.05 and the
    // edges pair, so 5 becomes 0 and 6 becomes 4.
    const WeldCase cases[] = {
        //   3---2 7---6
        //   |   | |   |   the seam 1-2 and its copy 4-7: 4 becomes 1, 7 becomes 2
        //   0---1 4---5
        {"a split seam",
         FileOf({{0, 0, 0},
                 {1, 0, 0},
                 {1, 1, 0},
                 {0, 1, 0},
                 {1, 0, 0},
                 {2, 0, 0},
                 {2, 1, 0},
                 {1, 1, 0}},
                {4, 4}, {0, 1, 2, 3, 4, 5, 6, 7}),
         0.001,
         {0, 1, 2, 3, 1, 5, 6, 2},
         {2, 1, 0}},
        {"a copy the other way round is no duplicate: nothing changes",
         FileOf({X(0), X(1), X(1), X(0)}, {2, 2}, {0, 1, 2, 3}),
         0.001,
         {0, 1, 2, 3},
         {0, 0, 0}},
        // Segments 0-1 and 2-3 match; welded, 2-4 lies within the threshold
        // of 5-6, which it did not before: a second round joins them.
        {"a weld brings two edges together: a second round",
         FileOf({X(0), X(1), X(0.09), X(1), X(5), X(-0.05), X(5)}, {2, 2, 2, 2},
                {0, 1, 2, 3, 2, 4, 5, 6}),
         0.1,
         {0, 1, 0, 1, 0, 4, 0, 4},
         {4, 2, 0}},
        // All three edges match one another: the three corners become one.
        {"a face collapses and is kept",
         FileOf({X(0), X(0.05), X(0.1)}, {3}, {0, 1, 2}),
         0.1,
         {0, 0, 0},
         {2, 1, 1}},
        {"a face that had a repeated corner before is not counted",
         FileOf({X(0), X(0.05), X(0.1), {0, 1, 0}}, {4, 3}, {0, 1, 2, 0, 3, 1, 2}),
         0.1,
         {0, 0, 0, 0, 3, 0, 0},
         {2, 1, 1}},
        {"only the object's own faces change",
         FileOf({X(0), X(1), X(0), X(1)}, {2, 2, 2}, {0, 1, 2, 3, 2, 3},
                {{"welded", 0, 2}, {"other", 2, 1}}),
         0.001,
         {0, 1, 0, 1, 2, 3},
         {2, 1, 0}},
    };
    for (const WeldCase& c : cases) {
        SCOPED_TRACE(c.name);
        // WeldObject rewrites the corners in place, so it gets a copy and the case keeps the faces
        // as they were for the comparisons below.
        MeshFile file = c.file;
        tessarin_host::ChangedCorners changed;
        tessarin_host::WeldChoices choices;
        choices.changedCorners = &changed;
        const WeldOutcome outcome = WeldObject(file, file.objects[0], c.threshold, choices);
        EXPECT_EQ(file.polygonVertices, c.corners);
        EXPECT_EQ(outcome.joinedVertices, c.outcome.joinedVertices);
        EXPECT_EQ(outcome.rounds, c.outcome.rounds);
        EXPECT_EQ(outcome.collapsedFaces, c.outcome.collapsedFaces);
        // A weld changes which vertex a corner names and nothing else: joined vertices stay in the
        // file at their old positions, so vertex numbers held elsewhere remain valid.
        EXPECT_EQ(file.positions, c.file.positions);
        EXPECT_EQ(file.polygonSizes, c.file.polygonSizes);
        // The record holds each corner that changed, with its vertex before,
        // and no other.
        std::vector<int> recorded;
        std::size_t differing = 0;
        for (std::size_t corner = 0; corner < c.corners.size(); ++corner) {
            // Rebuilds the corners from before the weld: a changed corner takes its vertex from
            // the record, an unchanged one from the result. ChangedBefore gives the place in the
            // record that ReadVertex reads.
            recorded.push_back(changed.Changed(corner)
                                   ? changed.ReadVertex(changed.ChangedBefore(corner))
                                   : c.corners[corner]);
            differing += c.corners[corner] != c.file.polygonVertices[corner] ? 1 : 0;
        }
        EXPECT_EQ(recorded, c.file.polygonVertices);
        // A corner recorded without having changed would still rebuild correctly above; the count
        // is what catches it.
        EXPECT_EQ(changed.Count(), differing);
    }
}

TEST(VertexWeldTest, TheFindingsItMendsAreWeldedAndThoseItDoesNotAreLeft) {
    using tessarin_host::kDoubledFaces;
    using tessarin_host::kUnweldedVertices;
    using tessarin_host::kZeroLengthEdges;
    struct MendCase {
        const char* name;
        MeshFile file;
        // A set of kinds joined by bitwise or, such as kUnweldedVertices | kDoubledFaces.
        unsigned mends;
        bool drop;
        std::vector<int> corners;
        std::size_t joinedVertices;
        std::size_t collapsedFaces;
        // Counts every face of a doubled group, the first included: three faces on the same four
        // vertices give 3 when none is dropped and 0 when the copies are.
        std::size_t doubledFacesLeft;
        // Face numbers from 0. Of the faces 0, 1 and 2 of one group, 0 is kept and 1 and 2 are
        // listed.
        std::vector<std::size_t> droppedFaces;
    };
    //   2       two triangles that touch at 0 and 3, no edge shared
    //   |
    //   0---1
    //  4---3
    //      |
    //      5
    const MeshFile touch =
        FileOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {-1, 0, 0}, {0, -1, 0}}, {3, 3},
               {0, 1, 2, 3, 4, 5});
    //   4-------2,3   the corner 2 stored twice: the edge 2-3 has no length
    //   |        |
    //   0--------1
    const MeshFile zeroLength =
        FileOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}, {0, 1, 0}}, {5}, {0, 1, 2, 3, 4});
    // A quad, and its flipped copy on the same vertices, and a third copy.
    const MeshFile lamina = FileOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {4, 4, 4},
                                   {0, 1, 2, 3, 3, 2, 1, 0, 1, 2, 3, 0});
    // The same, its copy on vertices of its own within the threshold.
    const MeshFile looseLamina = FileOf({{0, 0, 0},
                                         {1, 0, 0},
                                         {1, 1, 0},
                                         {0, 1, 0},
                                         {0, 0, 0.0005},
                                         {1, 0, 0.0005},
                                         {1, 1, 0.0005},
                                         {0, 1, 0.0005}},
                                        {4, 4}, {0, 1, 2, 3, 7, 6, 5, 4});
    // In the touching triangles vertices 0 and 3 coincide but no two edges do, so a weld by edge
    // pairs alone would leave them. In the loose copy the vertices are 0.0005 apart, under the
    // threshold of 0.001: 7 6 5 4 becomes 3 2 1 0, and only then does the face name the same
    // vertices as face 0 and count as doubled. Welding therefore has to come before dropping.
    const MendCase cases[] = {
        {"an isolated touch is welded",
         touch,
         kUnweldedVertices,
         false,
         {0, 1, 2, 0, 4, 5},
         1,
         0,
         0,
         {}},
        {"an isolated touch is left when unwelded vertices are not mended",
         touch,
         kZeroLengthEdges | kDoubledFaces,
         false,
         {0, 1, 2, 3, 4, 5},
         0,
         0,
         0,
         {}},
        {"a zero-length edge collapses as a zero-length edge",
         zeroLength,
         kZeroLengthEdges,
         false,
         {0, 1, 2, 2, 4},
         1,
         1,
         0,
         {}},
        {"a zero-length edge collapses as unwelded vertices",
         zeroLength,
         kUnweldedVertices,
         false,
         {0, 1, 2, 2, 4},
         1,
         1,
         0,
         {}},
        {"doubled faces are counted and left",
         lamina,
         kDoubledFaces,
         false,
         {0, 1, 2, 3, 3, 2, 1, 0, 1, 2, 3, 0},
         0,
         0,
         3,
         {}},
        {"doubled faces are dropped, the first kept",
         lamina,
         kDoubledFaces,
         true,
         {0, 1, 2, 3, 3, 2, 1, 0, 1, 2, 3, 0},
         0,
         0,
         0,
         {1, 2}},
        {"faces doubled on vertices of their own are welded, then dropped",
         looseLamina,
         kUnweldedVertices | kDoubledFaces,
         true,
         {0, 1, 2, 3, 3, 2, 1, 0},
         4,
         0,
         0,
         {1}},
    };
    for (const MendCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeshFile file = c.file;
        tessarin_host::WeldChoices choices;
        choices.mends = c.mends;
        choices.dropDoubledFaces = c.drop;
        const WeldOutcome outcome = WeldObject(file, file.objects[0], 0.001, choices);
        // Dropped faces are listed in the outcome but their corners stay in the file's arrays: the
        // case that drops faces 1 and 2 still expects all twelve corners. Whoever writes the file
        // has to leave the listed faces out.
        EXPECT_EQ(file.polygonVertices, c.corners);
        EXPECT_EQ(outcome.joinedVertices, c.joinedVertices);
        EXPECT_EQ(outcome.collapsedFaces, c.collapsedFaces);
        EXPECT_EQ(outcome.doubledFacesLeft, c.doubledFacesLeft);
        EXPECT_EQ(outcome.droppedFaces, c.droppedFaces);
    }
}

// After the weld the object has no pair, and each corner names a vertex no
// later than before. Returns the most rounds an object took.
int ExpectWelded(MeshFile file, double threshold) {
    const std::vector<int> before = file.polygonVertices;
    int rounds = 0;
    // The object is a reference into the file being welded, so the loop relies on WeldObject
    // leaving the list of objects alone.
    for (const FileObject& object : file.objects) {
        rounds = std::max(rounds, WeldObject(file, object, threshold).rounds);
        EXPECT_EQ(tessarin_host::FindObjectDuplicates(file, object, threshold, 0).pairCount, 0u);
    }
    for (std::size_t k = 0; k < before.size(); ++k) {
        // A group takes the number of its lowest member, so a corner's number can fall or stay but
        // never rise.
        EXPECT_LE(file.polygonVertices[k], before[k]);
    }
    return rounds;
}

TEST(VertexWeldTest, NoPairIsLeftInGeneratedMeshes) {
    testing_meshes::SeamMeshShape shape;
    shape.quads = 40;
    shape.tile = 8;
    // At least one round, or the generated mesh had no seam to close and the check above proved
    // nothing.
    EXPECT_GE(ExpectWelded(program_testing::FileOfMesh(testing_meshes::SeamMesh(shape)), 0.001), 1);

    // Vertices crowded near a few points, so that pairs chain and welds
    // bring edges together.
    std::mt19937 random(7);
    int mostRounds = 0;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        mostRounds =
            std::max(mostRounds, ExpectWelded(program_testing::CrowdedFile(random, 0.015), 0.01));
    }
    // Some mesh must have needed a second round; otherwise the loop would not have tried the case
    // where a weld brings new edges together.
    EXPECT_GE(mostRounds, 2);
}

// The weld as the rule says it, every round a search of every edge of the
// faces as the round before left them: the corners it gives, and its rounds.
std::pair<std::vector<int>, int> ReferenceWeld(MeshFile file, const FileObject& object,
                                               double threshold) {
    // A forest of joined vertices: each entry points to a lower member of the group or to itself,
    // and a vertex that points to itself stands for its group. At the start each vertex is alone.
    std::vector<int> lowest(file.positions.size());
    std::iota(lowest.begin(), lowest.end(), 0);
    auto find = [&](int v) {
        while (lowest[static_cast<std::size_t>(v)] != v) {
            v = lowest[static_cast<std::size_t>(v)];
        }
        return v;
    };
    int rounds = 0;
    while (true) {
        // Edges are located afresh in each round, from the corners the round before rewrote, while
        // the positions stay the same. New pairs arise because a corner now names another vertex,
        // not because a vertex moved.
        const auto edges = tessarin_host::LocateEdges(file, object);
        bool joined = false;
        tessarin_host::ForEachDuplicatePair(
            tessarin_host::EdgeRecordsOf(file.positions, edges), threshold,
            [&](const tessarin_host::DuplicatePair& pair) {
                // The ends are joined in order, first with first and second with second, as the
                // pair matched them.
                for (int end = 0; end < 2; ++end) {
                    const int a =
                        find(edges[static_cast<std::size_t>(pair.edges[0])].vertices[end]);
                    const int b =
                        find(edges[static_cast<std::size_t>(pair.edges[1])].vertices[end]);
                    if (a != b) {
                        // The higher representative is hung below the lower one, which keeps the
                        // lowest member at the top. Joining 4 with 1 sets lowest[4] to 1; joining
                        // that group with 0 later sets lowest[1] to 0, and find(4) then gives 0.
                        lowest[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
                        joined = true;
                    }
                }
            });
        // The search that finds nothing more to join is not counted, so a mesh without pairs takes
        // 0 rounds. The loop must end, since each counted round removes at least one
        // representative.
        if (!joined) {
            return {file.polygonVertices, rounds};
        }
        ++rounds;
        std::size_t corner = 0;
        // Starts at face 0 even when the object begins later, because corner has to be moved past
        // the corners of the faces before it. Those are counted but not rewritten.
        for (std::size_t k = 0; k < object.firstPolygon + object.polygonCount; ++k) {
            for (int end = 0; end < file.polygonSizes[k]; ++end, ++corner) {
                if (k >= object.firstPolygon) {
                    file.polygonVertices[corner] = find(file.polygonVertices[corner]);
                }
            }
        }
    }
}

void ExpectAsTheReference(const MeshFile& file, double threshold) {
    for (const FileObject& object : file.objects) {
        const auto [corners, rounds] = ReferenceWeld(file, object, threshold);
        // Each object is welded in a fresh copy, as the reference does, so the weld of one object
        // cannot influence the result for the next.
        MeshFile welded = file;
        EXPECT_EQ(WeldObject(welded, object, threshold).rounds, rounds);
        EXPECT_EQ(welded.polygonVertices, corners);
        // Started from what a check found, the edges in another order, it
        // welds the same.
        tessarin_host::WeldStart start;
        const auto edges = tessarin_host::LocateEdges(file, object);
        // Fed in reverse, so that a weld whose result depended on the order of the edges would
        // differ from the reference.
        for (auto edge = edges.rbegin(); edge != edges.rend(); ++edge) {
            start.edges.push_back(edge->vertices);
        }
        tessarin_host::ForEachDuplicatePair(
            tessarin_host::EdgeRecordsOf(file.positions, edges), threshold,
            [&](const tessarin_host::DuplicatePair& pair) {
                const auto& a = edges[static_cast<std::size_t>(pair.edges[0])].vertices;
                const auto& b = edges[static_cast<std::size_t>(pair.edges[1])].vertices;
                // A join names vertices, not edge numbers, so the reversed edge list does not
                // upset it. Pairs 1-2 and 4-7 give the joins 1 with 4 and 2 with 7.
                start.pairJoins.push_back({{{a[0], b[0]}, {a[1], b[1]}}});
            });
        MeshFile started = file;
        EXPECT_EQ(WeldObject(started, object, threshold, {}, &start).rounds, rounds);
        EXPECT_EQ(started.polygonVertices, corners);
        // Ends at the first difference, so that one fault does not fill the output with a message
        // for each remaining object.
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

TEST(VertexWeldTest, RoundsThatSearchOnlyAroundWhatMovedWeldAsASearchOfEveryEdge) {
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        MeshFile file = program_testing::CrowdedFile(random, 0.015);
        ExpectAsTheReference(file, 0.01);
        // Far from the origin, in thresholds: the cells cannot hold the
        // coordinates, and every round searches every edge.
        for (auto& position : file.positions) {
            // At 1e12 neighbouring doubles are about 0.0001 apart, still much finer than the
            // threshold of 0.01, so close vertices remain close and pairs remain to be welded. The
            // shift rounds some distances, but the reference works on the same shifted file and
            // sees the same rounding.
            position[0] += 1e12;
        }
        ExpectAsTheReference(file, 0.01);
    }
}

// The object's faces as the findings take them.
tessarin_host::FindingsMesh FacesOf(const MeshFile& file, const FileObject& object) {
    // Corners are stored in one run for all faces, so the object's first corner is the sum of the
    // sizes before it. With sizes 3, 3, 2 and an object of the last face alone, firstCorner is 6
    // and corners is 2.
    std::size_t firstCorner = 0;
    std::size_t corners = 0;
    for (std::size_t k = 0; k < object.firstPolygon + object.polygonCount; ++k) {
        (k < object.firstPolygon ? firstCorner : corners) +=
            static_cast<std::size_t>(file.polygonSizes[k]);
    }
    // The size and corner spans look into the file's own arrays, so the file must outlive the
    // result and its arrays must not be resized meanwhile.
    return {
        file.positions,
        std::span<const int>(file.polygonSizes).subspan(object.firstPolygon, object.polygonCount),
        std::span<const int>(file.polygonVertices).subspan(firstCorner, corners),
        {}};
}

TEST(VertexWeldTest, MendingUnweldedVerticesLeavesNoneAfterOneRound) {
    std::mt19937 random(5);
    for (int mesh = 0; mesh < 50; ++mesh) {
        SCOPED_TRACE(mesh);
        // Crowded, so that groups chain and their welds bring edges
        // together.
        const MeshFile file = program_testing::CrowdedFile(random, 0.015);
        const FileObject& object = file.objects[0];
        constexpr double kThreshold = 0.01;
        tessarin_host::WeldChoices choices;
        choices.mends = tessarin_host::kUnweldedVertices;
        MeshFile searched = file;
        const WeldOutcome outcome = WeldObject(searched, object, kThreshold, choices);
        // Vertices within the threshold of one another fall into one group, and a weld moves no
        // position. The vertices still named are then farther apart than the threshold, so no new
        // pair can arise for a second round. A mesh with nothing to join takes 0.
        EXPECT_LE(outcome.rounds, 1);
        tessarin_host::VertexGroupLookup lookup;
        EXPECT_EQ(tessarin_host::FindUnweldedVertices(FacesOf(searched, object), kThreshold, lookup)
                      .Count(),
                  0u);
        EXPECT_EQ(tessarin_host::FindObjectDuplicates(searched, object, kThreshold, 0).pairCount,
                  0u);

        // Started from what the check found, with its findings or without,
        // it welds the same.
        tessarin_host::WeldStart start;
        const auto edges = tessarin_host::LocateEdges(file, object);
        for (const auto& edge : edges) {
            start.edges.push_back(edge.vertices);
        }
        tessarin_host::ForEachDuplicatePair(
            tessarin_host::EdgeRecordsOf(file.positions, edges), kThreshold,
            [&](const tessarin_host::DuplicatePair& pair) {
                const auto& a = edges[static_cast<std::size_t>(pair.edges[0])].vertices;
                const auto& b = edges[static_cast<std::size_t>(pair.edges[1])].vertices;
                start.pairJoins.push_back({{{a[0], b[0]}, {a[1], b[1]}}});
            });
        // The findings are taken from the unwelded file, with the same threshold and the same kind
        // as the weld, because they describe the corners the weld starts from.
        const tessarin_host::MeshFindings found = tessarin_host::FindMeshFindings(
            FacesOf(file, object), kThreshold, tessarin_host::kUnweldedVertices);
        // The cast gives both entries of the list one type; with a bare nullptr the loop would not
        // compile.
        for (const tessarin_host::MeshFindings* given :
             {&found, static_cast<const tessarin_host::MeshFindings*>(nullptr)}) {
            SCOPED_TRACE(given ? "with the check's findings" : "without them");
            MeshFile started = file;
            EXPECT_EQ(WeldObject(started, object, kThreshold, choices, &start, given).rounds,
                      outcome.rounds);
            EXPECT_EQ(started.polygonVertices, searched.polygonVertices);
        }
    }
}

// Two-corner faces that a weld under 0.1 closes one pair per round: the
// face ending at the vertex that the round before moved onto vertex 0 then
// lies within the threshold of the next face, and only then.
MeshFile ChainOfRounds(int rounds) {
    std::vector<std::array<double, 3>> positions{X(0), X(1), X(0.09), X(1)};
    std::vector<int> corners{0, 1, 2, 3};
    // The vertex where the next link attaches. It starts as 2, which the first round turns into 0.
    int tail = 2;
    for (int link = 1; link < rounds; ++link) {
        const int end = static_cast<int>(positions.size());
        positions.insert(positions.end(),
                         {X(5.0 * link), X(link % 2 ? -0.05 : 0.09), X(5.0 * link)});
        corners.insert(corners.end(), {tail, end, end + 1, end + 2});
        tail = end + 1;
    }
    return FileOf(positions, std::vector<int>(corners.size() / 2, 2), corners);
}

TEST(VertexWeldTest, AChainWeldsOnePairARoundUntilItsEnd) {
    MeshFile file = ChainOfRounds(300);
    const WeldOutcome outcome = WeldObject(file, file.objects[0], 0.1);
    EXPECT_EQ(outcome.rounds, 300);
    // Two per round, the near end and the far end of the face that is joined.
    EXPECT_EQ(outcome.joinedVertices, 600u);
    EXPECT_EQ(tessarin_host::FindObjectDuplicates(file, file.objects[0], 0.1, 0).pairCount, 0u);
}

TEST(VertexWeldTest, AStoppedWeldLeavesTheFacesAsTheyWere) {
    MeshFile file = ChainOfRounds(50);
    const std::vector<int> before = file.polygonVertices;
    int asked = 0;
    tessarin_host::WeldChoices choices;
    // Answers yes at the third question, long before the 50 rounds the chain needs.
    choices.stopped = [&] { return ++asked == 3; };
    const WeldOutcome outcome = WeldObject(file, file.objects[0], 0.1, choices);
    EXPECT_TRUE(outcome.stopped);
    // The rounds done before the stop are still reported although their joins do not show in the
    // corners, so for a stopped weld this number says nothing about the state of the file.
    EXPECT_EQ(outcome.rounds, 3);
    EXPECT_EQ(file.polygonVertices, before);
}

} // namespace
