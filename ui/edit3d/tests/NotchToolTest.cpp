// The notch and point tools of the 3D view under real Qt input: the notch tool's click puts one
// notch on both pieces of the seam as one undo step, the point tool's click a numbered mark; and the
// marks' own operations.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/mesh/GeoAngles.h"
#include "qorb/Stream.h"
#include "ui/edit3d/tests/LineMakingFixture.h"
#include "ui/edit3d/tests/NotchSeamFixture.h"
#include "ui/view3d/tests/FrameCapture.h"

using linetest::LineMaking;
using qorb::Pnt3;

namespace {

class NotchTool : public LineMaking {
protected:
    void SetUp() override {
        LineMaking::SetUp();
        seam = Line(5, -100, 5, 100);
        ASSERT_GE(seam, 0);
        notchfix::AddSeamPieces(*Model(), {Pnt3(5, 0, 0), Pnt3(1, 0, 0), Pnt3(0, 1, 0), 300},
                                Net().GetCLine(unsigned(seam)), 1);
        w.frame.SetActiveView(nullptr);
        w.frame.SetActiveView(w.view);
    }
    qorb::CToyMesh& Piece(int i) { return *w.doc.GetUnwrappedMesh(i); }
    std::string Notches() {
        qorb::CmemStream s;
        for (int i = 0; i < 2; ++i)
            for (const qorb::CNotch3D& n : Piece(i).m_Notch3D) n.SaveV100(s);
        return std::string(reinterpret_cast<const char*>(s.data()), s.size());
    }
    std::vector<int> LastCodes() {
        const qorb::cvector<int> c = E().m_undo.GetStepCodes(E().m_undo.GetCurrentStep());
        return std::vector<int>(c.begin(), c.end());
    }
    QPoint At(double x, double y) {
        const CPoint p = Screen(Pnt3(x, y, 0));
        return QPoint(p.x, p.y);
    }
    int seam = -1;
};

}  // namespace

TEST_F(NotchTool, CommandGivenTwiceLeavesTheTool) {
    w.view->ToggleNotchTool();
    EXPECT_EQ(w.view->GetToolMode(), TOOL_NOTCH);
    EXPECT_EQ(w.Prompt(), CString("在纸样的边界上点击绘制点位，或者右击结束操作。"));
    w.view->ToggleNotchTool();
    EXPECT_EQ(w.view->GetToolMode(), TOOL_NONE);
    w.view->OnPointTool();
    EXPECT_EQ(w.view->GetToolMode(), TOOL_POINT);
    EXPECT_EQ(w.Prompt(), CString("左击在面片上绘制点，或者右击结束操作。"));
}

TEST_F(NotchTool, ClickOnTheSeamNotchesBothPiecesInOneUndoStep) {
    w.view->ToggleNotchTool();
    const std::string none = Notches();
    // Off every line the click is not the tool's.
    w.Mouse(QEvent::MouseMove, Qt::NoButton, At(-60, 40));
    w.Click(Qt::LeftButton, At(-60, 40));
    EXPECT_FALSE(E().m_undo.CanUndo());

    w.Mouse(QEvent::MouseMove, Qt::NoButton, At(5, 17));
    EXPECT_EQ(w.view->m_nHoverLine, seam);
    EXPECT_TRUE(w.view->m_bNotchHover);
    ASSERT_TRUE(w.view->m_bSnapIsVertex);
    w.Click(Qt::LeftButton, At(5, 17));
    ASSERT_EQ(Piece(0).m_Notch3D.size(), 1u);
    ASSERT_EQ(Piece(1).m_Notch3D.size(), 1u);
    EXPECT_EQ(Piece(0).m_Notch3D[0].groupId, Piece(1).m_Notch3D[0].groupId);
    EXPECT_EQ(Piece(0).m_Notch3D[0].groupId, E().m_lastNotch3DId);
    // The click goes where the hover found the pieces' boundary.
    EXPECT_NEAR(Piece(0).m_Notch3D[0].lines[0].cpt[0].y, w.view->m_ptSnap.y, 2 * UnitsPerPixel());
    EXPECT_NEAR(Piece(0).m_Notch3D[0].lines[0].cpt[0].x, 5, 1e-9);
    EXPECT_TRUE(w.doc.State().m_bNotchesChanged);
    EXPECT_EQ(LastCodes(), std::vector<int>{6});
    const std::string placed = Notches();

    // Undo through the real history gives both pieces their records back byte for byte; redo again.
    E().UnDo();
    EXPECT_EQ(Notches(), none);
    E().ReDo();
    EXPECT_EQ(Notches(), placed);
    EXPECT_TRUE(E().m_notchedPieces.empty());
}

