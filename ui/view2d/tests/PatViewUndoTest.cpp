// Undo and redo from the 2D view on the design's real history (the 3D view's engine): a recorded
// step of a piece's lines comes back and goes again; the current piece is found again by its id;
// the picks, flags and modes are repaired; the curve and line tools take back their own points first
// without touching the history.
#include <gtest/gtest.h>

#include <filesystem>

#include "PatViewWindow.h"
#include "model/ZModel.h"

using view2dtest::PatViewWindow;

namespace {

class PatUndo : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
    }
    qorb::ZModel& M() { return *w.Model(); }
    qorb::CToyMesh& Piece(int i) { return *M().GetUnwrappedMesh(i); }
    // One step on piece 2's lines: its first spline's first control point moves by (5, 0).
    void RecordMove() {
        CPatEditStep step;
        qorb::cvector<int> ids;
        ids.push_back(Piece(2).m_MeshId);
        ASSERT_TRUE(step.Begin(&w.doc, &w.modelView->GetEditEngine(), ids));
        ASSERT_TRUE(step.Stage(CPatEditStep::kLines, 46));
        Piece(2).GetSpline(0).GetCtrlPointArr()[0].x += 5;
        ASSERT_TRUE(step.Commit());
    }
    double FirstX() { return Piece(2).GetSpline(0).GetCtrlPointArr()[0].x; }
    PatViewWindow w;
};

TEST_F(PatUndo, TheStepGoesAndComesBackAndThePicksAreRepaired) {
    CPatView& v = *w.view;
    const double x0 = FirstX();
    const int modified = w.doc.modifyCount;
    RecordMove();
    EXPECT_EQ(w.doc.modifyCount, modified + 1);
    M().SetSelUnwrappedMeshIdx(2);
    M().AddSelUnwrappedMeshIdx(5);
    v.toolMode = 12;
    v.selLines.push_back(1);
    v.selCtrlIndices.push_back(0);
    v.measureObjects.push_back(3);
    v.sel2DGrainLine = v.sel3DGrainLine[0] = v.selFeatureLine[1] = 2;
    v.snapFlag = v.snapCtlPntFlag = v.moving = v.alignXShown = true;
    v.measureShown = true;
    w.doc.State().m_nSelItem3D = 4;
    v.UnDo();
    EXPECT_DOUBLE_EQ(FirstX(), x0);
    EXPECT_EQ(w.doc.modifyCount, modified);
    EXPECT_EQ(v.GetToolMode(), -1);
    EXPECT_EQ(M().GetSelUnwrappedMeshIdx(), 2);
    ASSERT_EQ(M().GetSelUnwrappedMeshIdxArr().size(), 1u);  // alone selected
    EXPECT_EQ(M().GetSelUnwrappedMeshIdxArr()[0], 2);
    EXPECT_TRUE(v.selLines.empty() && v.selCtrlIndices.empty() && v.measureObjects.empty());
    EXPECT_EQ(v.sel2DGrainLine, -1);
    EXPECT_EQ(v.sel3DGrainLine[0], -1);
    EXPECT_EQ(v.selFeatureLine[1], -1);
    EXPECT_FALSE(v.snapFlag || v.snapCtlPntFlag || v.moving || v.alignXShown || v.measureShown);
    EXPECT_EQ(w.doc.State().m_nSelItem3D, -1);
    EXPECT_TRUE(w.StagingEmpty());
    // Redo: the move again, the scene tools stay.
    v.toolMode = 29;
    v.ReDo();
    EXPECT_DOUBLE_EQ(FirstX(), x0 + 5);
    EXPECT_EQ(w.doc.modifyCount, modified + 1);
    EXPECT_EQ(v.GetToolMode(), 29);
    // Nothing more to redo: the repairs still run, the design stays.
    v.toolMode = 27;
    v.rotInitFlag = true;
    v.ReDo();
    EXPECT_DOUBLE_EQ(FirstX(), x0 + 5);
    EXPECT_EQ(v.GetToolMode(), -1);
    EXPECT_FALSE(v.rotInitFlag);
}

TEST_F(PatUndo, TheCurrentPieceIsFoundAgainByItsId) {
    CPatView& v = *w.view;
    RecordMove();
    // Current: the piece with id 3, which after a reorder sits at index 4.
    qorb::CToyMesh three = Piece(3);
    Piece(3) = Piece(4);
    Piece(4) = three;
    M().SetSelUnwrappedMeshIdx(3);  // the index the id had when the tool started is not used
    const int id = Piece(3).m_MeshId;
    v.UnDo();
    int at = -1;
    for (int k = 0; k < M().GetUnwrappedMeshSize(); ++k)
        if (Piece(k).m_MeshId == id) at = k;
    EXPECT_EQ(M().GetSelUnwrappedMeshIdx(), at);
    // No current piece: none after the undo either, and nothing selected.
    v.ReDo();
    M().SetSelUnwrappedMeshIdx(-1);
    M().AddSelUnwrappedMeshIdx(1);
    v.UnDo();
    EXPECT_EQ(M().GetSelUnwrappedMeshIdx(), -1);
    EXPECT_TRUE(M().GetSelUnwrappedMeshIdxArr().empty());
}

