// Arrows, the older arrow block (whole, cut off, damaged), notches placed at the nearest line with their corners and corner
// snapping, and the mesh part rebuilt from a general mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PieceFixtures.h"
#include "qorb/Stream.h"

using namespace qorb;
using namespace piece_fixtures;

namespace {

// The face of Grid(n, m) that holds p (inside the grid), with p's weights in it.
void Locate(const CToyMesh& t, int n, const Pnt3& p, int& face, Pnt3& bary) {
    // Grid cells are numbered row by row with two faces each, and the face with x - i >= y - j
    // comes first. For n = 4 and p = (1.3, 1.95) this gives i = 1, j = 1 and face 2 * (1 * 4 + 1)
    // + 1 = 11. The column is clamped so that a point on the right edge x = n falls in the last
    // cell. The row is not clamped, so p.y must stay below the top edge.
    int i = std::min(int(p.x), n - 1), j = int(p.y);
    face = 2 * (j * n + i) + ((p.x - i) >= (p.y - j) ? 0 : 1);
    double w0, w1, w2;
    t.Get2DBaryInfo(p, face, w0, w1, w2);
    bary = Pnt3(w0, w1, w2);
}

// A notch with its tip at tip and the ends of its base at b1 and b2, all on Grid(n, m).
CNotch3D Notch(const CToyMesh& t, int n, Pnt3 tip, Pnt3 b1, Pnt3 b2, double size, bool snap) {
    // The 2D points, line index and ratio keep their default values here. What the tests later
    // read from them was written by Create2DNotchUsingNearEdge.
    CNotch3D k;
    Pnt3 pts[3] = {tip, b1, b2};
    for (int i = 0; i < 3; ++i) Locate(t, n, pts[i], k.faces[i], k.bary[i]);
    k.length = size;
    k.flag = snap;
    return k;
}

// The segments come from the piece's own ConvertSpl2Lines. The other three fields are set
// afterwards because they steer which line a notch may use and to which side it opens.
CLineArray2D LineOf(CToyMesh& t, const CSpline& s, int direction, int clineId = -1, int lineType = -1) {
    CLineArray2D l;
    t.ConvertSpl2Lines(s, l);
    l.direction = direction;
    l.clineId = clineId;
    l.lineType = lineType;
    return l;
}

// A 4 x 2 flattened piece with the given splines and their lines.
CToyMesh PieceWith(std::initializer_list<CSpline> splines, int direction = 0) {
    CToyMesh t(Grid(4, 2));
    for (const CSpline& s : splines) {
        t.m_SplineVarray.push_back(s);
        // Spline and line are pushed together, so line i always belongs to spline i. Corner
        // snapping relies on this pairing, as it needs the control points behind a line.
        t.m_LineArr.push_back(LineOf(t, s, direction));
    }
    return t;
}

}  // namespace

