// The 2D notches and the notches on cut lines in the pattern view, on the sample design in a real
// offscreen view: picks, drawing by pixels, the notch tool's clicks and the select tool's drag.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "SavedRecords.h"
#include "model/ZModel.h"
#include "platform/ui/IdleFrame.h"
#include "ui/view2d/PatNotchShape.h"

using view2dtest::PatViewWindow;
using view2dtest::SavedRecords;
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
    // Model units across one pixel.
    double PerPixel() {
        const qorb::Pnt3 a = WindowOf(*w.view, qorb::Pnt3(0, 0, 0)), b = WindowOf(*w.view, qorb::Pnt3(100, 0, 0));
        return 100.0 / std::hypot(b.x - a.x, b.y - a.y);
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

// The distance from p to the nearest segment of the piece's line.
double DistToLine(const qorb::CToyMesh& piece, int line, const qorb::Pnt3& p) {
    double best = 1e300;
    for (const qorb::Pnt4& s : piece.GetLine(line).segments) {
        const double dx = s.z - s.x, dy = s.w - s.y, l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp(((p.x - s.x) * dx + (p.y - s.y) * dy) / l2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(s.x + t * dx - p.x, s.y + t * dy - p.y));
    }
    return best;
}

// The undo codes of the newest step of the history.
qorb::cvector<int> LastCodes(PatViewWindow& w) { return w.History().GetStepCodes(w.History().GetCurrentStep()); }

class PatNotchTool : public PatNotch {
protected:
    void SetUp() override {
        PatNotch::SetUp();
        if (IsSkipped()) return;
        w.frame.SetActiveView(w.view);
        M().SetSelUnwrappedMeshIdx(0);
        w.doc.State().m_bSnap = true;
    }
    QPoint Q(const qorb::Pnt3& p) {
        const CPoint c = At(p);
        return QPoint(c.x, c.y);
    }
    // A point in the middle of the segment a fraction t along line l of piece 0.
    qorb::Pnt3 OnSeg(int l, double t) {
        const auto& segs = Piece(0).GetLine(l).segments;
        const qorb::Pnt4& s = segs[std::min(unsigned(segs.size() - 1), unsigned(t * double(segs.size())))];
        return qorb::Pnt3((s.x + s.z) / 2, (s.y + s.w) / 2, 0);
    }
    // Piece 0's longest outline line, a cut line's outline (a notch there is a slit), and the seam
    // allowance's outline beside it (a V there).
    int Cut() {
        int best = -1;
        for (int i = 0; i < Piece(0).GetLineSize(); ++i)
            if (!Piece(0).IsSeamBoundarySpl(i) &&
                (best < 0 || Piece(0).ObtainLengthOfSelLine(i) > Piece(0).ObtainLengthOfSelLine(best)))
                best = i;
        return best;
    }
    int Allowance() {
        const qorb::Pnt3 mid = OnSeg(Cut(), 0.5);
        int best = -1;
        double near = 1e300;
        for (int i = 0; i < Piece(0).GetLineSize(); ++i)
            if (Piece(0).IsSeamBoundarySpl(i) && DistToLine(Piece(0), i, mid) < near) near = DistToLine(Piece(0), i, mid), best = i;
        return best;
    }
};

TEST_F(PatNotchTool, HoverSnapsAndAClickPutsANotchOfTheLinesKindAsOneStep) {
    CPatView& v = *w.view;
    qorb::CToyMesh& p = Piece(0);
    const size_t before = p.m_Notch2D.size();
    const std::string none = SavedRecords(p.m_Notch2D);
    const int depth = w.History().GetUndoDepth();
    v.toolMode = 50;
    const int cut = Cut(), allowance = Allowance();
    const qorb::Pnt3 a = OnSeg(cut, 0.3);
    w.Mouse(QEvent::MouseMove, Qt::NoButton, Q(a));
    ASSERT_TRUE(v.snapFlag);
    EXPECT_EQ(v.snapLineIndex, cut);
    EXPECT_NEAR(v.segmentLength1 + v.segmentLength2, p.ObtainLengthOfSelLine(cut), 1e-3);
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Q(a), Qt::LeftButton);
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Q(a));
    ASSERT_EQ(p.m_Notch2D.size(), before + 1);
    const qorb::CNotch2D slit = p.m_Notch2D.back();
    EXPECT_EQ(slit.shape, 1);
    EXPECT_EQ(slit.length, 10.0);
    EXPECT_EQ(slit.lineIndex, cut);
    EXPECT_GE(slit.firstId, 0);
    EXPECT_EQ(slit.secondId, 1);
    EXPECT_LT(std::hypot(slit.pts[0].x - a.x, slit.pts[0].y - a.y), 4.0) << "near the click";
    EXPECT_LT(DistToLine(p, cut, slit.pts[0]), 1e-9) << "on the line";
    // Its ratio is its length along the line over the line's length.
    float l1 = 0, l2 = 0;
    E().GetSplitLengths(&p, cut, slit.pts[0], l1, l2);
    EXPECT_NEAR(slit.lineParam, l1 / (l1 + l2), 1e-4);
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    ASSERT_EQ(LastCodes(w).size(), 1u);
    EXPECT_EQ(LastCodes(w)[0], 51);
    EXPECT_TRUE(w.StagingEmpty());
    const std::string one = SavedRecords(p.m_Notch2D);

    const qorb::Pnt3 b = OnSeg(allowance, 0.5);
    w.Mouse(QEvent::MouseMove, Qt::NoButton, Q(b));
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Q(b), Qt::LeftButton);
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Q(b));
    ASSERT_EQ(p.m_Notch2D.size(), before + 2);
    const qorb::CNotch2D vn = p.m_Notch2D.back();
    EXPECT_EQ(vn.shape, 0);
    EXPECT_EQ(vn.lineIndex, allowance);
    const qorb::Pnt3 base = (vn.pts[1] + vn.pts[2]) * 0.5;
    EXPECT_NEAR(std::hypot(vn.pts[0].x - base.x, vn.pts[0].y - base.y), 3.0, 1e-9);
    EXPECT_NEAR(std::hypot(vn.pts[1].x - vn.pts[2].x, vn.pts[1].y - vn.pts[2].y), 3.6, 1e-9);
    EXPECT_GT(vn.firstId, slit.firstId);

    // Undo and redo through the shared history give the lists back record for record.
    const std::string two = SavedRecords(p.m_Notch2D);
    v.UnDo();
    EXPECT_EQ(Piece(0).m_Notch2D.size(), before + 1);
    EXPECT_EQ(SavedRecords(Piece(0).m_Notch2D), one);
    v.UnDo();
    EXPECT_EQ(Piece(0).m_Notch2D.size(), before);
    EXPECT_EQ(SavedRecords(Piece(0).m_Notch2D), none);
    v.ReDo();
    EXPECT_EQ(SavedRecords(Piece(0).m_Notch2D), one);
    v.ReDo();
    ASSERT_EQ(Piece(0).m_Notch2D.size(), before + 2);
    EXPECT_EQ(Piece(0).m_Notch2D.back().shape, 0);
    EXPECT_EQ(SavedRecords(Piece(0).m_Notch2D), two);

    // Off every line nothing; the right button ends the tool.
    const qorb::Pnt4 box = p.ComputeBoundingBox2D(true, true);
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Q(qorb::Pnt3(box.z + 40, box.w + 40, 0)), Qt::LeftButton);
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Q(qorb::Pnt3(box.z + 40, box.w + 40, 0)));
    EXPECT_EQ(Piece(0).m_Notch2D.size(), before + 2);
    w.Mouse(QEvent::MouseButtonPress, Qt::RightButton, Q(a), Qt::RightButton);
    w.Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Q(a));
    EXPECT_EQ(v.toolMode, -1);
    // Without a current piece the click does nothing.
    M().SetSelUnwrappedMeshIdx(-1);
    EXPECT_FALSE(v.Draw2DNotchOnLBDown(At(a)));
}

