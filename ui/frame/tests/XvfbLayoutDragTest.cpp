// On a real X server (Xvfb): the sample laid out by dragging each piece once from the layout pane onto
// the sheet with the X server's own pointer (xdotool), pressed over one window and released over the
// other. The screenshot shows a red 0 on every piece in the layout pane and the layout dialog with its
// figures at the 2D view's top right.
#include "DesignWindow.h"
#include "DialogControls.h"
#include "XvfbScreen.h"

#include "model/ZModel.h"
#include "platform/ui/GLSurface.h"
#include "render/tests/WindowPoint.h"
#include "testsupport/TestHome.h"
#include "ui/frame/LayoutDlg.h"
#include "ui/frame/LayoutView.h"
#include "ui/view2d/PatView.h"
#include "ui/view2d/SeamChartRows.h"
#include "ui/view2d/tests/PatViewFrame.h"

#include <QImage>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace frametest;

namespace {

// A pixel the red label changed: redder than before, also where the label's edge blends into a
// piece's outline or the white.
bool Drawn(QColor with, QColor without) {
    return with.red() - with.green() > 25 && without.green() - with.green() > 40;
}

// The pixels of a piece's count label: the shot with the labels against the one without.
// The label starts at the piece's centre and runs right and up, one glyph of about 8 x 12 pixels.
std::vector<QPoint> Label(const QImage& with, const QImage& without, QPoint centre) {
    std::vector<QPoint> out;
    for (int y = centre.y() - 16; y <= centre.y() + 1; ++y)
        for (int x = centre.x() - 2; x <= centre.x() + 9; ++x)
            if (with.rect().contains(x, y) && Drawn(QColor(with.pixel(x, y)), QColor(without.pixel(x, y))))
                out.emplace_back(x, y);
    return out;
}

bool Reddish(QColor c) { return c.red() - c.green() > 25; }

// The pixels of the shot's red ink inside the box that the background cannot reach from around it
// (by steps left, right, up and down).
int EnclosedPixels(const QImage& shot, const QRect& box) {
    const int w = box.width(), h = box.height();
    std::vector<char> ink(size_t(w * h), 0), reached(size_t(w * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ink[size_t(y * w + x)] = Reddish(QColor(shot.pixel(box.left() + x, box.top() + y)));
    std::vector<QPoint> todo;
    for (int x = 0; x < w; ++x) todo.insert(todo.end(), {QPoint(x, 0), QPoint(x, h - 1)});
    for (int y = 0; y < h; ++y) todo.insert(todo.end(), {QPoint(0, y), QPoint(w - 1, y)});
    while (!todo.empty()) {
        const QPoint q = todo.back();
        todo.pop_back();
        if (q.x() < 0 || q.y() < 0 || q.x() >= w || q.y() >= h) continue;
        const size_t k = size_t(q.y() * w + q.x());
        if (ink[k] || reached[k]) continue;
        reached[k] = 1;
        for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) todo.push_back(q + d);
    }
    int enclosed = 0;
    for (size_t k = 0; k < ink.size(); ++k) enclosed += !ink[k] && !reached[k];
    return enclosed;
}

// What the label adds to the enclosed background around it: the hole of a 0. The label's red may
// run over the piece's own red marks, so the ink is all the red there is.
int LabelHole(const QImage& with, const QImage& without, const std::vector<QPoint>& label) {
    if (label.empty()) return 0;
    QRect box;
    for (const QPoint& p : label) box |= QRect(p, QSize(1, 1));
    box.adjust(-1, -1, 1, 1);
    box &= with.rect();
    return EnclosedPixels(with, box) - EnclosedPixels(without, box);
}

} // namespace

TEST(XvfbLayoutDragChild, DISABLED_EachPieceDraggedOntoTheSheetByThePointer) {
    SampleOnScreen screen;
    ASSERT_TRUE(screen.ok);
    ASSERT_FALSE(QStandardPaths::findExecutable("xdotool").isEmpty());
    Design& d = screen.d;
    CPatView& pat = *d.frame->m_pPatView;
    CLayoutView& layout = *d.layout();
    ASSERT_FALSE(pat.GetGL().GetSurface()->IsOffscreen());
    qorb::ZModel* model = d.doc->GetModel();
    ASSERT_NE(model, nullptr);
    const int n = model->GetPatternCount();
    ASSERT_GT(n, 2);
    d.doc->unit = 0;
    d.doc->precision = 2;
    d.frame->ActivatePane(&layout);
    d.frame->OnCmdMsg(32974, CN_COMMAND, nullptr, nullptr);
    ASSERT_TRUE(pat.layoutMode);
    ASSERT_EQ(int(model->m_LayoutPatterns.size()), n);
    QTest::qWait(300);
    layout.ZoomAll();
    layout.Render();
    QWidget* from = layout.GetSafeWidget();
    QWidget* sheet = pat.GetSafeWidget();
    const QRect layoutRect(from->mapToGlobal(QPoint(0, 0)), from->size());
    const QRect sheetRect(sheet->mapToGlobal(QPoint(0, 0)), sheet->size());
    ASSERT_FALSE(layoutRect.intersects(sheetRect));

    // Before the drops every piece shows its one copy to place; the labels are drawn only during the
    // layout, so a frame without the flag tells them from the pieces' own red marks.
    const QImage before = Shot();
    if (const char* out = std::getenv("CORVANE_SCREENSHOT")) before.save(QString::fromUtf8(out) + ".before.png");
    pat.layoutMode = false;
    layout.Render();
    const QImage unlabelled = Shot();
    pat.layoutMode = true;
    layout.Render();
    auto centreOf = [&](int i) { return from->mapToGlobal(InLayout(layout, Centre(model->GetPattern(i)))); };
    std::vector<std::vector<QPoint>> ones;
    for (int i = 0; i < n; ++i) {
        ones.push_back(Label(before, unlabelled, centreOf(i)));
        EXPECT_GT(ones.back().size(), 5u) << i;
    }

    // Each drop lands right of everything placed so far; the layout slides it in.
    const QPoint drop = sheet->mapToGlobal(QPoint(sheet->width() * 4 / 5, sheet->height() / 2));
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const int modified = d.doc->modifyCount;
        // The press on the part of the piece that the low pane shows.
        const SeamChartBox b = SeamChartBoxOf(model->GetPattern(i).m_SplineVarray);
        const QPoint c = InLayout(layout, Centre(model->GetPattern(i)));
        const int top = InLayout(layout, qorb::Pnt3(0, b.top, 0)).y(), bottom = InLayout(layout, qorb::Pnt3(0, b.bottom, 0)).y();
        const QPoint press = from->mapToGlobal(QPoint(c.x(), std::clamp(c.y(), std::max(top + 1, 1), std::min(bottom - 1, from->height() - 2))));
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        ASSERT_TRUE(PointerTo(press));
        QTest::qWait(30);
        ASSERT_TRUE(Pointer("mousedown 1"));
        QTest::qWait(50);
        ASSERT_TRUE(PointerTo(press + QPoint(5, -5)));
        QTest::qWait(50);
        ASSERT_EQ(layout.m_nPreviewSource, i);
        EXPECT_TRUE(layout.m_bPreviewDragged);
        ASSERT_TRUE(PointerTo(drop));
        QTest::qWait(50);
        EXPECT_FALSE(layout.m_bPreviewDragged);
        ASSERT_TRUE(Pointer("mouseup 1"));
        QTest::qWait(50);
        EXPECT_FALSE(layout.m_bPreviewShown);
        EXPECT_TRUE(model->m_LayoutPatterns[size_t(i)].m_bLaidOut);
        EXPECT_EQ(model->GetPattern(i).m_LayoutNum, 0);
        EXPECT_EQ(d.doc->modifyCount, modified + 1);
    }
    for (int i = 0; i < n; ++i) EXPECT_EQ(model->GetPattern(i).m_LayoutNum, 0) << i;
    ASSERT_GT(model->m_UsedArea, 0);
    EXPECT_NEAR(model->m_UseRatio, 100 * model->m_PiecesArea / model->m_UsedArea, 1e-9);

