#include "gltf_reader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

#include "byte_order.h"
#include "file_bytes.h"
#include "gltf_library.h"
#include "text_encoding.h"
#include "text_scan.h"

namespace tessarin_host {

namespace {

constexpr std::uint32_t kJsonChunk = 0x4E4F534A;   // "JSON"
constexpr std::uint32_t kBinaryChunk = 0x004E4942; // "BIN\0"
// The magic, the version and the length.
constexpr std::size_t kBinaryHeaderBytes = 12;

const char* const kCompressions[] = {"KHR_draco_mesh_compression", "EXT_meshopt_compression",
                                     "KHR_meshopt_compression"};

// `length` bytes from `offset` lie within `size` bytes.
bool Within(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
    return offset <= size && length <= size - offset;
}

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

// A buffer's file, as the glTF library asks for it: the URI, decoded, which
// must name a file in the folder or below it, links followed.
struct BufferFiles {
    std::filesystem::path folder;
    std::string refusal;            // why the last file asked for was not given
    std::filesystem::path resolved; // the last file given, links followed
};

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
    files.refusal = WhyRefused(uri);
    if (!files.refusal.empty()) {
        return false;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(BufferPath(files, uri), error)) {
        files.refusal = "the buffer file " + Quoted(uri) + " is missing";
        return false;
    }
    // A link may lead anywhere: the file it leads to must lie in the folder
    // too. Only the URI is named, nothing of where the link leads.
    const std::filesystem::path folder =
        std::filesystem::canonical(files.folder.empty() ? "." : files.folder, error);
    files.resolved =
        error ? std::filesystem::path() : std::filesystem::canonical(BufferPath(files, uri), error);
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
    if (!BufferFileExists(uri, context)) {
        *error = files.refusal;
        return false;
    }
    std::optional<FileBytes> file;
    try {
        file.emplace(files.resolved);
    } catch (const MeshFileError&) {
        files.refusal = "the buffer file " + Quoted(uri) + " cannot be opened";
        *error = files.refusal;
        return false;
    }
    const std::uint64_t size = file->Size().value_or(0);
    if (size > out->max_size()) {
        throw std::bad_alloc();
    }
    out->resize(static_cast<std::size_t>(size));
    try {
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
    return true;
}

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

std::string Pointer(const char* collection, std::size_t index) {
    return std::string("/") + collection + "/" + std::to_string(index);
}

// A file whose primitives make more corners of triangles than this for each
// of its bytes is refused: it uses its accessors over and over, and would
// make the program hold gigabytes (2,000 meshes over one accessor of 29,001
// vertices, a 566 KB file: 3.6 GB and 32 s; refused in 0.3 s). A file whose
// every accessor is used once makes three at most.
constexpr std::size_t kCornersPerByte = 16;

class GltfConverter {
public:
    GltfConverter(const tinygltf::Model& model, std::uint64_t bytesRead)
        : m_model(model), m_bytesRead(bytesRead),
          m_cornersLeft(std::min<std::uint64_t>(bytesRead * kCornersPerByte, SIZE_MAX)) {}
    MeshFile Convert();
    const std::vector<std::string>& Warnings() const { return m_mesh.warnings; }

private:
    void ReadPrimitive(std::size_t mesh, std::size_t primitive);
    // The values of an accessor, `components` a value, as numbers.
    std::vector<double> AccessorValues(int accessor, int components, const std::string& user);
    // The bytes of a buffer view, checked to lie in its buffer.
    std::string_view ViewBytes(int view, const std::string& user);
    static void ReadElements(std::string_view bytes, std::uint64_t offset, std::uint64_t stride,
                             std::size_t count, int components, int componentType, bool normalized,
                             const std::string& place, std::vector<double>& out);

