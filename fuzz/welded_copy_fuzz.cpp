// Fuzzes the welded copy: any bytes that read as OBJ, OFF or PLY, welded at
// a threshold the first byte picks, mending the findings that it picks too,
// give a copy that reads back as the welded mesh and has no duplicate pair
// left, nor any of the findings mended. A crash, an exception or something
// left stops the run.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "edge_locations.h"
#include "mesh_file.h"
#include "mesh_findings.h"
#include "object_pairs.h"
#include "vertex_weld.h"
#include "welded_copy.h"

namespace {

// Whether the object has any of the findings `mends` under `threshold`.
bool HasFindings(const tessarin_host::MeshFile& file, const tessarin_host::FileObject& object,
                 double threshold, unsigned mends) {
    std::vector<std::array<int, 2>> edges;
    for (const tessarin_host::EdgeLocation& at : tessarin_host::LocateEdges(file, object)) {
        edges.push_back(at.vertices);
    }
    std::size_t firstCorner = 0;
    std::size_t corners = 0;
    for (std::size_t k = 0; k < object.firstPolygon + object.polygonCount; ++k) {
        (k < object.firstPolygon ? firstCorner : corners) +=
            static_cast<std::size_t>(file.polygonSizes[k]);
    }
    const tessarin_host::FindingsMesh mesh{
        file.positions,
        std::span<const int>(file.polygonSizes).subspan(object.firstPolygon, object.polygonCount),
        std::span<const int>(file.polygonVertices).subspan(firstCorner, corners), edges};
    const tessarin_host::MeshFindings found =
        tessarin_host::FindMeshFindings(mesh, threshold, mends);
    return found.unweldedVertices.Count() > 0 || !found.zeroLengthEdges.empty() ||
           !found.doubledFaces.empty();
}

void WeldAndCheck(std::string_view bytes, tessarin_host::MeshFormat format, double threshold,
                  tessarin_host::WeldChoices choices) {
    tessarin_host::ReadingOptions reading;
    reading.threads = 1;
    tessarin_host::MeshFile mesh;
    try {
        mesh = tessarin_host::ReadMeshBytes(bytes, format, {}, reading);
    } catch (const tessarin_host::MeshFileError&) {
        return;
    }
    tessarin_host::ChangedCorners changed;
    choices.changedCorners = &changed;
    std::vector<std::size_t> dropped;
    for (const tessarin_host::FileObject& object : mesh.objects) {
        const tessarin_host::WeldOutcome outcome =
            tessarin_host::WeldObject(mesh, object, threshold, choices);
        dropped.insert(dropped.end(), outcome.droppedFaces.begin(), outcome.droppedFaces.end());
    }
    // The copy is read back, and throws unless it is the welded mesh.
    const std::string copy =
        tessarin_host::WeldedCopyBytes(bytes, format, changed, mesh, dropped, reading);
    const tessarin_host::MeshFile welded = tessarin_host::ReadMeshBytes(copy, format, {}, reading);
    const unsigned left = choices.dropDoubledFaces
                              ? choices.mends
                              : choices.mends & ~unsigned{tessarin_host::kDoubledFaces};
    for (const tessarin_host::FileObject& object : welded.objects) {
        if (tessarin_host::FindObjectDuplicates(welded, object, threshold, 0).pairCount != 0 ||
            HasFindings(welded, object, threshold, left)) {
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
    // The higher bits: the findings mended, and whether doubled faces are
    // dropped.
    tessarin_host::WeldChoices choices;
    constexpr unsigned kMended[] = {tessarin_host::kUnweldedVertices,
                                    tessarin_host::kZeroLengthEdges, tessarin_host::kDoubledFaces};
    for (std::size_t k = 0; k < std::size(kMended); ++k) {
        choices.mends |= (data[0] >> (3 + k)) & 1u ? kMended[k] : 0u;
    }
    choices.dropDoubledFaces = (data[0] >> 6) & 1u;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    WeldAndCheck(bytes, tessarin_host::MeshFormat::Obj, threshold, choices);
    WeldAndCheck(bytes, tessarin_host::MeshFormat::Off, threshold, choices);
    WeldAndCheck(bytes, tessarin_host::MeshFormat::Ply, threshold, choices);
    return 0;
}
