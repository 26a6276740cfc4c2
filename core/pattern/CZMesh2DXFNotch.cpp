// Triangular notches cut into the outline lines, so the outline runs into the notch and out as a V.
#include <vector>

#include "core/geometry/Intersect.h"
#include "core/pattern/CZMesh2DXF.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

void CZMesh2DXF::SetPtnLinePointer(CPLines& lines1, cvector<Pnt3>& pts1, CPLines& lines2, cvector<Pnt3>& pts2,
                                   CPLines& lines3, cvector<Pnt3>& pts3) {
    m_pBoundLines = &lines1;
    m_pBoundPts = &pts1;
    m_pFeaLines = &lines2;
    m_pFeaPts = &pts2;
    m_pInnerLines = &lines3;
    m_pInnerPts = &pts3;
}

namespace {

using Segs = std::vector<Pnt4>;

Pnt4 Seg(const Pnt3& s, const Pnt3& e) { return Pnt4(s.x, s.y, e.x, e.y); }
Pnt3 Start(const Pnt4& s) { return Pnt3(s.x, s.y, 0); }
Pnt3 End(const Pnt4& s) { return Pnt3(s.z, s.w, 0); }
void SetStart(Pnt4& s, const Pnt3& p) { s.x = p.x, s.y = p.y; }
void SetEnd(Pnt4& s, const Pnt3& p) { s.z = p.x, s.w = p.y; }
void Put(cvector<Pnt4>& out, const Segs& s) {
    out.clear();
    for (const Pnt4& p : s) out.push_back(p);
}

// The first segment of segs that the side A-B crosses: ratio along the segment in [0, 1], along the
// side in [-1, 2]. -1 when none.
int Crossing(const Pnt3& A, const Pnt3& B, const Segs& segs, Pnt3& X) {
    for (int k = 0; k < int(segs.size()); ++k) {
        double r = 0, t = 0;
        if (!Compute2LinesIntersectRatio(Pnt2(A.x, A.y), Pnt2(B.x, B.y), Pnt2(segs[k].x, segs[k].y),
                                         Pnt2(segs[k].z, segs[k].w), r, t))
            continue;
        if (t < 0 || t > 1 || r < -1 || r > 2) continue;
        X = A + r * (B - A);
        X.z = 0;
        return k;
    }
    return -1;
}

// Line runs in from its segment k (now starting at X), earlier segments gone, A->X in front.
void CutFront(Segs& s, int k, const Pnt3& X, const Pnt3& A) {
    s.erase(s.begin(), s.begin() + k);
    SetStart(s.front(), X);
    s.insert(s.begin(), Seg(A, X));
}
// Line ends at its segment k (now ending at X), later segments gone, X->A appended.
void CutBack(Segs& s, int k, const Pnt3& X, const Pnt3& A) {
    s.erase(s.begin() + k + 1, s.end());
    SetEnd(s.back(), X);
    s.push_back(Seg(X, A));
}

// Both sides cross line s, side 1 at (ka, Xa) before side 2 at (kb, Xb), ka < kb.
void CutBetween(Segs& s, bool closed, int ka, const Pnt3& Xa, int kb, const Pnt3& Xb, const Pnt3& A) {
    if (closed && kb > ka + 5) {
        // Straddles the closing point: the line now runs A -> Xa ... Xb -> A.
        CutBack(s, kb, Xb, A);
        CutFront(s, ka, Xa, A);
        return;
    }
    SetEnd(s[ka], Xa);
    SetStart(s[kb], Xb);
    s.erase(s.begin() + ka + 1, s.begin() + kb);
    s.insert(s.begin() + ka + 1, {Seg(Xa, A), Seg(A, Xb)});
}

}  // namespace

