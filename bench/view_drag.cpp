// A drag of the 3D view as a hand makes it, replayed by events on a design window's real 3D view of
// 1000 x 800 pixels (offscreen, or on an X server with QT_QPA_PLATFORM=xcb): Alt and the left button
// pressed, 60 moves of 3 pixels each 16 ms apart turning the model, the button let go, on a rippled
// sphere of 1 000 000 and of 200 000 faces, shaded and in wireframe. The moves arrive on the clock
// while the event loop runs, so the moves that come while a frame draws wait and are handled together
// after it. Counters: frames drawn per handled move and after the last move, the drag's time from
// its first move to its last frame and the time from the last move to the last frame, the frame alone
// (drawn back to back: a frame's share of three, median of three runs) and the drag's updates per second against one frame's rate. Medians of three
// drags in one run. Beside it, the wireframe frame against the shaded one.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <cmath>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/ModelViewBenchWindow.h"
#include "bench/RippledSphere.h"
#include "bench/OffscreenQtBench.h"
#include "platform/KeyState.h"
#include "sys/ReplaceFile.h"
#include "sys/SysManager.h"
#include "ui/doc/ObjWriter.h"
#include "platform/ui/IdleFrame.h"
#include "testsupport/TestHome.h"
#include "ui/view3d/ModelView.h"

using benchmesh::RippledSphere;

namespace {

constexpr int kMoves = 60, kStepPixels = 3, kStepMs = 16, kDrags = 3;

using Clock = std::chrono::steady_clock;

// One event as the window system hands it to the view.
QMouseEvent* Event(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::MouseButtons held) {
    const QPointF local(at);
    return new QMouseEvent(type, local, local, w->mapToGlobal(local), button, held, Qt::AltModifier);
}

struct Drag {
    double dragMs = 0, settleMs = 0, drawingMs = 0;
    int moves = 0, frames = 0, framesAfter = 0;
};

// Counts the moves the view handles and the frames drawn when it handles the last.
class MoveCounter : public QObject {
public:
    int moves = 0;
    std::uint64_t framesAtLast = 0;
    Clock::time_point lastMove;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseMove) {
            ++moves;
            framesAtLast = platform::ui::FramesDrawn();
            lastMove = Clock::now();
        }
        return false;
    }
};

// The press, the moves on their clock and the release, posted as they fall due while the loop runs;
// the loop ends when everything has been handled and no frame is asked for.
Drag ReplayDrag(CModelView& v, int direction) {
    QWidget* w = v.GetSafeWidget();
    platform::ScopedKeyDown alt(VK_MENU);
    const QPoint from(w->width() / 2 - direction * kMoves * kStepPixels / 2, w->height() / 2);
    platform::ui::DrawPendingFrames();
    MoveCounter counter;
    w->installEventFilter(&counter);
    const std::uint64_t frames0 = platform::ui::FramesDrawn();
    const double drawn0 = platform::ui::FrameDrawSeconds();
    const Clock::time_point t0 = Clock::now();
    int posted = 0;  // 0 the press, 1..kMoves the moves, kMoves + 1 the release
    QEventLoop loop;
    QTimer clock;
    clock.setTimerType(Qt::PreciseTimer);
    clock.setInterval(1);
    Clock::time_point end;
    QObject::connect(&clock, &QTimer::timeout, [&] {
        const double due = benchtime::MsSince(t0) / kStepMs;
        while (posted <= kMoves + 1 && posted <= due) {
            const QPoint at = from + QPoint(direction * kStepPixels * std::min(posted, kMoves), 0);
            if (posted == 0)
                QCoreApplication::postEvent(w, Event(w, QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::LeftButton));
            else if (posted <= kMoves)
                QCoreApplication::postEvent(w, Event(w, QEvent::MouseMove, Qt::NoButton, at, Qt::LeftButton));
            else
                QCoreApplication::postEvent(w, Event(w, QEvent::MouseButtonRelease, Qt::LeftButton, at, Qt::NoButton));
            ++posted;
        }
        if (posted > kMoves + 1 && counter.moves == kMoves && !platform::ui::AnyFramePending()) {
            end = Clock::now();
            loop.quit();
        }
    });
    clock.start();
    loop.exec();
    clock.stop();
    QCoreApplication::sendPostedEvents();
    w->removeEventFilter(&counter);
    Drag d;
    d.moves = counter.moves;
    d.frames = int(platform::ui::FramesDrawn() - frames0);
    d.framesAfter = int(platform::ui::FramesDrawn() - counter.framesAtLast);
    d.drawingMs = (platform::ui::FrameDrawSeconds() - drawn0) * 1000;
    // From the first move (one step after the press) to the last frame.
    d.dragMs = std::chrono::duration<double, std::milli>(end - t0).count() - kStepMs;
    d.settleMs = std::chrono::duration<double, std::milli>(end - counter.lastMove).count();
    return d;
}

