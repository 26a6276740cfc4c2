// The 2D view's camera: an orthographic view down z whose size is the base view's view size, panned
// by a translation in the scene node; framing the pieces, a region or a height; the wheel, activation
// and resize events; and the coordinate read-out in the status bar.
#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

constexpr double kCoordLimit = 1000000.0;
constexpr double kFallbackRadius = 1000.0;

struct Box2 {
    double x0 = DBL_MAX, y0 = DBL_MAX, x1 = -DBL_MAX, y1 = -DBL_MAX;
    void Add(const qorb::Pnt3& p) {
        if (!(std::fabs(p.x) <= kCoordLimit) || !(std::fabs(p.y) <= kCoordLimit)) return;
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    bool Empty() const { return x1 < x0 || y1 < y0; }
};

bool Usable(double r) { return r > 0 && r < kCoordLimit; }

} // namespace

void CPatView::SetProjection() {
    CGLView::SetProjection();
    SetModelView();
    RotAxis();
}

void CPatView::BuildScene() {
    m_gl.BeginScene();
    CGLView::SetProjection();
    m_Node.SetIdentity();
    m_dTilt = 0;
    m_gl.EndScene();
}

void CPatView::TransViewPoint(qorb::Pnt3 p) {
    m_Node.SetIdentity();
    m_Node.Translate(nullptr, p);
}

// The view size that shows a radius r on the shorter side of a w x h window, at least the floor.
static double ViewSizeFor(double r, int w, int h) {
    const double v = w > h ? r * double(w) / double(h) : r;
    return std::max(v, CPatView::kMinViewHeight);
}

void CPatView::SetViewHeight(double h) {
    const int w = m_gl.Width(), ht = m_gl.Height();
    CWyDoc* doc = GetDocument();
    // A collapsed pane or no context: the camera stays as it was.
    if (!m_gl.Initialized() || w <= 0 || ht <= 0 || !(h > 0) || !std::isfinite(h)) return;
    const double meshScale = doc && doc->GetMeshScale() > 0 ? doc->GetMeshScale() : 1.0;
    // The top ruler is drawn over the picture: what fills the window lies below it, where the user
    // sees and reaches it (the sheet's pieces placed at its top edge among them).
    const double fill = showRuler ? 1 - kRulerBandUnits / kRulerUnitsShown : 1.0;
    for (int pass = 0; pass < 2; ++pass) {
        m_gl.BeginScene();
        SetProjection();
        const qorb::Pnt3 origin(0, 0, 0);
        const qorb::Pnt3 top = m_gl.Conv2Dto3D(0, 0, origin), bottom = m_gl.Conv2Dto3D(0, ht - 1, origin);
        m_gl.EndScene();
        const double shown = std::fabs(top.y - bottom.y);
        if (!(shown > 0) || !std::isfinite(shown)) return;
        const double v = h / (shown * fill) * meshScale * m_dViewSize;
        if (!std::isfinite(v)) return;
        m_dViewSize = std::max(v, kMinViewHeight);
        // The corner is taken with the picture unmoved: taken through the old move, the second pass
        // would undo the first and leave the picture where it was.
        m_Node.SetIdentity();
        m_gl.BeginScene();
        SetProjection();
        const qorb::Pnt3 corner = m_gl.Conv2Dto3D(1, ht, origin);
        m_gl.EndScene();
        TransViewPoint(qorb::Pnt3(corner.x, corner.y, 0));
    }
    Render();
}

void CPatView::ZoomAll() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model) return;
    const int w = m_gl.Width(), h = m_gl.Height();
    if (w <= 0 || h <= 0) return;  // a collapsed pane keeps its camera
    if (layoutMode) {
        // The sheet's width (millimetres) fills the window's height.
        SetViewHeight(model->m_SheetWidth);
        Render();
        return;
    }
    Box2 box;
    const double meshScale = doc->GetMeshScale() > 0 ? doc->GetMeshScale() : 1.0;
    if (seamChartMode) {
        for (qorb::CPattern& pattern : model->m_SmctPatterns)
            for (int s = 0; s < pattern.GetSplineSize(); ++s)
                for (const qorb::Pnt3& p : pattern.GetSpline(s).GetCtrlPointArr()) box.Add(p);
        if (!box.Empty() && box.x1 - box.x0 < paperWidth * meshScale) box.x1 = box.x0 + paperWidth * meshScale;
    } else {
        Freeze2DMeasurement();
        const int count = model->GetUnwrappedMeshSize() - (pastePending ? 0 : 1);
        const qorb::cvector<int>& selected = model->GetSelUnwrappedMeshIdxArr();
        const bool everyPiece = doc->State().m_EditPieces.size() == 1 || selected.empty();
        for (int i = 0; i < count; ++i) {
            const qorb::CToyMesh* piece = model->GetUnwrappedMesh(i);
            if (!piece || !piece->m_bVisible) continue;
            if (!everyPiece && std::find(selected.begin(), selected.end(), i) == selected.end()) continue;
            for (const qorb::CSpline& s : piece->GetSplineVarray())
                for (const qorb::Pnt3& p : s.GetCtrlPointArr()) box.Add(p);
            for (int v = 0; v < piece->GetVSize(); ++v) box.Add(piece->GetV(v).Co2d());
        }
    }
    double r = kFallbackRadius;
    if (box.Empty()) {
        TransViewPoint(qorb::Pnt3(0, 0, 0));
    } else {
        TransViewPoint(qorb::Pnt3(-(box.x0 + box.x1) / 2, -(box.y0 + box.y1) / 2, 0));
        const double m = std::max(box.x1 - box.x0, box.y1 - box.y0);
        r = m * std::sqrt(2.0) / 2;
        if (!Usable(r)) r = kFallbackRadius;
    }
    m_dViewSize = ViewSizeFor(r, w, h) / 1.2;
    Render();
}

