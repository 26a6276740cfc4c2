// Giving one 2D spline of a flattened piece the length the user asks for, with the splines joined
// to it turned about their far ends so that the outline stays closed.
#include <cmath>

#include "core/geometry/PointIn.h"
#include "core/geometry/Polyline.h"
#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"

namespace qorb {

namespace {

constexpr double kClosedGap = 0.01;
constexpr double kFarEnd = 0.001;
constexpr float kLengthTol = 0.0005f;
constexpr int kScalePasses = 21;

void ReportCannotAdjust() { platform::MessageBox(platform::Tr("无法自动调整该线的长度！请用其它方式调整。"), nullptr, MB_OK); }

Pnt3 Mean(const CSpline& s) {
    Pnt3 m(0, 0, 0);
    for (const Pnt3& p : s.GetCtrlPointArr()) m += p;
    return s.size() > 0 ? m / double(s.size()) : m;
}

// Every control point except one at Z moves to Z + f (P - Z).
void ScaleAbout(CSpline& s, const Pnt3& Z, double f) {
    for (Pnt3& p : s.GetCtrlPointArr())
        if (!(p.x == Z.x && p.y == Z.y && p.z == Z.z)) p = Z + (p - Z) * f;
}

// The far end of a neighbour meeting the joint V.
Pnt3 FarEnd(const CSpline& s, const Pnt3& V) { return (s.p(0) - V).GetLength() >= kFarEnd ? s.p(0) : s.pBack(); }

// The new joint at distance c from R and Y from U, the one of the two nearer to the old joint V;
// false when the three lengths make no triangle.
bool PlaceJoint(const Pnt3& R, const Pnt3& U, const Pnt3& V, double Y, double c, Pnt3& X) {
    const double o = (R - U).GetLength();
    if (c > Y + o || Y > c + o || o > c + Y) return false;
    Pnt3 X1, X2;
    Get3rdPt(R, U, c, Y, X1, X2);
    X = (X1 - V).GetLength() <= (X2 - V).GetLength() ? X1 : X2;
    return true;
}

// Turns s about Z so that the direction to V becomes the direction to X.
void TurnTo(CSpline& s, const Pnt3& Z, const Pnt3& V, const Pnt3& X) {
    const double a = ComputeAngleOf2Vectors(V - Z, X - Z);
    const bool left = IsPtOnLeft(Pnt2(Z.x, Z.y), Pnt2(V.x, V.y), Pnt2(X.x, X.y));
    s.RotateZ(Z, left ? a : -a);
}

}  // namespace

namespace {

struct Follow {
    CToyMesh& t;
    double unit;
    bool& marks;
    bool& notches;

