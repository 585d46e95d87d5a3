// Stereolithography (STL) files, ASCII and binary.
#pragma once

#include <string_view>

#include "byte_stream.h"
#include "mesh_file.h"

namespace tessarin_host {

// Reads an STL file from its bytes, telling ASCII from binary by their
// content: a file whose size is the one its triangle count gives (an 80-byte
// header, the count, 50 bytes a triangle) is binary, even when its header
// begins with "solid", as many do; otherwise a file that begins with
// "solid" and holds no NUL byte in its first 64 KB is ASCII; anything else
// is a binary file of the wrong size. Where the size is not known before
// the bytes end (a pipe, a device) and they are longer than 64 KB, those
// 64 KB tell: with a NUL byte the file is binary, and its triangles are read
// as its count says, then a byte more, which must not be there; without,
// it is ASCII, and must begin with "solid".
//
// Binary triangles are read in the stream's pieces, ASCII text in blocks of
// whole lines as `options` asks (see ReadingOptions); nothing is taken from
// the stream but what the mesh needs, and what tells ASCII from binary.
//
// STL stores every triangle apart: each corner gets a vertex of its own, in
// file order (JoinIdenticalVertices then joins those of one position). An
// ASCII file's "solid NAME ... endsolid" blocks are objects named NAME (none
// when the name is empty), and the file names its objects when one of them
// has a name; a binary file is one object without a name. Facet normals and
// a binary file's attribute bytes are ignored. Polygon places are the lines
// of the "facet" keywords of an ASCII file and face numbers of a binary
// one.
//
// Throws MeshFileError, with its line in an ASCII file, for a keyword out of
// its order (solid, facet normal, outer loop, three vertices, endloop,
// endfacet, endsolid), a facet with more or fewer than three vertices, text
// where a number must stand, a file that ends inside a solid, ASCII bytes
// that are not text, a binary file whose size does not match its count, a
// pipe's text that does not begin with "solid", and a file without any
// triangle.
MeshFile ReadStl(ByteStream& bytes, const ReadingOptions& options);
MeshFile ReadStl(std::string_view bytes, const ReadingOptions& options = {});

} // namespace tessarin_host
