#pragma once
// Refinement of a flattened piece in its 2D positions: edge flips towards the ideal valences,
// one averaging pass over the inner vertices, and the engine's 2D spring smoothing. The 3D
// positions stay.
#include "core/piece/CToyMesh.h"

// The face's 2D corner angle at the vertex (radians); -1 when the vertex is not a corner.
float CalcVert2DAngle(const qorb::CToyMesh* piece, int face, int vertex);
// Flips the inner edge when that brings the four vertices nearer their ideal valences, the two
// faces form a convex quadrilateral at the edge's ends, and the new diagonal is not an edge yet.
bool EdgeExchange(qorb::CToyMesh* piece, int edge);
// Each inner vertex with edges moves to the mean 2D position of its neighbours, in id order.
bool IterateVert2DPos(qorb::CToyMesh* piece);
// Flips until a pass over the edges flips nothing, averages once, then smooths.
void RefineMesh(qorb::CToyMesh* piece);
