// On a real X server (Xvfb), a piece's label edited as a user edits it: a double click on 身体左片 in
// the 2D pane opens the text dialog once, the new text typed and one click on 确认 close it. Only that
// label changes: every other label keeps its font and the screen shows the other pieces as before;
// one Ctrl+Z takes the edit back in the 2D pane and in the layout pane, Ctrl+Y brings it again, and
// the saved design keeps the other labels as they were.
#include "DesignWindow.h"
#include "XvfbScreen.h"

#include "model/ZModel.h"
#include "platform/ui/GLSurface.h"
#include "platform/ui/tests/DialogControl.h"
#include "sys/SysManager.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/frame/LayoutView.h"
#include "ui/view2d/PatView.h"
#include "ui/view2d/tests/PatViewFrame.h"
#include "ui/view3d/ModelView.h"

#include <QApplication>
#include <QImage>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace frametest;

namespace {

struct PieceLabel {
    int piece = -1;
    std::string text;
    LOGFONTA font{};
};

std::vector<PieceLabel> PieceLabels(qorb::ZModel& model) {
    std::vector<PieceLabel> all;
    for (int i = 0; i + 1 < model.GetUnwrappedMeshSize(); ++i)
        for (qorb::C2DText& t : model.GetUnwrappedMesh(i)->m_Texts)
            all.push_back(PieceLabel{i, std::string(t.GetString().view()), t.GetLogFont()});
    return all;
}

bool SameFont(const LOGFONTA& a, const LOGFONTA& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The screen rectangle of piece i's outline box in the 2D pane, a few pixels larger.
QRect PieceOnScreen(CPatView& pat, qorb::ZModel& model, int i) {
    const qorb::Pnt4 box = model.GetUnwrappedMesh(i)->ComputeBoundingBox2D(true, true);
    const qorb::Pnt3 a = view2dtest::WindowOf(pat, qorb::Pnt3(box.x, box.y, 0)), b = view2dtest::WindowOf(pat, qorb::Pnt3(box.z, box.w, 0));
    QWidget* w = pat.GetSafeWidget();
    const QRect r = QRect(QPoint(int(std::min(a.x, b.x)), int(std::min(a.y, b.y))), QPoint(int(std::max(a.x, b.x)), int(std::max(a.y, b.y))));
    return QRect(w->mapToGlobal(r.topLeft()), r.size()).adjusted(-4, -4, 4, 4);
}

int Differing(const QImage& a, const QImage& b, const QRect& r) {
    int n = 0;
    const QRect in = r.intersected(a.rect());
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

} // namespace

TEST(XvfbPieceLabelChild, DISABLED_OneLabelEditedByItsDialogChangesThatLabelAlone) {
    SampleOnScreen screen;
    ASSERT_TRUE(screen.ok);
    Design& d = screen.d;
    CPatView& pat = *d.frame->m_pPatView;
    ASSERT_FALSE(pat.GetGL().GetSurface()->IsOffscreen());
    qorb::ZModel& model = *d.doc->GetModel();
    QWidget* sheet = pat.GetSafeWidget();
    QWidget* low = d.layout()->GetSafeWidget();
    ASSERT_TRUE(ClickAt(sheet->mapToGlobal(QPoint(40, 40))));
    ASSERT_TRUE(ClickMenuItem(screen.mw.main, "纸样（&P）", 33191));
    const std::vector<PieceLabel> before = PieceLabels(model);
    int edited = -1, piece = -1;
    for (size_t k = 0; k < before.size(); ++k)
        if (before[k].text == "身体左片") edited = int(k), piece = before[k].piece;
    ASSERT_GE(edited, 0);
    qorb::C2DText& label = model.GetUnwrappedMesh(piece)->m_Texts[0];
    const qorb::Pnt3 middle = label.GetPos() + qorb::Pnt3(0.5 * label.GetWidth() * label.GetScale(), 0.4 * label.GetHeight() * label.GetScale(), 0);
    const qorb::Pnt3 w = view2dtest::WindowOf(pat, middle);
    const QPoint at = sheet->mapToGlobal(QPoint(int(w.x), int(w.y)));
    PointerTo(sheet->mapToGlobal(QPoint(40, 40)));
    const QImage shownBefore = Shot();
    const int depth = d.frame->m_pModelView->GetEditEngine().m_undo.GetUndoDepth();

    // The double click opens one dialog; the text typed, one click on 确认 closes it.
    int dialogs = 0;
    bool closedByOneClick = false;
    QTimer::singleShot(2000, [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        if (!dlg || !DialogControl(dlg, 183) || !DialogControl(dlg, 278)) return;
        const QWidgetList tops = QApplication::topLevelWidgets();
        dialogs = int(std::count_if(tops.begin(), tops.end(), [](QWidget* t) { return t->isVisible() && t->isModal(); }));
        QWidget* ok = DialogControl(dlg, 278);
        const QPoint edit = DialogControl(dlg, 183)->mapToGlobal(QPoint(20, 10)), confirm = ok->mapToGlobal(ok->rect().center());
        Pointer("mousemove --sync " + std::to_string(edit.x()) + " " + std::to_string(edit.y()) + " click 1");
        Pointer("key ctrl+a");
        Pointer("type 'Body L x2'");
        Pointer("mousemove --sync " + std::to_string(confirm.x()) + " " + std::to_string(confirm.y()) + " click 1");
        QTimer::singleShot(1500, [&] { closedByOneClick = QApplication::activeModalWidget() == nullptr; });
    });
    ASSERT_TRUE(PointerTo(at));
    Settle(30);
    ASSERT_TRUE(Pointer("click --repeat 2 --delay 60 1"));
    Settle(5000);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(closedByOneClick);
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(d.frame->m_pModelView->GetEditEngine().m_undo.GetUndoDepth(), depth + 1);

    std::vector<PieceLabel> after = PieceLabels(model);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[size_t(edited)].text, "Body L x2");
    for (size_t k = 0; k < after.size(); ++k) {
        if (int(k) == edited) continue;
        EXPECT_EQ(after[k].text, before[k].text) << k;
        EXPECT_TRUE(SameFont(after[k].font, before[k].font)) << before[k].text;
    }
    // On the screen the other pieces are drawn as before, the edited one is not.
    PointerTo(sheet->mapToGlobal(QPoint(40, 40)));
    pat.Render();
    const QImage shownAfter = Shot();
    if (const char* out = std::getenv("CORVANE_SCREENSHOT")) shownAfter.save(QString::fromUtf8(out));
    for (int i = 0; i + 1 < model.GetUnwrappedMeshSize(); ++i) {
        if (i == piece) continue;
        const QRect r = PieceOnScreen(pat, model, i);
        EXPECT_LE(Differing(shownBefore, shownAfter, r), r.width() * r.height() / 200) << before[size_t(i)].text;
    }
    EXPECT_GT(Differing(shownBefore, shownAfter, PieceOnScreen(pat, model, piece)), 50);

    // One undo gives the old text back, in the layout pane too: it shows what it shows once a click on
    // the piece there and one beside it have made it draw the piece anew.
    ASSERT_TRUE(PressKeys("ctrl+z"));
    EXPECT_EQ(PieceLabels(model)[size_t(edited)].text, "身体左片");
    CLayoutView& layout = *d.layout();
    const QRect lowRect = QRect(low->mapToGlobal(QPoint(0, 0)), low->size()).adjusted(2, 2, -2, -2);
    const QImage undone = Shot();
    int pattern = -1;
    for (int k = 0; k < model.GetPatternCount(); ++k)
        if (model.GetPattern(k).m_MeshId == model.GetUnwrappedMesh(piece)->m_MeshId) pattern = k;
    ASSERT_GE(pattern, 0);
    ASSERT_TRUE(ClickAt(low->mapToGlobal(InLayout(layout, Centre(model.GetPattern(pattern))))));
    ASSERT_TRUE(model.GetPattern(pattern).m_bSelected);
    ASSERT_TRUE(ClickAt(low->mapToGlobal(QPoint(low->width() - 30, low->height() - 10))));
    ASSERT_FALSE(model.GetPattern(pattern).m_bSelected);
    EXPECT_LE(Differing(undone, Shot(), lowRect), 10);
    ASSERT_TRUE(ClickAt(sheet->mapToGlobal(QPoint(40, 40))));  // the 2D pane's history again
    ASSERT_TRUE(PressKeys("ctrl+y"));
    EXPECT_EQ(PieceLabels(model)[size_t(edited)].text, "Body L x2");

    // Saved and read back: the other labels as they were.
    const std::string path = (screen.home.path() / "labels.wy").string();
    ASSERT_TRUE(d.doc->SaveDesignAs(CString(path)));
    ASSERT_TRUE(CSysManager::GetInstance()->LoadScene(CString(path)));
    const std::vector<PieceLabel> saved = PieceLabels(*d.doc->GetModel());
    ASSERT_EQ(saved.size(), before.size());
    for (size_t k = 0; k < saved.size(); ++k) {
        if (int(k) != edited) {
            EXPECT_TRUE(SameFont(saved[k].font, before[k].font)) << before[k].text;
        }
    }
    EXPECT_EQ(saved[size_t(edited)].text, "Body L x2");
}

TEST(XvfbPieceLabel, OneLabelEditedByItsDialogChangesThatLabelAloneOnScreen) {
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    ExpectSampleChildPasses("XvfbPieceLabelChild.*");
}
