// Pencil strokes, the 2D grain-line tool and its key moves, the feature-line drag's step, the rubbers
// and the line conversions on the sample design in a real offscreen 2D view, driven by real Qt
// events where the dispatch reaches them; every step checked through the real history. Oracles:
// gluUnProject for the pixel of a key move, shapely (GEOS) for the converted and the gather lines.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "PatItemsFixture.h"
#include "ShapelyProbe.h"
#include "platform/KeyState.h"
#include "testsupport/PythonRun.h"
#include "ui/edit3d/ModelEditEngine.h"

using view2dtest::PatItems;

namespace {

class PatPencilGrain : public PatItems {
protected:
    CUndoHistory& H() { return w.History(); }
    std::vector<int> LastCodes() {
        const qorb::cvector<int> c = H().GetStepCodes(H().GetCurrentStep());
        return std::vector<int>(c.begin(), c.end());
    }
    static qorb::cvector<int> List(std::initializer_list<int> v) {
        qorb::cvector<int> out;
        for (int i : v) out.push_back(i);
        return out;
    }
    void Undo() { w.modelView->GetEditEngine().UnDo(); }
    void Click(const QPoint& at, Qt::MouseButton b = Qt::LeftButton) {
        w.Mouse(QEvent::MouseButtonPress, b, at, b);
        w.Mouse(QEvent::MouseButtonRelease, b, at);
    }
    void Move(const QPoint& at, Qt::MouseButtons held = Qt::NoButton) {
        w.Mouse(QEvent::MouseMove, Qt::NoButton, at, held);
    }
    // The model length of one window pixel along x, by gluUnProject through the view's camera.
    double PixelX() {
        Cgl& gl = w.view->GetGL();
        gl.BeginScene();
        w.view->SetProjection();
        double m[16], p[16];
        GLint vp[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        glGetDoublev(GL_PROJECTION_MATRIX, p);
        glGetIntegerv(GL_VIEWPORT, vp);
        gl.EndScene();
        double x0, y0, z0, x1, y1, z1;
        gluUnProject(100, 100, 0, m, p, vp, &x0, &y0, &z0);
        gluUnProject(101, 100, 0, m, p, vp, &x1, &y1, &z1);
        return x1 - x0;
    }
    // A straight two-point line on piece i with its sampled record; its index.
    int AddLine(int i, const qorb::Pnt3& a, const qorb::Pnt3& b) {
        qorb::CToyMesh& p = Piece(i);
        qorb::CSpline s;
        s.AddCtrlPt(a);
        s.AddCtrlPt(b);
        s.ChangeMode(0);
        p.m_SplineVarray.push_back(s);
        qorb::CLineArray2D line;
        p.ConvertSpl2Lines(s, line);
        p.m_LineArr.push_back(line);
        return p.GetSplineSize() - 1;
    }
    // Every number a shapely script prints; empty when it failed.
    std::vector<double> Shapely(const std::string& body) {
        std::vector<double> out;
        const std::string script = "from shapely.geometry import LineString, Point\n" + body;
        const auto printed = corvane::testing::RunPython(script, (w.home.path() / "probe.py").string());
        if (!printed) return out;
        std::istringstream s(*printed);
        double v;
        while (s >> v) out.push_back(v);
        return out;
    }
    static qorb::cvector<qorb::Pnt3> Pts(std::initializer_list<qorb::Pnt3> v) {
        qorb::cvector<qorb::Pnt3> out;
        for (const qorb::Pnt3& q : v) out.push_back(q);
        return out;
    }
    static std::string Coords(const qorb::cvector<qorb::Pnt3>& pts) {
        std::ostringstream s;
        s.precision(17);
        s << "[";
        for (const qorb::Pnt3& q : pts) s << "(" << q.x << "," << q.y << "),";
        s << "]";
        return s.str();
    }
};

TEST_F(PatPencilGrain, AStrokeIsOneStepOnItsOwnPieceAndAClickLeavesNothingBehind) {
    CPatView& v = *w.view;
    ASSERT_GE(Pieces(), 2);
    EditPiece(0);
    EditPiece(1);
    v.toolMode = 7;
    const qorb::Pnt3 c = AwayFromLines(0);
    const unsigned before = Piece(0).m_PencilLines.size();
    const int depth = H().GetUndoDepth();
    Click(Q(c));
    EXPECT_EQ(Piece(0).m_PencilLines.size(), before) << "a click draws no one-point line";
    EXPECT_EQ(H().GetUndoDepth(), depth);
    EXPECT_TRUE(w.StagingEmpty());
    EXPECT_FALSE(v.freehandStep.IsOpen());
    // A drag of five moves, released over the other piece.
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Q(c), Qt::LeftButton);
    for (int k = 1; k <= 5; ++k) Move(Q(c) + QPoint(4 * k, 2 * k), Qt::LeftButton);
    ASSERT_EQ(Piece(0).m_PencilLines.size(), before + 1);
    EXPECT_EQ(Piece(0).m_PencilLines[before].pts2D.size(), 6u);
    EXPECT_EQ(H().GetUndoDepth(), depth) << "recorded on release";
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Q(Middle(1)));
    EXPECT_EQ(H().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCodes(), (std::vector<int>{12}));
    EXPECT_TRUE(w.StagingEmpty());
    EXPECT_EQ(Piece(0).m_PencilLines.size(), before + 1) << "the stroke stays on its own piece";
    Undo();
    EXPECT_EQ(Piece(0).m_PencilLines.size(), before);
    // With one real piece left (the work slot is none) strokes still grow.
    while (Pieces() > 1) M().DelOneUnwrappedMesh(1);
    while (M().GetRefinedMeshSize() > 2) M().DelOneRefined3DMesh(1);
    M().SetSelUnwrappedMeshIdx(0);
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Q(c), Qt::LeftButton);
    for (int k = 1; k <= 3; ++k) Move(Q(c) + QPoint(0, 5 * k), Qt::LeftButton);
    ASSERT_EQ(Piece(0).m_PencilLines.size(), before + 1);
    EXPECT_EQ(Piece(0).m_PencilLines[before].pts2D.size(), 4u);
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Q(c) + QPoint(0, 15));
    EXPECT_EQ(LastCodes(), (std::vector<int>{12}));
    EXPECT_TRUE(w.StagingEmpty());
}

