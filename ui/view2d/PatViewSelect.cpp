// The default tool (mode -1): a left click selects a piece and then one item on it in a fixed order, a
// drag moves what was picked and its release is one undo step, a drag from empty space draws the
// selection rectangle; a right click drops one level of selection; select all takes the edited pieces.
// The drag's undo step opens on the first move, before anything changes, and commits on release.
#include <algorithm>
#include <cmath>

#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/PtnPropertyDlg.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

// The selected-piece list made exactly the current piece, or the Shift rules: a new piece joins at the
// end, a piece already there moves to the end; false when the last entry was clicked again.
bool UpdatePieceSelection(qorb::ZModel& model, int piece, bool shift) {
    qorb::cvector<int>& list = model.GetSelUnwrappedMeshIdxArr();
    if (!shift) {
        model.ClearSelUnwrappedMeshIdxArr();
        model.AddSelUnwrappedMeshIdx(piece);
    } else if (std::find(list.begin(), list.end(), piece) == list.end()) {
        model.AddSelUnwrappedMeshIdx(piece);
    } else if (list.back() != piece) {
        model.DelSelUnwrappedMeshIdx(piece);
        model.AddSelUnwrappedMeshIdx(piece);
    } else {
        return false;
    }
    model.SetSelUnwrappedMeshIdx(piece);
    return true;
}

bool PropertyDialogShown(CPtnPropertyDlg* dlg) {
    return dlg && dlg->GetSafeWidget() && (dlg->GetStyle() & WS_VISIBLE);
}

bool InRect(double x, double y, double x0, double y0, double x1, double y1) {
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

} // namespace

qorb::CToyMesh* CPatView::CurrentSelectedPiece() const {
    qorb::ZModel* model = GetModel();
    if (!model) return nullptr;
    const int i = model->GetSelUnwrappedMeshIdx();
    return i >= 0 && i < model->GetUnwrappedMeshSize() - 1 ? model->GetUnwrappedMesh(i) : nullptr;
}

bool CPatView::BeginDragStage(CPatEditStep::Channel channel, int code, const qorb::cvector<int>& ids) {
    if (!dragStep.IsOpen() && !dragStep.Begin(GetDocument(), modelView ? &modelView->GetEditEngine() : nullptr, ids,
                                              &patternRefresh))
        return false;
    return dragStep.Stage(channel, code);
}

bool CPatView::BeginDragStage(CPatEditStep::Channel channel, int code) {
    const qorb::CToyMesh* piece = CurrentSelectedPiece();
    if (!piece) return false;
    qorb::cvector<int> ids;
    ids.push_back(piece->m_MeshId);
    return BeginDragStage(channel, code, ids);
}

// ---- left button down ----

