// An object's mesh keeps the vertices its corners name, renumbered in file
// order, however those vertices lie in the file: close together, far apart,
// or one named many times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mesh_file.h"
#include "scene_building.h"

namespace {

using tessarin_host::FileObject;
using tessarin_host::MeshFile;
using tessarin_host::ObjectMesh;

// A file of `vertices` vertices at x = 0, 1, 2, ... and one object with
// the polygons given, as sizes and corners.
MeshFile FileOf(int vertices, std::vector<int> sizes, std::vector<int> corners) {
    MeshFile file;
    for (int v = 0; v < vertices; ++v) {
        file.positions.push_back({static_cast<double>(v), 0, 0});
    }
    file.polygonSizes = std::move(sizes);
    file.polygonVertices = std::move(corners);
    file.objects.push_back({"", 0, file.polygonSizes.size()});
    return file;
}

TEST(ObjectMeshTest, KeepsTheVerticesItsCornersNameInFileOrder) {
    struct Case {
        const char* name;
        int vertices;
        std::vector<int> sizes;
        std::vector<int> corners;
        std::vector<double> keptX;
        std::vector<int> renumbered;
    };
    const Case cases[] = {
        {"vertices side by side", 5, {3}, {4, 2, 3}, {2, 3, 4}, {2, 0, 1}},
        {"a gap between the vertices", 8, {3}, {7, 1, 4}, {1, 4, 7}, {2, 0, 1}},
        {"two vertices far apart", 100000, {2}, {99999, 0}, {0, 99999}, {1, 0}},
        {"a few vertices far apart, some named twice",
         50000,
         {3, 3},
         {40000, 7, 49999, 7, 40000, 3},
         {3, 7, 40000, 49999},
         {2, 1, 3, 1, 2, 0}},
        {"one vertex named by every corner", 3, {3}, {1, 1, 1}, {1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshFile file = FileOf(c.vertices, c.sizes, c.corners);
        standin::MeshData mesh = ObjectMesh(file, file.objects[0]);
        std::vector<double> keptX;
        for (const auto& p : mesh.positions) {
            keptX.push_back(p.GetX());
        }
        EXPECT_EQ(keptX, c.keptX);
        EXPECT_EQ(mesh.polygonSizes, c.sizes);
        EXPECT_EQ(mesh.polygonVertices, c.renumbered);
    }
}

TEST(ObjectMeshTest, AnObjectTakesOnlyItsOwnPolygons) {
    // Three triangles; the object is the middle one.
    MeshFile file = FileOf(9, {3, 3, 3}, {0, 1, 2, 5, 4, 3, 6, 7, 8});
    FileObject middle{"", 1, 1};
    standin::MeshData mesh = ObjectMesh(file, middle);
    ASSERT_EQ(mesh.positions.size(), 3u);
    EXPECT_EQ(mesh.positions[0].GetX(), 3);
    EXPECT_EQ(mesh.polygonSizes, std::vector<int>{3});
    EXPECT_EQ(mesh.polygonVertices, (std::vector<int>{2, 1, 0}));
}

} // namespace
