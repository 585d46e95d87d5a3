// The "ascii" data of a PLY file: one element a line.
#pragma once

#include <cstdint>
#include <optional>

#include "byte_stream.h"
#include "mesh_file.h"
#include "ply_header.h"

namespace tessarin_host {

// Reads the data after `header` from `rest`, the stream that the header was
// read from, in blocks of whole lines as `options` asks, into the mesh. The
// first line with values after the last element is skipped with a warning,
// and the reading ends there. `dataSize`, the data's bytes where they are
// known, bounds what is reserved ahead.
//
// Throws MeshFileError, with its line, for text where a number must stand or
// a number outside its type, a line with more or fewer values than its
// element declares, a list count that is no count, data that ends before the
// counts that the header announces, a face without corners, an index that
// names no vertex, and data that is not text; the error carries the warnings
// given before it.
MeshFile ReadPlyAsciiData(const PlyHeader& header, ByteStream& rest,
                          std::optional<std::uint64_t> dataSize, const ReadingOptions& options);

} // namespace tessarin_host
