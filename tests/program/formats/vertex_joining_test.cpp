// Joining the vertices that a file stores apart: only bit-identical
// positions, into the first of them, within one object, and only for the
// formats that store corners apart, unless the user asks to keep them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "mesh_file.h"
#include "scene_building.h"
#include "stl_reader.h"
#include "vertex_joining.h"

namespace {

using tessarin_host::FileObject;
using tessarin_host::JoinIdenticalVertices;
using tessarin_host::MeshFile;
using tessarin_host::ReadingOptions;
using tessarin_host::ReadMeshFile;

using Position = std::array<double, 3>;

// A file of triangles whose corners each have a vertex of their own, as
// STL stores them, in one object.
MeshFile SeparateTriangles(const std::vector<Position>& corners) {
    MeshFile file;
    file.positions = corners;
    for (std::size_t k = 0; k < corners.size(); ++k) {
        file.polygonVertices.push_back(static_cast<int>(k));
    }
    file.polygonSizes.assign(corners.size() / 3, 3);
    file.objects.push_back({"", 0, corners.size() / 3});
    return file;
}

double WithPayload(std::uint64_t payload) {
    const std::uint64_t bits = 0x7FF8000000000000ULL | payload;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(VertexJoiningTest, OnlyBitIdenticalPositionsAreJoinedIntoTheFirstOfThem) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct JoinCase {
        const char* name;
        std::vector<Position> corners;
        std::vector<int> joined;
        std::size_t joinedCount;
    };
    const JoinCase cases[] = {
        {"two triangles of a square share their diagonal",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}},
         {0, 1, 2, 0, 2, 5},
         2},
        {"the next double up stays apart",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {std::nextafter(1.0, 2.0), 1, 0}, {0, 1, 0}},
         {0, 1, 2, 0, 4, 5},
         1},
        {"-0.0 and 0.0 stay apart",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-0.0, 0, 0}, {1, 1, 0}, {0, 1, 0}},
         {0, 1, 2, 3, 2, 5},
         1},
        {"NaNs of the same bits are joined, of other bits not",
         {{nan, 0, 0}, {1, 0, 0}, {1, 1, 0}, {nan, 0, 0}, {WithPayload(5), 0, 0}, {0, 1, 0}},
         {0, 1, 2, 0, 4, 5},
         1},
        {"a triangle with two corners at one place keeps both corners",
         {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}},
         {0, 0, 2},
         1},
        {"nothing in common", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 1, 2}, 0},
        // These two positions have the same hash in the joining's table.
        {"two positions of one hash are told apart",
         {{50968, 0, 0}, {76707, 0, 0}, {1, 1, 0}, {76707, 0, 0}, {50968, 0, 0}, {2, 2, 0}},
         {0, 1, 2, 1, 0, 5},
         2},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeshFile file = SeparateTriangles(c.corners);
        JoinIdenticalVertices(file);
        EXPECT_EQ(file.polygonVertices, c.joined);
        EXPECT_EQ(file.joinedVertices, std::vector<std::size_t>{c.joinedCount});
        EXPECT_EQ(file.positions.size(), c.corners.size());
        EXPECT_EQ(file.polygonSizes, std::vector<int>(c.corners.size() / 3, 3));
    }
}

TEST(VertexJoiningTest, ManyCornersAtOnePlaceBecomeItsFirstVertex) {
    // A fan of 1000 triangles around one point, stored apart: the centre
    // comes 1000 times, each rim point twice.
    std::vector<Position> corners;
    for (int k = 0; k < 1000; ++k) {
        corners.push_back({0, 0, 0});
        corners.push_back({std::cos(k * 0.00628), std::sin(k * 0.00628), 0});
        corners.push_back({std::cos((k + 1) * 0.00628), std::sin((k + 1) * 0.00628), 0});
    }
    MeshFile file = SeparateTriangles(corners);
    JoinIdenticalVertices(file);
    EXPECT_EQ(file.joinedVertices, std::vector<std::size_t>{999 + 999});
    for (int k = 0; k < 1000; ++k) {
        EXPECT_EQ(file.polygonVertices[3 * static_cast<std::size_t>(k)], 0);
        if (k > 0) {
            EXPECT_EQ(file.polygonVertices[3 * static_cast<std::size_t>(k) + 1], 3 * k - 1);
        }
    }
    // The object's vertices, renumbered in file order, are the centre and
    // the rim in order around it.
    EXPECT_EQ(tessarin_host::ObjectMesh(file, file.objects[0]).positions.size(), 1002u);
}

TEST(VertexJoiningTest, VerticesOfTwoObjectsAreNeverJoined) {
    MeshFile file = SeparateTriangles({{0, 0, 0},
                                       {1, 0, 0},
                                       {1, 1, 0},
                                       {0, 0, 0},
                                       {1, 0, 0},
                                       {1, 1, 0},
                                       {0, 0, 0},
                                       {1, 1, 0},
                                       {0, 1, 0}});
    file.objects = {FileObject{"a", 0, 1}, FileObject{"b", 1, 2}};
    JoinIdenticalVertices(file);
    EXPECT_EQ(file.polygonVertices, (std::vector<int>{0, 1, 2, 3, 4, 5, 3, 5, 8}));
    EXPECT_EQ(file.joinedVertices, (std::vector<std::size_t>{0, 2}));
}

std::filesystem::path WriteFile(const std::string& name, const std::string& bytes) {
    std::filesystem::path path = std::filesystem::path(testing::TempDir()) / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(VertexJoiningTest, FilesThatStoreCornersApartAreJoinedUnlessAskedNotTo) {
    const std::string facets = "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                               "vertex 1 1 0\nendloop\nendfacet\n"
                               "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 1 0\n"
                               "vertex 0 1 0\nendloop\nendfacet\n";
    const auto stl = WriteFile("square.stl", "solid square\n" + facets + "endsolid square\n");
    MeshFile joined = ReadMeshFile(stl);
    EXPECT_EQ(joined.polygonVertices, (std::vector<int>{0, 1, 2, 0, 2, 5}));
    EXPECT_EQ(joined.joinedVertices, std::vector<std::size_t>{2});

    ReadingOptions keep;
    keep.joinVertices = false;
    MeshFile apart = ReadMeshFile(stl, keep);
    EXPECT_EQ(apart.polygonVertices, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(apart.joinedVertices.empty());

    // An OBJ file says which corners share a vertex: its vertices stay as
    // they are, even two at one place.
    const auto obj = WriteFile("square.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 0 0\nv 0 1 0\n"
                                             "f 1 2 3\nf 4 3 5\n");
    MeshFile kept = ReadMeshFile(obj);
    EXPECT_EQ(kept.polygonVertices, (std::vector<int>{0, 1, 2, 3, 2, 4}));
    EXPECT_TRUE(kept.joinedVertices.empty());
}

} // namespace
