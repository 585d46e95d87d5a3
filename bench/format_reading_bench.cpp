// Reading speed of each mesh format, in bytes of file a second, beside a
// plain streaming pass over the same bytes in the same run: the same mesh (a
// wavy grid of 300 x 300 quads, cut into 180k triangles) written as OBJ, PLY
// text and binary, STL text and binary, glTF with its buffer in a data URI,
// and GLB. STL and glTF are read as the program reads them, their vertices
// joined; the joining alone has a benchmark of its own. Each is read from
// memory and from a file, as the program reads it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "mesh_file.h"
#include "peak_memory.h"
#include "vertex_joining.h"

namespace {

using tessarin_host::MeshFormat;

// Quads along each side: 301 x 301 = 90,601 vertices and 300 * 300 * 2 = 180,000 triangles.
constexpr int kGrid = 300;

// The mesh that every format is written from; the triangles hold positions in the vertex list,
// counted from 0.
struct Grid {
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<std::uint32_t, 3>> triangles;
};

const Grid& WavyGrid() {
    // Built on the first call and kept, so that all formats hold the same vertices in the same
    // order.
    static const Grid grid = [] {
        Grid made;
        for (int y = 0; y <= kGrid; ++y) {
            for (int x = 0; x <= kGrid; ++x) {
                made.positions.push_back(
                    {x * 0.01f, y * 0.01f,
                     static_cast<float>(0.1 * std::sin(x * 0.05) * std::cos(y * 0.07))});
            }
        }
        // Vertices lie row by row, kGrid + 1 to a row: (2, 1) is 1 * 301 + 2 = 303.
        auto at = [](int x, int y) { return static_cast<std::uint32_t>(y * (kGrid + 1) + x); };
        for (int y = 0; y < kGrid; ++y) {
            for (int x = 0; x < kGrid; ++x) {
                // Both halves of a quad share its diagonal and turn the same way: the first quad
                // gives 0, 1, 302 and 0, 302, 301.
                made.triangles.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1)});
                made.triangles.push_back({at(x, y), at(x + 1, y + 1), at(x, y + 1)});
            }
        }
        return made;
    }();
    return grid;
}

// Nine significant digits are enough for any finite float to read back as the same value, so the
// text formats carry the same coordinates as the binary ones.
std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// Copies the value as it lies in memory, so the byte order is the machine's, and the binary
// formats here need it to be little-endian. The type of the argument alone sets how many bytes are
// written; that is why callers cast or name the type.
template <typename T> void Append(std::string& bytes, T value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Packs three bytes at a time into 24 bits and writes them as four digits of six bits. Missing
// bytes at the end count as zero bits and their digits become '=': a single byte 1 gives the group
// 0x010000, digits 0 and 16, so "AQ==".
std::string Base64(const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve(bytes.size() / 3 * 4 + 4);
    for (std::size_t k = 0; k < bytes.size(); k += 3) {
        // By way of unsigned char, since a plain char may be signed: a byte of 0x80 or more would
        // otherwise be extended with ones over the other bytes of the group.
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k]))
                              << 16;
        if (k + 1 < bytes.size()) {
            group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k + 1])) << 8;
        }
        if (k + 2 < bytes.size()) {
            group |= static_cast<unsigned char>(bytes[k + 2]);
        }
        text += digits[(group >> 18) & 63];
        text += digits[(group >> 12) & 63];
        text += k + 1 < bytes.size() ? digits[(group >> 6) & 63] : '=';
        text += k + 2 < bytes.size() ? digits[group & 63] : '=';
    }
    return text;
}