    const tinygltf::Model& m_model;
    std::uint64_t m_bytesRead;
    // The corners of triangles that the file may still make: each element
    // of an accessor takes a byte at least, and a strip makes three corners
    // of each index, but primitives that use one accessor over and over
    // make the same corners again without a byte more.
    std::size_t m_cornersLeft;
    // For each POSITION accessor read, its first vertex in the mesh and how
    // many it holds.
    std::unordered_map<int, std::pair<std::size_t, std::size_t>> m_positionsOf;
    MeshFile m_mesh;
};

std::string_view GltfConverter::ViewBytes(int view, const std::string& user) {
    if (view < 0 || static_cast<std::size_t>(view) >= m_model.bufferViews.size()) {
        throw MeshFileError(0, user + ": buffer view " + std::to_string(view) + " does not exist");
    }
    const tinygltf::BufferView& bufferView = m_model.bufferViews[static_cast<std::size_t>(view)];
    const std::string place = Pointer("bufferViews", static_cast<std::size_t>(view));
    for (const char* compression : kCompressions) {
        if (bufferView.extensions.count(compression)) {
            throw MeshFileError(0, place + ": compressed meshes are not read (" +
                                       std::string(compression) + ")");
        }
    }
    if (bufferView.buffer < 0 ||
        static_cast<std::size_t>(bufferView.buffer) >= m_model.buffers.size()) {
        throw MeshFileError(0, place + ": buffer " + std::to_string(bufferView.buffer) +
                                   " does not exist");
    }
    const std::vector<unsigned char>& data =
        m_model.buffers[static_cast<std::size_t>(bufferView.buffer)].data;
    if (!Within(bufferView.byteOffset, bufferView.byteLength, data.size())) {
        throw MeshFileError(
            0, place + " reaches past its buffer: bytes " + std::to_string(bufferView.byteOffset) +
                   " to " +
                   std::to_string(std::uint64_t{bufferView.byteOffset} + bufferView.byteLength) +
                   " of a buffer of " + std::to_string(data.size()));
    }
    return std::string_view(reinterpret_cast<const char*>(data.data()) + bufferView.byteOffset,
                            bufferView.byteLength);
}

void GltfConverter::ReadElements(std::string_view bytes, std::uint64_t offset, std::uint64_t stride,
                                 std::size_t count, int components, int componentType,
                                 bool normalized, const std::string& place,
                                 std::vector<double>& out) {
    const std::size_t componentSize = static_cast<std::size_t>(
        tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(componentType)));
    const std::uint64_t elementSize = componentSize * static_cast<std::uint64_t>(components);
    stride = stride == 0 ? elementSize : stride;
    out.assign(count * static_cast<std::size_t>(components), 0.0);
    if (count == 0) {
        return;
    }
    // The last element ends within the view.
    if (!Within(offset, elementSize, bytes.size()) ||
        (count - 1) > (bytes.size() - offset - elementSize) / stride) {
        throw MeshFileError(
            0, place + " reaches past its buffer view: " + std::to_string(count) + " elements of " +
                   std::to_string(elementSize) + " bytes from byte " + std::to_string(offset) +
                   (stride != elementSize ? ", " + std::to_string(stride) + " bytes apart,"
                                          : std::string()) +
                   " in a view of " + std::to_string(bytes.size()) + " bytes");
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t k = 0; k < count; ++k) {
        const unsigned char* element = data + offset + k * stride;
        for (int c = 0; c < components; ++c) {
            const unsigned char* at = element + static_cast<std::size_t>(c) * componentSize;
            double value = 0;
            switch (componentType) {
            case TINYGLTF_COMPONENT_TYPE_BYTE:
                value = LoadNumber<std::int8_t>(at, ByteOrder::Little);
                value = normalized ? std::max(value / 127.0, -1.0) : value;
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                value = LoadNumber<std::uint8_t>(at, ByteOrder::Little);
                value = normalized ? value / 255.0 : value;
                break;
            case TINYGLTF_COMPONENT_TYPE_SHORT:
                value = LoadNumber<std::int16_t>(at, ByteOrder::Little);
                value = normalized ? std::max(value / 32767.0, -1.0) : value;
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
                value = LoadNumber<std::uint16_t>(at, ByteOrder::Little);
                value = normalized ? value / 65535.0 : value;
                break;
            case TINYGLTF_COMPONENT_TYPE_INT:
                value = LoadNumber<std::int32_t>(at, ByteOrder::Little);
                value = normalized ? std::max(value / 2147483647.0, -1.0) : value;
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                value = LoadNumber<std::uint32_t>(at, ByteOrder::Little);
                value = normalized ? value / 4294967295.0 : value;
                break;
            case TINYGLTF_COMPONENT_TYPE_FLOAT:
                value = LoadNumber<float>(at, ByteOrder::Little);
                break;
            default:
                value = LoadNumber<double>(at, ByteOrder::Little);
                break;
            }
            out[k * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] = value;
        }
    }
}

std::vector<double> GltfConverter::AccessorValues(int index, int components,
                                                  const std::string& user) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_model.accessors.size()) {
        throw MeshFileError(0, user + ": accessor " + std::to_string(index) + " does not exist");
    }
    const tinygltf::Accessor& accessor = m_model.accessors[static_cast<std::size_t>(index)];
    const std::string place = Pointer("accessors", static_cast<std::size_t>(index));
    if (tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type)) != components) {
        throw MeshFileError(0, place + " must hold " +
                                   (components == 3 ? std::string("three numbers (VEC3)")
                                                    : std::string("single numbers (SCALAR)")) +
                                   " for " + user);
    }
    std::vector<double> values;
    if (accessor.bufferView >= 0) {
        ReadElements(ViewBytes(accessor.bufferView, place), accessor.byteOffset,
                     m_model.bufferViews[static_cast<std::size_t>(accessor.bufferView)].byteStride,
                     accessor.count, components, accessor.componentType, accessor.normalized, place,
                     values);
    } else {
        // An accessor without a view is zeros, which take no bytes of the
        // file; it may hold no more of them than the file's bytes could, as
        // three floats each.
        if (accessor.count > m_bytesRead / 12) {
            throw MeshFileError(0, place + " has no buffer view and announces " +
                                       std::to_string(accessor.count) +
                                       " elements, more than the file's " +
                                       std::to_string(m_bytesRead) + " bytes could hold");
        }
        values.assign(accessor.count * static_cast<std::size_t>(components), 0.0);
    }
    if (!accessor.sparse.isSparse) {
        return values;
    }
    const auto& sparse = accessor.sparse;
    const std::string sparsePlace = place + "/sparse";
    if (sparse.count < 0 || static_cast<std::size_t>(sparse.count) > accessor.count ||
        sparse.indices.byteOffset < 0 || sparse.values.byteOffset < 0) {
        throw MeshFileError(0, sparsePlace + ": its count or a byte offset is out of range");
    }
    const int indexType = sparse.indices.componentType;
    if (indexType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        indexType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        indexType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
        throw MeshFileError(0, sparsePlace + "/indices: the indices must be unsigned integers");
    }
    const auto count = static_cast<std::size_t>(sparse.count);
    std::vector<double> indices;
    ReadElements(ViewBytes(sparse.indices.bufferView, sparsePlace + "/indices"),
                 static_cast<std::uint64_t>(sparse.indices.byteOffset), 0, count, 1, indexType,
                 false, sparsePlace + "/indices", indices);
    std::vector<double> replaced;
    ReadElements(ViewBytes(sparse.values.bufferView, sparsePlace + "/values"),
                 static_cast<std::uint64_t>(sparse.values.byteOffset), 0, count, components,
                 accessor.componentType, accessor.normalized, sparsePlace + "/values", replaced);
    for (std::size_t k = 0; k < count; ++k) {
        if (indices[k] >= static_cast<double>(accessor.count)) {
            throw MeshFileError(0, sparsePlace + "/indices: index " +
                                       std::to_string(static_cast<std::uint64_t>(indices[k])) +
                                       " is out of range: the accessor has " +
                                       std::to_string(accessor.count) + " elements");
        }
        const auto target = static_cast<std::size_t>(indices[k]);
        for (int c = 0; c < components; ++c) {
            values[target * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] =
                replaced[k * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)];
        }
    }
    return values;
}

