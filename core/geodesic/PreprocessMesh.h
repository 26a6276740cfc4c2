#pragma once
// Working meshes for the sweeps: the picked surface points become vertices by splitting their faces,
// and the small point/triangle tests used around that.
#include "core/mesh/ZBaseMesh.h"
#include "qorb/cvector.h"

// Builds a copy of mesh in which p1 (on face1) and p2 (on face2) are the vertices newFrom and newTo;
// faces firstNewFace1, +1 are parts of face1 and firstNewFace2, +1 parts of face2, every other face id
// keeps its meaning. The caller owns (and deletes) *out. False, with out null, when a face id is not a
// face of mesh or both points name the same face (the second split would cut the wrong triangle).
bool PreprocessMesh(qorb::ZBaseMesh* mesh, qorb::ZBaseMesh*& out, int& newFrom, int& newTo, int& firstNewFace1,
                    int& firstNewFace2, unsigned face1, const qorb::Pnt3& p1, unsigned face2, const qorb::Pnt3& p2);

// The many-point form: point i becomes vertex nV + i (newVertices) on its face (pointFaces). A point on
// an edge or a vertex of its face is first moved a little into the face. Out is null (and both lists
// empty) when a face id is invalid or two points name the same face.
void PreprocessMesh(qorb::ZBaseMesh* mesh, qorb::ZBaseMesh*& out, const qorb::cvector<qorb::Pnt3>& points,
                    const qorb::cvector<int>& faces, qorb::cvector<int>& newVertices, qorb::cvector<int>& pointFaces);

// 0 on a vertex, 1 on an edge, 2 inside, 3 outside; which names the vertex (0..2) or edge (0 a-b,
// 1 b-c, 2 c-a) and is left unchanged for 2 and 3.
int GetPointTriangleRelationShip(const qorb::Pnt3& a, const qorb::Pnt3& b, const qorb::Pnt3& c, const qorb::Pnt3& p,
                                 int& which);
// Inside with a tolerance of 5 % of the triangle on every side.
bool PointInTriangle(const qorb::Pnt3& a, const qorb::Pnt3& b, const qorb::Pnt3& c, const qorb::Pnt3& p);
// Distance of p from the line a-b; 0 when p is seen from a within one degree of the line.
double Point2LineDis3D(const qorb::Pnt3& p, const qorb::Pnt3& a, const qorb::Pnt3& b);
// Mode 2 splits face into (a, b, v) in place plus (b, c, v) and (c, a, v) at nextFreeFace and the one
// after; nextFreeFace grows by 2. Other modes change nothing.
void InsertVertexIntoMesh(const qorb::ZBaseMesh* mesh, qorb::ZBaseMesh* newMesh, int vertex, int mode, int which,
                          int face, int& nextFreeFace);
