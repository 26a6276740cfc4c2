// The idle click on a piece of the model, with real Qt mouse and key events: a mark is selected and
// nudged by the arrow keys (Up along +y of the model, one step at the release), and a click on a pencil
// line puts exactly one point into it, one undo step of the piece's pencil lines. With Shift held a
// dragged end does not snap to a line that is not selected.
#include <gtest/gtest.h>

#include "sys/SysManager.h"
#include "ui/edit3d/tests/LineMakingFixture.h"

using qorb::Pnt3;

namespace {

// The manager made before the test's home, so that its work folder outlives this test (it keeps
// the folder of the home it first sees).
class IdlePiece : linetest::ManagerFirst, public linetest::LineMaking {
protected:
    void SetUp() override {
        LineMaking::SetUp();
        auto* p = new qorb::CToyMesh(Model()->Get3DMesh());
        p->m_MeshId = 1;
        p->SetMsLayerId(w.doc.GetCurLayerId());
        Model()->InsertOneUnwrappedMesh(Model()->GetUnwrappedMeshSize() - 1, p);
        piece = p;
        w.frame.SetActiveView(nullptr);
        w.frame.SetActiveView(w.view);
    }
    QPoint Q(const Pnt3& p) {
        const CPoint s = Screen(p);
        return QPoint(s.x, s.y);
    }
    Pnt3 MarkAt(unsigned i) {
        const qorb::CMarkPoint& m = piece->m_MarkPts[i];
        const qorb::ZFace& F = piece->GetF(m.face);
        return piece->GetV(F.GetIndex(0)).Co3d() * m.bary.x + piece->GetV(F.GetIndex(1)).Co3d() * m.bary.y +
               piece->GetV(F.GetIndex(2)).Co3d() * m.bary.z;
    }
    qorb::CToyMesh* piece = nullptr;
};

TEST_F(IdlePiece, AMarkNudgedUpMovesAlongPlusYOneStepAtTheRelease) {
    const QPoint at = Q(Pnt3(10.3, 10.7, 0));
    ASSERT_TRUE(E().AddMarkPoint(at.x(), at.y(), 0, 2.0, piece, 0.15));
    w.doc.State().m_Pending = _PendingUndo();
    const Pnt3 before = MarkAt(0);
    w.Click(Qt::LeftButton, Q(before));
    ASSERT_EQ(w.doc.State().m_nSelMark, 0);
    const int counter = w.doc.modifyCount;
    for (int k = 0; k < 3; ++k) w.Key(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, 0, 0, k > 0);
    EXPECT_EQ(w.doc.modifyCount, counter);
    w.Key(QEvent::KeyRelease, Qt::Key_Up);
    EXPECT_EQ(w.doc.modifyCount, counter + 1);
    const Pnt3 now = MarkAt(0);
    const double px = 2 * UnitsPerPixel();  // the mark lands where its window point maps
    EXPECT_NEAR(now.y - before.y, 3, px + 1e-9);
    EXPECT_NEAR(now.x, before.x, px + 1e-9);
    // Down goes the other way.
    w.Press(Qt::Key_Down);
    EXPECT_NEAR(MarkAt(0).y - now.y, -1, px + 1e-9);
    E().UnDo();
    E().UnDo();
    EXPECT_NEAR((MarkAt(0) - before).GetLength(), 0, 1e-9);
}

TEST_F(IdlePiece, AClickOnAPencilLineInsertsOnePointAsOneStep) {
    qorb::CFreehandLine line;
    for (double x : {-50.3, -20.4, 10.6, 40.2}) {
        line.pts3D.push_back(Pnt3(x, 20.7, 0));
        line.pts2D.push_back(Pnt3(x, 20.7, 0));
        line.faceIds.push_back(Face(x, 20.7));
        line.edgeIds.push_back(-1);
    }
    piece->m_PencilLines.push_back(line);
    const int counter = w.doc.modifyCount;
    w.Click(Qt::LeftButton, Q(Pnt3(-5.3, 20.7, 0)));
    ASSERT_EQ(w.doc.State().m_nSelPencilLine, 0);
    const qorb::CFreehandLine& now = piece->m_PencilLines[0];
    ASSERT_EQ(now.pts3D.size(), 5u);
    EXPECT_EQ(now.pts2D.size(), 5u);
    EXPECT_EQ(now.faceIds.size(), 5u);
    // Between the second and the third point, on the line.
    EXPECT_GT(now.pts3D[2].x, -20.4);
    EXPECT_LT(now.pts3D[2].x, 10.6);
    EXPECT_NEAR(now.pts3D[2].y, 20.7, 1e-9);
    EXPECT_EQ(w.doc.modifyCount, counter + 1);
    EXPECT_TRUE(w.doc.State().m_Pending.m_PencilBackups.empty());
    E().UnDo();
    EXPECT_EQ(piece->m_PencilLines[0].pts3D.size(), 4u);
}

TEST_F(IdlePiece, WithShiftADraggedEndSnapsOnlyToSelectedLines) {
    ASSERT_EQ(Line(-50.3, 0.7, 50.6, 0.7), 0);
    ASSERT_EQ(Line(-50.3, 50.7, 60.4, 50.7), 1);
    const Pnt3 target = Net().GetCLine(1).cpt[1];
    const QPoint from = Q(Pnt3(50.6, 0.7, 0)), to = Q(target) + QPoint(3, 2);
    w.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, from, Qt::LeftButton);
    w.Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    for (int k = 1; k <= 4; ++k)
        w.Mouse(QEvent::MouseMove, Qt::NoButton, from + (to - from) * k / 4, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_FALSE(w.view->m_bSnapFound);
    w.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, to, Qt::NoButton, Qt::ShiftModifier);
    w.Key(QEvent::KeyRelease, Qt::Key_Shift);
    for (unsigned i = 0; i < Net().GetCLineSize(); ++i)
        if ((Net().GetCLine(i).cpt[0] - Pnt3(-50.3, 0.7, 0)).GetLength() < 1e-9) {
            EXPECT_GT((Net().GetCLine(i).cpt[1] - target).GetLength(), 2 * UnitsPerPixel());
        }
}

} // namespace
