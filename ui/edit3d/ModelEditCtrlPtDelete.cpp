// Deleting the point under the cursor: a control point of a fit spline, or the joint of two plain
// lines, two fit splines or a line and a spline. A joint is deleted in two moves: the two pieces
// become one fit spline through it, then the point goes from that spline like any inner point.
// A spline left with two control points becomes a straight cut line.
#include <algorithm>
#include <unordered_set>

#include "core/geometry/Distance.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/edit3d/SeamSnapshot.h"

using qorb::C3DLine;
using qorb::C3DSpline;
using qorb::cvector;
using qorb::Pnt3;

namespace {

// The spline's first line in the network decides, and the spline's own flag counts only when that
// line cannot be found.
bool IsDartSpline(const qorb::CSeamLine& net, const C3DSpline& s) {
    const C3DLine* first = s.GetCLineSize() > 0 ? net.GetCLineById(s.GetCLineId(0)) : nullptr;
    return first ? first->type == C3DLine::kDart : s.IsDartSpl();
}

// A dart is not joined with an ordinary or a fit-spline line.
bool DartMix(int a, int b) {
    auto ordinary = [](int t) { return t == C3DLine::kCuttingLine || t == C3DLine::kFitSpline; };
    return (a == C3DLine::kDart && ordinary(b)) || (b == C3DLine::kDart && ordinary(a));
}

int FirstLineType(const qorb::CSeamLine& net, const C3DSpline& s) {
    const C3DLine* first = s.GetCLineSize() > 0 ? net.GetCLineById(s.GetCLineId(0)) : nullptr;
    // Without a line the answer is kFitSpline, which DartMix counts as ordinary.
    return first ? first->type : C3DLine::kFitSpline;
}

}  // namespace

// splines and splineKinds run in parallel, and the first kind of -1 ends the stretch handled here.
// Within it, a record of kind 5 becomes 4 if its spline is gone; otherwise the spline's present
// state is recorded. Without a -1 entry nothing is done.
void CModelEditEngine::SettleSplineRecords() {
    _CutlineSet& set = m_pDoc->State().m_Pending.cutlines;
    const qorb::ZModel& model = *m_pDoc->GetModel();
    unsigned marker = 0;
    while (marker < set.splineKinds.size() && set.splineKinds[marker] != -1) ++marker;
    if (marker == set.splineKinds.size()) return;
    for (unsigned k = 0; k < marker; ++k) {
        if (set.splineKinds[k] != 5) continue;
        // Splines are matched by id, because erasing one from the list shifts the indices of those
        // after it.
        const int id = set.splines[k].GetID();
        int at = -1;
        for (int s = 0; s < model.GetFitsplineVarraySize() && at < 0; ++s)
            if (model.GetOneFitSpline(s).GetID() == id) at = s;
        // A spline that is gone was removed by the edit.
        if (at < 0) set.splineKinds[k] = 4;
        else RecordSplineState(model.GetOneFitSpline(at), true);
    }
}

