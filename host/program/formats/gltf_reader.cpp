#include "gltf_reader.h"

#include <optional>

#include "gltf_buffer_files.h"
#include "gltf_document.h"
#include "gltf_library.h"
#include "gltf_meshes.h"
#include "text_scan.h"

namespace tessarin_host {

namespace {

// The library's messages, one a line, as one line.
std::string OneLine(const std::string& lines) {
    std::string text;
    std::size_t start = 0;
    while (start < lines.size()) {
        std::size_t end = lines.find('\n', start);
        end = end == std::string::npos ? lines.size() : end;
        if (end > start) {
            text += (text.empty() ? "" : "; ") + lines.substr(start, end - start);
        }
        start = end + 1;
    }
    return text;
}

// The model of the document, loaded by the glTF library with its buffers,
// the library's warnings kept in `warning`. Throws MeshFileError for a
// buffer file refused, what the library refuses, and a version other than 2.
tinygltf::Model LoadModel(const GltfDocument& document, const std::filesystem::path& folder,
                          std::string& warning) {
    const std::string_view bytes = document.bytes;
    BufferFiles files{folder, {}, {}};
    tinygltf::TinyGLTF loader;
    ReadBuffersFrom(files, loader);
    tinygltf::Model model;
    std::string error;
    bool loaded = false;
    try {
        // No base folder: the library then asks for each buffer by its
        // decoded URI, which the file access above checks and finds.
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        const auto length = static_cast<unsigned int>(bytes.size());
        loaded =
            document.binary
                ? loader.LoadBinaryFromMemory(&model, &error, &warning, data, length, "")
                : loader.LoadASCIIFromString(&model, &error, &warning, bytes.data(), length, "");
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& thrown) {
        error = thrown.what();
    }
    if (!files.refusal.empty()) {
        throw MeshFileError(0, files.refusal);
    }
    if (!loaded) {
        throw MeshFileError(
            0, "not a glTF file that can be read: " +
                   (error.empty() ? std::string("the glTF library refused it") : OneLine(error)));
    }
    if (model.asset.version.substr(0, 2) != "2.") {
        throw MeshFileError(0, "/asset/version: glTF version " + Quoted(model.asset.version) +
                                   " cannot be read, only 2.0");
    }
    return model;
}

} // namespace

MeshFile ReadGltf(ByteStream& stream, const std::filesystem::path& folder) {
    // The library's warnings, then the reader's.
    std::string warning;
    std::optional<GltfConverter> converter;
    const auto warnings = [&] {
        std::vector<std::string> given;
        if (!warning.empty()) {
            given.push_back(OneLine(warning));
        }
        if (converter) {
            given.insert(given.end(), converter->Warnings().begin(), converter->Warnings().end());
        }
        return given;
    };
    try {
        const GltfDocument document = ReadGltfDocument(stream);
        const tinygltf::Model model = LoadModel(document, folder, warning);
        std::uint64_t bytesRead = document.bytes.size();
        for (const tinygltf::Buffer& buffer : model.buffers) {
            bytesRead += buffer.data.size();
        }
        MeshFile mesh = converter.emplace(model, bytesRead).Convert();
        if (!warning.empty()) {
            mesh.warnings.insert(mesh.warnings.begin(), OneLine(warning));
        }
        return mesh;
    } catch (const MeshFileError& failure) {
        throw MeshFileError(failure.Line(), failure.what(), warnings());
    } catch (const std::bad_alloc&) {
        throw OutOfMemory(warnings);
    }
}

MeshFile ReadGltf(std::string_view bytes, const std::filesystem::path& folder,
                  const ReadingOptions& options) {
    ByteStream stream(bytes, options.blockBytes);
    return ReadGltf(stream, folder);
}

} // namespace tessarin_host
