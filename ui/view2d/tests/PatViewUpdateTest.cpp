// The 2D commands' update handlers through the view's real command routing (CCmdUI::DoUpdate, as
// the frame's update pass runs them), over the states of the design, the selection, the displays,
// a shown dialog, the active pane and the running tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "PatViewWindow.h"
#include "model/ZModel.h"
#include "platform/CmdTarget.h"
#include "ui/frame/ChangeSeamBoundaryDlg.h"

using view2dtest::PatViewWindow;

namespace {

// "0" disabled, check untouched; "0u" disabled and unchecked; "1", "1u", "1c" enabled with the check
// untouched, cleared or set.
std::string Update(CPatView& v, UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(&v, FALSE);
    std::string s = ui.m_enabled.value_or(false) ? "1" : "0";
    if (ui.m_check) s += *ui.m_check ? "c" : "u";
    return s;
}

enum State { kNoDesign, kNothingPicked, kPiecePicked, kLayout, kDialog, kOtherPane, kToolRuns, kStateCount };
const char* kStateNames[] = {"no design", "nothing picked", "piece picked", "layout shown",
                             "dialog shown", "3D pane active", "tool runs"};

struct Row {
    UINT id;
    int mode;  // the command's tool in the state kToolRuns
    const char* expected[kStateCount];
};

const Row kRows[] = {
    {32843, -1, {"0u", "1u", "1u", "1u", "1u", "1u", "1c"}},  // the tool-runs state shows the grid
    {33378, -1, {"0u", "1c", "1c", "1c", "1c", "1c", "1c"}},
    {33294, -1, {"0", "1", "1", "1", "1", "1", "1"}},
    {33358, -1, {"0", "1", "1", "1", "1", "1", "1"}},
    {33013, -1, {"0", "1", "1", "1", "1", "0", "1"}},
    {33089, -1, {"0", "0", "0", "0", "0", "0", "0"}},
    {33200, -1, {"0", "0", "0", "0", "0", "0", "0"}},
    {32870, -1, {"0", "1", "1", "1", "1", "1", "1"}},
    {32787, 14, {"0", "0", "1u", "0u", "0", "0u", "1c"}},
    {32883, 34, {"0u", "0u", "1u", "0u", "0", "0u", "1c"}},
    {32884, 35, {"0u", "0u", "1u", "0u", "1u", "0u", "1c"}},
    {33092, 33, {"0", "0", "1u", "0u", "0", "0u", "1u"}},
    {33119, 33, {"0", "0", "1u", "0u", "0", "0u", "1c"}},
    {33175, -1, {"0", "0", "1u", "0u", "0", "0u", "1u"}},
    {32911, -1, {"0", "0", "1", "0u", "0", "0u", "1"}},
    {32958, -1, {"0", "0", "1", "1", "0", "1", "1"}},
    {32959, -1, {"0", "0", "1", "1", "0", "1", "1"}},
    {32968, -1, {"0", "0", "1", "1", "0", "0", "1"}},
    {33054, -1, {"0", "0", "1", "1", "0", "1", "1"}},
    {33059, 46, {"0u", "0u", "1u", "0u", "0", "1u", "1c"}},
    {33061, 47, {"0u", "0u", "1u", "0u", "0", "1u", "1c"}},
    {33364, 48, {"0u", "0u", "1u", "0u", "0", "1u", "1c"}},
    {33365, -1, {"0", "0", "1", "0u", "0", "1", "1"}},
    {32874, 50, {"0", "0", "1u", "1u", "0", "1u", "1c"}},
    {33355, 54, {"0", "0", "0", "0u", "0", "0u", "0"}},
    {33263, 53, {"0", "0", "1u", "0u", "0", "0u", "1c"}},
    {552, -1, {"0", "0", "1", "1", "0", "1", "1"}},
};

struct PatViewUpdate : ::testing::Test {
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
    }
};

// Selects piece 0 alone and marks every piece edited in 2D (and placed by a paste, which the merge
// asks for).
void PickFirstPiece(PatViewWindow& w) {
    qorb::ZModel* model = w.Model();
    model->ClearSelUnwrappedMeshIdxArr();
    model->SetSelUnwrappedMeshIdx(0);
    model->GetSelUnwrappedMeshIdxArr().push_back(0);
    for (int i = 0; i + 1 < model->GetUnwrappedMeshSize(); ++i) {
        w.doc.State().m_EditPieces.push_back(model->GetUnwrappedMesh(i)->m_MeshId);
        w.doc.State().m_PastedPieces.push_back(model->GetUnwrappedMesh(i)->m_MeshId);
    }
}

