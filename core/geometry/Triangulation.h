#pragma once
// Triangulation of a closed 2D loop into a mesh, on a constrained Delaunay triangulation.
#include "core/mesh/ZBaseMesh.h"
#include "core/mesh/ZElements.h"
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

// mode 2 (and 1) triangulate the points alone; any other mode keeps the loop's sides as edges, adds
// no point and keeps the triangles inside the loop. The mesh is left alone when the loop is refused.
bool Triangulation(const qorb::cvector<qorb::Pnt2>& loop, qorb::ZBaseMesh& mesh, int mode);
// Rebuilds mesh from a triangulator output record; false (empty mesh) without triangles, points,
// edges or segments, or with a corner outside the point list.
bool AddTriInfoForMesh(qorb::ZBaseMesh* mesh, const qorb::triangulateio& out);
