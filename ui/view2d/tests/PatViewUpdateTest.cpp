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
#include "ui/frame/CloseDlg.h"
#include "ui/frame/LayoutDlg.h"
#include "ui/frame/PtnPropertyDlg.h"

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
    // The spline with the most control points, and another one.
    int s = 0;
    for (int i = 1; i < piece->GetSplineSize(); ++i)
        if (piece->GetSpline(i).GetCtrlPtCount() > piece->GetSpline(s).GetCtrlPtCount()) s = i;
    const int other = s == 0 ? 1 : 0;
    const int last = piece->GetSpline(s).GetCtrlPtCount() - 1;
    ASSERT_GE(last, 2) << "a spline with an interior control point";
    v.selLines.push_back(s);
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
    v.selLines.push_back(other);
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

// The align rows ask the document's kept facts whether a shown piece has a line while lines are shown,
// or more than one feature line while feature lines are shown; the facts follow an edit of the design,
// and the layers are asked as they are now.
TEST_F(PatViewUpdate, TheAlignRowsAskWhetherAShownPieceShowsLinesOrFeatureLines) {
    PatViewWindow w;
    ASSERT_TRUE(w.Open());
    CPatView& v = *w.view;
    PickFirstPiece(w);
    qorb::ZModel* model = w.Model();
    const int n = model->GetUnwrappedMeshSize();
    ASSERT_GT(n, 4);
    EXPECT_EQ(Update(v, 32883), "1u");
    // An edit: no piece has a feature line any more, piece 3 alone has lines, on a layer of its own.
    for (int i = 0; i < n; ++i) model->GetUnwrappedMesh(i)->m_FeaLinePts = qorb::_FacePointInfo();
    for (int i = 0; i + 1 < n; ++i)
        if (i != 3) model->GetUnwrappedMesh(i)->GetLineArr().clear();
    const int layer = int(model->GetIsLayerShowArray().size());
    model->AddLayer();
    qorb::CToyMesh& three = *model->GetUnwrappedMesh(3);
    three.SetUnwrappedMeshLayerId(layer);
    // A new layer sets the selection again from the pieces it keeps: piece 0 selected as the model keeps it.
    model->ClearSelUnwrappedMeshIdxArr();
    model->AddSelUnwrappedMeshIdx(0);
    w.doc.modifyCount += 1;
    EXPECT_EQ(Update(v, 32883), "1u");
    EXPECT_EQ(Update(v, 32884), "1u");
    model->SetLayerHide(layer);
    EXPECT_EQ(Update(v, 32883), "0u");
    model->SetLayerShow(layer);
    // Lines not shown: the feature lines decide, and one is not enough.
    v.showSplines = false;
    EXPECT_EQ(Update(v, 32883), "0u");
    three.m_FeaLinePts.pts2D.push_back(qorb::Pnt3(0, 0, 0));
    three.m_FeaLinePts.pts2D.push_back(qorb::Pnt3(10, 0, 0));
    three.m_FeaLinePts.has2D = true;
    w.doc.modifyCount += 1;
    EXPECT_EQ(Update(v, 32883), "0u");
    three.m_FeaLinePts.pts2D.push_back(qorb::Pnt3(0, 10, 0));
    three.m_FeaLinePts.pts2D.push_back(qorb::Pnt3(10, 10, 0));
    w.doc.modifyCount += 1;
    EXPECT_EQ(Update(v, 32883), "1u");
    EXPECT_EQ(Update(v, 32884), "1u");
    v.showFeatureLines = false;
    EXPECT_EQ(Update(v, 32883), "0u");
    v.showFeatureLines = true;
    model->SetLayerHide(layer);
    EXPECT_EQ(Update(v, 32884), "0u");
    EXPECT_EQ(v.IsAnyLineShown(true), false);
}

// The seam chart blocks every command as the layout display does; each of the other modeless dialogs
// shown (the seam chart's, the layout's, the piece properties) disables as the seam-margin dialog does,
// and hidden again gives the commands back.
TEST_F(PatViewUpdate, TheSeamChartAndEachModelessDialogBlockTheCommands) {
    PatViewWindow w;
    ASSERT_TRUE(w.Open());
    CPatView& v = *w.view;
    v.showTexts = true;
    PickFirstPiece(w);
    auto expectColumn = [&](int state, const char* what) {
        for (const Row& r : kRows) EXPECT_EQ(Update(v, r.id), r.expected[state]) << r.id << " with " << what;
    };
    v.seamChartMode = true;
    expectColumn(kLayout, "the seam chart");
    v.seamChartMode = false;
    expectColumn(kPiecePicked, "no dialog");
    // Made as the view makes them; the view owns and deletes them.
    v.seamChartDlg = new CCloseDlg();
    ASSERT_TRUE(v.seamChartDlg->Create(&v));
    v.layoutDlg = new CLayoutDlg();
    v.layoutDlg->m_pDoc = &w.doc;
    ASSERT_TRUE(v.layoutDlg->Create(&v));
    v.OnPtnProperty();
    ASSERT_NE(v.ptnPropertyDlg, nullptr);
    v.ptnPropertyDlg->ShowWindow(SW_HIDE);
    CWnd* const dialogs[] = {v.seamChartDlg, v.layoutDlg, v.ptnPropertyDlg};
    const char* const names[] = {"the seam chart's dialog", "the layout dialog", "the piece properties"};
    for (CWnd* d : dialogs) d->ShowWindow(SW_HIDE);
    ASSERT_FALSE(v.IsDlgOpened());
    for (int k = 0; k < 3; ++k) {
        dialogs[k]->ShowWindow(SW_SHOW);
        ASSERT_TRUE(v.IsDlgOpened()) << names[k];
        expectColumn(kDialog, names[k]);
        dialogs[k]->ShowWindow(SW_HIDE);
        EXPECT_FALSE(v.IsDlgOpened()) << names[k];
    }
    expectColumn(kPiecePicked, "the dialogs hidden");
}

// With no piece but the trailing work entry, select all and the text tool have nothing to work on;
// with one piece more both come back.
TEST_F(PatViewUpdate, SelectAllAndTheTextToolNeedAPieceBesidesTheWorkEntry) {
    PatViewWindow w;
    ASSERT_TRUE(w.Open());
    CPatView& v = *w.view;
    v.showTexts = true;
    PickFirstPiece(w);
    qorb::ZModel* model = w.Model();
    qorb::cvector<qorb::CToyMesh*>& pieces = *model->GetUnwrappedMeshVarray();
    // The design's pieces set aside: the entry the 2D view never shows stays alone.
    std::vector<qorb::CToyMesh*> aside(pieces.begin(), pieces.end() - 1);
    pieces.erase(pieces.begin(), pieces.end() - 1);
    ASSERT_EQ(model->GetUnwrappedMeshSize(), 1);
    model->SetSelUnwrappedMeshIdx(0);
    EXPECT_EQ(Update(v, 32870), "0");
    EXPECT_EQ(Update(v, 32787), "0u");
    pieces.insert(pieces.begin(), aside.front());
    aside.erase(aside.begin());
    EXPECT_EQ(Update(v, 32870), "1");
    EXPECT_EQ(Update(v, 32787), "1u");
    for (size_t k = 0; k < aside.size(); ++k) pieces.insert(pieces.begin() + 1 + k, aside[k]);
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
