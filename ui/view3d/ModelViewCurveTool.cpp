// The curve tool: points clicked on the model become a fit spline. Each accepted click extends the
// preview spline by its last segment and updates only the lines of the segments it changes in the
// preview network (the model's network plus the curve's provisional lines); ending the curve makes
// that network the model's.
#include <cmath>

#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

using qorb::C3DLine;
using qorb::C3DSpline;
using qorb::cvector;
using qorb::Pnt3;

namespace {

constexpr double kClosingDistance = 0.0001;
constexpr double kSamePoint2 = 1e-6;

} // namespace

bool CModelView::OnMouseMoveCurve(int x, int y) { return HoverLineTool(x, y, true); }

bool CModelView::OnLButtonDownCurve(int x, int y) {
    ClickLineTool(x, y);
    return true;
}

void CModelView::ClearCurveWork() {
    m_DrawnSpline.Clear();
    m_PreviewSpline.Clear();
    m_PreviewNetwork.Clear();
    m_bPreviewNetworkValid = false;
    m_PreviewLines.clear();
    m_PreviewDrawPts.clear();
    m_PreviewLengths.clear();
    m_PreviewLineIds.clear();
    m_CursorDrawPts.clear();
    m_CursorLines.clear();
    m_CursorLengths.clear();
}