bool CPatView::DefaultSelOnLBDown(CPoint point) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return false;
    currentMeshId = -1;
    if (!shiftDown) selLines.clear();
    selCtrlIndices.clear();
    selCtrlPoints.clear();
    ctrlPointsMoving = notchMoving = notch2DMoved = false;
    for (int i = 0; i < 3; ++i) selFeatureLine[i] = sel3DGrainLine[i] = -1;
    grainPiece = sel2DGrainLine = selNotch = sel2DNotch = snapLineIndex = -1;
    if (modelView) {
        modelView->m_bNotchHover = false;
        modelView->m_nSelNotch = -1;
    }
    doc->State().m_nSelMark = -1;
    // A drag left open by a release the view never saw ends here as its own step.
    if (dragStep.IsOpen()) dragStep.Commit();

    const qorb::Pnt3 p = ModelPoint(point);
    if (spaceDown) {
        selRect[0] = p;
        selRectStarted = true;
        ShowCursor(kHandCursor);
        return true;
    }
    editEngine.ClearSelTexts();
    const int count = model->GetUnwrappedMeshSize() - 1;
    for (int i : model->GetSelUnwrappedMeshIdxArr())
        if (i >= 0 && i < count)
            if (qorb::CToyMesh* piece = model->GetUnwrappedMesh(i)) piece->m_CurrPencilLine = -1;

    if (seamChartMode) {
        if (!shiftDown)
            for (qorb::CPattern& pat : model->m_SmctPatterns) pat.SetSelectionStatus(false);
        for (qorb::CPattern& pat : model->m_SmctPatterns)
            if (editEngine.IsPatternPicked(p, pat)) {
                pat.SetSelectionStatus(true);
                break;
            }
        model->ClearSelUnwrappedMeshIdxArr();
        for (const qorb::CPattern& pat : model->m_SmctPatterns) {
            if (!pat.GetSelectionStatus()) continue;
            for (int i = 0; i < count; ++i)
                if (const qorb::CToyMesh* piece = model->GetUnwrappedMesh(i); piece && piece->m_MeshId == pat.m_MeshId) {
                    model->AddSelUnwrappedMeshIdx(i);
                    model->SetSelUnwrappedMeshIdx(i);
                }
        }
        RedrawModelView();
        return true;
    }
    if (layoutMode) {
        for (qorb::CPattern& pat : model->m_LayoutPatterns) {
            pat.SetSelectionStatus(false);
            if (pat.m_bLaidOut && editEngine.IsPatternPicked(p, pat)) {
                pat.SetSelectionStatus(true);
                return true;
            }
        }
        return true;
    }
    if (doc->State().m_EditPieces.empty()) return false;

    const int previous = model->GetSelUnwrappedMeshIdx();
    currentMeshId = editEngine.PickPiece(point, true);
    // The piece pick tests the texts and marks the one under the cursor selected; only the text stage
    // below may select a text, or a drag of the notch over a text would move the text too.
    editEngine.ClearSelTexts();
    selRectStarted = false;
    if (currentMeshId == -1) {
        if (previous >= 0) {
            selRect[0] = p;
            selRectStarted = true;
        }
        return false;
    }
    if (currentMeshId < 0 || currentMeshId >= count) return false;
    model->SetSelUnwrappedMeshIdx(currentMeshId);
    if (UpdatePieceSelection(*model, currentMeshId, shiftDown)) selLines.clear();
    qorb::CToyMesh* piece = model->GetUnwrappedMesh(currentMeshId);
    if (!piece) return false;

    if (PropertyDialogShown(ptnPropertyDlg) && currentMeshId != previous) ptnPropertyDlg->UpdateFromSelection();
    if (!piece->m_Wrinkles.empty()) {
        selWrinkle = -1;
        for (qorb::CWrinkle& w : piece->m_Wrinkles) w.selected = false;
    }
    if (!shiftDown) selLines.clear();
    if (const int r = SelectItemOnPiece(point, p, *piece); r >= 0) return r != 0;
    if (!piece->m_Wrinkles.empty()) {
        selWrinkle = editEngine.PickWrinkle(point, piece);
        if (selWrinkle >= 0) {
            for (qorb::CWrinkle& w : piece->m_Wrinkles) w.selected = false;
            piece->m_Wrinkles[unsigned(selWrinkle)].selected = true;
            return true;
        }
    }
    if (!piece->m_ButtonHoles.empty()) {
        selButtonHole = editEngine.PickBtnHole(point, piece);
        if (selButtonHole >= 0) return true;
    }
    if (currentMeshId == previous && selLines.empty() && selCtrlIndices.empty()) {
        selRect[0] = p;
        selRectStarted = true;
    }
    return true;
}

void CPatView::ShowNotchPartLengths(qorb::CToyMesh& piece, int line, double ratio) {
    const double L = piece.ObtainLengthOfSelLine(line);
    segmentLength1 = float(ratio * L);
    segmentLength2 = float(L - segmentLength1);
    segmentLengthPos[0] = piece.ObtainPosOfSelLineByLength(segmentLength1 * 0.5, line);
    segmentLengthPos[1] = piece.ObtainPosOfSelLineByLength(segmentLength1 + segmentLength2 * 0.5, line);
}

