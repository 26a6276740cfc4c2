#include "platform/ui/Dialog.h"

#include "platform/Prompt.h"
#include "testsupport/TestHome.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QAbstractButton>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QLabel>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// The design information dialog of hemrin, as far as the test needs it.
class InfoDlg : public CDialog {
public:
    InfoDlg() : CDialog(5110) {}
    CString toyName, toySize, comment;
    int changes = 0;
    std::vector<std::string> log;
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        static_cast<CEdit*>(GetDlgItem(4081))->LimitText(128);
        static_cast<CEdit*>(GetDlgItem(4082))->LimitText(5);
        return TRUE;
    }
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, 4081, toyName);
        DDX_Text(pDX, 4082, toySize);
        DDX_Text(pDX, 4080, comment);
    }
    void OnChangeToySize() { ++changes; }
    void OnConfirm() {
        log.push_back("5019");
        UpdateData(TRUE);
        EndDialog(IDOK);
    }
    void OnOK() override { log.push_back("IDOK"); }  // the command IDOK itself does nothing
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(InfoDlg, CDialog)
    ON_EN_CHANGE(4082, OnChangeToySize)
    ON_BN_CLICKED(5019, OnConfirm)
END_MESSAGE_MAP()

class GridDlg : public CDialog {
public:
    GridDlg() : CDialog(5010) {}
    double grid = 10.0;
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, 5006, grid);
        DDV_MinMaxDouble(pDX, grid, 0.1, 100.0);
    }
};

class UnitDlg : public CDialog {
public:
    UnitDlg() : CDialog(5090) {}
    int unit = 0, precision = 1;
    int clicks = 0;
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Radio(pDX, 5007, unit);
        DDX_Radio(pDX, 5011, precision);
    }
    void OnClick() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(UnitDlg, CDialog)
    ON_BN_CLICKED(5014, OnClick)
END_MESSAGE_MAP()

template <class F>
void WhileModal(F f) {
    QTimer::singleShot(0, [f] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        f(dlg);
    });
}

} // namespace

