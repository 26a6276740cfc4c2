// Ends moved where no plane line on one part of the mesh reaches, on public meshes: a line end
// dragged off CGAL's demo bear follows the section to where the seen surface ends, and on the demo
// mesh of three open parts, a line end dragged onto another part stays on its own part while a
// curve's end gives a second curve on the other part. Oracles: CGAL's Polygon_mesh_slicer, its face
// normals, connected components and border edges.
#include <CGAL/Polygon_mesh_processing/compute_normal.h>
#include <CGAL/Polygon_mesh_processing/connected_components.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "qorb/Stream.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/tests/SliceOracleFixture.h"
#include "ui/view3d/tests/FrameCapture.h"

using corvane::testing::DemoKernel;
using corvane::testing::DemoMesh;
using qorb::C3DLine;
using qorb::C3DSpline;
using qorb::cvector;
using qorb::Pnt3;
using namespace corvane::testing::slice;

namespace {

using FaceIndex = DemoMesh::Face_index;
FaceIndex F(int f) { return FaceIndex(static_cast<DemoMesh::size_type>(f)); }

double SegmentDistance(const Pnt3& p, const Pnt3& a, const Pnt3& b) {
    const Pnt3 ab = b - a;
    const double L2 = ab.SquareMagnitude();
    const double t = L2 > 0 ? std::clamp((p - a).dotmultiple(ab) / L2, 0.0, 1.0) : 0.0;
    return (a + ab * t - p).GetLength();
}

class SectionMove : public sliceoracle::SliceOracle {
protected:
    // A point whose window position is px, in the plane through A across the view: the view is
    // orthographic, so the window position is an affine map of the point.
    Pnt3 OnRay(CPoint px, const Pnt3& A) {
        const Pnt3 d = w.view->GetViewDirection();
        Pnt3 X = std::fabs(d.x) < 0.9 ? Pnt3(1, 0, 0) : Pnt3(0, 1, 0);
        X = (X - d * X.dotmultiple(d)).Normalize();
        const Pnt3 Y = d.Cross(X);
        CScreenProjection proj;
        double ax = 0, ay = 0, bx = 0, by = 0, cx = 0, cy = 0, depth = 0;
        EXPECT_TRUE(proj.Capture(w.view) && proj.Project(A, ax, ay, depth) && proj.Project(A + X, bx, by, depth) &&
                    proj.Project(A + Y, cx, cy, depth));
        const double ux = bx - ax, uy = by - ay, vx = cx - ax, vy = cy - ay, det = ux * vy - uy * vx;
        const double rx = px.x - ax, ry = px.y - ay;
        return A + X * ((rx * vy - ry * vx) / det) + Y * ((ux * ry - uy * rx) / det);
    }
    double ScreenX(const Pnt3& p) {
        CScreenProjection proj;
        double x = 0, y = 0, depth = 0;
        EXPECT_TRUE(proj.Capture(w.view) && proj.Project(p, x, y, depth));
        return x;
    }
    std::vector<Pnt3> Points(const C3DLine& l) {
        std::vector<Pnt3> all{l.cpt[0]};
        all.insert(all.end(), l.ipts.begin(), l.ipts.end());
        all.push_back(l.cpt[1]);
        return all;
    }
    // Each line as the record our writer makes (the network's id counter is not part of an edit).
    std::vector<std::string> LineRecords() {
        std::vector<std::string> out;
        for (const C3DLine& l : Net().clines) {
            qorb::CmemStream s;
            EXPECT_TRUE(l.SaveV100(s));
            out.emplace_back(reinterpret_cast<const char*>(s.data()), s.size());
        }
        return out;
    }
    _CutlineSet& Pending() { return w.doc.State().m_Pending.cutlines; }
    std::vector<int> Kinds(const cvector<int>& k) { return std::vector<int>(k.begin(), k.end()); }
};

}  // namespace

