// Edges that lie exactly on top of one another, as an exporter leaves them
// when it collapses hidden faces to one place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "edge_record.h"

// When the records whose positions are exactly equal to another's (both
// ends, each coordinate, -0 equal to 0) give more than `mostMatches`
// ordered matches by themselves, so that no threshold above 0 can keep a
// run under it: a clause for the match-limit message that says how many
// lie on top of one another, in how many places when more than one, and
// where the first of them (the lowest index) lies, such as "2049 edges lie
// on top of one another, the first edge 0 from (0, 0, 0) to (1, 0, 0)".
// Otherwise an empty text. Records with a NaN or infinite coordinate match
// nothing and are left out. Costs a sort of the list's positions.
std::string DescribeStackedEdges(const std::vector<EdgeRecord>& records, std::int64_t mostMatches);
