// The design window's commands for the 2D pattern view over the real three panes and the sample
// design: which items each pane enables and how the seam chart and the layout display (set by the 2D
// view's own operations) switch the editing items off, what a command does to the 2D view's tool,
// the 2D display switches, and pattern templates written through the save dialog and read back.
#include "DesignWindow.h"
#include "SampleDesign.h"

#include "platform/CmdTarget.h"
#include "platform/Prompt.h"
#include "qorb/Stream.h"
#include "testsupport/PythonRun.h"
#include "testsupport/TestHome.h"
#include "ui/view2d/SeamChartRows.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/frame/PtnPropertyDlg.h"
#include "ui/frame/SetColorDlg.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace frametest;
namespace fs = std::filesystem;

namespace {

class CheckRecorder : public CCmdUI {
public:
    void SetCheck(int c) override {
        CCmdUI::SetCheck(c);
        check = c;
    }
    int check = -1;  // -1: no handler set it
};

struct Item {
    bool enabled;
    int check;
};

// The item as the platform's update pass leaves it, routed through the frame (the active pane first).
Item ItemOf(CWyFrame& f, UINT id) {
    CheckRecorder ui;
    ui.m_nID = id;
    ui.DoUpdate(&f, TRUE);
    return {ui.m_enabled.value_or(false), ui.check};
}

bool GiveIn2D(CWyFrame& f, UINT id) { return f.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr) != FALSE; }

// The sample design in a design window, with piece 0 sent to the 2D view, current and alone selected,
// its first line picked there and cut line 0 picked in the 3D view.
struct PatSampleWindow {
    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    MainWindow mw;
    Design d{mw};
    qorb::ZModel* model = nullptr;
    PatSampleWindow() {
        if (!d.ok) return;
        d.frame->InitialUpdateFrame(d.doc.get(), FALSE);
        if (!CSysManager::GetInstance()->LoadScene(CString(kSample))) return;
        CSysManager::GetInstance()->ClearCurFile();
        model = d.doc->GetModel();
    }
    CWyFrame& Frame() { return *d.frame; }
    CPatView& Pat() { return *d.frame->m_pPatView; }
    void EditFirstPiece() {
        model->SetSelUnwrappedMeshIdx(0);
        model->ClearSelUnwrappedMeshIdxArr();
        model->AddSelUnwrappedMeshIdx(0);
        auto& edit = d.doc->State().m_EditPieces;
        edit.clear();
        edit.push_back(model->GetUnwrappedMesh(0)->m_MeshId);
        Pat().selLines.clear();
        Pat().selLines.push_back(0);
        d.frame->m_pModelView->GetEditEngine().m_selCLines.push_back(0);
    }
};

// A piece's outline, lines and notches as the design file holds them.
std::string OutlineRecords(const qorb::CToyMesh& p) {
    qorb::CmemStream s;
    for (const qorb::CSpline& c : p.m_SplineVarray)
        for (int i = 0; i < c.GetCtrlPtCount(); ++i) s.write(&c.GetCtrlPt(i), sizeof(qorb::Pnt3));
    for (const qorb::CLineArray2D& l : p.m_LineArr)
        for (const qorb::Pnt4& g : l.segments) s.write(&g, sizeof g);
    for (const qorb::CNotch3D& n : p.m_Notch3D) n.SaveV100(s);
    for (const qorb::CNotch2D& n : p.m_Notch2D) n.SaveV100(s);
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

// In the order of the expectation strings (blanks only group them).
constexpr UINT kItems[] = {
    33113, 33102, 32981, 33378, 33206, 33064,        // templates, select all, contour, F4, pattern mesh
    33092, 33061, 33059, 33364, 33365, 32898,        // sheet size, circle, rectangle, arc, flounce, grain
    32859, 32883, 32884, 33387, 33391, 33393, 33396, // angle, axis alignments, the four darts
    32774, 32769, 32780, 32893, 32869, 32873,        // line, curve, insert point, ruler, length, area
    32844, 32845, 32846, 32800, 33319,               // rotate, move, zoom, wireframe, transparent
    32982, 32997, 33047, 32823, 33115, 33185,        // delete all, mirror, size, textures, linings
    32789, 33006, 33136, 32826,                      // deformation, centre line, stretch, texture zoom
    57634, 57637, 32978, 33384, 32874, 32911,        // copy, paste, delete, gather line, notch, seam
    33191, 33294, 33358, 33119, 33175,               // matrix layout, property, shrinkage, deformation, lock
    33131, 33132, 33133,                             // move, scale, rotate a part of the model
    32860, 32779, 32782, 32815,                      // partial length, freehand, point, grain line
    32777, 32778, 32781, 33179, 33078,               // delete and break point, merge, to freehand, link
    32958, 32959, 33200, 33263, 33355, 552,          // seam edit and delete, align seams, merge, align, pleat
    33013, 33124, 57643, 57644,                      // new piece, background image, undo, redo
    32787, 32827, 32828, 33298,                      // text, texture move, rotate, copy
};

}  // namespace

