// The 2D view's state: the defaults of a new view, the colours through the real configuration file
// (read back by Python's configparser), ending the running tool, and the clipboard, cut and
// navigation queries; in a real window on the sample design.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PatViewWindow.h"
#include "model/ZModel.h"
#include "sys/InitialFileInfo.h"
#include "testsupport/IniProbe.h"

using view2dtest::PatViewWindow;

namespace {

#define SKIP_WITHOUT_SAMPLE()                                                                    \
    if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design"

TEST(PatViewState, ANewViewHasItsDefaults) {
    PatViewWindow w;
    CPatView& v = *w.view;
    EXPECT_EQ(v.GetToolMode(), -1);
    EXPECT_EQ(v.GetCurrentMeshID(), -1);
    // The point size is 8 until the first frame makes it 3 pixels of the view (the window's
    // activation draws one).
    EXPECT_EQ(CPatView().GetPointSize(), 8.0);
    EXPECT_EQ(v.paperWidth, 210.0);
    EXPECT_EQ(v.paperHeight, 297.0);
    for (double m : v.paperMargins) EXPECT_EQ(m, 10.0);
    EXPECT_EQ(v.keyStep, 1);
    EXPECT_EQ(v.renderFlag, 1);
    EXPECT_EQ(v.seamNotchDepth, 3.0);
    EXPECT_EQ(std::string(v.textFont.lfFaceName), "Arial");
    EXPECT_EQ(v.textFont.lfWeight, 0);
    const struct {
        const char* name;
        bool value, expected;
    } flags[] = {
        {"showSplines", v.showSplines, true},
        {"showCtrlPoints", v.showCtrlPoints, true},
        {"showRuler", v.showRuler, true},
        {"showFeatureLines", v.showFeatureLines, true},
        {"show3DGrainLines", v.show3DGrainLines, true},
        {"showGeneratedLines", v.showGeneratedLines, true},
        {"showFreehandLines", v.showFreehandLines, true},
        {"showBodyContour", v.showBodyContour, true},
        {"showAidLines", v.showAidLines, true},
        {"showTexts", v.showTexts, false},
        {"showGrid", v.showGrid, false},
        {"showAllBoundaryLengths", v.showAllBoundaryLengths, false},
        {"showCutLineLengthsWhileMoving", v.showCutLineLengthsWhileMoving, false},
        {"showBGImage", v.showBGImage, false},
        {"showPaperGrid", v.showPaperGrid, false},
        {"showSymBox", v.showSymBox, false},
        {"showSheetBox", v.showSheetBox, false},
        {"layoutMode", v.layoutMode, false},
        {"seamChartMode", v.seamChartMode, false},
        {"clipboardFilled", v.clipboardFilled, false},
    };
    for (const auto& f : flags) EXPECT_EQ(f.value, f.expected) << f.name;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v.sel3DGrainLine[i], -1);
        EXPECT_EQ(v.selFeatureLine[i], -1);
    }
    // The fixed colours: red in the lowest byte.
    const struct {
        int slot;
        std::uint32_t value;
    } colours[] = {{6, 0}, {7, 0x0000FF}, {8, 0}, {10, 0xFF0000}, {11, 0x0000FF},
                   {12, 0}, {15, 0xFF0000}, {16, 0}, {17, 0x0000FF}};
    for (const auto& c : colours) EXPECT_EQ(v.patColors[c.slot], c.value) << c.slot;
    // The edit engine waits for the frame's Init (the fixture gives it, as the frame does).
    CPatEditEngine fresh;
    EXPECT_FALSE(fresh.IsEnabled());
    EXPECT_EQ(fresh.GetDocument(), nullptr);
    EXPECT_EQ(fresh.m_dPickSize, 10.0);
    EXPECT_EQ(fresh.m_dTolerance, 10.0);
    EXPECT_EQ(fresh.m_nCurIndex, -1);
    EXPECT_TRUE(v.editEngine.IsEnabled());
    EXPECT_EQ(v.editEngine.GetDocument(), &w.doc);
    EXPECT_EQ(v.editEngine.GetView(), &v);
    EXPECT_EQ(v.GetDocument(), &w.doc);
    EXPECT_EQ(v.GetModelView(), w.modelView);
    EXPECT_FALSE(v.IsCanCopy());
}

