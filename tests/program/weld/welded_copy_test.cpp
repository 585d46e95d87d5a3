// The welded copy of a file: checked again at the same threshold, it has no
// duplicate edges, and it differs from the file only in the corners of its
// faces. On every example and on generated split meshes of each format that
// gets a copy: OBJ, OFF, and PLY as text and in either byte order.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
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

// A welded copy: its bytes, its mesh, and what welding did to each object.
struct WeldedCopy {
    std::string bytes;
    MeshFile welded;
    std::vector<tessarin_host::WeldOutcome> objects;
};

// Welds each object of the file read from `bytes`, as the program does, and
// writes the copy.
WeldedCopy WeldFile(const std::string& bytes, MeshFormat format, double threshold) {
    WeldedCopy copy;
    copy.welded = tessarin_host::ReadMeshBytes(bytes, format, {});
    tessarin_host::ChangedCorners changed;
    tessarin_host::WeldChoices choices;
    choices.changedCorners = &changed;
    for (const tessarin_host::FileObject& object : copy.welded.objects) {
        copy.objects.push_back(tessarin_host::WeldObject(copy.welded, object, threshold, choices));
    }
    copy.bytes = tessarin_host::WeldedCopyBytes(bytes, format, changed, copy.welded);
    return copy;
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The lines of a text but those where the reader found its faces.
std::vector<std::string> LinesOtherThanFaces(const std::string& text, const MeshFile& read) {
    std::set<std::uint64_t> faceLines;
    for (std::size_t k = 0; k < read.polygonSizes.size(); ++k) {
        faceLines.insert(tessarin_host::PolygonLine(read, k));
    }
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::uint64_t number = 0;
    for (std::string line; std::getline(in, line);) {
        if (faceLines.count(++number) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// How a generated split mesh is written.
enum class SeamForm { Obj, Off, PlyText, PlyLittleEndian, PlyBigEndian };

MeshFormat FormatOf(SeamForm form) {
    return form == SeamForm::Obj   ? MeshFormat::Obj
           : form == SeamForm::Off ? MeshFormat::Off
                                   : MeshFormat::Ply;
}

// The bytes of a number of type T in one byte order.
template <typename T> std::string Stored(T value, bool bigEndian) {
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    if (bigEndian) {
        std::reverse(bytes.begin(), bytes.end());
    }
    return bytes;
}

// A split mesh as a file, with `corners` for its faces' corners, and around
// them what files hold besides: texture indices in OBJ, colours in OFF, a
// property before and after the corner list of a PLY face. Coordinates with
// 17 digits in text, as doubles in binary; PLY indices as int in text and
// little-endian data, as ushort in big-endian data.
std::string SeamFile(const standin::MeshData& mesh, const std::vector<int>& corners,
                     SeamForm form) {
    std::ostringstream text;
    text.precision(17);
    const bool binary = form == SeamForm::PlyLittleEndian || form == SeamForm::PlyBigEndian;
    const bool bigEndian = form == SeamForm::PlyBigEndian;
    if (form == SeamForm::Off) {
        text << "OFF\n" << mesh.positions.size() << ' ' << mesh.polygonSizes.size() << " 0\n";
    } else if (form == SeamForm::Obj) {
        text << "# a split mesh\no seams\n";
    } else {
        text << "ply\nformat "
             << (form == SeamForm::PlyText ? "ascii"
                 : bigEndian               ? "binary_big_endian"
                                           : "binary_little_endian")
             << " 1.0\nelement vertex " << mesh.positions.size()
             << "\nproperty double x\nproperty double y\nproperty double z\n"
             << "element face " << mesh.polygonSizes.size()
             << "\nproperty uchar flags\nproperty list uchar " << (bigEndian ? "ushort" : "int")
             << " vertex_indices\nproperty float quality\nend_header\n";
    }
    for (const auto& p : mesh.positions) {
        const double coordinates[] = {p.GetX(), p.GetY(), p.GetZ()};
        for (int axis = 0; axis < 3; ++axis) {
            if (binary) {
                text << Stored(coordinates[axis], bigEndian);
            } else {
                text << (axis > 0 ? " " : form == SeamForm::Obj ? "v " : "") << coordinates[axis];
            }
        }
        text << (binary ? "" : "\n");
    }
    std::size_t corner = 0;
    for (int size : mesh.polygonSizes) {
        if (binary) {
            text << Stored<std::uint8_t>(7, bigEndian)
                 << Stored(static_cast<std::uint8_t>(size), bigEndian);
        } else {
            text << (form == SeamForm::Obj       ? "f"
                     : form == SeamForm::PlyText ? "7 "
                                                 : "")
                 << (form == SeamForm::Obj ? "" : std::to_string(size));
        }
        for (int k = 0; k < size; ++k) {
            const int vertex = corners[corner++];
            if (binary) {
                text << (bigEndian ? Stored(static_cast<std::uint16_t>(vertex), true)
                                   : Stored(static_cast<std::int32_t>(vertex), false));
            } else {
                text << ' ' << (form == SeamForm::Obj ? vertex + 1 : vertex)
                     << (form == SeamForm::Obj ? "/" + std::to_string(k + 1) : "");
            }
        }
        if (binary) {
            text << Stored(0.5f, bigEndian);
        } else {
            text << (form == SeamForm::Off       ? " 0.2 0.4 0.6\n"
                     : form == SeamForm::PlyText ? " 0.5\n"
                                                 : "\n");
        }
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
        WeldedCopy copy = WeldFile(bytes, format, std::stod(threshold));
        standin::ClearScene();
        const MeshFile welded = tessarin_host::ReadMeshBytes(copy.bytes, format, {});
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
        const MeshFile read = tessarin_host::ReadMeshBytes(bytes, format->format, {});
        EXPECT_EQ(LinesOtherThanFaces(copy.bytes, read), LinesOtherThanFaces(bytes, read));
        std::size_t joined = 0;
        for (const tessarin_host::WeldOutcome& outcome : copy.objects) {
            joined += outcome.joinedVertices;
        }
        // A file without duplicates is copied as it is.
        EXPECT_EQ(copy.bytes == bytes, joined == 0);
        welded += joined > 0 ? 1 : 0;
    }
    EXPECT_GE(welded, 4);
}

TEST_F(WeldedCopyTest, GeneratedSplitMeshesWeldedHaveNoDuplicateLeftInEachFormat) {
    const std::pair<SeamForm, const char*> forms[] = {
        {SeamForm::Obj, "OBJ"},
        {SeamForm::Off, "OFF"},
        {SeamForm::PlyText, "PLY text"},
        {SeamForm::PlyLittleEndian, "PLY little-endian"},
        {SeamForm::PlyBigEndian, "PLY big-endian"},
    };
    for (const auto& [form, name] : forms) {
        for (double jitter : {0.0, 0.0009, 0.0015}) {
            SCOPED_TRACE(std::string(name) + ", jitter " + std::to_string(jitter));
            testing_meshes::SeamMeshShape shape;
            shape.quads = 48;
            shape.tile = 8;
            shape.jitter = jitter;
            const standin::MeshData mesh = testing_meshes::SeamMesh(shape);
            const WeldedCopy copy = ExpectNoDuplicateLeft(
                SeamFile(mesh, mesh.polygonVertices, form), FormatOf(form), L"0.001");
            ASSERT_EQ(copy.objects.size(), 1u);
            EXPECT_GT(copy.objects[0].joinedVertices, 0u);
            EXPECT_GE(copy.objects[0].rounds, 1);
            // The file itself, written with the welded corners: nothing but
            // them changed.
            EXPECT_EQ(copy.bytes, SeamFile(mesh, copy.welded.polygonVertices, form));
        }
    }
}

TEST_F(WeldedCopyTest, DoubledFacesDroppedInEachObjectLeaveEachObjectItsFirstFace) {
    // Two objects, each a quad with its flipped copy, the second's copy on
    // vertices of its own at the same place.
    const std::string bytes = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                              "o a\nf 1 2 3 4\nf 4 3 2 1\n"
                              "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                              "o b\nf 1 2 3 4\nf 5 6 7 8\nf 8 7 6 5\n";
    MeshFile welded = tessarin_host::ReadMeshBytes(bytes, MeshFormat::Obj, {});
    tessarin_host::ChangedCorners changed;
    tessarin_host::WeldChoices choices;
    choices.changedCorners = &changed;
    choices.mends = tessarin_host::kUnweldedVertices | tessarin_host::kDoubledFaces;
    choices.dropDoubledFaces = true;
    std::vector<std::size_t> dropped;
    for (const tessarin_host::FileObject& object : welded.objects) {
        const tessarin_host::WeldOutcome outcome =
            tessarin_host::WeldObject(welded, object, 0.001, choices);
        dropped.insert(dropped.end(), outcome.droppedFaces.begin(), outcome.droppedFaces.end());
    }
    EXPECT_EQ(dropped, (std::vector<std::size_t>{1, 3, 4}));
    const std::string copy =
        tessarin_host::WeldedCopyBytes(bytes, MeshFormat::Obj, changed, welded, dropped);
    EXPECT_EQ(copy, "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\no a\nf 1 2 3 4\n"
                    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\no b\nf 1 2 3 4\n");
    const MeshFile again = tessarin_host::ReadMeshBytes(copy, MeshFormat::Obj, {});
    ASSERT_EQ(again.objects.size(), 2u);
    EXPECT_EQ(again.objects[1].firstPolygon, 1u);
    EXPECT_EQ(again.objects[1].polygonCount, 1u);
}

} // namespace
