// Crossings between the lines of a network: X and T junctions, repeated computation, the layer rules,
// the per-face index against a scan of every line, and handing crossings over to a piece of a line.
#include <gtest/gtest.h>

#include <random>

#include "core/lines/tests/CutLineFixtures.h"

using namespace cutfix;
using qorb::_InterInfo;
using qorb::cvector;

namespace {

int CountId(const C3DLine& l, int id) {
    int n = 0;
    for (int v : l.interClineIds) n += v == id;
    return n;
}

void ComputeAll(CSeamLine& net, const ZBaseMesh& m) {
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) net.ComputeInterPointsWith(net.GetCLine(i), &m, true);
}

// H across the grid, V crossing it, T ending on it.
struct Junctions {
    ZBaseMesh m = Grid();
    CSeamLine net;
    Junctions() {
        net = Network({Section(m, Pnt3(0.5, 5.3, 0), Pnt3(9.5, 5.3, 0), 1),
                       Section(m, Pnt3(4.6, 0.5, 0), Pnt3(4.6, 9.5, 0), 2),
                       Section(m, Pnt3(6.2, 1.5, 0), Pnt3(6.2, 5.3, 0), 3)});
    }
    C3DLine& H() { return net.GetCLine(0); }
    C3DLine& V() { return net.GetCLine(1); }
    C3DLine& T() { return net.GetCLine(2); }
};

}  // namespace

TEST(SeamCrossings, XAndTJunctionsRecordedOnBothLinesOnce) {
    Junctions j;
    j.net.ClearCLinesInterInfo();
    ComputeAll(j.net, j.m);
    ASSERT_EQ(j.H().GetInterPtCount(), 2);
    EXPECT_EQ(CountId(j.H(), 2), 1);
    EXPECT_EQ(CountId(j.H(), 3), 1);
    ASSERT_EQ(j.V().GetInterPtCount(), 1);
    EXPECT_EQ(j.V().interClineIds[0], 1);
    EXPECT_LT((j.V().interp[0] - Pnt3(4.6, 5.3, 0)).GetLength(), 1e-9);
    EXPECT_EQ(j.V().interpInFIds[0], FaceOf(j.m, Pnt3(4.6, 5.3, 0)));
    // The T's foot is a crossing of H; the T keeps none at its own end.
    EXPECT_EQ(j.T().GetInterPtCount(), 0);
    for (unsigned i = 0; i < j.H().interp.size(); ++i)
        if (j.H().interClineIds[i] == 3) {
            EXPECT_LT((j.H().interp[i] - Pnt3(6.2, 5.3, 0)).GetLength(), 1e-9);
        }

    // Recomputing any line again, with mirroring, leaves every list as it was.
    for (int pass = 0; pass < 3; ++pass) ComputeAll(j.net, j.m);
    EXPECT_EQ(j.H().GetInterPtCount(), 2);
    EXPECT_EQ(j.V().GetInterPtCount(), 1);
    EXPECT_EQ(j.T().GetInterPtCount(), 0);
    EXPECT_EQ(j.H().interp.size(), j.H().interpInFIds.size());
}

TEST(SeamCrossings, SubLinesBetweenCrossings) {
    Junctions j;
    // A third line crosses H too, so H has three crossings: with V, with T's foot and with W.
    j.net.AddCLine(Section(j.m, Pnt3(8.1, 9.5, 0), Pnt3(8.1, 0.5, 0), 4));
    j.net.ClearCLinesInterInfo();
    ComputeAll(j.net, j.m);
    C3DLine& H = j.H();
    H.SortInterPointsInfo();
    ASSERT_EQ(H.GetInterPtCount(), 3);
    EXPECT_EQ(H.interClineIds[0], 2);
    EXPECT_EQ(H.interClineIds[1], 3);
    EXPECT_EQ(H.interClineIds[2], 4);
    RecordsFromCrossings(H);
    H.ProcessIntersection(&j.m);
    ASSERT_EQ(H.interSectInfos.size(), 5u);
    ASSERT_EQ(H.subClines.size(), 4u);
    const double xs[5] = {0.5, 4.6, 6.2, 8.1, 9.5};
    for (unsigned k = 0; k < 4; ++k) {
        const qorb::_SubClineInfo& s = H.subClines[k];
        EXPECT_NEAR(s.cpt[0].x, xs[k], 1e-9);
        EXPECT_NEAR(s.cpt[1].x, xs[k + 1], 1e-9);
        EXPECT_EQ(s.fatherId, 1);
        ASSERT_EQ(s.ipts.size(), s.edges.size());
        // Its edge points are exactly H's edge points between its two ends.
        unsigned expected = 0;
        for (const Pnt3& p : H.ipts) expected += p.x > xs[k] && p.x < xs[k + 1];
        EXPECT_EQ(s.ipts.size(), expected) << "sub-line " << k;
        for (const Pnt3& p : s.ipts) EXPECT_TRUE(p.x > xs[k] && p.x < xs[k + 1]);
        if (!s.ipts.empty()) {
            EXPECT_EQ(s.ifs.size() + 1, s.ipts.size()) << "faces strictly between its ends";
        }
    }
}

