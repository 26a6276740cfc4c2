// The knife-pleat dialog run for real on a 200 x 100 piece: the OK checks as a table, the live edits
// of the pleat record, a rebuild judged by GEOS, a refused rebuild that leaves the piece's record as
// it was (notches included), and Cancel giving the record back.
#include "PatDialogTesting.h"

#include <QRadioButton>

#include <string>
#include <vector>

#include "platform/Prompt.h"
#include "ui/doc/tests/PieceOracle.h"
#include "ui/frame/WrinkleDzDlg.h"

using namespace frametest;
using pieceoracle::PolygonPiece;
using pieceoracle::Rect;

namespace {

const std::string kBadCount = "褶线数不正确，请重新输入。";
const std::string kBadSpacing = "褶线间距不正确，请重新输入。";

// Three vertical fold lines about x = 100, 10 apart, across the piece; the reference line runs
// along y = 50 from x = 0 to x = 200, so both distances are 90.
qorb::CWrinkle Pleat(double x = 100) {
    qorb::CWrinkle w;
    w.kind = 1;
    w.foldCount = 3;
    w.firstAnchor = qorb::Pnt3(x, 100, 0);
    w.secondAnchor = qorb::Pnt3(x, 0, 0);
    w.point0 = qorb::Pnt3(x, 50, 0);
    w.point3 = qorb::Pnt3(0, 50, 0);
    w.point4 = qorb::Pnt3(200, 50, 0);
    w.UpdateParaLine();
    return w;
}

qorb::CToyMesh NotchedPiece() {
    qorb::CToyMesh t = PolygonPiece(Rect(200, 100));
    qorb::CNotch2D n;
    n.lineIndex = 2;
    n.lineParam = 0.5;
    t.m_Notch2D.push_back(n);
    t.m_Notch3D.push_back(qorb::CNotch3D());
    return t;
}

// Types at the end of the edit's text.
void AppendTo(QWidget* dlg, int id, const char* text) {
    auto* e = qobject_cast<QLineEdit*>(Control(dlg, id));
    e->setFocus();
    e->end(false);
    QTest::keyClicks(e, text);
}

struct PleatDialog {
    PieceDoc d{{NotchedPiece()}};
    qorb::CWrinkle w;
    CWrinkleDzDlg dlg;
    int renders = 0;
    explicit PleatDialog(qorb::CWrinkle pleat = Pleat(), int unit = 1) : w(pleat) {
        d.SetUnit(unit);
        dlg.m_pDoc = &d.doc;
        dlg.m_pWrinkle = &w;
        dlg.m_nCount = w.foldCount;
        dlg.m_fDistance1 = dlg.m_fDistance2 = 90;
        dlg.m_Render = [this] { ++renders; };
    }
};

}  // namespace

