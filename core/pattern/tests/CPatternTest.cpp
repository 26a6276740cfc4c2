// Laid-out pattern pieces: the reference box, the motions, the barycentric mapping and the record.
#include "core/pattern/CPattern.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/piece/CToyMesh.h"
#include "qorb/Scene.h"
#include "qorb/Stream.h"

using qorb::CLineArray2D;
using qorb::CmemStream;
using qorb::CPattern;
using qorb::Pnt3;
using qorb::Pnt4;

namespace {

// Checks a laid-out pattern piece through its life: saving and loading its record, moving it,
// picking it, re-placing it from a reference triangle and building it from a mesh. Square()
// supplies a populated piece, and Saved() turns a piece into bytes so that two pieces can be
// compared as a whole. For re-placing, the weights must be calculated against the reference
// triangle first; the points are then computed from those weights and the triangle's current
// corners.
std::string Bytes(const CmemStream& m) { return std::string(reinterpret_cast<const char*>(m.data()), m.size()); }

// Each Pnt4 holds a whole segment: x and y are its start, z and w its end. So {10, 0, 10, 10} runs
// from (10, 0) to (10, 10).
CLineArray2D Line(std::initializer_list<Pnt4> segs) {
    CLineArray2D l;
    for (const Pnt4& s : segs) l.segments.push_back(s);
    return l;
}

// A unit square outline of one line, one spline, a seam line, flags, a button hole and a triangle.
CPattern Square() {
    CPattern p;
    p.m_MeshId = 7;
    qorb::CSpline s;
    for (Pnt3 c : {Pnt3(0, 0, 0), Pnt3(10, 0, 0), Pnt3(10, 10, 0), Pnt3(0, 10, 0)}) s.AddCtrlPt(c);
    p.m_SplineVarray.push_back(s);
    p.m_LineArr.push_back(Line({{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}}));
    // The 5 is there to be lost: after a load the mode reads 0, and the saved bytes are still
    // equal, so they do not depend on it.
    qorb::ExSpline seam(s, 5);
    p.m_SeamBoundSpls.push_back(seam);
    p.m_SeamLines2D.push_back(Line({{-1, -1, 11, -1}}));
    p.m_SplBoundFlags.push_back(true);
    p.m_SplBoundFlags.push_back(false);
    p.m_LayoutNum = 3;
    p.m_bLaidOut = true;
    p.m_bLocMapped = true;
    p.m_LocPts[0] = Pnt3(0, 0, 0);
    p.m_LocPts[1] = Pnt3(10, 0, 0);
    // The third coordinate is nonzero so that the round trip shows z is stored too. Tests that
    // need a flat triangle overwrite this point.
    p.m_LocPts[2] = Pnt3(0, 10, 0.5);
    p.m_LocFaceId = 4;
    qorb::_ButtonHole b;
    b.kind = 1;
    b.count = 2;
    b.position = Pnt3(5, 5, 0);
    b.step = Pnt3(1, 0, 0);
    b.angle = 10;
    p.m_ButtonHoles.push_back(b);
    return p;
}

std::string Saved(const CPattern& p, bool text) {
    CmemStream s;
    s.SetAsciiMode(text);
    p.Save(s);
    return Bytes(s);
}

}  // namespace

TEST(CPatternRecord, RoundTripsInBothFormsAndResetsTheExtraWord) {
    for (bool text : {true, false}) {
        SCOPED_TRACE(text ? "text" : "binary");
        CPattern p = Square();
        CmemStream s;
        s.SetAsciiMode(text);
        p.Save(s);
        // Bytes placed behind the record show that the loader stops exactly at its end; reading
        // too far or too little would spoil the next four bytes.
        s.write("TAIL", 4);
        CPattern q;
        // The last argument says whether the record is binary, so it has to be the opposite of the
        // stream's text mode.
        ASSERT_TRUE(q.LoadWY(s, 3.0f, CString(".wy"), !text));
        char rest[4] = {};
        EXPECT_EQ(s.read(rest, 4), 4u);
        EXPECT_EQ(std::string(rest, 4), "TAIL");
        EXPECT_EQ(Saved(q, text), Saved(p, text));
        ASSERT_EQ(q.m_SeamBoundSpls.size(), 1u);
        EXPECT_EQ(q.m_SeamBoundSpls[0].GetExSpMode(), 0u);
        EXPECT_EQ(q.m_MeshId, 7);
        EXPECT_EQ(q.m_LayoutNum, 3);
        EXPECT_TRUE(q.m_bLaidOut);
        EXPECT_EQ(q.m_LocFaceId, 4);
        EXPECT_DOUBLE_EQ(q.m_LocPts[2].z, 0.5);
        ASSERT_EQ(q.m_SplBoundFlags.size(), 2u);
        EXPECT_TRUE(q.m_SplBoundFlags[0]);
        EXPECT_FALSE(q.m_SplBoundFlags[1]);
        ASSERT_EQ(q.m_ButtonHoles.size(), 1u);
        EXPECT_FLOAT_EQ(q.m_ButtonHoles[0].angle, 10);
        EXPECT_EQ(q.m_LineArr[0].segments.size(), 4u);
    }
}

