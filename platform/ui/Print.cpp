#include "platform/ui/Print.h"

#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace {

QPageLayout::Orientation Orientation(bool landscape) {
    return landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The record's paper, orientation and margins (hundredths of a millimetre) onto a printer.
void ApplyRecord(QPrinter& printer, const platform::PageSetupRecord& r) {
    if (r.paperSize.cx > 0 && r.paperSize.cy > 0)
        printer.setPageSize(QPageSize(QSizeF(r.paperSize.cx / 100.0, r.paperSize.cy / 100.0), QPageSize::Millimeter));
    printer.setPageOrientation(Orientation(r.landscape));
    printer.setPageMargins(QMarginsF(r.margins.left / 100.0, r.margins.top / 100.0, r.margins.right / 100.0,
                                     r.margins.bottom / 100.0),
                           QPageLayout::Millimeter);
}

// Hundredths of a millimetre in the unit the PSD_ flags ask for.
LONG ToPsdUnits(LONG v, DWORD flags) {
    return (flags & PSD_INTHOUSANDTHSOFINCHES) ? LONG(std::lround(v * 1000.0 / 2540.0)) : v;
}

} // namespace

std::unique_ptr<QPrinter> MakePrinter(const std::string& printerName, const std::string& outputFile) {
    if (!outputFile.empty()) {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(QString::fromUtf8(outputFile.c_str()));
        return p;
    }
    const QPrinterInfo info = printerName.empty() ? QPrinterInfo::defaultPrinter()
                                                  : QPrinterInfo::printerInfo(QString::fromUtf8(printerName.c_str()));
    if (info.isNull()) return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

// ---------------------------------------------------------------------------------------------

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd*) : m_bSetupOnly(bPrintSetupOnly) {
    m_pd.Flags = dwFlags;
}

INT_PTR CPrintDialog::DoModal() {
    platform::PrintRequest r;
    r.minPage = m_pd.nMinPage;
    r.maxPage = m_pd.nMaxPage;
    r.fromPage = m_pd.nFromPage;
    r.toPage = m_pd.nToPage;
    r.flags = m_pd.Flags;
    r.setupOnly = m_bSetupOnly != FALSE;
    const std::optional<platform::PrintAnswer> a = platform::AskPrint(r);
    if (!a) return IDCANCEL;
    m_answer = *a;
    m_chosen = true;
    m_pd.nFromPage = a->allPages ? m_pd.nMinPage : a->fromPage;
    m_pd.nToPage = a->allPages ? std::max(m_pd.nMinPage, m_pd.nMaxPage) : a->toPage;
    m_pd.nCopies = a->copies;
    m_pd.Flags = (m_pd.Flags & ~(PD_PAGENUMS | PD_PRINTTOFILE)) | (a->allPages ? 0 : PD_PAGENUMS) |
                 (a->outputFile.empty() ? 0 : PD_PRINTTOFILE);
    return IDOK;
}

int CPrintDialog::GetFromPage() const { return int(m_pd.nFromPage); }
int CPrintDialog::GetToPage() const { return int(m_pd.nToPage); }

BOOL CPrintDialog::CreatePrinterDC(CDC* pDC) const {
    if (!pDC || !m_chosen) return FALSE;
    std::unique_ptr<QPrinter> p = MakePrinter(m_answer.printerName, m_answer.outputFile);
    if (!p) return FALSE;
    p->setCopyCount(int(m_pd.nCopies));
    return pDC->CreatePrinterDC(std::move(p));
}

// ---------------------------------------------------------------------------------------------

CPageSetupDialog::CPageSetupDialog(DWORD dwFlags, CWnd*) {
    m_psd.Flags = dwFlags;
    m_bInches = (dwFlags & PSD_INTHOUSANDTHSOFINCHES) != 0;
    SetRecord(m_record);
}

void CPageSetupDialog::SetRecord(const platform::PageSetupRecord& record) {
    m_record = record;
    const DWORD f = m_psd.Flags;
    m_psd.ptPaperSize = POINT{ToPsdUnits(record.paperSize.cx, f), ToPsdUnits(record.paperSize.cy, f)};
    m_psd.rtMargin = RECT{ToPsdUnits(record.margins.left, f), ToPsdUnits(record.margins.top, f),
                          ToPsdUnits(record.margins.right, f), ToPsdUnits(record.margins.bottom, f)};
}

