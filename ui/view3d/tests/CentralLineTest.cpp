// The centre line: tubes that the plane x = 0 cuts in a ring, along two generators, or not at all;
// the replacing of old centre lines on their layer and of the display-only line, one undo step; and
// the sections of CGAL's demo bear and locally refined cylinder against CGAL's Polygon_mesh_slicer.
#include <CGAL/Polygon_mesh_slicer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "model/ZModel.h"
#include "testsupport/TestHome.h"
#include "ui/edit3d/tests/DemoToyMesh.h"
#include "ui/edit3d/tests/SlicePolyline.h"
#include "ui/view3d/tests/FrameCapture.h"
#include "ui/view3d/tests/ViewWindow.h"

using qorb::C3DLine;
using qorb::CToyMesh;
using qorb::Pnt3;

namespace {

// An open tube of radius r along the x axis (alongX) or the y axis, centre c, with rings x segs
// quads; rings is odd so that no ring of vertices lies in the plane through the centre.
CToyMesh Tube(bool alongX, const Pnt3& c, double r, double length, int rings, int segs) {
    CToyMesh m;
    for (int i = 0; i <= rings; ++i)
        for (int s = 0; s < segs; ++s) {
            const double t = -length / 2 + length * i / rings, a = 2 * M_PI * (s + 0.5) / segs;
            qorb::ZVert v;
            v.Co3d() = alongX ? c + Pnt3(t, r * std::cos(a), r * std::sin(a)) : c + Pnt3(r * std::cos(a), t, r * std::sin(a));
            v.Co2d() = Pnt3(t, a * r, 0);
            m.SetV(v);
        }
    for (int i = 0; i < rings; ++i)
        for (int s = 0; s < segs; ++s) {
            const int a = i * segs + s, b = i * segs + (s + 1) % segs, d = a + segs, e = b + segs;
            qorb::ZFace f, g;
            f.SetVertex(a, b, d);
            g.SetVertex(b, e, d);
            m.SetF(f);
            m.SetF(g);
        }
    m.CreateEdgeInfoOfMesh();
    m.ComputeNormals(true, true);
    m.SetBoundaryFlag(0, 0, 0);
    return m;
}

std::unique_ptr<qorb::ZModel> DesignOf(const CToyMesh& mesh) {
    auto model = std::make_unique<qorb::ZModel>();
    model->SetZModelMesh(mesh);
    model->AddLayer();
    return model;
}

class CentralLine : public ::testing::Test {
protected:
    void Open(const CToyMesh& mesh) { w.OpenFromFront(DesignOf(mesh)); }
    CModelView& V() { return *w.view; }
    qorb::CSeamLine& Net() { return V().GetModel()->GetCutLine(); }
    // The centre lines of a layer.
    std::vector<const C3DLine*> Centre(int layer) {
        std::vector<const C3DLine*> out;
        for (const C3DLine& l : Net().clines)
            if (l.layer == layer && l.symLine) out.push_back(&l);
        return out;
    }
    corvane::testing::ScopedHome home;
    viewtest::ViewWindow w{false};
};

// Every point of the line in the plane x = 0 and consecutive points in one face's reach.
void ExpectOnPlane(const C3DLine& l) {
    EXPECT_NEAR(l.cpt[0].x, 0, 1e-9);
    EXPECT_NEAR(l.cpt[1].x, 0, 1e-9);
    for (const Pnt3& p : l.ipts) EXPECT_NEAR(p.x, 0, 1e-9);
    EXPECT_EQ(l.ifs.size() + 1, l.edges.size());
}

}  // namespace

