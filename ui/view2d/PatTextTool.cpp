// The 2D view's labels: the text tool (mode 14), editing a label by a double click, dragging the
// selected labels, and drawing them. The dialog's font goes to the label made or edited alone (each
// piece's labels keep the sizes that fit their piece) and is remembered for the next new label; the
// piece's label list is the undo step (code 54).
#include <QWidget>

#include <cmath>
#include <cstdlib>

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/ChangeSeamBoundaryDlg.h"
#include "ui/frame/InputTextDlg.h"
#include "ui/view2d/PatToolModes.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

// The label's three parameters as the tool makes them, and its drawing scale.
constexpr double kLabelScale = 45.0;

// Opens a step on the piece's label list (code 54).
bool BeginTextStep(CPatEditStep& step, CWyDoc* doc, CModelView* modelView, CPatternRefresh* refresh,
                   const qorb::CToyMesh& piece) {
    qorb::cvector<int> ids;
    ids.push_back(piece.m_MeshId);
    if (!modelView || !step.Begin(doc, &modelView->GetEditEngine(), ids, refresh)) return false;
    return step.Stage(CPatEditStep::kTexts, 54);
}

} // namespace

bool CPatView::DrawTextsOnLBDown(CPoint point, UINT) {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDocument();
    if (!model || !doc) return false;
    const qorb::Pnt3 at = ModelPoint(point);
    selLines.clear();
    leftDown = false;
    CInputTextDlg dlg(this, &textFont);
    dlg.m_Color = textColour;
    dlg.m_bBold = textBold;
    dlg.m_bItalic = textItalic;
    dlg.m_bUnderline = textUnderline != 0;
    dlg.m_nSize = textHeight;
    if (dlg.DoModal() == IDOK && !dlg.m_strText.IsEmpty()) {
        const int count = model->GetUnwrappedMeshSize() - 1;
        int index = currentMeshId >= 0 ? currentMeshId : model->GetSelUnwrappedMeshIdx();
        qorb::CToyMesh* piece = index >= 0 && index < count ? model->GetUnwrappedMesh(index) : nullptr;
        CPatEditStep step;
        // A label needs a piece to go to: without one nothing is added.
        if (piece && BeginTextStep(step, doc, modelView, &patternRefresh, *piece)) {
            const qorb::C2DText label(dlg.m_strText, at, dlg.m_LogFont, piece->m_MeshId, 0.0, 0.0, kLabelScale,
                                      dlg.m_Color);
            CPatEditEngine::AddText(piece->m_Texts, label);
            doc->State().m_bTextsChanged = true;
            textFont = dlg.m_LogFont;
            step.Commit();
            UpdateLaidOutPatterns();
        }
    }
    sel3DGrainLine[0] = sel3DGrainLine[1] = sel3DGrainLine[2] = -1;
    selFeatureLine[0] = selFeatureLine[1] = selFeatureLine[2] = -1;
    sel2DGrainLine = -1;
    doc->State().m_nSelMark = -1;
    if (modelView) modelView->m_nSelNotch = -1;
    RedrawModelView();
    Render();
    ShowStatusMsg();
    return true;
}