// The grid's buffer for glTF: positions, then indices; and its JSON.
std::string GltfJson(std::size_t* bufferSize, std::string* buffer, const std::string& uri) {
    const Grid& grid = WavyGrid();
    std::string data;
    for (const auto& p : grid.positions) {
        for (float c : p) {
            Append(data, c);
        }
    }
    // The positions take 90,601 * 12 = 1,087,212 bytes, a multiple of four, so the 4-byte indices
    // after them start aligned.
    const std::size_t indexOffset = data.size();
    for (const auto& t : grid.triangles) {
        for (std::uint32_t v : t) {
            Append(data, v);
        }
    }
    *bufferSize = data.size();
    *buffer = data;
    // With an empty `uri` the key is left out altogether, which in a GLB refers the buffer to the
    // binary chunk of the same file.
    std::string buffers = "{\"byteLength\":" + std::to_string(data.size()) +
                          (uri.empty() ? "" : ",\"uri\":\"" + uri + "\"") + "}";
    // The first view ends where the second begins, at indexOffset, and each accessor reads one
    // whole view: 90,601 positions and 540,000 indices. A change to the order or the types in
    // which the data is appended has to be made here as well.
    return "{\"asset\":{\"version\":\"2.0\"},\"buffers\":[" + buffers +
           "],\"bufferViews\":[{\"buffer\":0,\"byteLength\":" + std::to_string(indexOffset) +
           "},{\"buffer\":0,\"byteOffset\":" + std::to_string(indexOffset) +
           ",\"byteLength\":" + std::to_string(data.size() - indexOffset) +
           "}],\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":" +
           std::to_string(grid.positions.size()) +
           ",\"type\":\"VEC3\"},{\"bufferView\":1,\"componentType\":5125,\"count\":" +
           std::to_string(grid.triangles.size() * 3) +
           ",\"type\":\"SCALAR\"}],\"meshes\":[{\"name\":\"grid\",\"primitives\":[{"
           "\"attributes\":{\"POSITION\":0},\"indices\":1}]}]}";
}

// Text and binary forms stand apart here, though FormatOf gives both the same MeshFormat. The
// values are also the keys of the caches in GridFile and GridPath.
enum class Written { Obj, PlyText, PlyBinary, StlText, StlBinary, Gltf, Glb };

// Makes the whole file as one string. Each case returns by itself; the return after the switch
// serves only a value outside the enum.
std::string WriteGrid(Written written) {
    const Grid& grid = WavyGrid();
    std::string bytes;
    const std::string vertexCount = std::to_string(grid.positions.size());
    const std::string faceCount = std::to_string(grid.triangles.size());
    switch (written) {
    case Written::Obj:
        for (const auto& p : grid.positions) {
            bytes += "v " + Number(p[0]) + " " + Number(p[1]) + " " + Number(p[2]) + "\n";
        }
        // OBJ counts vertices from 1, the grid from 0.
        for (const auto& t : grid.triangles) {
            bytes += "f " + std::to_string(t[0] + 1) + " " + std::to_string(t[1] + 1) + " " +
                     std::to_string(t[2] + 1) + "\n";
        }
        return bytes;
    case Written::PlyText:
    case Written::PlyBinary: {
        const bool text = written == Written::PlyText;
        // One header for both forms, differing only in the format word. The property lines fix the
        // layout of what follows: three floats a vertex, then for each face a one-byte count and
        // its 32-bit indices.
        bytes = std::string("ply\nformat ") + (text ? "ascii" : "binary_little_endian") +
                " 1.0\nelement vertex " + vertexCount +
                "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                faceCount + "\nproperty list uchar int vertex_indices\nend_header\n";
        for (const auto& p : grid.positions) {
            if (text) {
                bytes += Number(p[0]) + " " + Number(p[1]) + " " + Number(p[2]) + "\n";
            } else {
                Append(bytes, p[0]);
                Append(bytes, p[1]);
                Append(bytes, p[2]);
            }
        }
        for (const auto& t : grid.triangles) {
            if (text) {
                bytes += "3 " + std::to_string(t[0]) + " " + std::to_string(t[1]) + " " +
                         std::to_string(t[2]) + "\n";
            } else {
                // The count must be one byte and the indices signed 32-bit, as the header's "list
                // uchar int" declares.
                Append(bytes, std::uint8_t{3});
                for (std::uint32_t v : t) {
                    Append(bytes, static_cast<std::int32_t>(v));
                }
            }
        }
        return bytes;
    }
    case Written::StlText:
        bytes = "solid grid\n";
        for (const auto& t : grid.triangles) {
            bytes += "  facet normal 0 0 1\n    outer loop\n";
            // STL has no shared vertices: each triangle spells out its three corners, 540,000 in
            // all for 90,601 places. This is what the joining has to undo.
            for (std::uint32_t v : t) {
                const auto& p = grid.positions[v];
                bytes +=
                    "      vertex " + Number(p[0]) + " " + Number(p[1]) + " " + Number(p[2]) + "\n";
            }
            bytes += "    endloop\n  endfacet\n";
        }
        return bytes + "endsolid grid\n";
    case Written::StlBinary:
        // A header of 80 bytes, then the triangle count. Each triangle takes 12 bytes of normal,
        // 36 of corners and 2 at its end, so the file has 84 + 180,000 * 50 = 9,000,084 bytes.
        bytes = std::string(80, ' ');
        Append(bytes, static_cast<std::uint32_t>(grid.triangles.size()));
        for (const auto& t : grid.triangles) {
            for (float c : {0.0f, 0.0f, 1.0f}) {
                Append(bytes, c);
            }
            for (std::uint32_t v : t) {
                for (float c : grid.positions[v]) {
                    Append(bytes, c);
                }
            }
            // The two-byte field that closes each triangle; without it every later triangle would
            // be read out of place.
            Append(bytes, std::uint16_t{0});
        }
        return bytes;
    case Written::Gltf: {
        std::size_t size;
        std::string buffer;
        // The first call is only for the buffer, whose Base64 text the second call needs for its
        // URI. That text is a finished string before the second call fills `buffer` again.
        GltfJson(&size, &buffer, "");
        return GltfJson(&size, &buffer, "data:application/octet-stream;base64," + Base64(buffer));
    }
    case Written::Glb: {
        std::size_t size;
        std::string buffer;
        std::string json = GltfJson(&size, &buffer, "");
        // GLB chunks have lengths in multiples of four: the JSON is filled up with spaces, which
        // JSON ignores, and the buffer with zeros. A JSON of 401 bytes would grow to 404. This has
        // to come before the lengths below are taken.
        json.resize((json.size() + 3) / 4 * 4, ' ');
        buffer.resize((buffer.size() + 3) / 4 * 4, '\0');
        bytes = "glTF";
        Append(bytes, std::uint32_t{2});
        // The length of the whole file: a 12-byte header, two chunk headers of 8 bytes each, which
        // makes 28, and both chunks with their padding.
        Append(bytes, static_cast<std::uint32_t>(28 + json.size() + buffer.size()));
        // Each chunk is its length, its type and then its bytes, the JSON ahead of the buffer.
        Append(bytes, static_cast<std::uint32_t>(json.size()));
        Append(bytes, std::uint32_t{0x4E4F534A});
        bytes += json;
        Append(bytes, static_cast<std::uint32_t>(buffer.size()));
        Append(bytes, std::uint32_t{0x004E4942});
        return bytes + buffer;
    }
    }
    return bytes;
}

