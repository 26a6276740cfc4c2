// The mesh-operation history and the small entity records.
#include <gtest/gtest.h>

#include "model/EntityRecords.h"
#include "model/tests/ModelFixtures.h"

using namespace qorb;
using namespace model_fixtures;

namespace {

// The single code serves as a label, so a test can tell which records survived and in what order.
CMeshInfo Record(int code) {
    CMeshInfo info;
    info.m_OpCodes.push_back(code);
    return info;
}

}  // namespace

TEST(ZModelHistory, KeepsTheLastTwentyOneRecords) {
    ZModel m;
    m.RecordMeshOps(Record(0));
    EXPECT_EQ(m.m_MeshOps.size(), 1u);
    EXPECT_EQ(m.m_CurMeshOp, 0);
    for (int i = 1; i < 21; ++i) m.RecordMeshOps(Record(i));
    EXPECT_EQ(m.m_MeshOps.size(), 21u);
    EXPECT_EQ(m.m_CurMeshOp, 20);
    // One record past the limit pushes out the oldest: codes 0 to 20 become 1 to 21, and the
    // current index stays at 20.
    m.RecordMeshOps(Record(21));
    EXPECT_EQ(m.m_MeshOps.size(), 21u);
    EXPECT_EQ(m.m_CurMeshOp, 20);
    EXPECT_EQ(m.m_MeshOps[0].m_OpCodes[0], 1);
    EXPECT_EQ(m.m_MeshOps[20].m_OpCodes[0], 21);

    // Clearing empties the history and sets the index to -1, so the next record lands at 0. The
    // limit of 21 is a setting and survives.
    m.ClearCreatedMesh();
    EXPECT_TRUE(m.m_MeshOps.empty());
    EXPECT_EQ(m.m_CurMeshOp, -1);
    EXPECT_EQ(m.m_MaxMeshOps, 21);
    m.RecordMeshOps(Record(5));
    EXPECT_EQ(m.m_MeshOps.size(), 1u);
    EXPECT_EQ(m.m_CurMeshOp, 0);
}

TEST(ZModelHistory, RecordAfterAnEarlierOneDropsTheRest) {
    ZModel m;
    for (int i = 0; i < 4; ++i) m.RecordMeshOps(Record(i));
    // This stands for two steps back from the newest of four records. The next one replaces
    // everything after index 1, so codes 0, 1, 2, 3 become 0, 1, 9.
    m.m_CurMeshOp = 1;
    m.RecordMeshOps(Record(9));
    ASSERT_EQ(m.m_MeshOps.size(), 3u);
    EXPECT_EQ(m.m_CurMeshOp, 2);
    EXPECT_EQ(m.m_MeshOps[1].m_OpCodes[0], 1);
    EXPECT_EQ(m.m_MeshOps[2].m_OpCodes[0], 9);
    // A current index beyond the list (set from outside) appends at the end.
    m.m_CurMeshOp = 7;
    // With three records, index 7 drops nothing, and the new index follows the list: 3, not 8.
    m.RecordMeshOps(Record(10));
    ASSERT_EQ(m.m_MeshOps.size(), 4u);
    EXPECT_EQ(m.m_CurMeshOp, 3);
}

TEST(ZModelHistory, RecordsOwnTheirPieceCopies) {
    ZModel m;
    {
        CMeshInfo info;
        // Both the piece and the info die at the end of this block, so the checks below it read
        // what the history holds for itself.
        std::unique_ptr<CToyMesh> piece(Piece(3, 0, 4));
        info.m_OpCodes.push_back(1);
        info.m_MeshCopies.push_back(*piece);
        info.m_RefinedCopies.push_back(*piece);
        m.RecordMeshOps(info);
    }
    ASSERT_EQ(m.m_MeshOps[0].m_MeshCopies.size(), 1u);
    EXPECT_EQ(m.m_MeshOps[0].m_MeshCopies[0].m_MeshId, 3);
    EXPECT_EQ(m.m_MeshOps[0].m_RefinedCopies[0].GetFSize(), 8);
    CMeshInfo copy = m.m_MeshOps[0];
    // Emptying the copy must leave the stored record untouched, as the last check confirms.
    copy.Init();
    EXPECT_TRUE(copy.m_OpCodes.empty());
    EXPECT_TRUE(copy.m_MeshCopies.empty());
    EXPECT_TRUE(copy.m_RefinedCopies.empty());
    EXPECT_EQ(m.m_MeshOps[0].m_MeshCopies.size(), 1u);
}

// ---- entity records ----

