#include "gltf_accessors.h"

#include <algorithm>

#include "byte_order.h"
#include "gltf_parts.h"
#include "mesh_file.h"

namespace tessarin_host {

// Gives a window into the model's own buffer, not a copy, so it is good only while the model's
// buffers stay as they are. `user` appears only in the error for a view that does not exist; later
// errors name the view itself.
std::string_view GltfAccessors::ViewBytes(int view, const std::string& user) const {
    if (view < 0 || static_cast<std::size_t>(view) >= m_model.bufferViews.size()) {
        throw MeshFileError(0, user + ": buffer view " + std::to_string(view) + " does not exist");
    }
    const tinygltf::BufferView& bufferView = m_model.bufferViews[static_cast<std::size_t>(view)];
    const std::string place = GltfPointer("bufferViews", static_cast<std::size_t>(view));
    RefuseCompression(bufferView.extensions, place);
    if (bufferView.buffer < 0 ||
        static_cast<std::size_t>(bufferView.buffer) >= m_model.buffers.size()) {
        throw MeshFileError(0, place + ": buffer " + std::to_string(bufferView.buffer) +
                                   " does not exist");
    }
    const std::vector<unsigned char>& data =
        m_model.buffers[static_cast<std::size_t>(bufferView.buffer)].data;
    if (!Within(bufferView.byteOffset, bufferView.byteLength, data.size())) {
        // The end is summed in 64 bits, since the two sizes could wrap round where size_t has 32.
        throw MeshFileError(
            0, place + " reaches past its buffer: bytes " + std::to_string(bufferView.byteOffset) +
                   " to " +
                   std::to_string(std::uint64_t{bufferView.byteOffset} + bufferView.byteLength) +
                   " of a buffer of " + std::to_string(data.size()));
    }
    return std::string_view(reinterpret_cast<const char*>(data.data()) + bufferView.byteOffset,
                            bufferView.byteLength);
}

// Fills `out` with `components` doubles for each element, replacing what it held. `offset` counts
// from the start of the view and `stride` from the start of one element to the next. A double
// holds every integer of up to 32 bits exactly, which the sparse indices rely on.
void GltfAccessors::ReadElements(std::string_view bytes, std::uint64_t offset, std::uint64_t stride,
                                 std::size_t count, int components, int componentType,
                                 bool normalized, const std::string& place,
                                 std::vector<double>& out) {
    const std::size_t componentSize = static_cast<std::size_t>(
        tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(componentType)));
    const std::uint64_t elementSize = componentSize * static_cast<std::uint64_t>(components);
    // A stride of 0 means elements packed end to end: three floats give 3 * 4 = 12 bytes.
    stride = stride == 0 ? elementSize : stride;
    out.assign(count * static_cast<std::size_t>(components), 0.0);
    // Without this return, count - 1 in the check below would wrap round to a huge number.
    if (count == 0) {
        return;
    }
    // The last element ends within the view.
    if (!Within(offset, elementSize, bytes.size()) ||
        (count - 1) > (bytes.size() - offset - elementSize) / stride) {
        // The check divides rather than multiplies, as (count - 1) * stride could overflow. In a
        // view of 48 bytes with offset 12, element size 12 and stride 12, count - 1 may be at most
        // (48 - 12 - 12) / 12 = 2: three elements fit, a fourth throws.
        throw MeshFileError(
            0, place + " reaches past its buffer view: " + std::to_string(count) + " elements of " +
                   std::to_string(elementSize) + " bytes from byte " + std::to_string(offset) +
                   (stride != elementSize ? ", " + std::to_string(stride) + " bytes apart,"
                                          : std::string()) +
                   " in a view of " + std::to_string(bytes.size()) + " bytes");
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t k = 0; k < count; ++k) {
        // With a stride above the element size, the bytes between elements are stepped over, as in
        // a view that interleaves several attributes.
        const unsigned char* element = data + offset + k * stride;
        for (int c = 0; c < components; ++c) {
            const unsigned char* at = element + static_cast<std::size_t>(c) * componentSize;
            double value = 0;
            switch (componentType) {
            case TINYGLTF_COMPONENT_TYPE_BYTE:
                value = LoadNumber<std::int8_t>(at, ByteOrder::Little);
                // Signed types have one more negative value than positive ones: -128 / 127 is
                // about -1.008, so it is clamped to -1, as -127 gives. The 16-bit and 32-bit cases
                // do the same.
                value = normalized ? std::max(value / 127.0, -1.0) : value;
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                value = LoadNumber<std::uint8_t>(at, ByteOrder::Little);
                // Unsigned types need no clamp: 0 gives 0 and 255 gives exactly 1.
                value = normalized ? value / 255.0 : value;
                break;
            case TINYGLTF_COMPONENT_TYPE_SHORT:
                value = LoadNumber<std::int16_t>(at, ByteOrder::Little);
                value = normalized ? std::max(value / 32767.0, -1.0) : value;
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
                value = LoadNumber<std::uint16_t>(at, ByteOrder::Little);
                value = normalized ? value / 65535.0 : value;
                break;
            case TINYGLTF_COMPONENT_TYPE_INT:
                value = LoadNumber<std::int32_t>(at, ByteOrder::Little);
                value = normalized ? std::max(value / 2147483647.0, -1.0) : value;
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                value = LoadNumber<std::uint32_t>(at, ByteOrder::Little);
                value = normalized ? value / 4294967295.0 : value;
                break;
            case TINYGLTF_COMPONENT_TYPE_FLOAT:
                // `normalized` has no effect on floating-point values.
                value = LoadNumber<float>(at, ByteOrder::Little);
                break;
            default:
                value = LoadNumber<double>(at, ByteOrder::Little);
                break;
            }
            out[k * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] = value;
        }
    }
}

