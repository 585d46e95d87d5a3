/*
 * Reads a mesh file by the format that its name's extension tells, and keeps and words the place
 * of each polygon. Text formats go through TextBlocks, cut by a rule of the format, and the others
 * through a ByteStream; both paths end in the format's own reader. AddPolygonLine splits a line
 * number into its low 32 bits and a list of wraps, which PolygonLine puts together again, so the
 * two must change together.
 */
#include "mesh_file.h"

#include <algorithm>
#include <iterator>

#include "byte_stream.h"
#include "file_bytes.h"
#include "gltf_reader.h"
#include "obj_reader.h"
#include "off_reader.h"
#include "ply_reader.h"
#include "stl_reader.h"
#include "text_block_reader.h"
#include "text_pieces.h"
#include "vertex_joining.h"

namespace tessarin_host {

namespace {

constexpr std::uint64_t kLineWrap = std::uint64_t{1} << 32;

// Changes only A to Z, whatever the locale; other bytes stay as they are.
std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    return text;
}

// Anything but Obj counts as Off here and in ReadFormat, so callers must pass one of these two.
MayCutAfter CutRuleOf(MeshFormat format) {
    return format == MeshFormat::Obj ? ObjMayCutAfter : OffMayCutAfter;
}

MeshFile ReadFormat(TextBlocks& blocks, MeshFormat format, const ReadingOptions& options) {
    return format == MeshFormat::Obj ? ReadObj(blocks, options) : ReadOff(blocks, options);
}

bool IsText(MeshFormat format) {
    return format == MeshFormat::Obj || format == MeshFormat::Off;
}

// A file of a format whose reader takes its bytes as it needs them, text
// or binary.
MeshFile ReadTakingAsNeeded(ByteStream& bytes, MeshFormat format,
                            const std::filesystem::path& folder, const ReadingOptions& options) {
    switch (format) {
    case MeshFormat::Ply:
        return ReadPly(bytes, options);
    case MeshFormat::Stl:
        return ReadStl(bytes, options);
    // Obj and Off would land here as well, so callers test IsText first.
    default:
        return ReadGltf(bytes, folder);
    }
}

} // namespace

std::uint64_t PolygonLine(const MeshFile& file, std::size_t polygon) {
    // Counts the wraps at or before this polygon, which needs the list in ascending order: with
    // one wrap at 10, polygon 9 adds nothing and polygon 10 adds 2^32.
    const auto wraps = static_cast<std::uint64_t>(
        std::upper_bound(file.polygonLineWraps.begin(), file.polygonLineWraps.end(), polygon) -
        file.polygonLineWraps.begin());
    return file.polygonLines[polygon] + wraps * kLineWrap;
}

void AddPolygonLine(MeshFile& file, std::uint64_t line) {
    while (file.polygonLineWraps.size() < line / kLineWrap) {
        file.polygonLineWraps.push_back(file.polygonLines.size());
    }
    file.polygonLines.push_back(static_cast<std::uint32_t>(line % kLineWrap));
}

MeshFile ReadMeshText(std::string_view bytes, MeshFormat format, const ReadingOptions& options) {
    TextBlocks blocks(bytes, options, CutRuleOf(format));
    return ReadFormat(blocks, format, options);
}

FacePlace FacePlaceOf(const MeshFile& file, std::size_t polygon) {
    // Primitives come first because a glTF mesh has face numbers too, which would otherwise hide
    // the pointer. A polygon past the end of both lists gets the kind None.
    if (polygon < file.polygonPrimitives.size()) {
        return {FacePlace::Kind::Primitive, 0, file.primitives[file.polygonPrimitives[polygon]]};
    }
    if (polygon < file.polygonLines.size()) {
        return {file.numbersFaces ? FacePlace::Kind::Face : FacePlace::Kind::Line,
                PolygonLine(file, polygon), ""};
    }
    return {};
}

std::string FacePlaceText(const FacePlace& place) {
    switch (place.kind) {
    case FacePlace::Kind::Line:
        return "line " + std::to_string(place.number);
    case FacePlace::Kind::Face:
        return "face " + std::to_string(place.number);
    case FacePlace::Kind::Primitive:
        return place.pointer;
    case FacePlace::Kind::None:
        break;
    }
    return "";
}

std::string PolygonPlace(const MeshFile& file, std::size_t polygon) {
    return FacePlaceText(FacePlaceOf(file, polygon));
}

MeshFile ReadMeshBytes(std::string_view bytes, MeshFormat format,
                       const std::filesystem::path& folder, const ReadingOptions& options) {
    if (IsText(format)) {
        return ReadMeshText(bytes, format, options);
    }
    ByteStream stream(bytes, options.blockBytes);
    return ReadTakingAsNeeded(stream, format, folder, options);
}

std::optional<MeshFormatName> MeshFormatOfName(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // A name that begins with its only dot, such as ".obj", has no extension
    // to the library; to a user it is all extension.
    const std::string name = path.filename().string();
    // The size test leaves out "."; ".." passes it but matches no known extension.
    if (extension.empty() && name.size() > 1 && name[0] == '.') {
        extension = name;
    }
    extension = LowerCase(extension);
    for (const MeshFormatName& known : kMeshFormats) {
        if (extension == known.extension) {
            return known;
        }
    }
    return std::nullopt;
}

MeshFormat FormatOfFile(const std::filesystem::path& path) {
    if (std::optional<MeshFormatName> name = MeshFormatOfName(path)) {
        return name->format;
    }
    std::string extensions;
    for (std::size_t k = 0; k < std::size(kMeshFormats); ++k) {
        // The list reads ".obj, .off, .ply, .stl, .gltf or .glb".
        extensions += (k == 0 ? "" : k + 1 == std::size(kMeshFormats) ? " or " : ", ");
        extensions += kMeshFormats[k].extension;
    }
    throw MeshFileError(0, "not a mesh file that can be read: the name must end in " + extensions);
}

MeshFile ReadMeshFile(const std::filesystem::path& path, const ReadingOptions& options) {
    // Told before the file is opened, so a name with another extension is refused without touching
    // the file.
    const MeshFormat format = FormatOfFile(path);
    FileBytes file(path);
    if (IsText(format)) {
        TextBlocks blocks(file, options, CutRuleOf(format));
        return ReadFormat(blocks, format, options);
    }
    const std::filesystem::path folder = path.parent_path();
    ByteStream stream(file, PieceBytes(options));
    // A bare name such as "box.gltf" has an empty parent path, so the current folder stands in for
    // it.
    MeshFile mesh = ReadTakingAsNeeded(stream, format, folder.empty() ? "." : folder, options);
    if (options.joinVertices && (format == MeshFormat::Stl || format == MeshFormat::Gltf)) {
        JoinIdenticalVertices(mesh);
    }
    return mesh;
}

const char* OutOfMemoryMessage() {
    return sizeof(void*) < 8 ? "too large to read in a 32-bit process" : "out of memory";
}

} // namespace tessarin_host
