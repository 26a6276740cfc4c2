// The 2D view's mouse and key handlers: each keeps the button and point state, runs the step of the
// running tool (a mode whose tool is not there yet has no step), redraws, and turns the end of a drag
// or of an arrow-key move into one undo step. Alt, Ctrl and the right button are read from the key
// state at the moment of the message.
#include <GL/gl.h>

#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "platform/Resources.h"
#include "platform/ui/Wnd.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/DocWindows.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

bool IsArrow(UINT key) { return key >= UINT(VK_LEFT) && key <= UINT(VK_DOWN); }

// What a handler does itself after the step of a mode: R renders this view, M3D the 3D view.
enum : unsigned { R = 1, M3D = 2 };

unsigned LeftDownMarks(int mode) {
    switch (mode) {
    case -1:
    case 42: return R | M3D;
    case 45:
    case 46: return R;
    default: return 0;
    }
}

unsigned MoveMarks(int mode) {
    switch (mode) {
    case -1: case 1: case 2: case 3: case 4: case 5: case 8: case 9: case 10: case 11: case 12: case 13:
    case 15: case 30: case 34: case 35: case 45: case 46: case 47: case 48: case 50: case 51: case 55:
        return R;
    case 7: return R | M3D;
    default: return 0;
    }
}

// Modes whose right click ends the tool (mode -1) in the handler itself.
bool RightClickEnds(int mode) {
    switch (mode) {
    case 3: case 4: case 5: case 6: case 7: case 14: case 15: case 20: case 21: case 22: case 23: case 29:
    case 33: case 46: case 49: case 50: case 52: case 53: case 54: case 56: case 57: case 58: case 59: case 60:
    case 61: case 62:
        return true;
    default: return false;
    }
}

} // namespace

// ---- helpers ----

void CPatView::ActivateAsPane() {
    const bool otherActive = (modelView && modelView->IsActive()) || (layoutView && layoutView->IsActive());
    if (!otherActive) return;
    CFrameWnd* frame = GetParentFrame();
    if (frame && frame->GetActiveView() != this) frame->SetActiveView(this);
}

void CPatView::RedrawLayoutView() {
    if (layoutView) layoutView->Render();
}

void CPatView::RedrawModelView() {
    if (modelView) modelView->Render();
}

void CPatView::ShowCursor(unsigned id) {
    HCURSOR cursor = nullptr;
    if (id != 0) cursor = ::LoadCursor(platform::FindResourceModule("lumvane"), MAKEINTRESOURCE(id));
    ::SetCursor(cursor ? cursor : ::LoadCursor(nullptr, IDC_ARROW));
}

qorb::Pnt3 CPatView::ModelPoint(CPoint point) {
    if (!m_gl.Initialized()) return qorb::Pnt3();
    m_gl.BeginScene();
    SetProjection();
    qorb::Pnt3 p = m_gl.Conv2Dto3D(point.x, point.y, qorb::Pnt3(0, 0, 0));
    m_gl.EndScene();
    p.z = 0;
    return p;
}

qorb::cvector<int> CPatView::MovedPieceIds() const {
    qorb::cvector<int> ids;
    qorb::ZModel* model = GetModel();
    if (!model) return ids;
    const int pieces = model->GetUnwrappedMeshSize() - 1;
    auto idOf = [&](int i) {
        const qorb::CToyMesh* p = i >= 0 && i < pieces ? model->GetUnwrappedMesh(i) : nullptr;
        return p ? p->m_MeshId : -1;
    };
    // Exactly the pieces a drag step moves: all without a selection, the current piece for one
    // selected, else the selected ones; an undo then moves back what moved and nothing else.
    qorb::cvector<int>& selected = model->GetSelUnwrappedMeshIdxArr();
    if (selected.empty()) {
        for (int i = 0; i < pieces; ++i)
            if (idOf(i) != -1) ids.push_back(idOf(i));
    } else if (selected.size() == 1) {
        if (idOf(model->GetSelUnwrappedMeshIdx()) != -1) ids.push_back(idOf(model->GetSelUnwrappedMeshIdx()));
    } else {
        for (int i : selected)
            if (idOf(i) != -1) ids.push_back(idOf(i));
    }
    return ids;
}

bool CPatView::HasKeyMoveSelection() const {
    CWyDoc* doc = GetDocument();
    return !selCtrlPoints.empty() || (doc && doc->State().m_nSelMark >= 0) ||
           (show3DGrainLines && sel3DGrainLine[2] >= 0 && sel3DGrainLine[1] >= 0) || sel2DGrainLine >= 0;
}

