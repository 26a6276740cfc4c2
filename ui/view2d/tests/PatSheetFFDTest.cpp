// The free-form deformation tool driven by real Qt mouse events on a piece of the sample design: the
// box becomes a lattice whose patch is held to a numpy tensor-product quadratic Bernstein evaluation
// (the identity while undeformed), the picks and the turn, the releases that end the tool or commit
// one undo step, the freeze command, and the lattice found in the frame by its pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "PieceRecords.h"
#include "PythonRows.h"
#include "model/ZModel.h"

using view2dtest::Num;
using view2dtest::PatViewWindow;
using view2dtest::PythonRows;

namespace {

class PatSheetFFD : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        for (int i = 0; i + 1 < M().GetUnwrappedMeshSize(); ++i) w.doc.State().m_EditPieces.push_back(Piece(i).m_MeshId);
        w.view->ZoomAll();
        w.view->Render();
        M().AddSelUnwrappedMeshIdx(0);
        M().SetSelUnwrappedMeshIdx(0);
        w.view->OnSheetFFD();
        ASSERT_EQ(w.view->GetToolMode(), 33);
    }
    qorb::ZModel& M() { return *w.Model(); }
    qorb::CToyMesh& Piece(int i) { return *M().GetUnwrappedMesh(i); }
    CPatView::SheetDeform& D() { return w.view->sheetDeform; }
    QPoint Q(const qorb::Pnt3& p) {
        const qorb::Pnt3 s = view2dtest::WindowOf(*w.view, p);
        return QPoint(int(std::lround(s.x)), int(std::lround(s.y)));
    }
    void Press(QPoint at) { w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::LeftButton); }
    void Move(QPoint at) { w.Mouse(QEvent::MouseMove, Qt::NoButton, at, Qt::LeftButton); }
    void Release(QPoint at) { w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at); }
    void Drag(QPoint a, QPoint b) {
        Press(a);
        Move(QPoint((a.x() + b.x()) / 2, (a.y() + b.y()) / 2));
        Move(b);
        Release(b);
    }
    // The left half of piece 0's control-point box, in window pixels.
    void LeftHalf(QPoint& a, QPoint& b) {
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const qorb::CSpline& s : Piece(0).GetSplineVarray())
            for (const qorb::Pnt3& p : s.GetCtrlPointArr()) {
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
        a = Q(qorb::Pnt3(x0 - 5, y1 + 5, 0));
        b = Q(qorb::Pnt3((x0 + x1) / 2, y0 - 5, 0));
    }
    std::vector<qorb::Pnt3> CtrlPoints() {
        std::vector<qorb::Pnt3> out;
        for (const qorb::CSpline& s : Piece(0).GetSplineVarray())
            for (const qorb::Pnt3& p : s.GetCtrlPointArr()) out.push_back(p);
        return out;
    }
    // numpy's patch over the current lattice at every recorded (u, v).
    std::vector<std::vector<double>> NumpyPatch() {
        std::string py = "import numpy as np\nN = np.array([";
        for (const qorb::Pnt3& n : D().lattice) py += "[" + Num(n.x) + "," + Num(n.y) + "],";
        py += "]).reshape(3, 3, 2)\nB = lambda t: np.array([(1 - t) ** 2, 2 * t * (1 - t), t * t])\nfor u, v in [";
        for (const qorb::Pnt2& uv : D().pointUV) py += "(" + Num(uv.x) + "," + Num(uv.y) + "),";
        py += "]:\n    p = np.einsum('r,c,rck->k', B(u), B(v), N)\n    print(repr(p[0]), repr(p[1]))\n";
        return PythonRows(py);
    }
    PatViewWindow w;
};

