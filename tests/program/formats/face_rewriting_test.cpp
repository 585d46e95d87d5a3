// Rewriting the corners of a file's faces: only the corners that change are
// written anew, each in the form the file gives it; every other byte stays.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "face_rewriting.h"
#include "mesh_file.h"

namespace {

using tessarin_host::ChangedCorners;
using tessarin_host::CornerChanges;
using tessarin_host::CornerWalk;
using tessarin_host::MeshFileError;
using tessarin_host::MeshFormat;

// Puts small OBJ, OFF and PLY files through the rewriters and compares the result byte for byte,
// or the message and line with which a file that differs from the one read is refused. The usual
// path is to take the corners as read, map them with Welded, record the differences with
// ChangesBetween, and pass the new corners and that record on as CornerChanges, with the numbers
// of the faces to leave out where there are any. The rewriters get the file's bytes again and
// check the corners they meet against that record. The OBJ cases of the tables run a second time
// with EveryLineAPiece, and both runs must agree.
struct RewriteCase {
    const char* name;
    std::string bytes;
    // Old vertex to new, both counted from 0; other vertices stay.
    std::map<int, int> welds;
    std::string rewritten;
};

// The corners that `written` changes from `read`, recorded as a weld records
// them.
ChangedCorners ChangesBetween(const std::vector<int>& read, const std::vector<int>& written) {
    ChangedCorners changed;
    // Corners are added in ascending order, each with its old vertex, not its new one. From {0, 1,
    // 3} to {0, 1, 2}, corner 2 is recorded with vertex 3. `written` must be at least as long as
    // `read`.
    for (std::size_t corner = 0; corner < read.size(); ++corner) {
        if (written[corner] != read[corner]) {
            changed.Add(corner, read[corner]);
        }
    }
    return changed;
}

std::vector<int> Welded(std::vector<int> corners, const std::map<int, int>& welds) {
    // Each corner is looked up once, so welds do not chain: with 3 to 2 and 2 to 1, a corner at 3
    // becomes 2.
    for (int& corner : corners) {
        auto found = welds.find(corner);
        corner = found == welds.end() ? corner : found->second;
    }
    return corners;
}

// Each line a piece of its own, the pieces rewritten on three threads: as
// the pieces of a large file are.
tessarin_host::ReadingOptions EveryLineAPiece() {
    tessarin_host::ReadingOptions options;
    options.pieceBytes = 1;
    // The last test of the file recognises these options by the 3 when it labels a mismatch.
    options.threads = 3;
    return options;
}

// Reads the case's text with the program's reader, to have the corners as
// read, and rewrites it; an OBJ text in pieces too.
void ExpectTextRewrites(const RewriteCase& c, MeshFormat format) {
    SCOPED_TRACE(c.name);
    // The reader gives one flat list over all faces, counted from 0 whatever form the text uses:
    // after four vertices, "f -4 -3 -2 -1" is read as 0 1 2 3.
    const std::vector<int> read = tessarin_host::ReadMeshText(c.bytes, format).polygonVertices;
    const std::vector<int> written = Welded(read, c.welds);
    const ChangedCorners changed = ChangesBetween(read, written);
    const CornerChanges changes{written, changed};
    const std::string rewritten = format == MeshFormat::Obj
                                      ? tessarin_host::RewriteObjFaces(c.bytes, changes)
                                      : tessarin_host::RewriteOffFaces(c.bytes, changes);
    EXPECT_EQ(rewritten, c.rewritten);
    // Reading the result back also checks the table itself, since an expected text that names the
    // wrong vertex would not give `written`.
    EXPECT_EQ(tessarin_host::ReadMeshText(rewritten, format).polygonVertices, written);
    if (format == MeshFormat::Obj) {
        EXPECT_EQ(tessarin_host::RewriteObjFaces(c.bytes, changes, EveryLineAPiece()), c.rewritten);
    }
}

const char kFourVertices[] = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

TEST(FaceRewritingTest, ObjCornersChangeInTheirOwnFormAndNothingElseDoes) {
    const std::string v = kFourVertices;
    // The welds count from 0 and OBJ from 1, so {3, 1} turns a 4 into a 2. A negative index
    // depends on where its face stands: vertex 0 is -4 in the face after four vertices, and -5 in
    // the one after the fifth.
    const RewriteCase cases[] = {
        {"texture and normal indices stay",
         v + "f 1/1/1 2//2 3/3 4\n",
         {{3, 1}, {2, 0}},
         v + "f 1/1/1 2//2 1/3 2\n"},
        {"a negative index stays negative, counted from the vertices before the face",
         v + "f -4 -3 -2 -1\nv 5 5 5\nf -5 -1 -2\n",
         {{3, 0}},
         v + "f -4 -3 -2 -4\nv 5 5 5\nf -5 -1 -5\n"},
        {"fewer digits",
         std::string(10, ' ') + "\n" + v + v + v + "f 12 11 10\n",
         {{11, 1}},
         std::string(10, ' ') + "\n" + v + v + v + "f 2 11 10\n"},
        {"a face that goes on in the next line",
         v + "f 1 2 \\\n   3 4 # done\n",
         {{3, 0}},
         v + "f 1 2 \\\n   3 1 # done\n"},
        {"line ends, a byte order mark, comments and other statements stay",
         "\xEF\xBB\xBF# f 4 in a comment\r\n" + v +
             "vt 0 0\r\nl 4 1\r\ng side\r\nusemtl m\r\nf 4 3 2\t # f 4\r\n",
         {{3, 0}},
         "\xEF\xBB\xBF# f 4 in a comment\r\n" + v +
             "vt 0 0\r\nl 4 1\r\ng side\r\nusemtl m\r\nf 1 3 2\t # f 4\r\n"},
        {"a backslash in a comment does not carry the statement on",
         v + "f 1 2 3 # \\\nf 4 3 2\n",
         {{3, 0}},
         v + "f 1 2 3 # \\\nf 1 3 2\n"},
        {"nothing to weld: the same bytes", v + "f 1 2 3 4", {}, v + "f 1 2 3 4"},
    };
    for (const RewriteCase& c : cases) {
        ExpectTextRewrites(c, MeshFormat::Obj);
    }
}

TEST(FaceRewritingTest, OffCornersChangeAndTheCountsVerticesAndColoursStay) {
    const std::string vertices = "0 0 0\n1 0 0\n1 1 0\n0 1 0\n";
    // OFF counts vertices from 0, so the welds show in the text as they are. The first number of a
    // face line is its corner count: in "3 0 1 3 255 0 0" the last corner becomes 2, while the
    // leading 3 and the colours after the corners stay.
    const RewriteCase cases[] = {
        {"counts on their own line, colours after the face",
         "OFF\n4 2 0\n" + vertices + "3 0 1 3 255 0 0\n3 1 2 3 0.5 0.5 0.5\n",
         {{3, 2}},
         "OFF\n4 2 0\n" + vertices + "3 0 1 2 255 0 0\n3 1 2 2 0.5 0.5 0.5\n"},
        {"counts on the keyword's line, comments and blank lines",
         "COFF 4 1 0 # counts\n\n# 3 3 3 3\n" + vertices + "\n  4   3 2 1 0  # face 3\n",
         {{3, 0}, {2, 1}},
         "COFF 4 1 0 # counts\n\n# 3 3 3 3\n" + vertices + "\n  4   0 1 1 0  # face 3\n"},
    };
    for (const RewriteCase& c : cases) {
        ExpectTextRewrites(c, MeshFormat::Off);
    }
}

// A binary PLY of four vertices (float x, y, z) and faces whose element has
// a flag before its list of `indexType` indices and a quality after it.
std::string BinaryPly(bool bigEndian, const std::string& indexType, std::size_t indexSize,
                      const std::vector<std::vector<int>>& faces) {
    std::string bytes =
        std::string("ply\nformat ") + (bigEndian ? "binary_big_endian" : "binary_little_endian") +
        " 1.0\ncomment welded\nelement vertex 4\nproperty float x\n"
        "property float y\nproperty float z\nelement face " +
        std::to_string(faces.size()) + "\nproperty uchar flags\nproperty list uchar " + indexType +
        " vertex_indices\nproperty float quality\nend_header\n";
    // Twelve bytes for the three floats of each vertex. As all bytes are the same, they read alike
    // in both byte orders and need no swapping.
    bytes += std::string(4 * 12, '\x3f');
    auto append = [&](std::uint64_t value, std::size_t size) {
        for (std::size_t k = 0; k < size; ++k) {
            // The value 3 in two bytes becomes 0, 3 when big-endian (shifts 8, then 0) and 3, 0
            // when little-endian (shifts 0, then 8).
            const std::size_t shift = 8 * (bigEndian ? size - 1 - k : k);
            bytes += static_cast<char>((value >> shift) & 0xff);
        }
    };
    for (const std::vector<int>& face : faces) {
        append(7, 1);
        // The list length is a uchar, so a face can have at most 255 corners here.
        append(face.size(), 1);
        for (int index : face) {
            std::uint64_t bits = static_cast<std::uint64_t>(index);
            // append shifts an integer, so a floating-point index goes in as its bit pattern,
            // copied with memcpy. `indexSize` must fit the type named, 4 for float and 8 for
            // double, as nothing here checks it.
            if (indexType == "float") {
                const float value = static_cast<float>(index);
                std::uint32_t valueBits;
                std::memcpy(&valueBits, &value, sizeof valueBits);
                bits = valueBits;
            } else if (indexType == "double") {
                const double value = index;
                std::memcpy(&bits, &value, sizeof bits);
            }
            append(bits, indexSize);
        }
        // The quality goes through append as well, so that it follows the byte order of the file.
        append(0x3f000000u, 4);
    }
    return bytes;
}

// The PLY file with an element "edge" of one int after its faces.
std::string WithEdgeAfterFaces(std::string ply, bool bigEndian) {
    // PLY data follow in the order in which the header declares the elements. Declared last, just
    // before "end_header", the edge therefore has its data at the very end.
    ply.insert(ply.find("end_header\n"), "element edge 1\nproperty int vertex1\n");
    // The length is given because the bytes contain zeros: built from the literal alone, the
    // big-endian string would end at its first byte and be empty.
    return ply + (bigEndian ? std::string("\0\0\0\x05", 4) : std::string("\x05\0\0\0", 4));
}

std::string RewriteFaces(std::string_view bytes, MeshFormat format, const CornerChanges& changes) {
    switch (format) {
    case MeshFormat::Obj:
        return tessarin_host::RewriteObjFaces(bytes, changes);
    case MeshFormat::Off:
        return tessarin_host::RewriteOffFaces(bytes, changes);
    // PLY is the default and not a case of its own, so that each path returns a value.
    default:
        return tessarin_host::RewritePlyFaces(bytes, changes);
    }
}

TEST(FaceRewritingTest, AFaceLeftOutTakesItsRecordAndTheFaceCountIsLowered) {
    struct DropCase {
        const char* name;
        MeshFormat format;
        std::string bytes;
        std::map<int, int> welds;
        // Face numbers counted from 0 in the file as read, in ascending order.
        std::vector<std::size_t> dropped;
        std::string rewritten;
    };
    const std::string v = kFourVertices;
    const std::string vertices = "0 0 0\n1 0 0\n1 1 0\n0 1 0\n";
    // An ascii PLY whose vertices carry a colour, its faces a flag after
    // their corners, and its edges come after the faces.
    auto plyHeader = [](const std::string& faces, const std::string& edges) {
        // The comment and obj_info lines also contain "element face 3", and must keep it while the
        // count of the real element line goes down. A search for the text alone would change the
        // wrong line.
        return "ply\nformat ascii 1.0\ncomment element face 3\nelement vertex 4\n"
               "property float x\nproperty float y\nproperty float z\nproperty uchar red\n"
               "obj_info element face 3\nelement face " +
               faces +
               "\nproperty list uchar int vertex_indices\nproperty uchar flag\n"
               "element edge " +
               edges + "\nproperty int vertex1\nend_header\n";
    };
    const std::string plyVertices = "0 0 0 255\n1 0 0 255\n1 1 0 255\n0 1 0 255\n";
    std::string nineFaces;
    for (int k = 0; k < 9; ++k) {
        // Each face carries its own number as its flag, so leaving out the wrong one would show in
        // the bytes.
        nineFaces += "3 0 1 2 " + std::to_string(k) + "\n";
    }
    const std::string tenFaces = nineFaces + "3 2 1 0 9\n";
    auto crlf = [](const std::string& text) {
        std::string lines;
        for (char c : text) {
            // Applied to a whole file, header and rows alike, so that no bare line feed is left in
            // it.
            lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        return lines;
    };
    std::vector<std::vector<int>> tenBinaryFaces(10, {0, 1, 2});
    // Faces 1 and 9 differ from the other eight, so the result equals `eightBinaryFaces` only if
    // exactly these two are left out.
    tenBinaryFaces[1] = {2, 1, 0};
    tenBinaryFaces[9] = {1, 2, 3};
    const std::vector<std::vector<int>> eightBinaryFaces(8, {0, 1, 2});
    // A face that goes takes its whole statement along: continued lines, trailing comment and line
    // end. What stands around it stays, such as the blank line after the dropped ascii PLY face.
    // OBJ has no face count, but in OFF and PLY the count is lowered, and it may lose digits: "10"
    // becomes "9", "12" becomes "1", and all that follows moves forward.
    const DropCase cases[] = {
        {"an OBJ face among faces welded",
         MeshFormat::Obj,
         v + "f 1 2 3\nf 3 2 1\nf 4 3 1\n",
         {{3, 0}},
         {1},
         v + "f 1 2 3\nf 1 3 1\n"},
        {"an OBJ face over two lines, with a comment",
         MeshFormat::Obj,
         v + "f 1 2 3\nf 3 2 \\\n  1 # the copy\nvt 0 0\n",
         {},
         {1},
         v + "f 1 2 3\nvt 0 0\n"},
        {"the last OBJ face, with no line end",
         MeshFormat::Obj,
         v + "f 1 2 3\r\nf 3 2 1",
         {},
         {1},
         v + "f 1 2 3\r\n"},
        {"the last OBJ face, going on past the end of the file",
         MeshFormat::Obj,
         v + "f 1 2 3\nf 3 2 1 \\",
         {},
         {1},
         v + "f 1 2 3\n"},
        {"the last OBJ face, going on over an empty last line",
         MeshFormat::Obj,
         v + "f 1 2 3\nf 3 2 1\\\n",
         {},
         {1},
         v + "f 1 2 3\n"},
        {"the first OBJ face, after a byte order mark",
         MeshFormat::Obj,
         "\xEF\xBB\xBF" + v + "f 1 2 3\nf 3 2 1\n",
         {},
         {0},
         "\xEF\xBB\xBF" + v + "f 3 2 1\n"},
        {"OFF counts on their own line",
         MeshFormat::Off,
         "OFF\n4 3 0\n" + vertices + "3 0 1 2 255 0 0\n3 2 1 0\n3 0 1 3\n",
         {{3, 2}},
         {1},
         "OFF\n4 2 0\n" + vertices + "3 0 1 2 255 0 0\n3 0 1 2\n"},
        {"OFF counts on the keyword's line",
         MeshFormat::Off,
         "OFF 4 12 0\n" + vertices +
             "3 0 1 2\n3 2 1 0\n3 1 2 0\n3 0 1 3\n3 0 1 3\n"
             "3 0 1 3\n3 0 1 3\n3 0 1 3\n3 0 1 3\n3 0 1 3\n3 0 1 3\n3 0 1 3\n",
         {},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         "OFF 4 1 0\n" + vertices + "3 0 1 2\n"},
        {"an ascii PLY face whose corners were welded, comments and extra properties kept",
         MeshFormat::Ply,
         plyHeader("3", "0") + plyVertices + "3 0 1 3 7\n3 3 1 0 7\n\n3 0 2 3 7\n",
         {{3, 2}},
         {1},
         plyHeader("2", "0") + plyVertices + "3 0 1 2 7\n\n3 0 2 2 7\n"},
        {"the last ascii PLY face, an element after the faces, the count one digit shorter",
         MeshFormat::Ply,
         crlf(plyHeader("10", "1") + plyVertices + tenFaces + "5\n"),
         {},
         {9},
         crlf(plyHeader("9", "1") + plyVertices + nineFaces + "5\n")},
        {"the last ascii PLY face, with no line end",
         MeshFormat::Ply,
         plyHeader("2", "0") + plyVertices + "3 0 1 2 7\n3 2 1 0 7",
         {},
         {1},
         plyHeader("1", "0") + plyVertices + "3 0 1 2 7\n"},
        {"a little-endian PLY face whose corners were welded",
         MeshFormat::Ply,
         BinaryPly(false, "int", 4, {{0, 1, 3}, {3, 1, 0}, {0, 2, 3}}),
         {{3, 2}},
         {1},
         BinaryPly(false, "int", 4, {{0, 1, 2}, {0, 2, 2}})},
        {"the first big-endian PLY face",
         MeshFormat::Ply,
         BinaryPly(true, "ushort", 2, {{0, 1, 2}, {2, 1, 0}}),
         {},
         {0},
         BinaryPly(true, "ushort", 2, {{2, 1, 0}})},
        {"big-endian PLY faces with an element after them, the count one digit shorter",
         MeshFormat::Ply,
         WithEdgeAfterFaces(BinaryPly(true, "int", 4, tenBinaryFaces), true),
         {},
         {1, 9},
         WithEdgeAfterFaces(BinaryPly(true, "int", 4, eightBinaryFaces), true)},
        {"the last little-endian PLY face, with an element after the faces",
         MeshFormat::Ply,
         WithEdgeAfterFaces(BinaryPly(false, "uint", 4, {{0, 1, 2}, {2, 1, 0}}), false),
         {},
         {1},
         WithEdgeAfterFaces(BinaryPly(false, "uint", 4, {{0, 1, 2}}), false)},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        const tessarin_host::MeshFile read = tessarin_host::ReadMeshBytes(c.bytes, c.format, {});
        const std::vector<int> written = Welded(read.polygonVertices, c.welds);
        // The corners of the faces to be left out stay in both lists, so that corner numbers
        // remain those of the file as read. With face 1 of three triangles dropped, face 2 still
        // has corners 6 to 8.
        const ChangedCorners changed = ChangesBetween(read.polygonVertices, written);
        const std::string rewritten =
            RewriteFaces(c.bytes, c.format, {written, changed, c.dropped});
        EXPECT_EQ(rewritten, c.rewritten);
        // polygonSizes holds one entry per face, so this checks that the lowered count and the
        // remaining records still make a readable file.
        EXPECT_EQ(tessarin_host::ReadMeshBytes(rewritten, c.format, {}).polygonSizes.size(),
                  read.polygonSizes.size() - c.dropped.size());
        if (c.format == MeshFormat::Obj) {
            EXPECT_EQ(tessarin_host::RewriteObjFaces(c.bytes, {written, changed, c.dropped},
                                                     EveryLineAPiece()),
                      c.rewritten);
        }
    }
}

TEST(FaceRewritingTest, PlyCornersChangeInTheirOwnTypeAndByteOrder) {
    const std::vector<std::vector<int>> read = {{0, 1, 3}, {1, 2, 3}};
    const std::vector<std::vector<int>> welded = {{0, 1, 2}, {1, 2, 2}};
    // The same faces as above, corner after corner in one list, which is the form that the record
    // of changes uses.
    const std::vector<int> readCorners = {0, 1, 3, 1, 2, 3};
    const std::vector<int> weldedCorners = {0, 1, 2, 1, 2, 2};
    struct PlyCase {
        const char* name;
        std::string bytes;
        std::string rewritten;
    };
    const std::string asciiHeader =
        "ply\r\nformat ascii 1.0\r\nelement vertex 4\r\n"
        "property double x\r\nproperty double y\r\nproperty double z\r\n"
        "element face 2\r\nproperty list uchar int vertex_index\r\n"
        "property list uchar float vertex_indices\r\n"
        "element edge 1\r\nproperty int vertex1\r\nend_header\r\n";
    const std::string asciiVertices = "0 0 0\r\n1 0 0\r\n1 1 0\r\n0 1 0\r\n";
    // A face row of the ascii case holds two lists. In "2 3 3 3 0 1 3" the first is "2 3 3",
    // belonging to vertex_index, and stays although it names vertex 3; the second is "3 0 1 3",
    // whose last corner becomes 2. In the next row the corner "3.0" is replaced as a whole by "2",
    // and the edge's 3 after the faces stays.
    const PlyCase cases[] = {
        {"ascii: vertex_indices before vertex_index, other lists skipped",
         asciiHeader + asciiVertices + "2 3 3 3 0 1 3\r\n\r\n1 3  3 1 2 3.0\r\n3\r\n",
         asciiHeader + asciiVertices + "2 3 3 3 0 1 2\r\n\r\n1 3  3 1 2 2\r\n3\r\n"},
        {"little-endian int indices", BinaryPly(false, "int", 4, read),
         BinaryPly(false, "int", 4, welded)},
        {"big-endian ushort indices", BinaryPly(true, "ushort", 2, read),
         BinaryPly(true, "ushort", 2, welded)},
        {"float indices", BinaryPly(false, "float", 4, read), BinaryPly(false, "float", 4, welded)},
        {"big-endian double indices", BinaryPly(true, "double", 8, read),
         BinaryPly(true, "double", 8, welded)},
    };
    const ChangedCorners changed = ChangesBetween(readCorners, weldedCorners);
    for (const PlyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tessarin_host::RewritePlyFaces(c.bytes, {weldedCorners, changed}), c.rewritten);
    }
}

// What the message of the error that `rewrite` throws says, with its line.
template <typename Rewrite> std::string FailureOf(Rewrite rewrite) {
    try {
        rewrite();
    } catch (const MeshFileError& error) {
        return "line " + std::to_string(error.Line()) + ": " + error.what();
    }
    // Reached when `rewrite` returns normally, so that a fault that was not noticed shows up as a
    // readable mismatch. Exceptions of other types are not caught here.
    return "no failure";
}

TEST(FaceRewritingTest, AFileWhoseFacesAreNotThoseReadIsNotRewritten) {
    const std::string obj = std::string(kFourVertices) + "f 1 2 3\nf 1 3 4\n";
    const std::vector<int> read = {0, 1, 2, 0, 2, 3};
    const std::vector<int> written = {0, 1, 2, 0, 2, 1};
    // Records one change: corner 5, the last of the second face, from vertex 3 to 1.
    const ChangedCorners weld = ChangesBetween(read, written);
    const std::string changed = "the file is not as it was when it was read (it may have "
                                "changed meanwhile): ";
    EXPECT_EQ(FailureOf([&] {
                  tessarin_host::RewriteObjFaces(
                      obj, {written, ChangesBetween({0, 1, 2, 0, 3, 3}, written)});
              }),
              "line 6: " + changed + "a corner names another vertex");
    EXPECT_EQ(FailureOf([&] {
                  tessarin_host::RewriteObjFaces(obj + "f 1 2 4\n", {written, weld});
              }),
              "line 7: " + changed + "its faces have more corners");
    EXPECT_EQ(FailureOf([&] {
                  // One face gives three corners where six were read, which shows only at the end,
                  // so the error names the last line.
                  tessarin_host::RewriteOffFaces(
                      "OFF\n4 1 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 2\n", {written, weld});
              }),
              "line 7: " + changed + "its faces have fewer corners");
    EXPECT_EQ(FailureOf([&] {
                  tessarin_host::RewritePlyFaces(BinaryPly(false, "int", 4, {{0, 1, 2}}),
                                                 {written, weld});
              }),
              "line 0: " + changed + "its faces have fewer corners");
    EXPECT_EQ(FailureOf([&] {
                  // Two faces are to be left out, but the header counts one. This is found at the
                  // header, whose eighth line is "element face 1", ahead of the shortage of
                  // corners that the call above reports.
                  tessarin_host::RewritePlyFaces(BinaryPly(false, "int", 4, {{0, 1, 2}}),
                                                 {written, weld, std::vector<std::size_t>{0, 1}});
              }),
              "line 8: " + changed + "the face count is not the one read");
    // The header is read as the reader reads it, and says what changed there.
    EXPECT_EQ(FailureOf([&] {
                  tessarin_host::RewritePlyFaces("ply\nformat ascii 1.0\nelement vertex 4\n",
                                                 {written, weld});
              }),
              "line 3: " + changed + "the header ends without an \"end_header\" line");
}

TEST(FaceRewritingTest, AnObjFileInPiecesFailsAtItsFirstFaultAsAWholeOneDoes) {
    const std::string obj =
        std::string(kFourVertices) + "f 1 2 3\nf 1 3 4\nv 0 0 1\nf -1 -2 \\\n -3\n";
    const std::vector<int> read = {0, 1, 2, 0, 2, 3, 4, 3, 2};
    const std::string changed = "the file is not as it was when it was read (it may have "
                                "changed meanwhile): ";
    struct FaultCase {
        const char* name;
        std::string bytes;
        std::vector<int> read;
        std::string failure;
    };
    std::vector<int> otherAtTheEnd = read;
    otherAtTheEnd.back() = 1;
    std::vector<int> twoOthers = otherAtTheEnd;
    twoOthers[3] = 1;
    const FaultCase cases[] = {
        {"a corner of the face over two lines, counted back", obj, otherAtTheEnd,
         "line 8: " + changed + "a corner names another vertex"},
        {"the first of two faults", obj, twoOthers,
         "line 6: " + changed + "a corner names another vertex"},
        {"a corner that names nothing, before another fault", obj + "f x 1 2\n", twoOthers,
         "line 6: " + changed + "a corner names another vertex"},
        {"a corner that names nothing", obj + "f x 1 2\n", read,
         "line 10: " + changed + "a corner names no vertex"},
        {"more corners", obj + "f 1 2 4\n", read,
         "line 10: " + changed + "its faces have more corners"},
        {"fewer corners", std::string(kFourVertices) + "f 1 2 3\n\n", read,
         "line 6: " + changed + "its faces have fewer corners"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All corners are welded to vertex 0. Those that were 0 already are not recorded, so the
        // check meets both changed and unchanged corners.
        const std::vector<int> written(c.read.size(), 0);
        const ChangedCorners weld = ChangesBetween(c.read, written);
        EXPECT_EQ(FailureOf([&] {
                      tessarin_host::RewriteObjFaces(c.bytes, {written, weld});
                  }),
                  c.failure);
        EXPECT_EQ(FailureOf([&] {
                      // Pieces on several threads may come upon their faults in any order, and
                      // lines and negative indices depend on the pieces before. The failure must
                      // still be that of the run in one piece, line included.
                      tessarin_host::RewriteObjFaces(c.bytes, {written, weld}, EveryLineAPiece());
                  }),
                  c.failure);
    }
}

// Walks the corners from `start` on, each naming what `read` holds, and says
// where the walk first went wrong, if it did.
std::string WalkedFrom(const CornerChanges& changes, std::size_t start,
                       const std::vector<int>& read) {
    // Declared outside the try block so that the handler can name the corner at which the walk
    // stopped.
    std::size_t corner = start;
    try {
        CornerWalk walk(changes, start, 0);
        for (; corner < read.size(); ++corner) {
            // Next takes the vertex that the file names and returns the one to write, or throws if
            // the file does not name the vertex that was read.
            if (walk.Next(read[corner], 1) != changes.written[corner]) {
                return "corner " + std::to_string(corner) + " is not written as it is to be";
            }
        }
        // Called once all corners have been passed. If it throws, the message names corner
        // read.size(), one past the last.
        walk.Finish(1);
    } catch (const MeshFileError& error) {
        return "corner " + std::to_string(corner) + ": " + error.what();
    }
    return "every corner as read";
}

TEST(FaceRewritingTest, AWalkFromAnyCornerChecksEachAgainstTheCornerRead) {
    // More than two runs of 512 corners, whose counts a walk that starts
    // inside the record goes by.
    constexpr std::size_t kCorners = 1100;
    struct RecordCase {
        const char* name;
        // A plain function pointer, so the lambdas below can capture nothing. They can still use
        // kCorners, because it is a constant expression.
        bool (*changes)(std::size_t corner);
    };
    const RecordCase cases[] = {
        {"no corner changed", [](std::size_t) { return false; }},
        {"every corner changed", [](std::size_t) { return true; }},
        {"every third corner", [](std::size_t corner) { return corner % 3 == 0; }},
        {"the first and the last",
         [](std::size_t corner) { return corner == 0 || corner == kCorners - 1; }},
        {"on either side of the borders of words and of runs",
         [](std::size_t corner) {
             // The pairs 63 and 64, 511 and 512, and 1023 and 1024 are neighbours with a border
             // between them, so an error of one in finding a word or a run would show.
             return corner == 63 || corner == 64 || corner == 511 || corner == 512 ||
                    corner == 1023 || corner == 1024;
         }},
        {"none after the first run",
         [](std::size_t corner) { return corner < 512 && corner % 2 == 1; }},
    };
    // Starts at a border, just before it and just after it. From kCorners itself no corner is
    // left, and only Finish is checked.
    const std::size_t starts[] = {0, 1, 63, 64, 65, 511, 512, 513, 1024, kCorners - 1, kCorners};
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> read(kCorners);
        std::vector<int> written(kCorners);
        for (std::size_t corner = 0; corner < kCorners; ++corner) {
            // The vertices read run from 1 to 7 and are never 0, while a changed corner is written
            // as 0. A corner picked by the case therefore always differs, and the record holds
            // exactly the corners picked.
            read[corner] = static_cast<int>(corner % 7) + 1;
            written[corner] = c.changes(corner) ? 0 : read[corner];
        }
        const ChangedCorners changed = ChangesBetween(read, written);
        const CornerChanges changes{written, changed};
        for (std::size_t start : starts) {
            SCOPED_TRACE("from corner " + std::to_string(start));
            EXPECT_EQ(WalkedFrom(changes, start, read), "every corner as read");
            // One past the last corner, where read[start] below would be out of range.
            if (start == kCorners) {
                continue;
            }
            // The file changed since: the corner names another vertex, or
            // the one that it is to be written as.
            EXPECT_THROW(CornerWalk(changes, start, 0).Next(read[start] + 1, 1), MeshFileError);
            // For a corner left as it was, written[start] equals read[start] and would rightly be
            // accepted.
            if (c.changes(start)) {
                EXPECT_THROW(CornerWalk(changes, start, 0).Next(written[start], 1), MeshFileError);
            }
        }
    }
}

TEST(FaceRewritingTest, OnlyTheCornersRecordedAsChangedMayNameOtherVerticesThanTheirCopy) {
    const std::string v = kFourVertices;
    const std::vector<int> read = {0, 1, 2, 0, 2, 3};
    const std::string changed = "the file is not as it was when it was read (it may have "
                                "changed meanwhile): ";
    struct FileCase {
        const char* name;
        std::string bytes;
        std::vector<int> written;
        // The copy, or the failure with its line.
        std::string result;
    };
    // In the copy already welded, the last corner is to go from vertex 3 to 0, but the file has 0
    // there already; it is refused, as the record says that it was 3. In the last case corner 2 is
    // not recorded and so must still be vertex 2, but "f 1 2 4" names 3.
    const FileCase cases[] = {
        {"no corner changed: the same bytes", v + "f 1 2 3\nf 1 3 4\n", read,
         v + "f 1 2 3\nf 1 3 4\n"},
        {"every corner changed",
         v + "f 1 2 3\nf 1 3 4\n",
         {1, 2, 3, 1, 3, 0},
         v + "f 2 3 4\nf 2 4 1\n"},
        {"a changed corner that the file names as it is to be written: a copy "
         "already welded",
         v + "f 1 2 3\nf 1 3 1\n",
         {0, 1, 2, 0, 2, 0},
         "line 6: " + changed + "a corner names another vertex"},
        {"a corner left as it was that names another vertex",
         v + "f 1 2 4\nf 1 3 4\n",
         {0, 1, 2, 0, 2, 0},
         "line 5: " + changed + "a corner names another vertex"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ChangedCorners weld = ChangesBetween(read, c.written);
        for (const tessarin_host::ReadingOptions& reading :
             {tessarin_host::ReadingOptions(), EveryLineAPiece()}) {
            // Holds either the rewritten text or the failure, so that one comparison covers both
            // kinds of case and a failure where a copy is expected shows its message.
            std::string result;
            try {
                result = tessarin_host::RewriteObjFaces(c.bytes, {c.written, weld}, reading);
            } catch (const MeshFileError& error) {
                result = "line " + std::to_string(error.Line()) + ": " + error.what();
            }
            EXPECT_EQ(result, c.result) << "in " << (reading.threads == 3 ? "pieces" : "one");
        }
    }
}

} // namespace
