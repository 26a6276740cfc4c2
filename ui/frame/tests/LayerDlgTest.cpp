// The layer dialog of a real design window: opened by the 3D view's layer command, its list filled
// from the design's layers, its operations driven by clicks on the list and by control id, and what
// they do to the design's lines and pieces.
#include "DesignWindow.h"
#include "DialogControls.h"
#include "TextFit.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/CmdTarget.h"
#include "platform/Prompt.h"
#include "testsupport/TestHome.h"
#include "testsupport/XvfbChild.h"
#include "model/LayerEdits.h"
#include "ui/frame/LayerDlg.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

using namespace frametest;

namespace {

std::string Cell(QTableWidget* t, int r, int c) { return t->item(r, c) ? t->item(r, c)->text().toStdString() : ""; }

// Runs f once a modal dialog not handled before is up (the next entry opens as the last one closes).
void WhileModal(std::function<void(QDialog*)> f) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible() || dlg->property("h.handled").toBool()) return;
        timer->stop();
        timer->deleteLater();
        dlg->setProperty("h.handled", true);
        f(dlg);
        if (dlg->isVisible()) QTest::keyClick(dlg, Qt::Key_Escape);
    });
    timer->start(5);
}

qorb::C3DLine Line(int id, int layer) {
    qorb::C3DLine l;
    l.SetId(id);
    l.SetLayerIndex(layer);
    return l;
}

// A design window whose design has three layers ("层 0" default, "背", "手"), a cut line on each of
// layers 0 and 2, and one piece on each layer.
class LayerDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(d.ok);
        model = d.Model({Square(1, 0, 0, 10), Square(2, 30, 0, 10), Square(3, 60, 0, 10)});
        for (int i = 0; i < 3; ++i) model->GetUnwrappedMesh(i)->SetUnwrappedMeshLayerId(i);
        model->SetLayersCount(3);
        qorb::cvector<bool> shown(3, true);
        model->SetIsLayerShowArray(&shown);
        qorb::cvector<unsigned long> colors;
        for (unsigned long c : {RGB(255, 0, 0), RGB(0, 128, 0), RGB(10, 20, 200)}) colors.push_back(c);
        model->SetLayersColorVarray(&colors);
        model->m_LayerNames.clear();
        for (const char* n : {"层 0", "背", "手"}) model->m_LayerNames.push_back(qorb::String(n));
        model->GetCutLine().AddCLine(Line(10, 0));
        model->GetCutLine().AddCLine(Line(12, 2));
        view = d.frame->m_pModelView;
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->GetDialogHost() != nullptr, true);
    }

    CLayerDlg* Open() {
        view->OnCmdMsg(32835, CN_COMMAND, nullptr, nullptr);
        return view->m_pLayerDlg;
    }
    QTableWidget* List(CLayerDlg* dlg) { return qobject_cast<QTableWidget*>(Control(dlg->GetSafeWidget(), 128)); }
    void ClickCell(CLayerDlg* dlg, int row, int col, bool twice = false) {
        QTableWidget* t = List(dlg);
        const QRect r = t->visualRect(t->model()->index(row, col));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        if (twice) QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }

    CSysManager* manager = ManagerInProgramHome();
    corvane::testing::ScopedHome home;
    MainWindow mw{1200, 900};
    Design d{mw};
    qorb::ZModel* model = nullptr;
    CModelView* view = nullptr;
    platform::PromptRecorder prompts;
};

} // namespace

