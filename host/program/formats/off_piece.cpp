/*
 * Counts and reads one piece of the records after an OFF header, so that pieces can be read apart
 * from each other. A record's number in the file alone decides what it is: those below the vertex
 * count are vertices, the next ones faces. CountOffRecords therefore comes first, and
 * CountOffCorners needs its sums to know which records are faces. ParseOffPiece then tries a quick
 * read of plain numbers on each record and falls back to a read by tokens, which words the faults.
 */
#include "off_piece.h"

#include <climits>
#include <vector>

#include "text_pieces.h"
#include "text_scan.h"

namespace tessarin_host {

// Lines without tokens count as lines but not as records: error messages need the former, telling
// vertices from faces the latter.
OffRecordCounts CountOffRecords(std::string_view text) {
    LineWalker lines(text);
    std::string_view line;
    OffRecordCounts counts;
    while (lines.Next(line)) {
        counts.records += HasTokens(line) ? 1 : 0;
    }
    counts.lines = lines.LineNumber();
    return counts;
}

std::size_t CountOffCorners(std::string_view text, std::size_t firstFace, std::size_t endOfFaces) {
    LineWalker lines(text);
    std::string_view line;
    std::size_t corners = 0;
    for (std::size_t record = 0; record < endOfFaces && lines.Next(line);) {
        if (!HasTokens(line)) {
            continue;
        }
        // The record's own number is compared, then moved on, so skipped vertices are counted too.
        if (record++ < firstFace) {
            continue;
        }
        const std::size_t tokens = CountTokens(line);
        long long announced;
        const std::string_view count = line.substr(line.find_first_not_of(" \t"));
        // The count is itself a token, hence the "<": "3 0 1 2" has four tokens and adds 3, while
        // "4 0 1 2" adds nothing. Testing for at least 1 first keeps a negative count from turning
        // huge in the cast.
        if (ReadInteger(count.substr(0, count.find_first_of(" \t")), announced) ==
                IntegerToken::Integer &&
            announced >= 1 && static_cast<unsigned long long>(announced) < tokens) {
            corners += static_cast<std::size_t>(announced);
        }
    }
    return corners;
}

namespace {

// Reads the records of one piece into an Output. Since m_record starts at the number of records
// before the piece, a piece may begin among the vertices or among the faces.
template <typename Output> class PieceParser {
public:
    PieceParser(OffPiece& piece, Output& output, std::size_t recordsBefore, int vertexCount,
                int faceCount)
        : m_piece(piece), m_output(output), m_record(recordsBefore), m_vertexCount(vertexCount),
          m_faceCount(faceCount) {}

    void Parse(std::string_view text, std::size_t firstLine);

private:
    // The plain reads return false to pass a line on to ReadVertex or ReadFace, and must then
    // leave nothing of it in the output, or it would be there twice.
    bool ReadPlainVertex(const char* at, const char* end);
    bool ReadPlainFace(const char* at, const char* end);
    void ReadVertex();
    void ReadFace();

    OffPiece& m_piece;
    Output& m_output;
    std::size_t m_record;
    int m_vertexCount;
    int m_faceCount;
    std::size_t m_line = 0;
    // Views into the current line, filled only when a plain read gives up. Kept as a member so
    // that its memory serves the next such line.
    std::vector<std::string_view> m_tokens;
};

template <typename Output>
void PieceParser<Output>::Parse(std::string_view text, std::size_t firstLine) {
    const auto vertices = static_cast<std::size_t>(m_vertexCount);
    const std::size_t records = vertices + static_cast<std::size_t>(m_faceCount);
    LineWalker lines(text);
    std::string_view line;
    try {
        while (lines.Next(line)) {
            const char* const end = line.data() + line.size();
            const char* const at = SkipBlanks(line.data(), end);
            if (at == end || *at == '#') {
                continue;
            }
            m_line = firstLine + lines.LineNumber() - 1;
            // Records count from 0: with 8 vertices and 6 faces, record 14 is the first one too
            // many. It is noted, not treated as a fault.
            if (m_record == records) {
                m_piece.extraLine = m_line;
                return;
            }
            // Most lines are plain numbers, read here in one pass over their
            // text; any other, and any fault, is read token by token.
            const bool isVertex = m_record < vertices;
            if (!(isVertex ? ReadPlainVertex(at, end) : ReadPlainFace(at, end))) {
                SplitTokens(line, m_tokens);
                if (isVertex) {
                    ReadVertex();
                } else {
                    ReadFace();
                }
            }
            ++m_record;
        }
    } catch (const MeshFileError& error) {
        // Kept rather than passed on, so that OffReader::Merge throws it when it takes up this
        // piece.
        m_piece.error = error;
    }
}

// At least three plain decimals.
template <typename Output>
bool PieceParser<Output>::ReadPlainVertex(const char* at, const char* end) {
    std::array<double, 3> position{};
    // Nothing has been added at this point, so giving up needs no undoing.
    if (ScanPlainPosition(at, end, position) < 3) {
        return false;
    }
    m_output.AddVertex(position);
    return true;
}

// A plain count of corners, as many plain indices of vertices, and plain
// decimals after them.
template <typename Output>
bool PieceParser<Output>::ReadPlainFace(const char* at, const char* end) {
    long long corners;
    // A count outside this range goes to ReadFace, which has the message for it.
    if (!ScanPlainInteger(at, end, corners) || corners < 1 || corners > INT_MAX) {
        return false;
    }
    // Corners are added before the whole line is known to be plain. On giving up, the output is
    // cut back to this mark, because ReadFace adds the face's corners again from the first.
    const std::size_t cornersBefore = m_output.Corners();
    for (long long k = 0; k < corners; ++k) {
        at = SkipBlanks(at, end);
        long long index;
        // An index with a slash right behind it is not taken as plain; ReadFace decides about the
        // whole token.
        if (at == end || *at == '#' || !ScanPlainInteger(at, end, index) || index < 0 ||
            index >= m_vertexCount || (at != end && *at == '/')) {
            m_output.DropCornersFrom(cornersBefore);
            return false;
        }
        m_output.AddCorner(static_cast<int>(index));
    }
    // Values after the corners are not kept, but each must be a number for the line to pass.
    for (at = SkipBlanks(at, end); at != end && *at != '#'; at = SkipBlanks(at, end)) {
        double ignored;
        if (!ScanPlainDecimal(at, end, ignored)) {
            m_output.DropCornersFrom(cornersBefore);
            return false;
        }
    }
    m_output.AddPolygon(static_cast<std::size_t>(corners), m_line);
    return true;
}

template <typename Output> void PieceParser<Output>::ReadVertex() {
    if (m_tokens.size() < 3) {
        throw MeshFileError(m_line, "a vertex needs three coordinates, this one has " +
                                        std::to_string(m_tokens.size()));
    }
    std::array<double, 3> position{};
    // The loop goes over all tokens, not just three: further values on the line are dropped, yet
    // text among them is still a fault.
    for (std::size_t k = 0; k < m_tokens.size(); ++k) {
        double value;
        if (!ParseNumber(m_tokens[k], value)) {
            throw MeshFileError(m_line, Quoted(m_tokens[k]) + " is not a number");
        }
        if (k < 3) {
            position[k] = value;
        }
    }
    m_output.AddVertex(position);
}

// Checks the count, then the count against the values listed, then each index, then the values
// left over. Corners added before a fault are not taken back, since the error kept in the piece
// makes the reading fail.
template <typename Output> void PieceParser<Output>::ReadFace() {
    // Parse skips lines without tokens, so there is at least the count and this does not wrap.
    const std::size_t listed = m_tokens.size() - 1;
    long long corners;
    switch (ReadInteger(m_tokens[0], corners)) {
    case IntegerToken::Integer:
        break;
    case IntegerToken::NotInteger:
        throw MeshFileError(m_line, Quoted(m_tokens[0]) + " is not a number of corners");
    case IntegerToken::TooLarge:
        throw MeshFileError(m_line, "the face announces " + Shown(m_tokens[0]) +
                                        " corners but lists " + Counted(listed, "value", "values"));
    case IntegerToken::TooSmall:
        throw MeshFileError(m_line, "a face needs at least one corner, this one announces " +
                                        Shown(m_tokens[0]));
    }
    if (corners < 1) {
        throw MeshFileError(m_line, "a face needs at least one corner, this one announces " +
                                        std::to_string(corners));
    }
    // More values than announced are fine, fewer are not: "3 0 1 2 255 0 0" lists six and passes,
    // "4 0 1 2" lists three and fails.
    if (static_cast<unsigned long long>(corners) > listed) {
        throw MeshFileError(m_line,
                            "the face announces " +
                                Counted(static_cast<std::size_t>(corners), "corner", "corners") +
                                " but lists " + Counted(listed, "value", "values"));
    }
    const auto cornerCount = static_cast<std::size_t>(corners);
    for (std::size_t k = 1; k <= cornerCount; ++k) {
        long long index;
        switch (ReadInteger(m_tokens[k], index)) {
        case IntegerToken::Integer:
            break;
        case IntegerToken::NotInteger:
            throw MeshFileError(m_line, Quoted(m_tokens[k]) + " is not a vertex index");
        case IntegerToken::TooLarge:
        case IntegerToken::TooSmall:
            throw MeshFileError(m_line, "vertex index " + Shown(m_tokens[k]) + " is out of range");
        }
        if (index < 0 || index >= m_vertexCount) {
            throw MeshFileError(
                m_line, "vertex index " + std::to_string(index) +
                            " is out of range: the file has " +
                            Counted(static_cast<std::size_t>(m_vertexCount), "vertex", "vertices") +
                            ", counted from 0");
        }
        m_output.AddCorner(static_cast<int>(index));
    }
    for (std::size_t k = cornerCount + 1; k < m_tokens.size(); ++k) {
        double ignored;
        if (!ParseNumber(m_tokens[k], ignored)) {
            throw MeshFileError(m_line, Quoted(m_tokens[k]) + " is not a number");
        }
    }
    m_output.AddPolygon(cornerCount, m_line);
}

} // namespace

template <typename Output>
void ParseOffPiece(std::string_view text, std::size_t firstLine, std::size_t recordsBefore,
                   int vertexCount, int faceCount, OffPiece& piece, Output& output) {
    PieceParser<Output>(piece, output, recordsBefore, vertexCount, faceCount)
        .Parse(text, firstLine);
}

// The template's body is in this source file, so each Output that other files use must be
// instantiated here; without its line, a new one would fail to link.
template void ParseOffPiece(std::string_view, std::size_t, std::size_t, int, int, OffPiece&,
                            AppendedPolygons&);
template void ParseOffPiece(std::string_view, std::size_t, std::size_t, int, int, OffPiece&,
                            PlacedPolygons&);

} // namespace tessarin_host
