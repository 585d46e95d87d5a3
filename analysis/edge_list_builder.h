// Turning the examined object's polygon mesh into edge records.
#pragma once

#include "xsi_siobject.h"

// Empties g_duplicateIndices, then g_edgeList; logs "Tessarin :: BuildEdgeList
// : " and the object's name; records the object, its mesh, its full name and
// its edge count in the run state; and appends one record per edge, in edge
// index order, with the positions of the edge's vertex 0 and vertex 1 as the
// host gives them. An edge that the host gives fewer than two vertices is
// left out.
//
// Expects an object of type "polymsh". Leaves the progress bar alone.
void BuildEdgeList(const XSI::SIObject& object);
