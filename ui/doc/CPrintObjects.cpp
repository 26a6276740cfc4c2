// The printable objects and the line drawing they share: drawing units to device units through the
// current page, clipped to the page, in pieces whose device coordinates fit 16 bits.
#include "ui/doc/CPrint.h"

#include "platform/ui/DC.h"

#include <algorithm>
#include <cmath>

CPrint* g_pCurPrint = nullptr;
CString g_strPrintFont = "Arial";
float g_fPrintScale = 1.0f;
float g_fPrintOrgX = 0;
float g_fPrintOrgY = 0;
CRect g_rcPrintClip(-32768, -32768, 32767, 32767);
int g_bPrintAbort = 0;
COLORREF g_crGraphDefault = 0;

namespace {

// Truncated toward zero; held well inside int so that the clip's midpoints cannot overflow.
int Device(float v, float org) {
    const double d = (double(v) - org) * g_fPrintScale;
    if (std::isnan(d)) return 0;
    return d > 0 ? int(std::min(d, 1e9)) : int(std::max(d, -1e9));
}
int DeviceX(float x) { return Device(x, g_fPrintOrgX); }
int DeviceY(float y) { return Device(y, g_fPrintOrgY); }

void Bounds(const float* xs, const float* ys, int n, float box[4]) {
    box[0] = box[2] = xs[0];
    box[1] = box[3] = ys[0];
    for (int i = 1; i < n; ++i) {
        box[0] = std::min(box[0], xs[i]);
        box[2] = std::max(box[2], xs[i]);
        box[1] = std::min(box[1], ys[i]);
        box[3] = std::max(box[3], ys[i]);
    }
}

} // namespace

bool ClipLineToRect(const RECT& rc, int& x1, int& y1, int& x2, int& y2) {
    // Liang-Barsky against the rectangle with its right and bottom edge lines, in doubles, the ends
    // rounded back to the nearest device unit. (Halving on integers drifts off the line by several
    // units on long slanted segments.)
    const double ax = x1, ay = y1, dx = double(x2) - x1, dy = double(y2) - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - rc.left, double(rc.right) - ax, ay - rc.top, double(rc.bottom) - ay};
    double t0 = 0, t1 = 1;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    auto clampRound = [](double v, LONG lo, LONG hi) { return int(std::clamp(std::lround(v), long(lo), long(hi))); };
    const int nx1 = clampRound(ax + t0 * dx, rc.left, rc.right), ny1 = clampRound(ay + t0 * dy, rc.top, rc.bottom);
    const int nx2 = clampRound(ax + t1 * dx, rc.left, rc.right), ny2 = clampRound(ay + t1 * dy, rc.top, rc.bottom);
    if (nx1 == nx2 && ny1 == ny2) return false;
    x1 = nx1, y1 = ny1, x2 = nx2, y2 = ny2;
    return true;
}

void DrawPrintLine(CDC* pDC, float fx1, float fy1, float fx2, float fy2, int width, COLORREF color, int style) {
    int x1 = DeviceX(fx1), y1 = DeviceY(fy1), x2 = DeviceX(fx2), y2 = DeviceY(fy2);
    if (!ClipLineToRect(g_rcPrintClip, x1, y1, x2, y2)) return;
    const CPoint saved = pDC->GetViewportOrg();
    // Move the origin onto the first end in steps that each fit 16 bits.
    auto walk = [&](int& v1, int& v2, bool horizontal) {
        while (v1 < -32768) {
            pDC->OffsetViewportOrg(horizontal ? -32768 : 0, horizontal ? 0 : -32768);
            v1 += 32768, v2 += 32768;
        }
        while (v1 > 32767) {
            pDC->OffsetViewportOrg(horizontal ? 32767 : 0, horizontal ? 0 : 32767);
            v1 -= 32767, v2 -= 32767;
        }
        pDC->OffsetViewportOrg(horizontal ? v1 : 0, horizontal ? 0 : v1);
        v2 -= v1;
        v1 = 0;
    };
    walk(x1, x2, true);
    walk(y1, y2, false);
    long long dx = x2, dy = y2;
    const bool thin = style >= PS_DASH && style <= PS_DASHDOTDOT;
    while (dx != 0 || dy != 0) {
        long long px = dx, py = dy;
        for (;;) {
            if (px < -32768) py = py * -32768 / px, px = -32768;
            else if (py < -32768) px = px * -32768 / py, py = -32768;
            else if (px > 32767) py = py * 32767 / px, px = 32767;
            else if (py > 32767) px = px * 32767 / py, py = 32767;
            else break;
        }
        CPen pen(style, thin ? 0 : width, color);
        CPen* old = pDC->SelectObject(&pen);
        pDC->MoveTo(0, 0);
        pDC->LineTo(int(px), int(py));
        pDC->OffsetViewportOrg(int(px), int(py));
        pDC->SelectObject(old);
        dx -= px, dy -= py;
    }
    pDC->SetViewportOrg(saved.x, saved.y);
}