TEST(Dialogs, TemplateFromResourcesControlsByIdAndEnterRunsTheDefaultButton) {
    InfoDlg dlg;
    dlg.toyName = "小熊";
    WhileModal([&](QDialog* q) {
        EXPECT_EQ(q->windowTitle().toStdString(), "信息");
        EXPECT_EQ(dlg.GetDlgItemText(4081), "小熊");  // written by the exchange
        EXPECT_EQ(dlg.GetDlgItemText(5019), "确认");
        // Dialog units: the control stands where its template says.
        CWnd* edit = dlg.GetDlgItem(5020);
        ASSERT_NE(edit, nullptr);
        const CRect want = dlg.MapDialogRect(CRect(65, 64, 65 + 185, 64 + 14));
        EXPECT_EQ(edit->GetSafeWidget()->geometry(), QRect(want.left, want.top, want.Width(), want.Height()));
        auto* season = dynamic_cast<CComboBox*>(dlg.GetDlgItem(5018));
        ASSERT_NE(season, nullptr);
        EXPECT_FALSE(season->IsWindowVisible());
        EXPECT_FALSE(season->IsWindowEnabled());
        EXPECT_EQ(season->GetCount(), 5);
        EXPECT_EQ(season->FindStringExact(-1, "summer"), 2);
        EXPECT_EQ(season->GetCurSel(), -1);
        auto* date = qobject_cast<QLineEdit*>(dlg.GetDlgItem(5015)->GetSafeWidget());
        EXPECT_TRUE(date && date->isReadOnly());

        // A programmatic text runs the change handler (the exchange at opening did too) and leaves
        // the caret at the start; typing runs it as well; the limit holds for typing.
        const int opened = dlg.changes;
        EXPECT_EQ(opened, 1);
        dlg.SetDlgItemText(4082, "12");
        EXPECT_EQ(dlg.changes, 2);
        QWidget* size = dlg.GetDlgItem(4082)->GetSafeWidget();
        size->setFocus();
        QTest::keyClicks(size, "0");
        EXPECT_EQ(dlg.GetDlgItemText(4082), "012");
        QTest::keyClick(size, Qt::Key_End);
        QTest::keyClicks(size, "3456");
        EXPECT_EQ(dlg.GetDlgItemText(4082), "01234");
        EXPECT_EQ(dlg.changes, 5);
        QTest::keyClick(size, Qt::Key_Return);  // the default button 5019, not IDOK
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.log, std::vector<std::string>{"5019"});
    EXPECT_EQ(dlg.toySize, "01234");
    EXPECT_EQ(dlg.GetSafeWidget(), nullptr);  // the window is gone after DoModal
}

TEST(Dialogs, EscapeCancelsAndFailedExchangeKeepsTheDialogOpen) {
    platform::PromptRecorder prompts;
    GridDlg dlg;
    WhileModal([&](QDialog* q) {
        EXPECT_EQ(dlg.GetDlgItemText(5006), "10");
        dlg.SetDlgItemText(5006, "abc");
        QTest::keyClick(q, Qt::Key_Return);  // IDOK: not a number -> message, still open
        EXPECT_TRUE(q->isVisible());
        dlg.SetDlgItemText(5006, "0.05");
        QTest::keyClick(q, Qt::Key_Return);  // out of range -> message, still open
        EXPECT_TRUE(q->isVisible());
        QTest::keyClick(q, Qt::Key_Escape);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(prompts.Messages(), (std::vector<std::string>{"请输入一个数字。", "请输入介于0.1和100之间的数值。"}));

    EXPECT_EQ(CDialog(4242).DoModal(), -1);  // no such template
}

TEST(Dialogs, RadioGroupsAreSeparateAndSettingThemSendsNoClick) {
    UnitDlg dlg;
    dlg.unit = 2;
    dlg.precision = 3;
    ASSERT_TRUE(dlg.Create(5090));  // modeless
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.IsDlgButtonChecked(5008), 1u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(2005), 1u);  // the other group is untouched by the first
    dlg.CheckRadioButton(5014, 5014, 5014);  // no notification
    EXPECT_EQ(dlg.clicks, 0);
    EXPECT_EQ(dlg.IsDlgButtonChecked(5008), 0u);  // one of a group at a time
    dlg.CheckRadioButton(5007, 5008, 5007);
    static_cast<QAbstractButton*>(dlg.GetDlgItem(5014)->GetSafeWidget())->click();  // the user's click
    EXPECT_EQ(dlg.clicks, 1);
    static_cast<QAbstractButton*>(dlg.GetDlgItem(5011)->GetSafeWidget())->click();
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.unit, 1);  // 5014 is the second of its group
    EXPECT_EQ(dlg.precision, 0);
    EXPECT_EQ(dlg.GetCheckedRadioButton(5011, 5013), 5011);
    dlg.EndDialog(IDOK);  // a modeless dialog only hides
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_NE(dlg.GetSafeWidget(), nullptr);
    dlg.DestroyWindow();
}

TEST(Dialogs, LanguageFileReplacesAStringAndADialogCaption) {
    corvane::testing::ScopedHome home;
    const std::string dir = (home.path() / "Languages").string();
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/corvane_ENU.res") << "STRINGTABLE\nBEGIN\n57345 \"Bereit\"\nEND\n";
    std::ofstream(dir + "/hemrin_ENU.res")
        << "DIALOG 5010, 0, 0, 193, 79\nCAPTION \"Grid size\"\nSTYLE POPUP CAPTION SYSMENU\nBEGIN\n"
           "    LTEXT -1, \"&Set the grid && size to:\", 14, 16, 120, 8\n"
           "    EDITTEXT 5006, \"\", 14, 30, 100, 14\n"
           "    DEFPUSHBUTTON 1, \"OK\", 40, 56, 50, 14\n"
           "    PUSHBUTTON 2, \"Cancel\", 104, 56, 50, 14\nEND\n";
    platform::ResourceModule* corvane = platform::FindResourceModule("corvane");
    platform::ResourceModule* hemrin = platform::FindResourceModule("hemrin");
    ASSERT_TRUE(corvane && hemrin);
    EXPECT_EQ(platform::LoadResString(57345), "Ready");
    std::string error;
    ASSERT_TRUE(corvane->LoadLanguage(dir, "ENU", &error)) << error;
    ASSERT_TRUE(hemrin->LoadLanguage(dir, "ENU", &error)) << error;
    EXPECT_EQ(platform::LoadResString(57345), "Bereit");
    EXPECT_EQ(platform::LoadResString(59137), "CAP");  // not in the language file

    GridDlg dlg;
    ASSERT_TRUE(dlg.Create(5010));
    EXPECT_EQ(dlg.GetWindowText(), "Grid size");
    EXPECT_EQ(dlg.GetDlgItemText(1), "OK");
    // A static's mnemonic mark is not drawn, its doubled ampersand is one.
    const QLabel* label = dlg.GetSafeWidget()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), "Set the grid & size to:");
    dlg.DestroyWindow();

    hemrin->ClearLanguage();
    corvane->ClearLanguage();
    ASSERT_TRUE(dlg.Create(5010));
    EXPECT_EQ(dlg.GetWindowText(), "设置网格尺寸");
    dlg.DestroyWindow();
}

