// The print preview: navigation, zoom, the page grid on the canvas, page set-up and printing from it.
#include "ui/doc/tests/PressPrint.h"
#include "ui/doc/CDrawWnd.h"
#include "ui/doc/CPreviewDlg.h"
#include "ui/doc/CPrint.h"

#include "PrintTestSupport.h"
#include "platform/ui/DC.h"
#include "platform/ui/Print.h"
#include "testsupport/TestHome.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

#include <cstdlib>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A job of across x down A4 pages with a square on page 1.
struct Job {
    CPrint job;
    CPrintInfo info;
    CDC printer;
    Job(int across, int down, bool portrait = true) {
        job.SetRatio(1.0f);
        job.SetPrintArea(0, 0, 190.0f * float(across) - 1, 277.0f * float(down) - 1);
        job.m_bPortrait = portrait;
        float* xs = new float[4]{20, 60, 60, 20};
        float* ys = new float[4]{20, 20, 60, 60};
        job.AddPolygon(xs, ys, 4);
        printer.CreatePrinterDC(printtest::A4PdfPrinter("/dev/null"));
        g_pCurPrint = &job;
        info.m_bPreview = TRUE;
    }
    ~Job() { g_pCurPrint = nullptr; }
};

// The preview of a job, open (modeless, so the test can steer it) with its page set-up cancelled.
struct Preview {
    platform::PromptRecorder prompts;
    CPreviewDlg dlg;
    explicit Preview(Job& j, std::optional<platform::PageSetupRecord> setup = std::nullopt)
        : dlg(nullptr, &j.info, &j.printer) {
        prompts.AnswerPageSetups({setup});
        EXPECT_TRUE(dlg.Create(CPreviewDlg::IDD));
        dlg.m_pDrawWnd->MoveWindow(12, 32, 800, 600);
        dlg.m_pDrawWnd->UpdateScrollBars();
    }
    ~Preview() { dlg.DestroyWindow(); }
    bool Enabled(int id) const { return dlg.GetDlgItem(id)->IsWindowEnabled(); }
    CDrawWnd& Canvas() { return *dlg.m_pDrawWnd; }
};

} // namespace

TEST(PrintPreview, OnePageJobHasNoPageButtonsAndAOnePageGrid) {
    Job j(1, 1);
    Preview p(j);
    EXPECT_EQ(j.info.GetMaxPage(), 2u);
    EXPECT_EQ(p.prompts.EventsOf(platform::PromptRecorder::Event::PageSetup).size(), 1u);  // asked on opening
    EXPECT_FALSE(p.Enabled(CPreviewDlg::IDC_NEXTPAGE));
    EXPECT_FALSE(p.Enabled(CPreviewDlg::IDC_PREVPAGE));
    EXPECT_EQ(p.dlg.GetDlgItem(CPreviewDlg::IDC_TOGGLE)->GetWindowText(), CString("多页"));
    p.dlg.OnToggle();
    EXPECT_EQ(p.dlg.GetDlgItem(CPreviewDlg::IDC_TOGGLE)->GetWindowText(), CString("单页"));
    EXPECT_EQ(p.Canvas().m_rcPages.size(), 1u);
}

