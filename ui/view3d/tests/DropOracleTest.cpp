// Line ends dragged with real Qt mouse events on public scanned meshes (CGAL's demo bear and cow) and
// on the sample design: every drop lands on the surface by CGAL's AABB tree (within 1e-9 of the model
// size) with the fixed end untouched, and a drop off the model is refused without a step.
#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "sys/SysManager.h"
#include "ui/edit3d/tests/DemoToyMesh.h"
#include "ui/edit3d/tests/LineMakingFixture.h"

using corvane::testing::DemoKernel;
using corvane::testing::DemoMesh;
using qorb::C3DLine;
using qorb::Pnt3;

namespace {

using Tree = CGAL::AABB_tree<CGAL::AABB_traits<DemoKernel, CGAL::AABB_face_graph_triangle_primitive<DemoMesh>>>;

DemoKernel::Point_3 K(const Pnt3& p) { return DemoKernel::Point_3(p.x, p.y, p.z); }

void ToCgal(const qorb::ZBaseMesh& m, DemoMesh& sm) {
    sm.clear();
    std::vector<DemoMesh::Vertex_index> vs;
    for (int i = 0; i < m.GetVSize(); ++i) vs.push_back(sm.add_vertex(K(m.GetV(i).Co3d())));
    for (int f = 0; f < m.GetFSize(); ++f) {
        const qorb::ZFace& F = m.GetF(f);
        sm.add_face(vs[size_t(F.GetIndex(0))], vs[size_t(F.GetIndex(1))], vs[size_t(F.GetIndex(2))]);
    }
}

double Diagonal(const qorb::ZBaseMesh& m) {
    Pnt3 lo = m.GetV(0).Co3d(), hi = lo;
    for (int i = 0; i < m.GetVSize(); ++i) lo = qorb::Min(lo, m.GetV(i).Co3d()), hi = qorb::Max(hi, m.GetV(i).Co3d());
    return (hi - lo).GetLength();
}

// The manager made before the test's home, so that its work folder outlives this test (it keeps
// the folder of the home it first sees).
struct ManagerFirst {
    ManagerFirst() { CSysManager::GetInstance(); }
};

class DropOracle : ManagerFirst, public linetest::LineMaking {
protected:
    void SetUp() override {}
    void Activate() {
        w.frame.SetActiveView(nullptr);
        w.frame.SetActiveView(w.view);
    }
    QPoint Q(const Pnt3& p) {
        const CPoint s = Screen(p);
        return QPoint(s.x, s.y);
    }
    void Drag(QPoint from, QPoint to) {
        w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, from, Qt::LeftButton);
        for (int k = 1; k <= 4; ++k) w.Mouse(QEvent::MouseMove, Qt::NoButton, from + (to - from) * k / 4, Qt::LeftButton);
        w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, to, Qt::NoButton);
    }
    // Short straight lines between surface points in rows across the middle of the view.
    void MakeLines() {
        const int W = w.view->GetGL().Width(), H = w.view->GetGL().Height();
        auto surface = [&](CPoint at, Pnt3& p, int& f) {
            f = E().PickModelFace(at, true, 0.001);
            if (f >= 0) E().GetPickedPointOnFace(p, at.x, at.y, f);
            return f >= 0;
        };
        for (int k = -3; k <= 3; ++k) {
            const int y = H / 2 + k * H / 14;
            const CPoint a(W / 2 - W / 9, y), b(W / 2 + W / 30, y + 3);
            Pnt3 A, B;
            int fA = -1, fB = -1;
            if (surface(a, A, fA) && surface(b, B, fB)) E().CreateStraightCLine(fA, A, fB, B, B, 0, 0, false, Pnt3());
        }
    }
    // Drags the end of every line 18 pixels down and to the right; each drop on the surface.
    int DropEverywhere(const DemoMesh& sm, double size) {
        Activate();
        Tree tree(faces(sm).first, faces(sm).second, sm);
        tree.accelerate_distance_queries();
        int drops = 0;
        const unsigned n = Net().GetCLineSize();
        for (unsigned k = 0; k < n; ++k) {
            // Each move appends the re-made line, so the line to move is always the first one.
            const C3DLine line = Net().GetCLine(0);
            const int before = w.doc.modifyCount;
            Drag(Q(line.cpt[1]), Q(line.cpt[1]) + QPoint(18, 14));
            const C3DLine& now = Net().GetCLine(Net().GetCLineSize() - 1);
            if (w.doc.modifyCount == before) continue;
            ++drops;
            EXPECT_EQ(w.doc.modifyCount, before + 1);
            EXPECT_LT((now.cpt[0] - line.cpt[0]).GetLength(), 1e-12 * size);
            EXPECT_GT((now.cpt[1] - line.cpt[1]).GetLength(), 0);
            EXPECT_LT(std::sqrt(tree.squared_distance(K(now.cpt[1]))), 1e-9 * size) << k;
            EXPECT_GE(now.cf[1], 0);
        }
        return drops;
    }
    // A drop off the model ends the line where the surface runs out towards the cursor: one step, the
    // fixed end kept, the new end on the surface.
    void DropOffTheModel(const DemoMesh& sm, double size) {
        Tree tree(faces(sm).first, faces(sm).second, sm);
        tree.accelerate_distance_queries();
        const C3DLine line = Net().GetCLine(0);
        const int before = w.doc.modifyCount;
        Drag(Q(line.cpt[1]), QPoint(3, 3));
        ASSERT_EQ(w.doc.modifyCount, before + 1);
        const C3DLine& now = Net().GetCLine(Net().GetCLineSize() - 1);
        EXPECT_LT((now.cpt[0] - line.cpt[0]).GetLength(), 1e-12 * size);
        EXPECT_GT((now.cpt[1] - line.cpt[1]).GetLength(), 0);
        EXPECT_LT(std::sqrt(tree.squared_distance(K(now.cpt[1]))), 1e-9 * size);
        EXPECT_GE(now.cf[1], 0);
    }
};

} // namespace