int CPatView::SelectItemOnPiece(CPoint point, const qorb::Pnt3& p, qorb::CToyMesh& piece) {
    CWyDoc* doc = GetDocument();
    const int lineCount = int(piece.GetLineArr().size());
    if (showCtrlPoints && showSplines && lineCount > 0) {
        if (editEngine.PickSplinesByCtrlPoint(point, &piece, true, selLines, selCtrlIndices, showGeneratedLines, false)) {
            if (!selCtrlIndices.empty()) {
                ctrlPointsMoving = true;
                drawSpline.ClearCtrlPt();
                drawPoints.clear();
                selCtrlPoints.clear();
                for (unsigned k = 0; k < selCtrlIndices.size() && k < selLines.size(); ++k) {
                    const int line = selLines[k], ctrl = selCtrlIndices[k];
                    if (line < 0 || line >= int(piece.m_SplineVarray.size())) continue;
                    const auto& pts = piece.m_SplineVarray[unsigned(line)].GetCtrlPointArr();
                    if (ctrl >= 0 && ctrl < int(pts.size())) selCtrlPoints.push_back(pts[unsigned(ctrl)]);
                }
                if (!selCtrlPoints.empty()) dragStartPoint = selCtrlPoints.back();
                keyMoveRestart = true;
            }
        } else {
            ctrlPointsMoving = false;
            const int s = editEngine.PickSpline(point, showGeneratedLines, &piece);
            if (s >= 0) {
                if (std::find(selLines.begin(), selLines.end(), s) == selLines.end()) {
                    if (!shiftDown) selLines.clear();
                    selLines.push_back(s);
                }
                editEngine.m_nCurIndex = s;
            }
        }
    }
    const bool hasFeatureLines = !piece.m_FeaLinePts.faceIds.empty() || !piece.m_FeaLinePts.pts2D.empty();
    if (showFeatureLines && hasFeatureLines) {
        qorb::Pnt3 end;
        if (editEngine.PickFeatureLineEnd(point, &piece, selFeatureLine[1], selFeatureLine[0], end)) {
            selFeatureLine[2] = currentMeshId;
            featureLineDragStart = point;
            return 1;
        }
    }
    if (show3DGrainLines && !piece.m_Arrows.empty()) {
        qorb::Pnt3 end;
        if (editEngine.Pick3DGrainLineEnd(point, &piece, sel3DGrainLine[2], sel3DGrainLine[1], end)) {
            sel3DGrainLine[0] = currentMeshId;
            const auto& pts = piece.m_Arrows[unsigned(sel3DGrainLine[2])].seg2D;
            if (sel3DGrainLine[1] == 2 && pts.size() >= 2) {
                const double ab = (pts[1] - pts[0]).GetLength();
                arrowGrabParam = ab > 0 ? (qorb::Pnt3(p.x, p.y, 0) - pts[0]).GetLength() / ab : 0.0;
            }
            if (modelView) {
                modelView->m_nArrowIndex = sel3DGrainLine[2];
                modelView->m_nArrowPiece = currentMeshId;
                modelView->m_pArrowMesh = &piece;
            }
            keyMoveRestart = true;
            return 1;
        }
    }
    if (!piece.m_GLines2D.empty()) {
        qorb::Pnt3 end;
        if (editEngine.Pick2DGrainLineEnd(point, &piece, sel2DGrainLine, end) && sel2DGrainLine >= 0) {
            grainPiece = currentMeshId;
            if (modelView) modelView->m_nArrowPiece = currentMeshId;
            grainDragPoint = qorb::Pnt3(p.x, p.y, 0);
            keyMoveRestart = true;
            return 1;
        }
    }
    if (!piece.m_Notch3D.empty()) {
        selNotch = editEngine.PickNotch3D(point, &piece);
        if (selNotch >= 0) {
            // As for a 2D notch: the notch takes the drag from a control point under it.
            selCtrlIndices.clear();
            selCtrlPoints.clear();
            ctrlPointsMoving = false;
            piece.MakeDirOfLines();
            const qorb::CNotch3D& n = piece.m_Notch3D[unsigned(selNotch)];
            if (modelView) modelView->m_nSelNotch = n.groupId;
            if (n.id2D < 0 || n.id2D >= lineCount) return 0;
            ShowNotchPartLengths(piece, n.id2D, n.ratio);
            SetCurCursor();
            return 1;
        }
    }
    if (!piece.m_Notch2D.empty()) {
        sel2DNotch = editEngine.PickNotch2D(point, &piece);
        if (sel2DNotch >= 0) {
            // A notch sits on its line, mostly on a control point of it (the notch tool snaps to
            // them, and dense lines have one every few pixels): the notch takes the drag, or the
            // control points picked above would keep it and the notch could never be dragged.
            selCtrlIndices.clear();
            selCtrlPoints.clear();
            ctrlPointsMoving = false;
            const qorb::CNotch2D& n = piece.m_Notch2D[unsigned(sel2DNotch)];
            if (n.lineIndex >= 0 && n.lineIndex < lineCount) ShowNotchPartLengths(piece, n.lineIndex, n.lineParam);
            SetCurCursor();
            return 1;
        }
    }
    if (!piece.m_MarkPts.empty()) {
        doc->State().m_nSelMark = editEngine.PickPoint(point, &piece);
        if (doc->State().m_nSelMark >= 0) {
            keyMoveRestart = true;
            SetCurCursor();
            return 1;
        }
    }
    if (!piece.m_PencilLines.empty() && doc->State().m_bShowPencil) {
        piece.m_CurrPencilLine = editEngine.PickFreehandLine(point, &piece);
        doc->State().m_nSelPencilLine = piece.m_CurrPencilLine;
        if (piece.m_CurrPencilLine >= 0) {
            SetCurCursor();
            return 1;
        }
    }
    if (!piece.m_Texts.empty() && editEngine.PickTextAtCursor(point)) return 1;
    return -1;
}

