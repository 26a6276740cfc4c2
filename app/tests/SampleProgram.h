#pragma once
// The real program started over a copy of the sample design, with the prompts answered by a recorder
// and the modal dialogs seen and closed; where the points of the design lie in the views' windows;
// the small jobs of several tests done as a user does them.
#include "ShellFixture.h"

#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "platform/ui/tests/DialogControl.h"
#include "render/tests/WindowPoint.h"
#include "sys/SysManager.h"
#include "testsupport/UserHands.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/LayoutDlg.h"
#include "ui/frame/CloseDlg.h"
#include "ui/frame/LayoutView.h"
#include "ui/frame/WyFrame.h"
#include "ui/view2d/PatView.h"
#include "ui/view2d/tests/PatViewFrame.h"
#include "ui/view3d/ModelView.h"

#include <QAbstractButton>
#include <QGuiApplication>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace shelltest {

using namespace corvane::testing;

struct Program {
    corvane::testing::ScopedHome home;
    std::string design = (home.path() / "bear.wy").string();
    std::unique_ptr<CMirodelApp> app;
    CMainFrame* main = nullptr;
    // In place of the window prompts the program put up as it started.
    std::unique_ptr<platform::PromptRecorder> recorder;
    ModalWatcher modals;

    // Started on a copy of the design at source (the sample by default).
    explicit Program(const std::string& source = SampleDesign())
        : design((home.path() / std::filesystem::path(source).filename()).string()) {
        std::filesystem::copy_file(source, design);
        app = StartApp({design});
        main = app ? MainFrame(*app) : nullptr;
        recorder = std::make_unique<platform::PromptRecorder>();
    }
    ~Program() {
        if (app && app->m_pMainWnd) {
            prompts().AnswerMessages({IDNO});
            app->m_pMainWnd->SendMessage(WM_CLOSE);
        }
    }
    platform::PromptRecorder& prompts() { return *recorder; }
    CWyFrame* Frame() const { return main ? dynamic_cast<CWyFrame*>(main->MDIGetActive()) : nullptr; }
    CModelView& M() const { return *Frame()->m_pModelView; }
    CPatView& P() const { return *Frame()->m_pPatView; }
    CLayoutView& L() const { return *Frame()->m_pLayoutView; }
    CWyDoc& Doc() const { return *Frame()->GetDocument(); }
    qorb::ZModel* Model() const { return Doc().GetModel(); }
    QMenuBar* Bar() const { return main->GetMainWindow()->menuBar(); }
    void Pump(int ms = 30) { shelltest::Pump(*app, ms); }
    // The windows a command left open closed as a user closes them: the layout and seam-chart
    // displays by their buttons, the other dialogs by Escape; no tool left running.
    void CloseWhatIsOpen() {
        if (!Frame()) return;
        for (CWnd* done : {reinterpret_cast<CWnd*>(P().layoutDlg), reinterpret_cast<CWnd*>(P().seamChartDlg)})
            if (done && done->GetSafeWidget() && done->IsWindowVisible())
                if (auto* b = qobject_cast<QAbstractButton*>(DialogControl(done->GetSafeWidget(), IDOK))) b->click();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w) && w->isVisible()) QTest::keyClick(w, Qt::Key_Escape);
        Key(M().GetSafeWidget(), Qt::Key_Escape);
        Key(P().GetSafeWidget(), Qt::Key_Escape);
        Pump();
    }
    void Reload() {
        CloseWhatIsOpen();
        CSysManager::GetInstance()->LoadScene(CString(design));
        Pump();
    }
};

// The program over the sample on a real X server, its main window frameless in the screen's corner,
// as a user sees it after starting it on the design; ok tells whether all of that worked.
struct ProgramOnScreen : Program {
    bool ok = false;
    explicit ProgramOnScreen(QSize size = QSize(1260, 980)) {
        if (!main || QGuiApplication::platformName() != "xcb") return;
        QWidget* top = main->GetSafeWidget();
        top->setWindowFlag(Qt::FramelessWindowHint);
        top->setGeometry(QRect(QPoint(0, 0), size));
        top->show();
        if (!QTest::qWaitForWindowExposed(top)) return;
        Pump(300);
        ok = Frame() != nullptr;
    }
};

// The window point of a point of the 2D view's model.
inline QPoint In2D(CPatView& v, const qorb::Pnt3& p) {
    const qorb::Pnt3 w = view2dtest::WindowOf(v, p);
    return QPoint(int(std::lround(w.x)), int(std::lround(w.y)));
}

inline QPoint In3D(CModelView& v, const qorb::Pnt3& p) { return rendertest::WindowPoint(v, p); }
inline QPoint InLayout(CLayoutView& v, const qorb::Pnt3& p) { return rendertest::WindowPoint(v, p); }

inline void Escape(QWidget* view) { Key(view, Qt::Key_Escape); }

// A click in the middle of a piece in the 2D view.
inline void ClickPiece(Program& p, int index) {
    const qorb::Pnt4 box = p.Model()->GetUnwrappedMesh(index)->ComputeBoundingBox2D(true, false);
    Click(p.P().GetSafeWidget(), In2D(p.P(), qorb::Pnt3((box.x + box.z) / 2, (box.y + box.w) / 2, 0)));
}

inline long Lines(Program& p) { return long(p.Model()->GetCutLine().GetCLineSize()); }

// The menu item of the command chosen through the menu bar.
inline void Choose(Program& p, UINT id) {
    p.Pump();
    ChooseMenuItem(p.Bar(), FindMenuItem(p.Bar(), id));
    p.Pump();
}

// The window points of a short straight cut line within one part of the model's left half.
inline std::pair<QPoint, QPoint> ShortLineEnds(Program& p) {
    QWidget* w = p.M().GetSafeWidget();
    return {QPoint(w->width() * 26 / 100, w->height() * 40 / 100), QPoint(w->width() * 34 / 100, w->height() * 37 / 100)};
}

// That line drawn with the line tool (two clicks, two right clicks to leave the tool).
inline void DrawALine(Program& p) {
    QWidget* w = p.M().GetSafeWidget();
    Choose(p, 32774);
    const auto [a, b] = ShortLineEnds(p);
    Click(w, a);
    Click(w, b);
    RightClick(w, QPoint(w->width() / 2, w->height() / 2));
    RightClick(w, QPoint(w->width() / 2, w->height() / 2));
    p.Pump();
}

// The middle of a cut line in the 3D view's window.
inline QPoint LineMiddle(Program& p, int index) {
    const qorb::C3DLine& line = p.Model()->GetCutLine().GetCLine(unsigned(index));
    return In3D(p.M(), line.ipts.empty() ? (line.cpt[0] + line.cpt[1]) * 0.5 : line.ipts[line.ipts.size() / 2]);
}

// A click on the middle of the line picks it.
inline void PickLine(Program& p, int index) { Click(p.M().GetSafeWidget(), LineMiddle(p, index)); }

} // namespace shelltest