TEST(WyFramePatCommands, EachPaneEnablesItsItemsAndTheSeamChartOrLayoutSwitchesTheEditingItemsOff) {
    if (!fs::exists(kSample)) GTEST_SKIP() << "no sample design in this tree";
    enum class Pane { Pat, Model, Layout };
    enum class Block { None, SeamChart, Layout };
    struct Case {
        const char* name;
        Pane pane;
        Block block;
        const char* enabled;  // one digit per item of kItems
    };
    const Case cases[] = {
        {"2D pane", Pane::Pat, Block::None, "111111 111110 1111111 111111 11110 011110 1011 101111 11111 000 1110 11110 111111 1100 1110"},
        {"3D pane", Pane::Model, Block::None, "000111 000000 0000000 111111 11111 111111 1111 001010 10000 111 1111 11110 001000 1100 0110"},
        // The layout pane: rules that end "otherwise untouched" leave the item enabled.
        {"layout pane", Pane::Layout, Block::None, "001111 000000 0001111 000000 01101 001110 1011 000100 10000 000 0000 00010 001000 1100 0110"},
        // Blocked: with the 3D pane active only the ruler, the navigation and render items, the 2D
        // display switches and the tension display (the 3D view's own rule, without the blocked test)
        // stay.
        {"seam chart, 3D pane", Pane::Model, Block::SeamChart, "000111 000000 0000000 000100 11111 000000 1000 000000 10000 000 0000 00000 001000 0100 0000"},
        {"layout, 3D pane", Pane::Model, Block::Layout, "000111 000000 0000000 000100 11111 000000 1000 000000 10000 000 0000 00000 001000 0100 0000"},
        {"seam chart, layout pane", Pane::Layout, Block::SeamChart, "000111 000000 0000000 000000 01101 000000 0000 000000 10000 000 0000 00000 001000 0100 0000"},
        // With the 2D pane active also the templates, rotate and zoom, the piece property and new
        // piece (the 2D view's own rules, without the blocked test), and align seam lines and the
        // background image (no blocked test at all).
        {"seam chart, 2D pane", Pane::Pat, Block::SeamChart, "110111 000000 0000000 000100 10110 000000 0000 000000 11100 000 0000 00000 001000 1100 0000"},
        {"layout, 2D pane", Pane::Pat, Block::Layout, "110111 000000 0000000 000100 10110 000000 0000 000000 11100 000 0000 00000 001000 1100 0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatSampleWindow w;
        ASSERT_NE(w.model, nullptr);
        CWyFrame& f = w.Frame();
        if (c.block == Block::SeamChart) { ASSERT_TRUE(GiveIn2D(f, 32964)); }
        if (c.block == Block::Layout) {
            f.ActivatePane(f.m_pLayoutView);
            ASSERT_TRUE(GiveIn2D(f, 32974));
        }
        ASSERT_EQ(w.Pat().IsBlocked(), c.block != Block::None);
        if (c.pane == Pane::Pat) f.ActivatePatPane();
        if (c.pane == Pane::Model) f.ActivateModelPane();
        if (c.pane == Pane::Layout) f.ActivatePane(f.m_pLayoutView);
        // The blocking operations empty the selection: the same selection again, so that only the
        // blocked test tells the cases apart.
        w.EditFirstPiece();
        f.m_pModelView->SetRenderMode(2);
        w.model->GetUnwrappedMesh(0)->SetTexFileName("bear.bmp");
        // A background image loaded, the texts shown, the picked line's first control point picked
        // and the piece placed by a paste: the items that need them can be enabled.
        w.d.doc->State().m_BGTexture = 0;
        w.Pat().showTexts = true;
        w.Pat().selCtrlIndices.push_back(0);
        w.d.doc->State().m_PastedPieces.push_back(w.model->GetUnwrappedMesh(0)->m_MeshId);
        std::string digits;
        for (const char* p = c.enabled; *p; ++p)
            if (*p != ' ') digits += *p;
        ASSERT_EQ(digits.size(), std::size(kItems));
        for (size_t k = 0; k < digits.size(); ++k) {
            const Item item = ItemOf(f, kItems[k]);
            EXPECT_EQ(item.enabled, digits[k] == '1') << kItems[k];
            // Blocked: every editing item the frame answers is also unchecked, but for the seam
            // allowance, which keeps its check.
            if (c.block != Block::None && kItems[k] == 32911) {
                EXPECT_EQ(item.check, -1);
            } else if (c.block != Block::None && !item.enabled && item.check != -1) {
                EXPECT_EQ(item.check, 0) << kItems[k];
            }
        }
    }
}

TEST(WyFramePatCommands, PropertyAndShrinkageGoToThe2DViewWhicheverPaneIsActive) {
    if (!fs::exists(kSample)) GTEST_SKIP() << "no sample design in this tree";
    PatSampleWindow w;
    ASSERT_NE(w.model, nullptr);
    CWyFrame& f = w.Frame();
    qorb::CToyMesh& piece = *w.model->GetUnwrappedMesh(0);
    auto points = [&] {
        std::vector<qorb::Pnt3> out;
        for (const qorb::CSpline& s : piece.GetSplineVarray())
            for (const qorb::Pnt3& p : s.GetCtrlPointArr()) out.push_back(p);
        return out;
    };
    for (int pane = 0; pane < 3; ++pane) {
        SCOPED_TRACE(pane);
        if (pane == 0) f.ActivatePatPane();
        if (pane == 1) f.ActivateModelPane();
        if (pane == 2) f.ActivatePane(f.m_pLayoutView);
        w.EditFirstPiece();
        // 33358: the real shrinkage dialog, answered 2 percent along y from none.
        piece.m_Shrinkage1 = piece.m_Shrinkage2 = 0;
        const qorb::Pnt3 c = piece.GetCenterPt();
        const std::vector<qorb::Pnt3> before = points();
        bool answered = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = dynamic_cast<CDialog*>(CWnd::FromWidget(QApplication::activeModalWidget()));
            ASSERT_NE(dlg, nullptr);
            dlg->SetDlgItemText(213, "0");
            dlg->SetDlgItemText(495, "2");
            dlg->OnOK();
            answered = true;
        });
        ASSERT_TRUE(GiveIn2D(f, 33358));
        EXPECT_TRUE(answered) << "the shrinkage dialog came up";
        const std::vector<qorb::Pnt3> after = points();
        ASSERT_EQ(after.size(), before.size());
        for (size_t k = 0; k < after.size(); ++k) {
            EXPECT_NEAR(after[k].x, before[k].x, 1e-4) << k;
            EXPECT_NEAR(after[k].y, c.y + 1.02 * (before[k].y - c.y), 1e-4) << k;
        }
        EXPECT_NEAR(piece.m_Shrinkage1, 0.02, 1e-7);
        // 33294: the modeless property dialog on the current piece.
        ASSERT_TRUE(GiveIn2D(f, 33294));
        CPtnPropertyDlg* dlg = w.Pat().ptnPropertyDlg;
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->GetStyle() & WS_VISIBLE);
        EXPECT_EQ(dlg->m_nPiece, 0);
        dlg->ShowWindow(SW_HIDE);
        // The update goes by the active pane: only the 2D pane enables either item.
        EXPECT_EQ(ItemOf(f, 33358).enabled, pane == 0);
        EXPECT_EQ(ItemOf(f, 33294).enabled, pane == 0);
    }
}

TEST(WyFramePatCommands, ToolCommandsInThe2DPaneToggleTheirModesAndKeepOrDropThePickedLine) {
    if (!fs::exists(kSample)) GTEST_SKIP() << "no sample design in this tree";
    PatSampleWindow w;
    ASSERT_NE(w.model, nullptr);
    CWyFrame& f = w.Frame();
    CPatView& v = w.Pat();
    f.ActivatePatPane();
    struct Case {
        UINT id;
        int mode;
        bool keepsPickedLine;  // the tool starts with FreezePatEditing(false, …)
    };
    const Case cases[] = {
        {32774, 2, false},  {32769, 1, false},  {32779, 7, false},  {32782, 15, false},
        {32780, 3, true},   {32777, 4, true},   {32778, 5, true},   // control-point tools keep the line
        {32844, 27, false}, {32845, 28, false}, {32846, 29, false},  // navigation
        {32893, 30, false}, {32869, 12, false}, {32860, 11, false}, {32873, 13, false}, {32859, 10, false},
        {33387, 62, true},  {33391, 59, true},  {33393, 60, true},  {33396, 61, true},  // darts
        {32826, 21, false}, {32827, 22, false}, {32828, 23, false}, {33298, 56, false},  // textures
        {33061, 47, false}, {33059, 46, false}, {33364, 48, false}, {33365, 49, false},  // shapes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        w.EditFirstPiece();
        v.toolMode = 8;  // another tool runs: the command replaces it
        ASSERT_TRUE(GiveIn2D(f, c.id));
        EXPECT_EQ(v.GetToolMode(), c.mode);
        if (c.id != 33061 && c.id != 33059 && c.id != 33364 && c.id != 33365) {
            EXPECT_EQ(v.selLines.size(), c.keepsPickedLine ? 1u : 0u);
        }
        ASSERT_TRUE(GiveIn2D(f, c.id));  // again: the tool goes off
        EXPECT_EQ(v.GetToolMode(), -1);
    }
    // The dart items are never checked, also while their tool runs; the 3D pane takes no dart tool.
    w.EditFirstPiece();
    GiveIn2D(f, 33391);
    ASSERT_EQ(v.GetToolMode(), 59);
    EXPECT_EQ(ItemOf(f, 33391).check, 0);
    EXPECT_TRUE(ItemOf(f, 33391).enabled);
    v.toolMode = -1;
    f.ActivateModelPane();
    GiveIn2D(f, 33391);
    EXPECT_EQ(v.GetToolMode(), -1);
    const Item dart = ItemOf(f, 33391);
    EXPECT_FALSE(dart.enabled);
    EXPECT_EQ(dart.check, 0);
    // The 3D pane's three-point angle does nothing.
    GiveIn2D(f, 32859);
    EXPECT_EQ(v.GetToolMode(), -1);
    // Zoom all ends the 2D zoom tool and fits the view.
    f.ActivatePatPane();
    v.toolMode = 29;
    ASSERT_TRUE(GiveIn2D(f, 32831));
    EXPECT_EQ(v.GetToolMode(), -1);
    // The 2D grain-line item follows the current piece's arrows and is checked while mode 38 runs.
    w.EditFirstPiece();
    w.model->GetUnwrappedMesh(0)->m_Arrows.clear();
    v.toolMode = 38;
    const Item grain = ItemOf(f, 32898);
    EXPECT_TRUE(grain.enabled);
    EXPECT_EQ(grain.check, 1);
    v.toolMode = -1;
}

