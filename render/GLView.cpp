#include "render/GLView.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "platform/KeyState.h"
#include "platform/ui/GLSurface.h"
#include "platform/ui/Wnd.h"
#include "render/PravoltApp.h"
#include "sys/BaseOperation.h"

using qorb::Pnt3;
using qorb::Pnt4;

IMPLEMENT_DYNCREATE(CGLView, CView)

namespace {

constexpr double kMinus50Deg = -0.8726646259971648;
constexpr double kMinus10Deg = -0.17453292519943295;
constexpr double kPlus45Deg = 0.7853981633974483;
// The navigation factors are single-precision constants.
const double kRotateFactor = double(0.01f);
const float kWheelFactor = 0.1f;

bool AltDown() { return GetAsyncKeyState(VK_MENU) < 0; }
bool CtrlDown() { return GetAsyncKeyState(VK_CONTROL) < 0; }

Pnt3 Direction(const qorb::MatX4& N, double x, double y, double z) {
    const Pnt4 r = N * Pnt4(x, y, z, 0);
    return Pnt3(r.x, r.y, r.z);
}

} // namespace

CGLView::CGLView() { m_TextAgent.Init(); }

CGLView::~CGLView() = default;

void CGLView::OnInitialUpdate() {
    CView::OnInitialUpdate();
    if (m_gl.Initialized() || m_gl.IsPending()) return;
    m_Node.SetIdentity();
    m_Node.Rotate(&m_Node, Pnt3(0, 1, 0), kMinus50Deg);
    m_Node.Rotate(nullptr, Pnt3(1, 0, 0), kMinus10Deg);
    m_dTilt = kMinus10Deg;
    m_dViewSize = 400;
    // A window not shown yet gets its context at its first paint; the start state waits for it.
    const auto frame = [this] {
        if (m_gl.CompletePendingCreate()) SetUpContext();
        if (m_gl.Initialized()) DrawFrame();
    };
    if (m_gl.Create(this, 1, frame)) SetUpContext();
    Render();  // the first picture
}

void CGLView::SetUpContext() {
    m_gl.BeginScene();
    SetProjection();
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const int most = GetMaxLights();
    for (int i = 0; i < int(m_Lights.size()) && i < most; ++i) {
        const _LightSource& l = m_Lights[i];
        const GLenum id = GLenum(GL_LIGHT0 + i);
        if (!l.enabled) {
            glDisable(id);
            continue;
        }
        auto rgba = [](COLORREF c, float a) {
            return std::array<float, 4>{GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f, a};
        };
        glLightfv(id, GL_AMBIENT, rgba(l.ambient, 1).data());
        glLightfv(id, GL_DIFFUSE, rgba(l.diffuse, 1).data());
        glLightfv(id, GL_SPECULAR, rgba(l.specular, 0).data());
        glLightf(id, GL_SPOT_CUTOFF, l.cutoff);
        const float pos[4] = {float(l.position[0]), float(l.position[1]), float(l.position[2]), 1};
        glLightfv(id, GL_POSITION, pos);
        glEnable(id);
    }
    glDepthRange(0, 1);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    const float spec[4] = {0.8f, 0.8f, 0.8f, 0.8f};
    glMaterialfv(GL_FRONT, GL_SPECULAR, spec);
    glMaterialf(GL_FRONT, GL_SHININESS, 32);
    glEnable(GL_NORMALIZE);
    SetProjection();
    SetModelView();
    m_gl.EndScene();
    BuildScene();
}

int CGLView::GetMaxLights() {
    if (m_nMaxLights > 0) return m_nMaxLights;
    GLint n = 0;
    if (m_gl.Initialized()) {
        const bool inScene = m_gl.IsInScene();
        if (!inScene) m_gl.BeginScene();
        glGetIntegerv(GL_MAX_LIGHTS, &n);
        if (!inScene) m_gl.EndScene();
    }
    if (n <= 0) return 8;  // the least OpenGL guarantees
    return m_nMaxLights = int(n);
}

