// The mesh findings: reversed copies, doubled faces, unwelded vertices and
// zero-length edges, each against comparing every pair, on named meshes,
// on random meshes and on crowded ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>

#include "mesh_findings.h"
#include "reference_findings.h"

namespace {

using tessarin_host::FindingsMesh;
using tessarin_host::FindMeshFindings;
using tessarin_host::kAllMeshFindings;
using tessarin_host::MeshFindings;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using Position = std::array<double, 3>;

// A mesh of faces, its edges numbered as the host numbers them.
struct Mesh {
    std::vector<Position> positions;
    std::vector<int> sizes;
    std::vector<int> corners;
    std::vector<std::array<int, 2>> edges;

    // The corners of all faces stand one after another in `corners`, and `sizes` tells where each
    // face ends. The edges are derived from both lists, so they come last, once these are full.
    Mesh(std::vector<Position> points, const std::vector<std::vector<int>>& faces)
        : positions(std::move(points)) {
        for (const auto& face : faces) {
            sizes.push_back(static_cast<int>(face.size()));
            corners.insert(corners.end(), face.begin(), face.end());
        }
        edges = ReferenceEdges(sizes, corners);
    }
    FindingsMesh View() const { return {positions, sizes, corners, edges}; }
};

// The findings, each printed so that a failure shows them.
struct Found {
    // Pairs of edge numbers. The other lists hold pairs of face numbers, groups of vertex numbers,
    // and single edge numbers.
    std::vector<std::array<int, 2>> reversed;
    std::vector<std::array<std::size_t, 2>> doubled;
    std::vector<std::vector<int>> groups;
    std::vector<int> zeroLength;
    // Lists are compared item by item, so the two ways of finding must agree on the order of their
    // results as well.
    bool operator==(const Found&) const = default;
};

// Turns the findings into plain nested lists that can be compared and printed. The groups arrive
// flat: group g is the stretch of `members` from groupStart[g] up to groupStart[g + 1], so
// `groupStart` needs one entry more than there are groups.
Found Of(const MeshFindings& findings) {
    Found found{findings.reversedCopies, findings.doubledFaces, {}, findings.zeroLengthEdges};
    const auto& groups = findings.unweldedVertices;
    for (std::size_t g = 0; g < groups.Count(); ++g) {
        found.groups.emplace_back(groups.members.begin() + groups.groupStart[g],
                                  groups.members.begin() + groups.groupStart[g + 1]);
    }
    return found;
}

// Each item must itself be a sequence, a pair or a group. That is why the zero-length edges, plain
// numbers, are printed by a loop of their own.
template <typename T> void PrintList(std::ostream& out, const char* name, const T& items) {
    out << name << ":";
    for (const auto& item : items) {
        out << " (";
        for (const auto& part : item) {
            out << part << " ";
        }
        out << ")";
    }
    out << "\n";
}

std::ostream& operator<<(std::ostream& out, const Found& found) {
    PrintList(out, "reversed", found.reversed);
    PrintList(out, "doubled", found.doubled);
    PrintList(out, "groups", found.groups);
    out << "zero-length:";
    for (int edge : found.zeroLength) {
        out << " " << edge;
    }
    return out;
}

// Fast and Reference take the same view and both pass through Of, so that a difference between
// them is one in the findings themselves.
Found Fast(const Mesh& mesh, double threshold) {
    return Of(FindMeshFindings(mesh.View(), threshold, kAllMeshFindings));
}

Found Reference(const Mesh& mesh, double threshold) {
    return Of(ReferenceFindings(mesh.View(), threshold));
}

struct NamedCase {
    const char* name;
    Mesh mesh;
    double threshold;
    Found expected;
};

// Two triangles side by side, and the other cases built on them:
//   2---3        the seam 1-2 of face 0 and 4-5 of face 1 lie on one line,
//   |\   \       numbered in opposite orders.
//   0--1  4---5 (4 at 1, 5 at 2)
std::vector<NamedCase> Cases() {
    const std::vector<Position> seam = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0},
                                        {1, 1, 0}, {1, 0, 0}, {0, 1, 0}};
    std::vector<NamedCase> cases;
    // Edges: 0-1 0, 1-2 1, 0-2 2, 3-4 3, 4-5 4, 3-5 5. Edge 1 runs 1 -> 2,
    // edge 4 runs 4 -> 5, the same way: a duplicate, not a reversed copy.
    cases.push_back({"an open seam whose sides run the same way is no reversed copy",
                     Mesh(seam, {{0, 1, 2}, {3, 4, 5}}), 0.001,
                     Found{{}, {}, {{1, 4}, {2, 5}}, {}}});
    // Vertex 4 at (0,1), vertex 5 at (1,0): edge 4 runs 4 -> 5 against 1 -> 2.
    cases.push_back({"an open seam whose sides run opposite ways is a reversed copy",
                     Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}},
                          {{0, 1, 2}, {3, 4, 5}}),
                     0.001, Found{{{1, 4}}, {}, {{1, 5}, {2, 4}}, {}}});
    // The faces share their vertices, so they share their three edges too. There is no second edge
    // to be a reversed copy, and no vertex to weld.
    cases.push_back({"a face and its flipped copy on the same vertices are doubled",
                     Mesh(seam, {{0, 1, 2}, {2, 1, 0}}), 0.001, Found{{}, {{0, 1}}, {}, {}}});
    // Face 1 starts at the place of vertex 1 and goes round the same way. Edge 0 runs 0 -> 1 and
    // edge 5 runs 3 -> 5, which is back again, and edges 2 and 4 are opposed likewise. Edges 1 and
    // 3 both run from (1, 0, 0) to (0, 1, 0), so they are not in the list.
    cases.push_back({"a face and a rotated copy on other vertices are doubled",
                     Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0.0005}},
                          {{0, 1, 2}, {3, 4, 5}}),
                     0.001, Found{{{0, 5}, {2, 4}}, {{0, 1}}, {{0, 5}, {1, 3}, {2, 4}}, {}}});
    // The second face visits 0, 2, 1, 3. No turn or flip of 0, 1, 2, 3 gives that order, so having
    // the same set of corners is not enough.
    cases.push_back(
        {"faces on the same vertices in another order are not doubled",
         Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}, {0, 2, 1, 3}}), 0.001,
         Found{{}, {}, {}, {}}});
    // The quad repeats its last corner, so its places are those of the triangle, but the numbers
    // of corners differ.
    cases.push_back({"a triangle and a quad on the same points are not doubled",
                     Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 2, 2}}), 0.001,
                     Found{{}, {}, {}, {}}});
    // The steps are 0.0008, below the threshold, and the ends are 0.0016 apart, above it. Nearness
    // therefore carries over from vertex to vertex within a group. Edges 0 and 1 both have zero
    // length but are not reversed copies, as the start of one and the end of the other are those
    // two ends.
    cases.push_back({"a chain of near vertices is one group though its ends lie apart",
                     Mesh({{0, 0, 0}, {0.0008, 0, 0}, {0.0016, 0, 0}, {5, 0, 0}}, {{0, 1, 2, 3}}),
                     0.001, Found{{}, {}, {{0, 1, 2}}, {0, 1}}});
    // 0.5 is exact in binary, so the difference equals the threshold without rounding and shows
    // that the comparison is strict.
    cases.push_back({"a difference of exactly the threshold does not match",
                     Mesh({{0, 0, 0}, {0.5, 0, 0}, {3, 0, 0}}, {{0, 1, 2}}), 0.5, Found{}});
    cases.push_back({"-0.0 and 0.0 lie together",
                     Mesh({{-0.0, 0, 0}, {0.0, -0.0, 0}, {3, 0, 0}}, {{0, 1, 2}}), 0.001,
                     Found{{}, {}, {{0, 1}}, {0}}});
    // Both faces use vertices 0 and 1, and their third corners, 2 and 3, lie together. Were a
    // vertex taken to match itself by its number, the faces would be doubled; positions decide,
    // and a NaN is near nothing.
    cases.push_back(
        {"a NaN vertex matches nothing, not even its own copy",
         Mesh({{kNaN, 0, 0}, {kNaN, 0, 0}, {3, 0, 0}, {3, 0, 0}}, {{0, 1, 2}, {1, 0, 3}}), 0.001,
         Found{{}, {}, {{2, 3}}, {}}});
    // Infinity minus infinity is NaN, which is below no threshold, so even a flipped face on the
    // very same vertices is not doubled.
    cases.push_back(
        {"an infinite vertex matches nothing, not even its own copy",
         Mesh({{kInf, 0, 0}, {kInf, 0, 0}, {0, 1, 0}, {2, 2, 2}}, {{0, 2, 3}, {3, 2, 0}}), 0.001,
         Found{}});
    // These faces are doubled under 0.001. Here their corners differ by 0, which is not less than
    // 0.
    cases.push_back({"under a threshold of 0 nothing matches", Mesh(seam, {{0, 1, 2}, {2, 1, 0}}),
                     0.0, Found{}});
    cases.push_back({"under a NaN threshold nothing matches", Mesh(seam, {{0, 1, 2}, {2, 1, 0}}),
                     kNaN, Found{}});
    // Vertex 3 lies exactly on vertex 0, but no face has it as a corner.
    cases.push_back({"a vertex the faces do not use is in no group",
                     Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {{0, 1, 2}}), 0.001,
                     Found{}});
    // Edge 0-1 has length 0.0005: both a zero-length edge and, put both
    // ways, never its own reversed copy.
    cases.push_back({"a zero-length edge is no reversed copy of itself",
                     Mesh({{0, 0, 0}, {0.0005, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}), 0.001,
                     Found{{}, {}, {{0, 1}}, {0}}});
    // Edges 0-1 (a to b) and 1-2 (b to a'): a fold back over one edge.
    cases.push_back({"an edge folded back over itself at a shared vertex is a reversed copy",
                     Mesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 0.0002}, {0, 5, 0}}, {{0, 1, 2, 3}}), 0.001,
                     Found{{{0, 1}}, {}, {{0, 2}}, {}}});
    // Doubles near 1e15 are 0.125 apart, so vertices 0 and 1 are neighbouring doubles and still
    // within 0.25. Divided by the threshold the coordinate is 4e15, far more than a 32-bit cell
    // number could hold.
    cases.push_back({"huge coordinates a tiny threshold apart",
                     Mesh({{1e15, 0, 0}, {1e15 + 0.125, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}), 0.25,
                     Found{{}, {}, {{0, 1}}, {0}}});
    // Cells 2.5 wide from the lowest vertex: 2.4 and 2.6 lie on either side
    // of a border in every coordinate.
    cases.push_back({"a pair across a cell corner, apart in every coordinate",
                     Mesh({{0, 0, 0}, {2.4, 2.4, 2.4}, {2.6, 2.6, 2.6}}, {{0, 1, 2}}), 1.0,
                     Found{{}, {}, {{1, 2}}, {1}}});
    // The distance between the two ends overflows to infinity, so the extent of this mesh is not a
    // finite number. The pair at the origin must be found all the same.
    cases.push_back(
        {"vertices at both ends of the doubles, and a pair between them",
         Mesh({{-DBL_MAX, 0, 0}, {DBL_MAX, 0, 0}, {0, 0, 0}, {0.0005, 0, 0}}, {{0, 1, 2, 3}}),
         0.001, Found{{}, {}, {{2, 3}}, {2}}});
    // The reciprocal of 1e-310 overflows to infinity, so scaling by it would not work. Vertex 2 is
    // 1e-300 away, far outside the threshold, and must stay apart from the two at the origin.
    cases.push_back({"a threshold below the smallest normal double",
                     Mesh({{0, 0, 0}, {0, 0, 0}, {1e-300, 0, 0}}, {{0, 1, 2}}), 1e-310,
                     Found{{}, {}, {{0, 1}}, {0}}});
    return cases;
}

