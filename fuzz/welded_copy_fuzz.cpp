// Fuzzes the welded copy: any bytes that read as OBJ, OFF or PLY, welded at
// a threshold the first byte picks, give a copy that reads back as the welded
// mesh and has no duplicate pair left. A crash, an exception or a pair left
// stops the run.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mesh_file.h"
#include "object_pairs.h"
#include "vertex_weld.h"
#include "welded_copy.h"

namespace {

void WeldAndCheck(std::string_view bytes, tessarin_host::MeshFormat format, double threshold) {
    tessarin_host::ReadingOptions reading;
    reading.threads = 1;
    tessarin_host::MeshFile mesh;
    try {
        mesh = tessarin_host::ReadMeshBytes(bytes, format, {}, reading);
    } catch (const tessarin_host::MeshFileError&) {
        return;
    }
    const std::vector<int> read = mesh.polygonVertices;
    for (const tessarin_host::FileObject& object : mesh.objects) {
        tessarin_host::WeldObject(mesh, object, threshold);
    }
    // The copy is read back, and throws unless it is the welded mesh.
    const std::string copy = tessarin_host::WeldedCopyBytes(bytes, format, read, mesh, reading);
    const tessarin_host::MeshFile welded = tessarin_host::ReadMeshBytes(copy, format, {}, reading);
    for (const tessarin_host::FileObject& object : welded.objects) {
        if (tessarin_host::FindObjectDuplicates(welded, object, threshold, 0).pairCount != 0) {
            __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    constexpr double kThresholds[] = {0.001, 0.01, 0.1, 0.5, 1, 2, 1e-300, 1e300};
    const double threshold = kThresholds[data[0] % std::size(kThresholds)];
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    WeldAndCheck(bytes, tessarin_host::MeshFormat::Obj, threshold);
    WeldAndCheck(bytes, tessarin_host::MeshFormat::Off, threshold);
    WeldAndCheck(bytes, tessarin_host::MeshFormat::Ply, threshold);
    return 0;
}
