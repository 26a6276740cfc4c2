// Crossings along one line: their order, the ends they must not sit on, the crossing records framed by
// the end points, and points placed on the line.
#include <gtest/gtest.h>

#include "core/lines/tests/CutLineFixtures.h"

using namespace cutfix;
using qorb::cvector;

namespace {

void Add(C3DLine& l, const Pnt3& x, int id, int face) {
    l.interp.push_back(x);
    l.interClineIds.push_back(id);
    l.interpInFIds.push_back(face);
}

}  // namespace

TEST(CutLineCrossings, SortingAlongTheLineDropsOwnEnds) {
    ZBaseMesh m = Grid();
    C3DLine H = Section(m, Pnt3(0.5, 5.3, 0), Pnt3(9.5, 5.3, 0), 1);
    const int mid = H.ifs[3];
    const Pnt3 nearStart = H.cpt[0] + Pnt3(5e-5, 0, 0);
    Add(H, Pnt3(9.3, 5.3, 0), 5, H.cf[1]);
    Add(H, H.ipts[3] + Pnt3(5e-5, 0, 0), 4, mid);  // as near its reference, but in a middle face: kept
    Add(H, nearStart, 3, H.cf[0]);                   // at the start point: dropped
    Add(H, Pnt3(0.7, 5.3, 0), 2, H.cf[0]);
    Add(H, Pnt3(1.5, 1.5, 0), 6, FaceOf(m, Pnt3(1.5, 1.5, 0)));  // a face the line does not pass
    H.SortInterPointsInfo();
    ASSERT_EQ(H.GetInterPtCount(), 3);
    EXPECT_EQ(H.interClineIds[0], 2);
    EXPECT_EQ(H.interClineIds[1], 4);
    EXPECT_EQ(H.interClineIds[2], 5);
    EXPECT_EQ(H.GetCptNeighborInterIdx(0), 0);
    EXPECT_EQ(H.GetCptNeighborInterIdx(1), 2);

    // Inside one face: a crossing at the start goes, one at the end stays.
    C3DLine f = linefix::Line(Pnt3(0, 0, 0), 0, Pnt3(1, 0, 0), 0);
    Add(f, Pnt3(1, 0, 0), 8, 0);
    Add(f, Pnt3(0, 0, 0), 7, 0);
    f.SortInterPointsInfo();
    ASSERT_EQ(f.GetInterPtCount(), 1);
    EXPECT_EQ(f.interClineIds[0], 8);
    f.DeleteIncorrectInterCLinesInfo();
    EXPECT_EQ(f.GetInterPtCount(), 0);

    C3DLine none = linefix::Line(Pnt3(0, 0, 0), 0, Pnt3(1, 0, 0), 0);
    EXPECT_EQ(none.GetCptNeighborInterIdx(0), -1);
    Add(none, Pnt3(0.5, 0, 0), 1, 0);
    EXPECT_EQ(none.GetCptNeighborInterIdx(0), 0);
    EXPECT_EQ(none.GetCptNeighborInterIdx(1), 0);
}

TEST(CutLineCrossings, RecordsFramedByTheEnds) {
    ZBaseMesh m = Grid();
    C3DLine H = Section(m, Pnt3(0.5, 5.3, 0), Pnt3(9.5, 5.3, 0), 1);
    H.ProcessIntersection(&m);
    ASSERT_EQ(H.interSectInfos.size(), 2u);
    EXPECT_PNT(H.interSectInfos[0].pt, H.cpt[0]);
    EXPECT_PNT(H.interSectInfos[1].pt, H.cpt[1]);
    ASSERT_EQ(H.subClines.size(), 1u);
    EXPECT_EQ(H.subClines[0].edges.size(), H.edges.size());
    EXPECT_EQ(H.subClines[0].fatherId, 1);

    // Several records in the start face: one behind the start point is left out; alone it is kept.
    auto record = [](const Pnt3& p, int face, int id) {
        qorb::CInterSectInfoOfCline r;
        r.pt = p;
        r.faceId = face;
        r.clineIds.push_back(id);
        return r;
    };
    C3DLine two = H;
    two.interSectInfos.clear();
    two.interSectInfos.push_back(record(Pnt3(0.45, 5.3, 0), H.cf[0], 2));
    two.interSectInfos.push_back(record(Pnt3(0.7, 5.3, 0), H.cf[0], 3));
    two.ProcessIntersection(&m);
    ASSERT_EQ(two.interSectInfos.size(), 3u);
    EXPECT_EQ(two.interSectInfos[1].clineIds[0], 3);
    C3DLine one = H;
    one.interSectInfos.clear();
    one.interSectInfos.push_back(record(Pnt3(0.45, 5.3, 0), H.cf[0], 2));
    one.ProcessIntersection(&m);
    EXPECT_EQ(one.interSectInfos.size(), 3u);

    int first = 7, last = 9;
    cvector<bool> flags(unsigned(m.GetFSize()), false);
    cvector<int> chain;
    chain.push_back(H.cf[0]);
    EXPECT_FALSE(H.ObtainEdgesIndex(&m, flags, chain, first, last));
    EXPECT_EQ(first, 7);
    EXPECT_EQ(last, 9);
}

TEST(CutLineCrossings, PointsOnTheLine) {
    ZBaseMesh m = Grid();
    const C3DLine H = Section(m, Pnt3(0.5, 5.3, 0), Pnt3(9.5, 5.3, 0), 1);
    double r = -1;
    ASSERT_TRUE(H.GetPointRatioByPostion(H.cpt[0], H.cf[0], r));
    EXPECT_EQ(r, 0);
    ASSERT_TRUE(H.GetPointRatioByPostion(H.cpt[1], H.cf[1], r));
    EXPECT_NEAR(r, 1, 1e-12);
    const Pnt3 x(3.55, 5.3, 0);
    ASSERT_TRUE(H.GetPointRatioByPostion(x, FaceOf(m, x), r));
    EXPECT_NEAR(r, 3.05 / 9, 1e-9);
    EXPECT_FALSE(H.GetPointRatioByPostion(x, FaceOf(m, Pnt3(1.5, 1.5, 0)), r));
    // A line of length 0 has no ratio (rather than 0/0).
    const C3DLine dot = linefix::Line(Pnt3(1, 1, 0), 0, Pnt3(1, 1, 0), 0);
    EXPECT_FALSE(dot.GetPointRatioByPostion(Pnt3(1, 1, 0), 0, r));

    Pnt3 q;
    int face = -1;
    ASSERT_TRUE(H.GetMappingVertAndFaceIdx(Pnt3(6.05, 5.9, 0), q, face));
    EXPECT_LT((q - Pnt3(6.05, 5.3, 0)).GetLength(), 1e-9);
    EXPECT_EQ(face, FaceOf(m, Pnt3(6.05, 5.3, 0)));
    EXPECT_FALSE(H.GetMappingVertAndFaceIdx(Pnt3(12, 5.3, 0), q, face));
}
