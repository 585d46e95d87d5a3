// The faces of an OBJ file, rewritten.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "face_rewriting.h"
#include "mesh_file.h"
#include "obj_reader.h"
#include "text_pieces.h"
#include "text_scan.h"
#include "worker_threads.h"

namespace tessarin_host {

namespace {

// True when a comment ends the piece of a statement.
bool EndsInComment(std::string_view piece) {
    // Both views lie in the same bytes, so their ends can be compared: a comment was cut off when
    // the statement ends before the last character that is not blank.
    const std::string_view statement = WithoutComment(piece);
    const std::size_t last = piece.find_last_not_of(" \t");
    return last != std::string_view::npos &&
           statement.data() + statement.size() < piece.data() + last + 1;
}

// The statement's keyword when the piece begins with it: its first token,
// unless that begins a comment; empty otherwise.
std::string_view FirstKeyword(std::string_view piece) {
    const char* end = piece.data() + piece.size();
    const char* begin = SkipBlanks(piece.data(), end);
    const char* after = begin;
    while (after != end && !IsBlank(*after)) {
        ++after;
    }
    if (begin == after || *begin == '#') {
        return {};
    }
    return {begin, static_cast<std::size_t>(after - begin)};
}

// The replacements of a whole text, into the spliced bytes of the file it
// lies in, `offset` bytes on.
class SplicedText {
public:
    SplicedText(SplicedBytes& spliced, std::size_t offset) : m_spliced(spliced), m_offset(offset) {}
    void Replace(std::size_t begin, std::size_t end, std::string_view text) {
        m_spliced.Replace(m_offset + begin, m_offset + end, text);
    }

private:
    SplicedBytes& m_spliced;
    std::size_t m_offset;
};

// The bytes of one piece of a text with its replacements, written from
// `out` on; only measured while `out` is null, so that each piece can then
// be written straight into its place in the copy.
class PlacedPiece {
public:
    PlacedPiece(std::string_view piece, char* out) : m_piece(piece), m_out(out) {}
    void Replace(std::size_t begin, std::size_t end, std::string_view text) {
        Put(m_piece.substr(m_copied, begin - m_copied));
        Put(text);
        m_copied = end;
    }
    // The bytes of the whole piece.
    std::size_t Finish() {
        Put(m_piece.substr(m_copied));
        m_copied = m_piece.size();
        return m_size;
    }

private:
    void Put(std::string_view text) {
        if (m_out) {
            std::memcpy(m_out + m_size, text.data(), text.size());
        }
        m_size += text.size();
    }

