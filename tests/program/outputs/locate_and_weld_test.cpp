// What becomes of a file's duplicates, object by object, beside the
// reports: a run that did not finish leaves its object out of the pairs and
// the weld, and says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "locate_and_weld.h"
#include "mesh_file.h"
#include "object_findings.h"
#include "scene_building.h"
#include "standin.h"
#include "xsi_decl.h"

namespace {

namespace fs = std::filesystem;
using tessarin_host::DuplicateChoices;
using tessarin_host::FileDuplicates;
using tessarin_host::ObjectDuplicateReport;
using tessarin_host::RunRecord;

// A run that selected `edges` and ended as said.
RunRecord RunThat(std::vector<int> edges, bool cancelled = false, bool error = false) {
    RunRecord run;
    run.selectedEdges = std::move(edges);
    run.cancelled = cancelled;
    if (error) {
        // The error is told by the log alone: one entry of severity siErrorMsg is what the second
        // case of the unfinished runs below relies on to be reported as "ended with an error". A
        // cancel has a field of its own, so either ending can be set without the other.
        run.log.push_back({XSI::siErrorMsg, L"Tessarin :: The run was stopped"});
    }
    return run;
}

// The findings of the file's object `object` after `run`, as its check
// makes them for these outputs.
tessarin_host::ObjectFindings FindingsOf(const tessarin_host::MeshFile& mesh, std::size_t object,
                                         const RunRecord& run, const FileDuplicates& outputs) {
    const std::vector<tessarin_host::BuiltObject> built =
        tessarin_host::BuildScene(mesh, "two_parts");
    // The edges go into a vector of their own before ClearScene, since the built object belongs to
    // the scene being cleared. Clearing here also lets the next call build two_parts anew.
    std::vector<std::array<int, 2>> edges = standin::MeshEdges(built.at(object).object);
    standin::ClearScene();
    // The threshold 0.001 is the one the tests also hand to ObjectDone, so the findings and the
    // report speak of the same check.
    return tessarin_host::FindObjectFindings(mesh, mesh.objects[object], std::move(edges),
                                             tessarin_host::FoundEdges(run), 0.001, 1,
                                             outputs.Wanted());
}

class DuplicateOutputsTest : public testing::Test {
protected:
    void SetUp() override {
        // A folder of each test's own: they may run at once.
        folder = fs::path(testing::TempDir()) /
                 ("duplicate_outputs_" +
                  std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Removed and not made again: a copy left by an earlier run would satisfy the fs::exists
        // check below, and the folder has to be made by the code that writes into it.
        fs::remove_all(folder);
        choices.listedPairs = 10;
        // One folder serves both outputs, because their names differ: two_parts.obj gives
        // two_parts.duplicates.obj and two_parts.obj.
        choices.overlays = folder;
        choices.weldedCopies = folder;
    }
    // two_parts.panel is clean; two_parts.split_strip has one pair, edges 1
    // and 7.
    const std::string file = (fs::path(TESSARIN_EXAMPLES_DIR) / "two_parts.obj").string();
    fs::path folder;
    DuplicateChoices choices;
};

TEST_F(DuplicateOutputsTest, AFinishedRunGivesItsPairsAndItsWeld) {
    tessarin_host::MeshFile mesh = tessarin_host::ReadMeshFile(file);
    FileDuplicates duplicates(choices, file, mesh);
    const ObjectDuplicateReport clean = duplicates.ObjectDone(
        0, "two_parts.panel", 0.001, RunThat({}), FindingsOf(mesh, 0, RunThat({}), duplicates));
    // Pairs that are set but empty mean a finished check that found nothing; pairs that are not
    // set mean a check that did not finish, as the next test expects.
    ASSERT_TRUE(clean.pairs);
    EXPECT_TRUE(clean.pairs->empty());
    EXPECT_FALSE(clean.weld || clean.overlay);

    const ObjectDuplicateReport strip =
        duplicates.ObjectDone(1, "two_parts.split_strip", 0.001, RunThat({1, 7}),
                              FindingsOf(mesh, 1, RunThat({1, 7}), duplicates));
    ASSERT_TRUE(strip.pairs && strip.pairs->size() == 1);
    EXPECT_EQ((*strip.pairs)[0].edges[0].edge, 1);
    EXPECT_EQ((*strip.pairs)[0].edges[1].edge, 7);
    ASSERT_TRUE(strip.weld);
    // Edges 1 and 7 lie on each other, so each of the two ends of one is joined to its twin on the
    // other: 2 vertices.
    EXPECT_EQ(strip.weld->joinedVertices, 2u);
    EXPECT_EQ(strip.weldedCopy, folder / "two_parts.obj");
    EXPECT_EQ(strip.overlay, folder / "two_parts.duplicates.obj");

    // Asked for after both objects were handed in, in the file's order: the paths and the warnings
    // are told for the file as a whole.
    const tessarin_host::FileDuplicateReport done = duplicates.FileDone();
    EXPECT_EQ(done.warnings, "");
    EXPECT_TRUE(done.failures.empty());
    EXPECT_EQ(done.written, "Overlay: " + (folder / "two_parts.duplicates.obj").string() +
                                "\nWelded copy: " + (folder / "two_parts.obj").string() + "\n");
}

TEST_F(DuplicateOutputsTest, ARunThatDidNotFinishLeavesItsObjectAsItIs) {
    struct UnfinishedCase {
        const char* name;
        RunRecord panel;
        RunRecord strip;
        std::string warnings;
        // Also tells which object is the unfinished one: with a copy it is the panel, without one
        // it is the strip, whose pair was the one thing to weld.
        bool copied;
    };
    const UnfinishedCase cases[] = {
        {"the object with duplicates cancelled", RunThat({}), RunThat({}, true),
         "warning: " + file +
             ": no welded copy is written: the check of two_parts.split_strip was cancelled\n",
         false},
        {"the other object stopped with an error", RunThat({}, false, true), RunThat({1, 7}),
         "warning: " + file +
             ": the welded copy leaves two_parts.panel as it is: the check of two_parts.panel "
             "ended with an error\n",
         true},
    };
    for (const UnfinishedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a copy written for one case would still be there when a later case expects
        // none.
        fs::remove_all(folder);
        tessarin_host::MeshFile mesh = tessarin_host::ReadMeshFile(file);
        FileDuplicates duplicates(choices, file, mesh);
        const ObjectDuplicateReport panel = duplicates.ObjectDone(
            0, "two_parts.panel", 0.001, c.panel, FindingsOf(mesh, 0, c.panel, duplicates));
        const ObjectDuplicateReport strip = duplicates.ObjectDone(
            1, "two_parts.split_strip", 0.001, c.strip, FindingsOf(mesh, 1, c.strip, duplicates));
        const ObjectDuplicateReport& unfinished = c.copied ? panel : strip;
        EXPECT_FALSE(unfinished.pairs || unfinished.weld || unfinished.overlay);
        EXPECT_EQ(duplicates.FileDone().warnings, c.warnings);
        // Looked for after FileDone, which ends the file's work. An unfinished panel does not hold
        // back the strip's weld.
        EXPECT_EQ(fs::exists(folder / "two_parts.obj"), c.copied);
    }
}

} // namespace
