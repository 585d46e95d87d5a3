/*
 * Answers the glTF library's requests for buffer files, giving only regular files in the glTF
 * file's folder or below it. ReadBuffersFrom installs the callbacks, with the BufferFiles as their
 * shared context. A request passes the checks on the URI's text, then those on the file system,
 * which leave the real path in `resolved` for reading. A refused request leaves its reason in
 * `refusal`, where the caller can find it after loading.
 */
#include "gltf_buffer_files.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "file_bytes.h"
#include "mesh_file.h"
#include "text_scan.h"

namespace tessarin_host {

namespace {

// Judges the URI by its text alone, without touching the disk; an empty result means no objection.
// The empty URI has to go first, as uri[0] is read further down.
std::string WhyRefused(const std::string& uri) {
    if (uri.empty()) {
        return "a buffer has no URI, and only a binary glTF file holds a buffer without one";
    }
    for (unsigned char c : uri) {
        if (c < 0x20 || c == 0x7F) {
            return "the buffer URI " + Quoted(uri) + " holds a control character";
        }
    }
    const std::size_t colon = uri.find(':');
    const std::size_t slash = uri.find_first_of("/\\");
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) {
        return "the buffer URI " + Quoted(uri) +
               " is not read: only data URIs and files beside the glTF file are";
    }
    if (uri[0] == '/' || uri[0] == '\\') {
        return "the buffer URI " + Quoted(uri) +
               " is an absolute path: only files in the glTF file's folder are read";
    }
    // Compares whole path segments, so "a/../b" is refused at its second segment but "a..b"
    // passes. Both kinds of slash separate segments, whatever the system.
    for (std::size_t start = 0; start <= uri.size();) {
        std::size_t end = uri.find_first_of("/\\", start);
        end = end == std::string::npos ? uri.size() : end;
        if (uri.compare(start, end - start, "..") == 0) {
            return "the buffer URI " + Quoted(uri) +
                   " leads out of the glTF file's folder: \"..\" is not read";
        }
        start = end + 1;
    }
    return std::string();
}

std::filesystem::path BufferPath(const BufferFiles& files, const std::string& uri) {
    // The URI is UTF-8, whatever the system's narrow encoding.
    return files.folder / std::filesystem::path(std::u8string(uri.begin(), uri.end()));
}

bool BufferFileExists(const std::string& uri, void* context) {
    auto& files = *static_cast<BufferFiles*>(context);
    // The library asks for a file by its URI, then again with "./" before
    // it: the first answer stands.
    if (!files.refusal.empty() && uri.rfind("./", 0) == 0) {
        return false;
    }
    // An accepted URI also clears the reason left by an earlier request.
    files.refusal = WhyRefused(uri);
    if (!files.refusal.empty()) {
        return false;
    }
    std::error_code error;
    // Anything but a regular file, a folder or a pipe for instance, is reported as missing too.
    if (!std::filesystem::is_regular_file(BufferPath(files, uri), error)) {
        files.refusal = "the buffer file " + Quoted(uri) + " is missing";
        return false;
    }
    // A link may lead anywhere: the file it leads to must lie in the folder
    // too. Only the URI is named, nothing of where the link leads.
    const std::filesystem::path folder =
        std::filesystem::canonical(files.folder.empty() ? "." : files.folder, error);
    // The second call is skipped after a failure, because it would reset `error` and hide that the
    // folder was not resolved.
    files.resolved =
        error ? std::filesystem::path() : std::filesystem::canonical(BufferPath(files, uri), error);
    // Paths are compared name by name, not as strings: for the folder /m/a, the file /m/ab/x
    // differs at "ab" and is outside, though its text begins with the folder's.
    const bool inside = !error && std::mismatch(folder.begin(), folder.end(),
                                                files.resolved.begin(), files.resolved.end())
                                          .first == folder.end();
    if (!inside) {
        files.refusal = "the buffer file " + Quoted(uri) +
                        " is a link that leads out of the glTF file's folder: it is not read";
        return false;
    }
    return true;
}

std::string SameFilePath(const std::string& path, void*) {
    return path;
}

bool ReadBufferFile(std::vector<unsigned char>* out, std::string* error, const std::string& uri,
                    void* context) {
    auto& files = *static_cast<BufferFiles*>(context);
    // Checks again rather than rely on an earlier call, so that `resolved` belongs to this very
    // URI.
    if (!BufferFileExists(uri, context)) {
        *error = files.refusal;
        return false;
    }
    std::optional<FileBytes> file;
    try {
        // Opens the resolved path, not the URI, so the file read is the one found to lie in the
        // folder.
        file.emplace(files.resolved);
    } catch (const MeshFileError&) {
        files.refusal = "the buffer file " + Quoted(uri) + " cannot be opened";
        *error = files.refusal;
        return false;
    }
    const std::uint64_t size = file->Size().value_or(0);
    // Tested before the cast to size_t, which could cut a 64-bit size short on a 32-bit system.
    if (size > out->max_size()) {
        throw std::bad_alloc();
    }
    out->resize(static_cast<std::size_t>(size));
    try {
        // Shrinks the buffer to what was really read, in case the file has become shorter since
        // its size was taken.
        out->resize(file->Read(reinterpret_cast<char*>(out->data()), out->size()));
    } catch (const MeshFileError&) {
        files.refusal = "the buffer file " + Quoted(uri) + " cannot be read";
        *error = files.refusal;
        return false;
    }
    return true;
}

// Images are not needed to check a mesh.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int,
               const unsigned char*, int, void*) {
    // True tells the library that the image was loaded, so loading goes on.
    return true;
}

} // namespace

void ReadBuffersFrom(BufferFiles& files, tinygltf::TinyGLTF& loader) {
    // The null entry is the callback for writing files, which loading does not need.
    loader.SetFsCallbacks({&BufferFileExists, &SameFilePath, &ReadBufferFile, nullptr, &files});
    loader.SetImageLoader(&SkipImage, nullptr);
}

} // namespace tessarin_host
