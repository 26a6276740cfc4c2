// The numeric edit's typing rule, through the rule itself and through a real control.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/Prompt.h"
#include "sys/MultiLanguage.h"
#include "sys/ui/SettingDialogs.h"
#include "sys/ui/SuperEdit.h"

namespace {

struct Typing {
    const char* text;
    int selStart, selEnd;
    char16_t c;
    bool accepted;
};

// Precision 2 throughout.
const Typing kTyping[] = {
    {"3.14", 4, 4, u'5', false},   // a third decimal at the end
    {"3.14", 1, 1, u'5', true},    // before the point
    {"3.14", 0, 0, u'5', true},
    {"3.14", 2, 2, u'5', false},   // right behind the point, two decimals there
    {"3.14", 3, 4, u'9', true},    // a selection is replaced
    {"3.14", 4, 4, u'.', false},   // a second point
    {"3.14", 4, 4, u'a', false},
    {"3.14", 4, 4, 8, true},       // backspace always
    {"3.14", 0, 0, u'-', true},    // signs only at the start
    {"3.14", 2, 2, u'-', false},
    {"", 0, 0, u'+', true},
    {"3.1", 3, 3, u'4', true},
    {"12", 2, 2, u'.', true},
    {"12", 2, 2, u',', false},
};

class Edit : public ::testing::Test {
protected:
    void SetUp() override {
        CResourceScope scope(HemrinResourceHandle());
        dlg.unitName = "cm";
        ASSERT_TRUE(dlg.Create(CGridSettingDlg::IDD));  // modeless: the edit 5006 is a CSuperEdit now
        line = qobject_cast<QLineEdit*>(dlg.edit.GetSafeWidget());
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(dlg.GetDlgItem(5006), &dlg.edit);
    }
    void TearDown() override { dlg.DestroyWindow(); }

    CGridSettingDlg dlg;
    QLineEdit* line = nullptr;
};

} // namespace

TEST(SuperEditRule, TypingTable) {
    for (const Typing& t : kTyping) {
        SCOPED_TRACE(std::string(t.text) + " @" + std::to_string(t.selStart) + " " + char(t.c));
        const std::u16string text = QString::fromUtf8(t.text).toStdU16String();
        EXPECT_EQ(CSuperEdit::Accepts(text, t.selStart, t.selEnd, 2, t.c), t.accepted);
    }
}

TEST_F(Edit, TypedKeysFollowTheRuleAndOthersStillWork) {
    for (const Typing& t : kTyping) {
        SCOPED_TRACE(std::string(t.text) + " @" + std::to_string(t.selStart) + " " + char(t.c));
        line->setText(t.text);
        if (t.selStart == t.selEnd) line->setCursorPosition(t.selStart);
        else line->setSelection(t.selStart, t.selEnd - t.selStart);
        const QString before = line->text();
        if (t.c == 8) QTest::keyClick(line, Qt::Key_Backspace);
        else QTest::keyClicks(line, QString(QChar(t.c)));
        EXPECT_EQ(line->text() != before, t.accepted) << line->text().toStdString();
    }
    // Keys that are not characters are the control's own.
    line->setText("12.5");
    line->setCursorPosition(4);
    QTest::keyClick(line, Qt::Key_Left);
    QTest::keyClick(line, Qt::Key_Delete);
    EXPECT_EQ(line->text(), "12.");
}

TEST_F(Edit, PastedTextGoesThroughTheSameRule) {
    line->clear();
    QApplication::clipboard()->setText("a-7.5.19x\n");
    QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(line->text(), "-7.51");
    // Pasting at the start of a number with two decimals: digits go in before the point.
    QApplication::clipboard()->setText("-42");
    line->setCursorPosition(0);
    QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(line->text(), "-42-7.51");  // a sign is allowed wherever the caret is at the start
}

TEST_F(Edit, DoubleClickSelectsAllAndPrecisionIsChecked) {
    line->setText("12 34");  // two words: the control's own double click would take one
    line->setCursorPosition(1);
    QTest::mouseDClick(line, Qt::LeftButton, Qt::NoModifier, QPoint(5, line->height() / 2));
    EXPECT_EQ(line->selectedText(), "12 34");

    platform::PromptRecorder prompts;
    dlg.edit.SetPrecision(3);
    dlg.edit.SetPrecision(-1);
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"设置精度时发生错误！"});
    EXPECT_EQ(dlg.edit.GetPrecision(), 3);
    line->setText("1.234");
    line->setCursorPosition(5);
    QTest::keyClicks(line, "5");
    EXPECT_EQ(line->text(), "1.234");

    CSuperEdit other;
    other = dlg.edit;  // assignment copies the precision
    EXPECT_EQ(other.GetPrecision(), 3);
    EXPECT_EQ(other.GetSafeWidget(), nullptr);
}
