// A glTF model's meshes made the objects of a mesh file: each mesh with
// triangles an object, its primitives' triangles in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gltf_accessors.h"
#include "gltf_library.h"
#include "mesh_file.h"

namespace tessarin_host {

// A file whose primitives make more corners of triangles than this for each
// of its bytes is refused: it uses its accessors over and over, and would
// make the program hold gigabytes (2,000 meshes over one accessor of 29,001
// vertices, a 566 KB file: 3.6 GB and 32 s; refused in 0.3 s). A file whose
// every accessor is used once makes three at most.
inline constexpr std::size_t kCornersPerByte = 16;

class GltfConverter {
public:
    // The model read from a file of `bytesRead` bytes, its buffers' included.
    GltfConverter(const tinygltf::Model& model, std::uint64_t bytesRead);

    // The mesh file of the model's meshes, as ReadGltf (gltf_reader.h) tells.
    // Throws MeshFileError, naming the place, for a required compression, a
    // compressed primitive, a mode that is none, a primitive of triangles
    // without POSITION, more than INT_MAX vertices, indices that are not
    // unsigned or out of range, a count of indices that makes no whole
    // triangles, more corners than kCornersPerByte for each byte read, what
    // the accessors refuse, and a model without any triangle.
    MeshFile Convert();
    // The warnings given so far, for an error that ends the reading.
    const std::vector<std::string>& Warnings() const { return m_mesh.warnings; }

private:
    void ReadPrimitive(std::size_t mesh, std::size_t primitive);
    // Whether the primitive is of triangles; one of points or lines is
    // skipped with a warning.
    bool IsOfTriangles(const tinygltf::Primitive& primitive, const std::string& place);
    // The primitive's first vertex in the mesh and how many it has, read
    // once for all the primitives over one POSITION accessor.
    std::pair<std::size_t, std::size_t> VerticesOf(const tinygltf::Primitive& primitive,
                                                   const std::string& place);
    // Its indices, each checked to name one of its vertices; without an
    // index accessor, its vertices in order.
    std::vector<double> IndicesOf(const tinygltf::Primitive& primitive, const std::string& place,
                                  std::size_t vertexCount) const;
    // The triangles that its indices make, taken from the corners left.
    std::size_t TakeTriangles(int mode, std::size_t indices, const std::string& place);
    void AddTriangles(int mode, const std::vector<double>& indices, std::size_t firstVertex,
                      std::size_t triangles, const std::string& place);

    const tinygltf::Model& m_model;
    GltfAccessors m_accessors;
    std::uint64_t m_bytesRead;
    // The corners of triangles that the file may still make: each element
    // of an accessor takes a byte at least, and a strip makes three corners
    // of each index, but primitives that use one accessor over and over
    // make the same corners again without a byte more.
    std::size_t m_cornersLeft;
    // For each POSITION accessor read, its first vertex in the mesh and how
    // many it holds.
    std::unordered_map<int, std::pair<std::size_t, std::size_t>> m_positionsOf;
    MeshFile m_mesh;
};

} // namespace tessarin_host
