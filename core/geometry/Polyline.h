#pragma once
// Polylines: thinning, resampling, interpolation, trimming and splitting, crossings in a plane view,
// point-in-outline, projection onto an outline and small point helpers.
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

// Thinning.
bool SimplifyLines(const qorb::cvector<qorb::Pnt3>& in, qorb::cvector<qorb::Pnt3>& out, double unused,
                   double tol);
void SimplifyPolyLine(const qorb::cvector<qorb::Pnt3>& in, qorb::cvector<qorb::Pnt3>& out, double tol);
// flags[i] false pins point i.
void SimplifyALine(const qorb::cvector<bool>& flags, const qorb::cvector<qorb::Pnt3>& in,
                   qorb::cvector<qorb::Pnt3>& out, double angleTol, double D, double unused);
void RemoveSplineRuffle(const qorb::cvector<qorb::Pnt3>& src, qorb::cvector<qorb::Pnt3>& line, double angleTol);

// Resampling and interpolation; axes 0 x, 1 y, 2 z.
void MakePolyline(const qorb::cvector<qorb::Pnt3>& in, qorb::cvector<qorb::Pnt3>& out, int n);
void CreateEqualSegments(const qorb::cvector<qorb::Pnt3>& in, int m, qorb::cvector<qorb::Pnt3>& out, int n);
void MakePolylineByOneDirection(qorb::cvector<qorb::Pnt3> in, qorb::cvector<qorb::Pnt3>& out, int n, int axis);
bool InterpolateANewLoop(const qorb::cvector<qorb::Pnt3>& A, const qorb::cvector<qorb::Pnt3>& B, double t,
                         qorb::cvector<qorb::Pnt3>& out);
qorb::Pnt3 GetInterpolatingPt(const qorb::cvector<qorb::Pnt3>& pts, qorb::Pnt3 Q, int axisA, int axisB,
                              bool& found);
bool GetInterpolatingPt(qorb::Pnt3 Q, const qorb::cvector<qorb::Pnt3>& pts, qorb::Pnt3 normal, int axis,
                        qorb::Pnt3& out);
void TrimVtList(double a, double b, int axis, const qorb::cvector<qorb::Pnt3>& in, qorb::cvector<qorb::Pnt3>& out);
bool DivideOneSegment2TwoByXMid(const qorb::cvector<qorb::Pnt3>& in, qorb::cvector<qorb::Pnt3>& left,
                                qorb::cvector<qorb::Pnt3>& right, double x);
bool DivideOneSegment2TwoByXMid(const qorb::cvector<qorb::Pnt3>& in, qorb::cvector<qorb::Pnt3>& left,
                                qorb::cvector<qorb::Pnt3>& right, qorb::Pnt3 Q);

// Crossings in a plane view: 0 (x, y), 1 (x, z), 2 (z, y). Two polylines that only share their last
// point do not cross.
bool GetTwoPolyLineInterPtIn2D(int view, const qorb::cvector<qorb::Pnt3>& A, const qorb::cvector<qorb::Pnt3>& B,
                               qorb::Pnt3& out);
bool Is2CurvesIntersect(const qorb::cvector<qorb::Pnt3>& A, const qorb::cvector<qorb::Pnt3>& B, int view);
// Any simple outline, closed implicitly.
bool IsPtInConvexPolygon(qorb::Pnt2 P, const qorb::cvector<qorb::Pnt2>& poly);
// Views: type 0 (x, y), 1 (z, y), 2 (x, z). A centre with all coordinates at or below -9999999 means
// none: the mean of the outline's points is used.
bool GetIntersectingPtOfLineAndPolygon(const qorb::cvector<qorb::Pnt2>& poly, qorb::Pnt3& P, int type,
                                       qorb::Pnt3 centre);
bool GetIntersectingPtOfLineAndPolygon(const qorb::cvector<qorb::Pnt2>& poly, qorb::Pnt3& P, double dist,
                                       int type, qorb::Pnt3 centre);

// Point helpers.
bool MapPtToSegment(const qorb::Pnt3& P, const qorb::Pnt3& A, const qorb::Pnt3& B, qorb::Pnt3& out);
qorb::Pnt3 MapPtToSegment(const qorb::Pnt3& P, const qorb::Pnt3& A, const qorb::Pnt3& B);
void Get3rdPt(const qorb::Pnt3& A, const qorb::Pnt3& B, double la, double lb, qorb::Pnt3& X1, qorb::Pnt3& X2);
qorb::Pnt3 RotAxis(qorb::Pnt3 P, qorb::Pnt3 axis, double angle);
bool IsContainedInVarray(qorb::Pnt3 P, const qorb::cvector<qorb::Pnt3>& list);
bool IsContainedInVarray(int v, const qorb::cvector<int>& list);
int GetIdxFromVarray(int v, const qorb::cvector<int>& list);
