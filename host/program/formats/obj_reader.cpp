#include "obj_reader.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "text_mesh_reading.h"
#include "text_pieces.h"
#include "text_scan.h"

namespace tessarin_host {

namespace {

// Statements that describe something other than polygons.
constexpr std::string_view kSkippedStatements[] = {
    "vt",     "vn",   "vp",    "l",     "p",     "s",    "usemtl",     "mtllib",    "cstype",
    "deg",    "bmat", "step",  "curv",  "curv2", "surf", "parm",       "trim",      "hole",
    "scrv",   "sp",   "end",   "con",   "mg",    "lod",  "bevel",      "c_interp",  "d_interp",
    "usemap", "maps", "ctech", "stech", "call",  "csh",  "shadow_obj", "trace_obj",
};

// Unknown statements get a warning each, up to this many different ones.
constexpr std::size_t kUnknownStatementWarnings = 10;
// A piece keeps the first of its different unknown statements, twice as
// many: at most kUnknownStatementWarnings were warned of before the piece,
// so the ones it must warn of are among them.
constexpr std::size_t kUnknownStatementsOfAPiece = 2 * kUnknownStatementWarnings;

struct NameStatement {
    std::string name;
    std::size_t firstPolygon;
};

struct UnknownStatement {
    std::string keyword;
    std::size_t line;
};

// What a piece of the text holds beside its vertices and polygons.
struct ObjPiece {
    std::vector<NameStatement> objects;
    std::vector<NameStatement> groups;
    std::vector<UnknownStatement> unknownStatements;
    std::optional<MeshFileError> error;
};

bool ContinuesStatement(std::string_view line) {
    const std::size_t last = line.find_last_not_of(" \t");
    if (last == std::string_view::npos || line[last] != '\\') {
        return false;
    }
    // A backslash in a comment is part of the comment.
    const std::string_view statement = WithoutComment(line);
    return statement.data() + statement.size() == line.data() + last + 1;
}

// The statements of a text, each with the number of its first line: a line,
// or lines joined where a line ends with a backslash.
class ObjStatements {
public:
    ObjStatements(std::string_view text, std::size_t firstLine)
        : m_lines(text), m_firstLine(firstLine) {}

    bool Next(std::string_view& statement, std::size_t& line) {
        std::string_view text;
        if (!m_lines.Next(text)) {
            return false;
        }
        line = m_firstLine + m_lines.LineNumber() - 1;
        if (!ContinuesStatement(text)) {
            statement = text;
            return true;
        }
        // Each continued line without its backslash, and a blank in its place.
        m_joined.clear();
        while (true) {
            m_joined.append(text.substr(0, text.find_last_not_of(" \t")));
            m_joined += ' ';
            if (!m_lines.Next(text)) {
                break;
            }
            if (!ContinuesStatement(text)) {
                m_joined.append(text);
                break;
            }
        }
        statement = m_joined;
        return true;
    }

