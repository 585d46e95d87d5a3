/*
 * Puts a welded mesh's corners into the bytes its file was read from, then parses the result again
 * and returns it only if corners, face sizes, positions and objects all equal the welded mesh.
 */
#include "welded_copy.h"

#include <cstring>
#include <stdexcept>

#include "face_rewriting.h"

namespace tessarin_host {

namespace {

// Bit for bit, so that NaN coordinates compare too.
bool SamePositions(const MeshFile& a, const MeshFile& b) {
    // The counts are compared first because memcmp reads a's length from both buffers.
    return a.positions.size() == b.positions.size() &&
           std::memcmp(a.positions.data(), b.positions.data(),
                       a.positions.size() * sizeof a.positions[0]) == 0;
}

bool SameObjects(const MeshFile& a, const MeshFile& b) {
    if (a.objects.size() != b.objects.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.objects.size(); ++k) {
        // Objects are matched by index, so the same objects in another order count as different.
        if (a.objects[k].name != b.objects[k].name ||
            a.objects[k].firstPolygon != b.objects[k].firstPolygon ||
            a.objects[k].polygonCount != b.objects[k].polygonCount) {
            return false;
        }
    }
    return true;
}

} // namespace

bool WritesWeldedCopy(MeshFormat format) {
    // WeldedCopyBytes treats whatever is neither OBJ nor OFF as PLY, so callers must ask here
    // first.
    return format == MeshFormat::Obj || format == MeshFormat::Off || format == MeshFormat::Ply;
}

std::string WeldedCopyBytes(std::string_view bytes, MeshFormat format,
                            const std::vector<int>& readCorners, const MeshFile& welded,
                            const ReadingOptions& reading) {
    // Entry k of both lists is the same corner; welding overwrites corners in place, so
    // readCorners must be copied beforehand.
    const CornerChanges changes{readCorners, welded.polygonVertices};
    std::string copy = format == MeshFormat::Obj   ? RewriteObjFaces(bytes, changes)
                       : format == MeshFormat::Off ? RewriteOffFaces(bytes, changes)
                                                   : RewritePlyFaces(bytes, changes);
    // A rewrite that the reader takes otherwise would pass for a fix.
    const MeshFile written = ReadMeshBytes(copy, format, {}, reading);
    // Corners alone would not show face boundaries: six corners may be two triangles or one
    // hexagon.
    if (written.polygonVertices != welded.polygonVertices ||
        written.polygonSizes != welded.polygonSizes || !SamePositions(written, welded) ||
        !SameObjects(written, welded)) {
        throw std::logic_error("the welded copy does not read back as the welded mesh");
    }
    return copy;
}

} // namespace tessarin_host
