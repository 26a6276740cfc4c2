#pragma once
// 3D positions from the 2D positions of a flattened piece: the face of the pattern a 2D point lies
// in, and the point with the same barycentric coordinates on the face's 3D corners.
#include "core/piece/CToyMesh.h"
#include "qorb/Pnt.h"

// (min x, min y, max x, max y) of the face's 2D corners.
qorb::Pnt4 GetTriRect(const qorb::CToyMesh& piece, int face);
// out = the 3D point of the flattened piece at its 2D point P. A point in no well-shaped face is
// taken through the faces of the nearest vertex. A piece without vertices leaves out as it was.
void GetVert3DPos(const qorb::Pnt3& P, qorb::Pnt3& out, const qorb::CToyMesh& piece);
// Every vertex of piece moves to the 3D point of the reference at its 2D position; the normals are
// recomputed.
void GetVert3DPos(qorb::CToyMesh* piece, const qorb::CToyMesh& reference);