void CPatView::OnLButtonDblClk(UINT nFlags, CPoint point) {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDocument();
    const int count = model ? model->GetUnwrappedMeshSize() - 1 : 0;
    const bool seamDlgUp = seamBoundaryDlg && seamBoundaryDlg->GetSafeWidget() && (seamBoundaryDlg->GetStyle() & WS_VISIBLE);
    if (!model || !doc || currentMeshId < 0 || currentMeshId >= count || seamDlgUp) {
        CGLView::OnLButtonDblClk(nFlags, point);
        return;
    }
    if (editEngine.PickTextAtCursor(point)) {
        // The first selected label of a piece that shows it and is not frozen.
        qorb::C2DText* label = nullptr;
        int owner = -1;
        for (int i = 0; i < count && !label; ++i) {
            qorb::CToyMesh* piece = model->GetUnwrappedMesh(i);
            if (!piece || !model->IsLayerShow(piece->GetUnwrappedMeshLayerId()) || !piece->m_bShow ||
                !piece->m_bVisible || piece->m_bFrozen)
                continue;
            for (qorb::C2DText& t : piece->m_Texts)
                if (t.GetSelected()) {
                    label = &t;
                    owner = i;
                    break;
                }
        }
        if (label) {
            CInputTextDlg dlg(this, &textFont);
            const LOGFONTA& f = label->GetLogFont();
            const QWidget* w = GetSafeWidget();
            dlg.m_strText = label->GetString();
            dlg.m_Color = label->GetColor();
            dlg.m_LogFont = f;
            dlg.m_nSize = -MulDiv(f.lfHeight, 72, w ? w->logicalDpiY() : 96);
            dlg.m_bBold = f.lfWeight >= FW_BOLD;
            dlg.m_bItalic = f.lfItalic != 0;
            dlg.m_bUnderline = f.lfUnderline != 0;
            if (dlg.DoModal() == IDOK && !dlg.m_strText.IsEmpty()) {
                CPatEditStep step;
                if (BeginTextStep(step, doc, modelView, &patternRefresh, *model->GetUnwrappedMesh(owner))) {
                    label->SetColor(dlg.m_Color);
                    // The label keeps the direction its piece's turns gave it.
                    const double angle = label->GetAngle();
                    label->SetString(dlg.m_strText, dlg.m_LogFont);
                    label->SetAngle(angle);
                    doc->State().m_bTextsChanged = true;
                    textFont = dlg.m_LogFont;
                    step.Commit();
                    UpdateLaidOutPatterns();
                    RedrawLayoutView();
                }
            }
        }
    }
    Render();
    CGLView::OnLButtonDblClk(nFlags, point);
}

bool CPatView::MoveTexts(CPoint point) {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDocument();
    if (!model || !doc || !modelView) return false;
    if (GetAsyncKeyState(VK_MENU) < 0 || editEngine.GetTextCount() == 0 || !leftDown || !showTexts) return false;
    if (std::abs(point.x - lastLeftDown.x) + std::abs(point.y - lastLeftDown.y) < kDragThreshold) return false;
    const qorb::Pnt3 c = ModelPoint(point);
    const qorb::Pnt3 v(c.x - textDragPoint.x, c.y - textDragPoint.y, 0);
    textDragPoint = c;
    const int index = model->GetSelUnwrappedMeshIdx();
    qorb::CToyMesh* piece = index >= 0 && index < model->GetUnwrappedMeshSize() - 1 ? model->GetUnwrappedMesh(index) : nullptr;
    if (piece) {
        bool any = false;
        for (const qorb::C2DText& t : piece->m_Texts) any = any || t.GetSelected();
        if (any) {
            qorb::cvector<int> ids;
            ids.push_back(piece->m_MeshId);
            if (!dragStep.IsOpen()) dragStep.Begin(doc, &modelView->GetEditEngine(), ids, &patternRefresh);
            dragStep.Stage(CPatEditStep::kTexts, 54);
            for (qorb::C2DText& t : piece->m_Texts)
                if (t.GetSelected()) t.Translate(v);
            if (std::abs(v.x) > 1.0 || std::abs(v.y) > 1.0) textsMoved = true;
        }
    }
    if (!textsMoved) return false;
    ShowStatusMsg();
    Render();
    return true;
}

void CPatView::ShowText() {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    for (int i = 0; i < model->GetUnwrappedMeshSize(); ++i) {
        qorb::CToyMesh* piece = model->GetUnwrappedMesh(i);
        if (!piece || !model->IsLayerShow(piece->GetUnwrappedMeshLayerId()) || !piece->m_bShow || !piece->m_bVisible)
            continue;
        // The glyph lists stay until the label's text or font changes.
        for (qorb::C2DText& t : piece->m_Texts) {
            t.GenListsForFonts();
            t.Display(kLabelScale, false);
        }
    }
}
