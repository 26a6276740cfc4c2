// The camera of the 3D view: the standard views, fitting the model into the pane and the cursor's
// position in the status bar.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>

#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "platform/ui/Frame.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

using qorb::Pnt3;

namespace {

// Half width for a model that cannot be measured, or a pane without height.
constexpr double kFallbackViewSize = 500.0;

} // namespace

// Turns the camera to one of the numbered views; 0 or any unknown number gives the unrotated view.
void CModelView::SetStandardView(int n) {
    // A drag under way is abandoned, because its picked control points belong to the old view.
    if (m_bLButtonDown) {
        m_bLButtonDown = false;
        m_EditEngine.m_selCtrlPtIds.clear();
    }
    m_gl.BeginScene();
    SetProjection();
    // Starting from identity makes each view absolute: choosing view 2 twice still gives a quarter
    // turn, not a half turn.
    SetIdentityView();
    switch (n) {
    case 1: m_Node.Rotate(&m_Node, Pnt3(0, 1, 0), M_PI); break;
    case 2: m_Node.Rotate(&m_Node, Pnt3(0, 1, 0), M_PI / 2); break;
    case 3: m_Node.Rotate(&m_Node, Pnt3(0, 1, 0), -M_PI / 2); break;
    case 4:
        m_Node.Rotate(&m_Node, Pnt3(1, 0, 0), -M_PI / 2);
        Translate(Pnt3(0, m_ModelCentre.y, m_ModelCentre.z));
        break;
    case 5:
        m_Node.Rotate(&m_Node, Pnt3(1, 0, 0), M_PI / 2);
        Translate(Pnt3(0, m_ModelCentre.y, m_ModelCentre.z));
        break;
    case 6: m_Node.Rotate(&m_Node, Pnt3(0, 1, 0), M_PI / 4); break;  // axonometric
    default: break;
    }
    m_gl.EndScene();
    SetViewDir();
    // The line and curve tools keep the points they placed and follow the new view at once.
    const bool drawing = m_nToolMode == TOOL_LINE || m_nToolMode == TOOL_CURVE;
    // Saved before ClearDrawing and put back after it, so that the replayed mouse move finds the
    // tool at the same click.
    const int clicks = m_nClickCount;
    ClearDrawing();
    // The next arrow key press takes a fresh origin, since the stored one was measured in the old
    // view.
    m_bKeyMoveRestart = true;
    if (drawing) {
        m_nClickCount = clicks;
        OnMouseMove(0, m_ptMouse);
    }
    Render();
}

void CModelView::OnViewAxonometric() { SetStandardView(6); }