TEST_F(PatSheetFFD, ThePatchIsTheBernsteinLatticeAndEachReleaseIsOneStep) {
    const std::vector<qorb::Pnt3> original = CtrlPoints();
    QPoint a, b;
    LeftHalf(a, b);
    Drag(a, b);
    ASSERT_EQ(D().state, 1);
    ASSERT_GE(D().pointIndices.size(), 2u);
    ASSERT_LT(D().pointIndices.size(), original.size());
    // Undeformed, the patch gives every recorded point back.
    for (size_t k = 0; k < D().pointIndices.size(); ++k) {
        const qorb::Pnt3 p = w.view->SheetFFDPoint(D().pointUV[k].x, D().pointUV[k].y), &o = original[D().pointIndices[k]];
        EXPECT_NEAR(p.x, o.x, 1e-9);
        EXPECT_NEAR(p.y, o.y, 1e-9);
    }
    // Drag the corner node (2, 2) 30 pixels right and 20 down.
    const int depth = w.History().GetUndoDepth();
    const QPoint node = Q(D().lattice[8]), to = node + QPoint(30, 20);
    Drag(node, to);
    EXPECT_EQ(D().pickI, -1);  // the release lets the node go
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_TRUE(w.StagingEmpty());
    const qorb::Pnt3 moved = D().lattice[8];
    EXPECT_GT(std::hypot(moved.x - original[0].x, moved.y - original[0].y), 0);
    const std::vector<qorb::Pnt3> after = CtrlPoints();
    std::vector<bool> recorded(original.size(), false);
    for (int i : D().pointIndices) recorded[i] = true;
    for (size_t i = 0; i < original.size(); ++i)
        if (!recorded[i]) { EXPECT_TRUE(after[i].x == original[i].x && after[i].y == original[i].y) << i; }
    // The lines follow their curves; undo gives the curves back.
    for (int s = 0; s < Piece(0).GetSplineSize(); ++s) {
        qorb::CLineArray2D line;
        Piece(0).ConvertSpl2Lines(Piece(0).GetSpline(s), line);
        ASSERT_EQ(line.segments.size(), Piece(0).GetLine(s).segments.size());
    }
    ASSERT_TRUE(w.History().Undo());
    const std::vector<qorb::Pnt3> undone = CtrlPoints();
    for (size_t i = 0; i < original.size(); ++i) EXPECT_TRUE(undone[i].x == original[i].x && undone[i].y == original[i].y);

    // A release without a move still records the unchanged curves.
    const int depth2 = w.History().GetUndoDepth();
    Press(Q(D().lattice[0]));
    Release(Q(D().lattice[0]));
    EXPECT_EQ(w.History().GetUndoDepth(), depth2 + 1);
    const qorb::cvector<int> codes = w.History().GetStepCodes(w.History().GetCurrentStep());
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes[0], 46);
    EXPECT_EQ(D().state, 1);
    EXPECT_EQ(w.view->GetToolMode(), 33);
    // That release wrote the bent curves again: each recorded point where numpy's patch puts it.
    EXPECT_EQ(CtrlPoints().size(), after.size());
    for (size_t i = 0; i < after.size(); ++i) EXPECT_TRUE(CtrlPoints()[i].x == after[i].x && CtrlPoints()[i].y == after[i].y);
    if (!view2dtest::HavePythonModules("numpy")) GTEST_SKIP() << "no python3-numpy";
    const auto rows = NumpyPatch();
    ASSERT_EQ(rows.size(), D().pointIndices.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        EXPECT_NEAR(after[D().pointIndices[k]].x, rows[k][0], 1e-9);
        EXPECT_NEAR(after[D().pointIndices[k]].y, rows[k][1], 1e-9);
    }
}

