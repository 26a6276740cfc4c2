// A piece's outline replaced by a pattern template our writer made, and scaled about its centre: the
// moves, the notches, the refusals and the one undo step each.
#include "DesignWindow.h"

#include "platform/Prompt.h"
#include "qorb/Stream.h"
#include "testsupport/TestHome.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace frametest;
namespace fs = std::filesystem;

namespace {

struct PieceOutline : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(d.ok);
        d.frame->InitialUpdateFrame(d.doc.get(), FALSE);
        pat = d.frame->m_pPatView;
        model = d.Model({Square(1, 0, 0, 50), Square(2, 100, 50, 40)});
        for (int i = 0; i < 2; ++i) {
            model->GetUnwrappedMesh(i)->m_SplineVarray = model->GetPattern(i).m_SplineVarray;
            model->GetUnwrappedMesh(i)->m_LineArr = model->GetPattern(i).m_LineArr;
        }
        d.doc->BindViewsToDesign();
        dir = home.path() / "templates";
        fs::create_directories(dir);
    }
    // The template of the piece of id 2 (centred at (100, 50)) as our writer makes it.
    fs::path WriteTemplate(const char* name) {
        model->ClearSelUnwrappedMeshIdxArr();
        model->AddSelUnwrappedMeshIdx(1);  // the writer takes the one selected piece
        const fs::path path = dir / name;
        qorb::CStreamFile out;
        EXPECT_TRUE(out.open(path.string().c_str(), qorb::CStreamFile::modeWrite));
        EXPECT_TRUE(d.doc->SavePatternTemplate(out));
        EXPECT_TRUE(out.close());
        return path;
    }
    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    MainWindow mw;
    Design d{mw};
    CPatView* pat = nullptr;
    qorb::ZModel* model = nullptr;
    fs::path dir;
};

}  // namespace

TEST_F(PieceOutline, ATemplateReplacesTheOutlineCentredOnThePieceAndTakesItsNotches) {
    const fs::path ptn = WriteTemplate("square.ptn");
    qorb::CToyMesh* target = model->GetUnwrappedMesh(0);
    target->m_Notch2D.resize(2);
    target->m_Notch3D.resize(1);
    const auto splinesBefore = target->m_SplineVarray;
    model->SetSelUnwrappedMeshIdx(0);
    prompts.AnswerFiles({ptn.string()});
    pat->ImportPatternTemplate();
    // A piece without flattened vertices has the box of zeros: the template comes to the origin.
    ASSERT_EQ(target->m_SplineVarray.size(), 1u);
    const qorb::CSpline& s = target->m_SplineVarray[0];
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (int i = 0; i < s.GetCtrlPtCount(); ++i)
        x0 = std::min(x0, s.GetCtrlPt(i).x), x1 = std::max(x1, s.GetCtrlPt(i).x), y0 = std::min(y0, s.GetCtrlPt(i).y),
        y1 = std::max(y1, s.GetCtrlPt(i).y);
    EXPECT_NEAR((x0 + x1) / 2, 0, 1e-9);
    EXPECT_NEAR((y0 + y1) / 2, 0, 1e-9);
    EXPECT_NEAR(x1 - x0, 40, 1e-9);
    ASSERT_EQ(target->m_LineArr.size(), 1u);
    EXPECT_NEAR(target->m_LineArr[0].segments[0].x, -20, 1e-9);
    EXPECT_TRUE(target->m_Notch2D.empty());
    EXPECT_TRUE(target->m_Notch3D.empty());
    EXPECT_NEAR(model->GetPattern(0).m_SplineVarray[0].GetCtrlPt(0).x - model->GetPattern(0).m_SplineVarray[0].GetCtrlPt(1).x,
                -40, 1e-9);
    // One undo gives the outline and both notch lists back.
    d.frame->m_pModelView->GetEditEngine().UnDo();
    ASSERT_EQ(target->m_SplineVarray.size(), 1u);
    EXPECT_EQ(target->m_SplineVarray[0].GetCtrlPt(1).x, splinesBefore[0].GetCtrlPt(1).x);
    EXPECT_EQ(target->m_Notch2D.size(), 2u);
    EXPECT_EQ(target->m_Notch3D.size(), 1u);
}

