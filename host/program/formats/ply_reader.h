// Polygon File Format (PLY) files.
#pragma once

#include <string_view>

#include "byte_stream.h"
#include "mesh_file.h"

namespace tessarin_host {

// Reads a PLY file from its bytes: the header ("ply", the format line, then
// elements with their properties, up to "end_header"), then the elements'
// data in the order the header declares them, as text ("ascii", one element
// a line) or binary ("binary_little_endian", "binary_big_endian").
//
// The bytes are taken as the reading needs them: the header line by line,
// at most kLongestPlyHeader (ply_header.h) of it; "ascii" data in blocks of
// whole lines as `options` asks (see ReadingOptions); binary data element
// by element, in the stream's pieces. Nothing after the last element is
// read but what shows that there is something: the first line with values
// after it, or its first byte, is skipped with a warning, and the reading
// ends there.
//
// The "vertex" element's "x", "y" and "z" properties, of any scalar type,
// give the positions; the "face" element's list "vertex_indices" (or
// "vertex_index"), of any count and value types, gives the polygons, each
// index counting from 0. Every other element and property is read by its
// declared type and skipped. "comment" and "obj_info" lines may stand
// anywhere in the header. The file names no objects. Polygon places are
// lines for an "ascii" file and face numbers for a binary one.
//
// Nothing is allocated from the counts alone: a header that promises more
// than the file holds fails when the data ends.
//
// Throws MeshFileError, with its line where it has one (the header's lines;
// the data's lines in an "ascii" file), for a first line that is not "ply", a
// format that does not exist, a header line that is none of the above or
// that names a type that does not exist, a header without "end_header", a
// vertex element without "x", "y" or "z", text where a number must stand or
// a number outside its type, a line with more or fewer values than its
// element declares, data that ends before the counts that the header
// announces, a face without corners, an index that names no vertex, a text
// header (or "ascii" data) that is not text, a header longer than
// kLongestPlyHeader, and a file without any face; the error carries the
// warnings given before it.
MeshFile ReadPly(ByteStream& bytes, const ReadingOptions& options);
MeshFile ReadPly(std::string_view bytes, const ReadingOptions& options = {});

} // namespace tessarin_host
