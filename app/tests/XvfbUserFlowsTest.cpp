// A user's whole jobs on the real program's windows shown on a real X server (Xvfb): the input is Qt's
// test events (QTest's clicks, keys and typing, one wheel event sent to the 2D pane) delivered to the
// widgets in the program's own process, not the X server's pointer and keyboard; menus are opened
// and their items chosen by clicks on the menu bar and the menu, toolbar buttons by clicks on them.
// The jobs: the menus opened and the toolbars shown; a cut line drawn, deleted, undone and redone,
// saved under a new name, opened again and saved with Ctrl+S; the pieces brought into the 2D view,
// given a seam allowance of a new width, a notch and a text, and exported as DXF-AAMA; everything
// printed to a PDF file and plotted to an HPGL file; the layout calculation and the seam chart from
// their buttons. Each step's screenshot is grabbed from the X server, checked by its pixels and kept
// in $CORVANE_SNAPSHOT_DIR when it is set; ezdxf, pdfinfo and hp2xx read the files written.
#include "SampleProgram.h"

#include "platform/ui/GLSurface.h"
#include "testsupport/DxfProbe.h"
#include "testsupport/PythonRun.h"
#include "testsupport/XvfbChild.h"
#include "ui/doc/CPreviewDlg.h"
#include "ui/doc/CSaveDXF.h"
#include "ui/frame/SplitFrames.h"

#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWheelEvent>
#include <QToolBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

using namespace shelltest;
namespace fs = std::filesystem;
using Ev = platform::PromptRecorder::Event;

namespace {

// ---- the program on the screen ----

// The program over the sample filling the screen's corner, as a user sees it after starting it on
// the design.
struct OnScreen : Program {
    bool ok = false;
    OnScreen() {
        if (!main || QGuiApplication::platformName() != "xcb") return;
        QWidget* top = main->GetSafeWidget();
        top->setWindowFlag(Qt::FramelessWindowHint);
        top->setGeometry(0, 0, 1260, 980);
        top->show();
        if (!QTest::qWaitForWindowExposed(top)) return;
        Pump(300);
        ok = Frame() != nullptr;
    }
};

// The whole screen once what was drawn has reached it, kept as name.png in the picture folder.
QImage Shot(Program& p, const char* name) {
    p.Pump(300);
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) shot.save(QString::fromUtf8(dir) + "/" + name + ".png");
    return shot;
}

QRect OnScreenRect(QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// Pixels inside the rectangle (screen coordinates) whose colour differs between the two shots.
int Changed(const QImage& a, const QImage& b, const QRect& r) {
    int n = 0;
    const QRect in = r.intersected(a.rect()).intersected(b.rect());
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x) {
            const QColor p(a.pixel(x, y)), q(b.pixel(x, y));
            n += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 60;
        }
    return n;
}

// Pixels inside the rectangle that differ clearly from the colour most of it has (its background).
int Ink(const QImage& shot, const QRect& r) {
    std::map<QRgb, int> counts;
    const QRect in = r.intersected(shot.rect());
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x) ++counts[shot.pixel(x, y)];
    QRgb bg = 0;
    int most = -1;
    for (const auto& [c, n] : counts)
        if (n > most) bg = c, most = n;
    int ink = 0;
    const QColor b(bg);
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x) {
            const QColor c(shot.pixel(x, y));
            ink += std::abs(c.red() - b.red()) + std::abs(c.green() - b.green()) + std::abs(c.blue() - b.blue()) > 90;
        }
    return ink;
}

QRect Around(QWidget* view, QPoint at, int r) { return QRect(view->mapToGlobal(at) - QPoint(r, r), QSize(2 * r + 1, 2 * r + 1)); }

// ---- menus and buttons by the mouse ----

// The menu bar's title of a popup clicked; the popup, once it is open (null when it did not open).
QMenu* OpenMenu(QMenuBar* bar, QMenu* popup) {
    for (QAction* a : bar->actions())
        if (a->menu() == popup) {
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(a).center());
            for (int i = 0; i < 50 && !popup->isVisible(); ++i) QTest::qWait(20);
            return popup->isVisible() ? popup : nullptr;
        }
    return nullptr;
}