// ---- mouse move ----

bool CPatView::DefaultSelOnMouseMove(CPoint point) {
    snapLineIndex = -1;
    if (leftDown && spaceDown && selRectStarted) {
        selRect[1] = ModelPoint(point);
        selRectShown = true;
        ShowCursor(kHandCursor);
        return true;
    }
    qorb::CToyMesh* piece = CurrentSelectedPiece();
    if (!piece) return false;
    if (int r = DragItemOnPiece(point, *piece); r >= 0) return r != 0;
    if (!leftDown || !selRectStarted) return true;
    selRect[1] = ModelPoint(point);
    selRectShown = true;
    if (spaceDown) ShowCursor(kHandCursor);
    return true;
}

int CPatView::DragItemOnPiece(CPoint point, qorb::CToyMesh& piece) {
    CWyDoc* doc = GetDocument();
    if (showCtrlPoints && showSplines && !selLines.empty() && !selCtrlIndices.empty()) {
        AdjustSplineOnMouseMove(point);
        return 1;
    }
    const bool hasFeatureLines = !piece.m_FeaLinePts.faceIds.empty() || !piece.m_FeaLinePts.pts2D.empty();
    if (showFeatureLines && hasFeatureLines && selFeatureLine[0] >= 0 && selFeatureLine[1] >= 0) {
        AdjustFLineOnMouseMove(point);
        return 1;
    }
    if (show3DGrainLines && !piece.m_Arrows.empty() && sel3DGrainLine[2] >= 0 && sel3DGrainLine[1] >= 0) {
        // The arrow's drag stages the piece's arrows itself before its first change.
        if (leftDown) Adjust3DGLnOnMouseMove(point);
        return 1;
    }
    // The 2D grain-line and cut-line notch drags join these places when they are there.
    if (!piece.m_GLines2D.empty() && sel2DGrainLine >= 0) {
        if (leftDown) Adjust2DGLnOnMouseMove(point);
        return 1;
    }
    if (!piece.m_Notch3D.empty() && selNotch >= 0) {
        // The notch's drag stages the piece's notches itself before its first change.
        MoveNotchOnMouseMove(point, selNotch);
        return 1;
    }
    if (!piece.m_Notch2D.empty() && sel2DNotch >= 0) {
        // The notch's drag stages the piece's 2D notches itself before its first change.
        Move2DNotchOnMouseMove(point, sel2DNotch);
        return 1;
    }
    if (!piece.m_MarkPts.empty() && doc->State().m_nSelMark >= 0) {
        // The point's drag stages the marks itself before its first change.
        if (leftDown) MoveExPointOnMouseMove(point);
        return 1;
    }
    if (doc->State().m_nSelPencilLine >= 0 && leftDown) return 0;
    // The selected labels of the piece follow the drag; the label drag stages them itself.
    if (!piece.m_Texts.empty()) MoveTexts(point);
    return -1;
}

