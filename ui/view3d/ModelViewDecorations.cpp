// The pattern symbols the pieces carry on the model: grain lines, marks and notches. Each is drawn
// only where the model faces under it are shown, so that symbols of a hidden part go with it.
#include <GL/gl.h>

#include "core/draw/GLDraw.h"
#include "core/mesh/GeoAngles.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

using qorb::CToyMesh;
using qorb::Pnt3;

namespace {

// Every corner of the piece face lies on a shown model face (a corner on none hides it).
bool AllCornersOnShownFaces(const CToyMesh& piece, const qorb::ZFace& face, const CToyMesh& model) {
    for (int k = 0; k < 3; ++k) {
        const int v = face.p(k);
        if (v < 0 || v >= piece.GetVSize()) return false;
        const int m = piece.GetV(v).parentFaceId;
        if (m < 0 || m >= model.GetFSize() || !model.GetF(m).GetVisible()) return false;
    }
    return true;
}

// A corner lies on a model face that is hidden.
bool AnyCornerOnHiddenFace(const CToyMesh& piece, const qorb::ZFace& face, const CToyMesh& model) {
    for (int k = 0; k < 3; ++k) {
        const int v = face.p(k);
        if (v < 0 || v >= piece.GetVSize()) continue;
        const int m = piece.GetV(v).parentFaceId;
        if (m >= 0 && m < model.GetFSize() && !model.GetF(m).GetVisible()) return true;
    }
    return false;
}

// The four polylines of an arrow, each segment lifted along the normal of the face under it.
void DrawArrowParts(const CToyMesh& piece, const qorb::CGline& arrow, const CToyMesh& model, double lift) {
    for (int part = 0; part < 4; ++part) {
        const qorb::cvector<Pnt3>& pts = arrow.partPts[part];
        const qorb::cvector<int>& faces = arrow.partFaces[part];
        for (int j = 0; j + 1 < int(pts.size()); ++j) {
            if (j >= int(faces.size())) break;
            const int f = faces[j];
            if (f < 0 || f >= piece.GetFSize()) continue;
            const qorb::ZFace& face = piece.GetF(f);
            if (!AllCornersOnShownFaces(piece, face, model)) continue;
            const Pnt3 up = face.Normal() * lift;
            DrawLine(pts[j] + up, pts[j + 1] + up);
        }
    }
}

}  // namespace

void CModelView::DrawGrainLines() {
    qorb::ZModel* model = GetModel();
    if (!m_bShowGrainLines || !model || model->GetUnwrappedMeshSize() <= 1) return;
    const int n = model->GetUnwrappedMeshSize();
    const int current = model->GetSelUnwrappedMeshIdx();
    for (int i = 0; i + 1 < n; ++i) {
        const CToyMesh* piece = model->GetUnwrappedMesh(i);
        if (!piece || !model->IsLayerShow(piece->GetUnwrappedMeshLayerId()) || !piece->m_bShow) continue;
        const bool selectedHere = i == current && m_nArrowIndex >= 0 && m_pArrowMesh == piece;
        for (const qorb::CGline& arrow : piece->m_Arrows) {
            if (selectedHere)
                DrawSelGrainLine();
            else
                DrawGrainLine(*piece, arrow);
        }
    }
    const CToyMesh& patch = m_EditEngine.m_patchMesh;
    if (!patch.m_bShow) return;
    for (const qorb::CGline& arrow : patch.m_Arrows) {
        if (m_nArrowIndex >= 0 && m_pArrowMesh)
            DrawSelGrainLine();
        else
            DrawGrainLine(patch, arrow);
    }
}

void CModelView::DrawGrainLine(const CToyMesh& piece, const qorb::CGline& arrow) {
    const qorb::ZModel* model = GetModel();
    if (!model) return;
    GLfloat saved[4], width = 1;
    glGetFloatv(GL_CURRENT_COLOR, saved);
    glGetFloatv(GL_LINE_WIDTH, &width);
    const COLORREF c = m_Colors.crGrainLine;
    glColor3f(GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f);
    glLineWidth(1);
    DrawArrowParts(piece, arrow, model->Get3DMesh(), 1.8);
    glLineWidth(width);
    glColor4fv(saved);
}