void CPatView::RecordKeyMove() {
    CWyDoc* doc = GetDocument();
    // The key-move steps staged what they moved; nothing moved is no step.
    if (keyMoveStep.IsOpen()) keyMoveStep.Commit();
    if (!selCtrlPoints.empty()) return;  // further keys go on from the same base
    if (doc && doc->State().m_nSelMark >= 0) {
        keyMoveRestart = true;
        exPointMoved = false;
    } else if (sel2DGrainLine >= 0) {
        keyMoveRestart = true;
        grainLineMoved = false;
    } else if (sel3DGrainLine[1] >= 0) {
        keyMoveRestart = true;
        grain3DMoved = false;
    }
}

// ---- mouse ----

void CPatView::OnLButtonDown(UINT nFlags, CPoint point) {
    prevPoint = curPoint = point;
    ActivateAsPane();
    if (!GetModel()) return;
    if (GetCapture() != this) SetCapture();
    if (modelView) modelView->m_bNotchHover = false;
    leftDown = true;
    lastLeftDown = point;
    piecesMoved = false;
    if (KeyHeld(VK_MENU)) {
        // The rotation of the selected pieces starts here in every mode.
        RotateMeshOnLBDown(point);
        if (toolMode != 27 && rotateActive) rotateActive = false;
    } else {
        if (IsOnMeasurement()) MeasureStepOnLBDown(nFlags, point);
        if (toolMode == -1) DefaultSelOnLBDown(point);
        if (toolMode == 15) DrawExPointOnLBDown(point);
        if (toolMode == 14) DrawTextsOnLBDown(point, nFlags);
        switch (toolMode) {
        case 0: case 28: TransMeshOnLBDown(point); break;
        case 27: RotateMeshOnLBDown(point); break;
        case 34: case 35: AlignMeshOnLBDown(point); break;
        case 1: DrawSplineOnLBDown(point); break;
        case 2: DrawLineOnLBDown(point); break;
        case 45: DrawFreeSplineOnLBDown(point); break;
        case 46: DrawRectOnLBDown(point); break;
        case 47: DrawCircleOnLBDown(point); break;
        case 48: DrawArcOnLBDown(point); break;
        case 58: AlignCurveOnLButtonDown(point); break;
        case 3: InsertSplCtrlPntOnLBDown(point); break;
        case 5: BreakSplOnLBDown(point); break;
        case 4: DelSplCtrlPntOnLBDown(point); break;
        case 6: MergeSplOnLBDown(point); break;
        case 54: Align2PointOnLButtonDown(point); break;
        case 21: case 22: case 23: TextureDisposeOnLBDown(point); break;
        case 56: TextureCopyOnLBDown(point); break;
        case 26: PasteOnLBDown(point); break;
        case 53: MergePtnOnLButtonDown(point); break;
        default: break;
        }
        if (toolMode == 50) Draw2DNotchOnLBDown(point);
        if (toolMode == 51) DrawBtnHoleOnLBDown(point);
        switch (toolMode) {
        case 42: SelectLineOnSetSeam(point); break;
        case 55: EditWrinkleDzOnLBDown(point); break;
        case 59: CreateDartOnLine(point); break;
        case 60: InsertDartAndWrinkle(point); break;
        case 62: CreateDartFoldLineFromSelClines(point); break;
        default: break;
        }
        if (toolMode == 33) SheetFFDOnLBDown(point);
        if (toolMode == 7) DrawFreehandLnOnLBDown(point);
        if (toolMode == 38) Draw2DGLineOnLBDown(point);
        const unsigned marks = LeftDownMarks(toolMode);
        if (marks & R) Render();
        if (marks & M3D) RedrawModelView();
    }
    ShowStatusMsg();
    RedrawLayoutView();
    CGLView::OnLButtonDown(nFlags, point);
}

