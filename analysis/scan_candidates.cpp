#include "scan_candidates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

// Each record is a point in six coordinates (vertex 0 and vertex 1), put in
// a grid of cells much wider than the threshold. A record goes into its own
// cell, its home, and into each neighbouring cell that a record within the
// threshold of it may call home; a record near no border goes into one cell
// only. Every record that can match p then stands in p's home cell, exactly
// once, so p's candidates are the records of one cell. Cells are found by
// sorting (cell hash, record) pairs: a radix sort of 1.4M pairs takes about
// 10 ms here, where a lookup in a table of that size misses the cache at
// some 300 ns a time.

namespace {

// Cell width, in thresholds. Wider cells put fewer records near a border
// (about 5% of coordinates at 40) but more records in one cell.
constexpr double kCellWidthInThresholds = 40.0;
// Moves the cell borders off round coordinates: vertices at 0, 0.5 or 1
// would otherwise lie on a border in every coordinate.
constexpr double kBorderShift = 0.3819660112501051;
// The scaled coordinates stay below this many cells, where their rounding
// error is below 2^-11 of a cell.
constexpr double kLargestScaledCoordinate = 1099511627776.0; // 2^40
// What the rounding of a scaled coordinate may hide, in cells.
constexpr double kRoundingRoom = 1.0 / 512;
// The cell width never goes below this, so that its inverse stays finite.
constexpr double kSmallestCellWidth = 0x1p-1000;
// Past this many cells per record, the cells are made wider; past
// kGridTries widenings, all records go into one cell.
constexpr std::size_t kCellsPerRecordLimit = 3;
constexpr int kGridTries = 3;

constexpr std::uint32_t kHomeBit = 0x80000000u;

struct Grid {
    // Cells per unit of length; 0 puts every record into one cell.
    double cellsPerUnit;
    // How far into a cell, in cells, a record can lie while one within the
    // threshold of it lies in the cell before or after.
    double reach;
};

// A record's place in one coordinate: its cell, and the neighbouring cell
// (-1 before, +1 after, 0 none) where a record within the threshold of it
// may lie.
struct CellSpan {
    std::int64_t cell;
    int neighbour;
};

struct CellEntry {
    std::uint32_t hash;
    // The record's position in the list, with kHomeBit when this cell is
    // the record's home.
    std::uint32_t record;
};

constexpr std::array<std::uint64_t, 6> kHashFactors = {
    0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull,
    0xd6e8feb86659fd93ull, 0xff51afd7ed558ccdull, 0xc4ceb9fe1a85ec53ull,
};

bool IsFinite(const EdgeRecord& record) {
    for (int axis = 0; axis < 3; ++axis) {
        if (!std::isfinite(record.pos0[axis]) || !std::isfinite(record.pos1[axis])) {
            return false;
        }
    }
    return true;
}

CellSpan SpanOf(double coordinate, const Grid& grid) {
    double scaled = coordinate * grid.cellsPerUnit + kBorderShift;
    double cell = std::floor(scaled);
    double offset = scaled - cell;
    int neighbour = offset < grid.reach ? -1 : (offset > 1.0 - grid.reach ? 1 : 0);
    return {static_cast<std::int64_t>(cell), neighbour};
}

// Fills the six spans of a finite record; returns how many have a neighbour.
int SpansOf(const EdgeRecord& record, const Grid& grid, std::array<CellSpan, 6>& spans) {
    int near = 0;
    for (int axis = 0; axis < 3; ++axis) {
        spans[axis] = SpanOf(record.pos0[axis], grid);
        spans[3 + axis] = SpanOf(record.pos1[axis], grid);
    }
    for (const CellSpan& span : spans) {
        near += span.neighbour != 0;
    }
    return near;
}

std::uint32_t FinishHash(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return static_cast<std::uint32_t>(h);
}

// Appends one entry per cell the record goes into, its home first.
void AppendCells(const EdgeRecord& record, std::uint32_t position, const Grid& grid,
                 std::vector<CellEntry>& entries) {
    std::array<CellSpan, 6> spans;
    SpansOf(record, grid, spans);
    std::uint64_t home = 0;
    std::array<std::uint64_t, 6> steps;
    int near = 0;
    for (std::size_t c = 0; c < spans.size(); ++c) {
        home += static_cast<std::uint64_t>(spans[c].cell) * kHashFactors[c];
        if (spans[c].neighbour != 0) {
            steps[static_cast<std::size_t>(near++)] =
                static_cast<std::uint64_t>(spans[c].neighbour) * kHashFactors[c];
        }
    }
    for (unsigned mask = 0; mask < (1u << near); ++mask) {
        std::uint64_t h = home;
        for (int bit = 0; bit < near; ++bit) {
            if (mask & (1u << bit)) {
                h += steps[static_cast<std::size_t>(bit)];
            }
        }
        entries.push_back({FinishHash(h), mask == 0 ? position | kHomeBit : position});
    }
}

Grid ChooseGrid(const std::vector<EdgeRecord>& records, double threshold) {
    double largest = 0.0;
    for (const EdgeRecord& record : records) {
        if (IsFinite(record)) {
            for (int axis = 0; axis < 3; ++axis) {
                largest =
                    std::max({largest, std::fabs(record.pos0[axis]), std::fabs(record.pos1[axis])});
            }
        }
    }
    double width = std::max({kCellWidthInThresholds * threshold, largest / kLargestScaledCoordinate,
                             kSmallestCellWidth});
    if (!std::isfinite(width)) {
        return {0.0, 0.0};
    }
    double cellsPerUnit = 1.0 / width;
    return {cellsPerUnit, threshold * cellsPerUnit + kRoundingRoom};
}

std::size_t CountCells(const std::vector<EdgeRecord>& records, const Grid& grid) {
    std::size_t cells = 0;
    std::array<CellSpan, 6> spans;
    for (const EdgeRecord& record : records) {
        if (IsFinite(record)) {
            cells += std::size_t{1} << SpansOf(record, grid, spans);
        }
    }
    return cells;
}

// Stable sort by hash, three passes of 11 bits.
void SortByHash(std::vector<CellEntry>& entries, std::vector<CellEntry>& scratch) {
    constexpr int kBits = 11;
    constexpr std::size_t kBuckets = std::size_t{1} << kBits;
    std::vector<std::size_t> counts(3 * kBuckets, 0);
    for (const CellEntry& entry : entries) {
        for (int pass = 0; pass < 3; ++pass) {
            ++counts[static_cast<std::size_t>(pass) * kBuckets +
                     ((entry.hash >> (pass * kBits)) & (kBuckets - 1))];
        }
    }
    scratch.resize(entries.size());
    for (int pass = 0; pass < 3; ++pass) {
        std::size_t* offsets = &counts[static_cast<std::size_t>(pass) * kBuckets];
        std::size_t sum = 0;
        for (std::size_t b = 0; b < kBuckets; ++b) {
            std::size_t count = offsets[b];
            offsets[b] = sum;
            sum += count;
        }
        for (const CellEntry& entry : entries) {
            scratch[offsets[(entry.hash >> (pass * kBits)) & (kBuckets - 1)]++] = entry;
        }
        entries.swap(scratch);
    }
}

// Turns the sorted entries into groups: one per cell that some record calls
// home and that holds another record. The entries of one hash come in
// record order, so a record that stands twice in a cell (two of its cells
// with one hash) stands in adjacent entries and is kept once.
void GroupCells(const std::vector<CellEntry>& entries, ScanCandidates& candidates) {
    std::vector<std::uint32_t>& members = candidates.members;
    for (std::size_t begin = 0, end = 0; begin < entries.size(); begin = end) {
        bool home = false;
        for (end = begin; end < entries.size() && entries[end].hash == entries[begin].hash; ++end) {
            home = home || (entries[end].record & kHomeBit) != 0;
        }
        if (!home || end - begin < 2) {
            continue;
        }
        std::size_t first = members.size();
        for (std::size_t e = begin; e < end; ++e) {
            std::uint32_t record = entries[e].record & ~kHomeBit;
            if (members.size() == first || members.back() != record) {
                members.push_back(record);
            }
        }
        if (members.size() - first < 2) {
            members.resize(first);
            continue;
        }
        auto group = static_cast<std::uint32_t>(candidates.groupStart.size() - 1);
        for (std::size_t e = begin; e < end; ++e) {
            if (entries[e].record & kHomeBit) {
                candidates.groupOf[entries[e].record & ~kHomeBit] = group;
            }
        }
        candidates.groupStart.push_back(static_cast<std::uint32_t>(members.size()));
    }
}

} // namespace

void FindScanCandidates(const std::vector<EdgeRecord>& records, double threshold,
                        ScanCandidates& candidates) {
    candidates.groupOf.assign(records.size(), kNoCandidates);
    candidates.groupStart.assign(1, 0);
    candidates.members.clear();
    if (!(threshold > 0.0) || records.size() < 2) {
        return;
    }

    Grid grid = ChooseGrid(records, threshold);
    std::size_t limit = kCellsPerRecordLimit * records.size();
    std::size_t cells = CountCells(records, grid);
    for (int tries = 0; cells > limit; ++tries) {
        grid.cellsPerUnit = tries < kGridTries ? grid.cellsPerUnit / 4 : 0.0;
        grid.reach = threshold * grid.cellsPerUnit + kRoundingRoom;
        cells = CountCells(records, grid);
    }

    std::vector<CellEntry> entries;
    entries.reserve(cells);
    for (std::size_t p = 0; p < records.size(); ++p) {
        if (IsFinite(records[p])) {
            AppendCells(records[p], static_cast<std::uint32_t>(p), grid, entries);
        }
    }
    std::vector<CellEntry> scratch;
    SortByHash(entries, scratch);
    scratch = std::vector<CellEntry>();
    GroupCells(entries, candidates);
}
