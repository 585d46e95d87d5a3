// Which records of an edge list may match which, found without comparing
// every record with every record.
#pragma once

#include <cstdint>
#include <vector>

#include "edge_record.h"

// How the cells lie: a coordinate x goes into cell floor(x / width +
// kScanBorderShift), for one of the widths kScanCellWidthsInThresholds
// times the threshold (never below kScanSmallestCellWidth), each divided
// as x times 1 / width. The shift moves the borders off round coordinates:
// vertices at 0, 0.5 or 1 would otherwise lie on a border in every
// coordinate. The widths are tried widest first; below two thresholds a
// record could reach past both borders of its cell in one coordinate.
inline constexpr double kScanBorderShift = 0.3819660112501051;
inline constexpr double kScanCellWidthsInThresholds[] = {64, 32, 16, 8, 4, 2.5};
inline constexpr double kScanSmallestCellWidth = 0x1p-1000;

// Marks a record without a group.
constexpr std::uint32_t kNoGroup = 0xffffffffu;

// The candidates of each record p (a position in the list), as flat arrays
// in two parts, either of which may be empty:
// - its matches found already: the records at positions
//   matched[matchStart[p]] .. matched[matchStart[p + 1] - 1];
// - its group, when groupOf[p] = g is not kNoGroup: the records at
//   positions members[groupStart[g]] .. members[groupStart[g + 1] - 1],
//   ascending, p itself among them, for the walk to compare.
// Every record that matches p stands in one part, once; a record has a
// group only where its cell held too many records to compare beforehand.
struct ScanCandidates {
    std::vector<std::uint32_t> matchStart;
    std::vector<std::uint32_t> matched;
    std::vector<std::uint32_t> groupOf;
    std::vector<std::uint32_t> groupStart;
    std::vector<std::uint32_t> members;
};

// One of the cells a record is put in: the cell's hash, the record's
// position in the list, its top bit set when the cell is the record's home,
// and the record's print, where in its cells it lies, coarsely.
struct CellEntry {
    std::uint32_t hash;
    std::uint32_t record;
    std::uint32_t print;
};

// The search halfway: the cells of every record, in 256 buckets by the
// top byte of their hash, and how far apart the prints of two matching
// records can lie; and the matching pairs (matching record << 32 | matched
// record) of the few records too far out for the cells, found apart.
struct ScanCells {
    std::vector<CellEntry> buckets[256];
    int printTolerance = 0;
    std::vector<std::uint64_t> farPairs;
};

// Fills `candidates` for `records` under CompareEdgeRecords with tolerance
// `threshold`: every record that matches record p is among p's candidates.
// The list is left unchanged. Nothing can match when the threshold is not
// above 0 (NaN included), nor a record with a NaN or infinite coordinate.
//
// Takes time and memory linear in the number of records and in the
// comparisons of small cells, which it bounds to a few per record; the
// comparisons left to the walk are never more than one per ordered pair.
// The cells suit the bulk of the records: a few records too far out for
// them (a stray vertex) are compared apart, with the records near enough
// to match them, at most some 32 comparisons per record in all.
void FindScanCandidates(const std::vector<EdgeRecord>& records, double threshold,
                        ScanCandidates& candidates);

// The two halves of FindScanCandidates, for a caller that has something to
// do in between: BinScanRecords puts each record into its cells;
// GroupScanCells turns the cells of the same records, under the same
// threshold, into `candidates`, and empties `cells`.
void BinScanRecords(const std::vector<EdgeRecord>& records, double threshold, ScanCells& cells);
void GroupScanCells(ScanCells& cells, const std::vector<EdgeRecord>& records, double threshold,
                    ScanCandidates& candidates);
