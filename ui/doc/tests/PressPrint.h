#pragma once
// Presses the print preview's print button once the preview is up, for the tests that print
// through it; a window that is not the preview is closed after five seconds, so no test hangs.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "platform/ui/Wnd.h"
#include "ui/doc/CPreviewDlg.h"

namespace printtest {

struct PressPrint {
    QTimer timer;
    int tries = 0;
    PressPrint() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (auto* dlg = dynamic_cast<CPreviewDlg*>(CWnd::FromWidget(w))) {
                dlg->OnCommand(CPreviewDlg::IDC_PRINT, 0);
                timer.stop();
            } else if (++tries > 500 && w) {
                w->close();
            }
        });
        timer.start(10);
    }
};

} // namespace printtest