TEST_F(PatNotchTool, ADragMovesANotchAlongLinesOfItsKindAndTheReleaseRecordsIt) {
    CPatView& v = *w.view;
    qorb::CToyMesh& p = Piece(0);
    v.toolMode = 50;
    const int cut = Cut(), allowance = Allowance();
    const qorb::Pnt3 a = OnSeg(cut, 0.3);
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Q(a), Qt::LeftButton);
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Q(a));
    const int index = int(p.m_Notch2D.size()) - 1;
    ASSERT_GE(index, 0);
    const qorb::CNotch2D placed = p.m_Notch2D[index];
    const int depth = w.History().GetUndoDepth();
    v.toolMode = -1;
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Q(a), Qt::LeftButton);
    // Less than 4 pixels: nothing.
    const CPoint near(At(a).x + 2, At(a).y + 1);
    EXPECT_FALSE(v.Move2DNotchOnMouseMove(near, index));
    // A slit does not go onto the seam-allowance outline.
    EXPECT_FALSE(v.Move2DNotchOnMouseMove(At(OnSeg(allowance, 0.75)), index));
    EXPECT_EQ(p.m_Notch2D[index].lineParam, placed.lineParam);
    // Along its own kind of line it follows.
    const qorb::Pnt3 c = OnSeg(cut, 0.75);
    ASSERT_TRUE(v.Move2DNotchOnMouseMove(At(c), index));
    EXPECT_TRUE(v.notch2DMoved);
    EXPECT_LT(std::hypot(p.m_Notch2D[index].pts[0].x - c.x, p.m_Notch2D[index].pts[0].y - c.y), 6.0);
    EXPECT_LT(DistToLine(p, cut, p.m_Notch2D[index].pts[0]), 1e-9);
    EXPECT_GT(p.m_Notch2D[index].lineParam, placed.lineParam);
    EXPECT_NEAR(v.segmentLength1, p.m_Notch2D[index].lineParam * p.ObtainLengthOfSelLine(cut), 1e-3);
    EXPECT_EQ(w.History().GetUndoDepth(), depth) << "recorded when the button goes up";
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Q(c));
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    ASSERT_EQ(LastCodes(w).size(), 1u);
    EXPECT_EQ(LastCodes(w)[0], 53);
    EXPECT_TRUE(w.StagingEmpty());
    v.UnDo();
    EXPECT_EQ(Piece(0).m_Notch2D[index].lineParam, placed.lineParam);
    // A record naming a line the piece lacks is not moved.
    Piece(0).m_Notch2D[index].lineIndex = 99;
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Q(a), Qt::LeftButton);
    EXPECT_FALSE(v.Move2DNotchOnMouseMove(At(c), index));
    EXPECT_FALSE(v.Move2DNotchOnMouseMove(At(c), -1));
    EXPECT_FALSE(v.Move2DNotchOnMouseMove(At(c), int(Piece(0).m_Notch2D.size())));
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Q(a));
    Piece(0).m_Notch2D[index].lineIndex = placed.lineIndex;

    // A V notch, on the seam-allowance outline, does not go onto a line of another generate mode; along
    // its own kind of line it follows.
    v.toolMode = 50;
    const qorb::Pnt3 b = OnSeg(allowance, 0.5);
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Q(b), Qt::LeftButton);
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Q(b));
    const int vIndex = int(Piece(0).m_Notch2D.size()) - 1;
    ASSERT_EQ(Piece(0).m_Notch2D[vIndex].shape, 0);
    ASSERT_EQ(Piece(0).m_Notch2D[vIndex].lineIndex, allowance);
    const std::string withV = SavedRecords(Piece(0).m_Notch2D);
    v.toolMode = -1;
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Q(b), Qt::LeftButton);
    EXPECT_FALSE(v.Move2DNotchOnMouseMove(At(OnSeg(cut, 0.75)), vIndex));
    EXPECT_EQ(SavedRecords(Piece(0).m_Notch2D), withV);
    EXPECT_FALSE(v.notch2DMoved);
    ASSERT_TRUE(v.Move2DNotchOnMouseMove(At(OnSeg(allowance, 0.75)), vIndex));
    EXPECT_EQ(Piece(0).m_Notch2D[vIndex].lineIndex, allowance);
    EXPECT_LT(DistToLine(Piece(0), allowance, (Piece(0).m_Notch2D[vIndex].pts[1] + Piece(0).m_Notch2D[vIndex].pts[2]) * 0.5), 1e-9)
        << "its base on the line";
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Q(OnSeg(allowance, 0.75)));
    EXPECT_EQ(LastCodes(w)[0], 53);
}

