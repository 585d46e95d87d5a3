// Named meshes for the tests, the fuzz targets and the benchmarks, as the
// raw polygon-vertex lists a host is given. Each vertex belongs to one
// polygon unless the sketch shows it shared: nothing is welded.
#pragma once

#include <initializer_list>
#include <vector>

#include "standin.h"

namespace testing_meshes {

//   3---2
//   |   |    one quad: edges 0:(0,1) 1:(1,2) 2:(2,3) 3:(0,3)
//   0---1
standin::MeshData Quad();

//   3---2 7---6
//   |   | |   |   two unit quads side by side, not welded: the edge 1-2 and
//   0---1 4---5   the edge 4-7 (edges 1 and 7) lie on the same line, in the
//                 same direction; vertices 4 and 7 stand `gap` to the right
//                 of 1 and 2, so with a gap of a threshold or more they are
//                 no duplicates
standin::MeshData SplitSeam(double gap = 0.0);

//      2
//     / \        n triangles around a pole at the origin (vertex 0), their
//    0---1  ...  rim on a circle of the given radius: n spokes that share
//                their vertex 0, and n rim edges
standin::MeshData Fan(int n, double radius = 1.0);

//   0---1
//   2---3        n copies of one quad, each with vertices of its own: 4n
//   ...          edges, each of which matches n - 1 others
standin::MeshData CoincidentQuads(int n);

// One edge of a mesh of segments: from its vertex 0 to its vertex 1.
struct Segment {
    double from[3];
    double to[3];
};

// One polygon of two corners per segment, each with its own two vertices,
// so that edge k runs from segment k's `from` (its vertex 0) to its `to`.
standin::MeshData Segments(std::initializer_list<Segment> segments);
standin::MeshData Segments(const std::vector<Segment>& segments);

// n copies of the segment from (0, 0, 0) to (1, 0, 0): n x (n - 1) matches.
standin::MeshData CoincidentSegments(int n);

//   1 3 5
//   | | |  ...   n parallel segments one unit apart, edge k from (k, 0, 0)
//   0 2 4        to (k, 1, 0): no two are near
standin::MeshData ParallelSegments(int n);

} // namespace testing_meshes
