// Reading one block of text in pieces, on several threads at once: the
// pieces are whole statements, read in any order, and their results are
// then taken in file order.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "mesh_file.h"
#include "text_block_reader.h"

namespace tessarin_host {

// Cuts a block into pieces of whole statements: one piece when the block is
// smaller than two pieces (see ReadingOptions::pieceBytes), else about one
// for each piece's bytes. Pieces are never empty.
std::vector<std::string_view> SplitIntoPieces(std::string_view block, MayCutAfter mayCutAfter,
                                              const ReadingOptions& options);

// The threads that options.threads asks for.
unsigned ReadingThreads(const ReadingOptions& options);

// The bytes of a block that options.blockBytes asks for: 2 MB for each
// thread, on one thread small enough to stay in the processor's cache
// between reading it, checking it and parsing it.
std::size_t BlockBytes(const ReadingOptions& options);

// Where the vertices and polygons that a piece reads go. Both count them in
// the whole mesh, so a reader asks them how many came before. A polygon's
// corners are added one by one (and dropped again by a reader that tries
// one way of reading it and then another), then the polygon itself.
//
// A piece read alone appends them to the mesh.
class AppendedPolygons {
public:
    explicit AppendedPolygons(MeshFile& mesh) : m_mesh(mesh) {}
    std::size_t Vertices() const { return m_mesh.positions.size(); }
    std::size_t Polygons() const { return m_mesh.polygonSizes.size(); }
    std::size_t Corners() const { return m_mesh.polygonVertices.size(); }
    void AddVertex(const std::array<double, 3>& position) { m_mesh.positions.push_back(position); }
    void AddCorner(int vertex) { m_mesh.polygonVertices.push_back(vertex); }
    // Erased, not resized: the corners only ever shrink here, and a resize,
    // which may grow, made g++ 12 warn of a memset beyond any object.
    void DropCornersFrom(std::size_t corner) {
        m_mesh.polygonVertices.erase(m_mesh.polygonVertices.begin() +
                                         static_cast<std::ptrdiff_t>(corner),
                                     m_mesh.polygonVertices.end());
    }
    void AddPolygon(std::size_t corners, std::uint64_t line) {
        m_mesh.polygonSizes.push_back(static_cast<int>(corners));
        AddPolygonLine(m_mesh, line);
    }

private:
    MeshFile& m_mesh;
};

// Pieces read at once write theirs into their places in a mesh sized for
// them all by a count of the pieces, with no copy. They allocate nothing on
// their threads: memory freed there stays with the thread's heap, which
// cost some 70 MB of the process's peak on a 10M-edge file.
class PlacedPolygons {
public:
    // Where the piece's first vertex, polygon and corner go, and where the
    // next piece's corners begin.
    PlacedPolygons(MeshFile& mesh, std::size_t vertex, std::size_t polygon, std::size_t corner,
                   std::size_t cornerEnd)
        : m_mesh(&mesh), m_vertex(vertex), m_polygon(polygon), m_corner(corner),
          m_cornerEnd(cornerEnd) {}
    std::size_t Vertices() const { return m_vertex; }
    std::size_t Polygons() const { return m_polygon; }
    std::size_t Corners() const { return m_corner; }
    void AddVertex(const std::array<double, 3>& position) {
        assert(m_vertex < m_mesh->positions.size());
        m_mesh->positions[m_vertex++] = position;
    }
    // The count of a piece's corners holds for the faces that read; one that
    // fails may have more, which are not kept (the piece fails with it).
    void AddCorner(int vertex) {
        if (m_corner < m_cornerEnd) {
            m_mesh->polygonVertices[m_corner] = vertex;
        }
        ++m_corner;
    }
    void DropCornersFrom(std::size_t corner) { m_corner = corner; }
    void AddPolygon(std::size_t corners, std::uint64_t line) {
        assert(m_polygon < m_mesh->polygonSizes.size() && m_corner <= m_cornerEnd);
        m_mesh->polygonSizes[m_polygon] = static_cast<int>(corners);
        m_mesh->polygonLines[m_polygon] = static_cast<std::uint32_t>(line);
        // The wraps of lines past 2^32 are put in in file order: each polygon
        // whose line passes a further multiple is kept for them (in files of
        // more than four billion lines only).
        if (line >> 32 != m_farLine >> 32) {
            m_farLines.push_back({m_polygon, line});
            m_farLine = line;
        }
        ++m_polygon;
    }
    // Once the pieces before this one are in: the wraps of its lines past
    // 2^32.
    void PutIn();

private:
    MeshFile* m_mesh;
    std::size_t m_vertex;
    std::size_t m_polygon;
    std::size_t m_corner;
    std::size_t m_cornerEnd;
    struct FarLine {
        std::size_t polygon;
        std::uint64_t line;
    };
    std::vector<FarLine> m_farLines;
    std::uint64_t m_farLine = 0;
};

// How many lines, vertices, polygons and corners a piece holds; or, summed
// over the pieces before one, where it starts: its first line in the file,
// and the places of its first vertex, polygon and corner in the mesh.
struct PieceCounts {
    std::size_t lines = 0;
    std::size_t vertices = 0;
    std::size_t polygons = 0;
    std::size_t corners = 0;
};

// Reads the pieces of a block at once, each into its place in the mesh, and
// takes them in file order. `starts` holds where each piece starts and, last,
// where the last one ends; the mesh is sized for them all first.
//
// `read(k, output)` reads piece k into `output`, from line starts[k].lines;
// it returns false when the pieces after it are not needed (it failed, say),
// and those not begun then are not read. Then `take(k)`, for each piece in
// file order with its polygons' lines put in, takes what the piece holds
// beside its vertices and polygons, throwing its failure; it returns false
// when the pieces after it are not to be taken.
void ReadPiecesAtOnce(MeshFile& mesh, WorkerThreads& workers,
                      const std::vector<PieceCounts>& starts,
                      const std::function<bool(std::size_t, PlacedPolygons&)>& read,
                      const std::function<bool(std::size_t)>& take);

} // namespace tessarin_host
