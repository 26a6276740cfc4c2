// The dart and pleat insertion dialog and the size entry, run for real and filled by control id:
// the width and total arithmetic in centimetres, no ping-pong between them, the preview count held
// to 1..20 on a real piece, the OK limits, and the size entry's limits in both modes.
#include "PatDialogTesting.h"

#include <QRadioButton>

#include <string>
#include <tuple>
#include <vector>

#include "platform/Prompt.h"
#include "ui/doc/DartInsertion.h"
#include "ui/doc/tests/PieceOracle.h"
#include "ui/frame/InputSizeDlg.h"
#include "ui/frame/InsertDartWrinkleDlg.h"

using namespace frametest;

namespace {

// Types into the controls of two modal dialogs, clicks them, and compares the field texts, the
// callback arguments and the values left in the dialog objects. DartDialog links the dart dialog
// to a real piece: its callbacks log each preview request, compute the darts and keep the chosen
// type. Values are held in millimetres, so unit 0 shows and reads them divided by 10 and unit 1 as
// they are. The document, callbacks and start values are set before RunModal, whose lambda acts on
// the open dialog; results are read after it returns.
const std::string kOutOfRange = "尺寸值超出范围，请重新设置。";

// The dialog over the bottom line of a 200 x 100 piece, its previews computed for real.
struct DartDialog {
    PieceDoc d{{pieceoracle::PolygonPiece(pieceoracle::Rect(200, 100))}};
    CInsertDartWrinkleDlg dlg;
    int dartType = 1;
    DartInsertion result;
    std::vector<std::tuple<int, float, float>> previews;
    // Both callbacks capture this, so a DartDialog has to stay where it was built: a copy's dialog
    // would still write to the first object.
    explicit DartDialog(int unit) {
        d.SetUnit(unit);
        dlg.m_pDoc = &d.doc;
        dlg.m_CreateDarts = [this](int n, float w, float l) {
            // Logged before the darts are computed, so a request counts whatever
            // CreateDartsOnLines returns.
            previews.emplace_back(n, w, l);
            return CreateDartsOnLines(d.Piece(), 0, n, w, l, dartType, result);
        };
        dlg.m_SetDartType = [this](int t) { dartType = t; };
    }
};

}  // namespace

TEST(InsertDartWrinkleDlg, WidthAndTotalFollowEachOtherOnce) {
    DartDialog s(0);
    RunModal(s.dlg, [&](QDialog* w) {
        EXPECT_EQ(Text(Control(w, 595)), "5");
        EXPECT_EQ(Text(Control(w, 511)), "5.00");
        EXPECT_EQ(Text(Control(w, 497)), "0.00");
        EXPECT_TRUE(qobject_cast<QRadioButton*>(Control(w, 513))->isChecked());
        // Drops requests made while the dialog opened, so the later non-empty check proves that
        // typing the width caused a preview.
        s.previews.clear();
        TypeInto(w, 497, "1.5");
        EXPECT_EQ(Text(Control(w, 512)), "7.50");
        ASSERT_FALSE(s.previews.empty());
        EXPECT_EQ(s.previews.back(), std::make_tuple(5, 15.0f, 50.0f));
        // The total set by the program does not write the width back.
        EXPECT_EQ(Text(Control(w, 497)), "1.5");
        // With 4 darts, a total of 10 cm gives a width of 10 / 4 = 2.50 cm, which reaches the
        // callback as 25 mm.
        TypeInto(w, 595, "4");
        TypeInto(w, 512, "10");
        EXPECT_EQ(Text(Control(w, 497)), "2.50");
        // The program writes two decimals, so "10" rather than "10.00" shows that the new width
        // did not rewrite the total.
        EXPECT_EQ(Text(Control(w, 512)), "10");
        EXPECT_EQ(s.previews.back(), std::make_tuple(4, 25.0f, 50.0f));
        EXPECT_EQ(s.result.shapes.size(), 4u);
        // The callback reads dartType when it runs, so the type has to be set before the preview
        // that uses it.
        ClickBox(w, 514);
        EXPECT_EQ(s.dartType, 2);
        EXPECT_EQ(s.result.shapes[0].size(), 5u);
        Shot(w, "insert_darts.png");
    });
}

