/*
 * Names parts of the file as JSON pointers and refuses compressed ones; a nested part's pointer is
 * two results joined, as "/meshes/2" and "/primitives/0".
 */
#include "gltf_parts.h"

#include "mesh_file.h"

namespace tessarin_host {

std::string GltfPointer(const char* collection, std::size_t index) {
    return std::string("/") + collection + "/" + std::to_string(index);
}

void RefuseCompression(const tinygltf::ExtensionMap& extensions, const std::string& place) {
    for (const char* compression : kCompressions) {
        if (extensions.count(compression)) {
            throw MeshFileError(0, place + ": compressed meshes are not read (" +
                                       std::string(compression) + ")");
        }
    }
}

} // namespace tessarin_host
