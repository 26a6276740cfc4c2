/*
 * Carries out GDI-style drawing calls with a QPainter on a widget or a printer. A CDC records the
 * selected pen, brush and font, the colours and the viewport origin; selections made before there
 * is a painter are passed on by AttachPainter. The origin is not a painter transform: the drawing
 * methods add it to their coordinates. CPaintDC opens its painter on construction, while a
 * printing DC gets one in StartDoc, then takes StartPage and EndPage for each page and finishes
 * with EndDoc or AbortDoc. Selected objects are held by pointer and must outlive their selection.
 */
#include "platform/ui/DC.h"

#include "platform/ui/Wnd.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QWidget>

#include <cmath>
#include <cstring>

namespace {

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

Qt::PenStyle ToQtPenStyle(int s) {
    switch (s) {
    case PS_DASH: return Qt::DashLine;
    case PS_DOT: return Qt::DotLine;
    case PS_DASHDOT: return Qt::DashDotLine;
    case PS_DASHDOTDOT: return Qt::DashDotDotLine;
    case PS_NULL: return Qt::NoPen;
    // PS_SOLID comes here too, along with any style not listed.
    default: return Qt::SolidLine;
    }
}

// The font as the device draws it. A width given is the average character width the font is made to
// have, as GDI makes it: a horizontal stretch of the face's own average width on that device.
QFont ToQFont(const LOGFONTA& lf, QPaintDevice* device) {
    QFont f;
    if (lf.lfFaceName[0]) f.setFamily(QString::fromUtf8(lf.lfFaceName, int(strnlen(lf.lfFaceName, LF_FACESIZE))));
    // The sign of the height is dropped: -16 and 16 both give a pixel size of 16. Zero keeps Qt's
    // default size.
    if (lf.lfHeight != 0) f.setPixelSize(std::max(1, int(std::abs(lf.lfHeight))));
    // There are just two weights: 700 and up is bold, so a 600 is drawn as normal.
    f.setWeight(lf.lfWeight >= FW_BOLD ? QFont::Bold : QFont::Normal);
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    if (lf.lfWidth != 0) {
        // Measured after family, size, weight and slant are set, since they all affect the average
        // width. With a natural width of 8, an lfWidth of 6 gives a stretch of 75.
        const double natural = device ? QFontMetricsF(f, device).averageCharWidth() : QFontMetricsF(f).averageCharWidth();
        if (natural > 0)
            f.setStretch(std::clamp(int(std::lround(100.0 * std::abs(double(lf.lfWidth)) / natural)), 1, 4000));
    }
    return f;
}

} // namespace

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
    if (!m_pWidget) return;
    // A null font, or one not created yet, puts the widget back on the default QFont.
    m_pWidget->setFont(pFont && pFont->m_created ? ToQFont(pFont->m_lf, m_pWidget) : QFont());
    if (bRedraw) m_pWidget->update();
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    m_style = nPenStyle;
    m_width = nWidth;
    m_color = crColor;
    m_created = true;
    return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor) {
    m_color = crColor;
    m_null = false;
    m_created = true;
    return TRUE;
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename) {
    LOGFONTA lf{};
    lf.lfHeight = nHeight;
    lf.lfWidth = nWidth;
    lf.lfEscapement = nEscapement;
    lf.lfOrientation = nOrientation;
    lf.lfWeight = nWeight;
    lf.lfItalic = bItalic;
    lf.lfUnderline = bUnderline;
    lf.lfStrikeOut = cStrikeOut;
    lf.lfCharSet = nCharSet;
    lf.lfOutPrecision = nOutPrecision;
    lf.lfClipPrecision = nClipPrecision;
    lf.lfQuality = nQuality;
    lf.lfPitchAndFamily = nPitchAndFamily;
    // The structure was zeroed, so copying at most LF_FACESIZE - 1 bytes leaves a terminator. A
    // null name leaves the face empty, and ToQFont then keeps the default family.
    if (lpszFacename) std::strncpy(lf.lfFaceName, lpszFacename, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* lpLogFont) {
    if (!lpLogFont) return FALSE;
    m_lf = *lpLogFont;
    // The caller's face name may fill the whole array; this cuts it to a terminated string.
    m_lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    m_created = true;
    return TRUE;
}

// Nine points are passed as 90: 90 * 96 / 720 is 12, so the font gets a height of -12.
BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName) {
    // Tenths of a point at 96 pixels per inch.
    return CreateFont(-MulDiv(nPointSize, 96, 720), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                      lpszFaceName);
}