namespace {

// A layer list of a library of the test's own: a report list with single selection.
class ListDlg : public CDialog {
public:
    ListDlg() : CDialog(9113) {}
    CListCtrl list;
    std::vector<std::string> log;
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 128, list); }
    void OnClickList(NMHDR* hdr, LRESULT* result) {
        auto* a = reinterpret_cast<NMITEMACTIVATE*>(hdr);
        log.push_back("click " + std::to_string(a->iItem) + "," + std::to_string(a->iSubItem));
        *result = 0;
    }
    void OnItemChanged(NMHDR* hdr, LRESULT*) {
        auto* v = reinterpret_cast<NMLISTVIEW*>(hdr);
        if (v->uChanged & LVIF_STATE)
            log.push_back("changed " + std::to_string(v->iItem) + " " + std::to_string(v->uOldState) + ">" +
                          std::to_string(v->uNewState));
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ListDlg, CDialog)
    ON_NOTIFY(NM_CLICK, 128, OnClickList)
    ON_NOTIFY(LVN_ITEMCHANGED, 128, OnItemChanged)
END_MESSAGE_MAP()

void RegisterListDialog() {
    static bool done = false;
    if (done) return;
    const char* script = R"(
DIALOG 9113, 0, 0, 285, 170
CAPTION "设置层"
FONT 8, "MS Shell Dlg"
STYLE POPUP CAPTION SYSMENU
BEGIN
    LISTCONTROL   128, "", 7, 20, 271, 120, REPORT, SINGLESEL
    DEFPUSHBUTTON 1, "确认", 228, 149, 50, 14
END
)";
    platform::RegisterResourceModule("testlist", platform::ResourceSet::Parse(script, "testlist.rc", {}));
    done = true;
}

} // namespace

TEST(Dialogs, ReportListFillSelectReadBackAndNotify) {
    RegisterListDialog();
    ListDlg dlg;
    ASSERT_TRUE(dlg.Create(9113));
    CListCtrl& list = dlg.list;
    ASSERT_NE(list.GetSafeWidget(), nullptr);  // the member took over the template's list
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    EXPECT_EQ(list.GetExtendedStyle() & LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    const char* headings[] = {"名称", "锁定", "显示", "颜色"};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(list.InsertColumn(c, headings[c], LVCFMT_CENTER, 60), c);

    struct Row {
        const char* name;
        const char* shown;
    };
    const Row rows[] = {{"层 0", "  显示"}, {"层 1", "  隐藏"}, {"层 2", "  显示"}};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(list.InsertItem(100, rows[r].name), r);  // past the end appends
        EXPECT_TRUE(list.SetItemText(r, 2, rows[r].shown));
    }
    EXPECT_EQ(list.InsertItem(1, "新层"), 1);
    ASSERT_EQ(list.GetItemCount(), 4);
    EXPECT_STREQ(list.GetItemText(1, 0), "新层");
    EXPECT_STREQ(list.GetItemText(2, 2), "  隐藏");
    EXPECT_STREQ(list.GetItemText(2, 3), "");   // never set
    EXPECT_STREQ(list.GetItemText(9, 0), "");   // no such row
    EXPECT_FALSE(list.SetItemText(0, 4, "x"));  // no such column
    EXPECT_TRUE(dlg.log.empty());               // filling changes no states
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);

    // The program's own selection is told too; single selection drops the old one first.
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"changed 2 0>2", "changed 2 2>0", "changed 3 0>3"}));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 3);
    EXPECT_EQ(list.GetNextItem(3, LVNI_SELECTED), -1);
    EXPECT_EQ(list.GetItemState(3, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(list.GetSelectionMark(), -1);  // the mark follows the user, not SetItemState

    // Deleting a row before the selection moves it up with its states, without a notification.
    dlg.log.clear();
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_FALSE(list.DeleteItem(7));
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_STREQ(list.GetItemText(2, 0), "层 2");
    EXPECT_TRUE(dlg.log.empty());

    // A user's click on row 0, column 2: the states change, then the click reaches the dialog.
    auto* table = qobject_cast<QTableWidget*>(list.GetSafeWidget());
    ASSERT_NE(table, nullptr);
    const QRect cell = table->visualRect(table->model()->index(0, 2));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"changed 2 3>0", "changed 0 0>3", "click 0,2"}));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
    EXPECT_EQ(list.GetSelectionMark(), 0);

    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetSelectionMark(), -1);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_ALL), -1);
    dlg.DestroyWindow();
}