TEST_F(PatPencilGrain, AltAtThePressStartsNoStroke) {
    CPatView& v = *w.view;
    EditPiece(0);
    v.toolMode = 7;
    M().SetSelUnwrappedMeshIdx(0);
    const qorb::Pnt3 c = AwayFromLines(0);
    const unsigned before = Piece(0).m_PencilLines.size();
    const int depth = H().GetUndoDepth();
    // The press with Alt turns pieces; the drag that goes on after Alt is let go draws nothing.
    w.Key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Q(c), Qt::LeftButton, Qt::AltModifier);
    w.Key(QEvent::KeyRelease, Qt::Key_Alt);
    for (int k = 1; k <= 3; ++k) Move(Q(c) + QPoint(0, 5 * k), Qt::LeftButton);
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Q(c) + QPoint(0, 15));
    EXPECT_EQ(Piece(0).m_PencilLines.size(), before);
    EXPECT_FALSE(v.freehandStep.IsOpen());
    EXPECT_EQ(H().GetUndoDepth(), depth);
    EXPECT_TRUE(w.StagingEmpty());
    // The tool's own press step, reached with Alt down, picks the piece and starts nothing either.
    {
        platform::ScopedKeyDown alt(VK_MENU);
        v.DrawFreehandLnOnLBDown(At(c));
    }
    EXPECT_EQ(M().GetSelUnwrappedMeshIdx(), 0);
    EXPECT_FALSE(v.freehandStep.IsOpen());
    EXPECT_FALSE(v.freehandDrawing);
    EXPECT_EQ(Piece(0).m_PencilLines.size(), before);
    EXPECT_TRUE(w.StagingEmpty());
}

TEST_F(PatPencilGrain, ANewGrainLineReplacesTheOldOneAsOneStepAndACancelPutsTheOldOneBack) {
    CPatView& v = *w.view;
    const double px = PerPixel();
    const qorb::Pnt3 c = AwayFromLines(0);
    qorb::CToyMesh& p = Piece(0);
    p.m_Arrows.clear();
    p.m_GLines2D.clear();
    qorb::C3DLine old;
    old.cpt[0] = c + qorb::Pnt3(-30 * px, -30 * px, 0);
    old.cpt[1] = c + qorb::Pnt3(-30 * px, 30 * px, 0);
    p.m_GLines2D.push_back(old);
    p.m_GLine2DPts.clear();
    p.m_GLine2DPts.push_back(c);
    M().SetSelUnwrappedMeshIdx(0);
    EditPiece(0);
    const int depth = H().GetUndoDepth();
    v.DrawGrainline();
    ASSERT_EQ(v.GetToolMode(), 38);
    // Two pixels off the horizontal through the first end: snapped onto it.
    const QPoint a = Q(c), b = a + QPoint(60, 2);
    Click(a);
    EXPECT_TRUE(p.m_GLines2D.empty()) << "the old line goes at the first click";
    Move(b);
    ASSERT_EQ(p.m_GLines2D.size(), 1u);
    EXPECT_EQ(p.m_GLines2D[0].cpt[1].y, v.grainStart.y);
    EXPECT_TRUE(v.aidLinesValid);
    // The right click drops the first end and the old line comes back, with its base point.
    Click(a, Qt::RightButton);
    ASSERT_EQ(p.m_GLines2D.size(), 1u);
    EXPECT_EQ(p.m_GLines2D[0].cpt[0].x, old.cpt[0].x);
    EXPECT_EQ(p.m_GLines2D[0].cpt[1].y, old.cpt[1].y);
    EXPECT_EQ(p.m_GLine2DPts.size(), 1u);
    EXPECT_EQ(v.GetToolMode(), 38);
    EXPECT_EQ(H().GetUndoDepth(), depth);
    EXPECT_TRUE(w.StagingEmpty());
    // A second end on the first is refused; then the line is drawn.
    Click(a);
    EXPECT_FALSE(v.Draw2DGLineOnLBDown(CPoint(a.x(), a.y())));
    Move(b);
    Click(b);
    ASSERT_EQ(p.m_GLines2D.size(), 1u);
    EXPECT_EQ(p.m_GLines2D[0].cpt[1].y, p.m_GLines2D[0].cpt[0].y);
    EXPECT_TRUE(p.m_GLine2DPts.empty());
    EXPECT_EQ(v.GetToolMode(), -1);
    EXPECT_EQ(H().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCodes(), (std::vector<int>{21}));
    EXPECT_TRUE(w.StagingEmpty());
    Undo();
    ASSERT_EQ(p.m_GLines2D.size(), 1u);
    EXPECT_EQ(p.m_GLines2D[0].cpt[1].x, old.cpt[1].x);
    EXPECT_EQ(p.m_GLine2DPts.size(), 1u);
    // Shift held: the second end lies at the cursor.
    v.DrawGrainline();
    Click(a);
    w.Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    Move(b);
    Click(b);
    w.Key(QEvent::KeyRelease, Qt::Key_Shift);
    ASSERT_EQ(p.m_GLines2D.size(), 1u);
    EXPECT_NEAR(p.m_GLines2D[0].cpt[1].y, ModelOf(CPoint(b.x(), b.y())).y, 1e-9);
    EXPECT_GT(std::fabs(p.m_GLines2D[0].cpt[1].y - p.m_GLines2D[0].cpt[0].y), px);
    // Esc while the second end is pending ends the tool with the line from before it.
    const qorb::C3DLine drawn = p.m_GLines2D[0];
    const int steps = H().GetUndoDepth();
    v.DrawGrainline();
    Click(a);
    EXPECT_TRUE(p.m_GLines2D.empty());
    w.Press(Qt::Key_Escape);
    EXPECT_EQ(v.GetToolMode(), -1);
    ASSERT_EQ(p.m_GLines2D.size(), 1u);
    EXPECT_EQ(p.m_GLines2D[0].cpt[1].y, drawn.cpt[1].y);
    EXPECT_EQ(H().GetUndoDepth(), steps);
    EXPECT_TRUE(w.StagingEmpty());
}

