// The refresh of the laid-out pattern records on the sample design: after one piece changed, only its
// record is rebuilt and the records come out as the loop that rebuilds and lays out every pattern
// leaves them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "PatViewWindow.h"
#include "model/ZModel.h"

using view2dtest::PatViewWindow;

namespace {

// Rebuilds and lays out every pattern, one after another.
void EveryPatternLoop(qorb::ZModel& m) {
    for (int k = 0; k < m.GetPatternCount(); ++k)
        if (qorb::CToyMesh* piece = m.GetZMeshFromPatternID(m.GetPattern(k).m_MeshId))
            m.UpdateXPattern(k, piece, true);
}

// The loop lays every record out once per pattern, the refresh once; the layout measures the records
// in single precision, so positions agree to the single-precision round-off of coordinates of a few
// hundred millimetres (a tenth of a micrometre).
constexpr double kTol = 1e-4;

void ExpectSameRecords(qorb::ZModel& m, const qorb::cvector<qorb::CPattern>& expected) {
    ASSERT_EQ(unsigned(m.GetPatternCount()), expected.size());
    for (int k = 0; k < m.GetPatternCount(); ++k) {
        SCOPED_TRACE(k);
        // The layout leaves the boxes to be computed again (single precision, as the layout takes them).
        qorb::CPattern a = m.GetPattern(k), b = expected[unsigned(k)];
        a.CalBox();
        b.CalBox();
        EXPECT_EQ(a.m_MeshId, b.m_MeshId);
        ASSERT_EQ(a.m_SplineVarray.size(), b.m_SplineVarray.size());
        for (unsigned s = 0; s < a.m_SplineVarray.size(); ++s) {
            ASSERT_EQ(a.m_SplineVarray[s].size(), b.m_SplineVarray[s].size());
            for (int i = 0; i < a.m_SplineVarray[s].size(); ++i)
                EXPECT_LT((a.m_SplineVarray[s].p(i) - b.m_SplineVarray[s].p(i)).GetLength(), kTol);
        }
        ASSERT_EQ(a.m_LineArr.size(), b.m_LineArr.size());
        for (unsigned l = 0; l < a.m_LineArr.size(); ++l) {
            ASSERT_EQ(a.m_LineArr[l].segments.size(), b.m_LineArr[l].segments.size());
            for (unsigned i = 0; i < a.m_LineArr[l].segments.size(); ++i) {
                const qorb::Pnt4 &p = a.m_LineArr[l].segments[i], &q = b.m_LineArr[l].segments[i];
                EXPECT_LT(std::max({std::fabs(p.x - q.x), std::fabs(p.y - q.y), std::fabs(p.z - q.z), std::fabs(p.w - q.w)}), kTol);
            }
        }
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(a.m_Box[i], b.m_Box[i], kTol);
        EXPECT_EQ(a.m_Notch2D.size(), b.m_Notch2D.size());
    }
}

TEST(PatternRefresh, OnlyTheChangedPieceIsRebuiltAndTheLayoutIsTheFullOne) {
    if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
    PatViewWindow w;
    ASSERT_TRUE(w.Open());
    qorb::ZModel& m = *w.Model();
    if (m.GetPatternCount() == 0) m.DeleteXPattern(0);  // one record per piece
    ASSERT_GT(m.GetPatternCount(), 2);
    CPatternRefresh refresh;
    // The first refresh builds every record.
    EXPECT_EQ(refresh.Refresh(m), m.GetPatternCount());
    const qorb::cvector<qorb::CPattern> before = m.m_XPatterns;
    // Nothing changed: nothing rebuilt, the records stay.
    EXPECT_EQ(refresh.Refresh(m), 0);
    ExpectSameRecords(m, before);

    // One piece grows wider: its record changes and the records after it move along.
    qorb::CToyMesh* piece = m.GetZMeshFromPatternID(m.GetPattern(1).m_MeshId);
    ASSERT_NE(piece, nullptr);
    for (qorb::CSpline& s : piece->m_SplineVarray)
        for (int i = 0; i < s.size(); ++i) s.p(i).x *= 1.5;
    for (qorb::CLineArray2D& l : piece->m_LineArr)
        for (qorb::Pnt4& seg : l.segments) seg.x *= 1.5, seg.z *= 1.5;
    EveryPatternLoop(m);
    const qorb::cvector<qorb::CPattern> expected = m.m_XPatterns;
    m.m_XPatterns = before;

    refresh.MarkChanged(piece->m_MeshId);
    EXPECT_EQ(refresh.Refresh(m), 1);
    ExpectSameRecords(m, expected);
    qorb::CPattern third = m.GetPattern(2), third0 = before[2];
    third.CalBox();
    third0.CalBox();
    EXPECT_GT(third.m_Box[0], third0.m_Box[0] + 1.0);

    // Everything marked: every record again, with the same result.
    refresh.MarkAllChanged();
    EXPECT_EQ(refresh.Refresh(m), m.GetPatternCount());
    ExpectSameRecords(m, expected);
}

} // namespace