TEST(WyFramePatCommands, DisplaySwitchesOfThe2DView) {
    if (!fs::exists(kSample)) GTEST_SKIP() << "no sample design in this tree";
    PatSampleWindow w;
    ASSERT_NE(w.model, nullptr);
    CWyFrame& f = w.Frame();
    CPatView& v = w.Pat();
    DocState& s = w.d.doc->State();
    f.ActivatePatPane();
    // Render modes in the 2D pane: the view's flag and the document's 2D mode; transparent does
    // nothing there. The pattern mesh goes 2 → 0 → 1 and leaves the document's mode.
    ASSERT_TRUE(GiveIn2D(f, 32803));
    EXPECT_EQ(v.GetRenderFlag(), 2);
    EXPECT_EQ(s.m_RenderMode2D, 2);
    GiveIn2D(f, 33319);
    EXPECT_EQ(v.GetRenderFlag(), 2);
    EXPECT_FALSE(ItemOf(f, 33319).enabled);
    GiveIn2D(f, 33064);
    EXPECT_EQ(v.GetRenderFlag(), 0);
    EXPECT_EQ(ItemOf(f, 33064).check, 1);
    GiveIn2D(f, 33064);
    EXPECT_EQ(v.GetRenderFlag(), 1);
    EXPECT_EQ(s.m_RenderMode2D, 2);
    GiveIn2D(f, 32800);
    EXPECT_EQ(ItemOf(f, 32800).check, 1);
    EXPECT_EQ(ItemOf(f, 32802).check, 0);
    // F4 and F6 (by their keys' commands), the body contour.
    const bool lengths = v.showAllBoundaryLengths, contour = v.showBodyContour;
    GiveIn2D(f, 33206);
    EXPECT_NE(v.showAllBoundaryLengths, lengths);
    EXPECT_EQ(ItemOf(f, 33206).check, v.showAllBoundaryLengths ? 1 : 0);
    v.toolMode = 2;
    GiveIn2D(f, 33095);
    EXPECT_TRUE(v.showCutLineLengthsWhileMoving);
    EXPECT_EQ(v.GetToolMode(), -1);  // the running tool ends
    EXPECT_EQ(ItemOf(f, 33095).check, 1);
    GiveIn2D(f, 33378);
    EXPECT_NE(v.showBodyContour, contour);
    // Grid and ruler: the 2D view takes the 3D view's flags, whichever pane is active.
    CModelView& m = *f.m_pModelView;
    m.m_bShowGrid = m.m_bShowRuler = false;
    GiveIn2D(f, 32867);
    EXPECT_TRUE(v.showGrid);
    EXPECT_TRUE(v.showRuler);
    GiveIn2D(f, 33257);
    EXPECT_FALSE(v.showGrid);
    EXPECT_FALSE(v.showRuler);
    // The background image's display in the 2D pane is the 2D view's own.
    const bool bg3D = m.m_bShowBgImage, bg2D = v.showBGImage;
    GiveIn2D(f, 33124);
    EXPECT_NE(v.showBGImage, bg2D);
    EXPECT_EQ(m.m_bShowBgImage, bg3D);
    // With an image loaded the item is checked from the 2D view's flag while the 2D pane is active.
    s.m_BGTexture = 0;
    m.m_bShowBgImage = !v.showBGImage;
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(ItemOf(f, 33124).enabled);
        EXPECT_EQ(ItemOf(f, 33124).check, v.showBGImage ? 1 : 0);
        GiveIn2D(f, 33124);
    }
    s.m_BGTexture = -1;
    // The background colour chosen from the 2D pane goes to both views.
    w.prompts.AnswerColors({RGB(40, 50, 60)});
    GiveIn2D(f, 32955);
    ASSERT_EQ(w.prompts.EventsOf(platform::PromptRecorder::Event::Color).size(), 1u);
    EXPECT_EQ(v.patColors[kPatBackground], RGB(40, 50, 60));
    EXPECT_EQ(m.m_Colors.crBackground, RGB(40, 50, 60));
    // The sheet-size items run nothing (33107 shares 33092's empty body).
    const int modified = w.d.doc->modifyCount;
    v.toolMode = 2;
    for (UINT id : {33092u, 33107u}) {
        EXPECT_TRUE(GiveIn2D(f, id)) << id;
        EXPECT_EQ(v.GetToolMode(), 2) << id;
    }
    EXPECT_EQ(w.d.doc->modifyCount, modified);
    v.toolMode = -1;
    // Texture paste leaves the 2D view in texture mode.
    v.SetRenderFlag(0);
    w.EditFirstPiece();
    s.m_ClipTexture = 0;
    s.m_ClipTextureFile = "bear.bmp";
    GiveIn2D(f, 32895);
    EXPECT_EQ(v.GetRenderFlag(), 2);
}