TEST_F(NotchTool, PointClickPlacesANumberedMarkAsOneStep) {
    w.view->OnPointTool();
    w.doc.State().m_MarkType = 1;
    // Off the pieces: no mark, no step.
    w.Click(Qt::LeftButton, QPoint(2, 2));
    EXPECT_FALSE(E().m_undo.CanUndo());
    w.Click(Qt::LeftButton, At(40, -30));
    ASSERT_EQ(Piece(1).m_MarkPts.size(), 1u);
    EXPECT_TRUE(Piece(0).m_MarkPts.empty());
    const qorb::CMarkPoint& m = Piece(1).m_MarkPts[0];
    EXPECT_EQ(m.number, 1);
    EXPECT_EQ(w.view->m_nLastMarkId, 1);
    EXPECT_EQ(m.kind, 1);
    EXPECT_EQ(w.view->m_nSelPiece, 1);
    EXPECT_EQ(LastCodes(), std::vector<int>{15});
    // The flat point: the centre on the pattern, which runs along y, 300 further on.
    EXPECT_NEAR(m.basePt2D.x, m.ctrlPts[0].y + 300, 1e-9);
    EXPECT_NEAR(m.basePt2D.y, m.ctrlPts[0].x - 5, 1e-9);
    E().UnDo();
    EXPECT_TRUE(Piece(1).m_MarkPts.empty());
    E().ReDo();
    EXPECT_EQ(Piece(1).m_MarkPts.size(), 1u);
}

TEST_F(NotchTool, MarkPointsAroundTheirCentreMovedAndDeleted) {
    qorb::CToyMesh& p = Piece(0);
    const QPoint at = At(-40, 20);
    ASSERT_TRUE(E().AddMarkPoint(at.x(), at.y(), 0, 2.0, &p, 0.15));
    ASSERT_EQ(p.m_MarkPts.size(), 1u);
    const qorb::CMarkPoint& m = p.m_MarkPts[0];
    EXPECT_TRUE(m.show2D && m.show3D);
    EXPECT_NEAR(m.ctrlPts[0].z, 0.15, 1e-9);  // lifted along the face normal (+z)
    const Pnt3 c = m.ctrlPts[0];
    for (int i = 1; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR((m.ctrlPts[i] - c).GetLength(), 2.0, 1e-9);
        const Pnt3 a = m.ctrlPts[i] - c, b = m.ctrlPts[i % 8 + 1] - c;
        EXPECT_NEAR(ComputeAngleOf2Vectors(a, b), M_PI / 4, 1e-9);
        EXPECT_NEAR(m.ctrlBary[i].x + m.ctrlBary[i].y + m.ctrlBary[i].z, 1, 1e-9);
    }
    // The pixel to the right shows the face: the first outer point lies along +x.
    EXPECT_GT(m.ctrlPts[1].x - c.x, 1.99);
    // Off the piece nothing is placed.
    EXPECT_FALSE(E().AddMarkPoint(2, 2, 0, 2.0, &p, 0.15));

    ASSERT_TRUE(E().AddMarkPoint(At(-60, 20).x(), At(-60, 20).y(), 1, 3.0, &p, 0.15));
    p.m_MarkPts[0].number = 7;
    p.m_MarkPts[1].number = 8;
    const QPoint to = At(-20, -50);
    ASSERT_TRUE(E().MoveMarkPoint(&p, to.x(), to.y(), 0));
    ASSERT_EQ(p.m_MarkPts.size(), 2u);
    EXPECT_EQ(p.m_MarkPts[0].number, 7);
    EXPECT_NEAR(p.m_MarkPts[0].ctrlPts[0].y, -50, 2 * UnitsPerPixel());
    EXPECT_EQ(p.m_MarkPts[1].number, 8);
    EXPECT_FALSE(E().MoveMarkPoint(&p, to.x(), to.y(), 2));

    // The snapshot the first mark left is the point tool's step (or the drag's), taken there.
    w.doc.State().m_Pending.m_MarkBackups.clear();
    EXPECT_FALSE(E().DeleteSelMarkPoints(0, 5));
    EXPECT_FALSE(E().DeleteSelMarkPoints(2, 0));  // the work slot is no piece
    const int modified = w.doc.modifyCount;
    ASSERT_TRUE(E().DeleteSelMarkPoints(0, 0));
    ASSERT_EQ(p.m_MarkPts.size(), 1u);
    EXPECT_EQ(p.m_MarkPts[0].number, 8);
    EXPECT_EQ(LastCodes(), std::vector<int>{16});
    EXPECT_EQ(w.doc.modifyCount, modified + 1);
    E().UnDo();
    EXPECT_EQ(p.m_MarkPts.size(), 2u);
    EXPECT_TRUE(Piece(1).m_MarkPts.empty());
}

