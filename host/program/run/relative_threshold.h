// A threshold that scales with the object: a fraction of the diagonal of its
// bounding box.
#pragma once

#include <optional>
#include <string>

#include "mesh_file.h"

namespace tessarin_host {

// The length of the diagonal of the box around the vertices that the
// object's polygons use, over the vertices whose three coordinates are
// finite; none when there are none, since the box is then empty. Infinite
// when the box is too large for the length to be a double.
std::optional<double> BoundingBoxDiagonal(const MeshFile& file, const FileObject& object);

// `fraction` times `diagonal`, when the diagonal is a positive finite number
// and so is the product; none otherwise, when the object has no size to
// scale by.
std::optional<double> ScaledThreshold(double fraction, double diagonal);

} // namespace tessarin_host