// ---- left button up ----

bool CPatView::DefaultSelOnLBUp(CPoint point) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return true;
    if (featureLineMoved) AdjustFLineOnLBUp(point);
    DocState& st = doc->State();
    if (!st.m_Pending.keepArrows) st.m_Pending.arrows.clear();
    if (!selLines.empty() && leftDown && ctrlPointsMoving) AdjustSplineOnLBUp(point);
    // The moved item's lists were staged by the first move of the drag; one step records them all.
    const bool anyMoved = (exPointMoved && currentMeshId != -1) || grain3DMoved || grainLineMoved || notchMoving ||
                          notch2DMoved || textsMoved;
    if (notchMoving) st.m_bMarksChanged = true;
    if (notch2DMoved) st.m_bNotchesChanged = true;
    exPointMoved = grain3DMoved = grainLineMoved = notchMoving = notch2DMoved = textsMoved = false;
    if (dragStep.IsOpen()) {
        // A step of another drag (control points, lines) is the handler's to commit.
        const bool others = dragStep.IsStaged(CPatEditStep::kLines) || dragStep.IsStaged(CPatEditStep::kPencilLines) ||
                            dragStep.IsStaged(CPatEditStep::kButtonHoles) || dragStep.IsStaged(CPatEditStep::kWrinkles);
        if (anyMoved) {
            dragStep.Commit();
            UpdateLaidOutPatterns();
        } else if (!others) {
            dragStep.Rollback();
        }
    }
    if (!st.m_Pending.notchPieces.empty()) {
        st.m_Pending.notchPieces.clear();
        st.m_Pending.notches3D.clear();
    }

    if (!selRectShown || !selRectStarted) return true;
    const bool finished = SelectInRect();
    selRectShown = selRectStarted = false;
    return finished;
}

bool CPatView::SelectInRect() {
    qorb::ZModel* model = GetModel();
    if (model->GetSelUnwrappedMeshIdx() < 0 && !spaceDown) return true;
    const float x0 = float(std::min(selRect[0].x, selRect[1].x)), x1 = float(std::max(selRect[0].x, selRect[1].x));
    const float y0 = float(std::min(selRect[0].y, selRect[1].y)), y1 = float(std::max(selRect[0].y, selRect[1].y));
    if (x1 - x0 < 5.0f || y1 - y0 < 5.0f) return false;
    if (spaceDown) {
        ZoomInRegion(selRect[0], selRect[1]);
        return true;
    }
    const qorb::CToyMesh* piece = CurrentSelectedPiece();
    if (!piece) return true;
    const auto& lines = piece->GetLineArr();
    for (int i = 0; i < int(lines.size()); ++i) {
        if (std::find(selLines.begin(), selLines.end(), i) != selLines.end()) continue;
        const auto& segs = lines[unsigned(i)].segments;
        bool inside = false;
        if (segs.size() == 1) {
            const qorb::Pnt4& s = segs[0];
            for (double t : {0.0, 0.25, 0.5, 0.75, 1.0})
                inside = inside || InRect(s.x + t * (s.z - s.x), s.y + t * (s.w - s.y), x0, y0, x1, y1);
        } else {
            for (const qorb::Pnt4& s : segs)
                if (InRect(s.x, s.y, x0, y0, x1, y1) || InRect(s.z, s.w, x0, y0, x1, y1)) {
                    inside = true;
                    break;
                }
        }
        if (inside) selLines.push_back(i);
    }
    if (!selLines.empty()) editEngine.m_nCurIndex = selLines[0];
    return true;
}

// ---- right button down ----

