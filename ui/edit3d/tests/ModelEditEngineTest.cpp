// The editing engine on a real document: a fresh engine, binding, the undo entry points with the
// document's modify counter, the notch id counters and the piece-index rule.
#include <gtest/gtest.h>

#include "model/ZModel.h"
#include "sys/SysManager.h"
#include "testsupport/TestHome.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/tests/DocFixture.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/edit3d/tests/NotchRecord.h"

namespace {

class EngineOnDocument : public ::testing::Test {
protected:
    void SetUp() override {
        doc.State().AdoptModel(doctest::SmallDesign());
        engine.Init(&doc, nullptr);
    }
    // Records code 17 for piece 0 as the mark move does.
    int RecordMarkMove() {
        qorb::CToyMesh* piece = engine.GetPiece(0);
        doc.State().m_Pending.m_MarkBackups.push_back(piece->m_MarkPts);
        qorb::cvector<int> ids;
        ids.push_back(piece->m_MeshId);
        return engine.RecordUndo(17, &ids);
    }
    corvane::testing::ScopedHome home;
    CWyDoc doc;
    CModelEditEngine engine;
};

} // namespace

TEST(ModelEditEngine, AFreshEngineIsUnboundWithItsDefaults) {
    CModelEditEngine e;
    EXPECT_EQ(e.m_pickDist, 10.0);
    EXPECT_EQ(e.m_lastNotch2DId, -1);
    EXPECT_EQ(e.m_lastNotch3DId, -1);
    EXPECT_EQ(e.m_notchSide, 1);
    EXPECT_EQ(e.GetDoc(), nullptr);
    EXPECT_EQ(e.GetView(), nullptr);
    EXPECT_FALSE(e.m_pickedFacesValid || e.m_snapFound || e.m_bSnapOnCrossing || e.m_notchActive);
    EXPECT_TRUE(e.m_selCLines.empty() && e.m_selCtrlPtIds.empty() && e.m_selLinkDirs.empty() &&
                e.m_selSplines.empty() && e.m_notchedPieces.empty() && e.m_splineSrcLines.empty());
    EXPECT_EQ(e.NewNotch3DId(), 0);
    EXPECT_EQ(e.NewNotch3DId(), 1);
    EXPECT_EQ(e.NewNotch2DId(), 0);
    // Unbound: nothing to record into, and no document to mark modified.
    qorb::cvector<int> ids;
    ids.push_back(1);
    EXPECT_EQ(e.RecordUndo(17, &ids), 0);
    e.UnDo();
    e.ReDo();
    EXPECT_EQ(e.GetPiece(0), nullptr);
}

