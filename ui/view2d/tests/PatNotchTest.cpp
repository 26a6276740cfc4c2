// The 2D notches and the notches on cut lines in the pattern view, on the sample design in a real
// offscreen view: picks, drawing by pixels, the notch tool's clicks and the select tool's drag.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "model/ZModel.h"
#include "ui/view2d/PatNotchShape.h"

using view2dtest::PatViewWindow;
using view2dtest::WindowOf;

namespace {

class PatNotch : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        w.view->ZoomAll();
    }
    CPatEditEngine& E() { return w.view->GetEditEngine(); }
    qorb::ZModel& M() { return *w.Model(); }
    qorb::CToyMesh& Piece(int i) { return *M().GetUnwrappedMesh(i); }
    CPoint At(const qorb::Pnt3& p) {
        const qorb::Pnt3 s = WindowOf(*w.view, qorb::Pnt3(p.x, p.y, 0));
        return CPoint(int(std::lround(s.x)), int(std::lround(s.y)));
    }
    // The middle of a line's middle segment.
    qorb::Pnt3 LinePoint(int piece, int line, int* seg = nullptr) {
        const auto& s = Piece(piece).GetLineArr()[line].segments;
        const int k = int(s.size()) / 2;
        if (seg) *seg = k;
        return qorb::Pnt3((s[k].x + s[k].z) / 2, (s[k].y + s[k].w) / 2, 0);
    }
    PatViewWindow w;
};

// A slit of length 10 and a V notch put by hand on piece 0's first line.
qorb::CNotch2D Slit(const qorb::Pnt3& p, const qorb::Pnt3& dir, int line) {
    qorb::CNotch2D n;
    n.shape = 1;
    n.lineIndex = line;
    n.pts[0] = p;
    n.pts[1] = p + dir * 10.0;
    n.pts[2] = p + dir * 10.0;
    return n;
}

TEST_F(PatNotch, PicksFindTheNotchUnderTheCursorAndNothingElse) {
    qorb::CToyMesh& p = Piece(0);
    const qorb::Pnt3 a = LinePoint(0, 0);
    p.m_Notch2D.clear();
    p.m_Notch2D.push_back(Slit(a + qorb::Pnt3(500, 500, 0), qorb::Pnt3(1, 0, 0), 0));  // far away
    p.m_Notch2D.push_back(Slit(a, qorb::Pnt3(0, 1, 0), 0));
    EXPECT_EQ(E().PickNotch2D(At(a), &p), 1);
    EXPECT_EQ(E().PickNotch2D(At(a + qorb::Pnt3(0, 5, 0)), &p), 1) << "along the slit";
    EXPECT_EQ(E().PickNotch2D(At(a + qorb::Pnt3(0, -30, 0)), &p), -1);
    EXPECT_EQ(E().PickNotch2D(At(a), nullptr), -1);
    // A record from a file naming a line the piece lacks is not picked.
    for (int bad : {-1, int(p.GetLineArr().size())}) {
        p.m_Notch2D[1].lineIndex = bad;
        EXPECT_EQ(E().PickNotch2D(At(a), &p), -1) << bad;
    }
    p.m_Notch2D[1].lineIndex = 0;
    // The cull draws what a pass over every notch would hit.
    E().m_bPickCull = false;
    EXPECT_EQ(E().PickNotch2D(At(a), &p), 1);
    EXPECT_EQ(E().PickNotch2D(At(a + qorb::Pnt3(0, -30, 0)), &p), -1);
    E().m_bPickCull = true;
    // A hidden layer hides its notches from the pick.
    qorb::cvector<bool> shown = M().GetIsLayerShowArray();
    qorb::cvector<bool> hidden = shown;
    const int layer = p.GetUnwrappedMeshLayerId();
    ASSERT_GE(layer, 0);
    if (int(hidden.size()) <= layer) hidden.resize(layer + 1, true);
    hidden[layer] = false;
    M().SetIsLayerShowArray(&hidden);
    EXPECT_EQ(E().PickNotch2D(At(a), &p), -1);
    M().SetIsLayerShowArray(&shown);
}

TEST_F(PatNotch, CutLineNotchPickTakesOnlyNotchesOnThePiecesFaces) {
    qorb::CToyMesh& p = Piece(0);
    const qorb::Pnt3 a = LinePoint(0, 0);
    qorb::CNotch3D n;
    n.faces[0] = n.faces[1] = n.faces[2] = 0;
    n.shape = 0;
    n.pts2D[0] = a;
    n.pts2D[1] = a + qorb::Pnt3(-3, 6, 0);
    n.pts2D[2] = a + qorb::Pnt3(3, 6, 0);
    p.m_Notch3D.clear();
    p.m_Notch3D.push_back(n);
    p.m_Notch3D.push_back(n);
    p.m_Notch3D[0].pts2D[0] = p.m_Notch3D[0].pts2D[1] = p.m_Notch3D[0].pts2D[2] = a + qorb::Pnt3(400, 0, 0);
    EXPECT_EQ(E().PickNotch3D(At(a + qorb::Pnt3(0, 4, 0)), &p), 1);
    EXPECT_EQ(E().PickNotch3D(At(a + qorb::Pnt3(0, -40, 0)), &p), -1);
    for (int bad : {-1, p.GetFSize()}) {
        p.m_Notch3D[1].faces[2] = bad;
        EXPECT_EQ(E().PickNotch3D(At(a + qorb::Pnt3(0, 4, 0)), &p), -1) << bad;
    }
}

} // namespace