TEST(WyFramePatCommands, TemplatesAreWrittenAsPtnReportAFailedWriteAndImportBackIntoTheSameOutline) {
    if (!fs::exists(kSample)) GTEST_SKIP() << "no sample design in this tree";
    PatSampleWindow w;
    ASSERT_NE(w.model, nullptr);
    CWyFrame& f = w.Frame();
    f.ActivatePatPane();
    w.EditFirstPiece();
    const fs::path dir = w.home.path() / "templates";
    fs::create_directories(dir);
    auto bytes = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The design's name without its extension starts the dialog; a name without a dot gives none.
    CSysManager* sys = CSysManager::GetInstance();
    const CString oldPath = sys->GetFilePath();
    struct Name {
        const char* design;
        const char* defaultName;
    };
    for (const Name& n : {Name{"/tmp/bear.wy", "bear"}, Name{"/tmp/bear", ""}}) {
        sys->SetFilePath(CString(n.design));
        w.prompts.Clear();
        w.prompts.AnswerFiles({std::nullopt});
        GiveIn2D(f, 33113);
        const auto asked = w.prompts.EventsOf(platform::PromptRecorder::Event::FileDialog);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].file.fileName, n.defaultName);
        EXPECT_EQ(asked[0].file.filter, "Pattern template files(*.ptn)|*.ptn||");
        EXPECT_FALSE(asked[0].file.open);
    }
    sys->SetFilePath(oldPath);
    // Capitals are a template already; any other extension gets ".ptn" appended.
    struct Save {
        const char* chosen;
        const char* written;
    };
    for (const Save& c : {Save{"A.PTN", "A.PTN"}, Save{"b.txt", "b.txt.ptn"}, Save{"c.ptn", "c.ptn"}}) {
        SCOPED_TRACE(c.chosen);
        w.prompts.Clear();
        w.prompts.AnswerFiles({(dir / c.chosen).string()});
        GiveIn2D(f, 33113);
        const std::string b = bytes(dir / c.written);
        ASSERT_GT(b.size(), 8u);
        EXPECT_EQ(b.compare(0, 4, "PATN"), 0);
        EXPECT_EQ(b.substr(b.size() - 4), "FEND");
        EXPECT_TRUE(w.prompts.Messages().empty());
    }
    EXPECT_FALSE(fs::exists(dir / "b.txt"));
    // A folder that cannot be written: the failure is said.
    w.prompts.Clear();
    w.prompts.AnswerFiles({(dir / "missing" / "d.ptn").string()});
    GiveIn2D(f, 33113);
    ASSERT_EQ(w.prompts.Messages().size(), 1u);
    EXPECT_EQ(w.prompts.Messages()[0], "保存数据失败!");
    // A write that fails over an earlier file of the name (its file beside it cannot be made, as a
    // folder of that name is in the way): the failure is said and the earlier file stays as it was.
    {
        std::ofstream(dir / "e.ptn", std::ios::binary) << "earlier";
        fs::create_directory(dir / "e.ptn.part");
        w.prompts.Clear();
        w.prompts.AnswerFiles({(dir / "e.ptn").string()});
        GiveIn2D(f, 33113);
        ASSERT_EQ(w.prompts.Messages().size(), 1u);
        EXPECT_EQ(w.prompts.Messages()[0], "保存数据失败!");
        EXPECT_EQ(bytes(dir / "e.ptn"), "earlier");
    }
    // Two pieces selected: nothing to write, and the item is disabled.
    w.model->AddSelUnwrappedMeshIdx(1);
    EXPECT_FALSE(ItemOf(f, 33113).enabled);
    w.model->ClearSelUnwrappedMeshIdxArr();
    w.model->AddSelUnwrappedMeshIdx(0);
    // The template read back onto the piece it came from gives the same outline.
    qorb::CToyMesh& piece = *w.model->GetUnwrappedMesh(0);
    const auto before = piece.m_SplineVarray;
    ASSERT_GT(before.size(), 0u);
    w.prompts.Clear();
    w.prompts.AnswerFiles({(dir / "c.ptn").string()});
    ASSERT_TRUE(GiveIn2D(f, 33102));
    EXPECT_TRUE(w.prompts.Messages().empty());
    // The import centres the template on the piece: the same outline, moved as a whole.
    ASSERT_EQ(piece.m_SplineVarray.size(), before.size());
    ASSERT_GT(before[0].GetCtrlPtCount(), 0);
    const double dx = piece.GetSpline(0).GetCtrlPt(0).x - before[0].GetCtrlPt(0).x;
    const double dy = piece.GetSpline(0).GetCtrlPt(0).y - before[0].GetCtrlPt(0).y;
    EXPECT_LT(std::hypot(dx, dy), 1.0);
    for (size_t k = 0; k < before.size(); ++k) {
        ASSERT_EQ(piece.GetSpline(int(k)).GetCtrlPtCount(), before[k].GetCtrlPtCount());
        for (int i = 0; i < before[k].GetCtrlPtCount(); ++i) {
            EXPECT_NEAR(piece.GetSpline(int(k)).GetCtrlPt(i).x - dx, before[k].GetCtrlPt(i).x, 1e-6);
            EXPECT_NEAR(piece.GetSpline(int(k)).GetCtrlPt(i).y - dy, before[k].GetCtrlPt(i).y, 1e-6);
        }
    }
    // With the 3D pane active neither template command runs.
    f.ActivateModelPane();
    w.prompts.Clear();
    GiveIn2D(f, 33113);
    GiveIn2D(f, 33102);
    EXPECT_TRUE(w.prompts.EventsOf(platform::PromptRecorder::Event::FileDialog).empty());
}

