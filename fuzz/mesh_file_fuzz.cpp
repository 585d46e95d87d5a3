// Fuzzes the mesh readers together with building the host's objects: any
// bytes, read as OBJ and as OFF, give either a clear error or objects whose
// meshes the host accepts. A crash, a hang or an allocation that grows with
// a count the file claims rather than with its size stops the run.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mesh_file.h"
#include "scene_building.h"
#include "standin.h"

namespace {

void ReadAndBuild(std::string_view bytes, tessarin_host::MeshFormat format) {
    tessarin_host::MeshFile mesh;
    try {
        mesh = tessarin_host::ReadMeshText(bytes, format);
    } catch (const tessarin_host::MeshFileError& error) {
        if (std::string_view(error.what()).empty()) {
            __builtin_trap();
        }
        return;
    }
    if (mesh.objects.empty() || mesh.polygonSizes.empty()) {
        __builtin_trap();
    }
    standin::ClearScene();
    for (const tessarin_host::BuiltObject& built : tessarin_host::BuildScene(mesh, "fuzz")) {
        if (!built.object.IsValid() || standin::EdgeCount(built.object) < 0) {
            __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ReadAndBuild(bytes, tessarin_host::MeshFormat::Obj);
    ReadAndBuild(bytes, tessarin_host::MeshFormat::Off);
    return 0;
}
