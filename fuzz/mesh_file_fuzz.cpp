// Fuzzes the mesh readers together with joining vertices and building the
// host's objects: any bytes, read in every format, give either a clear error
// or objects whose meshes the host accepts. A crash, a hang or an allocation
// that grows with a count the file claims rather than with its size stops
// the run.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "mesh_file.h"
#include "scene_building.h"
#include "standin.h"
#include "vertex_joining.h"

namespace {

// The folder that a glTF file's buffer files are looked for in: an empty
// one, so that a buffer URI finds nothing, whatever the run's folder holds.
std::filesystem::path g_emptyFolder;

void ReadAndBuild(std::string_view bytes, tessarin_host::MeshFormat format) {
    tessarin_host::MeshFile mesh;
    try {
        mesh = tessarin_host::ReadMeshBytes(bytes, format, g_emptyFolder);
    } catch (const tessarin_host::MeshFileError& error) {
        if (std::string_view(error.what()).empty()) {
            __builtin_trap();
        }
        return;
    }
    if (mesh.objects.empty() || mesh.polygonSizes.empty()) {
        __builtin_trap();
    }
    tessarin_host::JoinIdenticalVertices(mesh);
    if (mesh.joinedVertices.size() != mesh.objects.size()) {
        __builtin_trap();
    }
    for (std::size_t polygon = 0; polygon < mesh.polygonSizes.size(); ++polygon) {
        if (mesh.polygonLines.size() == mesh.polygonSizes.size() &&
            tessarin_host::PolygonPlace(mesh, polygon).empty()) {
            __builtin_trap();
        }
    }
    standin::ClearScene();
    for (const tessarin_host::BuiltObject& built : tessarin_host::BuildScene(mesh, "fuzz")) {
        if (!built.object.IsValid() || standin::EdgeCount(built.object) < 0) {
            __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_emptyFolder = std::filesystem::temp_directory_path() / "tessarin-mesh-fuzz-empty";
    std::filesystem::remove_all(g_emptyFolder);
    std::filesystem::create_directories(g_emptyFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (tessarin_host::MeshFormat format :
         {tessarin_host::MeshFormat::Obj, tessarin_host::MeshFormat::Off,
          tessarin_host::MeshFormat::Ply, tessarin_host::MeshFormat::Stl,
          tessarin_host::MeshFormat::Gltf}) {
        ReadAndBuild(bytes, format);
    }
    return 0;
}
