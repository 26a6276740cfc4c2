// On a real X server (Xvfb): a view moved into another top-level window, as a floating pane would be,
// gets a new OpenGL context from Qt and the old one goes; the view deletes its objects in the old
// one, sets the new one up (state, lights, textures, glyph pages, buffers, lists) and draws the
// sample as it did before the move, and again once moved back.
#include "DesignWindow.h"
#include "XvfbScreen.h"

#include "platform/ui/GLSurface.h"
#include "ui/view3d/ModelView.h"

#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace frametest;

namespace {

QRect OnScreen(QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// The share of pixels of two pictures of one size whose channels differ by at most tol each.
double SameShare(const QImage& a, const QImage& b, int tol = 8) {
    if (a.size() != b.size() || a.isNull()) return 0;
    long same = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p(a.pixel(x, y)), q(b.pixel(x, y));
            same += std::abs(p.red() - q.red()) <= tol && std::abs(p.green() - q.green()) <= tol &&
                    std::abs(p.blue() - q.blue()) <= tol;
        }
    return double(same) / (double(a.width()) * a.height());
}

// Pixels of the picture that are neither the view's background nor a grey of the grid: the
// shaded, lit surface.
int ShadedPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c(img.pixel(x, y));
            n += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 20;
        }
    return n;
}

} // namespace

// The 3D view of a design window made with the 2D and layout views beside it: its start state went
// into whichever of their contexts was current while its own did not exist yet, and the sample
// showed unlit, black. Moved into another window and back, it keeps its objects and its state.
TEST(XvfbViewContextChild, DISABLED_TheModelViewDrawsTheSampleLitHereAndInAnotherWindow) {
    SampleOnScreen screen;
    ASSERT_TRUE(screen.ok);
    Design& d = screen.d;
    CModelView& v = *d.frame->m_pModelView;
    ASSERT_FALSE(v.GetGL().GetSurface()->IsOffscreen());
    d.frame->ActivateModelPane();
    v.SetStandardView(0);
    v.ZoomToModel();
    v.SetRenderMode(2);
    QWidget* view = v.GetSafeWidget();
    QWidget* pane = view->parentWidget();
    const QRect at = view->geometry();
    const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR");
    const QImage before = Shot().copy(OnScreen(view));
    if (dir) before.save(QString(dir) + "/view-context-before.png");
    ASSERT_GT(ShadedPixels(before), before.width() * before.height() / 20);

    // Into a window of its own at the screen's corner, of the same size, as a floated pane is.
    QWidget floating;
    floating.setWindowFlag(Qt::FramelessWindowHint);
    floating.setGeometry(0, 0, at.width(), at.height());
    view->setParent(&floating);
    view->move(0, 0);
    view->show();
    floating.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&floating));
    floating.raise();
    QTest::qWait(300);
    v.Render();
    const QImage moved = Shot().copy(OnScreen(view));
    EXPECT_EQ(v.GetGL().GetSurface()->ContextSerial(), 2u);  // a context of its own there
    if (dir) moved.save(QString(dir) + "/view-context-moved.png");
    EXPECT_GT(SameShare(before, moved), 0.98);

    // Back into its pane: the same picture.
    view->setParent(pane);
    view->setGeometry(at);
    view->show();
    floating.hide();
    QTest::qWait(300);
    v.Render();
    const QImage back = Shot().copy(OnScreen(view));
    if (dir) back.save(QString(dir) + "/view-context-back.png");
    EXPECT_EQ(v.GetGL().GetSurface()->ContextSerial(), 3u);
    EXPECT_GT(SameShare(before, back), 0.98);
}

TEST(XvfbViewContext, TheModelViewDrawsLitInItsPaneAndInAnotherWindow) {
    ExpectSampleChildPasses("XvfbViewContextChild.*");
}