INT_PTR CPageSetupDialog::DoModal() {
    const std::optional<platform::PageSetupRecord> r = platform::AskPageSetup({m_record, m_psd.Flags, m_bInches});
    if (!r) return IDCANCEL;
    SetRecord(*r);
    return IDOK;
}

void CPageSetupDialog::GetMargins(LPRECT lpRectMargins, LPRECT lpRectMinMargins) const {
    if (lpRectMargins) *lpRectMargins = m_psd.rtMargin;
    if (lpRectMinMargins) *lpRectMinMargins = RECT{0, 0, 0, 0};
}

BOOL CPageSetupDialog::CreatePrinterDC(CDC* pDC) const {
    if (!pDC || !m_record.hasDevice) return FALSE;
    std::unique_ptr<QPrinter> p = MakePrinter(m_record.printerName, m_record.outputFile);
    if (!p) return FALSE;
    ApplyRecord(*p, m_record);
    return pDC->CreatePrinterDC(std::move(p));
}

// ---------------------------------------------------------------------------------------------

CPrintInfo::CPrintInfo() : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION)) {
    m_pPD->m_pd.nMinPage = 1;
    m_pPD->m_pd.nMaxPage = 0xFFFF;
}

CPrintInfo::~CPrintInfo() { delete m_pPD; }

BOOL PreparePrinting(CPrintInfo* pInfo) {
    if (!pInfo || !pInfo->m_pPD) return FALSE;
    PRINTDLG& pd = pInfo->m_pPD->m_pd;
    pd.nMaxPage = std::max(pd.nMinPage, pd.nMaxPage);
    if (pInfo->m_bPreview || pInfo->m_bDirect) {
        pd.nFromPage = pd.nMinPage;
        pd.nToPage = pd.nMaxPage;
        return TRUE;
    }
    pd.nFromPage = std::clamp(pd.nFromPage, pd.nMinPage, pd.nMaxPage);
    pd.nToPage = std::clamp(pd.nToPage, pd.nFromPage, pd.nMaxPage);
    return pInfo->m_pPD->DoModal() == IDOK;
}

BOOL GetDefaultPrinterDC(CDC* pDC) {
    if (!pDC) return FALSE;
    std::unique_ptr<QPrinter> p = MakePrinter({}, {});
    return p ? pDC->CreatePrinterDC(std::move(p)) : FALSE;
}

// ---------------------------------------------------------------------------------------------

CPreviewSurface::CPreviewSurface(std::unique_ptr<QPrinter> caps) : m_caps(std::move(caps)) {
    if (!m_caps) m_caps = std::make_unique<QPrinter>(QPrinter::HighResolution);
    SetZoom(96.0 / std::max(1, m_caps->resolution()));  // about the screen's size
}

CPreviewSurface::~CPreviewSurface() = default;

void CPreviewSurface::SetPageCount(UINT n) {
    m_pages = std::max(1u, n);
    SetCurrentPage(m_current);
}

void CPreviewSurface::SetCurrentPage(UINT page) { m_current = std::clamp(page, 1u, m_pages); }

void CPreviewSurface::SetZoom(double zoom) {
    // Keeps a page image between a thumbnail and a few times the printer's own pixels.
    if (zoom > 0) m_zoom = std::clamp(zoom, 0.005, 4.0);
}

CSize CPreviewSurface::GetPageSize() const {
    const QRect px = m_caps->pageLayout().paintRectPixels(m_caps->resolution());
    return CSize(std::max(1, int(std::lround(px.width() * m_zoom))), std::max(1, int(std::lround(px.height() * m_zoom))));
}

QImage CPreviewSurface::RenderPage(UINT page) const {
    if (page < 1 || page > m_pages) return QImage();
    const CSize size = GetPageSize();
    QImage img(size.cx, size.cy, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.scale(m_zoom, m_zoom);  // the job draws in printer pixels
    {
        CDC dc;
        dc.AttachPainter(&painter, &img);
        dc.SetCapsPrinter(m_caps.get());
        CPrintInfo info;
        info.m_bPreview = TRUE;
        info.SetMaxPage(m_pages);
        info.m_nCurPage = page;
        info.m_rectDraw = CRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
        if (m_draw) m_draw(&dc, &info);
    }
    painter.end();
    return img;
}

QImage CPreviewSurface::RenderCurrentPage() const { return RenderPage(m_current); }