TEST(PrintPreview, PagesAndZoomStepThroughTheirRanges) {
    Job j(2, 2);
    Preview p(j);
    EXPECT_EQ(j.info.m_nCurPage, 1u);
    EXPECT_FALSE(p.Enabled(CPreviewDlg::IDC_PREVPAGE));
    for (int i = 0; i < 5; ++i) p.dlg.OnNextPage();  // Page Down past the end stays on the last page
    EXPECT_EQ(j.info.m_nCurPage, 4u);
    EXPECT_FALSE(p.Enabled(CPreviewDlg::IDC_NEXTPAGE));
    EXPECT_TRUE(p.Enabled(CPreviewDlg::IDC_PREVPAGE));
    p.dlg.OnPrevPage();
    EXPECT_EQ(j.info.m_nCurPage, 3u);

    EXPECT_FALSE(p.Enabled(CPreviewDlg::IDC_ZOOMOUT));
    const float steps[] = {1.5f, 2.0f, 2.0f};
    for (float z : steps) {
        p.dlg.OnZoomIn();
        EXPECT_EQ(p.Canvas().m_fZoom, z);
    }
    EXPECT_FALSE(p.Enabled(CPreviewDlg::IDC_ZOOMIN));
    EXPECT_TRUE(p.Canvas().m_vScroll.shown);  // a page at twice the size overflows
    p.dlg.OnZoomOut();
    p.dlg.OnZoomOut();
    EXPECT_EQ(p.Canvas().m_fZoom, 1.0f);
    EXPECT_FALSE(p.Enabled(CPreviewDlg::IDC_ZOOMOUT));
    // Zoom out at 1.0 shows all pages; zoom in from there shows page 1 alone.
    p.dlg.OnZoomOut();
    EXPECT_FALSE(p.dlg.m_bSinglePage);
    EXPECT_FALSE(p.Canvas().m_nSinglePage);
    EXPECT_EQ(p.Canvas().m_rcPages.size(), 4u);
    p.dlg.OnZoomIn();
    EXPECT_TRUE(p.Canvas().m_nSinglePage);
    EXPECT_EQ(j.info.m_nCurPage, 1u);
    EXPECT_EQ(p.Canvas().m_fZoom, 1.0f);
}

TEST(PrintPreview, ScrollingStaysWithinTheContentAndKeysActOnlyOnOverflow) {
    Job j(1, 1);
    Preview p(j);
    CDrawWnd& c = p.Canvas();
    p.dlg.OnKeyDown(VK_DOWN, 1, 0);  // the page fits: keys do nothing
    EXPECT_EQ(c.m_nOffsetY, 0);
    p.dlg.OnZoomIn();
    p.dlg.OnZoomIn();  // twice the height of the window
    ASSERT_TRUE(c.m_vScroll.shown);
    p.dlg.OnKeyDown(VK_DOWN, 1, 0);
    EXPECT_EQ(c.m_nOffsetY, -10);
    c.OnVScroll(SB_LINEUP, 0);
    c.OnVScroll(SB_LINEUP, 0);  // not above the top
    EXPECT_EQ(c.m_nOffsetY, 0);
    const int contentH = c.m_nPageH + 2 * c.m_nGapV;
    for (int i = 0; i < 10; ++i) c.OnVScroll(SB_PAGEDOWN, 0);
    EXPECT_EQ(c.m_nOffsetY, 600 - contentH);  // the bottom of the content at the bottom of the window
    c.OnMouseWheel(0, 120, CPoint());
    EXPECT_EQ(c.m_nOffsetY, 600 - contentH + 10);
    c.OnVScroll(SB_THUMBTRACK, c.m_vScroll.min);  // the thumb at the top
    EXPECT_EQ(c.m_nOffsetY, 0);
}

TEST(PrintPreview, DoubleClickShowsThatPageAloneAndAgainTheGrid) {
    Job j(2, 2);
    Preview p(j);
    p.dlg.OnToggle();
    ASSERT_EQ(p.Canvas().m_rcPages.size(), 4u);
    const CRect third = p.Canvas().m_rcPages[2];
    EXPECT_GT(third.top, p.Canvas().m_rcPages[0].bottom);  // row 2, column 1
    EXPECT_EQ(third.left, p.Canvas().m_rcPages[0].left);
    p.Canvas().OnLButtonDblClk(0, third.CenterPoint());
    EXPECT_TRUE(p.Canvas().m_nSinglePage);
    EXPECT_EQ(j.info.m_nCurPage, 3u);
    EXPECT_EQ(p.Canvas().m_fZoom, 1.0f);
    p.Canvas().OnLButtonDblClk(0, CPoint(1, 1));
    EXPECT_FALSE(p.Canvas().m_nSinglePage);
    // Outside every page nothing happens.
    p.Canvas().UpdateScrollBars();
    p.Canvas().OnLButtonDblClk(0, CPoint(799, 599));
    EXPECT_FALSE(p.Canvas().m_nSinglePage);
}

