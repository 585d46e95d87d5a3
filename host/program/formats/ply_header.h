// The header of a PLY file: "ply", the format line, then elements with their
// properties, up to "end_header". The reader and the face rewriter both read
// it here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "byte_stream.h"
#include "ply_scalars.h"

namespace tessarin_host {

// What the reader takes from a property.
enum class PlyRole { Skipped, X, Y, Z, Corners };

struct PlyProperty {
    std::string name;
    bool isList = false;
    PlyScalar countType = PlyScalar::UInt8; // of a list
    PlyScalar type = PlyScalar::Float32;    // of the value, or of each value of a list
    PlyRole role = PlyRole::Skipped;
};

struct PlyElement {
    std::string name;
    std::uint64_t count = 0;
    std::size_t line = 0; // of its declaration
    std::vector<PlyProperty> properties;
    bool isFaces = false;
};

enum class PlyEncoding { Ascii, LittleEndian, BigEndian };

struct PlyHeader {
    PlyEncoding encoding = PlyEncoding::Ascii;
    std::vector<PlyElement> elements;
    // Its lines, that of "end_header" included.
    std::size_t lines = 0;
    std::size_t vertexCount = 0;
};

// The most that a header may hold, its end included: headers hold a few
// lines, and an endless first line ends here.
inline constexpr std::size_t kLongestPlyHeader = std::size_t{1} << 20;

// Reads the header from the stream, line by line, at most kLongestPlyHeader
// of it, and takes it: the stream stands at the first byte of the data
// after. The "vertex" element's "x", "y" and "z" get their roles, and the
// "face" element's list "vertex_indices" (or else "vertex_index") is the
// corners. "comment" and "obj_info" lines may stand anywhere.
//
// Throws MeshFileError, with its line where it has one, for a first line
// that is not "ply", a format that does not exist, a header line that is
// none of the above or that names a type that does not exist, a header
// without "end_header", bytes that are not text, a header longer than
// kLongestPlyHeader, a second "vertex" or "face" element, no face, faces
// without vertices, more than INT_MAX vertices, a vertex without "x", "y"
// or "z" (or with one as a list), and faces without their list of corners.
PlyHeader ReadPlyHeader(ByteStream& bytes);

// The order of a binary header's data.
inline ByteOrder ByteOrderOf(const PlyHeader& header) {
    return header.encoding == PlyEncoding::BigEndian ? ByteOrder::Big : ByteOrder::Little;
}

} // namespace tessarin_host
