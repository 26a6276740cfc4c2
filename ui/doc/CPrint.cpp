// The print job: page grid, one page's drawing, printing with the status dialog, and the preview run.
#include "ui/doc/CPrint.h"

#include "platform/Paths.h"
#include "platform/Resources.h"
#include "platform/ui/DC.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Print.h"
#include "ui/doc/CPreviewDlg.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {

// The printing-status dialog: modeless, no owner; its Cancel asks the print loop to stop.
class CPrintingDialog : public CDialog {
public:
    CPrintingDialog() : CDialog(kTemplate) { g_bPrintAbort = 0; }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        SetWindowText("Corvane");
        CenterWindow();
        return TRUE;
    }
    void OnCancel() override {
        g_bPrintAbort = 1;
        DestroyWindow();
    }
    static constexpr UINT kTemplate = 30722;
};

// Lets the status dialog's Cancel through between pages; false to stop.
bool PrintAbortProc() {
    if (!g_bPrintAbort && QCoreApplication::instance()) QCoreApplication::processEvents();
    return !g_bPrintAbort;
}

float PixelsPerMm(CDC& dc) { return float(std::max(1, dc.GetDeviceCaps(LOGPIXELSX))) / 25.4f; }

} // namespace

float PrintableMm(CDC& dc, int resIndex) {
    if (const QPrinter* p = dc.GetPrinter()) {
        const QRectF mm = p->pageLayout().paintRect(QPageLayout::Millimeter);
        return float(resIndex == HORZRES ? mm.width() : mm.height());
    }
    return float(dc.GetDeviceCaps(resIndex)) / PixelsPerMm(dc);
}

CPrint::CPrint() = default;

CPrint::~CPrint() {
    Flush();
    if (g_pCurPrint == this) g_pCurPrint = nullptr;
}

void CPrint::SetPrintArea(float x, float y, float width, float height) {
    m_fAreaX = x, m_fAreaY = y, m_fAreaWidth = width, m_fAreaHeight = height;
}

void CPrint::SetFontName(const char* name) { g_strPrintFont = name ? name : ""; }

void CPrint::AddLine(float x1, float y1, float x2, float y2, int width, COLORREF color, int style) {
    m_objects.push_back(std::make_unique<C3DLine>(x1, y1, x2, y2, width, color, style));
}

void CPrint::AddPolyline(float* xs, float* ys, int count) {
    m_objects.push_back(std::make_unique<CPolyline>(xs, ys, count));
}

void CPrint::AddPolygon(float* xs, float* ys, int count) {
    m_objects.push_back(std::make_unique<CPolygon>(xs, ys, count));
}

void CPrint::AddText(const char* text, float x, float y, int angle, short size) {
    m_objects.push_back(std::make_unique<CText>(CString(text ? text : ""), x, y, angle, size));
}

void CPrint::Flush() {
    m_objects.clear();
    m_pageObjects.clear();
    m_indexKey = IndexKey{};
}

