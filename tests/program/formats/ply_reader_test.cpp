// Reading PLY files: text and both binary byte orders, positions and faces
// of any declared type, everything else skipped by its type, and a clear
// message, with its line or face, for a malformed file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "mesh_file.h"
#include "ply_reader.h"
#include "text_scan.h"

namespace {

using tessarin_host::MeshFile;
using tessarin_host::MeshFileError;
using tessarin_host::PolygonPlace;
using tessarin_host::ReadPly;

// The bytes of binary PLY data, in either byte order.
class BinaryData {
public:
    explicit BinaryData(bool bigEndian) : m_bigEndian(bigEndian) {}

    // Appends the bytes of one value with no padding before or after it. T sets the width, so
    // callers name it: a bare 3 would be written as a four-byte int where a uchar count takes one
    // byte. The returned reference lets a whole record be written as one chain, in the order in
    // which the header declares its properties.
    template <typename T> BinaryData& Put(T value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        // The copied bytes are in the host's order, so reversing them gives big endian on a
        // little-endian host. The int32 1 is 01 00 00 00 there and becomes 00 00 00 01. One-byte
        // values are unchanged.
        if (m_bigEndian) {
            std::reverse(bytes, bytes + sizeof(T));
        }
        // The length is passed explicitly because most values here hold zero bytes, at which a
        // plain C string would end.
        m_bytes.append(reinterpret_cast<const char*>(bytes), sizeof(T));
        return *this;
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    bool m_bigEndian;
    std::string m_bytes;
};

// The message of the MeshFileError that reading `bytes` throws, with its
// line.
std::string FailureOf(const std::string& bytes) {
    // Other exception types are not caught. They leave this function and fail the calling test, so
    // running out of memory, for example, cannot pass for a refusal of the file.
    try {
        ReadPly(bytes);
    } catch (const MeshFileError& error) {
        // A line of 0 stands for an error that belongs to no single line: an empty file, a file
        // without faces, or a face in binary data, which the message then names by its number.
        return "line " + std::to_string(error.Line()) + ": " + error.what();
    }
    // Returned when the reading succeeds, so that a case whose file is wrongly accepted shows up
    // as a plain mismatch with its expected message.
    return "no failure";
}

const char kSquareHeader[] = "ply\n"
                             "format ascii 1.0\n"
                             "element vertex 4\n"
                             "property float x\n"
                             "property float y\n"
                             "property float z\n"
                             "element face 2\n"
                             "property list uchar int vertex_indices\n"
                             "end_header\n";
const char kSquareVertices[] = "0 0 0\n1 0 0\n1 1 0\n0 1 0\n";

//   3---2
//   | / |   faces {0, 1, 2} and {0, 2, 3}
//   0---1
const std::vector<std::array<double, 3>> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// A mesh as the reader should return it. The corners of all polygons lie in one flat list, and
// sizes tells how many belong to each polygon in turn: sizes {4, 3} with corners {0, 1, 2, 3, 1,
// 1, 2} is a quad 0 1 2 3 followed by a triangle 1 1 2.
struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<int> sizes;
    std::vector<int> corners;
};

// Each case describes the four vertices of kSquare, however its properties are ordered or its
// numbers written, so one check of the positions serves them all. Corner indices must come through
// as written, repeated ones included.
TEST(PlyReaderTest, TextFacesKeepTheFilesVertexIndices) {
    const std::string header = kSquareHeader;
    const std::string vertices = kSquareVertices;
    // In the case with skipped properties a vertex is nx, z, the list uv, y, x. Its first row, 0.5
    // 0 2 7 7 0 0, is therefore nx 0.5, z 0, two uv values 7 7, then y 0 and x 0. The second row
    // has an empty list, so y and x follow its count at once. A reader that took columns at fixed
    // places would fail on one of the two.
    const ReadCase cases[] = {
        {"two triangles", header + vertices + "3 0 1 2\n3 0 2 3\n", {3, 3}, {0, 1, 2, 0, 2, 3}},
        {"a quad and a triangle with a repeated corner",
         header + vertices + "4 0 1 2 3\n3 1 1 2\n",
         {4, 3},
         {0, 1, 2, 3, 1, 1, 2}},
        {"comments, obj_info, CRLF and blank lines",
         "ply\r\ncomment made by hand\r\nformat ascii 1.0\r\nobj_info a test\r\n"
         "element vertex 4\r\nproperty float x\r\nproperty float y\r\ncomment between\r\n"
         "property float z\r\nelement face 2\r\nproperty list uchar int vertex_indices\r\n"
         "end_header\r\n0 0 0\r\n1 0 0\r\n\r\n1 1 0\r\n0 1 0\r\n3 0 1 2\r\n3 0 2 3",
         {3, 3},
         {0, 1, 2, 0, 2, 3}},
        {"other properties, lists and elements skipped, vertex_index for the corners",
         "ply\nformat ascii 1.0\nelement material 1\nproperty uchar red\n"
         "element vertex 4\nproperty double nx\nproperty float z\nproperty list uchar int "
         "uv\nproperty float y\nproperty float x\n"
         "element face 2\nproperty uchar flags\nproperty list ushort uint vertex_index\n"
         "property list uchar float texcoord\nelement edge 1\nproperty int vertex1\n"
         "property int vertex2\nend_header\n"
         "255\n"
         "0.5 0 2 7 7 0 0\n0.5 0 0 0 1\n0.5 0 1 5 1 1\n0.5 0 0 1 0\n"
         "9 3 0 1 2 2 0.5 0.5\n0 3 0 2 3 0\n"
         "0 1\n",
         {3, 3},
         {0, 1, 2, 0, 2, 3}},
        {"faces before vertices, numbers in any notation",
         "ply\nformat ascii 1.0\nelement face 1\nproperty list char short vertex_indices\n"
         "element vertex 4\nproperty float x\nproperty float y\nproperty float z\nend_header\n"
         "+3 0 1 2\n0 0.0 0e0\n1 -0 0\n1.0 1 0\n0 1E0 0\n",
         {3},
         {0, 1, 2}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeshFile mesh = ReadPly(c.bytes);
        EXPECT_EQ(mesh.polygonSizes, c.sizes);
        EXPECT_EQ(mesh.polygonVertices, c.corners);
        // Fatal on a mismatch, because the loop below indexes four positions and would run past
        // the end of a shorter vector.
        ASSERT_EQ(mesh.positions.size(), 4u);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(mesh.positions[k], kSquare[k]) << "vertex " << k;
        }
        // These files name no objects, so the polygons are expected in a single unnamed object
        // that counts them all.
        EXPECT_FALSE(mesh.namesObjects);
        ASSERT_EQ(mesh.objects.size(), 1u);
        EXPECT_EQ(mesh.objects[0].polygonCount, c.sizes.size());
        // The streamed message is evaluated when the check fails, and then there is at least one
        // warning, so indexing the first is valid.
        EXPECT_TRUE(mesh.warnings.empty()) << mesh.warnings[0];
    }
}

TEST(PlyReaderTest, BinaryFilesOfEitherByteOrderAndAnyTypeGiveTheSameMesh) {
    // Each case is built anew for both byte orders, with the format line and the data switched by
    // the same flag so that they agree.
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big endian" : "little endian");
        const std::string format = std::string("format ") +
                                   (big ? "binary_big_endian" : "binary_little_endian") + " 1.0\n";
        struct BinaryCase {
            const char* name;
            std::string header;
            BinaryData data;
        };
        std::vector<BinaryCase> cases;
        {
            // The plain layout: 12 bytes for each vertex and 13 for each face, one count byte and
            // three four-byte indices. The data comes to 4 * 12 + 2 * 13 = 74 bytes.
            BinaryData data(big);
            for (const auto& p : kSquare) {
                data.Put<float>(static_cast<float>(p[0]))
                    .Put<float>(static_cast<float>(p[1]))
                    .Put<float>(static_cast<float>(p[2]));
            }
            data.Put<std::uint8_t>(3).Put<std::int32_t>(0).Put<std::int32_t>(1).Put<std::int32_t>(
                2);
            data.Put<std::uint8_t>(3).Put<std::int32_t>(0).Put<std::int32_t>(2).Put<std::int32_t>(
                3);
            cases.push_back({"float positions, uchar counts, int indices",
                             "element vertex 4\nproperty float x\nproperty float y\nproperty "
                             "float z\nelement face 2\nproperty list uchar int "
                             "vertex_indices\n",
                             data});
        }
        {
            // The mixed layout: a vertex takes 2 + 8 + 1 + 1 + 8 + 4 = 24 bytes and a face 4 + 4 +
            // 6 + 8 = 22. The double x starts at offset 2, so values do not lie on their natural
            // alignment. The header also mixes both families of type names, such as double with
            // float64 and int32 with int.
            BinaryData data(big);
            for (const auto& p : kSquare) {
                // The order follows the header: id, x, y, the uv list with its count of 2, then z.
                // The values -7 and 9.5 occur in no expected result, so a slip in the offsets
                // shows in the positions. The coordinates are 0 or 1, which double, uchar and int
                // all hold exactly.
                data.Put<std::int16_t>(-7)
                    .Put<double>(p[0])
                    .Put<std::uint8_t>(static_cast<std::uint8_t>(p[1]))
                    .Put<std::uint8_t>(2)
                    .Put<float>(9.5f)
                    .Put<float>(9.5f)
                    .Put<std::int32_t>(static_cast<std::int32_t>(p[2]));
            }
            // Flags, then a count four bytes wide, then the first two corners. The third corner
            // and the area follow in the next statement.
            data.Put<std::int32_t>(5)
                .Put<std::uint32_t>(3)
                .Put<std::uint16_t>(0)
                .Put<std::uint16_t>(1);
            data.Put<std::uint16_t>(2).Put<double>(1.0);
            data.Put<std::int32_t>(5)
                .Put<std::uint32_t>(3)
                .Put<std::uint16_t>(0)
                .Put<std::uint16_t>(2);
            data.Put<std::uint16_t>(3).Put<double>(1.0);
            // The single record of the tail element. It must be consumed by its declared type:
            // left over, it would count as data after the last element and the check for no
            // warnings would fail.
            data.Put<std::uint8_t>(42);
            cases.push_back({"double, uchar and int positions among other values, a list in "
                             "each vertex, uint counts, ushort indices, an element after",
                             "element vertex 4\nproperty short id\nproperty double x\n"
                             "property uint8 y\nproperty list uchar float32 uv\n"
                             "property int32 z\nelement face 2\nproperty int flags\n"
                             "property list uint ushort vertex_indices\nproperty float64 "
                             "area\nelement tail 1\nproperty char mark\n",
                             data});
        }
        for (const BinaryCase& c : cases) {
            SCOPED_TRACE(c.name);
            // The data starts directly after the line feed of end_header. Any byte between them
            // would shift all the values.
            MeshFile mesh = ReadPly("ply\n" + format + c.header + "end_header\n" + c.data.Bytes());
            EXPECT_EQ(mesh.positions, kSquare);
            EXPECT_EQ(mesh.polygonSizes, (std::vector<int>{3, 3}));
            EXPECT_EQ(mesh.polygonVertices, (std::vector<int>{0, 1, 2, 0, 2, 3}));
            EXPECT_TRUE(mesh.warnings.empty());
        }
    }
}

