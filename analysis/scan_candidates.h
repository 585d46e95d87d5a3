// Which records of an edge list may match which, found without comparing
// every record with every record.
#pragma once

#include <cstdint>
#include <vector>

#include "edge_record.h"

// Marks a record that no record can match.
constexpr std::uint32_t kNoCandidates = 0xffffffffu;

// The candidates of each record, as flat arrays: record p (a position in the
// list) may match only the records at positions members[groupStart[g]] ..
// members[groupStart[g + 1] - 1], g = groupOf[p]; they are ascending and
// each stands once, p itself among them. groupOf[p] is kNoCandidates when
// no record can match p.
struct ScanCandidates {
    std::vector<std::uint32_t> groupOf;
    std::vector<std::uint32_t> groupStart;
    std::vector<std::uint32_t> members;
};

// One of the cells a record is put in: the cell's hash, and the record's
// position in the list, its top bit set when the cell is the record's home.
struct CellEntry {
    std::uint32_t hash;
    std::uint32_t record;
};

// The search halfway: the cells of every record, and offsets[b + 1] the
// number of those whose hash has the top byte b.
struct ScanCells {
    std::vector<CellEntry> entries;
    std::size_t offsets[257];
};

// Fills `candidates` for `records` under CompareEdgeRecords with tolerance
// `threshold`: every record that matches record p is among p's candidates.
// The list is left unchanged. Nothing can match when the threshold is not
// above 0 (NaN included), nor a record with a NaN or infinite coordinate.
//
// Takes time and memory linear in the number of records, whatever they hold.
void FindScanCandidates(const std::vector<EdgeRecord>& records, double threshold,
                        ScanCandidates& candidates);

// The two halves of FindScanCandidates, for a caller that has something to
// do in between: BinScanRecords puts each record into its cells;
// GroupScanCells turns the cells of those `recordCount` records into
// `candidates`, and empties `cells`.
void BinScanRecords(const std::vector<EdgeRecord>& records, double threshold, ScanCells& cells);
void GroupScanCells(ScanCells& cells, std::size_t recordCount, ScanCandidates& candidates);
