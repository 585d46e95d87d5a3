// Reading glTF 2.0 files, JSON and binary: each mesh an object, triangles of
// every triangle mode, positions of every component type, and a clear
// message, naming its place, for what cannot or must not be read.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "gltf_reader.h"
#include "mesh_file.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tessarin_host::MeshFile;
using tessarin_host::MeshFileError;
using tessarin_host::PolygonPlace;
using tessarin_host::ReadGltf;

// The numbers by which glTF names the type of an accessor's components. The signed and unsigned
// types of one size differ in the number alone, so a test can read the same bytes as either.
constexpr int kByte = 5120;
constexpr int kUnsignedByte = 5121;
constexpr int kShort = 5122;
constexpr int kUnsignedShort = 5123;
constexpr int kUnsignedInt = 5125;
constexpr int kFloat = 5126;

// Encodes three bytes at a time into four digits of 6 bits. A last group of one or two bytes is
// padded with "=": the single byte "M" becomes "TQ==".
std::string Base64(const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t k = 0; k < bytes.size(); k += 3) {
        // The casts to unsigned char keep bytes above 127 from being extended with their sign,
        // which would set the bits of the other bytes in the group.
        std::uint32_t group = static_cast<unsigned char>(bytes[k]) << 16;
        group |= k + 1 < bytes.size() ? static_cast<unsigned char>(bytes[k + 1]) << 8 : 0;
        group |= k + 2 < bytes.size() ? static_cast<unsigned char>(bytes[k + 2]) : 0;
        text += digits[(group >> 18) & 63];
        text += digits[(group >> 12) & 63];
        text += k + 1 < bytes.size() ? digits[(group >> 6) & 63] : '=';
        text += k + 2 < bytes.size() ? digits[group & 63] : '=';
    }
    return text;
}

// Copies the values as they lie in memory. glTF stores numbers in little-endian order, so the
// tests rely on a machine of that order.
template <typename T> std::string BytesOf(const std::vector<T>& values) {
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// A glTF asset of one buffer, made view by view and accessor by accessor.
class GltfAsset {
public:
    // Starts with empty lists, to which the methods below append; an entry's place in its list is
    // the index by which the rest of the asset refers to it. The buffer gets its entry only when
    // the asset is written out, since its form differs between the three ways of writing.
    GltfAsset() {
        doc = {{"asset", {{"version", "2.0"}}},
               {"bufferViews", json::array()},
               {"accessors", json::array()},
               {"meshes", json::array()}};
    }

    // A view of `bytes`, placed in the buffer at the next multiple of 4.
    int View(const std::string& bytes, int stride = 0) {
        // Pads before the view is added, not after it, so the buffer ends with its last view's
        // bytes. A square's 48 bytes and three indices of 6 make 54, and a further view would
        // begin at 56.
        buffer.resize((buffer.size() + 3) / 4 * 4, '\0');
        // The offset is the buffer's size at this moment, so the view must be made after the
        // padding and before the bytes are appended.
        json view = {{"buffer", 0}, {"byteOffset", buffer.size()}, {"byteLength", bytes.size()}};
        // A stride of 0 leaves the property out, which in glTF means that the elements follow one
        // another without gaps.
        if (stride) {
            view["byteStride"] = stride;
        }
        buffer += bytes;
        doc["bufferViews"].push_back(view);
        return static_cast<int>(doc["bufferViews"].size()) - 1;
    }
    // Stores the accessor unchecked and returns its index. Tests can therefore pass in a type,
    // count or offset of their choice, including ones that the reader must refuse.
    int Accessor(json accessor) {
        doc["accessors"].push_back(accessor);
        return static_cast<int>(doc["accessors"].size()) - 1;
    }
    // Takes three floats a vertex and makes a view and an accessor for them. Twelve floats give a
    // count of 4.
    int Positions(const std::vector<float>& xyz) {
        return Accessor({{"bufferView", View(BytesOf(xyz))},
                         {"componentType", kFloat},
                         {"count", xyz.size() / 3},
                         {"type", "VEC3"}});
    }
    // Makes a new view and a new accessor at each call, so a test can give a primitive other
    // indices and leave those it had in place.
    int Indices(const std::vector<std::uint16_t>& indices) {
        return Accessor({{"bufferView", View(BytesOf(indices))},
                         {"componentType", kUnsignedShort},
                         {"count", indices.size()},
                         {"type", "SCALAR"}});
    }
    void Mesh(json primitives, const char* name = nullptr) {
        json mesh = {{"primitives", primitives}};
        // Without a name the mesh has no "name" at all, and the reader makes one up from its
        // index, such as "mesh1" for the second.
        if (name) {
            mesh["name"] = name;
        }
        doc["meshes"].push_back(mesh);
    }

    // The asset as a .gltf text, its buffer in a data URI.
    std::string Text() const {
        // Works on a copy, so that one asset can be written as text and as binary in turn, without
        // the "buffers" of one form ending up in the other.
        json text = doc;
        text["buffers"] = {{{"byteLength", buffer.size()},
                            {"uri", "data:application/octet-stream;base64," + Base64(buffer)}}};
        return text.dump();
    }
    // The asset as a .gltf text whose buffer is in a file of that URI.
    std::string TextWithBufferAt(const std::string& uri) const {
        // Only names the file: the caller writes `buffer` to it, or leaves it out to see the
        // reader fail.
        json text = doc;
        text["buffers"] = {{{"byteLength", buffer.size()}, {"uri", uri}}};
        return text.dump();
    }
    // The asset as a .glb file, its buffer in the binary chunk.
    std::string Binary() const {
        json text = doc;
        // No URI: this is how a binary file says that the buffer is its binary chunk. The length
        // is the one without padding, so it can be up to 3 bytes less than the chunk's.
        text["buffers"] = {{{"byteLength", buffer.size()}}};
        std::string jsonChunk = text.dump();
        // Chunks must end on a multiple of 4. The JSON is filled up with spaces, which a parser
        // skips, and the binary chunk with zeros.
        jsonChunk.resize((jsonChunk.size() + 3) / 4 * 4, ' ');
        std::string binaryChunk = buffer;
        binaryChunk.resize((binaryChunk.size() + 3) / 4 * 4, '\0');
        std::string file = "glTF";
        auto word = [&](std::uint32_t value) { file.append(reinterpret_cast<char*>(&value), 4); };
        word(2);
        // The length of the whole file: 12 bytes of file header, 8 bytes of header for each of the
        // two chunks, together 28, and the padded chunks themselves.
        word(static_cast<std::uint32_t>(28 + jsonChunk.size() + binaryChunk.size()));
        word(static_cast<std::uint32_t>(jsonChunk.size()));
        // The chunk's type, whose bytes in little-endian order spell "JSON"; the one below spells
        // "BIN" and a zero byte.
        word(0x4E4F534A);
        file += jsonChunk;
        word(static_cast<std::uint32_t>(binaryChunk.size()));
        word(0x004E4942);
        return file + binaryChunk;
    }

    // Public, so that a test can alter the JSON after it is built, to add nodes or to spoil a
    // single value.
    json doc;
    std::string buffer;
};

//   3---2
//   |   |   the square's corners, counterclockwise
//   0---1
const std::vector<float> kSquare = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};