TEST_F(LayerDlgTest, TheCommandShowsAndHidesOneDialogFilledFromTheDesign) {
    CLayerDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(view->m_bLayerDlgShown);
    EXPECT_TRUE(dlg->IsWindowVisible());
    QWidget* w = dlg->GetSafeWidget();
    EXPECT_EQ(w->windowTitle().toStdString(), "设置层");
    EXPECT_EQ(w->pos(), QPoint(480, 35));
    QTableWidget* t = List(dlg);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rowCount(), 3);
    ASSERT_EQ(t->columnCount(), 4);
    const char* heads[4] = {"层", "锁定", "显示/隐藏", "颜色"};
    const int widths[4] = {145, 50, 85, 100};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(t->horizontalHeaderItem(c)->text().toStdString(), heads[c]);
        EXPECT_EQ(t->columnWidth(c), widths[c]);
    }
    EXPECT_TRUE(CutTexts(w).empty()) << CutTexts(w).front();
    const char* names[3] = {"层 0", "背", "手"};
    const char* colours[3] = {"255,0,0", "0,128,0", "10,20,200"};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(Cell(t, r, 0), names[r]);
        EXPECT_EQ(Cell(t, r, 1), "解锁");
        EXPECT_EQ(Cell(t, r, 2), "  显示");
        EXPECT_TRUE(dlg->m_List.IsItemBold(r, 2));
        EXPECT_EQ(Cell(t, r, 3), colours[r]);
        EXPECT_EQ(dlg->m_List.GetItemBkColor(r, 3), COLORREF(model->GetLayerColor(r)));
    }
    // The current layer 0 is also the default: yellow on dark blue; the others black on white.
    EXPECT_EQ(dlg->m_List.GetItemBkColor(0, 0), RGB(0, 0, 96));
    EXPECT_EQ(dlg->m_List.GetItemTextColor(0, 0), RGB(255, 255, 0));
    EXPECT_EQ(dlg->m_List.GetItemTextColor(1, 0), RGB(0, 0, 0));
    auto* actions = qobject_cast<QComboBox*>(Control(w, 131));
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->count(), 4);
    EXPECT_EQ(actions->itemText(3).toStdString(), "删除所有层");
    auto* current = qobject_cast<QComboBox*>(Control(w, 126));
    EXPECT_EQ(current->count(), 3);
    EXPECT_EQ(current->currentIndex(), 0);
    EXPECT_EQ(qobject_cast<QLabel*>(Control(w, 277))->text().toStdString(), "层 0");
    EXPECT_FALSE(Control(w, 148)->isVisible());
    // Another layer current: white on dark blue, the default layer red on white.
    ClickCell(dlg, 1, 0);
    EXPECT_EQ(dlg->m_nCurLayer, 1);
    EXPECT_EQ(model->GetCurLayerId(), 1);
    EXPECT_EQ(current->currentIndex(), 1);
    EXPECT_EQ(dlg->m_List.GetItemTextColor(1, 0), RGB(255, 255, 255));
    EXPECT_EQ(dlg->m_List.GetItemBkColor(1, 0), RGB(0, 0, 96));
    EXPECT_EQ(dlg->m_List.GetItemTextColor(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(d.frame->GetStatusBar()->GetPaneText(1).GetString(), std::string("Layer: 背"));
    QCoreApplication::processEvents();
    if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) w->grab().save(QString(dir) + "/layer_dialog.png");
    // As drawn: the current row's name cell dark blue even though the list selected it, the colour
    // cells on their colours.
    const QImage cells = t->viewport()->grab().toImage();
    auto pixel = [&](int r, int c) {
        const QRect rect = t->visualRect(t->model()->index(r, c));
        return cells.pixelColor(rect.left() + 4, rect.top() + 3);
    };
    EXPECT_EQ(pixel(1, 0), QColor(0, 0, 96));
    EXPECT_EQ(pixel(0, 0), QColor(255, 255, 255));
    EXPECT_EQ(pixel(1, 3), QColor(0, 128, 0));
    EXPECT_EQ(pixel(2, 3), QColor(10, 20, 200));

    // The second command hides the same dialog; the third shows it again.
    view->OnCmdMsg(32835, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(view->m_pLayerDlg, dlg);
    EXPECT_FALSE(view->m_bLayerDlgShown);
    EXPECT_FALSE(dlg->IsWindowVisible());
    Open();
    EXPECT_EQ(view->m_pLayerDlg, dlg);
    EXPECT_TRUE(dlg->IsWindowVisible());
    // The design window in the background hides it; in front again it comes back.
    d.frame->OnMDIActivate(FALSE, nullptr, d.frame.get());
    EXPECT_FALSE(dlg->IsWindowVisible());
    d.frame->OnMDIActivate(TRUE, d.frame.get(), nullptr);
    EXPECT_TRUE(dlg->IsWindowVisible());
    // OK hides it and gives the model the default layer.
    dlg->m_nDefaultLayer = 2;
    QTest::mouseClick(Control(w, 1), Qt::LeftButton);
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_FALSE(view->m_bLayerDlgShown);
    EXPECT_EQ(model->GetDefaultLayer(), 2);
}

TEST_F(LayerDlgTest, TheCommandIsEnabledWithAModelMeshAndCheckedWhileTheDialogIsShown) {
    auto update = [&] {
        CCmdUI ui;
        ui.m_nID = 32835;
        view->OnCmdMsg(32835, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return std::pair{ui.m_enabled.value_or(false), ui.m_check.value_or(-1)};
    };
    EXPECT_EQ(update(), (std::pair{false, 0}));  // the design's model mesh has no vertex
    model->Get3DMesh().SetV(qorb::ZVert());
    EXPECT_EQ(update(), (std::pair{true, 0}));
    Open();
    EXPECT_EQ(update(), (std::pair{true, 1}));
    Open();
    EXPECT_EQ(update(), (std::pair{true, 0}));
}

TEST_F(LayerDlgTest, ClicksOnTheListToggleShownAndLockedAndSetColours) {
    CLayerDlg* dlg = Open();
    QTableWidget* t = List(dlg);
    ClickCell(dlg, 2, 1);
    EXPECT_TRUE(dlg->m_LockFlags[2]);
    EXPECT_EQ(Cell(t, 2, 1), "  锁定");
    // Hiding a locked layer unlocks it; the model follows at once.
    ClickCell(dlg, 2, 2);
    EXPECT_FALSE(model->IsLayerShow(2));
    EXPECT_EQ(Cell(t, 2, 2), "隐藏");
    EXPECT_FALSE(dlg->m_List.IsItemBold(2, 2));
    EXPECT_FALSE(dlg->m_LockFlags[2]);
    // A double click on column 2 leaves the layer as it was.
    ClickCell(dlg, 1, 2, true);
    EXPECT_TRUE(model->IsLayerShow(1));
    // The colour cell asks for a colour; Cancel keeps it yet marks the design changed.
    prompts.AnswerColors({RGB(1, 2, 3), std::nullopt});
    d.doc->State().m_bChanged = 0;
    ClickCell(dlg, 1, 3);
    EXPECT_EQ(model->GetLayerColor(1), RGB(1, 2, 3));
    EXPECT_EQ(view->m_Colors.crDrawLine[1], RGB(1, 2, 3));
    EXPECT_EQ(Cell(t, 1, 3), "1,2,3");
    EXPECT_EQ(dlg->m_List.GetItemBkColor(1, 3), RGB(1, 2, 3));
    d.doc->State().m_bChanged = 0;
    ClickCell(dlg, 1, 3);
    EXPECT_EQ(model->GetLayerColor(1), RGB(1, 2, 3));
    EXPECT_EQ(d.doc->State().m_bChanged, 1);
    // "显示所有层" and "隐藏所有层".
    auto* actions = qobject_cast<QComboBox*>(Control(dlg->GetSafeWidget(), 131));
    actions->setCurrentIndex(2);
    emit actions->activated(2);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(model->IsLayerShow(i)) << i;
    EXPECT_EQ(actions->currentIndex(), 0);
    actions->setCurrentIndex(1);
    emit actions->activated(1);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(model->IsLayerShow(i)) << i;
}

TEST_F(LayerDlgTest, NewLayersAreNamedByNumberAndLimitedToTwelve) {
    model->m_LayerNames[2] = "层 3";
    CLayerDlg* dlg = Open();
    QWidget* newButton = Control(dlg->GetSafeWidget(), 127);
    QTest::mouseClick(newButton, Qt::LeftButton);
    QTest::mouseClick(newButton, Qt::LeftButton);
    ASSERT_EQ(model->GetLayersCount(), 5);
    EXPECT_EQ(model->m_LayerNames[3].str(), "层 3(0)");
    EXPECT_EQ(model->m_LayerNames[4].str(), "层 4");
    EXPECT_EQ(model->GetLayerColor(4), RGB(0, 255, 255));
    EXPECT_TRUE(model->IsLayerShow(4));
    EXPECT_EQ(dlg->m_nCurLayer, 0);
    EXPECT_EQ(List(dlg)->rowCount(), 5);
    EXPECT_EQ(Cell(List(dlg), 4, 1), "  解锁");
    for (int i = 5; i < 12; ++i) QTest::mouseClick(newButton, Qt::LeftButton);
    EXPECT_EQ(model->GetLayersCount(), 12);
    EXPECT_TRUE(prompts.Messages().empty());
    QTest::mouseClick(newButton, Qt::LeftButton);
    EXPECT_EQ(model->GetLayersCount(), 12);
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"层的数量不能多于12！"});
}

