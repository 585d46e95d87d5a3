// Everything a reading of a mesh gives, as text, so that two readings can be
// compared whole and a difference shows where it is: the vertices' bits, the
// polygons with their lines, the objects and the warnings; or the error with
// its line and the warnings before it.
#pragma once

#include <functional>
#include <string>

#include "mesh_file.h"

std::string ReadingOutcome(const std::function<tessarin_host::MeshFile()>& read);