void DrawPageFrame(CDC* pDC, int w, int h) {
    // Each side as one short line; a frame never exceeds one page, so 16 bits always hold.
    pDC->MoveTo(0, 0);
    pDC->LineTo(w, 0);
    pDC->LineTo(w, h);
    pDC->LineTo(0, h);
    pDC->LineTo(0, 0);
}

// ---------------------------------------------------------------------------------------------

CGraphObject::CGraphObject() : m_color(g_crGraphDefault) {}

void CGraphObject::Render(CDC* pDC) {
    CPen pen(PS_SOLID, 0, m_color);
    CPen* oldPen = pDC->SelectObject(&pen);
    const COLORREF oldText = pDC->SetTextColor(m_color);
    Draw(pDC);
    pDC->SelectObject(oldPen);
    pDC->SetTextColor(oldText);
}

C3DLine::C3DLine(float x1, float y1, float x2, float y2, int width, COLORREF color, int style)
    : m_x1(x1), m_x2(x2), m_y1(y1), m_y2(y2), m_nPenWidth(width), m_crLine(color), m_nPenStyle(style) {}

void C3DLine::Draw(CDC* pDC) { DrawPrintLine(pDC, m_x1, m_y1, m_x2, m_y2, m_nPenWidth, m_crLine, m_nPenStyle); }

bool C3DLine::GetBox(float box[4]) const {
    const float xs[2] = {m_x1, m_x2}, ys[2] = {m_y1, m_y2};
    Bounds(xs, ys, 2, box);
    return true;
}

CPolyline::CPolyline(float* xs, float* ys, int count) : m_pX(xs), m_pY(ys), m_nCount(xs && ys ? std::max(0, count) : 0) {}

CPolyline::~CPolyline() {
    delete[] m_pX;
    delete[] m_pY;
}

void CPolyline::Draw(CDC* pDC) {
    for (int i = 1; i < m_nCount; ++i) DrawPrintLine(pDC, m_pX[i - 1], m_pY[i - 1], m_pX[i], m_pY[i], 1, 0, PS_SOLID);
}

bool CPolyline::GetBox(float box[4]) const {
    if (m_nCount < 2) return false;
    Bounds(m_pX, m_pY, m_nCount, box);
    return true;
}

void CPolygon::Draw(CDC* pDC) {
    for (int i = 0; i < m_nCount; ++i) {
        const int j = (i + 1) % m_nCount;
        DrawPrintLine(pDC, m_pX[i], m_pY[i], m_pX[j], m_pY[j], 1, 0, PS_SOLID);
    }
}

CText::CText(const CString& text, float x, float y, int angle, short size)
    : m_strText(text), m_x(x), m_y(y), m_nAngle(angle), m_nSize(size) {}

void CText::Draw(CDC* pDC) {
    CFont font;
    font.CreateFont(int(m_nSize * g_fPrintScale * 0.4f), 0, m_nAngle, 0, 100, 0, 0, 0, ANSI_CHARSET, 0, 0, 1, 0,
                    g_strPrintFont.GetString());
    CFont* old = pDC->SelectObject(&font);
    pDC->ExtTextOut(DeviceX(m_x), DeviceY(m_y), ETO_CLIPPED, &g_rcPrintClip, m_strText);
    pDC->SelectObject(old);
}

bool CText::GetBox(float box[4]) const {
    if (m_strText.IsEmpty()) return false;
    // Turned any way about its corner, the text stays within a circle of its length (each character at
    // most a cell square).
    const float r = std::abs(float(m_nSize)) * 0.4f * float(m_strText.GetLength() + 1);
    box[0] = m_x - r, box[1] = m_y - r, box[2] = m_x + r, box[3] = m_y + r;
    return true;
}