TEST_F(PatPencilGrain, TenRightArrowKeyDownsMoveAGrabbedGrainLineTenPixelsAsOneStep) {
    CPatView& v = *w.view;
    const double px = PerPixel();
    const qorb::Pnt3 c = AwayFromLines(0);
    qorb::CToyMesh& p = Piece(0);
    p.m_Arrows.clear();
    p.m_MarkPts.clear();
    p.m_FeaLinePts = qorb::_FacePointInfo();
    p.m_GLines2D.clear();
    qorb::C3DLine line;
    line.cpt[0] = c + qorb::Pnt3(-40 * px, 0, 0);
    line.cpt[1] = c + qorb::Pnt3(40 * px, 0, 0);
    p.m_GLines2D.push_back(line);
    M().SetSelUnwrappedMeshIdx(0);
    EditPiece(0);
    Click(Q(c));
    ASSERT_EQ(v.sel2DGrainLine, 2);
    ASSERT_EQ(v.grainPiece, 0);
    const qorb::C3DLine start = p.m_GLines2D[0];
    const int depth = H().GetUndoDepth();
    for (int k = 0; k < 10; ++k) w.Key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, 0, 0, k > 0);
    EXPECT_EQ(H().GetUndoDepth(), depth);
    w.Key(QEvent::KeyRelease, Qt::Key_Right);
    const double step = PixelX();
    EXPECT_NEAR(p.m_GLines2D[0].cpt[0].x - start.cpt[0].x, 10 * step, 1e-9 * (1 + std::fabs(step)));
    EXPECT_NEAR(p.m_GLines2D[0].cpt[1].x - start.cpt[1].x, 10 * step, 1e-9 * (1 + std::fabs(step)));
    EXPECT_EQ(p.m_GLines2D[0].cpt[0].y, start.cpt[0].y);
    EXPECT_EQ(H().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCodes(), (std::vector<int>{23}));
    EXPECT_TRUE(w.StagingEmpty());
    Undo();
    EXPECT_EQ(p.m_GLines2D[0].cpt[0].x, start.cpt[0].x);
    // A drag of the grabbed line moves it by the cursor's path, one step on release.
    Click(Q(c));
    ASSERT_EQ(v.sel2DGrainLine, 2);
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Q(c), Qt::LeftButton);
    Move(Q(c) + QPoint(7, 0), Qt::LeftButton);
    Move(Q(c) + QPoint(12, -5), Qt::LeftButton);
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Q(c) + QPoint(12, -5));
    const qorb::Pnt3 d = ModelOf(At(c) + CPoint(12, -5)) - ModelOf(At(c));
    EXPECT_NEAR(p.m_GLines2D[0].cpt[0].x - start.cpt[0].x, d.x, 1e-9);
    EXPECT_NEAR(p.m_GLines2D[0].cpt[1].y - start.cpt[1].y, d.y, 1e-9);
    EXPECT_EQ(LastCodes(), (std::vector<int>{23}));
    EXPECT_EQ(H().GetUndoDepth(), depth + 1);
    EXPECT_TRUE(w.StagingEmpty());
    // A grabbed arrow: three key-downs move its middle three pixels (to the pixel), one code-11 step.
    p.m_GLines2D.clear();
    qorb::CGline arrow;
    p.CreateOneArrow2D(c + qorb::Pnt3(-40 * px, 0, 0), c + qorb::Pnt3(40 * px, 0, 0), 0, arrow.seg2D);
    p.m_Arrows.push_back(arrow);
    Click(Q(c));
    ASSERT_EQ(v.sel3DGrainLine[1], 2);
    const qorb::Pnt3 m0 = (p.m_Arrows[0].seg2D[0] + p.m_Arrows[0].seg2D[1]) * 0.5;
    for (int k = 0; k < 3; ++k) w.Key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, 0, 0, k > 0);
    w.Key(QEvent::KeyRelease, Qt::Key_Right);
    const qorb::Pnt3 m1 = (p.m_Arrows[0].seg2D[0] + p.m_Arrows[0].seg2D[1]) * 0.5;
    EXPECT_NEAR(m1.x - m0.x, 3 * step, std::fabs(step));
    EXPECT_NEAR(m1.y, m0.y, std::fabs(step));
    EXPECT_EQ(LastCodes(), (std::vector<int>{11}));
    EXPECT_EQ(H().GetUndoDepth(), depth + 2);
    EXPECT_TRUE(w.StagingEmpty());
    Undo();
    ASSERT_EQ(p.m_Arrows.size(), 1u);
    const qorb::Pnt3 m2 = (p.m_Arrows[0].seg2D[0] + p.m_Arrows[0].seg2D[1]) * 0.5;
    EXPECT_EQ(m2.x, m0.x);
    EXPECT_EQ(m2.y, m0.y);
}