// Writes each form on its first use and keeps it. The reference stays good while other forms are
// added, since a std::map does not move its elements.
const std::string& GridFile(Written written) {
    static std::map<Written, std::string> files;
    auto found = files.find(written);
    if (found == files.end()) {
        found = files.emplace(written, WriteGrid(written)).first;
    }
    return found->second;
}

// The file's name, whose extension tells its format.
const char* NameOf(Written written) {
    // Each form has a name of its own, so text and binary files of one format do not overwrite
    // each other in the temporary folder.
    switch (written) {
    case Written::Obj:
        return "tessarin_bench_grid.obj";
    case Written::PlyText:
        return "tessarin_bench_grid_text.ply";
    case Written::PlyBinary:
        return "tessarin_bench_grid_binary.ply";
    case Written::StlText:
        return "tessarin_bench_grid_text.stl";
    case Written::StlBinary:
        return "tessarin_bench_grid_binary.stl";
    case Written::Gltf:
        return "tessarin_bench_grid.gltf";
    case Written::Glb:
        return "tessarin_bench_grid.glb";
    }
    return "";
}

// The bytes of GridFile, written once to a file in the temporary folder.
const std::filesystem::path& GridPath(Written written) {
    static std::map<Written, std::filesystem::path> paths;
    auto found = paths.find(written);
    if (found == paths.end()) {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / NameOf(written);
        const std::string& bytes = GridFile(written);
        // The stream is a temporary that ends with this statement, so the file is flushed and
        // closed before anyone gets its path.
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        found = paths.emplace(written, path).first;
    }
    return found->second;
}

// Text and binary forms fall together, as do glTF and GLB, so a reader given only the format has
// to tell them apart by the bytes.
MeshFormat FormatOf(Written written) {
    switch (written) {
    case Written::Obj:
        return MeshFormat::Obj;
    case Written::PlyText:
    case Written::PlyBinary:
        return MeshFormat::Ply;
    case Written::StlText:
    case Written::StlBinary:
        return MeshFormat::Stl;
    default:
        return MeshFormat::Gltf;
    }
}

