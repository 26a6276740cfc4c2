/*
 * Prints the pieces of a built toy and their lines for reading by eye; it holds no assertions.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "samples/BearToy.h"
using namespace qorb;
// names must run parallel to pieces, and GetLineSize also bounds the GetSpline index k.
TEST(Scratch, Pieces) {
    bear::Toy toy = bear::BuildToy();
    for (size_t i = 0; i < toy.pieces.size(); ++i) {
        const CToyMesh& t = toy.pieces[i];
        printf("%s own %u splines %d\n", toy.names[i].c_str(), t.Get3DCline().GetCLineSize(), t.GetSplineSize());
        for (int k = 0; k < t.GetLineSize(); ++k) { const CSpline& s = t.GetSpline(k); printf("   line %d clid %d seg %u ctrl %d seam %d (%.2f %.2f)->(%.2f %.2f)\n", k, t.GetLine(k).clineId, t.GetLine(k).segments.size(), s.GetCtrlPtCount(), t.IsSeamBoundarySpl(k), s.p(0).x, s.p(0).y, s.pBack().x, s.pBack().y); }
    }
}