// A pen and a brush are selected from the start, so the first SelectObject of either kind returns
// a real object that the caller can select back later.
CDC::CDC() {
    m_stockPen.CreatePen(PS_SOLID, 0, 0);
    m_stockBrush.CreateSolidBrush(0xFFFFFF);
    m_pen = &m_stockPen;
    m_brush = &m_stockBrush;
}

CDC::~CDC() {
    // The painter of an unfinished print job must end before the printer it draws on is destroyed.
    // A CPaintDC has no printer and ends its painter in its own destructor.
    if (m_printer && m_ownPainter && m_ownPainter->isActive()) m_ownPainter->end();
}

// The painter is not owned through m_painter; the callers keep it in m_ownPainter. Selections made
// earlier were only recorded, so all three are applied to the new painter here.
void CDC::AttachPainter(QPainter* painter, QPaintDevice* device) {
    m_painter = painter;
    m_device = device;
    ApplyPen();
    ApplyBrush();
    ApplyFont();
}

BOOL CDC::CreatePdfDC(LPCSTR pdfPath) {
    if (!pdfPath || !*pdfPath) return FALSE;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromUtf8(pdfPath));
    return CreatePrinterDC(std::move(printer));
}

BOOL CDC::CreatePrinterDC(std::unique_ptr<QPrinter> printer) {
    if (!printer) return FALSE;
    m_printer = std::move(printer);
    // Lets GetTextExtent and GetTextMetrics measure for the printer before StartDoc has made a
    // painter.
    m_device = m_printer.get();
    return TRUE;
}

int CDC::StartDoc(LPCSTR lpszDocName) {
    DOCINFO di;
    di.lpszDocName = lpszDocName;
    return StartDoc(&di);
}

int CDC::StartDoc(const DOCINFO* lpDocInfo) {
    // A second StartDoc is refused while a job is open; replacing the painter would cut that job
    // off.
    if (!m_printer || (m_ownPainter && m_ownPainter->isActive())) return -1;
    if (lpDocInfo && lpDocInfo->lpszDocName) m_printer->setDocName(QString::fromUtf8(lpDocInfo->lpszDocName));
    // An output name switches the printer to PDF, whatever it was set to before. This has to
    // precede begin(), because QPrinter does not take such changes while it is printing.
    if (lpDocInfo && lpDocInfo->lpszOutput) {
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(QString::fromUtf8(lpDocInfo->lpszOutput));
    }
    m_ownPainter = std::make_unique<QPainter>();
    if (!m_ownPainter->begin(m_printer.get())) {
        m_ownPainter.reset();
        return -1;
    }
    m_pages = 0;
    AttachPainter(m_ownPainter.get(), m_printer.get());
    return 1;
}

int CDC::StartPage() {
    // Fails outside a document, and also when the previous page has not been closed with EndPage.
    if (!m_printer || !m_painter || m_inPage) return -1;
    // The painter's first page is already open; each further page starts a new one.
    if (m_pages > 0 && !m_printer->newPage()) return -1;
    m_inPage = true;
    m_viewportOrg = CPoint();
    m_painter->resetTransform();
    return 1;
}

int CDC::EndPage() {
    if (!m_inPage) return -1;
    m_inPage = false;
    // StartPage reads this count: at 0 it uses the page already open, from 1 on it asks for a new
    // one. As the new page is requested there and not here, ending the last page adds no blank
    // sheet.
    ++m_pages;
    return 1;
}