void CModelView::PlaceCurvePoint(const Pnt3& prevLast, int prevLastFace, bool firstClick) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    auto restore = [&] {
        m_ptLastPoint = prevLast;
        m_nLastFace = prevLastFace;
    };
    auto dropNewPoint = [&] {
        m_CurvePoints.pop_back();
        m_CurveFaces.pop_back();
        restore();
    };
    // The first point of a curve.
    auto startCurve = [&](const Pnt3& p, int f) {
        m_CurvePoints.push_back(p);
        m_CurveFaces.push_back(f);
        m_EditEngine.LinkNewCLineEnds(m_CurvePoints, m_CurveFaces, doc->GetCurLayerId());
        m_ptLastPoint = p;
        m_nLastFace = f;
        m_AcceptedPoints = m_CurvePoints;
        m_AcceptedFaces = m_CurveFaces;
        m_nLastCtrlPt = 0;
        ++m_nClickCount;
    };
    auto restartAtStart = [&] {
        m_CurvePoints.clear();
        m_CurveFaces.clear();
        m_CurvePoints.push_back(m_ptSegStart);
        m_CurveFaces.push_back(m_nSegStartFace);
    };
    Pnt3 point = m_ptLastPoint;
    int face = m_nLastFace;
    const double tolerance = doc->State().m_bSnap ? m_EditEngine.m_pickDist / 2 : 5.0;
    if (face == -1) {
        if (m_CurvePoints.empty()) {
            m_bFirstPoint = true;
            return;
        }
        int f = -1;
        Pnt3 p;
        if (!m_EditEngine.TraceLineAcrossMesh(m_CurveFaces.back(), m_CurvePoints.back(), point, f, p)) {
            restore();
            return;
        }
        point = p;
        face = f;
        if (m_bStartOnBoundary) restartAtStart();
    } else if (m_CurvePoints.empty()) {
        return startCurve(point, face);
    } else if (!mesh.Check2PtsOnSameMesh(m_CurveFaces.back(), m_CurvePoints.back(), face, point)) {
        // A point on another part of the mesh: the curve so far ends at its part's border as a fit
        // spline, and the curve goes on from where the path enters the new part.
        if (!SplitCurveAtPartBorder(face, point)) {
            restore();
            return;
        }
        ClearCurveWork();
        m_CurvePoints.pop_back();  // the new point, appended again below
        m_CurveFaces.pop_back();
        if (m_CurvePoints.empty()) return startCurve(point, face);
    } else {
        Pnt3 clipped = point;
        int clippedFace = face;
        if (m_EditEngine.ClipLineToPatch(m_CurvePoints.back(), m_CurveFaces.back(), clipped, clippedFace)) {
            if (!m_bStartOnBoundary && (clipped - m_ptSegStart).SquareMagnitude() < kSamePoint2) {
                restore();
                return;
            }
            if (m_bStartOnBoundary && m_CurveFaces.size() > 1) {
                restore();
                return;
            }
            if (m_bStartOnBoundary) restartAtStart();
            point = clipped;
            face = clippedFace;
        }
        if (!firstClick) {
            const Pnt3 from = m_bStartOnBoundary ? m_ptLastPoint : m_ptSegStart;
            if (m_EditEngine.IsNearOnScreen(from, point, tolerance)) {
                restore();
                m_ptAlignBase = point;
                return;
            }
        }
    }
    m_ptLastPoint = point;
    m_nLastFace = face;
    m_CurvePoints.push_back(point);
    m_CurveFaces.push_back(face);

    const unsigned n = m_CurvePoints.size();
    if (n > 3 && (point - m_CurvePoints[0]).GetLength() < kClosingDistance) {
        if (!CloseCurve()) {
            m_CurvePoints.pop_back();
            m_CurveFaces.pop_back();
            m_nLastFace = prevLastFace;
        }
        return;
    }
    if (!m_EditEngine.LinkNewCLineEnds(m_CurvePoints, m_CurveFaces, doc->GetCurLayerId())) {
        dropNewPoint();
        return;
    }
    qorb::CSeamLine& net = model->GetCutLine();
    if (n == 2) {
        // The two-point curve is the straight segment between them; it may cross cut lines, never a
        // dart or a tuck.
        C3DLine seg;
        int endFace = m_CurveFaces[1];
        Pnt3 end = m_CurvePoints[1];
        const Pnt3 normal = mesh.GetIntersectingPlaneNormal(m_CurvePoints[0], m_CurveFaces[0], end, endFace, 0);
        bool built = seg.CreateStraightLineOnModel(GetViewDirection(), &mesh, m_CurveFaces[0], m_CurvePoints[0],
                                                   endFace, end, end, normal, C3DLine::kFitSpline,
                                                   doc->GetCurLayerId());
        if (built) {
            seg.id = net.GetMaxId() + 1;
            net.ComputeInterPointsWith(seg, &mesh, false);
            if (net.IsInterDartorTuck(seg)) built = false;
        }
        ClearCurveWork();
        if (!built) {
            dropNewPoint();
            return;
        }
    } else {
        if (!m_EditEngine.CheckSplinePointsOnScreen(m_CurvePoints, m_CurveFaces, doc->GetCurLayerId(), true)) {
            dropNewPoint();
            return;
        }
        // The spline with the new last point: only its last two segments are sampled again.
        C3DSpline s = m_PreviewSpline;
        s.SetLayerIndex(doc->GetCurLayerId());
        cvector<cvector<Pnt3>> drawPts = m_PreviewDrawPts;
        cvector<C3DLine> lines = m_PreviewLines;
        cvector<double> lengths = m_PreviewLengths;
        if (!s.Recreate3DSplAfterAddLastCpt(mesh, GetViewDirection(), m_CurvePoints, m_CurveFaces, drawPts, lines,
                                            lengths) ||
            lines.size() + 1 != n) {
            dropNewPoint();
            return;
        }
        if (!m_bPreviewNetworkValid) {
            m_PreviewNetwork = net;  // once per curve
            m_bPreviewNetworkValid = true;
        }
        // Out goes the line of the segment the new point changed; in go the two rebuilt ones.
        qorb::CSeamLine& pn = m_PreviewNetwork;
        C3DLine removed;
        bool hadRemoved = false;
        if (!m_PreviewLineIds.empty()) {
            const int at = pn.GetClineIdBySplId(m_PreviewLineIds.back());
            if (at >= 0) {
                removed = pn.GetCLine(unsigned(at));
                hadRemoved = true;
                pn.DeleteCLine(unsigned(at));
            }
        }
        const int layer = doc->GetCurLayerId();
        cvector<int> added;
        bool refused = false;
        for (unsigned k = lines.size() - 2; k < lines.size() && !refused; ++k) {
            C3DLine l = lines[k];
            l.id = pn.GetNewId();
            l.layer = layer;
            l.type = C3DLine::kFitSpline;
            l.sourceType = -1;
            pn.ComputeInterPointsWith(l, &mesh, true);
            if (pn.IsInterDartorTuck(l)) {
                pn.DeleteInterInfo(l.id);
                refused = true;
                break;
            }
            pn.AddCLine(l);
            lines[k] = l;
            added.push_back(l.id);
        }
        if (refused) {
            for (int id : added)
                if (const int at = pn.GetClineIdBySplId(id); at >= 0) pn.DeleteCLine(unsigned(at));
            if (hadRemoved) {
                pn.ComputeInterPointsWith(removed, &mesh, true);
                pn.AddCLine(removed);
            }
            dropNewPoint();
            return;
        }
        m_PreviewSpline = s;
        m_PreviewLines = lines;
        m_PreviewDrawPts = drawPts;
        m_PreviewLengths = lengths;
        if (!m_PreviewLineIds.empty()) m_PreviewLineIds.pop_back();
        for (int id : added) m_PreviewLineIds.push_back(id);
    }
    m_nLastCtrlPt = int(n) - 1;
    m_AcceptedPoints = m_CurvePoints;
    m_AcceptedFaces = m_CurveFaces;
    ++m_nClickCount;
}

