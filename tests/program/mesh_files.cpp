#include "mesh_files.h"

namespace program_testing {

tessarin_host::MeshFile FileOfMesh(const standin::MeshData& mesh) {
    tessarin_host::MeshFile file;
    for (const auto& p : mesh.positions) {
        file.positions.push_back({p.GetX(), p.GetY(), p.GetZ()});
    }
    file.polygonSizes = mesh.polygonSizes;
    file.polygonVertices = mesh.polygonVertices;
    file.objects.push_back({"", 0, mesh.polygonSizes.size()});
    return file;
}

tessarin_host::MeshFile CrowdedFile(std::mt19937& random, double spread) {
    tessarin_host::MeshFile file;
    std::uniform_real_distribution<double> jitter(-spread, spread);
    const int vertexCount = std::uniform_int_distribution<int>(3, 40)(random);
    for (int v = 0; v < vertexCount; ++v) {
        // Vertices gather around six points, 3 along x by 2 along y. With up to 40 vertices many
        // share a point, differing by at most `spread` on each axis.
        file.positions.push_back({double(random() % 3) + jitter(random),
                                  double(random() % 2) + jitter(random), jitter(random)});
    }
    const int polygons = std::uniform_int_distribution<int>(2, 30)(random);
    for (int p = 0; p < polygons; ++p) {
        const int size = std::uniform_int_distribution<int>(2, 5)(random);
        file.polygonSizes.push_back(size);
        for (int k = 0; k < size; ++k) {
            file.polygonVertices.push_back(
                std::uniform_int_distribution<int>(0, vertexCount - 1)(random));
        }
    }
    // With at least two polygons neither object is empty: 2 split into 1 and 1, 7 into 3 and 4.
    const std::size_t split = static_cast<std::size_t>(polygons / 2);
    file.namesObjects = true;
    file.objects = {{"a", 0, split}, {"b", split, static_cast<std::size_t>(polygons) - split}};
    return file;
}

} // namespace program_testing
