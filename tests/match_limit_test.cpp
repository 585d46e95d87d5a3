// A run whose matches are more than a run can hold ends cleanly, says why,
// and leaves the plug-in ready for the next run.
#include "duplicate_scan.h"
#include "helpers.h"

namespace {

using testing_meshes::CoincidentSegments;

class MatchLimitTest : public PluginTest {};

TEST_F(MatchLimitTest, MoreMatchesThanARunCanHoldEndTheRunWithAnError) {
    // 2049 x 2048 matches: one more outer record than the limit admits.
    standin::SelectObjects({standin::AddPolygonMesh(L"pile", CoincidentSegments(2049))});
    RunTessarin();
    ASSERT_FALSE(standin::Log().empty());
    EXPECT_EQ(standin::Log().back().severity, XSI::siErrorMsg);
    EXPECT_EQ(standin::Log().back().text,
              L"Tessarin :: The run was stopped: too many duplicate edges to hold: 4194305 matches "
              L"found by edge 2048 of 2049, more than the 4194304 a run can hold; a smaller "
              L"threshold may help");
    EXPECT_FALSE(standin::ProgressBar().visible);
    EXPECT_TRUE(standin::MessageBoxes().empty());
    EXPECT_TRUE(standin::Scripts().empty());

    standin::SelectObjects({standin::AddPolygonMesh(L"seam", testing_meshes::SplitSeam())});
    RunTessarin();
    ASSERT_EQ(standin::MessageBoxes().size(), 1u);
    EXPECT_EQ(standin::MessageBoxes()[0].text,
              L"Checking object : seam\n\nFound : 1 duplicate edge[s].");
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
