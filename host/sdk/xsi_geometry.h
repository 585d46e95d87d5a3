// Geometry of scene objects: primitives, polygon meshes and their edges and
// vertices.
#pragma once

#include "xsi_decl.h"
#include "xsi_ref.h"

namespace XSI {

namespace MATH {

class CVector3 {
public:
    CVector3() = default;
    CVector3(double x, double y, double z) : m_x(x), m_y(y), m_z(z) {}
    double GetX() const { return m_x; }
    double GetY() const { return m_y; }
    double GetZ() const { return m_z; }

private:
    double m_x = 0.0;
    double m_y = 0.0;
    double m_z = 0.0;
};

} // namespace MATH

class Geometry;

class XSISDK_API Primitive {
public:
    Primitive() = default;
    Primitive(const CRef& ref);
    // The geometry at the given time.
    Geometry GetGeometry(double time) const;

private:
    friend struct StandInRef;
    CRef m_ref;
};

class XSISDK_API Geometry {
public:
    Geometry() = default;
    Geometry(const CRef& ref);
    const CRef& GetRef() const { return m_ref; }

protected:
    CRef m_ref;
};

// The edges of a mesh: entry i is the edge of index i.
class XSISDK_API CEdgeRefArray : public CRefArray {};

// The two ends of an edge: entry 0 is its vertex 0, entry 1 its vertex 1.
class XSISDK_API CVertexRefArray : public CRefArray {};

class XSISDK_API PolygonMesh : public Geometry {
public:
    PolygonMesh() = default;
    PolygonMesh(const CRef& ref);
    PolygonMesh(const Geometry& geometry);
    PolygonMesh& operator=(const Geometry& geometry);

    CEdgeRefArray GetEdges() const;
};

// Edges and vertices are made by the million in a walk over a mesh, so their
// handles are made in place, without a call to the host: made by the host,
// they took the walk over a 1M-edge mesh 56 ms instead of 30.
class XSISDK_API Edge {
public:
    Edge() = default;
    Edge(const CRef& ref) : m_ref(ref) {}
    CVertexRefArray GetVertices() const;

private:
    CRef m_ref;
};

class XSISDK_API Point {
public:
    Point() = default;
    Point(const CRef& ref) : m_ref(ref) {}
    MATH::CVector3 GetPosition() const;

protected:
    CRef m_ref;
};

class XSISDK_API Vertex : public Point {
public:
    Vertex() = default;
    Vertex(const CRef& ref) : Point(ref) {}
};

} // namespace XSI