TEST_F(NotchTool, DraggedArrowStartRebuildsTheBoundaryArrowWithItsHead) {
    qorb::CToyMesh& p = Piece(0);
    CModelView& v = *w.view;
    qorb::CGline arrow;
    arrow.endPts[1] = Pnt3(5, -62.5, 0);
    arrow.endFaces[1] = linetest::FaceAt(p, 4.99, -62.5);
    arrow.branchLength = 20;
    ASSERT_TRUE(p.GetF(arrow.endFaces[1]).IsBoundary());
    const QPoint at = At(5, 20);
    // Only the grabbed start handle rebuilds.
    v.m_nArrowIndex = 0;
    v.m_nArrowGrabPart = 1;
    EXPECT_FALSE(E().AdjustDirectionArrow(at.x(), at.y(), &p, arrow));
    v.m_nArrowGrabPart = 0;
    EXPECT_FALSE(E().AdjustDirectionArrow(at.x(), at.y(), nullptr, arrow));
    ASSERT_TRUE(E().AdjustDirectionArrow(at.x(), at.y(), &p, arrow));
    EXPECT_NEAR(arrow.endPts[0].x, 5, 1e-9);
    EXPECT_NEAR(arrow.endPts[0].y, 20, 2 * UnitsPerPixel());
    ASSERT_FALSE(arrow.partPts[0].empty());
    // The head at the tip: branches 15 degrees either side of the way back up the trunk, each as long
    // as the arrow's length value (within the pixel the head points are picked at). The trunk runs
    // along the piece's edge, so only the branch on the piece's side can be cut on its surface.
    const Pnt3 T = arrow.endPts[1], back(0, 1, 0);
    int made = 0;
    for (int k = 1; k < 3; ++k) {
        SCOPED_TRACE(k);
        if (arrow.partPts[k].empty()) continue;
        ++made;
        const Pnt3 b = arrow.endPts[k + 1] - T;
        EXPECT_LT(arrow.endPts[k + 1].x, 5);
        EXPECT_NEAR(b.GetLength(), 20, 1.5 * UnitsPerPixel());
        EXPECT_NEAR(ComputeAngleOf2Vectors(b, back), 0.2617993877991494, 1.5 * UnitsPerPixel() / 20);
    }
    EXPECT_EQ(made, 1);
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(arrow.endBary[k].x + arrow.endBary[k].y + arrow.endBary[k].z, 1, 1e-9);

    // A start dragged off the boundary (into the piece) makes a straight inner arrow to the old tip.
    const QPoint inside = At(-50, 10);
    ASSERT_TRUE(E().AdjustDirectionArrow(inside.x(), inside.y(), &p, arrow));
    EXPECT_NEAR(arrow.endPts[0].x, -50, 2 * UnitsPerPixel());
    EXPECT_NEAR((arrow.endPts[1] - T).GetLength(), 0, 1e-9);
}

