#include "core/slice/MeshIntersect.h"

#include "core/geometry/Loops.h"
#include "platform/Resources.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using qorb::C3DLine;
using qorb::cvector;
using qorb::Pnt3;
using qorb::ZBaseMesh;

const char* const kNoMeshIntersectionText = platform::TrNoop("两个模型可能不存在相交线。");

bool IntersectPolyWithLine2d(const ZBaseMesh* mesh, int face, const TLine3& line, const TPlane3& plane, double& low,
                             double& high, InterLineSeg& seg) {
    const qorb::ZFace& f = mesh->GetF(face);
    const Pnt3 V[3] = {mesh->GetV(f.GetIndex(0)).Co3d(), mesh->GetV(f.GetIndex(1)).Co3d(),
                       mesh->GetV(f.GetIndex(2)).Co3d()};
    // Drop the coordinate the face is steepest in.
    const Pnt3 an = plane.n.Abs();
    int axis;
    if (an.x < an.y)
        axis = an.y < an.z ? 2 : 1;
    else
        axis = an.z > an.x ? 2 : 0;

    double lineT[3], edgeT[3];
    int edgeK[3], count = 0;
    for (int k = 0; k < 3; ++k) {
        TLine3 edge(V[k], V[(k + 1) % 3]);
        double te, tl;
        if (Intersect2dBoundsCheck(edge, line, axis, te, tl)) {
            lineT[count] = tl;
            edgeT[count] = te;
            edgeK[count] = k;
            ++count;
        }
    }
    low = 1000000;
    high = -1000000;
    seg.startEdge = seg.endEdge = seg.startCorner = seg.endCorner = -1;
    if (count == 2) {
        const bool first = lineT[0] <= lineT[1];
        const int a = first ? 0 : 1, b = first ? 1 : 0;
        low = lineT[a];
        high = lineT[b];
        auto inner = [](double t) { return t > 1e-6 && t < 0.999999; };
        if (inner(edgeT[0]) && inner(edgeT[1])) {
            seg.startEdge = edgeK[a];
            seg.endEdge = edgeK[b];
        } else {
            auto corner = [&](double t) {
                const Pnt3 p = line.PointAt(t);
                int c = -1;
                for (int k = 0; k < 3; ++k)
                    if ((p - V[k]).GetLength() < 0.001) c = k;
                return c;
            };
            seg.startCorner = corner(low);
            seg.endCorner = corner(high);
        }
    }
    return count > 0;
}

namespace {

void SizeLists(InterLineSegLists& lists, int n) {
    const unsigned old = lists.size();
    lists.resize(unsigned(std::max(n, 0)));
    // Slots past the old size may still hold lists from before.
    for (unsigned i = old; i < lists.size(); ++i) lists[int(i)].clear();
}

void FileSegment(const ZBaseMesh& A, int a, const ZBaseMesh& B, int b, InterLineSegLists& segsA,
                 InterLineSegLists& segsB) {
    auto planeOf = [](const ZBaseMesh& m, int f) {
        const qorb::ZFace& face = m.GetF(f);
        return TPlane3(m.GetV(face.GetIndex(0)).Co3d(), m.GetV(face.GetIndex(1)).Co3d(), m.GetV(face.GetIndex(2)).Co3d());
    };
    const TPlane3 PA = planeOf(A, a), PB = planeOf(B, b);
    TLine3 L;
    if (!Intersect(PA, PB, L)) return;
    InterLineSeg sA, sB;
    double lowA, highA, lowB, highB;
    if (!IntersectPolyWithLine2d(&A, a, L, PA, lowA, highA, sA)) return;
    if (!IntersectPolyWithLine2d(&B, b, L, PB, lowB, highB, sB)) return;
    const double lo = std::max(lowA, lowB), hi = std::min(highA, highB);
    if (hi < lo + 1e-6) return;

    InterLineSeg recA, recB;
    recA.partner = b;
    recB.partner = a;
    recA.start = recB.start = L.PointAt(lo);
    recA.end = recB.end = L.PointAt(hi);
    // Each end takes the edge data of the face whose boundary bounds the segment there.
    auto takeStart = [](InterLineSeg& r, const InterLineSeg& s) {
        r.startEdge = s.startEdge;
        r.startCorner = s.startCorner;
    };
    auto takeEnd = [](InterLineSeg& r, const InterLineSeg& s) {
        r.endEdge = s.endEdge;
        r.endCorner = s.endCorner;
    };
    if (std::fabs(lowA - lowB) < 1e-6) {
        takeStart(recA, sA);
        takeStart(recB, sB);
    } else if (lowA > lowB) {
        takeStart(recA, sA);
    } else {
        takeStart(recB, sB);
    }
    if (std::fabs(highA - highB) < 1e-6) {
        takeEnd(recA, sA);
        takeEnd(recB, sB);
    } else if (highA > highB) {
        takeEnd(recB, sB);
    } else {
        takeEnd(recA, sA);
    }
    segsA[a].push_back(recA);
    segsB[b].push_back(recB);
}

} // namespace

