// The document's printouts and plots of a design's pieces: which pieces they take, millimetres on
// paper and on the plotter whatever the model's scale, and the PDF a printout makes.
#include "ui/doc/tests/PressPrint.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/CPreviewDlg.h"
#include "ui/doc/CPrint.h"

#include "DocFixture.h"
#include "PrintTestSupport.h"
#include "model/ZModel.h"
#include "platform/CmdTarget.h"
#include "platform/Prompt.h"
#include "platform/ui/DC.h"
#include "sys/SysManager.h"
#include "testsupport/TestHome.h"

#include <QApplication>
#include <QPrinterInfo>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using printtest::PressPrint;

namespace {

// The piece of PatternPiece in model units (millimetres x m).
qorb::CPattern ScaledPiece(double x, double y, double m, int meshId) {
    qorb::CPattern p = printtest::PatternPiece(x, y, true, nullptr);
    auto scaleLines = [m](qorb::cvector<qorb::CLineArray2D>& lines) {
        for (qorb::CLineArray2D& l : lines)
            for (qorb::Pnt4& s : l.segments) s = qorb::Pnt4(s.x * m, s.y * m, s.z * m, s.w * m);
    };
    scaleLines(p.m_LineArr);
    for (qorb::CNotch2D& n : p.m_Notch2D) {
        for (qorb::Pnt3& q : n.pts) q = m * q;
        n.length *= m;
    }
    for (qorb::C3DLine& g : p.m_GLines2D)
        for (qorb::Pnt3& q : g.cpt) q = m * q;
    p.m_MeshId = meshId;
    return p;
}

struct DocWithPieces {
    // The system manager keeps the work folder it found first: it must not lie in the private home
    // below, which goes away with the test.
    CSysManager* sys = CSysManager::GetInstance();
    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    CWyDoc doc;
    qorb::ZModel* model = nullptr;
    explicit DocWithPieces(double m) {
        doc.State().AdoptModel(doctest::SmallDesign());
        model = doc.GetModel();
        doc.State().m_MeshScale = m;
        model->m_XPatterns.push_back(ScaledPiece(0, 0, m, 1));    // the design's piece (mesh id 1)
        model->m_XPatterns.push_back(ScaledPiece(0, 0, m, 77));   // a pattern of no piece
        doc.SetTitle("Bear");
    }
    std::string Path(const char* name) const { return (home.path() / name).string(); }
};

} // namespace

TEST(DocPlot, ThePlotTakesTheRightPiecesInMillimetres) {
    DocWithPieces d(2.5);
    EXPECT_FALSE(d.doc.SavePlt(d.Path("none.plt")));  // nothing selected: no file
    EXPECT_FALSE(std::filesystem::exists(d.Path("none.plt")));

    struct Case {
        const char* name;
        bool seamChart, layout;
        std::vector<int> edit;
        double widthMm;
    } cases[] = {
        {"one selected piece", false, false, {1}, 110},
        {"two selected pieces in a row", false, false, {1, 77}, 110 + 10 + 110},
        {"the seam chart at its places", true, false, {1}, 300 + 110},
        {"the layout at its places", false, true, {1}, 500 + 110},
    };
    d.model->m_SmctPatterns.push_back(ScaledPiece(0, 0, 2.5, 1));
    d.model->m_SmctPatterns.push_back(ScaledPiece(300, 0, 2.5, 77));
    d.model->m_LayoutPatterns.push_back(ScaledPiece(0, 0, 2.5, 1));
    d.model->m_LayoutPatterns.push_back(ScaledPiece(500, 20, 2.5, 77));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.doc.m_bSeamChartShown = c.seamChart;
        d.doc.m_bLayoutShown = c.layout;
        d.doc.State().m_EditPieces.clear();
        for (int id : c.edit) d.doc.State().m_EditPieces.push_back(id);
        const std::string plt = d.Path("export.plt");
        ASSERT_TRUE(d.doc.SavePlt(plt.c_str()));
        const printtest::Hp2xx h = printtest::RunHp2xx(plt);
        EXPECT_EQ(h.exitCode, 0);
        EXPECT_NEAR(h.maxX, 40 * c.widthMm, 1);
        EXPECT_NEAR(h.maxY, 40 * (c.layout ? 90 : 70), 1);
    }

    // The plot command: tmp.plt in the Quarnet folder, its path told.
    d.doc.m_bSeamChartShown = false;
    d.doc.m_bLayoutShown = false;
    ASSERT_TRUE(d.doc.PltPrint());
    const std::string tmp = (d.home.path() / "state" / "Quarnet" / "tmp.plt").string();
    EXPECT_EQ(printtest::RunHp2xx(tmp).exitCode, 0);
    ASSERT_FALSE(d.prompts.Messages().empty());
    EXPECT_NE(d.prompts.Messages().back().find(tmp), std::string::npos);
}

