// Where the overlays and welded copies go: never over a file being
// checked, and never two files' outputs in one place.
#include <gtest/gtest.h>

#include <fstream>

#include "output_paths.h"

namespace {

namespace fs = std::filesystem;
using tessarin_host::OutputPaths;
using tessarin_host::PlanOutputPaths;

// Gives each test a small tree of real files whose names clash on purpose: chair.obj in two
// folders, and chair.off beside one of them.
class OutputPathsTest : public testing::Test {
protected:
    void SetUp() override {
        // A folder of each test's own: they may run at once.
        root = fs::path(testing::TempDir()) /
               ("output_paths_" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // What an earlier run left behind must not count as files of this one.
        fs::remove_all(root);
        // The folders come first, because an ofstream does not create them and would fail without
        // a word.
        for (const char* folder : {"assets/a", "assets/b", "out"}) {
            fs::create_directories(root / folder);
        }
        for (const char* file : {"assets/a/chair.obj", "assets/b/chair.obj", "assets/a/chair.off",
                                 "assets/a/table.ply"}) {
            std::ofstream(root / file) << "v 0 0 0\n";
        }
    }
    fs::path root;
};

TEST_F(OutputPathsTest, EachFileHasItsOverlayAndItsWeldedCopyInTheirFolders) {
    // The folder for overlays comes before the one for welded copies. Plans are returned in the
    // order of the files.
    const std::vector<OutputPaths> plans = PlanOutputPaths(
        {root / "assets/a/chair.obj", root / "assets/a/table.ply"}, root / "out", root / "out");
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_EQ(plans[0].overlay, root / "out/chair.duplicates.obj");
    EXPECT_EQ(plans[0].weldedCopy, root / "out/chair.obj");
    // An overlay is an .obj whatever the mesh was, while the welded copy keeps the file's own name
    // and extension.
    EXPECT_EQ(plans[1].overlay, root / "out/table.duplicates.obj");
    EXPECT_EQ(plans[1].weldedCopy, root / "out/table.ply");
    EXPECT_TRUE(plans[0].problems.empty());

    // A folder not given means that this kind of output was not asked for, so its path stays
    // empty.
    const std::vector<OutputPaths> overlaysOnly =
        PlanOutputPaths({root / "assets/a/chair.obj"}, root / "out", std::nullopt);
    EXPECT_TRUE(overlaysOnly[0].overlay);
    EXPECT_FALSE(overlaysOnly[0].weldedCopy);
}

TEST_F(OutputPathsTest, NoOutputIsWrittenOverAFileBeingChecked) {
    struct PlanCase {
        const char* name;
        std::vector<fs::path> files;
        fs::path folder;
        std::string problem;
    };
    const fs::path a = root / "assets/a";
    // The second case names the file's own folder by a detour through assets/b, so comparing paths
    // as text would miss it; the message still quotes the path as it was given. In the third, the
    // copy of the first file would land on the second, so the plan for a file depends on the whole
    // list, including files that come after it.
    const PlanCase cases[] = {
        {"the file's own folder",
         {a / "chair.obj"},
         a,
         "its welded copy would be written over the file itself, " + (a / "chair.obj").string()},
        {"its own folder by another way",
         {a / "chair.obj"},
         root / "assets/b/../a/.",
         "its welded copy would be written over the file itself, " +
             (root / "assets/b/../a/." / "chair.obj").string()},
        {"another file being checked",
         {root / "assets/b/chair.obj", a / "chair.obj"},
         a,
         "its welded copy would be written over a file being checked, " +
             (a / "chair.obj").string()},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<OutputPaths> plans = PlanOutputPaths(c.files, std::nullopt, c.folder);
        // The file in question is the first of each case. Its copy is dropped, not renamed, and
        // the problem says why.
        EXPECT_FALSE(plans[0].weldedCopy);
        EXPECT_EQ(plans[0].problems, std::vector<std::string>{c.problem});
    }
}

TEST_F(OutputPathsTest, TwoFilesOfOneNameDoNotShareAnOutput) {
    const fs::path a = root / "assets/a";
    const fs::path b = root / "assets/b";
    const fs::path out = root / "out";
    // All three share the stem "chair" and one folder for outputs. The first in the list takes the
    // names, and the later ones go without instead of replacing its files.
    const std::vector<OutputPaths> plans = PlanOutputPaths(
        {a / "chair.obj", b / "chair.obj", a / "chair.off"}, root / "out", root / "out");
    EXPECT_TRUE(plans[0].overlay && plans[0].weldedCopy);
    EXPECT_FALSE(plans[1].overlay || plans[1].weldedCopy);
    // Each output that is refused has its own message, the overlay's before the welded copy's, and
    // names the file that holds the place.
    EXPECT_EQ(plans[1].problems,
              (std::vector<std::string>{
                  "its overlay would be " + (out / "chair.duplicates.obj").string() + ", which " +
                      (a / "chair.obj").string() + " writes too",
                  "its welded copy would be " + (out / "chair.obj").string() + ", which " +
                      (a / "chair.obj").string() + " writes too"}));
    // Another extension: its own welded copy, but the overlay's name is taken.
    EXPECT_FALSE(plans[2].overlay);
    // chair.off and chair.obj are different names, so this copy is free, while both overlays would
    // be chair.duplicates.obj.
    EXPECT_EQ(plans[2].weldedCopy, root / "out/chair.off");
}

} // namespace
