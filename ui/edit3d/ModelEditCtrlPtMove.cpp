// Moving selected line ends and fit-spline control points to a target on the model: a moved line end
// re-makes its line from the fixed end on the plane through both; a moved control point re-samples
// the spline's lines near it. Dragging the end of an open spline onto its other end closes it.
#include <algorithm>
#include <map>

#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/edit3d/SeamSnapshot.h"
#include "ui/view3d/ModelView.h"

using qorb::C3DLine;
using qorb::C3DSpline;
using qorb::cvector;
using qorb::Pnt3;

bool CModelEditEngine::MoveCtrlPt(CPoint point, bool useGiven, const Pnt3& given, int givenFace, cvector<int>& lineIds,
                                  bool& flag) {
    flag = false;
    lineIds.clear();
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView || m_selCtrlPtIds.empty()) return false;
    Pnt3 target = given;
    int face = givenFace;
    if (!useGiven) {
        face = PickModelFace(point, true, 0.001);
        if (face >= 0) {
            GetPickedPointOnFace(target, point.x, point.y, face);
            if (!model->Get3DMesh().GetF(face).GetVisible()) return false;
        } else {
            if (!BeginViewScene()) return false;
            target = m_pView->GetGL().Conv2Dto3D(point.x, point.y, Pnt3(0, 0, 0));
            EndViewScene();
        }
    }
    m_patchMesh.clear();
    const qorb::CSeamLine& net = model->GetCutLine();
    const int lines = int(net.GetCLineSize());
    cvector<int> ends, splinePts;
    for (int id : m_selCtrlPtIds) {
        if (id < 0) continue;
        if (id >= 2 * lines) {
            splinePts.push_back(id);
            continue;
        }
        const C3DLine& l = net.GetCLine(unsigned(id / 2));
        if (l.type == C3DLine::kCentral) continue;
        if (l.layer == -1 && m_pDoc->GetCurLayerId() != -1) continue;
        ends.push_back(id);
    }
    m_selCtrlPtIds = ends;
    for (int id : ends) lineIds.push_back(net.GetCLine(unsigned(id / 2)).id);
    cvector<int> work;
    const bool moved = MoveCtrlPtsToTarget(target, face, splinePts, work, flag);
    for (int id : work) lineIds.push_back(id);
    return moved;
}

bool CModelEditEngine::MoveCtrlPtsToTarget(const Pnt3& target, int face, cvector<int> splineIds, cvector<int>& lineIds,
                                           bool& flag) {
    flag = false;
    lineIds.clear();
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return false;
    qorb::CSeamLine& net = model->GetCutLine();
    const CSeamSnapshot before(*m_pDoc);
    model->BackupCutlines();
    const qorb::CSeamLine network = net;
    RemoveType2LineEnds();
    if (m_selCtrlPtIds.empty() && splineIds.empty()) return false;

    // Line ends, highest line first, each line once: out of the network with a copy kept.
    cvector<int> ends = m_selCtrlPtIds;
    std::sort(ends.begin(), ends.end(), [](int a, int b) { return a > b; });
    struct Moved {
        C3DLine line;
        int end;
    };
    cvector<Moved> moved;
    for (int id : ends) {
        const int i = id / 2;
        if (id < 0 || unsigned(i) >= net.GetCLineSize()) continue;
        bool again = false;
        for (const Moved& m : moved) again = again || m.line.id == network.GetCLine(unsigned(i)).id;
        if (again) continue;
        moved.push_back({net.GetCLine(unsigned(i)), id % 2});
        lineIds.push_back(moved.back().line.id);
        TakeLineOut(unsigned(i));
    }

    if (!splineIds.empty() && !MoveFitSplineCtrlPts(target, face, splineIds, network, flag)) {
        before.Restore(*m_pDoc);
        return false;
    }
    for (int id : splineIds) {
        int s = -1, c = -1;
        GetFitSplineCtrlPtByLineCount(id, s, c, network);
        if (s >= 0 && s < model->GetFitsplineVarraySize())
            for (int l : model->GetOneFitSpline(s).m_ClineIds) lineIds.push_back(l);
    }

    // The moved lines again, from the last copy to the first, each from its fixed end to the target.
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    _CutlineSet& pending = m_pDoc->State().m_Pending.cutlines;
    for (unsigned k = moved.size(); k-- > 0;) {
        const C3DLine& old = moved[k].line;
        const int fixedEnd = 1 - moved[k].end;
        const Pnt3& fixed = old.cpt[fixedEnd];
        const int fixedFace = old.cf[fixedEnd];
        // The line keeps its direction: the moved end stays the end it was.
        const bool fromFixed = fixedEnd == 0;
        const int newId = net.GetMaxId() + 1;
        bool made = false;
        if (face >= 0 && mesh.Check2PtsOnSameMesh(fixedFace, fixed, face, target)) {
            const unsigned count = net.GetCLineSize();
            bool exists = false;
            made = fromFixed ? CreateCLineOnPlane(fixedFace, fixed, face, target, old.type, old.layer, exists, false,
                                                  nullptr)
                             : CreateCLineOnPlane(face, target, fixedFace, fixed, old.type, old.layer, exists, false,
                                                  nullptr);
            made = made && net.GetCLineSize() > count;
            if (made) net.MakeLineLinks(true, true);
            const C3DLine* line = made ? net.GetCLineById(newId) : nullptr;
            made = line && !PickSplineLineForSnap(*line);
        } else {
            // Off the model or on another part: along the section towards the target, as far as the
            // surface the user sees goes. The line stays on its layer.
            int endFace = -1;
            cvector<Pnt3> path;
            cvector<int> pathFaces;
            made = CreateCLineAlongSection(fixedFace, fixed, target, endFace, path, pathFaces, old.type, !fromFixed,
                                           old.layer);
            if (made) net.MakeLineLinks(true, true);
        }
        C3DLine* line = made ? net.GetCLineById(newId) : nullptr;
        if (!line) {
            before.Restore(*m_pDoc);
            return false;
        }
        line->symLine = old.symLine;
        UpdateCLineLinksAfterEdit(*line);
        pending.lines.push_back(*line);
        pending.lineKinds.push_back(3);
        lineIds.push_back(line->id);
    }
    SettleSplineRecords();
    net.SetLinesChangedFlag();
    return true;
}