void GltfConverter::ReadPrimitive(std::size_t meshIndex, std::size_t primitiveIndex) {
    const tinygltf::Primitive& primitive = m_model.meshes[meshIndex].primitives[primitiveIndex];
    const std::string place = Pointer("meshes", meshIndex) + Pointer("primitives", primitiveIndex);
    for (const char* compression : kCompressions) {
        if (primitive.extensions.count(compression)) {
            throw MeshFileError(0, place + ": compressed meshes are not read (" +
                                       std::string(compression) + ")");
        }
    }
    switch (primitive.mode) {
    case TINYGLTF_MODE_POINTS:
    case TINYGLTF_MODE_LINE:
    case TINYGLTF_MODE_LINE_LOOP:
    case TINYGLTF_MODE_LINE_STRIP:
        m_mesh.warnings.push_back(place + ": a primitive of " +
                                  (primitive.mode == TINYGLTF_MODE_POINTS ? "points" : "lines") +
                                  " skipped: only triangles are examined");
        return;
    case TINYGLTF_MODE_TRIANGLES:
    case TINYGLTF_MODE_TRIANGLE_STRIP:
    case TINYGLTF_MODE_TRIANGLE_FAN:
        break;
    default:
        throw MeshFileError(0, place + ": mode " + std::to_string(primitive.mode) +
                                   " is not a primitive mode (0 to 6)");
    }
    auto position = primitive.attributes.find("POSITION");
    if (position == primitive.attributes.end()) {
        throw MeshFileError(0, place + ": a primitive of triangles has no POSITION attribute");
    }
    // The primitives over one POSITION accessor share its vertices, read
    // once.
    auto [shared, unread] = m_positionsOf.try_emplace(position->second);
    if (unread) {
        const std::vector<double> coordinates =
            AccessorValues(position->second, 3, place + "/attributes/POSITION");
        const std::size_t count = coordinates.size() / 3;
        shared->second = {m_mesh.positions.size(), count};
        if (count > static_cast<std::size_t>(INT_MAX) - m_mesh.positions.size()) {
            throw MeshFileError(0, place + ": more than " + std::to_string(INT_MAX) + " vertices");
        }
        for (std::size_t k = 0; k < count; ++k) {
            m_mesh.positions.push_back(
                {coordinates[3 * k], coordinates[3 * k + 1], coordinates[3 * k + 2]});
        }
    }
    const std::size_t first = shared->second.first;
    const std::size_t vertexCount = shared->second.second;

    std::vector<double> indices;
    if (primitive.indices >= 0) {
        indices = AccessorValues(primitive.indices, 1, place + "/indices");
        const int type =
            m_model.accessors[static_cast<std::size_t>(primitive.indices)].componentType;
        if (type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
            type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
            type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
            throw MeshFileError(0,
                                Pointer("accessors", static_cast<std::size_t>(primitive.indices)) +
                                    ": indices must be unsigned integers");
        }
        for (double index : indices) {
            if (index >= static_cast<double>(vertexCount)) {
                throw MeshFileError(0, place + ": index " +
                                           std::to_string(static_cast<std::uint64_t>(index)) +
                                           " is out of range: the primitive has " +
                                           std::to_string(vertexCount) + " vertices");
            }
        }
    } else {
        indices.resize(vertexCount);
        for (std::size_t k = 0; k < vertexCount; ++k) {
            indices[k] = static_cast<double>(k);
        }
    }

    const std::size_t n = indices.size();
    std::size_t triangles = 0;
    if (primitive.mode == TINYGLTF_MODE_TRIANGLES) {
        if (n % 3 != 0) {
            throw MeshFileError(0, place + ": " + std::to_string(n) +
                                       " vertices make no whole triangles");
        }
        triangles = n / 3;
    } else if (n > 0) {
        if (n < 3) {
            throw MeshFileError(0, place + ": " + std::to_string(n) +
                                       " vertices make no triangle of a strip or fan");
        }
        triangles = n - 2;
    }
    if (3 * triangles > m_cornersLeft) {
        throw MeshFileError(
            0, place + ": the file's primitives make more than " + std::to_string(kCornersPerByte) +
                   " corners of triangles for each of its " + std::to_string(m_bytesRead) +
                   " bytes, more than a file can sensibly mean: its accessors "
                   "are used over and over");
    }
    m_cornersLeft -= 3 * triangles;
    const std::size_t placeIndex = m_mesh.primitives.size();
    m_mesh.primitives.push_back(place);
    auto corner = [&](std::size_t k) {
        m_mesh.polygonVertices.push_back(
            static_cast<int>(first + static_cast<std::size_t>(indices[k])));
    };
    for (std::size_t t = 0; t < triangles; ++t) {
        if (primitive.mode == TINYGLTF_MODE_TRIANGLES) {
            corner(3 * t);
            corner(3 * t + 1);
            corner(3 * t + 2);
        } else if (primitive.mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
            // Every other triangle of a strip turns the other way; swapping
            // its last two corners keeps the strip's winding.
            corner(t);
            corner(t + 1 + t % 2);
            corner(t + 2 - t % 2);
        } else {
            corner(t + 1);
            corner(t + 2);
            corner(0);
        }
        m_mesh.polygonSizes.push_back(3);
        m_mesh.polygonPrimitives.push_back(static_cast<std::uint32_t>(placeIndex));
        AddPolygonLine(m_mesh, m_mesh.polygonSizes.size());
    }
}

