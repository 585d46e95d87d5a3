#include "mesh_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "gltf_reader.h"
#include "obj_reader.h"
#include "off_reader.h"
#include "ply_reader.h"
#include "stl_reader.h"
#include "text_encoding.h"
#include "vertex_joining.h"

namespace tessarin_host {

namespace {

constexpr std::uint64_t kLineWrap = std::uint64_t{1} << 32;

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    return text;
}

// The whole content of a file. Read through stdio, which also reads a pipe
// and refuses a directory.
std::string ReadBytes(const std::filesystem::path& path) {
#ifdef _WIN32
    // Windows opens a file by its UTF-16 name; a narrow name would be read in
    // the ANSI code page.
    std::FILE* opened = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* opened = std::fopen(path.c_str(), "rb");
#endif
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(opened, std::fclose);
    if (!file) {
        throw MeshFileError(0, std::string("cannot open the file: ") + std::strerror(errno));
    }
    std::string bytes;
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        bytes.append(buffer, got);
    }
    if (std::ferror(file.get())) {
        throw MeshFileError(0, std::string("cannot read the file: ") + std::strerror(errno));
    }
    return bytes;
}

} // namespace

MeshFile ReadMeshText(std::string_view bytes, MeshFormat format) {
    if (auto fault = FindTextFault(bytes)) {
        std::size_t line = 1 + static_cast<std::size_t>(
                                   std::count(bytes.begin(), bytes.begin() + fault->offset, '\n'));
        throw MeshFileError(line, fault->what + ": this is not a text file");
    }
    // A byte order mark says only that the text is UTF-8.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        bytes.remove_prefix(kByteOrderMark.size());
    }
    return format == MeshFormat::Obj ? ReadObj(bytes) : ReadOff(bytes);
}

std::optional<MeshFormatName> MeshFormatOfName(const std::filesystem::path& path) {
    const std::string extension = LowerCase(path.extension().string());
    for (const MeshFormatName& name : kMeshFormats) {
        if (extension == name.extension) {
            return name;
        }
    }
    return std::nullopt;
}

std::uint64_t PolygonLine(const MeshFile& file, std::size_t polygon) {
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

std::string PolygonPlace(const MeshFile& file, std::size_t polygon) {
    if (polygon < file.polygonPrimitives.size()) {
        return file.primitives[file.polygonPrimitives[polygon]];
    }
    if (polygon < file.polygonLines.size()) {
        return (file.numbersFaces ? "face " : "line ") + std::to_string(PolygonLine(file, polygon));
    }
    return std::string();
}

MeshFile ReadMeshBytes(std::string_view bytes, MeshFormat format,
                       const std::filesystem::path& folder) {
    switch (format) {
    case MeshFormat::Ply:
        return ReadPly(bytes);
    case MeshFormat::Stl:
        return ReadStl(bytes);
    case MeshFormat::Gltf:
        return ReadGltf(bytes, folder);
    case MeshFormat::Obj:
    case MeshFormat::Off:
        break;
    }
    return ReadMeshText(bytes, format);
}

MeshFile ReadMeshFile(const std::filesystem::path& path, const ReadingChoices& choices) {
    const std::optional<MeshFormatName> name = MeshFormatOfName(path);
    if (!name) {
        std::string extensions;
        for (std::size_t k = 0; k < std::size(kMeshFormats); ++k) {
            extensions += (k == 0 ? "" : k + 1 == std::size(kMeshFormats) ? " or " : ", ");
            extensions += kMeshFormats[k].extension;
        }
        throw MeshFileError(0,
                            "not a mesh file that can be read: the name must end in " + extensions);
    }
    const MeshFormat format = name->format;
    std::filesystem::path folder = path.parent_path();
    MeshFile mesh = ReadMeshBytes(ReadBytes(path), format, folder.empty() ? "." : folder);
    if (choices.joinVertices && (format == MeshFormat::Stl || format == MeshFormat::Gltf)) {
        JoinIdenticalVertices(mesh);
    }
    return mesh;
}

} // namespace tessarin_host
