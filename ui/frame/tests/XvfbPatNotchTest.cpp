// On a real X server (Xvfb): the sample design in the design window and, on its 2D pane, a V notch put
// on a piece's seam-allowance outline with the notch tool chosen from the 3D Tools menu, then a row of
// button holes placed with the button-hole tool (which no menu, button or key starts: the test calls
// the view's toggle) and confirmed in its dialog. The clicks, the menu and the dialog's OK are the X
// server's own pointer (xdotool). The screenshot shows the notch's filled V on the outline and the
// hole with its two bars inside the piece, both in the notch colour (red here).
#include "DesignWindow.h"
#include "XvfbScreen.h"

#include "model/ZModel.h"
#include "platform/ui/GLSurface.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/tests/DialogControl.h"
#include "testsupport/TestHome.h"
#include "ui/view2d/PatView.h"
#include "ui/view2d/tests/PatViewFrame.h"
#include "ui/view3d/ModelView.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

using namespace frametest;

namespace {

// The notch colour, also where a smoothed line covers half a pixel of the piece's fill or the white.
bool NotchRed(QColor c) { return c.red() > 150 && c.red() - c.green() > 50 && c.red() - c.blue() > 50; }

} // namespace

TEST(XvfbPatNotchChild, DISABLED_ANotchAndAButtonHoleRowPlacedOnThePane) {
    SampleOnScreen screen;
    ASSERT_TRUE(screen.ok);
    Design& d = screen.d;
    CPatView& v = *d.frame->m_pPatView;
    ASSERT_FALSE(v.GetGL().GetSurface()->IsOffscreen());
    qorb::ZModel* model = d.doc->GetModel();
    ASSERT_NE(model, nullptr);
    for (int i = 0; i + 1 < model->GetUnwrappedMeshSize(); ++i)
        d.doc->State().m_EditPieces.push_back(model->GetUnwrappedMesh(i)->m_MeshId);
    d.frame->m_pModelView->m_Colors.crNotch = 0x0000FF;  // red
    d.doc->State().m_bSnap = true;
    v.showRuler = false;
    QWidget* pane = v.GetSafeWidget();
    qorb::CToyMesh& piece = *model->GetUnwrappedMesh(0);

    // The seam-allowance outline of the first piece, and a point on it a third of the way along.
    int outline = -1;
    for (int i = 0; i < piece.GetSplineSize() && outline < 0; ++i)
        if (piece.GetSpline(i).GetSplineGenerateMd() == 2 && piece.GetLine(i).segments.size() > 6) outline = i;
    ASSERT_GE(outline, 0);
    const qorb::Pnt4& g = piece.GetLine(outline).segments[piece.GetLine(outline).segments.size() / 3];
    const qorb::Pnt3 on((g.x + g.z) / 2, (g.y + g.w) / 2, 0);
    // Framed round it, with the piece's middle towards one side: a row put 22 units in from the notch,
    // between the outline and the piece's name, shows beside it.
    const qorb::Pnt4 box = piece.ComputeBoundingBox2D(true, false);
    qorb::Pnt3 in = qorb::Pnt3((box.x + box.z) / 2, (box.y + box.w) / 2, 0) - on;
    in = in * (1.0 / in.GetLength());
    const qorb::Pnt3 hole = on + in * 22.0, mid = on + in * 11.0;
    v.ZoomInRegion(mid - qorb::Pnt3(45, 45, 0), mid + qorb::Pnt3(45, 45, 0));
    QTest::qWait(300);
    auto screenOf = [&](const qorb::Pnt3& p) {
        const qorb::Pnt3 w = view2dtest::WindowOf(v, qorb::Pnt3(p.x, p.y, 0));
        return QPoint(int(std::lround(w.x)), int(std::lround(w.y)));
    };
    ASSERT_TRUE(pane->rect().contains(screenOf(on)) && pane->rect().contains(screenOf(hole)));

    // The piece made current by a click inside it; the notch tool from the menu.
    auto global = [&](const qorb::Pnt3& p) { return pane->mapToGlobal(screenOf(p)); };
    ASSERT_TRUE(ClickAt(global(hole)));
    ASSERT_EQ(model->GetSelUnwrappedMeshIdx(), 0);
    ASSERT_TRUE(d.frame->IsPatPaneActive());
    ASSERT_TRUE(ClickMenuItem(screen.mw.main, "三维工具（&D）", 32874));
    ASSERT_EQ(v.GetToolMode(), 50);
    v.Render();
    const QImage before = Shot();

    const size_t notches = piece.m_Notch2D.size();
    ASSERT_TRUE(ClickAt(global(on)));
    ASSERT_EQ(piece.m_Notch2D.size(), notches + 1);
    const qorb::CNotch2D n = piece.m_Notch2D.back();
    EXPECT_EQ(n.shape, 0) << "a V on the seam-allowance outline";
    EXPECT_EQ(n.lineIndex, outline);
    // The right button ends the tool; the notch stays.
    ASSERT_TRUE(ClickAt(global(on), 3));
    EXPECT_EQ(v.GetToolMode(), -1);

    // The button-hole tool, a click inside the piece, its dialog confirmed with its OK button.
    v.DrawBtnHole();
    ASSERT_EQ(v.GetToolMode(), 51);
    const size_t rows = piece.m_ButtonHoles.size();
    bool answered = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        if (!dlg || answered) return;
        QWidget* ok = DialogControl(dlg, 601);
        if (!ok || !ok->isVisible() || !QTest::qWaitForWindowExposed(dlg)) return;
        answered = true;
        ClickAt(ok->mapToGlobal(ok->rect().center()));
    });
    poll.start(50);
    ASSERT_TRUE(ClickAt(global(hole)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered && !QApplication::activeModalWidget(); }, 10000));
    poll.stop();
    ASSERT_TRUE(answered);
    ASSERT_EQ(piece.m_ButtonHoles.size(), rows + 1);
    const qorb::_ButtonHole row = piece.m_ButtonHoles.back();
    EXPECT_EQ(row.kind, 1);
    EXPECT_EQ(row.count, 1);
    v.DrawBtnHole();
    EXPECT_EQ(v.GetToolMode(), -1);

    v.snapFlag = false;
    v.Render();
    const QImage shown = Shot();
    if (const char* out = std::getenv("CORVANE_SCREENSHOT")) shown.save(QString::fromUtf8(out));

    // The V: red inside its triangle where there was none, at its tip and at the middle of its base.
    auto redAround = [&](const QImage& shot, const qorb::Pnt3& p, int r) {
        const QPoint s = pane->mapToGlobal(screenOf(p));
        return CountIn(shot, QRect(s.x() - r, s.y() - r, 2 * r + 1, 2 * r + 1), NotchRed);
    };
    const qorb::Pnt3 centre = (n.pts[0] + n.pts[1] + n.pts[2]) * (1.0 / 3);
    EXPECT_GT(redAround(shown, centre, 2), 10);
    EXPECT_EQ(redAround(before, centre, 2), 0);
    const QPoint tip = screenOf(n.pts[0]), base = screenOf((n.pts[1] + n.pts[2]) * 0.5);
    EXPECT_GT(std::hypot(tip.x() - base.x(), tip.y() - base.y()), 8) << "big enough to be seen";
    EXPECT_GT(redAround(shown, (n.pts[0] * 0.8 + centre * 0.2), 1), 0);

    // The row's one hole: red along its slot and across both bars, none there before.
    qorb::Pnt3 P[6];
    row.FirstHolePoints(P);
    auto inked = [&](const QImage& shot, const qorb::Pnt3& a, const qorb::Pnt3& b) {
        int hit = 0;
        for (int k = 1; k < 20; ++k) hit += redAround(shot, a + (b - a) * (k / 20.0), 1) > 0;
        return hit;
    };
    EXPECT_GE(inked(shown, P[0], P[1]), 16) << "the slot";
    EXPECT_GE(inked(shown, P[2], P[3]), 16) << "the bar at its start";
    EXPECT_GE(inked(shown, P[4], P[5]), 16) << "the bar at its end";
    EXPECT_EQ(inked(before, P[0], P[1]), 0);
    // Away from both, the screen is as it was.
    const qorb::Pnt3 away = on - in * 30.0;
    EXPECT_EQ(redAround(shown, away, 3), redAround(before, away, 3));
}

TEST(XvfbPatNotch, ANotchAndAButtonHoleRowPlacedOnThePaneOnScreen) {
    ExpectSampleChildPasses("XvfbPatNotchChild.*");
}
