// On a real X server (Xvfb): the sample's seam chart in the design window's 2D pane, with the finish
// window at the pane's top right; "重排" pressed on screen arranges the chart anew and "完成" ends it.
#include "DesignWindow.h"
#include "XvfbScreen.h"

#include "model/ZModel.h"
#include "platform/ui/GLSurface.h"
#include "platform/ui/tests/DialogControl.h"
#include "testsupport/TestHome.h"
#include "ui/frame/CloseDlg.h"
#include "ui/view2d/PatView.h"
#include "ui/view2d/SeamChartRows.h"

#include <QAbstractButton>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace frametest;

namespace {


QAbstractButton* Button(QWidget* dlg, int id) { return qobject_cast<QAbstractButton*>(DialogControl(dlg, id)); }

} // namespace

TEST(XvfbSeamChartChild, DISABLED_TheFinishWindowOverTheChart) {
    SampleOnScreen screen;
    ASSERT_TRUE(screen.ok);
    Design& d = screen.d;
    CPatView& v = *d.frame->m_pPatView;
    ASSERT_FALSE(v.GetGL().GetSurface()->IsOffscreen());
    qorb::ZModel* model = d.doc->GetModel();
    ASSERT_NE(model, nullptr);
    v.showRuler = false;
    v.CreateSeamChart();
    ASSERT_TRUE(v.seamChartMode);
    ASSERT_NE(v.seamChartDlg, nullptr);
    QWidget* dlg = v.seamChartDlg->GetSafeWidget();
    ASSERT_TRUE(dlg->isVisible());
    v.Render();
    const QImage shot = Shot();
    if (const char* out = std::getenv("CORVANE_SCREENSHOT")) shot.save(QString::fromUtf8(out));

    // The window stands inside the pane at its top right corner, two pixels in.
    QWidget* pane = v.GetSafeWidget();
    const QRect paneRect(pane->mapToGlobal(QPoint(0, 0)), pane->size());
    const QRect dlgRect = dlg->frameGeometry();
    EXPECT_NEAR(dlgRect.right(), paneRect.right() - 2, 2);
    EXPECT_NEAR(dlgRect.top(), paneRect.top() + 2, 2);
    // Its two buttons are on screen with their captions drawn.
    for (int id : {int(IDOK), CCloseDlg::kRearrange}) {
        QAbstractButton* b = Button(dlg, id);
        ASSERT_NE(b, nullptr) << id;
        const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
        EXPECT_TRUE(paneRect.contains(r.center())) << id;
        EXPECT_GT(CountIn(shot, r.adjusted(4, 4, -4, -4), Dim), 10) << id;
    }
    EXPECT_EQ(Button(dlg, IDOK)->text().toStdString(), "完成");
    EXPECT_EQ(Button(dlg, CCloseDlg::kRearrange)->text().toStdString(), "重排");
    // The chart's outlines are drawn in the pane below the window.
    const QRect below(paneRect.left(), dlgRect.bottom() + 4, paneRect.width() - 4, paneRect.bottom() - dlgRect.bottom() - 8);
    EXPECT_GT(CountIn(shot, below, Dim), 200);

    // "重排" clicked on screen: a record pushed aside goes back to its slot.
    ASSERT_GT(model->m_SmctPatterns.size(), 1u);
    const double left = SeamChartBoxOf(model->m_SmctPatterns[1].m_SplineVarray).left;
    model->m_SmctPatterns[1].Translate(qorb::Pnt3(500, 0, 0));
    QAbstractButton* rearrange = Button(dlg, CCloseDlg::kRearrange);
    QTest::mouseClick(rearrange, Qt::LeftButton);
    EXPECT_NEAR(SeamChartBoxOf(model->m_SmctPatterns[1].m_SplineVarray).left, left, 1e-3);
    // "完成" ends the chart and hides the window.
    QTest::mouseClick(Button(dlg, IDOK), Qt::LeftButton);
    EXPECT_FALSE(v.seamChartMode);
    EXPECT_FALSE(dlg->isVisible());
}

TEST(XvfbSeamChart, TheFinishWindowOverTheChartOnScreen) { ExpectSampleChildPasses("XvfbSeamChartChild.*"); }