TEST_F(LayerDlgTest, RenamingAsksAgainForEmptyAndTakenNamesAndReleasesTheCapture) {
    CLayerDlg* dlg = Open();
    int asked = 0;
    std::vector<std::string> startTexts;
    const char* typed[] = {"  \t", "手", "背", "新的名字在这里足够长要截断为二十个字符以内的名"};
    std::function<void(QDialog*)> answer = [&](QDialog* entry) {
        auto* e = qobject_cast<QLineEdit*>(Control(entry, 136));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(entry->windowTitle().toStdString(), "输入层的名称");
        startTexts.push_back(e->text().toStdString());
        e->setText(QString::fromUtf8(typed[asked]));
        ++asked;
        if (asked < 3) WhileModal(answer);  // the first two are asked again
        QTest::mouseClick(Control(entry, 1), Qt::LeftButton);
    };
    // Blank: asked again; "手" is layer 2's: refused; "背" is the row's own: accepted.
    WhileModal(answer);
    dlg->RenameLayer(1);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"该名字已经存在。请输入不同的名字。"});
    EXPECT_EQ(model->m_LayerNames[1].str(), "背");
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // A long name is cut at 20 characters, not bytes.
    asked = 3;
    WhileModal(answer);
    dlg->RenameLayer(1);
    const QString expected = QString::fromUtf8(typed[3]).left(20);
    EXPECT_EQ(model->m_LayerNames[1].str(), expected.toStdString());
    EXPECT_EQ(Cell(List(dlg), 1, 0), expected.toStdString());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // Cancel changes nothing.
    WhileModal([](QDialog* entry) { QTest::mouseClick(Control(entry, 2), Qt::LeftButton); });
    dlg->RenameLayer(2);
    EXPECT_EQ(model->m_LayerNames[2].str(), "手");
}