// The folder is shared by the tests and never emptied, so files and links of an earlier test or
// run may still be in it. Creating folders that exist already is no error.
fs::path Folder() {
    fs::path folder = fs::path(testing::TempDir()) / "gltf";
    fs::create_directories(folder / "buffers");
    return folder;
}

// Gives the message of the MeshFileError, or "no failure" if the file was read, so a missing
// refusal shows up as an unequal text. Other exceptions pass through.
std::string FailureOf(const std::string& bytes, const fs::path& folder = Folder()) {
    try {
        ReadGltf(bytes, folder);
    } catch (const MeshFileError& error) {
        return error.what();
    }
    return "no failure";
}

TEST(GltfReaderTest, EachMeshIsAnObjectOfItsTrianglesPrimitivesOneAfterTheOther) {
    GltfAsset asset;
    const int square = asset.Positions(kSquare);
    // The second primitive has no indices, so its three vertices make one triangle in the order in
    // which they are stored.
    asset.Mesh(
        {{{"attributes", {{"POSITION", square}}}, {"indices", asset.Indices({0, 1, 2, 0, 2, 3})}},
         {{"attributes", {{"POSITION", asset.Positions({5, 5, 5, 6, 5, 5, 6, 6, 5})}}}}},
        "panel");
    asset.Mesh({{{"attributes", {{"POSITION", square}}}, {"indices", asset.Indices({3, 2, 1})}}});
    // Two nodes use the first mesh, moved apart: it is read once, as stored.
    asset.doc["nodes"] = {{{"mesh", 0}, {"translation", {10, 0, 0}}}, {{"mesh", 0}}, {{"mesh", 1}}};
    asset.doc["scenes"] = {{{"nodes", {0, 1, 2}}}};

    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "GLB" : "glTF");
        MeshFile mesh = ReadGltf(binary ? asset.Binary() : asset.Text(), Folder());
        EXPECT_EQ(mesh.polygonSizes, (std::vector<int>{3, 3, 3, 3}));
        // The square's accessor, which both meshes use, is read once: its
        // vertices are shared.
        EXPECT_EQ(mesh.polygonVertices, (std::vector<int>{0, 1, 2, 0, 2, 3, 4, 5, 6, 3, 2, 1}));
        ASSERT_EQ(mesh.positions.size(), 7u);
        EXPECT_EQ(mesh.positions[2], (std::array<double, 3>{1, 1, 0}));
        EXPECT_EQ(mesh.positions[6], (std::array<double, 3>{6, 6, 5}));
        EXPECT_TRUE(mesh.namesObjects);
        ASSERT_EQ(mesh.objects.size(), 2u);
        EXPECT_EQ(mesh.objects[0].name, "panel");
        // Two triangles of the square and one of the second primitive, so the next object starts
        // at polygon 3.
        EXPECT_EQ(mesh.objects[0].polygonCount, 3u);
        EXPECT_EQ(mesh.objects[1].name, "mesh1");
        EXPECT_EQ(mesh.objects[1].firstPolygon, 3u);
        // Triangles are numbered from 1 where a text format would give a line, so the polygon at
        // index 3 gets 4.
        EXPECT_EQ(tessarin_host::PolygonLine(mesh, 3), 4u);
        EXPECT_EQ(PolygonPlace(mesh, 1), "/meshes/0/primitives/0");
        EXPECT_EQ(PolygonPlace(mesh, 2), "/meshes/0/primitives/1");
        EXPECT_EQ(PolygonPlace(mesh, 3), "/meshes/1/primitives/0");
        EXPECT_TRUE(mesh.warnings.empty());
    }
}