// Exact comparison does not suffice for two of these values: NaN is unequal to itself, and -0
// equals 0, so they are checked with isnan and signbit.
TEST(PlyReaderTest, CoordinatesKeepTheirValuesNotANumberAndInfinityIncluded) {
    MeshFile text = ReadPly("ply\nformat ascii 1.0\nelement vertex 3\nproperty double x\n"
                            "property double y\nproperty double z\nelement face 1\n"
                            "property list uchar int vertex_indices\nend_header\n"
                            "0.1 -2 1e300\nnan inf -inf\n-0 5e-324 3\n3 0 1 2\n");
    // Comparing without a tolerance demands the nearest double for each number. 1e300 lies far
    // outside the range of a float, so passing through one on the way would be noticed.
    EXPECT_EQ(text.positions[0], (std::array<double, 3>{0.1, -2, 1e300}));
    EXPECT_TRUE(std::isnan(text.positions[1][0]));
    EXPECT_EQ(text.positions[1][1], INFINITY);
    EXPECT_EQ(text.positions[1][2], -INFINITY);
    EXPECT_TRUE(std::signbit(text.positions[2][0]));
    // 5e-324 is the smallest positive double, a subnormal. A conversion that flushed subnormals to
    // zero would lose it.
    EXPECT_EQ(text.positions[2][1], 5e-324);

    BinaryData data(false);
    data.Put<float>(NAN).Put<float>(-INFINITY).Put<float>(-0.0f);
    // One vertex is enough for a face that names it three times. A face has to be there, since a
    // file without one is refused.
    data.Put<std::uint8_t>(3).Put<std::int32_t>(0).Put<std::int32_t>(0).Put<std::int32_t>(0);
    MeshFile binary = ReadPly("ply\nformat binary_little_endian 1.0\nelement vertex 1\n"
                              "property float x\nproperty float y\nproperty float z\n"
                              "element face 1\nproperty list uchar int vertex_indices\n"
                              "end_header\n" +
                              data.Bytes());
    EXPECT_TRUE(std::isnan(binary.positions[0][0]));
    EXPECT_EQ(binary.positions[0][1], -INFINITY);
    EXPECT_TRUE(std::signbit(binary.positions[0][2]));
}

