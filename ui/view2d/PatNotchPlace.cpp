#include "ui/view2d/PatNotchPlace.h"

#include <cmath>

#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"
#include "qorb/Pnt.h"

namespace {

constexpr double kSplinesMeet = 1e-6;
constexpr double kStraightRun = 3.0543261909900763;  // 175 degrees
constexpr double kSlitAngle = M_PI / 12;             // 15 degrees

// B for a notch at the end point e of spline `own`: the neighbour of e on the spline that meets it
// there (the other end's neighbour when the piece has this spline alone); false for none.
bool NeighbourAcross(const qorb::CToyMesh& piece, int own, const qorb::Pnt3& e, bool atStart, qorb::Pnt3& b) {
    const qorb::cvector<qorb::CSpline>& spls = piece.GetSplineVarray();
    const qorb::CSpline& s = spls[own];
    if (spls.size() == 1) {
        b = atStart ? s.p(s.size() - 2) : s.p(1);
        return true;
    }
    for (int k = 0; k < int(spls.size()); ++k) {
        const qorb::CSpline& o = spls[k];
        if (k == own || o.size() < 2) continue;
        if (qorb::PlaneDistance(o.p(0), e) <= kSplinesMeet) {
            b = o.p(1);
            return true;
        }
        if (qorb::PlaneDistance(o.pBack(), e) <= kSplinesMeet) {
            b = o.p(o.size() - 2);
            return true;
        }
    }
    return false;
}

} // namespace

bool Place2DNotch(const qorb::CToyMesh& piece, int line, int seg, const qorb::Pnt3& p, qorb::CNotch2D& notch) {
    if (line < 0 || line >= int(piece.GetLineArr().size())) return false;
    const qorb::cvector<qorb::Pnt4>& segs = piece.GetLineArr()[line].segments;
    const int n = int(segs.size());
    if (seg < 0 || seg >= n) return false;
    const qorb::CSpline* spl = line < int(piece.GetSplineVarray().size()) ? &piece.GetSplineVarray()[line] : nullptr;

    qorb::Pnt3 d;  // across the line; zero leaves every corner at p
    if (spl && spl->size() >= 2) {
        const int m = spl->size();
        qorb::Pnt3 a, b;
        bool found = false;
        const bool atStart = qorb::PlaneDistance(p, spl->p(0)) <= kOnCtrlPoint;
        if (atStart || qorb::PlaneDistance(p, spl->pBack()) <= kOnCtrlPoint) {
            a = atStart ? spl->p(1) : spl->p(m - 2);
            found = NeighbourAcross(piece, line, atStart ? spl->p(0) : spl->pBack(), atStart, b);
        }
        for (int i = 1; !found && i + 1 < m; ++i)
            if (qorb::PlaneDistance(p, spl->p(i)) <= kOnCtrlPoint) {
                a = spl->p(i - 1);
                b = spl->p(i + 1);
                found = true;
            }
        if (!found) {
            const qorb::Pnt4& sa = segs[seg > 0 ? seg - 1 : 0];
            const qorb::Pnt4& sb = segs[seg + 1 < n ? seg + 1 : n - 1];
            a = qorb::Pnt3(sa.x, sa.y, 0);
            b = qorb::Pnt3(sb.z, sb.w, 0);
        }
        qorb::Pnt3 u1 = qorb::Pnt3(a.x - p.x, a.y - p.y, 0).Normalize();
        qorb::Pnt3 u2 = qorb::Pnt3(b.x - p.x, b.y - p.y, 0).Normalize();
        // A neighbour at p itself (a foot at a line's very end) stands opposite the other one.
        if (u1.GetLength() == 0) u1 = u2 * -1.0;
        if (u2.GetLength() == 0) u2 = u1 * -1.0;
        if (u1.GetLength() > 0) {
            if (ComputeAngleOf2Vectors(u1, u2) <= kStraightRun) d = (u1 + u2).Normalize();
            else d = qorb::Pnt3(u1.y, -u1.x, 0);
            qorb::Pnt3 normal;
            if (piece.GetDirOfLine(normal, line, seg) && d.dotmultiple(normal) < 0) d = d * -1.0;
        }
    }

    const double L = notch.length;
    if (notch.shape == 0) {
        if (notch.secondId == 1) d = d * -1.0;
        notch.pts[0] = p + d * L;
        notch.pts[1] = p + qorb::TurnInPlane(d, M_PI / 2) * (0.6 * L);
        notch.pts[2] = p + qorb::TurnInPlane(d, -M_PI / 2) * (0.6 * L);
    } else {
        notch.pts[0] = p;
        notch.pts[1] = p + qorb::TurnInPlane(d, kSlitAngle) * L;
        notch.pts[2] = p + qorb::TurnInPlane(d, -kSlitAngle) * L;
    }
    for (qorb::Pnt3& c : notch.pts) c.z = 0;

    double before = 0, total = 0;
    for (int k = 0; k < n; ++k) {
        const double l = std::hypot(segs[k].z - segs[k].x, segs[k].w - segs[k].y);
        if (k < seg) before += l;
        total += l;
    }
    before += std::hypot(p.x - segs[seg].x, p.y - segs[seg].y);
    notch.lineIndex = line;
    // A line of no length has its notches at its start.
    notch.lineParam = total > 0 ? before / total : 0.0;
    return true;
}