bool CModelEditEngine::MoveFitSplineCtrlPts(const Pnt3& target, int face, const cvector<int>& splineIds,
                                            const qorb::CSeamLine& network, bool& flag) {
    flag = false;
    m_singleCtrlPtMove = splineIds.size() == 1;
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView) return false;
    const cvector<C3DSpline> splines = model->Get3DSplineArray();
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    std::map<int, cvector<int>> bySpline;
    for (int id : splineIds) {
        int s = -1, c = -1;
        GetFitSplineCtrlPtByLineCount(id, s, c, network);
        if (s < 0 || c < 0) continue;
        const C3DSpline& S = model->GetOneFitSpline(s);
        if (S.GetCLineSize() == 0 || !network.GetCLineById(S.GetCLineId(0))) continue;
        cvector<int>& list = bySpline[s];
        if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
    }
    const int under = network.IsInOneCline(target, m_pView->GetViewSize() / 400);
    auto fail = [&] {
        model->Get3DSplineArray() = splines;
        return false;
    };
    for (auto& [s, pts] : bySpline) {
        // A copy: a curve made on the way grows the spline list.
        const C3DSpline S = model->GetOneFitSpline(s);
        const int n = S.GetCtrlPtCount();
        if (n < 2) return fail();
        const C3DLine& first = *network.GetCLineById(S.GetCLineId(0));
        const bool dart = first.type == C3DLine::kDart;
        // On a line of its own spline the target must be on one of the two lines at the point; an
        // end dragged onto the other end (it closes the spline) lies on the far line's end.
        const bool closing = !S.IsClosed() && pts.size() == 1 && (pts[0] == 0 || pts[0] == n - 1) &&
                             (target - S.GetCtrlPt(pts[0] == 0 ? n - 1 : 0)).GetLength() < 1e-4;
        if (under >= 0 && !closing) {
            const int seg = S.GetClineIdBySplId(network.GetCLine(unsigned(under)).id);
            if (seg >= 0)
                for (int j : pts) {
                    const int before = S.IsClosed() ? (j + n - 1) % n : j - 1;
                    if (seg != j && seg != before) return fail();
                }
        }
        bool split = false;
        for (int j : pts) {
            const bool end = !S.IsClosed() && (j == 0 || j == n - 1);
            if (face < 0) {
                // Off the model only an end can move: onto where the surface runs out towards the target.
                if (!end) return fail();
                const int nb = j == 0 ? 1 : n - 2;
                int outFace = -1;
                Pnt3 out;
                if (!TraceLineAcrossMesh(S.GetCtrlFaceIdx(nb), S.GetCtrlPt(nb), target, outFace, out)) return fail();
                cvector<int> one;
                one.push_back(j);
                if (!MoveCtrlPtInFitSpline(s, one, outFace, out, dart)) return fail();
                continue;
            }
            if (!end) continue;
            const int nb = j == 0 ? 1 : n - 2;
            const Pnt3 near = S.GetCtrlPt(nb);
            const int nearFace = S.GetCtrlFaceIdx(nb);
            if (mesh.Check2PtsOnSameMesh(nearFace, near, face, target)) continue;
            // An end dragged onto another part: the curve stops where its own part runs out towards
            // the target, and a two-point curve on the other part runs from the target to where that
            // part runs out towards the curve.
            if (pts.size() != 1) return fail();
            int exitFace = -1, entryFace = -1;
            Pnt3 exitPt, entryPt;
            if (!TraceLineAcrossMesh(face, target, near, entryFace, entryPt) ||
                !TraceLineAcrossMesh(nearFace, near, target, exitFace, exitPt))
                return fail();
            if (!MoveCtrlPtInFitSpline(s, pts, exitFace, exitPt, dart)) return fail();
            cvector<Pnt3> two;
            cvector<int> twoFaces;
            two.push_back(target);
            two.push_back(entryPt);
            twoFaces.push_back(face);
            twoFaces.push_back(entryFace);
            const int count = model->GetFitsplineVarraySize();
            if (!AddFitSpline(two, twoFaces, first.layer, dart) || model->GetFitsplineVarraySize() != count + 1)
                return fail();
            RecordNewSplineLines(model->GetOneFitSpline(count));
            split = true;
        }
        if (face >= 0 && !split && !MoveCtrlPtInFitSpline(s, pts, face, target, dart)) return fail();
    }
    return true;
}

