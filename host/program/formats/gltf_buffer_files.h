// The files of a glTF file's buffers, as the glTF library asks for them
// through the reader's own file access.
#pragma once

#include <filesystem>
#include <string>

#include "gltf_library.h"

namespace tessarin_host {

// A buffer's file, as the glTF library asks for it: the URI, decoded, which
// must name a file in the folder or below it, links followed.
struct BufferFiles {
    std::filesystem::path folder;
    std::string refusal;            // why the last file asked for was not given
    std::filesystem::path resolved; // the last file given, links followed
};

// Has `loader` ask `files` for every buffer file, read through FileBytes
// (only regular files, each to its size), and skip every image. A URI that
// leads outside the folder (an absolute path, "..", another scheme than
// "data:", a link to a file outside it), a missing file and one that cannot
// be read are refused, the reason kept in files.refusal. `files` outlives
// the loading.
void ReadBuffersFrom(BufferFiles& files, tinygltf::TinyGLTF& loader);

} // namespace tessarin_host
