// One edge of the mesh being examined, and the rule by which two of them are
// duplicates. Plain values and a plain test: nothing here reaches the host.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

// The rule is a comparison of doubles: computed in a wider format (the x87
// unit, FLT_EVAL_METHOD 2), a difference one ulp past the threshold could
// come out below it. The 32-bit build uses SSE2 for that.
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "double arithmetic must be done in double precision (for 32-bit x86: -msse2 -mfpmath=sse)"
#endif

// One edge of the mesh being examined: its index in the mesh's edge
// collection and the positions of its vertex 0 and vertex 1, as the host
// gives them.
struct EdgeRecord {
    std::int32_t index;
    double pos0[3];
    double pos1[3];
};

// Whether `a` and `b` are duplicates under `threshold`: each of the six
// coordinates, vertex 0 against vertex 0 and vertex 1 against vertex 1,
// differs by strictly less than the threshold, and the indices differ. So
// nothing matches under a threshold of 0, a negative one or NaN, and a
// record with a NaN or infinite coordinate matches nothing. Symmetric in a
// and b. Stops at the first coordinate that fails, before the index test.
inline bool EdgeRecordsMatch(const EdgeRecord& a, const EdgeRecord& b, double threshold) {
    // A NaN difference fails the test, as does every difference when the
    // threshold is NaN.
    for (int axis = 0; axis < 3; ++axis) {
        if (!(std::fabs(a.pos0[axis] - b.pos0[axis]) < threshold)) {
            return false;
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        if (!(std::fabs(a.pos1[axis] - b.pos1[axis]) < threshold)) {
            return false;
        }
    }
    return a.index != b.index;
}
