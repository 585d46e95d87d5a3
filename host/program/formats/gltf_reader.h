// glTF 2.0 files: JSON (.gltf) and binary (.glb).
#pragma once

#include <filesystem>
#include <string_view>

#include "byte_stream.h"
#include "mesh_file.h"

namespace tessarin_host {

// Reads a glTF 2.0 asset from the bytes of its file, JSON or binary (told by
// the binary header's "glTF"). Its buffers are in the binary file, in data
// URIs, or in files that `folder` (the file's folder) or a folder below it
// holds.
//
// The glTF library reads a file whole, so the stream is read whole first: a
// binary file as long as its header says (its JSON chunk's header checked
// before the rest is read; a pipe's bytes read to that length and one more,
// which must not be there), a JSON text to its end, checked to be text as
// it comes. The JSON of a pipe or a device, whose size is not known ahead,
// must begin with "{" and may hold at most 256 MB. Buffer files are read
// through FileBytes, only regular files, each to its size.
//
// Each mesh with triangles is an object, named after the mesh, or
// "mesh<index>" when it has no name (kept as KeptName keeps it): its
// primitives in order, their vertices one after the other, those of one
// POSITION accessor read once and shared by the primitives that use it. TRIANGLES, TRIANGLE_STRIP
// and TRIANGLE_FAN primitives become triangles in their order, strips and fans with their standard
// winding; POINTS and the line modes are skipped with a warning. Positions
// are the POSITION attribute with its component type, normalized integers
// and sparse accessors included. Node transforms are not applied, and each
// mesh is read once, however many nodes use it. Polygon places are the
// primitives' JSON pointers ("/meshes/2/primitives/0").
//
// Throws MeshFileError, naming the place (a JSON pointer such as
// "/accessors/3"), for what the glTF library refuses, a binary header or
// chunk that does not hold together, JSON whose arrays and objects nest
// more than 128 deep (checked before the library parses it, whose stack
// that would overflow), a version other than 2, a buffer URI that leads
// outside `folder` (an absolute path, "..", another scheme than "data:", a
// link to a file outside it, links followed), a missing buffer,
// primitives that make more than 16 corners of triangles for each byte
// read (accessors used over and over), an accessor or buffer view that reaches past
// what holds it, a POSITION that is not three numbers, an index out of
// range, a count of indices that makes no whole triangles, compressed
// meshes (Draco, meshopt), JSON that is not text, the JSON text of a pipe
// or a device that does not begin with "{" or is longer than 256 MB, and a
// file
// without any triangle; the error carries the warnings given before it.
MeshFile ReadGltf(ByteStream& bytes, const std::filesystem::path& folder);
MeshFile ReadGltf(std::string_view bytes, const std::filesystem::path& folder,
                  const ReadingOptions& options = {});

} // namespace tessarin_host
