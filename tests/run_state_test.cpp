// The run state across calls of the command, and a run that fails inside,
// with the plug-in's code in this program so that the state can be seen.
#include <set>

#include "command_run.h"
#include "helpers.h"
#include "run_state.h"

namespace {

using testing_meshes::Segment;
using testing_meshes::Segments;

const Segment kUnit{{0, 0, 0}, {1, 0, 0}};

class RunStateTest : public InProgramPluginTest {};

TEST_F(RunStateTest, ACallThatExaminesNothingKeepsTheLastRunButTakesItsThreshold) {
    standin::SelectObjects({standin::AddPolygonMesh(L"seam", testing_meshes::SplitSeam())});
    RunTessarin(L"0.002");
    // A copy, because the global vector itself may change in the next call.
    const std::vector<std::int32_t> found = g_duplicateIndices;
    ASSERT_EQ(found, (std::vector<std::int32_t>{1, 7}));

    standin::SelectObjects({});
    // The new threshold is stored although nothing is selected, while the results of the seam's
    // run stay. 0.25 has an exact binary form, so it can be compared with ==.
    RunTessarin(L"0.25");
    EXPECT_EQ(g_threshold, 0.25);
    EXPECT_EQ(g_duplicateIndices, found);
    EXPECT_EQ(g_matchCount, 2);
    EXPECT_EQ(g_edgeList.size(), 8u);
    EXPECT_EQ(g_targetFullName, L"seam");
}

TEST_F(RunStateTest, AThresholdThatIsNotANumberLeavesTheStoredOneAlone) {
    RunTessarin(L"0.125");
    RunTessarin(L"abc");
    EXPECT_EQ(g_threshold, 0.125);
    // Tested apart from abc because common number parsers accept this text and return NaN.
    RunTessarin(L"nan");
    EXPECT_EQ(g_threshold, 0.125);
}

TEST_F(RunStateTest, ASecondRunCountsFromZeroOnItsOwnRecords) {
    standin::SelectObjects({standin::AddPolygonMesh(L"triple", Segments({kUnit, kUnit, kUnit}))});
    RunTessarin();
    // Each of the three coinciding edges matches the other two: 3 * 2 = 6.
    EXPECT_EQ(g_matchCount, 6);
    standin::SelectObjects({standin::AddPolygonMesh(L"seam", testing_meshes::SplitSeam())});
    RunTessarin();
    // A count carried over from the first run would give 6 + 2 = 8 here.
    EXPECT_EQ(g_matchCount, 2);
    EXPECT_EQ(g_edgeList.size(), 8u);
    EXPECT_EQ(g_duplicateIndices, (std::vector<std::int32_t>{1, 7}));
}

TEST_F(RunStateTest, MemoryRunningOutAnywhereEndsTheCallCleanlyAndSaysWhere) {
    // Each time a run that found the seam's pair comes first, then the call
    // in which one allocation fails, then a run that must work as usual.
    const std::vector<std::int32_t> found = {1, 7};
    std::set<std::wstring> endings;
    // The loop has no end condition of its own: it breaks at the first call that no failure hits,
    // and the assertion on 1000 keeps it from running forever.
    for (long long failAfter = 0;; ++failAfter) {
        SCOPED_TRACE(failAfter);
        ASSERT_LT(failAfter, 1000) << "the call never went through";
        standin::Reset();
        ASSERT_TRUE(LoadTessarin(""));
        XSI::CRef seam = standin::AddPolygonMesh(L"seam", testing_meshes::SplitSeam());
        standin::SelectObjects({seam});
        // This run fills the lists, so that the checks below can tell lists that were kept from
        // lists that were emptied.
        RunTessarin();
        ASSERT_EQ(g_duplicateIndices, found);
        // Drops the log and boxes of the first run, so that what is read below comes from the
        // failing call alone.
        standin::ClearRecords();

        // Selected again so that the failing call starts from the seam, whatever the first run did
        // to the selection.
        standin::SelectObjects({seam});
        standin::FailAllocationAfter(failAfter);
        RunTessarin();
        standin::FailAllocationAfter(-1);
        const std::wstring ending = standin::Log().empty() ? L"" : standin::Log().back().text;
        if (ending == L"Tessarin :: The run was stopped: out of memory") {
            // Inside a run: its lists are emptied and let go, and no report.
            EXPECT_TRUE(g_edgeList.empty());
            EXPECT_TRUE(g_duplicateIndices.empty());
            // Clearing a vector keeps its capacity, so zero shows that the memory was given back
            // as well.
            EXPECT_EQ(g_edgeList.capacity(), 0u);
            EXPECT_TRUE(standin::MessageBoxes().empty());
        } else if (ending == L"Tessarin :: The command failed: out of memory") {
            // Before a run: no run, and the last run's lists stay.
            EXPECT_EQ(g_duplicateIndices, found);
            EXPECT_EQ(g_edgeList.size(), 8u);
            EXPECT_TRUE(standin::MessageBoxes().empty());
        } else if (ending == L"Tessarin :: Setting the return value failed: out of memory") {
            // After a complete report: the run's lists stay.
            EXPECT_EQ(g_duplicateIndices, found);
            EXPECT_EQ(standin::MessageBoxes().size(), 1u);
        } else {
            // Past the last allocation of the call: it went through.
            EXPECT_EQ(standin::MessageBoxes().size(), 1u);
            // An error text not named in the branches above also ends up here, and this loop makes
            // the test fail on it.
            for (const standin::LogLine& line : standin::Log()) {
                EXPECT_NE(line.severity, XSI::siErrorMsg) << testing::PrintToString(line.text);
            }
            break;
        }
        endings.insert(ending);
        EXPECT_EQ(standin::Log().back().severity, XSI::siErrorMsg);
        // This holds for all three endings, including a failure in the middle of a run.
        EXPECT_FALSE(standin::ProgressBar().visible);

        standin::SelectObjects({seam});
        RunTessarin();
        ASSERT_FALSE(standin::MessageBoxes().empty());
        // The last box is the one to read, because a failure in setting the return value has
        // already left a box of its own.
        EXPECT_EQ(standin::MessageBoxes().back().text,
                  L"Checking object : seam\n\nFound : 1 duplicate edge[s].");
    }
    EXPECT_EQ(endings.size(), 3u) << "a failure before, inside and after the run";
}

TEST_F(RunStateTest, ACommandWhoseDefinitionFailedTakesTheDefaultThreshold) {
    // Memory runs out while the command is defined, so it has no argument;
    // a run then sees an empty argument array.
    for (long long failAfter = 0;; ++failAfter) {
        standin::Reset();
        standin::FailAllocationAfter(failAfter);
        standin::LoadPlugin("");
        standin::FailAllocationAfter(-1);
        ASSERT_LT(failAfter, 100) << "the definition never lost its argument";
        const auto plugins = standin::Plugins();
        // Stops at the failure that cost the argument alone: the command is registered and its
        // return value is defined.
        if (!plugins.empty() && plugins[0].commands.size() == 1 &&
            plugins[0].commands[0].returnsValue && plugins[0].commands[0].arguments.empty()) {
            break;
        }
    }
    // 0.001 is also the starting value of the threshold, so without this line the check would pass
    // even if the run never stored the default.
    g_threshold = 0.5;
    standin::SelectObjects({standin::AddPolygonMesh(L"m", testing_meshes::Quad())});
    RunTessarin(XSI::CValueArray());
    EXPECT_EQ(g_threshold, 0.001);
}

TEST_F(RunStateTest, NoScriptForFewerThanTwoIndices) {
    struct SelectionCase {
        std::vector<std::int32_t> indices;
        std::vector<std::wstring> scripts;
    };
    // A single index cannot make a pair, so it gives no script. Repeated indices go into the
    // script as they are and are not merged.
    const SelectionCase cases[] = {
        {{}, {}},
        {{7}, {}},
        {{0, 3}, {L"SelectGeometryComponents \"quad.edge[0,3]\""}},
        {{2, 2, 5, 5, 9, 9}, {L"SelectGeometryComponents \"quad.edge[2,2,5,5,9,9]\""}},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.indices.size());
        standin::Reset();
        // The script takes its prefix from the name of this object, which is quad although the
        // mesh is a fan.
        StartRun(standin::AddPolygonMesh(L"quad", testing_meshes::Fan(10)));
        g_duplicateIndices = c.indices;
        SelectDuplicateEdges();
        // The edge tool is made active even in the cases that run no script.
        EXPECT_EQ(standin::ActiveTool(), L"EdgeSelTool");
        EXPECT_EQ(standin::Scripts(), c.scripts);
    }
}

