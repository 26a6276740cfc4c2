// Arranging whole pieces in the 2D view: the matrix layout that packs every piece into rows, and the
// mirrored copies of the selected pieces (or of a picked 2D notch on its own piece).
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

// (min x, max y, max x, min y): of the vertices when the piece has any, else of the spline control
// points from the starting values of a piece without splines.
void PieceExtent(const qorb::CToyMesh& piece, double& minX, double& maxY, double& maxX, double& minY) {
    minX = minY = 1000000;
    maxX = maxY = -1000000;
    auto take = [&](const qorb::Pnt3& p) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    };
    if (piece.GetVSize() > 0) {
        for (int v = 0; v < piece.GetVSize(); ++v) take(piece.GetV(v).Co2d());
        return;
    }
    for (const qorb::CSpline& s : piece.GetSplineVarray())
        for (const qorb::Pnt3& p : s.GetCtrlPointArr()) take(p);
}

// A dashed rectangle one pixel wide over the pieces; the colour and line state stay pushed for the
// caller, which pops them.
void BeginDashedBox(double r, double g, double b, double x0, double y0, double x1, double y1) {
    glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT | GL_ENABLE_BIT);
    glColor3d(r, g, b);
    glLineWidth(1.0f);
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(1, 0xF0F0);
    glBegin(GL_LINE_LOOP);
    glVertex3d(x0, y0, 10);
    glVertex3d(x1, y0, 10);
    glVertex3d(x1, y1, 10);
    glVertex3d(x0, y1, 10);
    glEnd();
}

}  // namespace

void CPatView::CreateMatrixLayout() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return;
    const int n = model->GetUnwrappedMeshSize() - 1;
    if (n < 1) return;
    struct Box {
        float minX, minY, w, h;
    };
    qorb::cvector<Box> boxes;
    float W = 0, H = 0;
    for (int i = 0; i < n; ++i) {
        const qorb::CToyMesh* piece = model->GetUnwrappedMesh(i);
        // A piece without vertices (a drawn rectangle) has its lines' box, not one grown to the origin.
        const qorb::Pnt4 b = piece ? piece->ComputeBoundingBox2D(piece->GetVSize() > 0, true) : qorb::Pnt4(0, 0, 0, 0);
        const bool empty = !(b.z >= b.x && b.w >= b.y);
        const Box box{empty ? 0.0f : float(b.x), empty ? 0.0f : float(b.y), empty ? 0.0f : float(b.z - b.x),
                      empty ? 0.0f : float(b.w - b.y)};
        boxes.push_back(box);
        W += box.w;
        H += box.h;
    }
    const float h = H / float(n);
    // Pieces without height give no row width: nothing is laid out.
    if (!(h > 0)) return;

    DocState& s = doc->State();
    s.m_EditPieces = qorb::cvector<int>();
    for (int i = 0; i < n; ++i)
        if (qorb::CToyMesh* piece = model->GetUnwrappedMesh(i)) {
            s.m_EditPieces.push_back(piece->m_MeshId);
            piece->m_bVisible = true;
        }
    model->ClearSelUnwrappedMeshIdxArr();
    const int k = int(std::sqrt(0.4f * W / h));
    const float R = W / float(k + 1);
    float x = 0, top = 0, rowBottom = 0;
    bool newRow = true;
    for (int i = 0; i < n; ++i) {
        const Box& b = boxes[i];
        const float right = x + b.w, bottom = top - b.h;
        if (qorb::CToyMesh* piece = model->GetUnwrappedMesh(i))
            piece->Translate(qorb::Pnt3(double(x) - b.minX, double(bottom) - b.minY, 0));
        if (bottom < rowBottom || newRow) {
            rowBottom = bottom;
            newRow = false;
        }
        if (right <= R) {
            x = right + 10.0f;
        } else {
            x = 0;
            top = rowBottom - 10.0f;
            newRow = true;
        }
    }
    model->SetSelUnwrappedMeshIdx(-1);
    model->ClearSelUnwrappedMeshIdxArr();
    ZoomAll();
}

