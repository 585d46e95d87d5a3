// Fuzzes the mesh readers together with joining vertices and building the
// host's objects: any bytes, read in every format, give either a clear error
// or objects whose meshes the host accepts, and the same outcome whether
// read whole or in blocks and pieces of a few bytes. A crash, a hang
// or an allocation that grows with a count the file claims rather than with
// its size stops the run.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "mesh_file.h"
#include "reading_outcome.h"
#include "scene_building.h"
#include "standin.h"
#include "vertex_joining.h"

namespace {

using tessarin_host::MeshFormat;
using tessarin_host::ReadingOptions;

// One block, one piece.
const ReadingOptions kWhole = {std::size_t{1} << 30, std::size_t{1} << 30, 1};
// Blocks and pieces of a few bytes, read in turn on this thread: statements,
// continued lines and faults fall across their borders.
const ReadingOptions kPieces = {37, 5, 1};

// The folder that a glTF file's buffer files are looked for in: an empty
// one, so that a buffer URI finds nothing, whatever the run's folder holds.
std::filesystem::path g_emptyFolder;

void ReadAndBuild(std::string_view bytes, MeshFormat format) {
    const auto read = [&](const ReadingOptions& options) {
        return [&, options] {
            return tessarin_host::ReadMeshBytes(bytes, format, g_emptyFolder, options);
        };
    };
    if (ReadingOutcome(read(kWhole)) != ReadingOutcome(read(kPieces))) {
        __builtin_trap();
    }
    tessarin_host::MeshFile mesh;
    try {
        mesh = tessarin_host::ReadMeshBytes(bytes, format, g_emptyFolder, kWhole);
    } catch (const tessarin_host::MeshFileError& error) {
        if (std::string_view(error.what()).empty()) {
            __builtin_trap();
        }
        return;
    }
    if (mesh.objects.empty() || mesh.polygonSizes.empty() ||
        mesh.polygonLines.size() != mesh.polygonSizes.size()) {
        __builtin_trap();
    }
    // Each polygon is a statement of its own, on a later line, or a later
    // face.
    for (std::size_t k = 1; k < mesh.polygonSizes.size(); ++k) {
        if (tessarin_host::PolygonLine(mesh, k) <= tessarin_host::PolygonLine(mesh, k - 1)) {
            __builtin_trap();
        }
    }
    tessarin_host::JoinIdenticalVertices(mesh);
    if (mesh.joinedVertices.size() != mesh.objects.size()) {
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

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_emptyFolder = std::filesystem::temp_directory_path() / "tessarin-mesh-fuzz-empty";
    std::filesystem::remove_all(g_emptyFolder);
    std::filesystem::create_directories(g_emptyFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (MeshFormat format :
         {MeshFormat::Obj, MeshFormat::Off, MeshFormat::Ply, MeshFormat::Stl, MeshFormat::Gltf}) {
        ReadAndBuild(bytes, format);
    }
    return 0;
}