TEST(GltfReaderTest, StripsAndFansBecomeTrianglesWithTheirStandardWinding) {
    struct ModeCase {
        const char* name;
        int mode;
        std::vector<std::uint16_t> indices;
        std::vector<int> corners;
    };
    // In a strip each vertex from the third on ends a triangle, so five indices make three. The
    // middle one, over 1, 2, 3, is given as 1, 3, 2; without that turn it would face the other
    // way. A fan of four indices makes two triangles, and the vertex they share comes last in
    // both.
    const ModeCase cases[] = {
        {"a strip: every other triangle turned", 5, {0, 1, 2, 3, 0}, {0, 1, 2, 1, 3, 2, 2, 3, 0}},
        {"a fan around its first vertex", 6, {0, 1, 2, 3}, {1, 2, 0, 2, 3, 0}},
        {"a list", 4, {0, 1, 2, 2, 3, 0}, {0, 1, 2, 2, 3, 0}},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        GltfAsset asset;
        asset.Mesh({{{"attributes", {{"POSITION", asset.Positions(kSquare)}}},
                     {"indices", asset.Indices(c.indices)},
                     {"mode", c.mode}}});
        MeshFile mesh = ReadGltf(asset.Text(), Folder());
        EXPECT_EQ(mesh.polygonVertices, c.corners);
        EXPECT_EQ(mesh.polygonSizes, std::vector<int>(c.corners.size() / 3, 3));
    }
}

TEST(GltfReaderTest, PointsAndLinesAreSkippedWithAWarning) {
    GltfAsset asset;
    const int square = asset.Positions(kSquare);
    // Modes 0, 1 and 3 are points, lines and a line strip; the warnings call the last two both
    // lines. The third primitive has no mode, which glTF takes as triangles.
    asset.Mesh({{{"attributes", {{"POSITION", square}}}, {"mode", 0}},
                {{"attributes", {{"POSITION", square}}}, {"mode", 3}},
                {{"attributes", {{"POSITION", square}}}, {"indices", asset.Indices({0, 1, 2})}}});
    asset.Mesh({{{"attributes", {{"POSITION", square}}}, {"mode", 1}}}, "wire");
    MeshFile mesh = ReadGltf(asset.Text(), Folder());
    EXPECT_EQ(mesh.warnings,
              (std::vector<std::string>{
                  "/meshes/0/primitives/0: a primitive of points skipped: only triangles are "
                  "examined",
                  "/meshes/0/primitives/1: a primitive of lines skipped: only triangles are "
                  "examined",
                  "/meshes/1/primitives/0: a primitive of lines skipped: only triangles are "
                  "examined"}));
    // The mesh "wire" has nothing but lines and so leaves no object behind.
    ASSERT_EQ(mesh.objects.size(), 1u);
    EXPECT_EQ(mesh.polygonVertices, (std::vector<int>{0, 1, 2}));
    // Skipped primitives still count in the path, so that it leads to the right entry of the JSON:
    // the first triangle is in primitive 2.
    EXPECT_EQ(PolygonPlace(mesh, 0), "/meshes/0/primitives/2");
}

TEST(GltfReaderTest, AFailureKeepsTheWarningsBeforeIt) {
    GltfAsset asset;
    // The mesh has points alone, so the reader first warns that it skips them and then fails
    // because no triangle is left. The error has to carry the warning, since there is no MeshFile
    // to hold it.
    asset.Mesh({{{"attributes", {{"POSITION", asset.Positions(kSquare)}}}, {"mode", 0}}});
    try {
        ReadGltf(asset.Text(), Folder());
        ADD_FAILURE() << "read without complaint";
    } catch (const MeshFileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "the file has no triangle, so there is nothing to examine");
        EXPECT_EQ(error.Warnings(),
                  std::vector<std::string>{"/meshes/0/primitives/0: a primitive of points "
                                           "skipped: only triangles are examined"});
    }
}

