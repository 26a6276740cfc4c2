// Marks and 2D notches following their lines: the figures rebuilt at their ratios, the axis at a
// line end turned by the neighbouring line, triangular notches, and the records of deleted lines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PieceFixtures.h"

using namespace qorb;
using namespace piece_fixtures;

namespace {

// Each neighbouring pair of points becomes one segment stored as start x, start y, end x, end y,
// so three points give two segments and z is dropped. Testing i + 1 against the size, not i
// against size - 1, keeps an empty list from wrapping the unsigned count.
CLineArray2D Line(std::initializer_list<Pnt3> pts, int direction) {
    CLineArray2D line;
    const std::vector<Pnt3> p(pts);
    for (size_t i = 0; i + 1 < p.size(); ++i) line.segments.push_back(Pnt4(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y));
    line.direction = direction;
    return line;
}

// With the default side of -1 the figure lies to the left of a line's run, which is +y for a line
// drawn along +x; side 1 puts it on the right.
CNotch2D Notch(int line, double ratio, int shape = 1, int side = -1) {
    CNotch2D n;
    n.lineIndex = line;
    n.lineParam = ratio;
    n.shape = shape;
    n.secondId = side;
    return n;
}

CNotch3D Mark(int line, double ratio) {
    CNotch3D m;
    m.id2D = line;
    m.ratio = ratio;
    return m;
}

Pnt3 Rot(const Pnt3& v, double a) { return v.RotateZ(a); }
// Half the opening of a V figure: its two arms stand 15 degrees to either side of the axis, 30
// degrees apart.
constexpr double k15 = M_PI / 12;

}  // namespace

// The tip stays on the line, and the two arms, 10 long, are the axis turned by plus and minus 15
// degrees. Only the notch at ratio 0 may feel the second line; the one at 0.5 shows that the
// influence ends away from the corner.
TEST(ToyMeshFollowEdits, VNotchAxisAtLineEnds) {
    CToyMesh t;
    t.m_LineArr.push_back(Line({Pnt3(0, 0, 0), Pnt3(10, 0, 0)}, 1));
    t.m_LineArr.push_back(Line({Pnt3(0, 10, 0), Pnt3(0, 0, 0)}, 1));  // ends where line 0 starts
    t.m_Notch2D.push_back(Notch(0, 0.0));
    t.m_Notch2D.push_back(Notch(0, 0.5));
    ASSERT_TRUE(t.Update2DNotchOnMoveLine(0, 1.0));
    // At the start: the mean of the two lines' side normals (0, 1) and (1, 0).
    const Pnt3 nu = Pnt3(1, 1, 0).Normalize();
    EXPECT_PNT_NEAR(t.m_Notch2D[0].pts[0], Pnt3(0, 0, 0), 1e-12);
    EXPECT_PNT_NEAR(t.m_Notch2D[0].pts[1], Rot(nu, k15) * 10, 1e-9);
    EXPECT_PNT_NEAR(t.m_Notch2D[0].pts[2], Rot(nu, -k15) * 10, 1e-9);
    // In the middle only the line's own normal counts.
    EXPECT_PNT_NEAR(t.m_Notch2D[1].pts[0], Pnt3(5, 0, 0), 1e-12);
    EXPECT_PNT_NEAR(t.m_Notch2D[1].pts[1], Pnt3(5, 0, 0) + Rot(Pnt3(0, 1, 0), k15) * 10, 1e-9);
}

// Here the base lies on the line and the apex stands off it, the reverse of the V notch. Around
// (5, 0) the base reaches 6 each way and the apex 10 to the side, so side 1 gives y = -10 and side
// -1 gives y = +10.
TEST(ToyMeshFollowEdits, TriangularNotchOnTheOtherSide) {
    CToyMesh t;
    t.m_LineArr.push_back(Line({Pnt3(0, 0, 0), Pnt3(10, 0, 0)}, 1));
    t.m_Notch2D.push_back(Notch(0, 0.5, 0, 1));
    t.m_Notch2D.push_back(Notch(0, 0.5, 2, -1));
    ASSERT_TRUE(t.Update2DNotchOnMoveLine(0, 1.0));
    const CNotch2D& a = t.m_Notch2D[0];
    EXPECT_PNT_NEAR(a.pts[0], Pnt3(5, -10, 0), 1e-9);
    EXPECT_PNT_NEAR(a.pts[1], Pnt3(11, 0, 0), 1e-9);
    EXPECT_PNT_NEAR(a.pts[2], Pnt3(-1, 0, 0), 1e-9);
    // Ties the base to the notch's own length: from x = -1 to x = 11 is 12, which is 1.2 times 10.
    EXPECT_NEAR((a.pts[1] - a.pts[2]).GetLength(), 1.2 * a.length, 1e-9);
    EXPECT_PNT_NEAR(t.m_Notch2D[1].pts[0], Pnt3(5, 10, 0), 1e-9);  // kind 2 draws a triangle too
}

