#include "app/AboutDlg.h"

#include <QLabel>
#include <QWidget>

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The picture control (id -1) is the dialog's only picture.
    QLabel* picture = GetSafeWidget() ? GetSafeWidget()->findChild<QLabel*>() : nullptr;
    if (!picture) return TRUE;
    const int w = picture->width(), h = picture->height();
    const int left = int((m_rcMain.right - w) * 0.5);
    const int top = int((m_rcMain.bottom - h) * 0.5) + 20;
    // The old size added the caption and borders (2 and 25 pixels); here the window manager adds its
    // own frame around a client area of the picture's size.
    GetSafeWidget()->setFixedSize(w, h);  // the template's size gives way to the picture's
    MoveWindow(left, top, w, h);
    Invalidate();
    return TRUE;
}