// A command chosen from the design menu by the mouse: its menu opened from the bar, its item clicked.
bool ClickMenuItem(Program& p, UINT id) {
    p.Pump();
    const MenuItem item = FindMenuItem(p.Bar(), id);
    if (!item.action || item.popups.size() != 1) return false;
    QMenu* popup = OpenMenu(p.Bar(), item.popups[0]);
    if (!popup || !item.action->isEnabled()) {
        if (popup) popup->close();
        return false;
    }
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, popup->actionGeometry(item.action).center());
    p.Pump();
    return true;
}

// A click on the command's button in the shown toolbar that holds it.
bool ClickToolbarButton(Program& p, UINT id) {
    p.Pump();
    for (const auto& [bar, a] : ToolbarButtons(p.main->GetMainWindow(), id))
        if (ClickButton(bar, a)) {
            p.Pump();
            return true;
        }
    return false;
}

// The modal dialog's control typed into and its button clicked, as soon as the dialog is up.
void AnswerDialog(Program& p, const char* title, std::vector<std::pair<int, std::string>> typed, int button) {
    p.modals.Answer([=](QDialog* dlg) {
        if (dlg->windowTitle().toStdString() != title) return false;
        for (const auto& [id, text] : typed)
            if (auto* e = qobject_cast<QLineEdit*>(DialogControl(dlg, id))) {
                e->selectAll();
                QTest::keyClicks(e, QString::fromStdString(text));
            }
        if (auto* b = qobject_cast<QAbstractButton*>(DialogControl(dlg, button)))
            QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(b->width() / 2, b->height() / 2));
        return true;
    });
}

void Keep(const QImage& shot, const char* name) {
    if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) shot.save(QString::fromUtf8(dir) + "/" + name + ".png");
}

}  // namespace

// ---- every menu open, every new toolbar shown ----

TEST(XvfbUserFlowsChild, DISABLED_EachMenuOpenAndEachToolbarShown) {
    OnScreen p;
    ASSERT_TRUE(p.ok);
    // The panes active in turn would change the items' states; the 3D pane is.
    Click(p.M().GetSafeWidget(), QPoint(6, p.M().GetSafeWidget()->height() - 6));
    int n = 0;
    for (QAction* top : p.Bar()->actions()) {
        QMenu* menu = OpenMenu(p.Bar(), top->menu());
        ASSERT_NE(menu, nullptr) << top->text().toStdString();
        const QImage shot = Shot(p, ("menu-" + std::to_string(++n)).c_str());
        // Each item's row holds the dark pixels of its text; none reads as a bare command number.
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            EXPECT_FALSE(a->text().isEmpty());
            bool digits = !a->text().isEmpty();
            for (QChar c : a->text()) digits = digits && c.isDigit();
            EXPECT_FALSE(digits) << a->text().toStdString();
            const QRect row(menu->mapToGlobal(menu->actionGeometry(a).topLeft()), menu->actionGeometry(a).size());
            EXPECT_GT(Ink(shot, row), 15) << top->text().toStdString() << " / " << a->text().toStdString();
        }
        menu->close();
        p.Pump();
    }
    EXPECT_EQ(n, 9);

    // The texture toolbar and the layout pane's bar shown from the view menu, the 3D pane's texture
    // bar from its button; then every new toolbar shows an icon on each of its buttons.
    ASSERT_TRUE(ClickMenuItem(p, 32848));
    ASSERT_TRUE(ClickMenuItem(p, 33083));
    ASSERT_TRUE(ClickToolbarButton(p, 33067));
    auto* pane3D = dynamic_cast<CSplitFrame_3D*>(p.Frame()->PaneFrame(0));
    ASSERT_NE(pane3D, nullptr);
    const QImage shot = Shot(p, "toolbars");
    struct Bar {
        const char* name;
        CControlBar* bar;
        int buttons;
    } bars[] = {{"drawing", &p.Frame()->m_wndDrawToolBar, 12},
                {"texture", &p.Frame()->m_wndTextureToolBar, 3},
                {"3D pane", p.Frame()->PaneToolBar(0), 5},
                {"2D pane", p.Frame()->PaneToolBar(1), 7},
                {"layout pane", p.Frame()->PaneToolBar(2), 4},
                {"3D pane texture", &pane3D->m_wndTextureEditBar, 3}};
    for (const Bar& b : bars) {
        auto* tb = qobject_cast<QToolBar*>(b.bar->GetSafeWidget());
        ASSERT_NE(tb, nullptr) << b.name;
        EXPECT_TRUE(tb->isVisible()) << b.name;
        Keep(shot.copy(OnScreenRect(tb)), (std::string("toolbar-") + b.name).c_str());
        int buttons = 0;
        for (QAction* a : tb->actions()) {
            if (a->isSeparator() || !tb->widgetForAction(a)) continue;
            ++buttons;
            EXPECT_FALSE(a->toolTip().isEmpty()) << b.name;
            EXPECT_GT(Ink(shot, OnScreenRect(tb->widgetForAction(a)).adjusted(3, 3, -3, -3)), 40)
                << b.name << " / " << a->toolTip().toStdString();
        }
        EXPECT_EQ(buttons, b.buttons) << b.name;
    }
}