TEST(ToyMeshFollowEdits, MarkAxisAtLineEnds) {
    struct Row {
        const char* what;
        CLineArray2D next;     // meets line 0's end
        Pnt3 axis;
    };
    const Pnt3 up(0, 1, 0);
    // The 176 degree row expects the plain normal exactly. A bisector would lean by 2 degrees and
    // shift the arm ends by about 0.5, far beyond the 1e-9 tolerance. The last row has the same
    // corner as the third, so only the direction of -1 keeps the neighbour from turning the axis.
    const std::vector<Row> rows = {
        {"straight on (180 degrees): the plain normal turned to the piece", Line({Pnt3(10, 0, 0), Pnt3(20, 0, 0)}, 1), up},
        {"nearly straight (176 degrees)", Line({Pnt3(10, 0, 0), Pnt3(20, 10 * std::tan(4 * M_PI / 180), 0)}, 1), up},
        {"a corner: the bisector, into the piece", Line({Pnt3(10, 0, 0), Pnt3(10, 10, 0)}, 1), Pnt3(-1, 1, 0).Normalize()},
        {"a neighbour without direction", Line({Pnt3(10, 0, 0), Pnt3(10, 10, 0)}, -1), up},
    };
    for (const Row& r : rows) {
        CToyMesh t;
        t.m_LineArr.push_back(Line({Pnt3(0, 0, 0), Pnt3(10, 0, 0)}, 1));
        t.m_LineArr.push_back(r.next);
        t.m_Notch3D.push_back(Mark(0, 0.995));
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(t.UpdateMarkOnMoveLine(0));
        const Pnt3 P(9.95, 0, 0);
        EXPECT_PNT_NEAR(t.m_Notch3D[0].pts2D[0], P, 1e-9);
        EXPECT_PNT_NEAR(t.m_Notch3D[0].pts2D[1], P + Rot(r.axis, k15) * 15, 1e-9);
        EXPECT_PNT_NEAR(t.m_Notch3D[0].pts2D[2], P + Rot(r.axis, -k15) * 15, 1e-9);
    }
}

// The tip is at (12, 2) and the axis points along +y, so the arms end near (8.12, 16.49) and
// (15.88, 16.49).
TEST(ToyMeshFollowEdits, MarkWeightsFollowTheFigure) {
    CToyMesh t(Grid(30, 30));
    t.m_LineArr.push_back(Line({Pnt3(2, 2, 0), Pnt3(22, 2, 0)}, 1));
    CNotch3D m = Mark(0, 0.5);
    // The faces holding the tip and, after the move, the two other figure points.
    m.faces[0] = 2 * (2 * 30 + 12);
    // Faces are numbered 2 * (row * 30 + column), plus 1 for the upper-left triangle. The point
    // (8.12, 16.49) is in column 8, row 16, and its fraction in y exceeds that in x, hence the
    // plus 1; for (15.88, 16.49) it is the other way round.
    m.faces[1] = 2 * (16 * 30 + 8) + 1;
    m.faces[2] = 2 * (16 * 30 + 15);
    t.m_Notch3D.push_back(m);
    ASSERT_TRUE(t.UpdateMarkOnMoveLine(0));
    const CNotch3D& r = t.m_Notch3D[0];
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const ZFace& f = t.GetF(r.faces[k]);
        // The weights must be in the order of the face's corners; blending the pattern positions
        // with them has to give the figure point back.
        const Pnt3 back = t.GetV(f.GetIndex(0)).Co2d() * r.bary[k].x + t.GetV(f.GetIndex(1)).Co2d() * r.bary[k].y +
                          t.GetV(f.GetIndex(2)).Co2d() * r.bary[k].z;
        EXPECT_PNT_NEAR(back, r.pts2D[k], 1e-9);
    }
}

// Two outcomes are kept apart here: a record whose ratio is out of range is left alone while the
// call still returns true, whereas a bad line index or an empty record list returns false.
TEST(ToyMeshFollowEdits, RefusedUpdatesChangeNothing) {
    CToyMesh t;
    t.m_LineArr.push_back(Line({Pnt3(0, 0, 0), Pnt3(10, 0, 0)}, 1));
    t.m_Notch2D.push_back(Notch(0, 1.5));   // beyond the line's end
    t.m_Notch3D.push_back(Mark(0, 1.5));
    // Marker values that no rebuilt figure would have, so any write to these points shows up.
    t.m_Notch2D[0].pts[1] = Pnt3(7, 7, 7);
    t.m_Notch3D[0].pts2D[1] = Pnt3(7, 7, 7);
    EXPECT_TRUE(t.Update2DNotchOnMoveLine(0, 1));
    EXPECT_TRUE(t.UpdateMarkOnMoveLine(0));
    // With a single line, 1 is the first index past the end.
    for (int idx : {-1, 1}) {
        EXPECT_FALSE(t.Update2DNotchOnMoveLine(idx, 1)) << idx;
        EXPECT_FALSE(t.UpdateMarkOnMoveLine(idx)) << idx;
    }
    EXPECT_PNT_NEAR(t.m_Notch2D[0].pts[1], Pnt3(7, 7, 7), 0);
    EXPECT_PNT_NEAR(t.m_Notch3D[0].pts2D[1], Pnt3(7, 7, 7), 0);
    CToyMesh bare;
    bare.m_LineArr.push_back(Line({Pnt3(0, 0, 0), Pnt3(10, 0, 0)}, 1));
    EXPECT_FALSE(bare.Update2DNotchOnMoveLine(0, 1));
    EXPECT_FALSE(bare.UpdateMarkOnMoveLine(0));
}

