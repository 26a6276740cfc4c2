// The 3D view's life on its document: binding after a load, clearing the scene, two windows on two
// designs, and views made, bound, rebound and destroyed (clean under the sanitizers).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "model/ZModel.h"
#include "ViewWindow.h"

using viewtest::ViewWindow;

// Moves several fields away from their cleared values first, so that ClearScene has to reset them
// and cannot pass on the defaults of a new view.
TEST(ModelViewLifecycle, ClearSceneLeavesNoToolShadedNoBoundaryAndNoDesign) {
    corvane::testing::ScopedHome home;
    ViewWindow w;
    CModelView& v = *w.view;
    v.ToggleToolMode(12);
    v.m_bShowBoundary = true;
    v.m_bCurveEdit = true;
    v.m_nSelPiece = 0;
    v.m_DisplayListIds.push_back(0);
    v.ClearScene();
    EXPECT_EQ(v.GetToolMode(), TOOL_NONE);
    EXPECT_EQ(v.GetRenderMode(), 1);
    EXPECT_EQ(v.GetViewSize(), 400.0);
    EXPECT_FALSE(v.m_bShowBoundary);
    EXPECT_FALSE(v.m_bCurveEdit);
    EXPECT_EQ(v.m_nSelPiece, -1);
    EXPECT_EQ(w.doc.GetModel(), nullptr);
    EXPECT_EQ(w.doc.State().m_ExportExtension, qorb::String(".dxf"));
    // Runs after the model is gone, so freeing the lists must not need one.
    v.DeleteDisplayLists();
    EXPECT_TRUE(v.m_DisplayListIds.empty());
    EXPECT_FALSE(v.m_bDisplayListsValid);
}

// Keeps two windows alive at the same time to show that no state is shared: clearing one document
// leaves the other's model, and a tool chosen in one view does not appear in the other.
TEST(ModelViewLifecycle, TwoWindowsEditTwoDesigns) {
    corvane::testing::ScopedHome home;
    ViewWindow a, b;
    ASSERT_NE(a.doc.GetModel(), b.doc.GetModel());
    EXPECT_EQ(a.view->GetDoc(), &a.doc);
    EXPECT_EQ(b.view->GetDoc(), &b.doc);
    EXPECT_EQ(a.view->GetEditEngine().GetDoc(), &a.doc);
    EXPECT_EQ(b.view->GetEditEngine().GetDoc(), &b.doc);
    CString x, y;
    a.doc.ClearScene(x, y);
    EXPECT_EQ(a.doc.GetModel(), nullptr);
    ASSERT_NE(b.doc.GetModel(), nullptr);
    b.view->ToggleToolMode(1);
    EXPECT_EQ(a.view->GetToolMode(), TOOL_NONE);
    EXPECT_EQ(b.view->GetToolMode(), 1);
}

TEST(ModelViewLifecycle, ViewsMadeBoundReboundAndDestroyed) {
    corvane::testing::ScopedHome home;
    for (int round = 0; round < 3; ++round) {
        // Round 1 passes false to the window and the other two pass true, so both ways of building
        // it go through the same steps.
        ViewWindow w(round != 1);
        CModelView& v = *w.view;
        v.ToggleToolMode(9);
        v.m_EditEngine.m_selCLines.push_back(1);
        // Binding again to the same design must also drop the tool and the selection, because a
        // selected line index means nothing after a rebind.
        w.doc.BindViewsToDesign();
        EXPECT_EQ(v.GetToolMode(), TOOL_NONE);
        EXPECT_TRUE(v.m_EditEngine.m_selCLines.empty());
        EXPECT_EQ(v.m_EditEngine.GetView(), &v);
        CString a, b;
        w.doc.ClearScene(a, b);
        // The document is without a model between the clear and this call. The views are bound
        // after the new model is in place.
        w.doc.State().AdoptModel(doctest::SmallDesign());
        w.doc.BindViewsToDesign();
        EXPECT_EQ(v.m_EditEngine.m_lastNotch3DId, -1);
    }
    // A view never bound to a document frees only what it holds.
    CModelView loose;
    EXPECT_EQ(loose.GetDoc(), nullptr);
    loose.ClearScene();
    loose.DeleteDisplayLists();
    EXPECT_EQ(loose.GetToolMode(), TOOL_NONE);
}

// Leaves wrong counters, an undo step and an active tool behind, then loads a file and checks that
// none of them survives.
TEST(ModelViewLifecycle, OpeningTheSampleAfterEditsLeavesNothingToUndoAndTheFilesNotchIds) {
    const std::string sample = std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy";
    if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no sample design in this tree";
    // Fetched before the scoped home, so that a manager created by this very call is not set up
    // inside a folder that goes away with the test.
    CSysManager* sys = CSysManager::GetInstance();
    corvane::testing::ScopedHome home;
    ViewWindow w;
    CModelEditEngine& engine = w.view->GetEditEngine();
    // Values that the load must overwrite.
    engine.m_lastNotch2DId = 41;
    engine.m_lastNotch3DId = 42;
    qorb::CToyMesh* piece = engine.GetPiece(0);
    ASSERT_NE(piece, nullptr);
    qorb::cvector<int> ids;
    ids.push_back(piece->m_MeshId);
    // The backup is queued before RecordUndo, with one entry for the one id in the list.
    w.doc.State().m_Pending.m_MarkBackups.push_back(piece->m_MarkPts);
    engine.RecordUndo(17, &ids);
    w.view->ToggleToolMode(1);

    ASSERT_TRUE(sys->LoadScene(CString(sample)));
    sys->ClearCurFile();
    qorb::ZModel* model = w.doc.GetModel();
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(engine.m_undo.CanUndo());
    EXPECT_EQ(engine.m_undo.GetUndoDepth(), 0);
    EXPECT_EQ(w.doc.modifyCount, 0);
    EXPECT_EQ(w.view->GetToolMode(), TOOL_NONE);
    // The counters are the file's: the largest mark and group ids of its pieces' 3D notches.
    int mark = -1, group = -1;
    // The bound i + 1 < size leaves out the last mesh, the work slot. With mark ids 4, 7 and 2 the
    // maximum is 7 and the next new id is 8; with no notches it stays -1 and the next id is 0.
    for (int i = 0; i + 1 < model->GetUnwrappedMeshSize(); ++i)
        for (const qorb::CNotch3D& n : model->GetUnwrappedMesh(i)->m_Notch3D) {
            mark = std::max(mark, n.markId);
            group = std::max(group, n.groupId);
        }
    EXPECT_EQ(engine.m_lastNotch2DId, mark);
    EXPECT_EQ(engine.m_lastNotch3DId, group);
    EXPECT_EQ(engine.NewNotch2DId(), mark + 1);
}
