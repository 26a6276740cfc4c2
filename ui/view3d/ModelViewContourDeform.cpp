// Contour deformation (mode 39): a stroke across one connected part of the model mesh, two contour
// curves beside it, and the part's vertices on a curve's side moved towards or away from the plane of
// the stroke and the viewing direction as the curve's height changes along the stroke.
#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "core/draw/SplineDraw.h"
#include "core/geometry/Distance.h"
#include "core/geometry/Polyline.h"
#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/PickDrawing.h"
#include "ui/view3d/FaceParts.h"
#include "ui/view3d/ModelView.h"

using qorb::cvector;
using qorb::Pnt2;
using qorb::Pnt3;

namespace {

// The pick squares in pixels, whatever the zoom: control points, then curve segments.
constexpr double kContourPointPick = 7.0;
constexpr double kContourSegmentPick = 4.0;
// How far in front of the model the curves are drawn and picked.
constexpr double kContourFront = 1000.0;

bool CtrlHeld() { return GetAsyncKeyState(VK_CONTROL) < 0; }

}  // namespace

void CModelView::OnContourDeform() {
    m_nToolMode = m_nToolMode == TOOL_CONTOUR_DEFORM ? TOOL_NONE : TOOL_CONTOUR_DEFORM;
    m_nContourPhase = -1;
    ShowStatusMsg();
    SetCurCursor();
}

Pnt3 CModelView::ContourPoint3D(CPoint p) {
    if (!m_gl.Initialized()) return Pnt3(0, 0, 0);
    m_gl.BeginScene();
    SetProjection();
    SetModelView();
    RotAxis();
    const Pnt3 P = m_gl.Conv2Dto3D(p.x, p.y, Pnt3(0, 0, 0));
    m_gl.EndScene();
    return P;
}

Pnt3 CModelView::ContourStrokeNormal() const {
    const Pnt3 c = GetViewDirection().Cross(m_ContourStrokeStart - m_ContourStrokeEnd);
    const double L = c.GetLength();
    return L > 0 ? c * (1.0 / L) : Pnt3(0, 0, 0);
}

Pnt2 CModelView::ContourUV(const Pnt3& P, int k) const {
    return GetIntersectPtOfTriangle(P, m_ContourCurveBase[k], m_ContourStrokeStart, m_ContourStrokeEnd);
}

// ---- the undo step: the shape before the first change of a press (the transform tools' snapshot) and after
// its last ----

void CModelView::RecordContourUndo() {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return;
    // The cut lines get their crossings again on the deformed mesh, in their present order.
    qorb::CSeamLine& net = model->GetCutLine();
    cvector<qorb::C3DLine> lines = net.clines;
    net.Clear();
    for (qorb::C3DLine& line : lines) {
        net.ComputeInterPointsWith(line, &model->Get3DMesh(), true);
        net.AddCLine(line);
    }
    // A step needs the shape before; a press that changed nothing has none to give.
    if (doc->State().m_Pending.m_TransformSnapshots.size() != 1) return;
    RecordTransformUndo();
}

// ---- the handlers ----

void CModelView::OnLButtonDownDeform(CPoint point) {
    if (m_nContourPhase == -1) {
        m_ptContourPress = point;
        m_ContourStrokeStart = m_ContourStrokeEnd = ContourPoint3D(point);
        m_nContourPhase = 0;
        return;
    }
    if (m_nContourPhase != 1) return;
    // Every press that may change the mesh starts its undo step from the shape before it.
    if (!m_bContourModified) SaveTransformSnapshot();
    if (InsertContourCtrlPt(point)) {
        ApplyContourDeform();
        m_bContourModified = true;
        Render();
        return;
    }
    int index = -1, curve = -1;
    Pnt3 at;
    const int hit = PickContourCurve(point, index, at, curve);
    if (hit == -1) {
        m_nContourActiveCurve = -1;
        return;
    }
    m_nContourActiveCurve = curve;
    m_ContourCurves[curve].nSelCtrlPt = hit == 0 ? index : -1;
    m_ptPrevMove = point;
}

void CModelView::OnMouseMoveDeform(CPoint point) {
    if (GetAsyncKeyState(VK_LBUTTON) >= 0) return;
    if (m_nContourPhase == 0) {
        m_ContourStrokeStart = ContourPoint3D(m_ptContourPress);
        m_ContourStrokeEnd = ContourPoint3D(point);
    } else if (m_nContourPhase == 1 && DragContourCurve(point)) {
        ApplyContourDeform();
        m_bContourModified = true;
        Render();
    }
}

