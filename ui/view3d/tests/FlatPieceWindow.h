#pragma once
// A flat square model facing the front view with its right half (x > 0) as piece 0 and its left
// half as piece 1, in a real view window; and the window point of a model point.
#include <QApplication>
#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <thread>

#include "model/ZModel.h"
#include "testsupport/GLFrameProbe.h"
#include "ui/view3d/tests/PieceFrames.h"
#include "ui/view3d/tests/ViewWindow.h"

namespace flattest {

// n x n squares of side s centred on the origin in the plane z = 0, normals towards +z.
inline qorb::CToyMesh Square(int n, double s) {
    qorb::CToyMesh m;
    const double h = n * s / 2;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            qorb::ZVert v;
            v.Co3d() = qorb::Pnt3(-h + i * s, -h + j * s, 0);
            v.Co2d() = qorb::Pnt3(v.Co3d().x, v.Co3d().y, 0);
            m.SetV(v);
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            qorb::ZFace f, g;
            f.SetVertex(a, b, d);
            g.SetVertex(a, d, c);
            m.SetF(f);
            m.SetF(g);
        }
    m.CreateEdgeInfoOfMesh();
    m.ComputeNormals(true, true);
    m.SetBoundaryFlag(0, 0, 0);
    return m;
}

struct FlatPieceWindow {
    viewtest::ViewWindow w{false};
    qorb::CToyMesh model = Square(10, 8);

    FlatPieceWindow() {
        auto design = piecetest::HalvesDesign(model, true);
        // Right half first: HalvesDesign puts the left half (x < 0) at 0.
        std::swap((*design->GetUnwrappedMeshVarray())[0], (*design->GetUnwrappedMeshVarray())[1]);
        for (int i = 0; i + 1 < design->GetUnwrappedMeshSize(); ++i) {
            design->GetUnwrappedMesh(i)->m_MeshId = 10 + i;
            design->GetUnwrappedMesh(i)->SetUnwrappedFlag(true);
        }
        design->AddLayer();
        w.OpenFromFront(std::move(design));
        w.view->m_bShowRuler = false;
        w.view->OnActivateView(TRUE, w.view, nullptr);
        // The window's pending size events (a resize ends a tool's drawing) go first.
        for (int k = 0; k < 3; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            QCoreApplication::processEvents();
        }
    }
    CModelView& V() { return *w.view; }
    CModelEditEngine& E() { return w.view->GetEditEngine(); }
    qorb::ZModel& M() { return *w.view->GetModel(); }
    qorb::CToyMesh& Piece(int i) { return *M().GetUnwrappedMesh(i); }
    // The window point (y down) over a model point.
    QPoint At(const qorb::Pnt3& p) {
        const corvane::testing::GLFrameProbe probe = piecetest::ProbeOf(V());
        CRect r;
        V().GetClientRect(&r);
        const qorb::Pnt3 win = probe.Project(p);
        return QPoint(int(std::lround(win.x)), r.Height() - 1 - int(std::lround(win.y)));
    }
    qorb::Pnt3 WindowOf(const qorb::Pnt3& p) {
        const corvane::testing::GLFrameProbe probe = piecetest::ProbeOf(V());
        CRect r;
        V().GetClientRect(&r);
        const qorb::Pnt3 win = probe.Project(p);
        return qorb::Pnt3(win.x, r.Height() - 1 - win.y, 0);
    }
    void Move(QPoint at, Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        w.Mouse(QEvent::MouseMove, Qt::NoButton, at, held, mods);
    }
    // Apart in time, so that no two clicks make a double click.
    void Click(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        std::this_thread::sleep_for(std::chrono::milliseconds(QApplication::doubleClickInterval() + 20));
        Move(at, Qt::NoButton, mods);
        w.Click(Qt::LeftButton, at, mods);
    }
};

}  // namespace flattest
