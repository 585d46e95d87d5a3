#include "off_reader.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "text_mesh_reading.h"
#include "text_pieces.h"
#include "text_scan.h"

namespace tessarin_host {

namespace {

// The keyword of the three-dimensional OFF variants: [ST][C][N]OFF.
bool IsOffKeyword(std::string_view keyword) {
    if (keyword.size() < 3 || keyword.substr(keyword.size() - 3) != "OFF") {
        return false;
    }
    std::string_view prefix = keyword.substr(0, keyword.size() - 3);
    for (std::string_view part : {"ST", "C", "N"}) {
        if (prefix.substr(0, part.size()) == part) {
            prefix.remove_prefix(part.size());
        }
    }
    return prefix.empty();
}

// What a piece of the lines after the header (vertices, then faces, each a
// line with tokens) holds beside its vertices and polygons.
struct OffPiece {
    std::optional<MeshFileError> error;
    // The first line with tokens after the last face.
    std::optional<std::size_t> extraLine;
};

// How many lines and lines with tokens (records) a piece holds, for the
// pieces after it to know where they start.
struct RecordCounts {
    std::size_t lines = 0;
    std::size_t records = 0;
};

RecordCounts CountRecords(std::string_view text) {
    LineWalker lines(text);
    std::string_view line;
    RecordCounts counts;
    while (lines.Next(line)) {
        counts.records += HasTokens(line) ? 1 : 0;
    }
    counts.lines = lines.LineNumber();
    return counts;
}

// The corners of a piece's faces, once it is known which of its records are
// faces: those from `firstFace` on (counted in the piece) and before
// `endOfFaces`. A face that reads without a fault has as many as it
// announces; one that announces more than it lists fails, and counts none.
std::size_t CountCorners(std::string_view text, std::size_t firstFace, std::size_t endOfFaces) {
    LineWalker lines(text);
    std::string_view line;
    std::size_t corners = 0;
    for (std::size_t record = 0; record < endOfFaces && lines.Next(line);) {
        if (!HasTokens(line)) {
            continue;
        }
        if (record++ < firstFace) {
            continue;
        }
        const std::size_t tokens = CountTokens(line);
        long long announced;
        const std::string_view count = line.substr(line.find_first_not_of(" \t"));
        if (ReadInteger(count.substr(0, count.find_first_of(" \t")), announced) ==
                IntegerToken::Integer &&
            announced >= 1 && static_cast<unsigned long long>(announced) < tokens) {
            corners += static_cast<std::size_t>(announced);
        }
    }
    return corners;
}

// Reads the lines of one piece: its vertices and polygons into `Output`
// (AppendedPolygons or PlacedPolygons), the rest into an OffPiece.
template <typename Output> class PieceParser {
public:
    PieceParser(OffPiece& piece, Output& output, std::size_t recordsBefore, int vertexCount,
                int faceCount)
        : m_piece(piece), m_output(output), m_record(recordsBefore), m_vertexCount(vertexCount),
          m_faceCount(faceCount) {}

    // Stops at the first fault, which it keeps in the piece, or at the first
    // line with tokens after the last face.
    void Parse(std::string_view text, std::size_t firstLine);

private:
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
        m_piece.error = error;
    }
}

// At least three plain decimals.
template <typename Output>
bool PieceParser<Output>::ReadPlainVertex(const char* at, const char* end) {
    std::array<double, 3> position{};
    std::size_t values = 0;
    for (; at != end && *at != '#'; at = SkipBlanks(at, end)) {
        double value;
        if (!ScanPlainDecimal(at, end, value)) {
            return false;
        }
        if (values < 3) {
            position[values] = value;
        }
        ++values;
    }
    if (values < 3) {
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
    if (!ScanPlainInteger(at, end, corners) || corners < 1 || corners > INT_MAX) {
        return false;
    }
    const std::size_t cornersBefore = m_output.Corners();
    for (long long k = 0; k < corners; ++k) {
        at = SkipBlanks(at, end);
        long long index;
        if (at == end || *at == '#' || !ScanPlainInteger(at, end, index) || index < 0 ||
            index >= m_vertexCount || (at != end && *at == '/')) {
            m_output.DropCornersFrom(cornersBefore);
            return false;
        }
        m_output.AddCorner(static_cast<int>(index));
    }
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

template <typename Output> void PieceParser<Output>::ReadFace() {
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

class OffReader : public TextMeshReader {
public:
    explicit OffReader(const ReadingOptions& options) : m_options(options) {}

    void Read(const TextBlock& block) override;
    MeshFile Finish() override;
    std::vector<std::string> Warnings() const override { return m_mesh.warnings; }

private:
    // The header, line by line; the text after it.
    std::string_view ReadHeader(const TextBlock& block, std::size_t& firstLine);
    void ReadCounts(std::size_t first);
    int ReadCount(std::size_t at, const char* what);
    void ReadRecords(std::string_view text, std::size_t firstLine, WorkerThreads& workers);
    void Merge(const OffPiece& piece);
    [[noreturn]] void Truncated(const char* one, const char* many, std::size_t read,
                                std::size_t announced);

    enum class Stage { Keyword, Counts, Records };

    ReadingOptions m_options;
    MeshFile m_mesh;
    Stage m_stage = Stage::Keyword;
    std::vector<std::string_view> m_tokens;
    // The number of the last line read.
    std::size_t m_lastLine = 0;
    std::size_t m_countsLine = 0;
    int m_vertexCount = 0;
    int m_faceCount = 0;
    std::optional<std::size_t> m_extraLine;
};

void OffReader::Read(const TextBlock& block) {
    std::size_t firstLine = block.firstLine;
    std::string_view records = block.text;
    if (m_stage != Stage::Records) {
        records = ReadHeader(block, firstLine);
    }
    if (!records.empty() && !m_extraLine) {
        ReadRecords(records, firstLine, *block.workers);
    }
}

std::string_view OffReader::ReadHeader(const TextBlock& block, std::size_t& firstLine) {
    LineWalker lines(block.text);
    std::string_view line;
    while (m_stage != Stage::Records && lines.Next(line)) {
        m_lastLine = block.firstLine + lines.LineNumber() - 1;
        SplitTokens(line, m_tokens);
        if (m_tokens.empty()) {
            continue;
        }
        if (m_stage == Stage::Counts) {
            ReadCounts(0);
            continue;
        }
        const std::string_view keyword = m_tokens[0];
        if (!IsOffKeyword(keyword)) {
            if (keyword.size() > 3 && keyword.substr(keyword.size() - 3) == "OFF") {
                throw MeshFileError(m_lastLine,
                                    "an OFF variant that cannot be read: " + Quoted(keyword) +
                                        "; only OFF is read, with the prefixes ST, C and N of "
                                        "its variants in this order (COFF, NOFF, STOFF, "
                                        "CNOFF, STCNOFF and the like)");
            }
            throw MeshFileError(m_lastLine, "not an OFF file: it must begin with the keyword OFF");
        }
        if (m_tokens.size() > 1 && m_tokens[1] == "BINARY") {
            throw MeshFileError(m_lastLine, "binary OFF cannot be read, only text");
        }
        // The counts stand on the keyword's line or on the next line.
        if (m_tokens.size() == 1) {
            m_stage = Stage::Counts;
        } else {
            ReadCounts(1);
        }
    }
    firstLine = block.firstLine + lines.LineNumber();
    return lines.Rest();
}

void OffReader::ReadCounts(std::size_t first) {
    const std::size_t counts = m_tokens.size() - first;
    if (counts < 2 || counts > 3) {
        throw MeshFileError(m_lastLine, "expected the vertex, face and edge counts, found " +
                                            Counted(counts, "value", "values"));
    }
    m_countsLine = m_lastLine;
    m_vertexCount = ReadCount(first, "vertex");
    m_faceCount = ReadCount(first + 1, "face");
    if (counts == 3) {
        ReadCount(first + 2, "edge");
    }
    m_stage = Stage::Records;
}

int OffReader::ReadCount(std::size_t at, const char* what) {
    const std::string prefix = std::string("the ") + what + " count ";
    long long count;
    switch (ReadInteger(m_tokens[at], count)) {
    case IntegerToken::Integer:
        break;
    case IntegerToken::NotInteger:
        throw MeshFileError(m_lastLine, prefix + Quoted(m_tokens[at]) + " is not an integer");
    case IntegerToken::TooLarge:
        throw MeshFileError(m_lastLine, prefix + Shown(m_tokens[at]) + " is too large");
    case IntegerToken::TooSmall:
        throw MeshFileError(m_lastLine, prefix + Shown(m_tokens[at]) + " is negative");
    }
    if (count < 0 || count > INT_MAX) {
        throw MeshFileError(m_lastLine, prefix + std::to_string(count) +
                                            (count < 0 ? " is negative" : " is too large"));
    }
    return static_cast<int>(count);
}

// A block in one piece is appended to the mesh. A block in several is first
// counted, piece by piece, so that each piece knows which of its lines are
// vertices and which faces, and the mesh can be sized for them all; then the
// pieces are read at once.
void OffReader::ReadRecords(std::string_view text, std::size_t firstLine, WorkerThreads& workers) {
    const std::vector<std::string_view> texts = SplitIntoPieces(text, OffMayCutAfter, m_options);
    const std::size_t recordsBefore = m_mesh.positions.size() + m_mesh.polygonSizes.size();
    std::vector<OffPiece> pieces(texts.size());
    if (texts.size() == 1) {
        AppendedPolygons output(m_mesh);
        PieceParser<AppendedPolygons>(pieces[0], output, recordsBefore, m_vertexCount, m_faceCount)
            .Parse(texts[0], firstLine);
        Merge(pieces[0]);
        return;
    }
    std::vector<RecordCounts> counts(texts.size());
    workers.Run(texts.size(), [&](std::size_t k) { counts[k] = CountRecords(texts[k]); });
    const auto vertices = static_cast<std::size_t>(m_vertexCount);
    const auto faces = static_cast<std::size_t>(m_faceCount);
    std::vector<std::size_t> firstLines{firstLine};
    std::vector<std::size_t> firstRecords{recordsBefore};
    for (std::size_t k = 1; k <= texts.size(); ++k) {
        firstLines.push_back(firstLines[k - 1] + counts[k - 1].lines);
        firstRecords.push_back(firstRecords[k - 1] + counts[k - 1].records);
    }
    std::vector<std::size_t> corners(texts.size());
    workers.Run(texts.size(), [&](std::size_t k) {
        const std::size_t faceStart = std::max(firstRecords[k], vertices);
        const std::size_t faceEnd = std::min(firstRecords[k + 1], vertices + faces);
        corners[k] = faceStart < faceEnd ? CountCorners(texts[k], faceStart - firstRecords[k],
                                                        faceEnd - firstRecords[k])
                                         : 0;
    });
    // Where each piece starts, and where the last ends: its first record
    // goes after the vertices and faces before it.
    std::vector<PieceCounts> starts;
    std::size_t corner = m_mesh.polygonVertices.size();
    for (std::size_t k = 0; k <= texts.size(); ++k) {
        const std::size_t record = firstRecords[k];
        starts.push_back({firstLines[k], std::min(record, vertices),
                          std::min(record - std::min(record, vertices), faces), corner});
        corner += k < texts.size() ? corners[k] : 0;
    }
    ReadPiecesAtOnce(
        m_mesh, workers, starts,
        [&](std::size_t k, PlacedPolygons& output) {
            PieceParser<PlacedPolygons>(pieces[k], output, firstRecords[k], m_vertexCount,
                                        m_faceCount)
                .Parse(texts[k], starts[k].lines);
            // A piece after one that failed, or after the last face, is not
            // needed.
            return !pieces[k].error && !pieces[k].extraLine;
        },
        [&](std::size_t k) {
            Merge(pieces[k]);
            return !m_extraLine;
        });
}

void OffReader::Merge(const OffPiece& piece) {
    if (piece.error) {
        throw *piece.error;
    }
    m_extraLine = piece.extraLine;
}

void OffReader::Truncated(const char* one, const char* many, std::size_t read,
                          std::size_t announced) {
    throw MeshFileError(m_countsLine, "truncated: this line announces " +
                                          Counted(announced, one, many) + ", the file ends after " +
                                          std::to_string(read));
}

MeshFile OffReader::Finish() {
    if (m_stage == Stage::Keyword) {
        throw MeshFileError(m_lastLine, "not an OFF file: it must begin with the keyword OFF");
    }
    if (m_stage == Stage::Counts) {
        throw MeshFileError(m_lastLine, "truncated: the vertex, face and edge counts are missing");
    }
    const auto vertices = static_cast<std::size_t>(m_vertexCount);
    const auto faces = static_cast<std::size_t>(m_faceCount);
    if (m_mesh.positions.size() < vertices) {
        Truncated("vertex", "vertices", m_mesh.positions.size(), vertices);
    }
    if (m_mesh.polygonSizes.size() < faces) {
        Truncated("face", "faces", m_mesh.polygonSizes.size(), faces);
    }
    if (faces == 0) {
        throw MeshFileError(m_countsLine, "the file has no face, so there is nothing to examine");
    }
    if (m_extraLine) {
        m_mesh.warnings.push_back("line " + std::to_string(*m_extraLine) +
                                  ": text after the last face skipped");
    }
    m_mesh.objects.push_back({"", 0, m_mesh.polygonSizes.size()});
    return std::move(m_mesh);
}

} // namespace

bool OffMayCutAfter(std::string_view) {
    return true;
}

MeshFile ReadOff(TextBlocks& blocks, const ReadingOptions& options) {
    OffReader reader(options);
    return ReadTextMesh(blocks, reader);
}

MeshFile ReadOff(std::string_view text, const ReadingOptions& options) {
    TextBlocks blocks(text, options, OffMayCutAfter);
    return ReadOff(blocks, options);
}

} // namespace tessarin_host