TEST(MeshFindingsTest, NamedMeshesGiveWhatTheyShow) {
    for (const NamedCase& named : Cases()) {
        SCOPED_TRACE(named.name);
        EXPECT_EQ(Fast(named.mesh, named.threshold), named.expected);
        // The reference is held to the same hand-written answers, because the random tests below
        // take its word for what is right.
        EXPECT_EQ(Reference(named.mesh, named.threshold), named.expected);
    }
}

TEST(MeshFindingsTest, ChecksNotAskedForStayEmpty) {
    // Vertex 3 lies 0.0001 from vertex 0, and face 1 is face 0 flipped with 3 in place of 0. So
    // there is a vertex group and a doubled face to find, and an empty list means that the check
    // was not run.
    Mesh mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.0001, 0, 0}}, {{0, 1, 2}, {2, 1, 3}});
    MeshFindings findings = FindMeshFindings(mesh.View(), 0.001, tessarin_host::kZeroLengthEdges);
    EXPECT_EQ(findings.unweldedVertices.Count(), 0u);
    EXPECT_TRUE(findings.doubledFaces.empty());
    findings = FindMeshFindings(mesh.View(), 0.001, tessarin_host::kDoubledFaces);
    EXPECT_EQ(findings.doubledFaces.size(), 1u);
    // Matching the two faces depends on vertices 0 and 3 lying together, yet that group must not
    // be reported when only doubled faces are asked for.
    EXPECT_EQ(findings.unweldedVertices.Count(), 0u);
}