void CModelView::OnLButtonUpDeform(CPoint point) {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    if (m_nContourPhase == 0) {
        if (!PickContourPart(m_ptContourPress, point, m_ContourVertFlags)) {
            m_nContourPhase = -1;
            return;
        }
        BuildContourCurves(m_ptContourPress, point, model->Get3DMesh());
        m_nContourPhase = 1;
        Render();
    } else if (m_nContourPhase == 1 && m_bContourModified) {
        m_bContourModified = false;
        RecordContourUndo();
    }
}

void CModelView::OnRButtonUpDeform(CPoint point) {
    if (m_nContourPhase != 1) {
        m_nToolMode = TOOL_NONE;
        return;
    }
    if (!m_bContourModified) SaveTransformSnapshot();
    if (DeleteContourCtrlPt(point)) {
        ApplyContourDeform();
        // A deletion is a step of its own, like a drag.
        m_bContourModified = false;
        RecordContourUndo();
        Render();
    } else {
        m_nContourPhase = -1;
        Render();
    }
}

// ---- the part and the curves ----

bool CModelView::PickContourPart(CPoint s, CPoint e, cvector<bool>& flags) {
    qorb::ZModel* model = GetModel();
    if (!model) return false;
    const double dx = e.x - s.x, dy = e.y - s.y;
    const double L = std::sqrt(dx * dx + dy * dy);
    if (L < 30) return false;
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    flags.clear();
    flags.resize(size_t(mesh.GetVSize()), false);
    const int N = std::max(3, int(L / 10));
    // One labelling of the parts serves every sample.
    std::vector<int> label;
    int prev = -1;
    for (int i = 0; i <= N; ++i) {
        const CPoint q(s.x + (i * (e.x - s.x)) / N, s.y + (i * (e.y - s.y)) / N);
        const int f = m_EditEngine.PickMeshFace(q, mesh);
        if (f < 0 || f >= mesh.GetFSize()) {
            prev = -1;
            continue;
        }
        if (prev == -1) {
            prev = f;
            continue;
        }
        if (label.empty())
            label = FaceComponents(mesh.GetFSize(), [&](int g, int k) { return mesh.GetF(g).GetAdjacent(k); });
        if (f != prev && label[size_t(f)] == label[size_t(prev)]) {
            const int part = label[size_t(f)];
            for (int g = 0; g < mesh.GetFSize(); ++g) {
                if (label[size_t(g)] != part) continue;
                for (int k = 0; k < 3; ++k) {
                    const int v = mesh.GetF(g).GetIndex(k);
                    if (v >= 0 && v < mesh.GetVSize()) flags[size_t(v)] = true;
                }
            }
            return true;
        }
        prev = f;
    }
    return false;
}

namespace {

void ResampleCurve(CModelView::_ContourCurve& c) {
    c.PolyLines.clear();
    ConvertSplineToPolyLines(c.Spline, c.PolyLines);
}

}  // namespace

bool CModelView::BuildContourCurves(CPoint s, CPoint e, const qorb::ZBaseMesh& mesh) {
    const int nv = mesh.GetVSize();
    cvector<Pnt2> window(static_cast<size_t>(nv));
    m_gl.BeginScene();
    SetProjection();
    SetModelView();
    RotAxis();
    m_ContourStrokeStart = m_gl.Conv2Dto3D(s.x, s.y, Pnt3(0, 0, 0));
    m_ContourStrokeEnd = m_gl.Conv2Dto3D(e.x, e.y, Pnt3(0, 0, 0));
    for (int i = 0; i < nv; ++i) {
        Pnt3 w;
        m_gl.Conv3Dto2D(&w, &mesh.GetV(i).Co3d());
        window[size_t(i)] = Pnt2(w.x, w.y);
    }
    m_gl.EndScene();

    const double ex = e.x - s.x, ey = e.y - s.y;
    const double L = std::sqrt(ex * ex + ey * ey);
    const double wx = L > 0 ? (s.y - e.y) / L : 0, wy = L > 0 ? (e.x - s.x) / L : 0;
    m_ContourVertSide.clear();
    m_ContourVertSide.resize(size_t(nv), false);
    m_ContourVertParams.clear();
    m_ContourVertParams.resize(size_t(nv), Pnt2(0, 1));
    m_ContourVertFlags.resize(size_t(nv), false);
    double largest = 0, smallest = 0;
    const Pnt2 S(s.x, s.y), E(e.x, e.y);
    for (int i = 0; i < nv; ++i) {
        if (!m_ContourVertFlags[size_t(i)]) continue;
        const Pnt2& q = window[size_t(i)];
        Pnt2 foot;
        const double d = ComputeDistFromPt2Line2D(q, S, E, foot, true);
        if (d > 0) m_ContourVertSide[size_t(i)] = true;
        const double t = L > 0 ? ((q.x - s.x) * ex + (q.y - s.y) * ey) / (L * L) : 0;
        m_ContourVertParams[size_t(i)] = Pnt2(t, 1.0);
        largest = std::max(largest, d);
        smallest = std::min(smallest, d);
    }
    const double D[2] = {largest + 10, smallest - 10};
    for (int k = 0; k < 2; ++k) {
        const CPoint c0(int(s.x + D[k] * wx), int(s.y + D[k] * wy));
        const CPoint c1(int(e.x + D[k] * wx), int(e.y + D[k] * wy));
        _ContourCurve& c = m_ContourCurves[k];
        c.Spline.ClearCtrlPt();
        c.Spline.ChangeMode(1);
        const Pnt3 P0 = ContourPoint3D(c0), P1 = ContourPoint3D(c1);
        for (double f : {0.0, 0.25, 0.5, 0.75}) c.Spline.AddCtrlPt(P0 + (P1 - P0) * f);
        c.Spline.AddCtrlPt(P1);
        ResampleCurve(c);
        m_ContourCurveBase[k] = P0;
        c.nSelCtrlPt = -1;
    }
    m_nContourActiveCurve = -1;
    m_bContourModified = false;
    return true;
}