// A release on the lattice as the box left it writes the piece's own curves back. Without notches
// the piece's record is what it was and the step is the lines alone (code 46), also when an earlier
// edit left the notch flags set; the sample's 2D notches are placed again on their unchanged lines
// (code 53 joins) and stay where they were.
TEST_F(PatSheetFFD, AnUntouchedLatticeCommitsTheSameCurves) {
    auto curves = [&] {
        std::string out;
        char buf[128];
        for (const qorb::CSpline& s : Piece(0).GetSplineVarray())
            for (const qorb::Pnt3& p : s.GetCtrlPointArr()) out += (std::snprintf(buf, sizeof buf, "%.17g %.17g ", p.x, p.y), buf);
        for (const qorb::CLineArray2D& l : Piece(0).GetLineArr())
            for (const qorb::Pnt4& g : l.segments)
                out += (std::snprintf(buf, sizeof buf, "%.17g %.17g %.17g %.17g ", g.x, g.y, g.z, g.w), buf);
        return out;
    };
    ASSERT_FALSE(Piece(0).m_Notch2D.empty());
    const struct {
        const char* name;
        bool notches, staleFlags;
        std::vector<int> codes;
    } rows[] = {{"the sample's notches", true, false, {46, 53}},
                {"no notches", false, false, {46}},
                {"no notches, the flags left set", false, true, {46}}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        if (!r.notches) Piece(0).m_Notch2D.clear(), Piece(0).m_Notch3D.clear();
        w.view->toolMode = -1;
        w.view->OnSheetFFD();
        const std::string before = view2dtest::Record(Piece(0)), lines = curves();
        const qorb::cvector<qorb::CNotch2D> notches = Piece(0).m_Notch2D;
        QPoint a, b;
        LeftHalf(a, b);
        Drag(a, b);
        ASSERT_EQ(D().state, 1);
        const int depth = w.History().GetUndoDepth();
        if (r.staleFlags) w.doc.State().m_bMarksChanged = w.doc.State().m_bNotchesChanged = true;
        Press(Q(D().lattice[0]));
        Release(Q(D().lattice[0]));
        ASSERT_EQ(w.History().GetUndoDepth(), depth + 1);
        const qorb::cvector<int> codes = w.History().GetStepCodes(w.History().GetCurrentStep());
        EXPECT_EQ(std::vector<int>(codes.begin(), codes.end()), r.codes);
        EXPECT_TRUE(w.StagingEmpty());
        EXPECT_EQ(curves(), lines);
        if (!r.notches) { EXPECT_EQ(view2dtest::Record(Piece(0)), before); }
        ASSERT_EQ(Piece(0).m_Notch2D.size(), notches.size());
        for (size_t n = 0; n < notches.size(); ++n)
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(Piece(0).m_Notch2D[n].pts[k].x, notches[n].pts[k].x, 1e-9);
                EXPECT_NEAR(Piece(0).m_Notch2D[n].pts[k].y, notches[n].pts[k].y, 1e-9);
            }
        ASSERT_TRUE(w.History().Undo());
        EXPECT_EQ(view2dtest::Record(Piece(0)), before);
        ASSERT_TRUE(w.History().Redo());
        EXPECT_EQ(curves(), lines);
    }
}