// Random meshes of a few dozen points on a lattice a few thresholds wide,
// moved by up to a threshold and a half, some points repeated exactly and
// a few of them special; faces of 1 to 5 corners, some of them copies of
// another face turned or flipped.
Mesh RandomMesh(std::mt19937& random, double threshold, int points, int faces, int spread) {
    std::uniform_int_distribution<int> cell(0, spread);
    std::uniform_real_distribution<double> jitter(-1.5 * threshold, 1.5 * threshold);
    std::uniform_int_distribution<int> percent(0, 99);
    const double specials[] = {kNaN, kInf, -kInf, -0.0, 0.0, DBL_MAX, 1e300};
    std::vector<Position> positions;
    for (int p = 0; p < points; ++p) {
        Position position;
        if (!positions.empty() && percent(random) < 15) {
            position = positions[std::uniform_int_distribution<std::size_t>(0, positions.size() -
                                                                                   1)(random)];
        } else {
            // Lattice points are two thresholds apart and move by up to one and a half, so
            // neighbours can end up on either side of the threshold.
            for (double& coordinate : position) {
                coordinate = cell(random) * 2 * threshold + jitter(random);
            }
            if (percent(random) < 3) {
                position[static_cast<std::size_t>(percent(random) % 3)] =
                    specials[static_cast<std::size_t>(percent(random)) % std::size(specials)];
            }
        }
        positions.push_back(position);
    }
    std::uniform_int_distribution<int> vertex(0, points - 1);
    std::uniform_int_distribution<int> cornerCount(1, 5);
    std::vector<std::vector<int>> list;
    for (int f = 0; f < faces; ++f) {
        if (!list.empty() && percent(random) < 20) {
            std::vector<int> copy =
                list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(random)];
            // The remainder needs a face that is not empty, which holds because corner counts
            // start at 1.
            std::rotate(copy.begin(), copy.begin() + percent(random) % copy.size(), copy.end());
            if (percent(random) < 50) {
                std::reverse(copy.begin(), copy.end());
            }
            // A copy on other vertices where some lie at the same place.
            for (int& corner : copy) {
                if (percent(random) < 30) {
                    corner = vertex(random);
                }
            }
            list.push_back(copy);
            continue;
        }
        std::vector<int> face(static_cast<std::size_t>(cornerCount(random)));
        for (int& corner : face) {
            // Corners are drawn independently, so a face can name the same vertex twice.
            corner = vertex(random);
        }
        list.push_back(face);
    }
    return Mesh(positions, list);
}

