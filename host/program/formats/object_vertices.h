// Which of a file's vertices one object uses.
#pragma once

#include <vector>

#include "mesh_file.h"

namespace tessarin_host {

// The vertices that the polygons of one object of a file use, as positions
// in the file's vertex list, ascending: the host mesh's vertex i is the
// i-th of them.
std::vector<int> ObjectVertices(const MeshFile& file, const FileObject& object);

} // namespace tessarin_host