// Deletes a single point: the first in ids that is not an end of an open spline. The other splines
// named still have their state recorded and their lines added to lineIds, and lineIds keeps these
// entries even on failure.
bool CModelEditEngine::DeleteFitSplineCtrlPt(cvector<int> ids, cvector<int>& lineIds) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return false;
    qorb::CSeamLine& net = model->GetCutLine();
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    const CSeamSnapshot before(*m_pDoc);
    model->BackupCutlines();

    int spline = -1, j = -1;
    for (int id : ids) {
        int s = -1, c = -1;
        if (!GetSplineCtrlPtByPickId(id, s, c)) continue;
        const C3DSpline& S = model->GetOneFitSpline(s);
        RecordSplineState(S, false);
        for (int l : S.m_ClineIds) lineIds.push_back(l);
        // The ends of an open spline stay.
        if (!S.IsClosed() && (c == 0 || c == S.GetCtrlPtCount() - 1)) continue;
        if (spline < 0) {
            spline = s;
            j = c;
        }
    }
    if (spline < 0) {
        // The loop above has only recorded spline states, so the pending records alone are put
        // back.
        m_pDoc->State().m_Pending.cutlines = before.pending;
        return false;
    }
    const C3DSpline old = model->GetOneFitSpline(spline);
    const int n0 = old.GetCtrlPtCount();
    // The indexing below relies on one face per control point and one line per segment: with 5
    // points an open spline has 4 lines and a closed one 5.
    if (old.GetCtrlFaceCount() != n0 || int(old.m_ClineIds.size()) != (old.IsClosed() ? n0 : n0 - 1)) {
        before.Restore(*m_pDoc);
        return false;
    }
    const C3DLine* from = net.GetCLineById(old.m_ClineIds[unsigned(std::min(j, int(old.m_ClineIds.size()) - 1))]);
    const bool dart = from ? from->type == C3DLine::kDart : old.IsDartSpl();
    cvector<Pnt3> pts = old.GetCtrlPointArr();
    cvector<int> faces = old.m_CtrlFaces;
    pts.erase(pts.begin() + j);
    faces.erase(faces.begin() + j);
    // Three points whose first and last coincide would run out and back. Dropping the third turns
    // A, B, A into A, B, which the straight-line case then handles.
    if (pts.size() == 3 && (pts[0] - pts[2]).GetLength() < 1e-6) {
        pts.pop_back();
        faces.pop_back();
    }

    if (pts.size() == 2) {
        // Two points left: a straight cut line of the spline's kind in its place.
        const int F = mesh.GetFSize();
        if (faces[0] < 0 || faces[0] >= F || faces[1] < 0 || faces[1] >= F) {
            before.Restore(*m_pDoc);
            return false;
        }
        const Pnt3 normal = mesh.GetIntersectingPlaneNormal(pts[0], faces[0], pts[1], faces[1]);
        C3DLine line;
        if (!line.Create(&mesh, unsigned(faces[0]), pts[0], unsigned(faces[1]), pts[1], normal,
                         dart ? C3DLine::kDart : C3DLine::kCuttingLine, old.GetLayerIndex())) {
            before.Restore(*m_pDoc);
            return false;
        }
        // The old lines and the spline go before the pick and the duplicate check, so that the new
        // line is not compared with the curve it replaces. Each id is looked up afresh, since
        // taking a line out can move the indices of others.
        for (int id : old.m_ClineIds) {
            const int at = net.GetClineIdBySplId(id);
            if (at >= 0) TakeLineOut(unsigned(at));
        }
        model->Get3DSplineArray().erase(model->Get3DSplineArray().begin() + spline);
        int hit = -1;
        if (PickCLineForSnap(pts[0], pts[1], m_pickDist, old.GetLayerIndex(), hit) || net.SameLineExist(line, 0.001)) {
            before.Restore(*m_pDoc);
            return false;
        }
        line.id = net.GetNewId();
        net.ComputeInterPointsWith(line, &mesh, true);
        // The kind chooses the crossing test, and a hit brings back the spline together with its
        // lines, which are already out by now.
        if (dart ? net.IsInterCLineOrDartOrTuck(line) : net.IsInterDartorTuck(line)) {
            before.Restore(*m_pDoc);
            return false;
        }
        net.AddCLine(line);
        net.SetLinesChangedFlag();
        // Links are updated on the network's own line before it is copied into the pending
        // records, so that the copy carries them.
        C3DLine& added = net.GetCLine(net.GetCLineSize() - 1);
        UpdateCLineLinksAfterEdit(added);
        _CutlineSet& pending = m_pDoc->State().m_Pending.cutlines;
        pending.lines.push_back(added);
        pending.lineKinds.push_back(3);
        SettleSplineRecords();
        return true;
    }

    C3DSpline s = old;
    SetSplinePoints(s, pts, faces);
    const int n = s.GetCtrlPtCount();
    const int segs = s.IsClosed() ? n : n - 1;
    // The chain holds network indices, which rebuilding the spline's lines can make stale.
    m_selCLines.clear();
    // The two segments at the deleted point become one new segment; the others keep their paths.
    cvector<int> keep;
    // keep[i] is the old line id for new segment i, or -1 for a segment to be made. An open spline
    // with lines a, b, c, d and j = 2 gives a, -1, d, since b and c met at the deleted point.
    for (int i = 0; i < segs; ++i) {
        // Point 0 of a closed spline lies between its last line and its first, so the new segment
        // is the closing one: a, b, c, d, e give b, c, d, -1.
        if (s.IsClosed() && j == 0) keep.push_back(i < n - 1 ? old.m_ClineIds[unsigned(i + 1)] : -1);
        else keep.push_back(i < j - 1 ? old.m_ClineIds[unsigned(i)] : i >= j ? old.m_ClineIds[unsigned(i + 1)] : -1);
    }
    if (!RebuildSplineLines(spline, s, RegionAround(n, s.GetMode(), j - 2, j + 1), keep, dart)) {
        before.Restore(*m_pDoc);
        return false;
    }
    SettleSplineRecords();
    return true;
}

