/*
 * Reads OBJ text in a single pass and settles at the end what a single pass cannot know. Parse
 * joins continued lines into statements, and ReadStatement splits each into tokens and hands
 * vertices and faces to their own methods, which append to the mesh. Names are only noted with the
 * polygon count at that point, and indices of vertices still to come are noted with their line.
 * Finish then checks those indices and turns the names into objects, so it must run after the last
 * statement.
 */
#include "obj_reader.h"

#include <algorithm>
#include <climits>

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

// An "o" or "g" statement. Its polygons run from firstPolygon, the count of faces read before it,
// up to the next name of the same kind.
struct NameStatement {
    std::string name;
    std::size_t firstPolygon;
};

// A positive index that named no vertex yet when it was read.
struct LaterVertex {
    std::size_t line;
    // As the file writes it, counted from 1.
    long long index;
};

// Serves one text only: its state is not reset, and Parse moves the mesh out.
class ObjParser {
public:
    MeshFile Parse(std::string_view text);

private:
    void ReadStatement(std::string_view statement);
    void ReadVertex();
    void ReadFace();
    int ReadCorner(std::string_view corner);
    void Finish();

    MeshFile m_mesh;
    // The line that messages name; for a continued statement, the line on which it begins.
    std::size_t m_line = 0;
    // The current statement's tokens, keyword first, so that values start at 1.
    std::vector<std::string_view> m_tokens;
    // Kept apart from the groups, which define the objects only in a file without any "o"
    // statement.
    std::vector<NameStatement> m_objects;
    std::vector<NameStatement> m_groups;
    std::vector<LaterVertex> m_laterVertices;
    // Owned copies, because the tokens do not outlive their statement.
    std::vector<std::string> m_unknownStatements;
};

MeshFile ObjParser::Parse(std::string_view text) {
    LineWalker lines(text);
    std::string_view line;
    std::string continued;
    std::size_t continuedFrom = 0;
    while (lines.Next(line)) {
        // For a line of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // result is empty. Trimming lets a backslash followed by blanks still continue the line.
        std::string_view trimmed = line.substr(0, line.find_last_not_of(" \t") + 1);
        if (!trimmed.empty() && trimmed.back() == '\\') {
            if (continued.empty()) {
                continuedFrom = lines.LineNumber();
            }
            continued.append(trimmed.substr(0, trimmed.size() - 1));
            continued += ' ';
            continue;
        }
        if (!continued.empty()) {
            continued.append(line);
            m_line = continuedFrom;
            ReadStatement(continued);
            continued.clear();
            continue;
        }
        m_line = lines.LineNumber();
        ReadStatement(line);
    }
    // The text ended on a continued line; what was gathered still counts as a statement.
    if (!continued.empty()) {
        m_line = continuedFrom;
        ReadStatement(continued);
    }
    Finish();
    return std::move(m_mesh);
}

void ObjParser::ReadStatement(std::string_view statement) {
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
        auto& names = keyword == "o" ? m_objects : m_groups;
        // Takes the whole rest of the statement, not one token, so that a name may hold blanks.
        // The polygon count is the index that the next face will get.
        names.push_back({std::string(WithoutComment(rest)), m_mesh.polygonSizes.size()});
    } else if (std::find(std::begin(kSkippedStatements), std::end(kSkippedStatements), keyword) ==
                   std::end(kSkippedStatements) &&
               std::find(m_unknownStatements.begin(), m_unknownStatements.end(), keyword) ==
                   m_unknownStatements.end() &&
               m_unknownStatements.size() < kUnknownStatementWarnings) {
        // Each unknown keyword is reported at its first occurrence; once the limit is reached,
        // further ones are passed over silently.
        m_unknownStatements.emplace_back(keyword);
        m_mesh.warnings.push_back("line " + std::to_string(m_line) + ": unknown statement " +
                                  Quoted(keyword) + " skipped");
    }
}

void ObjParser::ReadVertex() {
    const std::size_t values = m_tokens.size() - 1;
    if (values < 3) {
        throw MeshFileError(m_line, "a vertex needs three coordinates, this one has " +
                                        std::to_string(values));
    }
    std::array<double, 3> position{};
    // Every value must be a number, but those after the third are dropped: "v 1 2 3 0.5" stores 1,
    // 2, 3.
    for (std::size_t k = 1; k < m_tokens.size(); ++k) {
        double value;
        if (!ParseNumber(m_tokens[k], value)) {
            throw MeshFileError(m_line, Quoted(m_tokens[k]) + " is not a number");
        }
        if (k <= 3) {
            position[k - 1] = value;
        }
    }
    // Corners are stored as int, so the vertex count must stay within its range.
    if (m_mesh.positions.size() == static_cast<std::size_t>(INT_MAX)) {
        throw MeshFileError(m_line, "more than " + std::to_string(INT_MAX) + " vertices");
    }
    m_mesh.positions.push_back(position);
}

