#pragma once
// Intersections of lines and segments in the plane, of a line with a plane or a circle, crossing
// tests of two segments, and the nudge of a point off a triangle's edge.
#include "qorb/Pnt.h"

bool GetTwoLineIntersectRatio(const qorb::Pnt3& A, const qorb::Pnt3& B, const qorb::Pnt3& C,
                              const qorb::Pnt3& D, double& r1, double& r2);
bool Compute2LinesIntersectRatio(const qorb::Pnt2& A, const qorb::Pnt2& B, const qorb::Pnt2& C,
                                 const qorb::Pnt2& D, double& r1, double& r2);
bool Compute2Line3IntersectRatio(const qorb::Pnt3& A, const qorb::Pnt3& B, const qorb::Pnt3& C,
                                 const qorb::Pnt3& D, double& r1, double& r2);
bool Compute2LinesIntersect(const qorb::Pnt2& A, const qorb::Pnt2& B, const qorb::Pnt2& C,
                            const qorb::Pnt2& D, qorb::Pnt2& X);
bool Compute2SegmentsIntersect(const qorb::Pnt2& A, const qorb::Pnt2& B, const qorb::Pnt2& C,
                               const qorb::Pnt2& D, qorb::Pnt2& X);
qorb::Pnt3 GetTwoLineInterPt(qorb::Pnt3 A, qorb::Pnt3 B, qorb::Pnt3 C, qorb::Pnt3 D);
qorb::Pnt2 Compute2LinesIntersectingPt2D(qorb::Pnt2 A, qorb::Pnt2 B, qorb::Pnt2 C, qorb::Pnt2 D);

qorb::Pnt3 GetLineFaceIntersectPnt(const qorb::Pnt3& P0, const qorb::Pnt3& P1, const qorb::Pnt3& Q,
                                   const qorb::Pnt3& n);
bool IsLineIntersectWithPlane(qorb::Pnt3 P0, qorb::Pnt3 P1, qorb::Pnt3 Q, qorb::Pnt3 n);
bool IntersectionBetweenCircleAndLine(qorb::Pnt3 centre, float radius, qorb::Pnt3 P0, qorb::Pnt3 P1,
                                      float& x1, float& y1, float& x2, float& y2);

// Closed segments; touching counts as crossing, collinear segments only when they overlap.
bool Is2LinesIntersectIn2D(qorb::Pnt3 a0, qorb::Pnt3 a1, qorb::Pnt3 b0, qorb::Pnt3 b1);
// plane: 0 x-y, 1 y-z, 2 x-z; any other value gives true.
bool Is2EdgesIntersect(qorb::Pnt3 a0, qorb::Pnt3 a1, qorb::Pnt3 b0, qorb::Pnt3 b1, int plane);
bool IsBoxOf2SegmentsIntersect(qorb::Pnt2 a0, qorb::Pnt2 a1, qorb::Pnt2 b0, qorb::Pnt2 b1);
bool Is2SegmentsIntersect(qorb::Pnt2 a0, qorb::Pnt2 a1, qorb::Pnt2 b0, qorb::Pnt2 b1);
bool Is2PtsAtLineDifferentSideOnFace(const qorb::Pnt3& P1, const qorb::Pnt3& P2, const qorb::Pnt3& A,
                                     const qorb::Pnt3& B, const qorb::Pnt3& n);
bool Is2LinesIntersectOnFace(const qorb::Pnt3& A0, const qorb::Pnt3& A1, const qorb::Pnt3& B0,
                             const qorb::Pnt3& B1, const qorb::Pnt3& n);
void MovePtToTriangle(qorb::Pnt3& P, qorb::Pnt3 A, qorb::Pnt3 B, qorb::Pnt3 C);
