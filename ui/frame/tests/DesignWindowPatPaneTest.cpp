// The design window's 2D pane on the sample design, offscreen, read back from its EGL surface: when
// the design opens its edit list is empty, so the pane shows only its background; the pieces appear
// once they are on the edit list, as the layout's edit command puts them. With
// $CORVANE_SNAPSHOT_DIR set the frames are kept there as PNG files.
#include "DesignWindow.h"

#include "platform/ui/GLSurface.h"
#include "testsupport/TestHome.h"
#include "ui/view2d/PatView.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace frametest;

namespace {

// The pixels of the pane's frame that are not its background colour.
int NotBackground(CPatView& v, const char* name) {
    v.Render();
    Cgl& gl = v.GetGL();
    std::vector<std::uint8_t> px = gl.GetSurface()->ReadPixels();
    const std::uint32_t bg = v.patColors[kPatBackground];
    int n = 0;
    for (std::size_t i = 0; i + 3 < px.size(); i += 4)
        n += px[i] != (bg & 0xFF) || px[i + 1] != ((bg >> 8) & 0xFF) || px[i + 2] != ((bg >> 16) & 0xFF);
    if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) {
        for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
        QImage(px.data(), gl.Width(), gl.Height(), QImage::Format_RGBA8888)
            .save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
    }
    return n;
}

TEST(DesignWindowPatPane, TheSampleShowsNoPieceUntilItsPiecesAreOnTheEditList) {
    const std::string sample = std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy";
    if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no sample design in this tree";
    corvane::testing::ScopedHome home;
    MainWindow mw(1000, 760);
    Design d(mw);
    ASSERT_TRUE(d.ok);
    ASSERT_TRUE(CSysManager::GetInstance()->LoadScene(CString(sample)));
    CSysManager::GetInstance()->ClearCurFile();
    CPatView* pat = d.frame->m_pPatView;
    ASSERT_NE(pat, nullptr);
    ASSERT_EQ(pat->GetGL().Initialized(), 1);
    ASSERT_GT(pat->GetGL().Width(), 100);
    qorb::ZModel* model = d.doc->GetModel();
    ASSERT_NE(model, nullptr);
    ASSERT_GT(model->GetUnwrappedMeshSize(), 2);
    EXPECT_TRUE(d.doc->State().m_EditPieces.empty());
    pat->showGrid = false;
    pat->showRuler = false;  // its bands cover the pane's top and right edges
    pat->ZoomAll();
    EXPECT_EQ(NotBackground(*pat, "design-pat-pane-open"), 0);
    for (int i = 0; i + 1 < model->GetUnwrappedMeshSize(); ++i)
        d.doc->State().m_EditPieces.push_back(model->GetUnwrappedMesh(i)->m_MeshId);
    pat->ZoomAll();
    EXPECT_GT(NotBackground(*pat, "design-pat-pane-edited"), 2000);
}

} // namespace
