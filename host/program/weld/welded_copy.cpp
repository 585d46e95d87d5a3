/*
 * Writes the corners of an already welded mesh into the bytes of its file, then reads the result
 * back to confirm it. WeldedCopyBytes runs the two steps in order: WeldedFaces picks the rewriter
 * for the format, and CheckWeldedCopy parses the new bytes and compares faces, positions and
 * objects with the mesh. The welded mesh still holds the faces to drop, so the check takes them
 * out of its expectation first. Nothing is kept between calls.
 */
#include "welded_copy.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "face_rewriting.h"

namespace tessarin_host {

namespace {

// Bit for bit, so that NaN coordinates compare too.
bool SamePositions(const MeshFile& a, const MeshFile& b) {
    // The sizes are compared first, so that memcmp never reads past the shorter array.
    return a.positions.size() == b.positions.size() &&
           std::memcmp(a.positions.data(), b.positions.data(),
                       a.positions.size() * sizeof a.positions[0]) == 0;
}

bool SameObjects(const MeshFile& a, const MeshFile& b) {
    if (a.objects.size() != b.objects.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.objects.size(); ++k) {
        if (a.objects[k].name != b.objects[k].name ||
            a.objects[k].firstPolygon != b.objects[k].firstPolygon ||
            a.objects[k].polygonCount != b.objects[k].polygonCount) {
            return false;
        }
    }
    return true;
}

// The faces and objects of the mesh without the faces `dropped` (ascending),
// its objects' faces counted anew; the positions stay the mesh's.
MeshFile WithoutFaces(const MeshFile& mesh, const std::vector<std::size_t>& dropped) {
    MeshFile kept;
    // Counts the dropped faces numbered below `face`, which is how far that face moves down; this
    // needs `dropped` sorted.
    const auto droppedBefore = [&](std::size_t face) {
        return static_cast<std::size_t>(std::lower_bound(dropped.begin(), dropped.end(), face) -
                                        dropped.begin());
    };
    for (FileObject object : mesh.objects) {
        const std::size_t end = object.firstPolygon + object.polygonCount;
        // The count is adjusted before firstPolygon, whose old value it still needs. With faces 2
        // and 5 dropped, an object of 4 faces from face 3 ends at 7: its count becomes 4 - (2 - 1)
        // = 3 and its first face 3 - 1 = 2.
        object.polygonCount -= droppedBefore(end) - droppedBefore(object.firstPolygon);
        object.firstPolygon -= droppedBefore(object.firstPolygon);
        kept.objects.push_back(std::move(object));
    }
    std::size_t corner = 0;
    for (std::size_t face = 0; face < mesh.polygonSizes.size(); ++face) {
        const auto size = static_cast<std::size_t>(mesh.polygonSizes[face]);
        if (!std::binary_search(dropped.begin(), dropped.end(), face)) {
            kept.polygonSizes.push_back(mesh.polygonSizes[face]);
            kept.polygonVertices.insert(
                kept.polygonVertices.end(),
                mesh.polygonVertices.begin() + static_cast<std::ptrdiff_t>(corner),
                mesh.polygonVertices.begin() + static_cast<std::ptrdiff_t>(corner + size));
        }
        // Advances past dropped faces too, since `corner` indexes the mesh's own corner list.
        corner += size;
    }
    return kept;
}

} // namespace

bool WritesWeldedCopy(MeshFormat format) {
    return format == MeshFormat::Obj || format == MeshFormat::Off || format == MeshFormat::Ply;
}

std::string WeldedFaces(std::string_view bytes, MeshFormat format, const ChangedCorners& changed,
                        const MeshFile& welded, const std::vector<std::size_t>& droppedFaces,
                        const ReadingOptions& reading) {
    const CornerChanges changes{welded.polygonVertices, changed, droppedFaces};
    // Any format other than OBJ and OFF reaches the PLY rewriter, hence the need for
    // WritesWeldedCopy(format).
    return format == MeshFormat::Obj   ? RewriteObjFaces(bytes, changes, reading)
           : format == MeshFormat::Off ? RewriteOffFaces(bytes, changes)
                                       : RewritePlyFaces(bytes, changes);
}

void CheckWeldedCopy(std::string_view copy, MeshFormat format, const MeshFile& welded,
                     const std::vector<std::size_t>& droppedFaces, const ReadingOptions& reading) {
    const MeshFile written = ReadMeshBytes(copy, format, {}, reading);
    const MeshFile kept = droppedFaces.empty() ? MeshFile() : WithoutFaces(welded, droppedFaces);
    // `kept` has no positions, so the positions below are compared with those of `welded` in
    // either case.
    const MeshFile& expected = droppedFaces.empty() ? welded : kept;
    if (written.polygonVertices != expected.polygonVertices ||
        written.polygonSizes != expected.polygonSizes || !SamePositions(written, welded) ||
        !SameObjects(written, expected)) {
        throw std::logic_error("the welded copy does not read back as the welded mesh");
    }
}

std::string WeldedCopyBytes(std::string_view bytes, MeshFormat format,
                            const ChangedCorners& changed, const MeshFile& welded,
                            const std::vector<std::size_t>& droppedFaces,
                            const ReadingOptions& reading) {
    std::string copy = WeldedFaces(bytes, format, changed, welded, droppedFaces, reading);
    // Throws on a mismatch, so a copy that reads back differently is not returned.
    CheckWeldedCopy(copy, format, welded, droppedFaces, reading);
    return copy;
}

} // namespace tessarin_host