void CPrint::FitPrinter(CDC& printerDC) const {
    QPrinter* p = printerDC.GetPrinter();
    if (!p) return;
    // The page set-up the user accepted (in the preview) holds for the printer too; a PDF file takes
    // the job's paper when there was none.
    const bool fromSetup = m_psd.hasDevice && m_psd.paperSize.cx > 0 && m_psd.paperSize.cy > 0;
    const bool pdf = p->outputFormat() == QPrinter::PdfFormat;
    const int w = fromSetup ? m_psd.paperSize.cx : m_nPaperWidth, h = fromSetup ? m_psd.paperSize.cy : m_nPaperHeight;
    if ((fromSetup || pdf) && w > 0 && h > 0)
        p->setPageSize(QPageSize(QSizeF(w / 100.0, h / 100.0), QPageSize::Millimeter));
    if (fromSetup) p->setPageOrientation(m_psd.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    p->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void CPrint::ComputePages(CDC* pPrinterDC, CPrintInfo* pInfo) {
    const int pw = int(PrintableMm(*pPrinterDC, HORZRES) - m_fMarginLeft - m_fMarginRight);
    const int ph = int(PrintableMm(*pPrinterDC, VERTRES) - m_fMarginTop - m_fMarginBottom);
    const int aw = int(m_fAreaWidth * m_fRatio), ah = int(m_fAreaHeight * m_fRatio);
    // A page with no printable part still counts once; it never divides by zero.
    auto count = [](int area, int page) { return page <= 0 ? 1 : std::max(1, area / page + (area % page ? 1 : 0)); };
    m_nPagesAcross = count(aw, pw);
    m_nPagesDown = count(ah, ph);
    if (pInfo) pInfo->SetMaxPage(UINT(m_nPagesAcross * m_nPagesDown + 1));
}

void CPrint::IndexPages(float wu, float hu) {
    const IndexKey key{m_nPagesAcross, m_nPagesDown, wu, hu, m_fAreaX, m_fAreaY, m_objects.size()};
    if (key == m_indexKey) return;
    m_indexKey = key;
    m_pageObjects.assign(size_t(m_nPagesAcross) * size_t(m_nPagesDown), {});
    // A pen's width or a text's reach past its box is covered by this slack (drawing units).
    const float pad = 2.0f;
    auto range = [pad](float lo, float hi, float org, float size, int n, int& first, int& last) {
        if (!(size > 0)) {
            first = 0, last = n - 1;
            return;
        }
        const double a = std::floor((double(lo) - pad - org) / size), b = std::floor((double(hi) + pad - org) / size);
        first = int(std::max(0.0, a));
        last = int(std::min(double(n - 1), b));
    };
    for (size_t i = 0; i < m_objects.size(); ++i) {
        float box[4];
        if (!m_objects[i]->GetBox(box)) continue;
        int c0, c1, r0, r1;
        range(box[0], box[2], m_fAreaX, wu, m_nPagesAcross, c0, c1);
        range(box[1], box[3], m_fAreaY, hu, m_nPagesDown, r0, r1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) m_pageObjects[size_t(r) * size_t(m_nPagesAcross) + size_t(c)].push_back(int(i));
    }
}

void CPrint::DrawPage(CDC* pDC, CPrintInfo* pInfo, CDC* pPrinterDC) {
    CDC& caps = pPrinterDC ? *pPrinterDC : *pDC;
    const CRect rc = pInfo->m_rectDraw;
    const int saved = pDC->SaveDC();
    pDC->SetViewportOrg(rc.left, rc.top);
    pDC->SelectStockObject(NULL_BRUSH);
    pDC->SetBkMode(TRANSPARENT);

    const int wu = int((PrintableMm(caps, HORZRES) - m_fMarginLeft - m_fMarginRight) / m_fRatio);
    const int hu = int((PrintableMm(caps, VERTRES) - m_fMarginTop - m_fMarginBottom) / m_fRatio);
    const int n = int(pInfo->m_nCurPage), across = std::max(1, m_nPagesAcross);
    const int col = (n - 1) % across, row = (n - 1) / across;
    g_fPrintOrgX = float(col * wu) + m_fAreaX;
    g_fPrintOrgY = float(row * hu) + m_fAreaY;
    g_rcPrintClip = CRect(0, 0, rc.Width(), rc.Height());

    CPen dotted(PS_DOT, 0, 0);
    const int tech = pDC->GetDeviceCaps(TECHNOLOGY);
    if (tech == DT_RASDISPLAY || tech == DT_RASPRINTER) pDC->SelectObject(&dotted);

    if (m_bPageNum) {
        const int fh = (int(m_fMarginTop * g_fPrintScale) * 3) / 4;
        CFont font;
        font.CreateFont(fh, 0, 0, 0, 400, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FF_SWISS, "Arial");
        CFont* old = pDC->SelectObject(&font);
        CString label;
        if (!m_strCaption.IsEmpty()) label.Format("%s_Page %d", m_strCaption.GetString(), n);
        else label.Format("-%d-", n);
        pDC->TextOut(rc.Width() / 2, rc.Height() + fh / 4, label);
        pDC->SelectObject(old);
    }
    if (!m_strBackGroundText.IsEmpty()) {
        const int cw = rc.Width() / 30;
        CFont font;
        font.CreateFont(rc.Height() / 6, cw, 0, 0, 400, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FF_SWISS, "Arial");
        CFont* old = pDC->SelectObject(&font);
        pDC->SetTextColor(RGB(240, 240, 240));
        const int x = rc.Width() / 2 - (m_strBackGroundText.GetLength() * cw) / 2;
        pDC->TextOut(x, rc.Height() / 2, m_strBackGroundText);
        pDC->SelectObject(old);
    }

    IndexPages(float(wu), float(hu));
    const size_t page = size_t(row) * size_t(across) + size_t(col);
    if (page < m_pageObjects.size())
        for (int i : m_pageObjects[page]) m_objects[size_t(i)]->Render(pDC);

    const int down = std::max(1, m_nPagesDown);
    const int w = n % across != 0 ? rc.Width() : int((m_fAreaX + m_fAreaWidth - g_fPrintOrgX + 1) * g_fPrintScale);
    const int h = n <= (down - 1) * across ? rc.Height() : int((m_fAreaY + m_fAreaHeight - g_fPrintOrgY + 1) * g_fPrintScale);
    if (w > 3 || h > 3) DrawPageFrame(pDC, w, h);
    pDC->RestoreDC(saved);
}

bool CPrint::PreparePrinting(CPrintInfo* pInfo, CDC& printerDC) {
    if (pInfo->m_bPreview) {
        if (!printerDC.GetPrinter() && !GetDefaultPrinterDC(&printerDC)) {
            pInfo->m_bPreview = FALSE;  // no printer: let the user choose one (or a PDF file)
            if (!::PreparePrinting(pInfo) || !pInfo->m_pPD->CreatePrinterDC(&printerDC)) return false;
            pInfo->m_bPreview = TRUE;
        }
    } else if (!::PreparePrinting(pInfo) || !pInfo->m_pPD->CreatePrinterDC(&printerDC)) {
        return false;
    }
    FitPrinter(printerDC);
    return printerDC.GetPrinter() != nullptr;
}

void CPrint::Print() {
    CPrintInfo info;
    CDC dc;
    if (!PreparePrinting(&info, dc)) return;
    ComputePages(&dc, &info);

    CPrintingDialog status;
    status.Create(CPrintingDialog::kTemplate, nullptr);
    status.SetDlgItemText(201, m_strCaption.GetString());
    status.SetDlgItemText(202, info.m_pPD->GetDeviceName().GetString());
    // Where the pages go: the printer's queue (what a port is here), or the file's title.
    CString where;
    if (info.m_pPD->PrintToFile())
        where = platform::TrArgs("到 %1", platform::PathFileTitle(info.m_pPD->GetOutputFile().str()));
    else
        where = platform::TrArgs("在 %1 上", dc.GetPrinter()->printerName().toStdString());
    status.SetDlgItemText(203, where.GetString());
    status.ShowWindow(SW_SHOW);

    DOCINFO di;
    di.lpszDocName = m_strCaption.GetString();
    if (dc.StartDoc(&di) <= 0) {
        status.DestroyWindow();
        platform::MessageBox(platform::Tr("无法启动打印。"), nullptr, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The dialog's range is inclusive; the grid's last page is one below the maximum page.
    const int minPage = int(info.GetMinPage()), lastPage = std::max(minPage, int(info.GetMaxPage()) - 1);
    const int first = std::clamp(int(info.GetFromPage()), minPage, lastPage);
    const int last = std::clamp(int(info.GetToPage()), minPage, lastPage);
    const int step = last < first ? -1 : 1;

    const float k = PixelsPerMm(dc);
    info.m_rectDraw = CRect(int(m_fMarginLeft * k), int(m_fMarginTop * k),
                            dc.GetDeviceCaps(HORZRES) - int(m_fMarginRight * k),
                            dc.GetDeviceCaps(VERTRES) - int(m_fMarginBottom * k));
    g_fPrintScale = m_fRatio * k;

    bool error = false;
    for (int page = first;; page += step) {
        if (!info.m_bContinuePrinting) break;
        CString text;
        text = platform::TrArgs("第 %1 页", page);
        status.SetDlgItemText(204, text.GetString());
        info.m_nCurPage = UINT(page);
        if (dc.StartPage() <= 0) {
            error = true;
            break;
        }
        DrawPage(&dc, &info, &dc);
        if (dc.EndPage() <= 0 || !PrintAbortProc()) {
            error = true;
            break;
        }
        if (page == last) break;
    }
    if (error) dc.AbortDoc();
    else dc.EndDoc();
    status.DestroyWindow();
}

void CPrint::DoPrintPreview(BOOL bPrintDialog) {
    CPrintInfo info;
    info.m_bPreview = !bPrintDialog;
    CDC printerDC;
    if (!PreparePrinting(&info, printerDC)) {
        if (bPrintDialog) DoPrintPreview(FALSE);
        return;
    }
    CPreviewDlg dlg(nullptr, &info, &printerDC);
    if (dlg.DoModal() == ID_FILE_PRINT) {
        // The preview's page set-up is what the user last chose: print with it.
        Print();
    }
}
