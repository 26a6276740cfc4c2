#pragma once
// The switch of an inner edge to the other diagonal of its two faces, with every link of the
// mesh kept in step.
#include "core/mesh/ZBaseMesh.h"

// The edge (faces f1 = its first, f2 = its second face) comes to join the two corners opposite it.
// leavesFirst, one of the edge's ends, leaves f1 and is replaced there in place by f2's opposite
// corner; the other end leaves f2 for f1's opposite corner, so both faces keep their corner order.
// The edge keeps its id; the faces' references, neighbours (and their neighbours'), the side edges'
// faces and the four vertices' lists follow. The caller checks that the edge is inner and that
// the new diagonal is no edge yet.
void FlipEdge(qorb::ZBaseMesh& m, int edge, int leavesFirst);
