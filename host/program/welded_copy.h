// The welded copy of a mesh file: its duplicate edges welded in its faces,
// every other byte as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mesh_file.h"
#include "vertex_weld.h"

namespace tessarin_host {

struct WeldedCopy {
    std::string bytes;
    // What welding did to each object of the file, in file order.
    std::vector<WeldOutcome> objects;
};

// Whether a welded copy of a file of the format can be written: only where
// the file's own faces name the vertices that the check examines (not STL
// or glTF, whose vertices are joined or split on reading).
bool WritesWeldedCopy(MeshFormat format);

// Welds the duplicate edges of each object of `file` (WeldObject), object k
// under thresholds[k], and writes the welded corners into the bytes that
// the file was read from, in its own format (RewriteObjFaces and the like).
// The copy is then read back and must give the welded mesh.
//
// Expects WritesWeldedCopy(format), and `file` read from `bytes`. Throws
// MeshFileError when the bytes do not hold the faces that were read.
WeldedCopy WeldFile(std::string_view bytes, MeshFormat format, MeshFile file,
                    const std::vector<double>& thresholds);

} // namespace tessarin_host
