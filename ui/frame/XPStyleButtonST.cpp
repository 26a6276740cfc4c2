#include "ui/frame/XPStyleButtonST.h"

#include <QAbstractButton>
#include <QString>

void CXPStyleButtonST::SetThemed() {
    m_themed = true;
    ApplyStyle();
}

void CXPStyleButtonST::SetColor(int, COLORREF color, bool repaint) {
    m_background = color;
    m_hasBackground = true;
    ApplyStyle();
    if (repaint && GetSafeWidget()) GetSafeWidget()->update();
}

void CXPStyleButtonST::SetTooltipText(LPCSTR text) {
    if (QWidget* w = GetSafeWidget()) w->setToolTip(QString::fromUtf8(text ? text : ""));
}

void CXPStyleButtonST::ApplyStyle() {
    QWidget* w = GetSafeWidget();
    if (!w) return;
    QString sheet = "QPushButton { border: 1px solid #7a7a7a; border-radius: 3px; padding: 1px 4px;";
    if (m_hasBackground)
        sheet += QString(" background-color: rgb(%1, %2, %3);").arg(GetRValue(m_background)).arg(GetGValue(m_background)).arg(GetBValue(m_background));
    else
        sheet += " background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfdfd, stop:1 #e3e3e3);";
    sheet += " } QPushButton:hover { border-color: #3c7fb1; } QPushButton:pressed { padding-top: 2px; }";
    w->setStyleSheet(sheet);
}
