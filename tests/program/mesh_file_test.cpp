// Reading a mesh file from disk: the format by the extension, and a clear
// message for a file that cannot be read or is not text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "mesh_file.h"

namespace {

using tessarin_host::MeshFileError;
using tessarin_host::MeshFormat;
using tessarin_host::ReadMeshFile;
using tessarin_host::ReadMeshText;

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
    const char obj[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const char off[] = "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
    EXPECT_EQ(ReadMeshFile(WriteFile("lower.obj", obj)).polygonSizes, std::vector<int>{3});
    EXPECT_EQ(ReadMeshFile(WriteFile("UPPER.OBJ", obj)).polygonSizes, std::vector<int>{3});
    EXPECT_EQ(ReadMeshFile(WriteFile("mixed.Off", off)).polygonSizes, std::vector<int>{3});
    EXPECT_EQ(FailureOf([] { ReadMeshFile(WriteFile("mesh.3ds", "MM")); }),
              "line 0: not a mesh file that can be read: the name must end in .obj, .off, "
              ".ply, .stl, .gltf or .glb");
}

TEST(MeshFileTest, AFileThatCannotBeReadSaysWhy) {
    EXPECT_EQ(FailureOf([] { ReadMeshFile(std::filesystem::path(testing::TempDir()) / "no.obj"); }),
              "line 0: cannot open the file: No such file or directory");
    std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "folder.obj";
    std::filesystem::create_directories(folder);
#ifdef _WIN32
    // Windows does not open a folder as a file at all.
    EXPECT_EQ(FailureOf([&] { ReadMeshFile(folder); }),
              "line 0: cannot open the file: Permission denied");
#else
    EXPECT_EQ(FailureOf([&] { ReadMeshFile(folder); }),
              "line 0: cannot read the file: Is a directory");
#endif
}

TEST(MeshFileTest, BytesThatCannotBeTextAreRefusedWithTheirLine) {
    EXPECT_EQ(
        FailureOf([] { ReadMeshText(std::string("v 0 0 0\nv 1\0 0 0\n", 17), MeshFormat::Obj); }),
        "line 2: a NUL byte: this is not a text file");
    EXPECT_EQ(FailureOf([] { ReadMeshText("OFF\n3 1 0\n\xFF\xFE", MeshFormat::Off); }),
              "line 3: byte 0xff, which is not UTF-8 text: this is not a text file");
}

TEST(MeshFileTest, AByteOrderMarkIsNotPartOfTheFirstStatement) {
    EXPECT_EQ(
        ReadMeshText("\xEF\xBB\xBFOFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", MeshFormat::Off)
            .polygonSizes,
        std::vector<int>{3});
}

} // namespace
