// The print job on real printers: PDF files read back by poppler (pdfinfo, pdftotext, pdftoppm), and
// the device context drawing onto images.
#include "ui/doc/CPrint.h"

#include "PrintTestSupport.h"
#include "platform/ui/DC.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Print.h"
#include "testsupport/TestHome.h"

#include <QApplication>
#include <QWidget>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

using printtest::A4PdfPrinter;
using printtest::Pdf;

namespace {

// Liang-Barsky against the closed rectangle [left, right] x [top, bottom] (the ends may land on the
// right or bottom edge line).
std::optional<std::array<double, 4>> LiangBarsky(const RECT& r, double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - r.left, r.right - x1, y1 - r.top, r.bottom - y1};
    double t0 = 0, t1 = 1;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return std::nullopt;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    if (t0 > t1) return std::nullopt;
    return std::array<double, 4>{x1 + t0 * dx, y1 + t0 * dy, x1 + t1 * dx, y1 + t1 * dy};
}

// Length of what an exact clip keeps.
double ExactLength(const RECT& r, int x1, int y1, int x2, int y2) {
    const auto c = LiangBarsky(r, x1, y1, x2, y2);
    return c ? std::hypot((*c)[2] - (*c)[0], (*c)[3] - (*c)[1]) : -1;
}

void Report(const char* what, const RECT& r, int x1, int y1, int x2, int y2) {
    ADD_FAILURE() << what << ": (" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ") in (" << r.left << ","
                  << r.top << "," << r.right << "," << r.bottom << ")";
}

// Our clip agrees with the exact one within one device unit (a sliver shorter than that may go).
void CheckClip(const RECT& r, int x1, int y1, int x2, int y2) {
    int a = x1, b = y1, c = x2, d = y2;
    const bool kept = ClipLineToRect(r, a, b, c, d);
    const auto exact = LiangBarsky(r, x1, y1, x2, y2);
    if (!kept) {
        if (exact && ExactLength(r, x1, y1, x2, y2) > 1.5) Report("dropped a visible segment", r, x1, y1, x2, y2);
        return;
    }
    if (!exact) {
        // Only the edge line past the right or bottom may be touched.
        if (std::hypot(c - a, d - b) > 1.5) Report("kept an invisible segment", r, x1, y1, x2, y2);
        return;
    }
    // Same direction as the segment: compare ends in order.
    const double e[4] = {(*exact)[0], (*exact)[1], (*exact)[2], (*exact)[3]};
    const bool swapped = double(x2 - x1) * (c - a) + double(y2 - y1) * (d - b) < 0;
    const double u[4] = {double(swapped ? c : a), double(swapped ? d : b), double(swapped ? a : c), double(swapped ? b : d)};
    for (int i = 0; i < 4; ++i)
        if (std::abs(u[i] - e[i]) > 1.0 + 1e-9) {
            Report("end off the exact clip", r, x1, y1, x2, y2);
            ADD_FAILURE() << "ours " << u[0] << "," << u[1] << " " << u[2] << "," << u[3] << " exact " << e[0] << ","
                          << e[1] << " " << e[2] << "," << e[3];
            return;
        }
}

} // namespace

TEST(PrintClip, AgreesWithAnExactClipWithinOneDeviceUnit) {
    const RECT page{0, 0, 2000, 2800};
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        bool kept;
    } cases[] = {
        {"inside", 10, 10, 500, 900, true},
        {"wholly left", -50, 10, -1, 900, false},
        {"wholly below", 10, 2800, 900, 3500, false},
        {"crossing both sides", -1000, 1400, 3000, 1400, true},
        {"diagonal through a corner region, missing", -10, 5, 5, -10, false},
        {"leaving right", 1000, 1000, 5000, 1200, true},
        {"huge device ends", -900000, -900000, 900000, 900000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int a = c.x1, b = c.y1, x = c.x2, y = c.y2;
        EXPECT_EQ(ClipLineToRect(page, a, b, x, y), c.kept);
        CheckClip(page, c.x1, c.y1, c.x2, c.y2);
    }
    // A crossing line is cut at the page edge.
    int a = -1000, b = 1400, x = 3000, y = 1400;
    ASSERT_TRUE(ClipLineToRect(page, a, b, x, y));
    EXPECT_EQ(b, 1400);
    EXPECT_NEAR(std::min(a, x), 0, 1);
    EXPECT_NEAR(std::max(a, x), 2000, 1);

    std::mt19937 rng(41);
    std::uniform_int_distribution<int> coord(-3000, 5000);
    for (int i = 0; i < 20000 && !HasFailure(); ++i) CheckClip(page, coord(rng), coord(rng), coord(rng), coord(rng));
}