TEST_F(PatUndo, TheDrawingToolsTakeBackTheirOwnPointsFirst) {
    CPatView& v = *w.view;
    RecordMove();
    CUndoHistory& h = w.History();
    const int depth = h.GetUndoDepth(), modified = w.doc.modifyCount;
    // The curve tool: only the last placed point goes; redo puts it back from the history of points.
    v.toolMode = 1;
    for (int i = 0; i < 3; ++i) {
        v.drawSpline.AddCtrlPt(qorb::Pnt3(i, i, 0));
        v.drawPoints.push_back(qorb::Pnt3(i, i, 0));
    }
    v.UnDo();
    EXPECT_EQ(v.drawSpline.size(), 2);
    v.UnDo();
    EXPECT_EQ(v.drawSpline.size(), 1);
    v.ReDo();
    ASSERT_EQ(v.drawSpline.size(), 2);
    EXPECT_DOUBLE_EQ(v.drawSpline.GetCtrlPointArr()[1].x, 1);
    EXPECT_EQ(h.GetUndoDepth(), depth);
    EXPECT_EQ(w.doc.modifyCount, modified);
    EXPECT_EQ(v.GetToolMode(), 1);
    // With the whole history of points back, redo goes to the shared history.
    v.ReDo();
    v.ReDo();
    EXPECT_EQ(v.drawSpline.size(), 0);
    // The line tool with one point placed: only its counter.
    v.toolMode = 2;
    v.drawStep = 1;
    v.UnDo();
    EXPECT_EQ(v.drawStep, 0);
    EXPECT_EQ(v.GetToolMode(), 2);
    EXPECT_EQ(h.GetUndoDepth(), depth);
    // With more points the step is undone and the line goes on from the piece's last line.
    M().SetSelUnwrappedMeshIdx(2);
    v.drawStep = 3;
    v.UnDo();
    EXPECT_EQ(v.drawStep, 2);
    EXPECT_EQ(v.GetToolMode(), 2);
    EXPECT_EQ(h.GetUndoDepth(), depth - 1);
    ASSERT_EQ(v.drawSpline.size(), 1);
    const qorb::Pnt4& s = Piece(2).GetLineArr().back().segments[0];
    EXPECT_DOUBLE_EQ(v.drawSpline.GetCtrlPointArr()[0].x, s.x);
    // Without a current piece the tool ends.
    v.ReDo();
    v.toolMode = 2;
    v.drawStep = 3;
    M().SetSelUnwrappedMeshIdx(-1);
    v.UnDo();
    EXPECT_EQ(v.drawStep, 0);
    EXPECT_EQ(v.GetToolMode(), -1);
}

// An undo changes the design the copied pieces came from: after it nothing is left to paste, and a
// paste places nothing. A point the curve tool takes back is no undo of the design and keeps them.
TEST_F(PatUndo, AnUndoLeavesNothingToPaste) {
    CPatView& v = *w.view;
    M().SetSelUnwrappedMeshIdx(2);
    M().AddSelUnwrappedMeshIdx(2);
    v.Copy2D();
    ASSERT_TRUE(v.IsCanPaste());
    ASSERT_EQ(v.copiedPieces.size(), 1u);
    v.toolMode = 1;
    v.drawSpline.AddCtrlPt(qorb::Pnt3(0, 0, 0));
    v.drawSpline.AddCtrlPt(qorb::Pnt3(10, 0, 0));
    v.UnDo();
    EXPECT_EQ(v.drawSpline.size(), 1);
    EXPECT_TRUE(v.IsCanPaste());
    EXPECT_EQ(v.copiedPieces.size(), 1u);

    RecordMove();
    v.toolMode = -1;
    v.UnDo();
    EXPECT_FALSE(v.IsCanPaste());
    EXPECT_TRUE(v.copiedPieces.empty() && v.cutPieces.empty() && v.pastePreview.empty());
    EXPECT_FALSE(v.pastePending || v.pasteContinue);
    const int pieces = M().GetUnwrappedMeshSize();
    v.Paste2D();
    EXPECT_EQ(v.GetToolMode(), -1);
    EXPECT_FALSE(v.pastePending);
    v.PasteOnLBDown(CPoint(250, 250));
    EXPECT_EQ(M().GetUnwrappedMeshSize(), pieces);
    EXPECT_TRUE(w.StagingEmpty());
}

TEST_F(PatUndo, TheSelectionQueries) {
    CPatView& v = *w.view;
    const struct {
        int current;
        bool has, lines;
    } rows[] = {{-1, false, false}, {0, true, true}, {8, true, false}, {9, false, false}, {-5, false, false}};
    for (const auto& r : rows) {
        M().SetSelUnwrappedMeshIdx(r.current);
        EXPECT_EQ(v.GetSelUnwrappedMeshIdx(), r.current);
        EXPECT_EQ(v.IsHasSelUnwrappedMesh(), r.has) << r.current;
        EXPECT_EQ(v.IsSplineExistOnCurrSelPattern(), r.lines) << r.current;
    }
    v.selLines.push_back(1);
    v.selCtrlIndices.push_back(2);
    v.selCtrlPoints.push_back(qorb::Pnt3());
    v.measureObjects.push_back(3);
    v.ClearSelObjects();
    EXPECT_TRUE(v.selLines.empty() && v.selCtrlIndices.empty() && v.selCtrlPoints.empty() && v.measureObjects.empty());
}

}  // namespace
