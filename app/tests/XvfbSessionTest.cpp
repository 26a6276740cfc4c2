// The program's session on a real X server (Xvfb), by the X server's own pointer and keys (xdotool):
// the layout calculation chosen from its menu, every piece of the sample dragged from the layout pane
// onto the sheet, each shown whole in the 2D pane by the screenshot's pixels; the layout closed and
// pieces brought into the 2D view from the layout pane; the design saved under a new name, its window
// closed and the program left, and the program left from the design window, each from its menu.
#include "SampleProgram.h"

#include "testsupport/XHands.h"
#include "testsupport/XvfbChild.h"
#include "ui/frame/LayoutDlg.h"
#include "ui/view2d/SeamChartRows.h"

#include <QImage>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace shelltest;

namespace {

// A piece's outline on the white sheet: dark, or blue where the piece is highlighted.
bool Outline(QColor c) { return std::min({c.red(), c.green(), c.blue()}) < 120; }

// Outline pixels of the shot inside the rectangle (screen coordinates).
int OutlineIn(const QImage& shot, const QRect& r) {
    int n = 0;
    const QRect a = r.intersected(shot.rect());
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x) n += Outline(QColor(shot.pixel(x, y)));
    return n;
}

// The screen rectangle of a pattern's outline in the 2D pane.
QRect OnSheet(CPatView& v, const qorb::CPattern& p) {
    const SeamChartBox b = SeamChartBoxOf(p.m_SplineVarray);
    const QPoint a = In2D(v, qorb::Pnt3(b.left, b.top, 0)), c = In2D(v, qorb::Pnt3(b.right, b.bottom, 0));
    QWidget* w = v.GetSafeWidget();
    return QRect(w->mapToGlobal(a), w->mapToGlobal(c)).normalized();
}

} // namespace

TEST(XvfbSessionChild, DISABLED_EveryPieceDraggedOntoTheSheetShowsWhole) {
    ProgramOnScreen p;
    ASSERT_TRUE(p.ok);
    qorb::ZModel* model = p.Model();
    const int n = model->GetPatternCount();
    ASSERT_GT(n, 2);
    const MenuItem item = FindMenuItem(p.Bar(), 32974);  // Pieces > the layout calculation
    ASSERT_EQ(item.popups.size(), 1u);
    ASSERT_TRUE(corvane::testing::ClickMenuItem(*p.main, item.popups.front()->menuAction()->text(), 32974));
    p.Pump(300);
    ASSERT_TRUE(p.P().layoutMode);
    CLayoutView& layout = p.L();
    QWidget* from = layout.GetSafeWidget();
    QWidget* sheet = p.P().GetSafeWidget();
    const QRect sheetRect(sheet->mapToGlobal(QPoint(0, 0)), sheet->size());
    const QPoint drop = sheet->mapToGlobal(QPoint(sheet->width() * 4 / 5, sheet->height() / 2));
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        // A press on the part of the piece the low pane shows, a drag onto the sheet, the release there.
        const SeamChartBox b = SeamChartBoxOf(model->GetPattern(i).m_SplineVarray);
        const QPoint c = InLayout(layout, qorb::Pnt3((b.left + b.right) / 2, (b.top + b.bottom) / 2, 0));
        const int top = InLayout(layout, qorb::Pnt3(0, b.top, 0)).y(), bottom = InLayout(layout, qorb::Pnt3(0, b.bottom, 0)).y();
        const QPoint press = from->mapToGlobal(
            QPoint(c.x(), std::clamp(c.y(), std::max(top + 1, 1), std::min(bottom - 1, from->height() - 2))));
        ASSERT_TRUE(corvane::testing::DragThrough({press, press + QPoint(5, -5), drop}));
        p.Pump();
        EXPECT_TRUE(model->m_LayoutPatterns[size_t(i)].m_bLaidOut);
    }
    ASSERT_TRUE(corvane::testing::PointerTo(QPoint(2, 2)));
    const QImage shot = corvane::testing::Shot();
    corvane::testing::KeepPicture(shot, "layout-sheet");

    // Each placed copy lies whole in the pane below its top ruler, which is drawn over the picture, and
    // clear of the layout dialog; its outline shows just inside each side of its box.
    ASSERT_NE(p.P().layoutDlg, nullptr);
    const QRect dialog = p.P().layoutDlg->GetSafeWidget()->frameGeometry();
    const int ruler = int(std::ceil(sheetRect.height() * CPatView::kRulerBandUnits / CPatView::kRulerUnitsShown));
    const QRect seen = sheetRect.adjusted(0, ruler - 1, 0, 0);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const QRect box = OnSheet(p.P(), model->m_LayoutPatterns[size_t(i)]);
        EXPECT_TRUE(seen.contains(box)) << "box at " << box.x() << ", " << box.y() << ", " << box.width() << " x "
                                        << box.height() << "; the ruler ends at " << sheetRect.top() + ruler;
        EXPECT_FALSE(box.intersects(dialog));
        EXPECT_GT(OutlineIn(shot, QRect(box.left(), box.top() + 1, box.width(), 4)), 0) << "top";
        EXPECT_GT(OutlineIn(shot, QRect(box.left(), box.bottom() - 4, box.width(), 4)), 0) << "bottom";
        EXPECT_GT(OutlineIn(shot, QRect(box.left() + 1, box.top(), 4, box.height())), 0) << "left";
        EXPECT_GT(OutlineIn(shot, QRect(box.right() - 4, box.top(), 4, box.height())), 0) << "right";
    }

    // The layout closed by its dialog's Close; a piece clicked in the layout pane, then all of them
    // taken by Ctrl+A, each time brought into the 2D view by Pieces > Edit Pattern, where it shows.
    auto* close = qobject_cast<QAbstractButton*>(DialogControl(p.P().layoutDlg->GetSafeWidget(), IDOK));
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(corvane::testing::ClickAt(MiddleOf(close)));
    p.Pump(300);
    ASSERT_FALSE(p.P().layoutMode);
    const QImage closed = corvane::testing::Shot();
    corvane::testing::KeepPicture(closed, "layout-closed");
    const SeamChartBox b = SeamChartBoxOf(model->GetPattern(0).m_SplineVarray);
    ASSERT_TRUE(corvane::testing::ClickAt(
        from->mapToGlobal(InLayout(layout, qorb::Pnt3((b.left + b.right) / 2, (b.top + b.bottom) / 2, 0)))));
    ASSERT_TRUE(model->GetPattern(0).m_bSelected);
    const MenuItem edit = FindMenuItem(p.Bar(), 32961);
    ASSERT_EQ(edit.popups.size(), 1u);
    ASSERT_TRUE(corvane::testing::ClickMenuItem(*p.main, edit.popups.front()->menuAction()->text(), 32961));
    p.Pump(300);
    const QImage one = corvane::testing::Shot();
    corvane::testing::KeepPicture(one, "layout-closed-one-piece-edited");
    EXPECT_EQ(p.Doc().State().m_EditPieces.size(), 1u);
    const QRect pane = sheetRect.adjusted(40, 40, -60, -10);  // inside the rulers
    EXPECT_GT(OutlineIn(one, pane), OutlineIn(closed, pane) + 200) << "the piece shows in the 2D pane";
    ASSERT_TRUE(corvane::testing::ClickAt(MiddleOf(from)));
    ASSERT_TRUE(corvane::testing::PressKeys("ctrl+a"));
    ASSERT_TRUE(corvane::testing::ClickMenuItem(*p.main, edit.popups.front()->menuAction()->text(), 32961));
    p.Pump(300);
    const QImage all = corvane::testing::Shot();
    corvane::testing::KeepPicture(all, "layout-closed-all-pieces-edited");
    EXPECT_EQ(int(p.Doc().State().m_EditPieces.size()), model->GetUnwrappedMeshSize() - 1);
    EXPECT_GT(OutlineIn(all, pane), OutlineIn(one, pane) + 200) << "all pieces show in the 2D pane";
}

