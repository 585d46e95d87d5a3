// The binary data of a PLY file: "binary_little_endian" or
// "binary_big_endian".
#pragma once

#include <cstdint>
#include <optional>

#include "byte_stream.h"
#include "mesh_file.h"
#include "ply_header.h"

namespace tessarin_host {

// Reads the data after `header` from `bytes`, element by element, in the
// stream's pieces, into the mesh, whose polygon places are face numbers.
// Nothing after the last element is read but what shows that there is
// something: the bytes there are counted, where their number is known, or
// their first byte is seen, and skipped with a warning. `dataSize`, the
// data's bytes where they are known, bounds what is reserved ahead.
//
// Throws MeshFileError, naming the element and its instance, for a list
// count that is no count, data that ends before the counts that the header
// announces, a face without corners, and an index that names no vertex; the
// error carries the warnings given before it.
MeshFile ReadPlyBinaryData(const PlyHeader& header, ByteStream& bytes,
                           std::optional<std::uint64_t> dataSize);

} // namespace tessarin_host
