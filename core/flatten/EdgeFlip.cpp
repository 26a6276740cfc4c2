// The switch of an inner edge.
#include "core/flatten/EdgeFlip.h"

using qorb::ZBaseMesh;
using qorb::ZEdge;
using qorb::ZFace;

namespace {

// Turns the edge between two faces to their other diagonal by editing the links in place. FlipEdge
// finds the side edges first, while the old links still stand, then changes vertex lists, edge
// faces, corners and edge ends. RelinkFace has to come last, since it finds a face's edges by
// their end vertices and its neighbours through those edges.
int CornerNotOn(const ZFace& f, int a, int b) {
    for (int i = 0; i < 3; ++i)
        if (f.p(i) != a && f.p(i) != b) return f.p(i);
    return -1;
}

void ReplaceFace(ZEdge& e, int from, int to) {
    for (int s = 0; s < 2; ++s)
        if (e.GetFIdx(s) == from) {
            e.GetFIdx(s) = to;
            return;
        }
}

// Edge references and adjacent faces of face f from its corners.
void RelinkFace(ZBaseMesh& m, int f) {
    ZFace& face = m.GetF(f);
    for (int i = 0; i < 3; ++i) {
        const int e = m.GetEdgeIdBy2Pts(face.p(i), face.p((i + 1) % 3));
        face.SetEdgeRef(i, e);
        const int other = e < 0 ? -1 : (m.GetE(e).GetFIdx(0) == f ? m.GetE(e).GetFIdx(1) : m.GetE(e).GetFIdx(0));
        face.SetAdjacent(i, other);
    }
}

}  // namespace

void FlipEdge(ZBaseMesh& m, int edge, int leavesFirst) {
    const int f1 = m.GetE(edge).GetFIdx(0), f2 = m.GetE(edge).GetFIdx(1);
    const int p = leavesFirst, q = m.GetE(edge).Other(leavesFirst);
    const int a = CornerNotOn(m.GetF(f1), p, q), b = CornerNotOn(m.GetF(f2), p, q);
    const int pa = m.GetEdgeIdBy2Pts(p, a), qb = m.GetEdgeIdBy2Pts(q, b);
    m.GetV(p).DelAdjF(f1);
    m.GetV(p).DelAdjE(edge);
    m.GetV(q).DelAdjF(f2);
    m.GetV(q).DelAdjE(edge);
    m.GetV(a).AddAdjF(f2);
    m.GetV(a).AddAdjE(edge);
    m.GetV(b).AddAdjF(f1);
    m.GetV(b).AddAdjE(edge);
    // Side edge p-a passes to f2 and q-b to f1. With f1 = (p, q, a) and f2 = (q, p, b), the result
    // is f1 = (b, q, a) and f2 = (a, p, b).
    if (pa >= 0) ReplaceFace(m.GetE(pa), f1, f2);
    if (qb >= 0) ReplaceFace(m.GetE(qb), f2, f1);
    m.GetF(f1).Corner(m.GetF(f1).CornerOf(p)) = b;
    m.GetF(f2).Corner(m.GetF(f2).CornerOf(q)) = a;
    m.GetE(edge).SetIndex(a, b);
    RelinkFace(m, f1);
    RelinkFace(m, f2);
    // The faces beyond the quadrilateral see the two faces across other sides now.
    for (int f : {f1, f2})
        for (int i = 0; i < 3; ++i) {
            const int g = m.GetF(f).GetAdjacent(i);
            if (g >= 0 && g != f1 && g != f2) RelinkFace(m, g);
        }
}
