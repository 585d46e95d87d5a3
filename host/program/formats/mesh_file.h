// A mesh file as its reader found it: every vertex and polygon in file
// order, and the objects that the file names. Nothing is welded, merged or
// re-indexed: a corner names its vertex by the vertex's position in the
// file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin_host {

// A run of consecutive polygons that the file names as one object.
struct FileObject {
    // As the file writes it; empty for polygons before the file's first
    // name.
    std::string name;
    std::size_t firstPolygon;
    std::size_t polygonCount;
};

struct MeshFile {
    // Every vertex of the file, in file order.
    std::vector<std::array<double, 3>> positions;
    // Polygon k has polygonSizes[k] corners, listed in polygonVertices after
    // those of the polygons before it; each corner is a vertex's position in
    // `positions`, counted from 0.
    std::vector<int> polygonSizes;
    std::vector<int> polygonVertices;
    // Where polygon k stands in the file: the line of its statement in a
    // text format (its first line, when it goes on over several), its face
    // number from 1 in a format without lines. Kept in 32 bits, to spare
    // memory; PolygonLine gives the whole number.
    std::vector<std::uint32_t> polygonLines;
    // The polygons from which polygonLines count on past each further
    // multiple of 2^32, in ascending order: empty in all but files of more
    // than four billion lines.
    std::vector<std::size_t> polygonLineWraps;
    // Whether polygonLines holds face numbers, as in binary data.
    bool numbersFaces = false;
    // glTF: the JSON pointer of each primitive ("/meshes/2/primitives/0"),
    // and for each polygon the primitive it comes from.
    std::vector<std::string> primitives;
    std::vector<std::uint32_t> polygonPrimitives;
    // True when the file names its objects; then `objects` holds each of
    // them, in file order, none without polygons. Otherwise it holds one
    // unnamed object with every polygon.
    bool namesObjects = false;
    std::vector<FileObject> objects;
    // For each object, when its vertices were joined (JoinIdenticalVertices),
    // how many of them were joined into an earlier one of the same position;
    // empty when they were not.
    std::vector<std::size_t> joinedVertices;
    // What the reader passed over, each with its line, e.g.
    // "line 4: unknown statement \"bevel\" ignored".
    std::vector<std::string> warnings;
};

// The line (or face number) where polygon `polygon` of the file stands.
std::uint64_t PolygonLine(const MeshFile& file, std::size_t polygon);

// Appends the place of the file's next polygon to polygonLines.
void AddPolygonLine(MeshFile& file, std::uint64_t line);

// Where a face stands in its file.
struct FacePlace {
    enum class Kind {
        None,     // not known
        Line,     // the line of its statement
        Face,     // its number among the file's faces from 1, in binary data
        Primitive // a glTF primitive, by its JSON pointer
    };
    Kind kind = Kind::None;
    std::uint64_t number = 0;
    std::string pointer;
};

// Where the reader found polygon `polygon` of the file: its primitive, when
// the file has them; else its line or face number, as polygonLines holds it;
// else none.
FacePlace FacePlaceOf(const MeshFile& file, std::size_t polygon);

// A place for a message: "line 12", "face 7", or the primitive's JSON
// pointer "/meshes/2/primitives/0"; empty for none.
std::string FacePlaceText(const FacePlace& place);

// The place of polygon `polygon` of the file, as FacePlaceText writes it.
std::string PolygonPlace(const MeshFile& file, std::size_t polygon);

// A file that cannot be read, or that is malformed.
class MeshFileError : public std::runtime_error {
public:
    // `line` 0 when no one line is to blame.
    MeshFileError(std::size_t line, const std::string& what)
        : std::runtime_error(what), m_line(line) {}
    // The same, with the warnings that the reader gave before it failed.
    MeshFileError(std::size_t line, const std::string& what, std::vector<std::string> warnings)
        : std::runtime_error(what), m_line(line),
          m_warnings(std::make_shared<const std::vector<std::string>>(std::move(warnings))) {}
    std::size_t Line() const { return m_line; }
    // What the reader passed over before it failed, as MeshFile::warnings;
    // they often explain the failure ("unknown statement \"F\" skipped"
    // before "the file has no face").
    const std::vector<std::string>& Warnings() const {
        static const std::vector<std::string> kNone;
        return m_warnings ? *m_warnings : kNone;
    }

private:
    std::size_t m_line;
    // Shared, so that copying the error cannot fail.
    std::shared_ptr<const std::vector<std::string>> m_warnings;
};

