#include "mesh_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "obj_reader.h"
#include "off_reader.h"
#include "text_encoding.h"

namespace tessarin_host {

namespace {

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

MeshFile ReadMeshFile(const std::filesystem::path& path) {
    std::optional<MeshFormatName> name = MeshFormatOfName(path);
    if (!name) {
        std::string extensions;
        for (std::size_t k = 0; k < std::size(kMeshFormats); ++k) {
            extensions += (k == 0 ? "" : k + 1 == std::size(kMeshFormats) ? " or " : ", ");
            extensions += kMeshFormats[k].extension;
        }
        throw MeshFileError(0,
                            "not a mesh file that can be read: the name must end in " + extensions);
    }
    return ReadMeshText(ReadBytes(path), name->format);
}

} // namespace tessarin_host