// The select tool's drag of a notch by real button and move events, on a piece being edited. The
// notch is placed on a control point of its line: the notch, not the control point, follows the
// drag.
TEST_F(PatNotchTool, TheSelectToolDragsANotchByMouseAsOneUndoStep) {
    CPatView& v = *w.view;
    w.doc.State().m_EditPieces.push_back(Piece(0).m_MeshId);
    v.toolMode = 50;
    const int cut = Cut();
    const qorb::CSpline& spline = Piece(0).GetSpline(cut);
    const qorb::Pnt3 a = spline.p(spline.size() / 3);
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Q(a), Qt::LeftButton);
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Q(a));
    const int index = int(Piece(0).m_Notch2D.size()) - 1;
    ASSERT_GE(index, 0);
    const qorb::CNotch2D placed = Piece(0).m_Notch2D[index];
    const size_t count = Piece(0).m_Notch2D.size();
    const int depth = w.History().GetUndoDepth();
    v.toolMode = -1;
    {
        qorb::cvector<int> lines, ctrls;
        ASSERT_TRUE(E().PickSplinesByCtrlPoint(At(placed.pts[0]), &Piece(0), true, lines, ctrls, true, false))
            << "the press must also hit a control point";
    }

    const qorb::Pnt3 c = OnSeg(cut, 0.75);
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Q(placed.pts[0]), Qt::LeftButton);
    ASSERT_EQ(v.sel2DNotch, index);
    EXPECT_TRUE(v.selCtrlIndices.empty());
    for (const qorb::Pnt3& m : {OnSeg(cut, 0.45), OnSeg(cut, 0.6), c})
        w.Mouse(QEvent::MouseMove, Qt::NoButton, Q(m), Qt::LeftButton);
    const qorb::CNotch2D moved = Piece(0).m_Notch2D[index];
    EXPECT_EQ(moved.lineIndex, cut);
    EXPECT_LT(std::hypot(moved.pts[0].x - c.x, moved.pts[0].y - c.y), 6.0);
    EXPECT_LT(DistToLine(Piece(0), cut, moved.pts[0]), 1e-9) << "on its line";
    EXPECT_GT(moved.lineParam, placed.lineParam);
    EXPECT_EQ(w.History().GetUndoDepth(), depth) << "recorded when the button goes up";
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Q(c));
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    ASSERT_EQ(LastCodes(w).size(), 1u);
    EXPECT_EQ(LastCodes(w)[0], 53);
    EXPECT_TRUE(w.StagingEmpty());
    EXPECT_EQ(Piece(0).m_Notch2D.size(), count);

    // Undo puts it back exactly, redo repeats the move.
    const auto same = [](const qorb::CNotch2D& x, const qorb::CNotch2D& y) {
        for (int k = 0; k < 3; ++k)
            if (x.pts[k].x != y.pts[k].x || x.pts[k].y != y.pts[k].y) return false;
        return x.lineIndex == y.lineIndex && x.lineParam == y.lineParam && x.shape == y.shape;
    };
    v.UnDo();
    ASSERT_EQ(Piece(0).m_Notch2D.size(), count);
    EXPECT_TRUE(same(Piece(0).m_Notch2D[index], placed));
    v.ReDo();
    ASSERT_EQ(Piece(0).m_Notch2D.size(), count);
    EXPECT_TRUE(same(Piece(0).m_Notch2D[index], moved));
}