// 12345.678 with a threshold of 0.01 gave other pairs as ASCII than as
// binary PLY: the text was read as a double.
TEST(PlyReaderTest, FloatPropertiesInTextAreTheFloat32sABinaryFileHolds) {
    // Values at which float and double part: -16777217 is -(2^24 + 1), which a float32 cannot hold
    // and rounds to -16777216. 1e-50 lies below the smallest positive float32, about 1.4e-45, and
    // 3.4028234e38 lies just under the largest.
    const char* const values[] = {"12345.678", "0.1", "-16777217", "1e-50", "3.4028234e38"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        float binaryValue = 0;
        // The text is converted first, and the result is what the binary file holds. The check is
        // fatal, since a value that did not convert would leave nothing meaningful to compare.
        ASSERT_EQ(tessarin_host::ReadFloat32(value, binaryValue),
                  tessarin_host::Float32Token::Number);
        BinaryData data(false);
        data.Put<float>(binaryValue).Put<float>(binaryValue).Put<float>(binaryValue);
        data.Put<std::uint8_t>(3).Put<std::int32_t>(0).Put<std::int32_t>(0).Put<std::int32_t>(0);
        // Shared by both files after their format lines, so the two differ in the format and the
        // data alone.
        const std::string header = "element vertex 1\nproperty float x\nproperty float y\n"
                                   "property float z\nelement face 1\n"
                                   "property list uchar int vertex_indices\nend_header\n";
        MeshFile binary = ReadPly("ply\nformat binary_little_endian 1.0\n" + header + data.Bytes());
        MeshFile text = ReadPly("ply\nformat ascii 1.0\n" + header + value + " " + value + " " +
                                value + "\n3 0 0 0\n");
        EXPECT_EQ(text.positions, binary.positions);
    }
    // A double property keeps the double.
    MeshFile text = ReadPly("ply\nformat ascii 1.0\nelement vertex 1\nproperty double x\n"
                            "property double y\nproperty double z\nelement face 1\n"
                            "property list uchar int vertex_indices\nend_header\n"
                            "12345.678 0.1 1e39\n3 0 0 0\n");
    // 1e39 is too large for a float32 but fits a double. Under a float property the same text is
    // an error, as the tests of malformed data show.
    EXPECT_EQ(text.positions[0], (std::array<double, 3>{12345.678, 0.1, 1e39}));
}

