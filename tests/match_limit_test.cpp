// A run whose matches are more than a run can hold ends cleanly, says why,
// and leaves the plug-in ready for the next run.
#include <algorithm>

#include "duplicate_scan.h"
#include "helpers.h"

namespace {

using testing_meshes::CoincidentSegments;

class MatchLimitTest : public PluginTest {};

// n segments from (k x 1e-7, 0, 0) to (1, 0, 0): all within the threshold
// of one another, none on top of another.
standin::MeshData NearSegments(int n) {
    std::vector<testing_meshes::Segment> segments;
    for (int k = 0; k < n; ++k) {
        segments.push_back({{k * 1e-7, 0, 0}, {1, 0, 0}});
    }
    return testing_meshes::Segments(segments);
}

// `piles` piles of `copies` copies each, pile p from (0, p, 0) to (1, p, 0).
standin::MeshData Piles(int piles, int copies) {
    std::vector<testing_meshes::Segment> segments;
    for (int p = 0; p < piles; ++p) {
        for (int k = 0; k < copies; ++k) {
            segments.push_back({{0, 1.0 * p, 0}, {1, 1.0 * p, 0}});
        }
    }
    return testing_meshes::Segments(segments);
}

TEST_F(MatchLimitTest, MoreMatchesThanARunCanHoldEndTheRunWithAnError) {
    const std::wstring start =
        L"Tessarin :: The run was stopped: too many duplicate edges to hold: "
        L"4194305 matches found by edge ";
    struct Case {
        const char* name;
        standin::MeshData mesh;
        std::wstring text;
    };
    const Case cases[] = {
        // 2049 x 2048 matches: one more outer record than the limit admits.
        {"near one another", NearSegments(2049),
         start + L"2048 of 2049, more than the 4194304 a run can hold; a smaller threshold may "
                 L"help"},
        {"on top of one another", CoincidentSegments(2049),
         start + L"2048 of 2049, more than the 4194304 a run can hold; 2049 edges lie on top of "
                 L"one another, the first edge 0 from (0, 0, 0) to (1, 0, 0), which no threshold "
                 L"parts"},
        // No pile reaches the limit by itself.
        {"on top of one another in three places", Piles(3, 1200),
         start + L"3498 of 3600, more than the 4194304 a run can hold; 3600 edges lie on top of "
                 L"one another in 3 places, the first edge 0 from (0, 0, 0) to (1, 0, 0), which "
                 L"no threshold parts"},
        // homes x records in the one cell is 2^32, 0 in 32 bits: the cell
        // must still be left to the walk, which stops at the limit.
        {"65,536 on top of one another", CoincidentSegments(65536),
         start + L"64 of 65536, more than the 4194304 a run can hold; 65536 edges lie on top of "
                 L"one another, the first edge 0 from (0, 0, 0) to (1, 0, 0), which no threshold "
                 L"parts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standin::ClearRecords();
        standin::SelectObjects({standin::AddPolygonMesh(L"pile", c.mesh)});
        RunTessarin();
        ASSERT_FALSE(standin::Log().empty());
        EXPECT_EQ(standin::Log().back().severity, XSI::siErrorMsg);
        EXPECT_EQ(standin::Log().back().text, c.text);
        EXPECT_FALSE(standin::ProgressBar().visible);
        EXPECT_TRUE(standin::MessageBoxes().empty());
        EXPECT_TRUE(standin::Scripts().empty());

        standin::SelectObjects({standin::AddPolygonMesh(L"seam", testing_meshes::SplitSeam())});
        RunTessarin();
        ASSERT_EQ(standin::MessageBoxes().size(), 1u);
        const std::wstring found = L"\n\nFound : 1 duplicate edge[s].";
        const std::wstring& report = standin::MessageBoxes()[0].text;
        EXPECT_EQ(report.substr(report.size() - std::min(report.size(), found.size())), found);
    }
}

TEST_F(MatchLimitTest, MatchesUpToTheLimitAreSelectedAndReported) {
    // 2048 x 2047 matches, just under the limit.
    standin::SelectObjects({standin::AddPolygonMesh(L"pile", CoincidentSegments(2048))});
    RunTessarin();
    ASSERT_EQ(standin::MessageBoxes().size(), 1u);
    EXPECT_EQ(standin::MessageBoxes()[0].text,
              L"Checking object : pile\n\nFound : 2096128 duplicate edge[s].");
    EXPECT_EQ(standin::SelectedEdges().size(), 2048u);
    ASSERT_EQ(standin::Scripts().size(), 1u);
}

} // namespace
