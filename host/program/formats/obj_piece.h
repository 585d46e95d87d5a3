// One piece of an OBJ text, read on its own: its vertices and polygons
// into their output, what else it holds into an ObjPiece.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mesh_file.h"

namespace tessarin_host {

// Unknown statements get a warning each, up to this many different ones.
inline constexpr std::size_t kUnknownStatementWarnings = 10;

struct NameStatement {
    std::string name;
    std::size_t firstPolygon;
};

struct UnknownStatement {
    std::string keyword;
    std::size_t line;
};

// What a piece of the text holds beside its vertices and polygons.
struct ObjPiece {
    std::vector<NameStatement> objects;
    std::vector<NameStatement> groups;
    std::vector<UnknownStatement> unknownStatements;
    std::optional<MeshFileError> error;
};

// Reads the statements of `text`, whose first line is `firstLine`: its
// vertices and polygons into `output` (AppendedPolygons or PlacedPolygons,
// text_pieces.h), its object and group names and the first of its different
// unknown statements into `piece`. Stops at the first fault, which it keeps
// in the piece.
template <typename Output>
void ParseObjPiece(std::string_view text, std::size_t firstLine, ObjPiece& piece, Output& output);

} // namespace tessarin_host