// A is walked towards the joint and B away from it, which gives one run of points for the new
// spline. Nothing changes before the snapshot, so the early returns need no restore.
bool CModelEditEngine::JoinFitSplinesAtEnds(int first, int second) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return false;
    const int count = model->GetFitsplineVarraySize();
    if (first < 0 || second < 0 || first >= count || second >= count || first == second) return false;
    qorb::CSeamLine& net = model->GetCutLine();
    // These are copies because both list entries are erased while their points and line ids are
    // still needed.
    const C3DSpline A = model->GetOneFitSpline(first), B = model->GetOneFitSpline(second);
    if (A.GetLayerIndex() != B.GetLayerIndex() || A.GetLayerIndex() == -1) return false;
    if (DartMix(FirstLineType(net, A), FirstLineType(net, B))) return false;
    const int na = A.GetCtrlPtCount(), nb = B.GetCtrlPtCount();
    if (na < 2 || nb < 2 || A.GetCtrlFaceCount() != na || B.GetCtrlFaceCount() != nb) return false;
    // The first pair of ends closer than 0.001 is kept, so splines that meet at both ends are
    // spliced at only one of them.
    int ea = -1, eb = -1;
    for (int a : {0, na - 1})
        for (int b : {0, nb - 1})
            if (ea < 0 && (A.GetCtrlPt(a) - B.GetCtrlPt(b)).GetLength() < 0.001) {
                ea = a;
                eb = b;
            }
    if (ea < 0) return false;
    cvector<Pnt3> pts;
    cvector<int> faces;
    auto put = [&](const C3DSpline& s, int k) {
        pts.push_back(s.GetCtrlPt(k));
        faces.push_back(s.GetCtrlFaceIdx(k));
    };
    // The joint is put once, by A, and B starts at the point after it. If p0, p1, p2 and q0, q1,
    // q2 meet at p0 and q0, the result is p2, p1, p0, q1, q2.
    if (ea == 0)
        for (int k = na - 1; k >= 0; --k) put(A, k);
    else
        for (int k = 0; k < na; ++k) put(A, k);
    if (eb == 0)
        for (int k = 1; k < nb; ++k) put(B, k);
    else
        for (int k = nb - 2; k >= 0; --k) put(B, k);
    const bool dart = IsDartSpline(net, A) || IsDartSpline(net, B);

    const CSeamSnapshot before(*m_pDoc);
    for (const C3DSpline* s : {&A, &B})
        for (int id : s->m_ClineIds) {
            const int at = net.GetClineIdBySplId(id);
            if (at >= 0) TakeLineOut(unsigned(at));
        }
    _CutlineSet& pending = m_pDoc->State().m_Pending.cutlines;
    cvector<C3DSpline>& list = model->Get3DSplineArray();
    for (const C3DSpline* s : {&A, &B}) {
        pending.splines.push_back(*s);
        pending.splineKinds.push_back(4);
    }
    // The higher index goes first: with 2 and 5, erasing 2 first would move the other spline to 4.
    list.erase(list.begin() + std::max(first, second));
    list.erase(list.begin() + std::min(first, second));
    if (!AddFitSpline(pts, faces, A.GetLayerIndex(), dart)) {
        before.Restore(*m_pDoc);
        return false;
    }
    RecordNewSplineLines(list.back());
    return true;
}

// Expects the spline's lines to be in the network already. Each gets its links updated before it
// is copied, and an id without a line is passed over.
void CModelEditEngine::RecordNewSplineLines(const C3DSpline& s) {
    qorb::CSeamLine& net = m_pDoc->GetModel()->GetCutLine();
    _CutlineSet& pending = m_pDoc->State().m_Pending.cutlines;
    for (int id : s.m_ClineIds) {
        C3DLine* line = net.GetCLineById(id);
        if (!line) continue;
        UpdateCLineLinksAfterEdit(*line);
        pending.lines.push_back(*line);
        pending.lineKinds.push_back(3);
    }
    pending.splines.push_back(s);
    pending.splineKinds.push_back(3);
}