bool CModelEditEngine::MoveCtrlPtInFitSpline(int spline, const cvector<int>& ctrlPts, int face, const Pnt3& target,
                                             bool dart) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || spline < 0 || spline >= model->GetFitsplineVarraySize() || ctrlPts.empty()) return false;
    const C3DSpline old = model->GetOneFitSpline(spline);
    const int n0 = old.GetCtrlPtCount();
    if (n0 < 2 || old.GetCtrlFaceCount() != n0 || int(old.m_ClineIds.size()) != (old.IsClosed() ? n0 : n0 - 1))
        return false;
    for (int j : ctrlPts)
        if (j < 0 || j >= n0) return false;
    model->BackupCutlines();
    cvector<Pnt3> pts = old.GetCtrlPointArr();
    cvector<int> faces = old.m_CtrlFaces;
    for (int j : ctrlPts) {
        pts[unsigned(j)] = target;
        faces[unsigned(j)] = face;
    }
    if (n0 <= 3)
        for (int a = 0; a < n0; ++a)
            for (int b = a + 1; b < n0; ++b)
                if (faces[unsigned(a)] == faces[unsigned(b)] && (pts[unsigned(a)] - pts[unsigned(b)]).GetLength() < 1e-4)
                    return false;
    C3DSpline s = old;
    int j = ctrlPts[0];
    if (!old.IsClosed() && ctrlPts.size() == 1 && (pts[0] - pts[unsigned(n0 - 1)]).GetLength() < 1e-4) {
        // An end dragged onto the other end closes the spline; a dart stays open.
        if (dart) return false;
        if (j == 0) {
            pts[0] = pts[unsigned(n0 - 1)];
            faces[0] = faces[unsigned(n0 - 1)];
        }
        pts.pop_back();
        faces.pop_back();
        s.ChangeMode(4);
        j = 0;
    }
    SetSplinePoints(s, pts, faces);
    const int n = s.GetCtrlPtCount();
    const int segs = s.IsClosed() ? n : n - 1;
    m_selCLines.clear();
    // Segments keep their index; those near the moved point are sampled afresh (all of them when
    // several points move).
    cvector<int> keep;
    for (int i = 0; i < segs; ++i) keep.push_back(i < int(old.m_ClineIds.size()) ? old.m_ClineIds[unsigned(i)] : -1);
    const SplineRegion region = ctrlPts.size() == 1 ? RegionAround(n, s.GetMode(), j - 2, j + 2)
                                                    : RegionAround(n, s.GetMode(), 0, s.IsClosed() ? n : n - 1);
    RecordSplineState(old, false);
    if (!RebuildSplineLines(spline, s, region, keep, dart)) return false;
    const C3DSpline& now = model->GetOneFitSpline(spline);
    if (now.CheckSelfIntersectionAndIntersectWithDartWhenModify(model->GetCutLine(), model->Get3DMesh())) return false;
    RecordSplineState(now, true);
    return true;
}