void CGLView::SetLight() {
    const int most = GetMaxLights();
    m_gl.BeginScene();
    SetProjection();
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    // A deleted light goes dark too.
    for (int i = int(m_Lights.size()); i < most; ++i) glDisable(GLenum(GL_LIGHT0 + i));
    for (int i = 0; i < int(m_Lights.size()) && i < most; ++i) {
        const _LightSource& l = m_Lights[i];
        const GLenum id = GLenum(GL_LIGHT0 + i);
        if (!l.enabled) {
            glDisable(id);
            continue;
        }
        auto rgba = [](COLORREF c) {
            return std::array<float, 4>{GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f, 1};
        };
        glLightfv(id, GL_AMBIENT, rgba(l.ambient).data());
        glLightfv(id, GL_DIFFUSE, rgba(l.diffuse).data());
        glLightfv(id, GL_SPECULAR, rgba(l.specular).data());
        glLightf(id, GL_SPOT_CUTOFF, l.cutoff);
        const float pos[4] = {float(l.position[0]), float(l.position[1]), float(l.position[2]), 0};
        glLightfv(id, GL_POSITION, pos);
        glEnable(id);
    }
    m_gl.EndScene();
}

void CGLView::SetModelView() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(m_dPanX, m_dPanY, m_dViewSize + 300, m_dPanX, m_dPanY, 0, 0, 1, 0);
}

// The depth range of the projections. The eye sits view size + 300 before the plane z = 0, so the far
// plane moves out with the view size once the fixed 20000 would cut that plane off (a view zoomed out
// far enough showed nothing).
double CGLView::FarPlane() const { return std::max(20000.0, 2 * (m_dViewSize + 300)); }

void CGLView::SetProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double a = double(m_gl.Width()) / double(m_gl.Height());
    glOrtho(-m_dViewSize, m_dViewSize, -m_dViewSize / a, m_dViewSize / a, -20000, FarPlane());
    glMatrixMode(GL_MODELVIEW);
}

void CGLView::SetProjection(int x, int y, double size) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    gluPickMatrix(x, vp[3] - y, size, size, vp);
    const double a = double(m_gl.Width()) / double(m_gl.Height());
    glOrtho(-m_dViewSize, m_dViewSize, -m_dViewSize / a, m_dViewSize / a, -20000, FarPlane());
    glMatrixMode(GL_MODELVIEW);
}

void CGLView::SetViewDir() {
    const qorb::MatX4& N = m_Node.GetInverseGlobalMatrix();
    m_ViewDir = Direction(N, 0, 0, 1);
    m_ViewUp = Direction(N, 0, 1, 0);
}

void CGLView::Translate(const Pnt3& v) { m_Node.Translate(nullptr, v); }

void CGLView::Render() { m_gl.RequestFrame(); }

void CGLView::DrawFrameNow() {
    if (platform::ui::IGLSurface* s = m_gl.GetSurface()) s->Frame().Draw();
}

void CGLView::DrawFrame() {
    m_gl.BeginScene();
    SetProjection();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_gl.Flip();
    m_gl.EndScene();
}

// A repaint of the window shows the last frame, which the surface keeps: nothing is drawn again.
void CGLView::OnDraw(CDC*) {}

void CGLView::OnUpdate(CView*, LPARAM, void*) { Render(); }

void CGLView::SetIdentityView() { m_Node.SetIdentity(); }

void CGLView::SetPerspectiveView() {
    m_Node.SetIdentity();
    m_Node.Rotate(&m_Node, Pnt3(0, 1, 0), kPlus45Deg);
    m_Node.Rotate(nullptr, Pnt3(1, 0, 0), kMinus10Deg);
    m_Node.Translate(nullptr, Pnt3(0, -75, 0));
    m_dTilt = kMinus10Deg;
    m_dViewSize = 300;
}