TEST_F(PieceOutline, OtherFilesAreRefusedAndAnUpperCaseExtensionIsATemplate) {
    const fs::path ptn = WriteTemplate("square.ptn");
    const fs::path text = dir / "square.txt";
    fs::copy_file(ptn, text);
    const fs::path empty = dir / "empty.ptn";
    std::ofstream(empty.string()).close();
    // A template cut short before its "FEND".
    const fs::path cut = dir / "cut.ptn";
    {
        std::ifstream in(ptn.string(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(cut.string(), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    qorb::CToyMesh* target = model->GetUnwrappedMesh(0);
    const double before = target->m_SplineVarray[0].GetCtrlPt(1).x;
    model->SetSelUnwrappedMeshIdx(0);
    prompts.AnswerFiles({text.string(), empty.string(), (dir / "none.ptn").string(), cut.string(), std::nullopt});
    for (int i = 0; i < 5; ++i) pat->ImportPatternTemplate();
    EXPECT_EQ(prompts.Messages(), (std::vector<std::string>{"无法打开该文件!", "无法打开该文件!", "无法打开该文件!"}));
    EXPECT_EQ(target->m_SplineVarray[0].GetCtrlPt(1).x, before);
    EXPECT_FALSE(d.frame->m_pModelView->GetEditEngine().m_undo.CanUndo());
    // ".PTN" is a template too.
    const fs::path upper = dir / "SQUARE.PTN";
    fs::copy_file(ptn, upper);
    prompts.AnswerFiles({upper.string()});
    pat->ImportPatternTemplate();
    EXPECT_NE(target->m_SplineVarray[0].GetCtrlPt(1).x, before);
    EXPECT_TRUE(d.frame->m_pModelView->GetEditEngine().m_undo.CanUndo());
    // Without a current piece there is not even a file dialog.
    model->SetSelUnwrappedMeshIdx(-1);
    const size_t dialogs = prompts.EventsOf(platform::PromptRecorder::Event::FileDialog).size();
    pat->ImportPatternTemplate();
    EXPECT_EQ(prompts.EventsOf(platform::PromptRecorder::Event::FileDialog).size(), dialogs);
}

TEST_F(PieceOutline, ScalingMovesEveryControlPointAboutTheLineBoxCentre) {
    qorb::CToyMesh* piece = model->GetUnwrappedMesh(0);
    // A line box from (0, 0) to (10, 20).
    qorb::CSpline s;
    s.AddCtrlPt(qorb::Pnt3(0, 0, 3));
    s.AddCtrlPt(qorb::Pnt3(10, 20, 3));
    piece->m_SplineVarray.clear();
    piece->m_SplineVarray.push_back(s);
    piece->m_LineArr.clear();
    qorb::CLineArray2D line;
    piece->ConvertSpl2Lines(s, line);
    piece->m_LineArr.push_back(line);
    EXPECT_TRUE(pat->AdjustPtnByScale(piece, 2.0f));
    const qorb::CSpline& after = piece->m_SplineVarray[0];
    EXPECT_EQ(after.GetCtrlPt(0).x, -5);
    EXPECT_EQ(after.GetCtrlPt(0).y, -10);
    EXPECT_EQ(after.GetCtrlPt(1).x, 15);
    EXPECT_EQ(after.GetCtrlPt(1).y, 30);
    EXPECT_EQ(after.GetCtrlPt(1).z, 3);
    EXPECT_NEAR(piece->m_LineArr[0].segments.back().w, 30, 1e-9);
    // Factor 1 moves nothing and is still a step; undo goes back to the doubled outline.
    CModelEditEngine& engine = d.frame->m_pModelView->GetEditEngine();
    EXPECT_TRUE(pat->AdjustPtnByScale(piece, 1.0f));
    EXPECT_EQ(piece->m_SplineVarray[0].GetCtrlPt(1).x, 15);
    engine.UnDo();
    engine.UnDo();
    EXPECT_EQ(piece->m_SplineVarray[0].GetCtrlPt(1).x, 10);
    EXPECT_EQ(piece->m_SplineVarray[0].GetCtrlPt(1).y, 20);
}

namespace {

// The lists a scaling changes and its undo gives back, as the design file holds them.
std::string Records(const qorb::CToyMesh& p) {
    qorb::CmemStream s;
    for (const qorb::CSpline& c : p.m_SplineVarray)
        for (int i = 0; i < c.GetCtrlPtCount(); ++i) s.write(&c.GetCtrlPt(i), sizeof(qorb::Pnt3));
    for (const qorb::CLineArray2D& l : p.m_LineArr) {
        const size_t n = l.segments.size();
        s.write(&n, sizeof n);
        for (const qorb::Pnt4& g : l.segments) s.write(&g, sizeof g);
    }
    for (const qorb::CNotch3D& n : p.m_Notch3D) n.SaveV100(s);
    for (const qorb::CNotch2D& n : p.m_Notch2D) n.SaveV100(s);
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

// The rectangle (0, 0) to (40, 20) as four sides of two points, from the left side down, counter-
// clockwise; with one line array per side, or only the first side's when lines is 1.
void Rectangle(qorb::CToyMesh& piece, size_t lines = 4) {
    const qorb::Pnt3 c[4] = {{0, 20, 0}, {0, 0, 0}, {40, 0, 0}, {40, 20, 0}};
    piece.m_SplineVarray.clear();
    piece.m_LineArr.clear();
    for (int k = 0; k < 4; ++k) {
        qorb::CSpline side;
        side.AddCtrlPt(c[k]);
        side.AddCtrlPt(c[(k + 1) % 4]);
        piece.m_SplineVarray.push_back(side);
        qorb::CLineArray2D line;
        piece.ConvertSpl2Lines(side, line);
        if (piece.m_LineArr.size() < lines) piece.m_LineArr.push_back(line);
    }
}

std::vector<int> LastCodes(CUndoHistory& h) {
    const qorb::cvector<int> c = h.GetStepCodes(h.GetCurrentStep());
    return std::vector<int>(c.begin(), c.end());
}

}  // namespace

TEST_F(PieceOutline, ScalingIsOneStepOfTheListsItChangedWhateverAnEarlierEditLeftFlagged) {
    qorb::CToyMesh* piece = model->GetUnwrappedMesh(0);
    Rectangle(*piece);
    CModelEditEngine& engine = d.frame->m_pModelView->GetEditEngine();
    DocState& st = d.doc->State();
    // Both notch flags left set by an earlier edit: a piece without notches records its lines alone.
    st.m_bMarksChanged = st.m_bNotchesChanged = true;
    const int depth = engine.m_undo.GetUndoDepth();
    ASSERT_TRUE(pat->AdjustPtnByScale(piece, 1.0f));
    EXPECT_EQ(engine.m_undo.GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCodes(engine.m_undo), std::vector<int>{45});
    EXPECT_TRUE(piece->m_Notch2D.empty());
    EXPECT_TRUE(piece->m_Notch3D.empty());

    // A notch of each kind on the outline: both follow their lines and go into the step.
    qorb::CNotch2D slit;
    slit.lineIndex = 1;  // the bottom side
    slit.lineParam = 0.25;
    slit.shape = 1;
    slit.length = 5;
    piece->m_Notch2D.push_back(slit);
    qorb::CNotch3D mark;
    mark.id2D = 2;  // the right side
    mark.ratio = 0.5;
    piece->m_Notch3D.push_back(mark);
    const std::string before = Records(*piece);
    ASSERT_TRUE(pat->AdjustPtnByScale(piece, 2.0f));
    EXPECT_EQ(LastCodes(engine.m_undo), (std::vector<int>{8, 53, 45}));
    // Doubled about (20, 10): (-20, -10) to (60, 30); the tips at their ratios along their sides.
    EXPECT_NEAR(piece->m_Notch2D[0].pts[0].x, 0, 1e-9);
    EXPECT_NEAR(piece->m_Notch2D[0].pts[0].y, -10, 1e-9);
    EXPECT_NEAR(piece->m_Notch3D[0].pts2D[0].x, 60, 1e-9);
    EXPECT_NEAR(piece->m_Notch3D[0].pts2D[0].y, 10, 1e-9);
    EXPECT_FALSE(st.m_bMarksChanged);
    engine.UnDo();
    EXPECT_EQ(Records(*piece), before);
}

TEST_F(PieceOutline, APieceWithFewerLineArraysThanSplinesGetsOnePerSplineWhenScaled) {
    qorb::CToyMesh* piece = model->GetUnwrappedMesh(0);
    Rectangle(*piece, 1);
    const std::string before = Records(*piece);
    // The line box is the left side's alone: (0, 0) to (0, 20), its centre (0, 10).
    ASSERT_TRUE(pat->AdjustPtnByScale(piece, 2.0f));
    ASSERT_EQ(piece->m_LineArr.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const qorb::CSpline& s = piece->m_SplineVarray[i];
        ASSERT_EQ(s.GetCtrlPtCount(), 2);
        const qorb::Pnt3 a = s.GetCtrlPt(0), b = s.GetCtrlPt(1);
        // Each side doubled about (0, 10), and line array i is side i's one segment.
        const qorb::Pnt3 c[4] = {{0, 20, 0}, {0, 0, 0}, {40, 0, 0}, {40, 20, 0}};
        EXPECT_EQ(a.x, 2 * c[i].x) << i;
        EXPECT_EQ(a.y, 2 * c[i].y - 10) << i;
        const auto& segs = piece->m_LineArr[i].segments;
        ASSERT_EQ(segs.size(), 1u) << i;
        EXPECT_EQ(segs[0].x, a.x) << i;
        EXPECT_EQ(segs[0].y, a.y) << i;
        EXPECT_EQ(segs[0].z, b.x) << i;
        EXPECT_EQ(segs[0].w, b.y) << i;
    }
    d.frame->m_pModelView->GetEditEngine().UnDo();
    EXPECT_EQ(Records(*piece), before);
}
