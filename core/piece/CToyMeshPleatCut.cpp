// Knife pleats and darts, first half: the fold lines, their crossings with the outer outline, the
// cuts there and the division of the outline into the leading part, the trailing part and the pleat
// area. Everything that can fail happens here, on copies of the splines and lines; the piece takes
// them only when all of it succeeded, so a failure leaves the piece as it was.
#include <algorithm>
#include <cmath>
#include <new>

#include "core/draw/SplineDraw.h"
#include "core/geometry/Intersect.h"
#include "core/geometry/PointIn.h"
#include "core/geometry/Polyline.h"
#include "core/piece/CToyMesh.h"
#include "core/piece/PleatWork.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"

namespace qorb {

using pleat::kEndTolerance;
using pleat::Lists;

namespace {

constexpr const char* kBadFoldLines = platform::TrNoop("褶线不正确！请重试。");
constexpr const char* kBadFoldPosition = platform::TrNoop("褶线的位置不正确！请重试。");
constexpr double kFar = 1000000.0;
constexpr int kWalkPasses = 100;
constexpr int kDartOutline = 4;

void Tell(const char* text) { platform::MessageBox(platform::Tr(text), nullptr, MB_OK); }

Pnt2 Flat(const Pnt3& p) { return Pnt2(p.x, p.y); }
Pnt3 SegStart(const Pnt4& s) { return Pnt3(s.x, s.y, 0); }
Pnt3 SegEnd(const Pnt4& s) { return Pnt3(s.z, s.w, 0); }
bool Near(const Pnt3& a, const Pnt3& b) { return std::hypot(a.x - b.x, a.y - b.y) < kEndTolerance; }

cvector<Pnt3> Polyline(const CLineArray2D& line) {
    cvector<Pnt3> pts;
    if (line.segments.empty()) return pts;
    pts.push_back(SegStart(line.segments[0]));
    for (const Pnt4& s : line.segments) pts.push_back(SegEnd(s));
    return pts;
}

void AddDistinct(cvector<Pnt3>& pts, const Pnt3& p) {
    if (pts.empty() || std::hypot(pts.back().x - p.x, pts.back().y - p.y) > 1e-9) pts.push_back(p);
}

// Line a ends at P from now on; the rest from P, in segment g's place on, becomes a new spline and
// line appended to the lists. A crossing at an end of the line cuts nothing: the outline already
// ends there, and a cut would leave a piece without length. Answers whether it cut.
bool CutAt(CToyMesh& piece, Lists& l, int a, int g, const Pnt3& P) {
    const cvector<Pnt4>& segs = l.lines[a].segments;
    if (Near(P, SegStart(segs[0])) || Near(P, SegEnd(segs.back()))) return false;
    cvector<Pnt3> first, second;
    for (int i = 0; i <= g; ++i) AddDistinct(first, SegStart(segs[i]));
    AddDistinct(first, P);
    second.push_back(P);
    for (int i = g; i < int(segs.size()); ++i) AddDistinct(second, SegEnd(segs[i]));

    const CSpline head = Generate3DSpline(first);
    CSpline& s = l.spl[a];
    s.ClearCtrlPt();
    s.SetCtrlPointArr(head.GetCtrlPointArr());
    s.ChangeMode(head.GetMode());
    s.m_LoopId = 0;
    piece.ConvertSpl2Lines(s, l.lines[a]);

    CSpline tail = Generate3DSpline(second);
    tail.m_LoopId = 0;
    l.spl.push_back(tail);
    l.lines.push_back(CLineArray2D());
    piece.ConvertSpl2Lines(l.spl.back(), l.lines.back());
    return true;
}

struct Crossing {
    double t;
    int line = -1;
    int seg = -1;
};

// The nearest crossing of the line M + t (A - M) with the segments of line li on the side of sign.
void Search(const CLineArray2D& line, int li, const Pnt3& M, const Pnt3& A, bool positive, Crossing& best) {
    for (int g = 0; g < int(line.segments.size()); ++g) {
        double r1 = 0, r2 = 0;
        if (!GetTwoLineIntersectRatio(M, A, SegStart(line.segments[g]), SegEnd(line.segments[g]), r1, r2)) continue;
        if (r2 < 0 || r2 > 1) continue;
        if (positive ? (r1 >= 0 && r1 < best.t) : (r1 < 0 && r1 > best.t)) best = Crossing{r1, li, g};
    }
}

// Step 2 for one fold line: both crossings, then the cuts. False (with the message) when a side has
// no crossing or its nearest crossing is not on the outer outline.
bool CrossAndCut(CToyMesh& piece, Lists& l, const Pnt3& A, const Pnt3& B, Pnt3& X, Pnt3& Y) {
    const Pnt3 M = (A + B) * 0.5;
    Crossing pos{kFar}, neg{-kFar};
    for (int li = 0; li < int(l.lines.size()); ++li) {
        Search(l.lines[li], li, M, A, true, pos);
        Search(l.lines[li], li, M, A, false, neg);
    }
    if (pos.line < 0 || neg.line < 0 || l.spl[pos.line].m_LoopId != 0 || l.spl[neg.line].m_LoopId != 0) {
        Tell(kBadFoldPosition);
        return false;
    }
    X = M + (A - M) * pos.t;
    Y = M + (A - M) * neg.t;
    const bool cut = CutAt(piece, l, pos.line, pos.seg, X);
    if (neg.line == pos.line) {
        if (cut && neg.seg > pos.seg) neg.line = int(l.lines.size()) - 1;
        Crossing again{-kFar};
        Search(l.lines[neg.line], neg.line, M, A, false, again);
        if (again.line < 0) {  // resampling moved the line off the crossing
            Tell(kBadFoldPosition);
            return false;
        }
        neg.seg = again.seg;
    }
    CutAt(piece, l, neg.line, neg.seg, Y);
    return true;
}

// Step 4: marks one part. a and b are the crossings where the part is cut off, leftSide which side
// of a -> b it lies on. False when the walk does not reach b.
bool MarkPart(cvector<CSpline>& spl, const Pnt3& a, const Pnt3& b, bool leftSide, int mark) {
    Pnt3 f;
    bool started = false;
    for (CSpline& s : spl) {
        if (s.GetSplineGenerateMd() == kDartOutline || s.m_LoopId != 0 || s.size() < 2) continue;
        const int c = s.size();
        int at = -1;
        if (Near(s.p(0), a)) at = 0;
        else if (Near(s.p(c - 1), a)) at = c - 1;
        if (at < 0) continue;
        const Pnt3 other = s.p(at == 0 ? c - 1 : 0);
        const Pnt3 next = s.p(at == 0 ? 1 : c - 2);
        if (Near(other, b)) {
            s.m_LoopId = mark;
            return true;
        }
        if (IsPtOnLeft(Flat(a), Flat(b), Flat(next)) == leftSide) {
            s.m_LoopId = mark;
            f = other;
            started = true;
            break;
        }
    }
    if (!started) return false;
    for (int pass = 0; pass < kWalkPasses; ++pass) {
        for (CSpline& s : spl) {
            if (s.GetSplineGenerateMd() == kDartOutline || s.m_LoopId != 0 || s.size() < 2) continue;
            const int c = s.size();
            if (Near(s.p(0), f)) f = s.p(c - 1);
            else if (Near(s.p(c - 1), f)) f = s.p(0);
            else continue;
            s.m_LoopId = mark;
            if (Near(f, b)) return true;
        }
    }
    return false;
}

// Step 3: the outline piece joining side[i] and side[i + 1], for every i.
bool FindKeptPieces(const cvector<CSpline>& spl, const cvector<Pnt3>& side, cvector<pleat::KeptPiece>& out) {
    out.clear();
    for (int i = 0; i + 1 < int(side.size()); ++i) {
        pleat::KeptPiece found;
        for (int k = 0; k < int(spl.size()) && found.spline < 0; ++k) {
            const CSpline& s = spl[k];
            if (s.size() < 2) continue;
            if (Near(s.p(0), side[i]) && Near(s.pBack(), side[i + 1])) found = {k, true};
            else if (Near(s.pBack(), side[i]) && Near(s.p(0), side[i + 1])) found = {k, false};
        }
        if (found.spline < 0) return false;
        out.push_back(found);
    }
    return true;
}

// What is checked before anything is computed: the record must describe fold lines that exist.
bool Describable(const CToyMesh& piece, const CWrinkle& w) {
    const int n = w.foldCount;
    if (w.kind < 0 || w.kind > 3 || w.insertionValue < 0 || w.insertionValue > 2) return false;
    if (w.kind == 2 ? (n != 3 && n != 5) : (n < 1 || n > 49)) return false;
    if (piece.GetSplineSize() != piece.GetLineSize()) return false;
    // The fold length gives the opening angle; without it the angle is not defined.
    if (!(float((w.firstAnchor - w.secondAnchor).GetLength()) > 1e-6f)) return false;
    if (w.kind == 1 || w.kind == 2) return (w.point3 - w.point4).GetLength() > 1e-9;
    for (int id : {w.firstLine, w.secondLine})
        if (id < 0 || id >= piece.GetLineSize() || piece.GetLine(id).segments.empty()) return false;
    return w.firstLine != w.secondLine;
}

// Steps 1 to 4 on copies of the lists; on success the piece takes them (old gets the piece's own, for
// the caller to put back when memory runs out later) and the second half runs.
bool InsertPleat(CToyMesh& piece, CWrinkle& w, float length, bool addNotches, Lists& old, bool& swapped) {
    const int kind = w.kind, n = w.foldCount, mid = n / 2;
    pleat::Work work;
    work.count = n;
    work.x.resize(unsigned(n));
    work.y.resize(unsigned(n));
    w.firstEnds.resize(unsigned(n));
    w.secondEnds.resize(unsigned(n));
    const int from = kind == 2 ? mid : 0, to = kind == 2 ? mid + 1 : n;

    // Step 1: the fold lines.
    if (kind == 1 || kind == 2) {
        const Pnt3 u = (w.point3 - w.point4).Normalize();
        for (int p = from; p < to; ++p) {
            const double k = p - (n - 1) / 2.0;
            w.firstEnds[p] = w.firstAnchor + u * (k * w.firstSpacing);
            w.secondEnds[p] = w.secondAnchor + u * (k * w.secondSpacing);
        }
    } else {
        cvector<Pnt3> E, F;
        const cvector<Pnt3> pa = Polyline(piece.GetLine(w.firstLine)), pb = Polyline(piece.GetLine(w.secondLine));
        CreateEqualSegments(pa, int(pa.size()), E, n + 1);
        CreateEqualSegments(pb, int(pb.size()), F, n + 1);
        const int m = int(E.size()) / 2;
        const Pnt3 em = E[m], fm = F[m];
        if (!IsPtOnLeft(Flat(em), Flat(fm), Flat(E[0]))) std::reverse(E.begin(), E.end());
        if (!IsPtOnLeft(Flat(em), Flat(fm), Flat(F[0]))) std::reverse(F.begin(), F.end());
        for (int p = 0; p < n; ++p) {
            w.firstEnds[p] = E[p + 1];
            w.secondEnds[p] = F[p + 1];
        }
    }

    // Step 2: crossings and cuts, on copies.
    Lists l{piece.m_SplineVarray, piece.m_LineArr};
    for (int p = from; p < to; ++p)
        if (!CrossAndCut(piece, l, w.firstEnds[p], w.secondEnds[p], work.x[p], work.y[p])) return false;

    // Step 3: the outline pieces between neighbouring fold lines stay with kind 3.
    if (kind == 3 && (!FindKeptPieces(l.spl, work.x, work.keptA) || !FindKeptPieces(l.spl, work.y, work.keptB)))
        return false;

    // Step 4: the parts. Only the outer outline may become pleat area; holes and inner lines stay.
    work.outer.resize(l.spl.size());
    for (unsigned i = 0; i < l.spl.size(); ++i) {
        work.outer[i] = l.spl[i].m_LoopId == 0;
        l.spl[i].m_LoopId = 0;
    }
    const int first = kind == 2 ? mid : 0, last = kind == 2 ? mid : n - 1;
    if (!MarkPart(l.spl, work.x[first], work.y[first], true, -2) ||
        !MarkPart(l.spl, work.x[last], work.y[last], false, -3)) {
        Tell(kBadFoldPosition);
        return false;
    }
    for (CSpline& s : l.spl)
        if (s.GetSplineGenerateMd() == kDartOutline && s.size() > 0)
            s.m_LoopId = IsPtOnLeft(Flat(work.x[last]), Flat(work.y[last]), Flat(s.p(0))) ? -2 : -3;

    std::swap(piece.m_SplineVarray, l.spl);
    std::swap(piece.m_LineArr.Write(), l.lines);
    old = std::move(l);
    swapped = true;
    pleat::Spread(piece, w, work, length, addNotches);
    return true;
}

}  // namespace

bool CToyMesh::CreatePtnWithWrinkleDz(CWrinkle& w, float length, bool addNotches) {
    if (!Describable(*this, w)) {
        Tell(kBadFoldLines);
        return false;
    }
    // Out of memory anywhere: the piece and the record as they were.
    struct Outputs {
        cvector<Pnt3> anchorsA, anchorsB, foldedA, foldedB;
        bool inserted = false;
    } saved;
    bool recordSaved = false;
    cvector<CNotch2D> notches;
    Lists kept;
    bool swapped = false;
    try {
        saved = Outputs{w.firstEnds, w.secondEnds, w.firstResults, w.secondResults, w.inserted};
        recordSaved = true;
        notches = m_Notch2D;
        return InsertPleat(*this, w, length, addNotches, kept, swapped);
    } catch (const std::bad_alloc&) {
        if (swapped) {
            m_SplineVarray = std::move(kept.spl);
            m_LineArr = std::move(kept.lines);
            m_Notch2D = std::move(notches);
        }
        if (recordSaved) {
            w.firstEnds = std::move(saved.anchorsA);
            w.secondEnds = std::move(saved.anchorsB);
            w.firstResults = std::move(saved.foldedA);
            w.secondResults = std::move(saved.foldedB);
            w.inserted = saved.inserted;
        }
        Tell(platform::TrNoop("内存不足！"));
        return false;
    }
}

}  // namespace qorb