// A spline of more than two points loses the joint here: the line normally runs on to the next
// control point and the rest is made anew. With a two-point spline, a three-point one through the
// joint is made and the joint stays. With check set, the joint must also lie at point.
bool CModelEditEngine::JoinCLineAndFitSpline(int line, int spline, bool check, const Pnt3& point) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return false;
    qorb::CSeamLine& net = model->GetCutLine();
    if (line < 0 || unsigned(line) >= net.GetCLineSize() || spline < 0 || spline >= model->GetFitsplineVarraySize())
        return false;
    const C3DLine L = net.GetCLine(unsigned(line));
    const C3DSpline S = model->GetOneFitSpline(spline);
    if (L.type != C3DLine::kCuttingLine && L.type != C3DLine::kDart && L.type != C3DLine::kFitSpline) return false;
    if (L.layer != S.GetLayerIndex() || L.layer == -1 || S.IsClosed()) return false;
    if (DartMix(L.type, FirstLineType(net, S))) return false;
    const int n = S.GetCtrlPtCount();
    if (n < 2 || S.GetCtrlFaceCount() != n) return false;
    int le = -1, se = -1;
    for (int e : {0, 1})
        for (int k : {0, n - 1})
            if (le < 0 && (L.cpt[e] - S.GetCtrlPt(k)).GetLength() < 0.001) {
                le = e;
                se = k;
            }
    if (le < 0 || (check && (L.cpt[le] - point).GetLength() >= 0.001)) return false;
    cvector<Pnt3> pts;
    cvector<int> faces;
    // The joint is left out of this list: with se = 0, points s0, s1, s2, s3 give s1, s2, s3, and
    // s1 is where the line will end.
    if (n > 2) {
        if (se == 0)
            for (int k = 1; k < n; ++k) {
                pts.push_back(S.GetCtrlPt(k));
                faces.push_back(S.GetCtrlFaceIdx(k));
            }
        else
            for (int k = n - 2; k >= 0; --k) {
                pts.push_back(S.GetCtrlPt(k));
                faces.push_back(S.GetCtrlFaceIdx(k));
            }
    } else {
        pts.push_back(L.cpt[1 - le]);
        faces.push_back(L.cf[1 - le]);
        pts.push_back(L.cpt[le]);
        faces.push_back(L.cf[le]);
        pts.push_back(S.GetCtrlPt(n - 1 - se));
        faces.push_back(S.GetCtrlFaceIdx(n - 1 - se));
    }
    const bool dart = L.type == C3DLine::kDart;
    const CSeamSnapshot before(*m_pDoc);
    // The exception is a three-point spline whose far end is also the line's far end. The line and
    // the remainder would then join the same two points, so the line is taken out and only the
    // remainder is made.
    if (n > 2 && !(pts.size() == 2 && (L.cpt[1 - le] - pts[1]).GetLength() < 1e-6)) {
        // The line runs on to the spline's next point, which becomes the spline's end.
        m_selCtrlPtIds.clear();
        m_selCtrlPtIds.push_back(line * 2 + le);
        cvector<int> moved;
        bool flag = false;
        if (!MoveCtrlPtsToTarget(pts[0], faces[0], cvector<int>(), moved, flag)) {
            before.Restore(*m_pDoc);
            return false;
        }
    } else {
        TakeLineOut(unsigned(line));
    }
    for (int id : S.m_ClineIds) {
        const int at = net.GetClineIdBySplId(id);
        if (at >= 0) TakeLineOut(unsigned(at));
    }
    _CutlineSet& pending = m_pDoc->State().m_Pending.cutlines;
    pending.splines.push_back(S);
    pending.splineKinds.push_back(4);
    cvector<C3DSpline>& list = model->Get3DSplineArray();
    for (unsigned k = 0; k < list.size(); ++k)
        if (list[k].GetID() == S.GetID()) {
            list.erase(list.begin() + k);
            break;
        }
    if (pts.size() == 2) {
        int hit = -1;
        const double size = m_pDoc->State().m_bLinePick ? m_pickDist / 2 : 5.0;
        // Lines from this index on are the ones the creation below adds, and the loop records
        // exactly those.
        const unsigned firstNew = net.GetCLineSize();
        int endFace = faces[1];
        Pnt3 end = pts[1];
        if (PickCLineForSnap(pts[0], pts[1], size, L.layer, hit) ||
            !CreateStraightCLine(faces[0], pts[0], endFace, end, end, L.type == C3DLine::kFitSpline ? 0 : L.type, L.layer,
                                 false, Pnt3())) {
            before.Restore(*m_pDoc);
            return false;
        }
        for (unsigned i = firstNew; i < net.GetCLineSize(); ++i) {
            C3DLine& made = net.GetCLine(i);
            UpdateCLineLinksAfterEdit(made);
            pending.lines.push_back(made);
            pending.lineKinds.push_back(3);
        }
        return true;
    }
    if (!AddFitSpline(pts, faces, L.layer, dart)) {
        before.Restore(*m_pDoc);
        return false;
    }
    RecordNewSplineLines(list.back());
    return true;
}