// Builds the dense values first and patches them afterwards, so a sparse accessor works the same
// over a buffer view or over zeros. The result holds accessor.count * components numbers.
std::vector<double> GltfAccessors::Values(int index, int components,
                                          const std::string& user) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_model.accessors.size()) {
        throw MeshFileError(0, user + ": accessor " + std::to_string(index) + " does not exist");
    }
    const tinygltf::Accessor& accessor = m_model.accessors[static_cast<std::size_t>(index)];
    const std::string place = GltfPointer("accessors", static_cast<std::size_t>(index));
    // The loops below index by `components`, so the accessor's own type has to agree with it
    // before anything is read.
    if (tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type)) != components) {
        throw MeshFileError(0, place + " must hold " +
                                   (components == 3 ? std::string("three numbers (VEC3)")
                                                    : std::string("single numbers (SCALAR)")) +
                                   " for " + user);
    }
    std::vector<double> values;
    if (accessor.bufferView >= 0) {
        ReadElements(ViewBytes(accessor.bufferView, place), accessor.byteOffset,
                     m_model.bufferViews[static_cast<std::size_t>(accessor.bufferView)].byteStride,
                     accessor.count, components, accessor.componentType, accessor.normalized, place,
                     values);
    } else {
        // An accessor without a view is zeros, which take no bytes of the
        // file; it may hold no more of them than the file's bytes could, as
        // three floats each.
        if (accessor.count > m_bytesRead / 12) {
            // The limit is tested before the memory is taken: a file of 1,200 bytes may announce
            // 100 such elements, and 101 throw.
            throw MeshFileError(0, place + " has no buffer view and announces " +
                                       std::to_string(accessor.count) +
                                       " elements, more than the file's " +
                                       std::to_string(m_bytesRead) + " bytes could hold");
        }
        values.assign(accessor.count * static_cast<std::size_t>(components), 0.0);
    }
    if (!accessor.sparse.isSparse) {
        return values;
    }
    const auto& sparse = accessor.sparse;
    const std::string sparsePlace = place + "/sparse";
    // Negative numbers are refused here, before the casts to unsigned types below would turn them
    // into huge ones. Holding the sparse count to the accessor's count also bounds the two vectors
    // read next.
    if (sparse.count < 0 || static_cast<std::size_t>(sparse.count) > accessor.count ||
        sparse.indices.byteOffset < 0 || sparse.values.byteOffset < 0) {
        throw MeshFileError(0, sparsePlace + ": its count or a byte offset is out of range");
    }
    const int indexType = sparse.indices.componentType;
    if (indexType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        indexType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        indexType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
        throw MeshFileError(0, sparsePlace + "/indices: the indices must be unsigned integers");
    }
    const auto count = static_cast<std::size_t>(sparse.count);
    std::vector<double> indices;
    // Stride 0 reads the indices as packed, and `normalized` is false whatever the accessor says:
    // scaled, a byte index of 255 would become 1.
    ReadElements(ViewBytes(sparse.indices.bufferView, sparsePlace + "/indices"),
                 static_cast<std::uint64_t>(sparse.indices.byteOffset), 0, count, 1, indexType,
                 false, sparsePlace + "/indices", indices);
    std::vector<double> replaced;
    // The replacements take the accessor's own component type and normalization, so they are on
    // the same scale as the values they replace.
    ReadElements(ViewBytes(sparse.values.bufferView, sparsePlace + "/values"),
                 static_cast<std::uint64_t>(sparse.values.byteOffset), 0, count, components,
                 accessor.componentType, accessor.normalized, sparsePlace + "/values", replaced);
    for (std::size_t k = 0; k < count; ++k) {
        // The indices come from the file, so each is checked before it is used to write: an
        // accessor of 4 elements takes 0 to 3. Their order is not checked, and when an index is
        // repeated the later replacement stands.
        if (indices[k] >= static_cast<double>(accessor.count)) {
            throw MeshFileError(0, sparsePlace + "/indices: index " +
                                       std::to_string(static_cast<std::uint64_t>(indices[k])) +
                                       " is out of range: the accessor has " +
                                       std::to_string(accessor.count) + " elements");
        }
        const auto target = static_cast<std::size_t>(indices[k]);
        for (int c = 0; c < components; ++c) {
            // With 3 components, replacement 1 aimed at element 5 copies numbers 3 to 5 of
            // `replaced` over numbers 15 to 17 of `values`.
            values[target * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] =
                replaced[k * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)];
        }
    }
    return values;
}

} // namespace tessarin_host