TEST(WrinkleDzDlg, OkChecksInTheirOrder) {
    struct Case {
        int type, n;
        double s1, s2, a1, a2, d1, d2;
        const char* refusal;
    };
    const Case cases[] = {
        {2, 4, 10, 10, 20, 20, 0, 0, "褶线数必须为3或5，请修改。"},
        {2, 3, 10, 10, 20, 20, 0, 0, ""},
        {2, 5, 10, 10, 20, 20, 0, 0, ""},
        {1, 50, 10, 10, 20, 20, 0, 0, "褶线数不正确，请重新输入。"},
        {1, 49, 10, 10, 20, 20, 0, 0, ""},
        {3, 0, 10, 10, 20, 20, 0, 0, "褶线数不正确，请重新输入。"},
        {1, 1, 200, 0, 20, 20, 0, 0, ""},
        {1, 1, 200.01, 10, 20, 20, 0, 0, "褶线间距不正确，请重新输入。"},
        {1, 1, 10, -0.01, 20, 20, 0, 0, "褶线间距不正确，请重新输入。"},
        {1, 1, 10, 10, 200, 200.01, 0, 0, "褶量不正确，请重新输入。"},
        {1, 1, 10, 10, 20, 20, -0.01, 0, "褶线距离不正确，请重新输入。"},
        {1, 1, 10, 10, 20, 20, 0, 1e9, ""},
        // The first failure is the one reported.
        {2, 4, 300, 10, -1, 20, -1, 0, "褶线数必须为3或5，请修改。"},
        {1, 3, 300, 10, -1, 20, -1, 0, "褶线间距不正确，请重新输入。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.n << " " << c.s1 << " " << c.a2 << " " << c.d1);
        EXPECT_EQ(std::string(CWrinkleDzDlg::Validate(c.type, c.n, c.s1, c.s2, c.a1, c.a2, c.d1, c.d2).GetString()),
                  c.refusal);
    }
    // Through the dialog, in centimetres: 20.01 is past 200 mm, and the dialog stays open.
    PleatDialog s(Pleat(), 0);
    platform::PromptRecorder prompts;
    bool open = false;
    RunModal(s.dlg, [&](QDialog* w) {
        EXPECT_EQ(Text(Control(w, 559)), "1.00");
        EXPECT_EQ(Text(Control(w, 293)), "cm");
        TypeInto(w, 559, "20.01");
        Click(w, 1);
        open = w->isVisible();
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{kBadSpacing});
}

TEST(WrinkleDzDlg, LiveEditsGoIntoTheRecordAndCancelGivesItBack) {
    PleatDialog s;
    const qorb::CWrinkle before = s.w;
    platform::PromptRecorder prompts;
    const INT_PTR r = RunModal(s.dlg, [&](QDialog* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "工字褶");
        EXPECT_EQ(Text(Control(w, 561)), "3");
        EXPECT_EQ(Text(Control(w, 565)), "90.00");
        EXPECT_TRUE(qobject_cast<QLineEdit*>(Control(w, 560))->isReadOnly());
        // With 289 clear the first spacing is copied; the fold lines follow.
        TypeInto(w, 559, "12");
        EXPECT_EQ(Text(Control(w, 560)), "12");
        EXPECT_EQ(s.w.secondSpacing, 12);
        EXPECT_NEAR(s.w.firstEnds[0].x, 88, 1e-9);
        // 50 folds are taken while typing but refused by OK; a 0 more (500) is passed over.
        TypeInto(w, 561, "50");
        EXPECT_EQ(s.w.foldCount, 50);
        EXPECT_EQ(s.w.firstEnds.size(), 50u);
        Click(w, 1);
        EXPECT_EQ(prompts.Messages(), std::vector<std::string>{kBadCount});
        AppendTo(w, 561, "0");
        EXPECT_EQ(s.w.foldCount, 50);
        TypeInto(w, 561, "3");
        TypeInto(w, 559, "10");
        // A first distance of 100 leaves 200 - 20 - 100 for the second and moves the folds by 10.
        TypeInto(w, 563, "100");
        EXPECT_EQ(Text(Control(w, 565)), "80.00");
        EXPECT_NEAR(s.w.firstEnds[0].x, 100, 1e-6);
        // Past the room left (1000) it is passed over: the second keeps its value, the folds stay.
        AppendTo(w, 563, "0");
        EXPECT_EQ(Text(Control(w, 565)), "80.00");
        EXPECT_NEAR(s.w.firstEnds[0].x, 100, 1e-6);
        ClickBox(w, 289);
        EXPECT_FALSE(qobject_cast<QLineEdit*>(Control(w, 560))->isReadOnly());
        Shot(w, "knife_pleat.png");
        Click(w, 2);
    });
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_GT(s.renders, 0);
    EXPECT_EQ(s.w.foldCount, before.foldCount);
    EXPECT_EQ(s.w.firstSpacing, before.firstSpacing);
    EXPECT_EQ(s.w.secondSpacing, before.secondSpacing);
    ASSERT_EQ(s.w.firstEnds.size(), before.firstEnds.size());
    for (size_t i = 0; i < before.firstEnds.size(); ++i)
        EXPECT_EQ(s.w.firstEnds[i].x, before.firstEnds[i].x);
    EXPECT_EQ(s.w.firstAnchor.x, before.firstAnchor.x);
}

TEST(WrinkleDzDlg, FixedTypeKeepsItsKindAndTypeThreeSetsBothSides) {
    qorb::CWrinkle fixed = Pleat();
    fixed.kind = 2;
    fixed.inserted = true;
    fixed.insertionValue = 1;
    PleatDialog s(fixed);
    RunModal(s.dlg, [&](QDialog* w) {
        EXPECT_FALSE(Control(w, 556)->isEnabled());
        EXPECT_TRUE(Control(w, 557)->isEnabled());
        EXPECT_FALSE(Control(w, 558)->isEnabled());
        EXPECT_TRUE(qobject_cast<QRadioButton*>(Control(w, 557))->isChecked());
        EXPECT_TRUE(qobject_cast<QRadioButton*>(Control(w, 569))->isChecked());
        s.dlg.OnType3();
        EXPECT_EQ(s.w.kind, 2);
        EXPECT_TRUE(qobject_cast<QRadioButton*>(Control(w, 570))->isChecked());
        EXPECT_EQ(s.dlg.m_nSide, 2);
        EXPECT_FALSE(Control(w, 289)->isEnabled());
        EXPECT_TRUE(qobject_cast<QLineEdit*>(Control(w, 563))->isReadOnly());
    });
    PleatDialog t;
    RunModal(t.dlg, [&](QDialog* w) {
        ClickBox(w, 557);
        EXPECT_EQ(t.w.kind, 2);
        EXPECT_TRUE(qobject_cast<QLineEdit*>(Control(w, 559))->isReadOnly());
    });
}

// A pleat across the piece: the outline opens by the three quadrilaterals and stays simple; the old
// notches are gone. The same pleat moved off the piece is refused and the piece's record is
// byte-for-byte what it was, its notches included.
TEST(WrinkleDzDlg, RebuildOpensThePleatAndARefusalLeavesThePieceAsItWas) {
    PleatDialog s;
    const INT_PTR r = RunModal(s.dlg, [&](QDialog* w) { Click(w, 1); });
    ASSERT_EQ(r, IDOK);
    const qorb::CToyMesh& piece = s.d.Piece();
    EXPECT_TRUE(s.w.inserted);
    EXPECT_TRUE(piece.m_Notch3D.empty());
    EXPECT_TRUE(piece.m_Notch2D.empty());
    EXPECT_TRUE(s.d.doc.State().m_bKnifePleat[0]);
    EXPECT_TRUE(s.d.doc.State().m_bKnifePleat[1]);
    const auto ring = pieceoracle::Outline(piece);
    ASSERT_FALSE(ring.empty());
    const auto judged = pieceoracle::Geos(ring);
    EXPECT_TRUE(judged.valid);
    double opened = 0;
    const auto &A = s.w.firstResults, &B = s.w.secondResults;
    for (unsigned i = 0; i + 2 < A.size(); i += 3) opened += std::fabs(pieceoracle::Shoelace({A[i], B[i], B[i + 2], A[i + 2]}));
    EXPECT_GT(opened, 0);
    EXPECT_NEAR(judged.area, 200.0 * 100.0 + opened, 1e-6);

    PleatDialog off(Pleat(400));
    const std::string before = Record(off.d.Piece());
    platform::PromptRecorder prompts;
    bool open = false;
    RunModal(off.dlg, [&](QDialog* w) {
        Click(w, 1);
        open = w->isVisible();
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(Record(off.d.Piece()), before);
    EXPECT_EQ(off.d.Piece().m_Notch2D.size(), 1u);
    EXPECT_EQ(off.d.Piece().m_Notch3D.size(), 1u);
    EXPECT_FALSE(off.d.doc.State().m_bKnifePleat[0]);
}
