// Making the scene of a mesh file: names by the host's rule, a model for a
// file that names its objects, and each object's vertices renumbered in file
// order so that edges keep their direction.
#include <gtest/gtest.h>

#include <cfloat>

#include "obj_reader.h"
#include "scene_building.h"
#include "standin.h"
#include "text_encoding.h"
#include "xsi_geometry.h"
#include "xsi_siobject.h"

namespace {

using tessarin_host::BuildScene;
using tessarin_host::HostName;
using tessarin_host::ObjectMesh;
using tessarin_host::ReadObj;

class SceneBuildingTest : public testing::Test {
protected:
    void SetUp() override { standin::Reset(); }
    void TearDown() override { standin::Reset(); }
};

TEST(HostNameTest, LettersDigitsAndUnderscoreStayEverythingElseBecomesAnUnderscore) {
    // Underscores are not merged: the space and the quote in the fourth name give two. A byte that
    // is not valid UTF-8 counts as one character, and an empty name becomes "_", so the result is
    // not empty.
    const std::pair<const char*, const wchar_t*> cases[] = {
        {"cube_01", L"cube_01"},
        {"left wing", L"left_wing"},
        {"a.b-c", L"a_b_c"},
        {"say \"hi\"", L"say__hi_"},
        {"caf\xC3\xA9", L"caf_"},     // one character, two bytes: one underscore
        {"\xF0\x9F\x98\x80!", L"__"}, // four bytes, then one
        {"\xFF", L"_"},
        {"", L"_"},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(HostName(name), expected);
    }
}

TEST_F(SceneBuildingTest, ATakenNameGetsTheSmallestNumberThatMakesItNew) {
    struct NamingCase {
        const char* name;
        std::vector<const wchar_t*> added;
        std::vector<const wchar_t*> fullNames;
    };
    // In the second case the third "a" gets a1; for the fourth a2 is taken, so it gets a3. The
    // number goes after the whole name, so a second "a1" becomes a11 and not a2. Names are cleaned
    // before they are compared, which is why "c\n" and "c\t" collide.
    const NamingCase cases[] = {
        {"the same name again and again", {L"a", L"a", L"a", L"a"}, {L"a", L"a1", L"a2", L"a3"}},
        {"a number the file gave is skipped",
         {L"a", L"a2", L"a", L"a", L"a"},
         {L"a", L"a2", L"a1", L"a3", L"a4"}},
        {"a name that ends in a digit",
         {L"a1", L"a", L"a1", L"a", L"a"},
         {L"a1", L"a", L"a11", L"a2", L"a3"}},
        {"a number that came before its name", {L"b1", L"b", L"b"}, {L"b1", L"b", L"b2"}},
        {"cleaned names count as the same", {L"c\n", L"c\t", L"c_"}, {L"c_", L"c_1", L"c_2"}},
    };
    for (const NamingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the names of one case would still be taken in the next, and the expected
        // numbers would be off.
        standin::ClearScene();
        for (std::size_t k = 0; k < c.added.size(); ++k) {
            XSI::SIObject object(standin::AddNull(c.added[k]));
            EXPECT_EQ(std::wstring(object.GetFullName().GetWideString()), c.fullNames[k]) << k;
        }
    }
}

TEST_F(SceneBuildingTest, NumbersStartAgainInANewSceneAndInEachModel) {
    auto fullName = [](const XSI::CRef& object) {
        return std::wstring(XSI::SIObject(object).GetFullName().GetWideString());
    };
    XSI::CRef first = standin::AddModel(L"first");
    XSI::CRef second = standin::AddModel(L"second");
    standin::AddNull(L"part", first);
    standin::AddNull(L"part", second);
    // Both models already hold a "part", and each one's second gets the number 1: a name is taken
    // within its model, not across the scene.
    EXPECT_EQ(fullName(standin::AddNull(L"part", first)), L"first.part1");
    EXPECT_EQ(fullName(standin::AddNull(L"part", second)), L"second.part1");
    // Two parts at the root use up "part" and "part1". After the scene is cleared the second part
    // must be part1 again, not part2.
    standin::AddNull(L"part");
    standin::AddNull(L"part");
    standin::ClearScene();
    standin::AddNull(L"part");
    EXPECT_EQ(fullName(standin::AddNull(L"part")), L"part1");
}

// The edges of an object as pairs of vertex x coordinates: each test mesh
// puts its vertices at distinct x.
std::vector<std::pair<double, double>> EdgeEnds(const XSI::CRef& object) {
    XSI::PolygonMesh mesh = XSI::X3DObject(object).GetActivePrimitive().GetGeometry(DBL_MAX);
    XSI::CEdgeRefArray edges = mesh.GetEdges();
    std::vector<std::pair<double, double>> ends;
    for (int i = 0; i < edges.GetCount(); ++i) {
        XSI::CVertexRefArray vertices = XSI::Edge(edges[i]).GetVertices();
        // The two ends are kept in the order the edge gives them, not sorted, so a test can see
        // which way an edge runs.
        ends.emplace_back(XSI::Vertex(vertices[0]).GetPosition().GetX(),
                          XSI::Vertex(vertices[1]).GetPosition().GetX());
    }
    return ends;
}

TEST_F(SceneBuildingTest, AnObjectKeepsTheVerticesItUsesInFileOrder) {
    // The second object uses file vertices 5, 3 and 4, in that order: they
    // become its vertices 2, 0 and 1.
    auto file = ReadObj("v 1 0 0\nv 2 0 0\nv 3 0 0\nv 4 0 0\nv 5 0 0\n"
                        "o first\nf 1 2 3\no second\nf 5 3 4\n");
    // Counted from 0 the corners are file vertices 4, 2 and 3. Kept in file order, 2, 3 and 4
    // become 0, 1 and 2, so the corners turn into 2, 0, 1.
    standin::MeshData second = ObjectMesh(file, file.objects[1]);
    ASSERT_EQ(second.positions.size(), 3u);
    EXPECT_EQ(second.positions[0].GetX(), 3);
    EXPECT_EQ(second.positions[1].GetX(), 4);
    EXPECT_EQ(second.positions[2].GetX(), 5);
    EXPECT_EQ(second.polygonSizes, std::vector<int>{3});
    EXPECT_EQ(second.polygonVertices, (std::vector<int>{2, 0, 1}));

    // Each edge runs from its end that comes first in the file.
    auto objects = BuildScene(file, "parts");
    ASSERT_EQ(objects.size(), 2u);
    // The polygon's sides join vertices 2 and 0, 0 and 1, then 1 and 2, and each edge starts at
    // the lower number: x 3 to 5, 3 to 4, 4 to 5. Had the vertices been numbered in corner order,
    // x 5 would be vertex 0 and the first edge would run from 5 to 3.
    EXPECT_EQ(EdgeEnds(objects[1].object),
              (std::vector<std::pair<double, double>>{{3, 5}, {3, 4}, {4, 5}}));
}

TEST_F(SceneBuildingTest, AFileThatNamesItsObjectsGetsAModelNamedAfterIt) {
    // The first face comes before any "o" line, so it forms an object of its own that takes the
    // file's name.
    auto file = ReadObj("v 1 0 0\nv 2 0 0\nv 3 0 0\n"
                        "f 1 2 3\no left wing\nf 1 2 3\no left wing\nf 3 2 1\n");
    auto objects = BuildScene(file, "my plane.v2");
    ASSERT_EQ(objects.size(), 3u);
    // Short name, then full name. The first object may share the model's name without a number, as
    // its full name lies inside the model; the second "left wing" meets the first there and gets a
    // 1.
    const std::pair<const wchar_t*, const wchar_t*> names[] = {
        {L"my_plane_v2", L"my_plane_v2.my_plane_v2"},
        {L"left_wing", L"my_plane_v2.left_wing"},
        {L"left_wing1", L"my_plane_v2.left_wing1"},
    };
    for (std::size_t k = 0; k < objects.size(); ++k) {
        XSI::SIObject object(objects[k].object);
        EXPECT_EQ(std::wstring(object.GetName().GetWideString()), names[k].first);
        EXPECT_EQ(std::wstring(object.GetFullName().GetWideString()), names[k].second);
        EXPECT_EQ(std::wstring(object.GetType().GetWideString()), L"polymsh");
        EXPECT_GE(objects[k].seconds, 0);
    }
}

TEST_F(SceneBuildingTest, AFileThatNamesNoObjectIsOneObjectAtTheRoot) {
    auto file = ReadObj("v 1 0 0\nv 2 0 0\nv 3 0 0\nf 1 2 3\nf 3 2 1\n");
    auto objects = BuildScene(file, "seam-2");
    ASSERT_EQ(objects.size(), 1u);
    XSI::SIObject object(objects[0].object);
    EXPECT_EQ(std::wstring(object.GetName().GetWideString()), L"seam_2");
    // The full name equals the short one, with no model in front, because no "o" line names an
    // object.
    EXPECT_EQ(std::wstring(object.GetFullName().GetWideString()), L"seam_2");
    // Both triangles use the same three vertices, so their sides fall on the same three edges; six
    // would mean that the vertices had been split by polygon.
    EXPECT_EQ(standin::EdgeCount(objects[0].object), 3);
}

} // namespace
