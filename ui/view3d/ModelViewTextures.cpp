// The texture tools of the 3D view: the chosen image put on a clicked piece (or on all), the scale,
// move and rotate drags of its placement, and the copy of the current texture onto clicked pieces.
// Each application and each drag is one undo step with its before and after placement records.
#include <algorithm>
#include <cmath>

#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "platform/Prompt.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

using qorb::CToyMesh;
using qorb::Pnt3;

namespace {

constexpr int kApplyTextureCode = 27, kPlaceTextureCode = 29;
constexpr double kMinDrag = 0.001;

CTexRecord PlacementOf(const CToyMesh& piece) {
    CTexRecord r;
    r.texture = piece.GetTexIdx();
    r.fileName = piece.GetTexFileName();
    r.scale = piece.m_TexScale;
    r.translation = piece.m_TexOffset;
    r.angle = piece.m_TexAngle;
    return r;
}

bool AnyPieceTextured(const qorb::ZModel& model) {
    for (int i = 0; i + 1 < model.GetUnwrappedMeshSize(); ++i)
        if (const CToyMesh* p = model.GetUnwrappedMesh(i); p && p->IsHasTexFile()) return true;
    return false;
}

// name onto the target pieces, their placement not moved; their placements before and after become one
// code-27 step, which the history restores.
void ApplyAsStep(CWyDoc& doc, CModelEditEngine& engine, const CString& name, const qorb::cvector<int>& targets) {
    qorb::cvector<CTexRecord>& records = doc.State().m_Pending.texRecords;
    qorb::cvector<int> ids;
    for (int i : targets)
        if (CToyMesh* piece = engine.GetPiece(i)) {
            records.push_back(PlacementOf(*piece));
            ids.push_back(piece->m_MeshId);
        }
    {
        CWaitCursor wait;
        for (int i : targets)
            if (CToyMesh* piece = engine.GetPiece(i)) engine.ApplyTextureToMesh(name, piece, Pnt3(1, 1, 1), Pnt3(), 0);
    }
    for (int i : targets)
        if (CToyMesh* piece = engine.GetPiece(i)) records.push_back(PlacementOf(*piece));
    engine.RecordUndo(kApplyTextureCode, &ids);
}

}  // namespace

void CModelView::ApplyTextureFile(bool all) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return;
    const int n = model->GetUnwrappedMeshSize();
    qorb::cvector<int> targets;
    if (all) {
        for (int i = 0; i + 1 < n; ++i) targets.push_back(i);
    } else {
        for (int i : model->GetSelUnwrappedMeshIdxArr())
            if (CModelEditEngine::IsPieceIndex(i, n)) targets.push_back(i);
    }
    // No piece, no step: the history and the modify counter stay.
    if (targets.empty()) return;
    ApplyAsStep(*doc, m_EditEngine, m_strTexFile, targets);
    Render();
}

Pnt3 CModelView::DepthZeroPoint(CPoint point) {
    m_gl.BeginScene();
    SetProjection();
    SetModelView();
    const Pnt3 p = m_gl.Conv2Dto3D(point.x, point.y, Pnt3());
    m_gl.EndScene();
    return p;
}

void CModelView::ApplyChosenTexture(CPoint point) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return;
    if (m_nRenderMode != 2) m_nRenderModeBeforeTexture = m_nRenderMode;
    auto cancel = [&] {
        m_bTexturePickMode = false;
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    };
    const int n = model->GetUnwrappedMeshSize();
    if (n < 2) return cancel();
    qorb::cvector<int> hit;
    if (!m_EditEngine.PickTexturedPiece(point, hit) || hit.empty()) return cancel();
    qorb::cvector<int> targets;
    if (m_bApplyTextureToAll) {
        for (int i = 0; i + 1 < n; ++i) targets.push_back(i);
    } else {
        targets.push_back(hit[hit.size() - 1]);
    }
    ApplyAsStep(*doc, m_EditEngine, m_strChosenTexture, targets);
    doc->State().m_RenderMode2D = 2;
    m_bTexturePickMode = false;
    if (!AnyPieceTextured(*model)) m_nRenderMode = m_nRenderModeBeforeTexture;
}

bool CModelView::OnLButtonDownTexture(CPoint point) {
    qorb::ZModel* model = GetModel();
    if (!model) return true;
    if (!m_EditEngine.GetPiece(model->GetSelUnwrappedMeshIdx())) {
        m_TexToolPieces.clear();
        const int k = m_EditEngine.PickUnwrappedPiece(point);
        if (m_EditEngine.GetPiece(k)) {
            model->SetSelUnwrappedMeshIdx(k);
            m_TexToolPieces.push_back(k);
        }
    }
    if (m_TexToolPieces.empty()) m_TexToolPieces.push_back(model->GetSelUnwrappedMeshIdx());
    // The pattern view's texture anchor is set here once that view exists.
    m_ptTexDragPrev = DepthZeroPoint(point);
    return true;
}