TEST(MeshFindingsTest, RandomMeshesGiveWhatComparingEveryPairGives) {
    // The seed is constant, so a failing round comes back on the next run. The rounds draw from
    // one generator, so a round cannot be repeated without those before it.
    std::mt19937 random(23);
    const double thresholds[] = {0.001, 0.5, 1.0, 3.7, 1e-9};
    int withFindings[4] = {0, 0, 0, 0};
    for (int round = 0; round < 300; ++round) {
        const double threshold = thresholds[round % std::size(thresholds)];
        const int spread = 1 + round % 7;
        // Between 10 and 69 points and 5 to 44 faces: small, because the reference compares every
        // pair. The threshold repeats every 5 rounds and the spread every 7, so the two meet in
        // all 35 combinations.
        Mesh mesh = RandomMesh(random, threshold, 10 + round % 60, 5 + round % 40, spread);
        SCOPED_TRACE("round " + std::to_string(round));
        Found expected = Reference(mesh, threshold);
        ASSERT_EQ(Fast(mesh, threshold), expected);
        // Each comparison adds 1 for a round whose expected list is not empty.
        withFindings[0] += !expected.reversed.empty();
        withFindings[1] += !expected.doubled.empty();
        withFindings[2] += !expected.groups.empty();
        withFindings[3] += !expected.zeroLength.empty();
    }
    // The meshes exercise every finding, not only their absence.
    for (int count : withFindings) {
        // A finding must turn up in more than 30 of the 300 rounds. If a change to RandomMesh made
        // one rare, agreement on empty lists would prove little.
        EXPECT_GT(count, 30);
    }
}

