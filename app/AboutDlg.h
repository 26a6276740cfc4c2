#pragma once
// The about box: dialog 9 with the splash picture, placed from the main window's rectangle.
#include "platform/ui/Dialog.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg() : CDialog(9) {}
    BOOL OnInitDialog() override;

    RECT m_rcMain{0, 0, 0, 0};  // the main window's screen rectangle
};
