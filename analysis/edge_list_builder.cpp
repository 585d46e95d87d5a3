/*
 * Copies the host's mesh into plain records once, so that the later scan compares coordinates
 * without asking the host for them again.
 */
#include "edge_list_builder.h"

#include <cfloat>

#include "run_state.h"
#include "xsi_application.h"

void BuildEdgeList(const XSI::SIObject& object) {
    g_duplicateIndices.clear();
    g_edgeList.clear();
    XSI::Application().LogMessage(L"Tessarin :: BuildEdgeList : " + object.GetName(),
                                  XSI::siInfoMsg);
    g_targetFullName = object.GetFullName();
    g_targetObject = object.GetRef();
    g_targetMesh = g_targetObject.GetActivePrimitive().GetGeometry(DBL_MAX);

    XSI::CEdgeRefArray edges = g_targetMesh.GetEdges();
    // Counts skipped edges too: of 5 edges with one skipped, this stays 5 while g_edgeList holds
    // 4.
    g_edgeCount = edges.GetCount();
    g_edgeList.reserve(static_cast<std::size_t>(g_edgeCount));
    for (std::int32_t i = 0; i < g_edgeCount; ++i) {
        XSI::CVertexRefArray ends = XSI::Edge(edges[i]).GetVertices();
        if (ends.GetCount() < 2) {
            continue;
        }
        XSI::MATH::CVector3 p0 = XSI::Vertex(ends[0]).GetPosition();
        XSI::MATH::CVector3 p1 = XSI::Vertex(ends[1]).GetPosition();
        // Stores the host's index, not the list position: with only edge 2 skipped, edge 3 stands
        // at position 2 but keeps index 3.
        g_edgeList.push_back(
            {i, {p0.GetX(), p0.GetY(), p0.GetZ()}, {p1.GetX(), p1.GetY(), p1.GetZ()}});
    }
}