void CModelView::RecordNewSplineStep(unsigned firstLine) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    qorb::CSeamLine& net = model->GetCutLine();
    for (unsigned i = firstLine; i < net.GetCLineSize(); ++i) StageNewLine(net.GetCLine(i));
    _CutlineSet& pending = doc->State().m_Pending.cutlines;
    pending.splines.push_back(model->Get3DSplineArray().back());
    pending.splineKinds.push_back(3);
    m_EditEngine.RecordCutlineStep();
    net.SetLinesChangedFlag();
}

bool CModelView::SplitCurveAtPartBorder(int face, const Pnt3& point) {
    qorb::ZModel* model = GetModel();
    qorb::CSeamLine& net = model->GetCutLine();
    const unsigned before = net.GetCLineSize();
    const int splinesBefore = model->GetFitsplineVarraySize();
    // On copies: a refused split leaves the curve as it was, so the click alone is refused.
    cvector<Pnt3> points = m_CurvePoints;
    cvector<int> faces = m_CurveFaces;
    if (!m_EditEngine.ValidateNewSpline(faces, points, face, point) || model->GetFitsplineVarraySize() != splinesBefore + 1)
        return false;
    RecordNewSplineStep(before);
    // Without a path into the new part the curve starts again at the new point.
    if (points.empty() || !IsSamePnt3(points.back(), point)) {
        points.clear();
        faces.clear();
        points.push_back(point);
        faces.push_back(face);
    }
    m_CurvePoints = points;
    m_CurveFaces = faces;
    return true;
}

bool CModelView::CloseCurve() {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    qorb::CSeamLine& net = model->GetCutLine();
    const unsigned before = net.GetCLineSize();
    const int splinesBefore = model->GetFitsplineVarraySize();
    // The closing point repeats the first: the closed spline drops it.
    if (!m_EditEngine.AddSplineFromPoints(m_CurvePoints, m_CurveFaces, doc->GetCurLayerId(), false, false) ||
        model->GetFitsplineVarraySize() != splinesBefore + 1)
        return false;
    RecordNewSplineStep(before);
    m_bFirstPoint = true;
    m_nLastCtrlPt = -1;
    m_AcceptedPoints.clear();
    m_AcceptedFaces.clear();
    m_CurvePoints.clear();
    m_CurveFaces.clear();
    ClearCurveWork();
    return true;
}