TEST(XvfbUserFlows, EachMenuOpenAndEachToolbarShownOnScreen) {
    if (!corvane::testing::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    std::vector<std::pair<QString, QString>> extra;
    if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) extra.emplace_back("CORVANE_SNAPSHOT_DIR", dir);
    corvane::testing::ExpectXvfbChildPasses("XvfbUserFlowsChild.DISABLED_EachMenuOpenAndEachToolbarShown", "1280x1024x24",
                                            extra);
}

namespace {

// The middle of a pattern record's outline in the layout pane's window.
QPoint PatternMiddle(Program& p, int index) {
    const qorb::CPattern& pattern = p.Model()->GetPattern(index);
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const qorb::CSpline& s : pattern.m_SplineVarray)
        for (int k = 0; k < s.GetCtrlPtCount(); ++k) {
            x0 = std::min(x0, s.GetCtrlPt(k).x), x1 = std::max(x1, s.GetCtrlPt(k).x);
            y0 = std::min(y0, s.GetCtrlPt(k).y), y1 = std::max(y1, s.GetCtrlPt(k).y);
        }
    return InLayout(p.L(), qorb::Pnt3((x0 + x1) / 2, (y0 + y1) / 2, 0));
}

// A point of a piece's seam-allowance outline (its cut line), a third of the way along it.
bool CutLinePoint(qorb::CToyMesh& piece, qorb::Pnt3& on, int& line) {
    for (int i = 0; i < piece.GetSplineSize(); ++i)
        if (piece.GetSpline(i).GetSplineGenerateMd() == 2 && piece.GetLine(i).segments.size() > 6) {
            const qorb::Pnt4& g = piece.GetLine(i).segments[piece.GetLine(i).segments.size() / 3];
            on = qorb::Pnt3((g.x + g.z) / 2, (g.y + g.w) / 2, 0);
            line = i;
            return true;
        }
    return false;
}

// How far a piece's seam-allowance outline (its lines of generate mode 2) lies from its outline: the
// median over the allowance's points of the distance to the nearest segment of another line.
double AllowanceOffset(qorb::CToyMesh& piece) {
    std::vector<qorb::Pnt4> outline;
    std::vector<qorb::Pnt3> allowance;
    for (int i = 0; i < piece.GetSplineSize() && i < piece.GetLineSize(); ++i) {
        const int mode = piece.GetSpline(i).GetSplineGenerateMd();
        for (const qorb::Pnt4& s : piece.GetLine(i).segments) {
            if (mode == 2) allowance.emplace_back(s.x, s.y, 0);
            else if (mode != 3) outline.push_back(s);
        }
    }
    std::vector<double> d;
    for (const qorb::Pnt3& q : allowance) {
        double best = 1e300;
        for (const qorb::Pnt4& s : outline) {
            const double dx = s.z - s.x, dy = s.w - s.y, len = dx * dx + dy * dy;
            const double t = len > 0 ? std::clamp(((q.x - s.x) * dx + (q.y - s.y) * dy) / len, 0.0, 1.0) : 0.0;
            best = std::min(best, std::hypot(s.x + t * dx - q.x, s.y + t * dy - q.y));
        }
        d.push_back(best);
    }
    if (d.empty()) return -1;
    std::nth_element(d.begin(), d.begin() + d.size() / 2, d.end());
    return d[d.size() / 2];
}