void CPatView::ZoomInRegion(qorb::Pnt3 a, qorb::Pnt3 b) {
    const int w = m_gl.Width(), h = m_gl.Height();
    if (w <= 0 || h <= 0) return;
    const double left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const double bottom = std::min(a.y, b.y), top = std::max(a.y, b.y);
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(bottom) || !std::isfinite(top)) return;
    TransViewPoint(qorb::Pnt3(-(left + right) / 2, -(bottom + top) / 2, 0));
    const double dx = right - left, dy = top - bottom;
    double r = dy < dx ? std::sqrt(1.5 * dx * dx) / 2 : std::sqrt(2 * dy * dy) / 2;
    if (!Usable(r)) r = kFallbackRadius;
    m_dViewSize = ViewSizeFor(r, w, h) / double(1.1f);
    Render();
}

BOOL CPatView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
    if (!IsActive()) return FALSE;
    snapFlag = false;
    double change = double(float(zDelta) * -0.1f);
    if (m_dViewSize < 62) change /= 2;
    if (m_dViewSize < 20) change /= 2;
    m_dViewSize = std::max(m_dViewSize + change, kMinViewHeight);
    Render();
    // The base view zooms on the wheel itself; only the framework's handling is wanted here.
    return CView::OnMouseWheel(nFlags, zDelta, pt);
}

void CPatView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
    CWyDoc* doc = GetDocument();
    if (bActivate && doc && !IsActive()) {
        qorb::ZModel* model = doc->GetModel();
        const int docItem = doc->State().m_nSelItem3D;
        const int viewItem = modelView ? modelView->m_nSelPiece : -1;
        int mapped = -1;
        if (modelView && model && model->GetUnwrappedMeshSize() > 1) {
            switch (modelView->GetToolMode()) {
            case TOOL_VIEW_MOVE: mapped = 28; break;
            case TOOL_VIEW_ROTATE: mapped = 27; break;
            case TOOL_VIEW_ZOOM: mapped = 29; break;
            default: break;
            }
        }
        if (modelView) modelView->ResetToolState(false);
        if (mapped == 28 || mapped == 29) {
            toolMode = mapped;
        } else if (mapped == 27) {
            const bool nothing = model->GetSelUnwrappedMeshIdx() < 0 && model->GetSelUnwrappedMeshIdxArr().empty();
            toolMode = nothing ? -1 : 27;
            rotInitFlag = false;
        }
        doc->State().m_nSelItem3D = docItem;
        if (modelView) modelView->m_nSelPiece = viewItem;
    }
    CGLView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

void CPatView::OnSize(UINT nType, int cx, int cy) {
    CGLView::OnSize(nType, cx, cy);
    clientRect = CRect(0, 0, cx, cy);
    Freeze2DMeasurement();
}

void CPatView::ShowStatusCoordinateInfo(const qorb::Pnt3& p) {
    CWyDoc* doc = GetDocument();
    if (!doc || !m_pStatusBar) return;
    const double meshScale = doc->GetMeshScale() > 0 ? doc->GetMeshScale() : 1.0;
    // Every value the view shows is in the document's unit at the design's scale; the distance
    // read-out of the two-point tool too.
    const double scale = doc->GetUnitScale() * meshScale;
    double v[2] = {p.x / scale, p.y / scale};
    const char* labels[2] = {"x:", "y:"};
    if (toolMode == 8 && measurePointSet[0]) {
        v[0] = (measure.points[1].x - measure.points[0].x) / scale;
        v[1] = (measure.points[1].y - measure.points[0].y) / scale;
        labels[0] = "DX:", labels[1] = "DY:";
    }
    const int precision = doc->precision;
    CString texts[2];
    for (int i = 0; i < 2; ++i) {
        texts[i] = labels[i];
        if (precision < 1 || precision > 4) continue;
        // Below the last shown digit a value shows as 0, never as "-0.00".
        const double floor = std::pow(10.0, -precision);
        char num[64];
        std::snprintf(num, sizeof num, "%.*f", precision, std::fabs(v[i]) < floor ? 0.0 : v[i]);
        texts[i] += num;
    }
    m_pStatusBar->SetPaneText(2, "", TRUE);
    // The two values get panes of 60 pixels each.
    for (int pane = 3; pane <= 4 && pane < m_pStatusBar->GetCount(); ++pane) {
        UINT id = 0, style = 0;
        int width = 0;
        m_pStatusBar->GetPaneInfo(pane, id, style, width);
        if (width != 60) m_pStatusBar->SetPaneInfo(pane, id, style, 60);
    }
    m_pStatusBar->SetPaneText(3, texts[0].GetString(), TRUE);
    m_pStatusBar->SetPaneText(4, texts[1].GetString(), TRUE);
}