TEST(PatViewState, ColoursRoundTripThroughTheConfigurationFile) {
    // The configuration file of a home of its own: tests running beside it write theirs.
    corvane::testing::ScopedHome home;
    const std::string path = _WYConfigure.GetFilePath().str();
    {
        // The store's defaults of a new file; "BoundaryLine" FF0000 is pure blue.
        PatViewWindow w;
        const auto* c = w.view->patColors;
        EXPECT_EQ(c[kPatBackground], 0xFFFFFFu);
        EXPECT_EQ(c[kPatBackgroundGrid], 0xC8C8C8u);
        EXPECT_EQ(c[kPatPiece], 0xE8E8E8u);
        EXPECT_EQ(c[kPatBoundaryLine], 0xFF0000u);
        EXPECT_EQ(GetRValue(c[kPatBoundaryLine]), 0);
        EXPECT_EQ(GetBValue(c[kPatBoundaryLine]), 255);
        EXPECT_EQ(c[kPatCtrlPoint], 0x1A4D7Fu);
        w.view->patColors[kPatBackground] = RGB(0x12, 0x34, 0x56);
        w.view->patColors[kPatCtrlPoint] = 0x0000AB;
    }
    // The view wrote its five colours when it went.
    auto ini = corvane::testing::ParseIni(_WYConfigure.GetFilePath().str());
    EXPECT_EQ(ini["PatViewColor/Background"], "563412");
    EXPECT_EQ(ini["PatViewColor/PatternCtrlPt"], "0000AB");
    EXPECT_EQ(ini["PatViewColor/BoundaryLine"], "FF0000");
    EXPECT_EQ(ini["PatViewColor/BackgroundGrid"], "C8C8C8");
    EXPECT_EQ(ini["PatViewColor/Pattern"].size(), 6u);

    // Texts that are not hexadecimal read 0; a leading hexadecimal part is its value.
    const struct {
        const char* text;
        std::uint32_t value;
    } texts[] = {{"zz", 0}, {"", 0}, {"ab12cd", 0xAB12CD}, {"0x00FF00", 0x00FF00}, {"12G4", 0x12}};
    for (const auto& t : texts) {
        _WYConfigure.SetValue("Pattern", t.text, "PatViewColor");
        CPatView v;
        EXPECT_EQ(v.patColors[kPatPiece], t.value) << t.text;
        v.patColors[kPatPiece] = 0x010203;
    }
    EXPECT_EQ(corvane::testing::ParseIni(path)["PatViewColor/Pattern"], "010203");
    // The test home outlives the run: the next run starts from the store's defaults again.
    for (auto [key, text] : {std::pair{"Background", "FFFFFF"}, {"BackgroundGrid", "C8C8C8"}, {"Pattern", "0xE8E8E8"},
                             {"BoundaryLine", "FF0000"}, {"PatternCtrlPt", "1A4D7F"}})
        _WYConfigure.SetValue(key, text, "PatViewColor");
}

