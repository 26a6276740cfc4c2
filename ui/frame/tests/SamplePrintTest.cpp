// The sample design printed as a user prints it: the print command chosen from the file menu, the
// preview's print button clicked, the printout written to a PDF file and read back through poppler.
#include "DialogControls.h"
#include "SamplePanes.h"
#include "UserHands.h"

#include "platform/Prompt.h"
#include "testsupport/UserHands.h"
#include "ui/doc/CPreviewDlg.h"
#include "ui/doc/tests/PrintTestSupport.h"

#include <QDialog>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace frametest;

TEST(SamplePrint, TheWatermarkStandsWholeAndCentredAcrossThePage) {
    if (!std::filesystem::exists(kSample)) GTEST_SKIP() << "no sample design";
    SamplePanes s;
    ASSERT_NE(s.model, nullptr);
    s.EditAllPieces();
    hands::Click(s.W2(), QPoint(6, 6));  // the 2D pane active
    const std::string pdf = (s.home.path() / "bear.pdf").string();
    platform::PromptRecorder prompts;
    platform::PrintAnswer toPdf;
    toPdf.outputFile = pdf;
    prompts.AnswerPageSetups({std::nullopt});
    prompts.AnswerPrints({toPdf, toPdf});
    {
        corvane::testing::ModalWatcher watcher;
        bool printed = false;
        watcher.Answer([&](QDialog* dlg) {
            if (printed || !dlg->findChild<QWidget*>()) return false;
            QWidget* button = Control(dlg, CPreviewDlg::IDC_PRINT);
            if (!button) return false;
            printed = true;
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        });
        ASSERT_TRUE(hands::ChooseMenuItem(s.mw.main, 32836));
        EXPECT_TRUE(printed) << "the preview's print button";
    }
    const printtest::Pdf out(pdf);
    ASSERT_GE(out.Pages(), 1);
    // The watermark is the only very light grey: its columns on page 1, in the band of its glyphs.
    const printtest::Gray g = out.Render(1, 72);
    ASSERT_GT(g.width, 0);
    if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR"))
        QImage(g.pixels.data(), g.width, g.height, g.width, QImage::Format_Grayscale8)
            .save(QString::fromStdString(std::string(dir) + "/printed-page.png"));
    int left = g.width, right = -1;
    for (int y = g.height / 2; y < g.height * 2 / 3; ++y)
        for (int x = 0; x < g.width; ++x) {
            const int v = g.At(x, y);
            if (v >= 225 && v <= 248) left = std::min(left, x), right = std::max(right, x);
        }
    ASSERT_GE(right, 0) << "no watermark";
    // Seven characters of a thirtieth of the drawing's width each: about a quarter of the page,
    // in its middle, with room on both sides.
    const double span = double(right - left) / g.width, middle = (left + right) / 2.0 / g.width;
    EXPECT_GT(span, 0.12);
    EXPECT_LT(span, 0.35);
    EXPECT_NEAR(middle, 0.5, 0.05);
    EXPECT_GT(left, g.width / 10);
    EXPECT_LT(right, g.width * 9 / 10);
}
