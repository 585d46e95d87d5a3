// The stand-in host's scene and meshes, seen through the SDK as the plug-in
// sees them.
#include <cfloat>
#include <cmath>
#include <stdexcept>

#include "helpers.h"
#include "xsi_application.h"
#include "xsi_geometry.h"
#include "xsi_siobject.h"

namespace {

using Ends = std::vector<std::array<int, 2>>;

// The vertex indices of each edge, read through the SDK, as vertex positions'
// x coordinates: every test mesh here puts vertex v at x = v.
Ends EdgesOf(const XSI::CRef& object) {
    XSI::X3DObject x3d(object);
    XSI::PolygonMesh mesh = x3d.GetActivePrimitive().GetGeometry(DBL_MAX);
    XSI::CEdgeRefArray edges = mesh.GetEdges();
    Ends ends;
    for (int i = 0; i < edges.GetCount(); ++i) {
        XSI::CVertexRefArray vertices = XSI::Edge(edges[i]).GetVertices();
        // A wrong count is recorded without stopping the loop, so the reads below still run and
        // the failing edge also shows in the returned list.
        EXPECT_EQ(vertices.GetCount(), 2);
        ends.push_back({static_cast<int>(XSI::Vertex(vertices[0]).GetPosition().GetX()),
                        static_cast<int>(XSI::Vertex(vertices[1]).GetPosition().GetX())});
    }
    return ends;
}

// `corners` is one flat list that `sizes` cuts into consecutive runs: {4, 4} takes corners 0 to 3,
// then 4 to 7. Nothing is checked here, so the refusal test can pass lists that disagree through
// to AddPolygonMesh.
standin::MeshData OnXAxis(int vertexCount, std::vector<int> sizes, std::vector<int> corners) {
    standin::MeshData mesh;
    for (int v = 0; v < vertexCount; ++v) {
        mesh.positions.emplace_back(v, 0, 0);
    }
    mesh.polygonSizes = std::move(sizes);
    mesh.polygonVertices = std::move(corners);
    return mesh;
}

struct NumberingCase {
    const char* name;
    standin::MeshData mesh;
    // In edge index order, so comparing the lists checks the numbering as well as which edges
    // exist.
    Ends expected;
};

class HostMeshTest : public HostTest {};

TEST_F(HostMeshTest, EdgesAreNumberedByFirstAppearanceWithTheLowerVertexFirst) {
    // Each polygon is walked corner to corner and closed back to its first. In the welded case the
    // second quad's sides are 1-2, 2-5, 5-4 and 4-1; the last is already edge 1, so seven edges
    // result, not eight. The two-cornered polygon likewise closes over its own single edge.
    const NumberingCase cases[] = {
        {"quad", OnXAxis(4, {4}, {0, 1, 2, 3}), {{0, 1}, {1, 2}, {2, 3}, {0, 3}}},
        {"reversed winding keeps directions",
         OnXAxis(4, {4}, {3, 2, 1, 0}),
         {{2, 3}, {1, 2}, {0, 1}, {0, 3}}},
        {"welded quads share one edge",
         OnXAxis(6, {4, 4}, {0, 1, 4, 3, 1, 2, 5, 4}),
         {{0, 1}, {1, 4}, {3, 4}, {0, 3}, {1, 2}, {2, 5}, {4, 5}}},
        {"repeated corner makes no edge", OnXAxis(3, {4}, {0, 1, 1, 2}), {{0, 1}, {1, 2}, {0, 2}}},
        {"two corners make one edge", OnXAxis(2, {2}, {1, 0}), {{0, 1}}},
        {"one corner makes none", OnXAxis(1, {1}, {0}), {}},
        {"empty polygon", OnXAxis(3, {0, 3}, {0, 1, 2}), {{0, 1}, {1, 2}, {0, 2}}},
        {"no polygons", OnXAxis(3, {}, {}), {}},
    };
    for (const NumberingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases pile up in one scene under one name; the edges are read through the returned
        // reference, so the shared name does not mix them up.
        EXPECT_EQ(EdgesOf(standin::AddPolygonMesh(L"m", c.mesh)), c.expected);
    }
}

TEST_F(HostMeshTest, AFanAroundOnePoleHasOneSpokeAndOneRimEdgePerTriangle) {
    XSI::CRef fan = standin::AddPolygonMesh(L"fan", testing_meshes::Fan(100000));
    // 100000 triangles have 300000 sides; each of the 100000 spokes is shared by two triangles and
    // counted once, which leaves 200000.
    EXPECT_EQ(standin::EdgeCount(fan), 200000);
}

TEST_F(HostMeshTest, BadPolygonListsAreRefusedWithWhatWasWrong) {
    struct BadCase {
        const char* name;
        standin::MeshData mesh;
        const char* message;
    };
    // Each case breaks one rule, and the message must give the numbers at fault: a size of 4 with
    // three corners given must report both counts.
    const BadCase cases[] = {
        {"index past the end", OnXAxis(3, {3}, {0, 1, 3}), "corner 2 names vertex 3 of 3"},
        {"negative index", OnXAxis(3, {3}, {0, -1, 2}), "corner 1 names vertex -1 of 3"},
        {"sizes too large", OnXAxis(3, {4}, {0, 1, 2}), "add up to 4 corners, but 3 are given"},
        {"negative size", OnXAxis(3, {-1}, {}), "polygon 0 has a negative size"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            standin::AddPolygonMesh(L"bad", c.mesh);
            // Reached only when the bad mesh was taken without an exception; an exception of
            // another type is not caught below and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            // Only a part of the message is compared, so the text around it may change freely.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST_F(HostMeshTest, PositionsComeBackExactly) {
    XSI::CRef object = standin::AddPolygonMesh(
        L"m", testing_meshes::Segments({{{1e300, -0.0, 1e-300}, {4, 5, 6}}}));
    XSI::X3DObject x3d(object);
    XSI::PolygonMesh mesh = x3d.GetActivePrimitive().GetGeometry(DBL_MAX);
    XSI::CVertexRefArray ends = XSI::Edge(mesh.GetEdges()[0]).GetVertices();
    XSI::MATH::CVector3 p0 = XSI::Vertex(ends[0]).GetPosition();
    // Compared with no tolerance. 1e300 and 1e-300 lie outside the range of a float, so a pass
    // through single precision would turn them into infinity and zero.
    EXPECT_EQ(p0.GetX(), 1e300);
    // -0.0 compares equal to 0.0, so an equality check would not notice a lost sign.
    EXPECT_TRUE(std::signbit(p0.GetY()));
    EXPECT_EQ(p0.GetZ(), 1e-300);
    EXPECT_EQ(XSI::Vertex(ends[1]).GetPosition().GetZ(), 6);
}

TEST_F(HostMeshTest, NamesAndFullNames) {
    XSI::CRef model = standin::AddModel(L"chair");
    XSI::CRef leg = standin::AddPolygonMesh(L"leg", testing_meshes::Quad(), model);
    XSI::CRef secondLeg = standin::AddPolygonMesh(L"leg", testing_meshes::Quad(), model);
    XSI::CRef loose = standin::AddPolygonMesh(L"bad\nname\x7f", testing_meshes::Quad());
    XSI::CRef light = standin::AddNull(L"light");

    EXPECT_EQ(XSI::SIObject(leg).GetName(), L"leg");
    EXPECT_EQ(XSI::SIObject(leg).GetFullName(), L"chair.leg");
    // The second object of the same name under the same model gets a number appended to stay
    // distinct.
    EXPECT_EQ(XSI::SIObject(secondLeg).GetFullName(), L"chair.leg1");
    // The newline and the delete character each become an underscore, and without a parent there
    // is no model prefix.
    EXPECT_EQ(XSI::SIObject(loose).GetFullName(), L"bad_name_");
    EXPECT_EQ(XSI::SIObject(leg).GetType(), L"polymsh");
    EXPECT_EQ(XSI::SIObject(light).GetType(), L"null");
    EXPECT_EQ(XSI::SIObject(model).GetType(), L"#model");
    EXPECT_THROW(standin::AddNull(L""), std::invalid_argument);
    // The name is acceptable here; it is the parent, a null instead of a model, that is refused.
    EXPECT_THROW(standin::AddNull(L"x", light), std::invalid_argument);
}

TEST_F(HostMeshTest, ReferencesToObjectsGoneAfterAResetGiveNothing) {
    XSI::CRef object = standin::AddPolygonMesh(L"m", testing_meshes::Quad());
    XSI::X3DObject x3d(object);
    XSI::PolygonMesh mesh = x3d.GetActivePrimitive().GetGeometry(DBL_MAX);
    XSI::CRef edge = mesh.GetEdges()[0];
    standin::Reset();
    // Added after the reset so that there is a live object a stale handle could wrongly resolve
    // to; in an empty scene the checks below would prove less.
    standin::AddPolygonMesh(L"other", testing_meshes::Quad());

    EXPECT_FALSE(object.IsValid());
    EXPECT_EQ(XSI::SIObject(object).GetType(), L"");
    EXPECT_EQ(mesh.GetEdges().GetCount(), 0);
    EXPECT_EQ(XSI::Edge(edge).GetVertices().GetCount(), 0);
    // Each step of the chain must be callable on the empty result of the one before; only the last
    // reference is checked.
    EXPECT_FALSE(XSI::X3DObject(object).GetActivePrimitive().GetGeometry(0).GetRef().IsValid());
}

// Every handle of the walk over a mesh, kept while the scene is emptied and
// a new object takes the old one's place: each resolves to nothing, however
// many edges the new object has.
TEST_F(HostMeshTest, TheWalksHandlesKeptAcrossANewSceneGiveNothing) {
    XSI::CRef object = standin::AddPolygonMesh(L"m", testing_meshes::Quad());
    XSI::PolygonMesh mesh = XSI::X3DObject(object).GetActivePrimitive().GetGeometry(DBL_MAX);
    XSI::CEdgeRefArray edges = mesh.GetEdges();
    XSI::CVertexRefArray ends = XSI::Edge(edges[1]).GetVertices();
    XSI::CRef end = ends[1];
    // The vertex must start at a nonzero x, or the zero position expected at the end could not be
    // told from its real one.
    ASSERT_NE(XSI::Vertex(end).GetPosition().GetX(), 0.0);
    standin::ClearScene();
    // A fan of 8 has 16 edges against the quad's four, so the old edge indices would all be in
    // range in the new mesh.
    XSI::CRef other = standin::AddPolygonMesh(L"m", testing_meshes::Fan(8));
    // The new object got the old name with no number appended, so a lookup by name alone would
    // find it.
    ASSERT_EQ(XSI::SIObject(other).GetFullName(), L"m");

    EXPECT_EQ(mesh.GetEdges().GetCount(), 0);
    for (int i = 0; i < edges.GetCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(edges[i].IsValid());
        EXPECT_EQ(XSI::Edge(edges[i]).GetVertices().GetCount(), 0);
    }
    EXPECT_FALSE(ends[0].IsValid());
    EXPECT_FALSE(end.IsValid());
    EXPECT_EQ(XSI::Vertex(end).GetPosition().GetX(), 0.0);
    EXPECT_EQ(XSI::Vertex(end).GetPosition().GetY(), 0.0);
    EXPECT_EQ(XSI::Vertex(end).GetPosition().GetZ(), 0.0);
}

TEST_F(HostMeshTest, OutOfRangeEntriesAreInvalidReferences) {
    XSI::CRef object = standin::AddPolygonMesh(L"m", testing_meshes::Quad());
    XSI::PolygonMesh mesh = XSI::X3DObject(object).GetActivePrimitive().GetGeometry(DBL_MAX);
    XSI::CEdgeRefArray edges = mesh.GetEdges();
    EXPECT_FALSE(edges[-1].IsValid());
    // A quad's edges are 0 to 3, so -1 and 4 are the nearest indices outside either end.
    EXPECT_FALSE(edges[4].IsValid());
    EXPECT_FALSE(XSI::Edge(edges[0]).GetVertices()[2].IsValid());
    // The edge reference is in range, but it names an edge, and an X3DObject made from it must be
    // invalid.
    EXPECT_FALSE(XSI::X3DObject(edges[0]).IsValid());
}

TEST_F(HostMeshTest, ADamagedEdgeGivesFewerVertices) {
    XSI::CRef object = standin::AddPolygonMesh(L"m", testing_meshes::Quad());
    // Leaves edge 2 with one vertex. Edge 1 is checked too, so that damage spreading to other
    // edges would show.
    standin::DamageEdge(object, 2, 1);
    XSI::PolygonMesh mesh = XSI::X3DObject(object).GetActivePrimitive().GetGeometry(DBL_MAX);
    EXPECT_EQ(XSI::Edge(mesh.GetEdges()[2]).GetVertices().GetCount(), 1);
    EXPECT_EQ(XSI::Edge(mesh.GetEdges()[1]).GetVertices().GetCount(), 2);
}

TEST_F(HostMeshTest, SelectionHoldsObjectsInOrder) {
    XSI::CRef a = standin::AddNull(L"a");
    XSI::CRef b = standin::AddPolygonMesh(L"b", testing_meshes::Quad());
    standin::SelectObjects({a, b});
    XSI::Selection selection = XSI::Application().GetSelection();
    // Stops the test on a wrong count, before the entries are read by index.
    ASSERT_EQ(selection.GetCount(), 2);
    EXPECT_EQ(XSI::SIObject(selection[0]).GetName(), L"a");
    EXPECT_EQ(XSI::SIObject(selection[1]).GetName(), L"b");
    // One past the last entry gives an invalid reference, as with the edge and vertex arrays.
    EXPECT_FALSE(selection[2].IsValid());
}

} // namespace