void CGLView::Zoom(double delta) { m_dViewSize = std::clamp(m_dViewSize + delta, kMinViewSize, kMaxViewSize); }

void CGLView::RotAxis() { glMultMatrixd(m_Node.GetGlobalMatrix().m); }

void CGLView::DetectMouseOp(UINT nFlags) {
    m_nMouseOp = -1;
    m_bLButtonDown = (nFlags & MK_LBUTTON) != 0;
    m_bRButtonDown = (nFlags & MK_RBUTTON) != 0;
    m_bMButtonDown = (nFlags & MK_MBUTTON) != 0;
    if (!AltDown()) return;
    if ((m_bLButtonDown && m_bRButtonDown) || m_bMButtonDown)
        m_nMouseOp = 2;
    else if (m_bLButtonDown)
        m_nMouseOp = 0;
    else if (m_bRButtonDown)
        m_nMouseOp = 1;
}

// ---- mouse ----

Pnt3 CGLView::GrabPoint(CPoint point) {
    // A direction through the node's inverse: only its rotation applies.
    const Pnt3 ref = Direction(m_Node.GetInverseGlobalMatrix(), 0, 0, m_dViewSize - 50);
    m_gl.BeginScene();
    SetProjection();
    const Pnt3 p = m_gl.Conv2Dto3D(point.x, point.y, ref);
    m_gl.EndScene();
    return p;
}

void CGLView::OnLButtonDown(UINT nFlags, CPoint point) {
    m_LastPt = point;
    m_bLButtonDown = true;
    m_GrabbedPt = GrabPoint(point);
    if (AltDown() && GetCapture() != this) SetCapture();
    CView::OnLButtonDown(nFlags, point);
}

void CGLView::OnRButtonDown(UINT nFlags, CPoint point) {
    m_bRButtonDown = true;
    m_LastPt = point;
    if (AltDown() && GetCapture() != this) SetCapture();
    CView::OnRButtonDown(nFlags, point);
}

void CGLView::OnMButtonDown(UINT nFlags, CPoint point) {
    m_bMButtonDown = true;
    m_LastPt = point;
    if (GetCapture() != this) SetCapture();
    CView::OnMButtonDown(nFlags, point);
}

void CGLView::ReleaseCaptureWhenUp() {
    if (!m_bLButtonDown && !m_bMButtonDown && !m_bRButtonDown && GetCapture() == this) ReleaseCapture();
}

void CGLView::OnLButtonUp(UINT nFlags, CPoint point) {
    m_bLButtonDown = false;
    ReleaseCaptureWhenUp();
    CView::OnLButtonUp(nFlags, point);
}

void CGLView::OnRButtonUp(UINT nFlags, CPoint point) {
    m_bRButtonDown = false;
    ReleaseCaptureWhenUp();
    CView::OnRButtonUp(nFlags, point);
}

void CGLView::OnMButtonUp(UINT nFlags, CPoint point) {
    m_bMButtonDown = false;
    ReleaseCaptureWhenUp();
    CView::OnMButtonUp(nFlags, point);
}

void CGLView::OnMButtonDblClk(UINT, CPoint) { ZoomAll(); }

void CGLView::SetNavigationCursor(unsigned id) {
    CRenderResourceScope scope;
    if (HCURSOR c = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(id))) ::SetCursor(c);
}

void CGLView::ShowNavigationCursor(int op) { SetNavigationCursor(op == 0 ? 144 : op == 1 ? 5014 : 149); }

void CGLView::SetCurCursor() { ::SetCursor(::LoadCursor(nullptr, IDC_ARROW)); }

