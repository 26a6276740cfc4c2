// The shared scene of the 2D view benchmarks (PatBenchScene.h).
#include "PatBenchScene.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace patbench {

qorb::CToyMesh* DiscPiece(int id, double cx, double cy, int side, double radius) {
    auto* p = new qorb::CToyMesh;
    p->m_MeshId = id;
    AddVertexGrid(*p, side, [&](int i, int j) {
        const double u = 2.0 * i / (side - 1) - 1, v = 2.0 * j / (side - 1) - 1;
        // The square mapped onto the disc.
        const double x = u * std::sqrt(1 - v * v / 2), y = v * std::sqrt(1 - u * u / 2);
        return qorb::Pnt3(cx + radius * x, cy + radius * y, 0);
    });
    for (int j = 0; j + 1 < side; ++j)
        for (int i = 0; i + 1 < side; ++i) {
            const int a = j * side + i, b = a + 1, c = a + side, d = c + 1;
            qorb::ZFace f1, f2;
            f1.SetIndex(a, b, d);
            f2.SetIndex(a, d, c);
            p->SetF(f1);
            p->SetF(f2);
        }
    const double r = radius + 2;
    qorb::CLineArray2D line;
    for (int k = 0; k < 64; ++k) {
        const double a0 = 2 * M_PI * k / 64, a1 = 2 * M_PI * (k + 1) / 64;
        line.segments.push_back(
            qorb::Pnt4(cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1), cy + r * std::sin(a1)));
    }
    p->GetLineArr().push_back(line);
    return p;
}

qorb::CToyMesh* BoxPiece(int id, double x0, double y0, double x1, double y1) {
    auto* p = new qorb::CToyMesh;
    p->m_MeshId = id;
    for (const qorb::Pnt3& q : {qorb::Pnt3(x0, y0, 0), qorb::Pnt3(x1, y0, 0), qorb::Pnt3(x1, y1, 0), qorb::Pnt3(x0, y1, 0)}) {
        qorb::ZVert v;
        v.Co2d() = q;
        v.Co3d() = q;
        p->SetV(v);
    }
    qorb::ZFace f1, f2;
    f1.SetIndex(0, 1, 2);
    f2.SetIndex(0, 2, 3);
    p->SetF(f1);
    p->SetF(f2);
    return p;
}

PatBenchScene::PatBenchScene(int width, int height, bool with3dSide) {
    if (!top.Create(nullptr, "bench", 0, CRect(0, 0, width, height), nullptr, 0)) return;
    if (!view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &top, 1)) return;
    view.SetDocument(&doc);
    view.SendMessage(WM_INITIALUPDATE);
    view.editEngine.Init(&doc, &view);
    if (with3dSide) {
        modelView = std::make_unique<CModelView>();
        view.modelView = modelView.get();
    }
    model = doc.State().AdoptModel(std::make_unique<qorb::ZModel>());
    ok = view.GetGL().Initialized() != 0;
}

PatBenchScene::~PatBenchScene() { view.DestroyWindow(); }

int PatBenchScene::AddPiece(qorb::CToyMesh* piece) {
    const int index = model->GetUnwrappedMeshSize() - 1;
    model->InsertOneUnwrappedMesh(index, piece);
    doc.State().m_EditPieces.push_back(index);
    return index;
}

void PatBenchScene::SpreadCursors(int n, int x0, int y0, int x1, int y1) {
    unsigned s = 12345;
    for (int k = 0; k < n; ++k) {
        s = s * 1103515245u + 12345u;
        const int x = x0 + int((s >> 8) % unsigned(std::max(1, x1 - x0)));
        s = s * 1103515245u + 12345u;
        cursors.push_back(CPoint(x, y0 + int((s >> 8) % unsigned(std::max(1, y1 - y0)))));
    }
}

void PatBenchScene::FinishFrame() {
    view.GetGL().BeginScene();
    glFinish();
    view.GetGL().EndScene();
}

double PatBenchScene::TimedFrame() {
    const auto t0 = std::chrono::steady_clock::now();
    view.DrawFrameNow();
    FinishFrame();
    return benchtime::MsSince(t0);
}

}  // namespace patbench