TEST_F(NotchTool, AHoveredTuckLineIsNeverNotched) {
    Net().GetCLine(unsigned(seam)).SetType(qorb::C3DLine::kTuck);
    w.view->ToggleNotchTool();
    w.Mouse(QEvent::MouseMove, Qt::NoButton, At(5, 17));
    ASSERT_EQ(w.view->m_nHoverLine, seam);
    EXPECT_FALSE(w.view->OnLButtonDownNotch(At(5, 17).x(), At(5, 17).y()));
    EXPECT_TRUE(Piece(0).m_Notch3D.empty());
    EXPECT_TRUE(Piece(1).m_Notch3D.empty());
    EXPECT_FALSE(E().m_undo.CanUndo());
}


TEST_F(NotchTool, TheHoverShowsItsSnapCrossAndTheClickedNotchShowsOnBothPieces) {
    CModelView& v = *w.view;
    const int W = v.GetGL().Width();
    auto pixel = [&](const std::vector<std::uint8_t>& px, int x, int y) {
        const size_t i = (size_t(y) * size_t(W) + size_t(x)) * 4;
        return std::array<int, 3>{px[i], px[i + 1], px[i + 2]};
    };
    auto rgb = [](COLORREF c) { return std::array<int, 3>{int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c))}; };
    // The cross: each diagonal through the hover mark, 8 pixels each way, the seam's own column aside;
    // the mark and the cross's ends are whole pixels apart from its centre, so the best of the rows round it.
    auto crossPixels = [&](const std::vector<std::uint8_t>& px, const CPoint& at, const std::array<int, 3>& c) {
        int total = 0;
        for (int slope : {1, -1}) {
            int best = 0;
            for (int dy = -2; dy <= 2; ++dy) {
                int n = 0;
                for (int k = -7; k <= 7; ++k)
                    if (std::abs(k) > 1) n += pixel(px, at.x + k, at.y + dy + slope * k) == c;
                best = std::max(best, n);
            }
            total += best;
        }
        return total;
    };
    // Notch pixels left and right of the seam near the hover mark.
    auto notchPixels = [&](const std::vector<std::uint8_t>& px, const CPoint& at, int side) {
        int n = 0;
        for (int y = at.y - 15; y <= at.y + 15; ++y)
            for (int x = at.x - 15; x <= at.x + 15; ++x)
                if ((x - at.x) * side > 1 && pixel(px, x, y) == rgb(v.m_Colors.crNotch)) ++n;
        return n;
    };
    const std::array<int, 3> contrast = rgb(0xFFFFFF - (v.m_Colors.crModel & 0xFFFFFF));
    v.ToggleNotchTool();
    const CPoint mark(At(5, 17).x(), At(5, 17).y());
    const std::vector<std::uint8_t> before = viewtest::RenderAndRead(v);
    EXPECT_EQ(crossPixels(before, mark, contrast), 0);

    w.Mouse(QEvent::MouseMove, Qt::NoButton, At(5, 17));
    ASSERT_TRUE(v.m_bSnapIsVertex);
    EXPECT_NEAR(v.m_ptHoverMark.x, mark.x, 1);
    const std::vector<std::uint8_t> hover = viewtest::RenderAndRead(v, "notch_hover_cross");
    // The cross in its own colour, unlit, in front of the surface.
    EXPECT_GE(crossPixels(hover, v.m_ptHoverMark, contrast), 20);
    EXPECT_EQ(notchPixels(hover, v.m_ptHoverMark, -1), 0);
    EXPECT_EQ(notchPixels(hover, v.m_ptHoverMark, 1), 0);

    const CPoint at = v.m_ptHoverMark;
    w.Click(Qt::LeftButton, At(5, 17));
    ASSERT_EQ(Piece(0).m_Notch3D.size(), 1u);
    ASSERT_EQ(Piece(1).m_Notch3D.size(), 1u);
    w.Mouse(QEvent::MouseMove, Qt::NoButton, At(-60, 40));
    const std::vector<std::uint8_t> placed = viewtest::RenderAndRead(v, "notch_on_both_pieces");
    EXPECT_GE(notchPixels(placed, at, -1), 5);
    EXPECT_GE(notchPixels(placed, at, 1), 5);
    // Hidden by the notch switch.
    v.m_bShowNotches = false;
    const std::vector<std::uint8_t> off = viewtest::RenderAndRead(v);
    EXPECT_EQ(notchPixels(off, at, -1) + notchPixels(off, at, 1), 0);
    v.m_bShowNotches = true;
    // Undone, the marks leave the frame.
    E().UnDo();
    const std::vector<std::uint8_t> undone = viewtest::RenderAndRead(v);
    EXPECT_EQ(notchPixels(undone, at, -1) + notchPixels(undone, at, 1), 0);
}

