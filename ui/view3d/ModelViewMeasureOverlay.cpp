// What the measuring tools show over the model: the measured path close to the surface, the measuring
// points, the ruler in front of everything, and the result text upright in the screen plane.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

using qorb::Pnt3;

namespace {

// The measured path lies 25 times the pieces' surface offset in front of the surface.
constexpr double kPathLift = 25 * double(0.05f);
constexpr double kRulerDepth = 20000;
constexpr COLORREF kBlue = 0xFF0000, kRed = 0x0000FF, kBlack = 0;

struct SavedColorAndWidth {
    GLfloat color[4];
    GLfloat width;
    SavedColorAndWidth() {
        glGetFloatv(GL_CURRENT_COLOR, color);
        glGetFloatv(GL_LINE_WIDTH, &width);
    }
    ~SavedColorAndWidth() {
        glLineWidth(width);
        glColor4fv(color);
    }
};

} // namespace

bool CModelView::DrawMeasureSegments() {
    if (m_MeasureSegments.empty()) return false;
    const qorb::ZModel* model = GetModel();
    SavedColorAndWidth saved;
    glColor3f(0, 0, 1);
    glLineWidth(2);
    const Pnt3& d = GetViewDirection();
    const Pnt3 lift = d * kPathLift;
    glBegin(GL_LINES);
    for (const qorb::_LineSegment& s : m_MeasureSegments) {
        // Stretches on faces turned away stay hidden with their faces.
        const bool facing = !model || s.face < 0 || s.face >= model->Get3DMesh().GetFSize() ||
                            model->Get3DMesh().GetF(s.face).Normal().dotmultiple(d) > 0;
        if (!facing) continue;
        const Pnt3 a = s.start + lift, b = s.end + lift;
        glVertex3d(a.x, a.y, a.z);
        glVertex3d(b.x, b.y, b.z);
    }
    glEnd();
    return true;
}

void CModelView::DrawMeasureOverlay() {
    // Plain colours: the pass draws without lighting and puts it back.
    // The path and the points lie on the seams' own drawing, so they are drawn over it; faces turned
    // away still hide the path by the facing test.
    const GLboolean lighting = glIsEnabled(GL_LIGHTING), depth = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    switch (m_nToolMode) {
    case TOOL_PART_LENGTH:
        if (m_bMeasureP1 && m_bMeasureP2) DrawMeasureSegments();
        if (m_bMeasureP1) DrawCrossMarker(m_ptMeasureP1, kBlue, 5);
        if (m_bMeasureP2) DrawCrossMarker(m_ptMeasureP2, kBlue, 5);
        if (!m_bAltAtFrame && m_bSnapFound && m_bSnapIsVertex) DrawCrossMarker(m_ptSnap, kBlack, 8);
        break;
    case TOOL_LINE_LENGTH: DrawMeasureSegments(); break;
    case TOOL_RULER: {
        // Navigating cancels the ruler.
        if (m_bAltAtFrame) {
            m_bMeasureP1 = m_bMeasureP2 = false;
            m_nClickCount = 0;
        }
        SavedColorAndWidth saved;
        if (m_bMeasureP1 && m_nClickCount > 0) DrawCrossMarker(m_ptMeasureP1, kRed, 8);
        if (m_bMeasureP2 && m_nClickCount == 2) DrawCrossMarker(m_ptMeasureP2, kRed, 8);
        if (m_bMeasureP1 && m_bMeasureP2) {
            glColor3f(0, 0, 1);
            glLineWidth(2);
            const Pnt3 front = GetViewDirection() * kRulerDepth;
            const Pnt3 a = m_ptMeasureP1 + front, b = m_ptMeasureP2 + front;
            glBegin(GL_LINES);
            glVertex3d(a.x, a.y, a.z);
            glVertex3d(b.x, b.y, b.z);
            glEnd();
        }
        break;
    }
    default: break;
    }
    if (depth) glEnable(GL_DEPTH_TEST);
    DrawMeasureText();
    DrawLengthLabels();
    if (lighting) glEnable(GL_LIGHTING);
}

void CModelView::DrawMeasureText() {
    const int mode = m_nToolMode;
    const bool result = m_bMeasureTextValid &&
                        (mode == TOOL_LINE_LENGTH || mode == TOOL_AREA || (mode == TOOL_PART_LENGTH && m_bMeasureP1 && m_bMeasureP2) ||
                         (mode == TOOL_RULER && m_nClickCount == 2));
    // The drawing tools never set the measurement flag: their text is due while its shown flag is set.
    const bool drawing = m_bShowLengthWhileMoving && (m_bMeasureTextValid || m_bLengthTextShown) &&
                         (mode == TOOL_LINE || mode == TOOL_CURVE);
    if (!(result || drawing) || m_strLengthText.IsEmpty()) return;
    DrawLabelText(m_strLengthText, m_ptMeasureLabel, kBlue);
}

void CModelView::DrawLabelText(const CString& label, const Pnt3& at, COLORREF color) {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    if (!model->m_bModelBoxValid) model->GetBoxOfModel();
    // In front of the whole model wherever it lies: as far from the eye frame's origin as the model
    // box's farthest corner (half the box's diagonal when the model sits round the origin).
    const double* b = model->m_ModelBox;  // z1, z0, x0, x1, y1, y0
    double depth = 0;
    for (int k = 0; k < 8; ++k) {
        const Pnt3 corner(b[2 + (k & 1)], b[4 + ((k >> 1) & 1)], b[(k >> 2) & 1]);
        depth = std::max(depth, (corner * m_Node.GetGlobalMatrix()).GetLength());
    }
    const int width = m_gl.Width() > 0 ? m_gl.Width() : 1;
    // Texts keep the size they had, relative to the window, when the first one was shown.
    if (!m_bRefClientSize) {
        m_dRefClientWidth = width;
        m_dRefClientHeight = m_gl.Height();
        m_bRefClientSize = true;
    }
    const double s = m_dRefClientWidth / width * GetViewSize() / 200;
    m_TextAgent.Init();
    COpenGLText& text = m_Text;
    text.Clear();
    text.SetText(label);
    text.SetScale(0.3 * s);
    if (!text.GetBoundaryBox(m_TextAgent)) return;
    const double h = text.GetScaledHeight();
    text.SetColor(color);
    text.SetPosition(Pnt3(at.x + 0.5 * h, at.y - 1.5 * h, depth));
    // Upright in the screen plane: the camera without the model rotation.
    glPushMatrix();
    SetModelView();
    text.Display(m_TextAgent);
    glPopMatrix();
}
