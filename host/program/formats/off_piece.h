// One piece of the lines after an OFF header (vertices, then faces, each a
// line with tokens): counted, so that the pieces after it know where they
// start, then read on its own.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "mesh_file.h"

namespace tessarin_host {

// What a piece of the lines after the header (vertices, then faces, each a
// line with tokens) holds beside its vertices and polygons.
struct OffPiece {
    std::optional<MeshFileError> error;
    // The first line with tokens after the last face.
    std::optional<std::size_t> extraLine;
};

// How many lines and lines with tokens (records) a piece holds, for the
// pieces after it to know where they start.
struct OffRecordCounts {
    std::size_t lines = 0;
    std::size_t records = 0;
};

OffRecordCounts CountOffRecords(std::string_view text);

// The corners of a piece's faces, once it is known which of its records are
// faces: those from `firstFace` on (counted in the piece) and before
// `endOfFaces`. A face that reads without a fault has as many as it
// announces; one that announces more than it lists fails, and counts none.
std::size_t CountOffCorners(std::string_view text, std::size_t firstFace, std::size_t endOfFaces);

// Reads the lines of `text`, whose first line is `firstLine` and whose first
// record is record `recordsBefore` of the file, of `vertexCount` vertices
// and `faceCount` faces: its vertices and polygons into `output`
// (AppendedPolygons or PlacedPolygons, text_pieces.h). Stops at the first
// fault, which it keeps in `piece`, or at the first line with tokens after
// the last face.
template <typename Output>
void ParseOffPiece(std::string_view text, std::size_t firstLine, std::size_t recordsBefore,
                   int vertexCount, int faceCount, OffPiece& piece, Output& output);

} // namespace tessarin_host