TEST_F(SectionMove, ALineEndDraggedOffTheBearEndsWhereItsSeenSurfaceEnds) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    DemoMesh sm;
    ASSERT_TRUE(Load("bear.off", sm));
    const int W = w.view->GetGL().Width(), H = w.view->GetGL().Height();
    const Pnt3 d = w.view->GetViewDirection();
    auto normal = [&](FaceIndex f) {
        const auto n = CGAL::Polygon_mesh_processing::compute_face_normal(f, sm);
        return Pnt3(n.x(), n.y(), n.z());
    };
    int compared = 0;
    for (const int dy : {-70, -35, 0, 35, 70}) {
        SCOPED_TRACE(dy);
        const CPoint pa(W / 2 - 25, H / 2 + dy), pb(W / 2 + 10, H / 2 + dy + 4);
        Pnt3 A, B;
        int fA = -1, fB = -1;
        if (!Surface(pa, A, fA) || !Surface(pb, B, fB)) continue;
        Net().Clear();
        Pending().Clear();
        Pnt3 end = B;
        int endFace = fB;
        if (!E().CreateStraightCLine(fA, A, endFace, end, B, 0, 0, true, d.Cross(B - A))) continue;
        ASSERT_EQ(Net().GetCLineSize(), 1u);
        // The cursor a few pixels right of where the model's outline crosses the row.
        int x = pb.x;
        while (x < W - 8 && E().PickModelFace(CPoint(x, pb.y), true, 0.001) >= 0) ++x;
        if (x >= W - 8) continue;
        const CPoint off(x + 5, pb.y);
        ASSERT_LT(E().PickModelFace(off, true, 0.001), 0);
        const std::vector<std::string> before = LineRecords();
        E().m_selCtrlPtIds.clear();
        E().m_selCtrlPtIds.push_back(1);
        cvector<int> lines;
        bool flag = false;
        ASSERT_TRUE(E().MoveCtrlPt(off, false, Pnt3(), -1, lines, flag));
        ASSERT_EQ(Net().GetCLineSize(), 1u);
        const C3DLine& l = Net().GetCLine(0);
        EXPECT_LT((l.cpt[0] - A).GetLength(), 1e-9 * kSize);
        // On the slicer's section of the plane through A, the cursor's ray and the view direction.
        const Pnt3 T = OnRay(off, A);
        const Polyline section = Section(sm, A, (T - A).Cross(d).Normalize());
        ASSERT_GE(section.size(), 2u);
        for (const Pnt3& p : Points(l)) ASSERT_LT(OnPolyline(section, p), 1e-9 * kSize);
        double s0 = 0, s1 = 0;
        OnPolyline(section, A, &s0);
        OnPolyline(section, l.cpt[1], &s1);
        const double one = std::fabs(s1 - s0), other = Length(section) - one, L = l.GetLength();
        EXPECT_LT(std::min(std::fabs(L - one), std::fabs(L - other)), 1e-9 * L);
        // Towards the cursor and not past it; the last face faces the viewer and the face beyond the
        // end's edge does not (or there is none).
        EXPECT_GT(ScreenX(l.cpt[1]), ScreenX(A));
        EXPECT_LE(ScreenX(l.cpt[1]), off.x + 0.5);
        EXPECT_GT(normal(F(l.cf[1])).dotmultiple(d), 0);
        int across = 0;
        for (auto h : CGAL::halfedges_around_face(sm.halfedge(F(l.cf[1])), sm)) {
            const Pnt3 a = P(sm.point(sm.source(h))), b = P(sm.point(sm.target(h)));
            if (SegmentDistance(l.cpt[1], a, b) > 1e-9 * kSize) continue;
            ++across;
            const FaceIndex o = sm.face(sm.opposite(h));
            if (o != DemoMesh::null_face()) {
                EXPECT_LE(normal(o).dotmultiple(d), 1e-12);
            }
        }
        EXPECT_EQ(across, 1);
        EXPECT_EQ(Kinds(Pending().lineKinds), (std::vector<int>{4, 3}));
        // One step, and undo gives the line back as it was.
        ASSERT_EQ(E().RecordCutlineStep(), 1);
        E().UnDo();
        EXPECT_EQ(LineRecords(), before);
        ++compared;
    }
    EXPECT_GE(compared, 4);
}

