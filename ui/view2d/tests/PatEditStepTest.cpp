// One 2D edit step on the sample design through the real undo history: the codes follow exactly the
// staged channels and the two notch flags, a flag left by an earlier edit adds nothing, a rollback
// gives the piece back and records nothing, and the staging lists are empty after every step.
#include <gtest/gtest.h>

#include <filesystem>

#include "PatViewWindow.h"
#include "model/ZModel.h"

using view2dtest::PatViewWindow;

namespace {

class PatEditStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        piece = w.Model()->GetUnwrappedMesh(0);
        ids.push_back(piece->m_MeshId);
    }
    CModelEditEngine* Engine() { return &w.modelView->GetEditEngine(); }
    qorb::cvector<int> LastCodes() { return w.History().GetStepCodes(w.History().GetCurrentStep()); }
    // A change of the piece's first line and of its notches.
    void Change() {
        piece->m_SplineVarray[0].p(0).x += 3.0;
        piece->m_LineArr[0].segments.clear();
        if (!piece->m_Notch2D.empty()) piece->m_Notch2D.pop_back();
        if (!piece->m_Notch3D.empty()) piece->m_Notch3D.pop_back();
    }
    PatViewWindow w;
    qorb::CToyMesh* piece = nullptr;
    qorb::cvector<int> ids;
};

TEST_F(PatEditStepTest, TheStepRecordsExactlyItsChannelsAsTheNotchFlagsSay) {
    // Each notch list needs an entry to lose.
    if (piece->m_Notch3D.empty()) piece->m_Notch3D.push_back(qorb::CNotch3D());
    if (piece->m_Notch2D.empty()) piece->m_Notch2D.push_back(qorb::CNotch2D());
    const struct {
        bool notches3D, notches2D;
        std::vector<int> codes;
    } rows[] = {{false, false, {46}}, {true, false, {46, 8}}, {false, true, {46, 53}}, {true, true, {46, 8, 53}}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.notches3D << r.notches2D);
        const qorb::CToyMesh kept = *piece;
        const int depth = w.History().GetUndoDepth(), modified = w.doc.modifyCount;
        // Flags an earlier edit left behind count for nothing.
        w.doc.State().m_bMarksChanged = w.doc.State().m_bNotchesChanged = true;
        CPatEditStep step;
        ASSERT_TRUE(step.Begin(&w.doc, Engine(), ids));
        EXPECT_FALSE(w.doc.State().m_bMarksChanged || w.doc.State().m_bNotchesChanged);
        ASSERT_TRUE(step.Stage(CPatEditStep::kLines, 46));
        ASSERT_TRUE(step.StageNotches());
        ASSERT_TRUE(step.Stage(CPatEditStep::kLines, 46));  // a drag stages once
        EXPECT_TRUE(w.StagingEmpty());
        Change();
        w.doc.State().m_bMarksChanged = r.notches3D;
        w.doc.State().m_bNotchesChanged = r.notches2D;
        ASSERT_TRUE(step.Commit());
        EXPECT_FALSE(step.IsOpen());
        EXPECT_TRUE(w.StagingEmpty());
        EXPECT_FALSE(w.doc.State().m_bMarksChanged);  // taken by the code-8 step or never set
        EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
        EXPECT_EQ(w.doc.modifyCount, modified + 1);
        const qorb::cvector<int> codes = LastCodes();
        EXPECT_EQ(std::vector<int>(codes.begin(), codes.end()), r.codes);
        const qorb::CToyMesh changed = *piece;

        w.modelView->GetEditEngine().UnDo();
        EXPECT_EQ(piece->m_SplineVarray[0].p(0).x, kept.m_SplineVarray[0].p(0).x);
        EXPECT_EQ(piece->m_LineArr[0].segments.size(), kept.m_LineArr[0].segments.size());
        // A notch list is given back only when the step recorded it.
        EXPECT_EQ(piece->m_Notch3D.size(), r.notches3D ? kept.m_Notch3D.size() : changed.m_Notch3D.size());
        EXPECT_EQ(piece->m_Notch2D.size(), r.notches2D ? kept.m_Notch2D.size() : changed.m_Notch2D.size());
        w.modelView->GetEditEngine().ReDo();
        EXPECT_EQ(piece->m_SplineVarray[0].p(0).x, changed.m_SplineVarray[0].p(0).x);
        // Back to the sample for the next row.
        *piece = kept;
    }
}

