// The design frame's 3D and 2D panes and the active-pane rule all three panes share.
#include "ui/frame/WyFrame.h"

#include "ui/doc/CWyDoc.h"
#include "ui/frame/LayoutView.h"
#include "ui/frame/ModelViewDialogs.h"
#include "ui/frame/SplitFrames.h"
#include "ui/frame/X3DBiSplitterWnd.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

#include <vector>

namespace {

// Runs before the view's own handling of a press, as the click's activation does; a pane other
// than the 3D view also passes its pointer moves through the frame's message pre-translation.
class PressFilter : public QObject {
public:
    using Activate = void (CWyFrame::*)();
    PressFilter(CWyFrame* frame, Activate activate, bool moves)
        : m_frame(frame), m_activate(activate), m_moves(moves) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (m_activate && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick))
            (m_frame->*m_activate)();
        if (m_moves && e->type() == QEvent::MouseMove) {
            const QPointF at = static_cast<QMouseEvent*>(e)->globalPosition();
            MSG msg;
            msg.message = WM_MOUSEMOVE;
            msg.pt = POINT{int(at.x()), int(at.y())};
            m_frame->PreTranslateMessage(&msg);
        }
        return false;
    }

private:
    CWyFrame* m_frame;
    Activate m_activate;
    bool m_moves;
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
        m_modelClicks = std::make_unique<PressFilter>(this, &CWyFrame::ActivateModelPane, false);
        m_pModelView->GetSafeWidget()->installEventFilter(m_modelClicks.get());
    }
}

CWnd* CWyFrame::CreatePatPane(CCreateContext* pContext) {
    auto* frame = dynamic_cast<CSplitFrame_2D*>(
        m_pNested->CreateFrame(RUNTIME_CLASS(CSplitFrame_2D), k2DPaneId, pContext));
    if (!frame) return nullptr;
    m_pPatView = frame->GetPatView();
    return frame;
}

void CWyFrame::BindPatView() {
    if (!m_pPatView) return;
    m_pPatView->modelView = m_pModelView;
    m_pPatView->layoutView = m_pLayoutView;
    m_pPatView->SetStatusBar(m_pStatusBar);
    if (m_pDoc) {
        m_pPatView->SetDocument(m_pDoc);
        m_pPatView->SetDocInterface(m_pDoc);
        m_pPatView->GetEditEngine().Init(m_pDoc, m_pPatView);
    }
    if (!m_patClicks && m_pPatView->GetSafeWidget()) {
        m_patClicks = std::make_unique<PressFilter>(this, &CWyFrame::ActivatePatPane, true);
        m_pPatView->GetSafeWidget()->installEventFilter(m_patClicks.get());
    }
}

void CWyFrame::BindLayoutMoves() {
    if (!m_layoutMoves && m_pLayoutView && m_pLayoutView->GetSafeWidget()) {
        m_layoutMoves = std::make_unique<PressFilter>(this, nullptr, true);
        m_pLayoutView->GetSafeWidget()->installEventFilter(m_layoutMoves.get());
    }
}

CGLView* CWyFrame::ModelGLView() const { return m_pModelView; }

bool CWyFrame::IsModelPaneActive() const { return m_pModelView && m_pModelView->IsActive(); }

void CWyFrame::ActivateModelPane() { ActivatePane(m_pModelView); }

bool CWyFrame::IsPatPaneActive() const { return m_pPatView && m_pPatView->IsActive(); }

void CWyFrame::ActivatePatPane() {
    ActivatePane(m_pPatView);
    m_nActiveView = 1;
}

void CWyFrame::ActivatePane(CGLView* pView, bool markPanes) {
    if (!pView) return;
    for (CGLView* other : {static_cast<CGLView*>(m_pModelView), static_cast<CGLView*>(m_pPatView),
                           static_cast<CGLView*>(m_pLayoutView)})
        if (other && other != pView && other->IsActive()) other->OnActivateView(FALSE, pView, other);
    if (!pView->IsActive()) pView->OnActivateView(TRUE, pView, nullptr);
    if (pView == m_pModelView) m_nActiveView = 0;
    if (!markPanes || !m_pSplitter || !m_pNested) return;
    if (pView == m_pModelView) {
        m_pSplitter->SetActivePane(0);
        m_pSplitter->SetPaneState(1);
        // Neither pane of the right column stays framed: -1 would clear only the one that is not its
        // current pane, and the current one is framed from the last click there.
        m_pNested->SetPaneState(0);
    } else {
        m_pSplitter->SetActivePane(1);
        m_pSplitter->SetPaneState(-1);
        m_pNested->SetActivePane(m_pNested->GetPaneWnd(1) == pView->GetParent() ? 1 : 0);
        m_pNested->SetPaneState(1);
    }
}

namespace {

// The shown panes in their order round the window: 3D, 2D, layout.
std::vector<CGLView*> ShownPanes(CModelView* model, CPatView* pat, CLayoutView* layout) {
    std::vector<CGLView*> out;
    for (CGLView* v : {static_cast<CGLView*>(model), static_cast<CGLView*>(pat), static_cast<CGLView*>(layout)})
        if (v && v->GetSafeWidget() && v->IsWindowVisible()) out.push_back(v);
    return out;
}

} // namespace

bool CWyFrame::CanActivateNextPane(bool) { return ShownPanes(m_pModelView, m_pPatView, m_pLayoutView).size() > 1; }

void CWyFrame::ActivateNextPane(bool bPrev) {
    const std::vector<CGLView*> panes = ShownPanes(m_pModelView, m_pPatView, m_pLayoutView);
    if (panes.size() < 2) return;
    const std::size_t n = panes.size();
    std::size_t at = n - 1;  // none active: the first pane is next
    for (std::size_t i = 0; i < n; ++i)
        if (panes[i]->IsActive()) at = i;
    CGLView* next = panes[(at + (bPrev ? n - 1 : 1)) % n];
    if (next == m_pModelView) ActivateModelPane();
    else if (next == m_pPatView) ActivatePatPane();
    else ActivatePane(next);
    next->SetFocus();
}

void CWyFrame::ResetViewTools() {
    if (m_pPatView) m_pPatView->FreezePatEditing(true, true);
    if (m_pModelView) m_pModelView->ResetToolState(true);
}