TEST(PrintJob, PageGridFromTheAreaAndThePrintablePage) {
    // A4 without printer margins: 190 x 277 mm inside the job's 10 mm margins.
    CDC dc;
    ASSERT_TRUE(dc.CreatePrinterDC(A4PdfPrinter("/dev/null")));
    struct Case {
        float w, h, ratio;
        int across, down;
    } cases[] = {
        {100, 100, 1, 1, 1},   // fits
        {190, 277, 1, 1, 1},   // exactly one page
        {191, 278, 1, 2, 2},   // a millimetre more
        {0, 0, 1, 1, 1},       // nothing at all
        {900, 20000, 1, 5, 73},
        {40, 60, 5, 2, 2},     // 200 x 300 mm at 5 mm per unit
    };
    for (const Case& c : cases) {
        CPrint job;
        job.SetRatio(c.ratio);
        job.SetPrintArea(0, 0, c.w, c.h);
        CPrintInfo info;
        job.ComputePages(&dc, &info);
        EXPECT_EQ(job.m_nPagesAcross, c.across) << c.w << " x " << c.h;
        EXPECT_EQ(job.m_nPagesDown, c.down) << c.w << " x " << c.h;
        EXPECT_EQ(info.GetMaxPage(), UINT(c.across * c.down + 1));
    }
}

TEST(PrintJob, PrintsEveryPageOfTheGridToPdfWithLabelsAndOutlines) {
    corvane::testing::ScopedHome home;
    const std::string path = (home.path() / "grid.pdf").string();
    platform::PromptRecorder prompts;
    platform::PrintAnswer toPdf;
    toPdf.outputFile = path;
    prompts.AnswerPrints({toPdf});

    CPrint job;
    job.SetRatio(1.0f);
    job.SetCaption("Bear");
    job.SetPrintArea(0, 0, 300, 400);  // 2 x 2 pages of 190 x 277 mm
    // A square on page 1 and one on page 4 (column 1, row 1).
    auto square = [&](float x, float y, float s) {
        float* xs = new float[4]{x, x + s, x + s, x};
        float* ys = new float[4]{y, y, y + s, y + s};
        job.AddPolygon(xs, ys, 4);
    };
    square(20, 20, 40);
    square(190 + 30, 277 + 50, 40);
    // What the status dialog says while the pages go out: field 203 names the file by its title.
    struct ReadStatus : CGraphObject {
        std::string* where;
        explicit ReadStatus(std::string* w) : where(w) {}
        void Draw(CDC*) override {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dlg = dynamic_cast<CDialog*>(CWnd::FromWidget(w)); dlg && w->isVisible())
                    if (CString text = dlg->GetDlgItemText(203); !text.IsEmpty()) *where = text.str();
        }
        bool GetBox(float box[4]) const override {
            box[0] = box[1] = 0, box[2] = box[3] = 10;
            return true;
        }
    };
    std::string where;
    job.m_objects.push_back(std::make_unique<ReadStatus>(&where));
    job.Print();
    EXPECT_EQ(where, "到 grid");

    const Pdf pdf(path);
    ASSERT_EQ(pdf.Pages(), 4);
    EXPECT_NEAR(pdf.PageWidthMm(), 210, 0.5);
    EXPECT_NEAR(pdf.PageHeightMm(), 297, 0.5);
    EXPECT_NE(pdf.Text(3).find("Bear_Page 3"), std::string::npos) << pdf.Text(3);

    // At 10 pixels per mm: the job's margin of 10 mm plus the square's place.
    const printtest::Gray p1 = pdf.Render(1, 254), p4 = pdf.Render(4, 254);
    EXPECT_TRUE(p1.DarkNear(300, 500));   // left side of the square, x = 10 + 20 mm
    EXPECT_TRUE(p1.DarkNear(700, 500));   // right side, x = 10 + 60 mm
    EXPECT_FALSE(p1.DarkNear(500, 500));  // its inside stays white
    EXPECT_TRUE(p4.DarkNear(400, 700));   // x = 10 + 30 mm, y = 10 + 50 .. 90 mm
    EXPECT_TRUE(p4.DarkNear(800, 700));
    EXPECT_FALSE(pdf.Render(2, 254).DarkNear(300, 500));  // page 2 has no square
}

