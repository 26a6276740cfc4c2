// The frame of the 3D view: its passes in order, the model surface by render mode and the snap
// and cross markers.
#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

using qorb::Pnt3;

namespace {

constexpr double kMarkerDepth = 2000, kPartLengthMarkerDepth = 10;
constexpr double kSnapCrossHalf = 8;

void SetColor(COLORREF c, float alpha) {
    glColor4f(GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f, alpha);
}

// Unlit one-pixel lines in a colour of their own, so that a marker has its colour and not the shade
// of a lit surface; the colour, width and lighting come back afterwards.
struct UnlitOverlayLines {
    GLfloat color[4], width;
    GLboolean lit;
    explicit UnlitOverlayLines(COLORREF c) {
        glGetFloatv(GL_CURRENT_COLOR, color);
        glGetFloatv(GL_LINE_WIDTH, &width);
        lit = glIsEnabled(GL_LIGHTING);
        glDisable(GL_LIGHTING);
        SetColor(c, 1);
        glLineWidth(1);
    }
    ~UnlitOverlayLines() {
        if (lit) glEnable(GL_LIGHTING);
        glLineWidth(width);
        glColor4fv(color);
    }
};

} // namespace

void CModelView::OnInitialUpdate() {
    CGLView::OnInitialUpdate();
    if (CWyDoc* doc = GetDoc()) {
        m_DocHooks.view = this;
        doc->m_pModelViewHooks = &m_DocHooks;
    }
}

void CModelView::DrawFrame() {
    if (!m_gl.Initialized()) return;
    UpdateMenuByCaption();
    // Alt is read once: while it is held the user navigates and no tool feedback is drawn.
    const bool alt = GetAsyncKeyState(VK_MENU) < 0;
    m_bAltAtFrame = alt;
    m_gl.BeginScene();
    SetProjection();
    const Pnt3 origin(0, 0, 0);
    m_dMarkerRadius = (m_gl.Conv2Dto3D(3, 0, origin) - m_gl.Conv2Dto3D(0, 0, origin)).GetLength();
    SetModelView();

    glLineWidth(1);
    glClearColor(GetRValue(m_Colors.crBackground) / 255.0f, GetGValue(m_Colors.crBackground) / 255.0f,
                 GetBValue(m_Colors.crBackground) / 255.0f, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_LIGHTING);

    if (m_bShowGrid) DrawBackgroundGrid();
    if (m_bShowRuler) DrawRuler();
    DrawBackgroundImage();

    RotAxis();
    qorb::ZModel* model = GetModel();
    if (model && model->Get3DMesh().GetVSize() > 0 && model->Get3DMesh().GetFSize() > 0) {
        if (!m_bStretchMode) DrawModelSurface(m_nRenderMode, model->Get3DMesh());
        DrawPieces();
        DrawWorkPatch();

        // The snap marker; its place is remembered for the click even when none is drawn.
        m_bSnapMarkerShown = false;
        if (!alt && (m_bSnapFound || m_bNotchHover || m_EditEngine.m_bSnapOnCrossing)) {
            const COLORREF contrast = 0xFFFFFF - (m_Colors.crModel & 0xFFFFFF);
            const bool snapSwitch = GetDoc()->State().m_bSnap;
            if (m_bSnapIsVertex) {
                if (m_nToolMode != TOOL_PART_LENGTH && m_nToolMode != TOOL_DELETE_CTRLPT)
                    DrawCrossMarker(m_ptSnap, contrast, kSnapCrossHalf);
            } else if (snapSwitch && !m_bNotchDragging) {
                DrawRectAroundPoint(m_ptHoverMark, m_ptSnap, m_EditEngine.m_pickDist, contrast);
            }
            m_ptSnapMarker = m_ptSnap;
            m_ptSnapMarkerScreen = m_ptHoverMark;
            m_bSnapMarkerShown = true;
        }
        DrawModelLines();
        if (m_nToolMode == TOOL_NONE && m_bDragPreview && m_bLButtonDown && !m_EditEngine.m_selCtrlPtIds.empty())
            DrawDragPreview();
        DrawDockOverlay();
        DrawMeasureOverlay();
        DrawContourDeformOverlay();
        // The horizontal or vertical guide of the straight line and the cutting plane: its point is
        // what the next click takes.
        if (GetDoc()->State().m_bSnap && m_bAlignGuideAllowed && !m_bSnapFound &&
            (m_nToolMode == TOOL_LINE || m_nToolMode == TOOL_CUT_PLANE) && !alt && !IsViewNavMode() &&
            !m_bSnapIsVertex && !m_EditEngine.m_bSnapOnCrossing) {
            CPoint aligned;
            if (!m_bShiftDown && DrawAlignGuide(m_ptGuideStart, m_ptGuideStartScreen.x, m_ptGuideStartScreen.y,
                                                m_ptGuideCursorScreen.x, m_ptGuideCursorScreen.y, m_ptAlignBase,
                                                m_EditEngine.m_pickDist, aligned)) {
                m_bSnapMarkerShown = true;
                m_ptSnapMarkerScreen = aligned;
            } else {
                m_bSnapMarkerShown = false;
            }
        }
        // The passes of the pieces, lines, decorations, previews, overlays and gizmos join here.
        DrawGrainLines();
        DrawNotches();
        DrawMarks();
        // The transform gizmos come last, over everything.
        if (m_nToolMode == TOOL_MODEL_MOVE) DrawMoveGizmo();
        else if (m_nToolMode == TOOL_MODEL_SCALE) DrawScaleGizmo();
        else if (m_nToolMode == TOOL_MODEL_ROTATE) DrawRotateGizmo();
    }
    ReleaseUnusedDrawData();
    m_gl.Flip();
    m_gl.EndScene();
}

