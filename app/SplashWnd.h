#pragma once
// The picture (bitmap 138) shown for one second while the main window comes up.
#include "platform/ui/Bitmap.h"
#include "platform/ui/Wnd.h"

class CSplashWnd : public CWnd {
public:
    ~CSplashWnd() override;

    static void EnableSplash(BOOL bEnable = TRUE);
    // Nothing when splashes are off, one is already up or the picture cannot be loaded.
    static void ShowSplash(CWnd* pParentWnd, BOOL bAutoHide = TRUE);
    static void HideSplash();
    // The splash window now up, or null.
    static CSplashWnd* Current() { return c_pSplashWnd; }

    void OnPaint() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void PostNcDestroy() override;

protected:
    bool HandleEvent(QEvent* event) override;

private:
    CSplashWnd() = default;
    BOOL Create(CWnd* pParentWnd);

    CBitmap m_bitmap;
    static BOOL c_bShowSplashWnd;
    static CSplashWnd* c_pSplashWnd;
    static BOOL c_bAutoHide;
    static UINT_PTR c_nTimer;
};
