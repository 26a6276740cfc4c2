// The layout view's input: activation, picking pieces, the navigation drags, keys and the timer.
#include "ui/frame/LayoutView.h"

#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "sys/SysManager.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/WyFrame.h"
#include "ui/frame/X3DBiSplitterWnd.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

#include <QWidget>

#include <cmath>
#include <cstdio>
#include <unordered_map>

IMPLEMENT_DYNCREATE(CLayoutView, CGLView)

CLayoutView::CLayoutView() = default;

CLayoutView::~CLayoutView() = default;

CWyDoc* CLayoutView::GetDoc() const {
    if (CSysManager::GetInstance()->docDestroyed) return nullptr;
    if (m_pFrame && m_pFrame->GetDocument()) return m_pFrame->GetDocument();
    return dynamic_cast<CWyDoc*>(GetDocument());
}

qorb::ZModel* CLayoutView::GetModel() const {
    CWyDoc* doc = GetDoc();
    return doc ? doc->GetModel() : nullptr;
}

bool CLayoutView::AltDown() const { return platform::KeyState::IsDown(VK_MENU); }

void CLayoutView::OnInitialUpdate() {
    CGLView::OnInitialUpdate();
    m_Node.SetIdentity();
    // The status bar follows the pointer also while no button is down.
    if (GetSafeWidget()) GetSafeWidget()->setMouseTracking(true);
}

void CLayoutView::OnUpdate(CView*, LPARAM, void*) {
    // The design was replaced (opened, made new, imported): fit it and draw it.
    ReleaseOutlines();
    ZoomAll();
    Render();
}

void CLayoutView::OnDestroy() {
    ReleaseOutlines();
    CGLView::OnDestroy();
}

void CLayoutView::ReleaseContextObjects() {
    CGLView::ReleaseContextObjects();
    ReleaseOutlines();
}

void CLayoutView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
    if (!GetDoc()) return;
    // Coming into use ends the tools running in the 3D and the 2D view.
    if (bActivate && !IsActive()) {
        if (m_pModelView) m_pModelView->ResetToolState(false);
        if (m_pPatView) m_pPatView->FreezePatEditing(false, true);
    }
    CGLView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

qorb::Pnt3 CLayoutView::ModelPoint(CPoint point) {
    if (!m_gl.Initialized()) return qorb::Pnt3(0, 0, 0);
    m_gl.BeginScene();
    SetProjection();
    const qorb::Pnt3 p = m_gl.Conv2Dto3D(point.x, point.y, qorb::Pnt3(0, 0, 0));
    m_gl.EndScene();
    return p;
}

bool CLayoutView::SelectModelPieces(qorb::ZModel& model) {
    // Ids to indices once per click, so a click costs the pieces once, not pieces times patterns.
    std::unordered_map<int, std::vector<int>> indicesOfId;
    for (int j = 0; j < model.GetUnwrappedMeshSize(); ++j)
        if (const qorb::CToyMesh* piece = model.GetUnwrappedMesh(j)) indicesOfId[piece->m_MeshId].push_back(j);
    bool any = false;
    for (int i = 0; i < model.GetPatternCount(); ++i) {
        const qorb::CPattern& pattern = model.GetPattern(i);
        if (!pattern.m_bSelected) continue;
        auto it = indicesOfId.find(pattern.m_MeshId);
        if (it == indicesOfId.end()) continue;
        for (int j : it->second) {
            model.AddSelUnwrappedMeshIdx(j);
            model.SetSelUnwrappedMeshIdx(j);
            any = true;
        }
    }
    return any;
}

void CLayoutView::OnLButtonDown(UINT nFlags, CPoint point) {
    CWyDoc* doc = GetDoc();
    if (!doc) return;
    // A click makes this the active pane (the others' flags cleared); the splitters mark it.
    CGLView* view3D = m_pFrame ? m_pFrame->ModelGLView() : nullptr;
    if (m_pFrame && (!IsActive() || (view3D && view3D->IsActive()))) m_pFrame->ActivatePane(this);
    m_bLButtonDown = true;
    qorb::ZModel* model = doc->GetModel();
    if (!model || model->GetPatternCount() == 0) return;
    const qorb::Pnt3 P = ModelPoint(point);
    const bool layout = m_pPatView && m_pPatView->layoutMode;
    for (int i = 0; i < model->GetPatternCount(); ++i) {
        qorb::CPattern& pattern = model->GetPattern(i);
        // During the layout a piece with no copy left to place cannot be taken.
        if (layout && pattern.m_LayoutNum <= 0) {
            pattern.m_bSelected = false;
            continue;
        }
        const bool picked = pattern.IsPicked(P);
        if (!m_bShift) {
            pattern.m_bSelected = picked;
        } else if (picked) {
            pattern.m_bSelected = true;
            break;  // with Shift the first piece under the pointer is added
        }
    }
    model->SetSelUnwrappedMeshIdx(-1);
    model->ClearSelUnwrappedMeshIdxArr();
    if (SelectModelPieces(*model) && view3D) view3D->Render();
    // One piece taken during the layout: its copy follows the pointer towards the sheet.
    if (layout && model->GetPickedPatternCount() == 1) {
        for (int i = 0; i < model->GetPatternCount(); ++i) {
            if (!model->GetPattern(i).m_bSelected) continue;
            m_PrevPreviewPt = P;
            m_bPreviewShown = true;
            m_Preview = model->GetPattern(i);
            m_nPreviewSource = i;
            break;
        }
    }
    if (m_nNavigationMode == 2 && !m_bDragging) {
        m_LastDragPt.x = P.x;
        m_LastDragPt.y = P.y;
    }
    Render();
    CGLView::OnLButtonDown(nFlags, point);
}

