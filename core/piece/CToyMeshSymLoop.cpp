// The symmetric outline of a piece: the part of a loop on one side of an axis and its mirror image.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/geometry/Distance.h"
#include "core/geometry/Intersect.h"
#include "core/geometry/PointIn.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

namespace {

// The lists are merged into one point sequence, so each point keeps the number of its list; the
// splines are split again where that number changes.
struct Pt {
    Pnt3 p;
    int list;  // the input list the point came from
};

CSpline Open(const cvector<Pnt3>& pts) {
    CSpline s;
    for (const Pnt3& p : pts) s.AddCtrlPt(p);
    s.ChangeMode(1);
    return s;
}

}  // namespace

// Merges the lists, cuts the sequence into runs on the kept side of the axis, and adds each run to
// result followed by its mirror image. With no points, or none on the kept side, it returns true
// and leaves result untouched.
bool CToyMesh::CreateOneSymBoundLp(cvector<cvector<Pnt3>>& lists, cvector<CSpline>& result, Pnt2 axisPt,
                                   int axisFlag, int side) {
    const Pnt2 dir = axisFlag ? Pnt2(1, 0) : Pnt2(0, 1);
    const Pnt3 A(axisPt.x, axisPt.y, 0), B(axisPt.x + dir.x, axisPt.y + dir.y, 0);
    auto kept = [&](const Pnt3& p) {
        const bool left = IsPtOnLeft(axisPt, Pnt2(B.x, B.y), Pnt2(p.x, p.y));
        return side == -1 ? left : !left;
    };
    // Reflects across a horizontal axis when axisFlag is set, otherwise a vertical one: with
    // axisPt.y = 10, a point at y = 13 goes to 2 * 10 - 13 = 7.
    auto mirror = [&](const Pnt3& p) {
        return axisFlag ? Pnt3(p.x, 2 * axisPt.y - p.y, 0) : Pnt3(2 * axisPt.x - p.x, p.y, 0);
    };
    auto cross = [&](const Pnt3& p, const Pnt3& q) {
        Pnt3 x = GetTwoLineInterPt(p, q, A, B);
        x.z = 0;
        return x;
    };

    const bool openSingle = lists.size() == 1 && lists[0].size() > 0 &&
                            (lists[0][0] - lists[0].back()).GetLength() > 0.0001;
    std::vector<Pt> pts;
    for (int l = 0; l < int(lists.size()); ++l) {
        // The last point of a list is dropped because the next list, or the start of the loop,
        // supplies it again. A single list with separate ends has no such repeat and keeps all its
        // points.
        const int take = openSingle ? int(lists[l].size()) : int(lists[l].size()) - 1;
        for (int k = 0; k < take; ++k) pts.push_back({Pnt3(lists[l][k].x, lists[l][k].y, 0), l});
    }
    if (pts.empty()) return true;
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (const Pt& q : pts) {
        x0 = std::min(x0, q.p.x), x1 = std::max(x1, q.p.x);
        y0 = std::min(y0, q.p.y), y1 = std::max(y1, q.p.y);
    }
    // Five percent of the shorter side of the bounding box: an outline of 200 by 80 gives 4. Parts
    // that stay within this distance of the axis are left out.
    const double tol = 0.05 * std::min(x1 - x0, y1 - y0);
    Pnt2 unusedFoot;
    auto farFromAxis = [&](const cvector<CSpline>& splines) {
        for (const CSpline& s : splines)
            for (const Pnt3& p : s.GetCtrlPointArr())
                if (ComputeDistFromPt2Line2D(Pnt2(p.x, p.y), axisPt, Pnt2(B.x, B.y), unusedFoot, false) > tol)
                    return true;
        return false;
    };
    auto appendWithMirror = [&](const cvector<CSpline>& splines) {
        for (const CSpline& s : splines) result.push_back(s);
        // Both the spline order and the points in each spline are reversed, so the mirror image
        // starts on the axis where the last spline ended and runs back to the start of the first.
        for (int i = int(splines.size()) - 1; i >= 0; --i) {
            cvector<Pnt3> m;
            const cvector<Pnt3>& p = splines[i].GetCtrlPointArr();
            for (int k = int(p.size()) - 1; k >= 0; --k) m.push_back(mirror(p[k]));
            result.push_back(Open(m));
        }
    };

    const int n = int(pts.size());
    if (kept(pts[0].p)) {
        int f = -1;
        for (int i = 0; i < n && f == -1; ++i)
            if (!kept(pts[i].p)) f = i;
        if (f == -1) {
            // The whole loop lies on the kept side.
            cvector<CSpline> whole;
            for (const cvector<Pnt3>& l : lists) whole.push_back(Open(l));
            if (farFromAxis(whole)) appendWithMirror(whole);
            return true;
        }
        // Starting a closed loop at a point off the kept side stops a run from being split over
        // the end of the array: kept, kept, off, off, kept becomes off, off, kept, kept, kept,
        // which is one run instead of two.
        if (!openSingle) std::rotate(pts.begin(), pts.begin() + f, pts.end());
    }

    // Runs of kept points, each entered and left through the axis.
    std::vector<std::vector<Pt>> runs;
    for (int i = 0; i < n;) {
        if (!kept(pts[i].p)) {
            ++i;
            continue;
        }
        std::vector<Pt> run;
        const Pt& before = pts[(i - 1 + n) % n];
        run.push_back({cross(before.p, pts[i].p), pts[i].list});
        int j = i;
        while (j < n && kept(pts[j].p)) run.push_back(pts[j++]);
        const Pt& after = pts[j % n];
        // The crossing takes the list number of its neighbour in the run, so it extends that
        // spline and does not start one of its own.
        run.push_back({cross(run.back().p, after.p), run.back().list});
        runs.push_back(run);
        i = j;
    }
    if (runs.empty()) return true;

    // Cleared only now, so the returns above leave the caller's splines in place.
    result.clear();
    for (const std::vector<Pt>& run : runs) {
        // One spline per piece of an input list; consecutive pieces share their joining point.
        cvector<CSpline> splines;
        cvector<Pnt3> cur;
        int list = run[0].list;
        for (size_t k = 0; k < run.size(); ++k) {
            // With points a, b of list 0 and c, d of list 1 between crossings X and Y, this gives
            // the splines X a b c and c d Y.
            if (k > 0 && k + 1 < run.size() && run[k].list != list) {
                cur.push_back(run[k].p);
                splines.push_back(Open(cur));
                cur.clear();
                list = run[k].list;
            }
            cur.push_back(run[k].p);
        }
        splines.push_back(Open(cur));
        if (!farFromAxis(splines)) continue;

        auto near = [](const Pnt3& a, const Pnt3& b) { return (a - b).GetLength() < 0.0001; };
        // A kept point lying on the axis coincides with the crossing. The crossing is retained: a
        // two-point spline made only of this pair is removed and the next one starts at the
        // crossing, while a longer spline just loses the second point.
        if (splines[0].size() >= 2 && near(splines[0].p(0), splines[0].p(1))) {
            if (splines[0].size() == 2 && splines.size() > 1) {
                const Pnt3 start = splines[0].p(0);
                splines.erase(splines.begin());
                splines[0].SetCtrlPt(0, start);
            } else if (splines[0].size() > 2) {
                splines[0].DelCtrlPt(1);
            }
        }
        CSpline& last = splines.back();
        const int m = last.size();
        // The same clean-up at the far end. After pop_back the reference last is no longer valid,
        // so the code goes through splines.back() again.
        if (m >= 2 && near(last.p(m - 1), last.p(m - 2))) {
            if (m == 2 && splines.size() > 1) {
                const Pnt3 end = last.p(1);
                splines.pop_back();
                splines.back().SetCtrlPt(splines.back().size() - 1, end);
            } else if (m > 2) {
                last.DelCtrlPt(m - 2);
            }
        }
        appendWithMirror(splines);
    }
    return true;
}

}  // namespace qorb
