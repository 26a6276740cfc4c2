/*
 * Gives drawing code a GDI-style context that keeps its state in the object: pen, brush, font,
 * colours, background mode, viewport origin and current position. A painter is either lent through
 * AttachPainter or owned by the context, as the printer of a print job is. Print jobs are
 * bracketed by StartDoc, StartPage, EndPage and EndDoc, in that order. Pens, brushes and fonts are
 * plain attribute records that callers select by pointer.
 */
#pragma once
// The device context over QPainter: drawing on a window in its paint handler, or on a printer (a PDF
// file is a printer too). Coordinates are device pixels as in GDI; text is placed by its top-left
// cell; a pen of width 0 is one device pixel wide.
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <memory>
#include <vector>

using LPRECT = RECT*;
using LPCRECT = const RECT*;

class QPainter;
class QPrinter;
class QPaintDevice;
class CWnd;

constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5;
constexpr int TRANSPARENT = 1, OPAQUE = 2;
// Stock pens and brushes share one number range without overlap, so SelectStockObject can take a
// single index and return the common base class.
constexpr int NULL_BRUSH = 5, WHITE_BRUSH = 0, BLACK_BRUSH = 4, NULL_PEN = 8, BLACK_PEN = 7, WHITE_PEN = 6;
constexpr int HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, LOGPIXELSX = 88,
              LOGPIXELSY = 90, TECHNOLOGY = 2, PHYSICALWIDTH = 110, PHYSICALHEIGHT = 111;
// These two are answers for TECHNOLOGY and unrelated to the text flags below despite the shared
// prefix: DT_RASDISPLAY and DT_CENTER are both 1.
constexpr int DT_RASDISPLAY = 1, DT_RASPRINTER = 2;
constexpr UINT ETO_OPAQUE = 0x0002, ETO_CLIPPED = 0x0004;
// Flags are combined with a bitwise or. DT_LEFT is 0, so it can't be tested with a mask; left
// alignment is the absence of DT_CENTER and DT_RIGHT.
constexpr UINT DT_LEFT = 0x0000, DT_CENTER = 0x0001, DT_RIGHT = 0x0002, DT_VCENTER = 0x0004,
               DT_SINGLELINE = 0x0020, DT_END_ELLIPSIS = 0x8000;

class CGdiObject {
public:
    // Virtual, so deleting through the base pointer is defined and a dynamic_cast can recover the
    // concrete type from what SelectStockObject returns.
    virtual ~CGdiObject() = default;
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    int m_style = PS_SOLID, m_width = 0;
    COLORREF m_color = 0;
    bool m_created = false;
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    BOOL CreateSolidBrush(COLORREF crColor);
    bool m_null = false;
    COLORREF m_color = 0;
    bool m_created = false;
};

class CFont : public CGdiObject {
public:
    // Height < 0: character height in pixels; > 0: cell height. Escapement in tenths of a degree.
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename);
    BOOL CreateFontIndirect(const LOGFONTA* lpLogFont);
    BOOL CreatePointFont(int nPointSize, LPCSTR lpszFaceName);
    LOGFONTA m_lf{};
    bool m_created = false;
};

// Both strings are borrowed pointers, so the caller keeps them alive during the StartDoc call.
struct DOCINFO {
    int cbSize = sizeof(DOCINFO);
    LPCSTR lpszDocName = nullptr;
    LPCSTR lpszOutput = nullptr;  // a file: the job is written there as PDF
};

class CDC {
public:
    CDC();
    // Defined out of line because m_printer and m_ownPainter are unique_ptrs to classes only
    // forward declared here; an inline destructor would not compile without the Qt headers.
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Draws on a painter that someone else began (and ends).
    void AttachPainter(QPainter* painter, QPaintDevice* device);
    // A printer context: a PDF file at pdfPath (a printer of Qt's default paper otherwise).
    BOOL CreatePdfDC(LPCSTR pdfPath);
    BOOL CreatePrinterDC(std::unique_ptr<QPrinter> printer);
    QPrinter* GetPrinter() const { return m_printer.get(); }
    // Answers GetDeviceCaps from this printer while drawing elsewhere (a print preview).
    void SetCapsPrinter(const QPrinter* caps) { m_capsPrinter = caps; }
    QPainter* GetPainter() const { return m_painter; }
    // Tests the owned printer only, so a preview that merely set a caps printer still answers
    // FALSE.
    BOOL IsPrinting() const { return m_printer != nullptr; }

    // Printing.
    int StartDoc(const DOCINFO* lpDocInfo);
    int StartDoc(LPCSTR lpszDocName);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();
    int GetPageCount() const { return m_pages; }

    int GetDeviceCaps(int nIndex) const;
    int SaveDC();
    BOOL RestoreDC(int nSavedDC);
    CPoint SetViewportOrg(int x, int y);
    CPoint OffsetViewportOrg(int nWidth, int nHeight);
    CPoint GetViewportOrg() const { return m_viewportOrg; }

    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CFont* SelectObject(CFont* pFont);
    CGdiObject* SelectStockObject(int nIndex);
    COLORREF SetTextColor(COLORREF crColor);
    COLORREF SetBkColor(COLORREF crColor);
    int SetBkMode(int nBkMode);

    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    BOOL Ellipse(int x1, int y1, int x2, int y2);
    BOOL Polyline(const POINT* pts, int count);
    BOOL Polygon(const POINT* pts, int count);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    // Turns edges into origin and size: left 10, top 20, right 110, bottom 50 gives cx 100 and cy
    // 30. The pointer must not be null.
    void FillSolidRect(LPCRECT r, COLORREF clr) { FillSolidRect(r->left, r->top, r->right - r->left, r->bottom - r->top, clr); }
    void FillRect(LPCRECT r, CBrush* pBrush);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
    BOOL TextOut(int x, int y, const CString& str);
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, const int* lpDxWidths = nullptr);
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat);
    CSize GetTextExtent(const CString& str) const;
    // The word struct introduces TEXTMETRIC at namespace scope, as its definition comes only after
    // this class.
    BOOL GetTextMetrics(struct TEXTMETRIC* tm) const;
    COLORREF GetPixel(int x, int y) const;

protected:
    void ApplyPen();
    void ApplyBrush();
    void ApplyFont();

    QPainter* m_painter = nullptr;
    QPaintDevice* m_device = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    const QPrinter* m_capsPrinter = nullptr;
    std::unique_ptr<QPainter> m_ownPainter;
    CPoint m_pos;
    CPoint m_viewportOrg;
    CPen m_stockPen;
    CBrush m_stockBrush;
    CFont m_stockFont;
    // Plain pointers without ownership: a selected object has to live as long as it stays
    // selected.
    CPen* m_pen = nullptr;
    CBrush* m_brush = nullptr;
    CFont* m_font = nullptr;
    COLORREF m_textColor = 0;
    COLORREF m_bkColor = 0xFFFFFF;
    int m_bkMode = OPAQUE;
    int m_pages = 0;
    bool m_inPage = false;
    // One saved state. Pen, brush and font are kept as pointers, not copies, so they must still
    // exist when the state is restored.
    struct Saved {
        CPoint org;
        CPen* pen;
        CBrush* brush;
        CFont* font;
        COLORREF text, bk;
        int bkMode;
    };
    std::vector<Saved> m_saved;
};

struct TEXTMETRIC {
    LONG tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading, tmAveCharWidth, tmMaxCharWidth;
};

// The context of a window's paint handler.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
};
