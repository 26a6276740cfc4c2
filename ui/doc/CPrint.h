#pragma once
// The print job: lines, polylines, polygons and texts in drawing units (one unit is m_fRatio mm on
// paper), cut into a grid of printer pages. Any one page is drawn on a device context: the printer
// when printing, the screen in the print preview. One job is printed or previewed at a time; the
// module-wide state below describes the page being drawn.
#include "platform/CString.h"
#include "platform/CmdTarget.h"
#include "platform/Prompt.h"
#include "platform/WinTypes.h"

#include <memory>
#include <vector>

class CDC;
class CPrintInfo;
class CPrint;

extern CPrint* g_pCurPrint;
extern CString g_strPrintFont;
extern float g_fPrintScale;  // device units per drawing unit
extern float g_fPrintOrgX;   // drawing-unit corner of the printable part of the current page
extern float g_fPrintOrgY;
extern CRect g_rcPrintClip;  // device units relative to the page origin
extern int g_bPrintAbort;
extern COLORREF g_crGraphDefault;

class CGraphObject {
public:
    CGraphObject();
    virtual ~CGraphObject() = default;
    CGraphObject(const CGraphObject&) = delete;
    CGraphObject& operator=(const CGraphObject&) = delete;

    virtual void Draw(CDC* pDC) { (void)pDC; }
    // Draw with a pen and text colour of m_color, both put back afterwards.
    void Render(CDC* pDC);
    // Bounding box in drawing units (left, top, right, bottom); false when there is nothing to draw.
    virtual bool GetBox(float box[4]) const = 0;

    COLORREF m_color;
};

// The print module's own line (not the cut line of the geometry library).
class C3DLine : public CGraphObject {
public:
    C3DLine(float x1, float y1, float x2, float y2, int width, COLORREF color, int style);
    void Draw(CDC* pDC) override;
    bool GetBox(float box[4]) const override;

    float m_x1, m_x2, m_y1, m_y2;
    int m_nPenWidth;
    COLORREF m_crLine;
    int m_nPenStyle;
};

class CPolyline : public CGraphObject {
public:
    // Takes over both arrays (allocated with new[]).
    CPolyline(float* xs, float* ys, int count);
    ~CPolyline() override;
    void Draw(CDC* pDC) override;
    bool GetBox(float box[4]) const override;

    float* m_pX;
    float* m_pY;
    int m_nCount;
};

class CPolygon : public CPolyline {
public:
    using CPolyline::CPolyline;
    void Draw(CDC* pDC) override;
};

class CText : public CGraphObject {
public:
    CText(const CString& text, float x, float y, int angle, short size);
    void Draw(CDC* pDC) override;
    bool GetBox(float box[4]) const override;

    CString m_strText;
    float m_x, m_y;
    int m_nAngle;  // tenths of a degree
    short m_nSize;
};

// Cuts the segment to the rectangle in place; false when nothing of it remains. The ends found lie
// inside or on the right or bottom edge line.
bool ClipLineToRect(const RECT& rc, int& x1, int& y1, int& x2, int& y2);
// One segment in drawing units through the current page's origin, scale and clip, in pieces that
// keep every device coordinate within 16 bits.
void DrawPrintLine(CDC* pDC, float x1, float y1, float x2, float y2, int width, COLORREF color, int style);
// The page frame (0,0)-(w,h) with the selected pen.
void DrawPageFrame(CDC* pDC, int w, int h);
// The printer's printable width (HORZRES) or height (VERTRES) in mm, exactly (not the whole
// millimetres of the caps), so that the page grid and the drawing keep the pattern's scale.
float PrintableMm(CDC& printerDC, int resIndex);

class CPrint : public CCmdTarget {
public:
    CPrint();
    ~CPrint() override;

    void SetPrintArea(float x, float y, float width, float height);
    void SetRatio(float ratio) { m_fRatio = ratio; }
    void EnablePageNum(short enable) { m_bPageNum = enable; }
    static void SetFontName(const char* name);

    CString GetCaption() const { return m_strCaption; }
    void SetCaption(const char* text) { m_strCaption = text; }
    CString GetBackGroundText() const { return m_strBackGroundText; }
    void SetBackGroundText(const char* text) { m_strBackGroundText = text; }

    void AddLine(float x1, float y1, float x2, float y2, int width, COLORREF color, int style);
    void AddPolyline(float* xs, float* ys, int count);
    void AddPolygon(float* xs, float* ys, int count);
    void AddText(const char* text, float x, float y, int angle, short size);
    void Flush();
    int GetObjectCount() const { return int(m_objects.size()); }

    void Print();
    void PrintPreview() { DoPrintPreview(FALSE); }
    void DoPrintPreview(BOOL bPrintDialog);
    // A printer context for the run into printerDC; false when there is none (or the dialog was
    // cancelled).
    bool PreparePrinting(CPrintInfo* pInfo, CDC& printerDC);
    void ComputePages(CDC* pPrinterDC, CPrintInfo* pInfo);
    // Draws pInfo's current page into its drawing rectangle; the page size comes from pPrinterDC's
    // caps (pDC itself when null).
    void DrawPage(CDC* pDC, CPrintInfo* pInfo, CDC* pPrinterDC = nullptr);

    // The job's margins are the only ones: the printer keeps none of its own beyond what it cannot
    // print. An accepted page set-up gives paper and orientation; a PDF printer without one takes the
    // job's paper.
    void FitPrinter(CDC& printerDC) const;

    std::vector<std::unique_ptr<CGraphObject>> m_objects;
    CString m_strCaption;
    float m_fMarginBottom = 10.0f;
    float m_fMarginTop = 10.0f;
    float m_fMarginRight = 10.0f;
    float m_fMarginLeft = 10.0f;
    float m_fRatio = 5.0f;
    float m_fAreaX = 0, m_fAreaY = 0;
    float m_fAreaWidth = 0, m_fAreaHeight = 0;
    int m_nPagesAcross = 1, m_nPagesDown = 1;
    int m_nPaperWidth = 21000, m_nPaperHeight = 29700;  // hundredths of a mm
    platform::PageSetupRecord m_psd;
    bool m_bPortrait = true;
    bool m_bInches = false;  // the design's unit is the inch: the page set-up shows inches
    int m_bPageNum = 1;
    CString m_strBackGroundText;

private:
    // Which objects meet which page, so a page draws only its own (rebuilt when the grid changes).
    void IndexPages(float wu, float hu);
    std::vector<std::vector<int>> m_pageObjects;
    struct IndexKey {
        int across = 0, down = 0;
        float wu = 0, hu = 0, x = 0, y = 0;
        size_t objects = ~size_t(0);
        bool operator==(const IndexKey&) const = default;
    } m_indexKey;
};