TEST(PrintPreview, PlacementOfPagesAndTheScrollBarThreshold) {
    {
        Job j(1, 1, true);
        Preview p(j);
        CDrawWnd& c = p.Canvas();
        c.LayoutAndPaint(nullptr);
        const CRect page = j.info.m_rectDraw;  // a portrait single page is centred
        EXPECT_EQ(page.left, c.m_nGapH + (800 - 2 * c.m_nGapH - page.Width()) / 2);
        EXPECT_EQ(page.Height(), 600 - 2 * c.m_nGapV);
        // Overflow by exactly 10 px shows no horizontal bar, by 11 px it does.
        const int contentW = page.Width() + 2 * c.m_nGapH;
        c.MoveWindow(12, 32, contentW - 10, 600);
        c.UpdateScrollBars();
        EXPECT_FALSE(c.m_hScroll.shown);
        c.MoveWindow(12, 32, contentW - 11, 600);
        c.UpdateScrollBars();
        EXPECT_TRUE(c.m_hScroll.shown);
    }
    {
        Job j(1, 1, false);
        Preview p(j);
        p.Canvas().LayoutAndPaint(nullptr);
        EXPECT_EQ(j.info.m_rectDraw.left, p.Canvas().m_nGapH);  // landscape starts at the left gap
        EXPECT_EQ(j.info.m_rectDraw.Width(), 800 - 2 * p.Canvas().m_nGapH);
    }
    {
        // A grid too wide for the window is fitted to its width even in portrait.
        Job j(8, 1, true);
        Preview p(j);
        p.dlg.OnToggle();
        const CRect last = p.Canvas().m_rcPages.back();
        EXPECT_LE(last.right, 800);
        EXPECT_LT(last.Height(), 600 - 2 * p.Canvas().m_nGapV);
    }
}

TEST(PrintPreview, CanvasPaintsWhitePagesOnGreyWithTheJobsDrawing) {
    Job j(1, 1);
    Preview p(j);
    QImage img(800, 600, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        QPainter painter(&img);
        CDC dc;
        dc.AttachPainter(&painter, &img);
        dc.SetCapsPrinter(j.printer.GetPrinter());
        p.Canvas().LayoutAndPaint(&dc);
    }
    EXPECT_EQ(QColor(img.pixel(3, 3)), QColor(96, 96, 96));
    // The page's printable part starts 10 mm in; the square's left side lies 20 mm further.
    const CRect page = j.info.m_rectDraw;
    const double pxPerMm = double(page.Height() + int(10 * 2 * g_fPrintScale)) / 297.0;
    const int x = page.left + int(20 * pxPerMm), y = page.top + int(40 * pxPerMm);
    bool dark = false;
    for (int dx = -2; dx <= 2; ++dx) dark |= qGray(img.pixel(x + dx, y)) < 128;
    EXPECT_TRUE(dark);
    EXPECT_EQ(QColor(img.pixel(page.left + int(40 * pxPerMm), y)), QColor(Qt::white));
}