    // The lines given so far.
    std::size_t LineCount() const { return m_lines.LineNumber(); }

private:
    LineWalker m_lines;
    std::size_t m_firstLine;
    std::string m_joined;
};

// The first blank-separated token of a statement, before its comment.
std::string_view Keyword(std::string_view statement) {
    const std::size_t start = statement.find_first_not_of(" \t");
    if (start == std::string_view::npos || statement[start] == '#') {
        return {};
    }
    const std::size_t end = statement.find_first_of(" \t", start);
    return statement.substr(start, end == std::string_view::npos ? end : end - start);
}

// How many lines, vertices, polygons and corners a piece holds, for the
// pieces after it to know where they start. A piece that reads without a
// fault reads exactly these.
PieceCounts CountPiece(std::string_view text) {
    ObjStatements statements(text, 1);
    std::string_view statement;
    std::size_t line;
    PieceCounts counts;
    while (statements.Next(statement, line)) {
        const std::string_view keyword = Keyword(statement);
        if (keyword == "v") {
            ++counts.vertices;
        } else if (keyword == "f") {
            ++counts.polygons;
            counts.corners += CountTokens(statement) - 1;
        }
    }
    counts.lines = statements.LineCount();
    return counts;
}

// Reads the statements of one piece: its vertices and polygons into
// `Output` (AppendedPolygons or PlacedPolygons), the rest into an ObjPiece.
template <typename Output> class PieceParser {
public:
    PieceParser(ObjPiece& piece, Output& output) : m_piece(piece), m_output(output) {}

    // Stops at the first fault, which it keeps in the piece.
    void Parse(std::string_view text, std::size_t firstLine);

private:
    void ReadStatement(std::string_view statement);
    bool ReadPlainVertex(const char* at, const char* end);
    bool ReadPlainFace(const char* at, const char* end);
    void ReadVertex();
    void ReadFace();
    int ReadCorner(std::string_view corner);
    void NoteUnknownStatement(std::string_view keyword);

    ObjPiece& m_piece;
    Output& m_output;
    std::size_t m_line = 0;
    std::vector<std::string_view> m_tokens;
};

template <typename Output>
void PieceParser<Output>::Parse(std::string_view text, std::size_t firstLine) {
    ObjStatements statements(text, firstLine);
    std::string_view statement;
    try {
        while (statements.Next(statement, m_line)) {
            ReadStatement(statement);
        }
    } catch (const MeshFileError& error) {
        m_piece.error = error;
    }
}

template <typename Output> void PieceParser<Output>::ReadStatement(std::string_view statement) {
    // Most statements are vertices and faces of plain numbers, read here in
    // one pass over their text; any other, and any fault, is read token by
    // token below.
    const char* const end = statement.data() + statement.size();
    const char* at = SkipBlanks(statement.data(), end);
    if (end - at >= 2 && IsBlank(at[1]) &&
        ((at[0] == 'v' && ReadPlainVertex(at + 2, end)) ||
         (at[0] == 'f' && ReadPlainFace(at + 2, end)))) {
        return;
    }
    SplitTokens(statement, m_tokens);
    if (m_tokens.empty()) {
        return;
    }
    const std::string_view keyword = m_tokens[0];
    if (keyword == "v") {
        ReadVertex();
    } else if (keyword == "f") {
        ReadFace();
    } else if (keyword == "o" || keyword == "g") {
        std::string_view rest = WithoutComment(statement).substr(keyword.size());
        auto& names = keyword == "o" ? m_piece.objects : m_piece.groups;
        names.push_back({KeptName(WithoutComment(rest)), m_output.Polygons()});
    } else if (std::find(std::begin(kSkippedStatements), std::end(kSkippedStatements), keyword) ==
               std::end(kSkippedStatements)) {
        NoteUnknownStatement(keyword);
    }
}

template <typename Output>
void PieceParser<Output>::NoteUnknownStatement(std::string_view keyword) {
    std::vector<UnknownStatement>& unknown = m_piece.unknownStatements;
    if (unknown.size() < kUnknownStatementsOfAPiece &&
        std::none_of(unknown.begin(), unknown.end(),
                     [&](const UnknownStatement& seen) { return seen.keyword == keyword; })) {
        unknown.push_back({std::string(keyword), m_line});
    }
}

// A vertex of at least three plain decimals.
template <typename Output>
bool PieceParser<Output>::ReadPlainVertex(const char* at, const char* end) {
    std::array<double, 3> position{};
    std::size_t values = 0;
    for (at = SkipBlanks(at, end); at != end && *at != '#'; at = SkipBlanks(at, end)) {
        double value;
        if (!ScanPlainDecimal(at, end, value)) {
            return false;
        }
        if (values < 3) {
            position[values] = value;
        }
        ++values;
    }
    if (values < 3 || m_output.Vertices() == static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    m_output.AddVertex(position);
    return true;
}

// A face of corners "v", "v/vt", "v//vn" or "v/vt/vn" of plain integers,
// each naming a vertex read so far or, counting from 1, any vertex.
template <typename Output>
bool PieceParser<Output>::ReadPlainFace(const char* at, const char* end) {
    const std::size_t cornersBefore = m_output.Corners();
    const auto readSoFar = static_cast<long long>(m_output.Vertices());
    const auto refuse = [&] {
        m_output.DropCornersFrom(cornersBefore);
        return false;
    };
    for (at = SkipBlanks(at, end); at != end && *at != '#'; at = SkipBlanks(at, end)) {
        long long index;
        if (!ScanPlainInteger(at, end, index) || index == 0 || index > INT_MAX ||
            index < -readSoFar) {
            return refuse();
        }
        // The texture and normal indices, which must be integers.
        for (int part = 1; part < 3 && at != end && *at == '/'; ++part) {
            long long ignored;
            ++at;
            const bool mayBeEmpty = part == 1 && at != end && *at == '/';
            if (!mayBeEmpty && !ScanPlainInteger(at, end, ignored)) {
                return refuse();
            }
        }
        if (at != end && !IsBlank(*at)) {
            return refuse();
        }
        m_output.AddCorner(static_cast<int>(index < 0 ? readSoFar + index : index - 1));
    }
    const std::size_t corners = m_output.Corners() - cornersBefore;
    if (corners == 0) {
        return refuse();
    }
    m_output.AddPolygon(corners, m_line);
    return true;
}

template <typename Output> void PieceParser<Output>::ReadVertex() {
    const std::size_t values = m_tokens.size() - 1;
    if (values < 3) {
        throw MeshFileError(m_line, "a vertex needs three coordinates, this one has " +
                                        std::to_string(values));
    }
    std::array<double, 3> position{};
    for (std::size_t k = 1; k < m_tokens.size(); ++k) {
        double value;
        if (!ParseNumber(m_tokens[k], value)) {
            throw MeshFileError(m_line, Quoted(m_tokens[k]) + " is not a number");
        }
        if (k <= 3) {
            position[k - 1] = value;
        }
    }
    if (m_output.Vertices() == static_cast<std::size_t>(INT_MAX)) {
        throw MeshFileError(m_line, "more than " + std::to_string(INT_MAX) + " vertices");
    }
    m_output.AddVertex(position);
}

template <typename Output> void PieceParser<Output>::ReadFace() {
    const std::size_t corners = m_tokens.size() - 1;
    if (corners == 0) {
        throw MeshFileError(m_line, "a face needs at least one corner");
    }
    for (std::size_t k = 1; k < m_tokens.size(); ++k) {
        m_output.AddCorner(ReadCorner(m_tokens[k]));
    }
    m_output.AddPolygon(corners, m_line);
}

// "v", "v/vt", "v//vn" or "v/vt/vn"; the vertex's position in the file. An
// index past the vertices read so far is checked once the whole file is.
template <typename Output> int PieceParser<Output>::ReadCorner(std::string_view corner) {
    std::string_view parts[3];
    std::size_t partCount = 0;
    for (std::size_t start = 0;;) {
        std::size_t slash = corner.find('/', start);
        if (partCount == 3) {
            throw MeshFileError(m_line, Quoted(corner) +
                                            " is not a face corner (v, v/vt, v//vn or v/vt/vn)");
        }
        parts[partCount++] = corner.substr(start, slash - start);
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    for (std::size_t k = 1; k < partCount; ++k) {
        long long ignored;
        bool mayBeEmpty = k == 1 && partCount == 3;
        if (!(mayBeEmpty && parts[k].empty()) && !ParseInteger(parts[k], ignored)) {
            throw MeshFileError(m_line, Quoted(corner) + " is not a face corner: " +
                                            Quoted(parts[k]) + " is not an index");
        }
    }
    long long index;
    switch (ReadInteger(parts[0], index)) {
    case IntegerToken::Integer:
        break;
    case IntegerToken::NotInteger:
        throw MeshFileError(m_line, Quoted(parts[0]) + " is not a vertex index");
    case IntegerToken::TooLarge:
    case IntegerToken::TooSmall:
        throw MeshFileError(m_line, "vertex index " + Shown(parts[0]) + " is out of range");
    }
    const auto readSoFar = static_cast<long long>(m_output.Vertices());
    if (index == 0) {
        throw MeshFileError(m_line, "vertex index 0 is out of range: indices count from 1");
    }
    if (index < 0) {
        // Compared so, the most negative index cannot overflow.
        if (index < -readSoFar) {
            throw MeshFileError(m_line, "vertex index " + std::to_string(index) +
                                            " is out of range: " +
                                            Counted(static_cast<std::size_t>(readSoFar),
                                                    "vertex comes", "vertices come") +
                                            " before it");
        }
        return static_cast<int>(readSoFar + index);
    }
    if (index > INT_MAX) {
        throw MeshFileError(m_line, "vertex index " + std::to_string(index) + " is out of range");
    }
    return static_cast<int>(index - 1);
}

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
    block.workers->Run(texts.size(), [&](std::size_t k) { counts[k] = CountPiece(texts[k]); });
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
            PieceParser<PlacedPolygons>(pieces[k], output).Parse(texts[k], starts[k].lines);
            return !pieces[k].error;
        },
        [&](std::size_t k) {
            Merge(pieces[k]);
            return true;
        });
}

void ObjReader::ReadInOne(const TextBlock& block) {
    AppendedPolygons output(m_mesh);
    ObjPiece whole;
    PieceParser<AppendedPolygons>(whole, output).Parse(block.text, block.firstLine);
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
        if (m_unknownStatements.size() < kUnknownStatementWarnings &&
            std::find(m_unknownStatements.begin(), m_unknownStatements.end(), unknown.keyword) ==
                m_unknownStatements.end()) {
            m_unknownStatements.push_back(unknown.keyword);
            m_mesh.warnings.push_back("line " + std::to_string(unknown.line) +
                                      ": unknown statement " + Quoted(unknown.keyword) +
                                      " skipped");
        }
    }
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
        return static_cast<std::size_t>(corner) >= vertexCount;
    });
    if (beyond != corners.end()) {
        const auto corner = static_cast<std::size_t>(beyond - corners.begin());
        std::size_t polygon = 0;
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
    const std::vector<NameStatement>& names = m_objects.empty() ? m_groups : m_objects;
    if (names.empty()) {
        m_mesh.objects.push_back({"", 0, polygonCount});
        return std::move(m_mesh);
    }
    m_mesh.namesObjects = true;
    if (names.front().firstPolygon > 0) {
        m_mesh.objects.push_back({"", 0, names.front().firstPolygon});
    }
    for (std::size_t k = 0; k < names.size(); ++k) {
        std::size_t end = k + 1 < names.size() ? names[k + 1].firstPolygon : polygonCount;
        if (end > names[k].firstPolygon) {
            m_mesh.objects.push_back(
                {names[k].name, names[k].firstPolygon, end - names[k].firstPolygon});
        }
    }
    return std::move(m_mesh);
}

} // namespace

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