namespace {

// Nested closed loops of four straight lines each beside the seam, as the loops where two parts of a
// toy meet: the line of one loop under the cursor pairs with the nearest line of another.
class NotchLoops : public NotchTool {
protected:
    // The loop's lines bottom, right, top, left; a closed fit spline (mode 4) holds them, open mode 1.
    std::vector<int> Loop(double x0, double y0, double x1, double y1, bool closed = true) {
        const std::vector<int> sides = {Line(x0, y0, x1, y0), Line(x1, y0, x1, y1), Line(x1, y1, x0, y1), Line(x0, y1, x0, y0)};
        qorb::cvector<int> ids;
        for (int i : sides) {
            EXPECT_GE(i, 0);
            ids.push_back(Net().GetCLine(unsigned(i)).id);
        }
        qorb::C3DSpline sp;
        sp.ChangeMode(closed ? 4 : 1);
        sp.SetID(100 + Model()->GetFitsplineVarraySize());
        sp.SetClineIdOf3DSpline(ids);
        Model()->AddA3DSpline(sp);
        return sides;
    }
    // The paired line for a cursor on (x, y) and the line of the given index; -1 for none.
    int Paired(double x, double y, int line) {
        int out = -7;
        const QPoint p = At(x, y);
        if (!w.view->FindPairedNotchLine(p.x(), p.y(), line, out)) return -1;
        return out;
    }
};

}  // namespace

TEST_F(NotchLoops, ALoopLinePairsWithTheNearestLineOfAnotherClosedLoop) {
    enum { kBottom, kRight, kTop, kLeft };
    const std::vector<int> A = Loop(-75, -15, -45, 15), B = Loop(-79, -19, -41, 19), C = Loop(-93, -33, -27, 33);
    struct Case {
        double x, y;
        int line, paired;
    };
    const Case cases[] = {
        {-45, 5, A[kRight], B[kRight]},     // 4 units to B, 18 to C
        {-62, 15, A[kTop], B[kTop]},
        {-79, -3, B[kLeft], A[kLeft]},      // from the middle loop inwards, not outwards to C
        {-63, -33, C[kBottom], B[kBottom]},
        {5, 17, seam, -1},                  // the seam is in no loop
        {-60, 0, A[kRight], -1},            // the cursor is not on the line
        {-45, 5, -1, -1},
        {-45, 5, int(Net().GetCLineSize()), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " line " << c.line);
        EXPECT_EQ(Paired(c.x, c.y, c.line), c.paired);
    }
    // The middle loop opened: its lines pair with nothing, and the inner loop looks past it.
    Model()->GetOneFitSpline(1).ChangeMode(1);
    EXPECT_EQ(Paired(-45, 5, A[kRight]), C[kRight]);
    EXPECT_EQ(Paired(-41, 5, B[kRight]), -1);
}

