#include "render/MyToolBar.h"

#include <QToolBar>

IMPLEMENT_DYNAMIC(CMyToolBar, CToolBar24)

void CMyToolBar::DisableCloseButton() {
    auto* tb = qobject_cast<QToolBar*>(m_pWidget);
    // Docked, the bar lives in the main window, which keeps its own close box.
    if (!tb || !tb->isFloating()) return;
    const bool visible = !tb->isHidden();
    tb->setWindowFlag(Qt::WindowCloseButtonHint, false);
    tb->setVisible(visible);  // changing the flags hides a window
}
