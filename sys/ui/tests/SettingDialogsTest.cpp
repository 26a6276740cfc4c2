// The design information, grid and unit dialogs, run modally and answered by key and mouse.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "platform/Prompt.h"
#include "sys/MultiLanguage.h"
#include "sys/SysManager.h"
#include "sys/ui/SettingDialogs.h"
#include "testsupport/TestHome.h"

namespace {

// Runs f once the modal dialog is up.
void WhileModal(std::function<void(QDialog*)> f) {
    QTimer::singleShot(0, [f] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        f(dlg);
        if (dlg->isVisible()) QTest::keyClick(dlg, Qt::Key_Escape);  // never leave a test hanging
    });
}

QWidget* Control(QDialog* dlg, int id) {
    for (QWidget* w : dlg->findChildren<QWidget*>())
        if (CWnd* c = CWnd::FromWidget(w); c && int(c->GetDlgCtrlID()) == id) return w;
    return nullptr;
}

QString Text(QDialog* dlg, int id) {
    QWidget* w = Control(dlg, id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    return QString();
}

void TypeInto(QDialog* dlg, int id, const QString& text) {
    auto* e = qobject_cast<QLineEdit*>(Control(dlg, id));
    ASSERT_NE(e, nullptr);
    e->selectAll();
    // Character by character with its text, as typing Chinese through an input method gives it.
    for (const QChar ch : text) QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// A click on a button's indicator (the middle of a wide radio button is outside its text).
void Click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(6, w->height() / 2));
}

class Doc : public CBaseOperation {
public:
    bool IsSaveNecessary() override { return false; }
    bool IsSaveAsNecessary() override { return false; }
};

class Dialogs : public ::testing::Test {
protected:
    void TearDown() override { delete CSysManager::GetInstance(); }
    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
};

} // namespace

TEST_F(Dialogs, GridLimitsPerUnit) {
    struct Case {
        const char* unit;
        int precision;
        const char* input;
        const char* message;  // null: accepted
    } cases[] = {
        {"cm", 2, "0.05", "请输入介于0.10和100.00之间的数值。"},
        {"cm", 2, "100", nullptr},
        {"cm", 2, "0.1", nullptr},
        {"mm", 1, "0.5", "请输入介于1.0和1000.0之间的数值。"},
        {"mm", 1, "1000", nullptr},
        {"mm", 1, "1000.1", "请输入介于1.0和1000.0之间的数值。"},
        {"inch", 4, "0.0393", "请输入介于0.0394和39.3700之间的数值。"},
        {"inch", 4, "0.0394", nullptr},
        {"inch", 2, "39.37", nullptr},
        {"inch", 2, "39.38", "请输入介于0.04和39.37之间的数值。"},
        {"furlong", 2, "1", "请输入介于0.00和0.00之间的数值。"},
        {"cm", 2, "-", "请输入一个数字。"},
    };
    CResourceScope scope(HemrinResourceHandle());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.input);
        prompts.Clear();
        CGridSettingDlg dlg;
        dlg.unitName = c.unit;
        dlg.precision = c.precision;
        dlg.edit.SetPrecision(c.precision);
        dlg.gridValue = 5.0f;
        bool stayedOpen = false;
        WhileModal([&](QDialog* q) {
            TypeInto(q, 5006, c.input);
            QTest::keyClick(Control(q, 5006), Qt::Key_Return);  // Enter in the edit reaches the dialog
            stayedOpen = q->isVisible();
        });
        const INT_PTR result = dlg.DoModal();
        if (c.message) {
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(prompts.Messages(), std::vector<std::string>{c.message});
            EXPECT_EQ(dlg.gridValue, 5.0f);
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(prompts.Messages().empty());
            EXPECT_EQ(dlg.gridValue, std::stof(c.input));
        }
    }
}