    std::string_view m_piece;
    char* m_out;
    std::size_t m_copied = 0;
    std::size_t m_size = 0;
};

// Walks the statements of `piece`, a run of whole statements that follows
// what `before` counts (its lines, and the vertices, faces and corners of
// the text before it), and returns what it holds of each. With `corners`
// (at the piece's first corner), each corner is checked against the one
// read there, and `spliced` is given each corner that changes and each face
// left out, as spans of the piece; without, the statements are only
// counted.
template <typename Spliced>
PieceCounts WalkObjPiece(std::string_view piece, const PieceCounts& before, CornerWalk* corners,
                         Spliced* spliced) {
    PieceCounts counts;
    LineWalker lines(piece);
    std::vector<std::string_view> tokens;
    // Where the walk is in the current statement, which may go on over
    // several lines.
    bool continued = false;
    std::size_t statementLine = 0;
    std::size_t statementBegin = 0;
    std::string_view keyword;
    bool commented = false;
    bool dropped = false;
    std::string_view line;
    while (lines.Next(line)) {
        if (!continued) {
            statementLine = before.lines + lines.LineNumber();
            statementBegin = static_cast<std::size_t>(line.data() - piece.data());
            keyword = {};
            commented = false;
            dropped = false;
        }
        continued = !ObjMayCutAfter(line);
        const std::string_view part =
            continued ? line.substr(0, line.find_last_not_of(" \t")) : line;
        // Only faces change: a statement of another keyword is passed over
        // unsplit once its keyword is known (splitting the vertex lines took
        // half of the rewrite).
        bool keywordHere = false;
        if (keyword.empty() && !commented) {
            keyword = FirstKeyword(part);
            keywordHere = !keyword.empty();
            counts.vertices += keyword == "v" ? 1 : 0;
            if (keyword == "f") {
                ++counts.polygons;
                dropped = corners && corners->DropsNextFace();
            }
        }
        if (!keyword.empty() && keyword != "f") {
            continue;
        }
        if (!commented) {
            commented = EndsInComment(part);
            SplitTokens(part, tokens);
        } else {
            tokens.clear();
        }
        const std::size_t first = keywordHere ? 1 : 0;
        if (!corners) {
            counts.corners += tokens.size() - std::min(first, tokens.size());
            continue;
        }
        const auto verticesBefore = static_cast<long long>(before.vertices + counts.vertices);
        for (std::size_t t = first; t < tokens.size(); ++t) {
            const std::string_view token = tokens[t];
            const std::string_view vertex = token.substr(0, token.find('/'));
            long long index = 0;
            if (!ParseInteger(vertex, index)) {
                ThrowFileChanged(statementLine, "a corner names no vertex");
            }
            const long long named = index < 0 ? verticesBefore + index : index - 1;
            const int written = corners->Next(named, statementLine);
            ++counts.corners;
            if (written != named && !dropped) {
                char number[24];
                const char* end =
                    std::to_chars(number, number + sizeof number,
                                  index < 0 ? written - verticesBefore : written + 1LL)
                        .ptr;
                const auto at = static_cast<std::size_t>(vertex.data() - piece.data());
                spliced->Replace(at, at + vertex.size(),
                                 {number, static_cast<std::size_t>(end - number)});
            }
        }
        if (dropped && !continued) {
            spliced->Replace(statementBegin, EndOfLinesWalked(lines, piece), "");
        }
    }
    // A dropped face whose last line goes on at the end of the file: the
    // reader ends the statement there.
    if (dropped && continued) {
        spliced->Replace(statementBegin, piece.size(), "");
    }
    counts.lines = lines.LineNumber();
    return counts;
}

} // namespace

std::string RewriteObjFaces(std::string_view bytes, const CornerChanges& changes,
                            const ReadingOptions& reading) {
    const std::string_view text = WithoutByteOrderMark(bytes);
    const std::size_t textOffset = bytes.size() - text.size();
    const std::vector<std::string_view> pieces = SplitIntoPieces(text, ObjMayCutAfter, reading);
    if (pieces.size() == 1) {
        SplicedBytes spliced(bytes);
        SplicedText replaced(spliced, textOffset);
        CornerWalk corners(changes);
        const PieceCounts counts = WalkObjPiece(text, {}, &corners, &replaced);
        corners.Finish(counts.lines);
        return spliced.Finish();
    }
    // The pieces are rewritten at once, on the reader's threads: one walk
    // counts what each holds, for where the next starts; one measures each
    // rewritten, for its place in the copy; one writes it there. On 15
    // threads the three took 12 ms of a 31 MB file, one walk on one thread
    // some 30 ms.
    WorkerThreads workers(ReadingThreads(reading));
    std::vector<PieceCounts> starts(pieces.size() + 1);
    workers.Run(pieces.size(), [&](std::size_t k) {
        starts[k + 1] = WalkObjPiece<PlacedPiece>(pieces[k], {}, nullptr, nullptr);
    });
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const PieceCounts& count = starts[k + 1];
        starts[k + 1] = {starts[k].lines + count.lines, starts[k].vertices + count.vertices,
                         starts[k].polygons + count.polygons, starts[k].corners + count.corners};
    }
    auto rewrite = [&](std::size_t k, char* out) {
        CornerWalk corners(changes, starts[k].corners, starts[k].polygons);
        PlacedPiece placed(pieces[k], out);
        WalkObjPiece(pieces[k], starts[k], &corners, &placed);
        return placed.Finish();
    };
    std::vector<std::size_t> placeOf(pieces.size() + 1, textOffset);
    workers.Run(pieces.size(), [&](std::size_t k) { placeOf[k + 1] = rewrite(k, nullptr); });
    CornerWalk(changes, starts.back().corners, starts.back().polygons).Finish(starts.back().lines);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        placeOf[k + 1] += placeOf[k];
    }
    std::string copy(placeOf.back(), '\0');
    copy.replace(0, textOffset, bytes.substr(0, textOffset));
    workers.Run(pieces.size(), [&](std::size_t k) { rewrite(k, copy.data() + placeOf[k]); });
    return copy;
}

} // namespace tessarin_host
