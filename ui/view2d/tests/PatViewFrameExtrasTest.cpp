// What a frame and zoom to all do beyond drawing the pieces, on the sample design in a real offscreen
// view: the squares at marked open spline ends (stale entries skipped), a frame leaving the pick grids
// as they were built while a write to a piece's lines rebuilds them, and zoom to all in layout mode
// showing the sheet's width.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "model/ZModel.h"

using view2dtest::Frame;
using view2dtest::PatViewWindow;
using view2dtest::RenderAndRead;
using view2dtest::WindowOf;

namespace {

bool Green(std::uint32_t c) { return ((c >> 8) & 0xFF) > 150 && (c >> 16) < 100 && (c & 0xFF) < 100; }

int CountGreen(const Frame& f, int x, int y, int r) {
    int n = 0;
    for (int j = std::max(0, y - r); j <= std::min(f.h - 1, y + r); ++j)
        for (int i = std::max(0, x - r); i <= std::min(f.w - 1, x + r); ++i) n += Green(f.At(i, j));
    return n;
}

class PatViewFrameExtras : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        for (int i = 0; i < Count(); ++i) w.doc.State().m_EditPieces.push_back(i);
        w.view->showRuler = false;
        w.view->ZoomAll();
    }
    int Count() { return w.Model()->GetUnwrappedMeshSize() - 1; }
    qorb::CToyMesh& Piece(int i) { return *w.Model()->GetUnwrappedMesh(i); }
    double ShownHeight() {
        CPatView& v = *w.view;
        v.GetGL().BeginScene();
        v.SetProjection();
        const double h = v.GetGL().Conv2Dto3D(0, 0, qorb::Pnt3()).y -
                         v.GetGL().Conv2Dto3D(0, v.GetGL().Height(), qorb::Pnt3()).y;
        v.GetGL().EndScene();
        return h;
    }
    PatViewWindow w;
};

TEST_F(PatViewFrameExtras, MarkedOpenSplineEndsGetASquareInTheModelColoursInverse) {
    // Model colour magenta: the squares are green (0xFFFFFF minus it).
    w.modelView->m_Colors.crModel = RGB(255, 0, 255);
    qorb::CToyMesh& piece = Piece(0);
    ASSERT_GE(piece.GetSplineSize(), 2);
    const qorb::CSpline& a = piece.GetSpline(0);
    const qorb::CSpline& b = piece.GetSpline(1);
    const qorb::Pnt3 aStart = WindowOf(*w.view, a.p(0)), aEnd = WindowOf(*w.view, a.p(a.size() - 1));
    const qorb::Pnt3 bEnd = WindowOf(*w.view, b.p(b.size() - 1));
    const Frame before = RenderAndRead(*w.view);
    // Stale entries (from a file or an edit) name no spline: skipped, the rest still drawn.
    piece.m_UnlinkedSplEnds.clear();
    piece.m_UnlinkedSplEnds.push_back({99, true, true});
    piece.m_UnlinkedSplEnds.push_back({-1, true, true});
    piece.m_UnlinkedSplEnds.push_back({0, true, false});
    piece.m_UnlinkedSplEnds.push_back({1, false, true});
    const Frame after = RenderAndRead(*w.view, "spline_end_marks");
    auto ring = [](const Frame& f, const qorb::Pnt3& p) { return CountGreen(f, int(p.x), int(p.y), 7); };
    // Half the pick size (10) on each side: a square ring of about 40 pixels round each marked end.
    EXPECT_GT(ring(after, aStart) - ring(before, aStart), 20);
    EXPECT_GT(ring(after, bEnd) - ring(before, bEnd), 20);
    if (std::hypot(aEnd.x - aStart.x, aEnd.y - aStart.y) > 20 && std::hypot(aEnd.x - bEnd.x, aEnd.y - bEnd.y) > 20) {
        EXPECT_EQ(ring(after, aEnd), ring(before, aEnd)) << "the end flag of spline 0 is not set";
    }
    // Only the stale entries: the frame is the one without marks.
    piece.m_UnlinkedSplEnds.resize(2);
    const Frame stale = RenderAndRead(*w.view);
    EXPECT_EQ(stale.px, before.px);
}

TEST_F(PatViewFrameExtras, AFrameLeavesThePickGridsAndAWriteToTheLinesRebuildsThem) {
    CPatEditEngine& e = w.view->GetEditEngine();
    const CPoint at(3, 3);  // no text there: the pick by items reads every piece's lines
    for (int i = 0; i < 2; ++i) e.PickPiece(at, true);
    const int built = e.GetPickIndex().BuildCount();
    RenderAndRead(*w.view);
    w.view->ZoomAll();
    e.PickPiece(at, true);
    EXPECT_EQ(e.GetPickIndex().BuildCount(), built);
    // A segment moved in place through the piece's lines: that piece's line grid is built again, and
    // the culled pick by items still answers as the pass over every segment.
    qorb::CLineArray2D& line = Piece(1).m_LineArr[0];
    ASSERT_FALSE(line.segments.empty());
    line.segments[0].x += 0.5;
    e.PickPiece(at, true);
    EXPECT_EQ(e.GetPickIndex().BuildCount(), built + 1);
    for (int y = 10; y < 500; y += 25)
        for (int x = 10; x < 500; x += 25) {
            e.m_bPickCull = true;
            const int culled = e.PickPieceByItems(CPoint(x, y));
            e.m_bPickCull = false;
            EXPECT_EQ(culled, e.PickPieceByItems(CPoint(x, y))) << x << " " << y;
        }
    e.m_bPickCull = true;
}

TEST_F(PatViewFrameExtras, ZoomAllInLayoutModeShowsTheSheetWidth) {
    CPatView& v = *w.view;
    v.layoutMode = true;
    const struct {
        double scale, sheet, shown;
    } rows[] = {{1, 900, 900}, {1, 300, 300}, {2, 300, 600}};
    for (const auto& r : rows) {
        w.doc.State().m_MeshScale = r.scale;
        w.Model()->m_SheetWidth = r.sheet;
        v.ZoomAll();
        EXPECT_NEAR(ShownHeight(), r.shown, r.shown * 0.01) << r.sheet << " at scale " << r.scale;
    }
    // No sheet yet: the camera stays.
    const double before = v.GetViewSize();
    w.Model()->m_SheetWidth = 0;
    v.ZoomAll();
    EXPECT_EQ(v.GetViewSize(), before);
    w.doc.State().m_MeshScale = 1;
}

}  // namespace
