// Mesh access: primitive, geometry, edges and vertices. Each call resolves
// its reference anew and allocates nothing, so walking a million edges
// stays cheap.
#include "host_state.h"
#include "xsi_geometry.h"

namespace XSI {

using standin::FindObject;
using standin::RefKind;

// The mesh a reference reaches, if it is of the kind expected.
static const standin::Mesh* MeshOf(const CRef& ref, RefKind kind) {
    // FindObject accepts every facet of a scene object, so the kind is checked here; otherwise an
    // edge's reference would pass for a geometry.
    if (StandInRef::Kind(ref) != kind) {
        return nullptr;
    }
    standin::SceneObject* object = FindObject(ref);
    return object ? object->mesh.get() : nullptr;
}

Primitive::Primitive(const CRef& ref) : m_ref(ref) {}

// The time argument is ignored. An object without a mesh gives a default geometry, whose edge list
// is then empty.
Geometry Primitive::GetGeometry(double) const {
    return MeshOf(m_ref, RefKind::Primitive) ? Geometry(StandInRef::Facet(m_ref, RefKind::Geometry))
                                             : Geometry();
}

Geometry::Geometry(const CRef& ref) : m_ref(ref) {}

PolygonMesh::PolygonMesh(const CRef& ref) : Geometry(ref) {}
PolygonMesh::PolygonMesh(const Geometry& geometry) : Geometry(geometry.GetRef()) {}

PolygonMesh& PolygonMesh::operator=(const Geometry& geometry) {
    m_ref = geometry.GetRef();
    return *this;
}

CEdgeRefArray PolygonMesh::GetEdges() const {
    CEdgeRefArray edges;
    if (const standin::Mesh* mesh = MeshOf(m_ref, RefKind::Geometry)) {
        // Only the owner and the count are stored, which is why listing the edges costs the same
        // for any mesh size.
        StandInRef::Fill(edges, StandInRef::Facet(m_ref, RefKind::EdgeArray),
                         static_cast<int>(mesh->edges.size()));
    }
    return edges;
}

CVertexRefArray Edge::GetVertices() const {
    CVertexRefArray ends;
    if (const standin::Mesh* mesh = MeshOf(m_ref, RefKind::Edge)) {
        int count = 2;
        // The lookup is skipped when no edge is damaged, the usual case in a long walk. With the
        // entry 7 -> 1, edge 7 gives one vertex and edge 8 still gives two.
        if (!mesh->damagedEdges.empty()) {
            auto damaged = mesh->damagedEdges.find(StandInRef::Item(m_ref));
            count = damaged == mesh->damagedEdges.end() ? 2 : damaged->second;
        }
        // The owner is the edge's own reference, so its kind and item tell which edge the vertices
        // belong to.
        StandInRef::Fill(ends, m_ref, count);
    }
    return ends;
}

MATH::CVector3 Point::GetPosition() const {
    const standin::Mesh* mesh = MeshOf(m_ref, RefKind::Vertex);
    return mesh ? mesh->positions[static_cast<std::size_t>(StandInRef::Item(m_ref))]
                : MATH::CVector3();
}

} // namespace XSI
