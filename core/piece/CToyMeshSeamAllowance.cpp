// The seam allowance of a flattened piece: the driver, the chains of a picked loop and their offset,
// and the older store of seam splines with a colour each.
#include <algorithm>
#include <utility>

#include "core/geometry/Distance.h"
#include "core/geometry/Intersect.h"
#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"
#include "core/piece/SeamOffset.h"

namespace qorb {

namespace {

double Dist(const Pnt3& a, const Pnt3& b) { return (a - b).GetLength(); }

template <class T>
void Reverse(cvector<T>& v) { std::reverse(v.begin(), v.end()); }

}  // namespace

// Collects the points of a loop's splines as chains that run head to tail, turned to the direction
// wanted for an outline or a hole. A result of -1 means the chains were appended in reverse loop
// order, and the caller must reverse its four lists to match. A result of 1 also covers an
// unusable loop, for which nothing is appended, so the caller has to compare the counts.
int CToyMesh::GetBoundPtsForSeamBoundary(const cvector<int>& loop, cvector<cvector<Pnt3>>& chains,
                                         cvector<int>& styles, cvector<int>& seconds,
                                         cvector<double>& startWidths, cvector<double>& endWidths,
                                         bool outer) const {
    const int n = int(loop.size());
    for (int s : loop)
        if (s < 0 || s >= GetSplineSize() || m_SplineVarray[s].size() == 0) return 1;
    if (n == 0) return 1;
    if (int(styles.size()) < n) styles.resize(n, 0);
    if (int(seconds.size()) < n) seconds.resize(n, 0);
    if (int(startWidths.size()) < n) startWidths.resize(n, 0.0);
    if (int(endWidths.size()) < n) endWidths.resize(n, 0.0);
    // A spline walked backwards starts at its own end, so its corner types and widths change
    // places.
    auto exchange = [&](int i) {
        std::swap(styles[i], seconds[i]);
        std::swap(startWidths[i], endWidths[i]);
    };
    auto forward = [&](int i) { return m_SplineVarray[loop[i]].GetCtrlPointArr(); };
    auto backward = [&](int i) {
        cvector<Pnt3> p = m_SplineVarray[loop[i]].GetCtrlPointArr();
        Reverse(p);
        return p;
    };

    cvector<cvector<Pnt3>> built;
    // Two splines that close a loop touch at both ends, so the test used for longer loops, which
    // accepts either end of the neighbour, could not tell the directions apart. The end of the
    // first against the start of the second does.
    if (n == 2) {
        built.push_back(forward(0));
        if (Is2PtsVeryNear(m_SplineVarray[loop[0]].pBack(), m_SplineVarray[loop[1]].p(0))) {
            built.push_back(forward(1));
        } else {
            exchange(1);
            built.push_back(backward(1));
        }
    } else {
        const CSpline& s0 = m_SplineVarray[loop[0]];
        bool reversed = false;
        if (n > 2) {
            const CSpline& s1 = m_SplineVarray[loop[1]];
            // If the first spline's start touches the second one, it has to be walked backwards so
            // that it leaves through that start.
            reversed = Dist(s0.p(0), s1.p(0)) < 0.001 || Dist(s0.p(0), s1.pBack()) < 0.001;
        }
        if (!reversed) {
            cvector<Pnt3> c = forward(0);
            // A closed spline does not repeat its first point, so it is added to close the chain.
            if (s0.GetMode() == 4) c.push_back(s0.p(0));
            built.push_back(c);
        } else {
            cvector<Pnt3> c;
            if (s0.GetMode() == 4) c.push_back(s0.p(0));
            exchange(0);
            for (const Pnt3& p : backward(0)) c.push_back(p);
            built.push_back(c);
        }
        for (int i = 1; i < n; ++i) {
            // Zero means that this spline's start touches the previous one, so it already runs the
            // right way.
            if (GetSplineLinkedAnotherDirFlag(loop[i], loop[i - 1]) == 0) {
                built.push_back(forward(i));
            } else {
                exchange(i);
                built.push_back(backward(i));
            }
        }
    }

    // The last point of a chain is left out because the next chain starts there; the first point
    // of the loop then closes the outline.
    cvector<Pnt3> outline;
    for (const cvector<Pnt3>& c : built)
        if (c.size() > 1)
            for (unsigned k = 0; k + 1 < c.size(); ++k) outline.push_back(c[k]);
    outline.push_back(built[0][0]);
    const double A = seam::DoubledArea(outline);
    // An outline keeps a positive area and a hole a negative one. An area of exactly 0 falls
    // through and is reversed.
    if ((A > 0 && outer) || (A < 0 && !outer)) {
        for (cvector<Pnt3>& c : built) chains.push_back(std::move(c));
        return 1;
    }
    // Both the order of the chains and the points in them are turned, so neighbours still meet: a,
    // b, c becomes c, b, a, each running backwards.
    for (int i = n - 1; i >= 0; --i) {
        Reverse(built[i]);
        chains.push_back(std::move(built[i]));
    }
    return -1;
}

// Appends one offset per chain, so with an empty list passed in, offsets[i] belongs to chains[i].
// Missing widths count as 0.
void CToyMesh::MakeSeamBoundaryOffset(const cvector<cvector<Pnt3>>& chains, cvector<cvector<Pnt3>>& offsets,
                                      const cvector<double>& startWidths,
                                      const cvector<double>& endWidths) const {
    const int n = int(chains.size());
    for (int i = 0; i < n; ++i) {
        const double ws = i < int(startWidths.size()) ? startWidths[i] : 0.0;
        const double we = i < int(endWidths.size()) ? endWidths[i] : 0.0;
        offsets.push_back(seam::OffsetChain(chains[i], ws, we, n == 1));
    }
}

// Rebuilds the seam allowance: copies widths and corner types, notes the old margin splines, picks
// the outer loop, builds and adds the new margins, then removes the old ones. Loops that cannot be
// used are skipped, and the result is true even then.
bool CToyMesh::GenerateSeamMarginForPickedBoundary(cvector<cvector<int>>& loops) {
    const int L = int(loops.size());
    auto valid = [&](const cvector<int>& loop) {
        if (loop.empty()) return false;
        for (int s : loop)
            if (s < 0 || s >= GetSplineSize() || m_SplineVarray[s].size() == 0) return false;
        return true;
    };

    // Working copies with one entry per spline of the loop. They get swapped and reversed with the
    // chains, while the splines keep their own values.
    cvector<cvector<double>> starts(L), ends(L);
    cvector<cvector<int>> styles(L), seconds(L);
    for (int j = 0; j < L; ++j) {
        if (!valid(loops[j])) continue;
        for (int s : loops[j]) {
            const CSpline& sp = m_SplineVarray[s];
            starts[j].push_back(sp.m_dStartSeamWidth);
            ends[j].push_back(sp.m_dEndSeamWidth);
            styles[j].push_back(sp.m_nStartCornerType);
            seconds[j].push_back(sp.m_nEndCornerType);
        }
    }

    // Has to be gathered before new splines are added, since those carry the same mark 2 and would
    // be deleted along with the old ones.
    cvector<int> old;
    for (int i = 0; i < GetSplineSize(); ++i)
        if (m_SplineVarray[i].GetSplineGenerateMd() == 2) old.push_back(i);

    // The loop with the leftmost control point is taken as the outline, as a hole cannot reach
    // further left than what encloses it. On a tie the earlier loop wins; the other loops are
    // treated as holes.
    int outerLoop = -1;
    double minX = 1e8;
    for (int j = 0; j < L; ++j) {
        if (!valid(loops[j])) continue;
        for (int s : loops[j])
            for (const Pnt3& p : m_SplineVarray[s].GetCtrlPointArr())
                if (p.x < minX) {
                    minX = p.x;
                    outerLoop = j;
                }
    }

    // The new splines go after the old ones, so the old indices stay good until they are removed.
    for (int j = 0; j < L; ++j) {
        if (!valid(loops[j])) continue;
        const bool outer = j == outerLoop;
        cvector<cvector<Pnt3>> chains;
        if (GetBoundPtsForSeamBoundary(loops[j], chains, styles[j], seconds[j], starts[j], ends[j], outer) == -1) {
            Reverse(starts[j]);
            Reverse(ends[j]);
            Reverse(styles[j]);
            Reverse(seconds[j]);
        }
        if (chains.size() != loops[j].size()) continue;
        // Corners need a direction at both ends of a chain, so one chain with a single point drops
        // the whole loop.
        if (std::any_of(chains.begin(), chains.end(), [](const cvector<Pnt3>& c) { return c.size() < 2; }))
            continue;
        cvector<cvector<Pnt3>> offsets;
        MakeSeamBoundaryOffset(chains, offsets, starts[j], ends[j]);

        if (!outer) {
            // Around a hole the offsets meet at the corners before the trimming.
            const int n = int(offsets.size());
            for (int i = 0; i < n; ++i) {
                cvector<Pnt3>& cur = offsets[i];
                // With a single offset, pred and cur are the same list, and the joint then closes
                // it on itself. That is why the joint is computed before either end is
                // overwritten.
                cvector<Pnt3>& pred = offsets[(i - 1 + n) % n];
                const Pnt3 fwd = cur[1] - cur[0];
                const Pnt3 back = pred[pred.size() - 2] - pred.back();
                Pnt3 joint;
                // Within 0.01 radians of a straight run the two lines are almost parallel and
                // their intersection could land far away, so the midpoint of the two ends is used
                // instead.
                if (ComputeAngleOf2Vectors(fwd, back) <= 3.1315926535897933)
                    joint = GetTwoLineInterPt(pred[pred.size() - 2], pred.back(), cur[0], cur[1]);
                else
                    joint = (pred.back() + cur[0]) * 0.5;
                pred.back() = joint;
                cur[0] = joint;
            }
        }

        cvector<int> flags;
        // Trimming has to come first: it receives the flags list that is then handed on to the
        // joining step.
        DeleteIntersectedLines(chains, offsets, starts[j], flags, outer);
        ConnectSeamBoundLines(chains, offsets, starts[j], styles[j], flags, false);

        int made = 0;
        for (const cvector<Pnt3>& o : offsets)
            if (o.size() >= 2) ++made;
        // The margin is closed only if a single offset is left and the loop's first spline is
        // itself closed.
        const bool closed = made == 1 && m_SplineVarray[loops[j][0]].GetMode() == 4;
        bool first = true;
        for (const cvector<Pnt3>& o : offsets) {
            if (o.size() < 2) continue;
            CSpline spl;
            spl.SetCtrlPointArr(o);
            spl.ChangeMode(closed ? 4 : 1);
            spl.SetSplineGenerateMd(2);
            CLineArray2D line;
            ConvertSpl2Lines(spl, line);
            // The flag marks the first line made for each loop.
            line.flag = first;
            first = false;
            // Spline and line are added as a pair, so that equal indices keep naming the same
            // curve.
            AddOneSpl(spl, false);
            AddLines(line);
        }
    }

    if (!old.empty()) {
        // A copy is passed so that the fallback still has the untouched list.
        cvector<int> del = old;
        if (!DeleteOldBoundary(del)) DelOneSpl(0, &old);  // lines out of step: rebuilt below
    }
    ConvertSplines2Lines(m_SplineVarray, m_LineArr);
    return true;
}

void CToyMesh::AddSeamBoundSpline(CSpline& spl, unsigned long colour) {
    // Room grows 2, 4, 8 and so on, so that repeated adding does not reallocate each time.
    if (m_SeamBoundSpls.capacity() == m_SeamBoundSpls.size())
        m_SeamBoundSpls.reserve(std::max<size_t>(2, m_SeamBoundSpls.size() * 2));
    m_SeamBoundSpls.push_back(ExSpline(spl, std::uint32_t(colour)));
}

void CToyMesh::AddSeamBoundSpline(cvector<Pnt3>& pts, unsigned long colour) {
    if (pts.empty()) return;
    TLine line;
    for (const Pnt3& p : pts) line.Add(p);
    CSpline spl;
    line.ChangeToSpline(spl);
    spl.ChangeMode(1);
    AddSeamBoundSpline(spl, colour);
}

// Joins neighbouring seam splines at the intersection of their end directions, then cuts out the
// stretch between two that cross. Joint i lies between spline i - 1 and spline i, with the last
// spline preceding the first.
void CToyMesh::PostCreateSeamBoudnary(double) {
    const int n = GetSeamBoundSplineCount();
    if (n == 0) return;
    // The joints are computed from the untouched ends before any is replaced; moving one end early
    // would change the direction used for the next joint.
    cvector<Pnt3> joints(n);
    for (int i = 0; i < n; ++i) {
        const int p = (i - 1 + n) % n;
        joints[i] = GetTwoLineInterPt(GetSeamBoundaryEndCtrlPtNeiborPt(p), GetSeamBoundaryEndCtrlPt(p),
                                      GetSeamBoundaryStCtrlPt(i), GetSeamBoundaryStCtrlPtNeiborPt(i));
    }
    for (int i = 0; i < n; ++i) {
        ReplaceOneSeamBoundaryEndCtrlPt(joints[i], (i - 1 + n) % n);
        ReplaceOneSeamBoundaryFrontCtrlPt(joints[i], i);
    }
    for (int i = 0; i < GetSeamBoundSplineCount(); ++i) {
        // Read again on each pass because a cut shortens the list.
        const int count = GetSeamBoundSplineCount();
        for (int t = i; t < count; ++t) {
            Pnt3 x;
            if (i == 0 || t == count - 1 || !IsTwoSeamBoundaryIntered(i, t, x)) continue;
            ReplaceOneSeamBoundaryEndCtrlPt(x, i);
            ReplaceOneSeamBoundaryFrontCtrlPt(x, t);
            cvector<ExSpline> kept;
            // With 6 splines and a crossing of 1 and 4, spline 1 now ends and spline 4 starts at
            // x; 2 and 3 go, and 0, 1, 4 and 5 stay unless they have fewer than two points.
            for (int k = 0; k < count; ++k)
                if ((k <= i || k >= t) && m_SeamBoundSpls[k].size() > 1) kept.push_back(m_SeamBoundSpls[k]);
            m_SeamBoundSpls = std::move(kept);
            break;
        }
    }
}

}  // namespace qorb