void CPatView::MirrorMesh() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!doc || !model || !modelView) return;
    qorb::cvector<int>& selected = model->GetSelUnwrappedMeshIdxArr();
    if (selected.empty()) return;
    qorb::CToyMesh* current = model->GetUnwrappedMesh(model->GetSelUnwrappedMeshIdx());
    if (selected.size() == 1 && sel2DNotch >= 0 && current && sel2DNotch < int(current->m_Notch2D.size())) {
        MirrorNotch(*current, current->m_Notch2D[sel2DNotch]);
        return;
    }
    // The copies go where the placeholder is; pieces from that index on are copies of this step.
    const int firstCopy = model->GetUnwrappedMeshSize() - 1;
    qorb::cvector<int> movedIds;
    qorb::cvector<qorb::Pnt3> shifts;
    const qorb::cvector<int> order = selected;
    int copies = 0;
    for (int index : order) {
        qorb::CToyMesh* P = index >= 0 && index < firstCopy ? model->GetUnwrappedMesh(index) : nullptr;
        qorb::CToyMesh* R = P ? model->GetRefined3DMesh(index) : nullptr;
        const int last = model->GetUnwrappedMeshSize() - 1;
        qorb::CToyMesh* slot = model->GetUnwrappedMesh(last);
        qorb::CToyMesh* refinedSlot = model->GetRefined3DMesh(last);
        if (!P || !slot || !refinedSlot) continue;
        double minX, maxY, maxX, minY;
        PieceExtent(*P, minX, maxY, maxX, minY);
        const double v = maxX + 25.0;
        *slot = editEngine.MirrorMeshX(*P, v, true);
        if (R) *refinedSlot = editEngine.MirrorMeshX(*R, v, false);
        slot->ConvertRefinedMs2UnrefineMs(refinedSlot);
        if (P->IsHasTexFile()) {
            DocState& s = doc->State();
            s.m_CurTexture = P->GetTexIdx();
            s.m_CurTextureFile = P->GetTexFileName();
            modelView->GetEditEngine().CopyTextureBetweenMeshes(P->GetTexFileName(), slot, P->m_TexScale,
                                                               P->m_TexOffset, P->m_TexAngle);
        }
        const qorb::Pnt3 shift(maxX - minX + 50.0, 0, 0);
        for (int j = 0; j < last; ++j) {
            qorb::CToyMesh* other = model->GetUnwrappedMesh(j);
            if (!other) continue;
            double ominX, omaxY, omaxX, ominY;
            PieceExtent(*other, ominX, omaxY, omaxX, ominY);
            if (!(ominX > minX)) continue;
            other->Translate(shift);
            other->CreateDirOfArrow2D();
            // An earlier copy still carries its original's id, and undo removes it anyway.
            if (j < firstCopy) {
                movedIds.push_back(other->m_MeshId);
                shifts.push_back(shift);
            }
        }
        model->AddOneUnwrappedMesh(new qorb::CToyMesh);
        model->AddOneRefinedMesh(new qorb::CToyMesh);
        ++copies;
    }
    if (copies == 0) return;
    DocState& s = doc->State();
    for (int c = 0; c < copies; ++c) {
        const int index = firstCopy + c;
        qorb::CToyMesh* piece = model->GetUnwrappedMesh(index);
        qorb::CToyMesh* refined = model->GetRefined3DMesh(index);
        piece->m_MeshId = model->GetNewMeshId();
        if (refined) refined->m_MeshId = piece->m_MeshId;
        model->AddXPatternFromZMesh(piece);
        s.m_Pending.pieces.push_back(piece);
        s.m_Pending.refinedMeshes.push_back(refined);
        if (qorb::CPattern* record = model->GetPatternFromMeshID(piece->m_MeshId))
            s.m_Pending.patterns.push_back(*record);
        model->AddSelUnwrappedMeshIdx(index);
    }
    CModelEditEngine& engine = modelView->GetEditEngine();
    if (!movedIds.empty()) {
        // Each moved piece goes back by its own shift: the selected pieces differ in width.
        s.m_Pending.pieceMove = shifts.back();
        s.m_Pending.pieceShifts = shifts;
        qorb::cvector<int> codes;
        codes.push_back(41);
        codes.push_back(34);
        engine.RecordUndo(-1, &movedIds, &codes);
    } else {
        engine.RecordUndo(41, nullptr);
    }
    // A history that took nothing leaves nothing staged behind.
    s.m_Pending.pieces.clear();
    s.m_Pending.refinedMeshes.clear();
    s.m_Pending.patterns.clear();
    s.m_Pending.pieceMove = qorb::Pnt3();
    s.m_Pending.pieceShifts.clear();
    doc->modifyCount += 1;
    model->m_bHasSmctPatterns = false;
    ZoomAll();
}

void CPatView::MirrorNotch(qorb::CToyMesh& piece, qorb::CNotch2D notch) {
    const qorb::Pnt3 P = notch.shape == 1 ? notch.pts[0] : (notch.pts[1] + notch.pts[2]) * 0.5;
    double lo = 1000000, hi = -1000000;
    for (const qorb::CSpline& s : piece.GetSplineVarray())
        for (const qorb::Pnt3& p : s.GetCtrlPointArr()) {
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
        }
    const double x0 = (std::trunc(lo) + std::trunc(hi)) / 2;
    const qorb::Pnt3 target(2 * x0 - P.x, P.y, P.z);
    if (!m_gl.Initialized()) return;
    m_gl.BeginScene();
    SetProjection();
    qorb::Pnt3 win;
    const bool ok = m_gl.Conv3Dto2D(&win, &target) != 0;
    m_gl.EndScene();
    if (!ok) return;
    const double oldDepth = seamNotchDepth;
    const int oldFlag = seamNotchFlag;
    if (notch.shape == 0) {
        seamNotchDepth = notch.length;
        seamNotchFlag = notch.secondId != 0;
    }
    Draw2DNotchOnLBDown(CPoint(int(std::lround(win.x)), int(std::lround(win.y))));
    seamNotchDepth = oldDepth;
    seamNotchFlag = oldFlag;
    Render();
}

void CPatView::ShowSymBox() {
    BeginDashedBox(0, 0, 1, symBox[0], symBox[1], symBox[3], symBox[4]);
    glDisable(GL_LINE_STIPPLE);
    if (symBoxPoints.size() >= 2) {
        glBegin(GL_LINE_STRIP);
        for (const qorb::Pnt3& p : symBoxPoints) glVertex3d(p.x, p.y, 10);
        glEnd();
    }
    glPopAttrib();
}

void CPatView::ShowSheetBox() {
    BeginDashedBox(0, 0, 0, sheetBox[0], sheetBox[1], sheetBox[2], sheetBox[3]);
    glPopAttrib();
}
