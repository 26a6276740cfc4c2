#pragma once
// A design window whose model is one flat square of 200 x 200 units facing the front view, cut in a
// grid of 20 x 20 cells of two triangles each, with helpers to place surface points, make straight
// lines through the engine and find where a point lies on the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/ZModel.h"
#include "qorb/Stream.h"
#include "sys/SysManager.h"
#include "testsupport/TestHome.h"
#include "ui/doc/tests/DocFixture.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/edit3d/ScreenProjection.h"
#include "ui/view3d/tests/ViewWindow.h"

namespace linetest {

using qorb::Pnt3;

constexpr int kCells = 20;
constexpr double kCell = 10.0;

// The grid's triangles, counter-clockwise seen from +z; the cells of columns and rows holeLo to holeHi
// are left out when holeHi >= holeLo.
inline qorb::ZBaseMesh FlatGrid(int holeLo = 0, int holeHi = -1) {
    qorb::ZBaseMesh m;
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i) {
            qorb::ZVert v;
            v.Co3d() = Pnt3(-100 + i * kCell, -100 + j * kCell, 0);
            v.Co2d() = Pnt3(v.Co3d().x, v.Co3d().y, 0);
            m.SetV(v);
        }
    auto at = [](int i, int j) { return j * (kCells + 1) + i; };
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            if (i >= holeLo && i <= holeHi && j >= holeLo && j <= holeHi) continue;
            qorb::ZFace a, b;
            a.SetVertex(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            b.SetVertex(at(i, j), at(i + 1, j + 1), at(i, j + 1));
            m.SetF(a);
            m.SetF(b);
        }
    m.CreateEdgeInfoOfMesh();
    m.ComputeNormals(false, true);
    return m;
}

// The face of a flat mesh in z = 0 that holds (x, y), -1 for none.
inline int FaceAt(const qorb::ZBaseMesh& m, double x, double y) {
    for (int f = 0; f < m.GetFSize(); ++f) {
        const qorb::ZFace& F = m.GetF(f);
        const Pnt3 &a = m.GetV(F.GetIndex(0)).Co3d(), &b = m.GetV(F.GetIndex(1)).Co3d(), &c = m.GetV(F.GetIndex(2)).Co3d();
        auto side = [&](const Pnt3& p, const Pnt3& q) { return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x); };
        if (side(a, b) >= 0 && side(b, c) >= 0 && side(c, a) >= 0) return f;
    }
    return -1;
}

// A base listed before LineMaking makes the program's manager before the fixture's view exists.
struct ManagerFirst {
    ManagerFirst() { CSysManager::GetInstance(); }
};

class LineMaking : public ::testing::Test {
protected:
    void SetUp() override { Open(FlatGrid()); }
    void Open(const qorb::ZBaseMesh& mesh) {
        auto model = std::make_unique<qorb::ZModel>();
        model->SetZModelMesh(mesh);
        w.OpenFromFront(std::move(model));
    }
    CModelEditEngine& E() { return w.view->GetEditEngine(); }
    qorb::ZModel* Model() { return w.doc.GetModel(); }
    qorb::CSeamLine& Net() { return Model()->GetCutLine(); }
    int Face(double x, double y) { return FaceAt(Model()->Get3DMesh(), x, y); }
    // A straight line of the engine from (x0, y0) to (x1, y1) on the grid; its index, -1 when refused.
    int Line(double x0, double y0, double x1, double y1, int type = 0, int layer = 0) {
        const Pnt3 A(x0, y0, 0);
        Pnt3 B(x1, y1, 0);
        int fB = Face(x1, y1);
        if (!E().CreateStraightCLine(Face(x0, y0), A, fB, B, B, type, layer, false, Pnt3())) return -1;
        return int(Net().GetCLineSize()) - 1;
    }
    CPoint Screen(const Pnt3& p) {
        CScreenProjection proj;
        double x = 0, y = 0, d = 0;
        EXPECT_TRUE(proj.Capture(w.view) && proj.Project(p, x, y, d));
        return CPoint(int(x), int(y));
    }
    // Model units per window pixel along x.
    double UnitsPerPixel() {
        CScreenProjection proj;
        double x0 = 0, x1 = 0, y = 0, d = 0;
        proj.Capture(w.view);
        proj.Project(Pnt3(0, 0, 0), x0, y, d);
        proj.Project(Pnt3(100, 0, 0), x1, y, d);
        return 100 / (x1 - x0);
    }
    // The network and the fit splines as the records our writers make.
    std::string Records() {
        qorb::CmemStream s;
        EXPECT_TRUE(Net().SaveV100(s));
        for (const qorb::C3DSpline& sp : Model()->Get3DSplineArray()) sp.SaveV100(s);
        return std::string(reinterpret_cast<const char*>(s.data()), s.size());
    }
    corvane::testing::ScopedHome home;
    viewtest::ViewWindow w{false};
};

} // namespace linetest