TEST(PlyReaderTest, PolygonsArePlacedOnTheirLineOrByTheirFaceNumber) {
    MeshFile text = ReadPly(std::string(kSquareHeader) + kSquareVertices + "3 0 1 2\n\n3 0 2 3\n");
    EXPECT_EQ(PolygonPlace(text, 0), "line 14");
    EXPECT_EQ(PolygonPlace(text, 1), "line 16");

    BinaryData data(true);
    data.Put<float>(0).Put<float>(0).Put<float>(0);
    for (int face = 0; face < 2; ++face) {
        data.Put<std::uint8_t>(3).Put<std::int32_t>(0).Put<std::int32_t>(0).Put<std::int32_t>(0);
    }
    MeshFile binary = ReadPly("ply\nformat binary_big_endian 1.0\nelement vertex 1\n"
                              "property float x\nproperty float y\nproperty float z\n"
                              "element face 2\nproperty list uchar int vertex_indices\n"
                              "end_header\n" +
                              data.Bytes());
    // Binary data has no lines, so the place is the number of the face, counted from 1 while the
    // polygon index counts from 0.
    EXPECT_EQ(PolygonPlace(binary, 0), "face 1");
    EXPECT_EQ(PolygonPlace(binary, 1), "face 2");
}

TEST(PlyReaderTest, DataAfterTheLastElementIsSkippedWithAWarning) {
    MeshFile mesh =
        ReadPly(std::string(kSquareHeader) + kSquareVertices + "3 0 1 2\n3 0 2 3\n3 0 1 3\n");
    EXPECT_EQ(mesh.warnings, std::vector<std::string>{"line 16: text after the last element "
                                                      "skipped"});
}