TEST(WyFramePatCommands, DeleteMergeAndPaperSetupInThe2DPane) {
    if (!fs::exists(kSample)) GTEST_SKIP() << "no sample design in this tree";
    PatSampleWindow w;
    ASSERT_NE(w.model, nullptr);
    CWyFrame& f = w.Frame();
    CPatView& v = w.Pat();
    CModelView& m = *f.m_pModelView;
    f.ActivatePatPane();
    // Merge into curve: three picked lines are merged at once and no tool starts; one starts mode 6.
    w.EditFirstPiece();
    qorb::CToyMesh& piece = *w.model->GetUnwrappedMesh(0);
    // Three inner lines that meet end to start, drawn on the piece as the line tool adds them.
    const qorb::Pnt4 box = piece.ComputeBoundingBox2D(true, false);
    const qorb::Pnt3 c((box.x + box.z) / 2, (box.y + box.w) / 2, 0);
    qorb::cvector<int> chain;
    for (int k = 0; k < 3; ++k) {
        qorb::CSpline line;
        line.AddCtrlPt(c + qorb::Pnt3(5.0 * k, 0, 0));
        line.AddCtrlPt(c + qorb::Pnt3(5.0 * (k + 1), 0, 0));
        qorb::CLineArray2D points;
        piece.ConvertSpl2Lines(line, points);
        piece.GetSplineVarray().push_back(line);
        piece.GetLineArr().push_back(points);
        chain.push_back(piece.GetSplineSize() - 1);
    }
    const int splines = piece.GetSplineSize();
    v.selLines = chain;
    // From the menu, a key or a button: the item is enabled with the three lines picked, and the
    // command runs through its update rule. The control points need not be shown.
    v.showCtrlPoints = false;
    EXPECT_TRUE(platform::IsCommandEnabled(&w.mw.main, 32781));
    EXPECT_FALSE(platform::IsCommandEnabled(&w.mw.main, 32780));  // insert wants one line and the points
    EXPECT_FALSE(platform::IsCommandEnabled(&w.mw.main, 57643));  // nothing to undo yet
    ASSERT_TRUE(platform::ExecuteCommand(&w.mw.main, 32781));
    EXPECT_EQ(v.GetToolMode(), -1);
    EXPECT_EQ(piece.GetSplineSize(), splines - 2);
    EXPECT_EQ(v.editEngine.m_nCurIndex, -1);
    // The merge is one step: undo and redo are offered in the 2D pane and take it back and again.
    EXPECT_TRUE(platform::IsCommandEnabled(&w.mw.main, 57643));
    EXPECT_FALSE(platform::IsCommandEnabled(&w.mw.main, 57644));
    ASSERT_TRUE(platform::ExecuteCommand(&w.mw.main, 57643));
    EXPECT_EQ(piece.GetSplineSize(), splines);
    EXPECT_TRUE(platform::IsCommandEnabled(&w.mw.main, 57644));
    ASSERT_TRUE(platform::ExecuteCommand(&w.mw.main, 57644));
    EXPECT_EQ(piece.GetSplineSize(), splines - 2);
    EXPECT_TRUE(f.IsPatPaneActive());
    v.showCtrlPoints = true;
    // No line picked, or two pieces selected: nothing to merge.
    w.EditFirstPiece();
    v.selLines.clear();
    EXPECT_FALSE(platform::IsCommandEnabled(&w.mw.main, 32781));
    w.EditFirstPiece();
    w.model->AddSelUnwrappedMeshIdx(1);
    EXPECT_FALSE(platform::IsCommandEnabled(&w.mw.main, 32781));
    // One line picked starts the merge tool.
    w.EditFirstPiece();
    GiveIn2D(f, 32781);
    EXPECT_EQ(v.GetToolMode(), 6);
    EXPECT_EQ(v.selLines.size(), 1u);  // the picked line stays for the tool
    EXPECT_EQ(ItemOf(f, 32781).check, 1);
    GiveIn2D(f, 32781);
    EXPECT_EQ(v.GetToolMode(), -1);
    // Mirror in the 2D pane: a mirrored copy of the selected piece, in one step.
    w.EditFirstPiece();
    const int before = w.model->GetUnwrappedMeshSize();
    v.toolMode = 2;
    ASSERT_TRUE(ItemOf(f, 32997).enabled);
    ASSERT_TRUE(GiveIn2D(f, 32997));
    EXPECT_EQ(w.model->GetUnwrappedMeshSize(), before + 1);
    EXPECT_EQ(v.GetToolMode(), -1);  // the running tool ended first
    m.UnDo();
    EXPECT_EQ(w.model->GetUnwrappedMeshSize(), before);
    f.ActivatePatPane();
    // Delete in the 2D pane deletes there only: the 3D view's picked cut line and the lines stay.
    // (No line picked in the 2D view: the current piece is what goes.)
    w.EditFirstPiece();
    v.selLines.clear();
    const int pieces = w.model->GetUnwrappedMeshSize();
    const size_t lines = w.model->GetCutLine().GetCLineSize();
    const auto picked = m.GetEditEngine().m_selCLines;
    ASSERT_FALSE(picked.empty());
    ASSERT_TRUE(ItemOf(f, 32978).enabled);
    w.prompts.AnswerMessages({IDYES, IDYES, IDYES});
    ASSERT_TRUE(GiveIn2D(f, 32978));
    EXPECT_EQ(w.model->GetUnwrappedMeshSize(), pieces - 1);
    EXPECT_EQ(w.model->GetCutLine().GetCLineSize(), lines);
    EXPECT_EQ(m.GetEditEngine().m_selCLines.size(), picked.size());
    // Paper setup while the seam chart's pages are shown: the pages take the chosen paper. The dialog
    // shows the 2D view's margins in hundredths of a millimetre, cut to whole numbers.
    ASSERT_TRUE(GiveIn2D(f, 32964));
    ASSERT_TRUE(v.showPaperGrid);
    v.paperMargins[0] = 12.349;  // left
    v.paperMargins[1] = 8.0;     // right
    v.paperMargins[2] = 10.0;    // top
    v.paperMargins[3] = 5.5;     // bottom
    platform::PageSetupRecord b4;
    b4.paperSize = SIZE{25000, 35300};
    w.prompts.Clear();
    w.prompts.AnswerPageSetups({b4});
    ASSERT_TRUE(GiveIn2D(f, 33084));
    EXPECT_DOUBLE_EQ(v.paperWidth, 250.0);
    EXPECT_DOUBLE_EQ(v.paperHeight, 353.0);
    const auto asked = w.prompts.EventsOf(platform::PromptRecorder::Event::PageSetup);
    ASSERT_EQ(asked.size(), 1u);
    const RECT shown = asked[0].pageSetup.current.margins;
    EXPECT_EQ(shown.left, 1234);
    EXPECT_EQ(shown.top, 1000);
    EXPECT_EQ(shown.right, 800);
    EXPECT_EQ(shown.bottom, 550);
    // A PDF printer answered with the margins it was shown, as the dialog gives them back: they are
    // not read back, so the page is the whole A4 sheet, and the chart's pages keep the view's margins.
    platform::PageSetupRecord pdf;
    pdf.hasDevice = true;
    pdf.outputFile = (w.home.path() / "paper.pdf").string();
    pdf.margins = shown;
    w.prompts.AnswerPageSetups({pdf});
    ASSERT_TRUE(GiveIn2D(f, 33084));
    EXPECT_DOUBLE_EQ(v.paperWidth, 210.0);
    EXPECT_DOUBLE_EQ(v.paperHeight, 297.0);
    EXPECT_EQ(w.d.doc->m_nPrintPaperWidth, 21000);
    EXPECT_DOUBLE_EQ(v.paperMargins[0], 12.349);
    // Cancelled: nothing changes.
    w.prompts.AnswerPageSetups({std::nullopt});
    GiveIn2D(f, 33084);
    EXPECT_DOUBLE_EQ(v.paperWidth, 210.0);
    EXPECT_DOUBLE_EQ(v.paperHeight, 297.0);
    EXPECT_EQ(w.d.doc->m_nPrintPaperHeight, 29700);
    EXPECT_TRUE(w.d.doc->m_PrintSetup.hasDevice);
}

TEST(WyFramePatCommands, TheMeasurementToolbarInThe2DPaneAndWhileTheSeamChartIsShown) {
    if (!fs::exists(kSample)) GTEST_SKIP() << "no sample design in this tree";
    PatSampleWindow w;
    ASSERT_NE(w.model, nullptr);
    CWyFrame& f = w.Frame();
    w.mw.main.RecalcLayout();
    f.ActivatePatPane();
    w.EditFirstPiece();
    CMyToolBar& bar = f.m_wndMeasureToolBar;
    QToolBar* widget = qobject_cast<QToolBar*>(bar.GetSafeWidget());
    ASSERT_NE(widget, nullptr);
    auto shot = [&](const char* name) {
        w.mw.app.OnIdle(0);  // as the event loop runs it when it runs out of events
        const QImage img = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) img.save(QString::fromUtf8(dir) + "/" + name);
        return img;
    };
    auto button = [&](const QImage& img, int k) {
        CRect r;
        bar.GetItemRect(k, &r);
        return img.copy(QRect(r.left, r.top, r.Width(), r.Height()));
    };
    const QImage idle = shot("measure-2d-idle.png");
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(bar.GetAction(k)->isEnabled()) << k;
    // The three-point angle runs in the 2D view: its button alone is pressed.
    ASSERT_TRUE(GiveIn2D(f, 32859));
    ASSERT_EQ(w.Pat().GetToolMode(), 10);
    const QImage angle = shot("measure-2d-angle.png");
    const int running = bar.CommandToIndex(32859);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(bar.GetAction(k)->isChecked(), k == running) << k;
        EXPECT_EQ(button(angle, k) != button(idle, k), k == running) << k;
    }
    // The seam chart: every measuring button but the ruler greys out, and none is pressed.
    ASSERT_TRUE(GiveIn2D(f, 32964));
    w.EditFirstPiece();
    const QImage blocked = shot("measure-2d-seam-chart.png");
    for (int k = 0; k < 5; ++k) {
        const bool ruler = k == bar.CommandToIndex(32893);
        EXPECT_EQ(bar.GetAction(k)->isEnabled(), ruler) << k;
        EXPECT_FALSE(bar.GetAction(k)->isChecked()) << k;
        EXPECT_EQ(button(blocked, k) != button(idle, k), !ruler) << k;
    }
}

