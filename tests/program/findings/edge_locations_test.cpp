// Where each edge of an object stands in its file, numbered as the host
// numbers the object's edges.
#include <gtest/gtest.h>

#include <random>

#include "edge_locations.h"
#include "scene_building.h"
#include "standin.h"
#include "xsi_geometry.h"
#include "xsi_siobject.h"

namespace {

using tessarin_host::EdgeLocation;
using tessarin_host::FileObject;
using tessarin_host::LocateEdges;
using tessarin_host::MeshFile;

// Vertex v of the file lies at (v, v * v, 1), so that a position tells its
// vertex.
MeshFile FileOf(int vertexCount, std::vector<int> sizes, std::vector<int> corners,
                std::vector<FileObject> objects) {
    MeshFile file;
    for (int v = 0; v < vertexCount; ++v) {
        file.positions.push_back({double(v), double(v) * v, 1});
    }
    file.polygonSizes = std::move(sizes);
    file.polygonVertices = std::move(corners);
    // The count has to be read before the next line moves the objects away.
    file.namesObjects = objects.size() > 1;
    file.objects = std::move(objects);
    return file;
}

// The vertices of each edge of an object as the host gives them, told by
// their positions.
std::vector<std::array<int, 2>> HostEdges(const XSI::CRef& object) {
    // The ends are read back from positions, not from the host's vertex numbers. This gives
    // vertices of the file whatever numbers the host uses within one object. Entry k belongs to
    // the host's edge k.
    XSI::PolygonMesh mesh(XSI::X3DObject(object).GetActivePrimitive().GetGeometry(0));
    XSI::CEdgeRefArray edges = mesh.GetEdges();
    std::vector<std::array<int, 2>> ends;
    for (int k = 0; k < edges.GetCount(); ++k) {
        XSI::CVertexRefArray vertices = XSI::Edge(edges[k]).GetVertices();
        // Only x is needed, since FileOf puts vertex v at x = v. Such small whole numbers are
        // exact in a double, so the cast loses nothing.
        ends.push_back({static_cast<int>(XSI::Vertex(vertices[0]).GetPosition().GetX()),
                        static_cast<int>(XSI::Vertex(vertices[1]).GetPosition().GetX())});
    }
    return ends;
}

std::vector<std::array<int, 2>> Ends(const std::vector<EdgeLocation>& edges) {
    std::vector<std::array<int, 2>> ends;
    for (const EdgeLocation& edge : edges) {
        ends.push_back(edge.vertices);
    }
    return ends;
}

std::vector<std::size_t> FirstPolygons(const std::vector<EdgeLocation>& edges) {
    std::vector<std::size_t> polygons;
    for (const EdgeLocation& edge : edges) {
        polygons.push_back(edge.firstPolygon);
    }
    return polygons;
}

class EdgeLocationsTest : public testing::Test {
protected:
    void SetUp() override { standin::Reset(); }
    void TearDown() override { standin::Reset(); }
};

TEST_F(EdgeLocationsTest, EachEdgeHasItsEndsAndTheFirstPolygonThatUsesIt) {
    struct LocationCase {
        const char* name;
        MeshFile file;
        std::vector<std::array<int, 2>> ends;
        std::vector<std::size_t> firstPolygons;
    };
    // Edges are numbered as the corners first reach them, the closing edge last, and each is
    // stored with its lower vertex first. In the second case the polygon 2, 1, 3 meets edge 1-2
    // again, which keeps its number and its first polygon 0, while 1-3 and 2-3 become edges 3 and
    // 4 of polygon 1. With two corners, 1 and 0, the way there and the closing way are the same
    // edge.
    const LocationCase cases[] = {
        //   3---2
        //   |   |   one quad: the last corner closes the polygon, lower end first
        //   0---1
        {"a quad",
         FileOf(4, {4}, {0, 1, 2, 3}, {{"", 0, 1}}),
         {{0, 1}, {1, 2}, {2, 3}, {0, 3}},
         {0, 0, 0, 0}},
        {"a shared edge belongs to the first polygon that uses it",
         FileOf(4, {3, 3}, {0, 1, 2, 2, 1, 3}, {{"", 0, 2}}),
         {{0, 1}, {1, 2}, {0, 2}, {1, 3}, {2, 3}},
         {0, 0, 0, 1, 1}},
        {"winding does not change the ends",
         FileOf(3, {3}, {2, 1, 0}, {{"", 0, 1}}),
         {{1, 2}, {0, 1}, {0, 2}},
         {0, 0, 0}},
        {"a repeated corner makes no edge",
         FileOf(3, {4}, {0, 1, 1, 2}, {{"", 0, 1}}),
         {{0, 1}, {1, 2}, {0, 2}},
         {0, 0, 0}},
        {"a polygon of two corners is one edge",
         FileOf(2, {2}, {1, 0}, {{"", 0, 1}}),
         {{0, 1}},
         {0}},
        {"the second object's polygons and vertices keep their place in the file",
         FileOf(6, {3, 3}, {0, 1, 2, 5, 4, 3}, {{"a", 0, 1}, {"b", 1, 1}}),
         {{4, 5}, {3, 4}, {3, 5}},
         {1, 1, 1}},
    };
    for (const LocationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The last object is the one examined. In the case of two objects this is the one that
        // starts at polygon 1, so its polygon numbers must count from the start of the file.
        const FileObject& object = c.file.objects.back();
        std::vector<EdgeLocation> edges = LocateEdges(c.file, object);
        EXPECT_EQ(Ends(edges), c.ends);
        EXPECT_EQ(FirstPolygons(edges), c.firstPolygons);
    }
}

TEST_F(EdgeLocationsTest, TheNumberingIsTheHosts) {
    // Random polygons over few vertices, so that edges repeat, run both ways
    // and corners repeat; two objects per file.
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const int vertexCount = std::uniform_int_distribution<int>(2, 12)(random);
        std::vector<int> sizes;
        std::vector<int> corners;
        const int polygons = std::uniform_int_distribution<int>(2, 20)(random);
        for (int p = 0; p < polygons; ++p) {
            // Sizes start at 2 and corners are drawn freely, so a polygon may have the same vertex
            // at every corner and add no edge at all.
            const int size = std::uniform_int_distribution<int>(2, 6)(random);
            sizes.push_back(size);
            for (int k = 0; k < size; ++k) {
                corners.push_back(std::uniform_int_distribution<int>(0, vertexCount - 1)(random));
            }
        }
        // With at least two polygons neither object is empty. Seven polygons, for example, are
        // split into 0 to 2 and 3 to 6.
        const std::size_t split = static_cast<std::size_t>(polygons / 2);
        MeshFile file = FileOf(vertexCount, sizes, corners,
                               {{"first", 0, split}, {"second", split, polygons - split}});
        // Each round builds into an empty scene, so the objects of earlier rounds do not pile up.
        standin::ClearScene();
        std::vector<tessarin_host::BuiltObject> built = tessarin_host::BuildScene(file, "f");
        // The loop below reads both built objects, so the test stops here if there are not two. It
        // also relies on their order being that of the file's objects.
        ASSERT_EQ(built.size(), 2u);
        for (std::size_t k = 0; k < 2; ++k) {
            std::vector<EdgeLocation> edges = LocateEdges(file, file.objects[k]);
            // Comparing whole lists checks the numbering as well as the ends: the same edges in
            // another order would fail.
            EXPECT_EQ(Ends(edges), HostEdges(built[k].object));
            for (const EdgeLocation& edge : edges) {
                // Both objects draw on the same vertices, so the same two ends may also be joined
                // in the other object. The first polygon must still be one of this object's own,
                // numbered within the file.
                EXPECT_GE(edge.firstPolygon, file.objects[k].firstPolygon);
                EXPECT_LT(edge.firstPolygon,
                          file.objects[k].firstPolygon + file.objects[k].polygonCount);
            }
        }
    }
}

} // namespace