    void Rebuild(int k) {
        if (k >= 0 && k < t.GetLineSize() && k < t.GetSplineSize()) t.ConvertSpl2Lines(t.GetSpline(k), t.GetLine(k));
    }
    // Only spline i moved: the flags take its own updates.
    void Own(int i) {
        marks = t.UpdateMarkOnMoveLine(i);
        notches = t.Update2DNotchOnMoveLine(i, unit);
    }
    // Spline i and its neighbours moved: a change anywhere raises the marks flag; the notches flag
    // takes spline i's own result once any notch moved.
    void Several(const cvector<int>& lines) {
        bool anyMark = false, anyNotch = false, ownNotch = false;
        for (int k = 0; k < int(lines.size()); ++k) {
            anyMark = t.UpdateMarkOnMoveLine(lines[k]) || anyMark;
            const bool n = t.Update2DNotchOnMoveLine(lines[k], unit);
            if (k == 0) ownNotch = n;
            anyNotch = anyNotch || n;
        }
        if (anyMark) marks = true;
        if (anyNotch) notches = ownNotch;
    }
};

// The current length L of line i. Lengths are checked before any ratio is formed: a zero line
// length or unit would divide by zero, and a target of no length would collapse the spline.
bool LengthInputs(const CToyMesh& t, int i, double a, double b, double& L) {
    if (i < 0 || i >= t.GetSplineSize() || i >= t.GetLineSize() || t.GetSpline(i).size() == 0) return false;
    L = t.ObtainLengthOfSelLine(i);
    if (!(L > 0) || !(a > 0) || !(b > 0) || !std::isfinite(a * b)) {
        ReportCannotAdjust();
        return false;
    }
    return true;
}

}  // namespace

bool CToyMesh::AdjustLengthOfSplineByMoveOnePt(int i, int p, double a, double b, bool& marksMoved, bool& notchesMoved) {
    double L = 0;
    if (i < 0 || i >= GetSplineSize() || p < 0 || p >= m_SplineVarray[i].size()) return false;
    if (!LengthInputs(*this, i, a, b, L)) return false;
    const double ratio = a / (L / b), T = a * b;
    const cvector<int> S = GetLinkedSplines(i, false), E = GetLinkedSplines(i, true);
    Follow follow{*this, b, marksMoved, notchesMoved};
    CSpline& sp = m_SplineVarray[i];

    if (S.empty() && E.empty() && (sp.p(0) - sp.pBack()).GetLength() < kClosedGap) {
        ScaleAbout(sp, Mean(sp), ratio);
        follow.Rebuild(i);
        follow.Own(i);
        return true;
    }

    const cvector<int>& moving = p != 0 ? S : E;
    const cvector<int>& other = p != 0 ? E : S;
    const bool oneJoint = moving.size() == 1 && !(other.size() == 1 && other[0] == moving[0]);
    if (!oneJoint) {
        const Pnt3 P = sp.p(p);
        float k = float(ratio);
        for (int pass = 0; pass < kScalePasses; ++pass) {
            ScaleAbout(sp, P, k);
            follow.Rebuild(i);
            const float l = float(ObtainLengthOfSelLine(i) / b);
            if (std::fabs(l - float(a)) < kLengthTol || !(l > 0)) break;
            k = float(a) / l;
        }
        follow.Own(i);
        return true;
    }

    const int n = moving[0];
    const Pnt3 R = p == 0 ? sp.p(0) : sp.pBack();
    const Pnt3 V = p == 0 ? sp.pBack() : sp.p(0);
    const Pnt3 U = FarEnd(m_SplineVarray[n], V);
    const double Y = (V - U).GetLength();
    const double m = T / L;
    Pnt3 X;
    if (!PlaceJoint(R, U, V, Y, m * (V - R).GetLength(), X)) {
        ReportCannotAdjust();
        return false;
    }
    TurnTo(m_SplineVarray[n], U, V, X);
    TurnTo(sp, R, V, X);
    ScaleAbout(sp, R, m);
    follow.Rebuild(i);
    follow.Rebuild(n);
    cvector<int> lines;
    lines.push_back(i);
    lines.push_back(n);
    follow.Several(lines);
    return true;
}

bool CToyMesh::AdjustLengthOfBoundSpline(int i, double a, double b, bool& marksMoved, bool& notchesMoved) {
    double L = 0;
    if (!LengthInputs(*this, i, a, b, L)) return false;
    const double ratio = a / (L / b), T = a * b;
    const cvector<int> S = GetLinkedSplines(i, false), E = GetLinkedSplines(i, true);
    Follow follow{*this, b, marksMoved, notchesMoved};
    CSpline& sp = m_SplineVarray[i];

    if (S.empty() && E.empty()) {
        ScaleAbout(sp, Mean(sp), ratio);
        follow.Rebuild(i);
        follow.Own(i);
        return true;
    }
    if (S.size() != 1 || E.size() != 1 || S[0] == E[0]) {
        ReportCannotAdjust();
        return false;
    }
    const int ns = S[0], ne = E[0];
    const double Lh = L + (T - L) / 2, f1 = Lh / L, f2 = T / Lh;

    // Both joints are placed before anything moves, so a failure leaves the piece as it was.
    const Pnt3 P0 = sp.p(0), B = sp.pBack();
    const Pnt3 A = FarEnd(m_SplineVarray[ne], B);
    Pnt3 E1, H;
    const Pnt3 Rs = FarEnd(m_SplineVarray[ns], P0);
    if (!PlaceJoint(P0, A, B, (B - A).GetLength(), f1 * (B - P0).GetLength(), E1) ||
        !PlaceJoint(E1, Rs, P0, (P0 - Rs).GetLength(), f2 * (P0 - E1).GetLength(), H)) {
        ReportCannotAdjust();
        return false;
    }
    TurnTo(m_SplineVarray[ne], A, B, E1);
    TurnTo(sp, P0, B, E1);
    ScaleAbout(sp, P0, f1);
    TurnTo(m_SplineVarray[ns], Rs, P0, H);
    TurnTo(sp, E1, P0, H);
    ScaleAbout(sp, E1, f2);

    follow.Rebuild(i);
    follow.Rebuild(ne);
    follow.Rebuild(ns);
    cvector<int> lines;
    lines.push_back(i);
    lines.push_back(ne);
    lines.push_back(ns);
    follow.Several(lines);
    return true;
}

}  // namespace qorb