TEST_F(LayerDlgTest, DeletingALayerDeletesItsLinesAndPieces) {
    model->SetDefaultLayer(2);
    CLayerDlg* dlg = Open();
    // The default layer is never deleted.
    dlg->SelectLayer(2);
    QTest::mouseClick(Control(dlg->GetSafeWidget(), 130), Qt::LeftButton);
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"默认的层不能被删除！"});
    prompts.Clear();
    // Layer 0 has a cut line: two questions; No at the second keeps everything.
    dlg->SelectLayer(0);
    prompts.AnswerMessages({IDYES, IDNO});
    QTest::mouseClick(Control(dlg->GetSafeWidget(), 130), Qt::LeftButton);
    EXPECT_EQ(prompts.Messages(),
              (std::vector<std::string>{"要删除该层吗？", "该操作会删除该层上所有缝合线。确定要继续吗？"}));
    EXPECT_EQ(model->GetLayersCount(), 3);
    prompts.AnswerMessages({IDYES, IDYES});
    QTest::mouseClick(Control(dlg->GetSafeWidget(), 130), Qt::LeftButton);
    ASSERT_EQ(model->GetLayersCount(), 2);
    // Line 10 and piece 1 went; the rest moved down one layer; the work piece stays last.
    ASSERT_EQ(model->GetCutLine().GetCLineSize(), 1u);
    EXPECT_EQ(model->GetCutLine().GetCLine(0).GetId(), 12);
    EXPECT_EQ(model->GetCutLine().GetCLine(0).GetLayerIndex(), 1);
    ASSERT_EQ(model->GetUnwrappedMeshSize(), 3);
    EXPECT_EQ(model->GetUnwrappedMesh(0)->m_MeshId, 2);
    EXPECT_EQ(model->GetUnwrappedMesh(0)->GetUnwrappedMeshLayerId(), 0);
    EXPECT_EQ(model->GetUnwrappedMesh(1)->m_MeshId, 3);
    EXPECT_EQ(model->GetUnwrappedMesh(1)->GetUnwrappedMeshLayerId(), 1);
    // Layer 0 was current: the former layer 1 is; the default index followed the delete below it.
    EXPECT_EQ(dlg->m_nCurLayer, 0);
    EXPECT_EQ(model->GetCurLayerId(), 0);
    EXPECT_EQ(dlg->m_nDefaultLayer, 1);
    EXPECT_EQ(model->m_LayerNames.size(), 2u);
    EXPECT_EQ(model->m_LayerNames[0].str(), "背");
    EXPECT_EQ(model->GetLayersColorVarray().size(), 2u);
    EXPECT_EQ(view->m_Colors.crDrawLine.size(), 2u);
    EXPECT_EQ(List(dlg)->rowCount(), 2);
    EXPECT_EQ(Cell(List(dlg), 0, 0), "背");
    EXPECT_EQ(dlg->m_List.GetItemBkColor(0, 0), RGB(0, 0, 96));
    EXPECT_EQ(dlg->m_List.GetItemTextColor(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(d.doc->State().m_bChanged, 1);
}

TEST_F(LayerDlgTest, DeleteAllKeepsTheDefaultLayerAsLayerZero) {
    model->SetDefaultLayer(1);
    CLayerDlg* dlg = Open();
    auto* actions = qobject_cast<QComboBox*>(Control(dlg->GetSafeWidget(), 131));
    prompts.AnswerMessages({IDYES});
    actions->setCurrentIndex(3);
    emit actions->activated(3);
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"该操作会删除除默认层外的所有缝合线。确定要继续吗？"});
    EXPECT_EQ(model->GetLayersCount(), 1);
    EXPECT_EQ(dlg->m_nDefaultLayer, 0);
    EXPECT_EQ(model->m_LayerNames.size(), 1u);
    EXPECT_EQ(model->m_LayerNames[0].str(), "背");
    EXPECT_EQ(model->GetLayerColor(0), RGB(0, 128, 0));
    EXPECT_EQ(model->GetCutLine().GetCLineSize(), 0u);
    ASSERT_EQ(model->GetUnwrappedMeshSize(), 2);
    EXPECT_EQ(model->GetUnwrappedMesh(0)->m_MeshId, 2);
    EXPECT_EQ(model->GetUnwrappedMesh(0)->GetUnwrappedMeshLayerId(), 0);
    EXPECT_EQ(List(dlg)->rowCount(), 1);
    // With one layer left both deletions refuse.
    prompts.Clear();
    actions->setCurrentIndex(3);
    emit actions->activated(3);
    QTest::mouseClick(Control(dlg->GetSafeWidget(), 130), Qt::LeftButton);
    EXPECT_EQ(prompts.Messages(), (std::vector<std::string>{"默认的层不能被删除！", "默认的层不能被删除！"}));
    // A reserved layer index in the design stops an exchange before anything changes.
    model->GetCutLine().AddCLine(Line(20, qorb::kSwapLayerIndex));
    QTest::mouseClick(Control(dlg->GetSafeWidget(), 127), Qt::LeftButton);
    prompts.Clear();
    EXPECT_FALSE(dlg->SwapLayers(0, 1));
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"该文件可能被改变或破坏了！"});
    EXPECT_EQ(model->m_LayerNames[0].str(), "背");
}

