// What the glTF readers share: the places of a file's parts as JSON
// pointers, byte bounds, and the compressions that are not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gltf_library.h"

namespace tessarin_host {

// `length` bytes from `offset` lie within `size` bytes.
inline bool Within(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
    return offset <= size && length <= size - offset;
}

// The JSON pointer of an element of a top-level array: "/accessors/3".
std::string GltfPointer(const char* collection, std::size_t index);

// The extensions of compressed meshes.
inline const char* const kCompressions[] = {"KHR_draco_mesh_compression", "EXT_meshopt_compression",
                                            "KHR_meshopt_compression"};

// Throws MeshFileError, naming `place`, when `extensions` compress it.
void RefuseCompression(const tinygltf::ExtensionMap& extensions, const std::string& place);

} // namespace tessarin_host