// Reading a file's bytes as the program reads them, vertices joined where
// the format's are.
void BM_ReadFormat(benchmark::State& state, Written written) {
    // Fetched ahead of the loop, so that writing the grid on first use is not timed.
    const std::string& bytes = GridFile(written);
    const MeshFormat format = FormatOf(written);
    for (auto _ : state) {
        tessarin_host::MeshFile mesh =
            tessarin_host::ReadMeshBytes(bytes, format, std::filesystem::current_path());
        // Inside the timed loop, so these formats' speeds include the joining; BM_JoinVertices
        // shows its share for binary STL.
        if (format == MeshFormat::Stl || format == MeshFormat::Gltf) {
            tessarin_host::JoinIdenticalVertices(mesh);
        }
        // Keeps the compiler from dropping work whose result nobody uses.
        benchmark::DoNotOptimize(mesh.polygonVertices.data());
    }
    // The total over all iterations, from which the library works out bytes a second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}

// Reading the file as the program reads it, vertices joined where the
// format's are; the time with the heap count off.
void BM_ReadFormatFile(benchmark::State& state, Written written) {
    // The file is written here, if it was not yet, before the timing starts.
    const std::filesystem::path& path = GridPath(written);
    UncountedHeap uncounted;
    for (auto _ : state) {
        tessarin_host::MeshFile mesh = tessarin_host::ReadMeshFile(path);
        benchmark::DoNotOptimize(mesh.polygonVertices.data());
    }
    // GridPath wrote exactly these bytes, so their count is the file's size.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(GridFile(written).size()));
}

// A pass over the same bytes that looks at each once: what reading them
// from memory costs at least.
void BM_FormatStreamingPass(benchmark::State& state, Written written) {
    const std::string& bytes = GridFile(written);
    for (auto _ : state) {
        // Counting line ends compares every byte, in binary forms too; the count itself does not
        // matter.
        benchmark::DoNotOptimize(std::count(bytes.begin(), bytes.end(), '\n'));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}

// Joining the 540k corners of the binary STL file: the share of its reading
// that the joining takes.
void BM_JoinVertices(benchmark::State& state) {
    // Read once, outside the loop, and left unjoined as the source of every iteration's copy.
    const tessarin_host::MeshFile read = tessarin_host::ReadMeshBytes(
        GridFile(Written::StlBinary), MeshFormat::Stl, std::filesystem::current_path());
    for (auto _ : state) {
        // The joining changes the mesh it is given, so each iteration needs a fresh copy; the
        // clock stands still while it is made.
        state.PauseTiming();
        tessarin_host::MeshFile mesh = read;
        state.ResumeTiming();
        tessarin_host::JoinIdenticalVertices(mesh);
        benchmark::DoNotOptimize(mesh.polygonVertices.data());
    }
    state.counters["corners"] = static_cast<double>(read.polygonVertices.size());
}

// The first part becomes the end of the benchmark's name, so it must differ from row to row. A new
// form needs a row here and a case in WriteGrid, NameOf and FormatOf.
const std::pair<const char*, Written> kWrittenFormats[] = {
    {"obj", Written::Obj},
    {"ply_text", Written::PlyText},
    {"ply_binary", Written::PlyBinary},
    {"stl_text", Written::StlText},
    {"stl_binary", Written::StlBinary},
    {"gltf", Written::Gltf},
    {"glb", Written::Glb},
};

// Each format's reading, from memory and from its file, then its streaming
// pass, side by side.
const bool g_registered = [] {
    // Runs while the program's globals are initialized; the value returned serves only to give the
    // variable an initializer. `written` is handed on to the benchmark function as its second
    // argument.
    for (const auto& [name, written] : kWrittenFormats) {
        benchmark::RegisterBenchmark((std::string("BM_ReadFormat/") + name).c_str(), BM_ReadFormat,
                                     written)
            ->Unit(benchmark::kMillisecond);
        // Measured by the wall clock, since time spent waiting for the file would not show in
        // processor time.
        benchmark::RegisterBenchmark((std::string("BM_ReadFormatFile/") + name).c_str(),
                                     BM_ReadFormatFile, written)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("BM_FormatStreamingPass/") + name).c_str(),
                                     BM_FormatStreamingPass, written)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace

// Registered after the loop above, as globals of one source file are initialized in the order they
// stand.
BENCHMARK(BM_JoinVertices)->Unit(benchmark::kMillisecond);