void CModelView::AddDrawnSpline() {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (doc && model && m_CurvePoints.size() == m_CurveFaces.size() && m_CurvePoints.size() >= 2) {
        qorb::CSeamLine& net = model->GetCutLine();
        const unsigned before = net.GetCLineSize();
        const int layer = doc->GetCurLayerId();
        bool made = false, spline = false;
        if (m_CurvePoints.size() == 2) {
            bool exists = false;
            made = m_EditEngine.CreateCLineOnPlane(m_CurveFaces[0], m_CurvePoints[0], m_CurveFaces[1], m_CurvePoints[1],
                                                   0, layer, exists, false, nullptr) &&
                   net.GetCLineSize() > before;
        } else if (m_bPreviewNetworkValid && m_PreviewSpline.GetCtrlPtCount() == int(m_CurvePoints.size())) {
            C3DSpline final(m_PreviewSpline.GetBaseSpline(), m_PreviewLineIds, m_PreviewSpline.m_CtrlFaces, layer);
            final.m_Clines = m_PreviewLines;
            for (unsigned i = before; i < m_PreviewNetwork.GetCLineSize(); ++i) m_PreviewNetwork.GetCLine(i).layer = layer;
            std::swap(net, m_PreviewNetwork);
            net.SetLinesChangedFlag();
            final.SetID(model->GetNewFitSplineID());
            model->AddA3DSpline(final);
            made = spline = true;
        }
        if (made) {
            for (unsigned i = before; i < net.GetCLineSize(); ++i) StageNewLine(net.GetCLine(i));
            if (spline) {
                _CutlineSet& pending = doc->State().m_Pending.cutlines;
                pending.splines.push_back(model->Get3DSplineArray().back());
                pending.splineKinds.push_back(3);
            }
            m_EditEngine.RecordCutlineStep();
            net.SetLinesChangedFlag();
            if (m_nToolMode == TOOL_CURVE && net.GetCLineSize() > 0) {
                m_EditEngine.m_selCLines.clear();
                if (spline) {
                    m_nHoverSpline = model->GetFitsplineVarraySize() - 1;
                    for (int id : model->GetOneFitSpline(m_nHoverSpline).m_ClineIds)
                        if (const int at = net.GetClineIdBySplId(id); at >= 0) m_EditEngine.m_selCLines.push_back(at);
                } else {
                    m_EditEngine.m_selCLines.push_back(int(net.GetCLineSize()) - 1);
                }
            }
        }
    }
    ClearCurveWork();
    m_CurvePoints.clear();
    m_CurveFaces.clear();
    m_AcceptedPoints.clear();
    m_AcceptedFaces.clear();
    m_nClickCount = 0;
    m_nLastCtrlPt = -1;
}

void CModelView::SyncCurvePreview() {
    // Undo and redo of points change only the point list: the preview follows by sampling the curve
    // of the remaining points again and putting its lines in a fresh copy of the model's network.
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDoc();
    if (!model || !doc) return;
    const unsigned n = m_CurvePoints.size();
    if (n < 3) {
        ClearCurveWork();
        return;
    }
    if (m_PreviewSpline.GetCtrlPtCount() == int(n)) return;
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    C3DSpline s;
    cvector<cvector<Pnt3>> drawPts;
    cvector<C3DLine> lines;
    cvector<double> lengths;
    cvector<Pnt3> pts;
    cvector<int> faces;
    ClearCurveWork();
    for (unsigned k = 0; k < n; ++k) {
        pts.push_back(m_CurvePoints[k]);
        faces.push_back(m_CurveFaces[k]);
        if (k < 2) continue;
        if (!s.Recreate3DSplAfterAddLastCpt(mesh, GetViewDirection(), pts, faces, drawPts, lines, lengths)) return;
    }
    m_PreviewNetwork = model->GetCutLine();
    m_bPreviewNetworkValid = true;
    for (C3DLine& l : lines) {
        l.id = m_PreviewNetwork.GetNewId();
        l.layer = doc->GetCurLayerId();
        l.type = C3DLine::kFitSpline;
        l.sourceType = -1;
        m_PreviewNetwork.ComputeInterPointsWith(l, &mesh, true);
        m_PreviewNetwork.AddCLine(l);
        m_PreviewLineIds.push_back(l.id);
    }
    s.SetLayerIndex(doc->GetCurLayerId());
    m_PreviewSpline = s;
    m_PreviewLines = lines;
    m_PreviewDrawPts = drawPts;
    m_PreviewLengths = lengths;
}