void SendPiecesToThe2DView(Program& p) {
    QWidget* layout = p.L().GetSafeWidget();
    Click(layout, QPoint(layout->width() - 30, layout->height() - 4));
    Key(layout, Qt::Key_A, Qt::ControlModifier);
    ClickMenuItem(p, 32961);
}

std::string SnapshotDir() {
    const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR");
    return dir ? dir : "";
}

// The parent half of a child test: the child on a 1280 x 1024 screen with the picture folder.
void RunChild(const char* name) {
    if (!corvane::testing::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    std::vector<std::pair<QString, QString>> extra;
    if (!SnapshotDir().empty()) extra.emplace_back("CORVANE_SNAPSHOT_DIR", QString::fromStdString(SnapshotDir()));
    corvane::testing::ExpectXvfbChildPasses(QString("XvfbUserFlowsChild.DISABLED_") + name, "1280x1024x24", extra);
}

}  // namespace

// a. A cut line drawn with the line tool from its button by two clicks on the bear, picked and
// deleted with the Delete key, the deletion undone and redone (and undone again), the design saved
// under a new name and opened again with the line in it, then one more edit saved with Ctrl+S.
TEST(XvfbUserFlowsChild, DISABLED_DrawDeleteUndoSaveOpenSave) {
    OnScreen p;
    ASSERT_TRUE(p.ok);
    QWidget* view = p.M().GetSafeWidget();
    Click(view, QPoint(6, view->height() - 6));
    const QImage before = Shot(p, "a1-sample");
    ASSERT_TRUE(ClickToolbarButton(p, 32774));
    EXPECT_EQ(p.M().m_nToolMode, 1);
    const long lines = Lines(p);
    const auto [a, b] = ShortLineEnds(p);
    Click(view, a);
    Click(view, b);
    RightClick(view, QPoint(view->width() / 2, view->height() / 2));
    RightClick(view, QPoint(view->width() / 2, view->height() / 2));
    ASSERT_EQ(Lines(p), lines + 1);
    EXPECT_EQ(p.M().m_nToolMode, -1);
    const int index = int(lines);
    const qorb::C3DLine drawnLine = p.Model()->GetCutLine().GetCLine(unsigned(index));
    const QImage drawn = Shot(p, "a2-line-drawn");
    // The line on the screen: most of its points have new pixels round them, where it was clicked.
    QPoint seen(-1, -1);
    int shown = 0;
    for (const qorb::Pnt3& q : drawnLine.ipts) {
        const QPoint w = In3D(p.M(), q);
        if (Changed(before, drawn, Around(view, w, 2)) == 0) continue;
        ++shown;
        if (seen.x() < 0) seen = w;
    }
    EXPECT_GT(shown, int(drawnLine.ipts.size()) / 3) << "the line is drawn where it was clicked";
    ASSERT_GE(seen.x(), 0);
    const QRect at = Around(view, seen, 2);

    Click(view, seen);
    EXPECT_EQ(p.M().m_EditEngine.m_selCLines.size(), 1u);
    Key(view, Qt::Key_Delete);
    ASSERT_EQ(Lines(p), lines);
    const QImage deleted = Shot(p, "a3-deleted");
    EXPECT_GT(Changed(drawn, deleted, at), 4) << "the line is gone from the screen";
    Key(view, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(Lines(p), lines + 1);
    const QImage undone = Shot(p, "a4-undone");
    EXPECT_GT(Changed(deleted, undone, at), 4);
    Key(view, Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(Lines(p), lines);
    const QImage redone = Shot(p, "a5-redone");
    EXPECT_GT(Changed(undone, redone, at), 4);
    EXPECT_LE(Changed(before, redone, at), 2) << "redone, the surface shows again where the line was";
    Key(view, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(Lines(p), lines + 1);

    // Save As from the file menu, the file dialog answered with a new name.
    const std::string saved = (p.home.path() / "bear-with-line.wy").string();
    p.prompts().AnswerFiles({saved});
    ASSERT_TRUE(ClickMenuItem(p, 32772));
    ASSERT_TRUE(fs::exists(saved));
    // Ctrl+O on the 3D view, the dialog answered with that file: the line is there, and on the screen.
    p.prompts().AnswerMessages({IDNO});
    p.prompts().AnswerFiles({saved});
    Key(view, Qt::Key_O, Qt::ControlModifier);
    p.Pump(200);
    ASSERT_EQ(Lines(p), lines + 1);
    int found = -1;
    for (long i = 0; i < Lines(p); ++i) {
        const qorb::C3DLine& l = p.Model()->GetCutLine().GetCLine(unsigned(i));
        if ((l.cpt[0] - drawnLine.cpt[0]).GetLength() < 1e-6 && (l.cpt[1] - drawnLine.cpt[1]).GetLength() < 1e-6) found = int(i);
    }
    ASSERT_GE(found, 0) << "the saved line came back";
    const QImage reopened = Shot(p, "a6-reopened");
    EXPECT_GT(Changed(before, reopened, at), 4) << "the line is drawn again where it was";

    // One more edit, the line deleted again; Ctrl+S writes it: opened once more, the line is gone.
    const auto written = fs::last_write_time(saved);
    QTest::qWait(1100);
    Click(view, QPoint(6, view->height() - 6));
    Click(view, seen);
    Key(view, Qt::Key_Delete);
    ASSERT_EQ(Lines(p), lines);
    Key(view, Qt::Key_S, Qt::ControlModifier);
    p.Pump(200);
    EXPECT_GT(fs::last_write_time(saved), written);
    p.prompts().AnswerMessages({IDNO});
    p.prompts().AnswerFiles({saved});
    Key(view, Qt::Key_O, Qt::ControlModifier);
    p.Pump(200);
    EXPECT_EQ(Lines(p), lines);
    Shot(p, "a7-saved-with-ctrl-s");
}

TEST(XvfbUserFlows, DrawDeleteUndoSaveOpenSaveOnScreen) { RunChild("DrawDeleteUndoSaveOpenSave"); }

// b. Pieces brought into the 2D view from the layout pane (one by a click, then all by Ctrl+A, each
// time with the edit-pattern item), still shown after C and the wheel; a piece selected, its seam
// allowance from the 2D bar's button and its dialog, a notch on its cut line with the drawing bar's
// notch tool, a text with the 2D bar's text tool and its dialog; then the file menu's export writes
// DXF-AAMA, in which ezdxf finds every piece's name and the notch on the cut line.
TEST(XvfbUserFlowsChild, DISABLED_PiecesSeamNotchTextExport) {
    OnScreen p;
    ASSERT_TRUE(p.ok);
    QWidget* layout = p.L().GetSafeWidget();
    QWidget* pat = p.P().GetSafeWidget();
    const QRect patRect = OnScreenRect(pat);
    const QImage empty = Shot(p, "b1-2d-empty");
    Click(layout, PatternMiddle(p, 0));
    ASSERT_TRUE(p.Model()->GetPattern(0).m_bSelected);
    ASSERT_TRUE(ClickMenuItem(p, 32961));
    EXPECT_EQ(p.Doc().State().m_EditPieces.size(), 1u);
    const QImage one = Shot(p, "b2-2d-one-piece");
    EXPECT_GT(Changed(empty, one, patRect), 500) << "the piece is drawn in the 2D view";
    SendPiecesToThe2DView(p);
    const int pieces = p.Model()->GetUnwrappedMeshSize() - 1;
    ASSERT_EQ(int(p.Doc().State().m_EditPieces.size()), pieces);
    const QImage all = Shot(p, "b3-2d-all-pieces");
    EXPECT_GT(Changed(one, all, patRect), 500);
    Key(pat, Qt::Key_C);
    QWheelEvent wheel(QPointF(pat->width() / 2.0, pat->height() / 2.0), pat->mapToGlobal(QPointF(pat->width() / 2.0, pat->height() / 2.0)),
                      QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pat, &wheel);
    const QImage kept = Shot(p, "b4-2d-after-zoom");
    EXPECT_GT(Changed(empty, kept, patRect), 500) << "the pieces stay after C and the wheel";
    Key(pat, Qt::Key_C);

    // The first piece selected; its seam allowance from the 2D bar, 1.2 cm wide, where the sample
    // has another width: the new allowance lies that far out, and the screen shows it there.
    qorb::CToyMesh& piece = *p.Model()->GetUnwrappedMesh(0);
    ClickPiece(p, 0);
    ASSERT_EQ(p.Model()->GetSelUnwrappedMeshIdx(), 0);
    const QImage selected = Shot(p, "b5-piece-selected");
    const double width = 1.2 * p.Doc().GetUnitScale() * p.Doc().State().m_MeshScale;
    const double sampleWidth = AllowanceOffset(piece);
    ASSERT_GT(std::abs(sampleWidth - width), 0.25 * width) << "the sample's allowance is " << sampleWidth;
    AnswerDialog(p, "生成缝合边界", {{184, "1.2"}}, IDOK);
    ASSERT_TRUE(ClickToolbarButton(p, 32911));
    EXPECT_EQ(p.modals.Answered(), 1) << "the dialog came up and was answered";
    EXPECT_EQ(p.modals.Titles().size(), 0u) << "and no other dialog";
    EXPECT_NEAR(AllowanceOffset(piece), width, 0.05 * width);
    qorb::Pnt3 on;
    int cutLine = -1;
    ASSERT_TRUE(CutLinePoint(piece, on, cutLine));
    const QImage seam = Shot(p, "b6-seam-allowance");
    // Dark ink at the new allowance's points, where the old one was not.
    int inked = 0, inkedBefore = 0, points = 0;
    for (int i = 0; i < piece.GetSplineSize() && i < piece.GetLineSize(); ++i) {
        if (piece.GetSpline(i).GetSplineGenerateMd() != 2) continue;
        for (const qorb::Pnt4& s : piece.GetLine(i).segments) {
            const QRect at = Around(pat, In2D(p.P(), qorb::Pnt3(s.x, s.y, 0)), 1);
            if (!patRect.contains(at)) continue;
            ++points;
            inked += Ink(seam, at) > 0;
            inkedBefore += Ink(selected, at) > 0;
        }
    }
    ASSERT_GT(points, 20);
    EXPECT_GT(inked, points * 8 / 10) << "the allowance is drawn where it lies";
    EXPECT_LT(inkedBefore, points / 2) << "the sample's allowance lay elsewhere";

    // A notch on the cut line: the notch tool from the drawing bar, a click on the line.
    ASSERT_TRUE(ClickToolbarButton(p, 32874));
    ASSERT_EQ(p.P().GetToolMode(), 50);
    const std::size_t notches = piece.m_Notch2D.size();
    const QPoint onScreen = In2D(p.P(), on);
    Click(pat, onScreen);
    ASSERT_EQ(piece.m_Notch2D.size(), notches + 1);
    RightClick(pat, onScreen);
    const QImage notched = Shot(p, "b7-notch");
    EXPECT_GT(Changed(seam, notched, Around(pat, onScreen, 6)), 4);

    // A text inside the piece: the text tool from the 2D bar, a click, the text typed and confirmed.
    ASSERT_TRUE(ClickToolbarButton(p, 32787));
    ASSERT_EQ(p.P().GetToolMode(), 14);
    p.modals.Answer([](QDialog* dlg) {
        auto* edit = qobject_cast<QPlainTextEdit*>(DialogControl(dlg, 183));
        auto* ok = qobject_cast<QAbstractButton*>(DialogControl(dlg, 278));
        if (!edit || !ok) return false;
        QTest::keyClicks(edit, "EAR");
        QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, QPoint(ok->width() / 2, ok->height() / 2));
        return true;
    });
    const std::size_t texts = piece.m_Texts.size();
    const qorb::Pnt4 box = piece.ComputeBoundingBox2D(true, false);
    Click(pat, In2D(p.P(), qorb::Pnt3((box.x + box.z) / 2, (box.y * 2 + box.w) / 3, 0)));
    ASSERT_EQ(piece.m_Texts.size(), texts + 1);
    EXPECT_EQ(std::string(piece.m_Texts.back().GetString().GetString()), "EAR");
    RightClick(pat, QPoint(4, 4));
    const QImage texted = Shot(p, "b8-text");
    EXPECT_GT(Changed(notched, texted, patRect), 20);

    // Export from the file menu: DXF-AAMA.
    const std::string dxf = (p.home.path() / "bear.dxf").string();
    p.prompts().AnswerFiles({dxf});
    ASSERT_TRUE(ClickMenuItem(p, 32878));
    ASSERT_TRUE(fs::exists(dxf));
    if (!corvane::testing::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    const corvane::testing::DxfProbe read = corvane::testing::ProbeDxf(dxf);
    ASSERT_TRUE(read.read) << read.log;
    std::set<std::string> names;
    std::map<std::string, std::string> blockOfName;
    for (const auto& [block, entities] : read.blocks)
        for (const corvane::testing::DxfEntity& e : entities)
            if (e.type == "TEXT" && e.text.rfind("Piece Name: ", 0) == 0) {
                names.insert(e.text.substr(12));
                blockOfName[e.text.substr(12)] = block;
            }
    for (int i = 0; i < pieces; ++i) {
        const std::string name = qorb::CSaveDXF::PieceName(*p.Model()->GetUnwrappedMesh(i)).str();
        EXPECT_TRUE(names.count(name)) << "piece " << i << " " << name;
    }
    // The notch: a line on layer 4 of the first piece's block from a point of its cut line (layer 1).
    const std::string block = blockOfName[qorb::CSaveDXF::PieceName(piece).str()];
    ASSERT_FALSE(block.empty());
    const auto& ents = read.blocks.at(block);
    const auto cut = read.Of(ents, "POLYLINE", "1");
    const auto notchLines = read.Of(ents, "LINE", "4");
    ASSERT_FALSE(cut.empty());
    ASSERT_FALSE(notchLines.empty());
    double best = 1e300;
    for (const corvane::testing::DxfEntity& n : notchLines)
        for (const corvane::testing::DxfEntity& c : cut) best = std::min(best, corvane::testing::DistanceToRing(c, n.v[0], n.v[1]));
    EXPECT_LT(best, 0.05) << "the notch starts on the cut line";
    bool label = false;
    for (const corvane::testing::DxfEntity& e : ents) label = label || (e.type == "TEXT" && e.text == "EAR");
    EXPECT_TRUE(label) << "the text goes along";
}

TEST(XvfbUserFlows, PiecesSeamNotchTextExportOnScreen) { RunChild("PiecesSeamNotchTextExport"); }

// c. Everything printed to a PDF file from the file menu through the preview and its print button;
// the selected piece plotted to an HPGL file. pdfinfo and hp2xx read them.
TEST(XvfbUserFlowsChild, DISABLED_PrintAllToPdfAndPlot) {
    OnScreen p;
    ASSERT_TRUE(p.ok);
    const std::string pdf = (p.home.path() / "pieces.pdf").string();
    platform::PrintAnswer toPdf;
    toPdf.outputFile = pdf;
    p.prompts().AnswerPrints({toPdf, toPdf});
    bool previewed = false;
    p.modals.Answer([&](QDialog* dlg) {
        if (!dynamic_cast<CPreviewDlg*>(CWnd::FromWidget(dlg))) return false;
        Shot(p, "c1-print-preview");
        previewed = true;
        auto* print = qobject_cast<QAbstractButton*>(DialogControl(dlg, CPreviewDlg::IDC_PRINT));
        if (print) QTest::mouseClick(print, Qt::LeftButton, Qt::NoModifier, QPoint(print->width() / 2, print->height() / 2));
        return print != nullptr;
    });
    Click(p.M().GetSafeWidget(), QPoint(6, p.M().GetSafeWidget()->height() - 6));
    ASSERT_TRUE(ClickMenuItem(p, 33074));
    for (int i = 0; i < 50 && !fs::exists(pdf); ++i) p.Pump(100);
    EXPECT_TRUE(previewed);
    ASSERT_TRUE(fs::exists(pdf));
    const std::string info = corvane::testing::CommandOutput("pdfinfo '" + pdf + "' 2>/dev/null");
    const std::size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_GE(std::atoi(info.c_str() + pages + 6), 1);

    // The plot of the selected piece: the program says where it wrote the file.
    SendPiecesToThe2DView(p);
    ClickPiece(p, 0);
    ASSERT_TRUE(ClickMenuItem(p, 33144));
    const auto messages = p.prompts().Messages();
    ASSERT_FALSE(messages.empty());
    const std::string said = messages.back(), lead = "绘图文件已保存到：";
    ASSERT_EQ(said.rfind(lead, 0), 0u) << said;
    const std::string plt = said.substr(lead.size());
    ASSERT_TRUE(fs::exists(plt)) << plt;
    const std::string png = (p.home.path() / "plot.png").string();
    EXPECT_EQ(std::system(("hp2xx -q -m png -f '" + png + "' '" + plt + "' >/dev/null 2>&1").c_str()), 0);
    EXPECT_TRUE(fs::exists(png));
    EXPECT_GT(fs::exists(png) ? fs::file_size(png) : 0, 100u);
}

TEST(XvfbUserFlows, PrintAllToPdfAndPlotOnScreen) { RunChild("PrintAllToPdfAndPlot"); }

// d. The layout pane's bar shown from the view menu; the layout calculation from its button, shown
// with its dialog; closed; the seam chart from its button, shown with its finish window.
TEST(XvfbUserFlowsChild, DISABLED_LayoutAndSeamChartFromTheirButtons) {
    OnScreen p;
    ASSERT_TRUE(p.ok);
    ASSERT_TRUE(ClickMenuItem(p, 33083));
    QWidget* layout = p.L().GetSafeWidget();
    QWidget* pat = p.P().GetSafeWidget();
    Click(layout, QPoint(layout->width() - 30, layout->height() - 4));
    const QImage before = Shot(p, "d1-before");
    ASSERT_TRUE(ClickToolbarButton(p, 32974));
    ASSERT_TRUE(p.P().layoutMode);
    ASSERT_NE(p.P().layoutDlg, nullptr);
    ASSERT_TRUE(p.P().layoutDlg->IsWindowVisible());
    const QImage laid = Shot(p, "d2-layout");
    EXPECT_GT(Changed(before, laid, OnScreenRect(pat)), 500) << "the sheet shows in the 2D pane";
    EXPECT_GT(Ink(laid, OnScreenRect(p.P().layoutDlg->GetSafeWidget())), 100) << "the layout dialog with its figures";
    auto* done = qobject_cast<QAbstractButton*>(DialogControl(p.P().layoutDlg->GetSafeWidget(), IDOK));
    ASSERT_NE(done, nullptr);
    QTest::mouseClick(done, Qt::LeftButton, Qt::NoModifier, QPoint(done->width() / 2, done->height() / 2));
    p.Pump();
    ASSERT_FALSE(p.P().layoutMode);

    Click(layout, QPoint(layout->width() - 30, layout->height() - 4));
    const QImage closed = Shot(p, "d3-layout-closed");
    ASSERT_TRUE(ClickToolbarButton(p, 32964));
    ASSERT_TRUE(p.P().seamChartMode);
    ASSERT_NE(p.P().seamChartDlg, nullptr);
    EXPECT_TRUE(p.P().seamChartDlg->IsWindowVisible());
    const QImage chart = Shot(p, "d4-seam-chart");
    EXPECT_GT(Changed(closed, chart, OnScreenRect(pat)), 500) << "the seam chart's pages in the 2D pane";
    EXPECT_GT(Ink(chart, OnScreenRect(p.P().seamChartDlg->GetSafeWidget())), 20) << "the finish window";
}

TEST(XvfbUserFlows, LayoutAndSeamChartFromTheirButtonsOnScreen) { RunChild("LayoutAndSeamChartFromTheirButtons"); }
