// The welded copy of a file: checked again at the same threshold, it has no
// duplicate edges, and it differs from the file only in the corners of its
// faces. On every example and on generated split meshes of each format.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "mesh_file.h"
#include "object_run.h"
#include "scene_building.h"
#include "seam_mesh.h"
#include "standin.h"
#include "vertex_weld.h"
#include "welded_copy.h"

namespace {

using tessarin_host::MeshFile;
using tessarin_host::MeshFormat;

// A welded copy: its bytes, and what welding did to each object.
struct WeldedCopy {
    std::string bytes;
    std::vector<tessarin_host::WeldOutcome> objects;
};

// Welds each object of the file read from `bytes`, as the program does, and
// writes the copy.
WeldedCopy WeldFile(const std::string& bytes, MeshFormat format, double threshold) {
    MeshFile file = tessarin_host::ReadMeshText(bytes, format);
    const std::vector<int> read = file.polygonVertices;
    WeldedCopy copy;
    for (const tessarin_host::FileObject& object : file.objects) {
        copy.objects.push_back(tessarin_host::WeldObject(file, object, threshold));
    }
    copy.bytes = tessarin_host::WeldedCopyBytes(bytes, format, read, file);
    return copy;
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The lines of a text that are no face, as the format writes faces.
std::vector<std::string> LinesOtherThanFaces(const std::string& text, MeshFormat format,
                                             std::size_t vertexCount) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::size_t records = 0;
    for (std::string line; std::getline(in, line);) {
        const bool isFace = format == MeshFormat::Obj
                                ? line.rfind("f ", 0) == 0
                                : !line.empty() && line[0] != '#' && ++records > vertexCount + 2;
        if (!isFace) {
            lines.push_back(line);
        }
    }
    return lines;
}

// A split mesh as the text of an OBJ or OFF file: 17 digits a coordinate.
std::string SeamFile(const testing_meshes::SeamMeshShape& shape, MeshFormat format) {
    const standin::MeshData mesh = testing_meshes::SeamMesh(shape);
    std::ostringstream text;
    text.precision(17);
    if (format == MeshFormat::Off) {
        text << "OFF\n" << mesh.positions.size() << ' ' << mesh.polygonSizes.size() << " 0\n";
    } else {
        text << "# a split mesh\no seams\n";
    }
    for (const auto& p : mesh.positions) {
        text << (format == MeshFormat::Obj ? "v " : "") << p.GetX() << ' ' << p.GetY() << ' '
             << p.GetZ() << '\n';
    }
    std::size_t corner = 0;
    for (int size : mesh.polygonSizes) {
        text << (format == MeshFormat::Obj ? "f" : std::to_string(size));
        for (int k = 0; k < size; ++k) {
            const int vertex = mesh.polygonVertices[corner++];
            text << ' ' << (format == MeshFormat::Obj ? vertex + 1 : vertex);
            text << (format == MeshFormat::Obj ? "/" + std::to_string(k + 1) : "");
        }
        text << (format == MeshFormat::Off ? " 0.2 0.4 0.6\n" : "\n");
    }
    return text.str();
}

class WeldedCopyTest : public testing::Test {
protected:
    void SetUp() override {
        standin::Reset();
        ASSERT_EQ(standin::LoadPlugin(TESSARIN_PLUGIN_PATH), L"TessarinPlugin");
    }
    void TearDown() override { standin::Reset(); }

    // Welds the file, reads the copy back and runs the command on each of
    // its objects: none has a duplicate. Returns the copy.
    WeldedCopy ExpectNoDuplicateLeft(const std::string& bytes, MeshFormat format,
                                     const std::wstring& threshold) {
        const MeshFile file = tessarin_host::ReadMeshText(bytes, format);
        WeldedCopy copy = WeldFile(bytes, format, std::stod(threshold));
        EXPECT_EQ(LinesOtherThanFaces(copy.bytes, format, file.positions.size()),
                  LinesOtherThanFaces(bytes, format, file.positions.size()));
        standin::ClearScene();
        const MeshFile welded = tessarin_host::ReadMeshText(copy.bytes, format);
        for (const tessarin_host::BuiltObject& built : tessarin_host::BuildScene(welded, "copy")) {
            tessarin_host::RunRecord run = tessarin_host::RunCommandOn(built.object, threshold);
            EXPECT_FALSE(run.FoundDuplicates());
            EXPECT_FALSE(run.LoggedError());
        }
        return copy;
    }
};

TEST_F(WeldedCopyTest, EveryExampleWeldedHasNoDuplicateLeft) {
    int welded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TESSARIN_EXAMPLES_DIR)) {
        const auto format = tessarin_host::MeshFormatOfName(entry.path());
        if (!format || !tessarin_host::WritesWeldedCopy(format->format)) {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        const std::string bytes = ReadBytes(entry.path());
        const WeldedCopy copy = ExpectNoDuplicateLeft(bytes, format->format, L"0.001");
        std::size_t joined = 0;
        for (const tessarin_host::WeldOutcome& outcome : copy.objects) {
            joined += outcome.joinedVertices;
        }
        // A file without duplicates is copied as it is.
        EXPECT_EQ(copy.bytes == bytes, joined == 0);
        welded += joined > 0 ? 1 : 0;
    }
    EXPECT_GE(welded, 3);
}

TEST_F(WeldedCopyTest, GeneratedSplitMeshesWeldedHaveNoDuplicateLeft) {
    for (MeshFormat format : {MeshFormat::Obj, MeshFormat::Off}) {
        for (double jitter : {0.0, 0.0009, 0.0015}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(format)) + " " + std::to_string(jitter));
            testing_meshes::SeamMeshShape shape;
            shape.quads = 48;
            shape.tile = 8;
            shape.jitter = jitter;
            const WeldedCopy copy =
                ExpectNoDuplicateLeft(SeamFile(shape, format), format, L"0.001");
            ASSERT_EQ(copy.objects.size(), 1u);
            EXPECT_GT(copy.objects[0].joinedVertices, 0u);
            EXPECT_GE(copy.objects[0].rounds, 1);
        }
    }
}

} // namespace