bool CModelEditEngine::JoinCLinesAtEnds(const cvector<int>& ids) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || ids.size() != 2 || ids[0] == ids[1] || ids[0] < 0 || ids[1] < 0) return false;
    qorb::CSeamLine& net = model->GetCutLine();
    const int a = ids[0] / 2, b = ids[1] / 2;
    if (a == b || unsigned(a) >= net.GetCLineSize() || unsigned(b) >= net.GetCLineSize()) return false;
    const C3DLine A = net.GetCLine(unsigned(a)), B = net.GetCLine(unsigned(b));
    if (A.type != B.type || A.layer != B.layer) return false;
    const int ea = ids[0] % 2, eb = ids[1] % 2;
    if (!Is2PtsVeryNear(A.cpt[ea], B.cpt[eb])) return false;
    const CSeamSnapshot before(*m_pDoc);
    // The higher index goes first, so that the lower one still names the right line.
    TakeLineOut(unsigned(std::max(a, b)));
    TakeLineOut(unsigned(std::min(a, b)));
    const Pnt3 p = A.cpt[1 - ea], q = B.cpt[1 - eb];
    const unsigned firstNew = net.GetCLineSize();
    bool exists = false;
    if (CreateCLineOnPlane(A.cf[1 - ea], p, B.cf[1 - eb], q, A.type, A.layer, exists, false, nullptr) &&
        net.GetCLineSize() > firstNew) {
        // A line that runs far round to join the two far ends is not what the user deleted a bend for.
        C3DLine& made = net.GetCLine(net.GetCLineSize() - 1);
        // With the far ends 10 apart a length of 25 is still accepted; a longer line falls through
        // to the restore below.
        if (made.GetLength() <= 2.5 * (q - p).GetLength()) {
            UpdateCLineLinksAfterEdit(made);
            _CutlineSet& pending = m_pDoc->State().m_Pending.cutlines;
            pending.lines.push_back(made);
            pending.lineKinds.push_back(3);
            return true;
        }
    } else if (exists) {
        return true;
    }
    before.Restore(*m_pDoc);
    return false;
}