int CDC::EndDoc() {
    if (!m_ownPainter || !m_ownPainter->isActive()) return -1;
    // A page left open is closed first, so m_inPage is false when the next document starts.
    if (m_inPage) EndPage();
    const bool ok = m_ownPainter->end();
    // Cleared along with the painter's destruction, so that later drawing calls see no painter and
    // return instead of using a dangling pointer. m_device stays, and text can still be measured.
    m_painter = nullptr;
    m_ownPainter.reset();
    return ok ? 1 : -1;
}

int CDC::AbortDoc() {
    if (!m_printer) return -1;
    // The printer is told while the job is still open; ending the painter first would finish the
    // job normally.
    m_printer->abort();
    if (m_ownPainter && m_ownPainter->isActive()) m_ownPainter->end();
    m_painter = nullptr;
    m_ownPainter.reset();
    m_inPage = false;
    return 1;
}

int CDC::GetDeviceCaps(int nIndex) const {
    // The DC's own printer takes precedence over m_capsPrinter; with either one the answers come
    // from the page layout. HORZRES and VERTRES give the printable area and PHYSICALWIDTH and
    // PHYSICALHEIGHT the whole sheet, in pixels at the printer's resolution. On a sheet 210 mm
    // wide with side margins of 20 mm, HORZSIZE is 170.
    if (const QPrinter* printer = m_printer ? m_printer.get() : m_capsPrinter) {
        const QPageLayout layout = printer->pageLayout();
        const QRectF mm = layout.paintRect(QPageLayout::Millimeter);
        const QRect px = layout.paintRectPixels(printer->resolution());
        const QRect full = layout.fullRectPixels(printer->resolution());
        switch (nIndex) {
        case HORZSIZE: return int(std::lround(mm.width()));
        case VERTSIZE: return int(std::lround(mm.height()));
        case HORZRES: return px.width();
        case VERTRES: return px.height();
        case PHYSICALWIDTH: return full.width();
        case PHYSICALHEIGHT: return full.height();
        case LOGPIXELSX:
        case LOGPIXELSY: return printer->resolution();
        case BITSPIXEL: return 24;
        case TECHNOLOGY: return DT_RASPRINTER;
        default: return 0;
        }
    }
    const QPaintDevice* d = m_device;
    switch (nIndex) {
    case HORZSIZE: return d ? d->widthMM() : 0;
    case VERTSIZE: return d ? d->heightMM() : 0;
    case HORZRES: return d ? d->width() : 0;
    case VERTRES: return d ? d->height() : 0;
    // Without a device the sizes are 0 but the resolution is 96, the value CreatePointFont also
    // assumes, so font heights worked out from it stay usable.
    case LOGPIXELSX: return d ? d->logicalDpiX() : 96;
    case LOGPIXELSY: return d ? d->logicalDpiY() : 96;
    case BITSPIXEL: return d ? d->depth() : 32;
    case TECHNOLOGY: return DT_RASDISPLAY;
    default: return 0;
    }
}

// Pushes the DC's state and the painter's together. The result is the level counted from 1, which
// RestoreDC accepts.
int CDC::SaveDC() {
    m_saved.push_back(Saved{m_viewportOrg, m_pen, m_brush, m_font, m_textColor, m_bkColor, m_bkMode});
    if (m_painter) m_painter->save();
    return int(m_saved.size());
}

BOOL CDC::RestoreDC(int nSavedDC) {
    if (m_saved.empty()) return FALSE;
    // Negative numbers count back from the newest level, positive ones name a level. With three
    // saved, -1 gives index 2 and 1 gives index 0. Going back too far, as with -5, wraps round to
    // a huge index that the next line refuses.
    const size_t target = nSavedDC < 0 ? m_saved.size() - size_t(-nSavedDC) : size_t(nSavedDC) - 1;
    if (nSavedDC == 0 || target >= m_saved.size()) return FALSE;
    // Levels above the target are dropped one by one, with one painter restore for each, so that
    // both stacks keep the same depth.
    while (m_saved.size() > target + 1) {
        m_saved.pop_back();
        if (m_painter) m_painter->restore();
    }
    // Copied, not referenced, because the entry is popped on the next line.
    const Saved s = m_saved.back();
    m_saved.pop_back();
    if (m_painter) m_painter->restore();
    // The painter's restore brings back its own pen, brush and font, so the fields are set without
    // calling the Apply methods.
    m_viewportOrg = s.org;
    m_pen = s.pen;
    m_brush = s.brush;
    m_font = s.font;
    m_textColor = s.text;
    m_bkColor = s.bk;
    m_bkMode = s.bkMode;
    return TRUE;
}