TEST_F(SectionMove, EndsDraggedOntoAnotherPartOfTheMesh) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    DemoMesh sm;
    ASSERT_TRUE(Load("blobby_3cc.off", sm));
    auto label = sm.add_property_map<FaceIndex, std::size_t>("f:cc", 0).first;
    ASSERT_EQ(CGAL::Polygon_mesh_processing::connected_components(sm, label), 3u);
    auto part = [&](int f) { return int(label[F(f)]); };
    // On a border edge of a face of that part.
    auto onBorder = [&](const Pnt3& p, int of) {
        for (auto h : sm.halfedges()) {
            if (sm.is_border(h) || !sm.is_border(sm.opposite(h)) || part(int(sm.face(h))) != of) continue;
            if (SegmentDistance(p, P(sm.point(sm.source(h))), P(sm.point(sm.target(h)))) < 1e-9 * kSize) return true;
        }
        return false;
    };
    struct Hit {
        Pnt3 p;
        int face;
    };
    std::vector<Hit> byPart[3];
    const int W = w.view->GetGL().Width(), H = w.view->GetGL().Height();
    for (int y = 20; y < H; y += 23)
        for (int x = 20; x < W; x += 23) {
            Hit h;
            if (Surface(CPoint(x, y), h.p, h.face)) byPart[part(h.face)].push_back(h);
        }
    const Pnt3 d = w.view->GetViewDirection();
    auto moveTo = [&](const Hit& q, const cvector<int>& ctrlPts) {
        cvector<int> lines;
        bool flag = false;
        return E().MoveCtrlPtsToTarget(q.p, q.face, ctrlPts, lines, flag);
    };

    // A line end: the line goes along the section towards the target and stays on its own part.
    int lineMoves = 0;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            if (a == b || byPart[a].size() < 2 || byPart[b].empty()) continue;
            for (size_t k = 0; k + 1 < byPart[a].size() && k < 12; k += 3) {
                const Hit &h0 = byPart[a][k], &h1 = byPart[a][k + 1], &q = byPart[b][k % byPart[b].size()];
                Net().Clear();
                Pending().Clear();
                Pnt3 end = h1.p;
                int endFace = h1.face;
                if (!E().CreateStraightCLine(h0.face, h0.p, endFace, end, h1.p, 0, 0, true, d.Cross(h1.p - h0.p)) ||
                    Net().GetCLineSize() != 1)
                    continue;
                const std::string before = Records();
                E().m_selCtrlPtIds.clear();
                E().m_selCtrlPtIds.push_back(1);
                if (!moveTo(q, cvector<int>())) {
                    EXPECT_EQ(Records(), before);
                    continue;
                }
                ASSERT_EQ(Net().GetCLineSize(), 1u);
                const C3DLine& l = Net().GetCLine(0);
                EXPECT_EQ(part(l.cf[0]), a);
                EXPECT_EQ(part(l.cf[1]), a);
                for (int f : l.ifs) EXPECT_EQ(part(f), a);
                const Polyline section = Section(sm, h0.p, (q.p - h0.p).Cross(d).Normalize());
                for (const Pnt3& p : Points(l)) ASSERT_LT(OnPolyline(section, p), 1e-9 * kSize);
                ++lineMoves;
            }
        }
    EXPECT_GE(lineMoves, 10);

    // A curve's end: the curve stops on its part's border; a two-point curve runs from the target to
    // the border of the target's part.
    int splits = 0;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            if (a == b || byPart[a].size() < 3 || byPart[b].empty()) continue;
            for (size_t k = 0; k + 2 < byPart[a].size() && k < 30; k += 3) {
                Net().Clear();
                Model()->ClearFitSplineVarray();
                Pending().Clear();
                cvector<Pnt3> pts;
                cvector<int> faces;
                for (size_t i = k; i < k + 3; ++i) {
                    pts.push_back(byPart[a][i].p);
                    faces.push_back(byPart[a][i].face);
                }
                if (!E().AddFitSpline(pts, faces, 0, false) || Model()->GetFitsplineVarraySize() != 1) continue;
                const C3DSpline old = Model()->GetOneFitSpline(0);
                const std::string before = Records();
                const Hit& q = byPart[b][k % byPart[b].size()];
                cvector<int> ids;
                ids.push_back(2 * int(Net().GetCLineSize()) + old.GetCtrlPtCount() - 1);
                E().m_selCtrlPtIds.clear();
                if (!moveTo(q, ids)) {
                    EXPECT_EQ(Records(), before);
                    continue;
                }
                ASSERT_EQ(Model()->GetFitsplineVarraySize(), 2);
                const C3DSpline &s = Model()->GetOneFitSpline(0), &t = Model()->GetOneFitSpline(1);
                ASSERT_EQ(s.GetCtrlPtCount(), old.GetCtrlPtCount());
                EXPECT_LT((s.GetCtrlPt(0) - old.GetCtrlPt(0)).GetLength(), 1e-12);
                EXPECT_TRUE(onBorder(s.GetCtrlPt(s.GetCtrlPtCount() - 1), a));
                ASSERT_EQ(t.GetCtrlPtCount(), 2);
                EXPECT_LT((t.GetCtrlPt(0) - q.p).GetLength(), 1e-12);
                EXPECT_EQ(part(t.GetCtrlFaceIdx(1)), b);
                EXPECT_TRUE(onBorder(t.GetCtrlPt(1), b));
                for (int id : t.m_ClineIds) EXPECT_NE(Net().GetCLineById(id), nullptr);
                if (splits == 0) {
                    const int mode = w.view->GetRenderMode();
                    w.view->SetRenderMode(1);
                    viewtest::RenderAndRead(*w.view, "curve-end-onto-another-part");
                    w.view->SetRenderMode(mode);
                }
                // The new curve is recorded as made, so one undo takes both changes back.
                const auto& kinds = Pending().splineKinds;
                EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 3), 1);
                ASSERT_EQ(E().RecordCutlineStep(), 1);
                E().UnDo();
                ASSERT_EQ(Model()->GetFitsplineVarraySize(), 1);
                for (int j = 0; j < old.GetCtrlPtCount(); ++j)
                    EXPECT_LT((Model()->GetOneFitSpline(0).GetCtrlPt(j) - old.GetCtrlPt(j)).GetLength(), 1e-12);
                ++splits;
            }
        }
    EXPECT_GE(splits, 10);
}
