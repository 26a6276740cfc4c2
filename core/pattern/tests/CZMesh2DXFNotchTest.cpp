// Triangular notches cut into outline lines: the V through the apex, on one segment, across segments,
// across the closing point of a closed line and across the joint of two lines.
#include <gtest/gtest.h>

#include <vector>

#include "core/pattern/CZMesh2DXF.h"
#include "core/piece/CToyMesh.h"

using qorb::CToyMesh;
using qorb::CZMesh2DXF;
using qorb::Pnt3;
using qorb::Pnt4;

namespace {

// A closed line of 42 segments around the square [-40, 40] x [0, 80], starting and ending at the
// origin: segments 0-19 run along the bottom from 0 to 40 in steps of 2, 20-22 are the right, top and
// left sides, 23-41 the bottom from -40 back to 0 in 19 equal steps.
void ClosedSquare(CToyMesh& m) {
    qorb::CLineArray2D l;
    std::vector<Pnt3> p;
    for (int i = 0; i <= 20; ++i) p.push_back(Pnt3(2.0 * i, 0, 0));
    p.push_back(Pnt3(40, 80, 0));
    p.push_back(Pnt3(-40, 80, 0));
    for (int i = 0; i <= 19; ++i) p.push_back(Pnt3(-40 + 40.0 * i / 19, 0, 0));
    p.back() = Pnt3(0, 0, 0);
    for (std::size_t i = 0; i + 1 < p.size(); ++i) l.segments.push_back(Pnt4(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y));
    m.m_LineArr.push_back(l);
    qorb::CSpline s;
    for (Pnt3 c : {Pnt3(0, 0, 0), Pnt3(40, 0, 0), Pnt3(40, 80, 0), Pnt3(-40, 80, 0), Pnt3(0, 0, 0)}) s.AddCtrlPt(c);
    m.m_SplineVarray.push_back(s);
}

qorb::CNotch2D Notch(Pnt3 apex, Pnt3 b1, Pnt3 b2, int line = 0, int shape = 0) {
    qorb::CNotch2D n;
    n.shape = shape;
    n.lineIndex = line;
    n.pts[0] = apex;
    n.pts[1] = b1;
    n.pts[2] = b2;
    return n;
}

void Cut(CToyMesh& m) {
    CZMesh2DXF c(m);
    c.CreateTriNotchOfSeamBoundary();
}

void ExpectSeg(const Pnt4& s, double x1, double y1, double x2, double y2) {
    EXPECT_NEAR(s.x, x1, 1e-9);
    EXPECT_NEAR(s.y, y1, 1e-9);
    EXPECT_NEAR(s.z, x2, 1e-9);
    EXPECT_NEAR(s.w, y2, 1e-9);
}

std::vector<Pnt4> Segs(const CToyMesh& m, int i) {
    return std::vector<Pnt4>(m.m_LineArr[i].segments.begin(), m.m_LineArr[i].segments.end());
}

bool Same(const std::vector<Pnt4>& a, const std::vector<Pnt4>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z || a[i].w != b[i].w) return false;
    return true;
}

}  // namespace

