// Deleting and exchanging layers on a design: which lines, splines and pieces go and which layer
// every one that stays carries afterwards.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "model/LayerEdits.h"
#include "model/tests/ModelFixtures.h"

using namespace qorb;
using model_fixtures::Piece;

namespace {

C3DLine Line(int id, int layer) {
    C3DLine l;
    l.SetId(id);
    l.SetLayerIndex(layer);
    return l;
}

C3DSpline SplineOn(int id, int layer) {
    C3DSpline s;
    s.SetID(id);
    s.SetLayerIndex(layer);
    return s;
}

// Three layers: lines 10.. and splines 20.. on the layers given; pieces 1.. on theirs, each with one
// cut line of its own (id 100 + piece id) and a refined mesh on the same layer.
struct Design {
    ZModel m;
    Design(std::vector<int> lineLayers, std::vector<int> splineLayers, std::vector<int> pieceLayers) {
        m.SetLayersCount(3);
        for (int i = 0; i < int(lineLayers.size()); ++i) m.GetCutLine().AddCLine(Line(10 + i, lineLayers[i]));
        for (int i = 0; i < int(splineLayers.size()); ++i) m.AddA3DSpline(SplineOn(20 + i, splineLayers[i]));
        for (int i = 0; i < int(pieceLayers.size()); ++i) {
            CToyMesh* p = Piece(1 + i, pieceLayers[i]);
            p->Get3DCline().AddCLine(Line(101 + i, pieceLayers[i]));
            // The model already ends with its work slot, so inserting at size - 1 puts each piece
            // in front of it and keeps the pieces in id order. The refined mesh goes in the same
            // way, so one index reaches both.
            m.InsertOneUnwrappedMesh(m.GetUnwrappedMeshSize() - 1, p);
            m.InsertOneRefinedMesh(m.GetRefinedMeshSize() - 1, Piece(1 + i, pieceLayers[i]));
        }
    }
    // (id, layer) of each network line, spline and piece (with its own line's layer and the refined
    // mesh's id and layer), the work slot last.
    std::vector<std::pair<int, int>> Lines() const {
        std::vector<std::pair<int, int>> r;
        for (unsigned i = 0; i < m.GetCutLine().GetCLineSize(); ++i)
            r.emplace_back(m.GetCutLine().GetCLine(i).GetId(), m.GetCutLine().GetCLine(i).GetLayerIndex());
        return r;
    }
    std::vector<std::pair<int, int>> Splines() const {
        std::vector<std::pair<int, int>> r;
        for (const C3DSpline& s : m.Get3DSplineArray()) r.emplace_back(s.GetID(), s.GetLayerIndex());
        return r;
    }
    // A row has six numbers for a piece built here and four for the work slot, which has no cut
    // line to report. Expected rows must match that width as well as the values.
    std::vector<std::vector<int>> Pieces() {
        std::vector<std::vector<int>> r;
        for (int i = 0; i < m.GetUnwrappedMeshSize(); ++i) {
            const CToyMesh* p = m.GetUnwrappedMesh(i);
            const CToyMesh* refined = m.GetRefined3DMesh(i);
            std::vector<int> row = {p->m_MeshId, p->GetUnwrappedMeshLayerId()};
            if (p->Get3DCline().GetCLineSize() > 0)
                row.insert(row.end(), {p->Get3DCline().GetCLine(0).GetId(), p->Get3DCline().GetCLine(0).GetLayerIndex()});
            if (refined) row.insert(row.end(), {refined->m_MeshId, refined->GetUnwrappedMeshLayerId()});
            r.push_back(row);
        }
        return r;
    }
};

using Pairs = std::vector<std::pair<int, int>>;
using Rows = std::vector<std::vector<int>>;

} // namespace

TEST(LayerEdits, RemovingALayerDeletesItsEntitiesAndMovesTheHigherOnesDown) {
    Design d({0, 1, 2, -1, 1}, {1, 2, 0}, {0, 1, 2, 1});
    // Taken before the removal, because the work slot's index drops from 4 to 2 once two pieces
    // are gone.
    const int workId = d.m.GetUnwrappedMesh(d.m.GetUnwrappedMeshSize() - 1)->m_MeshId;
    d.m.SetCurLayerId(2);
    RemoveLayerEntities(d.m, 1);
    EXPECT_EQ(d.Lines(), (Pairs{{10, 0}, {12, 1}, {13, -1}}));
    EXPECT_EQ(d.Splines(), (Pairs{{21, 1}, {22, 0}}));
    // Pieces 2 and 4 go. Piece 3 moves from layer 2 to 1 in all three places that hold its layer:
    // the piece, its own line and its refined mesh.
    EXPECT_EQ(d.Pieces(), (Rows{{1, 0, 101, 0, 1, 0}, {3, 1, 103, 1, 3, 1}, {workId, 0, workId, 0}}));
    EXPECT_EQ(d.m.GetLayersCount(), 2);
    // The current layer was 2, above the removed one, so it follows its layer down to 1.
    EXPECT_EQ(d.m.GetCurLayerId(), 1);
}

