#pragma once
// Printing: the print and page set-up dialogs (asked through the prompt handlers, so tests answer
// them), the record a print job carries, the default printer, and the preview surface that draws a
// job's pages through the same CDC onto images, with the printer's device caps.
#include "platform/Prompt.h"
#include "platform/ui/DC.h"
#include "platform/ui/Wnd.h"

#include <functional>
#include <memory>

class QImage;
class QPrinter;
class CWnd;

constexpr DWORD PD_ALLPAGES = 0x0000, PD_SELECTION = 0x0001, PD_PAGENUMS = 0x0002, PD_NOSELECTION = 0x0004,
                PD_NOPAGENUMS = 0x0008, PD_PRINTTOFILE = 0x0020, PD_PRINTSETUP = 0x0040, PD_RETURNDC = 0x0100,
                PD_USEDEVMODECOPIES = 0x40000, PD_DISABLEPRINTTOFILE = 0x80000, PD_HIDEPRINTTOFILE = 0x100000;
constexpr DWORD PSD_DEFAULTMINMARGINS = 0x0000, PSD_MINMARGINS = 0x0001, PSD_MARGINS = 0x0002,
                PSD_INTHOUSANDTHSOFINCHES = 0x0004, PSD_INHUNDREDTHSOFMILLIMETERS = 0x0008,
                PSD_DISABLEMARGINS = 0x0010, PSD_DISABLEPRINTER = 0x0020, PSD_DISABLEORIENTATION = 0x0100,
                PSD_DISABLEPAPER = 0x0200, PSD_RETURNDEFAULT = 0x0400, PSD_ENABLEPAGEPAINTHOOK = 0x40000;
constexpr short DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2;

// A printer for what a dialog chose: a PDF file when outputFile is set, else the named (or the
// default) printer; null when there is no such printer.
std::unique_ptr<QPrinter> MakePrinter(const std::string& printerName, const std::string& outputFile);

struct PRINTDLG {
    DWORD Flags = 0;
    UINT nFromPage = 1, nToPage = 1, nMinPage = 1, nMaxPage = 0xFFFF, nCopies = 1;
};

class CPrintDialog {
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                                                PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);
    // IDOK or IDCANCEL.
    INT_PTR DoModal();
    int GetFromPage() const;
    int GetToPage() const;
    int GetCopies() const { return int(m_pd.nCopies); }
    BOOL PrintAll() const { return m_answer.allPages; }
    BOOL PrintRange() const { return !m_answer.allPages; }
    BOOL PrintToFile() const { return !m_answer.outputFile.empty(); }
    CString GetDeviceName() const { return CString(m_answer.printerName); }
    CString GetOutputFile() const { return CString(m_answer.outputFile); }
    // A printer context for the choice (after IDOK); FALSE when that printer does not exist.
    BOOL CreatePrinterDC(CDC* pDC) const;

    PRINTDLG m_pd;

private:
    BOOL m_bSetupOnly;
    bool m_chosen = false;
    platform::PrintAnswer m_answer;
};

struct PAGESETUPDLG {
    DWORD Flags = 0;
    POINT ptPaperSize{21000, 29700};  // in the units the flags name (hundredths of a mm here)
    RECT rtMargin{0, 0, 0, 0};
};

class CPageSetupDialog {
public:
    explicit CPageSetupDialog(DWORD dwFlags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS, CWnd* pParentWnd = nullptr);
    // Starts from the given record (a view's kept settings) when it has one.
    void SetRecord(const platform::PageSetupRecord& record);
    INT_PTR DoModal();
    CSize GetPaperSize() const { return CSize(m_psd.ptPaperSize.x, m_psd.ptPaperSize.y); }
    void GetMargins(LPRECT lpRectMargins, LPRECT lpRectMinMargins) const;
    short GetOrientation() const { return m_record.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT; }
    // Whether a printer was chosen (the old record's device mode).
    bool HasDevice() const { return m_record.hasDevice; }
    const platform::PageSetupRecord& GetRecord() const { return m_record; }
    BOOL CreatePrinterDC(CDC* pDC) const;

    PAGESETUPDLG m_psd;
    // The lengths the dialog shows are in inches (the design's unit), else in millimetres; the
    // flags' units give it at first.
    bool m_bInches = false;

private:
    platform::PageSetupRecord m_record;
};

// What a print job carries from page to page.
class CPrintInfo {
public:
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    void SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = nMinPage; }
    void SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = nMaxPage; }
    UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
    UINT GetFromPage() const { return m_pPD->m_pd.nFromPage; }
    UINT GetToPage() const { return m_pPD->m_pd.nToPage; }

    CPrintDialog* m_pPD;
    BOOL m_bDirect = FALSE;  // no dialog
    BOOL m_bPreview = FALSE;
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 1;
    CString m_strPageDesc;
    void* m_lpUserData = nullptr;
    CRect m_rectDraw;  // the printable page in device units
};

// Asks for the printer and the page range (not in preview or direct mode, which take the default
// printer's settings). TRUE to go on; the range is then inclusive and inside min..max.
BOOL PreparePrinting(CPrintInfo* pInfo);
// A context on the default printer; FALSE when no printer is installed.
BOOL GetDefaultPrinterDC(CDC* pDC);

// Draws a job's pages as a preview: through a CDC that answers the printer's device caps, onto an
// image of the page at the zoom. The page number runs from 1 to the page count.
class CPreviewSurface {
public:
    using DrawPage = std::function<void(CDC* pDC, CPrintInfo* pInfo)>;

    // The caps come from this printer (its page layout and resolution); never printed on.
    explicit CPreviewSurface(std::unique_ptr<QPrinter> caps);
    ~CPreviewSurface();

    void SetDrawPage(DrawPage draw) { m_draw = std::move(draw); }
    void SetPageCount(UINT n);
    UINT GetPageCount() const { return m_pages; }
    // Clamped to 1..page count.
    void SetCurrentPage(UINT page);
    UINT GetCurrentPage() const { return m_current; }
    // Image pixels per printer pixel; clamped to a sane range.
    void SetZoom(double zoom);
    double GetZoom() const { return m_zoom; }
    // The page image's size at the zoom.
    CSize GetPageSize() const;
    const QPrinter* GetCaps() const { return m_caps.get(); }
    // A white page with the job's drawing; a null image for a page outside the job.
    QImage RenderPage(UINT page) const;
    QImage RenderCurrentPage() const;

private:
    std::unique_ptr<QPrinter> m_caps;
    DrawPage m_draw;
    UINT m_pages = 1;
    UINT m_current = 1;
    double m_zoom = 0.25;
};
