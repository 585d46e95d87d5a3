// The welded copy of a mesh file: its duplicate edges welded in its faces,
// every other byte as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "changed_corners.h"
#include "mesh_file.h"

namespace tessarin_host {

// Whether a welded copy of a file of the format can be written: OBJ, OFF
// and PLY, whose own faces name the vertices that the check examines; not
// STL or glTF, whose vertices are joined on reading.
bool WritesWeldedCopy(MeshFormat format);

// The bytes of a file with the corners of its faces welded, in the file's
// own format (RewriteObjFaces and the like, on the threads that `reading`
// asks for), without the faces `droppedFaces` (indices among the file's
// faces, ascending): `welded` is the mesh read from `bytes` once its objects
// were welded (WeldObject), which recorded in `changed` each corner that it
// changed.
//
// Expects WritesWeldedCopy(format). Throws MeshFileError when the bytes do
// not hold the faces that were read.
std::string WeldedFaces(std::string_view bytes, MeshFormat format, const ChangedCorners& changed,
                        const MeshFile& welded, const std::vector<std::size_t>& droppedFaces = {},
                        const ReadingOptions& reading = {});

// Reads `copy` (WeldedFaces) back as `reading` says, and throws unless it
// gives `welded` without the faces `droppedFaces`: a rewrite that the
// reader takes otherwise would pass for a fix.
void CheckWeldedCopy(std::string_view copy, MeshFormat format, const MeshFile& welded,
                     const std::vector<std::size_t>& droppedFaces = {},
                     const ReadingOptions& reading = {});

// The welded copy, made (WeldedFaces) and read back (CheckWeldedCopy).
std::string WeldedCopyBytes(std::string_view bytes, MeshFormat format,
                            const ChangedCorners& changed, const MeshFile& welded,
                            const std::vector<std::size_t>& droppedFaces = {},
                            const ReadingOptions& reading = {});

} // namespace tessarin_host