void ObjParser::ReadFace() {
    const std::size_t corners = m_tokens.size() - 1;
    if (corners == 0) {
        throw MeshFileError(m_line, "a face needs at least one corner");
    }
    // Adds exactly as many corners as the size recorded below, which keeps the two lists in step.
    // A bad corner throws and ends the whole reading.
    for (std::size_t k = 1; k < m_tokens.size(); ++k) {
        m_mesh.polygonVertices.push_back(ReadCorner(m_tokens[k]));
    }
    m_mesh.polygonSizes.push_back(static_cast<int>(corners));
}

// "v", "v/vt", "v//vn" or "v/vt/vn"; the vertex's position in the file.
int ObjParser::ReadCorner(std::string_view corner) {
    std::string_view parts[3];
    std::size_t partCount = 0;
    for (std::size_t start = 0;;) {
        std::size_t slash = corner.find('/', start);
        // Checked before storing, as a fourth part would fall outside the array. "5//7" gives "5",
        // "" and "7".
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
    // Texture and normal indices are checked for form only, not for range. Only the middle of
    // three parts may be empty: "5//7" passes, "5/" and "5/6/" do not.
    for (std::size_t k = 1; k < partCount; ++k) {
        long long ignored;
        bool mayBeEmpty = k == 1 && partCount == 3;
        if (!(mayBeEmpty && parts[k].empty()) && !ParseInteger(parts[k], ignored)) {
            throw MeshFileError(m_line, Quoted(corner) + " is not a face corner: " +
                                            Quoted(parts[k]) + " is not an index");
        }
    }
    long long index;
    if (!ParseInteger(parts[0], index)) {
        // Parsing failed either on form or on size. Without its sign, a text of digits alone was
        // too large, such as 99999999999999999999; anything else, a lone "-" included, is no
        // index.
        std::string_view magnitude = parts[0].substr(
            !parts[0].empty() && (parts[0][0] == '-' || parts[0][0] == '+') ? 1 : 0);
        const bool digits = !magnitude.empty() &&
                            magnitude.find_first_not_of("0123456789") == std::string_view::npos;
        // Digits alone that do not fit: a number, far out of range.
        throw MeshFileError(m_line,
                            digits ? "vertex index " + std::string(parts[0]) + " is out of range"
                                   : Quoted(parts[0]) + " is not a vertex index");
    }
    const auto readSoFar = static_cast<long long>(m_mesh.positions.size());
    if (index == 0) {
        throw MeshFileError(m_line, "vertex index 0 is out of range: indices count from 1");
    }
    if (index < 0) {
        if (-index > readSoFar) {
            throw MeshFileError(m_line, "vertex index " + std::to_string(index) +
                                            " is out of range: " + std::to_string(readSoFar) +
                                            " vertices come before it");
        }
        // Negative indices count back from the vertices read so far, so they are resolved at once:
        // with 8 read, -1 gives position 7 and -8 gives 0.
        return static_cast<int>(readSoFar + index);
    }
    if (index > INT_MAX) {
        throw MeshFileError(m_line, "vertex index " + std::to_string(index) + " is out of range");
    }
    // A face may come before its vertices. With 8 read, index 9 is noted here and position 8
    // returned, which names no vertex until a ninth is read; Finish rejects it if none came.
    if (index > readSoFar) {
        m_laterVertices.push_back({m_line, index});
    }
    return static_cast<int>(index - 1);
}

void ObjParser::Finish() {
    if (m_mesh.polygonSizes.empty()) {
        throw MeshFileError(0, "the file has no face, so there is nothing to examine");
    }
    const auto vertexCount = static_cast<long long>(m_mesh.positions.size());
    // Goes in file order, so the error names the first line with an index that stayed without a
    // vertex.
    for (const LaterVertex& later : m_laterVertices) {
        if (later.index > vertexCount) {
            throw MeshFileError(later.line, "vertex index " + std::to_string(later.index) +
                                                " is out of range: the file has " +
                                                std::to_string(vertexCount) + " vertices");
        }
    }
    const std::size_t polygonCount = m_mesh.polygonSizes.size();
    const std::vector<NameStatement>& names = m_objects.empty() ? m_groups : m_objects;
    if (names.empty()) {
        m_mesh.objects.push_back({"", 0, polygonCount});
        return;
    }
    m_mesh.namesObjects = true;
    // Faces before the first name form an unnamed object, so that no polygon is left out.
    if (names.front().firstPolygon > 0) {
        m_mesh.objects.push_back({"", 0, names.front().firstPolygon});
    }
    for (std::size_t k = 0; k < names.size(); ++k) {
        // A name ends where the next begins, and one without faces is dropped. With 9 polygons and
        // names at 2, 5 and 5, the objects are 0 to 1 unnamed, 2 to 4 under the first name and 5
        // to 8 under the third. A repeated name gives separate objects.
        std::size_t end = k + 1 < names.size() ? names[k + 1].firstPolygon : polygonCount;
        if (end > names[k].firstPolygon) {
            m_mesh.objects.push_back(
                {names[k].name, names[k].firstPolygon, end - names[k].firstPolygon});
        }
    }
}

} // namespace

MeshFile ReadObj(std::string_view text) {
    return ObjParser().Parse(text);
}

} // namespace tessarin_host