TEST_F(PatNotchTool, TheRubberDeletesTheNotchUnderItOrTheSelectedCutLineNotch) {
    CPatView& v = *w.view;
    qorb::CToyMesh& p = Piece(0);
    const qorb::Pnt3 a = OnSeg(Cut(), 0.3);
    p.m_Notch2D.clear();
    p.m_Notch2D.push_back(Slit(a, qorb::Pnt3(0, 1, 0), Cut()));
    const int depth = w.History().GetUndoDepth();
    // Only with the left button held, in mode 20, with notches shown.
    v.toolMode = 20;
    EXPECT_FALSE(v.Delete2DNotchByRubber(At(a)));
    v.leftDown = true;
    w.modelView->m_bShowNotches = false;
    EXPECT_FALSE(v.Delete2DNotchByRubber(At(a)));
    EXPECT_FALSE(v.DeleteNotchByRubber(At(a)));
    w.modelView->m_bShowNotches = true;
    v.toolMode = -1;
    EXPECT_FALSE(v.Delete2DNotchByRubber(At(a)));
    v.toolMode = 20;
    const std::string kept = SavedRecords(p.m_Notch2D);
    ASSERT_TRUE(v.Delete2DNotchByRubber(At(a)));
    EXPECT_TRUE(Piece(0).m_Notch2D.empty());
    ASSERT_EQ(LastCodes(w).size(), 1u);
    EXPECT_EQ(LastCodes(w)[0], 52);
    v.UnDo();
    EXPECT_EQ(Piece(0).m_Notch2D.size(), 1u);
    EXPECT_EQ(SavedRecords(Piece(0).m_Notch2D), kept);
    v.ReDo();
    EXPECT_TRUE(Piece(0).m_Notch2D.empty());
    v.UnDo();
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
    // Nothing under it and nothing selected in the 3D view: nothing.
    w.modelView->m_nSelNotch = -1;
    EXPECT_FALSE(v.Delete2DNotchByRubber(At(a + qorb::Pnt3(0, -40, 0))));
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
}

