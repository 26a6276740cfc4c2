// The sample design (samples/bear.wy) opened through the document prints to PDF and plots to HPGL.
#include "ui/doc/tests/PressPrint.h"
#include "ui/doc/CPreviewDlg.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/PltPlot.h"
#include "ui/doc/PltStrokes.h"

#include "PrintTestSupport.h"
#include "core/pattern/CutLineNotch.h"
#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "sys/SysManager.h"
#include "testsupport/TestHome.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

// One set of strokes serves as the yardstick for both outputs: its box gives the expected plot
// range and, further down, the expected number of printed pages.
TEST(SampleDesign, PrintsToPdfAndPlotsToHpgl) {
    const std::string sample = std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy";
    if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no sample design in this tree";
    CSysManager* sys = CSysManager::GetInstance();  // its work folder outside the private home
    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    CWyDoc doc;
    ASSERT_TRUE(sys->LoadScene(CString(sample)));
    sys->ClearCurFile();
    qorb::ZModel* model = doc.GetModel();
    ASSERT_NE(model, nullptr);
    ASSERT_GT(model->GetPatternCount(), 0);
    for (int i = 0; i < model->GetPatternCount(); ++i) doc.State().m_EditPieces.push_back(model->GetPattern(i).m_MeshId);

    // The plot: hp2xx reads it and its range is the pieces' millimetres x 40.
    bool atPlaces = true;
    // The flag starts as true so that the check for false proves the call has set it.
    const std::vector<const qorb::CPattern*> pieces = doc.GetPrintPatterns(true, &atPlaces);
    EXPECT_EQ(int(pieces.size()), model->GetPatternCount());
    EXPECT_FALSE(atPlaces);
    const std::vector<PlotStroke> strokes = PlotStrokesOf(pieces, true, doc.GetMeshScale());
    double box[4];
    ASSERT_TRUE(StrokesBox(strokes, box));
    const std::string plt = (home.path() / "bear.plt").string();
    ASSERT_TRUE(doc.SavePlt(plt.c_str()));
    const printtest::Hp2xx h = printtest::RunHp2xx(plt);
    EXPECT_EQ(h.exitCode, 0);
    // One plotter unit is 0.025 mm, so 100 mm must give 4000. Only the box's extent counts, as
    // RunHp2xx expects the plot to start at the origin; the tolerance of one unit absorbs
    // rounding.
    EXPECT_NEAR(h.maxX, 40 * (box[2] - box[0]), 1);
    EXPECT_NEAR(h.maxY, 40 * (box[3] - box[1]), 1);
    ASSERT_FALSE(h.image.isNull());

    // Each piece's name lies inside its cut line: every point of its glyph strokes, as plotted.
    for (const qorb::CPattern* piece : pieces) {
        SCOPED_TRACE(piece->m_MeshId);
        ASSERT_FALSE(piece->m_Texts.empty());
        const qorb::cvector<qorb::Pnt4> cut = qorb::CutLineSegments(*piece);
        ASSERT_FALSE(cut.empty());
        qorb::CPattern bare = *piece;
        bare.m_Texts.clear();
        // The label's strokes are found by comparison with a copy that has no texts. This relies
        // on PatternStrokes putting text strokes last, so those from without.size() onwards are
        // the glyphs.
        const std::vector<PlotStroke> all = PatternStrokes(*piece), without = PatternStrokes(bare);
        ASSERT_GT(all.size(), without.size());
        int outside = 0;
        for (std::size_t s = without.size(); s < all.size(); ++s)
            for (const PlotPoint& q : all[s].pts) {
                // Even-odd test with a ray to the right: in a cut line from (0, 0) to (100, 60),
                // the point (30, 40) crosses only the right side and is inside, while (120, 40)
                // crosses nothing and is outside. Comparing both ends with <= counts a shared
                // corner once and skips horizontal segments, which would divide by zero.
                int crossings = 0;
                for (const qorb::Pnt4& g : cut)
                    if ((g.y <= q.y) != (g.w <= q.y) && q.x < g.x + (q.y - g.y) * (g.z - g.x) / (g.w - g.y)) ++crossings;
                outside += crossings % 2 == 0;
            }
        EXPECT_EQ(outside, 0);
    }

    // The printout of all pieces: as many A4 pages as its grid of 190 x 277 mm pages.
    const std::string pdf = (home.path() / "bear.pdf").string();
    platform::PrintAnswer toPdf;
    toPdf.outputFile = pdf;
    // The page set-up is cancelled, which leaves the paper as it is. The print answer is queued
    // twice because the preview may ask for a printer before the print button does.
    prompts.AnswerPageSetups({std::nullopt});
    prompts.AnswerPrints({toPdf, toPdf});
    {
        printtest::PressPrint press;
        doc.OnPrintAll();
    }
    // The small deduction keeps rounding noise from adding a page: 380.00001 mm still needs 2
    // pages across, 381 mm needs 3. An extent of zero still takes one page.
    const int across = std::max(1, int(std::ceil((box[2] - box[0]) / 190.0 - 1e-6)));
    const int down = std::max(1, int(std::ceil((box[3] - box[1]) / 277.0 - 1e-6)));
    const printtest::Pdf out(pdf);
    EXPECT_EQ(out.Pages(), across * down);
    // The sheet is full A4; a grid cell of 190 x 277 mm leaves 10 mm free on each side.
    EXPECT_NEAR(out.PageWidthMm(), 210, 0.5);
    EXPECT_NEAR(out.PageHeightMm(), 297, 0.5);
    // This also fails when the page could not be rendered, as an empty image is blank.
    EXPECT_FALSE(out.Render(1, 72).Blank());
}