// Crowded: every point near many of another lattice's points, as in the
// benchmark's crowded mesh, with two-corner faces and quads.
TEST(MeshFindingsTest, CrowdedMeshesGiveWhatComparingEveryPairGives) {
    std::mt19937 random(7);
    std::vector<Position> positions;
    for (int x = 0; x < 6; ++x) {
        for (int y = 0; y < 6; ++y) {
            for (int z = 0; z < 6; ++z) {
                // Neighbours along an axis of one lattice are 1.01 apart, just outside the
                // threshold of 1.0. The other lattice is shifted by half a unit, so its nearest
                // points differ by 0.5 or 0.51 in each coordinate, and an inner point lies near
                // eight of them.
                positions.push_back({x * 1.01, y * 1.01, z * 1.01});
                positions.push_back({x * 1.01 + 0.5, y * 1.01 + 0.5, z * 1.01 + 0.5});
            }
        }
    }
    std::uniform_int_distribution<int> vertex(0, static_cast<int>(positions.size()) - 1);
    // The 432 points stay the same over the rounds; the faces are drawn anew.
    for (int round = 0; round < 4; ++round) {
        std::vector<std::vector<int>> faces;
        for (int f = 0; f < 600; ++f) {
            // Every third face is a quad and the others have two corners, which makes 200 quads
            // among 600 faces.
            std::vector<int> face(f % 3 == 0 ? 4 : 2);
            for (int& corner : face) {
                corner = vertex(random);
            }
            faces.push_back(face);
        }
        Mesh mesh(positions, faces);
        SCOPED_TRACE("round " + std::to_string(round));
        Found expected = Reference(mesh, 1.0);
        // Guards against a round in which both ways agree merely because there is no reversed copy
        // to find.
        EXPECT_FALSE(expected.reversed.empty());
        EXPECT_EQ(Fast(mesh, 1.0), expected);
    }
}

} // namespace
