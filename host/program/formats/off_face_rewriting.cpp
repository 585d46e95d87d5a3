// The faces of an OFF file, rewritten.
#include <string>

#include "face_rewriting.h"
#include "mesh_file.h"
#include "text_scan.h"

namespace tessarin_host {

// Walks the lines stage by stage and hands SplicedBytes just the ranges that change: the face
// count, the indices of renumbered corners and the lines of dropped faces.
std::string RewriteOffFaces(std::string_view bytes, const CornerChanges& changes) {
    SplicedBytes spliced(bytes);
    CornerWalk corners(changes);
    LineWalker lines(WithoutByteOrderMark(bytes));
    // The lines with tokens: the keyword, with the counts after it or on
    // the next such line, one line per vertex, then one per face.
    enum class Stage { Keyword, Counts, Vertices, Faces };
    Stage stage = Stage::Keyword;
    long long verticesLeft = 0;
    std::size_t cornersLeft = changes.written.size();
    std::vector<std::string_view> tokens;
    std::string_view line;
    while (cornersLeft > 0 && lines.Next(line)) {
        SplitTokens(line, tokens);
        if (tokens.empty()) {
            continue;
        }
        switch (stage) {
        case Stage::Keyword:
            if (tokens.size() == 1) {
                stage = Stage::Counts;
                break;
            }
            // Without the keyword the counts start at token 0, as on a line of their own: "OFF 8 6
            // 12" goes on as "8 6 12".
            tokens.erase(tokens.begin());
            [[fallthrough]];
        case Stage::Counts: {
            if (!ParseInteger(tokens[0], verticesLeft)) {
                ThrowFileChanged(lines.LineNumber(), "the vertex count is not a number");
            }
            const auto dropped = static_cast<long long>(changes.droppedFaces.size());
            // The face count changes only when faces are dropped: 6 faces with 2 dropped become 4.
            // A count below the number dropped cannot be the one that was read.
            if (dropped > 0) {
                long long faces = 0;
                if (tokens.size() < 2 || !ParseInteger(tokens[1], faces) || faces < dropped) {
                    ThrowFileChanged(lines.LineNumber(), "the face count is not the one read");
                }
                // Tokens are views into the file's bytes, so the distance between the pointers is
                // the offset to replace at.
                const auto at = static_cast<std::size_t>(tokens[1].data() - bytes.data());
                spliced.Replace(at, at + tokens[1].size(), std::to_string(faces - dropped));
            }
            stage = Stage::Vertices;
            break;
        }
        case Stage::Vertices:
            // With no vertex left, this line is already the first face and must be handled now,
            // hence the fall through.
            if (verticesLeft > 0) {
                --verticesLeft;
                break;
            }
            stage = Stage::Faces;
            [[fallthrough]];
        case Stage::Faces: {
            long long size = 0;
            ParseInteger(tokens[0], size);
            const bool dropped = corners.DropsNextFace();
            for (std::size_t k = 1; k < tokens.size() && k <= static_cast<std::size_t>(size); ++k) {
                long long index = -1;
                ParseInteger(tokens[k], index);
                const int written = corners.Next(index, lines.LineNumber());
                // Corners of a dropped face still pass through the walk and count in cornersLeft,
                // but get no replacement of their own, as their whole line is taken out below.
                if (written != index && !dropped) {
                    const auto at = static_cast<std::size_t>(tokens[k].data() - bytes.data());
                    spliced.Replace(at, at + tokens[k].size(), std::to_string(written));
                }
                --cornersLeft;
            }
            if (dropped) {
                const auto begin = static_cast<std::size_t>(line.data() - bytes.data());
                spliced.Replace(begin, EndOfLinesWalked(lines, bytes), "");
            }
            break;
        }
        }
    }
    corners.Finish(lines.LineNumber());
    return spliced.Finish();
}

} // namespace tessarin_host
