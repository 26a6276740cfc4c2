// Points on pieces in the real offscreen 2D view of the sample design: the point pick (exact cursor,
// nearest of overlapping discs, refusals).
#include "PatItemsFixture.h"

using view2dtest::PatItems;

namespace {

class PatPoints : public PatItems {};

TEST_F(PatPoints, PickPointTakesTheDiscUnderTheCursorAndTheNearerOfTwo) {
    qorb::CToyMesh& p = Piece(0);
    const qorb::Pnt3 c = Middle(0);
    const double px = PerPixel();
    p.m_MarkPts.clear();
    EXPECT_EQ(E().PickPoint(At(c), &p), -1) << "no points";
    // Two discs of radius 10 pixels, centres 6 pixels apart on either side of the cursor's spot.
    p.m_MarkPts.push_back(PointAt(c + qorb::Pnt3(-4 * px, 0, 0), 10 * px));
    p.m_MarkPts.push_back(PointAt(c + qorb::Pnt3(2 * px, 0, 0), 10 * px));
    const CPoint at = At(c);
    EXPECT_EQ(E().PickPoint(at, &p), 1) << "both discs hit: the centre 2 px away wins over the one 4 px away";
    EXPECT_EQ(E().PickPoint(At(c + qorb::Pnt3(-12 * px, 0, 0)), &p), 0) << "only the first disc";
    EXPECT_EQ(E().PickPoint(At(c + qorb::Pnt3(0, 30 * px, 0)), &p), -1) << "beside both";
    EXPECT_EQ(E().PickPoint(at, nullptr), -1);
    // A hidden layer hides its points from the pick.
    qorb::cvector<bool> shown = M().GetIsLayerShowArray();
    const int layer = p.GetUnwrappedMeshLayerId();
    ASSERT_GE(layer, 0);
    if (int(shown.size()) <= layer) shown.resize(layer + 1, true);
    shown[layer] = false;
    M().SetIsLayerShowArray(&shown);
    EXPECT_EQ(E().PickPoint(at, &p), -1);
}

} // namespace