TEST_F(PatEditStepTest, RollbackGivesThePieceBackAndRecordsNothing) {
    const qorb::CToyMesh kept = *piece;
    const int depth = w.History().GetUndoDepth(), modified = w.doc.modifyCount;
    CPatternRefresh refresh;
    refresh.Refresh(*w.Model());
    CPatEditStep step;
    ASSERT_TRUE(step.Begin(&w.doc, Engine(), ids, &refresh));
    step.Stage(CPatEditStep::kLines, 45);
    step.StageNotches();
    step.Stage(CPatEditStep::kMarks, 17);
    Change();
    piece->m_MarkPts.clear();
    w.doc.State().m_bNotchesChanged = true;
    step.Rollback();
    EXPECT_FALSE(step.IsOpen());
    EXPECT_EQ(piece->m_SplineVarray[0].p(0).x, kept.m_SplineVarray[0].p(0).x);
    EXPECT_EQ(piece->m_LineArr[0].segments.size(), kept.m_LineArr[0].segments.size());
    EXPECT_EQ(piece->m_Notch2D.size(), kept.m_Notch2D.size());
    EXPECT_EQ(piece->m_Notch3D.size(), kept.m_Notch3D.size());
    EXPECT_EQ(piece->m_MarkPts.size(), kept.m_MarkPts.size());
    EXPECT_FALSE(w.doc.State().m_bNotchesChanged);
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
    EXPECT_EQ(w.doc.modifyCount, modified);
    EXPECT_TRUE(w.StagingEmpty());
    EXPECT_TRUE(refresh.IsChanged(piece->m_MeshId));
}

TEST_F(PatEditStepTest, RefusalsLeaveNothingBehind) {
    CPatEditStep step;
    qorb::cvector<int> unknown;
    unknown.push_back(-12345);
    EXPECT_FALSE(step.Begin(&w.doc, Engine(), unknown));
    EXPECT_FALSE(step.Begin(&w.doc, Engine(), qorb::cvector<int>()));
    EXPECT_FALSE(step.Begin(&w.doc, nullptr, ids));
    EXPECT_FALSE(step.IsOpen());
    // A one-piece channel on a step of two pieces: the history would give it back to the first only.
    qorb::cvector<int> two = ids;
    two.push_back(w.Model()->GetUnwrappedMesh(1)->m_MeshId);
    ASSERT_TRUE(step.Begin(&w.doc, Engine(), two));
    EXPECT_FALSE(step.Stage(CPatEditStep::kMarks, 17));
    EXPECT_FALSE(step.Stage(CPatEditStep::kPencilLines, 12));
    EXPECT_TRUE(step.Stage(CPatEditStep::kTexts, 54));
    // Nothing changed in the notch lists and nothing else staged: only the texts step.
    const int depth = w.History().GetUndoDepth();
    ASSERT_TRUE(step.Commit());
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    // A step with only unchanged notch lists records nothing.
    ASSERT_TRUE(step.Begin(&w.doc, Engine(), ids));
    step.StageNotches();
    EXPECT_FALSE(step.Commit());
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    // Copies some other edit left in the staging lists do not pair with this step's piece.
    w.doc.State().m_Pending.lines2D.push_back(piece->m_LineArr);
    ASSERT_TRUE(step.Begin(&w.doc, Engine(), ids));
    step.Stage(CPatEditStep::kLines, 46);
    const double x = piece->m_SplineVarray[0].p(0).x;
    piece->m_SplineVarray[0].p(0).x += 1;
    ASSERT_TRUE(step.Commit());
    EXPECT_TRUE(w.StagingEmpty());
    w.modelView->GetEditEngine().UnDo();
    EXPECT_EQ(piece->m_SplineVarray[0].p(0).x, x);
}

} // namespace
