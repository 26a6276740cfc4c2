/*
 * Checks three Win32 conventions: the rounding and failure value of MulDiv, the half-open edges of
 * CRect and the byte order of COLORREF.
 */
#include "platform/WinTypes.h"

#include <gtest/gtest.h>

TEST(WinTypes, MulDivRoundsHalfAwayFromZeroAndFailsAsWin32) {
    struct Case { int a, b, c, want; } cases[] = {
        {7, 1, 2, 4},   {-7, 1, 2, -4}, {7, -1, 2, -4}, {7, 1, -2, -4}, {-7, -1, -2, -4},
        {10, 72, 96, 8}, {12, 96, 72, 16}, {5, 1, 3, 2}, {4, 1, 3, 1},
        {1, 1, 0, -1},                       // no divisor
        {0x40000000, 8, 1, -1},              // does not fit
        {0x40000000, 8, 4, -1},              // 2^31 does not fit either
        {0x40000000, 8, 16, 0x20000000},     // the product may exceed 32 bits
    };
    // The printed operands tell which row failed. 5*1/3 is 1.67 and gives 2, while 4*1/3 is 1.33
    // and gives 1.
    for (const auto& k : cases) EXPECT_EQ(MulDiv(k.a, k.b, k.c), k.want) << k.a << "*" << k.b << "/" << k.c;
}

TEST(WinTypes, RectExcludesRightAndBottomEdges) {
    CRect r(0, 0, 10, 5);
    EXPECT_TRUE(r.PtInRect(CPoint(0, 0)));
    EXPECT_TRUE(r.PtInRect(CPoint(9, 4)));
    EXPECT_FALSE(r.PtInRect(CPoint(10, 4)));
    EXPECT_FALSE(r.PtInRect(CPoint(9, 5)));
    // A width of zero is enough to be empty, though the height is 6.
    EXPECT_TRUE(CRect(3, 3, 3, 9).IsRectEmpty());
    EXPECT_EQ(r.Width(), 10);
    EXPECT_EQ(r.Height(), 5);
}

TEST(WinTypes, ColourKeepsRedInTheLowByte) {
    COLORREF c = RGB(0x12, 0x34, 0x56);
    // Blue lands in bits 16 to 23 and the top byte stays zero.
    EXPECT_EQ(c, 0x00563412u);
    EXPECT_EQ(GetRValue(c), 0x12);
    EXPECT_EQ(GetGValue(c), 0x34);
    EXPECT_EQ(GetBValue(c), 0x56);
}
