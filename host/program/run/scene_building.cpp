#include "scene_building.h"

#include <chrono>

#include "text_encoding.h"

namespace tessarin_host {

std::wstring HostName(std::string_view utf8) {
    std::wstring name;
    for (wchar_t c : Utf8ToWide(utf8)) {
        // Where wchar_t has 16 bits, a character past U+FFFF is two of them:
        // the first becomes the '_'.
        if (sizeof(wchar_t) == 2 && c >= 0xDC00 && c <= 0xDFFF) {
            continue;
        }
        bool kept = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
                    (c >= L'0' && c <= L'9') || c == L'_';
        name += kept ? c : L'_';
    }
    return name.empty() ? L"_" : name;
}

standin::MeshData ObjectMesh(const MeshFile& file, const FileObject& object) {
    std::size_t firstCorner = 0;
    for (std::size_t k = 0; k < object.firstPolygon; ++k) {
        firstCorner += static_cast<std::size_t>(file.polygonSizes[k]);
    }
    standin::MeshData mesh;
    mesh.polygonSizes.assign(
        file.polygonSizes.begin() + static_cast<std::ptrdiff_t>(object.firstPolygon),
        file.polygonSizes.begin() +
            static_cast<std::ptrdiff_t>(object.firstPolygon + object.polygonCount));
    std::size_t cornerCount = 0;
    for (int size : mesh.polygonSizes) {
        cornerCount += static_cast<std::size_t>(size);
    }
    auto corners = file.polygonVertices.begin() + static_cast<std::ptrdiff_t>(firstCorner);
    mesh.polygonVertices.assign(corners, corners + static_cast<std::ptrdiff_t>(cornerCount));
    const std::vector<int> vertices = ObjectVertices(file, object);
    if (vertices.empty()) {
        return mesh;
    }
    // Grown, not reserved: with the room reserved the run on the 1M-edge
    // seam mesh peaked at 161 MB resident instead of 110 MB, as the
    // allocator then kept the blocks freed after it.
    for (int vertex : vertices) {
        const auto& p = file.positions[static_cast<std::size_t>(vertex)];
        mesh.positions.emplace_back(p[0], p[1], p[2]);
    }
    // Each corner's new number: by a table over the vertices' span where it
    // is no larger than the corners, as above.
    const int first = vertices.front();
    const auto span = static_cast<std::size_t>(vertices.back() - first) + 1;
    if (span <= 4 * cornerCount) {
        std::vector<int> renumbered(span);
        for (std::size_t rank = 0; rank < vertices.size(); ++rank) {
            renumbered[static_cast<std::size_t>(vertices[rank] - first)] = static_cast<int>(rank);
        }
        for (int& vertex : mesh.polygonVertices) {
            vertex = renumbered[static_cast<std::size_t>(vertex - first)];
        }
        return mesh;
    }
    for (int& vertex : mesh.polygonVertices) {
        vertex = static_cast<int>(std::lower_bound(vertices.begin(), vertices.end(), vertex) -
                                  vertices.begin());
    }
    return mesh;
}

std::vector<BuiltObject> BuildScene(const MeshFile& file, std::string_view stem) {
    using Clock = std::chrono::steady_clock;
    const std::wstring stemName = HostName(stem);
    XSI::CRef model;
    if (file.namesObjects) {
        model = standin::AddModel(stemName);
    }
    std::vector<BuiltObject> built;
    for (const FileObject& object : file.objects) {
        const Clock::time_point start = Clock::now();
        std::wstring name = object.name.empty() ? stemName : HostName(object.name);
        XSI::CRef ref = standin::AddPolygonMesh(name, ObjectMesh(file, object), model);
        built.push_back({ref, std::chrono::duration<double>(Clock::now() - start).count()});
    }
    return built;
}

} // namespace tessarin_host
