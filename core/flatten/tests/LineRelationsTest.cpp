// Seam-line relations between pieces: shared cut lines, darts inside one piece, and boundary lines
// that never relate.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

namespace {

// A network line that links with its neighbours: layer 0, both ends in control face 0.
C3DLine Linked(int type, int father, const Pnt3& a, const Pnt3& b, int source = -1) {
    C3DLine l = Line(type, father, a, b, source);
    l.layer = 0;
    l.cf[0] = l.cf[1] = 0;
    return l;
}

std::vector<int> V(const cvector<int>& c) { return std::vector<int>(c.begin(), c.end()); }

// A chain as a set of lines: the order of its walk is the network's.
std::vector<int> Sorted(const cvector<int>& c) {
    std::vector<int> v = V(c);
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

TEST(LineRelations, LinesOfOneSplineMergeAlongTheShorterChain) {
    // Three fit-spline lines of one spline, A-B-C-D, in both pieces; in the second piece a line of
    // its own also ends at C, so its chain stops there. A plain cut line in two segments (E-F-G) and
    // one of one segment; and in the first piece two spline darts of a second spline and a dart
    // drawn as a cut line.
    const Pnt3 A(0, 0, 0), B(1, 0, 0), C(2, 0, 0), D(3, 0, 0), E(0, 5, 0), F(1, 5, 0), G(2, 5, 0), H(0, 8, 0), I(1, 8, 0);
    std::vector<CToyMesh> pieces(2, flatfix::Piece(flatfix::GridSoup(1, 1)));
    CSeamLine& n0 = pieces[0].GetOri3DCline();
    CSeamLine& n1 = pieces[1].GetOri3DCline();
    n0.AddCLine(Linked(C3DLine::kFitSpline, 100, A, B));             // 0
    n0.AddCLine(Linked(C3DLine::kFitSpline, 101, B, C));             // 1
    n0.AddCLine(Linked(C3DLine::kFitSpline, 102, C, D));             // 2
    n0.AddCLine(Linked(C3DLine::kCuttingLine, 300, E, F));           // 3
    n0.AddCLine(Linked(C3DLine::kCuttingLine, 300, F, G));           // 4
    n0.AddCLine(Linked(C3DLine::kCuttingLine, 200, H, I));           // 5
    n0.AddCLine(Linked(C3DLine::kDart, 400, Pnt3(0, 12, 0), Pnt3(1, 12, 0), 5));  // 6
    n0.AddCLine(Linked(C3DLine::kDart, 401, Pnt3(1, 12, 0), Pnt3(2, 12, 0), 5));  // 7
    n0.AddCLine(Linked(C3DLine::kDart, 500, Pnt3(0, 15, 0), Pnt3(1, 15, 0), 0));  // 8
    n1.AddCLine(Linked(C3DLine::kCuttingLine, 200, I, H));           // 0
    n1.AddCLine(Linked(C3DLine::kFitSpline, 102, D, C));             // 1
    n1.AddCLine(Linked(C3DLine::kCuttingLine, 300, G, F));           // 2
    n1.AddCLine(Linked(C3DLine::kFitSpline, 101, C, B));             // 3
    n1.AddCLine(Linked(C3DLine::kCuttingLine, 300, F, E));           // 4
    n1.AddCLine(Linked(C3DLine::kFitSpline, 100, B, A));             // 5
    n1.AddCLine(Linked(C3DLine::kCuttingLine, 999, C, Pnt3(2, 3, 0)));  // 6, the second piece's own
    cvector<C3DSpline> splines(2);
    cvector<int> ids;
    for (int id : {100, 101, 102}) ids.push_back(id);
    splines[0].SetClineIdOf3DSpline(ids);
    ids.clear();
    for (int id : {400, 401}) ids.push_back(id);
    splines[1].SetClineIdOf3DSpline(ids);
    cvector<CToyMesh*> list;
    for (CToyMesh& p : pieces) list.push_back(&p);
    cvector<_LineRelation> out;
    GetMeshLineRelation(list, splines, out);

    struct Expected {
        int second;
        std::vector<int> ids, first, secondIdx, chain0, chain1;
    };
    const std::vector<Expected> expected = {
        // The spline's lines follow the second piece's chain, A-B-C, shorter than the first's; the
        // chain of the first piece, not used, is kept.
        {1, {100, 101}, {0, 1}, {5, 3}, {0, 1, 2}, {}},
        // C-D starts its own chain, one line long in the second piece.
        {1, {102}, {2}, {1}, {0, 1, 2}, {}},
        // The plain cut line: both segments by their father id, chains of the same length.
        {1, {300, 300}, {3, 4}, {4, 2}, {}, {}},
        {1, {200}, {5}, {0}, {}, {}},
        // Inside the first piece: the spline darts as one line, the drawn dart on its own.
        {-1, {400, 401}, {6, 7}, {-1, -1}, {}, {}},
        {-1, {500}, {8}, {-1}, {}, {}},
    };
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const _LineRelation& r = out[int(i)];
        EXPECT_EQ(r.firstPiece, 0) << i;
        EXPECT_EQ(r.secondPiece, expected[i].second) << i;
        EXPECT_EQ(V(r.ids), expected[i].ids) << i;
        EXPECT_EQ(V(r.indices[0]), expected[i].first) << i;
        EXPECT_EQ(V(r.indices[1]), expected[i].secondIdx) << i;
        EXPECT_EQ(Sorted(r.chains[0]), expected[i].chain0) << i;
        EXPECT_EQ(Sorted(r.chains[1]), expected[i].chain1) << i;
        EXPECT_TRUE(r.types.empty()) << i;
    }
}

namespace {

// A 2D line of the piece whose trace holds the line ids (or, with none, stands for its own id)
// and runs through the vertices.
void Add2DLine(CToyMesh& piece, std::initializer_list<int> lineIds, int ownId, std::initializer_list<int> vertices) {
    _clineInformIn2D t;
    for (int id : lineIds) t.lineArray.push_back(id);
    t.clineId = ownId;
    for (int v : vertices) t.vertexIds.push_back(v);
    CLineArray2D line;
    line.innerId = int(piece.m_ClineInfo2D.size());
    piece.m_ClineInfo2D.push_back(t);
    piece.AddLines(line);
}

_LineRelation Relation(int first, int second, std::initializer_list<int> fathers, std::initializer_list<int> index0,
                       std::initializer_list<int> index1) {
    _LineRelation r;
    r.firstPiece = first;
    r.secondPiece = second;
    for (int f : fathers) r.ids.push_back(f);
    for (int i : index0) r.indices[0].push_back(i);
    for (int i : index1) r.indices[1].push_back(i);
    return r;
}

}  // namespace

TEST(LineRelations, RelationsFindTheirTwoDimensionalLines) {
    // Two pieces on a 2 x 2 grid; vertex v of the grid lies at (v % 3, v / 3, 0).
    std::vector<CToyMesh> pieces(2, flatfix::Piece(flatfix::GridSoup(2, 2)));
    const auto at = [](int v) { return Pnt3(v % 3, v / 3, 0); };
    // The seam of father 20 is line id 7 in both networks; now it runs from vertex 0 to vertex 2.
    for (CToyMesh& p : pieces) {
        C3DLine l = Line(C3DLine::kCuttingLine, 20, at(0), at(2));
        l.id = 7;
        p.GetOri3DCline().AddCLine(Line(C3DLine::kCuttingLine, 20, at(0), at(6)));
        p.GetOri3DCline().GetCLine(0).id = 7;
        p.Get3DCline().AddCLine(l);
    }
    // First piece: a trace of the seam through one end only, then one through both ends.
    Add2DLine(pieces[0], {20}, -1, {0, 4});
    Add2DLine(pieces[0], {21, 20}, -1, {0, 1, 2});
    // Second piece: a trace through both ends but of another line, one holding vertex 0 twice, the
    // seam's own, and a trace that stands for the seam by its own id.
    Add2DLine(pieces[1], {21}, -1, {0, 1, 2});
    Add2DLine(pieces[1], {20}, -1, {0, 0, 2});
    Add2DLine(pieces[1], {}, 20, {2, 1, 0});
    // Lines of a dart inside the first piece and of a seam of several lines.
    Add2DLine(pieces[0], {30}, -1, {});
    Add2DLine(pieces[0], {}, 30, {});
    Add2DLine(pieces[0], {30}, -1, {});
    Add2DLine(pieces[0], {40, 41}, -1, {});
    Add2DLine(pieces[1], {41}, -1, {});
    Add2DLine(pieces[1], {}, 40, {});
    Add2DLine(pieces[1], {41, 42, 40}, -1, {});
    cvector<CToyMesh*> list;
    for (CToyMesh& p : pieces) list.push_back(&p);

    cvector<_LineRelation> relations;
    relations.push_back(Relation(0, 1, {20}, {0}, {0}));
    relations.push_back(Relation(0, -1, {30}, {5}, {-1}));
    relations.push_back(Relation(0, 1, {40, 41}, {1, 2}, {3, 4}));
    relations.push_back(Relation(0, -1, {50}, {6}, {-1}));    // no 2D line holds it
    relations.push_back(Relation(0, 1, {20}, {9}, {0}));      // no such line in the first network
    FindCorr2DLine(list, relations);
    const int expected[][2] = {{1, 2}, {2, 3}, {5, 5}, {-1, -1}, {-1, 2}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(relations[i].first2DLine, expected[i][0]) << i;
        EXPECT_EQ(relations[i].second2DLine, expected[i][1]) << i;
    }
}
