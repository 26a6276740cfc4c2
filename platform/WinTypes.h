/*
 * Supplies Win32 type names, geometry classes, a font record and constants without needing a
 * Windows header. The colour and word helpers pack small values into 32 bits and take them apart
 * again. CPoint, CSize and CRect add constructors and operations to the plain POINT, SIZE and RECT
 * but no data, so they keep the same size and can stand where the plain structs are expected. A
 * rectangle keeps swapped edges as given until NormalizeRect is called. MulDiv is declared here
 * and defined in WinTypes.cpp.
 */
#pragma once
// The small Win32 types and constants that the code is written against. The numeric values are the
// Win32 ones: message-box styles and results, key codes and the like are stored and compared as numbers.
// Widths are those of 32-bit Windows (LONG, DWORD and COLORREF are 4 bytes) because some of these
// records are written into files.
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using CHAR = char;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = std::uint32_t;
using LPCSTR = const char*;
using LPSTR = char*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Red in the low byte, as GDI has it.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    // RGB(0x11, 0x22, 0x33) is 0x00332211. The top byte stays 0, and the three getters below
    // ignore it.
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }

// Takes a pointer-sized value so that a WPARAM fits; bits above the low 32 are ignored. The result
// is unsigned: a packed -5 comes out as 65531 until it is cast to SHORT.
constexpr WORD LOWORD(std::uintptr_t v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
// Puts back together what LOWORD and HIWORD take apart: MAKELONG(0x1234, 0x5678) is 0x56781234. hi
// is widened before the shift, so its top bit cannot run into an int's sign.
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return DWORD(lo) | (DWORD(hi) << 16); }

// a * b / c in 64 bits, rounded half away from zero; -1 when c is 0 or the result does not fit.
int MulDiv(int a, int b, int c);

// Has no initial values: a local POINT declared without braces holds garbage, while a CPoint
// starts at 0, 0.
struct POINT {
    LONG x;
    LONG y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

class CPoint : public POINT {
public:
    constexpr CPoint() : POINT{0, 0} {}
    constexpr CPoint(int x_, int y_) : POINT{x_, y_} {}
    // Not explicit, so a plain POINT can be given wherever a CPoint is expected, as on the right
    // of + or ==.
    constexpr CPoint(const POINT& p) : POINT(p) {}
    void Offset(int dx, int dy) { x += dx; y += dy; }
    constexpr bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const CPoint& o) const { return !(*this == o); }
    CPoint& operator+=(const CPoint& o) { x += o.x; y += o.y; return *this; }
    CPoint& operator-=(const CPoint& o) { x -= o.x; y -= o.y; return *this; }
    constexpr CPoint operator+(const CPoint& o) const { return CPoint(x + o.x, y + o.y); }
    constexpr CPoint operator-(const CPoint& o) const { return CPoint(x - o.x, y - o.y); }
    constexpr CPoint operator-() const { return CPoint(-x, -y); }
};

class CSize : public SIZE {
public:
    constexpr CSize() : SIZE{0, 0} {}
    constexpr CSize(int cx_, int cy_) : SIZE{cx_, cy_} {}
    constexpr CSize(const SIZE& s) : SIZE(s) {}
    constexpr bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
    constexpr bool operator!=(const CSize& o) const { return !(*this == o); }
};

class CRect : public RECT {
public:
    constexpr CRect() : RECT{0, 0, 0, 0} {}
    constexpr CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    constexpr CRect(const RECT& r) : RECT(r) {}
    // The size is added to the corner: (10, 20) with 30 by 40 gives right 40 and bottom 60.
    constexpr CRect(const POINT& topLeft, const SIZE& size)
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}

    // Negative when the edges are swapped, and so is Height; call NormalizeRect first where that
    // matters.
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr CSize Size() const { return CSize(Width(), Height()); }
    constexpr CPoint TopLeft() const { return CPoint(left, top); }
    constexpr CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division drops the fraction towards zero: edges 0 and 5 give 2, edges -5 and 0 give
    // -2. The sum of two opposite edges must fit in 32 bits.
    constexpr CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // Empty when it has no area (width or height zero or negative).
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // Stricter than IsRectEmpty: a rectangle of no size at (5, 5) is empty but not null.
    constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // The right and bottom edges are outside, as in Win32.
    constexpr bool PtInRect(const POINT& p) const {
        // With edges 0 and 10, 9 is inside and 10 is not, so two rectangles that share an edge do
        // not both claim a point on it. With swapped edges nothing is inside.
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    void OffsetRect(const POINT& p) { OffsetRect(p.x, p.y); }
    // Each side moves, so the width grows by twice dx: edges 0 and 10 inflated by 3 become -3 and
    // 13, width 16. Negative amounts shrink and can swap the edges of a small rectangle.
    void InflateRect(int dx, int dy) { left -= dx; right += dx; top -= dy; bottom += dy; }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    // For rectangles built from two corners in either order; without it IsRectEmpty takes a
    // swapped one for empty.
    void NormalizeRect() {
        if (left > right) { LONG t = left; left = right; right = t; }
        if (top > bottom) { LONG t = top; top = bottom; bottom = t; }
    }
    constexpr bool operator==(const CRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    constexpr bool operator!=(const CRect& o) const { return !(*this == o); }
};

// The font description as GDI keeps it (60 bytes); it is stored whole in design files.
struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[32];
};
// Five LONGs, eight BYTEs and the 32-byte name make 20 + 8 + 32 = 60 without padding. The check
// sees the size alone: swapping two fields of equal width would pass it and still misread stored
// records.
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA must keep the GDI layout");
using LOGFONT = LOGFONTA;

// Must stay equal to the length of lfFaceName, which is written there as a plain 32.
constexpr int LF_FACESIZE = 32;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE FF_SWISS = 0x20;

// Window messages that our own windows exchange keep their numbers.
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;

// Message-box styles.
constexpr UINT MB_OK = 0x0000;
// The button sets are numbers, not bits: MB_YESNOCANCEL (3) is also MB_OKCANCEL |
// MB_ABORTRETRYIGNORE. Compare after masking, as in (style & MB_TYPEMASK) == MB_YESNO, rather than
// testing with & alone.
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_ICONHAND = 0x0010;
// Same value as MB_ICONHAND, so a switch cannot have a case for both; the other icon aliases
// behave alike.
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
// Buttons, icon and default button each have a hex digit of their own, so one of each can be
// joined with |: MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x0124, and these masks take it
// apart again.
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONMASK = 0x00F0;
constexpr UINT MB_DEFMASK = 0x0F00;

// Dialog and message-box results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// File-dialog flags.
constexpr DWORD OFN_READONLY = 0x00000001;
// Unlike the message-box styles, each of these flags is a single bit, so they can be joined with |
// and tested one by one with &.
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_SHOWHELP = 0x00000010;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

// Virtual keys.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_CANCEL = 0x03;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
// The function keys are consecutive, so key n is VK_F1 + n - 1: F5 is 0x70 + 4 = 0x74.
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
constexpr int VK_F6 = 0x75;
constexpr int VK_F7 = 0x76;
constexpr int VK_F8 = 0x77;
constexpr int VK_F9 = 0x78;
constexpr int VK_F10 = 0x79;
constexpr int VK_F11 = 0x7A;
constexpr int VK_F12 = 0x7B;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;

// Mouse-message key flags.
constexpr UINT MK_LBUTTON = 0x0001;
// Single bits that may be set together, not key codes: the middle button is 0x0010 here but
// VK_MBUTTON is 0x04, so the two sets cannot be exchanged.
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;