TEST(InsertDartWrinkleDlg, PreviewCountIsHeldToTwentyAndOkToOneToTwenty) {
    EXPECT_EQ(CInsertDartWrinkleDlg::PreviewCount(100000), 20);
    EXPECT_EQ(CInsertDartWrinkleDlg::PreviewCount(20), 20);
    EXPECT_EQ(CInsertDartWrinkleDlg::PreviewCount(1), 1);
    DartDialog s(1);
    platform::PromptRecorder prompts;
    const INT_PTR r = RunModal(s.dlg, [&](QDialog* w) {
        // 20 darts of 2 mm take 40 mm, well within the 200 mm line, so the full held count can be
        // made.
        TypeInto(w, 497, "2");
        TypeInto(w, 595, "100000");
        EXPECT_EQ(std::get<0>(s.previews.back()), 20);
        EXPECT_EQ(s.result.shapes.size(), 20u);
        // 0 previews nothing.
        const size_t n = s.previews.size();
        TypeInto(w, 595, "0");
        EXPECT_EQ(s.previews.size(), n);
        TypeInto(w, 595, "21");
        Click(w, 1);
        // A refused OK keeps the dialog open, which lets the same run correct the count and finish
        // with IDOK.
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(prompts.Messages(), std::vector<std::string>{kOutOfRange});
        TypeInto(w, 595, "20");
        TypeInto(w, 511, "30");
        Click(w, 1);
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(s.dlg.m_nNumber, 20);
    EXPECT_EQ(s.dlg.m_fLength, 30.0f);
    EXPECT_EQ(s.dlg.m_fWidth, 2.0f);
}

TEST(InputSizeDlg, PieceSizeAndDartWidthLimits) {
    struct Case {
        int mode, unit;
        float first, second;
        const char *typed1, *typed2;
        bool accepted;
    };
    const Case cases[] = {
        {9, 1, 500, 500, "0", "0", true},
        {9, 1, 500, 500, "10000", "10000", true},
        {9, 1, 500, 500, "10000.01", "20", false},
        {9, 0, 500, 500, "1000", "1000.01", false},
        {10, 0, 10, 123.456f, "12.35", nullptr, true},
        {10, 0, 10, 123.456f, "12.36", nullptr, false},
        {10, 0, 10, 123.456f, "-1", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.typed1);
        PieceDoc d{{}};
        d.SetUnit(c.unit);
        CInputSizeDlg dlg;
        dlg.m_pDoc = &d.doc;
        dlg.m_nMode = c.mode;
        dlg.m_fValue1 = c.first;
        dlg.m_fValue2 = c.second;
        platform::PromptRecorder prompts;
        const INT_PTR r = RunModal(dlg, [&](QDialog* w) {
            const double s = c.unit == 0 ? 10 : 1;
            char shown[32];
            std::snprintf(shown, sizeof shown, "%.2f", c.first / s);
            EXPECT_EQ(Text(Control(w, 499)), shown);
            if (c.mode == 9) {
                EXPECT_EQ(Text(Control(w, 431)), "设置纸样的宽度为:");
                EXPECT_EQ(Text(Control(w, 432)), "设置纸样的高度为:");
            } else {
                EXPECT_EQ(Text(Control(w, 431)), "设置省宽为:");
                EXPECT_FALSE(Control(w, 213)->isVisible());
                EXPECT_FALSE(Control(w, 432)->isVisible());
                EXPECT_EQ(Text(Control(w, 213)), "12.35");
            }
            TypeInto(w, 499, c.typed1);
            // In mode 10 the hidden control 213 holds the limit, so nothing is typed over it.
            if (c.typed2) TypeInto(w, 213, c.typed2);
            if (c.mode == 10 && c.accepted) Shot(w, "size_dart.png");
            if (c.mode == 9 && c.accepted) Shot(w, "size_piece.png");
            Click(w, 1);
        });
        // A refused OK leaves the dialog open, so the run ends as cancelled instead.
        EXPECT_EQ(r, c.accepted ? IDOK : IDCANCEL);
        EXPECT_EQ(prompts.Messages(), c.accepted ? std::vector<std::string>{} : std::vector<std::string>{kOutOfRange});
        if (c.accepted) { EXPECT_FLOAT_EQ(dlg.m_fValue1, float(std::atof(c.typed1) * (c.unit == 0 ? 10 : 1))); }
    }
}
