// The texture tools of the 2D view: scaling, moving and turning the texture of the current piece by
// dragging (modes 21-23) or with the arrow keys, copying the document's texture onto clicked pieces
// (mode 56), and the drop of a texture dragged from the texture library. The engine of the 3D view
// recomputes the coordinates and holds the history: a drag is one code-29 step, a copy or a drop one
// code-27 step, each with the placements before and after.
#include <cmath>
#include <cstdlib>

#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "platform/Prompt.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

using qorb::CToyMesh;
using qorb::Pnt3;

namespace {

constexpr int kDropCode = 27, kDragCode = 29;
constexpr double kMinStep = 0.001;
constexpr unsigned kScaleCursor = 112, kMoveCursor = 320, kRotateCursor = 108;

bool IsTextureTool(int mode) { return mode >= 21 && mode <= 23; }

// An offset step of the placement as the coordinates move: the negated step along the texture's
// own directions on the piece (or the negated step itself when those cannot be found), over length.
Pnt3 CoordStep(CPatEditEngine& engine, CToyMesh* piece, const Pnt3& offset, double length) {
    Pnt3 uv;
    if (!engine.ConvertXYToUV(piece, Pnt3() - offset, &uv)) uv = Pnt3() - offset;
    return uv * (1.0 / length);
}

// The coordinates are the pattern positions over the floor of the texture length (the model's
// CalculateVertST); an undo converts a drag's placement change with the same length.
double CoordLength(const qorb::ZModel& model) {
    const double length = std::floor(model.m_TexLength);
    return length >= 1 ? length : 1.0;
}

} // namespace

bool CPatView::TextureDisposeOnLBDown(CPoint point) {
    qorb::ZModel* model = GetModel();
    selLines.clear();
    if (model) {
        currentMeshId = model->GetSelUnwrappedMeshIdx();
        if (currentMeshId >= 0) {
            model->ClearSelUnwrappedMeshIdxArr();
            model->AddSelUnwrappedMeshIdx(currentMeshId);
        }
    }
    // The drag measures its steps from the press, not from where the last drag ended.
    lastTexturePoint = ModelPoint(point);
    textureDragShift = Pnt3();
    SetCurCursor();
    Render();
    RedrawModelView();
    ShowStatusMsg();
    return true;
}

void CPatView::TextureDisposeOnMouseMove(CPoint point) {
    const bool alt = KeyHeld(VK_MENU);
    qorb::ZModel* model = GetModel();
    if (!model || !modelView) return;
    const Pnt3 p = ModelPoint(point);
    CToyMesh* piece = modelView->GetEditEngine().GetPiece(model->GetSelUnwrappedMeshIdx());
    if (piece && leftDown && !alt) TextureDisposeOnMouseMove(piece, p);
}

void CPatView::TextureDisposeOnMouseMove(CToyMesh* piece, Pnt3 p) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!piece || !doc || !model || !modelView || !piece->IsHasTexFile()) return;
    if (!model->m_bTexLengthCalculated) model->CalTextureLength(doc->GetMeshScale());
    Pnt3 d = p - lastTexturePoint;
    d.z = 0;
    lastTexturePoint = p;
    if (d.GetLength() < kMinStep || !IsTextureTool(toolMode)) return;
    CModelEditEngine& engine = modelView->GetEditEngine();
    qorb::cvector<CTexRecord>& records = doc->State().m_Pending.texRecords;
    if (records.empty()) {
        records.push_back(CModelEditEngine::TexturePlacementOf(*piece));
        textureDragShift = Pnt3();
    }

    double factor = 1.0, turn = 0.0;
    Pnt3 offset;
    if (toolMode == 21) {
        ShowCursor(kScaleCursor);
        const double lead = std::fabs(d.x) > std::fabs(d.y) ? d.x : d.y;
        factor = lead > 0 ? double(0.97f) : lead < 0 ? double(1.03f) : 1.0;
        const double su = piece->m_TexScale.x * factor, sv = piece->m_TexScale.y * factor;
        // The 3D view's limits: at most 10, and at least 0.01, below which a move step has no bound.
        if ((su > CModelView::kMaxTextureScale && sv > CModelView::kMaxTextureScale) ||
            su < CModelView::kMinTextureScale || sv < CModelView::kMinTextureScale)
            factor = 1.0;
    } else if (toolMode == 22) {
        ShowCursor(kMoveCursor);
        offset = d * (model->m_TexLength / piece->m_TexScale.x);
    } else {
        ShowCursor(kRotateCursor);
        curRotatePoint = p;
        if (!rotInitFlag) turn = piece->ComputerRotateAngle(prevRotatePoint, curRotatePoint, 0, Pnt3(0, 0, 1));
        prevRotatePoint = curRotatePoint;
        rotInitFlag = false;
    }
    const Pnt3 scale(factor, factor, 1.0);
    piece->m_TexScale = Pnt3(piece->m_TexScale.x * factor, piece->m_TexScale.y * factor, piece->m_TexScale.z);
    piece->m_TexOffset = piece->m_TexOffset + offset;
    piece->m_TexAngle += turn;
    const double length = CoordLength(*model);
    const Pnt3 uv = CoordStep(editEngine, piece, offset, length);
    engine.ApplyTextureToMesh(CString(piece->GetTexFileName().str()), piece, scale, uv, turn);
    // The history undoes a move along the pattern axes (u = -x / length, v = y / length), while this
    // step went along the texture's own directions: keep the step's coordinate move in that form.
    textureDragShift = textureDragShift + Pnt3(-uv.x * length, uv.y * length, 0);
    Render();
    RedrawModelView();
}

