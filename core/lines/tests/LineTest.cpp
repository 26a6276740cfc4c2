/*
 * Checks a single cut line on its own, without a network: its defaults, the type questions,
 * distances along the polyline, edge and face queries, barycentric bookkeeping and copying. Lines
 * are put together by hand with Line(), and where faces matter they lie on the two-triangle Square
 * mesh, so each expected number can be worked out on paper. In the barycentric case the order
 * counts: coordinates are first computed on one mesh, then points are rebuilt from them on a
 * scaled copy.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "core/lines/tests/LineFixtures.h"

using namespace linefix;

TEST(CutLine, DefaultsAndClear) {
    C3DLine l;
    EXPECT_EQ(l.type, -1);
    EXPECT_FALSE(l.IsCuttingLine() || l.IsDartSpl() || l.IsBoundary() || l.IsSuper() || l.IsInnerDart() ||
                 l.IsFitSpline() || l.IsCentralLine() || l.IsBaseFeatureLine() || l.IsClineTuckType());
    // A line that was never given a layer already counts as lying on the feature or boundary
    // layer.
    EXPECT_TRUE(l.IsFeatureOrBoundaryLayer());
    EXPECT_EQ(l.GetId(), -1);
    EXPECT_EQ(l.GetMode(), 0);
    EXPECT_EQ(l.Getcf(0), -1);
    EXPECT_EQ(l.Getcf(1), -1);

    C3DLine c = Line(Pnt3(0, 0, 0), 0, Pnt3(1, 0, 0), 1, 3, 1, 9);
    c.SetMode(1);
    c.SetFatherId(4);
    c.sourceType = 0;
    c.SetNorm(Pnt3(0, 0, 1));
    c.SetOneIPt(Pnt3(0.5, 0, 0));
    c.Setedges(2);
    c.cptBary[0] = Pnt3(1, 0, 0);
    c.cptOnCline[1] = true;
    c.cptOnClineIds[1].push_back(5);
    // ClearCline is only a partial reset, so whoever reuses a cleared line must still set its
    // ends, faces, layer, id and normal. The fields expected to go back were given other values
    // first; otherwise a forgotten one would pass unnoticed.
    c.ClearCline();
    EXPECT_EQ(c.GetMode(), 0);
    EXPECT_EQ(c.GetType(), -1);
    EXPECT_EQ(c.GetFatherId(), -1);
    EXPECT_EQ(c.sourceType, -1);
    EXPECT_EQ(c.GetiptCount(), 0);
    EXPECT_EQ(c.GetedgesCount(), 0);
    EXPECT_FALSE(c.cptOnCline[1]);
    EXPECT_TRUE(c.cptOnClineIds[1].empty());
    // kept
    EXPECT_PNT(c.Getcpt(1), Pnt3(1, 0, 0));
    EXPECT_EQ(c.Getcf(1), 1);
    EXPECT_EQ(c.GetLayerIndex(), 3);
    EXPECT_EQ(c.GetId(), 9);
    EXPECT_PNT(c.GetNorm(), Pnt3(0, 0, 1));
    EXPECT_PNT(c.cptBary[0], Pnt3(1, 0, 0));
}

TEST(CutLine, TypeTests) {
    // code, then which of: cut, dart, boundary, super, inner dart, fit, central, base feature, tuck
    struct Case {
        int code;
        const char* truth;
    } cases[] = {{0, "100000000"}, {1, "010000000"}, {2, "001000000"}, {3, "000100000"}, {4, "000010000"},
                 {5, "000001000"}, {6, "000000110"}, {7, "000000010"}, {8, "000000001"}};
    // Codes 0 to 8 each answer to their own question; only 6 answers to two, since a central line
    // is also a base feature line.
    for (const Case& c : cases) {
        C3DLine l;
        l.SetType(c.code);
        bool got[9] = {l.IsCuttingLine(), l.IsDartSpl(), l.IsBoundary(), l.IsSuper(), l.IsInnerDart(),
                       l.IsFitSpline(), l.IsCentralLine(), l.IsBaseFeatureLine(), l.IsClineTuckType()};
        for (int k = 0; k < 9; ++k) EXPECT_EQ(got[k], c.truth[k] == '1') << "type " << c.code << " test " << k;
    }
    // For a dart the source type decides which kind it is: 0 makes it a line dart, 5 a spline
    // dart.
    C3DLine d;
    d.SetType(1);
    d.sourceType = 0;
    EXPECT_TRUE(d.IsClineDart());
    EXPECT_FALSE(d.IsSplineDart());
    d.sourceType = 5;
    EXPECT_TRUE(d.IsSplineDart());
}

// (0,0,0) -> (3,0,0) -> (3,4,0) -> (3,4,12): stretches 3, 4, 12.
static C3DLine Bent() {
    C3DLine l = Line(Pnt3(0, 0, 0), 10, Pnt3(3, 4, 12), 12);
    l.SetOneIPt(Pnt3(3, 0, 0));
    l.SetOneIPt(Pnt3(3, 4, 0));
    l.Setedges(1);
    l.Setedges(2);
    // Two inner points mean two crossed edges but only one face between them; the faces of the two
    // ends, 10 and 12, are held in cf.
    l.SetOneIF(11);
    return l;
}

TEST(CutLine, LengthsAndPointsByLength) {
    C3DLine l = Bent();
    EXPECT_DOUBLE_EQ(l.GetLength(), 19);
    // The index names the last stretch counted in: 0 gives 3, 1 gives 3 + 4 = 7, 2 gives 19. Below
    // zero nothing is counted, and beyond the last stretch the whole length comes back.
    EXPECT_EQ(l.GetLength(-1), 0);
    EXPECT_DOUBLE_EQ(l.GetLength(0), 3);
    EXPECT_DOUBLE_EQ(l.GetLength(1), 7);
    EXPECT_EQ(l.GetLength(2), l.GetLength());
    EXPECT_EQ(l.GetLength(7), l.GetLength());

    // Length 5 uses up the first stretch of 3 and goes 2 into the second, giving (3, 2, 0) in face
    // 11; 13 goes 6 into the third. An overshoot of 0.000005 still yields the end point, one of
    // 0.001 is refused.
    struct Case {
        double s;
        bool ok;
        Pnt3 p;
        int face;
    } cases[] = {
        {0, true, Pnt3(0, 0, 0), 10},        {1.5, true, Pnt3(1.5, 0, 0), 10}, {5, true, Pnt3(3, 2, 0), 11},
        {13, true, Pnt3(3, 4, 6), 12},       {19, true, Pnt3(3, 4, 12), 12},   {19.000005, true, Pnt3(3, 4, 12), 12},
        {19.001, false, Pnt3(), -1},         {-0.5, false, Pnt3(), -1},
    };
    for (const Case& c : cases) {
        Pnt3 p;
        int face = 99;
        EXPECT_EQ(l.GetPointByLength(c.s, p), c.ok) << c.s;
        EXPECT_EQ(l.GetCtrlPtsAndFaceIdUsingLength(c.s, p, face), c.ok) << c.s;
        if (c.ok) {
            EXPECT_NEAR((p - c.p).GetLength(), 0, 1e-4) << c.s;
            EXPECT_EQ(face, c.face) << c.s;
        } else if (c.s < 0) {
            // The face starts at 99, so -1 here proves that the call wrote it. For a length past
            // the end the face value is left open.
            EXPECT_EQ(face, -1);
        }
    }

    // A zero-length first stretch gives its point, not NaN.
    C3DLine z = Line(Pnt3(1, 1, 1), 0, Pnt3(2, 1, 1), 0);
    z.SetOneIPt(Pnt3(1, 1, 1));
    Pnt3 p;
    ASSERT_TRUE(z.GetPointByLength(0, p));
    EXPECT_PNT(p, Pnt3(1, 1, 1));
    // Both ends coincide, so the whole line has length 0 and a fraction of it would be 0 / 0.
    C3DLine point = Line(Pnt3(1, 1, 1), 0, Pnt3(1, 1, 1), 0);
    ASSERT_TRUE(point.GetPointByLength(0, p));
    EXPECT_FALSE(std::isnan(p.x));
}

TEST(CutLine, PolylineQueries) {
    qorb::ZBaseMesh mesh = Square();
    C3DLine none = Line(Pnt3(0.1, 0.1, 0), 0, Pnt3(0.2, 0.1, 0), 0);
    EXPECT_TRUE(none.IsInOneFace());
    // Three kinds of answer come from this query: -2 when the line stays within one face, -1 when
    // no crossed edge belongs to the asked face, otherwise the edge id.
    EXPECT_EQ(none.GetFaceInterEdge(mesh, 0), -2);
    // Without inner points the neighbour of each end is the other end.
    EXPECT_PNT(none.GetCptNeighborVert(0), Pnt3(0.2, 0.1, 0));
    EXPECT_PNT(none.GetCptNeighborVert(1), Pnt3(0.1, 0.1, 0));
    none.Deleteedge(0);  // empty lists are left alone
    none.Deleteifs(0);

    int diagonal = mesh.GetEdgeIdBy2Pts(1, 2);
    ASSERT_GE(diagonal, 0);
    C3DLine across = Line(Pnt3(0.2, 0.2, 0), 0, Pnt3(0.8, 0.8, 0), 1);
    across.SetOneIPt(Pnt3(0.5, 0.5, 0));
    across.Setedges(diagonal);
    EXPECT_FALSE(across.IsInOneFace());
    EXPECT_EQ(across.GetFaceInterEdge(mesh, 1), diagonal);
    int other = mesh.GetEdgeIdBy2Pts(0, 1);
    C3DLine far = across;
    // Edge (0, 1) belongs to face 0 only, so nothing in the line's edge list borders face 1 any
    // more.
    far.Getedges(0) = other;
    EXPECT_EQ(far.GetFaceInterEdge(mesh, 1), -1);
    Pnt3 q;
    EXPECT_TRUE(across.GetEdgeInterPoint(q, diagonal));
    EXPECT_PNT(q, Pnt3(0.5, 0.5, 0));
    EXPECT_FALSE(across.GetEdgeInterPoint(q, -1));
    EXPECT_FALSE(across.GetEdgeInterPoint(q, other));
    EXPECT_TRUE(across.IsStartOrEndFace(1));
    EXPECT_FALSE(across.IsStartOrEndFace(2));
}

TEST(CutLine, BarycentricBookkeepingFollowsTheMesh) {
    qorb::ZBaseMesh mesh = Square();
    int diagonal = mesh.GetEdgeIdBy2Pts(1, 2);
    C3DLine l = Line(Pnt3(0.2, 0.2, 0), 0, Pnt3(0.8, 0.8, 0), 1);
    l.SetOneIPt(Pnt3(0.5, 0.5, 0));
    l.Setedges(diagonal);
    l.AddInterPt(Pnt3(0.7, 0.7, 0));
    l.SetInterClineId(3);
    l.Setinterpinfid(1);
    // Two separate records are filled here. This call stores one entry for each end and inner
    // point, three in all, which RecalPtsFromBaryInfo reads back; ComupteRelateInfo fills iptBary
    // and interpBary for UpdateByRelatedInfo, which also moves the crossing points.
    l.CalulateBaryCenterCoorOfPoints(mesh);
    ASSERT_EQ(l.baryCenterCoors.size(), 3u);
    l.ComupteRelateInfo(mesh);
    ASSERT_EQ(l.iptBary.size(), 1u);
    ASSERT_EQ(l.interpBary.size(), 1u);

    // Doubling the mesh doubles every point.
    qorb::ZBaseMesh big = mesh;
    for (int v = 0; v < big.GetVSize(); ++v) big.GetV(v).Co3d() *= 2;
    C3DLine a = l;
    a.RecalPtsFromBaryInfo(big);
    EXPECT_NEAR((a.cpt[0] - Pnt3(0.4, 0.4, 0)).GetLength(), 0, 1e-12);
    EXPECT_NEAR((a.ipts[0] - Pnt3(1, 1, 0)).GetLength(), 0, 1e-12);
    EXPECT_NEAR((a.cpt[1] - Pnt3(1.6, 1.6, 0)).GetLength(), 0, 1e-12);
    EXPECT_PNT(a.interp[0], Pnt3(0.7, 0.7, 0));  // not part of this bookkeeping

    C3DLine b = l;
    b.UpdateByRelatedInfo(big);
    EXPECT_NEAR((b.ipts[0] - Pnt3(1, 1, 0)).GetLength(), 0, 1e-12);
    EXPECT_NEAR((b.interp[0] - Pnt3(1.4, 1.4, 0)).GetLength(), 0, 1e-12);

    // Counts out of step: nothing moves.
    C3DLine c = l;
    // Two entries for three points cannot be matched up, so the rebuild must leave all of them
    // alone. Below, a second crossing point without its own coordinates blocks UpdateByRelatedInfo
    // in the same way.
    c.baryCenterCoors.pop_back();
    c.RecalPtsFromBaryInfo(big);
    EXPECT_PNT(c.cpt[0], l.cpt[0]);
    EXPECT_PNT(c.ipts[0], l.ipts[0]);
    c.AddInterPt(Pnt3(0.1, 0.1, 0));
    c.UpdateByRelatedInfo(big);
    EXPECT_PNT(c.interp[0], Pnt3(0.7, 0.7, 0));

    // A face the mesh does not have (a damaged file) leaves the point where it is.
    C3DLine d = l;
    // The mesh has faces 0 and 1 only. Both the computing and the rebuilding step have to cope
    // with 57, and CheckMeshIds is the way to find such a line beforehand.
    d.cf[1] = 57;
    d.CalulateBaryCenterCoorOfPoints(mesh);
    d.RecalPtsFromBaryInfo(big);
    EXPECT_PNT(d.cpt[1], l.cpt[1]);
    EXPECT_FALSE(d.CheckMeshIds(mesh));
    EXPECT_TRUE(l.CheckMeshIds(mesh));
}

TEST(CutLine, CopiesAreIndependent) {
    C3DLine a = Bent();
    a.spareIds1.push_back(4);
    a.interSectInfos.push_back(qorb::CInterSectInfoOfCline());
    a.interSectInfos[0].clineIds.push_back(8);
    C3DLine b = a;
    b.ipts[0] = Pnt3(9, 9, 9);
    // The nested list is the case most easily shared by mistake: a copy that took over only the
    // outer list would change line a here too.
    b.interSectInfos[0].clineIds[0] = 1;
    b.spareIds1[0] = 0;
    EXPECT_PNT(a.ipts[0], Pnt3(3, 0, 0));
    EXPECT_EQ(a.interSectInfos[0].clineIds[0], 8);
    EXPECT_EQ(a.spareIds1[0], 4);
    b = a;
    EXPECT_PNT(b.ipts[0], Pnt3(3, 0, 0));
}