TEST(GltfReaderTest, PositionsOfEveryComponentTypeNormalizedAndSparseOnes) {
    struct PositionCase {
        const char* name;
        std::string bytes;
        json accessor;
        std::vector<std::array<double, 3>> positions;
    };
    // Two vertices of three bytes use the first six. Normalized, -127 gives -1 and -128 would give
    // -128/127, just below -1, so it is clamped. Read as unsigned, the same two bytes are 129 and
    // 128.
    const std::vector<std::int8_t> bytes = {127, -127, -128, 0, 64, 1, 0, 0};
    // A byte offset of 6 passes over the first three shorts, which leaves 2, 3, 4 for the one
    // vertex of that case.
    const std::vector<std::uint16_t> shorts = {65535, 0, 1, 2, 3, 4};
    // The 9 after each three floats is filler between vertices 16 bytes apart; one that turned up
    // in a position would show that the stride was ignored.
    const std::vector<float> interleaved = {0, 0, 0, 9, 1, 2, 3, 9, 4, 5, 6, 9};
    const PositionCase cases[] = {
        {"normalized bytes, with -128 clamped to -1",
         BytesOf(bytes),
         {{"componentType", kByte}, {"normalized", true}, {"count", 2}},
         {{1, -1, -1}, {0, 64 / 127.0, 1 / 127.0}}},
        {"unsigned bytes as integers",
         BytesOf(bytes),
         {{"componentType", kUnsignedByte}, {"count", 2}},
         {{127, 129, 128}, {0, 64, 1}}},
        {"normalized unsigned shorts",
         BytesOf(shorts),
         {{"componentType", kUnsignedShort}, {"normalized", true}, {"count", 2}},
         {{1, 0, 1 / 65535.0}, {2 / 65535.0, 3 / 65535.0, 4 / 65535.0}}},
        {"shorts from a byte offset",
         BytesOf(shorts),
         {{"componentType", kShort}, {"count", 1}, {"byteOffset", 6}},
         {{2, 3, 4}}},
        {"floats 16 bytes apart",
         BytesOf(interleaved),
         {{"componentType", kFloat}, {"count", 3}, {"stride", 16}},
         {{0, 0, 0}, {1, 2, 3}, {4, 5, 6}}},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.name);
        GltfAsset asset;
        json accessor = c.accessor;
        accessor["bufferView"] = asset.View(c.bytes, accessor.value("stride", 0));
        accessor.erase("stride");
        accessor["type"] = "VEC3";
        const int positions = asset.Accessor(accessor);
        // Three indices of vertex 0 make a triangle whatever the number of vertices, which is 1 to
        // 3 in these cases. Without a triangle the reader would refuse the file.
        asset.Mesh({{{"attributes", {{"POSITION", positions}}},
                     {"indices", asset.Indices(std::vector<std::uint16_t>(3, 0))}}});
        MeshFile mesh = ReadGltf(asset.Text(), Folder());
        // Every vertex of the accessor is expected, although the triangle uses the first alone.
        EXPECT_EQ(mesh.positions, c.positions);
    }
}

TEST(GltfReaderTest, SparseAccessorsReplaceTheValuesTheyName) {
    for (bool withView : {true, false}) {
        SCOPED_TRACE(withView ? "over a view" : "over zeros");
        GltfAsset asset;
        // An accessor without a view starts as zeros, and the sparse values are then written over
        // them.
        json accessor = {{"componentType", kFloat}, {"count", 4}, {"type", "VEC3"}};
        if (withView) {
            accessor["bufferView"] = asset.View(BytesOf(kSquare));
        }
        // The indices and values go together by their order: vertex 3, named first, gets the
        // sevens, and vertex 1 gets the eights.
        accessor["sparse"] = {
            {"count", 2},
            {"indices",
             {{"bufferView", asset.View(BytesOf(std::vector<std::uint8_t>{3, 1}))},
              {"componentType", kUnsignedByte}}},
            {"values",
             {{"bufferView", asset.View(BytesOf(std::vector<float>{7, 7, 7, 8, 8, 8}))}}}};
        asset.Mesh({{{"attributes", {{"POSITION", asset.Accessor(accessor)}}},
                     {"indices", asset.Indices({0, 1, 2, 0, 2, 3})}}});
        MeshFile mesh = ReadGltf(asset.Text(), Folder());
        // Vertex 2 is not replaced, so it tells the two cases apart: it keeps the square's corner
        // (1, 1, 0) over a view and is zero without one. Vertex 0 is zero in both.
        const double kept = withView ? 1 : 0;
        EXPECT_EQ(mesh.positions, (std::vector<std::array<double, 3>>{
                                      {0, 0, 0}, {8, 8, 8}, {kept, kept, 0}, {7, 7, 7}}));
    }
}

TEST(GltfReaderTest, BuffersInFilesBesideTheFileOrBelowItAreRead) {
    GltfAsset asset;
    asset.Mesh({{{"attributes", {{"POSITION", asset.Positions(kSquare)}}},
                 {"indices", asset.Indices({0, 1, 2})}}});
    const fs::path folder = Folder();
    // The URI as the JSON gives it and the name of the file on disk. Percent escapes are decoded
    // first, and the decoded bytes are taken as UTF-8: %C3%A9 is one letter.
    const std::pair<const char*, const char*> files[] = {
        {"square.bin", "square.bin"},
        {"buffers/square.bin", "buffers/square.bin"},
        {"./buffers/square%20a.bin", "buffers/square a.bin"},
        {"caf%C3%A9.bin", "caf\xC3\xA9.bin"},
    };
    for (const auto& [uri, name] : files) {
        SCOPED_TRACE(uri);
        const std::string utf8 = name;
        // The path is built from a u8string so that the name is taken as UTF-8 on every platform.
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before it is read.
        std::ofstream(folder / fs::path(std::u8string(utf8.begin(), utf8.end())), std::ios::binary)
            << asset.buffer;
        MeshFile mesh = ReadGltf(asset.TextWithBufferAt(uri), folder);
        EXPECT_EQ(mesh.polygonVertices, (std::vector<int>{0, 1, 2}));
    }
}

