/*
 * Finds edges at equal positions by sorting: the positions of the finite records are put in order
 * of their six coordinates, so that equal ones become neighbours, and one pass over the runs of
 * equals adds up matches, edges and places. Only when the matches exceed the caller's limit is a
 * text made.
 */
#include "stacked_edges.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <tuple>

namespace {

// A NaN must not reach the sort, as it would break the strict ordering that std::sort relies on.
bool IsFiniteRecord(const EdgeRecord& record) {
    for (int axis = 0; axis < 3; ++axis) {
        if (!std::isfinite(record.pos0[axis]) || !std::isfinite(record.pos1[axis])) {
            return false;
        }
    }
    return true;
}

// A tuple of references, not copies: use it only while the record lives.
auto Key(const EdgeRecord& record) {
    return std::tie(record.pos0[0], record.pos0[1], record.pos0[2], record.pos1[0], record.pos1[1],
                    record.pos1[2]);
}

// The shortest decimal text that reads back as `value`.
std::string NumberText(double value) {
    // The longest such text takes 24 characters; to_chars writes no terminator, so result.ptr
    // marks the end.
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string PointText(const double (&point)[3]) {
    return "(" + NumberText(point[0]) + ", " + NumberText(point[1]) + ", " + NumberText(point[2]) +
           ")";
}

} // namespace

std::string DescribeStackedEdges(const std::vector<EdgeRecord>& records, std::int64_t mostMatches) {
    std::vector<std::uint32_t> order;
    order.reserve(records.size());
    for (std::size_t p = 0; p < records.size(); ++p) {
        if (IsFiniteRecord(records[p])) {
            order.push_back(static_cast<std::uint32_t>(p));
        }
    }
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return Key(records[a]) < Key(records[b]); });
    std::int64_t matches = 0;
    std::int64_t stacked = 0;
    std::int64_t places = 0;
    const EdgeRecord* first = nullptr;
    for (std::size_t begin = 0, end = 0; begin < order.size(); begin = end) {
        const EdgeRecord& here = records[order[begin]];
        const EdgeRecord* lowest = &here;
        // In sorted order, a record not greater than `here` is equal to it.
        for (end = begin + 1; end < order.size() && !(Key(here) < Key(records[order[end]]));
             ++end) {
            // std::sort may reorder equals, so the lowest index has to be searched for.
            if (records[order[end]].index < lowest->index) {
                lowest = &records[order[end]];
            }
        }
        const auto copies = static_cast<std::int64_t>(end - begin);
        if (copies < 2) {
            continue;
        }
        // Ordered pairs: 3 copies give 3 * 2 = 6 matches.
        matches += copies * (copies - 1);
        stacked += copies;
        ++places;
        if (first == nullptr || lowest->index < first->index) {
            first = lowest;
        }
    }
    if (matches <= mostMatches) {
        return {};
    }
    return std::to_string(stacked) + " edges lie on top of one another" +
           (places > 1 ? " in " + std::to_string(places) + " places" : std::string()) +
           ", the first edge " + std::to_string(first->index) + " from " + PointText(first->pos0) +
           " to " + PointText(first->pos1);
}