// Each case writes a block by hand and gives the result, the arrow count, the flag and the damage
// mark expected after LoadArrow. The cases differ in how far reading gets before it stops.
TEST(ToyMeshMarks, ArrowsAndTheOlderArrowBlock) {
    CToyMesh t;
    for (int i = 0; i < 3; ++i) t.AddAnArrow(CGline());
    EXPECT_EQ(t.m_Arrows.size(), 3u);
    EXPECT_EQ(t.m_Arrows.capacity(), 4u);
    EXPECT_TRUE(t.IsAdjDirExist());

    // The end point (3, 4, 5) tells this arrow from the default ones that the piece holds before
    // loading.
    CGline stored;
    stored.endPts[1] = Pnt3(3, 4, 5);
    struct Case {
        const char* name;
        std::function<void(CmemStream&)> write;
        bool result;
        unsigned arrows;
        bool flag;
        bool damaged = false;
    } cases[] = {
        {"FLAG 1, SIZE 0, AEND",
         [](CmemStream& s) {
             s.write("FLAG", 4);
             s << true;
             s.write("SIZE", 4);
             // A count of zero is valid and empties the list, so the three arrows present before
             // the load are gone.
             s << 0u;
             s.write("AEND", 4);
         },
         true, 0, true},
        {"one arrow",
         [&](CmemStream& s) {
             // No FLAG is written here, and the flag is expected to be false after the load. The
             // count of 1 replaces the three old arrows instead of adding to them.
             s.write("SIZE", 4);
             s << 1u;
             stored.Save(s);
             s.write("AEND", 4);
         },
         true, 1, false},
        {"END! instead of AEND", [](CmemStream& s) { s.write("END!", 4); }, false, 3, false},
        {"a tag the block does not know",
         [](CmemStream& s) {
             // The flag read before the unknown tag keeps its new value although the load fails.
             // The arrows stay at three because no SIZE was reached. Unlike END!, an unknown tag
             // marks the record as damaged.
             s.write("FLAG", 4);
             s << true;
             s.write("XXXX", 4);
             s.write("AEND", 4);
         },
         false, 3, true, true},
        {"truncated after FLAG",
         [](CmemStream& s) {
             s.write("FLAG", 4);
             s << true;
         },
         false, 3, true, true},
        {"empty", [](CmemStream&) {}, false, 3, false, true},
        {"a value cut off", [](CmemStream& s) { s.write("FLAG", 4); }, false, 3, false, true},
        // The arrow that fails is not kept half read; the one before it stays.
        {"the second arrow cut off",
         [&](CmemStream& s) {
             s.write("SIZE", 4);
             s << 2u;
             stored.Save(s);
             // The arrow is saved to a stream of its own first, to learn its length in bytes. Half
             // of those bytes then follow one complete arrow, so the data ends inside the second
             // one.
             CmemStream whole;
             stored.Save(whole);
             s.write(whole.data(), unsigned(whole.size() / 2));
         },
         false, 1, false, true},
        {"an arrow with a tag it does not know",
         [&](CmemStream& s) {
             s.write("SIZE", 4);
             s << 1u;
             // ENDV with its two points can be read, and the unknown tag comes after it. The arrow
             // is dropped although its end points were good, and the closing AEND does not rescue
             // the load.
             s.write("ENDV", 4);
             s << Pnt3(1, 2, 3) << Pnt3(3, 4, 5);
             s.write("XXXX", 4);
             s.write("AEND", 4);
         },
         false, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CToyMesh piece;
        // Starting with three arrows makes the outcomes distinguishable: a count of 3 means the
        // list was left alone, while 0 or 1 means that SIZE had already replaced it.
        for (int i = 0; i < 3; ++i) piece.AddAnArrow(CGline());
        CmemStream s;
        c.write(s);
        EXPECT_EQ(piece.LoadArrow(s), c.result);
        EXPECT_EQ(piece.m_Arrows.size(), c.arrows);
        EXPECT_EQ(piece.m_bAdjDirExist, c.flag);
        EXPECT_EQ(piece.IsRecordDamaged(), c.damaged);
        if (c.arrows == 1) EXPECT_PNT_NEAR(piece.m_Arrows[0].endPts[1], Pnt3(3, 4, 5), 0);
    }
    {
        SCOPED_TRACE("a count larger than the block can hold");
        CToyMesh piece;
        piece.AddAnArrow(CGline());
        CmemStream s;
        s.write("SIZE", 4);
        // Only the four bytes of AEND follow, so a count of 1000000000 cannot be true. It has to
        // be refused before the list is touched, which is why the old arrow is still there. A
        // count of 2 with one and a half arrows behind it does get as far as replacing the list.
        s << 1000000000u;
        s.write("AEND", 4);
        EXPECT_FALSE(piece.LoadArrow(s));
        EXPECT_EQ(piece.m_Arrows.size(), 1u);
        EXPECT_TRUE(piece.IsRecordDamaged());
    }
}

TEST(ToyMeshMarks, NotchAtTheNearestLine) {
    // The bottom edge of the piece runs in +x with direction flag 0: the notch opens towards -y.
    const CSpline bottom = Spline({Pnt3(0, 0, 0), Pnt3(4, 0, 0)});
    // The two base corners lie 15 degrees to either side of the notch's axis, at the distance size
    // from the tip, so the opening is 30 degrees wide.
    const double sin15 = 0.25881904510252074, cos15 = 0.9659258262890683;
    struct Case {
        const char* name;
        Pnt3 tip;
        double size;
        bool placed;
    } cases[] = {
        {"near the line", Pnt3(1.5, 0.2, 0), 1, true},
        {"at 1.9 from the line with size 1", Pnt3(1.5, 1.9, 0), 1, true},
        {"at 1.9 from the line with size 0.9", Pnt3(1.5, 1.9, 0), 0.9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CToyMesh t = PieceWith({bottom});
        // The base is given above the tip, inside the piece, so the corners expected below the
        // line cannot be left over from the input. The distance limit grows with the size: 1.9
        // passes for size 1, but 1.9 / 0.9 = 2.11 sizes is too far.
        CNotch3D notch = Notch(t, 4, c.tip, Pnt3(1.3, 1.95, 0), Pnt3(1.7, 1.95, 0), c.size, false);
        const CNotch3D before = notch;
        cvector<int> none;
        ASSERT_EQ(t.Create2DNotchUsingNearEdge(notch, none), c.placed);
        // A refused notch must come back as it was, so the caller can go on using its old
        // position.
        if (!c.placed) {
            EXPECT_PNT_NEAR(notch.pts2D[1], before.pts2D[1], 0);
            EXPECT_PNT_NEAR(notch.bary[0], before.bary[0], 0);
            EXPECT_EQ(notch.id2D, before.id2D);
            continue;
        }
        EXPECT_EQ(notch.id2D, 0);
        // The ratio is the tip's place along the line: 1.5 of a length of 4 gives 0.375.
        EXPECT_NEAR(notch.ratio, 1.5 / 4, 1e-12);
        EXPECT_PNT_NEAR(notch.pts2D[0], Pnt3(1.5, 0, 0), 1e-12);
        // Point 1 is the axis turned by +15 degrees and point 2 by -15 degrees. With the axis
        // along -y and size 1, point 1 is about (1.759, -0.966).
        EXPECT_PNT_NEAR(notch.pts2D[1], Pnt3(1.5 + c.size * sin15, -c.size * cos15, 0), 1e-12);
        EXPECT_PNT_NEAR(notch.pts2D[2], Pnt3(1.5 - c.size * sin15, -c.size * cos15, 0), 1e-12);
        // The base corners lie at y < 0, outside the mesh, so at least one of their weights is
        // negative. The weights must still lead back to the same points.
        for (int k = 0; k < 3; ++k)
            EXPECT_PNT_NEAR(t.GetVertexBy2DBaryInfo(notch.faces[k], notch.bary[k]), notch.pts2D[k], 1e-9);
    }
}

TEST(ToyMeshMarks, WhichLinesANotchMayUse) {
    const CSpline bottom = Spline({Pnt3(0, 0, 0), Pnt3(4, 0, 0)});
    const CSpline middle = Spline({Pnt3(0, 1, 0), Pnt3(4, 1, 0)});
    {
        SCOPED_TRACE("lines made from cut lines are passed over");
        CToyMesh t = PieceWith({bottom, middle});
        // The tip is 0.1 from the middle line and 0.9 from the bottom one. Without this mark the
        // middle line would be the nearest.
        t.GetLine(1).clineId = 3;
        CNotch3D notch = Notch(t, 4, Pnt3(2, 0.9, 0), Pnt3(1.8, 1.8, 0), Pnt3(2.2, 1.8, 0), 1, false);
        cvector<int> none;
        ASSERT_TRUE(t.Create2DNotchUsingNearEdge(notch, none));
        EXPECT_EQ(notch.id2D, 0);
    }
    {
        SCOPED_TRACE("listed outline lines that open towards the notch are dropped");
        CToyMesh t = PieceWith({bottom, middle});
        t.GetLine(1).lineType = 2;
        t.GetLine(0).direction = 1;
        // The tip points down (-y); the middle line's normal with flag 0 is -y too, so it is dropped;
        // the bottom line's, with flag 1, is +y.
        CNotch3D notch = Notch(t, 4, Pnt3(2, 0.9, 0), Pnt3(1.8, 1.8, 0), Pnt3(2.2, 1.8, 0), 1, false);
        cvector<int> listed;
        // The middle line is listed first and is also the nearer one, so a result of 0 shows that
        // it was really dropped.
        listed.push_back(1);
        listed.push_back(0);
        ASSERT_TRUE(t.Create2DNotchUsingNearEdge(notch, listed));
        EXPECT_EQ(notch.id2D, 0) << "no distance limit for listed lines";
        // With its flag turned, the middle line's normal is +y as well. Both lines now qualify and
        // the nearer one wins, at 0.1 against 0.9. A fresh notch is needed because the first call
        // has already moved the other one.
        t.GetLine(1).direction = 1;
        CNotch3D again = Notch(t, 4, Pnt3(2, 0.9, 0), Pnt3(1.8, 1.8, 0), Pnt3(2.2, 1.8, 0), 1, false);
        ASSERT_TRUE(t.Create2DNotchUsingNearEdge(again, listed));
        EXPECT_EQ(again.id2D, 1);
    }
    {
        SCOPED_TRACE("a listed index or a face out of range is refused");
        CToyMesh t = PieceWith({bottom});
        CNotch3D notch = Notch(t, 4, Pnt3(2, 0.5, 0), Pnt3(1.8, 1.8, 0), Pnt3(2.2, 1.8, 0), 1, false);
        cvector<int> bad(1, 1);
        EXPECT_FALSE(t.Create2DNotchUsingNearEdge(notch, bad));
        // GetFSize() is the first index past the last face. One bad face among the three is enough
        // for a refusal, even with a line close by.
        notch.faces[2] = t.GetFSize();
        cvector<int> none;
        EXPECT_FALSE(t.Create2DNotchUsingNearEdge(notch, none));
    }
}

TEST(ToyMeshMarks, CornerSnapping) {
    const double sin15 = 0.25881904510252074, cos15 = 0.9659258262890683;
    {
        SCOPED_TRACE("within 0.1 of an inner control point: on it, along the bisector");
        CToyMesh t = PieceWith({Spline({Pnt3(0, 1, 0), Pnt3(2, 0, 0), Pnt3(4, 1, 0)})});
        // The tip is about 0.063 from the control point (2, 0), which is inside the limit of 0.1.
        CNotch3D notch = Notch(t, 4, Pnt3(2.02, 0.06, 0), Pnt3(1.9, 0.9, 0), Pnt3(2.1, 0.9, 0), 1, true);
        cvector<int> none;
        ASSERT_TRUE(t.Create2DNotchUsingNearEdge(notch, none));
        // The tolerance is 0 because the tip must be the control point itself, not a computed
        // point near it.
        EXPECT_PNT_NEAR(notch.pts2D[0], Pnt3(2, 0, 0), 0);
        // The bisector at (2, 0) is +y: turned against the notch's own direction (-y), it stays +y.
        EXPECT_PNT_NEAR(notch.pts2D[1], Pnt3(2 - sin15, cos15, 0), 1e-12);
        // The axis is +y here, so the turn by +15 degrees puts point 1 on the left and point 2 on
        // the right, the reverse of a notch opening towards -y.
        EXPECT_PNT_NEAR(notch.pts2D[2], Pnt3(2 + sin15, cos15, 0), 1e-12);
    }
    {
        SCOPED_TRACE("without the flag it stays on the line");
        CToyMesh t = PieceWith({Spline({Pnt3(0, 1, 0), Pnt3(2, 0, 0), Pnt3(4, 1, 0)})});
        CNotch3D notch = Notch(t, 4, Pnt3(2.02, 0.06, 0), Pnt3(1.9, 0.9, 0), Pnt3(2.1, 0.9, 0), 1, false);
        cvector<int> none;
        ASSERT_TRUE(t.Create2DNotchUsingNearEdge(notch, none));
        EXPECT_GT(std::hypot(notch.pts2D[0].x - 2, notch.pts2D[0].y), 1e-4);
    }
    {
        SCOPED_TRACE("at a line end: between this spline and the next one");
        CToyMesh t = PieceWith({Spline({Pnt3(0, 0, 0), Pnt3(4, 0, 0)}), Spline({Pnt3(0, 2, 0), Pnt3(0, 0, 0)})});
        // The tip is 0.3 from the corner, more than the snapping distance. Its nearest point on
        // the bottom line, (0.002, 0), is only 0.002 away, so the distance that counts is the one
        // measured after the notch is placed on the line.
        CNotch3D notch = Notch(t, 4, Pnt3(0.002, 0.3, 0), Pnt3(0.5, 1, 0), Pnt3(1, 0.5, 0), 1, true);
        // Only the bottom line is listed, because the left one is just 0.002 from the tip and
        // would be the nearest otherwise.
        cvector<int> listed(1, 0);
        ASSERT_TRUE(t.Create2DNotchUsingNearEdge(notch, listed));
        EXPECT_PNT_NEAR(notch.pts2D[0], Pnt3(0, 0, 0), 0);
        // The bisector between +x and +y lies at 45 degrees, so point 1 ends up at 60 degrees and
        // point 2 at 30.
        const double h = std::sqrt(0.5);
        const Pnt3 w(h, h, 0);  // into the corner's opening
        EXPECT_PNT_NEAR(notch.pts2D[1], Pnt3(cos15 * w.x - sin15 * w.y, sin15 * w.x + cos15 * w.y, 0), 1e-12);
        EXPECT_PNT_NEAR(notch.pts2D[2], Pnt3(cos15 * w.x + sin15 * w.y, -sin15 * w.x + cos15 * w.y, 0), 1e-12);
    }
}

TEST(ToyMeshMarks, MeshFromAGeneralMesh) {
    CGenMesh g;
    for (Pnt3 p : {Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(1, 1, 0), Pnt3(0, 1, 0)}) g.m_Vertices.push_back(p);
    CGenMeshFace a, b;
    // Visibility follows the top byte of the colour. The second face has full colour bytes but a
    // zero top byte, and is expected to be hidden.
    a.v[0] = 0, a.v[1] = 1, a.v[2] = 2, a.color = 0xFF000000u, a.group = 4;
    b.v[0] = 0, b.v[1] = 2, b.v[2] = 3, b.color = 0x00FFFFFFu, b.group = 5;
    g.m_Faces.push_back(a);
    g.m_Faces.push_back(b);

    // The old mesh is larger than the new one, so the counts below show that it was replaced and
    // not added to.
    CToyMesh t(Grid(3, 3));
    t.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(1, 0, 0)}));
    t.CreateSimplifiedMesh(&g);
    ASSERT_EQ(t.GetVSize(), 4);
    ASSERT_EQ(t.GetFSize(), 2);
    // The square has four sides, and the two triangles share the diagonal from 0 to 2, which must
    // be counted once.
    EXPECT_EQ(t.GetESize(), 5);
    EXPECT_EQ(t.GetF(1).p(2), 3);
    EXPECT_EQ(t.GetF(0).GetSubMeshID(), 4);
    EXPECT_EQ(t.GetF(1).GetSubMeshID(), 5);
    EXPECT_TRUE(t.GetF(0).GetVisible());
    EXPECT_FALSE(t.GetF(1).GetVisible());
    EXPECT_NEAR(t.GetF(1).Normal().z, 1, 1e-12);
    EXPECT_PNT_NEAR(t.GetV(2).Co3d(), Pnt3(1, 1, 0), 0);
    EXPECT_EQ(t.GetSplineSize(), 1) << "only the mesh part changes";

    // The mesh has vertices 0 to 3, so index 4 is the first one that does not exist.
    g.m_Faces[1].v[2] = 4;
    CToyMesh u(Grid(1, 1));
    u.CreateSimplifiedMesh(&g);
    EXPECT_EQ(u.GetFSize(), 2);
    // Both meshes have two faces, so the face count alone could not tell them apart. Vertex 1 of
    // the second face is 3 in the grid but 2 in the general mesh.
    EXPECT_EQ(u.GetF(1).p(1), 3) << "a face naming no vertex changes nothing";
}
