// The run state as the library is loaded, before any run. This program runs
// this one test alone, so nothing has touched the state yet.
#include <gtest/gtest.h>

#include "run_state.h"

TEST(RunStateAtLoad, HoldsItsStartingValues) {
    EXPECT_EQ(g_threshold, 0.001);
    EXPECT_EQ(g_edgeCount, 0);
    EXPECT_EQ(g_matchCount, 0);
    EXPECT_TRUE(g_edgeList.empty());
    EXPECT_TRUE(g_duplicateIndices.empty());
    EXPECT_EQ(g_targetFullName, L"");
    EXPECT_FALSE(g_targetObject.IsValid());
    EXPECT_FALSE(g_targetMesh.GetRef().IsValid());
    EXPECT_EQ(g_progressBar.GetMaximum(), 100);
}
