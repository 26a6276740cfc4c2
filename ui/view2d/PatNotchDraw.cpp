// The notches in the 2D view: those on cut lines (kept on the model, shown on every piece that
// carries them) and the pieces' own 2D notches, above the pieces at z 15. A record that names a line
// or faces its piece does not have is not drawn.
#include <GL/gl.h>

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "render/GlColour.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatNotchShape.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

constexpr double kNotchZ = 15.0;
// The colour word of the selected notches, button holes and marks.
constexpr int kSelectionSlot = 6;

bool IsSelectedNotch(const CModelView* mv, const qorb::CNotch3D& n) {
    return mv && mv->m_nSelNotch != -1 && mv->m_nSelNotch == (mv->m_bNotchGroupSelected ? n.groupId : n.markId);
}

} // namespace

void CPatView::ShowOneNotch(qorb::CNotch3D& notch, qorb::CToyMesh* piece) {
    if (!piece || !IsNotch3DOnPiece(notch, *piece)) return;
    GLfloat width = 1;
    glGetFloatv(GL_LINE_WIDTH, &width);
    glLineWidth(2.0f);
    if (!(piece->GetAverageLengthOfEdges() > 0)) piece->ComputeAverageEdgeLength();
    DrawNotchOctagon(notch.pts2D[0], pointSize, IsSelectedNotch(modelView, notch), kNotchZ);
    DrawNotchShape(notch.shape, notch.length, notch.pts2D, kNotchZ);
    glLineWidth(width);
}

void CPatView::Show2DNotch() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!doc || !model || !modelView || !modelView->m_bShowNotches || doc->GetCurLayerId() == -1) return;
    GLfloat colour[4], width = 1;
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_LINE_WIDTH, &width);
    glLineWidth(2.0f);
    const unsigned long notchColour = modelView->m_Colors.crNotch;
    const int count = model->GetUnwrappedMeshSize() - 1;
    for (int i = 0; i < count; ++i) {
        qorb::CToyMesh* piece = model->GetUnwrappedMesh(i);
        if (!piece || !piece->m_bShow || !piece->m_bVisible || !doc->IsLayerShow(piece->GetUnwrappedMeshLayerId()))
            continue;
        for (size_t k = 0; k < piece->m_Notch2D.size(); ++k) {
            const qorb::CNotch2D& n = piece->m_Notch2D[k];
            if (!IsNotch2DOnPiece(n, *piece)) continue;
            // The index alone marks the picked one, on whichever piece it lies.
            const bool picked = int(k) == sel2DNotch;
            GlColour(picked ? patColors[kSelectionSlot] : notchColour);
            DrawNotchOctagon(n.pts[0], pointSize, picked, kNotchZ);
            DrawNotchShape(n.shape, n.length, n.pts, kNotchZ);
        }
    }
    if (sel2DNotch >= 0 && IsActive()) {
        const double scale = doc->GetUnitScale() * doc->GetMeshScale();
        const double f = scale > 0 ? scale : 1.0;
        ShowValueText(segmentLengthPos[0], float(segmentLength1 / f));
        ShowValueText(segmentLengthPos[1], float(segmentLength2 / f));
    }
    glColor4fv(colour);
    glLineWidth(width);
}