bool CPatView::DefaultSelOnRBDown(CPoint) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return false;
    const bool alt = KeyHeld(VK_MENU);
    if (!alt) {
        if (seamChartMode)
            for (qorb::CPattern& pat : model->m_SmctPatterns) pat.SetSelectionStatus(false);
        if (layoutMode)
            for (qorb::CPattern& pat : model->m_LayoutPatterns) pat.SetSelectionStatus(false);
    }
    if (spaceDown) {
        selRectShown = selRectStarted = false;
        ZoomAll();
        return true;
    }
    qorb::CToyMesh* piece = CurrentSelectedPiece();
    if (!piece) return true;
    DocState& st = doc->State();
    if (!selLines.empty()) {
        selLines.clear();
        if (!selCtrlIndices.empty() || !selCtrlPoints.empty()) {
            selCtrlIndices.clear();
            selCtrlPoints.clear();
            ctrlPointsMoving = false;
        }
        editEngine.m_nCurIndex = -1;
        return true;
    }
    const bool hasFeatureLines = !piece->m_FeaLinePts.faceIds.empty() || !piece->m_FeaLinePts.pts2D.empty();
    if (hasFeatureLines && selFeatureLine[0] >= 0 && selFeatureLine[1] >= 0) {
        selFeatureLine[0] = selFeatureLine[1] = -1;
        return true;
    }
    if (!piece->m_Arrows.empty() && sel3DGrainLine[1] >= 0 && sel3DGrainLine[2] >= 0) {
        sel3DGrainLine[0] = sel3DGrainLine[1] = sel3DGrainLine[2] = -1;
        if (modelView) modelView->m_nArrowIndex = modelView->m_nArrowGrabPart = -1;
        return true;
    }
    if (!piece->m_GLines2D.empty() && sel2DGrainLine >= 0) {
        sel2DGrainLine = -1;
        return true;
    }
    if (!piece->m_Notch3D.empty() && modelView && modelView->m_nSelNotch >= 0) {
        selNotch = -1;
        modelView->m_nSelNotch = -1;
        return true;
    }
    if (!piece->m_Notch2D.empty() && sel2DNotch >= 0) {
        sel2DNotch = -1;
        return true;
    }
    if (!piece->m_MarkPts.empty() && st.m_nSelMark >= 0) {
        st.m_nSelMark = -1;
        return true;
    }
    if (std::any_of(piece->m_Texts.begin(), piece->m_Texts.end(), [](const qorb::C2DText& t) { return t.GetSelected(); })) {
        editEngine.ClearSelTexts();
        return true;
    }
    if (piece->m_CurrPencilLine >= 0) {
        piece->m_CurrPencilLine = -1;
        return true;
    }
    if (std::any_of(piece->m_Wrinkles.begin(), piece->m_Wrinkles.end(), [](const qorb::CWrinkle& w) { return w.selected; })) {
        for (qorb::CWrinkle& w : piece->m_Wrinkles) w.selected = false;
        return true;
    }
    if (!alt) {
        model->SetSelUnwrappedMeshIdx(-1);
        model->ClearSelUnwrappedMeshIdxArr();
        Freeze2DMeasurement();
        if (PropertyDialogShown(ptnPropertyDlg)) ptnPropertyDlg->UpdateFromSelection();
    }
    return true;
}

// ---- select all ----

void CPatView::SeleteAllPattern() {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDocument();
    if (!model || !doc) return;
    FreezePatEditing(true, true);
    model->ClearSelUnwrappedMeshIdxArr();
    const int count = model->GetUnwrappedMeshSize() - 1;
    for (int id : doc->State().m_EditPieces) {
        if (id < 0) continue;
        for (int i = 0; i < count; ++i)
            if (const qorb::CToyMesh* piece = model->GetUnwrappedMesh(i); piece && piece->m_MeshId == id) {
                model->AddSelUnwrappedMeshIdx(i);
                model->SetSelUnwrappedMeshIdx(i);
            }
    }
    Render();
    RedrawModelView();
}

void CPatView::OnEdit2DSeleteAllPattern() { SeleteAllPattern(); }