bool CModelView::OnMouseMoveTexture(CPoint point) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model || !m_bLButtonDown || m_TexToolPieces.empty()) return false;
    CToyMesh* piece = m_EditEngine.GetPiece(model->GetSelUnwrappedMeshIdx());
    if (!piece) return false;
    if (GetAsyncKeyState(VK_MENU) < 0) return true;
    if (!piece->IsHasTexFile()) return false;
    if (!model->m_bTexLengthCalculated) model->CalTextureLength(doc->GetMeshScale());

    const Pnt3 now = DepthZeroPoint(point);
    const Pnt3 drag = now - m_ptTexDragPrev;
    const Pnt3 previous = m_ptTexDragPrev;
    m_ptTexDragPrev = now;
    if (drag.GetLength() < kMinDrag) return false;

    qorb::cvector<CTexRecord>& records = doc->State().m_Pending.texRecords;
    if (records.empty()) records.push_back(PlacementOf(*piece));
    Pnt3 scale(1, 1, 1), offset;
    double turn = 0;
    switch (m_nToolMode) {
    case TOOL_TEXTURE_SCALE: {
        const double d = std::fabs(drag.x) >= std::fabs(drag.y) ? drag.x : drag.y;
        const double f = d > 0 ? double(0.97f) : d < 0 ? double(1.03f) : 1.0;
        const Pnt3& s = piece->m_TexScale;
        // Between the two limits, so that a move never divides by a vanishing scale.
        const bool inside = s.x * f < kMaxTextureScale && s.y * f < kMaxTextureScale && s.x * f >= kMinTextureScale &&
                            s.y * f >= kMinTextureScale;
        if (inside) {
            piece->m_TexScale = Pnt3(s.x * f, s.y * f, s.z * f);
            scale = Pnt3(f, f, f);
        }
        break;
    }
    case TOOL_TEXTURE_MOVE:
        offset = drag * (model->m_TexLength / piece->m_TexScale.x);
        piece->m_TexOffset = piece->m_TexOffset + offset;
        break;
    case TOOL_TEXTURE_ROTATE:
        turn = piece->ComputerRotateAngle(previous, now, 0, Pnt3(0, 0, 1));
        piece->m_TexAngle += turn;
        break;
    default:
        return false;
    }
    Pnt3 uv;
    if (!doc->ConvertXYDisToUVDis(piece, Pnt3() - offset, uv)) uv = Pnt3() - offset;
    m_EditEngine.ApplyTextureToMesh(CString(piece->GetTexFileName().str()), piece, scale, uv, turn);
    Render();
    return true;
}

void CModelView::OnLButtonUpTexture(CPoint) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return;
    qorb::cvector<CTexRecord>& records = doc->State().m_Pending.texRecords;
    CToyMesh* piece = m_EditEngine.GetPiece(model->GetSelUnwrappedMeshIdx());
    if (records.size() != 1 || !piece) return;
    records.push_back(PlacementOf(*piece));
    qorb::cvector<int> ids;
    ids.push_back(piece->m_MeshId);
    m_EditEngine.RecordUndo(kPlaceTextureCode, &ids);
}

bool CModelView::OnLButtonDownTextureCopy(CPoint point) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return false;
    const int before = m_nSelPiece;
    const int k = m_EditEngine.PickUnwrappedPiece(point);
    m_nSelPiece = k;
    CToyMesh* piece = m_EditEngine.GetPiece(k);
    if (!piece) return false;
    const DocState& s = doc->State();
    const CTexRecord was = PlacementOf(*piece);
    const Pnt3 scale(s.m_CurTextureScale[0], s.m_CurTextureScale[1], s.m_CurTextureScale[2]);
    const Pnt3 offset(s.m_CurTextureOffset[0], s.m_CurTextureOffset[1], s.m_CurTextureOffset[2]);
    const qorb::String oldName = piece->GetTexFileName();
    const int oldIndex = piece->GetTexIdx();
    const bool placed =
        m_EditEngine.CopyTextureBetweenMeshes(s.m_CurTextureFile, piece, scale, offset, s.m_CurTextureRotation);
    // A copy that changes nothing is no step: the history and the modify counter stay.
    if (placed || !(oldName == piece->GetTexFileName()) || oldIndex != piece->GetTexIdx()) {
        qorb::cvector<CTexRecord>& records = doc->State().m_Pending.texRecords;
        records.push_back(was);
        records.push_back(PlacementOf(*piece));
        qorb::cvector<int> ids;
        ids.push_back(piece->m_MeshId);
        m_EditEngine.RecordUndo(kPlaceTextureCode, &ids);
    }
    m_nSelPiece = before;
    model->ClearSelUnwrappedMeshIdxArr();
    if (before >= 0) {
        model->SetSelUnwrappedMeshIdx(before);
        model->AddSelUnwrappedMeshIdx(before);
    }
    SetCurCursor();
    Render();
    ShowStatusMsg();
    return true;
}