TEST_F(PatPencilGrain, TheGrainLineToolNeedsACurrentPiece) {
    CPatView& v = *w.view;
    const double px = PerPixel();
    const qorb::Pnt3 c = AwayFromLines(0);
    qorb::CToyMesh& p = Piece(0);
    p.m_GLines2D.clear();
    qorb::C3DLine old;
    old.cpt[0] = c + qorb::Pnt3(-30 * px, -30 * px, 0);
    old.cpt[1] = c + qorb::Pnt3(-30 * px, 30 * px, 0);
    p.m_GLines2D.push_back(old);
    EditPiece(0);
    const int depth = H().GetUndoDepth();
    v.DrawGrainline();
    // No current piece, or the trailing work slot as the current one: the first click is refused.
    for (const int current : {-1, Pieces()}) {
        SCOPED_TRACE(current);
        M().ClearSelUnwrappedMeshIdxArr();
        M().SetSelUnwrappedMeshIdx(current);
        EXPECT_FALSE(v.Draw2DGLineOnLBDown(At(c)));
        EXPECT_TRUE(v.grainFirstPending);
        EXPECT_FALSE(v.grainStep.IsOpen());
        EXPECT_EQ(v.GetToolMode(), 38);
        ASSERT_EQ(p.m_GLines2D.size(), 1u) << "the old line stays";
        EXPECT_EQ(p.m_GLines2D[0].cpt[1].y, old.cpt[1].y);
        EXPECT_TRUE(M().GetSelUnwrappedMeshIdxArr().empty());
        EXPECT_EQ(H().GetUndoDepth(), depth);
        EXPECT_TRUE(w.StagingEmpty());
    }
    // With the piece current the same click starts the line.
    M().SetSelUnwrappedMeshIdx(0);
    EXPECT_TRUE(v.Draw2DGLineOnLBDown(At(c)));
    EXPECT_FALSE(v.grainFirstPending);
    EXPECT_TRUE(p.m_GLines2D.empty());
    Click(Q(c), Qt::RightButton);
    ASSERT_EQ(p.m_GLines2D.size(), 1u);
    EXPECT_TRUE(w.StagingEmpty());
}

TEST_F(PatPencilGrain, AFeatureLineDragIsOneStepThatUndoesAndAStillDragRecordsNothing) {
    CPatView& v = *w.view;
    const double px = PerPixel();
    const qorb::Pnt3 c = AwayFromLines(0);
    qorb::CToyMesh& p = Piece(0);
    p.m_Arrows.clear();
    p.m_FeaLinePts = qorb::_FacePointInfo();
    for (int k = 0; k < 4; ++k) p.m_FeaLinePts.pts2D.push_back(c + qorb::Pnt3((k - 1.5) * 20 * px, 0, 0));
    p.m_FeaLinePts.has2D = true;
    const qorb::cvector<qorb::Pnt3> before = p.m_FeaLinePts.pts2D;
    M().SetSelUnwrappedMeshIdx(0);
    EditPiece(0);
    const int depth = H().GetUndoDepth();
    // The second segment held by its body; a press and release without a move.
    const QPoint on = Q(c + qorb::Pnt3(20 * px, 0, 0));
    Click(on);
    EXPECT_EQ(v.selFeatureLine[0], 2);
    EXPECT_EQ(H().GetUndoDepth(), depth);
    EXPECT_TRUE(w.StagingEmpty());
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, on, Qt::LeftButton);
    Move(on + QPoint(6, -6), Qt::LeftButton);
    Move(on + QPoint(10, -9), Qt::LeftButton);
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, on + QPoint(10, -9));
    EXPECT_NE(p.m_FeaLinePts.pts2D[3].y, before[3].y);
    EXPECT_EQ(p.m_FeaLinePts.pts2D[1].y, before[1].y) << "the other segment stays";
    EXPECT_EQ(H().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCodes(), (std::vector<int>{26}));
    EXPECT_TRUE(w.StagingEmpty());
    Undo();
    ASSERT_EQ(p.m_FeaLinePts.pts2D.size(), before.size());
    for (unsigned k = 0; k < before.size(); ++k) EXPECT_EQ(p.m_FeaLinePts.pts2D[k].y, before[k].y);
    w.modelView->GetEditEngine().ReDo();
    EXPECT_NE(p.m_FeaLinePts.pts2D[3].y, before[3].y);
}

