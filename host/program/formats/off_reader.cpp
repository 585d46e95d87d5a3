/*
 * Reads an OFF text block by block into one mesh. Read takes header lines until the counts are
 * known, then gives the rest of that block, and later blocks whole, to ReadRecords, which reads a
 * single piece straight into the mesh or counts several pieces first and reads them at once.
 * Stage, counts and mesh persist between blocks, so the header may be spread over several. Finish
 * must come after the last block, as only then can missing vertices or faces be told from ones
 * still to come.
 */
#include "off_reader.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "off_piece.h"
#include "text_mesh_reading.h"
#include "text_pieces.h"
#include "text_scan.h"

namespace tessarin_host {

namespace {

// The keyword of the three-dimensional OFF variants: [ST][C][N]OFF.
bool IsOffKeyword(std::string_view keyword) {
    // The length is tested first, or the subtraction would wrap for a shorter word.
    if (keyword.size() < 3 || keyword.substr(keyword.size() - 3) != "OFF") {
        return false;
    }
    std::string_view prefix = keyword.substr(0, keyword.size() - 3);
    // Each prefix is optional and taken at most once, in this order: "STCNOFF" leaves nothing and
    // passes, while "NCOFF" loses its N, keeps a C and is refused.
    for (std::string_view part : {"ST", "C", "N"}) {
        if (prefix.substr(0, part.size()) == part) {
            prefix.remove_prefix(part.size());
        }
    }
    return prefix.empty();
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
    // Errors about missing vertices or faces name this line, as it is the one that announces them.
    std::size_t m_countsLine = 0;
    int m_vertexCount = 0;
    int m_faceCount = 0;
    // Once set, Read ignores the records of later blocks.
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

// Gives back the text after the header and sets firstLine to the number of its first line. If the
// block ends within the header, the rest is empty and m_stage remembers where the next block goes
// on.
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
            // A longer word ending in OFF, such as "4OFF", gets a message about variants; anything
            // else is not taken for OFF at all.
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

// The counts start at token `first`: 0 on a line of their own, 1 behind the keyword. The edge
// count may be left out.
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
        // The edge count must be a valid count like the others, but its value is not kept.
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
    // The counts are held as int, and so are the vertex indices checked against them, so a larger
    // count is refused even where it reads as an integer.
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
    // Each record read adds exactly one vertex or one polygon, so the sizes of the mesh tell how
    // many records earlier blocks held.
    const std::size_t recordsBefore = m_mesh.positions.size() + m_mesh.polygonSizes.size();
    std::vector<OffPiece> pieces(texts.size());
    if (texts.size() == 1) {
        AppendedPolygons output(m_mesh);
        ParseOffPiece(texts[0], firstLine, recordsBefore, m_vertexCount, m_faceCount, pieces[0],
                      output);
        Merge(pieces[0]);
        return;
    }
    std::vector<OffRecordCounts> counts(texts.size());
    workers.Run(texts.size(), [&](std::size_t k) { counts[k] = CountOffRecords(texts[k]); });
    const auto vertices = static_cast<std::size_t>(m_vertexCount);
    const auto faces = static_cast<std::size_t>(m_faceCount);
    // Running sums with one entry more than there are pieces: entry k is where piece k starts, the
    // last where the block ends. From 0, pieces of 5, 7 and 4 records give 0, 5, 12, 16.
    std::vector<std::size_t> firstLines{firstLine};
    std::vector<std::size_t> firstRecords{recordsBefore};
    for (std::size_t k = 1; k <= texts.size(); ++k) {
        firstLines.push_back(firstLines[k - 1] + counts[k - 1].lines);
        firstRecords.push_back(firstRecords[k - 1] + counts[k - 1].records);
    }
    std::vector<std::size_t> corners(texts.size());
    workers.Run(texts.size(), [&](std::size_t k) {
        // The part of the piece that is faces, then made relative to the piece. With 8 vertices
        // and 6 faces, a piece of records 5 to 11 has faceStart 8 and faceEnd 12, so its records 3
        // to 6 are counted.
        const std::size_t faceStart = std::max(firstRecords[k], vertices);
        const std::size_t faceEnd = std::min(firstRecords[k + 1], vertices + faces);
        corners[k] = faceStart < faceEnd ? CountOffCorners(texts[k], faceStart - firstRecords[k],
                                                           faceEnd - firstRecords[k])
                                         : 0;
    });
    // Where each piece starts, and where the last ends: its first record
    // goes after the vertices and faces before it.
    std::vector<PieceCounts> starts;
    // Corners of earlier blocks stay in front, so the first piece starts behind them.
    std::size_t corner = m_mesh.polygonVertices.size();
    for (std::size_t k = 0; k <= texts.size(); ++k) {
        const std::size_t record = firstRecords[k];
        // Splits a record number into vertices and faces: with 8 and 6, record 12 gives 8 and 4.
        // Record 16 gives 8 and 6, so lines after the last face get no room in the mesh.
        starts.push_back({firstLines[k], std::min(record, vertices),
                          std::min(record - std::min(record, vertices), faces), corner});
        corner += k < texts.size() ? corners[k] : 0;
    }
    // The first function reads piece k into its own place and notes faults only in pieces[k], so
    // pieces do not touch each other's results. The second throws a kept error through Merge, or
    // tells that the last face has been passed.
    ReadPiecesAtOnce(
        m_mesh, workers, starts,
        [&](std::size_t k, PlacedPolygons& output) {
            ParseOffPiece(texts[k], starts[k].lines, firstRecords[k], m_vertexCount, m_faceCount,
                          pieces[k], output);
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
    // A plain assignment relies on no piece being merged after one that set it; Read and the
    // merging function in ReadRecords both look at m_extraLine for this.
    m_extraLine = piece.extraLine;
}

void OffReader::Truncated(const char* one, const char* many, std::size_t read,
                          std::size_t announced) {
    throw MeshFileError(m_countsLine, "truncated: this line announces " +
                                          Counted(announced, one, many) + ", the file ends after " +
                                          std::to_string(read));
}

// Checks the header, then the vertices, then the faces, so a file that breaks off among its
// vertices is reported by them. The sizes cannot exceed the counts, because reading stops at the
// last announced record.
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
    // A count of 0 passes the checks for missing faces above, so it needs its own.
    if (faces == 0) {
        throw MeshFileError(m_countsLine, "the file has no face, so there is nothing to examine");
    }
    if (m_extraLine) {
        m_mesh.warnings.push_back("line " + std::to_string(*m_extraLine) +
                                  ": text after the last face skipped");
    }
    // The whole file becomes one object without a name, over all polygons.
    m_mesh.objects.push_back({"", 0, m_mesh.polygonSizes.size()});
    // A member is not moved by a plain return, hence std::move. The reader gives its mesh away
    // here, so Finish can serve only once.
    return std::move(m_mesh);
}

} // namespace

// Each record stands on one line, so a cut after any line leaves records whole; the header is read
// line by line across blocks.
bool OffMayCutAfter(std::string_view) {
    return true;
}

MeshFile ReadOff(TextBlocks& blocks, const ReadingOptions& options) {
    OffReader reader(options);
    return ReadTextMesh(blocks, reader);
}

// Blocks of a text in memory are cut by the same rule as the pieces in ReadRecords.
MeshFile ReadOff(std::string_view text, const ReadingOptions& options) {
    TextBlocks blocks(text, options, OffMayCutAfter);
    return ReadOff(blocks, options);
}

} // namespace tessarin_host