TEST(GltfReaderTest, BufferURIsThatLeadOutOfTheFilesFolderAreRefused) {
    // The file that each of them would reach is there, beside the folder.
    const fs::path folder = Folder();
    GltfAsset asset;
    asset.Mesh({{{"attributes", {{"POSITION", asset.Positions(kSquare)}}}}});
    std::ofstream(folder.parent_path() / "outside.bin", std::ios::binary) << asset.buffer;
    // The pairs are a URI and its whole message. "%2E%2E" is refused like "..", and the message
    // shows it decoded, so the check must come after decoding. A backslash separates folders as a
    // slash does, and "C:" is refused in the same words as a URI scheme. "buffers" exists but is a
    // folder, which counts as a missing file.
    const std::pair<std::string, std::string> cases[] = {
        {"../outside.bin", "the buffer URI \"../outside.bin\" leads out of the glTF file's "
                           "folder: \"..\" is not read"},
        {"buffers/../../outside.bin",
         "the buffer URI \"buffers/../../outside.bin\" leads out of the glTF file's folder: "
         "\"..\" is not read"},
        {"%2E%2E/outside.bin", "the buffer URI \"../outside.bin\" leads out of the glTF file's "
                               "folder: \"..\" is not read"},
        {"..\\outside.bin", "the buffer URI \"..\\\\outside.bin\" leads out of the glTF file's "
                            "folder: \"..\" is not read"},
        {"/outside.bin", "the buffer URI \"/outside.bin\" is an absolute path: only files in the "
                         "glTF file's folder are read"},
        {"file:///etc/passwd", "the buffer URI \"file:///etc/passwd\" is not read: only data "
                               "URIs and files beside the glTF file are"},
        {"C:\\outside.bin", "the buffer URI \"C:\\\\outside.bin\" is not read: only data URIs and "
                            "files beside the glTF file are"},
        {"https://example.com/outside.bin",
         "the buffer URI \"https://example.com/outside.bin\" is not read: only data URIs and "
         "files beside the glTF file are"},
        {"missing.bin", "the buffer file \"missing.bin\" is missing"},
        {"", "a buffer has no URI, and only a binary glTF file holds a buffer without one"},
        {"buffers", "the buffer file \"buffers\" is missing"},
    };
    for (const auto& [uri, failure] : cases) {
        SCOPED_TRACE(uri);
        EXPECT_EQ(FailureOf(asset.TextWithBufferAt(uri), folder), failure);
    }
}

TEST(GltfReaderTest, BufferFilesThatAreLinksOutOfTheFilesFolderAreRefused) {
    const fs::path folder = Folder();
    const fs::path outside = folder.parent_path() / "outside";
    fs::create_directories(outside);
    GltfAsset asset;
    asset.Mesh({{{"attributes", {{"POSITION", asset.Positions(kSquare)}}},
                 {"indices", asset.Indices({0, 1, 2})}}});
    // The secret is a valid buffer but for its length, which no message may
    // tell.
    std::ofstream(outside / "secret.bin", std::ios::binary) << asset.buffer << "more";
    std::ofstream(folder / "buffers" / "inside.bin", std::ios::binary) << asset.buffer;
    // `uri` is what the asset names, `link` the link to create and `target` where it points. The
    // link may be a folder on the way to the file, as "up" is in "up/secret.bin".
    struct LinkCase {
        const char* uri;
        fs::path link;
        fs::path target;
        bool read;
    };
    // A relative target is resolved from the folder that holds the link: from "buffers", "../.."
    // is the folder above the glTF file's own. The last case stays within the folder, so being a
    // link is not enough to be refused.
    const LinkCase cases[] = {
        {"keylink.bin", folder / "keylink.bin", outside / "secret.bin", false},
        {"up/secret.bin", folder / "up", outside, false},
        {"buffers/up.bin", folder / "buffers" / "up.bin", "../../outside/secret.bin", false},
        {"besidelink.bin", folder / "besidelink.bin", "buffers/inside.bin", true},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.uri);
        // Takes away a link left by an earlier run, since creating one over it would fail. It
        // removes the link itself and not what it points to.
        fs::remove(c.link);
        std::error_code error;
        fs::create_symlink(c.target, c.link, error);
        if (error) {
            // Ends the whole test as skipped where links cannot be made, for instance for want of
            // a permission.
            GTEST_SKIP() << "no symbolic links here: " << error.message();
        }
        if (c.read) {
            EXPECT_EQ(ReadGltf(asset.TextWithBufferAt(c.uri), folder).polygonVertices,
                      (std::vector<int>{0, 1, 2}));
            continue;
        }
        EXPECT_EQ(FailureOf(asset.TextWithBufferAt(c.uri), folder),
                  "the buffer file \"" + std::string(c.uri) +
                      "\" is a link that leads out of the glTF file's folder: it is not read");
    }
}

