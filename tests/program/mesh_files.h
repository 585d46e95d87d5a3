// Mesh files for the program's tests, as a reader would give them.
#pragma once

#include <random>

#include "mesh_file.h"
#include "standin.h"

namespace program_testing {

// The mesh as the file of one unnamed object.
tessarin_host::MeshFile FileOfMesh(const standin::MeshData& mesh);

// Random polygons of 2 to 5 corners over vertices crowded within `spread`
// of a few points, so that edges repeat, run both ways and match in
// chains; in two named objects, "a" and "b".
tessarin_host::MeshFile CrowdedFile(std::mt19937& random, double spread);

} // namespace program_testing