TEST(WyFramePatCommands, ATemplateOfOnePieceImportedIntoAnotherIsCentredOnItsMeshBoxAndUndoneInOneStep) {
    if (!fs::exists(kSample)) GTEST_SKIP() << "no sample design in this tree";
    PatSampleWindow w;
    ASSERT_NE(w.model, nullptr);
    ASSERT_GT(w.model->GetUnwrappedMeshSize(), 2);
    CWyFrame& f = w.Frame();
    f.ActivatePatPane();
    w.EditFirstPiece();
    const fs::path file = w.home.path() / "piece0.ptn";
    w.prompts.AnswerFiles({file.string()});
    GiveIn2D(f, 33113);
    ASSERT_TRUE(fs::exists(file));
    const qorb::CToyMesh& source = *w.model->GetUnwrappedMesh(0);
    qorb::CToyMesh& target = *w.model->GetUnwrappedMesh(1);
    // Everything the import replaces and its undo gives back, as the design file holds it.
    auto records = OutlineRecords;
    // A notch of each kind, so that emptying both lists and giving them back shows.
    if (target.m_Notch3D.empty()) target.m_Notch3D.push_back(qorb::CNotch3D());
    if (target.m_Notch2D.empty()) target.m_Notch2D.push_back(qorb::CNotch2D());
    const std::string withNotches = records(target);
    // The centres: of the source's control points, and of the target's flattened vertices.
    double sx0 = 1e300, sy0 = 1e300, sx1 = -1e300, sy1 = -1e300;
    for (const qorb::CSpline& c : source.m_SplineVarray)
        for (int i = 0; i < c.GetCtrlPtCount(); ++i) {
            const qorb::Pnt3& p = c.GetCtrlPt(i);
            sx0 = std::min(sx0, p.x), sy0 = std::min(sy0, p.y), sx1 = std::max(sx1, p.x), sy1 = std::max(sy1, p.y);
        }
    double tx0 = 1e300, ty0 = 1e300, tx1 = -1e300, ty1 = -1e300;
    for (int v = 0; v < target.GetVSize(); ++v) {
        const qorb::Pnt3& p = target.GetV(v).Co2d();
        tx0 = std::min(tx0, p.x), ty0 = std::min(ty0, p.y), tx1 = std::max(tx1, p.x), ty1 = std::max(ty1, p.y);
    }
    const double dx = (tx0 + tx1) / 2 - (sx0 + sx1) / 2, dy = (ty0 + ty1) / 2 - (sy0 + sy1) / 2;
    ASSERT_GT(std::hypot(dx, dy), 1.0);  // the pieces lie apart, so the move shows

    w.model->SetSelUnwrappedMeshIdx(1);
    w.model->ClearSelUnwrappedMeshIdxArr();
    w.model->AddSelUnwrappedMeshIdx(1);
    CUndoHistory& history = f.m_pModelView->GetEditEngine().m_undo;
    const int depth = history.GetUndoDepth();
    const int modified = w.d.doc->modifyCount;
    w.prompts.Clear();
    w.prompts.AnswerFiles({file.string()});
    ASSERT_TRUE(GiveIn2D(f, 33102));
    EXPECT_TRUE(w.prompts.Messages().empty());
    // The source's outline moved as a whole onto the target's box centre; no notch left.
    ASSERT_EQ(target.m_SplineVarray.size(), source.m_SplineVarray.size());
    for (size_t k = 0; k < source.m_SplineVarray.size(); ++k) {
        ASSERT_EQ(target.GetSpline(int(k)).GetCtrlPtCount(), source.GetSpline(int(k)).GetCtrlPtCount());
        for (int i = 0; i < source.GetSpline(int(k)).GetCtrlPtCount(); ++i) {
            EXPECT_NEAR(target.GetSpline(int(k)).GetCtrlPt(i).x, source.GetSpline(int(k)).GetCtrlPt(i).x + dx, 1e-6);
            EXPECT_NEAR(target.GetSpline(int(k)).GetCtrlPt(i).y, source.GetSpline(int(k)).GetCtrlPt(i).y + dy, 1e-6);
        }
    }
    ASSERT_EQ(target.m_LineArr.size(), source.m_LineArr.size());
    for (size_t k = 0; k < source.m_LineArr.size(); ++k) {
        const auto &a = source.m_LineArr[k].segments, &b = target.m_LineArr[k].segments;
        ASSERT_EQ(b.size(), a.size());
        for (size_t j = 0; j < a.size(); ++j) {
            EXPECT_NEAR(b[j].x, a[j].x + dx, 1e-6);
            EXPECT_NEAR(b[j].y, a[j].y + dy, 1e-6);
            EXPECT_NEAR(b[j].z, a[j].z + dx, 1e-6);
            EXPECT_NEAR(b[j].w, a[j].w + dy, 1e-6);
        }
    }
    EXPECT_TRUE(target.m_Notch3D.empty());
    EXPECT_TRUE(target.m_Notch2D.empty());
    // One step of lines, notches and 2D notches; the counter up by two.
    EXPECT_EQ(history.GetUndoDepth(), depth + 1);
    const qorb::cvector<int> codes = history.GetStepCodes(history.GetCurrentStep());
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.end()), (std::vector<int>{46, 8, 53}));
    EXPECT_EQ(w.d.doc->modifyCount, modified + 2);
    // One undo gives the target back whole.
    f.m_pModelView->GetEditEngine().UnDo();
    EXPECT_EQ(records(target), withNotches);
}

namespace {

// A line array as the points of its polyline, for shapely.
void WritePolyline(std::ostream& out, const qorb::CLineArray2D& line) {
    out << "[";
    for (const qorb::Pnt4& g : line.segments) out << "(" << g.x << "," << g.y << "),";
    if (!line.segments.empty()) out << "(" << line.segments.back().z << "," << line.segments.back().w << ")";
    out << "]";
}

}  // namespace