// A line of the JSON, and its brackets, of a file whose "extras" nest
// `depth` arrays, a string of brackets beside them.
std::string NestedExtras(std::size_t depth) {
    return "{\"asset\": {\"version\": \"2.0\"},\n\"extras\": {\"s\": \"[[[\\\"[[[\",\n\"a\": " +
           std::string(depth, '[') + std::string(depth, ']') + "}}";
}

TEST(GltfReaderTest, JsonNestedTooDeepIsRefusedBeforeItIsParsed) {
    // The file's object and "extras" are two levels: 126 arrays within make
    // the 128 that may be read; 20,000 overflowed the stack.
    struct NestingCase {
        std::size_t arrays;
        bool refused;
    };
    for (const NestingCase& c :
         {NestingCase{126, false}, NestingCase{127, true}, NestingCase{20000, true}}) {
        SCOPED_TRACE(c.arrays);
        const std::string text = NestedExtras(c.arrays);
        try {
            ReadGltf(text, Folder());
            ADD_FAILURE() << "read";
        } catch (const MeshFileError& error) {
            // Both outcomes are errors, because the file has no mesh. At 126 arrays the reader
            // gets past the depth check and fails for want of a triangle, which shows that the
            // JSON itself was accepted.
            if (c.refused) {
                EXPECT_STREQ(error.what(), "the JSON nests arrays and objects more than 128 deep");
                EXPECT_EQ(error.Line(), 3u);
            } else {
                EXPECT_STREQ(error.what(), "the file has no triangle, so there is nothing to "
                                           "examine");
            }
        }
    }
    // In a binary file, the byte of its JSON chunk.
    GltfAsset asset;
    asset.Mesh({{{"attributes", {{"POSITION", asset.Positions(kSquare)}}}}});
    asset.doc["extras"] = json::array();
    json* inner = &asset.doc["extras"];
    // Each round puts an empty array into the innermost one and steps into it. With the array it
    // starts from that makes 201, well past the limit.
    for (int k = 0; k < 200; ++k) {
        inner->push_back(json::array());
        inner = &(*inner)[0];
    }
    const std::string glb = asset.Binary();
    // Within the file's object, the 128th bracket of the run of them.
    const std::size_t deepest = glb.find(std::string(128, '[')) + 127 - 20;
    // The file's object is level 1, so the 128th bracket is level 129, the first too deep. The
    // position is counted within the JSON chunk, hence the 20 bytes taken off above: 12 of file
    // header and 8 of chunk header.
    EXPECT_EQ(FailureOf(glb), "the JSON nests arrays and objects more than 128 deep, at byte " +
                                  std::to_string(deepest) + " of the JSON chunk");
}

TEST(GltfReaderTest, PrimitivesThatUseAnAccessorOverAndOverAreRefusedPastWhatTheFileHolds) {
    // 1,000 triangles, whose positions each primitive uses whole.
    std::vector<float> triangles;
    // 3,000 vertices, three for each triangle as there are no indices. They take 36,000 bytes in
    // the buffer.
    for (int k = 0; k < 3000; ++k) {
        triangles.insert(triangles.end(), {static_cast<float>(k), 0, static_cast<float>(k % 7)});
    }
    // Ten primitives make 30,000 corners, far below 16 for each byte of the file. 2,000 make
    // 6,000,000 from the same positions, while the JSON grows by only some 30 bytes for each
    // primitive, so they go past the limit.
    for (const std::size_t primitives : {10u, 2000u}) {
        SCOPED_TRACE(primitives);
        GltfAsset asset;
        const int shared = asset.Positions(triangles);
        json list = json::array();
        for (std::size_t k = 0; k < primitives; ++k) {
            list.push_back({{"attributes", {{"POSITION", shared}}}});
        }
        asset.Mesh(list);
        if (primitives == 10) {
            // Read once, shared by all.
            MeshFile mesh = ReadGltf(asset.Binary(), Folder());
            // The positions stay at one accessor's 3,000, while the triangles are ten times 1,000.
            EXPECT_EQ(mesh.positions.size(), 3000u);
            EXPECT_EQ(mesh.polygonSizes.size(), 10000u);
            continue;
        }
        const std::string failure = FailureOf(asset.Binary());
        // The number in the message is the size of the file plus that of its buffer, so the
        // buffer's bytes count twice for a binary file.
        const std::string bytes = std::to_string(asset.Binary().size() + asset.buffer.size());
        // These 21 characters are the path up to the primitive's number. Which primitive goes past
        // the limit depends on the file's size, so the number is left open.
        EXPECT_EQ(failure.substr(0, 21), "/meshes/0/primitives/");
        EXPECT_NE(failure.find(": the file's primitives make more than 16 corners of triangles "
                               "for each of its " +
                               bytes +
                               " bytes, more than a file can sensibly mean: its accessors are "
                               "used over and over"),
                  std::string::npos)
            << failure;
    }
}

