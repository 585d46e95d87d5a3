// The faces of a PLY file, rewritten: its header is read as the reader reads
// it, then the data is walked element by element up to the last face.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "face_rewriting.h"
#include "mesh_file.h"
#include "ply_header.h"
#include "text_scan.h"

namespace tessarin_host {

namespace {

// The vertex that a corner's value names; -1 for a value that names none.
long long VertexNamed(double value) {
    // The range is tested before the cast, which is undefined for a double that the integer type
    // cannot hold. NaN fails the first comparison, and 2.5 differs from its floor, so both give
    // -1.
    return value >= 0 && value <= 2147483647.0 && value == std::floor(value)
               ? static_cast<long long>(value)
               : -1;
}

// Writes the face element's count in the header, lowered by `dropped`.
void LowerFaceCount(const PlyHeader& header, std::size_t dropped, SplicedBytes& spliced) {
    const PlyElement& faces =
        *std::find_if(header.elements.begin(), header.elements.end(),
                      [](const PlyElement& element) { return element.isFaces; });
    if (faces.count < dropped) {
        ThrowFileChanged(faces.line, "the face count is not the one read");
    }
    spliced.Replace(faces.countBegin, faces.countEnd, std::to_string(faces.count - dropped));
}

// An "ascii" file: one line per element instance, up to the last face.
void RewriteAscii(std::string_view bytes, const PlyHeader& header, std::size_t dataStart,
                  SplicedBytes& spliced, CornerWalk& corners) {
    LineWalker lines(bytes.substr(dataStart));
    std::vector<std::string_view> tokens;
    std::size_t line = header.lines;
    // The line of the next tokens.
    std::string_view text;
    auto nextTokens = [&] {
        while (lines.Next(text)) {
            SplitTokens(text, tokens);
            if (!tokens.empty()) {
                line = header.lines + lines.LineNumber();
                return;
            }
        }
        ThrowFileChanged(line, "its data ends before its last face");
    };
    // The next value of the line.
    std::size_t at = 0;
    auto nextValue = [&] {
        double value = -1;
        if (at == tokens.size() || !ParseNumber(tokens[at++], value)) {
            ThrowFileChanged(line, "a face line holds other values");
        }
        return value;
    };
    for (const PlyElement& element : header.elements) {
        if (element.properties.empty()) {
            continue;
        }
        for (std::uint64_t instance = 0; instance < element.count; ++instance) {
            nextTokens();
            if (!element.isFaces) {
                continue;
            }
            const bool dropped = corners.DropsNextFace();
            at = 0;
            for (const PlyProperty& property : element.properties) {
                const double count = property.isList ? nextValue() : 1;
                for (double k = 0; k < count; ++k) {
                    const double index = nextValue();
                    if (property.role != PlyRole::Corners) {
                        continue;
                    }
                    const int written = corners.Next(VertexNamed(index), line);
                    if (written != index && !dropped) {
                        const std::string_view token = tokens[at - 1];
                        const auto from = static_cast<std::size_t>(token.data() - bytes.data());
                        spliced.Replace(from, from + token.size(), std::to_string(written));
                    }
                }
            }
            if (dropped) {
                const auto begin = static_cast<std::size_t>(text.data() - bytes.data());
                spliced.Replace(begin, EndOfLinesWalked(lines, bytes), "");
            }
        }
        if (element.isFaces) {
            break;
        }
    }
    corners.Finish(line);
}

// A binary file: every element instance's values in a row, up to the last
// face; the faces are told by their number, not by a line.
void RewriteBinary(std::string_view bytes, const PlyHeader& header, std::size_t dataStart,
                   SplicedBytes& spliced, CornerWalk& corners) {
    const ByteOrder order = ByteOrderOf(header);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t at = dataStart;
    // The place of `count` values of `size` bytes each at `at`.
    auto take = [&](double count, std::size_t size) {
        if (!(count >= 0 && count <= static_cast<double>((bytes.size() - at) / size))) {
            ThrowFileChanged(0, "its data ends before its last face");
        }
        const std::size_t from = at;
        at += static_cast<std::size_t>(count) * size;
        return from;
    };
    for (const PlyElement& element : header.elements) {
        // An element of no property takes no byte, however many it counts.
        if (element.properties.empty()) {
            continue;
        }
        for (std::uint64_t instance = 0; instance < element.count; ++instance) {
            const std::size_t begin = at;
            const bool dropped = element.isFaces && corners.DropsNextFace();
            for (const PlyProperty& property : element.properties) {
                double count = 1;
                if (property.isList) {
                    count = LoadPlyScalar(data + take(1, SizeOf(property.countType)),
                                          property.countType, order);
                }
                const std::size_t size = SizeOf(property.type);
                const std::size_t first = take(count, size);
                if (property.role != PlyRole::Corners) {
                    continue;
                }
                for (std::size_t from = first; from < at; from += size) {
                    const double index = LoadPlyScalar(data + from, property.type, order);
                    const int written = corners.Next(VertexNamed(index), 0);
                    if (written != index && !dropped) {
                        spliced.Replace(from, from + size,
                                        StorePlyScalar(written, property.type, order));
                    }
                }
            }
            if (dropped) {
                spliced.Replace(begin, at, "");
            }
        }
        if (element.isFaces) {
            break;
        }
    }
    corners.Finish(0);
}

} // namespace

std::string RewritePlyFaces(std::string_view bytes, const CornerChanges& changes) {
    ByteStream stream(bytes);
    PlyHeader header;
    try {
        header = ReadPlyHeader(stream);
    } catch (const MeshFileError& error) {
        // A header that read before and does not now has changed since.
        ThrowFileChanged(error.Line(), error.what());
    }
    const auto dataStart = static_cast<std::size_t>(stream.Taken());
    SplicedBytes spliced(bytes);
    if (!changes.droppedFaces.empty()) {
        LowerFaceCount(header, changes.droppedFaces.size(), spliced);
    }
    CornerWalk corners(changes);
    if (header.encoding == PlyEncoding::Ascii) {
        RewriteAscii(bytes, header, dataStart, spliced, corners);
    } else {
        RewriteBinary(bytes, header, dataStart, spliced, corners);
    }
    return spliced.Finish();
}

} // namespace tessarin_host
