// Reading a text in blocks and pieces, on one thread or several, gives what
// reading it in one piece gives: the same mesh, the same warnings, the same
// error with the same line, whether the text is in memory or in a file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "mesh_file.h"
#include "reading_outcome.h"

namespace {

using tessarin_host::MeshFile;
using tessarin_host::MeshFileError;
using tessarin_host::MeshFormat;
using tessarin_host::ReadingOptions;

struct Cutting {
    const char* name;
    // Filled in the order the names in kCuttings tell: block size, piece size, threads. Options
    // not listed there, such as joinVertices, keep their defaults.
    ReadingOptions options;
};

// Blocks and pieces small enough that statements, continued lines and
// faults fall across their borders.
const Cutting kCuttings[] = {
    {"blocks of 1 byte, one piece each", {1, 0, 1}},
    {"blocks of 7 bytes, pieces of 1, on one thread", {7, 1, 1}},
    {"blocks of 64 bytes, pieces of 5, on three threads", {64, 5, 3}},
    {"blocks of 300 bytes, pieces of 16, on four threads", {300, 16, 4}},
    {"blocks of 4096 bytes, pieces of 50, on eight threads", {4096, 50, 8}},
};

// One block, one piece, one thread.
const ReadingOptions kWhole = {std::size_t{1} << 30, std::size_t{1} << 30, 1};

// Replaces the content of a file left by an earlier call. Binary mode keeps line ends as given on
// platforms that would translate them, which the CRLF cases depend on. The stream is a temporary,
// so it is closed and its bytes are written before the path is returned.
std::filesystem::path WriteFile(const std::string& name, const std::string& bytes) {
    std::filesystem::path path = std::filesystem::path(testing::TempDir()) / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Reads the text once in a single piece and takes that outcome as the reference, then compares
// each cutting with it, from memory and from a file. It checks agreement, not correctness: a
// mistake made in both readings would pass here.
void ExpectSameInEveryCutting(const std::string& text, MeshFormat format) {
    const std::string whole =
        ReadingOutcome([&] { return tessarin_host::ReadMeshText(text, format, kWhole); });
    // Each test of its own file: the tests may run at once.
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    // ReadMeshFile is given no format, just the path, so the file gets the extension of its
    // format.
    const std::filesystem::path path =
        WriteFile(name + (format == MeshFormat::Obj ? ".obj" : ".off"), text);
    for (const Cutting& cutting : kCuttings) {
        SCOPED_TRACE(cutting.name);
        EXPECT_EQ(ReadingOutcome(
                      [&] { return tessarin_host::ReadMeshText(text, format, cutting.options); }),
                  whole);
        EXPECT_EQ(
            ReadingOutcome([&] { return tessarin_host::ReadMeshFile(path, cutting.options); }),
            whole);
    }
}

struct TextCase {
    const char* name;
    std::string text;
};

TEST(ReadingPiecesTest, ObjTextsReadTheSameInPieces) {
    const std::string square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    // Thirty unknown statements with 14 different keywords, kw0 to kw13. The first two occur three
    // times and the others twice, so both repeats and distinct keywords are spread over many
    // pieces, with a valid face after each.
    std::string manyUnknown = square;
    for (int k = 0; k < 30; ++k) {
        manyUnknown += "kw" + std::to_string(k % 14) + " x\nf 1 2 3\n";
    }
    // A negative index counts back from the vertices read so far, which a piece starting in
    // mid-file cannot know from its own text. After the fifth vertex, f -1 -5 -2 means vertices 5,
    // 1 and 4. Texts with two faults matter because a thread may meet the later one first, yet the
    // outcome must match the reading in one piece.
    const TextCase cases[] = {
        {"named objects and groups", square + "o a\nf 1 2 3\ng g1\nf -1 -2 -3\no b\nf 4 3 2 1\n"},
        {"groups only", square + "f 1 2 3\ng left\nf 2 3 4\ng right\nf 3 4 1\n"},
        {"negative indices that reach back over many lines",
         square + "\n\n\n\n\n\n\n\n# far\n\n\n\nf -4 -3 -2\nv 2 2 2\nf -1 -5 -2\n"},
        {"a face before the vertices it names", "f 1 2 3\nf 3 2 1\n" + square},
        {"continued statements and comments ending in backslashes",
         "# exported from C:\\assets\\\n" + square +
             "f 1 2 \\\n 3 \\\n4\n# c \\\nf 1/1 2//2 3/3/3\n"},
        {"CRLF, a byte order mark, blank and comment lines",
         "\xEF\xBB\xBF# x\r\n\r\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\n# end\r\n"},
        {"more unknown statements than are warned of", manyUnknown},
        {"an index past the end of the file", square + "f 1 2 3\nf 1 2 9\nf 1 2 3\n"},
        {"a fault in the middle", square + "f 1 2 3\nf 1 2 3\nv 1 x 2\nf 1 2 3\n"},
        {"a negative index past the start", square + "f 1 2 3\nf -1 -2 -9\n"},
        {"a NUL byte after a parse fault", square + "f 1 0 3\n" + std::string("v 1\0 2 3\n", 9)},
        {"a parse fault after a NUL byte", square + std::string("f 1\0 2 3\n", 9) + "f 1 0 3\n"},
        {"bytes that are not UTF-8 in a continued statement",
         square + "f 1 2 \\\n3 \xFF\nf 1 2 3\n"},
        {"unknown statements before a file without faces", square + "F 1 2 3\nF 2 3 4\nl 1 2\n"},
        {"a lone carriage return ends no line", "v 0 0 0\rv 1 0 0\rv 0 1 0\rf 1 2 3\r"},
        {"no end on the last line", square + "f 1 2 3"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameInEveryCutting(c.text, MeshFormat::Obj);
    }
}

TEST(ReadingPiecesTest, OffTextsReadTheSameInPieces) {
    const std::string square = "0 0 0\n1 0 0\n1 1 0\n0 1 0\n";
    // Indices count from 0 here, so 4 is the first out of range with four vertices. In the case
    // with a single face, "4 0 0" is the one vertex and " 11 0" the face: it announces 11 corners
    // and lists one.
    const TextCase cases[] = {
        {"counts on the next line, comments, blank lines",
         "# made by hand\n\nOFF\n\n4 2 0\n" + square + "\n# faces\n3 0 1 2\n4 0 1 2 3 255 0 0\n"},
        {"counts on the keyword's line, text after the last face",
         "COFF 4 1 0\n" + square + "3 0 1 2\n3 1 2 3\nmore\n"},
        {"a header after many blank lines",
         std::string(50, '\n') + "OFF\n4 1 0\n" + square + "3 0 1 2\n"},
        {"vertices missing", "OFF\n8 1 0\n" + square},
        {"faces missing", "OFF\n4 3 0\n" + square + "3 0 1 2\n"},
        {"no face", "OFF\n4 0 0\n" + square + "3 0 1 2\n"},
        {"an index out of range late", "OFF\n4 3 0\n" + square + "3 0 1 2\n3 0 1 2\n3 0 1 4\n"},
        {"a NUL byte after the last face",
         "OFF\n4 1 0\n" + square + "3 0 1 2\n" + std::string("x\0", 2)},
        {"a face that announces more corners than it lists",
         "OFF\n4 3 0\n" + square + "3 0 1 2\n4 0 0\n3 0 1 2\n"},
        {"the only face announces more corners than it lists", "OFF\n1 1 0\n4 0 0\n 11 0\n"},
        {"an unknown variant", "\n\n4OFF\n"},
        {"only blank lines", "\n\n\n"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameInEveryCutting(c.text, MeshFormat::Off);
    }
}

// A random OBJ text of the statements the reader knows and some it does
// not, now and then with a fault.
std::string RandomObj(std::mt19937& random) {
    // A number from 0 to n - 1. As n is the divisor, it must be at least 1.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::string text;
    int vertices = 0;
    // Between 20 and 219 statements. The text can have more lines than that, since a face may be
    // continued over several.
    const int lines = 20 + pick(200);
    for (int line = 0; line < lines; ++line) {
        // Twelve equal chances: three for a vertex, two for a face and one for each other kind.
        switch (pick(12)) {
        case 0:
        case 1:
        case 2:
            text += "v " + std::to_string(pick(100) - 50) + "." + std::to_string(pick(1000)) + " " +
                    std::to_string(pick(9)) + "e-" + std::to_string(pick(30)) + " 1" +
                    (pick(4) == 0 ? " 1.0" : "");
            ++vertices;
            break;
        case 3:
        case 4: {
            text += "f";
            const int corners = 1 + pick(5);
            for (int k = 0; k < corners; ++k) {
                // Reaches up to two past the vertices written so far: with five of them, 1 to 7. A
                // positive index beyond them may still be made valid by a later vertex, while a
                // negative one that reaches before the first cannot.
                const int vertex = 1 + pick(vertices + 3);
                text += pick(3) == 0 ? " -" + std::to_string(vertex) : " " + std::to_string(vertex);
                text += pick(4) == 0 ? "/1/2" : (pick(4) == 0 ? "//3" : "");
                // A backslash after the last corner continues the statement onto an empty line,
                // since the line end is added after the switch.
                text += pick(10) == 0 ? " \\\n" : "";
            }
            break;
        }
        case 5:
            text += (pick(2) ? "o part" : "g group") + std::to_string(pick(4));
            break;
        case 6:
            text += pick(2) ? "# note \\" : "# plain";
            break;
        case 7:
            text += "unknown" + std::to_string(pick(25)) + " 1 2";
            break;
        case 8:
            text += pick(2) ? "vt 0 0" : "";
            break;
        case 9:
            // The trailing backslash draws the next statement into this face, whatever that
            // statement is.
            text += "f 1 2 3 \\";
            break;
        case 10:
            // The length of 7 keeps the NUL byte and what follows it. It is rare so that many
            // texts get beyond it.
            text += pick(20) == 0 ? std::string("v 1 \0 2", 7) : "s off";
            break;
        default:
            // The byte C3 opens a two-byte UTF-8 character, and the line end after it leaves that
            // character incomplete.
            text += pick(30) == 0 ? "f 1 x 2" : (pick(30) == 0 ? "v 1 \xC3" : "l 1 2");
        }
        text += pick(5) == 0 ? "\r\n" : "\n";
    }
    return text;
}

TEST(ReadingPiecesTest, RandomObjTextsReadTheSameInPieces) {
    // A fixed seed makes a failing run repeatable. One generator serves all the texts, so each
    // depends on those drawn before it.
    std::mt19937 random(12345);
    for (int k = 0; k < 150; ++k) {
        const std::string text = RandomObj(random);
        SCOPED_TRACE("text " + std::to_string(k) + ":\n" + text);
        ExpectSameInEveryCutting(text, MeshFormat::Obj);
        // Stops at the first text that fails, since the trace prints the text in full.
        if (HasFailure()) {
            return;
        }
    }
}

// A file that cannot be opened gives an empty string, which the size check in the test using it
// turns into a failure.
std::string ReadExample(const char* name) {
    std::ifstream in(std::filesystem::path(TESSARIN_EXAMPLES_DIR) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Little-endian binary data.
template <typename T> void Put(std::string& bytes, T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.append(raw, sizeof(T));
}

// Binary PLY data with a list that is skipped, an element of fixed size
// that is skipped, and data after the last element.
std::string BinaryPly() {
    std::string bytes = "ply\nformat binary_little_endian 1.0\ncomment made by hand\n"
                        "element vertex 4\nproperty float x\nproperty float y\n"
                        "property float z\nproperty uchar red\n"
                        "element face 2\nproperty list uchar int vertex_indices\n"
                        "property list ushort float texcoord\n"
                        "element edge 3\nproperty int a\nproperty int b\nend_header\n";
    // The data that follows is four vertices of 13 bytes, two faces of 23, three edges of 8 and a
    // tail of 4, 126 bytes in all.
    const float corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (const auto& corner : corners) {
        for (float value : corner) {
            Put(bytes, value);
        }
        Put<std::uint8_t>(bytes, 200);
    }
    for (int face = 0; face < 2; ++face) {
        Put<std::uint8_t>(bytes, 3);
        // Gives 0 1 2 for the first face and 0 2 3 for the second, the two halves of the square.
        for (int index : {0, face + 1, face + 2}) {
            Put<std::int32_t>(bytes, index);
        }
        Put<std::uint16_t>(bytes, 2);
        Put(bytes, 0.5f);
        Put(bytes, 0.25f);
    }
    for (int k = 0; k < 6; ++k) {
        Put<std::int32_t>(bytes, k);
    }
    return bytes + "tail";
}

// A binary STL file of `triangles` triangles whose header begins with
// "solid".
std::string BinaryStl(std::uint32_t triangles) {
    // The layout is an 80-byte header, a four-byte count and 50 bytes for each triangle, so five
    // triangles make 334 bytes. Beginning with "solid", as ASCII files do, means that the first
    // word cannot tell the two kinds apart.
    std::string bytes = "solid but binary";
    bytes.resize(80, ' ');
    Put(bytes, triangles);
    for (std::uint32_t k = 0; k < triangles; ++k) {
        for (int value = 0; value < 12; ++value) {
            // The twelve floats are the normal and three corners, each of them (k, k + 1, k + 2).
            // The corners of a triangle therefore coincide, and triangle 0 has all three at (0, 1,
            // 2).
            Put(bytes, static_cast<float>(k + value % 3));
        }
        Put<std::uint16_t>(bytes, 0);
    }
    return bytes;
}

// The formats whose readers take their bytes from a stream, read in pieces
// of every size, in memory and from a file, give what reading them in one
// piece gives; so does every prefix of them, cut anywhere (a header, a
// record, a multi-byte character, a binary container), and the same with
// bytes added at the end.
TEST(ReadingPiecesTest, PlyStlAndGltfFilesReadTheSameInPieces) {
    struct FormatCase {
        const char* name;
        std::string bytes;
        MeshFormat format;
        // Kept apart from the format because .gltf and .glb share one.
        const char* extension;
    };
    const FormatCase cases[] = {
        {"ascii PLY", ReadExample("seam_strip.ply"), MeshFormat::Ply, ".ply"},
        {"binary PLY", BinaryPly(), MeshFormat::Ply, ".ply"},
        {"ASCII STL", ReadExample("nearly_closed.stl"), MeshFormat::Stl, ".stl"},
        {"binary STL", BinaryStl(5), MeshFormat::Stl, ".stl"},
        {"glTF", ReadExample("hinge.gltf"), MeshFormat::Gltf, ".gltf"},
        {"binary glTF", ReadExample("crate.glb"), MeshFormat::Gltf, ".glb"},
    };
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (const FormatCase& c : cases) {
        // Catches an example file that was not found, and keeps the cuts of up to 11 bytes below
        // within the data.
        ASSERT_GT(c.bytes.size(), 100u) << c.name;
        // The NUL is added as a character, since the literal "\0" would append nothing.
        std::vector<std::string> variants = {c.bytes, c.bytes + "\n0 0 0\n", c.bytes + '\0'};
        // Gives about 120 prefixes for a large file and somewhat more for a small one: 334 bytes
        // give a step of 2 and 167 prefixes, the empty one included. The minimum of 1 keeps the
        // loop moving for files under 120 bytes.
        const std::size_t step = std::max<std::size_t>(1, c.bytes.size() / 120);
        for (std::size_t length = 0; length < c.bytes.size(); length += step) {
            variants.push_back(c.bytes.substr(0, length));
        }
        // Cuts each of the last 11 bytes singly, where the stepped prefixes may jump over the end
        // of a final record.
        for (std::size_t cut = 1; cut < 12; ++cut) {
            variants.push_back(c.bytes.substr(0, c.bytes.size() - cut));
        }
        // Written empty to obtain the path. Its folder is passed to the readings from memory, so
        // that they are given the same one the file lies in.
        const std::filesystem::path path = WriteFile(name + c.extension, "");
        const std::filesystem::path folder = path.parent_path();
        for (const std::string& bytes : variants) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(bytes.size()) + " bytes");
            const std::string whole = ReadingOutcome(
                [&] { return tessarin_host::ReadMeshBytes(bytes, c.format, folder, kWhole); });
            WriteFile(name + c.extension, bytes);
            for (const Cutting& cutting : kCuttings) {
                SCOPED_TRACE(cutting.name);
                // The reading from memory keeps the default for joinVertices and the one from the
                // file turns it off. Both are held against the same reference, so the outcome must
                // not depend on that option either.
                ReadingOptions unjoined = cutting.options;
                unjoined.joinVertices = false;
                EXPECT_EQ(ReadingOutcome([&] {
                              return tessarin_host::ReadMeshBytes(bytes, c.format, folder,
                                                                  cutting.options);
                          }),
                          whole);
                EXPECT_EQ(
                    ReadingOutcome([&] { return tessarin_host::ReadMeshFile(path, unjoined); }),
                    whole);
            }
            // One mistake would tend to show in many variants, so the test ends after the first
            // that fails.
            if (HasFailure()) {
                return;
            }
        }
    }
}

} // namespace