TEST_F(Dialogs, GridCommandShowsRoundedAndKeepsTheUnroundedValueWhenUnchanged) {
    CSysManager* sm = CSysManager::GetInstance();
    Doc doc;
    doc.unit = 1;
    doc.unitName = "mm";
    doc.precision = 1;
    doc.gridSize = 10.04;
    WhileModal([](QDialog* q) {
        EXPECT_EQ(q->windowTitle(), "设置网格尺寸");
        EXPECT_EQ(Text(q, 5006), "10.0");
        EXPECT_EQ(qobject_cast<QLabel*>(Control(q, 5024))->text(), "毫米");
        QTest::keyClick(q, Qt::Key_Return);
    });
    ASSERT_TRUE(doc.ChangeGridSize(0));
    EXPECT_EQ(doc.gridSize, double(10.04f));
    EXPECT_EQ(sm->GetGridSize(0), double(10.04f));

    // In centimetres a new value goes to the manager in millimetres; view 1 is not served.
    doc.unit = 0;
    doc.unitName = "cm";
    doc.precision = 2;
    WhileModal([](QDialog* q) {
        EXPECT_EQ(Text(q, 5006), "10.04");
        EXPECT_EQ(qobject_cast<QLabel*>(Control(q, 5024))->text(), "厘米");
        TypeInto(q, 5006, "2.555");  // the third decimal is refused while typing
        EXPECT_EQ(Text(q, 5006), "2.55");
        QTest::keyClick(q, Qt::Key_Return);
    });
    ASSERT_TRUE(doc.ChangeGridSize(1));
    EXPECT_EQ(doc.gridSize, double(2.55f));
    EXPECT_EQ(sm->GetGridSize(0), double(10.04f));
    EXPECT_FALSE(doc.settingsChanged);
    EXPECT_EQ(doc.modifyCount, 0);

    WhileModal([](QDialog* q) { QTest::keyClick(q, Qt::Key_Escape); });
    EXPECT_FALSE(doc.ChangeGridSize(0));
    EXPECT_EQ(doc.gridSize, double(2.55f));
}

TEST_F(Dialogs, UnitCommandConvertsTheGridAndUnchangedEndsAsCancelled) {
    CSysManager* sm = CSysManager::GetInstance();
    Doc doc;  // centimetres, precision 2, grid 10
    WhileModal([](QDialog* q) {
        EXPECT_EQ(q->windowTitle(), "设置测量单位和精度");
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(Control(q, 5014))->isChecked());
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(Control(q, 5012))->isChecked());
        QTest::keyClick(q, Qt::Key_Return);
    });
    EXPECT_FALSE(doc.ChangUnitAndPrecision(0));
    EXPECT_FALSE(doc.settingsChanged);
    EXPECT_FALSE(sm->IsLegalUnit(0));

    WhileModal([](QDialog* q) {
        Click(Control(q, 5008));  // 英寸
        Click(Control(q, 2005));  // 0.0001
        QTest::keyClick(q, Qt::Key_Return);
    });
    ASSERT_TRUE(doc.ChangUnitAndPrecision(0));
    EXPECT_EQ(doc.unit, 2);
    EXPECT_EQ(doc.precision, 4);
    EXPECT_EQ(doc.unitName, "inch");
    EXPECT_EQ(doc.gridSize, 100.0 / 25.399999618530273);
    EXPECT_TRUE(doc.settingsChanged);
    int unit = -1, precision = -1;
    CString name;
    sm->GetUnitAndPrecision(unit, precision, name, 0);
    EXPECT_EQ(unit, 2);
    EXPECT_EQ(precision, 4);
    EXPECT_EQ(name, "inch");

    // Back to millimetres: the grid keeps its length.
    WhileModal([](QDialog* q) {
        Click(Control(q, 5007));
        QTest::keyClick(q, Qt::Key_Return);
    });
    ASSERT_TRUE(doc.ChangUnitAndPrecision(0));
    EXPECT_EQ(doc.unitName, "mm");
    EXPECT_NEAR(doc.gridSize, 100.0, 1e-9);

    // A unit the dialog has no button for switches none on.
    CUnitSettingDlg odd;
    odd.unit = 7;
    odd.precision = 9;
    WhileModal([](QDialog* q) {
        for (int id : {5007, 5014, 5008, 5011, 5012, 5013, 2005})
            EXPECT_FALSE(qobject_cast<QAbstractButton*>(Control(q, id))->isChecked());
    });
    CResourceScope scope(HemrinResourceHandle());
    EXPECT_EQ(odd.DoModal(), IDCANCEL);
}

