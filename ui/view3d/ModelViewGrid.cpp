// The screen-aligned background passes of the 3D view: grid, ruler and background image.
#include <GL/gl.h>

#include "qorb/Scene.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/BackgroundGrid.h"
#include "ui/view3d/ModelView.h"

namespace {

constexpr double kGridStep = 10.0, kInchStep = 25.4;
constexpr int kUnitMillimetre = 1, kUnitInch = 2;
constexpr double kImageDepth = -500;

// The colour in force (and the line width) before a pass, back after it, lighting on again.
class PassState {
public:
    PassState() {
        glGetFloatv(GL_CURRENT_COLOR, m_color);
        glGetFloatv(GL_LINE_WIDTH, &m_width);
        glDisable(GL_LIGHTING);
    }
    ~PassState() {
        glLineWidth(m_width);
        glColor4fv(m_color);
        glEnable(GL_LIGHTING);
    }
    PassState(const PassState&) = delete;
    PassState& operator=(const PassState&) = delete;

private:
    GLfloat m_color[4];
    GLfloat m_width;
};

} // namespace

// The frame of both passes from the window corners; false when there is nothing to lay out.
static bool LayOut(CModelView& view, Cgl& gl, double stepLength, BackgroundFrame& f) {
    CWyDoc* doc = view.GetDoc();
    const qorb::Pnt3 origin(0, 0, 0);
    const qorb::Pnt3 T = gl.Conv2Dto3D(0, 0, origin), R = gl.Conv2Dto3D(gl.Width(), gl.Height(), origin);
    const double meshScale = doc ? doc->GetMeshScale() : 1.0;
    return MakeBackgroundFrame(T, R, view.GetViewSize(), meshScale, stepLength, f);
}

void CModelView::DrawBackgroundGrid() {
    BackgroundFrame f;
    if (!LayOut(*this, m_gl, kGridStep, f)) return;
    PassState state;
    DrawGridLines(f);
}

void CModelView::DrawRuler() {
    CWyDoc* doc = GetDoc();
    const int unit = doc ? doc->unit : 0;
    BackgroundFrame f;
    if (!LayOut(*this, m_gl, unit == kUnitInch ? kInchStep : kGridStep, f)) return;
    PassState state;
    DrawRulerMarks(f);
    const double factor = unit == kUnitMillimetre ? 10.0 / doc->GetUnitScale() : 1.0;
    DrawRulerNumbers(f, factor, m_Text, m_TextAgent);
}

void CModelView::DrawBackgroundImage() {
    CWyDoc* doc = GetDoc();
    if (!doc || !doc->State().m_bBGImage || !m_bShowBgImage) return;
    const DocState& s = doc->State();
    qorb::Texture* texture = nullptr;
    if (s.m_BGTexture >= 0) {
        // A texture entry that is missing draws nothing.
        if (s.m_BGTexture >= int(doc->GetScene().GetTextureCount())) return;
        texture = doc->GetScene().GetTexture(s.m_BGTexture);
        if (!texture) return;
    }
    PassState state;
    glColor3f(1, 1, 1);
    glLineWidth(1);
    const double w = m_fBgImageHalfWidth;
    const double h = s.m_BGWidth > 0 ? w * s.m_BGHeight / s.m_BGWidth : w;
    const double X = m_dBgImageX, Y = m_dBgImageY;
    if (texture) m_gl.SetTexture(texture);
    glNormal3d(0, 0, 1);
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex3d(X - w, Y + h, kImageDepth);
    glTexCoord2d(1, 0);
    glVertex3d(X + w, Y + h, kImageDepth);
    glTexCoord2d(1, 1);
    glVertex3d(X + w, Y - h, kImageDepth);
    glTexCoord2d(0, 1);
    glVertex3d(X - w, Y - h, kImageDepth);
    glEnd();
    if (texture) m_gl.ReleaseTexture(texture);
}
