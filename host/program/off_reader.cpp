/*
 * Turns the text of an OFF mesh file into a MeshFile, or throws a MeshFileError with a line number
 * at the first thing it cannot accept. Parse makes one pass in the order of the format: header and
 * counts, then the announced vertices, then the announced faces. NextTokens leaves the tokens of a
 * line in m_tokens, where ReadCount, ReadVertex and ReadFace take their input, so it must have
 * succeeded before they run. The vertex count has to be known before the faces, as it bounds their
 * indices.
 */
#include "off_reader.h"

#include <algorithm>
#include <climits>

#include "text_scan.h"

namespace tessarin_host {

namespace {

// The keyword of the three-dimensional OFF variants: [ST][C][N]OFF.
bool IsOffKeyword(std::string_view keyword) {
    // Short words are refused first: for them the subtraction would wrap around and substr would
    // throw.
    if (keyword.size() < 3 || keyword.substr(keyword.size() - 3) != "OFF") {
        return false;
    }
    std::string_view prefix = keyword.substr(0, keyword.size() - 3);
    // The optional parts are stripped in this fixed order, at most once each. "STNOFF" leaves
    // "STN", loses "ST" and then "N", and passes; "NCOFF" loses "N" but keeps "C", and fails.
    for (std::string_view part : {"ST", "C", "N"}) {
        if (prefix.substr(0, part.size()) == part) {
            prefix.remove_prefix(part.size());
        }
    }
    return prefix.empty();
}

class OffParser {
public:
    explicit OffParser(std::string_view text) : m_lines(text), m_size(text.size()) {}
    MeshFile Parse();

private:
    // The tokens of the next line that has any; false at the end of the text.
    bool NextTokens();
    void ReadHeader();
    int ReadCount(std::size_t at, const char* what);
    void ReadVertex();
    void ReadFace();
    [[noreturn]] void Truncated(const char* what, std::size_t read, std::size_t announced);

