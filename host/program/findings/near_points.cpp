#include "near_points.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "mesh_findings.h"

namespace tessarin_host {

namespace {

// A cell is numbered by 21 bits in each coordinate, packed into one key, x
// lowest: the cells are made wide enough for the vertices' extent to fit.
constexpr int kCellBits = 21;
constexpr std::int64_t kMostCell = (std::int64_t{1} << kCellBits) - 1;
// Cells are this many thresholds wide at least: a vertex then lies within a
// threshold of one border of its cell at most, in each coordinate, with
// room left for the rounding of its scaled coordinate, which the scaled
// coordinates' size (below 2^21 cells) keeps under 2^-30 of a cell.
constexpr double kCellWidthInThresholds = 2.5;
constexpr double kRoundingRoom = 1.0 / 512;
// Below this width the reciprocal of a width would overflow.
constexpr double kSmallestCellWidth = 0x1p-1000;

struct Entry {
    std::uint64_t cell;
    std::uint32_t vertex;
    // For each coordinate a, bit 2a: the vertex lies within a threshold of
    // its cell's lower border; bit 2a + 1: of its upper border.
    std::uint32_t nearBorders;
};

// Sorts by cell in passes of 16 bits, leaving out a pass whose digit is the
// same in every entry (the high bits, on a small extent).
void SortByCell(std::vector<Entry>& entries) {
    std::vector<Entry> scratch(entries.size());
    std::vector<std::uint32_t> counts(1 << 16);
    for (int shift = 0; shift < 3 * kCellBits; shift += 16) {
        std::fill(counts.begin(), counts.end(), 0);
        for (const Entry& entry : entries) {
            ++counts[(entry.cell >> shift) & 0xffff];
        }
        if (counts[(entries[0].cell >> shift) & 0xffff] == entries.size()) {
            continue;
        }
        std::uint32_t sum = 0;
        for (std::uint32_t& count : counts) {
            const std::uint32_t here = count;
            count = sum;
            sum += here;
        }
        for (const Entry& entry : entries) {
            scratch[counts[(entry.cell >> shift) & 0xffff]++] = entry;
        }
        entries.swap(scratch);
    }
}

bool IsFinite(const std::array<double, 3>& p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// The entries of each finite vertex, unsorted.
std::vector<Entry> EntriesOf(std::span<const std::array<double, 3>> positions,
                             std::span<const int> vertices, double threshold) {
    std::vector<Entry> entries;
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    std::array<double, 3> lowest = {kInfinity, kInfinity, kInfinity};
    std::array<double, 3> highest = {-kInfinity, -kInfinity, -kInfinity};
    std::size_t finite = 0;
    for (int vertex : vertices) {
        const std::array<double, 3>& p = positions[static_cast<std::size_t>(vertex)];
        if (IsFinite(p)) {
            ++finite;
            for (int a = 0; a < 3; ++a) {
                lowest[a] = std::min(lowest[a], p[a]);
                highest[a] = std::max(highest[a], p[a]);
            }
        }
    }
    if (finite < 2) {
        return entries;
    }
    double extent = 0;
    for (int a = 0; a < 3; ++a) {
        extent = std::max(extent, highest[a] - lowest[a]);
    }
    const double width =
        std::max({kCellWidthInThresholds * threshold, extent / static_cast<double>(kMostCell - 1),
                  kSmallestCellWidth});
    // An extent past the largest double, or a threshold near it: one cell.
    const bool oneCell = !(width < kInfinity);
    const double cellsPerUnit = oneCell ? 0.0 : 1.0 / width;
    const double reach = threshold * cellsPerUnit + kRoundingRoom;
    entries.reserve(finite);
    for (int vertex : vertices) {
        const std::array<double, 3>& p = positions[static_cast<std::size_t>(vertex)];
        if (!IsFinite(p)) {
            continue;
        }
        Entry entry{0, static_cast<std::uint32_t>(vertex), 0};
        for (int a = 0; oneCell == false && a < 3; ++a) {
            const double scaled = (p[a] - lowest[a]) * cellsPerUnit;
            const std::int64_t cell = std::min(static_cast<std::int64_t>(scaled), kMostCell);
            const double offset = scaled - static_cast<double>(cell);
            entry.cell |= static_cast<std::uint64_t>(cell) << (kCellBits * a);
            entry.nearBorders |= (offset < reach ? 1u : 0u) << (2 * a);
            entry.nearBorders |= (offset > 1.0 - reach ? 2u : 0u) << (2 * a);
        }
        entries.push_back(entry);
    }
    return entries;
}

std::int64_t CellCoordinate(std::uint64_t cell, int a) {
    return static_cast<std::int64_t>((cell >> (kCellBits * a)) & kMostCell);
}

} // namespace

void ForEachNearPointPair(std::span<const std::array<double, 3>> positions,
                          std::span<const int> vertices, double threshold,
                          const std::function<void(int, int)>& take) {
    if (!(threshold > 0.0)) {
        return;
    }
    std::vector<Entry> entries = EntriesOf(positions, vertices, threshold);
    if (entries.empty()) {
        return;
    }
    SortByCell(entries);
    // The occupied cells, in order, and where each one's entries begin.
    std::vector<std::uint64_t> cells;
    std::vector<std::uint32_t> cellStart;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        if (e == 0 || entries[e].cell != entries[e - 1].cell) {
            cells.push_back(entries[e].cell);
            cellStart.push_back(static_cast<std::uint32_t>(e));
        }
    }
    cellStart.push_back(static_cast<std::uint32_t>(entries.size()));

