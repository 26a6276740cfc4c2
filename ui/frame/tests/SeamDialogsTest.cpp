// The seam-allowance dialogs run for real and filled by control id: the width limit by unit, the
// allowance of the pieces held to GEOS's buffer, and the one-line dialog whose OK posts its message
// to the view, handled after OK has returned, only while exactly one line is picked.
#include "PatDialogTesting.h"

#include <QCheckBox>
#include <QRadioButton>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/CmdTarget.h"
#include "platform/Prompt.h"
#include "ui/doc/tests/PieceOracle.h"
#include "ui/frame/ChangeSeamBoundaryDlg.h"
#include "ui/frame/SeamBoundaryDlg.h"

using namespace frametest;
using pieceoracle::PolygonPiece;
using pieceoracle::Rect;

TEST(SeamBoundaryDlg, WidthLimitsByUnitName) {
    struct Case {
        const char* unit;
        int precision;
        const char* typed;
        const char* refusal;  // null: accepted
    };
    const Case cases[] = {
        {"cm", 2, "10.00", nullptr},
        {"cm", 2, "10.01", "请输入介于0.00和10.00之间的数值"},
        {"inch", 2, "3.93", nullptr},
        {"inch", 2, "3.95", "请输入介于0.00和3.94之间的数值"},
        {"mm", 1, "100.0", nullptr},
        {"mm", 1, "-1", "请输入介于0.0和100.0之间的数值"},
        {"mm", 3, "0", nullptr},
        {"pt", 2, "0", nullptr},
        {"pt", 2, "0.01", "请输入介于0.00和0.00之间的数值"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.typed);
        platform::PromptRecorder prompts;
        CSeamBoundaryDlg dlg;
        dlg.m_strUnit = c.unit;
        dlg.m_nPrecision = c.precision;
        dlg.m_dWidth = 0.4;
        bool stillOpen = false;
        const INT_PTR r = RunModal(dlg, [&](QDialog* w) {
            EXPECT_EQ(w->windowTitle().toStdString(), "生成缝合边界");
            EXPECT_EQ(Text(Control(w, 185)), c.unit);
            TypeInto(w, 184, c.typed);
            Click(w, 1);
            stillOpen = w->isVisible();
        });
        if (c.refusal) {
            EXPECT_TRUE(stillOpen);
            EXPECT_EQ(r, IDCANCEL);
            EXPECT_EQ(prompts.Messages(), std::vector<std::string>{c.refusal});
        } else {
            EXPECT_EQ(r, IDOK);
            EXPECT_TRUE(prompts.Messages().empty());
        }
    }
    EXPECT_EQ(CSeamBoundaryDlg::WidthLimit("inch"), 3.937);
    EXPECT_EQ(CSeamBoundaryDlg::NumberFormat(5), "");
}

// Centimetres and a model scale of 2: the dialog shows the document's 8 model units as 0.40; 1.25
// typed makes 25 model units, and each listed piece the mitred buffer of its outline by 25.
TEST(SeamBoundaryDlg, RunForPiecesMakesTheBufferOfEachOutline) {
    const std::vector<qorb::Pnt3> ell{qorb::Pnt3(0, 0, 0), qorb::Pnt3(200, 0, 0), qorb::Pnt3(200, 100, 0),
                                      qorb::Pnt3(100, 100, 0), qorb::Pnt3(100, 200, 0), qorb::Pnt3(0, 200, 0)};
    qorb::CToyMesh open = PolygonPiece(Rect(50, 50));
    open.m_SplineVarray.pop_back();
    open.ConvertAllSpls2Lines();
    PieceDoc d({PolygonPiece(Rect(300, 120)), PolygonPiece(ell), open}, 2.0, 0);
    EXPECT_EQ(d.doc.State().m_SeamWidth, 8.0);
    platform::PromptRecorder prompts;
    QTimer::singleShot(0, [] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Text(Control(w, 184)), "0.40");
        EXPECT_EQ(Text(Control(w, 185)), "cm");
        TypeInto(w, 184, "1.25");
        Shot(w, "seam_boundary.png");
        Click(w, 1);
    });
    EXPECT_EQ(CSeamBoundaryDlg::RunForPieces(d.doc, {0, 1, 2}), IDOK);
    EXPECT_DOUBLE_EQ(d.doc.State().m_SeamWidth, 25.0);
    EXPECT_LT(pieceoracle::DistanceToBuffer(d.Piece(0), Rect(300, 120), 25), 1e-6);
    EXPECT_LT(pieceoracle::DistanceToBuffer(d.Piece(1), ell, 25), 1e-6);
    EXPECT_EQ(d.Piece(2).GetSplineSize(), 3);
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"不能生成纸样的缝合边。请检查该纸样的边界是否正确。"});
}

