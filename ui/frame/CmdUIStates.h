#pragma once
// The two states the frame's update handlers give a menu item or button most often.
#include "platform/CmdTarget.h"

// Disabled and unchecked.
inline void Off(CCmdUI* pCmdUI) {
    pCmdUI->Enable(FALSE);
    pCmdUI->SetCheck(0);
}

inline void EnableChecked(CCmdUI* pCmdUI, bool enabled, bool checked) {
    pCmdUI->Enable(enabled);
    pCmdUI->SetCheck(checked ? 1 : 0);
}