// Returns to the unrotated view, centres it on the model's box and picks a size that holds the box
// diagonal.
void CModelView::ZoomToModel() {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    m_bKeyMoveRestart = true;
    ClearDrawing();
    model->m_bModelBoxValid = false;
    model->GetBoxOfModel();
    const double* b = model->m_ModelBox;  // z1, z0, x0, x1, y1, y0
    const double x0 = b[2], x1 = b[3], y0 = b[5], y1 = b[4], z0 = b[1], z1 = b[0];
    m_gl.BeginScene();
    SetProjection();
    m_gl.EndScene();
    SetIdentityView();
    SetViewDir();
    // Half the diagonal of the box in x and y. A box of 60 by 80 gives 50; a pane of 800 by 400
    // widens that to 100, while a pane no wider than high keeps 50.
    const double h = 0.5 * std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
    // Kept as doubles: dividing by a zero height then gives infinity or NaN, which the check below
    // catches, instead of an integer division by zero.
    const double W = m_gl.Width(), H = m_gl.Height();
    // A pane without height (collapsed by the splitter) or a model without extent would give an
    // infinite or empty view volume.
    double size = W > H ? W * h / H : h;
    // Written as !(size > 0) rather than size <= 0 so that NaN is rejected as well.
    if (model->Get3DMesh().GetVSize() == 0 || H <= 0 || !(size > 0) || !std::isfinite(size)) size = kFallbackViewSize;
    m_dViewSize = size;
    m_dPanX = (x0 + x1) / 2;
    m_dPanY = (y0 + y1) / 2;
    m_ModelCentre = Pnt3((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
    Render();
}

// Formats with 1 to 4 decimals; any other precision gives an empty string, which also keeps the
// table indices in range.
CString FormatStatusCoordinate(double v, int precision) {
    static const char* const kFormats[] = {"%.1f", "%.2f", "%.3f", "%.4f"};
    // With precision 2, -0.004 prints as 0.00, and so does 0.007, which plain rounding would show
    // as 0.01; 0.012 prints as 0.01.
    static const double kThresholds[] = {0.1, 0.01, 0.001, 0.0001};
    if (precision < 1 || precision > 4) return CString();
    // Below one unit of the last decimal the number is 0, never -0.0.
    if (std::fabs(v) < kThresholds[precision - 1]) v = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, kFormats[precision - 1], v);
    return CString(buf);
}

void CModelView::ShowStatusCoords(CPoint p) {
    CWyDoc* doc = GetDoc();
    if (!doc || !m_pStatusBar) return;
    m_gl.BeginScene();
    SetProjection();
    Pnt3 q = m_gl.Conv2Dto3D(p.x, p.y, Pnt3(0, 0, 0));
    m_gl.EndScene();
    // Undoes both the mesh scale and the unit scale, the same two divisions the ruler applies to
    // its length.
    const double divisor = doc->GetUnitScale() * doc->GetMeshScale();
    const double v[3] = {q.x / divisor, q.y / divisor, q.z / divisor};
    const char* axes[3] = {"x:", "y:", "z:"};
    for (int i = 0; i < 3; ++i) {
        // Panes 2, 3 and 4 hold x, y and z.
        m_pStatusBar->SetPaneInfo(i + 2, 0, 0, 60);
        m_pStatusBar->SetPaneText(i + 2, (CString(axes[i]) + FormatStatusCoordinate(v[i], doc->precision)).GetString());
    }
}

void CModelView::ShowStatusCoordinateInfo(const CPoint& point) { ShowStatusCoords(point); }

void CModelView::DetectNavigation(UINT nFlags) {
    DetectMouseOp(nFlags);
    // The tool modes decide only when DetectMouseOp found no operation, the left button is down
    // and Alt is not held.
    if (m_nMouseOp != -1 || GetAsyncKeyState(VK_MENU) < 0 || !(nFlags & MK_LBUTTON)) return;
    const bool right = (nFlags & MK_RBUTTON) != 0;
    // With the right button down as well, the zoom tool starts nothing and the operation stays -1.
    if (m_nToolMode == TOOL_VIEW_ZOOM && !right)
        m_nMouseOp = 2;
    else if (m_nToolMode == TOOL_VIEW_ROTATE)
        m_nMouseOp = 0;
    else if (m_nToolMode == TOOL_VIEW_MOVE)
        m_nMouseOp = 1;
}

// Moves the background image with the mouse, or resizes it while the left button is held.
void CModelView::MoveBackImage(CPoint p) {
    CWyDoc* doc = GetDoc();
    if (!doc || !doc->State().m_bBGImage || !m_gl.Initialized()) return;
    m_gl.BeginScene();
    SetProjection();
    SetModelView();
    const Pnt3 origin(0, 0, 0);
    // Both positions are converted against the same reference point, so their difference is the
    // mouse travel in model units.
    const Pnt3 d = m_gl.Conv2Dto3D(p.x, p.y, origin) - m_gl.Conv2Dto3D(m_ptPrevMove.x, m_ptPrevMove.y, origin);
    m_gl.EndScene();
    if (GetAsyncKeyState(VK_LBUTTON) >= 0) {
        m_dBgImageX += d.x;
        m_dBgImageY += d.y;
        return;
    }
    const int DX = p.x - m_ptPrevMove.x, DY = p.y - m_ptPrevMove.y;
    // The axis with the larger travel decides, with ties going to x: right or up enlarges, left or
    // down shrinks. (10, -4) enlarges, (3, 8) shrinks.
    const bool larger = (std::abs(DX) >= std::abs(DY) && DX >= 0) || (std::abs(DY) > std::abs(DX) && DY <= 0);
    const double s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The change is relative to the view size: with size 100, a travel of 25 to the right makes
    // the image 1.25 times as wide.
    const double r = (larger ? s : -s) / m_dViewSize;
    // At -1 or below the width would become zero or negative, so such a jump is ignored.
    if (r <= -0.999999) return;
    double w = (r + 1) * m_fBgImageHalfWidth;
    // The image never gets smaller than a fiftieth of its initial half width, nor than 1; an
    // initial 500 stops at 10.
    w = std::max(w, double(m_fBgImageInitHalfWidth) / 50);
    w = std::max(w, 1.0);
    m_fBgImageHalfWidth = float(w);
}

void CModelView::PlaceBackgroundImage(int width, int height) {
    m_bShowBgImage = true;
    if (!m_gl.Initialized() || width <= 0 || height <= 0) return;
    m_gl.BeginScene();
    SetProjection();
    SetModelView();
    const double W = m_gl.Width(), H = m_gl.Height();
    const Pnt3 origin(0, 0, 0);
    const Pnt3 centre = m_gl.Conv2Dto3D(int(W / 2), int(H / 2), origin);
    const Pnt3 right = m_gl.Conv2Dto3D(int(W), int(H / 2), origin);
    const Pnt3 top = m_gl.Conv2Dto3D(int(W / 2), 0, origin);
    m_gl.EndScene();
    // For a pane of half extents 100 by 50, an image of 300 by 200 gets half width 75, limited by
    // the height; one of 400 by 100 gets 100, limited by the width.
    const double halfW = (right - centre).GetLength(), halfH = (top - centre).GetLength();
    m_dBgImageX = centre.x;
    m_dBgImageY = centre.y;
    // The whole image in view: its half height is the half width times height / width.
    const double w = std::max(1.0, std::min(halfW, halfH * width / height));
    // The initial value is kept beside the current one because MoveBackImage derives its lower
    // limit from it.
    m_fBgImageHalfWidth = m_fBgImageInitHalfWidth = float(w);
}
