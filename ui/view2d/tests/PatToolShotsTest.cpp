// The notch tool and the button-hole tool as a user sees them in the 2D view of the sample design,
// started by their starters and used with real mouse events offscreen: each frame after the click
// differs from the frame before it only around what the click put on the piece, and there it does.
// With CORVANE_SNAPSHOT_DIR set the frames are kept as PNG files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "model/ZModel.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/tests/DialogControl.h"

using qorb::Pnt3;
using view2dtest::Frame;
using view2dtest::PatViewWindow;
using view2dtest::WindowOf;

namespace {

// The box of the pixels two frames disagree on, and how many.
struct Changed {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, count = 0;
};
Changed Difference(const Frame& a, const Frame& b) {
    Changed c;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x)
            if (a.At(x, y) != b.At(x, y)) {
                ++c.count;
                c.x0 = std::min(c.x0, x), c.y0 = std::min(c.y0, y);
                c.x1 = std::max(c.x1, x), c.y1 = std::max(c.y1, y);
            }
    return c;
}

class PatToolShots : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        w.view->ZoomAll();
        for (int i = 0; i + 1 < M().GetUnwrappedMeshSize(); ++i) w.doc.State().m_EditPieces.push_back(M().GetUnwrappedMesh(i)->m_MeshId);
        M().SetSelUnwrappedMeshIdx(0);
        M().ClearSelUnwrappedMeshIdxArr();
        M().AddSelUnwrappedMeshIdx(0);
        w.view->ZoomAll();
    }
    qorb::ZModel& M() { return *w.Model(); }
    qorb::CToyMesh& Piece() { return *M().GetUnwrappedMesh(0); }
    QPoint At(const Pnt3& p) {
        const Pnt3 s = WindowOf(*w.view, Pnt3(p.x, p.y, 0));
        return QPoint(int(std::lround(s.x)), int(std::lround(s.y)));
    }
    void Click(QPoint at) {
        w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::LeftButton);
        w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at);
    }
    // The window box of model points, widened by margin pixels.
    Changed BoxOf(std::initializer_list<Pnt3> pts, int margin) {
        Changed b;
        for (const Pnt3& p : pts) {
            const QPoint q = At(p);
            b.x0 = std::min(b.x0, q.x() - margin), b.y0 = std::min(b.y0, q.y() - margin);
            b.x1 = std::max(b.x1, q.x() + margin), b.y1 = std::max(b.y1, q.y() + margin);
        }
        return b;
    }
    PatViewWindow w;
};

TEST_F(PatToolShots, TheNotchToolShowsItsSnapAndThePlacedNotchWhereTheClickPutIt) {
    w.view->DrawNotch();
    ASSERT_EQ(w.view->GetToolMode(), 50);
    const auto& segs = Piece().GetLine(1).segments;
    const qorb::Pnt4& g = segs[segs.size() / 3];
    const QPoint on = At(Pnt3((g.x + g.z) / 2, (g.y + g.w) / 2, 0));
    const Frame idle = view2dtest::RenderAndRead(*w.view, "notch_tool_idle");
    // The hover snaps onto the line: the marker and the two part lengths appear near the cursor.
    w.Mouse(QEvent::MouseMove, Qt::NoButton, on);
    ASSERT_TRUE(w.view->snapFlag);
    const Frame hover = view2dtest::RenderAndRead(*w.view, "notch_tool_hover");
    EXPECT_GT(Difference(idle, hover).count, 20);
    // The click puts a notch there; against the hover frame (which has the same marker) only the
    // notch's V differs, around its corners.
    const size_t before = Piece().m_Notch2D.size();
    Click(on);
    ASSERT_EQ(Piece().m_Notch2D.size(), before + 1);
    const qorb::CNotch2D& n = Piece().m_Notch2D.back();
    w.view->snapFlag = false;
    const Frame hoverOff = view2dtest::RenderAndRead(*w.view);
    const Frame placed = view2dtest::RenderAndRead(*w.view, "notch_tool_placed");
    (void)placed;
    // Remove the notch again: the frame without it differs from the one with it near its V only.
    const qorb::CNotch2D kept = n;
    Piece().m_Notch2D.pop_back();
    const Frame without = view2dtest::RenderAndRead(*w.view);
    Piece().m_Notch2D.push_back(kept);
    const Changed d = Difference(without, hoverOff);
    const Changed box = BoxOf({kept.pts[0], kept.pts[1], kept.pts[2]}, 4);
    EXPECT_GT(d.count, 5);
    EXPECT_GE(d.x0, box.x0);
    EXPECT_LE(d.x1, box.x1);
    EXPECT_GE(d.y0, box.y0);
    EXPECT_LE(d.y1, box.y1);
    w.view->DrawNotch();
    EXPECT_EQ(w.view->GetToolMode(), -1);
}

TEST_F(PatToolShots, AConfirmedButtonHoleRowIsDrawnWhereTheDialogPlacedIt) {
    w.view->DrawBtnHole();
    ASSERT_EQ(w.view->GetToolMode(), 51);
    const qorb::Pnt4 b = Piece().ComputeBoundingBox2D(true, false);
    const Pnt3 c((b.x + b.z) / 2, (b.y + b.w) / 2, 0);
    const Frame before = view2dtest::RenderAndRead(*w.view, "btnhole_before");
    const size_t rows = Piece().m_ButtonHoles.size();
    // The dialog answers with its confirm button (601) as soon as it is up.
    QTimer::singleShot(0, [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        QWidget* ok = DialogControl(dlg, 601);
        ASSERT_NE(ok, nullptr);
        QMetaObject::invokeMethod(ok, "click");
    });
    Click(At(c));
    ASSERT_EQ(Piece().m_ButtonHoles.size(), rows + 1);
    w.view->snapFlag = false;
    const Frame after = view2dtest::RenderAndRead(*w.view, "btnhole_confirmed");
    // The row's one hole: its slot and the bars at both ends, and nothing changed elsewhere.
    qorb::Pnt3 P[6];
    Piece().m_ButtonHoles.back().FirstHolePoints(P);
    const Changed d = Difference(before, after);
    const Changed box = BoxOf({P[0], P[1], P[2], P[3], P[4], P[5]}, 3);
    EXPECT_GT(d.count, 20);
    EXPECT_GE(d.x0, box.x0);
    EXPECT_LE(d.x1, box.x1);
    EXPECT_GE(d.y0, box.y0);
    EXPECT_LE(d.y1, box.y1);
    // Along the slot the drawn pixels cover most of its length.
    const QPoint a = At(P[0]), e = At(P[1]);
    int inked = 0, samples = 0;
    for (int k = 1; k < 20; ++k, ++samples) {
        const int x = a.x() + (e.x() - a.x()) * k / 20, y = a.y() + (e.y() - a.y()) * k / 20;
        bool hit = false;
        for (int dy = -1; dy <= 1 && !hit; ++dy)
            for (int dx = -1; dx <= 1 && !hit; ++dx) hit = before.At(x + dx, y + dy) != after.At(x + dx, y + dy);
        inked += hit;
    }
    EXPECT_GE(inked, samples * 3 / 4);
    w.view->DrawBtnHole();
    EXPECT_EQ(w.view->GetToolMode(), -1);
}

} // namespace