void CZMesh2DXF::CreateTriNotchOfSeamBoundary() {
    CToyMesh& m = *m_pToyMesh;
    const int nLines = int(m.m_LineArr.size());
    const cvector<CSpline>& spl = m.m_SplineVarray;
    auto first = [&](int i) { return spl[i].p(0); };
    auto last = [&](int i) { return spl[i].pBack(); };
    auto hasSpline = [&](int i) { return i >= 0 && i < int(spl.size()) && spl[i].size() > 0; };
    auto near = [](const Pnt3& a, const Pnt3& b) { return (a - b).GetLength() < 0.01; };

    for (const CNotch2D& n : m.m_Notch2D) {
        if (n.shape != 0) continue;
        const int L = n.lineIndex;
        if (L < 0 || L >= nLines) continue;
        const Pnt3 A(n.pts[0].x, n.pts[0].y, 0), B1(n.pts[1].x, n.pts[1].y, 0), B2(n.pts[2].x, n.pts[2].y, 0);
        cvector<Pnt4>& lineSegs = m.m_LineArr[L].segments;
        Segs s(lineSegs.begin(), lineSegs.end());
        Pnt3 X1, X2;
        const int k1 = Crossing(A, B1, s, X1), k2 = Crossing(A, B2, s, X2);
        if (k1 < 0 && k2 < 0) continue;
        const bool closed = hasSpline(L) && near(first(L), last(L));
        if (k1 >= 0 && k2 >= 0) {
            if (k1 == k2) {
                const Pnt3 S = Start(s[k1]), E = End(s[k1]);
                const bool oneFirst = (S - X2).GetLength() > (S - X1).GetLength();
                const Pnt3& Xa = oneFirst ? X1 : X2;
                const Pnt3& Xb = oneFirst ? X2 : X1;
                s.erase(s.begin() + k1);
                s.insert(s.begin() + k1, {Seg(S, Xa), Seg(Xa, A), Seg(A, Xb), Seg(Xb, E)});
            } else if (k1 < k2) {
                CutBetween(s, closed, k1, X1, k2, X2, A);
            } else {
                CutBetween(s, closed, k2, X2, k1, X1, A);
            }
            Put(lineSegs, s);
            continue;
        }
        // One side crosses line L: the other is looked for on the previous, then the next line.
        int prev = -1, next = -1;
        if (hasSpline(L)) {
            for (int i = 0; i < int(spl.size()) && i < nLines; ++i) {
                if (i == L || !hasSpline(i)) continue;
                if (near(first(i), first(L)) || near(last(i), first(L))) prev = i;
                if (near(first(i), last(L)) || near(last(i), last(L))) next = i;
            }
        }
        const bool side1 = k1 >= 0;
        const int k = side1 ? k1 : k2;
        const Pnt3& XL = side1 ? X1 : X2;
        const Pnt3& Bo = side1 ? B2 : B1;
        Pnt3 XN;
        int N = -1, j = -1;
        bool foundOnPrev = false;
        if (prev >= 0) {
            Segs ps(m.m_LineArr[prev].segments.begin(), m.m_LineArr[prev].segments.end());
            j = Crossing(A, Bo, ps, XN);
            if (j >= 0) N = prev, foundOnPrev = true;
        }
        if (N < 0 && next >= 0) {
            Segs ns(m.m_LineArr[next].segments.begin(), m.m_LineArr[next].segments.end());
            j = Crossing(A, Bo, ns, XN);
            if (j >= 0) N = next;
        }
        if (N < 0) continue;
        bool asPrev = foundOnPrev;
        if (prev == next) asPrev = (XN - first(L)).GetLength() < (XN - last(L)).GetLength();
        cvector<Pnt4>& nSegs = m.m_LineArr[N].segments;
        Segs t(nSegs.begin(), nSegs.end());
        if (asPrev) {
            CutFront(s, k, XL, A);
            CutBack(t, j, XN, A);
        } else {
            CutBack(s, k, XL, A);
            CutFront(t, j, XN, A);
        }
        Put(lineSegs, s);
        Put(nSegs, t);
    }
}

}  // namespace qorb
