#pragma once
// The print preview: the current job's pages one at a time or as the whole grid, with zoom, page
// set-up and a print button. Ends with ID_FILE_PRINT when the user asks to print.
#include "platform/ui/Dialog.h"

#include <memory>

class CDC;
class CDrawWnd;
class CPrintInfo;

constexpr int ID_FILE_PRINT = 57607;

class CPreviewDlg : public CDialog {
public:
    static constexpr UINT IDD = 33095;
    static constexpr int IDC_PRINT = 33099, IDC_PAGESETUP = 33107, IDC_NEXTPAGE = 33101, IDC_PREVPAGE = 33102,
                         IDC_TOGGLE = 33109, IDC_ZOOMIN = 33106, IDC_ZOOMOUT = 33105;

    CPreviewDlg(CWnd* pParent, CPrintInfo* pInfo, CDC* pPrinterDC);
    ~CPreviewDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void OnNextPage();
    void OnPrevPage();
    void OnToggle();
    void OnZoomIn();
    void OnZoomOut();
    void OnPageSetup();
    void UpdateButtons();

    CDrawWnd* m_pDrawWnd = nullptr;
    bool m_bSinglePage = true;

private:
    void Refresh();
    CPrintInfo* m_pInfo;
    CDC* m_pPrinterDC;
};