int CModelView::PickContourCurve(CPoint point, int& index, Pnt3& at, int& curve) {
    index = -1;
    at = Pnt3(0, 0, 0);
    curve = -1;
    if (!m_gl.Initialized()) return -1;
    const Pnt3 o = GetViewDirection() * kContourFront;
    for (int k = 0; k < 2; ++k) {
        const _ContourCurve& c = m_ContourCurves[k];
        BeginPicking(point, kContourPointPick);
        for (int i = 0; i < c.Spline.GetCtrlPtCount(); ++i) {
            glLoadName(GLuint(i));
            pickdraw::Point(c.Spline.GetCtrlPt(i) + o);
        }
        const int name = EndPicking();
        if (name >= 0 && name < c.Spline.GetCtrlPtCount()) {
            index = name;
            at = c.Spline.GetCtrlPt(name);
            curve = k;
            return 0;
        }
        BeginPicking(point, kContourSegmentPick);
        int number = 0;
        for (const cvector<Pnt3>& pl : c.PolyLines)
            for (size_t j = 0; j + 1 < pl.size(); ++j, ++number) {
                glLoadName(GLuint(number));
                pickdraw::Segment(pl[j] + o, pl[j + 1] + o);
            }
        cvector<int> hits;
        if (!EndPicking(hits) || hits.empty()) continue;
        const Pnt3 P = ContourPoint3D(point);
        double best = 1e6;
        int bestSpan = -1;
        Pnt3 bestFoot;
        for (int h : hits) {
            int rest = h;
            for (int span = 0; span < int(c.PolyLines.size()) && rest >= 0; ++span) {
                const cvector<Pnt3>& pl = c.PolyLines[size_t(span)];
                const int segs = int(pl.size()) - 1;
                if (segs > 0 && rest < segs) {
                    const Pnt3 foot = MapPtToSegment(P, pl[size_t(rest)], pl[size_t(rest) + 1]);
                    const double d = (P - foot).GetLength();
                    if (d < best) best = d, bestSpan = span, bestFoot = foot;
                    break;
                }
                rest -= std::max(segs, 0);
            }
        }
        if (bestSpan < 0) continue;
        index = bestSpan;
        at = bestFoot;
        curve = k;
        return 1;
    }
    return -1;
}

bool CModelView::InsertContourCtrlPt(CPoint point) {
    if (CtrlHeld()) return false;
    int span = -1, k = -1;
    Pnt3 P;
    if (PickContourCurve(point, span, P, k) != 1) return false;
    _ContourCurve& c = m_ContourCurves[k];
    c.Spline.InsertCtrlPt(span, P);
    ResampleCurve(c);
    m_nContourActiveCurve = k;
    c.nSelCtrlPt = span + 1;
    return true;
}

bool CModelView::DeleteContourCtrlPt(CPoint point) {
    int i = -1, k = -1;
    Pnt3 P;
    if (PickContourCurve(point, i, P, k) != 0) return false;
    _ContourCurve& c = m_ContourCurves[k];
    if (i <= 0 || i >= c.Spline.GetCtrlPtCount() - 1) return false;
    c.Spline.DelCtrlPt(i);
    ResampleCurve(c);
    c.nSelCtrlPt = -1;
    return true;
}