namespace {

// The 2D view's window as far as the seam dialog needs it: its apply message runs the handler.
class SeamView : public CWnd {
public:
    std::vector<std::string>* log = nullptr;
    std::function<void()> onApply;
    LRESULT OnChangeSeam(WPARAM w, LPARAM l) {
        log->push_back("apply " + std::to_string(w) + " " + std::to_string(l));
        if (onApply) onApply();
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SeamView, CWnd)
    ON_MESSAGE(0x486, OnChangeSeam)
END_MESSAGE_MAP()

bool Checked(QWidget* dlg, int id) { return qobject_cast<QAbstractButton*>(Control(dlg, id))->isChecked(); }
bool ReadOnly(QWidget* dlg, int id) { return qobject_cast<QLineEdit*>(Control(dlg, id))->isReadOnly(); }

}  // namespace

TEST(ChangeSeamBoundaryDlg, OkPostsToTheViewWhichAppliesTheLineAfterOkReturned) {
    PieceDoc d({PolygonPiece(Rect(100, 50), 8, 1)}, 2.0, 0);  // 8 model units: 0.40 cm
    qorb::CToyMesh& piece = d.Piece();
    piece.GetSpline(0).m_dEndSeamWidth = 16;
    piece.GetSpline(0).m_nStartCornerType = 2;
    piece.GetSpline(0).m_nEndCornerType = 4;
    std::vector<std::string> log;
    SeamView view;
    view.log = &log;
    ASSERT_TRUE(view.Create(nullptr, "2D", 0, CRect(0, 0, 400, 300), nullptr, 0));
    CChangeSeamBoundaryDlg dlg(&view);
    bool oneLine = true;
    int toolEnded = 0;
    dlg.m_HasOneLine = [&] { return oneLine; };
    dlg.m_EndTool = [&] { ++toolEnded; };
    // The handler reads the widths back in model units, with the corner types.
    view.onApply = [&] {
        double start = -1, end = -1;
        if (!dlg.ReadWidths(d.doc, start, end)) {
            log.push_back("refused");
            return;
        }
        char text[80];
        std::snprintf(text, sizeof text, "read %g %g %d %d", start, end, dlg.m_nStartCorner, dlg.m_nEndCorner);
        log.push_back(text);
    };

    dlg.ShowForTool(d.doc);
    QWidget* w = dlg.GetSafeWidget();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Text(Control(w, 458)), "0.40");
    EXPECT_EQ(Text(Control(w, 186)), "0.40");
    EXPECT_FALSE(Checked(w, 289));
    EXPECT_TRUE(ReadOnly(w, 186));
    EXPECT_FALSE(Control(w, 1)->isEnabled());

    // The picked line: different widths tick the box and free the end edit; its corners show.
    dlg.LoadLine(d.doc, &piece.GetSpline(0));
    EXPECT_EQ(Text(Control(w, 458)), "0.40");
    EXPECT_EQ(Text(Control(w, 186)), "0.80");
    EXPECT_EQ(Text(Control(w, 460)), "cm");
    EXPECT_TRUE(Checked(w, 289));
    EXPECT_FALSE(ReadOnly(w, 186));
    EXPECT_TRUE(Checked(w, 305));
    EXPECT_TRUE(Checked(w, 457));
    EXPECT_FALSE(Checked(w, 454));
    EXPECT_TRUE(Control(w, 1)->isEnabled());
    Shot(w, "change_seam.png");