TEST(PrintJob, LabelsFollowTheCaptionAndTheSwitch) {
    corvane::testing::ScopedHome home;
    struct Case {
        const char* caption;
        short pageNum;
        const char* label;  // on page 3; null: none
    } cases[] = {{"", 1, "-3-"}, {"Cap", 1, "Cap_Page 3"}, {"Cap", 0, nullptr}};
    int k = 0;
    for (const Case& c : cases) {
        const std::string path = (home.path() / ("label" + std::to_string(k++) + ".pdf")).string();
        platform::PromptRecorder prompts;
        platform::PrintAnswer toPdf;
        toPdf.outputFile = path;
        prompts.AnswerPrints({toPdf});
        CPrint job;
        job.SetRatio(1.0f);
        job.SetCaption(c.caption);
        job.EnablePageNum(c.pageNum);
        job.SetPrintArea(0, 0, 500, 10);  // 3 pages across
        job.Print();
        const Pdf pdf(path);
        ASSERT_EQ(pdf.Pages(), 3);
        const std::string text = pdf.Text(3);
        if (c.label) EXPECT_NE(text.find(c.label), std::string::npos) << text;
        else EXPECT_EQ(text.find_first_not_of(" \n\f"), std::string::npos) << text;
    }
}

TEST(PrintJob, RangeIsInclusiveAndCancelPrintsNothing) {
    corvane::testing::ScopedHome home;
    const std::string path = (home.path() / "range.pdf").string();
    platform::PromptRecorder prompts;
    platform::PrintAnswer range;
    range.outputFile = path;
    range.allPages = false;
    range.fromPage = 2;
    range.toPage = 3;
    prompts.AnswerPrints({range, std::nullopt});

    CPrint job;
    job.SetRatio(1.0f);
    job.SetPrintArea(0, 0, 700, 10);  // 4 pages
    job.Print();
    const Pdf pdf(path);
    ASSERT_EQ(pdf.Pages(), 2);
    EXPECT_NE(pdf.Text(1).find("-2-"), std::string::npos);
    EXPECT_NE(pdf.Text(2).find("-3-"), std::string::npos);

    std::filesystem::remove(path);
    job.Print();  // cancelled in the dialog
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(PrintJob, CancelInTheStatusDialogStopsAfterThePage) {
    corvane::testing::ScopedHome home;
    const std::string path = (home.path() / "cancel.pdf").string();
    platform::PromptRecorder prompts;
    platform::PrintAnswer toPdf;
    toPdf.outputFile = path;
    prompts.AnswerPrints({toPdf});

    // An object that presses Cancel while page 2 is drawn.
    struct CancelOnPage2 : CGraphObject {
        int* drawn;
        explicit CancelOnPage2(int* d) : drawn(d) {}
        void Draw(CDC*) override {
            if (++*drawn == 2) g_bPrintAbort = 1;
        }
        bool GetBox(float box[4]) const override {
            box[0] = box[1] = 0, box[2] = 1000, box[3] = 10;
            return true;
        }
    };
    int drawn = 0;
    CPrint job;
    job.SetRatio(1.0f);
    job.SetPrintArea(0, 0, 700, 10);
    job.m_objects.push_back(std::make_unique<CancelOnPage2>(&drawn));
    job.Print();
    EXPECT_EQ(drawn, 2);
    g_bPrintAbort = 0;
}

TEST(PrintLines, DashedLinesAreThinWhateverTheWidthAndLinesOffThePageAreDropped) {
    QImage img(400, 400, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    CDC dc;
    dc.AttachPainter(&painter, &img);
    g_fPrintScale = 10.0f;
    g_fPrintOrgX = g_fPrintOrgY = 0;
    g_rcPrintClip = CRect(0, 0, 400, 400);
    DrawPrintLine(&dc, 2, 10, 38, 10, 20, 0, PS_SOLID);  // y = 100, 20 px wide
    DrawPrintLine(&dc, 2, 30, 38, 30, 20, 0, PS_DASH);   // y = 300, asked 20 wide
    DrawPrintLine(&dc, -20, 5, -2, 35, 20, 0, PS_SOLID);  // off the page
    painter.end();

    auto darkRun = [&](int x, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) n += qGray(img.pixel(x, y)) < 128;
        return n;
    };
    EXPECT_GE(darkRun(200, 80, 120), 18);
    int dashed = 0;
    for (int x = 40; x < 360; ++x) dashed = std::max(dashed, darkRun(x, 280, 320));
    EXPECT_GE(dashed, 1);
    EXPECT_LE(dashed, 2);
    EXPECT_EQ(darkRun(0, 0, 400), 0);
    g_fPrintScale = 1.0f;
    g_rcPrintClip = CRect(-32768, -32768, 32767, 32767);
}
