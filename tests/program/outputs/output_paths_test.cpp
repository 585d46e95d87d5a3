// Where the overlays and welded copies go: never over a file being
// checked, and never two files' outputs in one place.
#include <gtest/gtest.h>

#include <fstream>

#include "output_paths.h"

namespace {

namespace fs = std::filesystem;
using tessarin_host::NamedOutput;
using tessarin_host::OutputPaths;
using tessarin_host::PlanOutputPaths;
using tessarin_host::RunOutputProblems;

// Gives each test a fresh tree with real files in it. The chair is there twice in different
// folders and once with another extension, which is what makes outputs clash.
class OutputPathsTest : public testing::Test {
protected:
    void SetUp() override {
        // A folder of each test's own: they may run at once.
        root = fs::path(testing::TempDir()) /
               ("output_paths_" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Nothing is removed after a test, so an earlier run's files may still be here. A hard
        // link left in the out folder, for one, would make creating it again fail and the test
        // skip.
        fs::remove_all(root);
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
    // The first folder is for the overlays, the second for the welded copies. An overlay is an OBJ
    // file whatever it was made from, so table.ply gives table.duplicates.obj, while a welded copy
    // keeps the file's full name.
    const std::vector<OutputPaths> plans = PlanOutputPaths(
        {root / "assets/a/chair.obj", root / "assets/a/table.ply"}, root / "out", root / "out");
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_EQ(plans[0].overlay, root / "out/chair.duplicates.obj");
    EXPECT_EQ(plans[0].weldedCopy, root / "out/chair.obj");
    EXPECT_EQ(plans[1].overlay, root / "out/table.duplicates.obj");
    EXPECT_EQ(plans[1].weldedCopy, root / "out/table.ply");
    EXPECT_TRUE(plans[0].problems.empty());

    const std::vector<OutputPaths> overlaysOnly =
        PlanOutputPaths({root / "assets/a/chair.obj"}, root / "out", std::nullopt);
    // An output that was not asked for has no path; an empty path alone is therefore not a sign of
    // a problem.
    EXPECT_TRUE(overlaysOnly[0].overlay);
    EXPECT_FALSE(overlaysOnly[0].weldedCopy);
}

TEST_F(OutputPathsTest, NoOutputIsWrittenOverAFileBeingChecked) {
    struct PlanCase {
        const char* name;
        // The first file is the one whose plan is checked. In the last case the second file is the
        // one that would be overwritten.
        std::vector<fs::path> files;
        fs::path folder;
        std::string problem;
    };
    const fs::path a = root / "assets/a";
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
        // A refused output loses its path as well as gaining a message, so a caller that goes by
        // the path writes nothing.
        EXPECT_FALSE(plans[0].weldedCopy);
        EXPECT_EQ(plans[0].problems, std::vector<std::string>{c.problem});
    }
}

TEST_F(OutputPathsTest, TwoFilesOfOneNameDoNotShareAnOutput) {
    const fs::path a = root / "assets/a";
    const fs::path b = root / "assets/b";
    const fs::path out = root / "out";
    const std::vector<OutputPaths> plans = PlanOutputPaths(
        {a / "chair.obj", b / "chair.obj", a / "chair.off"}, root / "out", root / "out");
    // The first file in the list keeps the names, and later ones are refused. The order of the
    // files therefore decides who gets an output.
    EXPECT_TRUE(plans[0].overlay && plans[0].weldedCopy);
    EXPECT_FALSE(plans[1].overlay || plans[1].weldedCopy);
    // The overlay's problem comes before the welded copy's, and each refused output has a message
    // of its own.
    EXPECT_EQ(plans[1].problems,
              (std::vector<std::string>{
                  "its overlay would be " + (out / "chair.duplicates.obj").string() + ", which " +
                      (a / "chair.obj").string() + " writes too",
                  "its welded copy would be " + (out / "chair.obj").string() + ", which " +
                      (a / "chair.obj").string() + " writes too"}));
    // Another extension: its own welded copy, but the overlay's name is taken.
    EXPECT_FALSE(plans[2].overlay);
    // Each output is judged alone: chair.off loses chair.duplicates.obj to the first file but
    // still gets its copy.
    EXPECT_EQ(plans[2].weldedCopy, root / "out/chair.off");
}

TEST_F(OutputPathsTest, AnOutputIsToldFromTheFilesReadByWhatItIsNotByItsName) {
    const fs::path a = root / "assets/a";
    const fs::path b = root / "assets/b";
    const fs::path out = root / "out";
    std::error_code error;
    // This makes out/chair.obj a second name of the file in assets/b. Writing the first chair's
    // copy there would change the second chair, though no path in the list says so.
    fs::create_hard_link(b / "chair.obj", out / "chair.obj", error);
    if (error) {
        GTEST_SKIP() << "no hard link here: " << error.message();
    }
    const std::vector<OutputPaths> plans =
        PlanOutputPaths({a / "chair.obj", b / "chair.obj"}, std::nullopt, out);
    EXPECT_FALSE(plans[0].weldedCopy);
    EXPECT_EQ(plans[0].problems,
              std::vector<std::string>{
                  "its welded copy would be written over a file being checked, " +
                  (out / "chair.obj").string() + ", which is " + (b / "chair.obj").string()});
}

TEST_F(OutputPathsTest, NamesThatDifferInCaseAreOneFileOnWindowsOnly) {
    const fs::path a = root / "assets/a";
    // The file is in another folder than chair.obj, so the two inputs stay apart on any system and
    // only their copies in the out folder can meet.
    std::ofstream(root / "assets/b/CHAIR.obj") << "v 0 0 0\n";
    const std::vector<OutputPaths> plans =
        PlanOutputPaths({a / "chair.obj", root / "assets/b/CHAIR.obj"}, std::nullopt, root / "out");
#ifdef _WIN32
    EXPECT_FALSE(plans[1].weldedCopy);
    EXPECT_EQ(plans[1].problems,
              std::vector<std::string>{"its welded copy would be " +
                                       (root / "out" / "CHAIR.obj").string() + ", which " +
                                       (a / "chair.obj").string() + " writes too"});
#else
    EXPECT_EQ(plans[1].weldedCopy, root / "out/CHAIR.obj");
    EXPECT_TRUE(plans[1].problems.empty());
#endif
}

TEST_F(OutputPathsTest, ARunsOutputsAreNoneOfItsInputsNorOneAnother) {
    const fs::path chair = root / "assets/a/chair.obj";
    const fs::path list = root / "list.txt";
    // The list and the checked file exist on disk, but the page does not, so outputs must also be
    // compared where there is no file yet.
    std::ofstream(list) << chair.string() << "\n";
    const fs::path page = root / "out/page.html";
    struct RunCase {
        const char* name;
        // Each holds the option, its value as it was typed and the path it stands for. The
        // messages quote the first two, so the short values here need not match the paths.
        std::vector<NamedOutput> named;
        std::optional<fs::path> weldedCopies;
        std::vector<std::string> problems;
    };
    const RunCase cases[] = {
        {"all apart",
         {{"--html", "p", page}, {"--output", "l", root / "out/log"}},
         root / "out",
         {}},
        {"a report over a file checked",
         {{"--output", "c", root / "assets/b/../a/chair.obj"}},
         std::nullopt,
         {"--output c names a file that is checked"}},
        {"a report over the list",
         {{"--output", "l", list}},
         std::nullopt,
         {"--output l names the file list"}},
        {"two reports on one file",
         {{"--summary-json", "s", page}, {"--html", "p", root / "out/./page.html"}},
         std::nullopt,
         {"--html p names the file that --summary-json writes too"}},
        {"a welded copy on a report",
         {{"--html", "p", root / "out/chair.obj"}},
         root / "out",
         {"x/chair.obj: its welded copy would be " + (root / "out" / "chair.obj").string() +
          ", which --html writes too"}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments are the files, the names they are shown under, the list, the reports, then
        // the folders for overlays and for welded copies.
        EXPECT_EQ(RunOutputProblems({chair}, {"x/chair.obj"}, list, c.named, std::nullopt,
                                    c.weldedCopies),
                  c.problems);
    }
    // The list is read too: a welded copy of its name would be written over
    // it.
    EXPECT_EQ(
        RunOutputProblems({root / "assets/a/list.txt"}, {"list.txt"}, list, {}, std::nullopt, root),
        std::vector<std::string>{"list.txt: its welded copy would be written over the file "
                                 "list, " +
                                 list.string()});
}

} // namespace