TEST(DocPrint, UpdateHandlersFollowTheModelAndTheSelection) {
    DocWithPieces d(1.0);
    CCmdUI ui;
    d.doc.OnUpdatePrintSel(&ui);
    EXPECT_FALSE(ui.m_enabled.value_or(false));
    d.doc.State().m_EditPieces.push_back(1);
    d.doc.OnUpdatePrintSel(&ui);
    EXPECT_TRUE(ui.m_enabled.value_or(false));
    d.doc.OnUpdatePrintpatternAllpattern(&ui);
    EXPECT_TRUE(ui.m_enabled.value_or(false));  // the piece lies on layer 0, which is shown
    d.model->SetLayerHide(0);
    d.doc.OnUpdatePrintpatternAllpattern(&ui);
    EXPECT_FALSE(ui.m_enabled.value_or(false));
    d.doc.OnUpdatePltPrint(&ui);
    EXPECT_TRUE(ui.m_enabled.value_or(false));
    // The menu reaches the print-selected handler through the document's command map; print all and
    // the plotter are the design window's (its tests cover them).
    EXPECT_TRUE(platform::IsCommandEnabled(&d.doc, 32836));
    EXPECT_FALSE(platform::IsCommandEnabled(&d.doc, 33074));
    EXPECT_FALSE(platform::IsCommandEnabled(&d.doc, 33144));
}

TEST(DocPrint, AllPiecesPrintToPdfOnTheirPageGrid) {
    DocWithPieces d(2.5);
    // A second piece 300 mm to the right: the row is 110 + 10 + 110 mm wide, two A4 pages across.
    d.model->m_XPatterns[1] = ScaledPiece(300, 0, 2.5, 77);
    const std::string pdf = d.Path("pieces.pdf");
    platform::PrintAnswer toPdf;
    toPdf.outputFile = pdf;
    d.prompts.AnswerPageSetups({std::nullopt});
    d.prompts.AnswerPrints({toPdf, toPdf});
    {
        PressPrint press;
        d.doc.OnPrintAll();
    }
    const printtest::Pdf out(pdf);
    ASSERT_EQ(out.Pages(), 2);
    EXPECT_NEAR(out.PageWidthMm(), 210, 0.5);
    EXPECT_NE(out.Text(2).find("Bear_Page 2"), std::string::npos);
    // The watermark lies across the middle of every page, light enough to leave the pieces readable:
    // very light grey pixels there, none darker than it.
    for (int i = 1; i <= 2; ++i) {
        const printtest::Gray g = out.Render(i, 100);
        int light = 0, dark = 0;
        for (int y = g.height / 2; y < g.height * 2 / 3; ++y)
            for (int x = g.width / 4; x < g.width * 3 / 4; ++x) {
                const int v = g.At(x, y);
                light += v >= 225 && v <= 248;
                dark += v < 200;
            }
        EXPECT_GT(light, 500) << "page " << i;
        EXPECT_EQ(dark, 0) << "page " << i;
    }
    // Page 1 at 10 px per mm: the cut line starts at the margin, its top 10 mm down.
    const printtest::Gray page = out.Render(1, 254);
    EXPECT_TRUE(page.DarkNear(100, 100 + 350));  // left side of the first piece's seam allowance
    EXPECT_TRUE(page.DarkNear(100 + 550, 100));  // its top edge
    EXPECT_EQ(g_pCurPrint, nullptr);

    CDC printer;
    EXPECT_EQ(d.doc.GetPrinterDc(&printer), !QPrinterInfo::defaultPrinter().isNull());
}
