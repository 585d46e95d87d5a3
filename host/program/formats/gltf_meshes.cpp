/*
 * Flattens a loaded glTF model into the arrays of one MeshFile. For each primitive in turn the
 * mode is checked first, then its positions are read or found again, its indices are checked
 * against them, its triangles are counted against a budget set by the bytes read, and only then
 * are they appended. The steps share m_mesh, which keeps the warnings even when a later step
 * throws. Convert moves it out at the end, so a converter serves for one conversion.
 */
#include "gltf_meshes.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "gltf_parts.h"
#include "text_scan.h"

namespace tessarin_host {

// The model is held by reference and must live until Convert returns. The budget is worked out in
// 64 bits and capped at SIZE_MAX, so that a 32-bit std::size_t does not cut it short: 1,000 bytes
// read allow 16,000 corners.
GltfConverter::GltfConverter(const tinygltf::Model& model, std::uint64_t bytesRead)
    : m_model(model), m_accessors(model, bytesRead), m_bytesRead(bytesRead),
      m_cornersLeft(std::min<std::uint64_t>(bytesRead * kCornersPerByte, SIZE_MAX)) {}

bool GltfConverter::IsOfTriangles(const tinygltf::Primitive& primitive, const std::string& place) {
    RefuseCompression(primitive.extensions, place);
    switch (primitive.mode) {
    case TINYGLTF_MODE_POINTS:
    case TINYGLTF_MODE_LINE:
    case TINYGLTF_MODE_LINE_LOOP:
    case TINYGLTF_MODE_LINE_STRIP:
        m_mesh.warnings.push_back(place + ": a primitive of " +
                                  (primitive.mode == TINYGLTF_MODE_POINTS ? "points" : "lines") +
                                  " skipped: only triangles are examined");
        return false;
    case TINYGLTF_MODE_TRIANGLES:
    case TINYGLTF_MODE_TRIANGLE_STRIP:
    case TINYGLTF_MODE_TRIANGLE_FAN:
        return true;
    default:
        throw MeshFileError(0, place + ": mode " + std::to_string(primitive.mode) +
                                   " is not a primitive mode (0 to 6)");
    }
}

std::pair<std::size_t, std::size_t> GltfConverter::VerticesOf(const tinygltf::Primitive& primitive,
                                                              const std::string& place) {
    auto position = primitive.attributes.find("POSITION");
    if (position == primitive.attributes.end()) {
        throw MeshFileError(0, place + ": a primitive of triangles has no POSITION attribute");
    }
    // try_emplace inserts an empty range and tells whether the accessor is new; a later primitive
    // over the same accessor gets the stored range and adds no vertices.
    auto [shared, unread] = m_positionsOf.try_emplace(position->second);
    if (unread) {
        const std::vector<double> coordinates =
            m_accessors.Values(position->second, 3, place + "/attributes/POSITION");
        const std::size_t count = coordinates.size() / 3;
        // The range starts where the mesh ends now, so it is taken before the loop below appends:
        // after 24 vertices, an accessor of 8 gets {24, 8}.
        shared->second = {m_mesh.positions.size(), count};
        // Corners are stored as int, so the vertices may not pass INT_MAX. Subtracting avoids a
        // sum that could overflow.
        if (count > static_cast<std::size_t>(INT_MAX) - m_mesh.positions.size()) {
            throw MeshFileError(0, place + ": more than " + std::to_string(INT_MAX) + " vertices");
        }
        for (std::size_t k = 0; k < count; ++k) {
            m_mesh.positions.push_back(
                {coordinates[3 * k], coordinates[3 * k + 1], coordinates[3 * k + 2]});
        }
    }
    return shared->second;
}

std::vector<double> GltfConverter::IndicesOf(const tinygltf::Primitive& primitive,
                                             const std::string& place,
                                             std::size_t vertexCount) const {
    std::vector<double> indices;
    if (primitive.indices < 0) {
        indices.resize(vertexCount);
        for (std::size_t k = 0; k < vertexCount; ++k) {
            indices[k] = static_cast<double>(k);
        }
        return indices;
    }
    indices = m_accessors.Values(primitive.indices, 1, place + "/indices");
    const int type = m_model.accessors[static_cast<std::size_t>(primitive.indices)].componentType;
    if (type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
        throw MeshFileError(0,
                            GltfPointer("accessors", static_cast<std::size_t>(primitive.indices)) +
                                ": indices must be unsigned integers");
    }
    // Indices count from the primitive's own first vertex, so the bound is its vertex count: of 24
    // vertices, 23 passes and 24 throws. Only the upper end is checked, since the types let
    // through above are unsigned.
    for (double index : indices) {
        if (index >= static_cast<double>(vertexCount)) {
            throw MeshFileError(0, place + ": index " +
                                       std::to_string(static_cast<std::uint64_t>(index)) +
                                       " is out of range: the primitive has " +
                                       std::to_string(vertexCount) + " vertices");
        }
    }
    return indices;
}

// Separate triangles take three indices each, so 6 make 2 and 7 throw. A strip or fan makes one
// for each index after the second, so 5 make 3, while 1 or 2 throw. No indices make no triangles
// in either case.
std::size_t GltfConverter::TakeTriangles(int mode, std::size_t indices, const std::string& place) {
    std::size_t triangles = 0;
    if (mode == TINYGLTF_MODE_TRIANGLES) {
        if (indices % 3 != 0) {
            throw MeshFileError(0, place + ": " + std::to_string(indices) +
                                       " vertices make no whole triangles");
        }
        triangles = indices / 3;
    } else if (indices > 0) {
        if (indices < 3) {
            throw MeshFileError(0, place + ": " + std::to_string(indices) +
                                       " vertices make no triangle of a strip or fan");
        }
        triangles = indices - 2;
    }
    // Checked before AddTriangles grows the arrays, so an excess costs no memory for its
    // triangles; it also keeps the subtraction below from wrapping.
    if (3 * triangles > m_cornersLeft) {
        throw MeshFileError(
            0, place + ": the file's primitives make more than " + std::to_string(kCornersPerByte) +
                   " corners of triangles for each of its " + std::to_string(m_bytesRead) +
                   " bytes, more than a file can sensibly mean: its accessors "
                   "are used over and over");
    }
    m_cornersLeft -= 3 * triangles;
    return triangles;
}

void GltfConverter::AddTriangles(int mode, const std::vector<double>& indices,
                                 std::size_t firstVertex, std::size_t triangles,
                                 const std::string& place) {
    const std::size_t placeIndex = m_mesh.primitives.size();
    m_mesh.primitives.push_back(place);
    // Moves an index from the primitive's count to the mesh's: index 5 with first vertex 24
    // becomes corner 29. The sum fits an int because VerticesOf caps the vertices and IndicesOf
    // the indices.
    auto corner = [&](std::size_t k) {
        m_mesh.polygonVertices.push_back(
            static_cast<int>(firstVertex + static_cast<std::size_t>(indices[k])));
    };
    for (std::size_t t = 0; t < triangles; ++t) {
        if (mode == TINYGLTF_MODE_TRIANGLES) {
            corner(3 * t);
            corner(3 * t + 1);
            corner(3 * t + 2);
        } else if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
            // Every other triangle of a strip turns the other way; swapping
            // its last two corners keeps the strip's winding.
            corner(t);
            // With t = 0, 1, 2 the corners are 0 1 2, then 1 3 2, then 2 3 4.
            corner(t + 1 + t % 2);
            corner(t + 2 - t % 2);
        } else {
            // Each triangle of a fan shares the first index, here put last: 1 2 0, then 2 3 0.
            corner(t + 1);
            corner(t + 2);
            corner(0);
        }
        m_mesh.polygonSizes.push_back(3);
        m_mesh.polygonPrimitives.push_back(static_cast<std::uint32_t>(placeIndex));
        // The size pushed above is already counted, so faces are numbered from 1.
        AddPolygonLine(m_mesh, m_mesh.polygonSizes.size());
    }
}

