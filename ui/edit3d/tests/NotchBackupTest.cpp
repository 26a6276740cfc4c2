// Notches taken off and put back by key, and the document's per-piece backup they leave.
#include "ui/edit3d/tests/SeamEditFixture.h"

using namespace seamfix;

namespace {

qorb::CNotch3D Notch(int markId, int groupId) {
    qorb::CNotch3D n;
    n.markId = markId;
    n.groupId = groupId;
    return n;
}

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
