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
// sorting (cell hash, record) pairs, which keeps every memory access in
// order or within the cache: a binary search among a million sorted keys
// took 270 to 430 ns here, a million of them longer than this whole
// preparation (80 to 160 ms for 1M records).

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

std::uint32_t FinishHash(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return static_cast<std::uint32_t>(h);
}

// Appends one entry per cell the record goes into, its home first, and
// counts them by their hash's top byte. Returns false, appending nothing,
// when a coordinate lies beyond kLargestScaledCoordinate cells; a record
// with a NaN or infinite coordinate goes into no cell.
bool AppendCells(const EdgeRecord& record, std::uint32_t position, const Grid& grid,
                 std::vector<CellEntry>& entries, std::size_t* topCounts) {
    const double coordinates[6] = {record.pos0[0], record.pos0[1], record.pos0[2],
                                   record.pos1[0], record.pos1[1], record.pos1[2]};
    std::uint64_t home = 0;
    std::array<std::uint64_t, 6> steps;
    int near = 0;
    for (std::size_t c = 0; c < 6; ++c) {
        double scaled = coordinates[c] * grid.cellsPerUnit + kBorderShift;
        if (!(std::fabs(scaled) <= kLargestScaledCoordinate)) {
            return !IsFinite(record);
        }
        double cell = std::floor(scaled);
        double offset = scaled - cell;
        home += static_cast<std::uint64_t>(static_cast<std::int64_t>(cell)) * kHashFactors[c];
        if (offset < grid.reach) {
            steps[static_cast<std::size_t>(near++)] = std::uint64_t{0} - kHashFactors[c];
        } else if (offset > 1.0 - grid.reach) {
            steps[static_cast<std::size_t>(near++)] = kHashFactors[c];
        }
    }
    for (unsigned mask = 0; mask < (1u << near); ++mask) {
        std::uint64_t h = home;
        for (int bit = 0; bit < near; ++bit) {
            if (mask & (1u << bit)) {
                h += steps[static_cast<std::size_t>(bit)];
            }
        }
        std::uint32_t hash = FinishHash(h);
        ++topCounts[hash >> 24];
        entries.push_back({hash, mask == 0 ? position | kHomeBit : position});
    }
    return true;
}

// The largest coordinate magnitude among the finite records.
double LargestCoordinate(const std::vector<EdgeRecord>& records) {
    double largest = 0.0;
    for (const EdgeRecord& record : records) {
        if (IsFinite(record)) {
            for (int axis = 0; axis < 3; ++axis) {
                largest =
                    std::max({largest, std::fabs(record.pos0[axis]), std::fabs(record.pos1[axis])});
            }
        }
    }
    return largest;
}

Grid GridOfWidth(double width, double threshold) {
    if (!std::isfinite(width)) {
        return {0.0, kRoundingRoom};
    }
    double cellsPerUnit = 1.0 / width;
    return {cellsPerUnit, threshold * cellsPerUnit + kRoundingRoom};
}

// Fills `entries` with the cells of every finite record, counted by top
// byte in `topCounts`. The cells start kCellWidthInThresholds thresholds
// wide; they grow when a coordinate lies too far out for them, and when
// records near borders would make more than kCellsPerRecordLimit cells per
// record, until, past kGridTries, one cell holds every record.
void FillCells(const std::vector<EdgeRecord>& records, double threshold,
               std::vector<CellEntry>& entries, std::size_t* topCounts) {
    double width = std::max(kCellWidthInThresholds * threshold, kSmallestCellWidth);
    std::size_t limit = kCellsPerRecordLimit * records.size() + 64;
    entries.reserve(limit);
    for (int tries = 0;; ++tries) {
        Grid grid = tries <= kGridTries ? GridOfWidth(width, threshold) : Grid{0.0, kRoundingRoom};
        entries.clear();
        std::fill(topCounts, topCounts + 256, std::size_t{0});
        bool fits = true;
        for (std::size_t p = 0; p < records.size() && fits; ++p) {
            fits =
                AppendCells(records[p], static_cast<std::uint32_t>(p), grid, entries, topCounts) &&
                entries.size() <= limit;
        }
        if (fits) {
            return;
        }
        width = std::max(width * 4, LargestCoordinate(records) / kLargestScaledCoordinate);
    }
}

// Sorts a few thousand entries by hash, stably, in the cache: three passes
// over the low 24 bits (the top byte is shared).
void SortBucket(CellEntry* entries, std::size_t count, std::vector<CellEntry>& scratch) {
    scratch.resize(count);
    CellEntry* from = entries;
    CellEntry* to = scratch.data();
    for (int shift = 0; shift < 24; shift += 8) {
        std::size_t offsets[256] = {};
        for (std::size_t e = 0; e < count; ++e) {
            ++offsets[(from[e].hash >> shift) & 0xff];
        }
        std::size_t sum = 0;
        for (std::size_t& offset : offsets) {
            std::size_t here = offset;
            offset = sum;
            sum += here;
        }
        for (std::size_t e = 0; e < count; ++e) {
            to[offsets[(from[e].hash >> shift) & 0xff]++] = from[e];
        }
        std::swap(from, to);
    }
    std::copy(from, from + count, entries);
}

// Turns entries sorted by hash into groups: one per cell that some record
// calls home and that holds another record. The entries of one hash come in
// record order, so a record that stands twice in a cell (two of its cells
// with one hash) stands in adjacent entries and is kept once.
void GroupCells(const CellEntry* entries, std::size_t count, ScanCandidates& candidates) {
    std::vector<std::uint32_t>& members = candidates.members;
    for (std::size_t begin = 0, end = 0; begin < count; begin = end) {
        bool home = false;
        for (end = begin; end < count && entries[end].hash == entries[begin].hash; ++end) {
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

void BinScanRecords(const std::vector<EdgeRecord>& records, double threshold, ScanCells& cells) {
    cells.entries.clear();
    std::fill(std::begin(cells.offsets), std::end(cells.offsets), std::size_t{0});
    if (!(threshold > 0.0) || records.size() < 2) {
        return;
    }
    FillCells(records, threshold, cells.entries, cells.offsets + 1);
}

void GroupScanCells(ScanCells& cells, std::size_t recordCount, ScanCandidates& candidates) {
    candidates.groupOf.assign(recordCount, kNoCandidates);
    candidates.groupStart.assign(1, 0);
    candidates.members.clear();

    // Scattered by top byte first, then each bucket sorted and grouped in
    // the cache: about 30 ms for 1.15M entries here, where three radix
    // passes of 11 bits over the whole array took 40.
    std::size_t* offsets = cells.offsets;
    for (std::size_t b = 1; b <= 256; ++b) {
        offsets[b] += offsets[b - 1];
    }
    std::vector<CellEntry> buckets(cells.entries.size());
    std::size_t next[256];
    std::copy(offsets, offsets + 256, next);
    for (const CellEntry& entry : cells.entries) {
        buckets[next[entry.hash >> 24]++] = entry;
    }
    cells.entries = std::vector<CellEntry>();
    std::vector<CellEntry> scratch;
    for (std::size_t b = 0; b < 256; ++b) {
        CellEntry* bucket = buckets.data() + offsets[b];
        std::size_t count = offsets[b + 1] - offsets[b];
        SortBucket(bucket, count, scratch);
        GroupCells(bucket, count, candidates);
    }
}

void FindScanCandidates(const std::vector<EdgeRecord>& records, double threshold,
                        ScanCandidates& candidates) {
    ScanCells cells;
    BinScanRecords(records, threshold, cells);
    GroupScanCells(cells, records.size(), candidates);
}