TEST_F(PatSheetFFD, BoxesThatHoldTooLittleEndTheTool) {
    // A curve of three points right of the piece: a box round its middle point holds only that one.
    qorb::Pnt3 left(-1e300, 0, 0);
    for (const qorb::Pnt3& p : CtrlPoints())
        if (p.x > left.x) left = p;
    qorb::CSpline extra;
    extra.ChangeMode(1);
    const double perPixel = 100.0 / (Q(left + qorb::Pnt3(100, 0, 0)).x() - Q(left).x());
    for (int k = 3; k >= 1; --k) extra.AddCtrlPt(left + qorb::Pnt3(20.0 * perPixel * k, 0, 0));
    Piece(0).AddOneSpl(extra, false);
    qorb::CLineArray2D line;
    Piece(0).ConvertSpl2Lines(extra, line);
    Piece(0).AddLines(line);
    const QPoint at = Q(extra.GetCtrlPt(1));
    ASSERT_GT(std::abs(Q(extra.GetCtrlPt(0)).x() - at.x()), 12);
    ASSERT_LT(Q(extra.GetCtrlPt(0)).x(), 490);
    struct Case {
        const char* what;
        QPoint a, b;
    };
    QPoint la, lb;
    LeftHalf(la, lb);
    const Case cases[] = {
        {"nine pixels wide", la, QPoint(la.x() + 9, la.y() + 40)},
        {"nine pixels high", la, QPoint(lb.x(), la.y() + 9)},
        {"round one control point", at - QPoint(6, 6), at + QPoint(6, 6)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        w.view->toolMode = -1;
        w.view->OnSheetFFD();
        Drag(k.a, k.b);
        EXPECT_EQ(w.view->GetToolMode(), -1);
        EXPECT_NE(D().state, 1);
    }
    // A control point exactly on the box's border is not recorded.
    w.view->toolMode = -1;
    w.view->OnSheetFFD();
    Press(la);
    const qorb::Pnt3 corner = D().boxStart;
    Piece(0).GetSpline(0).GetCtrlPt(0) = qorb::Pnt3(corner.x, corner.y - 1, 0);
    Move(lb);
    Release(lb);
    ASSERT_EQ(D().state, 1);
    EXPECT_TRUE(std::find(D().pointIndices.begin(), D().pointIndices.end(), 0) == D().pointIndices.end());
    // Without a selected piece the release ends the tool.
    M().ClearSelUnwrappedMeshIdxArr();
    Press(la);
    Release(la);
    EXPECT_EQ(w.view->GetToolMode(), -1);
}

TEST_F(PatSheetFFD, PicksTurnsAndTheFreeze) {
    QPoint a, b;
    LeftHalf(a, b);
    Drag(a, b);
    ASSERT_EQ(D().state, 1);
    qorb::Pnt3 before[9];
    std::copy(std::begin(D().lattice), std::end(D().lattice), before);
    // The centre node is no pick.
    Press(Q(D().lattice[4]));
    EXPECT_EQ(D().pickI, -1);
    Release(Q(D().lattice[4]));
    // A move without the left button changes nothing.
    Press(Q(D().lattice[2]));
    EXPECT_EQ(D().pickI, 0);
    EXPECT_EQ(D().pickJ, 2);
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Q(D().lattice[2]));
    D().pickI = 0, D().pickJ = 2;
    w.Mouse(QEvent::MouseMove, Qt::NoButton, Q(D().lattice[2]) + QPoint(40, 0), Qt::NoButton);
    EXPECT_EQ(D().lattice[2].x, before[2].x);
    D().pickI = D().pickJ = -1;
    // Ctrl inside the box picks the whole box: all nine nodes move by the drag.
    const QPoint inside = Q((D().lattice[0] + D().lattice[4]) * 0.5);
    w.Key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    Press(inside);
    EXPECT_EQ(D().pickedSpline, 4);
    Move(inside + QPoint(25, 0));
    w.Key(QEvent::KeyRelease, Qt::Key_Control);
    const double dx = D().lattice[4].x - before[4].x;
    EXPECT_GT(dx, 0);
    for (int k = 0; k < 9; ++k) {
        EXPECT_NEAR(D().lattice[k].x - before[k].x, dx, 1e-9) << k;
        EXPECT_NEAR(D().lattice[k].y, before[k].y, 1e-9) << k;
    }
    Release(inside + QPoint(25, 0));
    // Alt turns the lattice about its centre node by the angle the cursor swept, at most pi a step.
    std::copy(std::begin(D().lattice), std::end(D().lattice), before);
    const qorb::Pnt3 C = D().lattice[4];
    const QPoint cw = Q(C), p1 = cw + QPoint(60, 0), p2 = cw + QPoint(0, -60), p3 = cw + QPoint(-60, 1);
    w.Key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    Press(p1);
    Move(p2);
    double turned = std::atan2(D().lattice[0].y - C.y, D().lattice[0].x - C.x) -
                    std::atan2(before[0].y - C.y, before[0].x - C.x);
    turned = std::remainder(turned, 2 * M_PI);
    EXPECT_NEAR(turned, M_PI / 2, 0.05);  // a quarter turn up on the screen is counter-clockwise
    EXPECT_EQ(D().pickedSpline, 4);
    Move(p3);
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(std::hypot(D().lattice[k].x - C.x, D().lattice[k].y - C.y),
                    std::hypot(before[k].x - C.x, before[k].y - C.y), 1e-6);
    w.Key(QEvent::KeyRelease, Qt::Key_Alt);
    Release(p3);

    // The freeze takes the selected pieces out of the picks; its second call frees every piece but
    // the last entry.
    const int last = M().GetUnwrappedMeshSize() - 1;
    M().GetUnwrappedMesh(last)->m_bFrozen = true;
    M().ClearSelUnwrappedMeshIdxArr();
    M().AddSelUnwrappedMeshIdx(0);
    M().AddSelUnwrappedMeshIdx(1);
    M().SetSelUnwrappedMeshIdx(1);
    w.view->OnSheetFrozen();
    EXPECT_TRUE(Piece(0).m_bFrozen && Piece(1).m_bFrozen);
    EXPECT_FALSE(Piece(2).m_bFrozen);
    EXPECT_TRUE(M().GetSelUnwrappedMeshIdxArr().empty());
    EXPECT_EQ(M().GetSelUnwrappedMeshIdx(), -1);
    Piece(2).m_bFrozen = true;  // frozen earlier under another selection
    w.view->OnSheetFrozen();
    for (int i = 0; i < last; ++i) EXPECT_FALSE(Piece(i).m_bFrozen) << i;
    EXPECT_TRUE(M().GetUnwrappedMesh(last)->m_bFrozen);
}