void CPatView::OnMouseMove(UINT nFlags, CPoint point) {
    prevPoint = curPoint;
    curPoint = point;
    const qorb::Pnt3 p = ModelPoint(point);
    ShowStatusCoordinateInfo(p);
    DragLayoutCopyOnMouseMove(p);
    const bool alt = KeyHeld(VK_MENU), ctrl = KeyHeld(VK_CONTROL), rbutton = KeyHeld(VK_RBUTTON);
    qorb::ZModel* model = GetModel();
    if (!IsActive() || !model || model->IsAllMeshesHidden()) return;
    if (nFlags & MK_RBUTTON) SetCurCursor();
    mousePoint = p;
    lastMove = point;
    if (leftDown) dragged = true;
    if (toolMode == -1 && modelView && modelView->m_bShowDeform) GetDeformValueOnMouseMove(point);
    if (toolMode == 0 && leftDown && currentMeshId == -1) {
        moveRect[1] = p;
        Render();
    }
    ShowStatusMsg();
    if (showBGImage && ctrl && rbutton && !alt) {
        BGImageOnMouseMove(point);
        Render();
        return;
    }
    // Navigation and moves of pieces take the move before the tool, each ending the handler.
    const bool middle = m_bMButtonDown;
    if (toolMode == 26) {
        PasteOnMouseMove(point);
        return;
    }
    if ((toolMode == 0 && translating && (!alt || (rightDown && !leftDown))) || (alt && rightDown && !leftDown) ||
        (toolMode == 28 && leftDown && !alt)) {
        TransMeshOnMouseMove(point);
        return;
    }
    if (toolMode == 27 || (alt && leftDown && !rightDown && !middle && toolMode != 33)) {
        RotateMeshOnMouseMove(point);
        return;
    }
    if ((alt && ((leftDown && rightDown) || middle)) || (toolMode == 29 && !alt && leftDown && !rightDown && !middle)) {
        ZoomMeshOnMouseMove(point);
        ShowStatusMsg();
        return;
    }
    if (toolMode == 34 || toolMode == 35) AlignMeshOnMouseMove(point);
    if (IsOnMeasurement()) MeasureStepOnMouseMove(point);
    if (toolMode == -1 && DefaultSelOnMouseMove(point)) RedrawModelView();
    switch (toolMode) {
    case 1: DrawSplineOnMouseMove(point); break;
    case 2:
    case 15: DrawLineOnMouseMove(point); break;
    case 45: DrawFreeSplineOnMouseMove(point); break;
    case 46: DrawRectOnMouseMove(point); break;
    case 47: DrawCircleOnMouseMove(point); break;
    case 48: DrawArcOnMouseMove(point); break;
    case 3: InsertSplCtrlPntOnMouseMove(point); break;
    case 4: DelSplCtrlPntOnMouseMove(point); break;
    case 5: BreakSplOnMouseMove(point); break;
    case 21: case 22: case 23: TextureDisposeOnMouseMove(point); break;
    default: break;
    }
    if (toolMode == 50) Draw2DNotchOnMouseMove(point);
    if (toolMode == 51) DrawBtnHoleOnMouseMove(point);
    if (toolMode == 55) EditWrinkleDzOnMouseMove(point);
    if (toolMode == 33) SheetFFDOnMouseMove(point);
    if (toolMode == 7) DrawFreehandLnOnMouseMove(point);
    if (toolMode == 38) Draw2DGLineOnMouseMove(point);
    const unsigned marks = MoveMarks(toolMode);
    if (marks & R) Render();
    if (marks & M3D) RedrawModelView();
}