TEST_F(Dialogs, DesignInformation) {
    CSysManager* sm = CSysManager::GetInstance();
    sm->toyName = "小熊";
    sm->toySize = "30cm";
    sm->designDate = "2011-5-3";
    sm->seasonName = "Summer";
    sm->comment = "毛绒";
    sm->companyName = std::string(200, 'c');  // longer than its field's limit: shown whole, kept whole

    // Confirmed without a change: true, and nothing counts as changed.
    WhileModal([](QDialog* q) {
        EXPECT_EQ(q->windowTitle(), "信息");
        EXPECT_EQ(Text(q, 4081), "小熊");
        EXPECT_EQ(Text(q, 5015), "2011-5-3");  // the design's own date
        EXPECT_EQ(Text(q, 5019), "确认");
        EXPECT_EQ(qobject_cast<QComboBox*>(Control(q, 5018))->currentIndex(), 2);
        QTest::keyClick(Control(q, 4081), Qt::Key_Return);  // the default button 5019
    });
    EXPECT_TRUE(sm->SetInformation());
    EXPECT_FALSE(sm->infoChanged);
    EXPECT_EQ(sm->companyName, std::string(200, 'c'));

    // Cancelled: false, nothing taken over.
    WhileModal([](QDialog* q) {
        TypeInto(q, 4081, "兔子");
        QTest::keyClick(q, Qt::Key_Escape);
    });
    EXPECT_FALSE(sm->SetInformation());
    EXPECT_EQ(sm->toyName, "小熊");

    // A comment cannot grow beyond 1024 characters; a changed name is taken over.
    WhileModal([](QDialog* q) {
        TypeInto(q, 4081, "兔子");
        auto* comment = qobject_cast<QPlainTextEdit*>(Control(q, 4080));
        comment->setPlainText(QString(1020, 'x'));
        comment->moveCursor(QTextCursor::End);
        QTest::keyClicks(comment, "abcdefgh");
        EXPECT_EQ(comment->toPlainText().size(), 1024);
        Click(Control(q, 5019));
    });
    EXPECT_TRUE(sm->SetInformation());
    EXPECT_TRUE(sm->infoChanged);
    EXPECT_EQ(sm->toyName, "兔子");
    EXPECT_EQ(sm->comment, std::string(1020, 'x') + "abcd");
    EXPECT_EQ(sm->toySize, "30cm");
    EXPECT_EQ(sm->seasonName, "Summer");
    Doc doc;
    sm->SetPattern(&doc);
    EXPECT_TRUE(sm->IsSaveAsNecessary());  // although the document reports nothing to save
    sm->SetPattern(nullptr);

    // A design without a date gets today's; an unknown season becomes "No Season".
    sm->infoChanged = false;
    sm->designDate = "";
    sm->seasonName = "Monsoon";
    WhileModal([](QDialog* q) {
        EXPECT_EQ(Text(q, 5015), QString::fromUtf8(CDesignInfoDlg::Today().GetString()));
        EXPECT_TRUE(qobject_cast<QLineEdit*>(Control(q, 5015))->isReadOnly());
        QTest::keyClick(q, Qt::Key_Return);
    });
    EXPECT_TRUE(sm->SetInformation());
    EXPECT_TRUE(sm->infoChanged);
    EXPECT_EQ(sm->designDate, CDesignInfoDlg::Today());
    EXPECT_EQ(sm->seasonName, "No Season");
}
