#include "gltf_document.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "byte_order.h"
#include "gltf_parts.h"
#include "mesh_file.h"
#include "text_encoding.h"

namespace tessarin_host {

namespace {

constexpr std::uint32_t kJsonChunk = 0x4E4F534A;   // "JSON"
constexpr std::uint32_t kBinaryChunk = 0x004E4942; // "BIN\0"
// The magic, the version and the length.
constexpr std::size_t kBinaryHeaderBytes = 12;

std::uint32_t Word(std::string_view bytes, std::size_t at) {
    return LoadNumber<std::uint32_t>(reinterpret_cast<const unsigned char*>(bytes.data()) + at,
                                     ByteOrder::Little);
}

// The binary container's chunks, checked before the library reads them: a
// JSON chunk, then at most a binary chunk, all within the container's
// `length` bytes. The JSON chunk's header, in the container's first 20
// bytes, is checked before the rest is read.
void CheckJsonChunkHeader(std::string_view header, std::uint64_t length) {
    const std::uint64_t jsonLength = Word(header, 12);
    if (Word(header, 16) != kJsonChunk || jsonLength == 0 || !Within(20, jsonLength, length)) {
        throw MeshFileError(0, "the first chunk of a binary glTF file must be its JSON, within "
                               "the file");
    }
}

void CheckBinaryChunk(std::string_view container) {
    const std::uint64_t binaryAt = 20 + std::uint64_t{Word(container, 12)};
    if (binaryAt == container.size()) {
        return;
    }
    if (!Within(binaryAt, 8, container.size()) || binaryAt % 4 != 0 ||
        Word(container, binaryAt + 4) != kBinaryChunk ||
        !Within(binaryAt + 8, Word(container, binaryAt), container.size())) {
        throw MeshFileError(0, "the chunk after the JSON of a binary glTF file must be its "
                               "binary buffer, within the file");
    }
}

// A binary file, whole, as long as its header says: where the file's size
// is not known ahead, the bytes are read up to that length and one more,
// which must not be there. The stream's window holds them after.
std::string_view ReadBinaryContainer(ByteStream& bytes) {
    bytes.Fill(20);
    const std::optional<std::uint64_t> size = bytes.Size();
    if (size && *size < 20) {
        throw MeshFileError(0, "truncated: a binary glTF file takes 20 bytes at least, this one "
                               "has " +
                                   std::to_string(*size));
    }
    const std::string_view header = bytes.Window();
    if (Word(header, 4) != 2) {
        throw MeshFileError(0, "binary glTF version " + std::to_string(Word(header, 4)) +
                                   " cannot be read, only version 2");
    }
    const std::uint32_t length = Word(header, 8);
    const auto mismatch = [&](const std::string& has) {
        return MeshFileError(0, "the binary glTF header gives a length of " +
                                    std::to_string(length) + " bytes, the file has " + has);
    };
    if (size && *size != length) {
        throw mismatch(std::to_string(*size));
    }
    CheckJsonChunkHeader(header, length);
    if (!bytes.Fill(length)) {
        throw mismatch(std::to_string(bytes.Held()));
    }
    if (!size && bytes.Fill(std::size_t{length} + 1)) {
        throw mismatch("more");
    }
    const std::string_view container = bytes.Window().substr(0, length);
    CheckBinaryChunk(container);
    return container;
}

// A JSON file of at most this many bytes is read from a pipe or a device,
// which says nothing of its size ahead; as long a text as a line of the
// other formats may be. A file on disk may hold up to 4 GB, the most the
// glTF library reads.
constexpr std::uint64_t kLongestStreamedJson = std::uint64_t{256} << 20;

// A JSON file, whole, checked to be text as it comes, so that bytes that are
// not text end the reading at once; so does text that does not begin as a
// JSON object does, where the size is not known ahead (a file's is left to
// the glTF library, which reads it whole anyway). The stream's window holds
// it after.
std::string_view ReadJsonText(ByteStream& bytes) {
    const std::optional<std::uint64_t> size = bytes.Size();
    if (size && *size > UINT_MAX) {
        throw MeshFileError(0, "a glTF file of 4 GB or more cannot be read");
    }
    // The bytes checked, the line ends among them, and whether the first
    // one that is not a blank has been seen.
    std::size_t checked = 0;
    std::size_t lineEnds = 0;
    bool started = size.has_value();
    while (true) {
        const std::string_view text = bytes.Window();
        if (!started) {
            const std::size_t first = text.find_first_not_of(" \t\r\n");
            started = first != std::string_view::npos;
            // A byte that is not text, or not ASCII, is left to the checks
            // of text and of JSON.
            const auto byte = started ? static_cast<unsigned char>(text[first]) : 0;
            if (started && byte != '{' && byte != 0 && byte < 0x80) {
                throw MeshFileError(0, "not a glTF file that can be read: it does not begin "
                                       "with \"{\", as its JSON object does");
            }
        }
        const TextCheck check = CheckText(text.substr(checked));
        // A character of several bytes may be cut at the end of what is read
        // so far.
        if (check.fault && (bytes.Ended() || check.fault->offset + 4 <= text.size() - checked)) {
            throw MeshFileError(1 + lineEnds + check.lineEnds,
                                check.fault->what + ": this is not a text file");
        }
        lineEnds += check.lineEnds;
        checked = check.fault ? checked + check.fault->offset : text.size();
        if (bytes.Ended()) {
            return text;
        }
        if (text.size() > (size ? std::uint64_t{UINT_MAX} : kLongestStreamedJson)) {
            throw MeshFileError(0, size ? "a glTF file of 4 GB or more cannot be read"
                                        : "the glTF file's JSON goes on past " +
                                              std::to_string(kLongestStreamedJson >> 20) +
                                              " MB, the most that is read from a pipe or a "
                                              "device");
        }
        bytes.Fill(text.size() + 1);
    }
}

// Arrays and objects may nest this deep in a glTF file's JSON: the glTF
// structure itself nests 6 deep, and the glTF library's parser and the
// values it builds of "extras" nest on the stack, which 20,000 levels
// overflow (a 32-bit Windows program's first, at 10,000).
constexpr std::size_t kDeepestJsonNesting = 128;

// Refuses JSON whose arrays and objects nest deeper than
// kDeepestJsonNesting, before the glTF library parses it: the error names
// the line of the bracket that goes too deep, or in a binary file, whose
// JSON has no lines of the file, its byte in the JSON chunk.
void CheckJsonNesting(std::string_view json, bool binary) {
    std::size_t depth = 0;
    std::size_t lineEnds = 0;
    bool inString = false;
    for (std::size_t k = 0; k < json.size(); ++k) {
        const char c = json[k];
        if (inString) {
            if (c == '\\') {
                ++k;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '\n') {
            ++lineEnds;
        } else if (c == ']' || c == '}') {
            depth -= depth > 0 ? 1 : 0;
        } else if ((c == '[' || c == '{') && ++depth > kDeepestJsonNesting) {
            const std::string what = "the JSON nests arrays and objects more than " +
                                     std::to_string(kDeepestJsonNesting) + " deep";
            if (binary) {
                throw MeshFileError(0,
                                    what + ", at byte " + std::to_string(k) + " of the JSON chunk");
            }
            throw MeshFileError(1 + lineEnds, what);
        }
    }
}

} // namespace

GltfDocument ReadGltfDocument(ByteStream& stream) {
    stream.Fill(kBinaryHeaderBytes);
    const bool binary = stream.Window().substr(0, 4) == "glTF";
    // A JSON file holds no NUL byte, a binary header several.
    if (!binary &&
        stream.Window().substr(0, kBinaryHeaderBytes).find('\0') != std::string_view::npos) {
        throw MeshFileError(0, "not a glTF file that can be read: its first bytes are "
                               "binary, but do not begin with \"glTF\", as those of a "
                               "binary glTF file do");
    }
    const std::string_view bytes = binary ? ReadBinaryContainer(stream) : ReadJsonText(stream);
    const std::string_view json = binary ? bytes.substr(20, Word(bytes, 12)) : bytes;
    CheckJsonNesting(json, binary);
    return {bytes, binary, json};
}

} // namespace tessarin_host
