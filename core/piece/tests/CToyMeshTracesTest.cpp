// Cut-line traces of a flattened piece chained, joined and completed along the boundary.
#include <gtest/gtest.h>

#include <vector>

#include "core/piece/CToyMesh.h"
#include "core/piece/tests/PieceFixtures.h"

using namespace qorb;
using piece_fixtures::Grid;

namespace {

std::vector<int> Ints(const cvector<int>& v) { return std::vector<int>(v.begin(), v.end()); }

// A 6 x 1 strip: bottom vertices 0 ... 6, top 7 ... 13.
struct Strip {
    CToyMesh t{Grid(6, 1)};

    // The trace along the given vertices, edges found from them.
    _clineInformIn2D Trace(std::vector<int> vs, int cline, int key, int type = 0) {
        _clineInformIn2D r;
        for (size_t k = 0; k < vs.size(); ++k) {
            r.vertexIds.push_back(vs[k]);
            if (k > 0) r.edgeIds.push_back(t.GetEdgeIdBy2Pts(vs[k - 1], vs[k]));
        }
        r.clineId = cline;
        r.sortKey = key;
        r.type = type;
        return r;
    }
};

C3DSpline SplineOf(int id, std::vector<int> clines) {
    C3DSpline s;
    s.SetID(id);
    cvector<int> ids;
    for (int c : clines) ids.push_back(c);
    s.SetClineIdOf3DSpline(ids);
    return s;
}

}  // namespace

TEST(TraceTidying, JoiningChainsEndToEndAndReversesWhereNeeded) {
    Strip s;
    cvector<_clineInformIn2D> in, out;
    s.t.ConverSelClines2One(in, out);
    EXPECT_EQ(out.size(), 0u);

    in.push_back(s.Trace({0, 1, 2}, 5, 0));
    s.t.ConverSelClines2One(in, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(Ints(out[0].lineArray), (std::vector<int>{5}));

    // B's last edge meets A's last vertex: B is appended backwards; C meets A's first vertex
    in.push_back(s.Trace({4, 3, 2}, 6, 1));
    in.push_back(s.Trace({7, 0}, 8, 2));
    in.push_back(s.Trace({11, 12}, 9, 3));  // meets nobody
    s.t.ConverSelClines2One(in, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(Ints(out[0].vertexIds), (std::vector<int>{4, 3, 2, 1, 0, 7}));
    EXPECT_EQ(out[0].edgeIds.size(), 5u);
    EXPECT_EQ(Ints(out[0].lineArray), (std::vector<int>{5, 6, 8}));
    EXPECT_EQ(Ints(out[1].vertexIds), (std::vector<int>{11, 12}));
    EXPECT_EQ(in.size(), 4u);  // the input stays

    // sorted by key first: the trace with the smaller key leads
    cvector<_clineInformIn2D> rev;
    rev.push_back(s.Trace({2, 3}, 1, 9));
    rev.push_back(s.Trace({0, 1, 2}, 2, 3));
    s.t.ConverSelClines2One(rev, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(Ints(out[0].vertexIds), (std::vector<int>{0, 1, 2, 3}));
}

TEST(TraceTidying, TracesOfOneSplineJoinWhenTheirKeysFollow) {
    struct Case {
        std::vector<int> keys;
        size_t traces;
    } cases[] = {{{4, 5, 6}, 1}, {{4, 7, 8}, 2}};
    for (const Case& k : cases) {
        Strip s;
        s.t.m_ClineInfo2D.push_back(s.Trace({0, 1, 2}, 10, k.keys[0]));
        s.t.m_ClineInfo2D.push_back(s.Trace({2, 3, 4}, 11, k.keys[1]));
        s.t.m_ClineInfo2D.push_back(s.Trace({4, 5, 6}, 12, k.keys[2]));
        // the rest of the boundary is one more cut line of its own
        s.t.m_ClineInfo2D.push_back(s.Trace({6, 13, 12, 11, 10, 9, 8, 7, 0}, 20, 0));
        cvector<C3DSpline> splines;
        splines.push_back(SplineOf(77, {10, 11, 12}));
        s.t.GetCLineInfoAfterUnwrapping(splines);
        ASSERT_EQ(s.t.m_ClineInfo2D.size(), k.traces + 1) << k.keys[1];
        EXPECT_EQ(s.t.m_ClineInfo2D[0].clineId, 20);  // untidied traces stay in front
        for (size_t i = 1; i < s.t.m_ClineInfo2D.size(); ++i) EXPECT_EQ(s.t.m_ClineInfo2D[i].clineId, 77);
        if (k.traces == 1) {
            EXPECT_EQ(Ints(s.t.m_ClineInfo2D[1].vertexIds), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
            EXPECT_EQ(Ints(s.t.m_ClineInfo2D[1].lineArray), (std::vector<int>{10, 11, 12}));
        } else {
            EXPECT_EQ(Ints(s.t.m_ClineInfo2D[1].vertexIds), (std::vector<int>{0, 1, 2}));
            EXPECT_EQ(Ints(s.t.m_ClineInfo2D[2].vertexIds), (std::vector<int>{2, 3, 4, 5, 6}));
        }
        EXPECT_TRUE(s.t.m_bClineInfoObtained);
    }
}

TEST(TraceTidying, PiecesOfOneCutLineJoinAndBoundaryGapsBecomeTraces) {
    Strip s;
    s.t.m_ClineInfo2D.push_back(s.Trace({0, 1, 2, 3}, 4, 0, 1));
    s.t.m_ClineInfo2D.push_back(s.Trace({3, 4, 5, 6}, 4, 1, 1));
    s.t.m_ClineInfo2D.push_back(s.Trace({3, 10}, 4, 2, 2));  // same line, other type: stays
    cvector<C3DSpline> none;
    s.t.GetCLineInfoAfterUnwrapping(none);
    ASSERT_EQ(s.t.m_ClineInfo2D.size(), 3u);
    const _clineInformIn2D& lone = s.t.m_ClineInfo2D[0];
    EXPECT_EQ(Ints(lone.vertexIds), (std::vector<int>{3, 10}));
    const _clineInformIn2D& joined = s.t.m_ClineInfo2D[1];
    EXPECT_EQ(Ints(joined.vertexIds), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(joined.lineArray.size(), 0u);
    EXPECT_EQ(joined.clineId, 4);
    // the top and the two sides: from vertex 0 up and along to vertex 6
    const _clineInformIn2D& gap = s.t.m_ClineInfo2D[2];
    EXPECT_EQ(gap.clineId, -1);
    EXPECT_EQ(gap.type, -1);
    EXPECT_EQ(gap.edgeIds.size(), 0u);
    EXPECT_EQ(Ints(gap.vertexIds), (std::vector<int>{0, 7, 8, 9, 10, 11, 12, 13, 6}));

    // a boundary covered all round gets no extra trace
    Strip c;
    c.t.m_ClineInfo2D.push_back(c.Trace({0, 1, 2, 3, 4, 5, 6, 13, 12, 11, 10, 9, 8, 7, 0}, 1, 0));
    c.t.GetCLineInfoAfterUnwrapping(none);
    EXPECT_EQ(c.t.m_ClineInfo2D.size(), 1u);
}