void CGLView::OnMouseMove(UINT nFlags, CPoint point) {
    const double dx = point.x - m_LastPt.x, dy = point.y - m_LastPt.y;
    const Pnt3 p = GrabPoint(point);
    const int op = m_nMouseOp;
    if (op != -1) {
        if (GetCapture() != this) SetCapture();
        if (op == 2) {
            Zoom(std::fabs(dx) - std::fabs(dy) >= 0 ? -dx : dy);
            ShowNavigationCursor(op);
            Render();
        } else if (op == 0) {
            m_dTilt += -kRotateFactor * dy;
            if (m_nRotateAxis == 1) {
                m_Node.Rotate(nullptr, Pnt3(1, 0, 0), -kRotateFactor * dy);
            } else if (m_nRotateAxis == 2 || CtrlDown()) {
                m_Node.Rotate(&m_Node, Pnt3(0, 1, 0), -kRotateFactor * dx);
            } else if (m_nRotateAxis == 3) {
                m_Node.Rotate(&m_Node, Pnt3(0, 0, 1), -kRotateFactor * dx);
            } else {
                m_Node.Rotate(&m_Node, Pnt3(0, 1, 0), -kRotateFactor * dx);
                m_Node.Rotate(nullptr, Pnt3(1, 0, 0), -kRotateFactor * dy);
            }
            SetViewDir();
            ShowNavigationCursor(op);
            Render();
        } else if (op == 1) {
            m_gl.BeginScene();
            SetProjection();
            SetModelView();
            const Pnt3 a = m_gl.Conv2Dto3D(m_LastPt.x, m_LastPt.y, Pnt3(0, 0, 0));
            const Pnt3 b = m_gl.Conv2Dto3D(point.x, point.y, Pnt3(0, 0, 0));
            m_gl.EndScene();
            m_Node.Translate(nullptr, b - a);
            SetViewDir();
            ShowNavigationCursor(op);
            Render();
        }
    }
    m_LastPt = point;
    m_GrabbedPt = p;
    if (op == -1) SetCurCursor();
    if (m_pStatusBar) ShowStatusCoordinateInfo(point);
    CView::OnMouseMove(nFlags, point);
}

BOOL CGLView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
    m_dViewSize = std::clamp(m_dViewSize - double(float(zDelta) * kWheelFactor), kMinViewSize, kMaxViewSize);
    Render();
    CView::OnMouseWheel(nFlags, zDelta, pt);
    return TRUE;
}

// ---- status bar ----

void CGLView::ShowStatusCoordinateInfo(const CPoint& point) {
    if (!m_pStatusBar) return;
    m_gl.BeginScene();
    SetProjection();
    const Pnt3 p = m_gl.Conv2Dto3D(point.x, point.y, Pnt3(0, 0, 0));
    m_gl.EndScene();
    ShowStatusCoordinateInfo(p);
}

void CGLView::ShowStatusCoordinateInfo(const Pnt3& p) {
    // The unit and precision are the document's; without one there is nothing to show them in.
    if (!m_pStatusBar || !m_pDocInterface) return;
    const double s = m_pDocInterface->GetUnitScale();
    const CString f = m_pDocInterface->GetPrecision();
    const char* axes[3] = {"x:", "y:", "z:"};
    const double v[3] = {p.x, p.y, p.z};
    for (int i = 0; i < 3; ++i) {
        char num[64] = "";
        if (!f.IsEmpty()) std::snprintf(num, sizeof num, f.GetString(), v[i] / s);
        CString text(axes[i]);
        text += num;
        m_pStatusBar->SetPaneText(i + 1, text.GetString(), TRUE);
    }
}

// ---- size, activation, erase, destroy ----

void CGLView::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    if (!m_gl.Initialized()) return;
    m_gl.OnSize();
    m_gl.BeginScene();
    SetProjection();
    m_gl.EndScene();
    // A surface of the new size holds no picture yet.
    Render();
}

void CGLView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
    const bool active = bActivate == TRUE;
    if (active != m_bActive) {
        m_bActive = active;
        Render();
    }
    CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

BOOL CGLView::OnEraseBkgnd(CDC*) { return TRUE; }

void CGLView::OnDestroy() {
    m_gl.Release();
    CView::OnDestroy();
}
