// A large design (a closed model of 720 000 faces) on the real program under a real X server: started
// on it, the program's window is on the screen and drawn while the design opens, its status bar's
// progress moving with the bytes decompressed; saved under a new name from the file menu, the window
// stays drawn and the progress moves with the bytes compressed. What the screen shows is read while
// the open and the save run, by a timer that the kept-going loop ticks.
#include "SampleProgram.h"

#include "model/ZModel.h"
#include "sys/ui/ProgStatusBar.h"
#include "testsupport/SphereMesh.h"
#include "testsupport/XvfbChild.h"

#include <QGuiApplication>
#include <QImage>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

using namespace shelltest;
namespace fs = std::filesystem;

namespace largedesign {

// The design written by the document itself, in a folder of its own.
struct LargeDesign {
    fs::path dir = fs::temp_directory_path() / ("corvane-large-" + std::to_string(::getpid()));
    fs::path path = dir / "large.wy";
    bool ok = false;
    LargeDesign() {
        fs::create_directories(dir);
        corvane::testing::ScopedHome home;
        platform::PromptRecorder prompts;
        CWyDoc doc;
        doc.Register();
        auto model = std::make_unique<qorb::ZModel>();
        qorb::CToyMesh mesh;
        corvane::testing::AddSphere(mesh, qorb::Pnt3(0, 0, 0), 150, 600, 600);
        mesh.CreateEdgeInfoOfMesh();
        model->SetZModelMesh(mesh);
        doc.State().AdoptModel(std::move(model));
        ok = CSysManager::GetInstance()->SaveDesignScene(CString(path.string()), false);
        CSysManager::GetInstance()->CloseScene(false);
        CSysManager::GetInstance()->SetPattern(nullptr);
    }
    ~LargeDesign() { fs::remove_all(dir); }
};

// What the screen showed each time the timer ticked while the status bar's progress was up: its
// value, the share of black pixels over the main window, and the bar's pixels.
struct Seen {
    int value = 0;
    double black = 0;
    QImage bar;
};

class ScreenWatch {
public:
    ScreenWatch() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(15);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start();
    }
    std::vector<Seen> Take() { return std::exchange(m_seen, {}); }

private:
    void Look() {
        CWnd* main = AfxGetMainWnd();
        auto* status = main ? dynamic_cast<CProgStatusBar*>(main->GetDescendantWindow(AFX_IDW_STATUS_BAR)) : nullptr;
        auto* bar = status ? qobject_cast<QProgressBar*>(status->GetProgressCtrl().GetSafeWidget()) : nullptr;
        QWidget* top = main->GetSafeWidget();
        // Before the window is on the screen there is nothing to see.
        if (!bar || !bar->isVisible() || !top->windowHandle() || !top->windowHandle()->isExposed()) return;
        // Sixteen rows across the window and the bar itself: a grab of the whole screen at each tick
        // takes longer than the open's decompression that it watches.
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect window = QRect(top->mapToGlobal(QPoint(0, 0)), top->size()).intersected(screen->geometry());
        auto grab = [&](const QRect& r) {
            return screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        int black = 0, samples = 0;
        for (int row = 0; row < 16 && !window.isEmpty(); ++row) {
            const QImage line = grab(QRect(window.left(), window.top() + (2 * row + 1) * window.height() / 32, window.width(), 1));
            for (int x = 0; x < line.width(); x += 4, ++samples) black += (line.pixel(x, 0) & 0xFFFFFF) == 0;
        }
        Seen s;
        s.value = bar->value();
        s.black = samples > 0 ? double(black) / samples : 1;
        s.bar = grab(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()));
        m_seen.push_back(s);
    }
    QTimer m_timer;
    std::vector<Seen> m_seen;
};

// The window drawn all along, the progress moving on the screen.
void ExpectDrawnAndMoving(const std::vector<Seen>& seen, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_GE(seen.size(), 2u) << "the window's loop went on while it ran";
    int distinct = 1;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_LT(seen[i].black, 0.2) << "drawn, not a black window, at tick " << i;
        if (i == 0) continue;
        EXPECT_GE(seen[i].value, seen[i - 1].value) << "tick " << i;
        distinct += seen[i].value != seen[i - 1].value;
    }
    EXPECT_GE(distinct, 2) << "the progress moved";
    EXPECT_NE(seen.front().bar, seen.back().bar) << "the bar on the screen moved";
}

}  // namespace largedesign

TEST(XvfbLargeDesignChild, DISABLED_OpenAtStartAndSaveAsKeepTheWindowDrawn) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    largedesign::LargeDesign large;
    ASSERT_TRUE(large.ok);
    largedesign::ScreenWatch watch;
    Program p(large.path.string());
    ASSERT_NE(p.Frame(), nullptr);
    ASSERT_EQ(p.Model()->Get3DMesh().GetFSize(), 720000) << "the large design opened";
    largedesign::ExpectDrawnAndMoving(watch.Take(), "open at the start");

    const std::string saved = (p.home.path() / "large-copy.wy").string();
    p.prompts().AnswerFiles({saved});
    Choose(p, 32772);
    ASSERT_TRUE(fs::exists(saved));
    largedesign::ExpectDrawnAndMoving(watch.Take(), "save as");
    // The copy opens again whole.
    p.prompts().AnswerMessages({IDNO});
    p.prompts().AnswerFiles({saved});
    Key(p.M().GetSafeWidget(), Qt::Key_O, Qt::ControlModifier);
    p.Pump(200);
    EXPECT_EQ(p.Model()->Get3DMesh().GetFSize(), 720000);
    largedesign::ExpectDrawnAndMoving(watch.Take(), "open");
}

TEST(XvfbLargeDesign, OpenAtStartAndSaveAsKeepTheWindowDrawnOnScreen) {
    if (!corvane::testing::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    corvane::testing::ExpectXvfbChildPasses("XvfbLargeDesignChild.DISABLED_OpenAtStartAndSaveAsKeepTheWindowDrawn",
                                            "1280x1024x24");
}