TEST_F(LayerDlgTest, HidingALayerEndsThe2DToolAndRemovingOneTakesOnlyItsPiecesTexts) {
    CLayerDlg* dlg = Open();
    CPatView* pat = d.frame->m_pPatView;
    ASSERT_NE(pat, nullptr);
    pat->toolMode = 2;  // straight line
    pat->measureShown = true;
    dlg->HideLayer(1);
    EXPECT_EQ(pat->GetToolMode(), -1);
    EXPECT_FALSE(pat->measureShown);
    dlg->ShowLayer(1);
    // The piece of the layer above moves down onto the removed layer's number and keeps its texts.
    for (int i = 0; i < 3; ++i) model->GetUnwrappedMesh(i)->m_Texts.push_back(qorb::C2DText());
    dlg->RemoveLayer(1);
    ASSERT_EQ(model->GetUnwrappedMeshSize(), 3);  // two pieces and the work piece
    EXPECT_EQ(model->GetUnwrappedMesh(0)->m_Texts.size(), 1u);
    EXPECT_EQ(model->GetUnwrappedMesh(1)->m_MeshId, 3);
    EXPECT_EQ(model->GetUnwrappedMesh(1)->GetUnwrappedMeshLayerId(), 1);
    EXPECT_EQ(model->GetUnwrappedMesh(1)->m_Texts.size(), 1u);
}

