// Inserting a point into a cut line where the user clicked: a plain line splits in two there, a line
// of a fit spline gets a new control point between the two it joins, and the spline's lines near the
// new point are sampled afresh.
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"

using qorb::C3DLine;
using qorb::C3DSpline;
using qorb::cvector;
using qorb::Pnt3;

bool CModelEditEngine::InsertCtrlPoint(CPoint point, int line) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || line < 0 || unsigned(line) >= model->GetCutLine().GetCLineSize()) return false;
    const C3DLine L = model->GetCutLine().GetCLine(unsigned(line));
    // A click on an end of the line is no place for a new point.
    Pnt3 end;
    int endFace = -1;
    if (PickCLineEnd(point, L, end, endFace)) return false;
    Pnt3 at;
    int face = -1, kind = -1;
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    if (!SnapToCLineOrVertex(mesh, point.x, point.y, L, m_pickDist / 4, at, face, kind)) return false;
    if ((kind != 0 && kind != 1) || face < 0 || face >= mesh.GetFSize()) return false;
    for (int s = 0; s < model->GetFitsplineVarraySize(); ++s)
        if (model->GetOneFitSpline(s).IsClineInSplArray(L.id)) return InsertCtrlPtInFitSpline(at, face, s, L.id);
    return InsertPointInCLine(at, face, line);
}

bool CModelEditEngine::InsertPointInCLine(const Pnt3& point, int face, int line) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || line < 0) return false;
    qorb::CSeamLine& net = model->GetCutLine();
    if (unsigned(line) >= net.GetCLineSize()) return false;
    const C3DLine L = net.GetCLine(unsigned(line));
    if (L.type != C3DLine::kCuttingLine && L.type != C3DLine::kDart) return false;
    C3DLine a, b;
    if (!net.BreakOneClineIntoTwo(L, point, face, a, b)) return false;
    // The split line is recorded as removed, so that undo gives it back and not only takes the halves.
    TakeLineOut(unsigned(line));
    if (L.symLine) a.symLine = b.symLine = true;
    net.AddCLine(a);
    net.AddCLine(b);
    _CutlineSet& pending = m_pDoc->State().m_Pending.cutlines;
    for (unsigned k = net.GetCLineSize() - 2; k < net.GetCLineSize(); ++k) {
        C3DLine& half = net.GetCLine(k);
        UpdateCLineLinksAfterEdit(half);
        pending.lines.push_back(half);
        pending.lineKinds.push_back(3);
    }
    net.SetLinesChangedFlag();
    return true;
}

bool CModelEditEngine::InsertCtrlPtInFitSpline(const Pnt3& point, int face, int spline, int lineId) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || spline < 0 || spline >= model->GetFitsplineVarraySize()) return false;
    qorb::CSeamLine& net = model->GetCutLine();
    model->BackupCutlines();
    const qorb::CSeamLine before = net;
    const cvector<C3DSpline> splines = model->Get3DSplineArray();
    const unsigned notchFrom = m_pDoc->State().m_Pending.notchPieces.size();
    const C3DSpline old = model->GetOneFitSpline(spline);

    const int k = old.GetClineIdBySplId(lineId);
    const int n0 = old.GetCtrlPtCount();
    const int segs = old.IsClosed() ? n0 : n0 - 1;
    if (k < 0 || k >= segs || int(old.m_ClineIds.size()) != segs || old.GetCtrlFaceCount() != n0) return false;
    const C3DLine* clicked = net.GetCLineById(lineId);
    const bool dart = clicked && clicked->type == C3DLine::kDart;

    // The new point goes between points k and k + 1 (after the last one on a closed spline's closing
    // line).
    cvector<Pnt3> pts;
    cvector<int> faces;
    for (int i = 0; i <= k; ++i) {
        pts.push_back(old.GetCtrlPt(i));
        faces.push_back(old.GetCtrlFaceIdx(i));
    }
    pts.push_back(point);
    faces.push_back(face);
    for (int i = k + 1; i < n0; ++i) {
        pts.push_back(old.GetCtrlPt(i));
        faces.push_back(old.GetCtrlFaceIdx(i));
    }
    C3DSpline s = old;
    SetSplinePoints(s, pts, faces);
    const int n = s.GetCtrlPtCount();
    m_selCLines.clear();
    // New segment i keeps old segment i before the new point and old segment i - 1 after it; the two
    // halves of the clicked segment are new.
    cvector<int> keep;
    for (int i = 0; i < (s.IsClosed() ? n : n - 1); ++i)
        keep.push_back(i < k ? old.m_ClineIds[unsigned(i)] : i > k + 1 ? old.m_ClineIds[unsigned(i - 1)] : -1);
    const SplineRegion region = RegionAround(n, s.GetMode(), k - 1, k + 3);

    RecordSplineState(old, false);
    if (!RebuildSplineLines(spline, s, region, keep, dart)) {
        UndoFailedEdit(before, splines, notchFrom);
        return false;
    }
    RecordSplineState(model->GetOneFitSpline(spline), true);
    return true;
}