TEST(EntityRecords, UserSizePathLength) {
    CUserSize none;
    // Without points the length is 0 in every mode tried, including -1, for which no path is
    // measured elsewhere in this test.
    for (int mode = -1; mode < 5; ++mode) {
        none.m_Mode = mode;
        EXPECT_EQ(none.ComputeLength(), 0.0f) << mode;
    }
    CUserSize s;
    s.m_PointCount = 3;
    // The steps measure 5 (a 3-4-5 triangle) and 12, together 17.
    s.m_Points = new Pnt3[3]{Pnt3(0, 0, 0), Pnt3(3, 4, 0), Pnt3(3, 4, 12)};
    for (int mode : {0, 2, 3}) {
        s.m_Mode = mode;
        EXPECT_FLOAT_EQ(s.ComputeLength(), 17.0f) << mode;
    }
    // Mode 1 measures the fixed array with its own count and ignores m_Points. Entry 0 is still
    // the origin, so the path is 2 long.
    s.m_Mode = 1;
    s.m_FixedCount = 2;
    s.m_FixedPoints1[1] = Pnt3(0, 0, 2);
    EXPECT_FLOAT_EQ(s.ComputeLength(), 2.0f);
    s.m_FixedCount = 100000;  // more than the array holds: read no further than it
    s.m_FixedPoints1[499] = Pnt3(0, 0, 3);
    // From the origin to z = 2 is 2, back to the untouched entry 2 is another 2, and the last step
    // to entry 499 at z = 3 adds 3.
    EXPECT_FLOAT_EQ(s.ComputeLength(), 2.0f + 2.0f + 3.0f);

    // Copies own their point arrays.
    CUserSize copy(s);
    CUserSize assigned;
    assigned = s;
    // If the copies shared this array, their length would now be 0 + 13 instead of 17.
    s.m_Points[1] = Pnt3(0, 0, 0);
    // Both took over mode 1 from s and must be switched back to measure m_Points.
    copy.m_Mode = assigned.m_Mode = 0;
    EXPECT_FLOAT_EQ(copy.ComputeLength(), 17.0f);
    EXPECT_FLOAT_EQ(assigned.ComputeLength(), 17.0f);

    CBodySize b;
    b.m_PointCount = 2;
    b.m_Points = new Pnt3[2]{Pnt3(1, 0, 0), Pnt3(2, 0, 0)};
    CBodySize bc(b), ba;
    ba = b;
    EXPECT_NE(bc.m_Points, b.m_Points);
    EXPECT_EQ(ba.m_Points[1].x, 2.0);
}

TEST(EntityRecords, GarmentDataAssignmentAndGradeDefaults) {
    CGarmentData g;
    g.SetName(CString("garment"));
    CGarmentData other;
    other.SetName(CString("other"));
    other.m_Points1.push_back(Pnt3(1, 2, 3));
    other.m_bFlag = true;
    CSpline notGarment;
    notGarment.SetName(CString("spline"));
    // Assignment through the base reference still reaches the garment's own version. A source of
    // another class changes nothing, neither name nor points.
    static_cast<CGeoEntity&>(g) = notGarment;
    EXPECT_EQ(std::string(g.GetName()), "garment");
    EXPECT_TRUE(g.m_Points1.empty());
    static_cast<CGeoEntity&>(g) = static_cast<const CGeoEntity&>(other);
    EXPECT_EQ(std::string(g.GetName()), "garment");  // the entity part stays
    EXPECT_EQ(g.m_Points1.size(), 1u);
    EXPECT_TRUE(g.m_bFlag);
    // The caller owns the clone. Unlike an assignment, it carries the source's name along with the
    // data.
    std::unique_ptr<CGeoEntity> clone(other.CreateMe());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->ClassID(), 0xC103CD32u);
    EXPECT_EQ(std::string(clone->GetName()), "other");
    EXPECT_EQ(static_cast<CGarmentData*>(clone.get())->m_Points1.size(), 1u);

    CGradeInfo info;
    EXPECT_TRUE(info.m_Name.empty());
    EXPECT_FALSE(info.m_bFlag1);
    EXPECT_TRUE(info.m_bFlag2);
    EXPECT_EQ(info.m_Value, 0ul);
    EXPECT_TRUE(info.m_Values.empty());
    EXPECT_TRUE(info.m_Names.empty());
    // Both flags are set opposite to their defaults, so a value that was not stored or went to the
    // wrong flag would show.
    info.SetGradeInfo(String("M"), true, false, 7);
    EXPECT_EQ(info.m_Name, "M");
    EXPECT_TRUE(info.m_bFlag1);
    EXPECT_FALSE(info.m_bFlag2);
    EXPECT_EQ(info.m_Value, 7ul);
}