CPoint CDC::SetViewportOrg(int x, int y) {
    const CPoint old = m_viewportOrg;
    m_viewportOrg = CPoint(x, y);
    return old;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy) {
    const CPoint old = m_viewportOrg;
    m_viewportOrg.Offset(dx, dy);
    return old;
}

void CDC::ApplyPen() {
    if (!m_painter) return;
    if (!m_pen || m_pen->m_style == PS_NULL) {
        m_painter->setPen(Qt::NoPen);
        return;
    }
    QPen p(ToQColor(m_pen->m_color));
    p.setStyle(ToQtPenStyle(m_pen->m_style));
    p.setWidth(m_pen->m_width);  // 0: cosmetic, one device pixel
    p.setCosmetic(m_pen->m_width == 0);
    m_painter->setPen(p);
}

void CDC::ApplyBrush() {
    if (!m_painter) return;
    if (!m_brush || m_brush->m_null) m_painter->setBrush(Qt::NoBrush);
    else m_painter->setBrush(ToQColor(m_brush->m_color));
}

void CDC::ApplyFont() {
    if (!m_painter) return;
    if (m_font) m_painter->setFont(ToQFont(m_font->m_lf, m_painter->device()));
}

// Null selects the stock pen. The former pen is returned so that the caller can select it back
// before destroying its own.
CPen* CDC::SelectObject(CPen* pPen) {
    CPen* old = m_pen;
    m_pen = pPen ? pPen : &m_stockPen;
    ApplyPen();
    return old;
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
    CBrush* old = m_brush;
    m_brush = pBrush ? pBrush : &m_stockBrush;
    ApplyBrush();
    return old;
}

CFont* CDC::SelectObject(CFont* pFont) {
    CFont* old = m_font;
    m_font = pFont;
    ApplyFont();
    return old;
}

CGdiObject* CDC::SelectStockObject(int nIndex) {
    // Static, so the pointers stay valid in any DC that selects them, and all DCs share them. The
    // null brush is built by hand because its flag is set directly.
    static CBrush nullBrush = [] { CBrush b; b.m_null = true; b.m_created = true; return b; }();
    static CBrush white(0xFFFFFF), black(0);
    static CPen nullPen(PS_NULL, 0, 0), blackPen(PS_SOLID, 0, 0), whitePen(PS_SOLID, 0, 0xFFFFFF);
    switch (nIndex) {
    case NULL_BRUSH: return SelectObject(&nullBrush);
    case WHITE_BRUSH: return SelectObject(&white);
    case BLACK_BRUSH: return SelectObject(&black);
    case NULL_PEN: return SelectObject(&nullPen);
    case BLACK_PEN: return SelectObject(&blackPen);
    case WHITE_PEN: return SelectObject(&whitePen);
    default: return nullptr;
    }
}

// The swap leaves the previous value in the parameter, which is then returned; the next two work
// the same way.
COLORREF CDC::SetTextColor(COLORREF c) { std::swap(c, m_textColor); return c; }
COLORREF CDC::SetBkColor(COLORREF c) { std::swap(c, m_bkColor); return c; }
int CDC::SetBkMode(int mode) { std::swap(mode, m_bkMode); return mode; }

CPoint CDC::MoveTo(int x, int y) {
    const CPoint old = m_pos;
    // Kept without the viewport origin, which LineTo adds to both ends; adding it here as well
    // would count it twice.
    m_pos = CPoint(x, y);
    return old;
}