void CPatView::TextureDisposeOnLBUp() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!doc || !model || !modelView) return;
    CModelEditEngine& engine = modelView->GetEditEngine();
    qorb::cvector<CTexRecord>& records = doc->State().m_Pending.texRecords;
    CToyMesh* piece = engine.GetPiece(model->GetSelUnwrappedMeshIdx());
    // Only the before-record of a drag that changed something.
    if (records.size() != 1 || !piece) return;
    // The piece keeps its offset; the step records the coordinate move the undo converts back.
    CTexRecord after = CModelEditEngine::TexturePlacementOf(*piece);
    after.translation = records[0].translation + textureDragShift;
    records.push_back(after);
    textureDragShift = Pnt3();
    qorb::cvector<int> ids;
    ids.push_back(piece->m_MeshId);
    engine.RecordUndo(kDragCode, &ids);
}

bool CPatView::TextureCopyOnLBDown(CPoint point) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!doc || !model || !modelView) return false;
    CModelEditEngine& engine = modelView->GetEditEngine();
    const int remembered = model->GetSelUnwrappedMeshIdx();
    const int k = editEngine.PickPiece(point, false);
    CToyMesh* piece = engine.GetPiece(k);
    if (!piece) return false;
    const DocState& s = doc->State();
    const CTexRecord was = CModelEditEngine::TexturePlacementOf(*piece);
    const Pnt3 scale(s.m_CurTextureScale[0], s.m_CurTextureScale[1], s.m_CurTextureScale[2]);
    const Pnt3 offset(s.m_CurTextureOffset[0], s.m_CurTextureOffset[1], s.m_CurTextureOffset[2]);
    const bool placed = engine.CopyTextureBetweenMeshes(s.m_CurTextureFile, piece, scale, offset, s.m_CurTextureRotation);
    // As in the 3D view, a copy that changes nothing is no step and leaves the modify counter.
    if (placed || !(was.fileName == piece->GetTexFileName()) || was.texture != piece->GetTexIdx()) {
        qorb::cvector<CTexRecord>& records = doc->State().m_Pending.texRecords;
        if (records.empty()) records.push_back(was);
        records.push_back(CModelEditEngine::TexturePlacementOf(*piece));
        qorb::cvector<int> ids;
        ids.push_back(piece->m_MeshId);
        engine.RecordUndo(kDropCode, &ids);
    }
    currentMeshId = remembered;
    if (remembered >= 0) {
        model->SetSelUnwrappedMeshIdx(remembered);
        model->ClearSelUnwrappedMeshIdxArr();
        model->AddSelUnwrappedMeshIdx(remembered);
    }
    selLines.clear();
    SetCurCursor();
    Render();
    RedrawModelView();
    ShowStatusMsg();
    return true;
}

void CPatView::TextureDragOnLBUp(CPoint point) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!doc || !model || !modelView || !modelView->m_bTexturePickMode) return;
    CModelEditEngine& engine = modelView->GetEditEngine();
    if (renderFlag != 2) {
        savedRenderFlag = renderFlag;
        modelView->m_nRenderModeBeforeTexture = modelView->GetRenderMode();
    }
    qorb::cvector<int> targets;
    if (modelView->m_bTexAllPieces) {
        // Every piece but the trailing work slot.
        for (int i = 0; i + 1 < model->GetUnwrappedMeshSize(); ++i) targets.push_back(i);
    } else {
        const int k = editEngine.PickPiece(point, false);
        if (engine.GetPiece(k)) targets.push_back(k);
    }
    if (!targets.empty()) {
        engine.ApplyTextureAsStep(modelView->m_strTexFile, targets);
        doc->State().m_RenderMode2D = 2;
        renderFlag = 2;
    }
    modelView->m_bTexturePickMode = false;
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    if (!engine.AnyPieceTextured()) {
        renderFlag = savedRenderFlag;
        const int mode = modelView->m_nRenderModeBeforeTexture;
        modelView->SetRenderMode(mode == 0 ? 1 : mode);
    }
    Render();
    RedrawModelView();
}

bool CPatView::MoveTextureOnKeyUp(unsigned nChar) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    // Outside the texture tools the arrow keys are the piece moves'.
    if (!doc || !model || !modelView || !IsTextureTool(toolMode)) return false;
    CToyMesh* piece = modelView->GetEditEngine().GetPiece(model->GetSelUnwrappedMeshIdx());
    if (!piece || !piece->IsHasTexFile()) return false;
    const int pixels = KeyHeld(VK_SHIFT) ? 1 : 5;
    CPoint step(0, 0);
    switch (nChar) {
    case VK_LEFT: step.x = -pixels; break;
    case VK_RIGHT: step.x = pixels; break;
    case VK_UP: step.y = -pixels; break;
    case VK_DOWN: step.y = pixels; break;
    default: return false;
    }
    const Pnt3 move = (ModelPoint(step) - ModelPoint(CPoint(0, 0))) * (1.0 / 100);
    Pnt3 offset;
    if (!KeyHeld(VK_MENU) && toolMode == 22) {
        ShowCursor(kMoveCursor);
        offset = move;
    }
    piece->m_TexOffset = piece->m_TexOffset + offset;
    // A hundredth of a few pixels: a small step that goes onto the coordinates as it is (no undo
    // step converts it back).
    modelView->GetEditEngine().ApplyTextureToMesh(CString(piece->GetTexFileName().str()), piece, Pnt3(1, 1, 1),
                                                  CoordStep(editEngine, piece, offset, 1.0), 0);
    return true;
}
