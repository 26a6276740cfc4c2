// Knife pleats and darts, second half: the parts are moved apart by the pleat depth (turned when the
// depths at the two ends differ), the folded lines are recorded, the pleat area gets its new outline
// and the connector ends their notches. Nothing here can fail.
#include <cmath>

#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"
#include "core/piece/PleatWork.h"

namespace qorb {

using pleat::Rot;

namespace {

constexpr int kConnector = 3;

// p -> P + rot(phi)(p + T - P)
struct Motion {
    Pnt3 T, P;
    double phi = 0;
    Pnt3 operator()(const Pnt3& p) const { return P + Rot(p + T - P, phi); }
};

void MoveSpline(CToyMesh& piece, int i, const Motion& m) {
    CSpline& s = piece.m_SplineVarray[i];
    for (Pnt3& p : s.GetCtrlPointArr()) p = m(p);
    // Tangent directions turn with the curve.
    for (int k = 0; k < s.GetTangentCount(); ++k) s.SetTangentOfCtrlPnt(k, Rot(s.GetTangentOfCtrlPnt(k), m.phi));
    for (Pnt4& seg : piece.m_LineArr[i].segments) {
        const Pnt3 a = m(Pnt3(seg.x, seg.y, 0)), b = m(Pnt3(seg.z, seg.w, 0));
        seg = Pnt4(a.x, a.y, b.x, b.y);
    }
}

void MovePart(CToyMesh& piece, int mark, const Motion& m) {
    for (int i = 0; i < piece.GetSplineSize(); ++i)
        if (piece.m_SplineVarray[i].m_LoopId == mark) MoveSpline(piece, i, m);
}

// The angle that turns direction from into direction to, counter-clockwise positive.
double SignedAngle(const Pnt3& from, const Pnt3& to) {
    const double a = ComputeAngleOf2Vectors(from, to);
    return from.x * to.y - from.y * to.x < 0 ? -a : a;
}

void AddConnector(CToyMesh& piece, const Pnt3& a, const Pnt3& b) {
    CSpline s;
    s.AddCtrlPt(a);
    s.AddCtrlPt(b);
    s.ChangeMode(1);
    s.m_LoopId = 0;
    s.SetSplineGenerateMd(kConnector);
    piece.m_SplineVarray.push_back(s);
    piece.m_LineArr.push_back(CLineArray2D());
    piece.ConvertSpl2Lines(piece.m_SplineVarray.back(), piece.m_LineArr.back());
}

void AddNotch(CToyMesh& piece, int line, double ratio) {
    CNotch2D n;
    n.shape = 1;
    n.length = 10.0;
    n.lineIndex = line;
    n.lineParam = ratio;
    piece.m_Notch2D.push_back(n);
}

// Kind 2: one cut, opened as a fan about the A-side crossing.
void SpreadOneCut(CToyMesh& piece, CWrinkle& w, const pleat::Work& work, double theta, const Pnt3& u) {
    const int n = work.count, m = n / 2;
    const Pnt3 X = work.x[m], Y = work.y[m];
    const double dA = w.width1;
    switch (w.insertionValue) {
    case 0:
        MovePart(piece, -3, Motion{u * dA, X + u * dA, theta});
        break;
    case 1:
        MovePart(piece, -2, Motion{u * -dA, X - u * dA, -theta});
        break;
    default:
        MovePart(piece, -3, Motion{u * (dA / 2), X + u * (dA / 2), theta / 2});
        MovePart(piece, -2, Motion{u * (-dA / 2), X - u * (dA / 2), -theta / 2});
        break;
    }
    w.inserted = true;
    w.firstResults.resize(unsigned(n));
    w.secondResults.resize(unsigned(n));
    const int k0 = w.insertionValue == 0 ? 0 : w.insertionValue == 1 ? n - 1 : m;
    for (int k = 0; k < n; ++k) {
        const Pnt3 shift = u * ((k - k0) * (dA / (n - 1)));
        w.firstResults[k] = X + shift;
        w.secondResults[k] = Y + shift;
        if (k != k0) {
            const float phi = float((k - k0) * theta / (n - 1));
            w.secondResults[k] = w.firstResults[k] + Rot(w.secondResults[k] - w.firstResults[k], phi);
        }
    }
}

// Opening of pleat I at its A end and the direction it opens in.
struct Opening {
    float L, H;
    Pnt3 nrm;
};

Opening OpeningOf(const Pnt3& X, const Pnt3& Y, int I, double theta, double dB) {
    Opening o;
    o.L = float((X - Y).GetLength());
    o.H = float(2 * o.L * std::sin(theta / 2) + dB);
    const Pnt3 r = Rot((X - Y).Normalize(), (I + 0.5) * theta);
    o.nrm = Pnt3(-r.y, r.x, 0);
    return o;
}

// Kinds 0, 1 and 3: a cut at every fold line, each pleat opened in turn.
void SpreadEveryCut(CToyMesh& piece, CWrinkle& w, pleat::Work& work, double theta) {
    const int n = work.count;
    const double dB = w.width2;
    const cvector<Pnt3> X0 = work.x, Y0 = work.y;
    auto step = [&](int I) {
        const Pnt3 d = X0[I] - X0[I - 1];
        return Rot(d, I * theta) - d;
    };
    Pnt3 T;
    for (int I = 0; I < n; ++I) {
        const Opening o = OpeningOf(X0[I], Y0[I], I, theta, dB);
        T += o.nrm * double(o.H);
        if (I > 0) T += step(I);
    }
    MovePart(piece, -3, Motion{T, X0[n - 1] + T, n * theta});

    w.inserted = true;
    cvector<Pnt3>& FA = w.firstResults;
    cvector<Pnt3>& FB = w.secondResults;
    FA.resize(unsigned(3 * n));
    FB.resize(unsigned(3 * n));
    Pnt3 shift;
    for (int I = 0; I < n; ++I) {
        if (I > 0) {
            shift += step(I);
            work.x[I] += shift;
            work.y[I] += shift;
        }
        const Pnt3 X = work.x[I], Y = work.y[I];
        const Opening o = OpeningOf(X, Y, I, theta, dB);
        shift += o.nrm * double(o.H);
        FA[3 * I] = X;
        FB[3 * I] = X + Rot(Y - X, I * theta);
        const Pnt3 e = (FB[3 * I] - FA[3 * I]).Normalize();
        FA[3 * I + 1] = X + o.nrm * (o.H / 2.0);
        FB[3 * I + 1] = FA[3 * I + 1] + Rot(e, theta / 2) * (std::cos(theta / 2) * o.L);
        FA[3 * I + 2] = X + o.nrm * double(o.H);
        FB[3 * I + 2] = FA[3 * I + 2] + Rot(e, theta) * double(o.L);
    }

    // The part that is to keep its place goes back there, everything else with it.
    const int fixed = w.insertionValue;
    if (fixed == 0) return;
    Pnt3 RA, RB, GA, GB;
    if (fixed == 1) {
        RA = FA[3 * n - 1], RB = FB[3 * n - 1], GA = X0[n - 1], GB = Y0[n - 1];
    } else if (n % 2 == 1) {
        const int m = n / 2;
        RA = FA[3 * m + 1], RB = FB[3 * m + 1], GA = X0[m], GB = Y0[m];
    } else {
        const int a = 3 * (n / 2 - 1) + 1, b = 3 * (n / 2) + 1;
        RA = (FA[a] + FA[b]) * 0.5, RB = (FB[a] + FB[b]) * 0.5;
        GA = (X0[n / 2 - 1] + X0[n / 2]) * 0.5, GB = (Y0[n / 2 - 1] + Y0[n / 2]) * 0.5;
    }
    const Motion back{GA - RA, GA, SignedAngle(RB - RA, GB - GA)};
    for (int k = 0; k < 3 * n; ++k) {
        FA[k] = back(FA[k]);
        FB[k] = back(FB[k]);
    }
    for (int i = 0; i < piece.GetSplineSize(); ++i) MoveSpline(piece, i, back);
}

// Kind 3: the outline pieces between fold lines span from the far edge of one pleat to the near edge
// of the next.
void PlaceKeptPieces(CToyMesh& piece, const cvector<pleat::KeptPiece>& kept, const cvector<Pnt3>& records) {
    for (int i = 0; i < int(kept.size()); ++i) {
        const CSpline& s = piece.m_SplineVarray[kept[i].spline];
        const Pnt3 start = kept[i].forwards ? s.p(0) : s.pBack();
        const Pnt3 end = kept[i].forwards ? s.pBack() : s.p(0);
        const Pnt3 at = records[3 * i + 2];
        const double phi = SignedAngle(end - start, records[3 * i + 3] - at);
        MoveSpline(piece, kept[i].spline, Motion{at - start, at, phi});
    }
}

}  // namespace

namespace pleat {

void Spread(CToyMesh& piece, CWrinkle& w, Work& work, float length, bool addNotches) {
    const int kind = w.kind;
    // Step 5: the opening angle of one pleat.
    const float D = float((w.firstAnchor - w.secondAnchor).GetLength());
    const double theta = 2 * std::atan((w.width1 - w.width2) * 0.5 / D);
    const Pnt3 u = (w.point3 - w.point4).Normalize();

    // Step 6: spread.
    if (kind == 2) SpreadOneCut(piece, w, work, theta, u);
    else SpreadEveryCut(piece, w, work, theta);

    // Step 7: the pleat area.
    if (kind == 3) {
        PlaceKeptPieces(piece, work.keptA, w.firstResults);
        PlaceKeptPieces(piece, work.keptB, w.secondResults);
    } else {
        for (int i = piece.GetSplineSize() - 1; i >= 0; --i) {
            if (piece.m_SplineVarray[i].m_LoopId != 0 || !work.outer[i]) continue;
            piece.m_SplineVarray.erase(piece.m_SplineVarray.begin() + i);
            piece.m_LineArr.erase(piece.m_LineArr.begin() + i);
            piece.Update2DNotchOnDelLine(i);
        }
    }

    // Step 8: connectors.
    const int c = int(w.firstResults.size());
    const cvector<Pnt3>& FA = w.firstResults;
    const cvector<Pnt3>& FB = w.secondResults;
    for (int I = 0; c > 1 && I <= c - 2; ++I) {
        if ((kind == 3 && I % 3 != 0) || (kind == 2 && I != 0) || (kind == 1 && I % 3 == 1)) continue;
        const int J = kind == 2 ? c - 1 : (I % 3 == 0 ? I + 2 : I + 1);
        for (const cvector<Pnt3>* side : {&FA, &FB}) {
            const Pnt3 a = (*side)[I], b = (*side)[J];
            if ((b - a).GetLength() <= 0.0001) continue;
            AddConnector(piece, a, b);
            if (!addNotches) continue;
            const int line = piece.GetLineSize() - 1;
            AddNotch(piece, line, 0.0);
            if (kind == 2 || kind == 3) AddNotch(piece, line, 1.0);
            if (I == c - 3) AddNotch(piece, line, 1.0);
        }
    }

    // Step 9: every notch figure follows its line, the new connector notches included.
    if (addNotches)
        for (int i = 0; i < piece.GetSplineSize(); ++i) piece.Update2DNotchOnMoveLine(i, length);

    // Step 10: a pleat that closes to a point at end B.
    if (w.width2 < 0.001 && w.secondSpacing < 0.001)
        for (int k = 0; k < c; ++k) w.secondResults[k] = w.firstResults[k] + (w.secondResults[k] - w.firstResults[k]) * 0.35;
}

}  // namespace pleat
}  // namespace qorb
