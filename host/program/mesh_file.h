// A mesh file as its reader found it: every vertex and polygon in file
// order, and the objects that the file names. Nothing is welded, merged or
// re-indexed: a corner names its vertex by the vertex's position in the
// file.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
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
    // True when the file names its objects; then `objects` holds each of
    // them, in file order, none without polygons. Otherwise it holds one
    // unnamed object with every polygon.
    bool namesObjects = false;
    std::vector<FileObject> objects;
    // What the reader passed over, each with its line, e.g.
    // "line 4: unknown statement \"bevel\" ignored".
    std::vector<std::string> warnings;
};

// A file that cannot be read, or that is malformed.
class MeshFileError : public std::runtime_error {
public:
    // `line` 0 when no one line is to blame.
    MeshFileError(std::size_t line, const std::string& what)
        : std::runtime_error(what), m_line(line) {}
    std::size_t Line() const { return m_line; }

private:
    std::size_t m_line;
};

enum class MeshFormat { Obj, Off };

// The formats that can be read, each with the extension of its files' names
// (compared without regard to case) and the number the format gives its
// first vertex. A new format joins here, and so folder walks find its files.
struct MeshFormatName {
    std::string_view extension;
    MeshFormat format;
    int firstVertexNumber;
};
inline constexpr MeshFormatName kMeshFormats[] = {
    {".obj", MeshFormat::Obj, 1},
    {".off", MeshFormat::Off, 0},
};

// The entry of kMeshFormats whose extension ends the name; none for a name
// that ends in no such extension.
std::optional<MeshFormatName> MeshFormatOfName(const std::filesystem::path& path);

// Reads a mesh from the bytes of a file in that format. Throws MeshFileError,
// with the line where it is known, for bytes that are not text (a NUL byte,
// or not UTF-8) and for whatever the format's reader finds malformed.
MeshFile ReadMeshText(std::string_view bytes, MeshFormat format);

// Reads a mesh file, its format told by its extension (.obj or .off, in any
// case). Throws MeshFileError for a file that cannot be opened or read, one
// of another format, and as ReadMeshText does.
MeshFile ReadMeshFile(const std::filesystem::path& path);

} // namespace tessarin_host