TEST(GltfReaderTest, WhatCannotBeReadIsRefusedNamingItsPlace) {
    // `spoil` changes one thing in an asset that could be read, and `failure` is how the message
    // must begin.
    struct FailureCase {
        const char* name;
        std::function<void(GltfAsset&)> spoil;
        std::string failure;
    };
    // The asset to spoil has the square as accessor 0 over view 0, 4 times 12 = 48 bytes, and
    // three indices as accessor 1, in a buffer of 54 bytes. So an offset of 4 needs 52 bytes, and
    // a stride of 16 needs 3 times 16 + 12 = 60; both are past the view.
    const FailureCase cases[] = {
        {"an index past the primitive's vertices",
         [](GltfAsset& a) {
             // Adds a third accessor and points the primitive to it. The square's vertices are 0
             // to 3, so 4 is the first index out of range.
             a.doc["meshes"][0]["primitives"][0]["indices"] = a.Indices({0, 1, 4});
         },
         "/meshes/0/primitives/0: index 4 is out of range: the primitive has 4 vertices"},
        {"indices that make no whole triangles",
         [](GltfAsset& a) {
             a.doc["meshes"][0]["primitives"][0]["indices"] = a.Indices({0, 1, 2, 3});
         },
         "/meshes/0/primitives/0: 4 vertices make no whole triangles"},
        {"a strip of two vertices",
         [](GltfAsset& a) {
             // A strip needs three vertices for its first triangle. In mode 5 a number that is no
             // multiple of 3 is allowed, so the message differs from that of a list.
             a.doc["meshes"][0]["primitives"][0]["indices"] = a.Indices({0, 1});
             a.doc["meshes"][0]["primitives"][0]["mode"] = 5;
         },
         "/meshes/0/primitives/0: 2 vertices make no triangle of a strip or fan"},
        {"a mode that does not exist",
         [](GltfAsset& a) { a.doc["meshes"][0]["primitives"][0]["mode"] = 9; },
         "/meshes/0/primitives/0: mode 9 is not a primitive mode (0 to 6)"},
        {"no POSITION",
         [](GltfAsset& a) { a.doc["meshes"][0]["primitives"][0]["attributes"].erase("POSITION"); },
         "/meshes/0/primitives/0: a primitive of triangles has no POSITION attribute"},
        {"a POSITION of two numbers", [](GltfAsset& a) { a.doc["accessors"][0]["type"] = "VEC2"; },
         "/accessors/0 must hold three numbers (VEC3) for "
         "/meshes/0/primitives/0/attributes/POSITION"},
        {"a POSITION accessor that does not exist",
         [](GltfAsset& a) { a.doc["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = 7; },
         "/meshes/0/primitives/0/attributes/POSITION: accessor 7 does not exist"},
        {"an accessor past its view", [](GltfAsset& a) { a.doc["accessors"][0]["count"] = 5; },
         "/accessors/0 reaches past its buffer view: 5 elements of 12 bytes from byte 0 in a "
         "view of 48 bytes"},
        {"an accessor whose offset takes it past its view",
         [](GltfAsset& a) { a.doc["accessors"][0]["byteOffset"] = 4; },
         "/accessors/0 reaches past its buffer view: 4 elements of 12 bytes from byte 4 in a "
         "view of 48 bytes"},
        {"an accessor whose stride takes it past its view",
         [](GltfAsset& a) { a.doc["bufferViews"][0]["byteStride"] = 16; },
         "/accessors/0 reaches past its buffer view: 4 elements of 12 bytes from byte 0, 16 "
         "bytes apart, in a view of 48 bytes"},
        {"a view past its buffer",
         [](GltfAsset& a) { a.doc["bufferViews"][0]["byteLength"] = 1000; },
         "/bufferViews/0 reaches past its buffer: bytes 0 to 1000 of a buffer of 54"},
        {"a view of a buffer that does not exist",
         [](GltfAsset& a) { a.doc["bufferViews"][0]["buffer"] = 3; },
         "/bufferViews/0: buffer 3 does not exist"},
        {"indices that are not unsigned integers",
         [](GltfAsset& a) { a.doc["accessors"][1]["componentType"] = kShort; },
         "/accessors/1: indices must be unsigned integers"},
        {"a view-less accessor of more elements than the file could hold",
         [](GltfAsset& a) {
             // Without a view there are no stored bytes to check the count against, so the reader
             // compares it with the size of the file before it makes the zeros. The expected text
             // stops before that size, which differs between text and binary.
             a.doc["accessors"][0].erase("bufferView");
             a.doc["accessors"][0]["count"] = 1000000000;
         },
         "/accessors/0 has no buffer view and announces 1000000000 elements, more than the "
         "file's "},
        {"a sparse index past the accessor",
         [](GltfAsset& a) {
             // The index 4 lies within its own view of one byte; it is the accessor, with elements
             // 0 to 3, that has no such element.
             a.doc["accessors"][0]["sparse"] = {
                 {"count", 1},
                 {"indices",
                  {{"bufferView", a.View(BytesOf(std::vector<std::uint8_t>{4}))},
                   {"componentType", kUnsignedByte}}},
                 {"values", {{"bufferView", a.View(BytesOf(std::vector<float>{1, 1, 1}))}}}};
         },
         "/accessors/0/sparse/indices: index 4 is out of range: the accessor has 4 elements"},
        {"Draco",
         [](GltfAsset& a) {
             a.doc["meshes"][0]["primitives"][0]["extensions"] = {
                 {"KHR_draco_mesh_compression",
                  {{"bufferView", 0}, {"attributes", json::object()}}}};
         },
         "/meshes/0/primitives/0: compressed meshes are not read (KHR_draco_mesh_compression)"},
        {"meshopt",
         [](GltfAsset& a) {
             a.doc["bufferViews"][0]["extensions"] = {{"EXT_meshopt_compression", {{"buffer", 0}}}};
         },
         "/bufferViews/0: compressed meshes are not read (EXT_meshopt_compression)"},
        {"compression required",
         [](GltfAsset& a) { a.doc["extensionsRequired"] = {"KHR_draco_mesh_compression"}; },
         "compressed meshes are not read (KHR_draco_mesh_compression)"},
        {"glTF 1.0", [](GltfAsset& a) { a.doc["asset"]["version"] = "1.0"; },
         "/asset/version: glTF version \"1.0\" cannot be read, only 2.0"},
        {"no triangles", [](GltfAsset& a) { a.doc["meshes"][0]["primitives"][0]["mode"] = 0; },
         "the file has no triangle, so there is nothing to examine"},
        {"an accessor type that does not exist",
         [](GltfAsset& a) { a.doc["accessors"][0]["type"] = "VEC7"; },
         "not a glTF file that can be read: Unsupported `type` for accessor object. Got "
         "\"VEC7\""},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        GltfAsset asset;
        asset.Mesh({{{"attributes", {{"POSITION", asset.Positions(kSquare)}}},
                     {"indices", asset.Indices({0, 1, 2})}}});
        // The asset is built anew for each case, so no change carries over to the next.
        c.spoil(asset);
        const std::string failure = FailureOf(asset.Text());
        EXPECT_EQ(failure.substr(0, c.failure.size()), c.failure) << failure;
        // The binary form must fail in the same words. That includes the view past its buffer: the
        // chunk is padded to 56 bytes, but the message gives the 54 that the JSON announces.
        EXPECT_EQ(FailureOf(asset.Binary()).substr(0, c.failure.size()), c.failure);
    }
}

TEST(GltfReaderTest, FilesThatAreNoGltfAreRefused) {
    GltfAsset asset;
    asset.Mesh({{{"attributes", {{"POSITION", asset.Positions(kSquare)}}}}});
    const std::string glb = asset.Binary();
    // Overwrites four bytes of a copy of the file. The places used are 4 for the version, 8 for
    // the file's length, 12 and 16 for the length and type of the JSON chunk, and the start of the
    // second chunk's header.
    auto withWord = [&](std::size_t at, std::uint32_t value) {
        std::string spoilt = glb;
        std::memcpy(spoilt.data() + at, &value, 4);
        return spoilt;
    };
    // What is left of the file without its 28 bytes of headers and the 48 of the square is the
    // padded JSON. The binary chunk's header therefore starts at 20 + jsonLength.
    const std::uint32_t jsonLength = static_cast<std::uint32_t>(glb.size() - 28 - 48);
    // The four bytes "glTF" are enough to have the input taken as binary, and it is then too
    // short; empty input is treated as JSON. Cutting off four bytes leaves the header's length as
    // it was, so the two sizes in the message differ by 4.
    const std::pair<std::string, std::string> cases[] = {
        {"{\"asset\": {\"version\": \"2.0\"}, \"meshes\": [", "not a glTF file that can be read: "},
        {"", "not a glTF file that can be read: JSON string too short."},
        {"glTF", "truncated: a binary glTF file takes 20 bytes at least, this one has 4"},
        {withWord(4, 1), "binary glTF version 1 cannot be read, only version 2"},
        {withWord(8, 4000), "the binary glTF header gives a length of 4000 bytes, the file has " +
                                std::to_string(glb.size())},
        {withWord(12, 9999), "the first chunk of a binary glTF file must be its JSON, within the "
                             "file"},
        {withWord(16, 0x004E4942), "the first chunk of a binary glTF file must be its JSON, within "
                                   "the file"},
        // Its binary chunk reaches past the file by the size of its header.
        {withWord(20 + jsonLength, 56), "the chunk after the JSON of a binary glTF file must be "
                                        "its binary buffer, within the file"},
        {glb.substr(0, glb.size() - 4) + "",
         "the binary glTF header gives a length of " + std::to_string(glb.size()) +
             " bytes, the file has " + std::to_string(glb.size() - 4)},
    };
    for (const auto& [bytes, failure] : cases) {
        SCOPED_TRACE(failure);
        const std::string got = FailureOf(bytes);
        // Compares the beginning alone, because in some cases the message goes on with details,
        // such as what the JSON parser reports.
        EXPECT_EQ(got.substr(0, failure.size()), failure) << got;
    }
}

} // namespace