// The work slot is on layer 0 too, so a removal that matched by layer alone would take it along
// with both pieces.
TEST(LayerEdits, RemovingLayerZeroNeverDeletesTheWorkPiece) {
    Design d({0, 0}, {0}, {0, 0});
    d.m.SetCurLayerId(0);
    ASSERT_EQ(d.m.GetUnwrappedMeshSize(), 3);
    RemoveLayerEntities(d.m, 0);
    EXPECT_TRUE(d.Lines().empty());
    EXPECT_TRUE(d.Splines().empty());
    EXPECT_EQ(d.m.GetUnwrappedMeshSize(), 1);
    EXPECT_EQ(d.m.GetRefinedMeshSize(), 1);
    // The current layer is the removed one here, and the index stays at 0 instead of dropping to
    // -1.
    EXPECT_EQ(d.m.GetCurLayerId(), 0);
}

TEST(LayerEdits, ExchangingTwoLayersAndTheReservedIndex) {
    Design d({0, 1, 2}, {2, 0}, {1, 0, 2});
    // Both directions have to be kept apart: moving 0 to 2 and then 2 to 0 in plain passes would
    // leave everything on layer 0.
    EXPECT_TRUE(SwapLayerEntities(d.m, 0, 2));
    EXPECT_EQ(d.Lines(), (Pairs{{10, 2}, {11, 1}, {12, 0}}));
    EXPECT_EQ(d.Splines(), (Pairs{{20, 0}, {21, 2}}));
    const Rows pieces = d.Pieces();
    EXPECT_EQ(pieces[0], (std::vector<int>{1, 1, 101, 1, 1, 1}));
    EXPECT_EQ(pieces[1], (std::vector<int>{2, 2, 102, 2, 2, 2}));
    EXPECT_EQ(pieces[2], (std::vector<int>{3, 0, 103, 0, 3, 0}));
    // Exchanging a layer with itself counts as success.
    EXPECT_TRUE(SwapLayerEntities(d.m, 1, 1));

    // A piece's own line carrying the reserved index stops the exchange before anything changes.
    d.m.GetUnwrappedMesh(1)->Get3DCline().GetCLine(0).SetLayerIndex(kSwapLayerIndex);
    const Pairs lines = d.Lines();
    EXPECT_TRUE(HasSwapLayerIndex(d.m));
    EXPECT_FALSE(SwapLayerEntities(d.m, 0, 2));
    EXPECT_EQ(d.Lines(), lines);
    // The reserved index is looked for in each kind of holder: a network line here, a spline in
    // the next design, and a piece with its own line and refined mesh in the last.
    Design e({kSwapLayerIndex}, {}, {});
    EXPECT_FALSE(SwapLayerEntities(e.m, 0, 1));
    Design f({}, {kSwapLayerIndex}, {});
    EXPECT_TRUE(HasSwapLayerIndex(f.m));
    Design g({0}, {0}, {kSwapLayerIndex});
    EXPECT_TRUE(HasSwapLayerIndex(g.m));
}

TEST(LayerEdits, NewLayerNamesAndBlankNames) {
    cvector<String> names;
    for (const char* n : {"层 0", "层 2", "层 2(0)"}) names.push_back(String(n));
    EXPECT_EQ(NewLayerName(names, 1).str(), "层 1");
    // Both "层 2" and "层 2(0)" are taken, so the bracketed number goes up to the first free one, 1.
    EXPECT_EQ(NewLayerName(names, 2).str(), "层 2(1)");
    EXPECT_EQ(NewLayerName(names, 0).str(), "层 0(0)");
    EXPECT_EQ(NewLayerName(cvector<String>(), 12).str(), "层 12");
    // The cast gives the null pointer the same type as the other entries, which a braced list in a
    // range-for needs. Null counts as blank, like whitespace alone.
    for (const char* blank : {static_cast<const char*>(""), " ", "\t \n", static_cast<const char*>(nullptr)}) EXPECT_TRUE(IsBlankLayerName(blank));
    for (const char* name : {" a", "层", "x\t"}) EXPECT_FALSE(IsBlankLayerName(name));
}