void CModelView::DrawModelSurface(int renderMode, const qorb::CToyMesh& mesh) {
    CWyDoc* doc = GetDoc();
    if (!doc || !doc->GetModel()) return;
    ModelSurfaceStyle style;
    style.model = m_Colors.crModel;
    style.opacity = renderMode >= 2 ? CModelSurface::kTransparentOpacity : 1.0;
    style.wire = m_Colors.crModelMesh;
    style.showTexture = m_bShowModelTexture;
    m_Surface.DrawModelSurface(renderMode, mesh, style, &doc->GetScene(), &m_gl);
}

bool CModelView::DrawAlignGuide(const Pnt3& start, int, int, int cursorX, int cursorY, const Pnt3& reference,
                                double tolerance, CPoint& out) {
    Pnt3 s, r;
    m_gl.Conv3Dto2D(&s, &start);
    m_gl.Conv3Dto2D(&r, &reference);
    const CPoint startAt(int(std::lround(s.x)), int(std::lround(s.y)));
    CPoint cursor(int(std::lround(r.x)), int(std::lround(r.y)));
    if (std::abs(cursorX - cursor.x) + std::abs(cursorY - cursor.y) < 3) cursor = CPoint(cursorX, cursorY);
    CPoint A;
    if (m_nClickCount < 1 || !GetHorizontalPtOrVerticalPt(startAt, cursor, tolerance, A)) return false;
    const Pnt3& d = GetViewDirection();
    const Pnt3 origin(0, 0, 0);
    // The aligned point, marked in the plane of the start point.
    DrawCrossMarker(m_gl.Conv2Dto3D(A.x, A.y, start), RGB(0, 0, 0), kSnapCrossHalf);
    // Dashes of 9 pixels with gaps of 3 through the start along the aligned axis, towards A.
    const bool vertical = std::abs(A.x - startAt.x) <= std::abs(A.y - startAt.y);
    const int sign = vertical ? (A.y < startAt.y ? -1 : 1) : (A.x < startAt.x ? -1 : 1);
    const Pnt3 zero = m_gl.Conv2Dto3D(0, 0, origin);
    auto along = [&](int pixels) {
        const int v = sign * pixels;
        return (vertical ? m_gl.Conv2Dto3D(0, v, origin) : m_gl.Conv2Dto3D(v, 0, origin)) - zero;
    };
    const Pnt3 dash = along(9), gap = along(3);
    const UnlitOverlayLines black(RGB(0, 0, 0));
    glBegin(GL_LINES);
    for (int way : {1, -1}) {
        Pnt3 p = start + d * kMarkerDepth;
        for (int k = 0; k < 108; ++k) {
            const Pnt3 q = p + dash * double(way);
            glVertex3d(p.x, p.y, p.z);
            glVertex3d(q.x, q.y, q.z);
            p = q + gap * double(way);
        }
    }
    glEnd();
    m_ptSnap = m_gl.Conv2Dto3D(A.x, A.y, origin);
    out = A;
    return true;
}

void CModelView::DrawCrossMarker(const Pnt3& p, COLORREF color, double h) {
    Pnt3 w;
    m_gl.Conv3Dto2D(&w, &p);
    const Pnt3 origin(0, 0, 0);
    const Pnt3& d = GetViewDirection();
    const double D = m_nToolMode == TOOL_PART_LENGTH ? kPartLengthMarkerDepth : kMarkerDepth;
    const Pnt3 plane = p + d * D;
    // A window corner unprojected and moved along the view direction onto the marker's plane.
    auto corner = [&](double dx, double dy) {
        const Pnt3 q = m_gl.Conv2Dto3D(int(std::lround(w.x + dx)), int(std::lround(w.y + dy)), origin);
        return q + d * ((plane - q).dotmultiple(d));
    };
    // The corners read the matrices, which OpenGL refuses between glBegin and glEnd.
    const Pnt3 ends[4] = {corner(-h, -h), corner(h, h), corner(h, -h), corner(-h, h)};
    const UnlitOverlayLines lines(color);
    glBegin(GL_LINES);
    for (const Pnt3& q : ends) glVertex3d(q.x, q.y, q.z);
    glEnd();
}