// What a mesh that does not fit in memory is said to be: "out of memory",
// or in a 32-bit process, whose address space a mesh fills long before
// memory runs out, "too large to read in a 32-bit process".
const char* OutOfMemoryMessage();

// The error for a mesh that does not fit in memory, with the warnings that
// `warnings()` gives (none, when there is no memory left for them either).
template <typename GetWarnings> MeshFileError OutOfMemory(const GetWarnings& warnings) {
    try {
        return MeshFileError(0, OutOfMemoryMessage(), warnings());
    } catch (const std::bad_alloc&) {
        return MeshFileError(0, OutOfMemoryMessage());
    }
}

// The same, before any warning was given.
inline MeshFileError OutOfMemory() {
    return MeshFileError(0, OutOfMemoryMessage());
}

enum class MeshFormat { Obj, Off, Ply, Stl, Gltf };

// The formats that can be read, each with the extension of its files' names
// (compared without regard to case) and the number the format gives its
// first vertex. A new format joins here, and so folder walks find its files.
struct MeshFormatName {
    std::string_view extension;
    MeshFormat format;
    int firstVertexNumber;
};
inline constexpr MeshFormatName kMeshFormats[] = {
    {".obj", MeshFormat::Obj, 1}, {".off", MeshFormat::Off, 0},   {".ply", MeshFormat::Ply, 0},
    {".stl", MeshFormat::Stl, 0}, {".gltf", MeshFormat::Gltf, 0}, {".glb", MeshFormat::Gltf, 0},
};

// The format of a file named `path`, by its extension in any case (a name
// that is only the extension, such as ".obj", too); none for another name.
std::optional<MeshFormatName> MeshFormatOfName(const std::filesystem::path& path);

// How a text is cut up to be read by several threads at once. The mesh, its
// warnings and its errors are the same whatever these are; only the time
// and the memory that reading takes change.
struct ReadingOptions {
    // The text is read in blocks of about this many bytes, each whole lines,
    // and binary data in pieces of this many; 0: eight pieces of 256 KB for
    // each thread, and a file's binary data in pieces of 1 MB, bytes in
    // memory where they lie.
    std::size_t blockBytes = 0;
    // Each block is cut into pieces of at least this many bytes, read at
    // once by `threads` threads; a block that small is read in one piece.
    // 0: 256 KB on several threads, a whole block on one.
    std::size_t pieceBytes = 0;
    // 0: one for each processor, up to 16.
    unsigned threads = 0;
    // Unlike the above, this changes the mesh: join the vertices of formats
    // that store a vertex for every corner or split them by attribute (STL,
    // glTF), as JoinIdenticalVertices does.
    bool joinVertices = true;
};

// Reads a mesh from the bytes of an OBJ or OFF file. Throws MeshFileError,
// with the line where it is known and the warnings given before, for the
// first fault in the text: bytes that are not text (a NUL byte, or not
// UTF-8), or what the format's reader finds malformed.
MeshFile ReadMeshText(std::string_view bytes, MeshFormat format,
                      const ReadingOptions& options = {});

// Reads a mesh from the bytes of a file in any format, as its reader does;
// OBJ and OFF as ReadMeshText does, the others where the bytes lie, or in
// pieces of `options.blockBytes` when it asks for some. `folder` is the
// file's folder, where a glTF file's buffers may lie. Nothing is joined.
MeshFile ReadMeshBytes(std::string_view bytes, MeshFormat format,
                       const std::filesystem::path& folder, const ReadingOptions& options = {});

// The format that a file's name tells by MeshFormatOfName. Throws
// MeshFileError, naming the extensions that are read, for another name.
MeshFormat FormatOfFile(const std::filesystem::path& path);

// Reads a mesh file, its format told by FormatOfFile, and joins its vertices
// where the format and `options` say so. The file is read from its start as
// its reader needs it, in blocks of text or pieces of binary data, never
// whole but for glTF, whose reader takes it whole: a pipe or a device reads
// as a file does, and endless input stops at its first fault. Throws
// MeshFileError for a file that cannot be opened or read, one of another
// format, one whose mesh does not fit in memory, and as ReadMeshBytes does.
MeshFile ReadMeshFile(const std::filesystem::path& path, const ReadingOptions& options = {});

} // namespace tessarin_host
