// Copies dragged from the layout pane onto the sheet by real pointer events, as a user lays out a
// cutting plan: 100 pieces with outlines of 500 points, each pressed in the layout pane, moved there
// and over the 2D view and let go there. Against it, the frames a drop must show and the placement
// alone (CreatePL) of the same copies at the same drop points in the same run, and the frames the
// panes draw.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "BenchTiming.h"
#include "OffscreenQtBench.h"
#include "OvalPiece.h"
#include "model/ZModel.h"
#include "platform/ui/IdleFrame.h"
#include "platform/ui/Frame.h"
#include "sys/SysManager.h"
#include "sys/ui/ProgStatusBar.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/LayoutView.h"
#include "ui/frame/WyFrame.h"
#include "ui/view2d/PatView.h"

namespace {

constexpr int kPieces = 100, kPoints = 500;

// A mouse event as the window system delivers it to the pressed widget.
void Mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::MouseButtons held) {
    const QPointF local(at);
    QMouseEvent e(type, local, local, w->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

qorb::Pnt3 BoxCentre(qorb::CPattern& p) {
    p.m_bBoxValid = false;
    p.CalBox();
    return qorb::Pnt3((p.m_Box[0] + p.m_Box[2]) / 2, (p.m_Box[1] + p.m_Box[3]) / 2, 0);
}

struct Window {
    CWinApp app{"Corvane"};
    CMDIFrameWnd main;
    CProgStatusBar status;
    std::unique_ptr<CWyDoc> doc = std::make_unique<CWyDoc>();
    std::unique_ptr<CWyFrame> frame;
    qorb::ZModel* model = nullptr;
    CLayoutView* layout = nullptr;
    CPatView* pat = nullptr;
    std::vector<QPoint> presses, drops;     // in the layout pane's coordinates
    std::vector<qorb::Pnt3> dropPoints;     // the model points under the drops
    bool ok = false;

    Window() {
        CSysManager::GetInstance()->hostCheck = CSysManager::kHostCheckValue;
        main.LoadFrame(0);
        app.m_pMainWnd = &main;
        status.Create(&main);
        main.GetSafeWidget()->resize(1400, 1000);
        main.ShowWindow(SW_SHOW);
        frame = std::make_unique<CWyFrame>();
        CCreateContext ctx;
        ctx.m_pCurrentDoc = doc.get();
        ok = frame->LoadFrame(146, 0, &main, &ctx) != FALSE;
        if (!ok) return;
        frame->InitialUpdateFrame(doc.get(), FALSE);
        model = doc->State().AdoptModel(std::make_unique<qorb::ZModel>());
        std::mt19937 rng(112);
        // One row of pieces, so that every press in the pane takes exactly one.
        for (int i = 0; i < kPieces; ++i) {
            auto* piece = new qorb::CToyMesh;
            piece->m_MeshId = i + 1;
            model->InsertOneUnwrappedMesh(model->GetUnwrappedMeshSize() - 1, piece);
            qorb::CPattern pattern = OvalPiece(i + 1, 150.0 * i, 0, 60, kPoints, rng);
            model->AddXPattern(pattern);
        }
        layout = frame->m_pLayoutView;
        pat = frame->m_pPatView;
        frame->ActivatePane(layout);
        frame->OnCmdMsg(32974, CN_COMMAND, nullptr, nullptr);
        ok = pat->layoutMode && int(model->m_LayoutPatterns.size()) == kPieces;
        layout->ZoomAll();
        QApplication::processEvents();
        QWidget* from = layout->GetSafeWidget();
        QWidget* sheet = pat->GetSafeWidget();
        std::uniform_int_distribution<int> dx(sheet->width() / 8, sheet->width() * 7 / 8),
            dy(sheet->height() / 8, sheet->height() * 7 / 8);
        for (int i = 0; i < kPieces; ++i) {
            const qorb::Pnt3 c = BoxCentre(model->GetPattern(i));
            int x = 0, y = 0;
            double depth = 0;
            layout->GetGL().BeginScene();
            layout->SetProjection();
            layout->GetGL().Conv3Dto2D(&x, &y, &depth, &c);
            layout->GetGL().EndScene();
            presses.push_back(QPoint(x, std::clamp(y, 1, from->height() - 2)));
            const QPoint onSheet(dx(rng), dy(rng));
            drops.push_back(from->mapFromGlobal(sheet->mapToGlobal(onSheet)));
            dropPoints.push_back(SheetPoint(onSheet));
        }
    }
    ~Window() {
        if (frame) frame->DestroyWindow();
        frame.reset();
        doc.reset();
        app.m_pMainWnd = nullptr;
    }
    // The model point under a pixel of the 2D view: its camera is an orthographic one, so two
    // projected points give the map.
    qorb::Pnt3 SheetPoint(const QPoint& at) {
        const qorb::Pnt3 a(0, 0, 0), b(1000, 1000, 0);
        int ax = 0, ay = 0, bx = 0, by = 0;
        double depth = 0;
        pat->GetGL().BeginScene();
        pat->SetProjection();
        pat->GetGL().Conv3Dto2D(&ax, &ay, &depth, &a);
        pat->GetGL().Conv3Dto2D(&bx, &by, &depth, &b);
        pat->GetGL().EndScene();
        return qorb::Pnt3((at.x() - ax) * 1000.0 / (bx - ax), (at.y() - ay) * 1000.0 / (by - ay), 0);
    }
    // Every copy back off the sheet, each piece with one copy to place.
    void Reset(const qorb::cvector<qorb::CPattern>& fresh) {
        model->m_LayoutPatterns = fresh;
        for (int i = 0; i < kPieces; ++i) model->GetPattern(i).m_LayoutNum = 1;
    }
};

Window& TheWindow() {
    static Window w;
    return w;
}

// The copies centred at their drop points, as each drop takes them.
qorb::cvector<qorb::CPattern> Dropped(Window& w) {
    qorb::cvector<qorb::CPattern> dropped = w.model->m_LayoutPatterns;
    for (int i = 0; i < kPieces; ++i) {
        qorb::CPattern& p = dropped[size_t(i)];
        const qorb::Pnt3 c = BoxCentre(p);
        p.Translate(w.dropPoints[size_t(i)] - c);
    }
    return dropped;
}

struct Cost {
    double cpuMs = 0, wallMs = 0;  // a drop's
};

// The placement alone (CreatePL) of every copy at its drop point in the order of the drops: the
// median of three runs, a drop's share.
Cost PlacementPerDrop(Window& w) {
    const qorb::cvector<qorb::CPattern> dropped = Dropped(w), kept = w.model->m_LayoutPatterns;
    std::vector<double> cpu, wall;
    for (int run = 0; run < 3; ++run) {
        w.model->m_LayoutPatterns = dropped;
        const double c0 = benchtime::CpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kPieces; ++i) w.model->CreatePL(i);
        cpu.push_back((benchtime::CpuSeconds() - c0) * 1000 / kPieces);
        wall.push_back(benchtime::MsSince(t0) / kPieces);
    }
    w.model->m_LayoutPatterns = kept;
    return {benchtime::Median(cpu), benchtime::Median(wall)};
}

// The frames a drop must show with `moves` moves in each pane: the press (the layout pane shows the
// taken piece, the 3D view its selection), each move in the pane (its preview), the first move over
// the sheet (the pane's preview goes, the sheet's copy comes), each further move there (the copy),
// the release (the copy placed on the sheet, the pane's count of copies left).
int FramesADropMustShow(int moves) { return 2 + moves + 2 + (moves - 1) + 2; }

// Each copy pressed in the layout pane, moved there state.range(0) times, moved over the sheet as
// often and let go there, the event loop coming round after each event as it does between a user's
// events, so that every picture a change asks for is drawn. Counters: a drop's frames against the
// frames it must show, its wall time, the time its frames took, the placement alone (CreatePL) in the
// same run, and the drop against its frames plus the placement (ratio_wall; the aim is 1.2). Run it
// with the renderer in one thread (LP_NUM_THREADS=0), so that a frame's time is all in the frame.
void DropByPointer(benchmark::State& state) {
    Window& w = TheWindow();
    if (!w.ok) return state.SkipWithError("no design window");
    const int moves = int(state.range(0));
    const qorb::cvector<qorb::CPattern> fresh = w.model->m_LayoutPatterns;
    QWidget* from = w.layout->GetSafeWidget();
    int placed = 0;
    std::vector<double> wall, frameMs, frames;
    auto event = [&](QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::MouseButtons held) {
        Mouse(from, type, button, at, held);
        QCoreApplication::processEvents();
    };
    for (auto _ : state) {
        state.PauseTiming();
        w.Reset(fresh);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        const std::uint64_t f0 = platform::ui::FramesDrawn();
        const double s0 = platform::ui::FrameDrawSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kPieces; ++i) {
            const QPoint press = w.presses[size_t(i)], drop = w.drops[size_t(i)];
            event(QEvent::MouseButtonPress, Qt::LeftButton, press, Qt::LeftButton);
            for (int k = 1; k <= moves; ++k)
                event(QEvent::MouseMove, Qt::NoButton, press + QPoint(3 * k, -k), Qt::LeftButton);
            for (int k = moves - 1; k >= 0; --k)
                event(QEvent::MouseMove, Qt::NoButton, drop + QPoint(4 * k, 2 * k), Qt::LeftButton);
            event(QEvent::MouseButtonRelease, Qt::LeftButton, drop, Qt::NoButton);
        }
        wall.push_back(benchtime::MsSince(t0) / kPieces);
        frameMs.push_back((platform::ui::FrameDrawSeconds() - s0) * 1000 / kPieces);
        frames.push_back(double(platform::ui::FramesDrawn() - f0) / kPieces);
        state.PauseTiming();
        placed = 0;
        for (int i = 0; i < kPieces; ++i) placed += w.model->GetPattern(i).m_LayoutNum == 0;
        state.ResumeTiming();
    }
    const Cost alone = PlacementPerDrop(w);
    const double dropWall = benchtime::Median(wall), framesPerDrop = benchtime::Median(frames);
    const double must = FramesADropMustShow(moves);
    // The frames a drop must show at the frames' own cost in this run.
    const double mustMs = benchtime::Median(frameMs) / framesPerDrop * must;
    state.counters["placed"] = placed;
    state.counters["frames_per_drop"] = framesPerDrop;
    state.counters["frames_must_show"] = must;
    state.counters["frames_vs_must"] = framesPerDrop / must;
    state.counters["drop_wall_ms"] = dropWall;
    state.counters["frames_ms"] = benchtime::Median(frameMs);
    state.counters["createpl_ms"] = alone.wallMs;
    state.counters["ratio_wall"] = dropWall / (mustMs + alone.wallMs);
}
BENCHMARK(DropByPointer)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same copies centred at the same drop points and placed in the same order, without the pointer.
void PlacementAlone(benchmark::State& state) {
    Window& w = TheWindow();
    if (!w.ok) return state.SkipWithError("no design window");
    const qorb::cvector<qorb::CPattern> dropped = Dropped(w);
    for (auto _ : state) {
        w.model->m_LayoutPatterns = dropped;
        for (int i = 0; i < kPieces; ++i) w.model->CreatePL(i);
        benchmark::ClobberMemory();
    }
    state.counters["per_drop_ms"] = benchmark::Counter(kPieces, benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
}
BENCHMARK(PlacementAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

// What each pointer event of a drop redraws: the sheet in the 2D view (0) and the layout pane (1),
// with every copy placed; a drop draws several of each, as the panes follow the pointer. 2: the sheet
// with the copies sent vertex by vertex instead of from their lists.
void FramesAlone(benchmark::State& state) {
    Window& w = TheWindow();
    if (!w.ok) return state.SkipWithError("no design window");
    const bool sheet = state.range(0) != 1;
    w.model->m_LayoutPatterns = Dropped(w);
    for (int i = 0; i < kPieces; ++i) w.model->CreatePL(i);
    w.pat->layoutLists.SetEnabled(state.range(0) != 2);
    for (auto _ : state) {
        if (sheet) w.pat->DrawFrameNow();
        else w.layout->DrawFrameNow();
    }
    w.pat->layoutLists.SetEnabled(true);
}
BENCHMARK(FramesAlone)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) { return benchtime::RunOffscreenQtBenchmarks(argc, argv); }