    const auto compare = [&](const Entry& a, const Entry& b) {
        if (PositionsMatch(positions[a.vertex], positions[b.vertex], threshold)) {
            take(static_cast<int>(std::min(a.vertex, b.vertex)),
                 static_cast<int>(std::max(a.vertex, b.vertex)));
        }
    };
    // A pair in two cells is compared from the lower cell: toward the
    // neighbours whose key is higher, each one's cell found by a walk that
    // only moves forward, since the cells come in key order.
    std::array<std::size_t, 27> walked{};
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const Entry* first = entries.data() + cellStart[c];
        const Entry* last = entries.data() + cellStart[c + 1];
        for (const Entry* a = first; a != last; ++a) {
            for (const Entry* b = a + 1; b != last; ++b) {
                compare(*a, *b);
            }
        }
        for (const Entry* a = first; a != last; ++a) {
            // Toward the border each coordinate lies near, if any: the
            // cells of each choice of those coordinates.
            int side[3];
            unsigned sided = 0;
            for (int axis = 0; axis < 3; ++axis) {
                const unsigned near = (a->nearBorders >> (2 * axis)) & 3u;
                side[axis] = near == 1u ? -1 : near == 2u ? 1 : 0;
                const std::int64_t at = CellCoordinate(a->cell, axis) + side[axis];
                sided |= (side[axis] != 0 && at >= 0 && at <= kMostCell ? 1u : 0u) << axis;
            }
            for (unsigned choice = sided; choice != 0; choice = (choice - 1) & sided) {
                // The highest coordinate stepped in decides the key's order.
                const int top = 31 - __builtin_clz(choice);
                if (side[top] < 0) {
                    continue;
                }
                std::uint64_t neighbour = a->cell;
                int d = 13;
                for (int axis = 0, scale = 1; axis < 3; ++axis, scale *= 3) {
                    if (choice & (1u << axis)) {
                        const std::uint64_t step = std::uint64_t{1} << (kCellBits * axis);
                        neighbour = side[axis] > 0 ? neighbour + step : neighbour - step;
                        d += side[axis] * scale;
                    }
                }
                std::size_t& n = walked[static_cast<std::size_t>(d)];
                while (n < cells.size() && cells[n] < neighbour) {
                    ++n;
                }
                if (n == cells.size() || cells[n] != neighbour) {
                    continue;
                }
                for (std::uint32_t e = cellStart[n]; e < cellStart[n + 1]; ++e) {
                    compare(*a, entries[e]);
                }
            }
        }
    }
}

} // namespace tessarin_host
