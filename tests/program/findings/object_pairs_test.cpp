// The duplicate pairs of an object of a file, found by the program itself:
// their edges are exactly those that the command selects, on the bundled
// examples and on generated meshes.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "mesh_file.h"
#include "mesh_files.h"
#include "object_pairs.h"
#include "object_run.h"
#include "scene_building.h"
#include "seam_mesh.h"
#include "standin.h"
#include "test_meshes.h"

namespace {

using tessarin_host::FindObjectDuplicates;
using tessarin_host::MeshFile;
using tessarin_host::ObjectDuplicates;

class ObjectDuplicatesTest : public testing::Test {
protected:
    void SetUp() override {
        standin::Reset();
        ASSERT_EQ(standin::LoadPlugin(TESSARIN_PLUGIN_PATH), L"TessarinPlugin");
    }
    void TearDown() override { standin::Reset(); }

    // For each object of the file: the edges that the command selects under
    // `threshold`, and the edges of the pairs found under the same. Returns
    // the number of pairs of the file.
    std::size_t ExpectThePairsEdgesSelected(const MeshFile& file, const std::wstring& threshold) {
        standin::ClearScene();
        const double value = std::stod(threshold);
        std::vector<tessarin_host::BuiltObject> built = tessarin_host::BuildScene(file, "mesh");
        EXPECT_EQ(built.size(), file.objects.size());
        std::size_t pairs = 0;
        for (std::size_t k = 0; k < built.size(); ++k) {
            SCOPED_TRACE("object " + std::to_string(k));
            tessarin_host::RunRecord run = tessarin_host::RunCommandOn(built[k].object, threshold);
            EXPECT_FALSE(run.LoggedError());
            ObjectDuplicates found = FindObjectDuplicates(file, file.objects[k], value, 0);
            pairs += found.pairCount;
            EXPECT_EQ(found.duplicateEdges, run.selectedEdges);
            EXPECT_EQ(found.edges.size(),
                      static_cast<std::size_t>(standin::EdgeCount(built[k].object)));
        }
        return pairs;
    }
};

TEST_F(ObjectDuplicatesTest, TheFirstPairsAreKeptAndTheRestCounted) {
    //   0---1
    //   2---3     three copies of one quad: each of its 4 edges has two
    //   4---5     copies, so 3 pairs per edge, 12 in all
    MeshFile file = program_testing::FileOfMesh(testing_meshes::CoincidentQuads(3));
    for (std::size_t most : {std::size_t{0}, std::size_t{5}, std::size_t{100}}) {
        SCOPED_TRACE(most);
        ObjectDuplicates found = FindObjectDuplicates(file, file.objects[0], 0.001, most);
        EXPECT_EQ(found.pairCount, 12u);
        EXPECT_EQ(found.pairs.size(), std::min<std::size_t>(most, 12));
        if (!found.pairs.empty()) {
            // Edge 0 first, with its copies in the second and third quad.
            EXPECT_EQ(found.pairs[0].edges, (std::array<int, 2>{0, 4}));
        }
        EXPECT_EQ(found.duplicateEdges.size(), 12u);
        EXPECT_EQ(found.edges.size(), 12u);
    }
}

TEST_F(ObjectDuplicatesTest, ThePairsEdgesAreTheEdgesTheCommandSelectsOnEveryExample) {
    int examples = 0;
    std::size_t pairs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TESSARIN_EXAMPLES_DIR)) {
        if (!tessarin_host::MeshFormatOfName(entry.path())) {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        ++examples;
        pairs += ExpectThePairsEdgesSelected(tessarin_host::ReadMeshFile(entry.path()), L"0.001");
    }
    EXPECT_GE(examples, 5);
    EXPECT_GE(pairs, 4u);
}

TEST_F(ObjectDuplicatesTest, ThePairsEdgesAreTheEdgesTheCommandSelectsOnGeneratedMeshes) {
    // Split meshes whose copies lie within the threshold, or partly beyond.
    for (double jitter : {0.0005, 0.0015}) {
        SCOPED_TRACE(jitter);
        testing_meshes::SeamMeshShape shape;
        shape.quads = 40;
        shape.tile = 8;
        shape.jitter = jitter;
        EXPECT_GT(ExpectThePairsEdgesSelected(
                      program_testing::FileOfMesh(testing_meshes::SeamMesh(shape)), L"0.001"),
                  100u);
    }
    // Random polygons over vertices crowded near a few points, so that
    // edges repeat, run both ways, and match in chains; two objects a file.
    std::mt19937 random(3);
    std::size_t pairs = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        pairs += ExpectThePairsEdgesSelected(program_testing::CrowdedFile(random, 0.008), L"0.01");
    }
    EXPECT_GT(pairs, 40u);
}

} // namespace