MeshFile GltfConverter::Convert() {
    for (const std::string& required : m_model.extensionsRequired) {
        for (const char* compression : kCompressions) {
            if (required == compression) {
                throw MeshFileError(0, "compressed meshes are not read (" + required + ")");
            }
        }
    }
    m_mesh.namesObjects = true;
    m_mesh.numbersFaces = true;
    for (std::size_t m = 0; m < m_model.meshes.size(); ++m) {
        const std::size_t firstPolygon = m_mesh.polygonSizes.size();
        for (std::size_t p = 0; p < m_model.meshes[m].primitives.size(); ++p) {
            ReadPrimitive(m, p);
        }
        const std::size_t polygons = m_mesh.polygonSizes.size() - firstPolygon;
        if (polygons > 0) {
            const std::string& name = m_model.meshes[m].name;
            m_mesh.objects.push_back({name.empty() ? "mesh" + std::to_string(m) : KeptName(name),
                                      firstPolygon, polygons});
        }
    }
    if (m_mesh.polygonSizes.empty()) {
        throw MeshFileError(0, "the file has no triangle, so there is nothing to examine");
    }
    return std::move(m_mesh);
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
        CheckJsonNesting(binary ? bytes.substr(20, Word(bytes, 12)) : bytes, binary);
        BufferFiles files{folder, {}, {}};
        tinygltf::TinyGLTF loader;
        loader.SetFsCallbacks({&BufferFileExists, &SameFilePath, &ReadBufferFile, nullptr, &files});
        loader.SetImageLoader(&SkipImage, nullptr);
        tinygltf::Model model;
        std::string error;
        bool loaded = false;
        try {
            // No base folder: the library then asks for each buffer by its
            // decoded URI, which the file access above checks and finds.
            const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
            const auto length = static_cast<unsigned int>(bytes.size());
            loaded = binary
                         ? loader.LoadBinaryFromMemory(&model, &error, &warning, data, length, "")
                         : loader.LoadASCIIFromString(&model, &error, &warning, bytes.data(),
                                                      length, "");
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& thrown) {
            error = thrown.what();
        }
        if (!files.refusal.empty()) {
            throw MeshFileError(0, files.refusal);
        }
        if (!loaded) {
            throw MeshFileError(0, "not a glTF file that can be read: " +
                                       (error.empty() ? std::string("the glTF library refused it")
                                                      : OneLine(error)));
        }
        if (model.asset.version.substr(0, 2) != "2.") {
            throw MeshFileError(0, "/asset/version: glTF version " + Quoted(model.asset.version) +
                                       " cannot be read, only 2.0");
        }
        std::uint64_t bytesRead = bytes.size();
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
