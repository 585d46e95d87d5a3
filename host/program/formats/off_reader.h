// Object File Format (OFF) files.
#pragma once

#include <string_view>

#include "mesh_file.h"
#include "text_block_reader.h"

namespace tessarin_host {

// Reads an OFF text: the keyword OFF (optionally with the prefixes ST, C
// and N of its variants), the vertex, face and edge counts (on the keyword's
// line or the next), one vertex per line, then one face per line: its number
// of corners followed by that many vertex indices counted from 0. Values
// after a vertex's three coordinates or a face's indices (colours, normals,
// texture coordinates) must be numbers and are ignored. '#' starts a comment;
// blank lines are skipped. The file names no objects. Each polygon keeps the
// line of its face.
//
// Nothing is allocated from the counts alone: a header that promises more
// than the file holds fails when the file ends. Large texts are read in
// pieces on several threads (see ReadingOptions); the mesh, its warnings and
// its errors are those of reading it in one.
//
// Throws MeshFileError, with its line, for a missing or unknown keyword (a
// variant that is not read, such as 4OFF, is named), bad counts, a vertex
// with fewer than three coordinates, text where a number must stand, a face
// without corners or with fewer indices than it announces, an index that
// names no vertex, a file that ends before the vertices and faces it
// announces, and a file without any face.
MeshFile ReadOff(TextBlocks& blocks, const ReadingOptions& options);
MeshFile ReadOff(std::string_view text, const ReadingOptions& options = {});

// Any line may end a piece of an OFF text.
bool OffMayCutAfter(std::string_view line);

} // namespace tessarin_host
