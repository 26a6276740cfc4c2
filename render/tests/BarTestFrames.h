#pragma once
// Windows the bar tests share: a design-like child frame whose two toolbars (the real toolbars 146
// and 121 with their bitmaps) live in the main frame, with a splitter of two plain coloured views.
#include "render/BarChildFrame.h"
#include "render/MyToolBar.h"
#include "render/SplitterWnd.h"

#include <memory>

namespace bartest {

constexpr COLORREF kWhite = RGB(255, 255, 255);

class ColourView : public CView {
public:
    explicit ColourView(COLORREF c) : colour(c) {}
    void OnDraw(CDC* pDC) override;
    COLORREF colour;
};

class RedView : public ColourView {
    DECLARE_DYNCREATE(RedView)
public:
    RedView() : ColourView(RGB(255, 0, 0)) {}
};

class BlueView : public ColourView {
    DECLARE_DYNCREATE(BlueView)
public:
    BlueView() : ColourView(RGB(0, 0, 255)) {}
};

class GreenView : public ColourView {
    DECLARE_DYNCREATE(GreenView)
public:
    GreenView() : ColourView(RGB(0, 160, 0)) {}
};

// Creates its toolbars as the design window does: main toolbar on top, the measurement toolbar right
// of it; bars hidden until the frame is active, each kept as the user left it.
class DesignFrame : public CBarChildFrame {
public:
    CMyToolBar mainBar, measureBar;
    ST_SplitterWnd split{7};
    bool withSplitter = false;

    int OnCreate(void* lpcs) override;
    BOOL OnCreateClient(void* lpcs, CCreateContext* pContext) override;
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) override;
};

// A main frame and the application object that names it as main window.
struct MainWindow {
    CWinApp app{"Corvane"};
    CMDIFrameWnd main;
    MainWindow();
    ~MainWindow();
    // A child frame, created and active.
    std::unique_ptr<DesignFrame> OpenDesign(bool withSplitter = false);
};

} // namespace bartest
