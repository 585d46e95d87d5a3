// The rule by which two edge records are duplicates, by itself: no host, no
// mesh, no run state.
#include <gtest/gtest.h>

#include <iomanip>
#include <limits>

#include "edge_record.h"

namespace {

// Each comparison with NaN is false, so a NaN threshold or coordinate must end in no match.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The two ends of a record.
struct Ends {
    double pos0[3];
    double pos1[3];
};

// Fills the record in field order: index, pos0, pos1. The caller picks the index, which matters
// because equal indices rule out a match.
EdgeRecord Record(std::int32_t index, const Ends& ends) {
    return {index,
            {ends.pos0[0], ends.pos0[1], ends.pos0[2]},
            {ends.pos1[0], ends.pos1[1], ends.pos1[2]}};
}

// One pair, a threshold and the expected answer, which must hold whichever record comes first.
struct MatchCase {
    const char* name;
    Ends a;
    Ends b;
    double threshold;
    bool match;
};

const Ends kUnit{{0, 0, 0}, {1, 0, 0}};

const MatchCase kMatchCases[] = {
    {"exact duplicate", kUnit, kUnit, 0.001, true},
    {"within the tolerance", kUnit, {{0.0004, -0.0004, 0}, {1.0004, 0, 0.0009}}, 0.001, true},
    {"pos0 x differs by the threshold", kUnit, {{0.5, 0, 0}, {1, 0, 0}}, 0.5, false},
    {"pos0 y differs by the threshold", kUnit, {{0, 0.5, 0}, {1, 0, 0}}, 0.5, false},
    {"pos0 z differs by the threshold", kUnit, {{0, 0, 0.5}, {1, 0, 0}}, 0.5, false},
    {"pos1 x differs by the threshold", kUnit, {{0, 0, 0}, {1.5, 0, 0}}, 0.5, false},
    {"pos1 y differs by the threshold", kUnit, {{0, 0, 0}, {1, 0.5, 0}}, 0.5, false},
    {"pos1 z differs by the threshold", kUnit, {{0, 0, 0}, {1, 0, -0.5}}, 0.5, false},
    {"each coordinate by itself, not the distance",
     kUnit,
     {{0.4, 0.4, 0.4}, {1.4, 0.4, 0.4}},
     0.5,
     true},
    {"threshold 0", kUnit, kUnit, 0.0, false},
    {"negative threshold", kUnit, kUnit, -1.0, false},
    {"NaN threshold", kUnit, kUnit, kNaN, false},
    {"infinite threshold", kUnit, {{1e300, 0, 0}, {-1e300, 0, 0}}, kInf, true},
    {"NaN coordinate", {{kNaN, 0, 0}, {1, 0, 0}}, {{kNaN, 0, 0}, {1, 0, 0}}, 1.0, false},
    {"infinite coordinates", {{kInf, 0, 0}, {1, 0, 0}}, {{kInf, 0, 0}, {1, 0, 0}}, kInf, false},
    {"reversed copy, ends apart", kUnit, {{1, 0, 0}, {0, 0, 0}}, 0.001, false},
    {"reversed copy, ends within the tolerance",
     {{0, 0, 0}, {0.0001, 0, 0}},
     {{0.0001, 0, 0}, {0, 0, 0}},
     0.001,
     true},
    {"-0.0 against 0.0", {{-0.0, 0, 0}, {1, 0, 0}}, {{0.0, 0, 0}, {1, 0, 0}}, 1e-300, true},
    {"huge magnitudes",
     {{1e300, 1e300, 0}, {-1e300, 0, 0}},
     {{1e300, 1e300, 0}, {-1e300, 0, 0}},
     1.0,
     true},
    {"tiny magnitudes apart",
     {{1e-300, 0, 0}, {1, 0, 0}},
     {{3e-300, 0, 0}, {1, 0, 0}},
     1e-300,
     false},
};

// The records get indices 0 and 1, since with equal indices each case would answer false.
TEST(EdgeRecordsMatchTest, DecidesAMatchTheSameWayInEitherOrder) {
    for (const MatchCase& c : kMatchCases) {
        SCOPED_TRACE(c.name);
        EdgeRecord a = Record(0, c.a);
        EdgeRecord b = Record(1, c.b);
        EXPECT_EQ(EdgeRecordsMatch(a, b, c.threshold), c.match);
        EXPECT_EQ(EdgeRecordsMatch(b, a, c.threshold), c.match);
    }
}

// Pairs whose one differing coordinate lies a few ulps either side of the
// threshold: each is judged by the difference in double arithmetic. The
// 32-bit x87 build took the differences in 80 bits and answered 8 of them
// otherwise.
struct NearThresholdCase {
    double a;
    double b;
    bool match;
    bool widerArithmeticAnswersOtherwise;
};

// The pairs come from a data file included as initialisers, so each entry there must follow the
// field order of NearThresholdCase.
const NearThresholdCase kNearThresholdCases[] = {
#include "data/near_threshold_pairs.inc"
};

TEST(EdgeRecordsMatchTest, DifferencesAtTheThresholdAreTakenInDoublePrecision) {
    int answeredOtherwiseInWiderArithmetic = 0;
    for (const NearThresholdCase& c : kNearThresholdCases) {
        // 17 significant digits tell any two doubles apart. With the default of 6, both values of
        // a pair could print alike.
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << c.a << " against " << c.b);
        // Only pos0 x differs between the two records, so that one subtraction decides the answer.
        EdgeRecord a = Record(0, {{c.a, 0, 0}, {1, 0, 0}});
        EdgeRecord b = Record(1, {{c.b, 0, 0}, {1, 0, 0}});
        EXPECT_EQ(EdgeRecordsMatch(a, b, 0.001), c.match);
        EXPECT_EQ(EdgeRecordsMatch(b, a, 0.001), c.match);
        answeredOtherwiseInWiderArithmetic += c.widerArithmeticAnswersOtherwise;
    }
    // The flag plays no part in judging a pair; it is only summed, true counting as 1. The fixed
    // total fails the test if the data file loses the pairs that tell double from wider
    // arithmetic.
    EXPECT_EQ(answeredOtherwiseInWiderArithmetic, 8);
}

// The index is decisive even where the coordinates would match. The first check uses identical
// ends and the second the case's own pair, both under index 3.
TEST(EdgeRecordsMatchTest, RecordsOfTheSameIndexNeverMatch) {
    for (const MatchCase& c : kMatchCases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(EdgeRecordsMatch(Record(3, c.a), Record(3, c.a), c.threshold));
        EXPECT_FALSE(EdgeRecordsMatch(Record(3, c.a), Record(3, c.b), c.threshold));
    }
}

} // namespace