TEST(PatViewState, FreezePatEditingEndsEveryToolButTheShapeTools) {
    SKIP_WITHOUT_SAMPLE();
    PatViewWindow w;
    ASSERT_TRUE(w.Open());
    CPatView& v = *w.view;
    qorb::ZModel* model = w.Model();
    ASSERT_GT(model->GetUnwrappedMeshSize(), 2);
    qorb::CToyMesh* piece = model->GetUnwrappedMesh(0);
    const struct {
        int mode;
        bool dialog, clear, ends;
    } rows[] = {
        {-1, false, true, true}, {1, false, true, true},  {2, false, false, true}, {8, false, true, true},
        {26, false, false, true}, {27, false, true, true}, {45, false, true, true}, {50, false, false, true},
        {62, false, true, true},  {46, false, true, false}, {47, false, true, false}, {48, false, true, false},
        {49, false, false, false}, {58, false, true, false}, {2, true, true, false},  {55, true, true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << r.mode << " dialog " << r.dialog << " clear " << r.clear);
        v.toolMode = r.mode;
        v.dialogStepRunning = r.dialog;
        v.selLines = {};
        v.selLines.push_back(1);
        v.selCtrlPoints.push_back(qorb::Pnt3(1, 2, 0));
        v.snapFlag = v.ctrlPointsMoving = v.rotateActive = v.pastePending = true;
        v.currentMeshId = 0;
        v.sel2DGrainLine = v.selNotch = v.grainPiece = 1;
        v.sel3DGrainLine[1] = 2;
        v.drawSpline.AddCtrlPt(qorb::Pnt3(5, 5, 0));
        v.sel2DInfo.lineIndices.push_back(0);
        v.sel2DInfo.pieceIndices.push_back(0);
        v.lengthRecords.push_back(_LineLengthInfo());
        w.modelView->m_nSelNotch = 4;
        w.doc.State().m_nSelMark = 2;
        model->SetSelUnwrappedMeshIdx(0);
        piece->m_CurrPencilLine = 1;
        for (auto& t : piece->m_Texts) t.SetSelected(true);

        v.FreezePatEditing(r.clear, true);
        if (!r.ends) {
            EXPECT_EQ(v.GetToolMode(), r.mode);
            EXPECT_EQ(v.selLines.size(), 1u);
            EXPECT_TRUE(v.snapFlag);
            EXPECT_EQ(v.currentMeshId, 0);
            EXPECT_EQ(v.sel2DInfo.lineIndices.size(), 1u);
            EXPECT_EQ(w.doc.State().m_nSelMark, 2);
        } else {
            EXPECT_EQ(v.GetToolMode(), -1);
            EXPECT_EQ(v.selLines.size(), r.clear ? 0u : 1u);
            EXPECT_TRUE(v.selCtrlPoints.empty());
            EXPECT_FALSE(v.snapFlag || v.ctrlPointsMoving || v.rotateActive || v.pastePending);
            EXPECT_EQ(v.currentMeshId, -1);
            EXPECT_EQ(v.sel2DGrainLine, -1);
            EXPECT_EQ(v.selNotch, -1);
            EXPECT_EQ(v.grainPiece, -1);
            EXPECT_EQ(v.sel3DGrainLine[1], -1);
            EXPECT_EQ(v.drawSpline.size(), 0);
            EXPECT_EQ(v.sel2DInfo.lineIndices.capacity(), 0u);
            EXPECT_TRUE(v.lengthRecords.empty());
            EXPECT_EQ(w.modelView->m_nSelNotch, -1);
            EXPECT_EQ(w.doc.State().m_nSelMark, -1);
            EXPECT_EQ(piece->m_CurrPencilLine, -1);
            for (auto& t : piece->m_Texts) EXPECT_FALSE(t.GetSelected());
        }
        v.dialogStepRunning = false;
        v.toolMode = -1;
        v.drawSpline.ClearCtrlPt();
        v.selCtrlPoints.clear();
        v.sel2DInfo.Clear();
        v.lengthRecords.clear();
    }
    // Without a design nothing is ended.
    PatViewWindow empty;
    empty.view->toolMode = 2;
    empty.view->FreezePatEditing(true, true);
    EXPECT_EQ(empty.view->GetToolMode(), 2);
}

TEST(PatViewState, PasteCutAndNavigationQueries) {
    SKIP_WITHOUT_SAMPLE();
    PatViewWindow w;
    ASSERT_TRUE(w.Open());
    CPatView& v = *w.view;
    const qorb::CToyMesh& sample = *w.Model()->GetUnwrappedMesh(0);
    ASSERT_GT(sample.GetFSize(), 0);
    ASSERT_GT(sample.GetSplineSize(), 0);
    qorb::CToyMesh facesOnly = sample;
    facesOnly.m_SplineVarray.clear();
    qorb::CToyMesh splinesOnly;
    splinesOnly.m_SplineVarray.push_back(sample.m_SplineVarray[0]);
    const struct {
        const qorb::CToyMesh* piece;
        bool filled, expected;
    } paste[] = {{&facesOnly, true, true},   {&splinesOnly, true, true}, {nullptr, true, false},
                 {&sample, false, false}, {nullptr, false, false}};
    for (const auto& p : paste) {
        v.clipboardMesh = p.piece ? *p.piece : qorb::CToyMesh();
        v.clipboardFilled = p.filled;
        EXPECT_EQ(v.IsCanPaste(), p.expected) << (p.piece == &facesOnly ? "faces" : p.piece ? "splines" : "empty");
        EXPECT_FALSE(v.IsCanCopy());
    }

    for (int mode : {-1, 0, 23, 24, 25, 26, 27, 28, 29, 30}) {
        v.toolMode = mode;
        EXPECT_EQ(v.IsScenceOper(), mode >= 27 && mode <= 29) << mode;
        EXPECT_EQ(v.IsCanCut(), mode == 24) << mode;
        // The base view's cut query keeps its own answer for this view.
        EXPECT_FALSE(v.CGLView::IsCanCut());
    }
    // A design of the work slot only has nothing to cut.
    v.toolMode = 24;
    w.doc.State().NewModel();
    ASSERT_EQ(w.Model()->GetUnwrappedMeshSize(), 1);
    EXPECT_FALSE(v.IsCanCut());
    w.doc.State().FreeModels();
    EXPECT_FALSE(v.IsCanCut());
}

} // namespace
