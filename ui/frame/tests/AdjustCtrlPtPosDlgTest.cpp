// The control-point distance dialog run modally and filled by control id: its figures, the choice of
// the edit, Apply inside and outside the ranges and what it hands to the point's move.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DialogControls.h"
#include "platform/Prompt.h"
#include "ui/frame/AdjustCtrlPtPosDlg.h"

using namespace frametest;

namespace {

// Runs the dialog; f acts on it once it is up, then the close button ends it.
void RunModal(CAdjustCtrlPtPosDlg& dlg, std::function<void(QDialog*)> f) {
    QTimer::singleShot(0, [f] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        f(w);
        if (w->isVisible()) QTest::mouseClick(Control(w, 2), Qt::LeftButton);
    });
    dlg.DoModal();
}

// A point 5 from its base on a line, which can move 3.456 on and 1.5 back.
struct Dialog {
    CAdjustCtrlPtPosDlg dlg;
    std::vector<CAdjustCtrlPtPosDlg::Move> moves;
    bool accept = true;
    explicit Dialog(int precision = 2, int unit = 1) {
        dlg.SetPrecisionAndUnit(precision, unit);
        dlg.m_nPoint = 4;
        dlg.m_nId = 17;
        dlg.m_bDirection = true;
        dlg.m_dParam = 0.25;
        dlg.m_fCurrent = 5;
        dlg.m_fMaxOffset = 3.456f;
        dlg.m_fMinOffset = -1.5f;
        dlg.m_fMaxDistance = dlg.m_fCurrent + dlg.m_fMaxOffset;
        dlg.m_fMinDistance = dlg.m_fCurrent + dlg.m_fMinOffset;
        dlg.m_MoveCtrlPt = [this](const CAdjustCtrlPtPosDlg::Move& m) {
            moves.push_back(m);
            return accept;
        };
    }
};

} // namespace

TEST(AdjustCtrlPtPosDlg, OpensWithTheDistanceEditAndTheFigures) {
    Dialog d;
    RunModal(d.dlg, [](QDialog* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "控制点位置调整");
        EXPECT_EQ(Text(Control(w, 325)), "控制点到基准点的距离为：   5.00");
        EXPECT_EQ(Text(Control(w, 323)), "范围： -1.50～3.46");
        EXPECT_EQ(Text(Control(w, 324)), "范围： 3.50～8.46");
        EXPECT_EQ(Text(Control(w, 186)), "单位: 毫米");
        EXPECT_TRUE(qobject_cast<QRadioButton*>(Control(w, 327))->isChecked());
        EXPECT_FALSE(Control(w, 321)->isEnabled());
        EXPECT_TRUE(Control(w, 434)->isEnabled());
        EXPECT_EQ(Text(Control(w, 321)), "0");
        EXPECT_EQ(Text(Control(w, 434)), "5");
        if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) w->grab().save(QString(dir) + "/ctrlpt_dialog.png");
        // Choosing the offset swaps the edits; a typed offset shows its distance.
        QTest::mouseClick(Control(w, 326), Qt::LeftButton, Qt::NoModifier, QPoint(6, Control(w, 326)->height() / 2));
        EXPECT_TRUE(Control(w, 321)->isEnabled());
        EXPECT_FALSE(Control(w, 434)->isEnabled());
        Type(w, 321, "1.25");
        EXPECT_EQ(Text(Control(w, 434)), "6.25");
        Type(w, 321, "9");
        EXPECT_EQ(Text(Control(w, 434)), "8.46");
    });
    for (auto [unit, text] : {std::pair{2, "单位: 英寸"}, std::pair{0, "单位: 厘米"}}) {
        Dialog other(7, unit);
        EXPECT_EQ(other.dlg.m_nPrecision, 2);
        RunModal(other.dlg, [t = std::string(text)](QDialog* w) { EXPECT_EQ(Text(Control(w, 186)), t); });
    }
}