void CModelView::DrawSelGrainLine() {
    qorb::ZModel* model = GetModel();
    if (!model || m_nArrowPiece < -1) return;
    const CToyMesh* piece = m_nArrowPiece == -1 ? &m_EditEngine.m_patchMesh : m_EditEngine.GetPiece(m_nArrowPiece);
    if (!piece || m_nArrowIndex < 0 || m_nArrowIndex >= int(piece->m_Arrows.size())) return;
    GLfloat saved[4], width = 1;
    glGetFloatv(GL_CURRENT_COLOR, saved);
    glGetFloatv(GL_LINE_WIDTH, &width);
    glColor3f(0, 0, 0);
    glLineWidth(1);
    DrawArrowParts(*piece, piece->m_Arrows[m_nArrowIndex], model->Get3DMesh(), 1.6);
    glLineWidth(width);
    glColor4fv(saved);
}

void CModelView::DrawMarks() {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDoc();
    if (!model || !doc || model->GetUnwrappedMeshSize() < 2) return;
    const CToyMesh& surface = model->Get3DMesh();
    const int n = model->GetUnwrappedMeshSize();
    const int current = model->GetSelUnwrappedMeshIdx();
    const int selectedMark = doc->State().m_nSelMark;
    for (int i = 0; i + 1 < n; ++i) {
        const CToyMesh* piece = model->GetUnwrappedMesh(i);
        if (!piece || !model->IsLayerShow(piece->GetUnwrappedMeshLayerId()) || !piece->m_bShow) continue;
        for (int k = 0; k < int(piece->m_MarkPts.size()); ++k) {
            const qorb::CMarkPoint& mark = piece->m_MarkPts[k];
            if (i == current && k == selectedMark)
                glColor3f(0, 0, 0);
            else
                glColor3f(1, 0, 0);
            if (mark.face < 0 || mark.face >= piece->GetFSize()) continue;
            const qorb::ZFace& face = piece->GetF(mark.face);
            if (!IsSharpAngleOf2Vectors(face.Normal(), m_ViewDir)) continue;
            // A corner on no model face counts as shown.
            if (AnyCornerOnHiddenFace(*piece, face, surface)) continue;
            DrawMarkPoint(mark);
        }
    }
}

void CModelView::DrawNotches() {
    qorb::ZModel* model = GetModel();
    // The notch switch hides them here as in the pattern view.
    if (!model || !m_bShowNotches) return;
    const CToyMesh& surface = model->Get3DMesh();
    glDisable(GL_LIGHTING);
    GLfloat saved[4], width = 1;
    glGetFloatv(GL_CURRENT_COLOR, saved);
    glGetFloatv(GL_LINE_WIDTH, &width);
    glLineWidth(2);
    const int n = model->GetUnwrappedMeshSize();
    for (int i = 0; i + 1 < n; ++i) {
        const CToyMesh* piece = model->GetUnwrappedMesh(i);
        if (!piece || !model->IsLayerShow(piece->GetUnwrappedMeshLayerId()) || !piece->m_bShow) continue;
        for (const qorb::CNotch3D& notch : piece->m_Notch3D) {
            const bool selected = m_nSelNotch == (m_bNotchGroupSelected ? notch.groupId : notch.markId);
            const COLORREF c = selected ? 0 : m_Colors.crNotch;
            glColor3f(GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f);
            bool hidden = false;
            for (int f : notch.faces)
                if (f >= 0 && f < piece->GetFSize() && AnyCornerOnHiddenFace(*piece, piece->GetF(f), surface)) hidden = true;
            if (hidden) continue;
            for (const qorb::C3DLine& line : notch.lines) line.Draw(piece, m_ViewDir, 0.2);
            if (selected && notch.faces[0] >= 0 && notch.faces[0] < piece->GetFSize())
                DrawPoint(piece->GetVertexBy3DBaryInfo(notch.faces[0], notch.bary[0]), m_dMarkerRadius);
        }
    }
    glColor4fv(saved);
    glLineWidth(width);
    glEnable(GL_LIGHTING);
}
