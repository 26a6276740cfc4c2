#pragma once
// The toolbars of a child frame: a full-colour toolbar that remembers whether it is to be shown
// while its frame is active.
#include "render/ToolBar24.h"

class CMyToolBar : public CToolBar24 {
    DECLARE_DYNAMIC(CMyToolBar)
public:
    // Takes the close box off the bar's window while it floats; nothing while it is docked in the
    // application's main window.
    void DisableCloseButton();

    bool m_bShowWithFrame = true;  // the bar is shown when its frame becomes active
};