void CPatView::OnLButtonUp(UINT nFlags, CPoint point) {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    if (showCutLineLengthsWhileMoving) measureShown = false;
    if (layoutMode) {
        if (DropLayoutCopyOnLBUp()) return;
        if (dragged || toolMode == 27) ReplaceMovedLayoutCopy();
    }
    if (GetCapture() == this && !rightDown) ReleaseCapture();
    CRect client;
    GetClientRect(&client);
    if (dragged && !client.PtInRect(point)) {
        // Released outside the view: the drag ends without the tool's own left-up step.
        if (moving) moving = freehandDrawing = false;
        FinishFreehandStroke();
        if (toolMode == 0) translating = false;
        // A move or turn released outside the view is still its own step.
        if (toolMode == 0 || toolMode == 28) RecordMoveStep();
        if (toolMode >= 21 && toolMode <= 23) TextureDisposeOnLBUp();
        if (rotated) RotateMeshOnLBUp(point);
        if (exPointMoved) {
            exPointMoved = false;
            if (dragStep.IsOpen()) dragStep.Commit();
            UpdateLaidOutPatterns();
        }
        if (ctrlPointsMoving) {
            ctrlPointsMoving = false;
            selLines.clear();
            selCtrlPoints.clear();
            selCtrlIndices.clear();
        }
        // Whatever the drag changed stays one step of its own.
        if (dragStep.IsOpen()) dragStep.Commit();
        leftDown = dragged = false;
        Render();
        RedrawLayoutView();
        return;
    }
    if (toolMode == 0 || toolMode == 28) {
        TransMeshOnLBUp(point);
        translating = false;
        // An Alt turn in the move tools is a step of its own too.
        if (rotated) {
            rotateCentreAtRelease = rotateCentre;
            RotateMeshOnLBUp(point);
        }
    } else if (rotated) {
        rotateCentreAtRelease = rotateCentre;
        RotateMeshOnLBUp(point);
    } else if (toolMode == 11 && measureShown) {
        partialLengthPicks[0].clear();
        partialLengthPicks[1].clear();
    } else if (toolMode == 9 && measureShown) {
        measureObjects.clear();
    } else if (modelView && modelView->m_bTexturePickMode) {
        TextureDragOnLBUp(point);
    } else if (toolMode >= 21 && toolMode <= 23) {
        TextureDisposeOnLBUp();
    } else if (toolMode == -1) {
        DefaultSelOnLBUp(point);
        Render();
    } else if (toolMode == 45) {
        DrawFreeSplineOnLBUp(point);
        UpdateLaidOutPatterns();
    } else if (toolMode == 33) {
        SheetFFDOnLBUp(point);
    }
    FinishFreehandStroke();
    if (dragStep.IsOpen()) dragStep.Commit();
    dragged = leftDown = false;
    RedrawLayoutView();
    freehandDrawing = false;
    rotInitFlag = true;
    SetCurCursor();
    CGLView::OnLButtonUp(nFlags, point);
}

void CPatView::OnRButtonDown(UINT nFlags, CPoint point) {
    prevPoint = point;
    rightDown = true;
    snapFlag = snapCtlPntFlag = false;
    if (KeyHeld(VK_MENU)) {
        if (GetCapture() != this) SetCapture();
        if (toolMode != 33) {
            CGLView::OnRButtonDown(nFlags, point);  // the base view pans
            return;
        }
    }
    // After a cut or copy a right click places the clipboard, whatever the tool.
    if (toolMode == 26 || clipboardFilled) {
        PasteOnRBDown(point);
        CGLView::OnRButtonDown(nFlags, point);
        return;
    }
    if (toolMode == 20 || toolMode == 29) {
        toolMode = -1;
        CGLView::OnRButtonDown(nFlags, point);
        return;
    }
    if (toolMode == 0 || toolMode == 28) {
        toolMode = -1;
        moving = translating = false;
        currentMeshId = -1;
        if (qorb::ZModel* model = GetModel()) {
            model->ClearSelUnwrappedMeshIdxArr();
            model->SetSelUnwrappedMeshIdx(-1);
        }
        return;
    }
    if (piecesMovedByRight) {
        CGLView::OnRButtonDown(nFlags, point);
        return;
    }
    switch (toolMode) {
    case -1:
        DefaultSelOnRBDown(point);
        Render();
        RedrawModelView();
        break;
    case 1: Render(); break;
    case 2: DrawLineOnRBDown(point); break;
    case 45: DrawFreeSplineOnRBDown(point); break;
    case 47: DrawCircleOnRBDown(point); break;
    case 48: DrawArcOnRBDown(point); break;
    case 7:
        toolMode = -1;
        freehandExtended = false;
        break;
    case 34:
    case 35: AlignMeshOnRBDown(point); break;
    case 27:
        if (rotateActive) {
            rotInitFlag = true;
            rotateActive = false;
        } else {
            toolMode = -1;
        }
        Render();
        break;
    case 46:
        toolMode = -1;
        rectStarted = false;
        break;
    case 49:
        toolMode = -1;
        drawPoints.clear();
        drawSpline.ClearCtrlPt();
        break;
    case 8: case 9: case 10: case 11: case 12: case 13: case 30: MeasureOnRButtonDown(nFlags, point); break;
    case 58:
        toolMode = -1;
        curvePickSpline = curvePickPiece = curvePickVertex = -1;
        break;
    case 50: Draw2DNotchOnRBDown(point); break;
    case 51: DrawBtnHoleOnRBDown(point); break;
    case 55: EditWrinkleDzOnRBDown(point); break;
    case 33:
        toolMode = -1;
        sheetDeform.state = -1;
        break;
    case 38: Draw2DGLineOnRBDown(point); break;
    default:
        if (RightClickEnds(toolMode)) toolMode = -1;
        break;
    }
    ShowStatusMsg();
    CGLView::OnRButtonDown(nFlags, point);
}

