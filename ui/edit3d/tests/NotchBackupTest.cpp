// Notches taken off and put back by key, and the document's per-piece backup they leave.
#include "ui/edit3d/tests/SeamEditFixture.h"
#include "ui/edit3d/tests/NotchRecord.h"

using namespace seamfix;

namespace {

class Notches : public SeamEdit {
protected:
    // Piece 1 (index 0) and a second piece (id 2, index 1) share group 7; the work slot holds one too.
    void SetUp() override {
        SeamEdit::SetUp();
        auto* second = new qorb::CToyMesh;
        second->m_MeshId = 2;
        M().InsertOneUnwrappedMesh(M().GetUnwrappedMeshSize() - 1, second);
        for (auto [mark, group] : {std::pair{1, 7}, std::pair{2, 8}, std::pair{3, 7}}) Piece().m_Notch3D.push_back(Notch(mark, group));
        second->m_Notch3D.push_back(Notch(4, 7));
        M().GetUnwrappedMesh(M().GetUnwrappedMeshSize() - 1)->m_Notch3D.push_back(Notch(5, 7));
    }
    qorb::CToyMesh& Second() { return *w.doc.GetUnwrappedMesh(1); }
};

}  // namespace

TEST_F(Notches, TakenByGroupOrMarkAndPutBack) {
    cvector<qorb::CNotch3D> taken;
    cvector<int> pieces;
    EXPECT_FALSE(E().TakeNotchesByKey(-1, true, taken, pieces));
    EXPECT_FALSE(E().RemoveNotchesByKey(-3, false));
    EXPECT_TRUE(Pending().notchPieces.empty());

    ASSERT_TRUE(E().TakeNotchesByKey(7, true, taken, pieces));
    EXPECT_EQ(V(pieces), (std::vector<int>{0, 0, 1}));
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[1].markId, 3);
    ASSERT_EQ(Piece().m_Notch3D.size(), 1u);
    EXPECT_EQ(Piece().m_Notch3D[0].markId, 2);
    EXPECT_TRUE(Second().m_Notch3D.empty());
    // The work slot is not a piece.
    EXPECT_EQ(M().GetUnwrappedMesh(M().GetUnwrappedMeshSize() - 1)->m_Notch3D.size(), 1u);
    // Each piece backed up once, as it was before; the flag is the line removal's alone.
    EXPECT_EQ(V(Pending().notchPieces), (std::vector<int>{1, 2}));
    EXPECT_EQ(Pending().notches3D[0].size(), 3u);
    EXPECT_FALSE(Pending().notchChanged);

    ASSERT_TRUE(E().RestoreNotches(taken, pieces));
    EXPECT_EQ(Piece().m_Notch3D.size(), 3u);
    EXPECT_EQ(Second().m_Notch3D.size(), 1u);
    pieces.pop_back();
    EXPECT_FALSE(E().RestoreNotches(taken, pieces));
    EXPECT_FALSE(E().RestoreNotches(cvector<qorb::CNotch3D>(), cvector<int>()));

    // By mark id: only that record, and the backup keeps the first copy.
    ASSERT_TRUE(E().RemoveNotchesByKey(2, false));
    EXPECT_EQ(Piece().m_Notch3D.size(), 2u);
    EXPECT_EQ(Pending().notchPieces.size(), 2u);
    EXPECT_EQ(Pending().notches3D[0].size(), 3u);
    // A failed edit puts the backed-up arrays back and drops them.
    E().RestoreNotchBackup(0);
    EXPECT_EQ(Piece().m_Notch3D.size(), 3u);
    EXPECT_EQ(Second().m_Notch3D.size(), 1u);
    EXPECT_TRUE(Pending().notchPieces.empty() && Pending().notches3D.empty());
}

namespace {

// A straight line from a to b with one crossing point in the middle.
C3DLine Straight(const Pnt3& a, const Pnt3& b) {
    C3DLine l;
    l.cpt[0] = a;
    l.cpt[1] = b;
    l.ipts.push_back((a + b) * 0.5);
    return l;
}

}  // namespace

TEST(NotchFrame, BisectorAtRightAnglesTurnedPastThem) {
    CModelEditEngine e;
    const Pnt3 O(0, 0, 0), up(0, 0, 1);
    Pnt3 dir;
    double angle = 0;
    // A right angle: the bisector, unturned.
    ASSERT_TRUE(e.ComputeNotchFrame(O, Straight(O, Pnt3(10, 0, 0)), Straight(Pnt3(0, 10, 0), O), dir, angle, up, up));
    EXPECT_NEAR(angle, M_PI / 2, 1e-12);
    EXPECT_NEAR(dir.x, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(dir.y, std::sqrt(0.5), 1e-12);
    // 120 degrees: both turned a quarter about the axis first, then each pointed to the normal's
    // side: with one normal that comes back to the bisector, with another it stands across it.
    const Pnt3 c(std::cos(2 * M_PI / 3) * 10, std::sin(2 * M_PI / 3) * 10, 0);
    const Pnt3 bisector = Pnt3(0.5, std::sqrt(3) / 2, 0).Normalize();
    for (const auto& [normal, along] : {std::pair{Pnt3(1, 1, 0), 1.0}, std::pair{Pnt3(1, -1, 0), 0.0}}) {
        ASSERT_TRUE(e.ComputeNotchFrame(O, Straight(O, Pnt3(10, 0, 0)), Straight(O, c), dir, angle, normal, up));
        EXPECT_NEAR(angle, 2 * M_PI / 3, 1e-12);
        EXPECT_NEAR(dir.dotmultiple(bisector), along, 1e-9);
        EXPECT_NEAR(dir.GetLength(), 1, 1e-12);
    }
    // Not an end of both lines.
    EXPECT_FALSE(e.ComputeNotchFrame(Pnt3(5, 0.2, 0), Straight(O, Pnt3(10, 0, 0)), Straight(O, c), dir, angle, up, up));
}

TEST_F(Notches, PiecesCarryingALineOnceEachTheLaterOfTwoCopies) {
    // Piece 0 and a copy of it (index 2) both trace line 9; piece 1 traces another line.
    qorb::_clineInformIn2D trace;
    trace.clineId = 9;
    const qorb::Pnt3 tri[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (const qorb::Pnt3& p : tri) {
        qorb::ZVert v;
        v.Co3d() = p;
        Piece().SetV(v);
    }
    Piece().m_ClineInfo2D.push_back(trace);
    auto* copy = new qorb::CToyMesh(Piece());
    copy->m_MeshId = 3;
    M().InsertOneUnwrappedMesh(M().GetUnwrappedMeshSize() - 1, copy);
    trace.clineId = 4;
    Second().m_ClineInfo2D.push_back(trace);
    C3DLine line;
    line.id = 9;
    cvector<int> pieces;
    ASSERT_TRUE(E().CollectNotchPoints(line, pieces));
    EXPECT_EQ(V(pieces), (std::vector<int>{2}));
    // Handled pieces are not found again within the operation.
    EXPECT_FALSE(E().CollectNotchPoints(line, pieces));
    E().m_notchedPieces.clear();
    line.id = 4;
    ASSERT_TRUE(E().CollectNotchPoints(line, pieces));
    EXPECT_EQ(V(pieces), (std::vector<int>{1}));

    const Pnt3 p(1, 2, 3), t(0, 1, 0);
    E().GetNotchFrame(&p, &t, 1, 17);
    EXPECT_EQ(E().m_notchPt1.z, 3);
    EXPECT_EQ(E().m_notchPt0.y, 1);
    EXPECT_EQ(E().m_notchPiece, 1);
    EXPECT_EQ(E().m_notchFace, 17);
}