TEST_F(EngineOnDocument, PieceIndicesStopBeforeTheWorkSlot) {
    const int entries = doc.GetUnwrappedMeshSize();
    ASSERT_EQ(entries, 2);  // one piece and the work slot
    const struct {
        int index;
        bool piece;
    } rows[] = {{-1, false}, {0, true}, {1, false}, {2, false}, {1000, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(CModelEditEngine::IsPieceIndex(r.index, entries), r.piece);
        EXPECT_EQ(engine.GetPiece(r.index) != nullptr, r.piece);
    }
    EXPECT_FALSE(CModelEditEngine::IsPieceIndex(0, 1));
    EXPECT_FALSE(CModelEditEngine::IsPieceIndex(0, 0));
}

TEST_F(EngineOnDocument, NotchCountersComeFromThePiecesButNotTheWorkSlot) {
    qorb::ZModel* model = doc.GetModel();
    auto* second = new qorb::CToyMesh;
    model->InsertOneUnwrappedMesh(model->GetUnwrappedMeshSize() - 1, second);
    engine.GetPiece(0)->m_Notch3D.push_back(Notch(3, 2));
    second->m_Notch3D.push_back(Notch(7, 5));
    second->m_Notch3D.push_back(Notch(-1, -1));
    // The work slot's records do not count.
    model->GetUnwrappedMesh(model->GetUnwrappedMeshSize() - 1)->m_Notch3D.push_back(Notch(99, 98));
    engine.m_lastNotch2DId = 50;
    engine.InitNotchIds();
    EXPECT_EQ(engine.NewNotch2DId(), 8);
    EXPECT_EQ(engine.NewNotch3DId(), 6);

    // Init keeps the counters; without a design they fall back to -1.
    engine.Init(&doc, nullptr);
    EXPECT_EQ(engine.m_lastNotch2DId, 8);
    CString a, b;
    doc.ClearScene(a, b);
    engine.InitNotchIds();
    EXPECT_EQ(engine.m_lastNotch2DId, -1);
    EXPECT_EQ(engine.m_lastNotch3DId, -1);
    EXPECT_EQ(engine.NewNotch3DId(), 0);
}

TEST_F(EngineOnDocument, ModifyCounterFollowsRecordedUndoneAndRedoneSteps) {
    // An undo with nothing to undo changes nothing, not even the selection.
    engine.m_selCLines.push_back(4);
    engine.UnDo();
    EXPECT_EQ(doc.modifyCount, 0);
    EXPECT_EQ(engine.m_selCLines.size(), 1u);

    for (int i = 0; i < 3; ++i) EXPECT_EQ(RecordMarkMove(), 1);
    EXPECT_EQ(doc.modifyCount, 3);
    EXPECT_TRUE(doc.State().m_Pending.m_MarkBackups.empty());
    // An undo drops the line selection and the patch even when the step is about something else.
    engine.m_selCLines.push_back(4);
    engine.m_patchMesh = *engine.GetPiece(0);
    engine.UnDo();
    EXPECT_TRUE(engine.m_selCLines.empty());
    EXPECT_EQ(engine.m_patchMesh.GetVSize(), 0);
    engine.UnDo();
    engine.ReDo();
    EXPECT_EQ(doc.modifyCount, 2);
    EXPECT_EQ(engine.m_undo.GetUndoDepth(), 2);
    EXPECT_EQ(engine.m_undo.GetRedoDepth(), 1);

    // Binding again drops every step and leaves the counter to the document.
    engine.Init(&doc, nullptr);
    EXPECT_FALSE(engine.m_undo.CanUndo());
    EXPECT_FALSE(engine.m_undo.CanRedo());
    EXPECT_EQ(doc.modifyCount, 2);
}

TEST_F(EngineOnDocument, CutLineStepTakesThePendingSetWhole) {
    _CutlineSet& pending = doc.State().m_Pending.cutlines;
    qorb::C3DLine line;
    line.id = 7;
    pending.lines.push_back(line);
    pending.lineKinds.push_back(3);
    pending.maxLineId = 7;
    EXPECT_EQ(engine.RecordUndo(2, nullptr), 1);
    EXPECT_TRUE(pending.lines.empty());
    EXPECT_TRUE(pending.lineKinds.empty());
    EXPECT_EQ(pending.maxLineId, 0);
    const qorb::cvector<int> codes = engine.m_undo.GetStepCodes(engine.m_undo.GetCurrentStep());
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0], 2);
    EXPECT_EQ(doc.modifyCount, 1);
}

TEST_F(EngineOnDocument, AStepTheHistoryDoesNotTakeLeavesTheDesignUnmodified) {
    const qorb::cvector<int> none;
    EXPECT_EQ(engine.RecordUndo(-1, nullptr, &none), 0);
    EXPECT_EQ(engine.RecordUndo(-1, nullptr, nullptr), 0);
    EXPECT_EQ(doc.modifyCount, 0);
    EXPECT_EQ(engine.m_undo.GetUndoDepth(), 0);
    // A full ring still takes every step: each one overwrites the oldest.
    for (int i = 0; i < 25; ++i) EXPECT_EQ(RecordMarkMove(), 1);
    EXPECT_EQ(doc.modifyCount, 25);
    EXPECT_EQ(engine.m_undo.GetUndoDepth(), CUndoHistory::kSteps);
}
