// Building the edge records of the examined object's mesh.
#include "duplicate_scan.h"
#include "edge_list_builder.h"
#include "helpers.h"
#include "xsi_siobject.h"

namespace {

using testing_meshes::Segments;

class EdgeListBuilderTest : public HostTest {};

// The records must hold the host's values unchanged, each with its own edge's index.
TEST_F(EdgeListBuilderTest, OneRecordPerEdgeInIndexOrderWithTheHostsPositions) {
    XSI::CRef object = standin::AddPolygonMesh(L"m", Segments({{{1, 2, 3}, {4, 5, 6}},
                                                               {{-1, -2, -3}, {0.5, 1e300, -0.0}},
                                                               {{7, 8, 9}, {7, 8, 9.5}}}));
    StartRun(object);

    ASSERT_EQ(g_edgeList.size(), 3u);
    EXPECT_EQ(g_edgeCount, 3);
    for (std::int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(g_edgeList[static_cast<std::size_t>(k)].index, k);
    }
    const EdgeRecord& first = g_edgeList[0];
    EXPECT_EQ(std::vector<double>(first.pos0, first.pos0 + 3), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(std::vector<double>(first.pos1, first.pos1 + 3), (std::vector<double>{4, 5, 6}));
    // 1e300 is beyond the range of a float, so this fails if a position passes through single
    // precision on its way into the record.
    EXPECT_EQ(g_edgeList[1].pos1[1], 1e300);
}

// The polygon lists vertex 1 before vertex 0, yet that order does not decide which end is which.
// It matters because the match rule compares pos0 with pos0 and pos1 with pos1, so swapped ends
// could hide a duplicate.
TEST_F(EdgeListBuilderTest, EndsFollowTheHostsVertexOrder) {
    // Vertex 0 of an edge is its lower vertex index: list (4,5,6) first and
    // it becomes pos0.
    standin::MeshData reversed{{{4, 5, 6}, {1, 2, 3}}, {2}, {1, 0}};
    StartRun(standin::AddPolygonMesh(L"m", reversed));
    ASSERT_EQ(g_edgeList.size(), 1u);
    EXPECT_EQ(g_edgeList[0].pos0[0], 4);
    EXPECT_EQ(g_edgeList[0].pos1[0], 1);
}

// The log line carries the short name "leg", while the stored target name is the full "chair.leg".
// An object inside a model is needed to tell the two apart.
TEST_F(EdgeListBuilderTest, LogsTheShortNameAndRecordsTheTarget) {
    XSI::CRef model = standin::AddModel(L"chair");
    XSI::CRef leg = standin::AddPolygonMesh(L"leg", testing_meshes::Quad(), model);
    StartRun(leg);

    ASSERT_EQ(standin::Log().size(), 1u);
    EXPECT_EQ(standin::Log()[0].severity, XSI::siInfoMsg);
    EXPECT_EQ(standin::Log()[0].text, L"Tessarin :: BuildEdgeList : leg");
    EXPECT_EQ(g_targetFullName, L"chair.leg");
    EXPECT_EQ(g_targetObject.GetFullName(), L"chair.leg");
    EXPECT_EQ(g_targetMesh.GetEdges().GetCount(), 4);
}

// A polygon of a single vertex gives no edge. The target and the log line do not depend on there
// being one.
TEST_F(EdgeListBuilderTest, AMeshWithoutEdgesGivesAnEmptyListAndStillLogs) {
    standin::MeshData points{{{0, 0, 0}}, {1}, {0}};
    StartRun(standin::AddPolygonMesh(L"dot", points));
    EXPECT_TRUE(g_edgeList.empty());
    EXPECT_EQ(g_edgeCount, 0);
    EXPECT_EQ(g_targetFullName, L"dot");
    ASSERT_EQ(standin::Log().size(), 1u);
    EXPECT_EQ(standin::Log()[0].text, L"Tessarin :: BuildEdgeList : dot");
}

TEST_F(EdgeListBuilderTest, ASecondBuildKeepsNothingOfTheFirst) {
    g_threshold = 0.001;
    StartRun(standin::AddPolygonMesh(L"first", testing_meshes::SplitSeam()));
    ScanEdgeList();
    // Makes sure the first run left indices behind; otherwise the check for an empty list after
    // the second build would prove nothing.
    ASSERT_EQ(g_duplicateIndices.size(), 2u);
    StartRun(standin::AddPolygonMesh(L"second", Segments({{{9, 9, 9}, {8, 8, 8}}})));
    EXPECT_TRUE(g_duplicateIndices.empty());
    ASSERT_EQ(g_edgeList.size(), 1u);
    EXPECT_EQ(g_edgeList[0].pos0[0], 9);
    EXPECT_EQ(g_targetFullName, L"second");
}

// Edges 1 and 3 are left with one vertex and none. g_edgeCount still holds the host's 4 edges
// while the list holds 2 records, so the two numbers may differ. A record's place in the list may
// differ from its index as well: edge 2 sits at place 1, and only the index field names the host's
// edge.
TEST_F(EdgeListBuilderTest, AnEdgeWithFewerThanTwoVerticesIsLeftOut) {
    XSI::CRef object = standin::AddPolygonMesh(L"m", testing_meshes::Quad());
    standin::DamageEdge(object, 1, 1);
    standin::DamageEdge(object, 3, 0);
    StartRun(object);
    EXPECT_EQ(g_edgeCount, 4);
    ASSERT_EQ(g_edgeList.size(), 2u);
    EXPECT_EQ(g_edgeList[0].index, 0);
    EXPECT_EQ(g_edgeList[1].index, 2);
}

} // namespace
