// Reading OFF files: the header's counts, one vertex and one face per line,
// and a clear message for a malformed or truncated file.
#include <gtest/gtest.h>

#include <cmath>

#include "mesh_file.h"
#include "off_reader.h"

namespace {

using tessarin_host::MeshFile;
using tessarin_host::MeshFileError;
using tessarin_host::ReadOff;

const char kSquareVertices[] = "0 0 0\n1 0 0\n1 1 0\n0 1 0\n";

// Pairs a readable file with its expected polygons, their corners end to end. OFF counts vertices
// from 0, so the corners equal the indices in the text.
struct ReadCase {
    const char* name;
    std::string text;
    std::vector<int> sizes;
    std::vector<int> corners;
};

TEST(OffReaderTest, FacesOfAnySizeKeepTheFilesVertexIndices) {
    const std::string square = kSquareVertices;
    // The number that starts a face line decides how many indices follow: in "3 0 1 2 255 0 0" the
    // last three values are colour and must not become corners. The keyword's prefixes widen the
    // vertex lines, to seven values for COFF and eight for STNOFF, of which the first three are
    // the position. The edge count may be absent, or 0 despite the faces, without a warning.
    const ReadCase cases[] = {
        {"a quad", "OFF\n4 1 4\n" + square + "4 0 1 2 3\n", {4}, {0, 1, 2, 3}},
        {"two triangles",
         "OFF\n4 2 5\n" + square + "3 0 1 2\n3 2 3 0\n",
         {3, 3},
         {0, 1, 2, 2, 3, 0}},
        {"counts on the keyword's line", "OFF 4 1 4\n" + square + "4 3 2 1 0\n", {4}, {3, 2, 1, 0}},
        {"no edge count", "OFF\n4 1\n" + square + "3 0 1 2\n", {3}, {0, 1, 2}},
        {"comments and blank lines",
         "# made by hand\nOFF\n\n4 1 0 # counts\n" + square + "\n3 0 1 2 # a face\n",
         {3},
         {0, 1, 2}},
        {"colour after a face's indices",
         "OFF\n4 1 0\n" + square + "3 0 1 2 255 0 0\n",
         {3},
         {0, 1, 2}},
        {"colour after each vertex",
         "COFF\n3 1 0\n0 0 0 1 0 0 1\n1 0 0 1 0 0 1\n1 1 0 1 0 0 1\n"
         "3 0 1 2\n",
         {3},
         {0, 1, 2}},
        {"normals and texture coordinates",
         "STNOFF\n3 1 0\n0 0 0 0 0 1 0 0\n1 0 0 0 0 1 1 0\n"
         "1 1 0 0 0 1 1 1\n3 0 1 2\n",
         {3},
         {0, 1, 2}},
        {"CRLF and no end on the last line",
         "OFF\r\n4 1 4\r\n0 0 0\r\n1 0 0\r\n1 1 0\r\n0 1 0\r\n"
         "3 0 1 2",
         {3},
         {0, 1, 2}},
        {"a repeated corner", "OFF\n4 1 0\n" + square + "4 0 1 1 2\n", {4}, {0, 1, 1, 2}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeshFile mesh = ReadOff(c.text);
        EXPECT_EQ(mesh.polygonSizes, c.sizes);
        EXPECT_EQ(mesh.polygonVertices, c.corners);
        // No case here names an object, so the mesh must hold one object that covers all its
        // polygons.
        EXPECT_FALSE(mesh.namesObjects);
        // Guards the access to objects[0] below. On a mismatch it leaves the whole test, so the
        // remaining cases are not run.
        ASSERT_EQ(mesh.objects.size(), 1u);
        EXPECT_EQ(mesh.objects[0].polygonCount, c.sizes.size());
        EXPECT_TRUE(mesh.warnings.empty());
    }
}

TEST(OffReaderTest, VerticesKeepTheirCoordinatesNotANumberAndInfinityIncluded) {
    // The third vertex repeats the first on purpose: three positions must remain, so equal
    // vertices are not merged.
    MeshFile mesh = ReadOff("OFF\n3 1 0\n0.5 -2 1e3\nnan inf -inf\n0.5 -2 1e3\n3 0 1 2\n");
    ASSERT_EQ(mesh.positions.size(), 3u);
    EXPECT_EQ(mesh.positions[0], (std::array<double, 3>{0.5, -2, 1000}));
    // NaN compares unequal to itself, so it needs isnan rather than EXPECT_EQ.
    EXPECT_TRUE(std::isnan(mesh.positions[1][0]));
    EXPECT_EQ(mesh.positions[1][1], INFINITY);
    EXPECT_EQ(mesh.positions[1][2], -INFINITY);
    EXPECT_EQ(mesh.positions[2], mesh.positions[0]);
}

TEST(OffReaderTest, EachPolygonKeepsTheLineOfItsFace) {
    MeshFile mesh = ReadOff("OFF\n# counts\n4 2 0\n" + std::string(kSquareVertices) +
                            "\n3 0 1 2\r\n# next\n3 1 2 3\n");
    ASSERT_EQ(mesh.polygonSizes.size(), 2u);
    EXPECT_EQ(tessarin_host::PolygonLine(mesh, 0), 9u);
    EXPECT_EQ(tessarin_host::PolygonLine(mesh, 1), 11u);
}

TEST(OffReaderTest, TextAfterTheLastFaceIsSkippedWithAWarning) {
    MeshFile mesh = ReadOff("OFF\n4 1 0\n" + std::string(kSquareVertices) + "3 0 1 2\n3 1 2 3\n");
    EXPECT_EQ(mesh.polygonSizes, std::vector<int>{3});
    EXPECT_EQ(mesh.warnings, std::vector<std::string>{"line 8: text after the last face skipped"});
}

// Pairs a file that must be refused with the line and part of the message expected.
struct MalformedCase {
    const char* name;
    std::string text;
    // For a truncated file this is the line that made the promise, the counts or the keyword, and
    // not the place where the text ends. It is 0 for the empty file, which has no line to name.
    std::size_t line;
    const char* message;
};

TEST(OffReaderTest, AMalformedFileIsRefusedWithItsLineAndWhatIsWrong) {
    const std::string square = kSquareVertices;
    // A count of 2000000000 is still accepted as a number, so that file must fail as truncated
    // after one vertex. Reserving room for that many positions of three doubles would ask for 48
    // GB, so memory must not be claimed on the strength of the count alone. Numbers too long for
    // any integer keep their digits in the message, and their sign still counts:
    // -99999999999999999999 is negative, not too large. For the corner count, "4 0 1 2" lists
    // three values, as the count itself is not one of them.
    const MalformedCase cases[] = {
        {"no keyword", "4 1 0\n" + square + "3 0 1 2\n", 1,
         "not an OFF file: it must begin with the keyword OFF"},
        {"another keyword", "PLY\n", 1, "not an OFF file"},
        {"four dimensions", "4OFF\n", 1,
         "an OFF variant that cannot be read: \"4OFF\"; only OFF is read, with the prefixes ST, C "
         "and N of its variants in this order (COFF, NOFF, STOFF, CNOFF, STCNOFF and the like)"},
        {"binary", "OFF BINARY\n", 1, "binary OFF cannot be read, only text"},
        {"n dimensions", "nOFF\n3\n", 1, "an OFF variant that cannot be read: \"nOFF\""},
        {"prefixes out of order", "NCOFF\n", 1, "an OFF variant that cannot be read: \"NCOFF\""},
        {"an empty file", "", 0, "not an OFF file"},
        {"no counts", "OFF\n", 1, "truncated: the vertex, face and edge counts are missing"},
        {"one count", "OFF\n4\n", 2, "expected the vertex, face and edge counts, found 1 value"},
        {"a word for a count", "OFF\nfour 1 0\n", 2, "the vertex count \"four\" is not an integer"},
        {"a negative count", "OFF\n4 -1 0\n", 2, "the face count -1 is negative"},
        {"a count past any mesh", "OFF\n4000000000 1 0\n", 2,
         "the vertex count 4000000000 is too large"},
        {"a vertex count past any integer", "OFF\n99999999999999999999 1 0\n", 2,
         "the vertex count 99999999999999999999 is too large"},
        {"an edge count past any integer", "OFF\n4 1 99999999999999999999\n", 2,
         "the edge count 99999999999999999999 is too large"},
        {"a face count below any integer", "OFF\n4 -99999999999999999999 0\n", 2,
         "the face count -99999999999999999999 is negative"},
        {"vertices missing", "OFF\n8 1 0\n" + square, 2,
         "truncated: this line announces 8 vertices, the file ends after 4"},
        {"a huge count in a tiny file", "OFF\n2000000000 2000000000 0\n0 0 0\n", 2,
         "truncated: this line announces 2000000000 vertices, the file ends after 1"},
        {"faces missing", "OFF\n4 3 0\n" + square + "3 0 1 2\n", 2,
         "truncated: this line announces 3 faces, the file ends after 1"},
        {"a vertex with two coordinates", "OFF\n4 1 0\n0 0 0\n1 0\n1 1 0\n0 1 0\n3 0 1 2\n", 4,
         "a vertex needs three coordinates, this one has 2"},
        {"a word for a coordinate", "OFF\n4 1 0\n0 0 0\n1 zero 0\n1 1 0\n0 1 0\n3 0 1 2\n", 4,
         "\"zero\" is not a number"},
        {"index past the last vertex", "OFF\n4 1 0\n" + square + "3 0 1 4\n", 7,
         "vertex index 4 is out of range: the file has 4 vertices, counted from 0"},
        {"negative index", "OFF\n4 1 0\n" + square + "3 0 -1 2\n", 7,
         "vertex index -1 is out of range"},
        {"the most negative index", "OFF\n4 1 0\n" + square + "3 0 -9223372036854775808 2\n", 7,
         "vertex index -9223372036854775808 is out of range: the file has 4 vertices"},
        {"an index past any integer", "OFF\n4 1 0\n" + square + "3 0 99999999999999999999 2\n", 7,
         "vertex index 99999999999999999999 is out of range"},
        {"an index past the only vertex", "OFF\n1 1 0\n0 0 0\n2 0 1\n", 4,
         "vertex index 1 is out of range: the file has 1 vertex, counted from 0"},
        {"a corner count past any integer", "OFF\n4 1 0\n" + square + "99999999999999999999 0 1\n",
         7, "the face announces 99999999999999999999 corners but lists 2 values"},
        {"one index where two are announced", "OFF\n4 1 0\n" + square + "2 0\n", 7,
         "the face announces 2 corners but lists 1 value"},
        {"the only vertex missing", "OFF\n1 1 0\n", 2,
         "truncated: this line announces 1 vertex, the file ends after 0"},
        {"fewer indices than announced", "OFF\n4 1 0\n" + square + "4 0 1 2\n", 7,
         "the face announces 4 corners but lists 3 values"},
        {"a face without corners", "OFF\n4 1 0\n" + square + "0\n", 7,
         "a face needs at least one corner, this one announces 0"},
        {"a word for the corner count", "OFF\n4 1 0\n" + square + "three 0 1 2\n", 7,
         "\"three\" is not a number of corners"},
        {"a fractional index", "OFF\n4 1 0\n" + square + "3 0 1.5 2\n", 7,
         "\"1.5\" is not a vertex index"},
        {"a word for a colour", "OFF\n4 1 0\n" + square + "3 0 1 2 red\n", 7,
         "\"red\" is not a number"},
        {"no face at all", "OFF\n4 0 0\n" + square, 2,
         "the file has no face, so there is nothing to examine"},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReadOff(c.text);
            // Runs only when no exception was thrown, so a malformed file that is accepted fails
            // its case.
            ADD_FAILURE() << "read without complaint";
        } catch (const MeshFileError& error) {
            EXPECT_EQ(error.Line(), c.line);
            // A search rather than an equality test, because some cases give only the start of a
            // longer message, such as "not an OFF file".
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

} // namespace
