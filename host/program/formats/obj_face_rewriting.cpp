// The faces of an OBJ file, rewritten.
#include <string>

#include "face_rewriting.h"
#include "mesh_file.h"
#include "obj_reader.h"
#include "text_scan.h"

namespace tessarin_host {

namespace {

// True when a comment ends the piece of a statement.
bool EndsInComment(std::string_view piece) {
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

} // namespace

std::string RewriteObjFaces(std::string_view bytes, const CornerChanges& changes) {
    SplicedBytes spliced(bytes);
    CornerWalk corners(changes);
    LineWalker lines(WithoutByteOrderMark(bytes));
    std::vector<std::string_view> tokens;
    long long verticesBefore = 0;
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
            statementLine = lines.LineNumber();
            statementBegin = static_cast<std::size_t>(line.data() - bytes.data());
            keyword = {};
            commented = false;
            dropped = false;
        }
        continued = !ObjMayCutAfter(line);
        const std::string_view piece =
            continued ? line.substr(0, line.find_last_not_of(" \t")) : line;
        // Only faces change: a statement of another keyword is passed over
        // unsplit once its keyword is known (splitting the vertex lines took
        // half of the rewrite).
        bool keywordHere = false;
        if (keyword.empty() && !commented) {
            keyword = FirstKeyword(piece);
            keywordHere = !keyword.empty();
            verticesBefore += keyword == "v" ? 1 : 0;
            dropped = keyword == "f" && corners.DropsNextFace();
        }
        if (!keyword.empty() && keyword != "f") {
            continue;
        }
        if (!commented) {
            commented = EndsInComment(piece);
            SplitTokens(piece, tokens);
        } else {
            tokens.clear();
        }
        for (std::size_t t = keywordHere ? 1 : 0; t < tokens.size(); ++t) {
            const std::string_view token = tokens[t];
            const std::string_view vertex = token.substr(0, token.find('/'));
            long long index = 0;
            if (!ParseInteger(vertex, index)) {
                ThrowFileChanged(statementLine, "a corner names no vertex");
            }
            const long long named = index < 0 ? verticesBefore + index : index - 1;
            const int written = corners.Next(named, statementLine);
            if (written != named && !dropped) {
                const std::size_t at = static_cast<std::size_t>(vertex.data() - bytes.data());
                spliced.Replace(
                    at, at + vertex.size(),
                    std::to_string(index < 0 ? written - verticesBefore : written + 1LL));
            }
        }
        if (dropped && !continued) {
            const std::string_view rest = lines.Rest();
            spliced.Replace(statementBegin,
                            rest.empty() ? bytes.size()
                                         : static_cast<std::size_t>(rest.data() - bytes.data()),
                            "");
        }
    }
    corners.Finish(lines.LineNumber());
    return spliced.Finish();
}

} // namespace tessarin_host
