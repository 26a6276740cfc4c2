// The 2D piece picks against outside oracles on the sample design: where no triangle lies under a
// click, the piece whose outline holds it is the one GEOS (shapely) says contains the point; a face
// pick answers the triangle matplotlib's TrapezoidMapTriFinder finds.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

#include "PatViewWindow.h"
#include "ShapelyProbe.h"
#include "TriFinderProbe.h"
#include "model/ZModel.h"

using view2dtest::PatViewWindow;

namespace {

// Checks piece and face picking by sweeping a grid of window pixels over the opened design and
// comparing each answer with an external geometry library. Each pixel is used twice: as the click
// given to the edit engine, and, through ModelOf, as the pattern-space point given to the library.
// The two lists therefore have to stay index for index in step. Points too close to an edge are
// left out, and the closing counts keep a test from passing on a sweep that compared next to
// nothing.
class PatPickOracle : public ::testing::Test {
protected:
    // A skip or a failed assertion here also keeps the test body from running, so the tests can
    // use the window and model unchecked.
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        w.view->ZoomAll();
    }
    CPatEditEngine& E() { return w.view->GetEditEngine(); }
    qorb::ZModel& M() { return *w.Model(); }
    qorb::CToyMesh& Piece(int i) { return *M().GetUnwrappedMesh(i); }
    // The last slot of the unwrapped meshes is a work slot, not a piece, so it is left out.
    int Count() { return M().GetUnwrappedMeshSize() - 1; }
    // The conversion depends on the camera that SetProjection loads, so it has to run between
    // BeginScene and EndScene.
    qorb::Pnt3 ModelOf(CPoint p) {
        w.view->GetGL().BeginScene();
        w.view->SetProjection();
        qorb::Pnt3 m = w.view->GetGL().Conv2Dto3D(p.x, p.y, qorb::Pnt3());
        w.view->GetGL().EndScene();
        return m;
    }
    // Model units covered by one pixel: a view size of 250 in a window 500 wide gives 2 * 250 /
    // 500 = 1.
    double PerPixel() { return 2 * w.view->GetViewSize() / w.view->GetGL().Width(); }
    PatViewWindow w;
};

TEST_F(PatPickOracle, WhereNoTriangleIsTheOutlineThatGeosSaysContainsThePointIsPicked) {
    if (!view2dtest::HaveShapely()) GTEST_SKIP() << "no python3-shapely";
    // The outer index is the piece number, which lets the oracle's outline index be compared
    // directly with PickPiece; a piece without lines keeps an empty entry.
    std::vector<std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>>> outlines;
    outlines.resize(size_t(Count()));
    for (int i = 0; i < Count(); ++i)
        for (const qorb::CLineArray2D& line : std::as_const(Piece(i)).GetLineArr())
            for (const qorb::Pnt4& s : line.segments) outlines[size_t(i)].push_back({{s.x, s.y}, {s.z, s.w}});
    // Points of the whole pane where no piece's triangles lie: only the outlines can answer there.
    std::vector<CPoint> clicks;
    std::vector<std::pair<double, double>> queries;
    // 125 steps each way, 1 to 497, so at most 15625 clicks.
    for (int y = 1; y < 500; y += 4)
        for (int x = 1; x < 500; x += 4) {
            const CPoint p(x, y);
            bool face = false;
            for (int i = 0; i < Count() && !face; ++i) face = E().PickPieceFace(p, &Piece(i)) != -1;
            if (face) continue;
            const qorb::Pnt3 m = ModelOf(p);
            clicks.push_back(p);
            queries.emplace_back(m.x, m.y);
        }
    const std::vector<view2dtest::Containment> geos = view2dtest::ShapelyContaining(outlines, queries, ::testing::TempDir());
    ASSERT_EQ(geos.size(), clicks.size());
    int inside = 0, outside = 0;
    for (size_t k = 0; k < clicks.size(); ++k) {
        // On an outline the winding and GEOS may round either way.
        if (geos[k].distance < 1e-6 * PerPixel()) continue;
        // Both sides use -1 for no piece.
        EXPECT_EQ(E().PickPiece(clicks[k], false), geos[k].outline) << clicks[k].x << " " << clicks[k].y;
        (geos[k].outline == -1 ? outside : inside) += 1;
    }
    EXPECT_GT(inside, 30);  // the allowance bands outside the triangles
    EXPECT_GT(outside, 1000);
}

TEST_F(PatPickOracle, TheFacePickAnswersTheTriangleTheTrapezoidMapFinds) {
    if (!corvane::testing::HavePythonModule("matplotlib.tri")) GTEST_SKIP() << "no python3-matplotlib";
    for (int i : {0, 2}) {
        qorb::CToyMesh& piece = Piece(i);
        std::vector<std::pair<double, double>> points;
        std::vector<std::array<int, 3>> tris;
        // Vertices and faces go over in mesh order, so the triangle number found is also the face
        // index.
        for (int v = 0; v < piece.GetVSize(); ++v) points.emplace_back(piece.GetV(v).Co2d().x, piece.GetV(v).Co2d().y);
        for (int f = 0; f < piece.GetFSize(); ++f)
            tris.push_back({piece.GetF(f).GetIndex(0), piece.GetF(f).GetIndex(1), piece.GetF(f).GetIndex(2)});
        const qorb::Pnt4 box = piece.ComputeBoundingBox2D(true, false);
        std::vector<CPoint> clicks;
        std::vector<std::pair<double, double>> queries;
        for (int y = 0; y < 500; y += 2)
            for (int x = 0; x < 500; x += 2) {
                const qorb::Pnt3 m = ModelOf(CPoint(x, y));
                // The margin of 10 model units keeps some clicks just outside the piece, which
                // supply misses.
                if (m.x < box.x - 10 || m.x > box.z + 10 || m.y < box.y - 10 || m.y > box.w + 10) continue;
                clicks.emplace_back(x, y);
                queries.emplace_back(m.x, m.y);
            }
        const std::vector<view2dtest::TriFound> found =
            view2dtest::MatplotlibTriFind(points, tris, queries, ::testing::TempDir());
        ASSERT_EQ(found.size(), clicks.size()) << "piece " << i;
        int hits = 0, misses = 0;
        for (size_t k = 0; k < clicks.size(); ++k) {
            // An edge rasterises to either side within a pixel.
            if (found[k].edgeDistance <= PerPixel()) continue;
            EXPECT_EQ(E().PickPieceFace(clicks[k], &piece), found[k].triangle)
                << "piece " << i << " at " << clicks[k].x << " " << clicks[k].y;
            (found[k].triangle == -1 ? misses : hits) += 1;
        }
        // Without these floors, a view showing the piece too small or off the pane would pass with
        // hardly a comparison.
        EXPECT_GT(hits, 100) << "piece " << i;
        EXPECT_GT(misses, 50) << "piece " << i;
    }
}

}  // namespace