// A piece of the sample scaled about the centre of its lines' box: every control point where shapely's
// affinity.scale puts it, each line array the scaled old line again (Hausdorff distance), each notch
// at its ratio along its new line (LineString.interpolate); one step each, undone byte for byte.
TEST(WyFramePatCommands, ASamplePieceScaledIsWhereShapelysAffinityScalePutsIt) {
    if (!fs::exists(kSample)) GTEST_SKIP() << "no sample design in this tree";
    if (!corvane::testing::HavePythonModule("shapely.affinity")) GTEST_SKIP() << "no shapely";
    PatSampleWindow w;
    ASSERT_NE(w.model, nullptr);
    qorb::CToyMesh& piece = *w.model->GetUnwrappedMesh(0);
    ASSERT_GT(piece.m_SplineVarray.size(), 2u);
    ASSERT_EQ(piece.m_LineArr.size(), piece.m_SplineVarray.size());
    ASSERT_FALSE(piece.m_Notch2D.empty());
    CPatView& pat = w.Pat();
    CModelEditEngine& engine = w.Frame().m_pModelView->GetEditEngine();
    const std::string original = OutlineRecords(piece);
    std::vector<int> codes;
    if (!piece.m_Notch3D.empty()) codes.push_back(8);
    codes.push_back(53);
    codes.push_back(45);
    const int depth = engine.m_undo.GetUndoDepth();
    for (const float factor : {1.25f, 0.5f}) {
        const qorb::cvector<qorb::CLineArray2D> oldLines = piece.m_LineArr;
        const qorb::cvector<qorb::CSpline> oldSplines = piece.m_SplineVarray;
        ASSERT_TRUE(pat.AdjustPtnByScale(&piece, factor));
        std::ostringstream py;
        py.precision(17);
        py << "from shapely.geometry import LineString, MultiLineString, MultiPoint\n"
              "from shapely import affinity\n"
              "old = [";
        for (const qorb::CLineArray2D& l : oldLines) WritePolyline(py, l), py << ",";
        py << "]\nnew = [";
        for (const qorb::CLineArray2D& l : piece.m_LineArr) WritePolyline(py, l), py << ",";
        py << "]\nctrl = [";
        for (const qorb::CSpline& c : oldSplines)
            for (int i = 0; i < c.GetCtrlPtCount(); ++i) py << "(" << c.GetCtrlPt(i).x << "," << c.GetCtrlPt(i).y << "),";
        py << "]\nnotches = [";
        for (const qorb::CNotch2D& n : piece.m_Notch2D) py << "(" << n.lineIndex << "," << n.lineParam << "),";
        for (const qorb::CNotch3D& n : piece.m_Notch3D) py << "(" << n.id2D << "," << n.ratio << "),";
        py << "]\nf = " << double(factor) << "\n"
              "x0, y0, x1, y1 = MultiLineString([l for l in old if len(l) > 1]).bounds\n"
              "c = ((x0 + x1) / 2, (y0 + y1) / 2)\n"
              "for p in affinity.scale(MultiPoint(ctrl), f, f, origin=c).geoms: print('P', repr(p.x), repr(p.y))\n"
              "for a, b in zip(old, new):\n"
              "    print('H', repr(affinity.scale(LineString(a), f, f, origin=c).hausdorff_distance(LineString(b))))\n"
              "for i, t in notches:\n"
              "    p = LineString(new[i]).interpolate(t, normalized=True)\n"
              "    print('T', repr(p.x), repr(p.y))\n";
        const auto out = corvane::testing::RunPython(py.str(), (w.home.path() / "scale.py").string());
        ASSERT_TRUE(out) << "shapely failed";
        std::istringstream in(*out);
        std::vector<qorb::Pnt3> scaled, tips;
        std::vector<double> hausdorff;
        for (std::string tag; in >> tag;) {
            double x = 0, y = 0;
            if (tag == "H") {
                in >> x;
                hausdorff.push_back(x);
                continue;
            }
            in >> x >> y;
            (tag == "P" ? scaled : tips).push_back(qorb::Pnt3(x, y, 0));
        }
        size_t k = 0;
        for (const qorb::CSpline& c : piece.m_SplineVarray)
            for (int i = 0; i < c.GetCtrlPtCount(); ++i, ++k) {
                ASSERT_LT(k, scaled.size());
                EXPECT_NEAR(c.GetCtrlPt(i).x, scaled[k].x, 1e-9) << factor << " " << k;
                EXPECT_NEAR(c.GetCtrlPt(i).y, scaled[k].y, 1e-9) << factor << " " << k;
            }
        EXPECT_EQ(k, scaled.size());
        ASSERT_EQ(hausdorff.size(), piece.m_LineArr.size());
        for (size_t i = 0; i < hausdorff.size(); ++i) EXPECT_LT(hausdorff[i], 1e-6) << factor << " " << i;
        ASSERT_EQ(tips.size(), piece.m_Notch2D.size() + piece.m_Notch3D.size());
        for (size_t i = 0; i < piece.m_Notch2D.size(); ++i) {
            const qorb::CNotch2D& n = piece.m_Notch2D[i];
            const qorb::Pnt3 tip = n.shape == 1 ? n.pts[0] : (n.pts[1] + n.pts[2]) * 0.5;
            EXPECT_NEAR(std::hypot(tip.x - tips[i].x, tip.y - tips[i].y), 0, 1e-3) << factor << " " << i;
        }
        for (size_t i = 0; i < piece.m_Notch3D.size(); ++i) {
            const qorb::Pnt3& tip = piece.m_Notch3D[i].pts2D[0];
            const qorb::Pnt3& want = tips[piece.m_Notch2D.size() + i];
            EXPECT_NEAR(std::hypot(tip.x - want.x, tip.y - want.y), 0, 1e-3) << factor << " " << i;
        }
        const qorb::cvector<int> step = engine.m_undo.GetStepCodes(engine.m_undo.GetCurrentStep());
        EXPECT_EQ(std::vector<int>(step.begin(), step.end()), codes) << factor;
    }
    EXPECT_EQ(engine.m_undo.GetUndoDepth(), depth + 2);
    engine.UnDo();
    engine.UnDo();
    EXPECT_EQ(OutlineRecords(piece), original);
}

// The seam chart of the sample through the design window's command: each record is its piece moved
// as a whole, and the records' boxes are disjoint and 8.0 apart as shapely measures them.
TEST(WyFramePatCommands, TheSamplesSeamChartRecordsAreItsPiecesMovedApartByGeos) {
    if (!fs::exists(kSample)) GTEST_SKIP() << "no sample design in this tree";
    if (!corvane::testing::HavePythonModule("shapely.geometry")) GTEST_SKIP() << "no shapely";
    PatSampleWindow w;
    ASSERT_NE(w.model, nullptr);
    w.model->m_bHasSmctPatterns = false;  // arranged anew, whatever the file kept
    CWyFrame& f = w.Frame();
    f.ActivatePatPane();
    ASSERT_TRUE(GiveIn2D(f, 32964));
    ASSERT_TRUE(w.Pat().seamChartMode);
    const int n = w.model->GetUnwrappedMeshSize() - 1;
    ASSERT_GE(n, 3);
    const auto& records = w.model->m_SmctPatterns;
    ASSERT_EQ(int(records.size()), n);
    std::ostringstream py;
    py.precision(17);
    py << "from shapely.geometry import box\nb = [";
    for (int j = 0; j < n; ++j) {
        const qorb::CPattern& r = records[size_t(j)];
        const qorb::CToyMesh* piece = nullptr;
        for (int i = 0; i < n; ++i)
            if (w.model->GetUnwrappedMesh(i)->m_MeshId == r.m_MeshId) piece = w.model->GetUnwrappedMesh(i);
        ASSERT_NE(piece, nullptr) << j;
        // The piece's outline moved by one vector: no record slips off its piece.
        ASSERT_EQ(r.m_SplineVarray.size(), piece->m_SplineVarray.size()) << j;
        ASSERT_FALSE(r.m_SplineVarray.empty()) << j;
        const qorb::Pnt3 move = r.m_SplineVarray[0].GetCtrlPt(0) - piece->m_SplineVarray[0].GetCtrlPt(0);
        for (size_t k = 0; k < r.m_SplineVarray.size(); ++k) {
            ASSERT_EQ(r.m_SplineVarray[k].GetCtrlPtCount(), piece->m_SplineVarray[k].GetCtrlPtCount()) << j;
            for (int i = 0; i < r.m_SplineVarray[k].GetCtrlPtCount(); ++i) {
                const qorb::Pnt3 d = r.m_SplineVarray[k].GetCtrlPt(i) - piece->m_SplineVarray[k].GetCtrlPt(i) - move;
                EXPECT_LT(std::hypot(d.x, d.y), 1e-6) << j << " " << k << " " << i;
            }
        }
        const SeamChartBox a = SeamChartBoxOf(r.m_SplineVarray);
        if (j == 0) {
            EXPECT_NEAR(a.left, 0, 1e-3);
            EXPECT_NEAR(a.top, 0, 1e-3);
        }
        py << "box(" << a.left << "," << a.bottom << "," << a.right << "," << a.top << "),";
    }
    py << "]\nprint(sum(1 for i in range(len(b)) for j in range(i) if b[i].intersects(b[j])))\n"
          "print(min(b[i].distance(b[j]) for i in range(len(b)) for j in range(i)))\n";
    const auto out = corvane::testing::RunPython(py.str(), (w.home.path() / "chart.py").string());
    ASSERT_TRUE(out) << "shapely failed";
    std::istringstream in(*out);
    int touching = -1;
    double closest = 0;
    in >> touching >> closest;
    EXPECT_EQ(touching, 0) << *out;
    EXPECT_NEAR(closest, 8.0, 1e-3) << *out;
}