TEST(SeamCrossings, LayerRules) {
    struct Case {
        int layerA, typeA, layerB, typeB;
        bool cross;
    } cases[] = {
        {0, 0, 0, 0, true},    // same layer
        {0, 0, 1, 0, false},   // other layer
        {0, 0, 1, 2, true},    // a boundary line of another layer
        {1, 2, 0, 0, true},    // the new line is the boundary line
        {0, 2, 0, 2, false},   // two boundary lines
        {-1, 0, -1, 0, false}, // feature-and-boundary layer
        {0, 0, 0, 6, false},   // central line
    };
    ZBaseMesh m = Grid();
    for (const Case& c : cases) {
        CSeamLine net = Network({Section(m, Pnt3(0.5, 5.3, 0), Pnt3(9.5, 5.3, 0), 1, c.layerA, c.typeA),
                                 Section(m, Pnt3(4.6, 0.5, 0), Pnt3(4.6, 9.5, 0), 2, c.layerB, c.typeB)});
        net.ComputeInterPointsWith(net.GetCLine(0), &m, true);
        SCOPED_TRACE(::testing::Message() << c.layerA << "/" << c.typeA << " with " << c.layerB << "/" << c.typeB);
        EXPECT_EQ(net.GetCLine(0).GetInterPtCount(), c.cross ? 1 : 0);
        EXPECT_EQ(net.GetCLine(1).GetInterPtCount(), c.cross ? 1 : 0);
    }
}

TEST(SeamCrossings, TwoLinesInsideOneFaceCross) {
    ZBaseMesh m = Grid();
    const int f = FaceOf(m, Pnt3(3.2, 3.75, 0));
    C3DLine a, b;
    ASSERT_TRUE(a.Create(&m, f, Pnt3(3.1, 3.7, 0), f, Pnt3(3.3, 3.8, 0), FlatNormal(Pnt3(3.1, 3.7, 0), Pnt3(3.3, 3.8, 0)), 0, 0));
    ASSERT_TRUE(b.Create(&m, f, Pnt3(3.2, 3.6, 0), f, Pnt3(3.2, 3.9, 0), FlatNormal(Pnt3(3.2, 3.6, 0), Pnt3(3.2, 3.9, 0)), 0, 0));
    ASSERT_TRUE(a.IsInOneFace());
    a.id = 1;
    b.id = 2;
    CSeamLine net = Network({a, b});
    net.ComputeInterPointsWith(net.GetCLine(0), &m, true);
    ASSERT_EQ(net.GetCLine(0).GetInterPtCount(), 1);
    ASSERT_EQ(net.GetCLine(1).GetInterPtCount(), 1);
    EXPECT_LT((net.GetCLine(0).interp[0] - Pnt3(3.2, 3.75, 0)).GetLength(), 1e-9);
    EXPECT_EQ(net.GetCLine(0).interpInFIds[0], f);
    EXPECT_EQ(net.GetCLine(1).interClineIds[0], 1);
}

// The face index must give what a scan of every line gives, also after lines change under it.
TEST(SeamCrossings, FaceIndexAgreesWithScanOfEveryLine) {
    ZBaseMesh m = WithNormals(geofix::Grid(12, 12, 1.0, 0.2, 5));
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0.3, 11.7);
    CSeamLine net;
    auto randomLine = [&](int id) {
        for (;;) {
            Pnt3 a(u(rng), u(rng), 0), b(u(rng), u(rng), 0);
            int fa = FaceOf(m, a), fb = FaceOf(m, b);
            C3DLine l;
            if (fa >= 0 && fb >= 0 && (a - b).GetLength() > 2 && l.Create(&m, fa, a, fb, b, FlatNormal(a, b), 0, 0)) {
                l.id = id;
                return l;
            }
        }
    };
    for (int i = 1; i <= 25; ++i) net.AddCLine(randomLine(i));
    auto check = [&]() {
        for (int f = 0; f < m.GetFSize(); ++f) {
            _InterInfo fast, scan;
            C3DLine probe;
            probe.id = 999;
            // ComputeIntersectionInOneFace fills its record through the index; CollectClineInformation
            // is the plain per-line form.
            for (unsigned i = 0; i < net.GetCLineSize(); ++i)
                net.CollectClineInformation(&m, net.GetCLine(i), int(i), f, scan, 0);
            C3DLine viaIndex = probe, viaScan = probe;
            const Pnt3 c = (m.GetV(m.GetF(f).GetIndex(0)).Co3d() + m.GetV(m.GetF(f).GetIndex(1)).Co3d()) * 0.5;
            const Pnt3 d = m.GetV(m.GetF(f).GetIndex(2)).Co3d();
            const bool any = net.ComputeIntersectionInOneFace(&m, viaIndex, f, c, d, 0);
            ASSERT_EQ(any, !scan.clineIdxs.empty()) << "face " << f;
            net.ComputeInterPointsInfo(&m, viaScan, f, c, d, scan);
            ASSERT_EQ(viaIndex.interClineIds.size(), viaScan.interClineIds.size()) << "face " << f;
            for (unsigned k = 0; k < viaScan.interClineIds.size(); ++k) {
                EXPECT_EQ(viaIndex.interClineIds[k], viaScan.interClineIds[k]);
                EXPECT_EQ(viaIndex.interp[k].x, viaScan.interp[k].x);
            }
        }
    };
    check();
    net.GetCLine(3) = randomLine(4);  // replaced in place
    net.DeleteCLine(7);
    net.AddCLine(randomLine(26));
    check();
}

TEST(SeamCrossings, HandOverNeedsASharedEndFace) {
    Junctions j;
    j.net.ClearCLinesInterInfo();
    ComputeAll(j.net, j.m);
    C3DLine stranger = Section(j.m, Pnt3(1.2, 8.1, 0), Pnt3(2.6, 8.9, 0), 9);
    const CSeamLine before = j.net;
    EXPECT_FALSE(j.net.ConverIntersectionInfoFormOriCLToNewLines(j.H(), stranger));
    for (unsigned i = 0; i < before.GetCLineSize(); ++i)
        EXPECT_EQ(j.net.GetCLine(i).interClineIds.size(), before.GetCLine(i).interClineIds.size());
    EXPECT_EQ(stranger.GetInterPtCount(), 0);
}