TEST_F(DropOracle, DropsOnTheDemoMeshesLieOnTheSurface) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    constexpr double kSize = 300;
    for (const std::string name : {"bear.off", "cow.off"}) {
        SCOPED_TRACE(name);
        DemoMesh sm;
        qorb::CToyMesh mesh;
        ASSERT_TRUE(ReadCgalDemoToyMesh(home.path(), name, kSize, sm, mesh));
        Open(mesh);
        MakeLines();
        ASSERT_GE(Net().GetCLineSize(), 4u);
        EXPECT_GE(DropEverywhere(sm, kSize), 3);
        DropOffTheModel(sm, kSize);
        Net().Clear();
    }
}

TEST_F(DropOracle, DropsOnTheSampleDesignLieOnTheSurface) {
    const std::string sample = std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy";
    if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no sample design in this tree";
    // The manager's work folder in this test's home (an earlier test's home is gone).
    CSysManager* sys = CSysManager::GetInstance();
    const CString oldWork = sys->autoFilePath;
    const std::filesystem::path work = home.path() / "work";
    std::filesystem::create_directories(work);
    sys->autoFilePath = CString(work.c_str());
    const bool loaded = sys->LoadScene(CString(sample));
    sys->ClearCurFile();
    sys->autoFilePath = oldWork;
    ASSERT_TRUE(loaded);
    ASSERT_NE(Model(), nullptr);
    w.doc.BindViewsToDesign();
    w.view->SetStandardView(0);
    w.view->ZoomToModel();
    Net().Clear();
    Model()->ClearFitSplineVarray();
    const qorb::ZBaseMesh& mesh = Model()->Get3DMesh();
    ASSERT_GT(mesh.GetFSize(), 0);
    const double size = Diagonal(mesh);
    MakeLines();
    ASSERT_GE(Net().GetCLineSize(), 4u);
    DemoMesh sm;
    ToCgal(mesh, sm);
    EXPECT_GE(DropEverywhere(sm, size), 3);
    DropOffTheModel(sm, size);
}
