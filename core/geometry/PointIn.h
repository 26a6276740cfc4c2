#pragma once
// Side tests and point-in tests for lines, boxes, triangles, mesh faces, planes and polygons.
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

bool IsPtOnLeft(qorb::Pnt2 P0, qorb::Pnt2 P1, qorb::Pnt2 P2);
bool InVertBetween2Verts(const qorb::Pnt3& P, const qorb::Pnt3& A, const qorb::Pnt3& B);
bool IsPtInBoxOfTriangle(qorb::Pnt3 P, qorb::Pnt3 A, qorb::Pnt3 B, qorb::Pnt3 C);
bool In2PtsOnDifferentSides(const qorb::Pnt3& P, const qorb::Pnt3& A, const qorb::Pnt3& B,
                            const qorb::Pnt3& C);
bool IsPtInTriangle(const qorb::Pnt3& P, const qorb::Pnt3& A, const qorb::Pnt3& B, const qorb::Pnt3& C);
bool IsPtIn3DTriFace(const qorb::Pnt3& P, const qorb::Pnt3& A, const qorb::Pnt3& B, const qorb::Pnt3& C,
                     bool boxCheck);
bool IsPtIn3DTriangleDT(const qorb::Pnt3& P, const qorb::Pnt3& A, const qorb::Pnt3& B,
                        const qorb::Pnt3& C, float tol);
bool IsPtOnPlane(qorb::Pnt3 P, qorb::Pnt3 Q, qorb::Pnt3 n, double tol);
// Winding number over the stored edges only: the caller repeats the first point at the end.
bool IsPtInPolygon(qorb::Pnt2 P, const qorb::cvector<qorb::Pnt2>& poly);
// Even-odd test in x-y; the outline is closed implicitly.
bool IsPtInPolygon(qorb::Pnt3 P, const qorb::cvector<qorb::Pnt3>& poly);
bool IsVertInPolygonConvex(const qorb::cvector<qorb::Pnt2>& poly, int index);
