// The 2D view's selection and length records: list storage on Clear, copies and self-assignment.
#include <gtest/gtest.h>

#include "ui/view2d/PatViewRecords.h"

namespace {

// Lists of n entries with exactly capacity cap.
void Fill(_Sel2DInfo& s, unsigned n, unsigned cap) {
    s.lineIndices.clear();
    s.pieceIndices.clear();
    s.lineIndices.reserve(cap);
    s.pieceIndices.reserve(cap);
    for (unsigned i = 0; i < n; ++i) {
        s.lineIndices.push_back(int(i));
        s.pieceIndices.push_back(int(10 + i));
    }
}

TEST(Sel2DInfo, ClearReleasesTheStorageOfBothLists) {
    _Sel2DInfo s;
    EXPECT_EQ(s.lineIndices.capacity(), 0u);
    s.Clear();  // an empty record stays empty
    EXPECT_EQ(s.lineIndices.capacity(), 0u);
    Fill(s, 3, 8);
    s.Clear();
    EXPECT_EQ(s.lineIndices.size(), 0u);
    EXPECT_EQ(s.lineIndices.capacity(), 0u);
    EXPECT_EQ(s.pieceIndices.size(), 0u);
    EXPECT_EQ(s.pieceIndices.capacity(), 0u);
}

TEST(Sel2DInfo, AssignmentKeepsOrRaisesTheCapacityAndReleasesForAnEmptySource) {
    struct Case {
        unsigned sourceSize, targetSize, targetCapacity, capacityAfter;
    } cases[] = {
        {3, 5, 8, 8},  // room enough: kept
        {3, 1, 2, 3},  // too small: exactly the source's length
        {0, 4, 8, 0},  // empty source: released
        {3, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceSize << " into " << c.targetSize << "/" << c.targetCapacity);
        _Sel2DInfo source, target;
        Fill(source, c.sourceSize, c.sourceSize);
        Fill(target, c.targetSize, c.targetCapacity);
        target = source;
        EXPECT_EQ(target.lineIndices.size(), c.sourceSize);
        EXPECT_EQ(target.pieceIndices.size(), c.sourceSize);
        EXPECT_EQ(target.lineIndices.capacity(), c.capacityAfter);
        EXPECT_EQ(target.pieceIndices.capacity(), c.capacityAfter);
        for (unsigned i = 0; i < c.sourceSize; ++i) {
            EXPECT_EQ(target.lineIndices[i], int(i));
            EXPECT_EQ(target.pieceIndices[i], int(10 + i));
        }
        // Nothing shared: the copy changes alone.
        if (c.sourceSize) {
            target.lineIndices[0] = 99;
            EXPECT_EQ(source.lineIndices[0], 0);
        }
    }
}

TEST(LineLengthInfo, CopiesOwnTheirSegmentsAndSelfAssignmentKeepsTheRecord) {
    _LineLengthInfo a;
    EXPECT_EQ(a.segments.capacity(), 0u);
    EXPECT_EQ(a.pieceIndex, -1);
    a.text = "12.50 ";
    a.position = qorb::Pnt3(1, 2, 0);
    a.segments.push_back(qorb::Pnt4(0, 0, 3, 4));
    a.segments.push_back(qorb::Pnt4(3, 4, 6, 8));
    a.pieceIndex = 2;

    _LineLengthInfo byCtor(a);
    _LineLengthInfo byAssign;
    byAssign = a;
    for (_LineLengthInfo* c : {&byCtor, &byAssign}) {
        EXPECT_EQ(c->text, a.text);
        EXPECT_EQ(c->pieceIndex, 2);
        ASSERT_EQ(c->segments.size(), 2u);
        c->segments[0] = qorb::Pnt4(9, 9, 9, 9);
        EXPECT_EQ(a.segments[0].x, 0.0);
    }

    _LineLengthInfo& self = a;
    a = self;
    _Sel2DInfo s;
    Fill(s, 3, 4);
    _Sel2DInfo& sameSel = s;
    s = sameSel;
    EXPECT_EQ(a.text, CString("12.50 "));
    ASSERT_EQ(a.segments.size(), 2u);
    EXPECT_EQ(a.segments[1].z, 6.0);
    EXPECT_EQ(s.lineIndices.size(), 3u);
    EXPECT_EQ(s.lineIndices.capacity(), 4u);
    EXPECT_EQ(s.pieceIndices[2], 12);

    // A list of records default-constructs its slots and assigns into them.
    qorb::cvector<_LineLengthInfo> list;
    list.push_back(a);
    list.push_back(byCtor);
    qorb::cvector<_LineLengthInfo> copy;
    copy = list;
    copy[0].segments.clear();
    EXPECT_EQ(list[0].segments.size(), 2u);
}

} // namespace