TEST(CPatternRecord, EmptyPieceTextForm) {
    CPattern p;
    const std::string t = Saved(p, true);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // Tags fill five characters plus a space, which is why BTNH is followed by two spaces.
    EXPECT_EQ(t.rfind("BEGIN\nMSIDX -1\nBSPLN 0\nBLINE 0\nSSPLN 0\nSLINE 0\nISSMB 0\n\nNUMLT 1\n", 0), 0u) << t;
    EXPECT_NE(t.find("LCTID -1\nBTNH  0\nENDXP\n"), std::string::npos) << t;
    CmemStream s;
    s.SetAsciiMode(true);
    s.write(t.data(), unsigned(t.size()));
    // Starts from a piece with other values, such as mesh id 7 and layout count 3, so the record's
    // -1 and 1 have to overwrite them. The lists are emptied by hand, so this test says nothing
    // about loading over filled ones.
    CPattern q = Square();
    q.m_SplineVarray.clear();
    q.m_LineArr.clear();
    q.m_SeamBoundSpls.clear();
    q.m_SeamLines2D.clear();
    q.m_SplBoundFlags.clear();
    q.m_ButtonHoles.clear();
    ASSERT_TRUE(q.LoadWY(s, 3.0f, CString(".wy"), false));
    EXPECT_EQ(Saved(q, true), t);
}

TEST(CPatternRecord, TagsInAnyOrderAndDamage) {
    // Layout count before the splines reads the same.
    std::string t = Saved(Square(), true);
    std::size_t at = t.find("NUMLT 3\n");
    std::string moved = t;
    moved.erase(at, 8);
    // Position 6 is just behind "BEGIN\n", so the eight characters cut out above now precede the
    // splines.
    moved.insert(6, "NUMLT 3\n");
    // The two results are separate: ok is what LoadWY returns, damaged is the stream's own flag. A
    // record without its end tag returns true and still marks the stream, so a caller has to look
    // at both.
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        bool damaged;
    } cases[] = {
        {"reordered", moved, true, false},
        {"unknown tag passed over", "BEGIN\nXXXXXNUMLT 3\nENDXP\n", true, false},
        // Cut short: what was read is kept, the record reads, the stream is marked damaged.
        {"no end tag", t.substr(0, t.find("BTNH")), true, true},
        {"negative count", "BEGIN\nBSPLN -2\nENDXP\n", false, false},
        {"count beyond the stream", "BEGIN\nBLINE 99999\nENDXP\n", false, false},
        {"reference face below -1", "BEGIN\nLCTID -7\nENDXP\n", false, false},
        {"reference triangle not finite", "BEGIN\nLCTPT 1 0 0 0 5 0 inf 0 5 0\nENDXP\n", false, false},
        {"damaged line", "BEGIN\nBLINE 1\nJUNKJUNKENDXP\n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CmemStream s;
        s.SetAsciiMode(true);
        s.write(c.bytes.data(), unsigned(c.bytes.size()));
        CPattern q;
        EXPECT_EQ(q.LoadWY(s, 3.0f, CString(".wy"), false), c.ok);
        // After a refused record the flag is not checked, so false in those rows is only a filler.
        if (c.ok) {
            EXPECT_EQ(s.damaged(), c.damaged);
        }
        if (std::string(c.name) == "no end tag") {
            EXPECT_EQ(q.GetSplineSize(), Square().GetSplineSize());
        }
        if (std::string(c.name) == "reordered") {
            // Saving writes the tags in one fixed order, so the reordered record comes out as the
            // original text again.
            EXPECT_EQ(Saved(q, true), t);
        }
    }
    CmemStream s;
    s.write(t.data(), unsigned(t.size()));
    qorb::C3DScene scene;
    CPattern q;
    // Load does not accept a stream that opens directly with the record, and it leaves the read
    // position at 0.
    EXPECT_FALSE(q.Load(s, scene));
    EXPECT_EQ(s.tell(), 0u);
}

