// Seam-line relations between pieces: shared cut lines, darts inside one piece, and boundary lines
// that never relate.
#include <gtest/gtest.h>

#include "core/flatten/LineRelations.h"
#include "core/flatten/tests/FlattenFixtures.h"

using namespace qorb;

namespace {

C3DLine Line(int type, int father, const Pnt3& a, const Pnt3& b, int source = -1) {
    C3DLine l;
    l.type = type;
    l.fatherId = father;
    l.sourceType = source;
    l.Setcpt(a, 0);
    l.Setcpt(b, 1);
    return l;
}

}  // namespace

TEST(LineRelations, SharedLinesDartsAndBorders) {
    const Pnt3 A(0, 0, 0), B(10, 0, 0), C(10, 10, 0), D(0, 10, 5), E(5, 20, 5), F(30, 30, 0);
    std::vector<CToyMesh> pieces(3, flatfix::Piece(flatfix::GridSoup(2, 2)));
    CSeamLine* nets[3] = {&pieces[0].GetOri3DCline(), &pieces[1].GetOri3DCline(), &pieces[2].GetOri3DCline()};
    nets[0]->AddCLine(Line(C3DLine::kBoundary, 10, A, B));
    nets[0]->AddCLine(Line(C3DLine::kCuttingLine, 20, B, C));
    nets[0]->AddCLine(Line(C3DLine::kDart, 30, D, F, 0));
    nets[1]->AddCLine(Line(C3DLine::kBoundary, 10, B, A));           // the same border: never related
    nets[1]->AddCLine(Line(C3DLine::kCuttingLine, 20, C + Pnt3(0.005, 0, 0), B));  // reversed, within 0.01
    nets[1]->AddCLine(Line(C3DLine::kCuttingLine, 40, D, E));
    nets[2]->AddCLine(Line(C3DLine::kCuttingLine, 40, E, D));
    nets[2]->AddCLine(Line(C3DLine::kCuttingLine, 20, B, F));        // same father, other ends
    cvector<CToyMesh*> list;
    for (CToyMesh& p : pieces) list.push_back(&p);
    cvector<C3DSpline> splines;
    cvector<_LineRelation> out;
    GetMeshLineRelation(list, splines, out);

    struct Expected {
        int first, second, father, index0, index1;
    };
    const Expected expected[] = {{0, 1, 20, 1, 1}, {0, -1, 30, 2, -1}, {1, 2, 40, 2, 0}};
    ASSERT_EQ(out.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const _LineRelation& r = out[i];
        EXPECT_EQ(r.firstPiece, expected[i].first) << i;
        EXPECT_EQ(r.secondPiece, expected[i].second) << i;
        ASSERT_EQ(r.ids.size(), 1u) << i;
        EXPECT_EQ(r.ids[0], expected[i].father) << i;
        EXPECT_EQ(r.indices[0][0], expected[i].index0) << i;
        EXPECT_EQ(r.indices[1][0], expected[i].index1) << i;
        EXPECT_TRUE(r.types.empty()) << i;
        // The pieces have no 2D lines to match.
        EXPECT_EQ(r.first2DLine, -1);
        EXPECT_EQ(r.second2DLine, -1);
    }

    cvector<_LineRelation> none;
    GetMeshLineRelation(cvector<CToyMesh*>(), splines, none);
    EXPECT_TRUE(none.empty());
}
