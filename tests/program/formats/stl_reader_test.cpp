// Reading STL files: ASCII with its solids as objects, binary, the two told
// apart by their content, and a clear message for a malformed file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "mesh_file.h"
#include "stl_reader.h"

namespace {

using tessarin_host::MeshFile;
using tessarin_host::MeshFileError;
using tessarin_host::PolygonPlace;
using tessarin_host::ReadStl;

using Triangle = std::array<std::array<float, 3>, 3>;

// A binary STL file: `header` padded to 80 bytes, the count, the triangles.
std::string BinaryStl(const std::string& header, const std::vector<Triangle>& triangles,
                      std::uint32_t count) {
    // Blanks fill a short header and resize cuts a longer one at 80 bytes, so the count always
    // begins at byte 80. An empty header becomes 80 blanks.
    std::string bytes = header;
    bytes.resize(80, ' ');
    auto put = [&](const void* value, std::size_t size) {
        // Copies the bytes of the value as they lie in memory, so floats and the count reach the
        // file bit for bit, with no conversion.
        bytes.append(static_cast<const char*>(value), size);
    };
    // The count is written as given and never checked against the triangles, which lets a test
    // claim more than the file holds.
    put(&count, 4); // the machines that build this are little-endian, like the format
    for (const Triangle& triangle : triangles) {
        // The same normal serves every triangle. With it a record takes 12 + 36 + 2 = 50 bytes, so
        // a file takes 84 + 50 * n: 184 bytes for two triangles.
        const float normal[3] = {0, 0, 1};
        put(normal, sizeof normal);
        put(triangle.data(), sizeof triangle);
        // The length must be given: taken as a C string, "\0\0" is empty, and each record would
        // come out two bytes short.
        bytes.append("\0\0", 2);
    }
    return bytes;
}

// The well-formed case: the count is the number of triangles really written.
std::string BinaryStl(const std::string& header, const std::vector<Triangle>& triangles) {
    return BinaryStl(header, triangles, static_cast<std::uint32_t>(triangles.size()));
}

// The corners go in as text, unparsed, so a test decides exactly which digits the reader sees. A
// facet takes seven lines, on which the line numbers expected below depend.
std::string Facet(const char* a, const char* b, const char* c) {
    return std::string("  facet normal 0 0 1\n    outer loop\n      vertex ") + a +
           "\n      vertex " + b + "\n      vertex " + c + "\n    endloop\n  endfacet\n";
}

std::string FailureOf(const std::string& bytes) {
    try {
        ReadStl(bytes);
    } catch (const MeshFileError& error) {
        return "line " + std::to_string(error.Line()) + ": " + error.what();
    }
    return "no failure";
}

//   3---2
//   | / |   two triangles, each with corners of its own
//   0---1
const Triangle kLower = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}};
// Repeats the corners (0, 0, 0) and (1, 1, 0) of kLower, so a reader that merged equal corners
// would give fewer than six positions.
const Triangle kUpper = {{{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}};

TEST(StlReaderTest, EveryCornerOfAnAsciiSolidGetsAVertexOfItsOwn) {
    MeshFile mesh = ReadStl("solid square\n" + Facet("0 0 0", "1 0 0", "1 1 0") +
                            Facet("0 0 0", "1 1 0", "0 1 0") + "endsolid square\n");
    EXPECT_EQ(mesh.polygonSizes, (std::vector<int>{3, 3}));
    // Vertices 3 and 4 lie where 0 and 2 do, yet keep their own numbers: joining them is left to
    // JoinIdenticalVertices, after the reading.
    EXPECT_EQ(mesh.polygonVertices, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(mesh.positions.size(), 6u);
    EXPECT_EQ(mesh.positions[3], (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(mesh.positions[5], (std::array<double, 3>{0, 1, 0}));
    EXPECT_TRUE(mesh.namesObjects);
    ASSERT_EQ(mesh.objects.size(), 1u);
    EXPECT_EQ(mesh.objects[0].name, "square");
    EXPECT_EQ(PolygonPlace(mesh, 0), "line 2");
    EXPECT_EQ(PolygonPlace(mesh, 1), "line 9");
}

TEST(StlReaderTest, EachSolidIsAnObjectNamedByItsName) {
    struct SolidsCase {
        const char* name;
        std::string text;
        // True as soon as one solid has a name, even if another has none; false only for the case
        // whose single solid is unnamed.
        bool namesObjects;
        std::vector<std::string> names;
        // Triangles of each object, in step with names: both need the same length, as one index
        // runs over the two.
        std::vector<std::size_t> polygons;
    };
    const std::string facet = Facet("0 0 0", "1 0 0", "1 1 0");
    const SolidsCase cases[] = {
        {"one solid without a name", "solid\n" + facet + "endsolid\n", false, {""}, {1}},
        {"a name with blanks, an end with another name",
         "solid left wing  \n" + facet + "endsolid other\n",
         true,
         {"left wing"},
         {1}},
        {"two solids, the second unnamed",
         "solid a\n" + facet + facet + "endsolid a\nsolid\n" + facet + "endsolid\n",
         true,
         {"a", ""},
         {2, 1}},
        {"an empty solid makes no object",
         "solid empty\nendsolid empty\nsolid full\n" + facet + "endsolid full\n",
         true,
         {"full"},
         {1}},
        {"CRLF, tabs, blank lines, no end on the last line",
         "\r\nsolid\tpart\r\n\tfacet normal 0 0 1\r\n\touter loop\r\n\t\tvertex 0 0 0\r\n"
         "\t\tvertex 1 0 0\r\n\r\n\t\tvertex 1 1 0\r\n\tendloop\r\n\tendfacet\r\nendsolid part",
         true,
         {"part"},
         {1}},
    };
    for (const SolidsCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeshFile mesh = ReadStl(c.text);
        EXPECT_EQ(mesh.namesObjects, c.namesObjects);
        ASSERT_EQ(mesh.objects.size(), c.names.size());
        // The objects must follow each other without gaps. With polygons {2, 1} they begin at 0
        // and 2, and the sum of 3 triangles then asks for 9 positions.
        std::size_t first = 0;
        for (std::size_t k = 0; k < c.names.size(); ++k) {
            EXPECT_EQ(mesh.objects[k].name, c.names[k]);
            EXPECT_EQ(mesh.objects[k].firstPolygon, first);
            EXPECT_EQ(mesh.objects[k].polygonCount, c.polygons[k]);
            first += c.polygons[k];
        }
        EXPECT_EQ(mesh.positions.size(), 3 * first);
    }
}

TEST(StlReaderTest, ABinaryFileIsToldByItsSizeEvenWhenItBeginsWithSolid) {
    // The second header begins like an ASCII file, so the first word alone cannot decide. The size
    // does: a count of 2 asks for 184 bytes, which is what the file has.
    for (const char* header : {"made by a tool", "solid square, exported as binary"}) {
        SCOPED_TRACE(header);
        MeshFile mesh = ReadStl(BinaryStl(header, {kLower, kUpper}));
        EXPECT_EQ(mesh.polygonSizes, (std::vector<int>{3, 3}));
        EXPECT_EQ(mesh.polygonVertices, (std::vector<int>{0, 1, 2, 3, 4, 5}));
        ASSERT_EQ(mesh.positions.size(), 6u);
        EXPECT_EQ(mesh.positions[2], (std::array<double, 3>{1, 1, 0}));
        EXPECT_EQ(mesh.positions[5], (std::array<double, 3>{0, 1, 0}));
        EXPECT_FALSE(mesh.namesObjects);
        ASSERT_EQ(mesh.objects.size(), 1u);
        // The header's text is not taken as a name, even where it reads "solid square".
        EXPECT_EQ(mesh.objects[0].name, "");
        // A binary file has no lines, so a polygon's place is its number, counted from 1.
        EXPECT_EQ(PolygonPlace(mesh, 0), "face 1");
        EXPECT_EQ(PolygonPlace(mesh, 1), "face 2");
    }
}

TEST(StlReaderTest, BinaryCoordinatesKeepEveryFloatValue) {
    // Values that a careless conversion would lose: a NaN, an infinity, a negative zero, the
    // smallest subnormal float, one close to the largest, and one with no exact binary form.
    const Triangle odd = {{{NAN, INFINITY, -0.0f}, {1e-45f, 3.4e38f, 0.1f}, {0, 0, 0}}};
    MeshFile mesh = ReadStl(BinaryStl("", {odd}));
    EXPECT_TRUE(std::isnan(mesh.positions[0][0]));
    EXPECT_EQ(mesh.positions[0][1], INFINITY);
    // The sign has to be asked for, since -0.0 == 0.0 holds and an equality check would miss its
    // loss.
    EXPECT_TRUE(std::signbit(mesh.positions[0][2]));
    EXPECT_EQ(mesh.positions[1][0], static_cast<double>(1e-45f));
    EXPECT_EQ(mesh.positions[1][1], static_cast<double>(3.4e38f));
    // Widening a float to double is exact, so equality is right here. The double literal 0.1 would
    // differ from 0.1f and fail.
    EXPECT_EQ(mesh.positions[1][2], static_cast<double>(0.1f));
}

// The ASCII form read numbers as doubles where its binary twin holds
// float32s, so one mesh gave other pairs in each form.
TEST(StlReaderTest, AsciiCoordinatesAreTheFloat32sOfTheBinaryForm) {
    const Triangle triangle = {{{12345.678F, 0.1F, 0}, {1, 16777216.0F, 0}, {0, 1, 1e-45F}}};
    MeshFile binary = ReadStl(BinaryStl("", {triangle}));
    // 16777217 is 2^24 + 1, halfway between two float32s, and rounds to the even one, 16777216.
    // Read as a double it would stay 16777217 and differ from the binary form.
    MeshFile text = ReadStl("solid s\n" + Facet("12345.678 0.1 0", "1 16777217 0", "0 1 1e-45") +
                            "endsolid s\n");
    EXPECT_EQ(text.positions, binary.positions);
}

TEST(StlReaderTest, AMalformedFileIsRefusedWithItsLine) {
    const std::string facet = Facet("0 0 0", "1 0 0", "1 1 0");
    const std::string start = "solid s\n  facet normal 0 0 1\n    outer loop\n";
    // Begins with "solid" and has the right 184 bytes. Made one byte shorter or longer, it must
    // still be reported as binary with a wrong size, not as faulty text.
    const std::string binary = BinaryStl("solid but binary", {kLower, kUpper});
    struct FailureCase {
        const char* name;
        std::string bytes;
        // The whole text is compared, line number included, so a reworded message in the reader
        // has to be changed here too.
        const char* failure;
    };
    // The count of 4294967295 asks for 84 + 50 * 4294967295 = 214748364834 bytes. That is past 32
    // bits, so the expected message holds only if the size is worked out in a wider type.
    const FailureCase cases[] = {
        {"two vertices", start + "vertex 0 0 0\nvertex 1 0 0\nendloop\n",
         "line 6: a facet needs three vertices, this one has 2"},
        {"four vertices", start + "vertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\nvertex 0 1 0\n",
         "line 7: a facet needs three vertices, this one has more"},
        {"a vertex of two numbers", start + "vertex 0 0\n",
         "line 4: \"vertex\" takes 3 values, this line has 2"},
        {"text where a number must stand", start + "vertex 0 zero 0\n",
         "line 4: \"zero\" is not a number"},
        {"a number past the largest float32", start + "vertex 0 -1e39 0\n",
         "line 4: \"-1e39\" is out of the range of a float32 (magnitudes up to about 3.4e38)"},
        {"a normal that is not a number", "solid s\nfacet normal 0 0 up\n",
         "line 2: \"up\" is not a number"},
        {"a facet without its normal", "solid s\nfacet\n",
         "line 2: a facet line is \"facet normal\" and three numbers"},
        {"no outer loop", "solid s\nfacet normal 0 0 1\nvertex 0 0 0\n",
         "line 3: expected \"outer loop\", found \"vertex\""},
        {"no endfacet", "solid s\n" + facet.substr(0, facet.rfind("  endfacet")) + facet,
         "line 8: expected \"endfacet\", found \"facet\""},
        {"a stray keyword", "solid s\nvertex 0 0 0\n",
         "line 2: expected \"facet\" or \"endsolid\", found \"vertex\""},
        {"text after a solid", "solid s\n" + facet + "endsolid s\nmore\n",
         "line 10: expected \"solid\", found \"more\""},
        {"the file ends inside a solid", "\nsolid s\n" + facet,
         "line 2: truncated: the file ends inside the solid that begins on this line, before "
         "its \"endsolid\""},
        {"a byte that is not UTF-8", "solid caf\xE9\n" + facet + "endsolid\n",
         "line 1: byte 0xe9, which is not UTF-8 text: an ASCII STL file must be text"},
        {"a solid without facets", "solid s\nendsolid s\n",
         "line 0: the file has no triangle, so there is nothing to examine"},
        {"a binary file one byte short", binary.substr(0, binary.size() - 1),
         "line 0: a binary STL file of 2 triangles takes 184 bytes, this one has 183"},
        {"a binary file a byte too long", binary + "x",
         "line 0: a binary STL file of 2 triangles takes 184 bytes, this one has 185"},
        {"a binary file whose count claims four billion triangles",
         BinaryStl("", {kLower}, 0xFFFFFFFF),
         "line 0: a binary STL file of 4294967295 triangles takes 214748364834 bytes, this one "
         "has 134"},
        {"a binary file without triangles", BinaryStl("", {}),
         "line 0: the file has no triangle, so there is nothing to examine"},
        {"too short for either", "hello",
         "line 0: not an STL file: too short for a binary one (5 bytes, 84 at least), and not "
         "text that begins with \"solid\""},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FailureOf(c.bytes), c.failure);
    }
}

} // namespace
