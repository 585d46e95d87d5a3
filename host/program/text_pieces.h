// Reading one block of text in pieces, on several threads at once: the
// pieces are whole statements, read in any order, and their results are
// then taken in file order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "mesh_file.h"
#include "text_blocks.h"

namespace tessarin_host {

// Cuts a block into pieces of whole statements: one piece when the block is
// smaller than two pieces (see ReadingOptions::pieceBytes), else about one
// for each piece's bytes. Pieces are never empty.
std::vector<std::string_view> SplitIntoPieces(std::string_view block, MayCutAfter mayCutAfter,
                                              const ReadingOptions& options);

// The threads that options.threads asks for.
unsigned ReadingThreads(const ReadingOptions& options);

// The bytes of a block that options.blockBytes asks for: on one thread a
// block small enough to stay in the processor's cache between reading it,
// checking it and parsing it.
std::size_t BlockBytes(const ReadingOptions& options);

// Runs task(k) for each k below `count`, on up to `threads` threads, the
// calling one among them, and returns when all are done. A task that
// throws stops none of the others; the exception of the first such k is
// thrown again here.
void RunInParallel(std::size_t count, unsigned threads,
                   const std::function<void(std::size_t)>& task);

// Where the vertices and polygons that a piece reads go. Both count them in
// the whole mesh, so a reader asks them how many came before.
//
// A piece read alone appends them to the mesh.
class AppendedPolygons {
public:
    explicit AppendedPolygons(MeshFile& mesh) : m_mesh(mesh) {}
    std::size_t Vertices() const { return m_mesh.positions.size(); }
    std::size_t Polygons() const { return m_mesh.polygonSizes.size(); }
    void AddVertex(const std::array<double, 3>& position) { m_mesh.positions.push_back(position); }
    // The corners of the polygon being read go here, then AddPolygon.
    std::vector<int>& Corners() { return m_mesh.polygonVertices; }
    void AddPolygon(std::size_t corners, std::uint64_t line) {
        m_mesh.polygonSizes.push_back(static_cast<int>(corners));
        AddPolygonLine(m_mesh, line);
    }

private:
    MeshFile& m_mesh;
};

// Pieces read at once write theirs into their places in a mesh whose
// vertices and polygons (sizes and lines) were sized for them, with no copy;
// each keeps its corners, whose count only reading tells, until those of the
// pieces before it are in.
class PlacedPolygons {
public:
    PlacedPolygons(MeshFile& mesh, std::size_t firstVertex, std::size_t firstPolygon)
        : m_mesh(&mesh), m_vertex(firstVertex), m_polygon(firstPolygon) {}
    std::size_t Vertices() const { return m_vertex; }
    std::size_t Polygons() const { return m_polygon; }
    void AddVertex(const std::array<double, 3>& position) {
        m_mesh->positions[m_vertex++] = position;
    }
    std::vector<int>& Corners() { return m_corners; }
    void AddPolygon(std::size_t corners, std::uint64_t line) {
        m_mesh->polygonSizes[m_polygon] = static_cast<int>(corners);
        m_mesh->polygonLines[m_polygon] = static_cast<std::uint32_t>(line);
        if (line >> 32 != 0) {
            m_farLines.push_back({m_polygon, line});
        }
        ++m_polygon;
    }
    // Once the pieces before this one are in: appends its corners to the
    // mesh, and the wraps of its lines past 2^32.
    void PutIn();

private:
    MeshFile* m_mesh;
    std::size_t m_vertex;
    std::size_t m_polygon;
    std::vector<int> m_corners;
    struct FarLine {
        std::size_t polygon;
        std::uint64_t line;
    };
    std::vector<FarLine> m_farLines;
};

// Sizes the mesh's vertices and polygons for the pieces of a block, before
// they are read at once.
void MakeRoom(MeshFile& mesh, std::size_t vertices, std::size_t polygons);

} // namespace tessarin_host
