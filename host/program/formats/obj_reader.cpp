/*
 * Builds a mesh from OBJ text that arrives in blocks, then settles what only the whole text can
 * tell. Read parses each block into the one mesh, in a single piece or in several at once, and
 * Merge takes over names, warnings and the fault of each piece. Finish comes after the last block:
 * it checks the corners that named later vertices, shares the polygons out among named objects and
 * gives the mesh away, so a reader serves for one file. Blocks and pieces are cut by the same
 * rule, which keeps a statement of several lines whole.
 */
#include "obj_reader.h"

#include <algorithm>
#include <climits>

#include "obj_piece.h"
#include "obj_statements.h"
#include "text_mesh_reading.h"
#include "text_pieces.h"
#include "text_scan.h"

namespace tessarin_host {

namespace {

class ObjReader : public TextMeshReader {
public:
    explicit ObjReader(const ReadingOptions& options) : m_options(options) {}

    void Read(const TextBlock& block) override;
    MeshFile Finish() override;
    std::vector<std::string> Warnings() const override { return m_mesh.warnings; }

private:
    void ReadInOne(const TextBlock& block);
    void Merge(ObjPiece& piece);

    ReadingOptions m_options;
    MeshFile m_mesh;
    std::vector<NameStatement> m_objects;
    std::vector<NameStatement> m_groups;
    // The keywords already warned of, over all blocks, so that each is warned of once and the
    // limit holds for the file.
    std::vector<std::string> m_unknownStatements;
};

// A block in one piece is appended to the mesh. A block in several is first
// counted, piece by piece, so that each piece knows where it starts and the
// mesh can be sized for them all; then the pieces are read at once.
void ObjReader::Read(const TextBlock& block) {
    const std::vector<std::string_view> texts =
        SplitIntoPieces(block.text, ObjMayCutAfter, m_options);
    if (texts.size() == 1) {
        ReadInOne(block);
        return;
    }
    std::vector<PieceCounts> counts(texts.size());
    // Each task writes only its own element, so the counts need no lock.
    block.workers->Run(texts.size(), [&](std::size_t k) { counts[k] = CountObjPiece(texts[k]); });
    // Element k says where piece k starts, going on from the blocks before; the last element is
    // the total. With 100 vertices in the mesh and pieces of 40 and 60, the vertex starts are 100,
    // 140 and 200.
    std::vector<PieceCounts> starts{{block.firstLine, m_mesh.positions.size(),
                                     m_mesh.polygonSizes.size(), m_mesh.polygonVertices.size()}};
    for (const PieceCounts& count : counts) {
        const PieceCounts start = starts.back();
        starts.push_back({start.lines + count.lines, start.vertices + count.vertices,
                          start.polygons + count.polygons, start.corners + count.corners});
    }
    // More vertices than a mesh may have: in one piece, the vertex past the
    // last fails at its line, before the mesh is sized for them all.
    if (starts.back().vertices > static_cast<std::size_t>(INT_MAX)) {
        ReadInOne(block);
        return;
    }
    std::vector<ObjPiece> pieces(texts.size());
    ReadPiecesAtOnce(
        m_mesh, *block.workers, starts,
        [&](std::size_t k, PlacedPolygons& output) {
            ParseObjPiece(texts[k], starts[k].lines, pieces[k], output);
            return !pieces[k].error;
        },
        [&](std::size_t k) {
            // Must happen in the order of the text: names are appended by rising first polygon,
            // and the first fault met is the one thrown.
            Merge(pieces[k]);
            return true;
        });
}

void ObjReader::ReadInOne(const TextBlock& block) {
    AppendedPolygons output(m_mesh);
    ObjPiece whole;
    ParseObjPiece(block.text, block.firstLine, whole, output);
    Merge(whole);
}

void ObjReader::Merge(ObjPiece& piece) {
    for (NameStatement& name : piece.objects) {
        m_objects.push_back(std::move(name));
    }
    for (NameStatement& name : piece.groups) {
        m_groups.push_back(std::move(name));
    }
    for (const UnknownStatement& unknown : piece.unknownStatements) {
        // Several pieces can bring the same keyword, as each only knows its own.
        if (m_unknownStatements.size() < kUnknownStatementWarnings &&
            std::find(m_unknownStatements.begin(), m_unknownStatements.end(), unknown.keyword) ==
                m_unknownStatements.end()) {
            m_unknownStatements.push_back(unknown.keyword);
            m_mesh.warnings.push_back("line " + std::to_string(unknown.line) +
                                      ": unknown statement " + Quoted(unknown.keyword) +
                                      " skipped");
        }
    }
    // Thrown last, so that the warnings from before the fault are already in the mesh for Warnings
    // to return.
    if (piece.error) {
        throw *piece.error;
    }
}

MeshFile ObjReader::Finish() {
    if (m_mesh.polygonSizes.empty()) {
        throw MeshFileError(0, "the file has no face, so there is nothing to examine");
    }
    // Indices that named a vertex further on in the file, when they were read.
    const std::size_t vertexCount = m_mesh.positions.size();
    const std::vector<int>& corners = m_mesh.polygonVertices;
    const auto beyond = std::find_if(corners.begin(), corners.end(), [&](int corner) {
        // No corner is negative, since relative indices were resolved when read, so the cast keeps
        // its value.
        return static_cast<std::size_t>(corner) >= vertexCount;
    });
    if (beyond != corners.end()) {
        const auto corner = static_cast<std::size_t>(beyond - corners.begin());
        std::size_t polygon = 0;
        // Adds up polygon sizes until the sum passes the corner. With sizes 3 and 4, corner 3 is
        // not below 3 but is below 7, so it belongs to polygon 1.
        for (std::size_t end = 0;
             (end += static_cast<std::size_t>(m_mesh.polygonSizes[polygon])) <= corner;) {
            ++polygon;
        }
        throw MeshFileError(static_cast<std::size_t>(PolygonLine(m_mesh, polygon)),
                            "vertex index " + std::to_string(*beyond + 1LL) +
                                " is out of range: the file has " +
                                Counted(vertexCount, "vertex", "vertices"));
    }
    const std::size_t polygonCount = m_mesh.polygonSizes.size();
    // Groups name the objects only when the file has no object statement at all; otherwise they
    // are ignored.
    const std::vector<NameStatement>& names = m_objects.empty() ? m_groups : m_objects;
    if (names.empty()) {
        m_mesh.objects.push_back({"", 0, polygonCount});
        return std::move(m_mesh);
    }
    m_mesh.namesObjects = true;
    // Polygons before the first name get an object without a name, so that no polygon is left out.
    if (names.front().firstPolygon > 0) {
        m_mesh.objects.push_back({"", 0, names.front().firstPolygon});
    }
    for (std::size_t k = 0; k < names.size(); ++k) {
        // A name reaches up to the next one, and one without polygons is dropped. Names at 0, 0
        // and 5 with 8 polygons give two objects: the second name has 0 to 4, the third 5 to 7.
        std::size_t end = k + 1 < names.size() ? names[k + 1].firstPolygon : polygonCount;
        if (end > names[k].firstPolygon) {
            m_mesh.objects.push_back(
                {names[k].name, names[k].firstPolygon, end - names[k].firstPolygon});
        }
    }
    // A member is not moved by a plain return; without the move the whole mesh would be copied.
    return std::move(m_mesh);
}

} // namespace

// A line that carries its statement on must stay with the next one, or the two halves would be
// read as separate statements.
bool ObjMayCutAfter(std::string_view line) {
    return !ContinuesStatement(line);
}

MeshFile ReadObj(TextBlocks& blocks, const ReadingOptions& options) {
    ObjReader reader(options);
    return ReadTextMesh(blocks, reader);
}

MeshFile ReadObj(std::string_view text, const ReadingOptions& options) {
    TextBlocks blocks(text, options, ObjMayCutAfter);
    return ReadObj(blocks, options);
}

} // namespace tessarin_host
