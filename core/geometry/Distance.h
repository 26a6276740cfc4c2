#pragma once
// Distances from a point to lines, segments, polylines, triangles and cut lines; feet of
// perpendiculars, projections onto planes and barycentric coordinates.
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

double GetLineLength(const qorb::Pnt3& A, const qorb::Pnt3& B);
bool Is2PtsVeryNear(const qorb::Pnt3& A, const qorb::Pnt3& B);

double GetDistFromPt2Line(qorb::Pnt3 P, qorb::Pnt3 A, qorb::Pnt3 B);
double ComputeDistFromPt2Line(const qorb::Pnt3& P, const qorb::Pnt3& A, const qorb::Pnt3& B);
double ComputeDistFromPt2Lineseg(const qorb::Pnt3& P, const qorb::Pnt3& A, const qorb::Pnt3& B,
                                 qorb::Pnt3& Q);
double ComputeDistFromPt2Line2D(const qorb::Pnt2& P, const qorb::Pnt2& A, const qorb::Pnt2& B,
                                qorb::Pnt2& Q, bool isSigned);
// With a negative limit the list needs two points; an empty one gives a huge distance and idx -1.
double ComputeDistFromPt2PolyLine(const qorb::Pnt3& P, const qorb::cvector<qorb::Pnt3>& pts, int& idx,
                                  double limit);

float ComputeDistFromPt2Triangle(const qorb::Pnt3& P, const qorb::Pnt3& A, const qorb::Pnt3& B,
                                 const qorb::Pnt3& C, qorb::Pnt3& Q);

qorb::Pnt3 GetPlumbPtOnLine(const qorb::Pnt3& A, const qorb::Pnt3& B, const qorb::Pnt3& P);
qorb::Pnt3 GetMappedPtOnLine(const qorb::Pnt3& P, const qorb::Pnt3& A, const qorb::Pnt3& B);
qorb::Pnt3 GetMappedPtOnPlane(qorb::Pnt3 P, qorb::Pnt3 Q, qorb::Pnt3 n);
qorb::Pnt3 GetMappedPtOnPlane(qorb::Pnt3 P, qorb::Pnt3 A, qorb::Pnt3 B, qorb::Pnt3 C);
qorb::Pnt3 ComputeProjPtOnTriangle(qorb::Pnt3 P, const qorb::Pnt3* T);
qorb::Pnt3 GetBaryCoordInTriangle(qorb::Pnt3 P, qorb::Pnt3 A, qorb::Pnt3 B, qorb::Pnt3 C);
qorb::Pnt2 GetIntersectPtOfTriangle(qorb::Pnt3 P, qorb::Pnt3 A, qorb::Pnt3 B, qorb::Pnt3 C);
double ComputeRotateAng(const qorb::Pnt3& O, const qorb::Pnt3& n, qorb::Pnt3& P1, qorb::Pnt3& P2);

// Distance from P to the polyline of a cut line (start point, inner points, end point); Q gets the
// nearest point and face the face of the nearest piece. Line is qorb::C3DLine; its accessors are
// read through a const reference.
template <class Line>
double ComputeDistFromPt2Cline(qorb::Pnt3 P, const Line& line, qorb::Pnt3& Q, int& face) {
    face = -1;
    int n = int(line.GetiptCount());
    qorb::Pnt3 s = line.Getcpt(0), e = line.Getcpt(1);
    if (n <= 0) {
        face = line.Getcf(0);
        return ComputeDistFromPt2Lineseg(P, s, e, Q);
    }
    qorb::Pnt3 q;
    double best = ComputeDistFromPt2Lineseg(P, s, line.GetOneIPt(0), Q);
    face = line.Getcf(0);
    for (int i = 0; i + 1 < n; ++i) {
        double d = ComputeDistFromPt2Lineseg(P, line.GetOneIPt(i), line.GetOneIPt(i + 1), q);
        if (d < best) { best = d; Q = q; face = line.GetOneIF(i); }
    }
    double d = ComputeDistFromPt2Lineseg(P, line.GetOneIPt(n - 1), e, q);
    if (d < best) { best = d; Q = q; face = line.Getcf(1); }
    return best;
}
