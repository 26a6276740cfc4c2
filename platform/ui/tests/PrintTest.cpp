#include "UiTestSupport.h"
#include "platform/ui/Print.h"

#include "testsupport/TestHome.h"

#include <QImage>
#include <QPrinter>
#include <gtest/gtest.h>

#include <string>

namespace {

// A job of two pages: page 1 a black bar across the top, page 2 a black bar down the left side,
// both measured from the printer's own device caps.
void DrawJobPage(CDC* dc, CPrintInfo* info) {
    const int w = dc->GetDeviceCaps(HORZRES), h = dc->GetDeviceCaps(VERTRES);
    if (info->m_nCurPage == 1) dc->FillSolidRect(0, 0, w, h / 10, RGB(0, 0, 0));
    else dc->FillSolidRect(0, 0, w / 10, h, RGB(0, 0, 0));
}

std::unique_ptr<QPrinter> A4Caps() {
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);  // a printer of known caps on any machine
    p->setPageSize(QPageSize(QPageSize::A4));
    p->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    return p;
}

bool IsBlack(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 64; }

int PdfPages(const std::string& pdf) {
    std::string info;
    if (uitest::Run({"pdfinfo", pdf}, &info) != 0) return -1;
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

} // namespace

TEST(PrintPreview, RendersEachPageThroughTheDeviceContextWithThePrintersCaps) {
    CPreviewSurface preview(A4Caps());
    preview.SetDrawPage(DrawJobPage);
    preview.SetPageCount(2);
    preview.SetZoom(0.05);
    const CSize size = preview.GetPageSize();
    EXPECT_NEAR(double(size.cy) / size.cx, 297.0 / 210.0, 0.01);  // the printer's page, scaled

    const QImage one = preview.RenderPage(1), two = preview.RenderPage(2);
    ASSERT_EQ(one.width(), size.cx);
    ASSERT_EQ(two.height(), size.cy);
    const int x = size.cx / 2, y = size.cy / 2;
    EXPECT_TRUE(IsBlack(one, x, 2));
    EXPECT_FALSE(IsBlack(one, x, size.cy / 5));
    EXPECT_FALSE(IsBlack(one, 2, y));
    EXPECT_TRUE(IsBlack(two, 2, y));
    EXPECT_FALSE(IsBlack(two, size.cx / 5, y));
    EXPECT_FALSE(IsBlack(two, x, 2));
    EXPECT_TRUE(preview.RenderPage(0).isNull());
    EXPECT_TRUE(preview.RenderPage(3).isNull());

    // Zoom changes the image, not the drawing.
    preview.SetZoom(0.1);
    EXPECT_NEAR(preview.GetPageSize().cx, 2 * size.cx, 1);
    EXPECT_TRUE(IsBlack(preview.RenderPage(1), preview.GetPageSize().cx / 2, 4));
    preview.SetZoom(-1);  // refused
    EXPECT_EQ(preview.GetZoom(), 0.1);

    // The current page stays inside the job.
    preview.SetCurrentPage(5);
    EXPECT_EQ(preview.GetCurrentPage(), 2u);
    preview.SetCurrentPage(0);
    EXPECT_EQ(preview.GetCurrentPage(), 1u);
    preview.SetCurrentPage(2);
    preview.SetPageCount(1);
    EXPECT_EQ(preview.GetCurrentPage(), 1u);
}

TEST(PrintDialogs, PrintToAPdfFileChosenInTheDialog) {
    corvane::testing::ScopedHome home;
    const std::string pdf = (home.path() / "pieces.pdf").string();
    platform::PromptRecorder prompts;
    platform::PrintAnswer answer;
    answer.outputFile = pdf;
    answer.allPages = false;
    answer.fromPage = 2;
    answer.toPage = 9;  // past the job's end: clamped to its last page
    prompts.AnswerPrints({answer, std::nullopt});

    CPrintInfo info;
    info.SetMaxPage(3);
    ASSERT_TRUE(PreparePrinting(&info));
    EXPECT_EQ(info.GetFromPage(), 2u);
    EXPECT_EQ(info.GetToPage(), 3u);
    EXPECT_TRUE(info.m_pPD->PrintToFile());
    ASSERT_EQ(prompts.EventsOf(platform::PromptRecorder::Event::Print).size(), 1u);
    EXPECT_EQ(prompts.Events()[0].print.maxPage, 3u);

    CDC dc;
    ASSERT_TRUE(info.m_pPD->CreatePrinterDC(&dc));
    ASSERT_GT(dc.StartDoc("pieces"), 0);
    for (info.m_nCurPage = info.GetFromPage(); info.m_nCurPage <= info.GetToPage(); ++info.m_nCurPage) {
        ASSERT_GT(dc.StartPage(), 0);
        DrawJobPage(&dc, &info);
        ASSERT_GT(dc.EndPage(), 0);
    }
    ASSERT_GT(dc.EndDoc(), 0);
    EXPECT_EQ(PdfPages(pdf), 2);

    // Cancel: nothing to print. A preview asks nothing and takes the whole job.
    CPrintInfo cancelled;
    cancelled.SetMaxPage(3);
    EXPECT_FALSE(PreparePrinting(&cancelled));
    CPrintInfo preview;
    preview.m_bPreview = TRUE;
    preview.SetMaxPage(4);
    EXPECT_TRUE(PreparePrinting(&preview));
    EXPECT_EQ(preview.GetToPage(), 4u);
    EXPECT_EQ(prompts.EventsOf(platform::PromptRecorder::Event::Print).size(), 2u);
}

TEST(PrintDialogs, PageSetupKeepsTheWholeRecord) {
    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    platform::PageSetupRecord chosen;
    chosen.hasDevice = true;
    chosen.outputFile = (home.path() / "setup.pdf").string();
    chosen.paperSize = SIZE{29700, 42000};
    chosen.landscape = true;
    chosen.margins = RECT{1000, 1500, 1000, 1500};
    prompts.AnswerPageSetups({chosen, std::nullopt});

    CPageSetupDialog dlg(PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS | PSD_DISABLEMARGINS);
    EXPECT_FALSE(dlg.HasDevice());
    EXPECT_FALSE(dlg.CreatePrinterDC(nullptr));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.HasDevice());
    EXPECT_EQ(dlg.GetPaperSize(), CSize(29700, 42000));
    EXPECT_EQ(dlg.GetOrientation(), DMORIENT_LANDSCAPE);
    RECT m;
    dlg.GetMargins(&m, nullptr);
    EXPECT_EQ(m.top, 1500);
    CDC dc;
    ASSERT_TRUE(dlg.CreatePrinterDC(&dc));
    EXPECT_NEAR(dc.GetDeviceCaps(HORZSIZE), 420 - 20, 1);  // A3 landscape less the margins
    EXPECT_NEAR(dc.GetDeviceCaps(VERTSIZE), 297 - 30, 1);

    // Cancel leaves the record as it was; the request carried the current one.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(dlg.HasDevice());
    const auto asked = prompts.EventsOf(platform::PromptRecorder::Event::PageSetup);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[1].pageSetup.current.landscape);
    EXPECT_EQ(asked[1].flags & PSD_DISABLEMARGINS, PSD_DISABLEMARGINS);
}
