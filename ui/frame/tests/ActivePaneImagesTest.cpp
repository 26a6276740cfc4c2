// The file menu's pictures follow the pane the user works in: a background image read in while the
// 2D pane is active shows behind the pieces there (and in the 3D pane), and the snapshot saves the
// picture of the active pane, the 2D one or the 3D one.
#include "SampleWindow.h"
#include "UserHands.h"

#include "platform/Prompt.h"
#include "platform/ui/GLSurface.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

using namespace frametest;

namespace {

bool Magenta(int r, int g, int b) { return r > 180 && g < 90 && b > 180; }

// The share of the view's own picture in the background image's colour.
double MagentaShare(CGLView& view) {
    view.Render();
    platform::ui::IGLSurface* s = view.GetGL().GetSurface();
    const std::vector<std::uint8_t> px = s->ReadPixels();
    size_t n = 0;
    for (size_t i = 0; i + 3 < px.size(); i += 4) n += Magenta(px[i], px[i + 1], px[i + 2]);
    return px.empty() ? 0 : double(n) / double(px.size() / 4);
}

} // namespace

TEST(ActivePaneImages, BackgroundImageAndSnapshotFollowTheActivePane) {
    if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample design";
    platform::PromptRecorder prompts;
    SampleDesignWindow w;
    ASSERT_NE(w.model, nullptr);
    Design& d = w.d;
    MainWindow& mw = w.mw;
    const std::filesystem::path& home = w.home.path();
    CPatView& pat = *d.frame->m_pPatView;
    CModelView& model = *d.frame->m_pModelView;
    hands::Click(pat.GetSafeWidget(), QPoint(30, 30));
    ASSERT_TRUE(d.frame->IsPatPaneActive());
    mw.app.OnIdle(0);
    ASSERT_TRUE(hands::ChooseMenuItem(mw.main, 33191));  // the pieces into the 2D pane
    ASSERT_GT(d.doc->State().m_EditPieces.size(), 0u);

    // A magenta picture as the background, read in from the file menu.
    const std::string picture = (home / "back.png").string();
    QImage back(64, 48, QImage::Format_RGB32);
    back.fill(QColor(230, 30, 230));
    ASSERT_TRUE(back.save(QString::fromStdString(picture)));
    const double before = MagentaShare(pat);
    prompts.AnswerFiles({picture});
    ASSERT_TRUE(hands::ChooseMenuItem(mw.main, 33122));
    EXPECT_TRUE(pat.showBGImage);
    EXPECT_GT(MagentaShare(pat), before + 0.2);
    EXPECT_GT(MagentaShare(model), 0.2);

    // The snapshot of the 2D pane, then of the 3D pane.
    for (CGLView* active : {static_cast<CGLView*>(&pat), static_cast<CGLView*>(&model)}) {
        hands::Click(active->GetSafeWidget(), QPoint(30, 30));
        mw.app.OnIdle(0);
        const std::string shot = (home / (active == &pat ? "pat.png" : "model.png")).string();
        prompts.AnswerFiles({shot});
        ASSERT_TRUE(hands::ChooseMenuItem(mw.main, 33081));
        const QImage saved(QString::fromStdString(shot));
        ASSERT_FALSE(saved.isNull()) << shot;
        EXPECT_EQ(saved.width(), active->GetGL().GetSurface()->Width()) << shot;
        EXPECT_EQ(saved.height(), active->GetGL().GetSurface()->Height()) << shot;
    }
    EXPECT_NE(pat.GetGL().GetSurface()->Height(), model.GetGL().GetSurface()->Height());
}
