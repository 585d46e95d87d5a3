#include "near_points.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "mesh_findings.h"

namespace tessarin_host {

namespace {

// A cell is numbered by its place along each coordinate, counted from the
// vertices' lowest, packed into one key, x lowest, each in as many bits as
// the cells along it need: at most 21, since the cells are made wide
// enough for the vertices' extent to fit.
constexpr int kMostCellBits = 21;
constexpr double kMostCellsAlong = static_cast<double>((1 << kMostCellBits) - 4);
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

// Where each coordinate's cell number lies in a key.
struct CellLayout {
    std::array<int, 3> shift{};
    std::array<std::int64_t, 3> mostCell{};
    int bits = 0;
    std::int64_t Coordinate(std::uint64_t cell, int axis) const {
        return static_cast<std::int64_t>(cell >> shift[axis]) & mostCell[axis];
    }
};

// Sorts by cell in passes of 12 bits over the key's bits, all counted in
// one pass: the counts stay in the cache.
void SortByCell(std::vector<Entry>& entries, int bits) {
    constexpr int kDigitBits = 12;
    constexpr std::uint64_t kDigits = 1u << kDigitBits;
    const int passes = (bits + kDigitBits - 1) / kDigitBits;
    if (passes == 0) {
        return;
    }
    std::vector<std::uint32_t> counts(kDigits * static_cast<std::size_t>(passes), 0);
    for (const Entry& entry : entries) {
        for (int pass = 0; pass < passes; ++pass) {
            ++counts[kDigits * static_cast<std::size_t>(pass) +
                     ((entry.cell >> (kDigitBits * pass)) & (kDigits - 1))];
        }
    }
    std::vector<Entry> scratch(entries.size());
    for (int pass = 0; pass < passes; ++pass) {
        std::uint32_t* offsets = counts.data() + kDigits * static_cast<std::size_t>(pass);
        std::uint32_t sum = 0;
        for (std::uint64_t d = 0; d < kDigits; ++d) {
            const std::uint32_t here = offsets[d];
            offsets[d] = sum;
            sum += here;
        }
        for (const Entry& entry : entries) {
            scratch[offsets[(entry.cell >> (kDigitBits * pass)) & (kDigits - 1)]++] = entry;
        }
        entries.swap(scratch);
    }
}

// The entries of each finite vertex, unsorted, and how their keys are laid
// out.
std::vector<Entry> EntriesOf(std::span<const std::array<double, 3>> positions,
                             std::span<const int> vertices, double threshold, CellLayout& layout) {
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
    const double width = std::max(
        {kCellWidthInThresholds * threshold, extent / kMostCellsAlong, kSmallestCellWidth});
    // An extent past the largest double, or a threshold near it: one cell.
    const bool oneCell = !(width < kInfinity);
    const double cellsPerUnit = oneCell ? 0.0 : 1.0 / width;
    const double reach = threshold * cellsPerUnit + kRoundingRoom;
    layout = CellLayout{};
    for (int a = 0; a < 3 && !oneCell; ++a) {
        // One cell more than the extent spans, for the rounding.
        const auto along = static_cast<std::uint64_t>((highest[a] - lowest[a]) * cellsPerUnit) + 2;
        const int bits = 64 - __builtin_clzll(along);
        layout.shift[a] = layout.bits;
        layout.mostCell[a] = (std::int64_t{1} << bits) - 1;
        layout.bits += bits;
    }
    entries.reserve(finite);
    for (int vertex : vertices) {
        const std::array<double, 3>& p = positions[static_cast<std::size_t>(vertex)];
        if (!IsFinite(p)) {
            continue;
        }
        Entry entry{0, static_cast<std::uint32_t>(vertex), 0};
        for (int a = 0; a < 3 && !oneCell; ++a) {
            const double scaled = (p[a] - lowest[a]) * cellsPerUnit;
            const std::int64_t cell =
                std::min(static_cast<std::int64_t>(scaled), layout.mostCell[a]);
            const double offset = scaled - static_cast<double>(cell);
            entry.cell |= static_cast<std::uint64_t>(cell) << layout.shift[a];
            entry.nearBorders |= (offset < reach ? 1u : 0u) << (2 * a);
            entry.nearBorders |= (offset > 1.0 - reach ? 2u : 0u) << (2 * a);
        }
        entries.push_back(entry);
    }
    return entries;
}

} // namespace

void ForEachNearPointPair(std::span<const std::array<double, 3>> positions,
                          std::span<const int> vertices, double threshold,
                          const std::function<void(int, int)>& take) {
    if (!(threshold > 0.0)) {
        return;
    }
    CellLayout layout;
    std::vector<Entry> entries = EntriesOf(positions, vertices, threshold, layout);
    if (entries.empty()) {
        return;
    }
    SortByCell(entries, layout.bits);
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
                const std::int64_t at = layout.Coordinate(a->cell, axis) + side[axis];
                sided |= (side[axis] != 0 && at >= 0 && at <= layout.mostCell[axis] ? 1u : 0u)
                         << axis;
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
                        const std::uint64_t step = std::uint64_t{1} << layout.shift[axis];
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