namespace {

// The item clicked in its menu of the menu bar by the X server's pointer.
bool ClickSessionItem(Program& p, UINT id) {
    p.Pump();
    const MenuItem item = FindMenuItem(p.Bar(), id);
    if (item.popups.size() != 1) return false;
    const bool clicked = corvane::testing::ClickMenuItem(*p.main, item.popups.front()->menuAction()->text(), id);
    p.Pump(300);
    return clicked;
}

// The parent half: the child test on a 1280 x 1024 screen, with the picture folder passed on.
void RunSessionChild(const char* name) {
    if (!corvane::testing::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    std::vector<std::pair<QString, QString>> extra;
    if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) extra.emplace_back("CORVANE_SNAPSHOT_DIR", dir);
    corvane::testing::ExpectXvfbChildPasses(QString("XvfbSessionChild.DISABLED_") + name, "1280x1024x24", extra);
}

} // namespace

TEST(XvfbSession, EveryPieceDraggedOntoTheSheetShowsWholeOnScreen) { RunSessionChild("EveryPieceDraggedOntoTheSheetShowsWhole"); }

// File > Save As to a new name, File > Close, then the main window's File > Exit, each clicked: the
// design window goes, the main window's own menu shows, and the program ends with nothing left open.
TEST(XvfbSessionChild, DISABLED_SaveAsCloseAndExitByThePointer) {
    ProgramOnScreen p;
    ASSERT_TRUE(p.ok);
    const std::string other = (p.home.path() / "other.wy").string();
    p.prompts().AnswerFiles({other});
    ASSERT_TRUE(ClickSessionItem(p, 32772));
    ASSERT_TRUE(std::filesystem::exists(other));
    ASSERT_TRUE(ClickSessionItem(p, 57602));
    EXPECT_EQ(p.Frame(), nullptr);
    EXPECT_TRUE(p.main->GetChildren().empty());
    ASSERT_NE(FindMenuItem(p.Bar(), 57600).action, nullptr) << "the main window's own menu";
    ASSERT_TRUE(ClickSessionItem(p, 57665));
    EXPECT_EQ(p.app->m_pMainWnd, nullptr);
}

TEST(XvfbSession, SaveAsCloseAndExitByThePointerOnScreen) { RunSessionChild("SaveAsCloseAndExitByThePointer"); }

// File > Exit clicked in the design window's menu.
TEST(XvfbSessionChild, DISABLED_ExitFromTheDesignWindowByThePointer) {
    ProgramOnScreen p;
    ASSERT_TRUE(p.ok);
    ASSERT_TRUE(ClickSessionItem(p, 57665));
    EXPECT_EQ(p.app->m_pMainWnd, nullptr);
}

TEST(XvfbSession, ExitFromTheDesignWindowByThePointerOnScreen) { RunSessionChild("ExitFromTheDesignWindowByThePointer"); }
