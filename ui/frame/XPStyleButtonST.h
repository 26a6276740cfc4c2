#pragma once
// The themed push button of the dialogs: a Qt button with a style sheet, its background colour for
// the normal, hover and focused states settable (the colour buttons of the colour scale).
#include "platform/ui/Dialog.h"

class CXPStyleButtonST : public CButton {
public:
    enum { BTNST_COLOR_BK_IN = 0, BTNST_COLOR_BK_OUT = 2, BTNST_COLOR_BK_FOCUS = 4 };
    // The kit's flat look; kept when colours are set later.
    void SetThemed();
    // One state's background (the three states share one colour in every use here).
    void SetColor(int state, COLORREF color, bool repaint = true);
    COLORREF GetBackground() const { return m_background; }
    bool HasBackground() const { return m_hasBackground; }
    void SetTooltipText(LPCSTR text);

private:
    void ApplyStyle();
    COLORREF m_background = 0;
    bool m_hasBackground = false;
    bool m_themed = false;
};