TEST(ToyMeshFollowEdits, MarksOfDeletedLines) {
    CToyMesh t;
    for (int l : {1, 2, 2, 4}) t.m_Notch3D.push_back(Mark(l, 0.5));
    auto lines = [&] {
        std::vector<int> v;
        for (const CNotch3D& m : t.m_Notch3D) v.push_back(m.id2D);
        return v;
    };
    EXPECT_FALSE(t.UpdateMarkOnDelLine(-1));
    EXPECT_EQ(lines(), (std::vector<int>{1, 2, 2, 4}));
    EXPECT_TRUE(t.UpdateMarkOnDelLine(9));
    EXPECT_EQ(lines(), (std::vector<int>{1, 2, 2, 4}));
    EXPECT_TRUE(t.UpdateMarkOnDelLine(2));
    EXPECT_EQ(lines(), (std::vector<int>{1, 3}));
    CToyMesh none;
    EXPECT_FALSE(none.UpdateMarkOnDelLine(0));
}

// Each point of the 3D line is stored with a face and its weights there. The mesh has eight faces,
// 0 to 7, so 99 is out of range and must yield zero weights instead of a lookup.
TEST(ToyMeshFollowEdits, AddMarkInfoLocatesTheLinePoints) {
    CToyMesh t(Grid(4, 1));
    // Faces of Grid(4, 1): 2i is the lower-right triangle of cell i, 2i + 1 the upper-left one.
    C3DLine line;
    line.cpt[0] = Pnt3(0.6, 0.2, 0);
    line.cf[0] = 0;
    line.cpt[1] = Pnt3(3.3, 0.8, 0);
    line.cf[1] = 7;
    for (double x : {0.9, 1.6, 2.5, 3.2}) line.ipts.push_back(Pnt3(x, 0.5, 0));
    line.ifs.push_back(99);  // the face list's first entry belongs to no point
    line.ifs.push_back(4);   // point 2, (2.5, 0.5), lies in the lower-right triangle of cell 2
    cvector<C3DLine> lines;
    lines.push_back(line);
    // Faces, weights, points and ids all differ from each other, so a swapped argument or slot
    // would fail the checks below.
    const int faces[3] = {1, 2, 3};
    const Pnt3 w[3] = {Pnt3(1, 0, 0), Pnt3(0, 1, 0), Pnt3(0, 0, 1)};
    const Pnt3 p2[3] = {Pnt3(1, 1, 0), Pnt3(2, 2, 0), Pnt3(3, 3, 0)};
    t.AddMarkInfo(faces, w, p2, 5, 6, 7, lines, 2);
    ASSERT_EQ(t.m_Notch3D.size(), 1u);
    const CNotch3D& m = t.m_Notch3D[0];
    // The new mark belongs to no 2D line yet.
    EXPECT_EQ(m.id2D, -1);
    EXPECT_EQ(m.clineId, 5);
    EXPECT_EQ(m.markId, 6);
    EXPECT_EQ(m.groupId, 7);
    EXPECT_EQ(m.shape, 2);
    EXPECT_EQ(m.faces[1], 2);
    EXPECT_PNT_NEAR(m.uvw[2], Pnt3(0, 0, 1), 0);
    EXPECT_PNT_NEAR(m.bary[2], Pnt3(0, 0, 1), 0);
    EXPECT_PNT_NEAR(m.pts2D[1], Pnt3(2, 2, 0), 0);
    ASSERT_EQ(m.lines.size(), 1u);
    ASSERT_EQ(m.lineFaceIds.size(), 1u);
    // Start, the four points (start face, the list's entries 0 and 1, end face), end.
    EXPECT_EQ(std::vector<int>(m.lineFaceIds[0].begin(), m.lineFaceIds[0].end()), (std::vector<int>{0, 0, 99, 4, 7, 7}));
    const Pnt3 pts[6] = {line.cpt[0], line.ipts[0], line.ipts[1], line.ipts[2], line.ipts[3], line.cpt[1]};
    // Entry 2 is left out because its face, 99, has no corners to rebuild from.
    for (int k : {0, 1, 3, 5}) {
        SCOPED_TRACE(k);
        const ZFace& f = t.GetF(m.lineFaceIds[0][k]);
        const Pnt3& b = m.lineBarys[0][k];
        // These weights refer to the model positions, unlike the figure weights of a moved mark,
        // which are checked against the pattern.
        EXPECT_PNT_NEAR(t.GetV(f.GetIndex(0)).Co3d() * b.x + t.GetV(f.GetIndex(1)).Co3d() * b.y +
                            t.GetV(f.GetIndex(2)).Co3d() * b.z,
                        pts[k], 1e-9);
    }
    EXPECT_PNT_NEAR(m.lineBarys[0][2], Pnt3(0, 0, 0), 0);  // no such face
}