void CPatView::OnRButtonUp(UINT nFlags, CPoint point) {
    snapFlag = snapCtlPntFlag = false;
    CWyDoc* doc = GetDocument();
    if (!doc || !doc->GetModel()) {
        rightDown = false;
        CGLView::OnRButtonUp(nFlags, point);
        return;
    }
    // The pieces (or chart or layout patterns) an Alt and right-button drag moved are one step.
    if (piecesMoved) RecordMoveStep();
    dragStarted = false;
    piecesMovedByRight = false;
    rightDown = false;
    if (toolMode == 1) DrawSplineOnRBUp();
    Render();
    SetCurCursor();
    CGLView::OnRButtonUp(nFlags, point);
}

// ---- keys ----

void CPatView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (KeyHeld(VK_CONTROL)) {
        CGLView::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    qorb::ZModel* model = GetModel();
    switch (nChar) {
    case VK_F2:
        if (model) {
            for (int i = 0; i < model->GetUnwrappedMeshSize(); ++i)
                if (qorb::CToyMesh* piece = model->GetUnwrappedMesh(i)) piece->GetInfoUnlinkedBoundSplines();
            Render();
        }
        break;
    case VK_SHIFT:
        shiftDown = true;
        lengthRecords.clear();
        if (snapFlag && !(leftDown && dragged)) {
            snapFlag = snapCtlPntFlag = false;
            Render();
        }
        CGLView::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    case VK_ESCAPE:
        ctrlPointsMoving = false;
        drawStep = 0;
        if (toolMode == 26) {
            pastePreview.clear();
            cutPieces.clear();
        } else {
            FreezePatEditing(true, true);
        }
        Render();
        ShowStatusMsg();
        CGLView::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    case VK_DELETE:
        if (!seamChartMode && !(leftDown && dragged && (ctrlPointsMoving || (modelView && modelView->m_nSelNotch >= 0))) &&
            toolMode != 1 && toolMode != 2 && toolMode != 7) {
            DeleteSelectMeshItems();
            ShowStatusMsg();
            UpdateLaidOutPatterns();
            RedrawLayoutView();
        }
        CGLView::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    case 'W':
        // The 3D pane folds away for the 2D and layout panes, or comes back.
        if (CWyDoc* doc = GetDocument(); doc && doc->m_pWindows) doc->m_pWindows->ToggleSplitterPane(0);
        break;
    case VK_SPACE:
        spaceDown = true;
        FreezePatEditing(true, true);
        toolMode = -1;
        ShowCursor(kHandCursor);
        CGLView::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    default:
        break;
    }
    if (IsArrow(nChar) && !selCtrlPoints.empty()) MoveCtrlPOnKeyDown(nChar);
    if (IsArrow(nChar) && selCtrlPoints.empty()) MoveEXPointOnKeyDown(nChar);
    if (IsArrow(nChar)) MoveGrainLinesOnKeyDown(nChar);
    ShowCursor(toolMode == 8 || toolMode == 10 ? kMeasureCursor : 0);
    CGLView::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CPatView::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
    qorb::ZModel* model = GetModel();
    switch (nChar) {
    case VK_F2:
        if (model) {
            for (int i = 0; i < model->GetUnwrappedMeshSize(); ++i)
                if (qorb::CToyMesh* piece = model->GetUnwrappedMesh(i)) piece->m_UnlinkedSplEnds.clear();
            Render();
        }
        break;
    case VK_SHIFT: shiftDown = false; break;
    case VK_SPACE:
        spaceDown = false;
        toolMode = -1;
        ShowCursor(0);
        break;
    default: break;
    }
    if (!HasKeyMoveSelection()) {
        if (IsArrow(nChar) && MoveTextureOnKeyUp(nChar)) {
            Render();
            RedrawModelView();
            CGLView::OnKeyUp(nChar, nRepCnt, nFlags);
            return;
        }
        if (IsArrow(nChar) && IsHasSelUnwrappedMesh()) {
            TransMeshOnKeyUp(nChar);
            Render();
        }
        CGLView::OnKeyUp(nChar, nRepCnt, nFlags);
        return;
    }
    if (IsArrow(nChar)) RecordKeyMove();
    exPointMoved = false;
    UpdateLaidOutPatterns();
    RedrawLayoutView();
    CGLView::OnKeyUp(nChar, nRepCnt, nFlags);
}
