#include "scan_candidates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

// Each record is a point in six coordinates (vertex 0 and vertex 1), put in
// a grid of cells wider than the threshold. A record goes into its own
// cell, its home, and into each neighbouring cell that a record within the
// threshold of it may call home; a record near no border goes into one cell
// only. Every record that can match p then stands in p's home cell, exactly
// once, so p's candidates are the records of one cell. Cells are found by
// sorting (cell hash, record) pairs, which keeps every memory access in
// order or within the cache: a binary search among a million sorted keys
// took 270 to 430 ns here, a million of them longer than this whole
// preparation.
//
// The cells' width is chosen from the records: wide cells put few records
// near a border but many into one cell, narrow ones the reverse, and which
// costs less depends on how far apart the vertices lie in thresholds. A
// sample of the records is put into grids of a few widths, and the width
// whose cells and comparisons cost least is taken.

namespace {

// The scaled coordinates stay below this many cells, where their rounding
// error is below 2^-11 of a cell.
constexpr double kLargestScaledCoordinate = 1099511627776.0; // 2^40
// What the rounding of a scaled coordinate may hide, in cells.
constexpr double kRoundingRoom = 1.0 / 512;
// The records sampled to choose the width, and at most this share of
// them: the sample is binned once for each width tried, and on a small
// list sampling most records cost more than binning them all.
constexpr std::size_t kSampleSize = 8192;
constexpr double kLargestSampleRate = 0.125;
// Narrower cells are not tried once they would make more entries than
// this many per record (and at least kFewestEntriesAllowed): binning them
// all comes before the scan's first look at the cancel button, and more
// would keep a cancel waiting longer than a tenth of a second on 1M edges.
constexpr double kMostCellsPerRecord = 4.0;
constexpr double kFewestEntriesAllowed = 1 << 21;
// What one cell entry costs (binning, sorting, grouping) against one
// comparison of two prints, in time measured on 1M-edge meshes here: some
// 50 ns against 1.5. At 12, the weight of a comparison of records, cells
// on vertices ten thresholds apart came out half as wide and the search a
// third slower.
constexpr double kEntryCostInComparisons = 30.0;
// Past this many times the cells per record that the sample showed (and
// at least kLeastCellsPerRecordLimit), the cells are made wider; past
// kGridTries widenings, all records go into one cell.
constexpr double kLeastCellsPerRecordLimit = 3.0;
constexpr int kGridTries = 3;
// A grid fits a sample when no more than this share of its records lie
// too far out for it.
constexpr std::size_t kFarShareOfSample = 64;

constexpr std::uint32_t kHomeBit = 0x80000000u;

struct Grid {
    // Cells per unit of length; 0 puts every record into one cell.
    double cellsPerUnit;
    // How far into a cell, in cells, a record can lie while one within the
    // threshold of it lies in the cell before or after.
    double reach;
};

// Each record's print: in each of its six coordinates, which sixteenth of
// a cell it lies in, counted from a cell of even number (5 bits: modulo two
// cells), in six lanes of 5 bits. Two records whose prints differ in some
// lane by more than the threshold can in sixteenths of a cell cannot
// match, and the print tells it without reading either record: on a
// 1M-edge mesh most records share their cell with records that they do not
// match, and reading both from the list cost a cache miss each. Eighths
// told too little where the vertices lie two thresholds apart.
constexpr double kPrintsPerCell = 16.0;
constexpr int kPrintLaneBits = 5;
// Prints tell nothing once matching records may lie this many sixteenths
// of a cell apart: the lanes count modulo 32.
constexpr int kMostPrintTolerance = 15;
// A print spread out to lanes of 6 bits, for comparing all lanes at once:
// the top bit of each lane left clear.
constexpr std::uint64_t kSpreadGuardBits = 0x820820820ull; // bit 5 of each lane
constexpr std::uint64_t kSpreadValueBits = 0x7df7df7dfull; // bits 0-4 of each lane
constexpr std::uint64_t kSpreadLaneOnes = 0x041041041ull;  // bit 0 of each lane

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

// The cell's sum of coordinates times odd factors, mixed into 32 bits: one
// multiplication, since a collision only merges two cells' candidates.
std::uint32_t FinishHash(std::uint64_t h) {
    h ^= h >> 31;
    return static_cast<std::uint32_t>((h * 0xd6e8feb86659fd93ull) >> 32);
}

// Hands `put` one entry per cell the record goes into, its home first
// (marked with kHomeBit), and returns how many: at most 64. Returns -1,
// handing nothing, when a coordinate lies beyond kLargestScaledCoordinate
// cells; a record with a NaN or infinite coordinate goes into no cell.
// The entries go straight where `put` stores them: written into an array
// first and read back, each read waited for the stores before it, and
// binning 1M records took twice as long here.
template <typename Put>
inline int AppendCells(const EdgeRecord& record, std::uint32_t position, const Grid& grid,
                       Put&& put) {
    const double scaled[6] = {
        record.pos0[0] * grid.cellsPerUnit + kScanBorderShift,
        record.pos0[1] * grid.cellsPerUnit + kScanBorderShift,
        record.pos0[2] * grid.cellsPerUnit + kScanBorderShift,
        record.pos1[0] * grid.cellsPerUnit + kScanBorderShift,
        record.pos1[1] * grid.cellsPerUnit + kScanBorderShift,
        record.pos1[2] * grid.cellsPerUnit + kScanBorderShift,
    };
    const double largest = std::max(std::max(std::max(std::fabs(scaled[0]), std::fabs(scaled[1])),
                                             std::max(std::fabs(scaled[2]), std::fabs(scaled[3]))),
                                    std::max(std::fabs(scaled[4]), std::fabs(scaled[5])));
    // The largest drops a NaN, the sum keeps it.
    const double sum = scaled[0] + scaled[1] + scaled[2] + scaled[3] + scaled[4] + scaled[5];
    if (!(largest <= kLargestScaledCoordinate) || std::isnan(sum)) {
        return IsFinite(record) ? -1 : 0;
    }
    // A record is near a border when its offset into the cell lies farther
    // than this from the cell's middle.
    const double nearFromMiddle = 0.5 - grid.reach;
    std::uint64_t hash = 0;
    std::uint32_t print = 0;
    std::uint64_t steps[6];
    int near = 0;
    // Written out for each coordinate: as a loop it took a third more
    // instructions here.
    auto take = [&](double value, std::uint64_t factor, int lane) {
        // floor() by truncation: a library call on processors without a
        // rounding instruction.
        auto cell = static_cast<std::int64_t>(value);
        cell -= static_cast<double>(cell) > value;
        // Exact but just under a cell's end, where it rounds up: a value of
        // -2^-54 lies 1 - 2^-54 into cell -1, which comes out as 1.0.
        double offset = value - static_cast<double>(cell);
        double fromMiddle = offset - 0.5;
        hash += static_cast<std::uint64_t>(cell) * factor;
        if (std::fabs(fromMiddle) > nearFromMiddle) {
            steps[near++] = fromMiddle < 0 ? std::uint64_t{0} - factor : factor;
        }
        // floor(value * kPrintsPerCell) modulo 32, kPrintsPerCell being 16;
        // an offset rounded up to 1.0 still lies in the cell's last
        // sixteenth (as 16 it would have read as the cell's first).
        auto fine = static_cast<std::uint32_t>((cell & 1) << 4) |
                    std::min(static_cast<std::uint32_t>(offset * kPrintsPerCell), 15u);
        print |= fine << (kPrintLaneBits * lane);
    };
    take(scaled[0], kHashFactors[0], 0);
    take(scaled[1], kHashFactors[1], 1);
    take(scaled[2], kHashFactors[2], 2);
    take(scaled[3], kHashFactors[3], 3);
    take(scaled[4], kHashFactors[4], 4);
    take(scaled[5], kHashFactors[5], 5);
    put(CellEntry{FinishHash(hash), position | kHomeBit, print});
    // The neighbouring cells in Gray code order: each differs from the one
    // before in one step, taken or given back.
    unsigned taken = 0;
    for (unsigned k = 1; k < (1u << near); ++k) {
        auto bit = static_cast<unsigned>(__builtin_ctz(k));
        hash += (taken & (1u << bit)) ? std::uint64_t{0} - steps[bit] : steps[bit];
        taken ^= 1u << bit;
        put(CellEntry{FinishHash(hash), position, print});
    }
    return 1 << near;
}

// How many sixteenths of a cell apart, at most, two matching records'
// prints lie in a coordinate of `grid`: their scaled coordinates lie less
// than the reach apart, and scaling by 16 is exact. Above
// kMostPrintTolerance the prints are not used.
int PrintTolerance(const Grid& grid) {
    double tolerance = std::ceil(grid.reach * kPrintsPerCell);
    return tolerance <= kMostPrintTolerance ? static_cast<int>(tolerance) : kMostPrintTolerance + 1;
}

// The print with each lane of 5 bits moved into a lane of 6.
std::uint64_t SpreadPrint(std::uint32_t print) {
    std::uint64_t spread = 0;
    for (int lane = 0; lane < 6; ++lane) {
        spread |= std::uint64_t{(print >> (kPrintLaneBits * lane)) & 31u} << (6 * lane);
    }
    return spread;
}

// What PrintsMayMatch adds to each lane for a tolerance, and adds then to
// find the lanes past it.
struct PrintLimits {
    std::uint64_t shift;
    std::uint64_t past;
};

PrintLimits LimitsOfTolerance(int tolerance) {
    std::uint64_t lanes = static_cast<std::uint64_t>(tolerance) * kSpreadLaneOnes;
    return {lanes, 31 * kSpreadLaneOnes - 2 * lanes};
}

// Whether records of spread prints `a` and `b` may match: in every lane,
// the two differ by at most the tolerance of `limits` modulo 32. All lanes
// at once: each lane of (a | guard) - b holds 32 + a - b, never borrowing
// from the next; shifted by the tolerance, a lane lies above twice it where
// adding `past` sets its bit 5.
inline bool PrintsMayMatch(std::uint64_t a, std::uint64_t b, PrintLimits limits) {
    std::uint64_t shifted =
        ((((a | kSpreadGuardBits) - b) & kSpreadValueBits) + limits.shift) & kSpreadValueBits;
    return ((shifted + limits.past) & kSpreadGuardBits) == 0;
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

// What the sample says of a grid: cells per record, and comparisons per
// record of the walk (each record against the records of its home cell).
struct GridCost {
    bool fits;
    double cellsPerRecord;
    double comparisonsPerRecord;
};

// Puts the sampled records, a `rate` of all of them, into `grid` and
// scales what it finds up to all records. Two sampled records share a
// cell with the chance rate^2 that both are sampled.
GridCost CostOfGrid(const std::vector<EdgeRecord>& sample, double rate, const Grid& grid,
                    double costLimit, std::vector<CellEntry>& entries) {
    entries.clear();
    std::size_t finite = 0;
    std::size_t far = 0;
    auto put = [&](const CellEntry& entry) { entries.push_back(entry); };
    for (std::size_t s = 0; s < sample.size(); ++s) {
        int written = AppendCells(sample[s], static_cast<std::uint32_t>(s), grid, put);
        far += written < 0;
        finite += written > 0;
    }
    // A few records too far out for the grid are compared apart (FillCells);
    // more make the cells wider.
    if (far > sample.size() / kFarShareOfSample) {
        return {false, 0, 0};
    }
    const std::size_t count = entries.size();
    if (finite == 0) {
        return {true, 0, 0};
    }
    double cellsPerRecord = static_cast<double>(count) / static_cast<double>(finite);
    if (costLimit >= 0 && cellsPerRecord * kEntryCostInComparisons >= costLimit) {
        return {true, cellsPerRecord, 0};
    }
    std::sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(count),
              [](const CellEntry& a, const CellEntry& b) { return a.hash < b.hash; });
    double pairs = 0;
    for (std::size_t begin = 0, end = 0; begin < count; begin = end) {
        std::size_t homes = 0;
        for (end = begin; end < count && entries[end].hash == entries[begin].hash; ++end) {
            homes += (entries[end].record & kHomeBit) != 0;
        }
        pairs += static_cast<double>(homes) * static_cast<double>(end - begin - 1);
    }
    return {true, cellsPerRecord, 1.0 + pairs / (rate * static_cast<double>(finite))};
}

// The width of cells that costs least on a sample of the records, and the
// cells per record the sample showed there; the widest width tried when no
// width fits every sampled record or nothing is finite.
struct Choice {
    double width;
    double cellsPerRecord;
};

Choice ChooseCells(const std::vector<EdgeRecord>& records, double threshold) {
    // Each record is taken by itself, with the same chance: records near
    // one another in the list often share a cell, and a sample of one
    // record per stretch of the list would miss those pairs.
    const std::size_t n = records.size();
    const double rate =
        std::min(kLargestSampleRate, static_cast<double>(kSampleSize) / static_cast<double>(n));
    const auto below = static_cast<std::uint64_t>(rate * 0x1p32);
    // Copies, read once from the list: the sample is binned for each width,
    // and reading its records from all over a 1M-edge list each time cost
    // a cache miss each, some 5 ms in all here.
    std::vector<EdgeRecord> sample;
    sample.reserve(static_cast<std::size_t>(1.2 * rate * static_cast<double>(n)) + 16);
    for (std::size_t p = 0; p < n; ++p) {
        if (FinishHash((p + 1) * 0x9e3779b97f4a7c15ull) < below) {
            sample.push_back(records[p]);
        }
    }

    Choice best{std::max(kScanCellWidthsInThresholds[0] * threshold, kScanSmallestCellWidth), 1.0};
    double bestCost = -1;
    std::vector<CellEntry> entries;
    for (double widthInThresholds : kScanCellWidthsInThresholds) {
        double width = std::max(widthInThresholds * threshold, kScanSmallestCellWidth);
        GridCost cost = CostOfGrid(sample, rate, GridOfWidth(width, threshold), bestCost, entries);
        if (!cost.fits ||
            (bestCost >= 0 &&
             cost.cellsPerRecord * static_cast<double>(n) >
                 std::max(kMostCellsPerRecord * static_cast<double>(n), kFewestEntriesAllowed))) {
            break;
        }
        double total = cost.cellsPerRecord * kEntryCostInComparisons + cost.comparisonsPerRecord;
        if (bestCost < 0 || total < bestCost) {
            bestCost = total;
            best = {width, cost.cellsPerRecord};
        }
    }
    return best;
}

// A cell's records are compared here, by their prints, in the cache, when
// its homes times its records are at most this; and all such comparisons
// of a list stop at kComparisonsPerRecord per record, and the pairs whose
// prints may match, held until their bucket's end, at kPairsPerRecord per
// record. Past either, the walk compares the cell's records as it reaches
// them: it may stop before (on cancel, or at the most matches a run holds)
// and its memory stays as small as the cells'. The walk's comparisons cost
// one or two cache misses each on a 1M-edge mesh, these a few nanoseconds.
constexpr std::size_t kMostComparisonsOfACell = 1 << 14;
constexpr std::uint64_t kComparisonsPerRecord = 32;
constexpr std::uint64_t kPairsPerRecord = 4;

// Records too far out for cells of `width` (`far`, ascending), such as a
// stray vertex at 1e15 among vertices 0.01 apart, are compared apart, each
// with every record that lies near enough to the grid's edge to match it,
// and their matching pairs (both ways) go to `cells.farPairs`. False,
// keeping nothing, when that would take more comparisons or pairs than the
// grouping allows for: the cells are then made wide enough for every
// record. Widening them for one stray vertex put the whole bulk into one
// cell, and 60k edges took 9.6 s instead of 0.03.
bool PairFarRecords(const std::vector<EdgeRecord>& records, double threshold, double width,
                    const std::vector<std::uint32_t>& far, ScanCells& cells) {
    // A far record has a coordinate of more than 2^40 - 1 cells (the border
    // shift is below one cell); a record within the threshold of it one of
    // more than that less the threshold. Another cell and threshold spare
    // what the scaling rounds.
    const double nearEdge = (kLargestScaledCoordinate - 2) * width - 2 * threshold;
    std::vector<std::uint32_t> reach;
    std::vector<char> isFar;
    std::size_t next = 0;
    for (std::size_t p = 0; p < records.size(); ++p) {
        const EdgeRecord& record = records[p];
        const bool farHere = next < far.size() && far[next] == p;
        next += farHere;
        bool near = false;
        for (int axis = 0; axis < 3; ++axis) {
            near = near || std::fabs(record.pos0[axis]) > nearEdge ||
                   std::fabs(record.pos1[axis]) > nearEdge;
        }
        if (farHere || (near && IsFinite(record))) {
            reach.push_back(static_cast<std::uint32_t>(p));
            isFar.push_back(farHere);
        }
    }
    const std::uint64_t recordCount = records.size();
    if (std::uint64_t{far.size()} * reach.size() > kComparisonsPerRecord * recordCount + 4096) {
        return false;
    }
    const std::uint64_t mostPairs = kPairsPerRecord * recordCount + 4096;
    std::vector<std::uint64_t>& pairs = cells.farPairs;
    pairs.clear();
    for (std::uint32_t f : far) {
        for (std::size_t r = 0; r < reach.size(); ++r) {
            const std::uint32_t other = reach[r];
            if (!EdgeRecordsMatch(records[f], records[other], threshold)) {
                continue;
            }
            pairs.push_back(std::uint64_t{f} << 32 | other);
            // A pair of two far records is found from each of them.
            if (!isFar[r]) {
                pairs.push_back(std::uint64_t{other} << 32 | f);
            }
            if (pairs.size() > mostPairs) {
                pairs = std::vector<std::uint64_t>();
                return false;
            }
        }
    }
    return true;
}

// Fills the buckets with the cells of every finite record, each cell in
// the bucket of its hash's top byte. The cells start as wide as
// ChooseCells says; they grow when a coordinate lies too far out for them,
// and when records near borders would make more cells per record than the
// sample promised, until, past kGridTries, one cell holds every record.
void FillCells(const std::vector<EdgeRecord>& records, double threshold, ScanCells& cells) {
    Choice choice = ChooseCells(records, threshold);
    double width = choice.width;
    auto recordCount = static_cast<double>(records.size());
    // In 64 bits: up to 128 cells per record overflow a 32-bit size_t.
    auto limit = static_cast<std::uint64_t>(
                     std::max(kLeastCellsPerRecordLimit, 2 * choice.cellsPerRecord) * recordCount) +
                 64;
    // Room for what the sample promised: the hashes spread the cells
    // evenly over the buckets.
    auto perBucket = static_cast<std::size_t>(1.1 * choice.cellsPerRecord * recordCount / 256) + 16;
    for (std::vector<CellEntry>& bucket : cells.buckets) {
        bucket.reserve(perBucket);
    }
    std::vector<std::uint32_t> far;
    for (int tries = 0;; ++tries) {
        Grid grid = tries <= kGridTries ? GridOfWidth(width, threshold) : Grid{0.0, kRoundingRoom};
        std::uint64_t count = 0;
        bool fits = true;
        far.clear();
        auto put = [&](const CellEntry& entry) {
            cells.buckets[entry.hash >> 24].push_back(entry);
        };
        for (std::size_t p = 0; p < records.size(); ++p) {
            int written = AppendCells(records[p], static_cast<std::uint32_t>(p), grid, put);
            if (written < 0) {
                far.push_back(static_cast<std::uint32_t>(p));
            }
            // Past the limit by one record's cells at most, all let go.
            if ((count += static_cast<std::uint64_t>(std::max(written, 0))) > limit) {
                fits = false;
                break;
            }
        }
        if (fits && (far.empty() || PairFarRecords(records, threshold, width, far, cells))) {
            cells.printTolerance = PrintTolerance(grid);
            return;
        }
        for (std::vector<CellEntry>& bucket : cells.buckets) {
            bucket.clear();
        }
        width = std::max(width * 4, LargestCoordinate(records) / kLargestScaledCoordinate);
    }
}

// Below this many entries a bucket is sorted by comparisons: the radix
// sort clears 8,192 counters for each of the 256 buckets, which on a mesh
// of 20k edges, a hundred entries a bucket, costs more than the sorting.
constexpr std::size_t kFewestEntriesForRadixSort = 256;

// Sorts a few thousand entries by hash, stably, in the cache: two passes of
// 12 bits over the low 24 bits (the top byte is shared), both counted in
// one pass; three passes of 8 bits took a third more instructions.
void SortBucket(CellEntry* entries, std::size_t count, std::vector<CellEntry>& scratch,
                std::vector<std::uint32_t>& offsets) {
    if (count < kFewestEntriesForRadixSort) {
        std::stable_sort(entries, entries + count,
                         [](const CellEntry& a, const CellEntry& b) { return a.hash < b.hash; });
        return;
    }
    constexpr std::uint32_t kDigits = 1 << 12;
    scratch.resize(count);
    offsets.assign(2 * kDigits, 0);
    std::uint32_t* low = offsets.data();
    std::uint32_t* high = low + kDigits;
    for (std::size_t e = 0; e < count; ++e) {
        ++low[entries[e].hash & (kDigits - 1)];
        ++high[(entries[e].hash >> 12) & (kDigits - 1)];
    }
    std::uint32_t lowSum = 0;
    std::uint32_t highSum = 0;
    for (std::uint32_t d = 0; d < kDigits; ++d) {
        std::uint32_t lowHere = low[d];
        std::uint32_t highHere = high[d];
        low[d] = lowSum;
        high[d] = highSum;
        lowSum += lowHere;
        highSum += highHere;
    }
    CellEntry* to = scratch.data();
    for (std::size_t e = 0; e < count; ++e) {
        to[low[entries[e].hash & (kDigits - 1)]++] = entries[e];
    }
    for (std::size_t e = 0; e < count; ++e) {
        entries[high[(to[e].hash >> 12) & (kDigits - 1)]++] = to[e];
    }
}

// What turning cells into candidates needs beyond the cells, and the pairs
// (matching record, matched record) that it finds.
struct Grouping {
    PrintLimits printLimits;
    // All bits, or none where the prints tell nothing: all prints then 0.
    std::uint64_t printMask;
    // 64 bits wide in every build: they start at 32 per record.
    std::uint64_t comparisonsLeft;
    std::uint64_t pairsLeft;
    // The pairs whose prints may match, to be compared.
    std::vector<std::uint64_t> pairs;
    // Scratch: which records of one cell call it home, and their prints,
    // spread.
    std::vector<char> isHome;
    std::vector<std::uint64_t> prints;
};

// Compares the print of each home of a cell with those of the other
// records of it, appending the pairs that may match; false, appending
// nothing, when the comparisons or those pairs would go past what is left
// for them. A record is not paired with itself: its index is its own.
bool MatchCell(const std::uint32_t* members, std::size_t count, Grouping& grouping) {
    // Tested first: homes times count, for a cell of 65,536 records, wraps
    // to 0 in the 32 bits of a 32-bit build's size_t.
    if (count > kMostComparisonsOfACell) {
        return false;
    }
    std::uint64_t homes = 0;
    for (std::size_t m = 0; m < count; ++m) {
        homes += grouping.isHome[m] != 0;
    }
    const std::uint64_t comparisons = homes * count;
    if (comparisons > kMostComparisonsOfACell || comparisons > grouping.comparisonsLeft) {
        return false;
    }
    grouping.comparisonsLeft -= comparisons;
    const std::uint64_t* prints = grouping.prints.data();
    const PrintLimits limits = grouping.printLimits;
    std::size_t before = grouping.pairs.size();
    for (std::size_t h = 0; h < count; ++h) {
        if (!grouping.isHome[h]) {
            continue;
        }
        const std::uint64_t print = prints[h];
        for (std::size_t other = 0; other < count; ++other) {
            if (PrintsMayMatch(print, prints[other], limits) && other != h) {
                grouping.pairs.push_back(std::uint64_t{members[h]} << 32 | members[other]);
            }
        }
    }
    const std::uint64_t found = grouping.pairs.size() - before;
    if (found > grouping.pairsLeft) {
        grouping.pairs.resize(before);
        grouping.comparisonsLeft = 0;
        return false;
    }
    grouping.pairsLeft -= found;
    return true;
}

// Turns entries sorted by hash into candidates: one group per cell that some
// record calls home and that holds another record, compared at once by
// MatchCell when it is small enough, or else kept for the walk. The entries
// of one hash come in record order, so a record that stands twice in a cell
// (two of its cells with one hash) stands in adjacent entries and is kept
// once.
void GroupCells(const CellEntry* entries, std::size_t count, Grouping& grouping,
                ScanCandidates& candidates) {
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
        grouping.isHome.clear();
        grouping.prints.clear();
        for (std::size_t e = begin; e < end; ++e) {
            std::uint32_t record = entries[e].record & ~kHomeBit;
            char isHome = (entries[e].record & kHomeBit) != 0;
            if (members.size() == first || members.back() != record) {
                members.push_back(record);
                grouping.isHome.push_back(isHome);
                grouping.prints.push_back(SpreadPrint(entries[e].print) & grouping.printMask);
            } else {
                grouping.isHome.back() |= isHome;
            }
        }
        std::size_t size = members.size() - first;
        if (size < 2 || MatchCell(members.data() + first, size, grouping)) {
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

// How many pairs ahead KeepMatchingPairs fetches the records of.
constexpr std::size_t kFetchAhead = 16;

// Keeps, in their order, the pairs from `first` on whose records match, and
// returns how many it let go. In pair order the records lie anywhere in
// the list: fetching each when its pair comes cost a cache miss, some
// hundreds of nanoseconds here, so the records of the pairs ahead are
// fetched meanwhile.
std::size_t KeepMatchingPairs(const std::vector<EdgeRecord>& records, double threshold,
                              std::vector<std::uint64_t>& pairs, std::size_t first) {
    auto fetch = [&](std::uint32_t position) {
        const EdgeRecord* record = &records[position];
        __builtin_prefetch(record);
        __builtin_prefetch(reinterpret_cast<const char*>(record + 1) - 1);
    };
    std::size_t kept = first;
    for (std::size_t k = first; k < pairs.size(); ++k) {
        if (k + kFetchAhead < pairs.size()) {
            fetch(static_cast<std::uint32_t>(pairs[k + kFetchAhead] >> 32));
            fetch(static_cast<std::uint32_t>(pairs[k + kFetchAhead]));
        }
        std::uint64_t pair = pairs[k];
        if (EdgeRecordsMatch(records[pair >> 32], records[static_cast<std::uint32_t>(pair)],
                             threshold)) {
            pairs[kept++] = pair;
        }
    }
    std::size_t dropped = pairs.size() - kept;
    pairs.resize(kept);
    return dropped;
}

// The pairs, in record order of the matching record, as matchStart and
// matched.
void ListMatches(const std::vector<std::uint64_t>& pairs, std::size_t recordCount,
                 ScanCandidates& candidates) {
    candidates.matchStart.assign(recordCount + 1, 0);
    for (std::uint64_t pair : pairs) {
        ++candidates.matchStart[(pair >> 32) + 1];
    }
    for (std::size_t p = 0; p < recordCount; ++p) {
        candidates.matchStart[p + 1] += candidates.matchStart[p];
    }
    candidates.matched.resize(pairs.size());
    std::vector<std::uint32_t> next(candidates.matchStart.begin(), candidates.matchStart.end() - 1);
    for (std::uint64_t pair : pairs) {
        candidates.matched[next[pair >> 32]++] = static_cast<std::uint32_t>(pair);
    }
}

} // namespace

void BinScanRecords(const std::vector<EdgeRecord>& records, double threshold, ScanCells& cells) {
    for (std::vector<CellEntry>& bucket : cells.buckets) {
        bucket.clear();
    }
    cells.farPairs.clear();
    if (!(threshold > 0.0) || records.size() < 2) {
        return;
    }
    FillCells(records, threshold, cells);
}

void GroupScanCells(ScanCells& cells, const std::vector<EdgeRecord>& records, double threshold,
                    ScanCandidates& candidates) {
    const std::size_t recordCount = records.size();
    candidates.groupOf.assign(recordCount, kNoGroup);
    candidates.groupStart.assign(1, 0);
    candidates.members.clear();

    // Each bucket is sorted and grouped in the cache, its pairs compared,
    // and let go: the pairs that do not match are given back to what is
    // left for those of the buckets after, and held one bucket's worth at
    // a time.
    std::vector<CellEntry> scratch;
    std::vector<std::uint32_t> offsets;
    const bool printsTell = cells.printTolerance <= kMostPrintTolerance;
    Grouping grouping{LimitsOfTolerance(printsTell ? cells.printTolerance : 0),
                      printsTell ? ~std::uint64_t{0} : 0,
                      kComparisonsPerRecord * recordCount + 4096,
                      kPairsPerRecord * recordCount + 4096 - cells.farPairs.size(),
                      {},
                      {},
                      {}};
    for (std::vector<CellEntry>& bucket : cells.buckets) {
        SortBucket(bucket.data(), bucket.size(), scratch, offsets);
        std::size_t first = grouping.pairs.size();
        GroupCells(bucket.data(), bucket.size(), grouping, candidates);
        grouping.pairsLeft += KeepMatchingPairs(records, threshold, grouping.pairs, first);
        bucket = std::vector<CellEntry>();
    }
    grouping.pairs.insert(grouping.pairs.end(), cells.farPairs.begin(), cells.farPairs.end());
    cells.farPairs = std::vector<std::uint64_t>();
    ListMatches(grouping.pairs, recordCount, candidates);
}

void FindScanCandidates(const std::vector<EdgeRecord>& records, double threshold,
                        ScanCandidates& candidates) {
    ScanCells cells;
    BinScanRecords(records, threshold, cells);
    GroupScanCells(cells, records, threshold, candidates);
}