void BuildSplitGroup(const ZBaseMesh& meshA, const ZBaseMesh& meshB, const TBBoxTree& treeA, const TBBoxTree& treeB,
                     InterLineSegLists& segsB, InterLineSegLists& segsA) {
    SizeLists(segsA, meshA.GetFSize());
    SizeLists(segsB, meshB.GetFSize());
    const TBBoxNode* ra = treeA.RootNode();
    const TBBoxNode* rb = treeB.RootNode();
    if (!ra || !rb) return;
    // Depth first, the upper child before the lower one, as a recursive traversal would go.
    std::vector<std::pair<const TBBoxNode*, const TBBoxNode*>> later{{ra, rb}};
    while (!later.empty()) {
        auto [p, q] = later.back();
        later.pop_back();
        while (p && q && Intersect(p->box, q->box)) {
            if (p->IsLeaf() && q->IsLeaf()) {
                FileSegment(meshA, static_cast<const TBBoxLeaf*>(p)->index, meshB,
                            static_cast<const TBBoxLeaf*>(q)->index, segsA, segsB);
                break;
            }
            if (p->IsLeaf() || (!q->IsLeaf() && q->box.Size() > p->box.Size())) {
                const auto* qi = static_cast<const TBBoxInternal*>(q);
                later.push_back({p, qi->lower});
                q = qi->upper;
            } else {
                const auto* pi = static_cast<const TBBoxInternal*>(p);
                later.push_back({pi->lower, q});
                p = pi->upper;
            }
        }
    }
}

ZBaseMesh BuildUnion(const ZBaseMesh& meshA, const ZBaseMesh& meshB, bool) {
    TBBoxTree treeA, treeB;
    BuildTree(meshA, treeA);
    BuildTree(meshB, treeB);
    InterLineSegLists segsA, segsB;
    BuildSplitGroup(meshA, meshB, treeA, treeB, segsB, segsA);
    return ZBaseMesh();
}

