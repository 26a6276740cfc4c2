// The hover of the straight-line tool on public scanned meshes (CGAL's demo bear and locally refined
// cylinder) and on the sample design, over crossing straight cut lines that the engine makes along
// plane sections, each hover a real Qt mouse move in the design window: the line under the cursor
// passes through the pick window, and the snapped point is a crossing the network stored, bitwise an
// end of the line, or a point of the line's polyline, always on the surface and in the face the snap
// names by CGAL's AABB tree and triangle distances.
#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>

#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "sys/SysManager.h"
#include "ui/edit3d/tests/DemoToyMesh.h"
#include "ui/edit3d/tests/LineMakingFixture.h"

using corvane::testing::DemoKernel;
using corvane::testing::DemoMesh;
using qorb::C3DLine;
using qorb::Pnt3;

namespace {

using Tree = CGAL::AABB_tree<CGAL::AABB_traits<DemoKernel, CGAL::AABB_face_graph_triangle_primitive<DemoMesh>>>;

DemoKernel::Point_3 ToDemoPoint(const Pnt3& p) { return DemoKernel::Point_3(p.x, p.y, p.z); }

bool Bitwise(const Pnt3& a, const Pnt3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The mesh's triangles as a CGAL mesh, for a design read by our own reader.
void ToCgal(const qorb::ZBaseMesh& m, DemoMesh& sm) {
    sm.clear();
    std::vector<DemoMesh::Vertex_index> vs;
    for (int i = 0; i < m.GetVSize(); ++i) vs.push_back(sm.add_vertex(ToDemoPoint(m.GetV(i).Co3d())));
    for (int f = 0; f < m.GetFSize(); ++f) {
        const qorb::ZFace& F = m.GetF(f);
        sm.add_face(vs[size_t(F.GetIndex(0))], vs[size_t(F.GetIndex(1))], vs[size_t(F.GetIndex(2))]);
    }
}

// Distance from p to the line's polyline.
double OffLine(const C3DLine& l, const Pnt3& p) {
    std::vector<Pnt3> P{l.cpt[0]};
    for (const Pnt3& q : l.ipts) P.push_back(q);
    P.push_back(l.cpt[1]);
    double best = 1e300;
    for (size_t k = 0; k + 1 < P.size(); ++k) {
        const Pnt3 ab = P[k + 1] - P[k];
        const double L2 = ab.SquareMagnitude();
        const double t = L2 > 0 ? std::clamp((p - P[k]).dotmultiple(ab) / L2, 0.0, 1.0) : 0.0;
        best = std::min(best, (P[k] + ab * t - p).GetLength());
    }
    return best;
}

struct Tally {
    int hovers = 0, lines = 0, crossings = 0, ends = 0, inside = 0;
};

class SnapOracle : public linetest::LineMaking {
protected:
    void SetUp() override {}

    // Horizontal and vertical straight lines between surface points across the middle of the view,
    // each along the section of the plane through its ends and the view direction.
    void MakeCrossingLines() {
        const int W = w.view->GetGL().Width(), H = w.view->GetGL().Height();
        const Pnt3 d = w.view->GetViewDirection();
        auto surface = [&](CPoint at, Pnt3& p, int& f) {
            f = E().PickModelFace(at, true, 0.001);
            if (f >= 0) E().GetPickedPointOnFace(p, at.x, at.y, f);
            return f >= 0;
        };
        for (int k = -3; k <= 3; ++k)
            for (const bool across : {true, false}) {
                const int s = k * std::min(W, H) / 16;
                const CPoint a = across ? CPoint(W / 2 - W / 8, H / 2 + s) : CPoint(W / 2 + s, H / 2 - H / 6);
                const CPoint b = across ? CPoint(W / 2 + W / 8, H / 2 + s + 3) : CPoint(W / 2 + s + 3, H / 2 + H / 6);
                Pnt3 A, B;
                int fA = -1, fB = -1;
                if (!surface(a, A, fA) || !surface(b, B, fB)) continue;
                E().CreateStraightCLine(fA, A, fB, B, B, 0, 0, true, d.Cross(B - A));
            }
    }

    // One hover at a window point: a real mouse move, then the straight-line tool's picks and snap
    // at the cursor the view took from it.
    void Hover(CPoint at, const Tree& tree, double size, Tally& t) {
        w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(at.x, at.y));
        ASSERT_EQ(w.view->m_ptMouse, at);
        ASSERT_FALSE(E().m_pickedFacesValid);  // every move starts a new neighbourhood
        const qorb::ZBaseMesh& mesh = Model()->Get3DMesh();
        const int x = w.view->m_ptMouse.x, y = w.view->m_ptMouse.y;
        ++t.hovers;
        qorb::cvector<int> faces, lines;
        if (!E().PickFacesAroundCursor(x, y, mesh, faces)) return;
        E().PickCLines(x, y, lines, false);
        const int li = E().PickCLineEndPoint(x, y);
        if (li < 0) return;
        ++t.lines;
        EXPECT_NE(std::find(lines.begin(), lines.end(), li), lines.end());
        const C3DLine& l = Net().GetCLine(unsigned(li));
        E().m_bSnapOnCrossing = false;
        Pnt3 out;
        int face = -1, kind = -1;
        if (!E().SnapToCLineOrVertex(mesh, x, y, l, E().m_pickDist, out, face, kind)) return;
        switch (kind) {
        case 1: {
            ++t.crossings;
            int h = 0;
            while (h < l.GetInterPtCount() && !Bitwise(l.GetInterPt(h), out)) ++h;
            ASSERT_LT(h, l.GetInterPtCount()) << "not a stored crossing";
            EXPECT_EQ(face, l.GetInterPinFId(h));
            EXPECT_TRUE(E().m_bSnapOnCrossing);
            break;
        }
        case 2:
            ++t.ends;
            EXPECT_TRUE(Bitwise(out, l.cpt[0]) || Bitwise(out, l.cpt[1]));
            EXPECT_EQ(face, Bitwise(out, l.cpt[0]) ? l.cf[0] : l.cf[1]);
            break;
        default:
            ASSERT_EQ(kind, 0);
            ++t.inside;
            EXPECT_LT(OffLine(l, out), 1e-9 * size) << x << "," << y;
            break;
        }
        // On the surface, in the face named, and seen within the pick window.
        EXPECT_LT(std::sqrt(tree.squared_distance(ToDemoPoint(out))), 1e-9 * size) << x << "," << y << " kind " << kind;
        ASSERT_GE(face, 0);
        ASSERT_LT(face, mesh.GetFSize());
        const qorb::ZFace& F = mesh.GetF(face);
        const DemoKernel::Triangle_3 tri(ToDemoPoint(mesh.GetV(F.GetIndex(0)).Co3d()), ToDemoPoint(mesh.GetV(F.GetIndex(1)).Co3d()),
                                         ToDemoPoint(mesh.GetV(F.GetIndex(2)).Co3d()));
        EXPECT_LT(std::sqrt(CGAL::squared_distance(tri, ToDemoPoint(out))), 1e-9 * size) << x << "," << y << " kind " << kind;
        const CPoint s = Screen(out);
        EXPECT_LE(std::abs(s.x - x), E().m_pickDist + 1) << x << "," << y;
        EXPECT_LE(std::abs(s.y - y), E().m_pickDist + 1) << x << "," << y;
    }

    // Hovers on and near every line's edge points, on every stored crossing and on every end.
    Tally HoverEverywhere(const DemoMesh& sm, double size) {
        // The pane the pointer moves over, as after a click into it.
        w.frame.SetActiveView(nullptr);
        w.frame.SetActiveView(w.view);
        EXPECT_TRUE(w.view->IsActive());
        Tree tree(faces(sm).first, faces(sm).second, sm);
        tree.accelerate_distance_queries();
        Tally t;
        unsigned seed = 57;
        auto jitter = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 8) % 9u) - 4;
        };
        const qorb::CSeamLine lines = Net();
        for (unsigned i = 0; i < lines.GetCLineSize(); ++i) {
            const C3DLine& l = lines.GetCLine(i);
            for (int k = 0; k < l.GetiptCount(); k += 3) {
                const CPoint p = Screen(l.ipts[k]);
                Hover(CPoint(p.x + jitter(), p.y + jitter()), tree, size, t);
            }
            for (int h = 0; h < l.GetInterPtCount(); ++h) Hover(Screen(l.GetInterPt(h)), tree, size, t);
            for (int e = 0; e < 2; ++e) Hover(Screen(l.cpt[e]), tree, size, t);
        }
        return t;
    }
};

} // namespace