TEST_F(PatSheetFFD, TheBoxAndTheLatticeAreDrawn) {
    QPoint a, b;
    LeftHalf(a, b);
    Press(a);
    Move(b);
    const view2dtest::Frame box = view2dtest::RenderAndRead(*w.view, "ffd_box");
    // The dashed red box: red pixels along its left and right edges, none in its middle.
    int red = 0, inner = 0;
    auto isRed = [&](int x, int y) {
        const std::uint32_t px = box.At(x, y);
        return (px >> 16) > 0xC0 && (px >> 8 & 0xFF) < 0xA0 && (px & 0xFF) < 0xA0;  // smoothed lines blend
    };
    const int x0 = std::min(a.x(), b.x()), x1 = std::max(a.x(), b.x());
    for (int y = std::min(a.y(), b.y()) + 3; y < std::max(a.y(), b.y()) - 3; ++y) {
        for (int dx = -1; dx <= 1; ++dx) red += isRed(x0 + dx, y) + isRed(x1 + dx, y);
        inner += isRed((x0 + x1) / 2, y);
    }
    EXPECT_GT(red, 20);
    EXPECT_EQ(inner, 0);
    Release(b);
    ASSERT_EQ(D().state, 1);
    const view2dtest::Frame lattice = view2dtest::RenderAndRead(*w.view, "ffd_lattice");
    // Every outer node is a magenta dot; the centre node is not drawn.
    auto magentaNear = [&](const qorb::Pnt3& p) {
        const QPoint c = Q(p);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const std::uint32_t px = lattice.At(c.x() + dx, c.y() + dy);
                if (std::abs(int(px >> 16) - 0xDD) < 40 && std::abs(int(px >> 8 & 0xFF) - 0x22) < 40 && std::abs(int(px & 0xFF) - 0xCF) < 40)
                    return true;
            }
        return false;
    };
    for (int k = 0; k < 9; ++k)
        if (k != 4) { EXPECT_TRUE(magentaNear(D().lattice[k])) << k; }
    EXPECT_FALSE(magentaNear(D().lattice[4]));
    // With lengths shown while moving, the bent curves' lengths are written: more black pixels.
    auto black = [](const view2dtest::Frame& f) {
        int n = 0;
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x) n += f.At(x, y) == 0x000000;
        return n;
    };
    const int without = black(view2dtest::RenderAndRead(*w.view));
    w.view->showCutLineLengthsWhileMoving = true;
    EXPECT_GT(black(view2dtest::RenderAndRead(*w.view, "ffd_lengths")), without + 20);
}

}  // namespace
