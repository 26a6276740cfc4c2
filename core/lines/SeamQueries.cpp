// Read-only questions the line tools ask the network: which line a piece inside one face meets first,
// whether a start point lies on a line, which line or line end lies near a picked point, where a point
// at a fraction of a line lies, where a dart starting at other darts begins, and whether a line crosses
// a dart or a tuck where it must not.
#include <algorithm>

#include "core/geometry/Distance.h"
#include "core/geometry/Intersect.h"
#include "core/geometry/PointIn.h"
#include "core/geometry/Polyline.h"
#include "core/lines/CSeamLine.h"
#include "core/lines/SeamCrossingRules.h"
#include "core/mesh/ZBaseMesh.h"

namespace qorb {

using namespace seamcross;

namespace {

// The three lists describe the same crossings entry by entry, so the shortest one bounds the count
// and an index below it is valid in each of them.
unsigned Crossings(const C3DLine& l) {
    return std::min({l.interp.size(), l.interClineIds.size(), l.interpInFIds.size()});
}

// A null mesh or a face out of range gives a default-built Pnt3 instead of a normal.
// ComputeInterPoints and FilterFirstFace therefore carry a separate faceOk flag next to the
// result.
Pnt3 NormalOf(const ZBaseMesh* mesh, int face) {
    return mesh && face >= 0 && face < mesh->GetFSize() ? mesh->GetF(face).Normal() : Pnt3();
}

}  // namespace

// Tries each recorded piece against a-b through Candidate and keeps the hit nearest to a. The
// outputs point and id change only when there is a hit; without one they keep what the caller put
// in.
bool CSeamLine::ComputeInterPoints(const ZBaseMesh* mesh, const Pnt3& a, const Pnt3& b, const _InterInfo& record,
                                   Pnt3& point, int& id) const {
    const bool faceOk = mesh && record.faceId >= 0 && record.faceId < mesh->GetFSize();
    const Pnt3 n = NormalOf(mesh, record.faceId);
    const unsigned count = std::min({record.clineIdxs.size(), record.segStarts.size(), record.segEnds.size()});
    bool found = false;
    double best = 0;
    for (unsigned k = 0; k < count; ++k) {
        const int idx = record.clineIdxs[k];
        // The record holds positions in clines, not ids, so a position beyond the list is skipped.
        if (idx < 0 || unsigned(idx) >= clines.size()) continue;
        Pnt3 J;
        if (!Candidate(a, b, record.segStarts[k], record.segEnds[k], n, faceOk, false, J)) continue;
        const double d = (J - a).GetLength();
        if (!found || d <= best) {  // equally near: the later one
            found = true;
            best = d;
            point = J;
            id = clines[idx].id;
        }
    }
    // A hit on a line whose id is negative returns false, although point and id have been written
    // by then.
    return found && id >= 0;
}

// Same as ComputeFirstFace with no line left out; the empty list is turned into a null pointer
// there.
bool CSeamLine::CalGeneralFaceInfo(const ZBaseMesh* mesh, int face, const Pnt3& a, const Pnt3& b, int layer,
                                   Pnt3& point, int& id) const {
    cvector<int> none;
    return ComputeFirstFace(mesh, face, a, b, none, layer, point, id);
}

// Collects the pieces of lines lying in the face, less the excluded ones, and lets
// ComputeInterPoints choose among them. A false result can still leave point and id changed,
// because the last two tests come after the choice.
bool CSeamLine::ComputeFirstFace(const ZBaseMesh* mesh, int face, const Pnt3& a, const Pnt3& b,
                                 const cvector<int>& excluded, int layer, Pnt3& point, int& id) const {
    if (!mesh) return false;
    _InterInfo record;
    record.faceId = face;
    CollectFace(mesh, face, layer, excluded.empty() ? nullptr : &excluded, record);
    if (record.clineIdxs.empty() || !ComputeInterPoints(mesh, a, b, record, point, id)) return false;
    const C3DLine* crossed = GetCLineById(id);
    if (!crossed) return false;
    // A boundary line counts only when the face itself is a boundary face; a line of another type
    // counts in either case.
    return crossed->type != C3DLine::kBoundary || mesh->GetF(face).IsBoundary();
}

// Works in two passes over the pieces in the face. The first finds the lines that a-b meets at p
// and takes the id of the one whose meeting point is nearest to p. The second adds the lines that
// the stretch a-p touches. The list touched receives positions in clines, while id is a line id,
// and entries already in touched stay.
bool CSeamLine::FilterFirstFace(const ZBaseMesh* mesh, int face, const Pnt3& p, const Pnt3& a, const Pnt3& b,
                                int layer, int& id, cvector<int>& touched) const {
    if (!mesh) return false;
    _InterInfo record;
    record.faceId = face;
    CollectFace(mesh, face, layer, nullptr, record);
    const Pnt3 n = NormalOf(mesh, face);
    const bool faceOk = face >= 0 && face < mesh->GetFSize();
    const unsigned count = record.clineIdxs.size();
    bool found = false;
    double best = 0;
    int bestId = -1;
    auto candidate = [&](const Pnt3& x, int i) {
        const double d = (x - p).GetLength();
        if (!found || d <= best) {
            found = true;
            best = d;
            bestId = clines[i].id;
        }
        touched.push_back(i);
    };
    for (unsigned k = 0; k < count; ++k) {
        const int i = record.clineIdxs[k];
        const Pnt3 &s = record.segStarts[k], &e = record.segEnds[k];
        Pnt3 J;
        // An end of a-b lying on an end of the piece is taken as the meeting point itself, without
        // calling FaceCross. The branches exclude each other: once a lies on a piece end, the
        // piece counts only if p is at a, and no inner crossing is looked for.
        if (Is2PtsVeryNear(a, s) || Is2PtsVeryNear(a, e)) {
            if (Is2PtsVeryNear(p, a)) candidate(a, i);
        } else if (Is2PtsVeryNear(b, s) || Is2PtsVeryNear(b, e)) {
            if (Is2PtsVeryNear(p, b)) candidate(b, i);
        } else if (faceOk && FaceCross(a, b, s, e, n, false, J) && Is2PtsVeryNear(p, J)) {
            candidate(J, i);
        }
    }
    // Up to here neither id nor touched has been changed when no line meets a-b at p.
    if (!found) return false;
    id = bestId;
    if (id < 0) return false;
    for (unsigned k = 0; k < count; ++k) {
        const int i = record.clineIdxs[k];
        const Pnt3 &s = record.segStarts[k], &e = record.segEnds[k];
        Pnt3 J;
        // The test runs to p and not to b, so a line crossed only beyond p is not added.
        const bool touches = Is2PtsVeryNear(a, s) || Is2PtsVeryNear(a, e) || Is2PtsVeryNear(p, s) ||
                             Is2PtsVeryNear(p, e) || (faceOk && FaceCross(a, p, s, e, n, false, J));
        if (touches && !IsContainedInVarray(i, touched)) touched.push_back(i);
    }
    return true;
}

// Returns the position in clines of the line nearest to p, or -1. The limit best starts at tol and
// shrinks with each hit: with tol 0.5, a line at 0.3 followed by one at 0.2 gives the second, and
// an equally near later line does not replace the first.
int CSeamLine::IsInOneCline(const Pnt3& p, double tol) const {
    double best = tol;
    int result = -1;
    for (unsigned i = 0; i < clines.size(); ++i) {
        const C3DLine& l = clines[i];
        auto piece = [&](const Pnt3& s, const Pnt3& e) {
            const double d = ComputeDistFromPt2Line(p, s, e);
            if (d >= best) return;
            // The foot of p has to fall between the ends of the piece, otherwise a point past its
            // end would match through the piece's extension.
            if (!InVertBetween2Verts(GetMappedPtOnLine(p, s, e), s, e)) return;
            best = d;
            result = int(i);
        };
        const unsigned n = l.ipts.size();
        // Without inner points the line is one straight piece; with n of them it has n + 1 pieces,
        // and the two outer ones reach to the control points.
        if (n == 0) {
            piece(l.cpt[0], l.cpt[1]);
            continue;
        }
        piece(l.cpt[0], l.ipts[0]);
        for (unsigned k = 0; k + 1 < n; ++k) piece(l.ipts[k], l.ipts[k + 1]);
        piece(l.ipts[n - 1], l.cpt[1]);
    }
    return best < tol ? result : -1;
}

// Takes the first line end closer than tol in list order, which need not be the nearest. The
// pointer leads to a copy in a member buffer, so the next successful call of this overload
// overwrites the value.
const Pnt3* CSeamLine::IsInOneCtrlPt(const Pnt3& p, double tol) const {
    for (unsigned i = 0; i < clines.size(); ++i)
        for (int e = 0; e < 2; ++e)
            if ((p - clines[i].cpt[e]).GetLength() < tol) {
                m_ctrlPtBuffer[0] = clines[i].cpt[e];
                return &m_ctrlPtBuffer[0];
            }
    return nullptr;
}

// The excluded list holds positions in clines, not ids. This overload has its own buffer slot, so
// its result does not overwrite the one from the overload without exclusions.
const Pnt3* CSeamLine::IsInOneCtrlPt(const Pnt3& p, double tol, const cvector<int>& excluded) const {
    for (unsigned i = 0; i < clines.size(); ++i) {
        if (IsContainedInVarray(int(i), excluded)) continue;
        for (int e = 0; e < 2; ++e)
            if ((p - clines[i].cpt[e]).GetLength() < tol) {
                m_ctrlPtBuffer[1] = clines[i].cpt[e];
                return &m_ctrlPtBuffer[1];
            }
    }
    return nullptr;
}

// Adds up piece lengths from the start until they pass ratio times the line length, then measures
// inside that piece. With inner points, a target that is not below the summed length gives false
// and leaves the outputs alone.
bool CSeamLine::GetInfByLenRatio(const ZBaseMesh* mesh, int id, double ratio, Pnt3& point, int& face) const {
    const C3DLine* l = GetCLineById(id);
    if (!l || !mesh) return false;
    const double target = ratio * l->GetLength();
    const int n = int(l->ipts.size());
    if (n == 0) {
        point = l->cpt[0] + (l->cpt[1] - l->cpt[0]).Normalize() * target;
        face = l->cf[0];
        return true;
    }
    double acc = (l->cpt[0] - l->ipts[0]).GetLength();
    if (acc > target) {
        point = l->cpt[0] + (l->ipts[0] - l->cpt[0]).Normalize() * target;
        face = l->cf[0];
        return true;
    }
    for (int k = 0; k + 1 < n; ++k) {
        acc += (l->ipts[k] - l->ipts[k + 1]).GetLength();
        if (target < acc) {
            // Measures back from the far end of the piece. With pieces of 4, 6 and 5 and a target
            // of 7, acc is 10 here, so the point lies 3 before ipts[1].
            point = l->ipts[k + 1] + (l->ipts[k] - l->ipts[k + 1]).Normalize() * (acc - target);
            // An inner piece lies in the face shared by the two edges it runs between. With too
            // few edges the face is -1, yet the point is valid and the result is true.
            face = k + 1 < int(l->edges.size()) ? SharedFace(*mesh, l->edges[k], l->edges[k + 1]) : -1;
            return true;
        }
    }
    acc += (l->ipts[n - 1] - l->cpt[1]).GetLength();
    if (target < acc) {
        point = l->cpt[1] + (l->ipts[n - 1] - l->cpt[1]).Normalize() * (acc - target);
        face = l->cf[1];
        return true;
    }
    return false;
}

// Looks for lines that begin or end at the start of line i and, for one not on the other side from
// the point side, moves the start 0.1 towards that line's next point. The first match in list
// order wins, and the line type is not tested.
Pnt3 CSeamLine::GetMultiDartsStPt(const ZBaseMesh* mesh, int i, const Pnt3& side) const {
    if (i < 0 || unsigned(i) >= clines.size()) return Pnt3();
    const C3DLine& L = clines[i];
    const Pnt3 nF = NormalOf(mesh, L.cf[0]);
    for (const C3DLine& c : clines) {
        if (Is2PtsVeryNear(c.cpt[0], L.cpt[0])) {
            const Pnt3 q = c.ipts.empty() ? c.cpt[1] : c.ipts[0];
            const Pnt3 t = L.ipts.empty() ? L.cpt[1] : L.ipts[0];
            if (!Is2PtsAtLineDifferentSideOnFace(side, q, L.cpt[0], t, nF))
                return L.cpt[0] + (q - L.cpt[0]).Normalize() * 0.1;
        }
        if (Is2PtsVeryNear(c.cpt[1], L.cpt[0])) {
            const Pnt3 q = c.ipts.empty() ? c.cpt[0] : c.ipts.back();
            const Pnt3 t = L.ipts.empty() ? L.cpt[0] : L.ipts.back();
            if (!Is2PtsAtLineDifferentSideOnFace(side, q, L.cpt[0], t, nF))
                return L.cpt[0] + (q - L.cpt[0]).Normalize() * 0.1;
        }
    }
    // No line at the start point qualified, so the start stays where it is.
    return L.cpt[0];
}

// Reads only the crossings already stored in the line, so ComputeInterPointsWith has to run before
// this for a new line. Meeting a dart or tuck at one of its ends is allowed.
bool CSeamLine::IsInterDartorTuck(const C3DLine& line) const {
    for (unsigned j = 0; j < Crossings(line); ++j) {
        const C3DLine* c = GetCLineById(line.interClineIds[j]);
        if (!c || (c->type != C3DLine::kDart && c->type != C3DLine::kTuck)) continue;
        const Pnt3& x = line.interp[j];
        if (!Is2PtsVeryNear(x, c->cpt[0]) && !Is2PtsVeryNear(x, c->cpt[1])) return true;
    }
    return false;
}

// Applies to darts only. Two or more crossings always count as a conflict; a single one is judged
// by the type of the other line and by where the two meet.
bool CSeamLine::IsInterCLineOrDartOrTuck(const C3DLine& line) const {
    if (line.type != C3DLine::kDart) return false;
    const unsigned m = Crossings(line);
    if (m >= 2) return true;
    if (m == 0) return false;
    const C3DLine* C = GetCLineById(line.interClineIds[0]);
    if (!C) return false;  // a crossing with a line the network no longer has counts for nothing
    const Pnt3& x = line.interp[0];
    if (C->type == C3DLine::kTuck) return true;
    if (C->type == C3DLine::kDart) return !(Is2PtsVeryNear(x, C->cpt[0]) || Is2PtsVeryNear(line.cpt[0], C->cpt[1]));
    // With a line that is neither dart nor tuck, the dart has to touch it with exactly one end.
    // Near neither end means it cuts through, and near both means the dart has hardly any length.
    const bool near0 = Is2PtsVeryNear(line.cpt[0], x), near1 = Is2PtsVeryNear(line.cpt[1], x);
    return near0 == near1;
}

// Unlike the two checks above, a crossing counts here wherever it lies, also at a line's end.
bool CSeamLine::IsTuckInterOtherLines(const C3DLine& line) const {
    return line.type == C3DLine::kTuck && Crossings(line) > 0;
}

}  // namespace qorb
