// On a real X server (Xvfb): the sample design in the design window, its pieces on the 2D pane, and a
// piece chosen by a real click inside it. The screenshot shows every piece filled in the pattern colour
// and the clicked one in the current piece's light cyan.
#include "DesignWindow.h"
#include "XvfbScreen.h"

#include "model/ZModel.h"
#include "platform/ui/GLSurface.h"
#include "testsupport/TestHome.h"
#include "ui/view2d/PatView.h"
#include "ui/view2d/tests/PatViewFrame.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

using namespace frametest;

namespace {

// The current piece's fill (0.5, 1, 1), within a step of rounding.
bool CurrentFill(QColor c) { return std::abs(c.red() - 128) <= 3 && c.green() >= 252 && c.blue() >= 252; }

// The window point of the centroid of the piece's face nearest the middle of its box.
QPoint NearCentre(CPatView& v, const qorb::CToyMesh& p) {
    const qorb::Pnt4 b = p.ComputeBoundingBox2D(true, false);
    qorb::Pnt3 best;
    double bestD = 1e300;
    for (int f = 0; f < p.GetFSize(); ++f) {
        qorb::Pnt3 c(0, 0, 0);
        for (int k = 0; k < 3; ++k) c = c + p.GetV(p.GetF(f).GetIndex(k)).Co2d() * (1.0 / 3);
        const double d = std::hypot(c.x - (b.x + b.z) / 2, c.y - (b.y + b.w) / 2);
        if (d < bestD) bestD = d, best = c;
    }
    const qorb::Pnt3 w = view2dtest::WindowOf(v, qorb::Pnt3(best.x, best.y, 0));
    return QPoint(int(w.x), int(w.y));
}

} // namespace

TEST(XvfbPatPaneChild, DISABLED_APieceClickedOnThePane) {
    SampleOnScreen screen;
    ASSERT_TRUE(screen.ok);
    Design& d = screen.d;
    CPatView& v = *d.frame->m_pPatView;
    ASSERT_FALSE(v.GetGL().GetSurface()->IsOffscreen());
    qorb::ZModel* model = d.doc->GetModel();
    ASSERT_NE(model, nullptr);
    const int count = model->GetUnwrappedMeshSize() - 1;
    ASSERT_GE(count, 2);
    for (int i = 0; i < count; ++i) d.doc->State().m_EditPieces.push_back(model->GetUnwrappedMesh(i)->m_MeshId);
    v.showRuler = false;
    v.ZoomAll();
    QWidget* pane = v.GetSafeWidget();
    const QPoint first = NearCentre(v, *model->GetUnwrappedMesh(0)), second = NearCentre(v, *model->GetUnwrappedMesh(1));
    ASSERT_TRUE(pane->rect().contains(first) && pane->rect().contains(second));
    v.Render();
    const QImage before = Shot();
    auto around = [&](QPoint at) {
        const QPoint g = pane->mapToGlobal(at);
        return QRect(g.x() - 3, g.y() - 3, 7, 7);
    };
    EXPECT_EQ(CountIn(before, around(first), CurrentFill), 0);

    MoveClick(pane, first);
    EXPECT_EQ(model->GetSelUnwrappedMeshIdx(), 0);
    v.Render();
    const QImage shown = Shot();
    if (const char* out = std::getenv("CORVANE_SCREENSHOT")) shown.save(QString::fromUtf8(out));
    EXPECT_GT(CountIn(shown, around(first), CurrentFill), 40);
    EXPECT_EQ(CountIn(shown, around(second), CurrentFill), 0);

    // The other piece clicked: the highlight moves with the choice.
    MoveClick(pane, second);
    EXPECT_EQ(model->GetSelUnwrappedMeshIdx(), 1);
    v.Render();
    const QImage moved = Shot();
    EXPECT_EQ(CountIn(moved, around(first), CurrentFill), 0);
    EXPECT_GT(CountIn(moved, around(second), CurrentFill), 40);
}

TEST(XvfbPatPane, APieceClickedOnThePaneOnScreen) { ExpectSampleChildPasses("XvfbPatPaneChild.*"); }