bool CModelView::DragContourCurve(CPoint point) {
    const int ci = m_nContourActiveCurve;
    if (ci < 0 || ci > 1) return false;
    _ContourCurve& c = m_ContourCurves[ci];
    const Pnt3 P0 = ContourPoint3D(m_ptPrevMove), P1 = ContourPoint3D(point);
    Pnt3 D = P1 - P0;
    if (D.GetLength() < 0.001) return false;
    const Pnt3 n = ContourStrokeNormal();
    auto sideOk = [&](const Pnt3& Q) {
        const double s = (Q - m_ContourStrokeStart).dotmultiple(n);
        return ci == 0 ? s >= 0 : s < 0;
    };
    qorb::CSpline copy = c.Spline;
    if (CtrlHeld()) {
        D = n * n.dotmultiple(D);
        for (int i = 0; i < copy.GetCtrlPtCount(); ++i) {
            const Pnt3 Q = copy.GetCtrlPt(i) + D;
            if (!sideOk(Q)) return false;
            copy.SetCtrlPt(i, Q);
        }
    } else {
        const int sel = c.nSelCtrlPt;
        if (sel < 0 || sel >= copy.GetCtrlPtCount()) return false;
        // The ends keep their place along the stroke.
        if (sel == 0 || sel == copy.GetCtrlPtCount() - 1) D = n * n.dotmultiple(D);
        const Pnt3 Q = copy.GetCtrlPt(sel) + D;
        if (!sideOk(Q)) return false;
        copy.SetCtrlPt(sel, Q);
    }
    cvector<cvector<Pnt3>> lines;
    ConvertSplineToPolyLines(copy, lines);
    for (const cvector<Pnt3>& pl : lines)
        for (size_t j = 1; j < pl.size(); ++j)
            if (ContourUV(pl[j], ci).x < ContourUV(pl[j - 1], ci).x) return false;
    c.Spline = copy;
    c.PolyLines = std::move(lines);
    m_ptPrevMove = point;
    return true;
}

void CModelView::ApplyContourDeform() {
    const int ci = m_nContourActiveCurve;
    qorb::ZModel* model = GetModel();
    if (ci < 0 || ci > 1 || !model) return;
    qorb::CToyMesh& mesh = model->Get3DMesh();
    const int nv = mesh.GetVSize();
    if (int(m_ContourVertFlags.size()) != nv || int(m_ContourVertSide.size()) != nv ||
        int(m_ContourVertParams.size()) != nv)
        return;
    model->CalSplineAndClinesBarycoord();
    const _ContourCurve& c = m_ContourCurves[ci];
    cvector<Pnt2> U;
    for (int i = 0; i < c.Spline.GetCtrlPtCount(); ++i) U.push_back(ContourUV(c.Spline.GetCtrlPt(i), ci));
    cvector<cvector<Pnt2>> S(c.PolyLines.size());
    for (size_t j = 0; j < c.PolyLines.size(); ++j)
        for (const Pnt3& p : c.PolyLines[j]) S[j].push_back(ContourUV(p, ci));
    const Pnt3 n = ContourStrokeNormal();
    const Pnt3 A = m_ContourStrokeStart;
    for (int i = 0; i < nv; ++i) {
        if (!m_ContourVertFlags[size_t(i)] || m_ContourVertSide[size_t(i)] != (ci == 0)) continue;
        Pnt2& th = m_ContourVertParams[size_t(i)];
        const double t = th.x;
        if (!(t >= 0 && t <= 1)) continue;
        int span = -1;
        for (int j = 0; j + 1 < int(U.size()); ++j)
            if (U[size_t(j)].x < t && t < U[size_t(j) + 1].x) {
                span = j;
                break;
            }
        if (span < 0 || span >= int(S.size())) continue;
        const cvector<Pnt2>& pl = S[size_t(span)];
        for (size_t k = 0; k + 1 < pl.size(); ++k) {
            if (!(pl[k].x < t && t < pl[k + 1].x)) continue;
            const double v = pl[k].y + (pl[k + 1].y - pl[k].y) * (t - pl[k].x) / (pl[k + 1].x - pl[k].x);
            // A vertex flattened onto the stroke plane has no height left to scale from.
            if (th.y == 0 || !std::isfinite(v)) continue;
            Pnt3& P = mesh.m_vertices[size_t(i)].Co3d();
            const double delta = (P - A).dotmultiple(n);
            const Pnt3 moved = P + n * (delta * (v / th.y - 1));
            if (!std::isfinite(moved.x) || !std::isfinite(moved.y) || !std::isfinite(moved.z)) continue;
            P = moved;
            th.y = v;
        }
    }
    mesh.ComputeNormals(false, true);
    if (!mesh.m_TexPaint.m_FaceRecords.empty()) mesh.UpdatePaintFaceInfo();
    model->UpdateSplineAndClineAfterDeformMesh();
}