TEST_F(PatNotchTool, TheRubberTakesACutLineNotchOffEveryPieceOfItsGroupAsOneStep) {
    CPatView& v = *w.view;
    // Two records of one seam notch (a group) on two pieces, put by hand onto their first faces.
    for (int i : {0, 1}) {
        qorb::CNotch3D n;
        n.faces[0] = n.faces[1] = n.faces[2] = 0;
        n.groupId = 7;
        n.markId = 20 + i;
        n.shape = 1;
        const qorb::Pnt3 at = LinePoint(i, 1);
        n.pts2D[0] = at;
        n.pts2D[1] = n.pts2D[2] = at + qorb::Pnt3(0, 10, 0);
        Piece(i).m_Notch3D.clear();
        Piece(i).m_Notch3D.push_back(n);
    }
    const qorb::Pnt3 a = LinePoint(0, 1) + qorb::Pnt3(0, 4, 0);
    const int depth = w.History().GetUndoDepth();
    const std::string kept0 = SavedRecords(Piece(0).m_Notch3D), kept1 = SavedRecords(Piece(1).m_Notch3D);
    v.toolMode = 20;
    v.leftDown = true;
    ASSERT_TRUE(v.DeleteNotchByRubber(At(a)));
    EXPECT_TRUE(Piece(0).m_Notch3D.empty());
    EXPECT_TRUE(Piece(1).m_Notch3D.empty());
    EXPECT_EQ(w.modelView->m_nSelNotch, -1);
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    ASSERT_EQ(LastCodes(w).size(), 1u);
    EXPECT_EQ(LastCodes(w)[0], 6);
    v.UnDo();
    EXPECT_EQ(Piece(0).m_Notch3D.size(), 1u);
    EXPECT_EQ(Piece(1).m_Notch3D.size(), 1u);
    EXPECT_EQ(SavedRecords(Piece(0).m_Notch3D), kept0);
    EXPECT_EQ(SavedRecords(Piece(1).m_Notch3D), kept1);
    // With no 2D notch under the rubber, the notch selected in the 3D view goes.
    Piece(0).m_Notch2D.clear();
    w.modelView->m_nSelNotch = 21;
    w.modelView->m_bNotchGroupSelected = false;
    v.toolMode = 20;  // undo ended the tool
    ASSERT_TRUE(v.Delete2DNotchByRubber(At(a + qorb::Pnt3(0, -40, 0))));
    EXPECT_EQ(Piece(0).m_Notch3D.size(), 1u);
    EXPECT_TRUE(Piece(1).m_Notch3D.empty());
}

