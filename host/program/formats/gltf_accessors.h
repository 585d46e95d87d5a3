// The values of a glTF model's accessors, read from its buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gltf_library.h"

namespace tessarin_host {

class GltfAccessors {
public:
    // The model read from a file of `bytesRead` bytes, its buffers' included.
    GltfAccessors(const tinygltf::Model& model, std::uint64_t bytesRead)
        : m_model(model), m_bytesRead(bytesRead) {}

    // The values of accessor `accessor`, `components` numbers an element (3
    // or 1), with its component type, normalized integers and sparse values
    // included; an accessor without a buffer view holds zeros. Throws
    // MeshFileError, naming `user` (the JSON pointer of what uses it) or the
    // accessor's place, for an accessor or buffer view that does not exist,
    // reaches past what holds it, or is compressed, for other components,
    // for sparse indices that are not unsigned or out of range, and for
    // more zeros than the file's bytes could hold.
    std::vector<double> Values(int accessor, int components, const std::string& user) const;

private:
    // The bytes of a buffer view, checked to lie in its buffer.
    std::string_view ViewBytes(int view, const std::string& user) const;
    static void ReadElements(std::string_view bytes, std::uint64_t offset, std::uint64_t stride,
                             std::size_t count, int components, int componentType, bool normalized,
                             const std::string& place, std::vector<double>& out);

    const tinygltf::Model& m_model;
    std::uint64_t m_bytesRead;
};

} // namespace tessarin_host