// The frame's delete in the 2D pane with the deformation display on: while pieces are left it
// stays and its colours are worked out again; the last piece gone, the display and its colour scale
// go as well.
TEST(WyFramePatCommands, DeletingTheLastPieceIn2DEndsTheDeformationDisplay) {
    if (!fs::exists(kSample)) GTEST_SKIP() << "no sample design in this tree";
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "every piece deleted" : "one piece deleted");
        PatSampleWindow w;
        ASSERT_NE(w.model, nullptr);
        CWyFrame& f = w.Frame();
        CModelView& m = *f.m_pModelView;
        f.ActivatePatPane();
        m.ShowDeformation();
        ASSERT_TRUE(m.m_bShowDeform);
        ASSERT_NE(m.m_pColorScaleDlg, nullptr);
        m.m_pColorScaleDlg->ShowWindow(SW_HIDE);
        for (bool& on : m.m_bAnalysisSwitches) on = true;
        const int pieces = w.model->GetUnwrappedMeshSize();
        w.EditFirstPiece();
        w.Pat().selLines.clear();
        if (all)
            for (int i = 1; i + 1 < pieces; ++i) w.model->AddSelUnwrappedMeshIdx(i);
        w.prompts.AnswerMessages({IDYES});
        ASSERT_TRUE(GiveIn2D(f, 32978));
        EXPECT_EQ(w.model->GetUnwrappedMeshSize(), all ? 1 : pieces - 1);
        EXPECT_EQ(m.m_bShowDeform, !all);
        for (bool on : m.m_bAnalysisSwitches) EXPECT_EQ(on, !all);
        // Shown again while pieces are left, hidden once none is.
        EXPECT_EQ(m.m_pColorScaleDlg->IsWindowVisible(), !all);
        m.DestroyColorScaleDlg();
    }
}

TEST(WyFramePatCommands, TextureCopyAndPasteInThe2DPane) {
    if (!fs::exists(kSample)) GTEST_SKIP() << "no sample design in this tree";
    PatSampleWindow w;
    ASSERT_NE(w.model, nullptr);
    ASSERT_GT(w.model->GetUnwrappedMeshSize(), 5);
    CWyFrame& f = w.Frame();
    CPatView& v = w.Pat();
    CModelView& m = *f.m_pModelView;
    DocState& s = w.d.doc->State();
    // The texture toolbar has no window in this system, so both items read disabled and the
    // commands are given directly.
    ASSERT_FALSE(f.IsShowTexturetoolbar());
    f.ActivatePatPane();
    w.EditFirstPiece();
    qorb::CToyMesh& source = *w.model->GetUnwrappedMesh(0);
    source.SetTexFileName("cloth.bmp");
    source.SetTexIdx(3);
    source.m_TexScale = qorb::Pnt3(2, 2, 1);
    source.m_TexOffset = qorb::Pnt3(0.25, 0.5, 0);
    source.m_TexAngle = 0.5;
    // The 2D copy tool starts (mode 56) and fills the clipboard from the current piece.
    EXPECT_FALSE(ItemOf(f, 33298).enabled);
    ASSERT_TRUE(GiveIn2D(f, 33298));
    EXPECT_EQ(v.GetToolMode(), 56);
    EXPECT_EQ(s.m_ClipTexture, 3);
    EXPECT_EQ(s.m_ClipTextureFile.str(), "cloth.bmp");
    EXPECT_EQ(s.m_ClipTexturePlace[0].x, 2);
    EXPECT_EQ(s.m_ClipTexturePlace[1].y, 0.5);
    EXPECT_EQ(s.m_ClipTextureAngle, 0.5);
    // Again: the tool ends and nothing is copied ...
    source.SetTexIdx(4);
    ASSERT_TRUE(GiveIn2D(f, 33298));
    EXPECT_EQ(v.GetToolMode(), -1);
    EXPECT_EQ(s.m_ClipTexture, 3);
    // ... unless the 3D view's copy tool still runs.
    v.toolMode = 56;
    m.m_nToolMode = TOOL_TEXTURE_COPY;
    ASSERT_TRUE(GiveIn2D(f, 33298));
    EXPECT_EQ(v.GetToolMode(), -1);
    EXPECT_EQ(s.m_ClipTexture, 4);
    m.m_nToolMode = TOOL_NONE;

    // Paste onto three selected pieces, listed out of their order: each takes the clipboard's texture
    // and placement, the others keep theirs; the 2D view shows textures.
    v.SetRenderFlag(0);
    const int chosen[] = {4, 2, 1};
    w.model->ClearSelUnwrappedMeshIdxArr();
    for (int i : chosen) w.model->AddSelUnwrappedMeshIdx(i);
    w.model->SetSelUnwrappedMeshIdx(4);
    const qorb::String before3 = w.model->GetUnwrappedMesh(3)->GetTexFileName();
    const qorb::Pnt3 scale3 = w.model->GetUnwrappedMesh(3)->m_TexScale;
    EXPECT_FALSE(ItemOf(f, 32895).enabled);
    ASSERT_TRUE(GiveIn2D(f, 32895));
    for (int i : chosen) {
        SCOPED_TRACE(i);
        const qorb::CToyMesh& p = *w.model->GetUnwrappedMesh(i);
        EXPECT_EQ(p.GetTexFileName().str(), "cloth.bmp");
        EXPECT_EQ(p.m_TexScale.x, 2);
        EXPECT_EQ(p.m_TexOffset.x, 0.25);
        EXPECT_EQ(p.m_TexAngle, 0.5);
    }
    EXPECT_EQ(w.model->GetUnwrappedMesh(3)->GetTexFileName().str(), before3.str());
    EXPECT_EQ(w.model->GetUnwrappedMesh(3)->m_TexScale.x, scale3.x);
    EXPECT_EQ(v.GetRenderFlag(), 2);
    EXPECT_EQ(m.GetRenderMode(), 2);

    // The texture zoom, move and rotate items want the 3D view's texture display, in the 2D pane too.
    w.EditFirstPiece();
    for (int mode : {2, 1}) {
        m.SetRenderMode(mode);
        for (UINT id : {32826u, 32827u, 32828u}) {
            SCOPED_TRACE(id);
            const Item item = ItemOf(f, id);
            EXPECT_EQ(item.enabled, mode == 2);
            EXPECT_EQ(item.check, 0);
        }
    }
}