void DragView(benchmark::State& state) {
    corvane::testing::ScopedHome home;
    const int faces = int(state.range(0)), mode = int(state.range(1));
    ModelViewBenchWindow win(RippledSphere(faces));
    if (!win.ok) return state.SkipWithError("no OpenGL context");
    CModelView& v = *win.view;
    v.SetRenderMode(mode);
    v.Render();
    platform::ui::DrawPendingFrames();  // the buffers are built with the first frame
    // Frames back to back, as the loop draws them while a drag goes on (the renderer works on one
    // frame while the next is sent), finished at the end: a frame's share.
    std::vector<double> frame;
    for (int r = 0; r < 3; ++r) {
        const Clock::time_point t0 = Clock::now();
        for (int i = 0; i < 3; ++i) v.DrawFrameNow();
        v.GetGL().BeginScene();
        glFinish();
        v.GetGL().EndScene();
        frame.push_back(benchtime::MsSince(t0) / 3);
    }
    std::vector<double> drag, settle, perMove, after, drawing;
    Drag last;
    for (auto _ : state) {
        for (int k = 0; k < kDrags; ++k) {
            last = ReplayDrag(v, k % 2 ? -1 : 1);
            drag.push_back(last.dragMs);
            settle.push_back(last.settleMs);
            perMove.push_back(double(last.frames) / std::max(1, last.moves));
            after.push_back(last.framesAfter);
            drawing.push_back(last.drawingMs / last.dragMs);
        }
        state.SetIterationTime(benchtime::Median(drag) / 1000);
    }
    const double f = benchtime::Median(frame), d = benchtime::Median(drag);
    const double framesPerMove = benchtime::Median(perMove);
    const double updatesPerSecond = framesPerMove * kMoves / (d / 1000);
    state.counters["faces"] = v.GetModel()->Get3DMesh().GetFSize();
    state.counters["moves_handled"] = last.moves;
    state.counters["frames_per_move"] = framesPerMove;
    state.counters["frames_after_last"] = benchtime::Median(after);
    state.counters["frame_ms"] = f;
    state.counters["drag_ms"] = d;
    state.counters["settle_ms"] = benchtime::Median(settle);
    state.counters["drag_vs_frames"] = d / (framesPerMove * kMoves * f);
    state.counters["updates_per_s"] = updatesPerSecond;
    state.counters["vs_frame_rate"] = updatesPerSecond / (1000 / f);
    state.counters["drawing_share"] = benchtime::Median(drawing);
}
BENCHMARK(DragView)
    ->ArgNames({"faces", "mode"})
    ->Args({1000000, 1})
    ->Args({1000000, 0})
    ->Args({200000, 1})
    ->Args({200000, 0})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The wireframe frame against the shaded one on the same mesh, timed in turn so that the machine's
// load falls on both alike: each a frame's share of three drawn back to back, medians of seven.
void WireAgainstShaded(benchmark::State& state) {
    corvane::testing::ScopedHome home;
    ModelViewBenchWindow win(RippledSphere(int(state.range(0))));
    if (!win.ok) return state.SkipWithError("no OpenGL context");
    CModelView& v = *win.view;
    auto frames = [&](int mode) {
        v.SetRenderMode(mode);
        const Clock::time_point t0 = Clock::now();
        for (int i = 0; i < 3; ++i) v.DrawFrameNow();
        v.GetGL().BeginScene();
        glFinish();
        v.GetGL().EndScene();
        return benchtime::MsSince(t0) / 3;
    };
    frames(0);
    frames(1);  // both built
    std::vector<double> wire, shaded;
    for (auto _ : state) {
        for (int r = 0; r < 7; ++r) {
            wire.push_back(frames(0));
            shaded.push_back(frames(1));
        }
        state.SetIterationTime(benchtime::Median(wire) / 1000);
    }
    const double w = benchtime::Median(wire), s = benchtime::Median(shaded);
    state.counters["wire_ms"] = w;
    state.counters["shaded_ms"] = s;
    state.counters["wire_vs_shaded"] = w / s;
    state.counters["lines"] = v.GetSurface().Buffers().LineCount();
    state.counters["wire_corners_per_vertex"] = double(v.GetSurface().Buffers().WireCornerCount()) / v.GetModel()->Get3DMesh().GetVSize();
    state.counters["closed"] = v.GetSurface().Buffers().IsClosed();
}
BENCHMARK(WireAgainstShaded)->Arg(1000000)->Arg(200000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The meshes of the drag for the viewers it is compared with (view_drag_side_by_side.py): OBJ for
// f3d, binary PLY for MeshLab (whose OBJ reader of Debian's build aborts on them), and a design of
// ours holding the mesh as its model.
bool WriteSideBySideFiles(const std::string& dir) {
    corvane::testing::ScopedHome home;
    std::filesystem::create_directories(dir);
    for (const auto& [faces, name] : {std::pair{200000, "200k"}, std::pair{1000000, "1m"}}) {
        const qorb::CToyMesh& m = RippledSphere(faces);
        const std::string base = dir + "/sphere-" + name;
        if (!hemrin::ReplaceFileContents(base + ".obj", lumvane::WriteObjText(m, 1.0))) return false;
        std::string ply = "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(m.GetVSize()) +
                          "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                          std::to_string(m.GetFSize()) + "\nproperty list uchar int vertex_indices\nend_header\n";
        for (int i = 0; i < m.GetVSize(); ++i) {
            const float p[3] = {float(m.GetV(i).Co3d().x), float(m.GetV(i).Co3d().y), float(m.GetV(i).Co3d().z)};
            ply.append(reinterpret_cast<const char*>(p), sizeof p);
        }
        for (int f = 0; f < m.GetFSize(); ++f) {
            ply.push_back(3);
            for (int k = 0; k < 3; ++k) {
                const std::int32_t v = m.GetF(f).GetIndex(k);
                ply.append(reinterpret_cast<const char*>(&v), 4);
            }
        }
        if (!hemrin::ReplaceFileContents(base + ".ply", ply)) return false;
        ModelViewBenchWindow win(m);
        win.doc.Register();
        if (!CSysManager::GetInstance()->SaveDesignScene(CString(base + ".wy"), false)) return false;
        CSysManager::GetInstance()->SetPattern(nullptr);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::string files = "--side-by-side-files=";
    if (argc == 2 && std::string(argv[1]).rfind(files, 0) == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("EGL_PLATFORM", "surfaceless", 0);
        QApplication app(argc, argv);
        return WriteSideBySideFiles(std::string(argv[1]).substr(files.size())) ? 0 : 1;
    }
    return benchtime::RunOffscreenQtBenchmarks(argc, argv);
}
