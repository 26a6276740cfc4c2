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

#include <QCoreApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/ModelViewBenchWindow.h"
#include "bench/OffscreenQtBench.h"
#include "platform/KeyState.h"
#include "platform/ui/IdleFrame.h"
#include "testsupport/TestHome.h"
#include "ui/view3d/ModelView.h"

using qorb::Pnt3;

namespace {

constexpr int kMoves = 60, kStepPixels = 3, kStepMs = 16, kDrags = 3;

using Clock = std::chrono::steady_clock;

// A closed sphere of 2 x segs x (rings - 1) faces (one vertex at each pole) with ripples of 2% of
// its radius, so that the shading varies: 1 000 000 or 200 256 faces.
const qorb::CToyMesh& RippledSphere(int faces) {
    static qorb::CToyMesh big, small;
    qorb::CToyMesh& m = faces > 500000 ? big : small;
    if (m.GetFSize()) return m;
    const int rings = faces > 500000 ? 501 : 225, segs = faces > 500000 ? 1000 : 447;
    auto vertex = [&](double th, double ph) {
        Pnt3 p(std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph));
        p = p * (150 * (1 + 0.02 * std::sin(p.x * 30) * std::sin(p.y * 30)));
        qorb::ZVert v;
        v.Co3d() = p;
        m.SetV(v);
    };
    vertex(0, 0);
    for (int i = 1; i < rings; ++i)
        for (int s = 0; s < segs; ++s) vertex(M_PI * i / rings, 2 * M_PI * s / segs);
    vertex(M_PI, 0);
    const int south = m.GetVSize() - 1;
    auto ring = [&](int i, int s) { return 1 + (i - 1) * segs + (s % segs); };
    auto face = [&](int a, int b, int c) {
        qorb::ZFace f;
        f.SetVertex(a, b, c);
        m.SetF(f);
    };
    for (int s = 0; s < segs; ++s) {
        face(0, ring(1, s + 1), ring(1, s));
        for (int i = 1; i + 1 < rings; ++i) {
            face(ring(i, s), ring(i, s + 1), ring(i + 1, s));
            face(ring(i, s + 1), ring(i + 1, s + 1), ring(i + 1, s));
        }
        face(south, ring(rings - 1, s), ring(rings - 1, s + 1));
    }
    m.ComputeNormals(true, true);
    m.CreateEdgeInfoOfMesh();
    return m;
}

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
    state.counters["lines_drawn"] = v.GetSurface().Buffers().DrawnLineCount();
    state.counters["closed"] = v.GetSurface().Buffers().IsClosed();
}
BENCHMARK(WireAgainstShaded)->Arg(1000000)->Arg(200000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
