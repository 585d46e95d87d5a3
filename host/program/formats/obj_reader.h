// Wavefront OBJ files.
#pragma once

#include <string_view>

#include "mesh_file.h"
#include "text_block_reader.h"

namespace tessarin_host {

// Reads the vertices ("v") and faces ("f") of an OBJ text, and the objects
// it names. Faces stay the polygons they are (nothing is triangulated), and
// each corner keeps the vertex that the file gives it: indices count from 1,
// a negative index counts back from the vertices read so far, and a positive
// one may name a vertex that comes later in the file. Texture and normal
// indices ("v/vt/vn") are checked to be integers and otherwise ignored.
// Each polygon keeps the line of its statement.
//
// An "o" statement starts a new object named by the rest of its line; when
// the file has no "o", a "g" statement does the same. Polygons before the
// first such statement form an object with an empty name.
//
// Statements that describe no polygon (normals, texture coordinates, lines,
// materials, smoothing groups and the like) are skipped; an unknown one is
// skipped with a warning. A statement whose line ends with a backslash goes
// on in the next line; a comment ends at its line's end, backslash or not.
//
// Large texts are read in pieces on several threads (see ReadingOptions);
// the mesh, its warnings and its errors are those of reading it in one.
//
// Throws MeshFileError, with its line, for a vertex with fewer than three
// coordinates, text where a number or an index must stand, an index of 0 or
// one that names no vertex, a face without corners, and a file without any
// face.
MeshFile ReadObj(TextBlocks& blocks, const ReadingOptions& options);
MeshFile ReadObj(std::string_view text, const ReadingOptions& options = {});

// False for a line that ends with a backslash outside a comment: its
// statement goes on in the next line.
bool ObjMayCutAfter(std::string_view line);

} // namespace tessarin_host