TEST_F(RunStateTest, TheReportShowsHalfTheCountRoundedDown) {
    struct ReportCase {
        std::int64_t count;
        const wchar_t* text;
    };
    // Whether anything was found depends on the count itself and not on its half: 1 still reads as
    // found, with 1 / 2 = 0 edges, while 0 and -2 read as none. The last count and its half are
    // both too large for 32 bits.
    const ReportCase cases[] = {
        {0, L"Checking object : leg\n\nNo duplicate edges found."},
        {-2, L"Checking object : leg\n\nNo duplicate edges found."},
        {1, L"Checking object : leg\n\nFound : 0 duplicate edge[s]."},
        {2, L"Checking object : leg\n\nFound : 1 duplicate edge[s]."},
        {5, L"Checking object : leg\n\nFound : 2 duplicate edge[s]."},
        {6, L"Checking object : leg\n\nFound : 3 duplicate edge[s]."},
        {8099999910000, L"Checking object : leg\n\nFound : 4049999955000 duplicate edge[s]."},
    };
    // The mesh belongs to a model, yet the report is expected to show just leg, without chair.
    XSI::CRef model = standin::AddModel(L"chair");
    XSI::SIObject leg(standin::AddPolygonMesh(L"leg", testing_meshes::Quad(), model));
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.count);
        g_matchCount = c.count;
        ShowResultReport(leg);
        ASSERT_FALSE(standin::MessageBoxes().empty());
        // The boxes pile up over the cases, as there is no reset between them, so the newest one
        // is compared.
        EXPECT_EQ(standin::MessageBoxes().back().text, c.text);
        EXPECT_EQ(standin::MessageBoxes().back().caption, L"Tessarin");
    }
}

} // namespace