TEST_F(NotchLoops, AClickOnALoopLineNotchesThePiecesOfBothLoopsInOneGroup) {
    // The seam in one loop; a line 3.5 units along it in another, bounding a third piece of its own.
    const int other = Line(8.5, -100, 8.5, 100);
    ASSERT_GE(other, 0);
    for (int line : {seam, other}) {
        qorb::C3DSpline sp;
        sp.ChangeMode(4);
        sp.SetID(100 + line);
        qorb::cvector<int> ids;
        ids.push_back(Net().GetCLine(unsigned(line)).id);
        sp.SetClineIdOf3DSpline(ids);
        Model()->AddA3DSpline(sp);
    }
    Model()->InsertOneUnwrappedMesh(Model()->GetUnwrappedMeshSize() - 1,
                                    notchfix::MakeSeamPiece(Model()->Get3DMesh(), {Pnt3(8.5, 0, 0), Pnt3(1, 0, 0), Pnt3(0, 1, 0), 600},
                                                            Net().GetCLine(unsigned(other)), 1, 3));
    ASSERT_EQ(w.doc.GetUnwrappedMeshSize(), 4);
    w.view->ToggleNotchTool();
    w.Mouse(QEvent::MouseMove, Qt::NoButton, At(5, 17));
    ASSERT_EQ(w.view->m_nHoverLine, seam);
    int paired = -1;
    ASSERT_TRUE(w.view->FindPairedNotchLine(w.view->m_ptHoverMark.x, w.view->m_ptHoverMark.y, seam, paired));
    EXPECT_EQ(paired, other);
    w.Click(Qt::LeftButton, At(5, 17));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(Piece(i).m_Notch3D.size(), 1u);
        EXPECT_EQ(Piece(i).m_Notch3D[0].groupId, E().m_lastNotch3DId);
    }
    // On the seam for the two halves, on the paired line for the third piece, level with the click.
    EXPECT_NEAR(Piece(0).m_Notch3D[0].lines[0].cpt[0].x, 5, 1e-9);
    EXPECT_NEAR(Piece(1).m_Notch3D[0].lines[0].cpt[0].x, 5, 1e-9);
    EXPECT_NEAR(Piece(2).m_Notch3D[0].lines[0].cpt[0].x, 8.5, 1e-9);
    EXPECT_NEAR(Piece(2).m_Notch3D[0].lines[0].cpt[0].y, Piece(0).m_Notch3D[0].lines[0].cpt[0].y, 2 * UnitsPerPixel());
    EXPECT_EQ(LastCodes(), std::vector<int>{6});
    E().UnDo();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Piece(i).m_Notch3D.empty());
}

TEST_F(NotchTool, UnderAHoveredLineEndFeatureAndTuckLinesTakeNoNotch) {
    // A cutting line that ends on the seam: hovering its end hovers a control point, so the click
    // notches every line under it but the base feature lines (types 6, 7) and the tucks (8).
    const int ender = Line(-60, 17, 5, 17);
    ASSERT_GE(ender, 0);
    struct Case {
        int seamType;
        double y;  // where on the seam the hover and the click go
        bool notched;
    };
    const Case cases[] = {
        {qorb::C3DLine::kCuttingLine, 17, true}, {7, 17, false}, {6, 17, false}, {qorb::C3DLine::kTuck, 17, false},
        {7, -30, true},  // away from the end the hovered feature line is the target alone
    };
    w.view->ToggleNotchTool();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.seamType << " at " << c.y);
        Net().GetCLine(unsigned(seam)).SetType(c.seamType);
        w.Mouse(QEvent::MouseMove, Qt::NoButton, At(5, c.y));
        EXPECT_EQ(w.view->m_nHoverCtrlPt >= 0, c.y == 17);
        ASSERT_TRUE(w.view->m_bNotchHover);
        const int steps = E().m_undo.GetCurrentStep();
        EXPECT_TRUE(w.view->OnLButtonDownNotch(At(5, c.y).x(), At(5, c.y).y()));
        EXPECT_EQ(Piece(0).m_Notch3D.size(), c.notched ? 1u : 0u);
        EXPECT_EQ(Piece(1).m_Notch3D.size(), c.notched ? 1u : 0u);
        EXPECT_EQ(E().m_undo.GetCurrentStep(), c.notched ? steps + 1 : steps);
        if (c.notched) {
            EXPECT_NEAR(Piece(0).m_Notch3D[0].lines[0].cpt[0].y, c.y, 2 * UnitsPerPixel());
        }
        for (int i = 0; i < 2; ++i) Piece(i).m_Notch3D.clear();
    }
}
