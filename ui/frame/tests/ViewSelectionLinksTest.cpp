// What a click in the 3D pane of the sample's design window does to the 2D pane beside it: the piece
// clicked is the one the 2D view's seam chart shows selected (drawn so at once), and the seam tool's
// window of the 2D view goes when the 3D pane comes into use with no current piece, and stays while
// a piece is current.
#include "DesignWindow.h"
#include "MenuItems.h"
#include "SampleDesign.h"
#include "SampleWindow.h"
#include "platform/Prompt.h"
#include "platform/ui/GLSurface.h"
#include "ui/frame/ChangeSeamBoundaryDlg.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

using namespace frametest;

namespace {

struct SelectionSample : SampleDesignWindow {
    platform::PromptRecorder prompts;
    CModelView& V() { return *d.frame->m_pModelView; }
    CPatView& P() { return *d.frame->m_pPatView; }
    // A press and a release where a user clicks; the loop then draws the frames they asked for.
    void Click(CGLView& v, QPoint at) {
        QWidget* w = v.GetSafeWidget();
        for (QEvent::Type t : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const bool press = t == QEvent::MouseButtonPress;
            QMouseEvent e(t, QPointF(at), QPointF(at), QPointF(w->mapToGlobal(at)),
                          t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, press ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(w, &e);
            platform::ui::DrawPendingFrames();
        }
    }
    // The menu item as a user finds it in the menu bar, chosen.
    void Choose(UINT id) {
        QMenuBar* menus = mw.main.GetMainWindow()->menuBar();
        ASSERT_TRUE(corvane::testing::ChooseMenuItem(menus, corvane::testing::FindMenuItem(menus, id))) << id;
        platform::ui::DrawPendingFrames();
    }
    // Window points of the 3D pane where the view picks each of two different pieces, found on a grid.
    std::vector<std::pair<int, QPoint>> TwoPieces() {
        std::vector<std::pair<int, QPoint>> found;
        std::set<int> seen;
        platform::ui::DrawPendingFrames();
        const int W = V().GetGL().Width(), H = V().GetGL().Height();
        for (int y = H / 8; y < H && found.size() < 2; y += 12)
            for (int x = W / 8; x < W && found.size() < 2; x += 12) {
                const int k = V().GetEditEngine().PickUnwrappedPiece(CPoint(x, y));
                if (k >= 0 && k + 1 < model->GetUnwrappedMeshSize() && seen.insert(k).second) found.push_back({k, QPoint(x, y)});
            }
        return found;
    }
    // A window point of the 3D pane beside the model.
    QPoint Beside() { return QPoint(3, 3); }
    std::vector<std::uint8_t> Shown(CGLView& v) { return v.GetGL().GetSurface()->ReadPixels(); }
};

#define SELECTION_SAMPLE_OR_SKIP()                                                       \
    if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample design"; \
    SelectionSample s;                                                                  \
    ASSERT_NE(s.model, nullptr)

} // namespace

TEST(ViewSelectionLinks, APieceClickedIn3DIsTheOneTheSeamChartShowsSelected) {
    SELECTION_SAMPLE_OR_SKIP();
    s.d.frame->ActivatePatPane();
    s.Choose(32964);  // the seam chart
    ASSERT_TRUE(s.P().seamChartMode);
    ASSERT_FALSE(s.model->m_SmctPatterns.empty());
    s.Click(s.V(), s.Beside());  // the 3D pane comes into use
    ASSERT_TRUE(s.d.frame->IsModelPaneActive());
    // The chart hides every piece in the 3D view, and only shown pieces are picked there; nothing a
    // user does shows one while the chart is up, so the pieces are shown again by hand.
    for (int k = 0; k + 1 < s.model->GetUnwrappedMeshSize(); ++k) {
        EXPECT_FALSE(s.model->GetUnwrappedMesh(k)->m_bShow) << k;
        s.model->GetUnwrappedMesh(k)->m_bShow = true;
    }
    const auto pieces = s.TwoPieces();
    ASSERT_EQ(pieces.size(), 2u);
    ASSERT_TRUE(s.P().seamChartMode);
    std::vector<std::uint8_t> before = s.Shown(s.P());
    for (const auto& [k, at] : pieces) {
        SCOPED_TRACE(k);
        s.Click(s.V(), at);
        const int id = s.model->GetUnwrappedMesh(k)->m_MeshId;
        int selected = 0;
        for (const qorb::CPattern& r : s.model->m_SmctPatterns) {
            EXPECT_EQ(r.GetSelectionStatus(), r.m_MeshId == id) << r.m_MeshId;
            selected += r.GetSelectionStatus();
        }
        EXPECT_EQ(selected, 1);
        const std::vector<std::uint8_t> now = s.Shown(s.P());
        EXPECT_NE(now, before) << "the 2D pane draws the chart with the new selection";
        before = now;
    }
}

TEST(ViewSelectionLinks, TheSeamToolsWindowGoesWhenThe3DPaneComesIntoUseWithNoCurrentPiece) {
    SELECTION_SAMPLE_OR_SKIP();
    s.Click(s.V(), s.Beside());
    const auto pieces = s.TwoPieces();
    ASSERT_FALSE(pieces.empty());
    s.Click(s.V(), pieces[0].second);  // the piece becomes the current one
    ASSERT_EQ(s.model->GetSelUnwrappedMeshIdx(), pieces[0].first);
    s.d.frame->ActivatePatPane();
    s.Choose(32958);  // the seam tool of the 2D view, with its window
    ASSERT_TRUE(s.P().IsSetSeam());
    CChangeSeamBoundaryDlg* dlg = s.P().seamBoundaryDlg;
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->GetSafeWidget()->isVisible());

    // With a current piece the window stays; the click beside the model then leaves none current.
    s.Click(s.V(), s.Beside());
    ASSERT_TRUE(s.d.frame->IsModelPaneActive());
    EXPECT_TRUE(dlg->GetSafeWidget()->isVisible());
    EXPECT_TRUE(s.P().IsSetSeam());
    ASSERT_EQ(s.model->GetSelUnwrappedMeshIdx(), -1);

    // Back in the 2D pane, the tool still on, and into the 3D pane again: now the window goes.
    s.d.frame->ActivatePatPane();
    ASSERT_TRUE(s.P().IsSetSeam());
    ASSERT_TRUE(dlg->GetSafeWidget()->isVisible());
    s.Click(s.V(), s.Beside());
    ASSERT_TRUE(s.d.frame->IsModelPaneActive());
    EXPECT_FALSE(dlg->GetSafeWidget()->isVisible());
}