TEST_F(PatPencilGrain, ThreeConvertedLinesBecomePencilLinesInPickOrderWithNotchesKeptInStep) {
    if (!view2dtest::HaveShapely()) GTEST_SKIP() << "no python3-shapely";
    CPatView& v = *w.view;
    const qorb::Pnt3 c = Middle(0);
    qorb::CToyMesh& p = Piece(0);
    const int first = p.GetSplineSize();
    const int l0 = AddLine(0, c, c + qorb::Pnt3(30, 0, 0));
    const int l1 = AddLine(0, c, c + qorb::Pnt3(0, 25, 0));
    const int l2 = AddLine(0, c, c + qorb::Pnt3(-20, -10, 0));
    const int behind = AddLine(0, c, c + qorb::Pnt3(10, 10, 0));
    ASSERT_EQ(l0, first);
    qorb::cvector<qorb::CLineArray2D> records;
    for (int s : {l2, l0, l1}) records.push_back(p.m_LineArr[unsigned(s)]);
    p.m_Notch2D.clear();
    for (int line : {l1, behind}) {
        qorb::CNotch2D n;
        n.lineIndex = line;
        n.lineParam = 0.5;
        p.m_Notch2D.push_back(n);
    }
    p.m_Notch3D.clear();
    const unsigned pencils = p.m_PencilLines.size();
    M().SetSelUnwrappedMeshIdx(0);
    v.selLines = List({l2, l0, l1});
    ASSERT_TRUE(v.ConvertSelClinesToFreeline());
    EXPECT_TRUE(v.selLines.empty());
    ASSERT_EQ(p.m_PencilLines.size(), pencils + 3);
    EXPECT_EQ(p.GetSplineSize(), first + 1);
    // The notch on a removed line goes; the one behind moves down by the three removed below it.
    ASSERT_EQ(p.m_Notch2D.size(), 1u);
    EXPECT_EQ(p.m_Notch2D[0].lineIndex, first);
    const std::vector<int> codes = LastCodes();
    EXPECT_EQ(codes, (std::vector<int>{45, 12, 52}));
    EXPECT_TRUE(w.StagingEmpty());
    for (unsigned k = 0; k < 3; ++k) {
        qorb::cvector<qorb::Pnt3> poly;
        poly.push_back(qorb::Pnt3(records[k].segments[0].x, records[k].segments[0].y, 0));
        for (const qorb::Pnt4& s : records[k].segments) poly.push_back(qorb::Pnt3(s.z, s.w, 0));
        const std::vector<double> r = Shapely("a = LineString(" + Coords(poly) + ")\nb = LineString(" +
                                              Coords(p.m_PencilLines[pencils + k].pts2D) +
                                              ")\nprint(1 if a.equals_exact(b, 1e-12) else 0)\n");
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0], 1.0) << "pencil line " << k;
    }
    Undo();
    EXPECT_EQ(p.GetSplineSize(), first + 4);
    EXPECT_EQ(p.m_PencilLines.size(), pencils);
    ASSERT_EQ(p.m_Notch2D.size(), 2u);
    EXPECT_EQ(p.m_Notch2D[1].lineIndex, behind);
    // Nothing picked, or no current piece: nothing is done.
    v.selLines.clear();
    EXPECT_FALSE(v.ConvertSelClinesToFreeline());
    EXPECT_FALSE(v.ConvertSelClinesToGatherLine());
}

TEST_F(PatPencilGrain, AConversionTakesThe3DNotchesAlongAndLeavesALineThatSamplesToNothing) {
    CPatView& v = *w.view;
    const qorb::Pnt3 c = Middle(0);
    qorb::CToyMesh& p = Piece(0);
    const int first = p.GetSplineSize();
    const int l0 = AddLine(0, c, c + qorb::Pnt3(30, 0, 0));
    // A spline of one control point: its sampled record has no segment.
    qorb::CSpline one;
    one.AddCtrlPt(c + qorb::Pnt3(0, 7, 0));
    one.ChangeMode(0);
    p.m_SplineVarray.push_back(one);
    p.m_LineArr.push_back(qorb::CLineArray2D());
    const int dot = first + 1;
    const int behind = AddLine(0, c, c + qorb::Pnt3(10, 10, 0));
    ASSERT_EQ(behind, first + 2);
    p.m_Notch2D.clear();
    p.m_Notch3D.clear();
    for (int line : {l0, behind}) {
        qorb::CNotch3D n;
        n.id2D = line;
        p.m_Notch3D.push_back(n);
    }
    const unsigned pencils = p.m_PencilLines.size();
    M().SetSelUnwrappedMeshIdx(0);
    const int depth = H().GetUndoDepth();
    // Alone, the line that samples to nothing converts nothing, and nothing is staged or recorded.
    v.selLines = List({dot});
    EXPECT_FALSE(v.ConvertSelClinesToFreeline());
    EXPECT_EQ(H().GetUndoDepth(), depth);
    EXPECT_TRUE(w.StagingEmpty());
    EXPECT_EQ(p.GetSplineSize(), first + 3);
    EXPECT_EQ(p.m_PencilLines.size(), pencils);
    EXPECT_EQ(p.m_Notch3D.size(), 2u);
    // Picked with a line that samples: that line alone becomes a pencil line.
    v.selLines = List({dot, l0});
    ASSERT_TRUE(v.ConvertSelClinesToFreeline());
    ASSERT_EQ(p.m_PencilLines.size(), pencils + 1);
    EXPECT_EQ(p.m_PencilLines[pencils].pts2D.size(), 2u);
    ASSERT_EQ(p.GetSplineSize(), first + 2);
    EXPECT_EQ(p.GetSpline(first).size(), 1) << "the one-point spline stays, one index down";
    EXPECT_EQ(p.GetLineSize(), first + 2);
    // The notch of the removed line goes, the one behind it follows its line down.
    ASSERT_EQ(p.m_Notch3D.size(), 1u);
    EXPECT_EQ(p.m_Notch3D[0].id2D, behind - 1);
    EXPECT_EQ(LastCodes(), (std::vector<int>{45, 12, 8}));
    EXPECT_EQ(H().GetUndoDepth(), depth + 1);
    EXPECT_TRUE(w.StagingEmpty());
    Undo();
    EXPECT_EQ(p.GetSplineSize(), first + 3);
    EXPECT_EQ(p.GetLineSize(), first + 3);
    EXPECT_EQ(p.m_PencilLines.size(), pencils);
    ASSERT_EQ(p.m_Notch3D.size(), 2u);
    EXPECT_EQ(p.m_Notch3D[0].id2D, l0);
    EXPECT_EQ(p.m_Notch3D[1].id2D, behind);
}

