#pragma once
// Small design models built in code for the design-model tests.
#include "core/piece/tests/PieceFixtures.h"
#include "model/ZModel.h"

namespace model_fixtures {

using namespace qorb;
using piece_fixtures::Grid;
using piece_fixtures::Spline;

// A flattened piece (its refined mesh is not flattened) of n x 1 squares with the given id and layer and one outline spline.
inline CToyMesh* Piece(int id, int layer = 0, int n = 1) {
    auto* p = new CToyMesh(Grid(n, 1));
    p->ComputeNormals(false, true);  // what the piece reader rebuilds
    p->m_MeshId = id;
    p->SetUnwrappedMeshLayerId(layer);
    p->SetUnwrappedFlag(true);
    p->m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(n, 0, 0), Pnt3(n, 1, 0)}));
    return p;
}

// A model whose pieces have the given ids (all on layer 0), the work slot kept last.
inline void AddPieces(ZModel& m, std::initializer_list<int> ids) {
    for (int id : ids) {
        m.InsertOneUnwrappedMesh(m.GetUnwrappedMeshSize() - 1, Piece(id));
        CToyMesh* refined = Piece(id);
        refined->SetUnwrappedFlag(false);
        m.InsertOneRefinedMesh(m.GetRefinedMeshSize() - 1, refined);
    }
}

// A pattern whose outline is one line from (x0, y0) to (x1, y1).
inline CPattern Pattern(int id, double x0, double y0, double x1, double y1) {
    CPattern p;
    p.m_MeshId = id;
    CLineArray2D l;
    l.segments.push_back(Pnt4(x0, y0, x1, y1));
    p.m_LineArr.push_back(l);
    return p;
}

}  // namespace model_fixtures
