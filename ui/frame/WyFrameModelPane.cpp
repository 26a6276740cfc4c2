// The design frame's 3D pane and the active-pane rule all three panes share.
#include "ui/frame/WyFrame.h"

#include "ui/frame/LayoutView.h"
#include "ui/frame/ModelViewDialogs.h"
#include "ui/frame/SplitFrames.h"
#include "ui/frame/X3DBiSplitterWnd.h"
#include "ui/view3d/ModelView.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace {

// Runs before the view's own handling of a press, as the click's activation does.
class PressFilter : public QObject {
public:
    explicit PressFilter(CWyFrame* frame) : m_frame(frame) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
            m_frame->ActivateModelPane();
        return false;
    }

private:
    CWyFrame* m_frame;
};

} // namespace

CWnd* CWyFrame::CreateModelPane(CCreateContext* pContext) {
    auto* frame = dynamic_cast<CSplitFrame_3D*>(
        m_pSplitter->CreateFrame(RUNTIME_CLASS(CSplitFrame_3D), k3DPaneId, pContext));
    if (!frame) return nullptr;
    m_pModelView = frame->GetModelView();
    return frame;
}

void CWyFrame::BindModelView() {
    if (!m_pModelView) return;
    m_pModelView->m_pPatView = m_pPatView;
    m_pModelView->m_pLayoutView = m_pLayoutView;
    m_pModelView->SetFrame(this);
    m_pModelView->SetStatusBar(m_pStatusBar);
    m_pModelView->SetDialogHost(&CWyModelViewDialogs::Instance());
    if (!m_modelClicks && m_pModelView->GetSafeWidget()) {
        m_modelClicks = std::make_unique<PressFilter>(this);
        m_pModelView->GetSafeWidget()->installEventFilter(m_modelClicks.get());
    }
}

CGLView* CWyFrame::ModelGLView() const { return m_pModelView; }

bool CWyFrame::IsModelPaneActive() const { return m_pModelView && m_pModelView->IsActive(); }

void CWyFrame::ActivateModelPane() {
    ActivatePane(m_pModelView);
    m_nActiveView = 0;
}

void CWyFrame::ActivatePatPane() {}  // no 2D view yet

void CWyFrame::ActivatePane(CGLView* pView) {
    if (!pView) return;
    for (CGLView* other : {static_cast<CGLView*>(m_pModelView), static_cast<CGLView*>(m_pLayoutView)})
        if (other && other != pView && other->IsActive()) other->OnActivateView(FALSE, pView, other);
    if (!pView->IsActive()) pView->OnActivateView(TRUE, pView, nullptr);
    if (!m_pSplitter || !m_pNested) return;
    if (pView == m_pModelView) {
        m_pSplitter->SetActivePane(0);
        m_pSplitter->SetPaneState(1);
        m_pNested->SetPaneState(-1);
    } else {
        m_pSplitter->SetActivePane(1);
        m_pSplitter->SetPaneState(-1);
        m_pNested->SetActivePane(m_pNested->GetPaneWnd(1) == pView->GetParent() ? 1 : 0);
        m_pNested->SetPaneState(1);
    }
}

void CWyFrame::ResetViewTools() {
    if (m_pModelView) m_pModelView->ResetToolState(true);
}