TEST_F(PatPencilGrain, AGatherLineOnALineOfLength45HasTwoWavesStartingOnIt) {
    if (!view2dtest::HaveShapely()) GTEST_SKIP() << "no python3-shapely";
    CPatView& v = *w.view;
    const qorb::Pnt3 c = Middle(0);
    qorb::CToyMesh& p = Piece(0);
    const qorb::Pnt3 a = c, b = c + qorb::Pnt3(27, 36, 0);  // length 45
    const int s = AddLine(0, a, b);
    p.m_Notch3D.clear();
    p.m_Notch2D.clear();
    const unsigned pencils = p.m_PencilLines.size();
    M().SetSelUnwrappedMeshIdx(0);
    v.selLines = List({s});
    ASSERT_TRUE(v.ConvertSelClinesToGatherLine());
    ASSERT_EQ(p.m_PencilLines.size(), pencils + 1);
    const qorb::cvector<qorb::Pnt3>& g = p.m_PencilLines[pencils].pts2D;
    ASSERT_EQ(g.size(), 33u);
    EXPECT_EQ(LastCodes(), (std::vector<int>{45, 12}));
    const double wave = 22.5;
    // Heights from the chord: 0 at every wave start, the most w/4 at x = w/4, on the left first.
    const double ux = 27.0 / 45, uy = 36.0 / 45;
    auto height = [&](const qorb::Pnt3& q) { return ux * (q.y - a.y) - uy * (q.x - a.x); };
    auto along = [&](const qorb::Pnt3& q) { return ux * (q.x - a.x) + uy * (q.y - a.y); };
    EXPECT_NEAR(height(g[0]), 0, 1e-5);
    EXPECT_NEAR(height(g[4]), wave / 4, 1e-5);
    EXPECT_NEAR(along(g[4]), wave / 4, 1e-5);
    EXPECT_NEAR(height(g[12]), -wave / 4, 1e-5);
    EXPECT_NEAR(along(g[32]), 45, 1e-5);
    const std::vector<double> r = Shapely(
        "line = LineString(" + Coords(Pts({a, b})) + ")\ng = " + Coords(g) +
        "\nprint(max(line.distance(Point(q)) for q in g))\nprint(max(line.distance(Point(g[i])) for i in (0, 16, 32)))\n");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_LE(r[0], wave / 4 + 1e-5);
    EXPECT_NEAR(r[0], wave / 4, 1e-4);
    EXPECT_LE(r[1], 1e-5);
    // A line shorter than 20 is one wave over its whole length.
    const int shortLine = AddLine(0, c, c + qorb::Pnt3(12, 0, 0));
    v.selLines = List({shortLine});
    ASSERT_TRUE(v.ConvertSelClinesToGatherLine());
    const qorb::cvector<qorb::Pnt3>& one = p.m_PencilLines[p.m_PencilLines.size() - 1].pts2D;
    ASSERT_EQ(one.size(), 17u);
    EXPECT_NEAR(one[4].y - c.y, 3.0, 1e-5);
    EXPECT_NEAR(one[16].x - c.x, 12.0, 1e-9);
    EXPECT_EQ(LastCodes(), (std::vector<int>{45, 12}));
    // Each gather line is one step: undone, its line comes back and the gather line goes.
    Undo();
    EXPECT_EQ(p.m_PencilLines.size(), pencils + 1);
    ASSERT_EQ(p.GetSplineSize(), shortLine + 1);
    EXPECT_EQ(p.GetSpline(shortLine).pBack().x, c.x + 12);
    Undo();
    EXPECT_EQ(p.m_PencilLines.size(), pencils);
    ASSERT_EQ(p.GetSplineSize(), s + 1);
    EXPECT_EQ(p.GetSpline(s).p(0).x, a.x);
    EXPECT_EQ(p.GetSpline(s).pBack().y, b.y);
    EXPECT_EQ(p.GetLineSize(), s + 1);
}

