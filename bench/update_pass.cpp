// One idle update pass of a design window as the platform runs it: the update handlers of every item
// of the design menu (as before each popup opens) and of its toolbars' buttons, the panes' bars
// included, on a design of 10 000 cut lines and 200 pieces against the same window with an empty
// design. The rules that look
// at every line or piece read the document's kept answers, so the ratio stays near 1 (aim 1.5). The
// same pass with the 2D pane active and a piece in editing there runs the 2D rules.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchTiming.h"
#include "model/ZModel.h"
#include "platform/ui/Frame.h"
#include "sys/SysManager.h"
#include "sys/ui/ProgStatusBar.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/DesignFacts.h"
#include "ui/frame/WyFrame.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

struct Window {
    CWinApp app{"Corvane"};
    CMDIFrameWnd main;
    CProgStatusBar status;
    std::unique_ptr<CWyDoc> doc = std::make_unique<CWyDoc>();
    std::unique_ptr<CWyFrame> frame;  // made once the main window is the application's
    std::vector<QMenu*> popups;
    bool ok = false;
    Window() {
        main.LoadFrame(0);
        app.m_pMainWnd = &main;
        status.Create(&main);
        main.GetSafeWidget()->resize(1000, 800);
        main.ShowWindow(SW_SHOW);
        frame = std::make_unique<CWyFrame>();
        CCreateContext ctx;
        ctx.m_pCurrentDoc = doc.get();
        ok = frame->LoadFrame(146, 0, &main, &ctx) != FALSE;

        std::vector<QMenu*> todo;
        for (QAction* a : main.GetMainWindow()->menuBar()->actions())
            if (a->menu()) todo.push_back(a->menu());
        while (!todo.empty()) {
            QMenu* m = todo.back();
            todo.pop_back();
            popups.push_back(m);
            for (QAction* a : m->actions())
                if (a->menu()) todo.push_back(a->menu());
        }
        frame->ActivateModelPane();
    }
    ~Window() {
        frame->DestroyWindow();
        frame.reset();
        doc.reset();
        app.m_pMainWnd = nullptr;
    }
    void Pass() {
        for (QMenu* m : popups) frame->UpdatePopup(m);
        main.SendMessage(WM_IDLEUPDATECMDUI);
    }
    // A model mesh of one triangle, the lines on layer 0 and the pieces before the work slot.
    void Fill(int lines, int pieces) {
        qorb::ZModel* model = doc->State().AdoptModel(std::make_unique<qorb::ZModel>());
        qorb::ZBaseMesh& mesh = model->Get3DMesh();
        for (const qorb::Pnt3& p : {qorb::Pnt3(0, 0, 0), qorb::Pnt3(100, 0, 0), qorb::Pnt3(0, 100, 0)}) {
            qorb::ZVert v;
            v.Co3d() = p;
            mesh.SetV(v);
        }
        qorb::ZFace f;
        f.SetVertex(0, 1, 2);
        mesh.SetF(f);
        for (int i = 0; i < lines; ++i) {
            qorb::C3DLine l;
            l.type = qorb::C3DLine::kCuttingLine;
            l.layer = 0;
            l.id = i + 1;
            l.cpt[1] = qorb::Pnt3(10, 0, 0);
            model->GetCutLine().clines.push_back(l);
        }
        for (int i = 0; i < pieces; ++i) {
            auto* piece = new qorb::CToyMesh;
            piece->m_MeshId = i + 1;
            model->InsertOneUnwrappedMesh(model->GetUnwrappedMeshSize() - 1, piece);
        }
        doc->modifyCount = 0;
    }
    // The 2D pane active with the first piece (when there is one) current, selected and in editing.
    void EditIn2D() {
        frame->ActivatePatPane();
        qorb::ZModel* model = doc->GetModel();
        doc->State().m_EditPieces.clear();
        model->ClearSelUnwrappedMeshIdxArr();
        if (model->GetUnwrappedMeshSize() < 2) return;
        model->SetSelUnwrappedMeshIdx(0);
        model->AddSelUnwrappedMeshIdx(0);
        doc->State().m_EditPieces.push_back(model->GetUnwrappedMesh(0)->m_MeshId);
    }
};

double PassSeconds(Window& w, int reps) {
    w.Pass();
    const double t0 = benchtime::CpuSeconds();
    for (int i = 0; i < reps; ++i) w.Pass();
    return (benchtime::CpuSeconds() - t0) / reps;
}

void BM_IdleUpdatePass(benchmark::State& state) {
    Window w;
    if (!w.ok) return state.SkipWithError("no design window");
    w.Fill(0, 0);
    const double e = PassSeconds(w, 50);
    w.Fill(10000, 200);
    const double l = PassSeconds(w, 50);
    // What one walk of the large design costs: about seven rules would pay it on every pass uncached.
    const double t0 = benchtime::CpuSeconds();
    for (int i = 0; i < 50; ++i) benchmark::DoNotOptimize(DesignFacts::Of(*w.doc->GetModel()));
    const double walk = (benchtime::CpuSeconds() - t0) / 50;
    for (auto _ : state) w.Pass();
    state.counters["one_walk_ms"] = walk * 1e3;
    state.counters["empty_ms"] = e * 1e3;
    state.counters["large_ms"] = l * 1e3;
    state.counters["large_vs_empty"] = l / e;
}
BENCHMARK(BM_IdleUpdatePass)->Unit(benchmark::kMillisecond);

void BM_IdleUpdatePass2DPane(benchmark::State& state) {
    Window w;
    if (!w.ok) return state.SkipWithError("no design window");
    w.Fill(0, 0);
    w.EditIn2D();
    const double e = PassSeconds(w, 50);
    w.Fill(10000, 200);
    w.EditIn2D();
    const double l = PassSeconds(w, 50);
    for (auto _ : state) w.Pass();
    state.counters["empty_ms"] = e * 1e3;
    state.counters["large_ms"] = l * 1e3;
    state.counters["large_vs_empty"] = l / e;
}
BENCHMARK(BM_IdleUpdatePass2DPane)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("EGL_PLATFORM", "surfaceless", 0);
    QApplication app(argc, argv);
    CSysManager::GetInstance()->hostCheck = CSysManager::kHostCheckValue;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