    // Unticking leaves the end width as shown; OK then applies both as shown, after OK returned.
    ClickBox(w, 289);
    EXPECT_TRUE(ReadOnly(w, 186));
    EXPECT_EQ(Text(Control(w, 186)), "0.80");
    ClickBox(w, 454);
    EXPECT_EQ(dlg.m_nStartCorner, 1);
    EXPECT_FALSE(Checked(w, 305));
    Click(w, 1);
    EXPECT_TRUE(log.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"apply 1 0", "read 8 16 1 4"}));
    EXPECT_TRUE(w->isVisible());

    // The start width typed goes to the end edit while the box is clear.
    TypeInto(w, 458, "0.75");
    EXPECT_EQ(Text(Control(w, 186)), "0.75");
    // Without exactly one picked line nothing is posted; out of range nothing either.
    log.clear();
    oneLine = false;
    Click(w, 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.empty());
    oneLine = true;
    {
        platform::PromptRecorder prompts;
        TypeInto(w, 458, "10.01");
        Click(w, 1);
        QCoreApplication::processEvents();
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"请输入介于0.00和10.00之间的数值"});
    }
    // Read back by the handler, a width out of range is refused with the message and its stop.
    {
        platform::PromptRecorder prompts;
        double start = -1, end = -1;
        EXPECT_FALSE(dlg.ReadWidths(d.doc, start, end));
        EXPECT_EQ(start, -1);
        EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"请输入介于0.00和10.00之间的数值。"});
    }
    TypeInto(w, 458, "0.75");
    Click(w, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"apply 1 0", "read 15 15 1 4"}));

    // Cancel ends the tool and hides; the tool again shows the same dialog with the document's width
    // (the start width the handler kept).
    d.doc.State().m_SeamWidth = 15;
    Click(w, 2);
    EXPECT_EQ(toolEnded, 1);
    EXPECT_FALSE(w->isVisible());
    dlg.ShowForTool(d.doc);
    EXPECT_EQ(dlg.GetSafeWidget(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Text(Control(w, 458)), "0.75");
    EXPECT_FALSE(Control(w, 1)->isEnabled());
    dlg.LoadLine(d.doc, nullptr);
    EXPECT_EQ(Text(Control(w, 458)), "");
    dlg.DestroyWindow();
    view.DestroyWindow();
}

// Widths a line keeps at its two ends that differ by less than a thousandth of the display unit show
// as one width: the box clear and the end width read-only; from a thousandth on, both editable.
TEST(ChangeSeamBoundaryDlg, WidthsWithinAThousandthShowAsOneEditableWidth) {
    PieceDoc d({PolygonPiece(Rect(100, 50), 8, 1)}, 2.0, 0);  // 8 model units: 0.4000 cm
    d.doc.precision = 4;
    std::vector<std::string> log;
    SeamView view;
    view.log = &log;
    ASSERT_TRUE(view.Create(nullptr, "2D", 0, CRect(0, 0, 400, 300), nullptr, 0));
    CChangeSeamBoundaryDlg dlg(&view);
    dlg.ShowForTool(d.doc);
    QWidget* w = dlg.GetSafeWidget();
    ASSERT_NE(w, nullptr);
    const struct {
        double end;  // cm
        bool differ;
        const char* endText;
    } rows[] = {{0.4005, false, "0.4005"}, {0.3994, false, "0.3994"}, {0.4, false, "0.4000"},
                {0.4012, true, "0.4012"}, {0.8, true, "0.8000"}, {0.4005, false, "0.4005"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.end);
        qorb::CSpline& line = d.Piece().GetSpline(0);
        line.m_dEndSeamWidth = r.end * 20;
        dlg.LoadLine(d.doc, &line);
        EXPECT_EQ(Text(Control(w, 458)), "0.4000");
        EXPECT_EQ(Text(Control(w, 186)), r.endText);
        EXPECT_EQ(Checked(w, 289), r.differ);
        EXPECT_EQ(ReadOnly(w, 186), !r.differ);
        EXPECT_FALSE(ReadOnly(w, 458));
        EXPECT_TRUE(Control(w, 1)->isEnabled());
    }
    EXPECT_TRUE(log.empty());
    dlg.DestroyWindow();
    view.DestroyWindow();
}
