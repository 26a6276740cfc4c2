#include "ui/doc/CPreviewDlg.h"

#include "platform/Resources.h"
#include "platform/ui/DC.h"
#include "platform/ui/Print.h"
#include "ui/doc/CDrawWnd.h"
#include "ui/doc/CPrint.h"

#include <QWidget>

CPreviewDlg::CPreviewDlg(CWnd* pParent, CPrintInfo* pInfo, CDC* pPrinterDC)
    : CDialog(IDD, pParent), m_pInfo(pInfo), m_pPrinterDC(pPrinterDC) {
    m_pDrawWnd = new CDrawWnd(pInfo, pPrinterDC, TRUE);
    if (g_pCurPrint) m_pDrawWnd->m_bPortrait = g_pCurPrint->m_bPortrait;
}

CPreviewDlg::~CPreviewDlg() {
    if (m_pDrawWnd) m_pDrawWnd->DestroyWindow();
    delete m_pDrawWnd;
}

BOOL CPreviewDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CRect client;
    GetClientRect(&client);
    m_pDrawWnd->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE,
                       CRect(client.left + 12, client.top + 32, client.right - 2, client.bottom - 8), this, 100);
    m_pDrawWnd->LayoutAndPaint(nullptr);
    OnPageSetup();
    UpdateButtons();
    ShowWindow(SW_SHOWMAXIMIZED);
    return TRUE;
}

BOOL CPreviewDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case IDC_PRINT: EndDialog(ID_FILE_PRINT); return TRUE;
    case IDC_PAGESETUP: OnPageSetup(); return TRUE;
    case IDC_NEXTPAGE: OnNextPage(); return TRUE;
    case IDC_PREVPAGE: OnPrevPage(); return TRUE;
    case IDC_TOGGLE: OnToggle(); return TRUE;
    case IDC_ZOOMIN: OnZoomIn(); return TRUE;
    case IDC_ZOOMOUT: OnZoomOut(); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

void CPreviewDlg::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    if (m_pDrawWnd && m_pDrawWnd->GetSafeWidget()) m_pDrawWnd->MoveWindow(12, 32, cx - 14, cy - 40);
}

void CPreviewDlg::Refresh() {
    UpdateButtons();
    m_pDrawWnd->UpdateScrollBars();
    m_pDrawWnd->Invalidate();
}

void CPreviewDlg::OnNextPage() {
    if (m_bSinglePage && m_pInfo->m_nCurPage + 1 < m_pInfo->GetMaxPage()) ++m_pInfo->m_nCurPage;
    Refresh();
}

void CPreviewDlg::OnPrevPage() {
    if (m_bSinglePage && m_pInfo->m_nCurPage > 1) --m_pInfo->m_nCurPage;
    Refresh();
}

void CPreviewDlg::OnToggle() {
    m_pDrawWnd->SetZoom(1.0f);
    m_bSinglePage = !m_bSinglePage;
    if (m_bSinglePage) m_pInfo->m_nCurPage = 1;
    m_pDrawWnd->ResetOffsets();
    m_pDrawWnd->SetSinglePage(m_bSinglePage);
    Refresh();
}

void CPreviewDlg::OnZoomIn() {
    if (!m_bSinglePage) {
        m_bSinglePage = true;
        m_pInfo->m_nCurPage = 1;
        m_pDrawWnd->ResetOffsets();
        m_pDrawWnd->SetSinglePage(TRUE);
    } else if (m_pDrawWnd->m_fZoom < 2.0f) {
        m_pDrawWnd->SetZoom(m_pDrawWnd->m_fZoom + 0.5f);
    }
    Refresh();
}

void CPreviewDlg::OnZoomOut() {
    if (m_bSinglePage && m_pDrawWnd->m_fZoom == 1.0f) {
        m_bSinglePage = false;
        m_pDrawWnd->ResetOffsets();
        m_pDrawWnd->SetSinglePage(FALSE);
    } else if (m_pDrawWnd->m_fZoom > 1.0f) {
        m_pDrawWnd->SetZoom(m_pDrawWnd->m_fZoom - 0.5f);
    }
    Refresh();
}

void CPreviewDlg::UpdateButtons() {
    auto enable = [this](int id, bool on) {
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
    };
    if (CWnd* t = GetDlgItem(IDC_TOGGLE)) t->SetWindowText(m_bSinglePage ? platform::Tr("多页") : platform::Tr("单页"));
    if (m_bSinglePage) {
        const bool onePage = m_pInfo->GetMaxPage() == 2;
        enable(IDC_PREVPAGE, !onePage && m_pInfo->m_nCurPage > 1);
        enable(IDC_NEXTPAGE, !onePage && m_pInfo->m_nCurPage + 1 < m_pInfo->GetMaxPage());
    } else {
        enable(IDC_PREVPAGE, false);
        enable(IDC_NEXTPAGE, false);
    }
    enable(IDC_ZOOMOUT, m_pDrawWnd->m_fZoom != 1.0f);
    enable(IDC_ZOOMIN, m_pDrawWnd->m_fZoom < 2.0f);
}

void CPreviewDlg::OnKeyDown(UINT nChar, UINT, UINT) {
    m_pDrawWnd->UpdateScrollBars();
    if (!m_pDrawWnd->m_vScroll.shown) return;
    switch (nChar) {
    case VK_PRIOR: OnPrevPage(); break;
    case VK_NEXT: OnNextPage(); break;
    case VK_UP: m_pDrawWnd->OnVScroll(SB_LINEUP, 0); break;
    case VK_DOWN: m_pDrawWnd->OnVScroll(SB_LINEDOWN, 0); break;
    default: break;
    }
    m_pDrawWnd->UpdateScrollBars();
}

BOOL CPreviewDlg::PreTranslateMessage(MSG* pMsg) {
    // Keys of any control steer the preview.
    if (pMsg && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP) && pMsg->hwnd != this) {
        if (pMsg->message == WM_KEYDOWN) OnKeyDown(UINT(pMsg->wParam), 1, 0);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CPreviewDlg::OnPageSetup() {
    CPrint* job = g_pCurPrint;
    if (!job) return;
    CPageSetupDialog dlg(PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS | PSD_DISABLEMARGINS, this);
    dlg.m_bInches = job->m_bInches;
    platform::PageSetupRecord record = job->m_psd.hasDevice ? job->m_psd : platform::PageSetupRecord{};
    record.margins = RECT{m_pDrawWnd->m_nMarginLeft * 100, m_pDrawWnd->m_nMarginTop * 100,
                          m_pDrawWnd->m_nMarginRight * 100, m_pDrawWnd->m_nMarginBottom * 100};
    record.paperSize = SIZE{job->m_nPaperWidth, job->m_nPaperHeight};
    dlg.SetRecord(record);
    if (dlg.DoModal() != IDOK) return;
    if (!dlg.CreatePrinterDC(m_pPrinterDC)) return;  // a printer that is gone: the old one stays
    m_pDrawWnd->m_bPortrait = dlg.GetOrientation() == DMORIENT_PORTRAIT;
    job->m_psd = dlg.GetRecord();
    job->FitPrinter(*m_pPrinterDC);
    UpdateButtons();
    m_pDrawWnd->UpdateScrollBars();
    m_pDrawWnd->Invalidate();
}