TEST(PrintPreview, PageSetupTurnsThePaperAndPrintingFromThePreviewWritesTheJob) {
    corvane::testing::ScopedHome home;
    const std::string setupPdf = (home.path() / "setup.pdf").string(), out = (home.path() / "out.pdf").string();
    platform::PageSetupRecord landscape;
    landscape.hasDevice = true;
    landscape.outputFile = setupPdf;
    landscape.landscape = true;
    {
        Job j(2, 1);
        Preview p(j, landscape);
        EXPECT_FALSE(p.Canvas().m_bPortrait);
        EXPECT_TRUE(j.job.m_psd.hasDevice);
        EXPECT_TRUE(j.job.m_psd.landscape);
        // The paper now lies across: 297 mm wide, so the 379 mm area needs 2 pages across and 1 down.
        EXPECT_NEAR(PrintableMm(j.printer, HORZRES), 297, 0.5);
        EXPECT_EQ(j.job.m_nPagesAcross, 2);
    }

    // The whole road: preview (page set-up cancelled), the print button, the print dialog, the PDF.
    Job j(2, 2);
    platform::PromptRecorder prompts;
    platform::PrintAnswer toPdf;
    toPdf.outputFile = out;
    prompts.AnswerPageSetups({std::nullopt});
    prompts.AnswerPrints({toPdf, toPdf});  // no printer on the machine: the preview asks too
    {
        printtest::PressPrint press;
        j.job.DoPrintPreview(FALSE);
    }
    EXPECT_EQ(printtest::Pdf(out).Pages(), 4);
}

// The canvas's two bars as the user sees them: shown only on overflow (horizontally only beyond 10
// pixels), with the ranges of the offsets, and a thumb drag or an arrow click moves the pages.
TEST(PrintPreview, ScrollBarsShowTheRangesAndDraggingTheThumbScrolls) {
    Job j(1, 1);
    Preview p(j);
    CDrawWnd& c = p.Canvas();
    ASSERT_NE(c.VerticalBar(), nullptr);
    QScrollBar& v = *c.VerticalBar();
    QScrollBar& h = *c.HorizontalBar();
    EXPECT_FALSE(v.isVisibleTo(c.GetSafeWidget()));
    EXPECT_FALSE(h.isVisibleTo(c.GetSafeWidget()));
    c.LayoutAndPaint(nullptr);
    const int contentW = c.m_nPageW + 2 * c.m_nGapH;
    c.MoveWindow(12, 32, contentW - 10, 600);
    c.UpdateScrollBars();
    EXPECT_FALSE(h.isVisibleTo(c.GetSafeWidget()));  // 10 px over: no bar
    c.MoveWindow(12, 32, 800, 600);
    p.dlg.OnZoomIn();
    p.dlg.OnZoomIn();
    ASSERT_TRUE(c.m_vScroll.shown && c.m_hScroll.shown);
    for (auto [bar, state] : {std::pair{&v, &c.m_vScroll}, std::pair{&h, &c.m_hScroll}}) {
        EXPECT_TRUE(bar->isVisibleTo(c.GetSafeWidget()));
        EXPECT_EQ(bar->minimum(), state->min);
        EXPECT_EQ(bar->maximum(), 0);
        EXPECT_EQ(bar->value(), state->pos);
    }
    // The vertical bar on the right edge, the horizontal one along the bottom.
    EXPECT_EQ(v.geometry().right(), 799);
    EXPECT_EQ(h.geometry().bottom(), 599);
    // The thumb dragged half-way: offset = minimum - position.
    const int half = c.m_vScroll.min / 2;
    v.setSliderPosition(half);
    v.triggerAction(QAbstractSlider::SliderMove);
    EXPECT_EQ(c.m_nOffsetY, c.m_vScroll.min - half);
    EXPECT_EQ(v.value(), half);
    v.triggerAction(QAbstractSlider::SliderSingleStepSub);  // the arrow: one line up
    EXPECT_EQ(c.m_nOffsetY, c.m_vScroll.min - half + 10);
    h.setSliderPosition(0);
    h.triggerAction(QAbstractSlider::SliderMove);  // right to the end
    EXPECT_EQ(c.m_nOffsetX, c.m_hScroll.min);
    EXPECT_EQ(h.value(), 0);
    // What the user sees, for a look (and the bars' pixels drawn in the window).
    const QImage canvas = c.GetSafeWidget()->grab().toImage();
    if (const char* dir = std::getenv("CORVANE_SCREENSHOTS")) canvas.save(QString(dir) + "/preview_bars.png");
    EXPECT_NE(canvas.pixel(795, 300), canvas.pixel(400, 300));
}
