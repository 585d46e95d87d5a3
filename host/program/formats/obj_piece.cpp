/*
 * Turns a run of OBJ statements into vertices and polygons, handed to an output as they are read,
 * and into names, unknown keywords and at most one fault, kept in the piece. Each statement is
 * first tried as a plain vertex or face in one scan; whatever the scan refuses is split into
 * tokens and read again, and there the faults are raised with their line. Corners are stored as
 * vertex positions counted from 0. One that names a vertex further on is accepted here, because
 * only the end of the file can tell whether that vertex exists.
 */
#include "obj_piece.h"

#include <algorithm>
#include <climits>

#include "obj_statements.h"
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

// A piece keeps the first of its different unknown statements, twice as
// many: at most kUnknownStatementWarnings were warned of before the piece,
// so the ones it must warn of are among them.
constexpr std::size_t kUnknownStatementsOfAPiece = 2 * kUnknownStatementWarnings;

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
    // The line of the current statement, set by each step of the loop in Parse; faults, polygons
    // and unknown statements are recorded with it.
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
        // Kept instead of thrown on, so that the caller can first merge what was read before the
        // fault, and can do so in the order of the text when several pieces are read at once.
        m_piece.error = error;
    }
}

template <typename Output> void PieceParser<Output>::ReadStatement(std::string_view statement) {
    // Most statements are vertices and faces of plain numbers, read here in
    // one pass over their text; any other, and any fault, is read token by
    // token below.
    const char* const end = statement.data() + statement.size();
    const char* at = SkipBlanks(statement.data(), end);
    // The blank after the letter tells "v 1 2 3" from "vt 0 1", whose second character is a
    // letter. A bare "v" or "f" is too short for the test and gets its fault from the tokens.
    if (end - at >= 2 && IsBlank(at[1]) &&
        ((at[0] == 'v' && ReadPlainVertex(at + 2, end)) ||
         (at[0] == 'f' && ReadPlainFace(at + 2, end)))) {
        return;
    }
    // Reading the statement a second time is sound only because a refused scan leaves the output
    // as it was: ReadPlainVertex adds nothing before it is sure, and ReadPlainFace takes its
    // corners back.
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
        // The name applies from the next polygon on: after 5 polygons it starts at position 5.
        // That position must count over the whole mesh, since the reader merges the names of all
        // pieces without shifting them.
        names.push_back({KeptName(WithoutComment(rest)), m_output.Polygons()});
    } else if (std::find(std::begin(kSkippedStatements), std::end(kSkippedStatements), keyword) ==
               std::end(kSkippedStatements)) {
        NoteUnknownStatement(keyword);
    }
}

template <typename Output>
void PieceParser<Output>::NoteUnknownStatement(std::string_view keyword) {
    std::vector<UnknownStatement>& unknown = m_piece.unknownStatements;
    // A keyword seen again is not kept, so the line noted is that of its first use in this piece.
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
    // A full mesh is refused here too, so that ReadVertex raises the fault with its message.
    if (ScanPlainPosition(at, end, position) < 3 ||
        m_output.Vertices() == static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    m_output.AddVertex(position);
    return true;
}

// A face of corners "v", "v/vt", "v//vn" or "v/vt/vn" of plain integers,
// each naming a vertex read so far or, counting from 1, any vertex.
template <typename Output>
bool PieceParser<Output>::ReadPlainFace(const char* at, const char* end) {
    // Corners go to the output while the face is still being scanned; this count is where refuse
    // cuts them off again.
    const std::size_t cornersBefore = m_output.Corners();
    const auto readSoFar = static_cast<long long>(m_output.Vertices());
    const auto refuse = [&] {
        m_output.DropCornersFrom(cornersBefore);
        return false;
    };
    for (at = SkipBlanks(at, end); at != end && *at != '#'; at = SkipBlanks(at, end)) {
        long long index;
        // With 8 vertices read, -8 is the lowest index accepted and names position 0; -9 is
        // refused. A positive index may exceed the vertices read so far.
        if (!ScanPlainInteger(at, end, index) || index == 0 || index > INT_MAX ||
            index < -readSoFar) {
            return refuse();
        }
        // The texture and normal indices, which must be integers.
        for (int part = 1; part < 3 && at != end && *at == '/'; ++part) {
            long long ignored;
            ++at;
            // Only the texture index may be empty, and only with a second slash right behind it:
            // "3//5" passes, "3/" does not.
            const bool mayBeEmpty = part == 1 && at != end && *at == '/';
            if (!mayBeEmpty && !ScanPlainInteger(at, end, ignored)) {
                return refuse();
            }
        }
        // A third slash or any other character stuck to the corner ends up here, as in "1/2/3/4".
        if (at != end && !IsBlank(*at)) {
            return refuse();
        }
        // Index 1 becomes position 0; with 8 vertices read, -1 becomes position 7.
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
    // Cannot wrap below zero: ReadStatement has found the keyword in the first token.
    const std::size_t values = m_tokens.size() - 1;
    if (values < 3) {
        throw MeshFileError(m_line, "a vertex needs three coordinates, this one has " +
                                        std::to_string(values));
    }
    std::array<double, 3> position{};
    // Values past the third are dropped but must still be numbers: "v 1 2 3 x" is a fault.
    for (std::size_t k = 1; k < m_tokens.size(); ++k) {
        double value;
        if (!ParseNumber(m_tokens[k], value)) {
            throw MeshFileError(m_line, Quoted(m_tokens[k]) + " is not a number");
        }
        if (k <= 3) {
            position[k - 1] = value;
        }
    }
    // Corners hold vertex positions as int, which bounds how many vertices there may be.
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
        // Tested before the next part is stored, so "1/2/3/4" throws when its fourth part comes up
        // instead of writing past the array.
        if (partCount == 3) {
            throw MeshFileError(m_line, Quoted(corner) +
                                            " is not a face corner (v, v/vt, v//vn or v/vt/vn)");
        }
        // For the last part slash is npos, and substr shortens the huge length to what is left.
        parts[partCount++] = corner.substr(start, slash - start);
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    for (std::size_t k = 1; k < partCount; ++k) {
        long long ignored;
        // "1//3" has three parts with an empty second one, which is allowed; "1/" has two, so its
        // empty part is a fault.
        bool mayBeEmpty = k == 1 && partCount == 3;
        if (!(mayBeEmpty && parts[k].empty()) && !ParseInteger(parts[k], ignored)) {
            throw MeshFileError(m_line, Quoted(corner) + " is not a face corner: " +
                                            Quoted(parts[k]) + " is not an index");
        }
    }
    long long index;
    // Every case but Integer throws, so the code below can rely on index being set.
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
        // Lies between 0 and readSoFar - 1, so it fits an int: with 8 vertices read, -3 gives 5.
        return static_cast<int>(readSoFar + index);
    }
    // Only the range of int is checked here; whether the file has such a vertex is settled in
    // ObjReader::Finish.
    if (index > INT_MAX) {
        throw MeshFileError(m_line, "vertex index " + std::to_string(index) + " is out of range");
    }
    return static_cast<int>(index - 1);
}

} // namespace

template <typename Output>
void ParseObjPiece(std::string_view text, std::size_t firstLine, ObjPiece& piece, Output& output) {
    PieceParser<Output>(piece, output).Parse(text, firstLine);
}

// The template is defined in this source file alone, so each output type it is used with needs an
// instantiation here, or the program will not link.
template void ParseObjPiece(std::string_view, std::size_t, ObjPiece&, AppendedPolygons&);
template void ParseObjPiece(std::string_view, std::size_t, ObjPiece&, PlacedPolygons&);

} // namespace tessarin_host