struct FailureCase {
    const char* name;
    std::string bytes;
    // The complete text that FailureOf should return, its "line N: " in front included.
    const char* failure;
};

TEST(PlyReaderTest, AMalformedHeaderIsRefusedWithItsLine) {
    const std::string start = "ply\nformat ascii 1.0\n";
    const std::string vertex =
        "element vertex 1\nproperty float x\nproperty float y\nproperty float z\n";
    const std::string face = "element face 1\nproperty list uchar int vertex_indices\n";
    const std::string data = "end_header\n0 0 0\n3 0 0 0\n";
    // A missing property or list is reported on the line of its element, since the fault has no
    // line of its own. Cases that fail early leave out the data, which would not be reached. The
    // bytes with NULs are built with an explicit length, because a literal alone would end at the
    // first one.
    const FailureCase cases[] = {
        {"another format", "OFF\n3 1 0\n",
         "line 1: not a PLY file: its first line must be \"ply\""},
        {"an empty file", "", "line 0: not a PLY file: its first line must be \"ply\""},
        {"a format that does not exist", "ply\nformat binary_middle_endian 1.0\n" + vertex + face,
         "line 2: \"binary_middle_endian\" is not a format: ascii, binary_little_endian or "
         "binary_big_endian"},
        {"another version", "ply\nformat ascii 2.0\n" + vertex + face + data,
         "line 2: version \"2.0\" cannot be read, only version 1.0"},
        {"no format", "ply\n" + vertex + face + data, "line 8: the header has no format line"},
        {"no end_header", start + vertex + face,
         "line 8: the header ends without an \"end_header\" line"},
        {"binary data where end_header should be",
         "ply\nformat binary_little_endian 1.0\n" + vertex + face + std::string("\0\0\x80?", 4),
         "line 9: a NUL byte: the header must be text, up to a line \"end_header\""},
        {"a property type that does not exist",
         start + "element vertex 1\nproperty float16 x\n" + data,
         "line 4: \"float16\" is not a type: char, uchar, short, ushort, int, uint, float, "
         "double, or int8 to float64"},
        {"a list count type that does not exist",
         start + vertex + "element face 1\nproperty list byte int vertex_indices\n" + data,
         "line 8: \"byte\" is not a type: char, uchar, short, ushort, int, uint, float, double, "
         "or int8 to float64"},
        {"a list without its name", start + vertex + "element face 1\nproperty list uchar int\n",
         "line 8: a list property needs a count type, a value type and a name"},
        {"a property before any element", start + "property float x\n",
         "line 3: a property before any element"},
        {"an unknown header line", start + "elements vertex 1\n",
         "line 3: \"elements\" is not a header line: element, property, comment, obj_info or "
         "end_header"},
        {"a count that is not a number", start + "element vertex many\n",
         "line 3: the count \"many\" of element \"vertex\" is not a whole number of 0 or more"},
        {"a negative count", start + "element face -1\n",
         "line 3: the count \"-1\" of element \"face\" is not a whole number of 0 or more"},
        {"no z", start + "element vertex 1\nproperty float x\nproperty float y\n" + face + data,
         "line 3: the \"vertex\" element has no property \"z\""},
        {"no face element", start + vertex + data,
         "line 0: the file has no face, so there is nothing to examine"},
        {"no faces",
         start + vertex + "element face 0\nproperty list uchar int vertex_indices\n" +
             "end_header\n0 0 0\n",
         "line 0: the file has no face, so there is nothing to examine"},
        {"faces without vertex_indices",
         start + vertex +
             "element face 1\nproperty list uchar "
             "int corners\n" +
             data,
         "line 7: the \"face\" element has no list \"vertex_indices\""},
        {"vertex_indices that is no list",
         start + vertex +
             "element face 1\nproperty int "
             "vertex_indices\n" +
             data,
         "line 7: the face property \"vertex_indices\" is a number, not a list"},
        {"two vertex elements", start + vertex + vertex + face + data,
         "line 7: a second \"vertex\" element"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FailureOf(c.bytes), c.failure);
    }
}

