// The 2D pattern view's life and state: construction with its defaults, the document it works on,
// ending the running tool, the clipboard and cut queries and the laid-out pattern refresh.
#include "ui/view2d/PatView.h"

#include <cstring>

#include "model/ZModel.h"
#include "sys/SysManager.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/ChangeSeamBoundaryDlg.h"
#include "ui/view3d/ModelView.h"

IMPLEMENT_DYNCREATE(CPatView, CGLView)

CPatView::CPatView() {
    // The default GUI font's description with the face Arial.
    textFont.lfHeight = -11;
    textFont.lfWeight = 0;
    textFont.lfItalic = 0;
    textFont.lfUnderline = 0;
    textFont.lfCharSet = 1;  // DEFAULT_CHARSET
    std::strncpy(textFont.lfFaceName, "Arial", sizeof(textFont.lfFaceName) - 1);
    // Colours: red in the lowest byte, so 0x0000FF is red and 0xFF0000 blue.
    patColors[kPatPiece] = 0xDCAAAA;
    patColors[6] = 0x000000;
    patColors[7] = 0x0000FF;
    patColors[8] = 0x000000;
    patColors[10] = 0xFF0000;
    patColors[11] = 0x0000FF;
    patColors[12] = 0x000000;
    patColors[15] = 0xFF0000;
    patColors[16] = 0x000000;
    patColors[17] = 0x0000FF;
    ReadSettings();
}

CPatView::~CPatView() {
    SaveSettings();
    DeleteOwnedDialogs();
    if (seamBoundaryDlg) {
        if (seamBoundaryDlg->GetSafeWidget()) seamBoundaryDlg->DestroyWindow();
        delete seamBoundaryDlg;
        seamBoundaryDlg = nullptr;
    }
    // The design a half-done key move worked on may already be gone.
    keyMoveStep.Discard();
    dragStep.Discard();
}

CWyDoc* CPatView::GetDocument() const {
    if (CSysManager::GetInstance()->docDestroyed) return nullptr;
    return dynamic_cast<CWyDoc*>(CGLView::GetDocument());
}

qorb::ZModel* CPatView::GetModel() const {
    CWyDoc* doc = GetDocument();
    return doc ? doc->GetModel() : nullptr;
}

void CPatView::OnInitialUpdate() {
    SetDocInterface(GetDocument());
    patternRefresh.MarkAllChanged();
    CGLView::OnInitialUpdate();
}

void CPatView::ReleaseContextObjects() {
    CGLView::ReleaseContextObjects();
    drawLists.Release();
    pasteLists.Release();
    layoutLists.Release();
}

bool CPatView::IsOnMeasurement() const {
    return (toolMode >= 8 && toolMode <= 13) || toolMode == 30;
}

bool CPatView::IsCanCut() {
    qorb::ZModel* model = GetModel();
    return toolMode == 24 && model && model->GetUnwrappedMeshSize() > 1;
}

bool CPatView::IsCanPaste() {
    return clipboardFilled && (clipboardMesh.GetFSize() > 0 || clipboardMesh.GetSplineSize() > 0);
}

void CPatView::Freeze2DMeasurement() {
    measureShown = false;
    for (int i = 0; i < 3; ++i) measurePointSet[i] = measure.pointValid[i] = false;
    measure.linePointSet[0] = measure.linePointSet[1] = false;
    rulerState = 0;
    measure.segments.clear();
    for (double& v : measureValues) v = 0.0;
    measureText = CString();
    measureObjects.clear();
    partialLengthPicks[0].clear();
    partialLengthPicks[1].clear();
    sel2DInfo.Clear();
    lengthRecords.clear();
    splineLengthLabels.clear();
}

void CPatView::FreezePatEditing(bool clearPickedObjects, bool) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model) return;
    const int sel = model->GetSelUnwrappedMeshIdx();
    if (dialogStepRunning || (toolMode >= 46 && toolMode <= 49) || toolMode == 58) return;
    DrawSplineOnRBUp();
    // A key move that has not been released yet still becomes its step.
    if (keyMoveStep.IsOpen()) keyMoveStep.Commit();
    if (dragStep.IsOpen()) dragStep.Commit();
    FinishFreehandStroke();
    if (!grainFirstPending) CancelGrainLine();
    if (sel >= 0 && sel < model->GetUnwrappedMeshSize())
        if (qorb::CToyMesh* piece = model->GetUnwrappedMesh(sel)) piece->m_CurrPencilLine = -1;
    currentMeshId = -1;
    snapFlag = pastePending = moving = false;
    drawSpline.ClearCtrlPt();
    drawPoints.clear();
    deformValueShown = alignYShown = alignXShown = false;
    if (clearPickedObjects) selLines.clear();
    selCtrlIndices.clear();
    selCtrlPoints.clear();
    ctrlPointsMoving = false;
    for (int i = 0; i < 3; ++i) selFeatureLine[i] = sel3DGrainLine[i] = -1;
    grainPiece = sel2DGrainLine = selNotch = -1;
    notchMoving = false;
    if (modelView) {
        modelView->m_bNotchHover = false;
        modelView->m_nSelNotch = -1;
    }
    notch2DMoved = false;
    doc->State().m_nSelMark = -1;
    editEngine.ClearSelTexts();
    sel2DInfo.Clear();
    Freeze2DMeasurement();
    toolMode = -1;
    rotateActive = false;
    ShowStatusMsg();
    Render();
}

void CPatView::UpdateLaidOutPatterns() {
    qorb::ZModel* model = GetModel();
    if (!model || layoutMode) return;
    patternRefresh.Refresh(*model);
}

BOOL CPatView::OnEraseBkgnd(CDC*) { return TRUE; }