BOOL CDC::LineTo(int x, int y) {
    if (!m_painter) return FALSE;
    const CPoint o = m_viewportOrg;
    m_painter->drawLine(QPoint(m_pos.x + o.x, m_pos.y + o.y), QPoint(x + o.x, y + o.y));
    m_pos = CPoint(x, y);
    return TRUE;
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) {
    if (!m_painter) return FALSE;
    const CPoint o = m_viewportOrg;
    // GDI's rectangle covers right - left pixels including the outline.
    m_painter->drawRect(QRect(x1 + o.x, y1 + o.y, x2 - x1 - 1, y2 - y1 - 1));
    return TRUE;
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) {
    if (!m_painter) return FALSE;
    const CPoint o = m_viewportOrg;
    // One less each way leaves room for the outline: from 0 to 10 the size is 9, and a pen one
    // pixel wide makes it cover 10.
    m_painter->drawEllipse(QRect(x1 + o.x, y1 + o.y, x2 - x1 - 1, y2 - y1 - 1));
    return TRUE;
}

BOOL CDC::Polyline(const POINT* pts, int count) {
    // Fewer than two points make no line, so nothing is drawn and the call fails.
    if (!m_painter || !pts || count < 2) return FALSE;
    QPolygon poly;
    for (int i = 0; i < count; ++i) poly << QPoint(pts[i].x + m_viewportOrg.x, pts[i].y + m_viewportOrg.y);
    m_painter->drawPolyline(poly);
    return TRUE;
}

BOOL CDC::Polygon(const POINT* pts, int count) {
    if (!m_painter || !pts || count < 2) return FALSE;
    QPolygon poly;
    for (int i = 0; i < count; ++i) poly << QPoint(pts[i].x + m_viewportOrg.x, pts[i].y + m_viewportOrg.y);
    // Unlike Polyline, this joins the last point to the first and fills the inside with the
    // selected brush.
    m_painter->drawPolygon(poly);
    return TRUE;
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    if (!m_painter) return;
    m_painter->fillRect(QRect(x + m_viewportOrg.x, y + m_viewportOrg.y, cx, cy), ToQColor(clr));
    m_bkColor = clr;  // as GDI does
}

// Fills exactly right - left by bottom - top pixels with no outline, so the right and bottom edges
// are left out. Unlike FillSolidRect, it does not touch the background colour.
void CDC::FillRect(LPCRECT r, CBrush* pBrush) {
    if (!m_painter || !r || !pBrush || pBrush->m_null) return;
    m_painter->fillRect(QRect(r->left + m_viewportOrg.x, r->top + m_viewportOrg.y, r->right - r->left,
                              r->bottom - r->top),
                        ToQColor(pBrush->m_color));
}

// The top and left edges stop one pixel short, leaving those corners to the other colour: with cx
// 10 the top covers columns 0 to 8 and the right edge is column 9. As the edges go through
// FillSolidRect, the background colour ends up as br.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF tl, COLORREF br) {
    FillSolidRect(x, y, cx - 1, 1, tl);
    FillSolidRect(x, y, 1, cy - 1, tl);
    FillSolidRect(x + cx - 1, y, 1, cy, br);
    FillSolidRect(x, y + cy - 1, cx, 1, br);
}