TEST_F(PatNotchTool, NotchesAreDrawnOnlyWhenShownAndOnTheirPieces) {
    CPatView& v = *w.view;
    qorb::CToyMesh& p = Piece(0);
    for (int i = 0; i + 1 < M().GetUnwrappedMeshSize(); ++i) Piece(i).m_Notch2D.clear();
    const qorb::Pnt3 a = OnSeg(Cut(), 0.3);
    qorb::CNotch2D vn = Slit(a, qorb::Pnt3(0, 1, 0), Cut());
    vn.shape = 0;
    vn.pts[1] = a + qorb::Pnt3(-6, 12, 0);
    vn.pts[2] = a + qorb::Pnt3(6, 12, 0);
    p.m_Notch2D.push_back(vn);
    w.modelView->m_Colors.crNotch = 0x0000FF;  // red
    v.patColors[6] = 0xFF0000;                   // the selection colour: blue
    auto frame = [&](const char* name) {
        platform::ui::DrawPendingFrames();  // the view's asked-for frame first: this picture is drawn alone
        Cgl& gl = v.GetGL();
        gl.BeginScene();
        v.SetProjection();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        v.Show2DNotch();
        glFinish();
        gl.EndScene();
        view2dtest::Frame f{gl.Width(), gl.Height(), gl.GetSurface()->ReadPixels()};
        if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) {
            std::vector<std::uint8_t> shot = f.px;
            for (size_t i = 3; i < shot.size(); i += 4) shot[i] = 255;
            QImage(shot.data(), f.w, f.h, QImage::Format_RGBA8888).save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
        }
        return f;
    };
    auto count = [](const view2dtest::Frame& f, std::uint32_t rgb) {
        int n = 0;
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x) n += f.At(x, y) == rgb;
        return n;
    };
    const qorb::Pnt3 inside = WindowOf(v, a + qorb::Pnt3(0, 8, 0));
    view2dtest::Frame f = frame("notch_v");
    EXPECT_EQ(f.At(int(inside.x), int(inside.y)), 0xFF0000u) << "the filled V in the notch colour";
    EXPECT_EQ(count(f, 0x0000FF), 0);
    // Picked: the octagon at its tip filled in the selection colour.
    v.sel2DNotch = 0;
    f = frame("notch_v_picked");
    const qorb::Pnt3 tip = WindowOf(v, a);
    EXPECT_EQ(f.At(int(tip.x), int(tip.y)), 0x0000FFu);
    EXPECT_GT(count(f, 0x0000FF), 20);
    v.sel2DNotch = -1;
    // A line outside the piece, a hidden notch switch: nothing drawn.
    p.m_Notch2D[0].lineIndex = 42;
    EXPECT_EQ(count(frame("notch_bad_line"), 0xFF0000), 0);
    p.m_Notch2D[0].lineIndex = Cut();
    w.modelView->m_bShowNotches = false;
    EXPECT_EQ(count(frame("notch_hidden"), 0xFF0000), 0);
}