    // The pointer off both panes, every window drawn, the screen taken.
    ASSERT_TRUE(PointerTo(QPoint(2, 2)));
    pat.Render();
    layout.Render();
    const QImage shot = Shot();
    if (const char* out = std::getenv("CORVANE_SCREENSHOT")) shot.save(QString::fromUtf8(out));

    // Every piece shows a red 0: a glyph with its hole, where the 1 stood before.
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const std::vector<QPoint> zero = Label(shot, unlabelled, centreOf(i));
        EXPECT_GT(zero.size(), 5u);
        EXPECT_NE(zero, ones[size_t(i)]);
        EXPECT_GT(LabelHole(shot, unlabelled, zero), 2);
    }

    // The dialog stands at the 2D view's top right, 2 pixels in, with the model's figures drawn.
    ASSERT_NE(pat.layoutDlg, nullptr);
    QWidget* dlg = pat.layoutDlg->GetSafeWidget();
    ASSERT_TRUE(dlg->isVisible());
    const QRect dlgRect = dlg->frameGeometry();
    EXPECT_NEAR(dlgRect.right(), sheetRect.right() - 2, 2);
    EXPECT_NEAR(dlgRect.top(), sheetRect.top() + 2, 2);
    EXPECT_TRUE(sheetRect.contains(dlgRect.center()));
    char figure[32];
    const struct {
        int id;
        double value;
    } figures[] = {
        {CLayoutDlg::kLength, model->m_UsedLength / 10},
        {CLayoutDlg::kArea, model->m_UsedArea / 100},
        {CLayoutDlg::kNetArea, model->m_PiecesArea / 100},
        {CLayoutDlg::kRatio, model->m_UseRatio},
    };
    for (const auto& f : figures) {
        SCOPED_TRACE(f.id);
        QWidget* field = Control(dlg, f.id);
        ASSERT_NE(field, nullptr);
        std::snprintf(figure, sizeof figure, "%.2f", float(f.value));
        EXPECT_EQ(Text(field), figure);
        const QRect r(field->mapToGlobal(QPoint(0, 0)), field->size());
        EXPECT_TRUE(dlgRect.contains(r.center()));
        EXPECT_GT(CountIn(shot, r.adjusted(2, 2, -2, -2), Dim), 10);
    }
    // The sheet starts at the 2D view's bottom left corner and every placed copy is in sight on it.
    const qorb::Pnt3 corner = view2dtest::WindowOf(pat, qorb::Pnt3(0, 0, 0));
    EXPECT_NEAR(corner.x, 1, 2);
    EXPECT_NEAR(corner.y, sheet->height(), 2);
    for (int i = 0; i < n; ++i) {
        const qorb::Pnt3 c = view2dtest::WindowOf(pat, Centre(model->m_LayoutPatterns[size_t(i)]));
        EXPECT_TRUE(sheet->rect().contains(int(c.x), int(c.y))) << i << ": " << c.x << ", " << c.y;
    }
    // The sheet shows the placed copies beside the dialog.
    EXPECT_GT(CountIn(shot, sheetRect.adjusted(4, 4, -dlgRect.width() - 8, -4), Dim), 200);
}

TEST(XvfbLayoutDrag, EachPieceDraggedOntoTheSheetOnScreen) {
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    ExpectSampleChildPasses("XvfbLayoutDragChild.*");
}
