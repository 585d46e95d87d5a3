// The bytes of a glTF file's document, read whole from the stream before the
// glTF library reads them: a binary container or a JSON text.
#pragma once

#include <cstddef>
#include <string_view>

#include "byte_stream.h"

namespace tessarin_host {

struct GltfDocument {
    // The container, or the JSON text; they lie in the stream's window.
    std::string_view bytes;
    bool binary = false;
    // The JSON: the text, or the container's JSON chunk.
    std::string_view json;
};

// Reads the document whole, told binary by its header's "glTF": a binary
// file as long as its header says (its JSON chunk's header checked before
// the rest is read; a pipe's bytes read to that length and one more, which
// must not be there), its chunks checked to hold together; a JSON text to
// its end, checked to be text as it comes. The JSON of a pipe or a device,
// whose size is not known ahead, must begin with "{" and may hold at most
// 256 MB. The JSON is checked to nest at most 128 deep.
//
// Throws MeshFileError for first bytes that are binary without "glTF", a
// binary header or chunk that does not hold together, a version other than
// 2, JSON that is not text, the JSON text of a pipe or a device that does
// not begin with "{" or is longer than 256 MB, a file of 4 GB or more, and
// JSON that nests deeper.
GltfDocument ReadGltfDocument(ByteStream& stream);

} // namespace tessarin_host