TEST_F(SnapOracle, HoversOnTheDemoMeshesSnapOntoTheLinesAndTheSurface) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    constexpr double kSize = 300;
    for (const std::string name : {"bear.off", "cylinder_locally_refined.off"}) {
        SCOPED_TRACE(name);
        DemoMesh sm;
        qorb::CToyMesh mesh;
        ASSERT_TRUE(ReadCgalDemoToyMesh(home.path(), name, kSize, sm, mesh));
        ASSERT_EQ(mesh.GetFSize(), int(sm.number_of_faces()));
        Open(mesh);
        MakeCrossingLines();
        ASSERT_GE(Net().GetCLineSize(), 8u);
        const Tally t = HoverEverywhere(sm, kSize);
        EXPECT_GE(t.lines, t.hovers / 2);
        EXPECT_GE(t.crossings, 5);
        EXPECT_GE(t.ends, 3);
        EXPECT_GE(t.inside, 20);
        Net().Clear();
    }
}

TEST_F(SnapOracle, HoversOnTheSampleDesignSnapOntoTheLinesAndTheSurface) {
    const std::string sample = std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy";
    if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no sample design in this tree";
    ASSERT_TRUE(CSysManager::GetInstance()->LoadScene(CString(sample)));
    CSysManager::GetInstance()->ClearCurFile();
    ASSERT_NE(Model(), nullptr);
    w.doc.BindViewsToDesign();
    w.view->SetStandardView(0);
    w.view->ZoomToModel();
    // Its own lines give way to lines made here, whose crossings the network computes.
    Net().Clear();
    Model()->ClearFitSplineVarray();
    const qorb::ZBaseMesh& mesh = Model()->Get3DMesh();
    ASSERT_GT(mesh.GetFSize(), 0);
    Pnt3 lo = mesh.GetV(0).Co3d(), hi = lo;
    for (int i = 0; i < mesh.GetVSize(); ++i) {
        const Pnt3& p = mesh.GetV(i).Co3d();
        lo = Pnt3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Pnt3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    const double size = (hi - lo).GetLength();
    MakeCrossingLines();
    ASSERT_GE(Net().GetCLineSize(), 8u);
    DemoMesh sm;
    ToCgal(mesh, sm);
    const Tally t = HoverEverywhere(sm, size);
    EXPECT_GE(t.lines, t.hovers / 2);
    EXPECT_GE(t.crossings, 5);
    EXPECT_GE(t.ends, 3);
    EXPECT_GE(t.inside, 20);
}