TEST(CZMesh2DXFNotch, NotchesThatCutNothing) {
    struct Case {
        const char* name;
        qorb::CNotch2D notch;
    } cases[] = {
        {"slit notch", Notch(Pnt3(21, 1, 0), Pnt3(20.5, -1, 0), Pnt3(21.5, -1, 0), 0, 1)},
        {"two-slit notch", Notch(Pnt3(21, 1, 0), Pnt3(20.5, -1, 0), Pnt3(21.5, -1, 0), 0, 2)},
        {"sides cross nothing", Notch(Pnt3(0, 40, 0), Pnt3(-1, 39, 0), Pnt3(1, 39, 0))},
        {"line index past the lines", Notch(Pnt3(21, 1, 0), Pnt3(20.5, -1, 0), Pnt3(21.5, -1, 0), 3)},
        {"negative line index", Notch(Pnt3(21, 1, 0), Pnt3(20.5, -1, 0), Pnt3(21.5, -1, 0), -1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CToyMesh m;
        ClosedSquare(m);
        const std::vector<Pnt4> before = Segs(m, 0);
        m.m_Notch2D.push_back(c.notch);
        Cut(m);
        EXPECT_TRUE(Same(Segs(m, 0), before));
    }
}

TEST(CZMesh2DXFNotch, OneSegmentBecomesFour) {
    CToyMesh m;
    ClosedSquare(m);
    m.m_Notch2D.push_back(Notch(Pnt3(21, 1, 0), Pnt3(20.5, -1, 0), Pnt3(21.5, -1, 0)));
    Cut(m);
    auto s = Segs(m, 0);
    ASSERT_EQ(s.size(), 45u);
    ExpectSeg(s[10], 20, 0, 20.75, 0);
    ExpectSeg(s[11], 20.75, 0, 21, 1);
    ExpectSeg(s[12], 21, 1, 21.25, 0);
    ExpectSeg(s[13], 21.25, 0, 22, 0);
    ExpectSeg(s[14], 22, 0, 24, 0);
}

TEST(CZMesh2DXFNotch, AcrossSegmentsAndAcrossTheClosingPoint) {
    {
        CToyMesh m;
        ClosedSquare(m);
        // Sides cross segments 3 (x 7) and 6 (x 13): 4 and 5 go, the V comes between.
        m.m_Notch2D.push_back(Notch(Pnt3(10, 3, 0), Pnt3(5, -2, 0), Pnt3(15, -2, 0)));
        Cut(m);
        auto s = Segs(m, 0);
        ASSERT_EQ(s.size(), 42u);
        ExpectSeg(s[3], 6, 0, 7, 0);
        ExpectSeg(s[4], 7, 0, 10, 3);
        ExpectSeg(s[5], 10, 3, 13, 0);
        ExpectSeg(s[6], 13, 0, 14, 0);
    }
    {
        CToyMesh m;
        ClosedSquare(m);
        // Sides cross segments 1 (x 3.6) and 40 (x -3.6) of 42: the line starts and ends at the apex.
        m.m_Notch2D.push_back(Notch(Pnt3(0, 3, 0), Pnt3(6, -2, 0), Pnt3(-6, -2, 0)));
        Cut(m);
        auto s = Segs(m, 0);
        ASSERT_EQ(s.size(), 42u);
        ExpectSeg(s.front(), 0, 3, 3.6, 0);
        ExpectSeg(s[1], 3.6, 0, 4, 0);
        ExpectSeg(s.back(), -3.6, 0, 0, 3);
        EXPECT_NEAR(s[s.size() - 2].z, -3.6, 1e-9);
    }
}

TEST(CZMesh2DXFNotch, AtTheJointOfTwoLines) {
    CToyMesh m;
    for (int k = 0; k < 2; ++k) {
        qorb::CLineArray2D l;
        for (int i = 0; i < 5; ++i) l.segments.push_back(Pnt4(10 * k + 2 * i, 0, 10 * k + 2 * i + 2, 0));
        m.m_LineArr.push_back(l);
        qorb::CSpline s;
        s.AddCtrlPt(Pnt3(10 * k, 0, 0));
        s.AddCtrlPt(Pnt3(10 * k + 10, 0, 0));
        m.m_SplineVarray.push_back(s);
    }
    m.m_Notch2D.push_back(Notch(Pnt3(10, 2, 0), Pnt3(8, -2, 0), Pnt3(12, -2, 0)));
    Cut(m);
    auto a = Segs(m, 0), b = Segs(m, 1);
    ASSERT_EQ(a.size(), 6u);
    ExpectSeg(a[4], 8, 0, 9, 0);
    ExpectSeg(a[5], 9, 0, 10, 2);
    ASSERT_EQ(b.size(), 6u);
    ExpectSeg(b[0], 10, 2, 11, 0);
    ExpectSeg(b[1], 11, 0, 12, 0);
}