TEST_F(PatPencilGrain, RubbersEraseOnTheFourthPassAndCountPerPiece) {
    CPatView& v = *w.view;
    const double px = PerPixel();
    const qorb::Pnt3 c = AwayFromLines(0);
    qorb::CToyMesh& p = Piece(0);
    M().SetSelUnwrappedMeshIdx(0);
    // Pencil lines: the second is emptied in its place on the fourth pass.
    p.m_PencilLines.clear();
    for (int k = 0; k < 3; ++k) {
        qorb::CFreehandLine f;
        f.pts2D.push_back(c + qorb::Pnt3(-20 * px, (k - 1) * 20 * px, 0));
        f.pts2D.push_back(c + qorb::Pnt3(20 * px, (k - 1) * 20 * px, 0));
        p.m_PencilLines.push_back(f);
    }
    const CPoint onSecond = At(c), onThird = At(c + qorb::Pnt3(0, 20 * px, 0));
    const int depth = H().GetUndoDepth();
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(v.DeleteFreehandLnByRubber(onSecond));
    EXPECT_TRUE(v.DeleteFreehandLnByRubber(onThird));
    EXPECT_EQ(p.m_PencilLines[1].pts2D.size(), 2u);
    EXPECT_EQ(H().GetUndoDepth(), depth);
    // Another piece made current keeps no counts of this one.
    M().SetSelUnwrappedMeshIdx(1);
    v.DeleteFreehandLnByRubber(At(Middle(1)));
    M().SetSelUnwrappedMeshIdx(0);
    for (int k = 0; k < 3; ++k) v.DeleteFreehandLnByRubber(onSecond);
    EXPECT_EQ(p.m_PencilLines[1].pts2D.size(), 2u) << "the count started again";
    v.DeleteFreehandLnByRubber(onSecond);
    ASSERT_EQ(p.m_PencilLines.size(), 3u);
    EXPECT_TRUE(p.m_PencilLines[1].pts2D.empty());
    EXPECT_EQ(p.m_PencilLines[2].pts2D.size(), 2u);
    EXPECT_EQ(LastCodes(), (std::vector<int>{13}));
    EXPECT_TRUE(v.freehandHitsReset);
    EXPECT_TRUE(w.StagingEmpty());
    v.showFreehandLines = false;
    EXPECT_FALSE(v.DeleteFreehandLnByRubber(onThird));
    v.showFreehandLines = true;
    // Lines: the fourth pass deletes the line with the notch on it (codes with 52).
    const int l = AddLine(0, c + qorb::Pnt3(-20 * px, 40 * px, 0), c + qorb::Pnt3(20 * px, 40 * px, 0));
    p.m_Notch2D.clear();
    p.m_Notch3D.clear();
    qorb::CNotch2D n;
    n.lineIndex = l;
    p.m_Notch2D.push_back(n);
    const int lines = p.GetSplineSize();
    v.boundLineRubberReset = true;
    const CPoint onLine = At(c + qorb::Pnt3(0, 40 * px, 0));
    for (int k = 0; k < 3; ++k) v.DeleteBoundLineByRubber(onLine);
    EXPECT_EQ(p.GetSplineSize(), lines);
    EXPECT_TRUE(v.DeleteBoundLineByRubber(onLine));
    EXPECT_EQ(p.GetSplineSize(), lines - 1);
    EXPECT_EQ(p.GetLineSize(), lines - 1);
    EXPECT_TRUE(p.m_Notch2D.empty());
    EXPECT_EQ(LastCodes(), (std::vector<int>{52, 45}));
    EXPECT_TRUE(w.StagingEmpty());
    Undo();
    EXPECT_EQ(p.GetSplineSize(), lines);
    EXPECT_EQ(p.m_Notch2D.size(), 1u);
    // Arrows: the fourth pass; the 2D grain line at the first.
    p.m_Arrows.clear();
    qorb::CGline g;
    p.CreateOneArrow2D(c + qorb::Pnt3(-20 * px, -40 * px, 0), c + qorb::Pnt3(20 * px, -40 * px, 0), 0, g.seg2D);
    p.m_Arrows.push_back(g);
    const CPoint onArrow = At(c + qorb::Pnt3(0, -40 * px, 0));
    for (int k = 0; k < 3; ++k) v.Delete3DGLnByRubber(onArrow);
    EXPECT_EQ(p.m_Arrows.size(), 1u);
    v.Delete3DGLnByRubber(onArrow);
    EXPECT_TRUE(p.m_Arrows.empty());
    EXPECT_EQ(LastCodes(), (std::vector<int>{10}));
    p.m_GLines2D.clear();
    qorb::C3DLine gl;
    gl.cpt[0] = c + qorb::Pnt3(-20 * px, -60 * px, 0);
    gl.cpt[1] = c + qorb::Pnt3(20 * px, -60 * px, 0);
    p.m_GLines2D.push_back(gl);
    EXPECT_FALSE(v.Delete2DGLineByRubber(onArrow)) << "beside the line";
    EXPECT_TRUE(v.Delete2DGLineByRubber(At(c + qorb::Pnt3(0, -60 * px, 0))));
    EXPECT_TRUE(p.m_GLines2D.empty());
    EXPECT_EQ(LastCodes(), (std::vector<int>{22}));
    EXPECT_TRUE(w.StagingEmpty());
}