TEST_F(PatViewUpdate, EveryCommandInEveryState) {
    for (int s = 0; s < kStateCount; ++s) {
        PatViewWindow w;
        CPatView& v = *w.view;
        std::unique_ptr<CChangeSeamBoundaryDlg> dialog;
        if (s != kNoDesign) {
            ASSERT_TRUE(w.Open());
            v.showTexts = true;
        }
        if (s >= kPiecePicked) PickFirstPiece(w);
        if (s == kPiecePicked) {
            bool seamed = false;
            const qorb::CToyMesh* piece = w.Model()->GetUnwrappedMesh(0);
            for (int k = 0; k < piece->GetSplineSize(); ++k) seamed = seamed || piece->IsSeamBoundarySpl(k);
            ASSERT_TRUE(seamed) << "the sample's first piece has a seam allowance";
        }
        if (s == kLayout) v.layoutMode = true;
        if (s == kDialog) {
            dialog = std::make_unique<CChangeSeamBoundaryDlg>(&v);
            ASSERT_TRUE(dialog->Create());
            dialog->ShowWindow(SW_SHOW);
            v.seamBoundaryDlg = dialog.get();
            ASSERT_TRUE(v.IsDlgOpened());
        }
        if (s == kOtherPane) w.frame.SetActiveView(w.modelView);
        ASSERT_EQ(v.IsActive(), s != kOtherPane);
        if (s == kToolRuns) v.showGrid = true;
        for (const Row& r : kRows) {
            v.toolMode = s == kToolRuns ? r.mode : -1;
            EXPECT_EQ(Update(v, r.id), r.expected[s]) << r.id << " in the state " << kStateNames[s];
        }
        // The two commands of one body agree in every state.
        EXPECT_EQ(Update(v, 33294), Update(v, 33358));
        EXPECT_EQ(Update(v, 32958), Update(v, 32959));
        v.seamBoundaryDlg = nullptr;
        if (dialog) dialog->DestroyWindow();
    }
}

TEST_F(PatViewUpdate, CommandsThatNeedPickedLinesOrPoints) {
    PatViewWindow w;
    ASSERT_TRUE(w.Open());
    CPatView& v = *w.view;
    PickFirstPiece(w);
    const qorb::CToyMesh* piece = w.Model()->GetUnwrappedMesh(0);
    ASSERT_GT(piece->GetSplineSize(), 0);
    const int last = piece->GetSpline(0).GetCtrlPtCount() - 1;
    ASSERT_GE(last, 2) << "a spline with an interior control point";
    v.selLines.push_back(0);
    v.selCtrlIndices.push_back(0);
    EXPECT_EQ(Update(v, 33089), "1");
    EXPECT_EQ(Update(v, 33200), "1");
    EXPECT_EQ(Update(v, 33355), "1u");
    v.toolMode = 54;
    EXPECT_EQ(Update(v, 33355), "1c");
    v.selCtrlIndices[0] = last;
    EXPECT_EQ(Update(v, 33355), "1c");
    // Not an end of the spline.
    v.selCtrlIndices[0] = 1;
    EXPECT_EQ(Update(v, 33355), "0");
    // Two picked lines.
    v.selLines.push_back(1);
    EXPECT_EQ(Update(v, 33089), "0");
    EXPECT_EQ(Update(v, 33200), "0");
    // With the control points hidden the boundary-length and align rows give up.
    v.selLines.resize(1);
    v.showCtrlPoints = false;
    EXPECT_EQ(Update(v, 33089), "0");
    EXPECT_EQ(Update(v, 32883), "0u");
    // Two pieces selected: no alignment, no merge, no property-free tools.
    v.showCtrlPoints = true;
    w.Model()->GetSelUnwrappedMeshIdxArr().push_back(1);
    EXPECT_EQ(Update(v, 32883), "0u");
    EXPECT_EQ(Update(v, 33263), "0");
    EXPECT_EQ(Update(v, 33200), "0");
}

TEST_F(PatViewUpdate, TextsComeIntoViewWhenNoPieceCarriesOne) {
    PatViewWindow w;
    ASSERT_TRUE(w.Open());
    CPatView& v = *w.view;
    PickFirstPiece(w);
    qorb::ZModel* model = w.Model();
    bool anyText = false;
    for (int i = 0; i < model->GetUnwrappedMeshSize(); ++i) anyText = anyText || !model->GetUnwrappedMesh(i)->m_Texts.empty();
    v.showTexts = false;
    EXPECT_EQ(Update(v, 32787), anyText ? "0" : "1u");
    EXPECT_EQ(v.showTexts, !anyText);
    // Whatever the pieces carry, once shown the texts stay shown.
    v.showTexts = true;
    EXPECT_EQ(Update(v, 32787), "1u");
}

} // namespace
