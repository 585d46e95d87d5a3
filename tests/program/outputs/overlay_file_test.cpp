// The overlay of a file's duplicate edges: an OBJ file of lines, one object
// each, whose vertices stand exactly where the file's do.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "overlay_file.h"
#include "text_scan.h"

namespace {

using tessarin_host::DuplicatesOverlay;
using tessarin_host::OverlayObject;

const std::string kHeading = "# Duplicate edges, as lines: shown over the mesh file they were "
                             "found in, they mark where it is to be welded.\n";

TEST(DuplicatesOverlayTest, EachObjectHasItsLinesAndEachVertexOnce) {
    // Vertices 4 and 5 stand where 1 and 2 do, yet are vertices of their own: what is written once
    // per object is the file's vertex, not the position.
    const std::vector<std::array<double, 3>> positions = {{0, 0, 0},         {1, 0, 0}, {1, 1, 0},
                                                          {0.1, 1e-7, -2.5}, {1, 0, 0}, {1, 1, 0}};
    // The seam 1-2 and its copy 4-5 in one object; 2-3 in another.
    const std::vector<OverlayObject> objects = {{"part.left", {{1, 2}, {4, 5}}},
                                                {"part.right", {{2, 3}}}};
    // Vertex numbers run on through the file, as OBJ counts them: the left part uses 1 to 4, so
    // the right part's line is 5 6. Vertex 2 is needed by both parts and is written in both.
    EXPECT_EQ(DuplicatesOverlay(positions, objects), kHeading +
                                                         "o part.left\n"
                                                         "v 1 0 0\nv 1 1 0\nv 1 0 0\nv 1 1 0\n"
                                                         "l 1 2\nl 3 4\n"
                                                         "o part.right\n"
                                                         "v 1 1 0\nv 0.1 1e-07 -2.5\n"
                                                         "l 5 6\n");
    // Without objects the heading alone is left.
    EXPECT_EQ(DuplicatesOverlay(positions, {}), kHeading);
}

TEST(DuplicatesOverlayTest, TheVerticesReadBackAsTheFilesPositions) {
    std::mt19937_64 random(2);
    std::uniform_real_distribution<double> coordinate(-1e3, 1e3);
    std::vector<std::array<double, 3>> positions(200);
    for (auto& p : positions) {
        // The scales reach toward both ends of what a double holds, about 1e-297 and 1e303, where
        // a number printed with too few digits or as a plain decimal would not come back.
        p = {coordinate(random), coordinate(random) * 1e-300, coordinate(random) * 1e300};
    }
    OverlayObject object{"mesh", {}};
    for (int k = 0; k < 100; ++k) {
        // Both ends are drawn freely from the 200 vertices, so vertices are shared between edges
        // and an edge may repeat or even begin and end at one vertex.
        object.edges.push_back({int(random() % 200), int(random() % 200)});
    }
    std::istringstream text(DuplicatesOverlay(positions, {object}));
    std::vector<std::array<double, 3>> vertices;
    std::vector<std::string_view> tokens;
    std::size_t edge = 0;
    for (std::string line; std::getline(text, line);) {
        // The tokens are views into the line, so they are used up before the next getline
        // overwrites it.
        tessarin_host::SplitTokens(line, tokens);
        if (tokens.size() == 4 && tokens[0] == "v") {
            std::array<double, 3> p;
            for (int axis = 0; axis < 3; ++axis) {
                ASSERT_TRUE(tessarin_host::ParseNumber(tokens[axis + 1], p[axis]));
            }
            vertices.push_back(p);
        } else if (tokens.size() == 3 && tokens[0] == "l") {
            // The lines are matched to the edges by their order. The check comes before the index,
            // so a line too many stops the test instead of reading past the edges.
            ASSERT_LT(edge, object.edges.size());
            for (int end = 0; end < 2; ++end) {
                long long number = 0;
                ASSERT_TRUE(tessarin_host::ParseInteger(tokens[end + 1], number));
                // OBJ counts vertices from 1, and a line may name only vertices already read; the
                // index below subtracts that 1.
                ASSERT_GE(number, 1);
                ASSERT_LE(number, static_cast<long long>(vertices.size()));
                // Compared for equality with no tolerance: the text has to give back the same
                // doubles.
                EXPECT_EQ(vertices[static_cast<std::size_t>(number - 1)],
                          positions[static_cast<std::size_t>(object.edges[edge][end])]);
            }
            ++edge;
        }
    }
    EXPECT_EQ(edge, object.edges.size());
}

} // namespace
