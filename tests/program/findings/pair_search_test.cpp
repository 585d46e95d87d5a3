// The duplicate pairs that the program finds by itself: each pair of
// matching edges once, in order, exactly the pairs of comparing every edge
// with every edge, and exactly the edges that the command selects.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "mesh_file.h"
#include "object_pairs.h"
#include "pair_search.h"
#include "standin.h"

namespace {

using tessarin_host::DuplicatePair;
using tessarin_host::ForEachDuplicatePair;

// Feeds hand-made and random EdgeRecords to ForEachDuplicatePair and holds the pairs that its
// callback receives against a list of expected ones. PairsOf gathers the reported pairs in the
// order of the calls, and PairsOfEveryComparison builds its list with a double loop over
// EdgeRecordsMatch, so the two can be compared element by element. EdgesOf strips the differences,
// so that the edges are compared first and the doubles afterwards. The records are given their
// position in the vector as index, so a pair of numbers means the same in both lists.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

EdgeRecord Record(std::int32_t index, std::array<double, 3> from, std::array<double, 3> to) {
    return {index, {from[0], from[1], from[2]}, {to[0], to[1], to[2]}};
}

std::vector<DuplicatePair> PairsOf(const std::vector<EdgeRecord>& records, double threshold) {
    std::vector<DuplicatePair> pairs;
    // Nothing is sorted here, so the order of the calls is itself under test.
    ForEachDuplicatePair(records, threshold,
                         [&](const DuplicatePair& pair) { pairs.push_back(pair); });
    return pairs;
}

// Every record against every later one, with the rule itself.
std::vector<DuplicatePair> PairsOfEveryComparison(const std::vector<EdgeRecord>& records,
                                                  double threshold) {
    std::vector<DuplicatePair> pairs;
    for (std::size_t a = 0; a < records.size(); ++a) {
        // Starting after `a` gives each pair once, smaller position first, ordered by the first
        // edge and then by the second.
        for (std::size_t b = a + 1; b < records.size(); ++b) {
            if (EdgeRecordsMatch(records[a], records[b], threshold)) {
                double largest = 0;
                for (int axis = 0; axis < 3; ++axis) {
                    largest =
                        std::max({largest, std::fabs(records[a].pos0[axis] - records[b].pos0[axis]),
                                  std::fabs(records[a].pos1[axis] - records[b].pos1[axis])});
                }
                pairs.push_back({{int(a), int(b)}, largest});
            }
        }
    }
    return pairs;
}

std::vector<std::array<int, 2>> EdgesOf(const std::vector<DuplicatePair>& pairs) {
    std::vector<std::array<int, 2>> edges;
    for (const DuplicatePair& pair : pairs) {
        edges.push_back(pair.edges);
    }
    return edges;
}

TEST(DuplicatePairsTest, EachPairOnceWithItsLargestDifference) {
    struct PairCase {
        const char* name;
        std::vector<EdgeRecord> records;
        std::vector<std::array<int, 2>> pairs;
        std::vector<double> largestDifferences;
    };
    // Every case runs under the threshold 0.001. In the chain the first x goes 0, 0.0006, 0.0012:
    // neighbours are 0.0006 apart and match, the ends are 0.0012 apart and do not.
    const PairCase cases[] = {
        {"no records", {}, {}, {}},
        {"an exact copy",
         {Record(0, {0, 0, 0}, {1, 0, 0}), Record(1, {0, 0, 0}, {1, 0, 0})},
         {{0, 1}},
         {0}},
        {"the largest of the six differences, vertex 1 included",
         {Record(0, {0, 0, 0}, {1, 0, 0}), Record(1, {0.0001, 0, 0}, {1, 0.0003, -0.0002})},
         {{0, 1}},
         {0.0003}},
        {"a copy the other way round is none",
         {Record(0, {0, 0, 0}, {1, 0, 0}), Record(1, {1, 0, 0}, {0, 0, 0})},
         {},
         {}},
        {"a matches b and b matches c, but a does not match c",
         {Record(0, {0, 0, 0}, {1, 0, 0}), Record(1, {0.0006, 0, 0}, {1, 0, 0}),
          Record(2, {0.0012, 0, 0}, {1, 0, 0})},
         {{0, 1}, {1, 2}},
         {0.0006, 0.0006}},
        {"three copies: three pairs, ordered by their first edge, then their second",
         {Record(0, {5, 5, 5}, {6, 6, 6}), Record(1, {0, 0, 0}, {1, 0, 0}),
          Record(2, {5, 5, 5}, {6, 6, 6}), Record(3, {5, 5, 5}, {6, 6, 6})},
         {{0, 2}, {0, 3}, {2, 3}},
         {0, 0, 0}},
        {"-0.0 against 0.0",
         {Record(0, {-0.0, 0, 0}, {1, 0, 0}), Record(1, {0.0, 0, 0}, {1, 0, 0})},
         {{0, 1}},
         {0}},
        {"a NaN coordinate matches nothing",
         {Record(0, {kNaN, 0, 0}, {1, 0, 0}), Record(1, {kNaN, 0, 0}, {1, 0, 0})},
         {},
         {}},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DuplicatePair> pairs = PairsOf(c.records, 0.001);
        EXPECT_EQ(EdgesOf(pairs), c.pairs);
        // An assertion that ends the test, because the loop below indexes both lists by the same
        // k.
        ASSERT_EQ(pairs.size(), c.largestDifferences.size());
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            // The tolerance is for rounding: 0.0012 - 0.0006 need not be exactly the double
            // written as 0.0006.
            EXPECT_NEAR(pairs[k].largestDifference, c.largestDifferences[k], 1e-15);
        }
    }
}

TEST(DuplicatePairsTest, ThePairsAreThoseOfComparingEveryRecordWithEveryRecord) {
    // Records crowded on a few points, near each other within about a
    // threshold, some of them NaN; thresholds from none to coarse.
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        // Each of the six thresholds gets 50 of the 300 rounds.
        const double threshold = std::vector<double>{0.001, 0.01, 0.5, 0, -1, kNaN}[round % 6];
        std::uniform_int_distribution<int> point(0, 3);
        std::uniform_real_distribution<double> jitter(-0.0015, 0.0015);
        std::vector<EdgeRecord> records;
        const int count = std::uniform_int_distribution<int>(0, 60)(random);
        for (int k = 0; k < count; ++k) {
            EdgeRecord record{k, {}, {}};
            for (int axis = 0; axis < 3; ++axis) {
                // The language does not fix which operand draws from `random` first, so one seed
                // may give different records under different compilers. The test holds for
                // whatever records come out, since the expected pairs are computed from them.
                record.pos0[axis] = point(random) + jitter(random);
                record.pos1[axis] = point(random) * 0.001 + jitter(random);
            }
            if (random() % 17 == 0) {
                record.pos1[random() % 3] = kNaN;
            }
            records.push_back(record);
        }
        std::vector<DuplicatePair> expected = PairsOfEveryComparison(records, threshold);
        std::vector<DuplicatePair> pairs = PairsOf(records, threshold);
        ASSERT_EQ(EdgesOf(pairs), EdgesOf(expected));
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            // Exact equality, unlike in the table above: both sides come from the same
            // coordinates, and swapping the operands of a subtraction does not change its absolute
            // value.
            EXPECT_EQ(pairs[k].largestDifference, expected[k].largestDifference);
        }
    }
}

} // namespace
