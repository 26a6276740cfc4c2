// The deformation display of the 2D view, beside the 3D view's: the pieces in their deformation
// colours, the range of each selected piece, the warp and weft legend fixed to the window, and the
// value under the cursor in the status bar.
#include <GL/gl.h>

#include <cmath>

#include "core/draw/GLDraw.h"
#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "platform/Resources.h"
#include "platform/ui/Frame.h"
#include "render/OpenGLText.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

bool ValidFace(const qorb::CToyMesh& piece, const qorb::ZFace& f) {
    const int nv = piece.GetVSize();
    for (int k = 0; k < 3; ++k)
        if (f.p(k) < 0 || f.p(k) >= nv) return false;
    return true;
}

// Every face smooth-shaded in its corners' vertex colours, facing up when withNormal.
void DrawVertexColouredFaces(const qorb::CToyMesh& piece, bool withNormal) {
    glShadeModel(GL_SMOOTH);
    glBegin(GL_TRIANGLES);
    for (int f = 0; f < piece.GetFSize(); ++f) {
        const qorb::ZFace& face = piece.GetF(f);
        if (!ValidFace(piece, face)) continue;
        if (withNormal) glNormal3d(0, 0, 1);
        for (int k = 0; k < 3; ++k) {
            const qorb::ZVert& v = piece.GetV(face.p(k));
            glColor3f(v.Color()[0], v.Color()[1], v.Color()[2]);
            glVertex3d(v.Co2d().x, v.Co2d().y, v.Co2d().z);
        }
    }
    glEnd();
}

} // namespace

void CPatView::ShowDeformColorIn2D(qorb::CToyMesh* piece, bool, bool wire) {
    if (!piece || piece->GetFSize() == 0) return;
    if (!piece->WhetherDeformValCalculated()) piece->VertCurvatureColor(true);
    if (wire) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    DrawVertexColouredFaces(*piece, false);
    if (wire) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void CPatView::ShowPrincipalTensionDirectionIn2D(qorb::CToyMesh* piece) {
    // The pieces keep one colour per vertex: the 3D view's tension display writes its colour-scale
    // colour of the principal tension there.
    if (piece) DrawVertexColouredFaces(*piece, true);
}

void CPatView::ShowDeformationRange() {
    qorb::ZModel* model = GetModel();
    if (!model || model->GetUnwrappedMeshSize() <= 1) return;
    GLfloat saved[4];
    glGetFloatv(GL_CURRENT_COLOR, saved);
    for (int i : model->GetSelUnwrappedMeshIdxArr()) {
        if (i < 0 || i >= model->GetUnwrappedMeshSize() - 1) continue;
        const qorb::CToyMesh* piece = model->GetUnwrappedMesh(i);
        if (!piece || !piece->m_bVisible) continue;
        const qorb::Pnt4 box = piece->ComputeBoundingBox2D(true, false);
        CString text;
        text.Format("%.2f%% ~ %.2f%%", 100 * piece->GetMinDeformVal(), 100 * piece->GetMaxDeformVal());
        COpenGLText label;
        label.SetPosition(qorb::Pnt3((box.x + box.z) / 2 - 25, box.y - 25, 1000));
        label.SetScale(GetViewSize() / 700);
        label.Display(text, GetTextAgent());
    }
    glColor4fv(saved);
}

void CPatView::ShowColorSign() {
    qorb::ZModel* model = GetModel();
    if (!model || model->GetUnwrappedMeshSize() <= 1) return;
    GLfloat saved[4], width = 1.0f;
    glGetFloatv(GL_CURRENT_COLOR, saved);
    glGetFloatv(GL_LINE_WIDTH, &width);
    glLineWidth(1.0f);
    const qorb::Pnt3 o(0, 0, 0);
    auto at = [&](int x, int y) {
        qorb::Pnt3 p = m_gl.Conv2Dto3D(x, y, o);
        p.z = 1000;
        return p;
    };
    const qorb::Pnt3 C = at(50, 60), A = at(90, 60), B = at(105, 60), D = at(50, 110), E = at(0, 60), F = at(50, 5);
    const double r = std::hypot(A.x - C.x, A.y - C.y);
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < 180; ++i) {
        float red = 0, green = 0, blue = 0;
        ConvertHLS2RGB(float(i * 240.0 / 180.0), 0.5f, 1.0f, &red, &green, &blue);
        glColor3f(red, green, blue);
        const double a0 = (i - 45) * kDegree, a1 = (i - 44) * kDegree;
        glVertex3d(C.x, C.y, C.z);
        glVertex3d(C.x + r * std::cos(a0), C.y + r * std::sin(a0), C.z);
        glVertex3d(C.x + r * std::cos(a1), C.y + r * std::sin(a1), C.z);
    }
    glEnd();
    glColor3f(0.3f, 0.3f, 0.3f);
    glBegin(GL_LINES);
    glVertex3d(E.x, E.y, E.z);
    glVertex3d(B.x, B.y, B.z);
    glVertex3d(D.x, D.y, D.z);
    glVertex3d(F.x, F.y, F.z);
    glEnd();
    const double len = 0.2 * r, half = 0.08 * r;
    // Heads pointing along the axes: right at B, up at F (the model's y runs up the window).
    const double up = F.y > D.y ? 1.0 : -1.0, right = B.x > E.x ? 1.0 : -1.0;
    glBegin(GL_TRIANGLES);
    glVertex3d(B.x, B.y, B.z);
    glVertex3d(B.x - right * len, B.y + half, B.z);
    glVertex3d(B.x - right * len, B.y - half, B.z);
    glVertex3d(F.x, F.y, F.z);
    glVertex3d(F.x - half, F.y - up * len, F.z);
    glVertex3d(F.x + half, F.y - up * len, F.z);
    glEnd();
    COpenGLText label;
    label.SetScale(TextScale(700.0));
    label.SetPosition(qorb::Pnt3(B.x + right * 0.1 * r, B.y - 0.1 * r, 1000));
    label.Display(CString("Weft"), GetTextAgent());
    label.SetPosition(qorb::Pnt3(F.x + 0.1 * r, F.y - up * 0.1 * r, 1000));
    label.Display(CString("Warp"), GetTextAgent());
    glLineWidth(width);
    glColor4fv(saved);
}

void CPatView::GetDeformValueOnMouseMove(CPoint point) {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    const int index = editEngine.PickPiece(point, false);
    qorb::CToyMesh* piece = index >= 0 ? model->GetUnwrappedMesh(index) : nullptr;
    if (!piece) {
        deformValueShown = false;
    } else if (!piece->m_bVisible) {
        deformValueShown = false;
        return;
    } else {
        const int f = editEngine.PickPieceFace(point, piece);
        deformValueShown = false;
        if (f >= 0 && f < piece->GetFSize() && ValidFace(*piece, piece->GetF(f))) {
            const qorb::Pnt3 p = ModelPoint(point);
            double w0 = 0, w1 = 0, w2 = 0;
            piece->Get2DBaryInfo(p, f, w0, w1, w2);
            const qorb::ZFace& face = piece->GetF(f);
            deformValue = w0 * piece->GetV(face.p(0)).GetDeformation() + w1 * piece->GetV(face.p(1)).GetDeformation() +
                          w2 * piece->GetV(face.p(2)).GetDeformation();
            deformValueShown = true;
        }
    }
    CStatusBar* bar = PromptBar();
    if (!bar || bar->GetCount() < 2) return;
    CString text;
    if (modelView && modelView->m_bShowDeform && deformValueShown) text.Format(platform::Tr("变形量：  %.2f%%"), 100 * deformValue);
    bar->SetPaneText(1, text);
}