    LineWalker m_lines;
    std::size_t m_size;
    // Views into the parsed text, not copies, so the text must outlive the parser.
    std::vector<std::string_view> m_tokens;
    MeshFile m_mesh;
    // Kept because the walker has moved on to the end of the text when a truncation is found, and
    // the message points back to the counts.
    std::size_t m_countsLine = 0;
    int m_vertexCount = 0;
    int m_faceCount = 0;
};

bool OffParser::NextTokens() {
    std::string_view line;
    while (m_lines.Next(line)) {
        SplitTokens(line, m_tokens);
        if (!m_tokens.empty()) {
            return true;
        }
    }
    return false;
}

int OffParser::ReadCount(std::size_t at, const char* what) {
    long long count;
    if (!ParseInteger(m_tokens[at], count)) {
        throw MeshFileError(m_lines.LineNumber(), std::string("the ") + what + " count " +
                                                      Quoted(m_tokens[at]) + " is not an integer");
    }
    // Checked while still a long long, so that the cast below keeps the value: 2147483647 passes,
    // 2147483648 is too large.
    if (count < 0 || count > INT_MAX) {
        throw MeshFileError(m_lines.LineNumber(),
                            std::string("the ") + what + " count " + std::to_string(count) +
                                (count < 0 ? " is negative" : " is too large"));
    }
    return static_cast<int>(count);
}

void OffParser::ReadHeader() {
    // For a text without tokens the || stops before m_tokens[0], which would not exist.
    if (!NextTokens() || !IsOffKeyword(m_tokens[0])) {
        throw MeshFileError(m_lines.LineNumber(),
                            "not an OFF file: it must begin with the keyword OFF");
    }
    if (m_tokens.size() > 1 && m_tokens[1] == "BINARY") {
        throw MeshFileError(m_lines.LineNumber(), "binary OFF cannot be read, only text");
    }
    // The counts stand on the keyword's line or on the next line.
    std::size_t first = 1;
    // "OFF 8 6 12" gives four tokens, so three counts start at index 1. After a lone "OFF" the
    // next line's tokens take their place, and the counts start at 0.
    if (m_tokens.size() == 1) {
        if (!NextTokens()) {
            throw MeshFileError(m_lines.LineNumber(),
                                "truncated: the vertex, face and edge counts are missing");
        }
        first = 0;
    }
    const std::size_t counts = m_tokens.size() - first;
    if (counts < 2 || counts > 3) {
        throw MeshFileError(m_lines.LineNumber(),
                            "expected the vertex, face and edge counts, found " +
                                std::to_string(counts) + " values");
    }
    m_countsLine = m_lines.LineNumber();
    m_vertexCount = ReadCount(first, "vertex");
    m_faceCount = ReadCount(first + 1, "face");
    // The edge count may be left out. When it is there it is not kept, but it must still be a
    // valid count.
    if (counts == 3) {
        ReadCount(first + 2, "edge");
    }
}

void OffParser::Truncated(const char* what, std::size_t read, std::size_t announced) {
    throw MeshFileError(m_countsLine, "truncated: this line announces " +
                                          std::to_string(announced) + " " + what +
                                          ", the file ends after " + std::to_string(read));
}

void OffParser::ReadVertex() {
    if (m_tokens.size() < 3) {
        throw MeshFileError(m_lines.LineNumber(),
                            "a vertex needs three coordinates, this one has " +
                                std::to_string(m_tokens.size()));
    }
    std::array<double, 3> position{};
    // Values after the third, such as a normal or a colour, are dropped, but a word that is not a
    // number still fails the file.
    for (std::size_t k = 0; k < m_tokens.size(); ++k) {
        double value;
        if (!ParseNumber(m_tokens[k], value)) {
            throw MeshFileError(m_lines.LineNumber(), Quoted(m_tokens[k]) + " is not a number");
        }
        if (k < 3) {
            position[k] = value;
        }
    }
    m_mesh.positions.push_back(position);
}

void OffParser::ReadFace() {
    long long corners;
    if (!ParseInteger(m_tokens[0], corners)) {
        throw MeshFileError(m_lines.LineNumber(),
                            Quoted(m_tokens[0]) + " is not a number of corners");
    }
    if (corners < 1) {
        throw MeshFileError(m_lines.LineNumber(), "a face needs at least one corner, this one "
                                                  "announces " +
                                                      std::to_string(corners));
    }
    const std::size_t listed = m_tokens.size() - 1;
    // The corner count is at least 1 here, so the conversion to unsigned keeps its value. This
    // check also keeps the loop below within m_tokens.
    if (static_cast<unsigned long long>(corners) > listed) {
        throw MeshFileError(m_lines.LineNumber(), "the face announces " + std::to_string(corners) +
                                                      " corners but lists " +
                                                      std::to_string(listed) + " values");
    }
    const auto cornerCount = static_cast<std::size_t>(corners);
    for (std::size_t k = 1; k <= cornerCount; ++k) {
        long long index;
        if (!ParseInteger(m_tokens[k], index)) {
            throw MeshFileError(m_lines.LineNumber(),
                                Quoted(m_tokens[k]) + " is not a vertex index");
        }
        // m_vertexCount is an int, so an index that passes also fits the int it is stored as. With
        // 8 vertices, 7 is the last one accepted.
        if (index < 0 || index >= m_vertexCount) {
            throw MeshFileError(m_lines.LineNumber(), "vertex index " + std::to_string(index) +
                                                          " is out of range: the file has " +
                                                          std::to_string(m_vertexCount) +
                                                          " vertices, counted from 0");
        }
        m_mesh.polygonVertices.push_back(static_cast<int>(index));
    }
    // In "3 0 1 2 255 0 0" tokens 1 to 3 are the corners; tokens 4 to 6 are checked here and
    // dropped.
    for (std::size_t k = cornerCount + 1; k < m_tokens.size(); ++k) {
        double ignored;
        if (!ParseNumber(m_tokens[k], ignored)) {
            throw MeshFileError(m_lines.LineNumber(), Quoted(m_tokens[k]) + " is not a number");
        }
    }
    // polygonVertices is one flat list, and the sizes alone tell where a face ends: faces of 3 and
    // 4 corners take entries 0 to 2 and 3 to 6. The two lists must therefore grow in step.
    m_mesh.polygonSizes.push_back(static_cast<int>(corners));
}

MeshFile OffParser::Parse() {
    ReadHeader();
    // Every vertex takes at least six bytes of text ("0 0 0\n") and every face
    // four ("1 0\n"), so reserving no more than that bounds memory by the
    // file's size, whatever the counts say.
    m_mesh.positions.reserve(
        std::min<std::size_t>(static_cast<std::size_t>(m_vertexCount), m_size / 6));
    // A 400-byte file that announces a million faces reserves 100 entries here.
    m_mesh.polygonSizes.reserve(
        std::min<std::size_t>(static_cast<std::size_t>(m_faceCount), m_size / 4));
    // v is the number of vertices read so far, which Truncated reports: with 8 announced and 5
    // present, the sixth NextTokens fails at v = 5.
    for (int v = 0; v < m_vertexCount; ++v) {
        if (!NextTokens()) {
            Truncated("vertices", static_cast<std::size_t>(v),
                      static_cast<std::size_t>(m_vertexCount));
        }
        ReadVertex();
    }
    for (int f = 0; f < m_faceCount; ++f) {
        if (!NextTokens()) {
            Truncated("faces", static_cast<std::size_t>(f), static_cast<std::size_t>(m_faceCount));
        }
        ReadFace();
    }
    // Tested after the vertices are read, so a file that ends among them is reported as truncated
    // instead.
    if (m_faceCount == 0) {
        throw MeshFileError(m_countsLine, "the file has no face, so there is nothing to examine");
    }
    if (NextTokens()) {
        m_mesh.warnings.push_back("line " + std::to_string(m_lines.LineNumber()) +
                                  ": text after the last face skipped");
    }
    // The whole file becomes one object that takes in all its faces.
    m_mesh.objects.push_back({"", 0, m_mesh.polygonSizes.size()});
    // A member is not moved implicitly on return, so without std::move the mesh would be copied.
    // The move leaves the parser spent: Parse is good for one call.
    return std::move(m_mesh);
}

} // namespace

MeshFile ReadOff(std::string_view text) {
    return OffParser(text).Parse();
}

} // namespace tessarin_host