BOOL CDC::TextOut(int x, int y, const CString& str) { return ExtTextOut(x, y, 0, nullptr, str); }

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, const int*) {
    if (!m_painter) return FALSE;
    const QString text = QString::fromUtf8(str.GetString());
    const QFontMetrics fm(m_painter->font());
    // The clip, the transform and the text pen set below last until the matching restore, so the
    // selected pen survives the call.
    m_painter->save();
    // Set before the painter is moved and turned, so the clip rectangle stays upright even for
    // rotated text.
    if (lpRect && (nOptions & ETO_CLIPPED))
        m_painter->setClipRect(QRect(lpRect->left + m_viewportOrg.x, lpRect->top + m_viewportOrg.y,
                                     lpRect->right - lpRect->left, lpRect->bottom - lpRect->top));
    // Moving the origin to the text's corner first makes the rotation turn about that point. An
    // escapement of 900 becomes -90 degrees, and the text reads upwards.
    m_painter->translate(x + m_viewportOrg.x, y + m_viewportOrg.y);
    // Escapement is counter-clockwise in tenths of a degree; text hangs from its top-left cell.
    if (m_font && m_font->m_lf.lfEscapement) m_painter->rotate(-m_font->m_lf.lfEscapement / 10.0);
    // Painted before the text, or it would cover it, and in the turned coordinates, so it follows
    // rotated text.
    if (m_bkMode == OPAQUE) m_painter->fillRect(QRect(0, 0, fm.horizontalAdvance(text), fm.height()), ToQColor(m_bkColor));
    m_painter->setPen(ToQColor(m_textColor));
    // Qt places text by its baseline; going down by the ascent puts the top of the cell at the
    // given point.
    m_painter->drawText(QPoint(0, fm.ascent()), text);
    m_painter->restore();
    return TRUE;
}

int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat) {
    if (!m_painter || !lpRect) return 0;
    const QRect r(lpRect->left + m_viewportOrg.x, lpRect->top + m_viewportOrg.y, lpRect->right - lpRect->left,
                  lpRect->bottom - lpRect->top);
    QString text = QString::fromUtf8(str.GetString());
    const QFontMetrics fm(m_painter->font());
    // Shortened beforehand to fit the rectangle's width, so the alignment below works on the text
    // with its ellipsis.
    if (nFormat & DT_END_ELLIPSIS) text = fm.elidedText(text, Qt::ElideRight, r.width());
    // DT_CENTER wins when DT_RIGHT is set as well; with neither the text is left-aligned.
    int flags = (nFormat & DT_CENTER) ? Qt::AlignHCenter : (nFormat & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    flags |= (nFormat & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
    if (nFormat & DT_SINGLELINE) flags |= Qt::TextSingleLine;
    m_painter->save();
    m_painter->setPen(ToQColor(m_textColor));
    m_painter->drawText(r, flags, text);
    m_painter->restore();
    return fm.height();
}

CSize CDC::GetTextExtent(const CString& str) const {
    // A painter's current font comes first. Without one, the selected font is built for m_device
    // just as ApplyFont would build it, so text can be measured before StartDoc.
    const QFont f = m_painter ? m_painter->font() : (m_font ? ToQFont(m_font->m_lf, m_device) : QFont());
    const QFontMetrics fm(f, m_device);
    return CSize(fm.horizontalAdvance(QString::fromUtf8(str.GetString())), fm.height());
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const {
    if (!tm) return FALSE;
    const QFont f = m_painter ? m_painter->font() : (m_font ? ToQFont(m_font->m_lf, m_device) : QFont());
    const QFontMetrics fm(f, m_device);
    *tm = TEXTMETRIC{fm.height(), fm.ascent(), fm.descent(), 0, fm.leading(), fm.averageCharWidth(), fm.maxWidth()};
    return TRUE;
}

COLORREF CDC::GetPixel(int, int) const { return 0xFFFFFFFF; }  // CLR_INVALID: nothing reads back from a painter

CPaintDC::CPaintDC(CWnd* pWnd) {
    QWidget* w = pWnd ? pWnd->GetSafeWidget() : nullptr;
    // With no window or no widget the DC is left without a painter, and the drawing methods return
    // without doing anything.
    if (!w) return;
    // Qt allows a painter on a widget only during its paint event, so this object belongs inside
    // the paint handler.
    m_ownPainter = std::make_unique<QPainter>(w);
    AttachPainter(m_ownPainter.get(), w);
}

CPaintDC::~CPaintDC() {
    // The CDC destructor ends a painter only when there is a printer, so the widget's painter is
    // ended here, while the widget is still painting.
    if (m_ownPainter && m_ownPainter->isActive()) m_ownPainter->end();
}
