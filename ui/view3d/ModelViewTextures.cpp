// The texture tools of the 3D view: the chosen image put on a clicked piece (or on all), the scale,
// move and rotate drags of its placement, and the copy of the current texture onto clicked pieces.
// Each application and each drag is one undo step with its before and after placement records.
#include <algorithm>
#include <cmath>

#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "platform/Prompt.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

using qorb::CToyMesh;
using qorb::Pnt3;

namespace {

constexpr int kPlaceTextureCode = 29;
constexpr double kMinDrag = 0.001;

CTexRecord PlacementOf(const CToyMesh& piece) { return CModelEditEngine::TexturePlacementOf(piece); }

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
    m_EditEngine.ApplyTextureAsStep(m_strTexFile, targets);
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
    if (m_bTexAllPieces) {
        for (int i = 0; i + 1 < n; ++i) targets.push_back(i);
    } else {
        targets.push_back(hit[hit.size() - 1]);
    }
    m_EditEngine.ApplyTextureAsStep(m_strTexFile, targets);
    doc->State().m_RenderMode2D = 2;
    if (m_pPatView) m_pPatView->SetRenderFlag(2);
    m_bTexturePickMode = false;
    if (!m_EditEngine.AnyPieceTextured()) m_nRenderMode = m_nRenderModeBeforeTexture;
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
    // The pattern view's texture anchor: the point of the current piece's pattern under the click. A
    // click beside the piece finds none, and the anchor then counts as not set.
    CToyMesh* current = m_EditEngine.GetPiece(model->GetSelUnwrappedMeshIdx());
    if (current && m_pPatView) {
        Pnt3 at;
        m_pPatView->textureAnchorSet = m_EditEngine.GetPicked2DPoint(point, *current, at);
        if (m_pPatView->textureAnchorSet) m_pPatView->textureAnchor = at;
    }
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

bool CModelView::NudgeTextureByKey(UINT nChar) {
    qorb::ZModel* model = GetModel();
    if (!model || m_TexToolPieces.empty() || !m_pPatView || !m_gl.Initialized()) return false;
    CToyMesh* piece = m_EditEngine.GetPiece(m_TexToolPieces[m_TexToolPieces.size() - 1]);
    if (!piece) return false;
    // Our pieces keep no face of their own for the texture: the anchor is the central triangle.
    const int anchor = piece->GetCentralTriFaceId();
    if (anchor < 0 || anchor >= piece->GetFSize()) return false;
    const qorb::ZFace& face = piece->GetF(anchor);
    Pnt3 flat, solid;
    for (int k = 0; k < 3; ++k) {
        flat = flat + piece->GetV(face.p(k)).Co2d() * (1.0 / 3);
        solid = solid + piece->GetV(face.p(k)).Co3d() * (1.0 / 3);
    }
    m_pPatView->lastTexturePoint = flat;
    Pnt3 screen;
    m_gl.BeginScene();
    SetProjection();
    SetModelView();
    m_gl.Conv3Dto2D(&screen, &solid);
    m_gl.EndScene();
    const int pixels = GetAsyncKeyState(VK_SHIFT) < 0 ? 1 : 5;
    CPoint moved(int(std::lround(screen.x)), int(std::lround(screen.y)));
    switch (nChar) {
    case VK_LEFT: moved.x -= pixels; break;
    case VK_RIGHT: moved.x += pixels; break;
    case VK_UP: moved.y -= pixels; break;
    case VK_DOWN: moved.y += pixels; break;
    default: return false;
    }
    const int f = m_EditEngine.PickMeshFace(moved, *piece);
    if (f < 0 || f >= piece->GetFSize() || GetAsyncKeyState(VK_MENU) < 0 || !piece->IsHasTexFile()) return false;
    Pnt3 onFace;
    m_EditEngine.GetPickedPointOnMeshFace(onFace, moved.x, moved.y, f, *piece);
    double w[3] = {0, 0, 0};
    piece->Get3DBaryInfo(onFace, f, w[0], w[1], w[2]);
    const Pnt3 target = piece->GetVertexBy2DBaryInfo(f, w);
    // A nudge is no undo step: the record the move step makes for a drag is taken back.
    qorb::cvector<CTexRecord>* records = GetDoc() ? &GetDoc()->State().m_Pending.texRecords : nullptr;
    const size_t pending = records ? records->size() : 0;
    m_pPatView->toolMode = 22;
    m_pPatView->TextureDisposeOnMouseMove(piece, target);
    m_pPatView->toolMode = -1;
    if (records && pending == 0) records->clear();
    return true;
}
