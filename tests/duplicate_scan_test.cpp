// The duplicate scan: which records match, what it records, and how it
// drives the progress bar.
#include "duplicate_scan.h"
#include "helpers.h"

namespace {

using testing_meshes::Segment;
using testing_meshes::Segments;

// The segments the cases are built from. They differ in plain offsets along x, so each expected
// count can be worked out by hand.
const Segment kUnit{{0, 0, 0}, {1, 0, 0}};

class DuplicateScanTest : public HostTest {};

// The first argument's index is what gets recorded: (1, 0) adds 1 and (0, 1) adds 0, so both
// orders of one pair count as two matches. The third call compares with a segment far away and
// adds nothing.
TEST_F(DuplicateScanTest, CompareEdgeRecordsRecordsTheOuterIndexOfAMatchUnderTheStoredThreshold) {
    StartRun(standin::AddPolygonMesh(
        L"m", Segments({kUnit, {{0.0005, 0, 0}, {1, 0, 0}}, {{5, 5, 5}, {6, 6, 6}}})));
    g_threshold = 0.001;
    CompareEdgeRecords(g_edgeList[1], g_edgeList[0]);
    CompareEdgeRecords(g_edgeList[0], g_edgeList[1]);
    CompareEdgeRecords(g_edgeList[0], g_edgeList[2]);
    EXPECT_EQ(g_duplicateIndices, (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(g_matchCount, 2);

    // The threshold is read at the time of the call, so changing it needs no rebuild of the list.
    // The two records differ by exactly 0.0005 in pos0 x, and a difference equal to the threshold
    // is no match, so the count stays at 2.
    g_threshold = 0.0005;
    CompareEdgeRecords(g_edgeList[0], g_edgeList[1]);
    EXPECT_EQ(g_matchCount, 2);
}

TEST_F(DuplicateScanTest, ARecordNeverMatchesItself) {
    StartRun(standin::AddPolygonMesh(L"m", Segments({kUnit})));
    g_threshold = 1.0;
    CompareEdgeRecords(g_edgeList[0], g_edgeList[0]);
    EXPECT_EQ(g_matchCount, 0);
    EXPECT_TRUE(g_duplicateIndices.empty());
}

struct ScanCase {
    const char* name;
    std::vector<Segment> segments;
    std::int64_t matches;
    std::vector<std::int32_t> indices;
};

const Segment kFar{{5, 5, 5}, {6, 6, 6}};
// Under a threshold of 0.75, kUnit and kNear are 0.6 apart in x and match, as do kNear and
// kNearer, but kUnit and kNearer are 1.2 apart and do not. Matching is therefore not transitive,
// and a scan may not group records by a shared neighbour.
const Segment kNear{{0.6, 0, 0}, {1.6, 0, 0}};
const Segment kNearer{{1.2, 0, 0}, {2.2, 0, 0}};

// Matches are counted as ordered pairs, and an index is recorded once per match. Three alike
// records give 3 x 2 = 6 matches, with each index listed twice.
TEST_F(DuplicateScanTest, ScanRecordsEveryOrderedMatchInOuterRecordOrder) {
    const ScanCase cases[] = {
        {"no records", {}, 0, {}},
        {"one record", {kUnit}, 0, {}},
        {"nothing alike", {kUnit, kFar}, 0, {}},
        {"one pair, both taken as outer record", {kUnit, kFar, kUnit}, 2, {0, 2}},
        {"three mutually matching, each index twice",
         {kUnit, kUnit, kFar, kUnit},
         6,
         {0, 0, 1, 1, 3, 3}},
        // a matches b and b matches c, but a does not match c
        {"a-b-c chain", {kUnit, kNear, kNearer}, 4, {0, 1, 1, 2}},
        {"the last record is an outer record too", {kFar, kFar, kUnit, kUnit}, 4, {0, 1, 2, 3}},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_threshold = 0.75;
        // StartRun clears the count and the indices left by the previous case. The threshold set
        // just before it survives the call.
        StartRun(standin::AddPolygonMesh(L"m", Segments(c.segments)));
        ScanEdgeList();
        EXPECT_EQ(g_matchCount, c.matches);
        EXPECT_EQ(g_duplicateIndices, c.indices);
    }
}

TEST_F(DuplicateScanTest, EachOuterRecordPollsAdvancesAndShowsTheCountSoFar) {
    g_threshold = 0.75;
    StartRun(standin::AddPolygonMesh(L"m", Segments({kUnit, kNear, kNearer})));
    standin::RecordJournal(true);
    // StartRun has already written to the journal while preparing the bar, so only the entries
    // after this position belong to the scan.
    const std::size_t before = standin::Journal().size();
    ScanEdgeList();

    std::vector<std::wstring> calls(standin::Journal().begin() + static_cast<long>(before),
                                    standin::Journal().end());
    std::vector<std::wstring> expected = {L"ProgressBar.PutMaximum 3", L"ProgressBar.PutValue 0"};
    // Matches so far before each outer record: 0, 1, 3.
    for (const wchar_t* shown : {L"0", L"0", L"1"}) {
        expected.insert(
            expected.end(),
            {L"ProgressBar.IsCancelPressed false", L"ProgressBar.GetMaximum",
             L"ProgressBar.GetValue", L"ProgressBar.Increment 1",
             std::wstring(L"ProgressBar.PutStatusText Duplicate Edges Found : ") + shown});
    }
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(standin::ProgressBar().value, 3);
    EXPECT_EQ(standin::ProgressBar().maximum, 3);
}

// With no outer record the scan still sets the maximum, but it never reaches the steps taken per
// record: no poll and no status text.
TEST_F(DuplicateScanTest, AnEmptyListSetsMaximumZeroAndShowsNoStatus) {
    StartRun(standin::AddPolygonMesh(L"m", Segments({})));
    ScanEdgeList();
    // The journal covers the whole test, StartRun included, so back() picks the latest maximum.
    EXPECT_EQ(JournalOf(L"ProgressBar.PutMaximum").back(), L"ProgressBar.PutMaximum 0");
    EXPECT_TRUE(JournalOf(L"ProgressBar.PutStatusText").empty());
    EXPECT_TRUE(JournalOf(L"ProgressBar.IsCancelPressed").empty());
    EXPECT_EQ(g_matchCount, 0);
}

TEST_F(DuplicateScanTest, ACancelEndsTheScanBetweenOuterRecordsAndKeepsWhatWasFound) {
    struct CancelCase {
        // The number of polls that still answer "not pressed". With three records, 3 lets the scan
        // finish.
        long long pollsBeforeCancel;
        std::int64_t matches;
        std::vector<std::int32_t> indices;
    };
    const CancelCase cases[] = {
        {0, 0, {}},
        {1, 2, {0, 0}},
        {2, 4, {0, 0, 1, 1}},
        {3, 6, {0, 0, 1, 1, 2, 2}},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.pollsBeforeCancel);
        g_threshold = 0.001;
        StartRun(standin::AddPolygonMesh(L"m", Segments({kUnit, kUnit, kUnit})));
        standin::PressCancelAfterPolls(c.pollsBeforeCancel);
        ScanEdgeList();
        EXPECT_EQ(g_matchCount, c.matches);
        EXPECT_EQ(g_duplicateIndices, c.indices);
        // The poll comes before the increment, so the record at which the cancel is seen does not
        // advance the bar. With one poll let through, record 0 is scanned in full, giving matches
        // {0, 0}, and the bar stops at 1.
        EXPECT_EQ(standin::ProgressBar().value, static_cast<int>(c.pollsBeforeCancel));
    }
}

// Edges that share only the pole agree at one end. A match needs both ends alike, so none is
// found.
TEST_F(DuplicateScanTest, AFanAroundOnePoleHasNoDuplicates) {
    g_threshold = 0.001;
    StartRun(standin::AddPolygonMesh(L"fan", testing_meshes::Fan(300)));
    ScanEdgeList();
    EXPECT_EQ(g_matchCount, 0);
}

TEST_F(DuplicateScanTest, ASplitSeamGivesOneDuplicatePair) {
    g_threshold = 0.001;
    StartRun(standin::AddPolygonMesh(L"seam", testing_meshes::SplitSeam()));
    ScanEdgeList();
    // One duplicate pair counts as two matches, once from each side.
    EXPECT_EQ(g_matchCount, 2);
    // Edge 1 runs 1-2 in the left quad; edge 7 runs 4-7 in the right one.
    EXPECT_EQ(g_duplicateIndices, (std::vector<std::int32_t>{1, 7}));
}

} // namespace