TEST_F(LayerDlgTest, ClosingTheDesignDestroysTheDialog) {
    CLayerDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    view->ClearScene();
    EXPECT_EQ(view->m_pLayerDlg, nullptr);
    EXPECT_FALSE(view->m_bLayerDlgShown);
    QCoreApplication::processEvents();
}

// The English texts fit the list's columns, which the Chinese ones fit at the template's widths: the
// others widen, the names' column gives up that room.
TEST_F(LayerDlgTest, TheListsEnglishTextsFitTheirColumns) {
    InterfaceLanguage english("en_US");
    ASSERT_TRUE(english.Loaded());
    CLayerDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    ClickCell(dlg, 1, 1);  // one row locked, the others not
    QTableWidget* t = List(dlg);
    EXPECT_EQ(Cell(t, 0, 1), "Unlocked");
    EXPECT_EQ(Cell(t, 1, 1), "  Locked");
    const std::vector<std::string> cut = CutTexts(dlg->GetSafeWidget());
    EXPECT_TRUE(cut.empty()) << cut.front();
    EXPECT_GT(t->columnWidth(1), 50);
    EXPECT_EQ(t->columnWidth(0) + t->columnWidth(1) + t->columnWidth(2) + t->columnWidth(3), 145 + 50 + 85 + 100);
}

// On a real X server: the dialog's own window, as the screen shows it.
TEST_F(LayerDlgTest, DISABLED_OnScreen) {
    CLayerDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    ClickCell(dlg, 1, 0);
    QWidget* w = dlg->GetSafeWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTest::qWait(200);
    QTableWidget* t = List(dlg);
    const QRect cell = t->visualRect(t->model()->index(1, 0));
    const QPoint at = t->viewport()->mapToGlobal(QPoint(cell.left() + 4, cell.top() + 3));
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (const char* out = std::getenv("CORVANE_SCREENSHOT")) screen.save(QString(out) + "/layer_dialog.png");
    EXPECT_EQ(screen.pixelColor(at), QColor(0, 0, 96));
    const QRect colour = t->visualRect(t->model()->index(2, 3));
    EXPECT_EQ(screen.pixelColor(t->viewport()->mapToGlobal(colour.topLeft() + QPoint(4, 3))), QColor(10, 20, 200));
}

TEST(LayerDlgOnScreen, TheDialogUnderXvfb) {
    if (!corvane::testing::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    std::vector<std::pair<QString, QString>> extra;
    if (const char* out = std::getenv("CORVANE_SCREENSHOT")) extra.emplace_back("CORVANE_SCREENSHOT", out);
    corvane::testing::ExpectXvfbChildPasses("LayerDlgTest.DISABLED_OnScreen", "1280x1024x24", extra);
}