// The mix of line ends and spline points in ids picks the branch. A failure in a later step also
// undoes the earlier ones, through the snapshot taken here.
bool CModelEditEngine::DeleteCtrlPt(CPoint point, cvector<int>& ids) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || ids.empty()) return false;
    qorb::CSeamLine& net = model->GetCutLine();
    const CSeamSnapshot before(*m_pDoc);
    model->BackupCutlines();
    // Read before anything changes, because a line with a higher id is later taken to be made by
    // this edit.
    const int lastId = net.GetMaxId();
    const int lines = int(net.GetCLineSize());
    cvector<int> P, L;
    // With 10 lines, ids 0 to 19 are line ends and those from 20 on are spline points.
    for (int id : ids) (id >= 2 * lines ? P : L).push_back(id);

    cvector<int> touched;
    bool failed = false;
    // The control points now at p, without line ends; false when there are none.
    auto pointsAt = [&](const Pnt3& p, cvector<int>& out) {
        cvector<int> picks;
        out.clear();
        PickCtrlPointAt3DPoint(p, picks, false);
        // The boundary between the two sorts of id moves with the line count, so it is worked out
        // again after a join.
        const int now = 2 * int(net.GetCLineSize());
        for (int id : picks)
            if (id >= now) out.push_back(id);
        return !out.empty();
    };
    bool repeat = true;
    if (L.size() == 1 && P.size() == 1) {
        int s = -1, c = -1;
        if (!GetSplineCtrlPtByPickId(P[0], s, c)) return false;
        const Pnt3 at = net.GetCLine(unsigned(L[0] / 2)).cpt[L[0] % 2];
        if (!JoinCLineAndFitSpline(L[0] / 2, s, true, at)) return false;
        cvector<int> left;
        // After a join with a two-point spline the joint is an inner point and goes here. With a
        // longer spline the join has already dropped it, so finding no point is not a failure.
        if (pointsAt(at, left)) failed = !DeleteFitSplineCtrlPt(left, touched);
    } else if (L.empty() && P.size() == 2) {
        int s1 = -1, c1 = -1, s2 = -1, c2 = -1;
        // Two points of one spline, or one that names nothing: nothing to delete there.
        if (!GetSplineCtrlPtByPickId(P[0], s1, c1) || !GetSplineCtrlPtByPickId(P[1], s2, c2) || s1 == s2) return false;
        if (model->GetOneFitSpline(s1).IsClosed() || model->GetOneFitSpline(s2).IsClosed()) return false;
        const Pnt3 at = model->GetOneFitSpline(s1).GetCtrlPt(c1);
        if (JoinFitSplinesAtEnds(s1, s2)) {
            RecordSplineState(model->Get3DSplineArray().back(), false);
            cvector<int> left;
            if (pointsAt(at, left)) failed = !DeleteFitSplineCtrlPt(left, touched);
        } else {
            // The splines did not join, for instance because one of the points is an inner one.
            // The first point is tried alone, and if it is the end of an open spline the edit
            // fails.
            cvector<int> first;
            first.push_back(P[0]);
            failed = !DeleteFitSplineCtrlPt(first, touched);
        }
    } else if (!L.empty() && !P.empty()) {
        return false;
    } else if (!L.empty()) {
        // The free end of a line, or three or more ends meeting, cannot go.
        for (int id : L) touched.push_back(net.GetCLine(unsigned(id / 2)).id);
        failed = !JoinCLinesAtEnds(L);
        repeat = false;
    } else {
        for (int id : P) {
            int s = -1, c = -1;
            if (P.size() > 1 && GetSplineCtrlPtByPickId(id, s, c) && model->GetOneFitSpline(s).IsClosed()) return false;
        }
        cvector<int> first;
        first.push_back(P[0]);
        failed = !DeleteFitSplineCtrlPt(first, touched);
    }
    // Every further spline with a point under the cursor loses it too.
    for (int round = 0; repeat && !failed && round < 64; ++round) {
        cvector<int> picks;
        // Each deletion can shift the ids, so the pick is repeated every round, and the limit of
        // 64 ends the loop whatever the pick returns. A point that cannot go, such as the end of
        // an open spline, fails the whole edit.
        PickSplineCtrlPoint(point.x, point.y, picks, false);
        const int now = 2 * int(net.GetCLineSize());
        int next = -1;
        for (int id : picks)
            if (id >= now) {
                next = id;
                break;
            }
        if (next < 0) break;
        cvector<int> one;
        one.push_back(next);
        failed = !DeleteFitSplineCtrlPt(one, touched);
    }
    SettleSplineRecords();
    if (failed) {
        before.Restore(*m_pDoc);
        return false;
    }
    // The lines made here must not cross where their kind forbids.
    std::unordered_set<int> present;
    // Intersection lists may still name lines that this edit removed, and such entries are dropped
    // before the crossing test.
    for (const C3DLine& l : net.clines) present.insert(l.id);
    for (C3DLine& l : net.clines) {
        if (l.id <= lastId) continue;
        cvector<int> keptIds, keptFaces;
        cvector<Pnt3> keptPts;
        for (unsigned k = 0; k < l.interClineIds.size(); ++k) {
            if (!present.count(l.interClineIds[k])) continue;
            keptIds.push_back(l.interClineIds[k]);
            // Points and faces belong to the crossing line at the same position, and either list
            // may be shorter than the ids.
            if (k < l.interp.size()) keptPts.push_back(l.interp[k]);
            if (k < l.interpInFIds.size()) keptFaces.push_back(l.interpInFIds[k]);
        }
        l.interClineIds = keptIds;
        l.interp = keptPts;
        l.interpInFIds = keptFaces;
        if (l.type == C3DLine::kDart ? net.IsInterCLineOrDartOrTuck(l) : net.IsInterDartorTuck(l)) {
            before.Restore(*m_pDoc);
            return false;
        }
    }
    // Notches are removed only once the last check has passed, by line id, since indices may have
    // changed.
    for (int id : touched) RemoveNotchesOnCLine(id);
    return true;
}
