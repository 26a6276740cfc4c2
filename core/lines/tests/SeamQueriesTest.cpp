// The network's read-only queries: nearest line and line end, points by length ratio, the first line a
// piece meets in a face, and the dart and tuck admission tests.
#include <gtest/gtest.h>

#include "core/lines/tests/CutLineFixtures.h"

using namespace cutfix;
using qorb::cvector;

namespace {

CSeamLine Cross(const ZBaseMesh& m) {
    return Network({Section(m, Pnt3(0.5, 5.3, 0), Pnt3(9.5, 5.3, 0), 1),
                    Section(m, Pnt3(4.7, 0.5, 0), Pnt3(4.7, 9.5, 0), 2)});
}

void AddCrossing(C3DLine& l, const Pnt3& x, int id, int face) {
    l.interp.push_back(x);
    l.interClineIds.push_back(id);
    l.interpInFIds.push_back(face);
}

}  // namespace

TEST(SeamQueries, NearestLineAndLineEnd) {
    ZBaseMesh m = Grid();
    CSeamLine net = Cross(m);
    EXPECT_EQ(net.IsInOneCline(Pnt3(9.7, 5.3, 0), 0.5), -1);  // on the extension, past the end
    EXPECT_EQ(net.IsInOneCline(Pnt3(4.75, 5.32, 0), 0.1), 0);  // H is nearer than V
    EXPECT_EQ(net.IsInOneCline(Pnt3(4.69, 7.0, 0), 0.1), 1);
    EXPECT_EQ(net.IsInOneCline(Pnt3(2, 2, 0), 0.1), -1);

    CSeamLine tiny;
    C3DLine s = linefix::Line(Pnt3(1.2, 1.2, 0), 0, Pnt3(1.2005, 1.2, 0), 0, 0, 0, 5);
    tiny.AddCLine(s);
    const Pnt3* hit = tiny.IsInOneCtrlPt(Pnt3(1.2002, 1.2, 0), 0.01);
    ASSERT_NE(hit, nullptr);
    EXPECT_PNT(*hit, s.cpt[0]);
    EXPECT_EQ(tiny.IsInOneCtrlPt(Pnt3(3, 3, 0), 0.01), nullptr);
    cvector<int> excluded;
    excluded.push_back(0);
    EXPECT_EQ(tiny.IsInOneCtrlPt(Pnt3(1.2002, 1.2, 0), 0.01, excluded), nullptr);
}

TEST(SeamQueries, PointByLengthRatio) {
    ZBaseMesh m = Grid();
    CSeamLine net = Cross(m);
    C3DLine inFace = linefix::Line(Pnt3(1.1, 1.2, 0), 3, Pnt3(1.3, 1.2, 0), 3, 0, 0, 7);
    C3DLine halves = linefix::Line(Pnt3(0, 0, 0), 4, Pnt3(2, 0, 0), 6, 0, 0, 8);
    halves.ipts.push_back(Pnt3(1, 0, 0));
    halves.edges.push_back(0);
    net.AddCLine(inFace);
    net.AddCLine(halves);
    struct Case {
        int id;
        double ratio;
        bool ok;
        Pnt3 point;
        int face;
    } cases[] = {
        {7, 0.5, true, Pnt3(1.2, 1.2, 0), 3},
        {8, 0.25, true, Pnt3(0.5, 0, 0), 4},
        {8, 0.75, true, Pnt3(1.5, 0, 0), 6},
        {1, 0.45, true, Pnt3(4.55, 5.3, 0), FaceOf(m, Pnt3(4.55, 5.3, 0))},
        {1, 1.0, false, Pnt3(), -1},  // not below the length at the end of a line with edge points
        {42, 0.5, false, Pnt3(), -1},
    };
    for (const Case& c : cases) {
        Pnt3 p;
        int face = -1;
        SCOPED_TRACE(::testing::Message() << "id " << c.id << " ratio " << c.ratio);
        ASSERT_EQ(net.GetInfByLenRatio(&m, c.id, c.ratio, p, face), c.ok);
        if (!c.ok) continue;
        EXPECT_LT((p - c.point).GetLength(), 1e-9);
        EXPECT_EQ(face, c.face);
    }
}

