// The candidates the fast scan compares: each record's group holds every
// record that matches it, each once, and stays small on a mesh, so that the
// scan's work follows the matches rather than the square of the records.
#include <algorithm>
#include <functional>
#include <limits>

#include "duplicate_scan.h"
#include "helpers.h"
#include "scan_candidates.h"

namespace {

using testing_meshes::Segment;

// The members of record p's group; empty when it has none.
std::vector<std::uint32_t> GroupOf(const ScanCandidates& candidates, std::size_t p) {
    std::uint32_t group = candidates.groupOf[p];
    if (group == kNoGroup) {
        return {};
    }
    return {candidates.members.begin() + candidates.groupStart[group],
            candidates.members.begin() + candidates.groupStart[group + 1]};
}

// Record p's candidates, both parts, ascending, and p itself among them
// when it has any.
std::vector<std::uint32_t> CandidatesOf(const ScanCandidates& candidates, std::size_t p) {
    std::vector<std::uint32_t> all = GroupOf(candidates, p);
    all.insert(all.end(), candidates.matched.begin() + candidates.matchStart[p],
               candidates.matched.begin() + candidates.matchStart[p + 1]);
    if (!all.empty()) {
        all.push_back(static_cast<std::uint32_t>(p));
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

// Every group is ascending without repeats and holds its own record, and no
// record stands in both parts of a record's candidates.
void ExpectWellFormed(const ScanCandidates& candidates) {
    for (std::size_t p = 0; p < candidates.groupOf.size(); ++p) {
        std::vector<std::uint32_t> group = GroupOf(candidates, p);
        std::vector<std::uint32_t> matched(candidates.matched.begin() + candidates.matchStart[p],
                                           candidates.matched.begin() +
                                               candidates.matchStart[p + 1]);
        EXPECT_TRUE(group.empty() || matched.empty()) << "record " << p;
        if (group.empty()) {
            continue;
        }
        EXPECT_TRUE(std::adjacent_find(group.begin(), group.end(), std::greater_equal<>()) ==
                    group.end())
            << "record " << p;
        EXPECT_TRUE(std::binary_search(group.begin(), group.end(), p)) << "record " << p;
    }
}

class ScanCandidatesTest : public HostTest {};

TEST_F(ScanCandidatesTest, OnlyRecordsNearAnotherHaveCandidates) {
    g_threshold = 0.001;
    // Edge 1 and edge 7 are the doubled seam; the others are alone.
    StartRun(standin::AddPolygonMesh(L"seam", testing_meshes::SplitSeam()));
    ScanCandidates candidates;
    FindScanCandidates(g_edgeList, g_threshold, candidates);
    ExpectWellFormed(candidates);
    for (std::size_t p = 0; p < g_edgeList.size(); ++p) {
        SCOPED_TRACE(p);
        if (p == 1 || p == 7) {
            EXPECT_EQ(CandidatesOf(candidates, p), (std::vector<std::uint32_t>{1, 7}));
        } else {
            EXPECT_TRUE(CandidatesOf(candidates, p).empty());
        }
    }
}

TEST_F(ScanCandidatesTest, SpokesSharingOnePoleAreToldApartByTheirOtherEnd) {
    // 20000 spokes share vertex 0; their rim ends lie about 3e-4 apart, so
    // each spoke matches a few neighbours under 0.001 and no other.
    g_threshold = 0.001;
    StartRun(standin::AddPolygonMesh(L"fan", testing_meshes::Fan(20000)));
    ScanCandidates candidates;
    FindScanCandidates(g_edgeList, g_threshold, candidates);
    ExpectWellFormed(candidates);
    std::size_t largest = 0;
    for (std::size_t p = 0; p < g_edgeList.size(); ++p) {
        largest = std::max(largest, CandidatesOf(candidates, p).size());
    }
    EXPECT_LT(largest, 200u);
}

TEST_F(ScanCandidatesTest, NothingCanMatchUnderANonPositiveThresholdOrAWithNonFiniteEnd) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const Segment unit{{0, 0, 0}, {1, 0, 0}};
    const Segment withNaN{{kNaN, 0, 0}, {1, 0, 0}};
    const Segment withInf{{0, 0, 0}, {kInf, 0, 0}};
    struct Case {
        const char* name;
        double threshold;
        std::vector<Segment> segments;
    };
    const Case cases[] = {
        {"threshold 0", 0.0, {unit, unit}},
        {"negative threshold", -1.0, {unit, unit}},
        {"NaN threshold", kNaN, {unit, unit}},
        {"NaN coordinates", 1.0, {withNaN, withNaN}},
        {"infinite coordinates, infinite threshold", kInf, {withInf, withInf}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRun(standin::AddPolygonMesh(L"m", testing_meshes::Segments(c.segments)));
        ScanCandidates candidates;
        FindScanCandidates(g_edgeList, c.threshold, candidates);
        for (std::size_t p = 0; p < g_edgeList.size(); ++p) {
            EXPECT_TRUE(CandidatesOf(candidates, p).empty()) << "record " << p;
        }
    }
}

TEST_F(ScanCandidatesTest, AStrayVertexFarOutLeavesTheBulkInCellsOfItsOwn) {
    // 20,000 segments ten thresholds apart and one or two reaching a vertex
    // far out: the cells made wide enough for the stray put the whole bulk
    // into one group of 20,000, compared pair by pair by the walk. Far
    // records go apart, and every record's candidates stay few; the two
    // strays, at the same place, still find each other.
    g_threshold = 0.001;
    std::vector<Segment> segments;
    for (int k = 0; k < 20000; ++k) {
        segments.push_back({{k * 0.01, 0, 0}, {k * 0.01, 1, 0}});
    }
    const Segment strays[] = {{{1e15, 0, 0}, {0, 1, 0}}, {{3e14, -2.1e14, 6e13}, {0, 1, 0}}};
    segments.insert(segments.begin() + 7000, strays[0]);
    segments.push_back(strays[1]);
    segments.push_back(strays[0]);
    StartRun(standin::AddPolygonMesh(L"stray", testing_meshes::Segments(segments)));
    ScanCandidates candidates;
    FindScanCandidates(g_edgeList, g_threshold, candidates);
    ExpectWellFormed(candidates);
    for (std::size_t p = 0; p < g_edgeList.size(); ++p) {
        ASSERT_LT(CandidatesOf(candidates, p).size(), 3u) << "record " << p;
    }
    EXPECT_EQ(CandidatesOf(candidates, 7000), (std::vector<std::uint32_t>{7000, 20002}));
    EXPECT_EQ(CandidatesOf(candidates, 20002), (std::vector<std::uint32_t>{7000, 20002}));
}

TEST_F(ScanCandidatesTest, AThresholdWiderThanTheMeshPutsEveryFiniteRecordInOneGroup) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    for (double threshold : {1e300, kInf}) {
        SCOPED_TRACE(threshold);
        StartRun(standin::AddPolygonMesh(L"quad", testing_meshes::Quad()));
        ScanCandidates candidates;
        FindScanCandidates(g_edgeList, threshold, candidates);
        for (std::size_t p = 0; p < g_edgeList.size(); ++p) {
            EXPECT_EQ(CandidatesOf(candidates, p), (std::vector<std::uint32_t>{0, 1, 2, 3}));
        }
    }
}

} // namespace