// A version-1.00 record laid out byte by byte: binary values, each followed by one character, the
// spline flags packed without separators.
TEST(CPatternRecord, HandMadeVersion100Record) {
    auto i32 = [](std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto f64 = [](double v) { return std::string(reinterpret_cast<const char*>(&v), 8); };
    // The spline's older form: 4-byte tags, values without separators, "SEND" and one character.
    std::string spline = "SMOD" + i32(1) + "SCPT" + i32(3);
    // Nine doubles make three control points; the last is (8, 6, 0), which the check on p(2).y
    // relies on.
    for (double v : {0.0, 0.0, 0.0, 8.0, 0.0, 0.0, 8.0, 6.0, 0.0}) spline += f64(v);
    spline += "SEND\n";
    // Tags that are left out, such as NUMLT and LCTID, do not stop the load. The flag bytes need
    // an explicit length of 3, because the middle one is zero and would end a plain string.
    const std::string record = std::string("BEGIN\n") + "MSIDX " + i32(7) + "\n" + "BSPLN " + i32(1) + "\n" +
                               spline +
                               "BLINE " + i32(0) + "\n" + "ISSMB " + i32(3) + "\n" + std::string("\x01\x00\x01", 3) +
                               "\n" + "ENDXP\n" + "after";
    CmemStream s;
    s.SetAsciiMode(false);
    s.write(record.data(), unsigned(record.size()));
    CPattern p;
    ASSERT_TRUE(p.LoadV100(s, 1.0f, CString(".wy")));
    EXPECT_FALSE(s.damaged());
    EXPECT_EQ(p.m_MeshId, 7);
    ASSERT_EQ(p.GetSplineSize(), 1);
    ASSERT_EQ(p.m_SplineVarray[0].GetCtrlPtCount(), 3);
    EXPECT_EQ(p.m_SplineVarray[0].p(2).y, 6);
    ASSERT_EQ(p.m_SplBoundFlags.size(), 3u);
    EXPECT_TRUE(p.m_SplBoundFlags[0]);
    EXPECT_FALSE(p.m_SplBoundFlags[1]);
    EXPECT_TRUE(p.m_SplBoundFlags[2]);
    // The reader stops after the end tag's character.
    char rest[5] = {};
    // The newline after ENDXP belongs to the record; if it were left unread, these five bytes
    // would begin with it.
    EXPECT_EQ(s.read(rest, 5), 5u);
    EXPECT_EQ(std::string(rest, 5), "after");

    // Cut inside the flags: fails; cut before the end tag: what was read stays, the stream is damaged.
    const std::size_t flags = record.find("ISSMB");
    // Tag and space take 6 bytes, the count 4 and its separator 1, so a cut at 12 leaves one of
    // the three announced flags.
    for (const auto& [cut, ok] : {std::pair<std::size_t, bool>{flags + 12, false}, {record.find("ENDXP"), true}}) {
        CmemStream t;
        t.SetAsciiMode(false);
        t.write(record.data(), unsigned(cut));
        CPattern q;
        EXPECT_EQ(q.LoadV100(t, 1.0f, CString(".wy")), ok) << cut;
        if (ok) {
            EXPECT_TRUE(t.damaged());
        }
    }
}

TEST(CPattern, BoxAndPicking) {
    CPattern p;
    // A new pattern's box already contains the origin, so it is picked without any outline.
    EXPECT_TRUE(p.IsPicked(Pnt3(0, 0, 0)));
    // A line without segments gives the recalculated box no point to work with, so its first value
    // stays at FLT_MAX and nothing can be picked.
    p.m_LineArr.resize(1);
    p.m_bBoxValid = false;
    EXPECT_FALSE(p.IsPicked(Pnt3(0, 0, 0)));
    EXPECT_EQ(p.m_Box[0], double(FLT_MAX));
    CPattern q = Square();
    // The box includes its edges: the corner (10, 10) is a hit, while 10.01 is already outside.
    EXPECT_TRUE(q.IsPicked(Pnt3(10, 10, 0)));
    EXPECT_FALSE(q.IsPicked(Pnt3(10.01, 5, 0)));
    q.Translate(Pnt3(100, 0, 0));
    // Translate marks the box as outdated, so the pick works on a fresh one and finds the old (5,
    // 5) at (105, 5).
    EXPECT_TRUE(q.IsPicked(Pnt3(105, 5, 0)));
}

TEST(CPattern, RotationTurnsPointsAndButtonHoles) {
    CPattern p = Square();
    // A quarter turn about the origin takes (10, 0) to (0, 10). The motion is given in radians,
    // but a button hole's angle is kept in degrees, so 10 becomes 100.
    p.Rotate(M_PI / 2, Pnt3());
    const Pnt4& s = p.m_LineArr[0].segments[0];
    EXPECT_NEAR(s.z, 0, 1e-12);
    EXPECT_NEAR(s.w, 10, 1e-12);
    EXPECT_NEAR(p.m_SplineVarray[0].p(1).y, 10, 1e-12);
    EXPECT_FLOAT_EQ(p.m_ButtonHoles[0].angle, 100);
    EXPECT_NEAR(p.m_ButtonHoles[0].step.y, 1, 1e-12);
    // Seam allowance does not turn.
    EXPECT_DOUBLE_EQ(p.m_SeamLines2D[0].segments[0].z, 11);

    CPattern r = Square();
    // Here the turn is given by two directions, from the first to the second: +x onto -y is a
    // clockwise quarter, so (10, 0) lands on (0, -10).
    r.RotateMs(Pnt3(1, 0, 0), Pnt3(0, -1, 0), Pnt3());
    EXPECT_NEAR(r.m_LineArr[0].segments[0].z, 0, 1e-12);
    EXPECT_NEAR(r.m_LineArr[0].segments[0].w, -10, 1e-12);
}

TEST(CPattern, BarycentricCoordinates) {
    CPattern p;
    Pnt3 tri[3] = {Pnt3(0, 0, 0), Pnt3(4, 0, 0), Pnt3(0, 4, 0)};
    double u, v, w;
    // A corner of the triangle has weight 1 for itself and 0 for the others; corner 1 belongs to
    // v.
    p.Get3DBaryInfo(tri[1], tri, u, v, w);
    EXPECT_NEAR(u, 0, 1e-12);
    EXPECT_NEAR(v, 1, 1e-12);
    EXPECT_NEAR(w, 0, 1e-12);
    // Three points on one line enclose no area to divide by, so the weights fall back to a third
    // each, wherever the point lies.
    Pnt3 flat[3] = {Pnt3(0, 0, 0), Pnt3(1, 1, 0), Pnt3(2, 2, 0)};
    p.Get3DBaryInfo(Pnt3(5, 3, 0), flat, u, v, w);
    EXPECT_DOUBLE_EQ(u, 1.0 / 3);
    EXPECT_DOUBLE_EQ(w, 1.0 / 3);
}

TEST(CPattern, ReplacingFollowsTheTriangleAndSurvivesShrunkLists) {
    CPattern p = Square();
    // Square() lifts this corner to z 0.5; setting it to 0 puts the triangle in the plane of the
    // outline.
    p.m_LocPts[2] = Pnt3(0, 10, 0);
    ASSERT_TRUE(p.Calculate2DBaryCoordinate());
    CPattern moved = p;
    // Translate shifts the triangle together with the points, so re-placing from the weights has
    // to give the same shift: the seam start goes from -1 to 2, the button hole's y from 5 to 3.
    moved.Translate(Pnt3(3, -2, 0));
    CPattern back = moved;
    back.Calculate2DCoordinate();
    EXPECT_NEAR(back.m_SeamLines2D[0].segments[0].x, 2, 1e-9);
    EXPECT_NEAR(back.m_ButtonHoles[0].position.y, 3, 1e-9);
    EXPECT_NEAR(back.m_SplineVarray[0].p(2).x, 13, 1e-9);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(back.m_LineArr[0].segments[k].x, p.m_LineArr[0].segments[k].x + 3, 1e-9);

    // Fewer elements and points than when the tables were built: only what both hold is re-placed.
    CPattern shrunk = moved;
    shrunk.m_LineArr[0].segments.resize(1);
    shrunk.m_SplineVarray.clear();
    shrunk.m_ButtonHoles.clear();
    // Moving one corner alone changes the triangle, so re-placing has real work to do on the
    // segment that is left.
    shrunk.m_LocPts[0] = Pnt3(1, 1, 0);
    shrunk.Calculate2DCoordinate();
    EXPECT_EQ(shrunk.m_LineArr[0].segments.size(), 1u);
}

// A reference triangle so large that its weights overflow must not turn the points into NaN: such a
// pattern could be saved but never read again.
TEST(CPattern, HugeTriangleLeavesThePointsWhereTheyAre) {
    CPattern p = Square();
    // Products of such lengths leave the range of a double: 5e187 squared is 2.5e375, while the
    // limit is about 1.8e308.
    p.m_LocPts[0] = Pnt3(-5e187, -5e187, -5e187);
    ASSERT_TRUE(p.Calculate2DBaryCoordinate());
    const Pnt3 before = p.m_SplineVarray[0].p(2);
    p.Calculate2DCoordinate();
    // Compared exactly, because the point must be left alone and not merely land nearby.
    EXPECT_EQ(p.m_SplineVarray[0].p(2).x, before.x);
    CmemStream s;
    s.SetAsciiMode(false);
    p.Save(s);
    CPattern back;
    EXPECT_TRUE(back.LoadWY(s, 1.0f, CString(".wy"), true));
}

TEST(CPattern, BuiltFromAPiece) {
    qorb::CToyMesh m;
    m.m_MeshId = 12;
    // No faces, no splines: only the id changes.
    CPattern empty = Square();
    empty.GetPatternFromZMesh(&m);
    EXPECT_EQ(empty.m_MeshId, 12);
    EXPECT_EQ(empty.m_LineArr.size(), 1u);
    EXPECT_EQ(empty.m_LocFaceId, 4);

    // No faces: the triangle comes from the control points of splines 0 and 1.
    qorb::CSpline s0, s1;
    s0.AddCtrlPt(Pnt3(0, 0, 0));
    s0.AddCtrlPt(Pnt3(5, 0, 0));
    s1.AddCtrlPt(Pnt3(5, 0, 0));
    s1.AddCtrlPt(Pnt3(0, 5, 0));
    m.m_SplineVarray.push_back(s0);
    m.m_SplineVarray.push_back(s1);
    m.m_LineArr.resize(2);
    CPattern p;
    // Selection belongs to the pattern and not to the piece, so rebuilding must not clear it.
    p.m_bSelected = true;
    p.GetPatternFromZMesh(&m);
    EXPECT_EQ(p.m_LocFaceId, -1);
    EXPECT_DOUBLE_EQ(p.m_LocPts[2].y, 5);
    EXPECT_EQ(p.m_SplBoundFlags.size(), 2u);
    EXPECT_TRUE(p.m_bSelected);

    // Every face on the boundary: face 0; otherwise the first inner face.
    for (Pnt3 q : {Pnt3(0, 0, 0), Pnt3(1, 0, 0), Pnt3(0, 1, 0), Pnt3(1, 1, 0)}) {
        qorb::ZVert v;
        v.Co2d() = q;
        m.SetV(v);
    }
    qorb::ZFace f0, f1;
    f0.SetVertex(0, 1, 2);
    // Vertices are numbered in the order they were added, so f1's second corner is vertex 3 at (1,
    // 1). Once f1 is the first inner face, m_LocPts[1] has to be that point.
    f1.SetVertex(1, 3, 2);
    f0.IsBoundary() = true;
    f1.IsBoundary() = true;
    m.SetF(f0);
    m.SetF(f1);
    p.GetPatternFromZMesh(&m);
    EXPECT_EQ(p.m_LocFaceId, 0);
    m.GetF(1).IsBoundary() = false;
    p.GetPatternFromZMesh(&m);
    EXPECT_EQ(p.m_LocFaceId, 1);
    EXPECT_DOUBLE_EQ(p.m_LocPts[1].x, 1);
    EXPECT_DOUBLE_EQ(p.m_LocPts[1].y, 1);
}

TEST(CPattern, EveryListMovesAsItsTableSays) {
    CPattern p = Square();
    const Pnt3 q(1, 2, 0);
    p.m_PencilLines.resize(1);
    p.m_PencilLines[0].pts2D.push_back(q);
    p.m_Notch2D.resize(1);
    p.m_Notch2D[0].pts[0] = q;
    p.m_Notch3D.resize(1);
    p.m_Notch3D[0].pts2D[0] = q;
    p.m_MarkPts.resize(1);
    p.m_MarkPts[0].basePt2D = q;
    p.m_Arrows.resize(1);
    p.m_Arrows[0].seg2D.push_back(q);
    p.m_GLines2D.resize(1);
    p.m_GLines2D[0].cpt[0] = q;
    p.m_GLines2D[0].ipts.push_back(q);
    p.m_FeaLinePts.pts2D.push_back(q);
    p.m_GLine2DPts.push_back(q);
    p.m_Wrinkles.resize(1);
    p.m_Wrinkles[0].firstAnchor = q;
    p.m_Wrinkles[0].firstResults.push_back(q);
    p.m_Wrinkles[0].firstEnds.push_back(q);
    p.m_LocPts[0] = q;
    p.m_ButtonHoles[0].position = q;
    // Collects the points that both Translate and Rotate move; the exceptions are checked one by
    // one below. The pointers lead into the lists of the pattern passed in, so they are fetched
    // anew for each copy and hold only while its lists are not resized.
    auto points = [](CPattern& c) {
        return std::vector<Pnt3*>{&c.m_PencilLines[0].pts2D[0], &c.m_Notch2D[0].pts[0], &c.m_Notch3D[0].pts2D[0],
                                  &c.m_MarkPts[0].basePt2D,       &c.m_Arrows[0].seg2D[0], &c.m_GLines2D[0].cpt[0],
                                  &c.m_GLines2D[0].ipts[0],       &c.m_FeaLinePts.pts2D[0], &c.m_LocPts[0],
                                  &c.m_ButtonHoles[0].position,   &c.m_Wrinkles[0].firstAnchor,
                                  &c.m_Wrinkles[0].firstEnds[0]};
    };
    CPattern t = p;
    // Every collected point starts at (1, 2), so it must end at (11, 22).
    t.Translate(Pnt3(10, 20, 0));
    for (Pnt3* x : points(t)) {
        EXPECT_DOUBLE_EQ(x->x, 11);
        EXPECT_DOUBLE_EQ(x->y, 22);
    }
    EXPECT_DOUBLE_EQ(t.m_Wrinkles[0].firstResults[0].x, 11);  // anchors move with Translate only
    EXPECT_DOUBLE_EQ(t.m_GLine2DPts[0].x, 1);
    // Seam lines do follow a translation, from -1 to 9, although Rotate leaves them where they
    // are.
    EXPECT_DOUBLE_EQ(t.m_SeamLines2D[0].segments[0].x, 9);
    EXPECT_FALSE(t.m_bBoxValid);

    CPattern r = p;
    // Makes the box valid beforehand; otherwise the flag check at the end could not tell whether
    // Rotate had touched it.
    r.CalBox();
    r.Rotate(M_PI / 2, Pnt3());
    for (Pnt3* x : points(r)) {
        // A quarter turn sends (x, y) to (-y, x), so (1, 2) becomes (-2, 1).
        EXPECT_NEAR(x->x, -2, 1e-12);
        EXPECT_NEAR(x->y, 1, 1e-12);
    }
    EXPECT_DOUBLE_EQ(r.m_Wrinkles[0].firstResults[0].x, 1);
    EXPECT_DOUBLE_EQ(r.m_GLine2DPts[0].x, 1);
    EXPECT_DOUBLE_EQ(r.m_SeamBoundSpls[0].p(1).x, 10);
    EXPECT_TRUE(r.m_bBoxValid);  // Rotate leaves the box flag alone
}