TEST(SeamQueries, FirstLineMetInAFace) {
    ZBaseMesh m = Grid();
    CSeamLine net = Cross(m);
    const int f = FaceOf(m, Pnt3(2.3, 5.3, 0));
    const Pnt3 c = (m.GetV(m.GetF(f).GetIndex(0)).Co3d() + m.GetV(m.GetF(f).GetIndex(1)).Co3d() +
                    m.GetV(m.GetF(f).GetIndex(2)).Co3d()) / 3;
    // A piece across H inside the face.
    const Pnt3 a(c.x, 5.1, 0), b(c.x, 5.45, 0);
    ASSERT_EQ(FaceOf(m, a), f);
    ASSERT_EQ(FaceOf(m, b), f);
    Pnt3 x;
    int id = -1;
    ASSERT_TRUE(net.CalGeneralFaceInfo(&m, f, a, b, 0, x, id));
    EXPECT_EQ(id, 1);
    EXPECT_LT((x - Pnt3(c.x, 5.3, 0)).GetLength(), 1e-9);
    cvector<int> excluded;
    excluded.push_back(0);
    EXPECT_FALSE(net.ComputeFirstFace(&m, f, a, b, excluded, 0, x, id));
    EXPECT_FALSE(net.CalGeneralFaceInfo(&m, f, a, b, 1, x, id));  // another layer
    net.GetCLine(0).type = C3DLine::kBoundary;  // a boundary line counts only in a boundary face
    EXPECT_FALSE(net.CalGeneralFaceInfo(&m, f, a, b, 0, x, id));

    // A start point on H; one on no line leaves the list as it was.
    net.GetCLine(0).type = 0;
    cvector<int> touched;
    const Pnt3 start(c.x, 5.3, 0);
    EXPECT_TRUE(net.FilterFirstFace(&m, f, start, a, b, 0, id, touched));
    EXPECT_EQ(id, 1);
    ASSERT_EQ(touched.size(), 1u);
    EXPECT_EQ(touched[0], 0);
    touched.clear();
    touched.push_back(9);
    EXPECT_FALSE(net.FilterFirstFace(&m, f, Pnt3(c.x, 5.2, 0), a, b, 0, id, touched));
    ASSERT_EQ(touched.size(), 1u);
    EXPECT_EQ(touched[0], 9);
}

TEST(SeamQueries, DartAndTuckAdmission) {
    const Pnt3 s(1, 1, 0), e(3, 1, 0), mid(2, 1, 0);
    CSeamLine net;
    net.AddCLine(linefix::Line(Pnt3(3, 0, 0), 0, Pnt3(3, 2, 0), 0, 0, C3DLine::kCuttingLine, 10));
    net.AddCLine(linefix::Line(Pnt3(2, 0, 0), 0, Pnt3(2, 2, 0), 0, 0, C3DLine::kTuck, 11));
    net.AddCLine(linefix::Line(Pnt3(2, 0, 0), 0, Pnt3(2, 2, 0), 0, 0, C3DLine::kCuttingLine, 12));
    net.AddCLine(linefix::Line(Pnt3(2, 0, 0), 0, Pnt3(2, 2, 0), 0, 0, C3DLine::kDart, 13));
    struct Case {
        int type;
        std::vector<std::pair<int, Pnt3>> crossings;
        bool admitted;
    } cases[] = {
        {C3DLine::kDart, {{10, e}}, false},              // ends on a cut line at its own end point
        {C3DLine::kDart, {{12, mid}}, true},             // crossed in its middle by a cut line
        {C3DLine::kDart, {{11, mid}}, true},             // crosses a tuck
        {C3DLine::kDart, {}, false},
        {C3DLine::kDart, {{10, e}, {12, mid}}, true},
        {C3DLine::kDart, {{13, mid}}, true},             // a dart crossed by a dart away from its start
        {C3DLine::kDart, {{42, mid}}, false},            // a line the network no longer has
        {C3DLine::kCuttingLine, {{12, mid}}, false},
    };
    for (const Case& c : cases) {
        C3DLine l = linefix::Line(s, 0, e, 0, 0, c.type, 1);
        for (const auto& [id, x] : c.crossings) AddCrossing(l, x, id, 0);
        EXPECT_EQ(net.IsInterCLineOrDartOrTuck(l), c.admitted) << &c - cases;
    }
    C3DLine tuck = linefix::Line(s, 0, e, 0, 0, C3DLine::kTuck, 1);
    EXPECT_FALSE(net.IsTuckInterOtherLines(tuck));
    AddCrossing(tuck, mid, 12, 0);
    EXPECT_TRUE(net.IsTuckInterOtherLines(tuck));
    C3DLine cut = linefix::Line(s, 0, e, 0, 0, 0, 1);
    AddCrossing(cut, Pnt3(2, 0, 0), 11, 0);  // at the tuck's own end
    EXPECT_FALSE(net.IsInterDartorTuck(cut));
    AddCrossing(cut, mid, 11, 0);
    EXPECT_TRUE(net.IsInterDartorTuck(cut));
}