TEST_F(CentralLine, RingsGiveThreeLinesGeneratorsOneEachAndAMissNone) {
    struct Case {
        const char* name;
        bool alongX;
        Pnt3 centre;
        unsigned lines;  // on layer 0
        bool closed;
    } cases[] = {
        {"ring", true, Pnt3(0, 0, 0), 3, true},
        {"two generators", false, Pnt3(0, 0, 0), 2, false},
        {"missed", true, Pnt3(100, 0, 0), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(Tube(c.alongX, c.centre, 20, 70, 7, 16));
        const int before = w.doc.modifyCount;
        V().OnDrawCentralline();
        const auto lines = Centre(0);
        ASSERT_EQ(lines.size(), c.lines);
        if (c.closed) viewtest::RenderAndRead(V(), "centre-line");
        double total = 0;
        for (const C3DLine* l : lines) {
            EXPECT_EQ(l->type, C3DLine::kCuttingLine);
            ExpectOnPlane(*l);
            total += l->GetLength();
        }
        if (c.closed) {
            // The three lines join end to end round the ring.
            for (unsigned k = 0; k < 3; ++k)
                EXPECT_LT((lines[k]->cpt[1] - lines[(k + 1) % 3]->cpt[0]).GetLength(), 1e-12);
            EXPECT_GT(total, 2 * M_PI * 20 * 0.95);
            EXPECT_LT(total, 2 * M_PI * 20);
        } else if (c.lines == 2) {
            // Each generator from rim to rim.
            for (const C3DLine* l : lines) EXPECT_NEAR(std::fabs(l->cpt[1].y - l->cpt[0].y), 70, 1e-9);
        }
        // One step when lines were made, none for a model the plane misses.
        EXPECT_EQ(w.doc.modifyCount - before, c.lines ? 1 : 0);
    }
}

TEST_F(CentralLine, ReplacesItsLayerWhateverIsCurrentAndUndoesInOneStep) {
    Open(Tube(true, Pnt3(0, 0, 0), 20, 70, 7, 18));
    V().OnDrawCentralline();
    ASSERT_EQ(Centre(0).size(), 3u);
    std::vector<int> first;
    for (const C3DLine* l : Centre(0)) first.push_back(l->id);
    // The display-only line joins beside them and is replaced on its own.
    V().OnShowSymPlane();
    ASSERT_EQ(Centre(-1).size(), 1u);
    EXPECT_EQ(Centre(-1)[0]->type, C3DLine::kCentral);
    V().OnShowSymPlane();
    V().OnShowSymPlane();
    EXPECT_EQ(Centre(-1).size(), 1u);
    EXPECT_EQ(Centre(0).size(), 3u);

    // With layer 1 current the command still replaces the three on layer 0.
    w.doc.SetCurLayerId(1);
    V().OnDrawCentralline();
    ASSERT_EQ(Centre(0).size(), 3u);
    EXPECT_EQ(Centre(1).size(), 0u);
    EXPECT_EQ(w.doc.GetCurLayerId(), 1);
    for (const C3DLine* l : Centre(0)) EXPECT_EQ(std::count(first.begin(), first.end(), l->id), 0);
    EXPECT_EQ(Centre(-1).size(), 1u);

    // One undo brings the first three back, a second takes them away.
    V().GetEditEngine().UnDo();
    std::vector<int> back;
    for (const C3DLine* l : Centre(0)) back.push_back(l->id);
    std::sort(back.begin(), back.end());
    std::sort(first.begin(), first.end());
    EXPECT_EQ(back, first);
    V().GetEditEngine().UnDo();
    EXPECT_EQ(Centre(0).size(), 0u);
    EXPECT_EQ(Centre(-1).size(), 1u);
}

// The sections of public meshes at x = 0 (the meshes centred on their boxes) against CGAL's slicer:
// as many loops, each as long as the slicer's polyline it lies on, to 1e-9 of its length.
TEST_F(CentralLine, SectionsOfDemoMeshesAgreeWithCgalsSlicer) {
    if (!corvane::testing::HaveCgalDemoData()) GTEST_SKIP() << "libcgal-demo is not installed";
    using namespace corvane::testing::slice;
    constexpr double kSize = 300;
    for (const std::string name : {"bear.off", "cylinder_locally_refined.off"}) {
        SCOPED_TRACE(name);
        corvane::testing::DemoMesh sm;
        CToyMesh mesh;
        ASSERT_TRUE(ReadCgalDemoToyMesh(home.path(), name, kSize, sm, mesh));
        Open(mesh);
        CGAL::Polygon_mesh_slicer<corvane::testing::DemoMesh, corvane::testing::DemoKernel> slicer(sm);
        std::vector<Polyline> loops;
        slicer(corvane::testing::DemoKernel::Plane_3(1, 0, 0, 0), std::back_inserter(loops));
        ASSERT_FALSE(loops.empty());

        // Display-only: one line per loop.
        ASSERT_TRUE(V().DrawCentralLine(Pnt3(0, 0, 0), Pnt3(1, 0, 0), -1));
        const auto lines = Centre(-1);
        ASSERT_EQ(lines.size(), loops.size());
        std::vector<int> used(loops.size(), 0);
        for (const C3DLine* l : lines) {
            ExpectOnPlane(*l);
            const Pnt3 mid = l->ipts.empty() ? l->cpt[0] : l->ipts[l->ipts.size() / 2];
            size_t best = 0;
            double d = 1e300;
            for (size_t k = 0; k < loops.size(); ++k)
                if (const double e = OnPolyline(loops[k], mid); e < d) d = e, best = k;
            EXPECT_LT(d, 1e-9 * kSize);
            ++used[best];
            EXPECT_NEAR(l->GetLength(), Length(loops[best]), 1e-9 * Length(loops[best]));
        }
        for (int u : used) EXPECT_EQ(u, 1);

        // On layer 0 the closed loops come in three lines of the same total length.
        ASSERT_TRUE(V().DrawCentralLine(Pnt3(0, 0, 0), Pnt3(1, 0, 0), 0));
        double ours = 0, theirs = 0;
        unsigned expected = 0;
        for (const Polyline& pl : loops) {
            theirs += Length(pl);
            expected += (P(pl.front()) - P(pl.back())).GetLength() == 0 ? 3 : 1;
        }
        for (const C3DLine* l : Centre(0)) ours += l->GetLength();
        EXPECT_EQ(Centre(0).size(), expected);
        EXPECT_NEAR(ours, theirs, 1e-9 * theirs);
    }
}