TEST(PlyReaderTest, MalformedTextDataIsRefusedWithItsLine) {
    const std::string header = kSquareHeader;
    const std::string vertices = kSquareVertices;
    const FailureCase cases[] = {
        {"text where a number must stand", header + "0 0 0\n1 zero 0\n",
         "line 11: \"zero\" is not a number"},
        {"a float past the largest float32", header + "0 0 0\n1 1e39 0\n",
         "line 11: \"1e39\" is out of the range of its type, float (magnitudes up to about "
         "3.4e38)"},
        {"a fraction in an integer list", header + vertices + "3 0 1 2.5\n",
         "line 14: \"2.5\" is not an integer"},
        {"a count outside its type", header + vertices + "300 0 1 2\n",
         "line 14: 300 is out of the range of its type, 0 to 255"},
        {"a vertex with a value too few", header + "0 0 0\n1 0\n",
         "line 11: the line ends before the property \"z\" of element \"vertex\""},
        {"a vertex with a value too many", header + "0 0 0 1\n",
         "line 10: 1 value more than element \"vertex\" declares"},
        {"a list longer than its line", header + vertices + "4 0 1 2\n",
         "line 14: the list \"vertex_indices\" announces 4 values, the line has 3"},
        {"values after the list", header + vertices + "3 0 1 2 3\n",
         "line 14: 1 value more than element \"face\" declares"},
        {"a face without corners", header + vertices + "0\n",
         "line 14: a face needs at least one corner, this one has 0"},
        {"an index past the last vertex", header + vertices + "3 0 1 4\n",
         "line 14: vertex index 4 is out of range: the file has 4 vertices, counted from 0"},
        {"a negative index", header + vertices + "3 0 -1 2\n",
         "line 14: vertex index -1 is out of range: the file has 4 vertices, counted from 0"},
        {"fewer vertices than announced", header + "0 0 0\n1 0 0\n",
         "line 3: truncated: this line announces 4 \"vertex\" elements, the data ends after 2"},
        {"fewer faces than announced", header + vertices + "3 0 1 2\n",
         "line 7: truncated: this line announces 2 \"face\" elements, the data ends after 1"},
        {"a NUL byte in the data", header + vertices + std::string("3 0 1\0 2\n", 9),
         "line 14: a NUL byte: an ascii PLY file must be text"},
        {"an index of a float list that is not whole",
         std::string(kSquareHeader)
                 .replace(std::string(kSquareHeader).find("uchar int"), 9, "uchar float") +
             vertices + "3 0 1 1.5\n",
         "line 14: vertex index 1.5 is not a whole number"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FailureOf(c.bytes), c.failure);
    }
}