void CLayoutView::OnMouseMove(UINT nFlags, CPoint point) {
    const qorb::Pnt3 P = ModelPoint(point);
    ShowStatusCoordinates(P);
    const bool alt = AltDown();
    CWyDoc* doc = GetDoc();
    if (!IsActive() || !doc || !doc->GetModel() || doc->GetUnwrappedMeshSize() <= 1) return;
    if (nFlags & MK_RBUTTON) SetCurCursor();
    bool dragged = true;
    if (alt && ((m_bLButtonDown && m_bRButtonDown) || m_bMButtonDown))
        ZoomByDrag(point.x, point.y);
    else if (m_nNavigationMode == 3 && !alt && m_bLButtonDown && !m_bRButtonDown && !m_bMButtonDown)
        ZoomByDrag(point.x, point.y);
    else if ((alt && m_bRButtonDown && !m_bLButtonDown) || (m_nNavigationMode == 2 && m_bLButtonDown && !alt))
        MoveAllByDrag(point.x, point.y);
    else
        dragged = false;
    if (dragged) {
        SetCurCursor();
        return;
    }
    qorb::ZModel* model = doc->GetModel();
    if (m_pPatView && m_pPatView->layoutMode && m_bLButtonDown && !alt && model->GetPickedPatternCount() == 1) {
        m_CurPreviewPt = P;
        m_bPreviewShown = m_bPreviewDragged = true;
        // The copy back from the sheet: the sheet drops it, in one frame; while it moves here the
        // sheet does not change.
        if (m_pPatView->layoutCopyShown) m_pPatView->Render();
        m_Preview.Translate(m_CurPreviewPt - m_PrevPreviewPt);
        m_PrevPreviewPt = m_CurPreviewPt;
        Render();
        return;
    }
    CGLView::OnMouseMove(nFlags, point);
}

void CLayoutView::OnLButtonUp(UINT nFlags, CPoint point) {
    m_bLButtonDown = false;
    m_bPreviewShown = false;
    m_bDragging = false;
    SetCurCursor();
    Render();
    CGLView::OnLButtonUp(nFlags, point);
}

void CLayoutView::OnRButtonDown(UINT, CPoint) {
    m_bRButtonDown = true;
    qorb::ZModel* model = GetModel();
    if (!model || model->GetPatternCount() == 0) return;
    if (m_nNavigationMode == 2 || m_nNavigationMode == 3) m_nNavigationMode = -1;
    for (int i = 0; i < model->GetPatternCount(); ++i) model->GetPattern(i).m_bSelected = false;
    Render();
}

void CLayoutView::OnRButtonUp(UINT nFlags, CPoint point) {
    m_bRButtonDown = false;
    if (m_bDragging) {
        Render();
        m_bDragging = false;
    }
    CGLView::OnRButtonUp(nFlags, point);
}

void CLayoutView::OnLButtonDblClk(UINT, CPoint) {
    // The first click has selected the piece under the pointer.
    OnToPattern();
}

void CLayoutView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_SHIFT) m_bShift = true;
    // W folds the 3D pane away and back.
    if (nChar == 'W' && m_pFrame && m_pFrame->GetTriSplitterWnd()) m_pFrame->GetTriSplitterWnd()->ToggleCollapse(0);
    CGLView::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CLayoutView::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_SHIFT) m_bShift = false;
    CGLView::OnKeyUp(nChar, nRepCnt, nFlags);
}

void CLayoutView::OnTimer(UINT_PTR nIDEvent) {
    CWyDoc* doc = GetDoc();
    if (!doc) return;
    if (nIDEvent == kAutoSaveTimer && doc->State().m_bAutoSave) CSysManager::GetInstance()->AutoSave();
}

void CLayoutView::SelectAllPattern() {
    if (qorb::ZModel* model = GetModel())
        for (int i = 0; i < model->GetPatternCount(); ++i) model->GetPattern(i).m_bSelected = true;
    Render();
}

void CLayoutView::ShowStatusCoordinates(const qorb::Pnt3& p) {
    CWyDoc* doc = GetDoc();
    CStatusBar* bar = m_pFrame ? m_pFrame->GetStatusBar() : nullptr;
    if (!doc || !bar || bar->GetCount() < 5) return;
    const double d = doc->GetUnitScale() * doc->GetMeshScale();
    auto shown = [d](double v) {
        const double x = d != 0 ? v / d : 0;
        return std::fabs(x) < 0.01 ? 0.0 : x;
    };
    char text[64];
    bar->SetPaneText(2, "");
    bar->SetPaneInfo(3, 0, SBPS_NORMAL, 60);
    std::snprintf(text, sizeof text, "x:%.2f", shown(p.x));
    bar->SetPaneText(3, text);
    bar->SetPaneInfo(4, 0, SBPS_NORMAL, 60);
    std::snprintf(text, sizeof text, "y:%.2f", shown(p.y));
    bar->SetPaneText(4, text);
}