TEST_F(PatNotch, ADraggedCutLineNotchFindsItsLineSegmentAndPoint) {
    qorb::CToyMesh& p = Piece(0);
    int line = 5, seg = 5;
    qorb::Pnt3 out;
    // A control point that starts a segment of its line, within a third of the tolerance: taken.
    const qorb::Pnt3 c = p.GetSplineVarray()[1].p(3);
    ASSERT_TRUE(E().PickNotchPosOnLines(At(c + qorb::Pnt3(0.3, 0, 0)), &p, line, seg, out, 0, 6.0, 0));
    EXPECT_EQ(line, 1);
    EXPECT_TRUE(std::hypot(p.GetLine(1).segments[seg].x - c.x, p.GetLine(1).segments[seg].y - c.y) <= 1e-6 ||
                std::hypot(p.GetLine(1).segments[seg].z - c.x, p.GetLine(1).segments[seg].w - c.y) <= 1e-6);
    EXPECT_EQ(out.x, c.x);
    // Elsewhere the nearest foot inside a segment, within the tolerance.
    const qorb::Pnt3 m = LinePoint(0, 1);
    ASSERT_TRUE(E().PickNotchPosOnLines(At(m), &p, line, seg, out, 0, 6.0, 0));
    EXPECT_LT(std::hypot(out.x - m.x, out.y - m.y), 2 * PerPixel());  // the click lands on a whole pixel
    EXPECT_LT(DistToLine(p, line, out), 1e-9);
    // Too far, no piece, a negative index: nothing, line and segment -1.
    EXPECT_FALSE(E().PickNotchPosOnLines(At(m + qorb::Pnt3(0, 200, 0)), &p, line, seg, out, 0, 6.0, 0));
    EXPECT_EQ(line, -1);
    EXPECT_EQ(seg, -1);
    EXPECT_FALSE(E().PickNotchPosOnLines(At(m), nullptr, line, seg, out, 0, 6.0, 0));
    EXPECT_FALSE(E().PickNotchPosOnLines(At(m), &p, line, seg, out, -1, 6.0, 0));
    EXPECT_EQ(line, -1);
}

TEST_F(PatNotch, AMovedCutLineNotchThatCannotBeMappedLeavesTheModelAlone) {
    qorb::CToyMesh& p = Piece(0);
    qorb::CNotch3D n;
    n.faces[0] = n.faces[1] = n.faces[2] = 0;
    n.pts2D[0] = LinePoint(0, 1);
    p.m_Notch3D.clear();
    p.m_Notch3D.push_back(n);
    const int count = M().GetUnwrappedMeshSize();
    // A piece index outside the pieces (the work slot included), a line of type 3, a line out of
    // range, faces outside the piece; and a piece without cut-line traces (as older designs' are).
    EXPECT_FALSE(E().MapMovedNotchTo3D(-1, 1, p.m_Notch3D[0], 0));
    EXPECT_FALSE(E().MapMovedNotchTo3D(count - 1, 1, p.m_Notch3D[0], 0));
    EXPECT_FALSE(E().MapMovedNotchTo3D(0, p.GetLineSize(), p.m_Notch3D[0], 0));
    const int type = p.GetLine(1).lineType;
    p.GetLine(1).lineType = 3;
    EXPECT_FALSE(E().MapMovedNotchTo3D(0, 1, p.m_Notch3D[0], 0));
    p.GetLine(1).lineType = type;
    p.m_Notch3D[0].faces[1] = p.GetFSize();
    EXPECT_FALSE(E().MapMovedNotchTo3D(0, 1, p.m_Notch3D[0], 0));
    p.m_Notch3D[0].faces[1] = 0;
    p.m_ClineInfo2D.clear();
    EXPECT_FALSE(E().MapMovedNotchTo3D(0, 1, p.m_Notch3D[0], 0));
    EXPECT_EQ(p.m_Notch3D[0].faces[0], 0);
    // A record that is not one of the piece's own is refused.
    qorb::CNotch3D stray = n;
    EXPECT_FALSE(E().MapMovedNotchTo3D(0, 1, stray, 0));
}

} // namespace
