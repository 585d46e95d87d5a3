// Reading a mesh file from disk: the format by the extension, and a clear
// message for a file that cannot be read or is not text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "mesh_file.h"

namespace {

using tessarin_host::MeshFileError;
using tessarin_host::MeshFormat;
using tessarin_host::ReadMeshFile;
using tessarin_host::ReadMeshText;

// Binary mode keeps the bytes as given, with no change of line ends on Windows. The stream is a
// temporary that closes at the end of its statement, so the file is complete before its path is
// returned. A file of the same name is overwritten, and the folder is common to the tests.
std::filesystem::path WriteFile(const std::string& name, const std::string& bytes) {
    std::filesystem::path path = std::filesystem::path(testing::TempDir()) / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The message of the MeshFileError that `read` throws, with its line.
template <typename Read> std::string FailureOf(Read read) {
    try {
        read();
    } catch (const MeshFileError& error) {
        return "line " + std::to_string(error.Line()) + ": " + error.what();
    }
    return "no failure";
}

TEST(MeshFileTest, TheExtensionTellsTheFormatInAnyCase) {
    // The same triangle in both formats: OBJ counts vertices from 1, OFF from 0.
    const char obj[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const char off[] = "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
    EXPECT_EQ(ReadMeshFile(WriteFile("lower.obj", obj)).polygonSizes, std::vector<int>{3});
    EXPECT_EQ(ReadMeshFile(WriteFile("UPPER.OBJ", obj)).polygonSizes, std::vector<int>{3});
    EXPECT_EQ(ReadMeshFile(WriteFile("mixed.Off", off)).polygonSizes, std::vector<int>{3});
    EXPECT_EQ(FailureOf([] { ReadMeshFile(WriteFile("mesh.3ds", "MM")); }),
              "line 0: not a mesh file that can be read: the name must end in .obj, .off, "
              ".ply, .stl, .gltf or .glb");
}

TEST(MeshFileTest, ANameThatIsOnlyTheExtensionTellsTheFormat) {
    const char obj[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    // The standard library's extension() is empty for a name such as ".obj", since it takes a
    // leading dot as part of the stem. Such names therefore need handling of their own, and "obj"
    // without the dot must still be refused.
    std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "only_extension";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / ".obj") << obj;
    std::ofstream(folder / "obj") << obj;
    EXPECT_EQ(ReadMeshFile(folder / ".obj").polygonSizes, std::vector<int>{3});
    EXPECT_EQ(tessarin_host::FormatOfFile(".OFF"), tessarin_host::MeshFormat::Off);
    EXPECT_EQ(FailureOf([&] { ReadMeshFile(folder / "obj"); }),
              "line 0: not a mesh file that can be read: the name must end in .obj, .off, "
              ".ply, .stl, .gltf or .glb");
}

TEST(MeshFileTest, AFileThatCannotBeReadSaysWhy) {
    EXPECT_EQ(FailureOf([] { ReadMeshFile(std::filesystem::path(testing::TempDir()) / "no.obj"); }),
              "line 0: cannot open the file: No such file or directory");
    // The folder's name ends in .obj so that it gets past the check of the extension and fails for
    // being a directory.
    std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "folder.obj";
    std::filesystem::create_directories(folder);
    // The same words everywhere, though Windows refuses to open a directory
    // at all ("Permission denied") and Linux fails on reading it.
    EXPECT_EQ(FailureOf([&] { ReadMeshFile(folder); }),
              "line 0: cannot read the file: it is a directory");
}

TEST(MeshFileTest, BytesThatCannotBeTextAreRefusedWithTheirLine) {
    // The length is passed because a string made from the bare literal would end at the NUL. The
    // first line has 8 bytes and the second 9, counting the NUL and the line ends, which makes 17.
    EXPECT_EQ(
        FailureOf([] { ReadMeshText(std::string("v 0 0 0\nv 1\0 0 0\n", 17), MeshFormat::Obj); }),
        "line 2: a NUL byte: this is not a text file");
    EXPECT_EQ(FailureOf([] { ReadMeshText("OFF\n3 1 0\n\xFF\xFE", MeshFormat::Off); }),
              "line 3: byte 0xff, which is not UTF-8 text: this is not a text file");
}

TEST(MeshFileTest, TheFirstFaultInTheFileIsTheOneReported) {
    struct FaultCase {
        const char* name;
        std::string text;
        const char* failure;
    };
    const FaultCase cases[] = {
        {"bytes that are not text after a malformed line",
         std::string("v 0 0 0\nv 1 0\nv 0 \0 0\n", 23),
         "line 2: a vertex needs three coordinates, this one has 2"},
        {"bytes that are not text before a malformed line",
         std::string("v 0 0 0\nv 1 \0 0\nv 0 0\n", 23),
         "line 2: a NUL byte: this is not a text file"},
        {"bytes that are not text in a later line of a statement", "v 0 0 0\nv 1 0 \\\n\xC3\x28\n",
         "line 3: byte 0xc3, which is not UTF-8 text: this is not "
         "a text file"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FailureOf([&] { ReadMeshText(c.text, MeshFormat::Obj); }), c.failure);
    }
}

TEST(MeshFileTest, LinesEndedByALoneCarriageReturnAreSaidToBeNotRead) {
    EXPECT_EQ(
        FailureOf([] { ReadMeshText("v 0 0 0\rv 1 0 0\rv 0 1 0\rf 1 2 3\r", MeshFormat::Obj); }),
        "line 1: \"0\\rv\" is not a number (the file's lines end with a lone carriage "
        "return, \\r, which does not end a line here: only \\n and \\r\\n do)");
    EXPECT_EQ(FailureOf([] { ReadMeshText("OFF\r3 1 0\r0 0 0\r", MeshFormat::Off); }),
              "line 1: not an OFF file: it must begin with the keyword OFF (the file's lines end "
              "with a lone carriage return, \\r, which does not end a line here: only \\n and "
              "\\r\\n do)");
}

TEST(MeshFileTest, AFailureKeepsTheWarningsBeforeIt) {
    try {
        // Statements are told apart by case, so the capital F is skipped with a warning. That
        // leaves three vertices and no face, and the read fails; the warning is what explains why.
        ReadMeshFile(WriteFile("capital.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nF 1 2 3\n"));
        // Without this, a read that throws nothing would pass the test with no check made.
        ADD_FAILURE() << "read without complaint";
    } catch (const MeshFileError& error) {
        EXPECT_EQ(error.Warnings(),
                  std::vector<std::string>{"line 4: unknown statement \"F\" skipped"});
    }
}

TEST(MeshFileTest, PolygonLinesPastFourBillionAreKept) {
    tessarin_host::MeshFile mesh;
    // The values lie around multiples of 2^32: one below it, 2^32 itself, 2^32 + 4 and 3 * 2^32 +
    // 1. Kept in 32 bits the last three would come back as 0, 4 and 1. The step to the last also
    // passes two multiples at once, so counting a single wrap would not be enough.
    const std::uint64_t lines[] = {7, 4'294'967'295, 4'294'967'296, 4'294'967'300, 12'884'901'889};
    for (std::uint64_t line : lines) {
        tessarin_host::AddPolygonLine(mesh, line);
    }
    for (std::size_t k = 0; k < std::size(lines); ++k) {
        EXPECT_EQ(tessarin_host::PolygonLine(mesh, k), lines[k]);
    }
    // Still one entry for each polygon: what is needed beyond it for large lines may not be stored
    // as extra entries here.
    EXPECT_EQ(mesh.polygonLines.size(), std::size(lines));
}

#ifndef _WIN32
// These devices never end, so a reader that took in the whole file before looking at it would not
// return. The links give them names whose extension tells a format.
TEST(MeshFileTest, EndlessBytesThatAreNotTextEndAtTheirFirstFault) {
    std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "devices";
    std::filesystem::create_directories(folder);
    // Links left by an earlier run must go first, as create_symlink throws when the name is taken.
    std::filesystem::remove(folder / "zero.obj");
    std::filesystem::remove(folder / "random.off");
    std::filesystem::create_symlink("/dev/zero", folder / "zero.obj");
    std::filesystem::create_symlink("/dev/urandom", folder / "random.off");
    EXPECT_EQ(FailureOf([&] { ReadMeshFile(folder / "zero.obj"); }),
              "line 1: a NUL byte: this is not a text file");
    // The bytes differ from run to run, and with them the line and the byte named, so only the end
    // of the message is compared.
    EXPECT_NE(
        FailureOf([&] { ReadMeshFile(folder / "random.off"); }).find(": this is not a text file"),
        std::string::npos);
}

TEST(MeshFileTest, APipeIsReadAsItComes) {
    const std::filesystem::path fifo = std::filesystem::path(testing::TempDir()) / "fed.obj";
    // mkfifo fails on a name that exists, so a pipe from an earlier run is removed.
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // More than a block of statements after the face, as `yes` would give.
    std::thread feeder([&] {
        std::ofstream out(fifo, std::ios::binary);
        out << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
        for (int k = 0; k < 4'000'000; ++k) {
            out << "y\n";
        }
    });
    tessarin_host::MeshFile mesh = ReadMeshFile(fifo);
    feeder.join();
    EXPECT_EQ(mesh.polygonSizes, std::vector<int>{3});
    // Four million equal statements give one warning, with the line of the first: the four lines
    // of the mesh come before it.
    EXPECT_EQ(mesh.warnings, std::vector<std::string>{"line 5: unknown statement \"y\" skipped"});
}
#endif

TEST(MeshFileTest, AByteOrderMarkIsNotPartOfTheFirstStatement) {
    // Left in place, the three bytes of the mark would stick to OFF and the keyword would not be
    // recognised. The escape \xBF ends before the O only because O is not a hexadecimal digit.
    EXPECT_EQ(
        ReadMeshText("\xEF\xBB\xBFOFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", MeshFormat::Off)
            .polygonSizes,
        std::vector<int>{3});
}

} // namespace