void GltfConverter::ReadPrimitive(std::size_t meshIndex, std::size_t primitiveIndex) {
    const tinygltf::Primitive& primitive = m_model.meshes[meshIndex].primitives[primitiveIndex];
    const std::string place =
        GltfPointer("meshes", meshIndex) + GltfPointer("primitives", primitiveIndex);
    // Leaving here keeps the positions of skipped points and lines out of the mesh.
    if (!IsOfTriangles(primitive, place)) {
        return;
    }
    const auto [firstVertex, vertexCount] = VerticesOf(primitive, place);
    const std::vector<double> indices = IndicesOf(primitive, place, vertexCount);
    const std::size_t triangles = TakeTriangles(primitive.mode, indices.size(), place);
    AddTriangles(primitive.mode, indices, firstVertex, triangles, place);
}

MeshFile GltfConverter::Convert() {
    for (const std::string& required : m_model.extensionsRequired) {
        for (const char* compression : kCompressions) {
            if (required == compression) {
                throw MeshFileError(0, "compressed meshes are not read (" + required + ")");
            }
        }
    }
    m_mesh.namesObjects = true;
    m_mesh.numbersFaces = true;
    for (std::size_t m = 0; m < m_model.meshes.size(); ++m) {
        const std::size_t firstPolygon = m_mesh.polygonSizes.size();
        for (std::size_t p = 0; p < m_model.meshes[m].primitives.size(); ++p) {
            ReadPrimitive(m, p);
        }
        const std::size_t polygons = m_mesh.polygonSizes.size() - firstPolygon;
        // A mesh of only points or lines becomes no object, but still counts in the made-up names,
        // so mesh0 may be followed by mesh2.
        if (polygons > 0) {
            const std::string& name = m_model.meshes[m].name;
            m_mesh.objects.push_back({name.empty() ? "mesh" + std::to_string(m) : KeptName(name),
                                      firstPolygon, polygons});
        }
    }
    if (m_mesh.polygonSizes.empty()) {
        throw MeshFileError(0, "the file has no triangle, so there is nothing to examine");
    }
    return std::move(m_mesh);
}

} // namespace tessarin_host