TEST_F(PatPencilGrain, EachRubberErasureUndoesAndEachCountBelongsToItsItem) {
    CPatView& v = *w.view;
    const double px = PerPixel();
    const qorb::Pnt3 c = AwayFromLines(0);
    auto at = [&](double dy) { return c + qorb::Pnt3(0, dy * px, 0); };
    auto across = [&](double dy, double half = 20) {
        return std::pair{c + qorb::Pnt3(-half * px, dy * px, 0), c + qorb::Pnt3(half * px, dy * px, 0)};
    };
    qorb::CToyMesh& p = Piece(0);
    M().SetSelUnwrappedMeshIdx(0);
    p.m_Notch2D.clear();
    p.m_Notch3D.clear();
    // A pencil line erased (13) and brought back by one undo.
    p.m_PencilLines.clear();
    qorb::CFreehandLine f;
    f.pts2D.push_back(across(0).first);
    f.pts2D.push_back(across(0).second);
    p.m_PencilLines.push_back(f);
    v.freehandHitsReset = true;
    for (int k = 0; k < 4; ++k) v.DeleteFreehandLnByRubber(At(at(0)));
    ASSERT_TRUE(p.m_PencilLines[0].pts2D.empty());
    EXPECT_EQ(LastCodes(), (std::vector<int>{13}));
    Undo();
    ASSERT_EQ(p.m_PencilLines.size(), 1u);
    EXPECT_EQ(p.m_PencilLines[0].pts2D.size(), 2u);
    EXPECT_TRUE(w.StagingEmpty());

    // Lines a and b: a goes on its fourth pass and b takes its index, whose count starts again.
    const int la = AddLine(0, across(40).first, across(40).second);
    const int lb = AddLine(0, across(60).first, across(60).second);
    ASSERT_EQ(lb, la + 1);
    v.boundLineRubberReset = true;
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(v.DeleteBoundLineByRubber(At(at(40))));
    ASSERT_EQ(p.GetSplineSize(), la + 1);
    EXPECT_EQ(p.GetSpline(la).p(0).y, across(60).first.y);
    EXPECT_EQ(LastCodes(), (std::vector<int>{45}));
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(v.DeleteBoundLineByRubber(At(at(60))));
    EXPECT_EQ(p.GetSplineSize(), la + 1) << "the fifth pass over the index was b's first";
    // A line added after the counts were made lies outside them: passes over it change nothing.
    const int lc = AddLine(0, across(20).first, across(20).second);
    ASSERT_EQ(lc, la + 1);
    const int depth = H().GetUndoDepth();
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(v.DeleteBoundLineByRubber(At(at(20))));
    EXPECT_EQ(p.GetSplineSize(), la + 2);
    EXPECT_EQ(H().GetUndoDepth(), depth);
    EXPECT_TRUE(w.StagingEmpty());
    // b's own count went on: its fourth pass erases it, and line c moves down.
    EXPECT_TRUE(v.DeleteBoundLineByRubber(At(at(60))));
    ASSERT_EQ(p.GetSplineSize(), la + 1);
    EXPECT_EQ(p.GetSpline(la).p(0).y, across(20).first.y);
    Undo();
    ASSERT_EQ(p.GetSplineSize(), la + 2);
    EXPECT_EQ(p.GetSpline(la).p(0).y, across(60).first.y);
    Undo();
    ASSERT_EQ(p.GetSplineSize(), la + 2);
    EXPECT_EQ(p.GetSpline(la).p(0).y, across(40).first.y);
    EXPECT_EQ(p.GetSpline(lb).p(0).y, across(60).first.y);
    EXPECT_EQ(p.GetLineSize(), la + 2);

    // Two arrows, each counting its own passes; the other's count starts again after an erasure.
    p.m_Arrows.clear();
    for (const double dy : {-40.0, -60.0}) {
        qorb::CGline g;
        p.CreateOneArrow2D(across(dy).first, across(dy).second, 0, g.seg2D);
        p.m_Arrows.push_back(g);
    }
    v.arrowHitsReset = true;
    for (int k = 0; k < 3; ++k) {
        v.Delete3DGLnByRubber(At(at(-40)));
        v.Delete3DGLnByRubber(At(at(-60)));
    }
    EXPECT_EQ(p.m_Arrows.size(), 2u);
    v.Delete3DGLnByRubber(At(at(-60)));
    ASSERT_EQ(p.m_Arrows.size(), 1u);
    EXPECT_EQ(p.m_Arrows[0].seg2D[0].y, across(-40).first.y) << "the second arrow went on its own fourth pass";
    EXPECT_EQ(LastCodes(), (std::vector<int>{10}));
    for (int k = 0; k < 3; ++k) v.Delete3DGLnByRubber(At(at(-40)));
    EXPECT_EQ(p.m_Arrows.size(), 1u);
    Undo();
    ASSERT_EQ(p.m_Arrows.size(), 2u);
    EXPECT_EQ(p.m_Arrows[1].seg2D[0].y, across(-60).first.y);
    EXPECT_TRUE(w.StagingEmpty());

    // The 2D grain line, erased at the first hit (22) and back by one undo.
    p.m_GLines2D.clear();
    qorb::C3DLine gl;
    gl.cpt[0] = across(-80).first;
    gl.cpt[1] = across(-80).second;
    p.m_GLines2D.push_back(gl);
    ASSERT_TRUE(v.Delete2DGLineByRubber(At(at(-80))));
    EXPECT_TRUE(p.m_GLines2D.empty());
    EXPECT_EQ(LastCodes(), (std::vector<int>{22}));
    Undo();
    ASSERT_EQ(p.m_GLines2D.size(), 1u);
    EXPECT_EQ(p.m_GLines2D[0].cpt[0].x, gl.cpt[0].x);
    EXPECT_EQ(p.m_GLines2D[0].cpt[1].y, gl.cpt[1].y);
    EXPECT_TRUE(w.StagingEmpty());
}

TEST_F(PatPencilGrain, TheGatherLineAndTheGrainLinePreviewAreDrawn) {
    CPatView& v = *w.view;
    const double px = PerPixel();
    const qorb::Pnt3 c = AwayFromLines(0);
    qorb::CToyMesh& p = Piece(0);
    p.m_PencilColor = 0x00FF00;  // green
    EditPiece(0);
    const qorb::Pnt3 a = c - qorb::Pnt3(120 * px, 0, 0);
    const int s = AddLine(0, a, a + qorb::Pnt3(240 * px, 0, 0));
    p.m_Notch3D.clear();
    M().SetSelUnwrappedMeshIdx(0);
    v.selLines = List({s});
    ASSERT_TRUE(v.ConvertSelClinesToGatherLine());
    const qorb::cvector<qorb::Pnt3>& g = p.m_PencilLines[p.m_PencilLines.size() - 1].pts2D;
    const view2dtest::Frame f = view2dtest::RenderAndRead(v, "gather_line");
    // The dashed line: green within two pixels of most of its points.
    auto green = [&](const view2dtest::Frame& fr, CPoint at) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const std::uint32_t q = fr.At(at.x + dx, at.y + dy);
                if (((q >> 8) & 0xFF) > 150 && ((q >> 16) & 0xFF) < 120 && (q & 0xFF) < 120) return true;
            }
        return false;
    };
    int inked = 0;
    for (const qorb::Pnt3& q : g) inked += green(f, At(q)) ? 1 : 0;
    EXPECT_GE(inked, int(g.size()) * 3 / 4) << inked << " of " << g.size();
    EXPECT_FALSE(green(f, At(c + qorb::Pnt3(0, 60 * px, 0))));
    // The grain line being drawn is the piece's own line, drawn with the piece.
    p.m_GLines2D.clear();
    v.DrawGrainline();
    const QPoint from = Q(c + qorb::Pnt3(0, 40 * px, 0));
    Click(from);
    const view2dtest::Frame before = view2dtest::RenderAndRead(v);
    // With Shift there is no axis guide: what changes is the preview alone.
    w.Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    Move(from + QPoint(0, -80));
    const view2dtest::Frame after = view2dtest::RenderAndRead(v, "grain_line_preview");
    w.Key(QEvent::KeyRelease, Qt::Key_Shift);
    EXPECT_FALSE(v.aidLinesValid);
    int changed = 0;
    for (int k = 10; k < 70; k += 5) changed += before.At(from.x(), from.y() - k) != after.At(from.x(), from.y() - k) ? 1 : 0;
    EXPECT_GE(changed, 10);
    Click(from, Qt::RightButton);
    EXPECT_TRUE(p.m_GLines2D.empty());
}

} // namespace