TEST(PlyReaderTest, MalformedBinaryDataIsRefusedWithItsFace) {
    // A vertex takes 12 bytes and a face of three corners 13. The header is text, so truncated
    // data can still be reported on the line that announces the count.
    const std::string header = "ply\nformat binary_little_endian 1.0\nelement vertex 2\n"
                               "property float x\nproperty float y\nproperty float z\n"
                               "element face 2\nproperty list uchar int vertex_indices\n"
                               "end_header\n";
    BinaryData vertices(false);
    // Six floats make the two vertices of three coordinates.
    for (int k = 0; k < 6; ++k) {
        vertices.Put<float>(0);
    }
    // Index 1 is repeated because the file has just the vertices 0 and 1. The index 2 in farIndex
    // is then the first one out of range.
    BinaryData goodFace(false);
    goodFace.Put<std::uint8_t>(3).Put<std::int32_t>(0).Put<std::int32_t>(1).Put<std::int32_t>(1);
    BinaryData farIndex(false);
    farIndex.Put<std::uint8_t>(3).Put<std::int32_t>(0).Put<std::int32_t>(1).Put<std::int32_t>(2);
    BinaryData noCorners(false);
    noCorners.Put<std::uint8_t>(0);
    BinaryData hugeList(false);
    // Announces 255 indices, which need 1020 bytes, and supplies 4.
    hugeList.Put<std::uint8_t>(255).Put<std::int32_t>(0);
    // Keeping 20 of the 24 vertex bytes leaves one whole vertex and 8 bytes of the next, hence
    // "ends after 1". Likewise 9 of 13 bytes leave the second face incomplete. In the last case
    // the file holds one face of the two announced, yet the empty face is reported and not the
    // truncation.
    const FailureCase cases[] = {
        {"the file ends inside the vertices", header + vertices.Bytes().substr(0, 20),
         "line 3: truncated: this line announces 2 \"vertex\" elements, the data ends after 1"},
        {"the file ends inside the second face",
         header + vertices.Bytes() + goodFace.Bytes() + goodFace.Bytes().substr(0, 9),
         "line 7: truncated: this line announces 2 \"face\" elements, the data ends after 1"},
        {"a list that announces more than the file holds",
         header + vertices.Bytes() + goodFace.Bytes() + hugeList.Bytes(),
         "line 7: truncated: this line announces 2 \"face\" elements, the data ends after 1"},
        {"an index past the last vertex",
         header + vertices.Bytes() + goodFace.Bytes() + farIndex.Bytes(),
         "line 0: face 2: vertex index 2 is out of range: the file has 2 vertices, counted "
         "from 0"},
        {"a face without corners", header + vertices.Bytes() + noCorners.Bytes(),
         "line 0: face 1: a face needs at least one corner, this one has 0"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FailureOf(c.bytes), c.failure);
    }
}

TEST(PlyReaderTest, CountsThatTheFileCannotHoldTakeNoMemory) {
    // Two billion vertices announced in a few bytes: the data ends first.
    EXPECT_EQ(FailureOf("ply\nformat binary_little_endian 1.0\nelement vertex 2000000000\n"
                        "property double x\nproperty double y\nproperty double z\n"
                        "element face 2000000000\nproperty list uint uint vertex_indices\n"
                        "end_header\n\x01\x02"),
              "line 3: truncated: this line announces 2000000000 \"vertex\" elements, the data "
              "ends after 0");
    // The same in text: one row is read before the end, hence "ends after 1".
    EXPECT_EQ(FailureOf("ply\nformat ascii 1.0\nelement vertex 2000000000\n"
                        "property double x\nproperty double y\nproperty double z\n"
                        "element face 1\nproperty list uint uint vertex_indices\n"
                        "end_header\n0 0 0\n"),
              "line 3: truncated: this line announces 2000000000 \"vertex\" elements, the data "
              "ends after 1");
}

} // namespace