TEST(AdjustCtrlPtPosDlg, ApplyMovesInsideTheRangeAndRefusesOutside) {
    platform::PromptRecorder prompts;
    Dialog d;
    RunModal(d.dlg, [&](QDialog* w) {
        QTest::mouseClick(Control(w, 326), Qt::LeftButton, Qt::NoModifier, QPoint(6, Control(w, 326)->height() / 2));
        // 3.47 is outside, whatever the distance edit shows.
        Type(w, 321, "3.47");
        QTest::keyClick(Control(w, 321), Qt::Key_Return);
        EXPECT_TRUE(d.moves.empty());
        EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"请输入介于-1.50和3.46之间的值。"});
        EXPECT_TRUE(qobject_cast<QRadioButton*>(Control(w, 326))->isChecked());
        EXPECT_EQ(qobject_cast<QLineEdit*>(Control(w, 321))->selectedText().toStdString(), "3.47");
        // The rounded limit counts as inside: 3.46 moves by the limit less 0.00001.
        Type(w, 321, "3.46");
        QTest::mouseClick(Control(w, 301), Qt::LeftButton);
        ASSERT_EQ(d.moves.size(), 1u);
        const CAdjustCtrlPtPosDlg::Move& m = d.moves[0];
        EXPECT_FLOAT_EQ(m.offset, 3.456f - 0.00001f);
        EXPECT_TRUE(m.onLine);
        EXPECT_EQ(m.point, 4);
        EXPECT_EQ(m.id, 17);
        EXPECT_TRUE(m.direction);
        EXPECT_EQ(m.param, 0.25);
        EXPECT_FLOAT_EQ(m.current, 5);
        EXPECT_FLOAT_EQ(m.maxOffset, 3.456f);
        EXPECT_FLOAT_EQ(m.minOffset, -1.5f);
        // After the move the offsets count from the new position; the distance range stays.
        EXPECT_EQ(Text(Control(w, 321)), "0");
        EXPECT_EQ(Text(Control(w, 325)), "控制点到基准点的距离为：   8.46");
        EXPECT_EQ(Text(Control(w, 323)), "范围： -4.96～0.00");
        EXPECT_EQ(Text(Control(w, 324)), "范围： 3.50～8.46");
        // A distance out of range names the distance limits; a refused move changes no figure.
        QTest::mouseClick(Control(w, 327), Qt::LeftButton, Qt::NoModifier, QPoint(6, Control(w, 327)->height() / 2));
        prompts.Clear();
        Type(w, 434, "2");
        QTest::mouseClick(Control(w, 301), Qt::LeftButton);
        EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"请输入介于3.50和8.46之间的值。"});
        d.accept = false;
        Type(w, 434, "6");
        QTest::mouseClick(Control(w, 301), Qt::LeftButton);
        ASSERT_EQ(d.moves.size(), 2u);
        // The offset as its edit shows it, computed from the typed distance.
        EXPECT_EQ(Text(Control(w, 321)), "-2.46");
        EXPECT_FLOAT_EQ(d.moves[1].offset, -2.46f);
        EXPECT_EQ(Text(Control(w, 325)), "控制点到基准点的距离为：   8.46");
    });
    EXPECT_NEAR(d.dlg.m_fCurrent, 8.45599f, 1e-5);
    EXPECT_NEAR(d.dlg.m_fMaxOffset, 0.00001f, 1e-6);
}

TEST(AdjustCtrlPtPosDlg, ALimitBelowTheLastDecimalIsShownAndStoredAsZero) {
    platform::PromptRecorder prompts;
    Dialog d;
    d.dlg.m_fMinOffset = -0.004f;
    d.dlg.m_fMinDistance = d.dlg.m_fCurrent - 0.004f;
    RunModal(d.dlg, [&](QDialog* w) {
        QTest::mouseClick(Control(w, 326), Qt::LeftButton, Qt::NoModifier, QPoint(6, Control(w, 326)->height() / 2));
        Type(w, 321, "-1");
        QTest::mouseClick(Control(w, 301), Qt::LeftButton);
        EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"请输入介于0.00和3.46之间的值。"});
    });
    EXPECT_EQ(d.dlg.m_fMinOffset, 0.0f);
    EXPECT_TRUE(d.moves.empty());
}
