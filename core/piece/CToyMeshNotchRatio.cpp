// A notch set on a cut line of the model carried onto the pattern: the same ratio along the run of
// that cut line, walked along the piece's 2D line made from it.
#include <cmath>
#include <vector>

#include "core/geometry/Distance.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

namespace {

constexpr double kNotchHalfAngle = 0.2617993877991494;  // 15 degrees
constexpr int kMaxOutlineSteps = 10000;

Pnt3 RotZ(const Pnt3& v, double a) {
    return Pnt3(std::cos(a) * v.x - std::sin(a) * v.y, std::sin(a) * v.x + std::cos(a) * v.y, v.z);
}
double Dot(const Pnt3& a, const Pnt3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool Contains(const cvector<int>& list, int v) {
    for (int x : list)
        if (x == v) return true;
    return false;
}

}  // namespace

bool CToyMesh::Create2DNotchUsingRatio(CNotch3D& notch, const cvector<int>& candidates, int segCount) {
    if (candidates.empty() || notch.lines.empty()) return false;
    for (int f : notch.faces)
        if (f < 0 || f >= GetFSize()) return false;
    const Pnt3 T = notch.lines[0].cpt[0];
    const int F0 = notch.faces[0];
    const CSeamLine& net = m_3DCline;
    const int nLines = int(net.clines.size());

    // The piece's part of the notch's cut line that holds the notch.
    int chosen = -1;
    cvector<int> belonging;
    for (int k = 0; k < nLines && chosen < 0; ++k) {
        const C3DLine& l = net.clines[k];
        if (l.fatherId != notch.clineId) continue;
        belonging.push_back(k);
        if (l.cf[0] == F0 || l.cf[1] == F0 || Contains(l.ifs, F0)) chosen = k;
    }
    if (chosen < 0 && belonging.size() == 1) chosen = belonging[0];
    if (chosen < 0) {
        // Several parts or none at the notch's face: walk the outline to the first part reached.
        cvector<int> Lf;
        for (int k : belonging) {
            Lf.push_back(net.clines[k].cf[0]);
            Lf.push_back(net.clines[k].cf[1]);
        }
        int F = F0;
        for (int step = 0; step < kMaxOutlineSteps && chosen < 0; ++step) {
            int next = -1;
            for (int j = 0; j < 3 && next < 0; ++j) {
                const int e = GetF(F).GetEdgeRef(j);
                if (e < 0 || e >= GetESize() || !GetE(e).IsBoundary()) continue;
                const int a = GetE(e).p(0), b = GetE(e).p(1);
                if (a < 0 || b < 0 || a >= GetVSize() || b >= GetVSize()) continue;
                const int v = (GetV(a).Co3d() - T).GetLength() < (GetV(b).Co3d() - T).GetLength() ? a : b;
                for (int o : GetV(v).AdjE()) {
                    if (o == e || o < 0 || o >= GetESize() || !GetE(o).IsBoundary()) continue;
                    next = GetE(o).GetFIdx(0) != -1 ? GetE(o).GetFIdx(0) : GetE(o).GetFIdx(1);
                    break;
                }
            }
            if (next < 0 || next >= GetFSize()) return false;
            for (unsigned i = 0; i < Lf.size(); ++i)
                if (Lf[i] == next) {
                    chosen = belonging[i / 2];
                    break;
                }
            F = next;
        }
        if (chosen < 0) return false;
    }
    const C3DLine& line = net.clines[chosen];

    // The candidate 2D line whose trace starts on the chosen part's first stretch.
    const Pnt3 q0 = line.cpt[0], q1 = line.ipts.empty() ? line.cpt[1] : line.ipts[0];
    auto same = [](const Pnt3& a, const Pnt3& b) { return (a - b).SquareMagnitude() < 1e-12; };
    int t = -1;
    for (int c : candidates) {
        if (c < 0 || c >= GetLineSize()) continue;
        const int inner = m_LineArr[c].innerId;
        if (inner < 0 || inner >= int(m_ClineInfo2D.size())) continue;
        for (int e : m_ClineInfo2D[inner].edgeIds) {
            if (e < 0 || e >= GetESize()) continue;
            const ZEdge& edge = GetE(e);
            if (edge.GetFIdx(0) != line.cf[0] && edge.GetFIdx(1) != line.cf[0]) continue;
            if (edge.p(0) < 0 || edge.p(1) < 0 || edge.p(0) >= GetVSize() || edge.p(1) >= GetVSize()) continue;
            const Pnt3 a = GetV(edge.p(0)).Co3d(), b = GetV(edge.p(1)).Co3d();
            if ((same(a, q0) && same(b, q1)) || (same(a, q1) && same(b, q0))) {
                t = c;
                break;
            }
        }
        if (t >= 0) break;
    }
    // A line without segments cannot take the notch either.
    if (t < 0 || m_LineArr[t].segments.empty()) return false;
    const CLineArray2D& line2D = m_LineArr[t];
    const _clineInformIn2D& trace = m_ClineInfo2D[line2D.innerId];

    // Ratio along the run of parts that holds the chosen one.
    cvector<int> fathers = trace.lineArray;
    if (fathers.empty()) fathers.push_back(trace.clineId);
    cvector<int> chain;
    net.FindLinkedLine(fathers, chosen, chain, segCount);
    if (!Contains(chain, chosen)) {
        chain.clear();
        chain.push_back(chosen);
    }
    double total = 0, partial = 0;
    bool before = true;
    for (int k : chain) {
        const double len = net.clines[k].GetLength();
        total += len;
        if (k == chosen) {
            double along = 0;
            line.GetLengthByPoint(T, along);
            partial += along;
            before = false;
        } else if (before) {
            partial += len;
        }
    }
    // A run of zero length puts the notch at its start.
    double ratio = total > 0 ? partial / total : 0;

    // The 2D line may run against the cut line: compare its ends with the run's start.
    Pnt3 S(0, 0, 0);
    const C3DLine& first = net.clines[chain[0]];
    if (first.cf[0] >= 0 && first.cf[0] < GetFSize())
        for (int k = 0; k < 3; ++k) {
            const int v = GetF(first.cf[0]).p(k);
            if (v < 0 || v >= GetVSize()) continue;
            if ((GetV(v).Co3d() - first.cpt[0]).GetLength() < 0.001) {
                S = GetV(v).Co2d();
                break;
            }
        }
    const cvector<Pnt4>& segs = line2D.segments;
    const Pnt3 lineStart(segs[0].x, segs[0].y, 0), lineEnd(segs.back().z, segs.back().w, 0);
    if ((lineEnd - S).GetLength() < (lineStart - S).GetLength()) ratio = 1 - ratio;

    // The point at that ratio of the 2D line's length, and the line's normal there.
    double L2 = 0;
    for (const Pnt4& g : segs) L2 += std::hypot(g.z - g.x, g.w - g.y);
    const double target = L2 * ratio;
    Pnt3 P = lineEnd, d;
    double a = 0;
    for (const Pnt4& g : segs) {
        const double len = std::hypot(g.z - g.x, g.w - g.y);
        if (len == 0) continue;  // no direction
        d = Pnt3(g.z - g.x, g.w - g.y, 0) / len;
        if (target <= a + len) {
            P = Pnt3(g.x, g.y, 0) + d * (target - a);
            break;
        }
        a += len;
    }
    // Past the end: the end of the last segment, d of the last one that has a length.
    Pnt3 n = line2D.direction == 0 ? Pnt3(d.y, -d.x, 0) : Pnt3(-d.y, d.x, 0);

    // Snapping to the spline's control points; a bisector that vanishes (a straight run) keeps n.
    auto orient = [&](const Pnt3& c) {
        if (c.GetLength() == 0) return;
        n = Dot(c, n) <= 0 ? Pnt3(-c.x, -c.y, -c.z) : c;
    };
    if (notch.flag && t < GetSplineSize() && m_SplineVarray[t].size() >= 2) {
        const CSpline& sp = m_SplineVarray[t];
        const int c = sp.size();
        if (std::fabs(ratio) <= 0.001 || std::fabs(ratio - 1) <= 0.001) {
            const Pnt3 corner = ratio < 0.5 ? sp.p(0) : sp.p(c - 1);
            bool found = false;
            Pnt3 Q;
            if (GetSplineSize() == 1) {
                Q = ratio <= 0.5 ? sp.p(c - 2) : sp.p(1);
                found = true;
            } else {
                for (int k = 0; k < GetSplineSize() && !found; ++k) {
                    const CSpline& o = m_SplineVarray[k];
                    if (k == t || o.size() < 2) continue;
                    if (Is2PtsVeryNear(o.p(0), corner)) {
                        Q = o.p(1);
                        found = true;
                    } else if (Is2PtsVeryNear(o.pBack(), corner)) {
                        Q = o.p(o.size() - 2);
                        found = true;
                    }
                }
            }
            if (found) {
                P = corner;
                const Pnt3 along = (ratio < 0.5 ? d : d * -1.0).Normalize();
                orient((along + (Q - P).Normalize()).Normalize());
            }
        } else {
            for (int k = 0; k < c; ++k) {
                if ((sp.p(k) - P).GetLength() > 0.12) continue;
                P = sp.p(k);
                if (k > 0 && k < c - 1)
                    orient(((sp.p(k - 1) - P).Normalize() + (sp.p(k + 1) - P).Normalize()).Normalize());
                break;
            }
        }
    }

    notch.id2D = t;
    notch.ratio = ratio;
    notch.pts2D[0] = P;
    notch.pts2D[1] = P + RotZ(n, kNotchHalfAngle) * notch.length;
    notch.pts2D[2] = P + RotZ(n, -kNotchHalfAngle) * notch.length;
    for (int k = 0; k < 3; ++k) {
        double w0, w1, w2;
        Get2DBaryInfo(notch.pts2D[k], notch.faces[k], w0, w1, w2);
        notch.bary[k] = Pnt3(w0, w1, w2);
    }
    return true;
}

}  // namespace qorb
