// Reading OBJ files: polygons as the file gives them, the file's own vertex
// indices, objects by "o" or "g", and a clear message for a malformed file.
#include <gtest/gtest.h>

#include <cmath>

#include "mesh_file.h"
#include "obj_reader.h"

namespace {

using tessarin_host::FileObject;
using tessarin_host::MeshFile;
using tessarin_host::MeshFileError;
using tessarin_host::ReadObj;

// Four vertices, at x = 1, 2, 3, 4, so that a corner's vertex can be told
// from its position.
const char kFourVertices[] = "v 1 0 0\nv 2 0 0\nv 3 0 0\nv 4 0 0\n";

// Holds the values of a FileObject that the object tests compare. As a plain aggregate it can be
// written in braces in the case tables, as in {"left", 0, 1}, where firstPolygon counts from 0
// over the whole mesh.
struct ObjectView {
    std::string name;
    std::size_t firstPolygon;
    std::size_t polygonCount;
    // EXPECT_EQ on vectors of ObjectView needs this; the name, the start and the count must all
    // agree.
    bool operator==(const ObjectView&) const = default;
};

// GoogleTest finds this operator by argument-dependent lookup when a comparison fails, so it has
// to stand in the namespace of ObjectView. Without it the mismatch would be printed as raw bytes
// instead of, say, {"right part", 1, 2}.
std::ostream& operator<<(std::ostream& out, const ObjectView& object) {
    return out << "{\"" << object.name << "\", " << object.firstPolygon << ", "
               << object.polygonCount << "}";
}

// Keeps the mesh's order, so comparing the result also checks that order and that no object is
// missing or extra.
std::vector<ObjectView> ObjectsOf(const MeshFile& mesh) {
    std::vector<ObjectView> objects;
    for (const FileObject& object : mesh.objects) {
        objects.push_back({object.name, object.firstPolygon, object.polygonCount});
    }
    return objects;
}

// Pairs a readable file with the polygons expected from it. The corners of all polygons stand end
// to end, so sizes {5, 3} go with eight corners, the first five of them for the first polygon.
// Corners count vertices from 0, while the file's text counts them from 1.
struct ReadCase {
    // Shown through SCOPED_TRACE, since a failure inside the loop would otherwise point to the
    // same source line whichever case it came from.
    const char* name;
    std::string text;
    std::vector<int> sizes;
    std::vector<int> corners;
};

TEST(ObjReaderTest, FacesKeepTheirCornersAndTheFilesVertexIndices) {
    // One operand of + has to be a std::string, because two character arrays cannot be added.
    const std::string four = kFourVertices;
    // A negative index is resolved against the vertices read before its face. With three read, -3
    // -2 -1 become 3-3, 3-2 and 3-1, thus 0, 1, 2; once the fourth is read, -1 -2 -3 give 3, 2, 1.
    // The texture case uses texture indices up to 4 although the file has a single vt line, and
    // that after the face, so those indices must not be checked against the file.
    const ReadCase cases[] = {
        {"a quad stays a quad", four + "f 1 2 3 4\n", {4}, {0, 1, 2, 3}},
        {"a pentagon and a triangle",
         four + "v 5 0 0\nf 1 2 3 4 5\nf 5 4 3\n",
         {5, 3},
         {0, 1, 2, 3, 4, 4, 3, 2}},
        {"negative indices count back from the vertices read so far",
         "v 1 0 0\nv 2 0 0\nv 3 0 0\nf -3 -2 -1\nv 4 0 0\nf -1 -2 -3\n",
         {3, 3},
         {0, 1, 2, 3, 2, 1}},
        {"a face may name vertices that come later", "f 1 2 3\n" + four, {3}, {0, 1, 2}},
        {"texture and normal indices are ignored",
         four + "f 1/1 2/2/2 3//3 4/4\n" + "vt 0 0\n",
         {4},
         {0, 1, 2, 3}},
        {"repeated corners are kept", four + "f 1 2 2 3\n", {4}, {0, 1, 1, 2}},
        {"a face of two corners is kept", four + "f 2 1\n", {2}, {1, 0}},
        {"comments, blank lines and CRLF",
         "# a comment\r\n\r\n" + four + "f 1 2 3 # trailing\r\n",
         {3},
         {0, 1, 2}},
        {"a backslash continues the line", four + "f 1 2 \\\n 3 4\n", {4}, {0, 1, 2, 3}},
        {"no end on the last line", four + "f 4 3 2", {3}, {3, 2, 1}},
        {"tabs separate like spaces", four + "f\t1\t2\t3\n", {3}, {0, 1, 2}},
        {"statements that describe no polygon are skipped",
         four + "vn 0 0 1\nvt 0 0\nl 1 2\np 1\ns 1\nusemtl red\nmtllib x.mtl\nf 1 2 3\n",
         {3},
         {0, 1, 2}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeshFile mesh = ReadObj(c.text);
        EXPECT_EQ(mesh.polygonSizes, c.sizes);
        EXPECT_EQ(mesh.polygonVertices, c.corners);
        // The statements skipped in the last case are ones the reader knows, so unlike an unknown
        // word they must leave no warning.
        EXPECT_TRUE(mesh.warnings.empty());
    }
}

TEST(ObjReaderTest, VerticesAreReadInFileOrderAndNeverWelded) {
    // One or three further numbers after the coordinates must be accepted and dropped. The face is
    // needed because a file without one is refused.
    MeshFile mesh = ReadObj("v 1 2 3\nv 1 2 3\nv -0.5 1e-3 +7\nv 1 2 3 1.0\nv 1 2 3 0.5 0.5 0.5\n"
                            "f 1 2 3 4 5\n");
    // ASSERT ends the test on a mismatch, so the lines below cannot index past the end of a
    // shorter vector.
    ASSERT_EQ(mesh.positions.size(), 5u);
    EXPECT_EQ(mesh.positions[0], (std::array<double, 3>{1, 2, 3}));
    EXPECT_EQ(mesh.positions[1], (std::array<double, 3>{1, 2, 3}));
    EXPECT_EQ(mesh.positions[2], (std::array<double, 3>{-0.5, 1e-3, 7}));
    EXPECT_EQ(mesh.positions[3], (std::array<double, 3>{1, 2, 3}));
    EXPECT_EQ(mesh.positions[4], (std::array<double, 3>{1, 2, 3}));
}

TEST(ObjReaderTest, NotANumberAndInfinityAreCoordinates) {
    // 1e999 is beyond the range of a double and must become infinity, while 1e-999 is too small
    // for one and must become 0; neither counts as malformed.
    MeshFile mesh = ReadObj("v nan inf -INF\nv 1e999 -1e999 1e-999\nf 1 2 2\n");
    ASSERT_EQ(mesh.positions.size(), 2u);
    // NaN is unequal even to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(mesh.positions[0][0]));
    EXPECT_EQ(mesh.positions[0][1], INFINITY);
    EXPECT_EQ(mesh.positions[0][2], -INFINITY);
    EXPECT_EQ(mesh.positions[1][0], INFINITY);
    EXPECT_EQ(mesh.positions[1][1], -INFINITY);
    EXPECT_EQ(mesh.positions[1][2], 0.0);
}

// Pairs a file with the objects its polygons are grouped into. The expected ranges follow on from
// one another: {"left", 0, 1} covers polygon 0, so {"right part", 1, 2} starts at 1 and covers
// polygons 1 and 2.
struct ObjectsCase {
    const char* name;
    std::string text;
    // False where the file has neither an o nor a g line. The single unnamed object of such a file
    // differs by this flag from the unnamed one that holds faces before a first name.
    bool namesObjects;
    std::vector<ObjectView> objects;
};

TEST(ObjReaderTest, AnObjectStartsAtEachOOrElseAtEachG) {
    const std::string four = kFourVertices;
    // An o anywhere takes the splitting away from g, which is why "whole" keeps both faces. Names
    // run to the end of the line, inner spaces included, but stop before a comment. The 70000
    // letters of the last case are cut to 65536, followed by three dots.
    const ObjectsCase cases[] = {
        {"no name: one object", four + "f 1 2 3\nf 2 3 4\n", false, {{"", 0, 2}}},
        {"each o starts an object",
         four + "o left\nf 1 2 3\no right part\nf 2 3 4\nf 1 2 4\n",
         true,
         {{"left", 0, 1}, {"right part", 1, 2}}},
        {"g splits when there is no o",
         four + "g a\nf 1 2 3\ng b c\nf 2 3 4\n",
         true,
         {{"a", 0, 1}, {"b c", 1, 1}}},
        {"g does not split when there is an o",
         four + "o whole\ng a\nf 1 2 3\ng b\nf 2 3 4\n",
         true,
         {{"whole", 0, 2}}},
        {"faces before the first name form an unnamed object",
         four + "f 1 2 3\no named\nf 2 3 4\n",
         true,
         {{"", 0, 1}, {"named", 1, 1}}},
        {"an object without faces is left out",
         four + "o empty\no full\nf 1 2 3\no tail\n",
         true,
         {{"full", 0, 1}}},
        {"the same name twice is two objects",
         four + "o a\nf 1 2 3\no a\nf 2 3 4\n",
         true,
         {{"a", 0, 1}, {"a", 1, 1}}},
        {"a comment after the name is not part of it",
         four + "o part # the left one\nf 1 2 3\n",
         true,
         {{"part", 0, 1}}},
        {"a name longer than 64 KB is cut",
         four + "o " + std::string(70000, 'n') + "\nf 1 2 3\n",
         true,
         {{std::string(65536, 'n') + "...", 0, 1}}},
    };
    for (const ObjectsCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeshFile mesh = ReadObj(c.text);
        EXPECT_EQ(mesh.namesObjects, c.namesObjects);
        EXPECT_EQ(ObjectsOf(mesh), c.objects);
    }
}

// Pairs a file that must be refused with the place and the text of the complaint.
struct MalformedCase {
    const char* name;
    std::string text;
    // Counts from 1; 0 stands for a complaint about the file as a whole, such as a missing face.
    std::size_t line;
    // Only a part of the full message has to be given, since the test searches for it.
    const char* message;
};

TEST(ObjReaderTest, EachPolygonKeepsTheLineOfItsStatement) {
    MeshFile mesh = ReadObj("# made by hand\r\n" + std::string(kFourVertices) +
                            "f 1 2 3\r\n\nf 2 3 \\\n 4\n# f 9 9 9\nvt 0 0\nf 3 4 1\n");
    ASSERT_EQ(mesh.polygonSizes.size(), 3u);
    EXPECT_EQ(tessarin_host::PolygonLine(mesh, 0), 6u);
    EXPECT_EQ(tessarin_host::PolygonLine(mesh, 1), 8u);
    EXPECT_EQ(tessarin_host::PolygonLine(mesh, 2), 12u);
}

TEST(ObjReaderTest, ACommentEndsAtItsLineEvenAfterABackslash) {
    const std::string four = kFourVertices;
    // If a backslash could continue a comment, the line below it would be swallowed: the first
    // case would lose vertex 1 and the second its second face. In the third case the face
    // continues into the comment line and ends there with two corners, so the next line is a face
    // of its own.
    const ReadCase cases[] = {
        {"a comment line", "# exported from C:\\assets\\\n" + four + "f 1 2 3\n", {3}, {0, 1, 2}},
        {"a comment after a statement",
         four + "f 1 2 3 # from C:\\assets\\\nf 2 3 4\n",
         {3, 3},
         {0, 1, 2, 1, 2, 3}},
        {"a comment line within a continued statement",
         four + "f 1 2 \\\n# 3 \\\nf 2 3 4\n",
         {2, 3},
         {0, 1, 1, 2, 3}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeshFile mesh = ReadObj(c.text);
        EXPECT_EQ(mesh.polygonSizes, c.sizes);
        EXPECT_EQ(mesh.polygonVertices, c.corners);
    }
}

TEST(ObjReaderTest, ControlCharactersOfTheFileAreEscapedInWarnings) {
    const std::string four = kFourVertices;
    // The statement's word runs up to the space, so both escape sequences belong to it and would
    // reach a terminal if the warning repeated them as they are.
    MeshFile mesh = ReadObj(four + "x\x1b[2J\x1b[H 1\nf 1 2 3\n");
    EXPECT_EQ(mesh.warnings,
              std::vector<std::string>{"line 5: unknown statement \"x\\x1b[2J\\x1b[H\" skipped"});
}

TEST(ObjReaderTest, AHugeIndexIsCutShortInItsMessage) {
    // A message that repeated the index whole would be 20 million characters long; the first 40
    // digits and three dots are expected. The 20-digit indices in the table of malformed files are
    // short enough to appear in full.
    const std::string huge(20'000'000, '9');
    try {
        ReadObj(std::string(kFourVertices) + "f 1 2 " + huge + "\n");
        // Reached only if ReadObj returns normally; without it a file that is wrongly accepted
        // would pass the test.
        ADD_FAILURE() << "read without complaint";
    } catch (const MeshFileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "vertex index " + std::string(40, '9') + "... is out of range");
    }
}

TEST(ObjReaderTest, WarningsGivenBeforeAFailureAreKept) {
    try {
        // Statement names are case-sensitive, so neither F line yields a polygon and the read ends
        // in the error about a missing face.
        ReadObj(std::string(kFourVertices) + "F 1 2 3\nF 2 3 4\n");
        ADD_FAILURE() << "read without complaint";
    } catch (const MeshFileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "the file has no face, so there is nothing to examine");
        // The exception has to carry the warnings, because no mesh is returned that could hold
        // them. They hold the likely reason for the error: the faces were skipped.
        EXPECT_EQ(error.Warnings(),
                  std::vector<std::string>{"line 5: unknown statement \"F\" skipped"});
    }
}

TEST(ObjReaderTest, AnUnknownStatementIsSkippedWithAWarning) {
    MeshFile mesh = ReadObj(std::string(kFourVertices) + "frobnicate 1\nf 1 2 3\nfrobnicate 2\n");
    EXPECT_EQ(mesh.polygonSizes, std::vector<int>{3});
    EXPECT_EQ(mesh.warnings,
              std::vector<std::string>{"line 5: unknown statement \"frobnicate\" skipped"});
}

TEST(ObjReaderTest, AMalformedFileIsRefusedWithItsLineAndWhatIsWrong) {
    const std::string four = kFourVertices;
    // The limits matter here. 2147483647 still fits a 32-bit signed int and is compared with the
    // file's vertex count, while 2147483648 is refused without mentioning that count.
    // -9223372036854775808 has no positive counterpart in 64 bits, so code that negates it would
    // overflow. In the carriage return case one \r belongs to the line's end and the other stays
    // in the word. The literal after \x9B is split because a hexadecimal escape would otherwise
    // take in the digits 31 as well.
    const MalformedCase cases[] = {
        {"index past the last vertex", four + "f 1 2 5\n", 5,
         "vertex index 5 is out of range: the file has 4 vertices"},
        {"later index past the last vertex", "f 1 2 3\nf 1 2 9\n" + four, 2,
         "vertex index 9 is out of range: the file has 4 vertices"},
        {"negative index before the first vertex", "v 0 0 0\nf -1 -2 -3\n", 2,
         "vertex index -2 is out of range: 1 vertex comes before it"},
        {"index 0", four + "f 0 1 2\n", 5, "vertex index 0 is out of range: indices count from 1"},
        {"index too large for any file", four + "f 1 2 99999999999999999999\n", 5,
         "vertex index 99999999999999999999 is out of range"},
        {"index past the largest mesh", four + "f 1 2 9999999999\n", 5,
         "vertex index 9999999999 is out of range"},
        {"the most negative index, whose negation overflows",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 -9223372036854775808\n", 4,
         "vertex index -9223372036854775808 is out of range: 3 vertices come before it"},
        {"one less than the most negative index",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 -9223372036854775807\n", 4,
         "vertex index -9223372036854775807 is out of range: 3 vertices come before it"},
        {"a negative index past any integer", four + "f 1 2 -99999999999999999999\n", 5,
         "vertex index -99999999999999999999 is out of range"},
        {"the largest integer", four + "f 1 2 9223372036854775807\n", 5,
         "vertex index 9223372036854775807 is out of range"},
        {"one past the largest vertex index", four + "f 1 2 2147483648\n", 5,
         "vertex index 2147483648 is out of range"},
        {"the largest vertex index, past the file's vertices", four + "f 1 2 2147483647\n", 5,
         "vertex index 2147483647 is out of range: the file has 4 vertices"},
        {"a later index past the only vertex", "v 0 0 0\nf 1 1 2\n", 2,
         "vertex index 2 is out of range: the file has 1 vertex"},
        {"a continued face is told by its first line", four + "f 1 2 \\\n3 \\\n x\n", 5,
         "\"x\" is not a vertex index"},
        {"vertex with two coordinates", "v 1 2\nf 1 1 1\n", 1,
         "a vertex needs three coordinates, this one has 2"},
        {"vertex with no coordinates", "v\n", 1,
         "a vertex needs three coordinates, this one has 0"},
        {"word for a coordinate", "v 1 abc 3\n", 1, "\"abc\" is not a number"},
        {"decimal comma", "v 1,5 2 3\n", 1, "\"1,5\" is not a number"},
        {"word after the coordinates", "v 1 2 3 w\n", 1, "\"w\" is not a number"},
        {"fractional index", four + "f 1 2.5 3\n", 5, "\"2.5\" is not a vertex index"},
        {"word for an index", four + "f 1 x 3\n", 5, "\"x\" is not a vertex index"},
        {"word for a texture index", four + "f 1/a 2 3\n", 5,
         "\"1/a\" is not a face corner: \"a\" is not an index"},
        {"four parts in a corner", four + "f 1/1/1/1 2 3\n", 5,
         "\"1/1/1/1\" is not a face corner (v, v/vt, v//vn or v/vt/vn)"},
        {"a carriage return before the line's end", four + "f 1 2 3\r\r\n", 5,
         "\"3\\r\" is not a vertex index"},
        {"an escape sequence", four + "f 1 2 \x1b[2J\n", 5, "\"\\x1b[2J\" is not a vertex index"},
        {"the second set of control characters",
         four + "v 1 2 \xC2\x9B"
                "31m\n",
         5, "\"\\u009b31m\" is not a number"},
        {"face without corners", four + "f\n", 5, "a face needs at least one corner"},
        {"no face at all", four, 0, "the file has no face, so there is nothing to examine"},
        {"only lines", four + "l 1 2 3\n", 0, "the file has no face"},
        {"an empty file", "", 0, "the file has no face"},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReadObj(c.text);
            ADD_FAILURE() << "read without complaint";
        } catch (const MeshFileError& error) {
            EXPECT_EQ(error.Line(), c.line);
            // The full message is printed on failure, since a failed search alone would not show
            // what was said instead.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

} // namespace