bool GetIntersect3DClines(ZBaseMesh& A, ZBaseMesh& B, InterLineSegLists& segsA, InterLineSegLists& segsB,
                          cvector<C3DLine>& lines) {
    const int nfA = std::min(A.GetFSize(), int(segsA.size()));
    auto findIn = [](InterLineSegLists& lists, int face, int partner) -> InterLineSeg* {
        if (face < 0 || face >= int(lists.size())) return nullptr;
        for (InterLineSeg& r : lists[face])
            if (r.partner == partner) return &r;
        return nullptr;
    };
    // The face of B across local edge k of B's face f; -1 for no edge or B's border.
    auto acrossB = [&](int f, int k) { return (f < 0 || k < 0) ? -1 : B.GetF(f).GetAdjacent(k); };
    auto edgeRef = [&](int f, int k) { return A.GetF(f).GetEdgeRef(k); };

    InterLineSeg* F = nullptr;
    int j = -1;
    size_t records = 0;
    for (int f = 0; f < nfA; ++f) {
        records += segsA[f].size();
        for (InterLineSeg& r : segsA[f])
            if (!F && !r.used && (r.startEdge == -1 || r.endEdge == -1)) {
                F = &r;
                j = f;
            }
    }
    if (!F) return false;

    int cur = j, partner = F->partner, next = -1, crossed = -1;
    C3DLine line;
    line.Setcf(j, 0);
    if (F->startEdge == -1 && F->endEdge == -1) {
        line.Setcpt(F->start, 0);
        line.Setcpt(F->end, 1);
        line.Setcf(j, 1);
        InterLineSeg* q = findIn(segsB, F->partner, j);
        if (q && q->endEdge != -1) partner = acrossB(F->partner, q->endEdge);
    } else {
        const bool fromStart = F->startEdge == -1;
        const int e = fromStart ? F->endEdge : F->startEdge;
        line.Setcpt(fromStart ? F->start : F->end, 0);
        line.SetOneIPt(fromStart ? F->end : F->start);
        crossed = edgeRef(j, e);
        line.Setedges(crossed);
        next = A.GetF(j).GetAdjacent(e);
    }
    lines.push_back(line);
    F->used = true;
    if (crossed != -1 && next == -1) return false;

    // Every step uses up one segment, so the walk needs at most one step per segment.
    const size_t limit = std::max<size_t>(1000, records + 2);
    for (size_t step = 0;; ++step) {
        if (step >= limit) return false;
        C3DLine& last = lines.back();
        if (next != -1) {
            cur = next;
            InterLineSeg* p = findIn(segsA, cur, partner);
            if (!p) return false;
            if (p->used) return true;  // the curve has closed
            InterLineSeg* q = findIn(segsB, partner, cur);
            p->used = true;
            if (p->startEdge != -1 && p->endEdge != -1) {
                const bool inAtStart = edgeRef(cur, p->startEdge) == crossed;
                const int exit = inAtStart ? p->endEdge : p->startEdge;
                const int qEdge = q ? (inAtStart ? q->endEdge : q->startEdge) : -1;
                last.SetOneIF(cur);
                last.SetOneIPt(inAtStart ? p->end : p->start);
                crossed = edgeRef(cur, exit);
                last.Setedges(crossed);
                if (qEdge != -1) partner = acrossB(partner, qEdge);
                next = A.GetF(cur).GetAdjacent(exit);
                if (next == -1) return false;
            } else if (p->startEdge == -1 && p->endEdge != -1) {
                // The curve passes onto the next face of B inside this face of A.
                last.Setcf(cur, 1);
                last.Setcpt(p->start, 1);
                partner = acrossB(partner, q ? q->startEdge : -1);
                next = -1;
                if (partner == -1) return false;
            } else if (p->startEdge != -1 && p->endEdge == -1) {
                last.Setcf(cur, 1);
                last.Setcpt(p->end, 1);
                partner = acrossB(partner, q ? q->endEdge : -1);
                next = -1;
                if (partner == -1) return false;
            } else {
                return true;
            }
            continue;
        }

        // Still in face cur, now against the next face of B: a new line starts here.
        InterLineSeg* p = findIn(segsA, cur, partner);
        if (!p) return false;
        if (p->used) return true;
        InterLineSeg* q = findIn(segsB, partner, cur);
        p->used = true;
        const Pnt3 lastEnd = last.Getcpt(1);
        C3DLine fresh;
        fresh.Setcf(cur, 0);
        const int qStart = q ? q->startEdge : -1, qEnd = q ? q->endEdge : -1;
        if (p->startEdge == -1 && p->endEdge == -1) {
            // The end that continues the last line: the nearer one (a fixed distance misreads
            // segments shorter than it).
            const bool forward = (lastEnd - p->start).GetLength() <= (lastEnd - p->end).GetLength();
            fresh.Setcpt(forward ? p->start : p->end, 0);
            fresh.Setcpt(forward ? p->end : p->start, 1);
            fresh.Setcf(cur, 1);
            partner = acrossB(partner, forward ? qEnd : qStart);
            lines.push_back(fresh);
            if (partner == -1) return false;
            continue;
        }
        // The line leaves this face across one of its edges. With both edges set (the curve passes
        // where edges of both meshes cross) it starts at the end that continues the last line.
        bool forward;
        if (p->startEdge == -1)
            forward = true;
        else if (p->endEdge == -1)
            forward = false;
        else
            forward = (lastEnd - p->start).GetLength() <= (lastEnd - p->end).GetLength();
        const int exit = forward ? p->endEdge : p->startEdge;
        const int qEdge = forward ? qEnd : qStart;
        fresh.Setcpt(forward ? p->start : p->end, 0);
        fresh.SetOneIPt(forward ? p->end : p->start);
        crossed = edgeRef(cur, exit);
        fresh.Setedges(crossed);
        if (qEdge != -1) partner = acrossB(partner, qEdge);
        next = A.GetF(cur).GetAdjacent(exit);
        lines.push_back(fresh);
        if (next == -1 || partner == -1) return false;
    }
}

bool MeshInterClines(ZBaseMesh& meshA, ZBaseMesh& meshB, cvector<C3DLine>& linesA, cvector<C3DLine>& linesB,
                     bool* noOverlap) {
    if (noOverlap) *noOverlap = false;
    const double eA = meshA.ComputeAverageEdgeLength();
    const double eB = meshB.ComputeAverageEdgeLength();
    TBBoxTree treeA, treeB;
    BuildTree(meshA, treeA);
    BuildTree(meshB, treeB);
    InterLineSegLists segsA, segsB;
    BuildSplitGroup(meshA, meshB, treeA, treeB, segsB, segsA);
    bool any = false;
    for (unsigned f = 0; f < segsA.size() && !any; ++f) any = !segsA[int(f)].empty();
    if (!any) {
        if (noOverlap) *noOverlap = true;
        return false;
    }

    const unsigned firstA = linesA.size(), firstB = linesB.size();
    if (!GetIntersect3DClines(meshA, meshB, segsA, segsB, linesA)) return false;
    if (!GetIntersect3DClines(meshB, meshA, segsB, segsA, linesB)) return false;

    // The two walks may have found different curves: compare where the chains lie.
    auto centre = [](const cvector<C3DLine>& lines, unsigned from) {
        cvector<Pnt3> starts;
        for (unsigned i = from; i < lines.size(); ++i) starts.push_back(lines[int(i)].Getcpt(0));
        if (!starts.empty()) starts.push_back(starts[0]);
        return GetBarycenter(starts);
    };
    if ((centre(linesA, firstA) - centre(linesB, firstB)).GetLength() > 2 * (eA + eB)) {
        while (linesB.size() > firstB) linesB.erase(linesB.end() - 1);
        if (!GetIntersect3DClines(meshB, meshA, segsB, segsA, linesB)) return false;
    }
    return true;
}
