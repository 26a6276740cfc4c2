// The layout dialog and the seam chart's finish window in a real design window: where they stand,
// the presets and figures in the document's unit, the width change and re-layout questions, closing
// by Enter, the seam chart's rows kept and made anew, and the pieces sent back from the 2D view.
#include "platform/ui/IdleFrame.h"
#include "ui/doc/tests/PressPrint.h"
#include "DesignWindow.h"
#include "DialogControls.h"

#include "platform/KeyState.h"
#include "platform/Prompt.h"
#include "testsupport/PythonRun.h"
#include "testsupport/TestHome.h"
#include "ui/doc/CPreviewDlg.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/frame/CloseDlg.h"
#include "ui/frame/LayoutDlg.h"
#include "ui/frame/SetColorDlg.h"
#include "platform/ui/GLSurface.h"
#include "ui/view2d/PatView.h"
#include "ui/view2d/SeamChartRows.h"
#include "ui/view2d/tests/PatViewFrame.h"
#include "ui/view3d/ModelView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <QPageSize>
#include <QPrinterInfo>

using namespace frametest;

namespace {

struct Layout : ::testing::Test {
    void SetUp() override {
        ManagerInProgramHome();
        ASSERT_TRUE(d.ok);
        d.frame->InitialUpdateFrame(d.doc.get(), FALSE);
        pat = d.frame->m_pPatView;
        ASSERT_NE(pat, nullptr);
    }
    // Four square pieces of side 50, far apart.
    qorb::ZModel* FourPieces() {
        qorb::ZModel* m = d.Model({Square(1, 0, 0, 50), Square(2, 300, 0, 50), Square(3, 0, 300, 50), Square(4, 300, 300, 50)});
        m->m_SheetWidth = 900;
        // The pieces carry their records' outlines: records are rebuilt from them.
        for (int i = 0; i < 4; ++i) {
            m->GetUnwrappedMesh(i)->m_SplineVarray = m->GetPattern(i).m_SplineVarray;
            m->GetUnwrappedMesh(i)->m_LineArr = m->GetPattern(i).m_LineArr;
        }
        return m;
    }
    QWidget* Dlg() const { return pat->layoutDlg ? pat->layoutDlg->GetSafeWidget() : nullptr; }
    std::string Figure(int id) const { return Text(Control(Dlg(), id)); }
    void Choose(int index) {
        auto* combo = qobject_cast<QComboBox*>(Control(Dlg(), CLayoutDlg::kWidthCombo));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        QApplication::processEvents();
    }
    std::vector<std::string> Presets() const {
        auto* combo = qobject_cast<QComboBox*>(Control(Dlg(), CLayoutDlg::kWidthCombo));
        std::vector<std::string> out;
        for (int i = 0; i < combo->count(); ++i) out.push_back(combo->itemText(i).toStdString());
        return out;
    }

    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    MainWindow mw;
    Design d{mw};
    CPatView* pat = nullptr;
};

// The top right corner of a window in screen coordinates, and that of the view 2 pixels in.
void ExpectAtTopRight(CWnd& view, CWnd& dlg) {
    RECT v{}, r{};
    view.GetWindowRect(&v);
    dlg.GetWindowRect(&r);
    EXPECT_EQ(r.right, v.right - 2);
    EXPECT_EQ(r.top, v.top + 2);
}

}  // namespace

TEST_F(Layout, TheDialogStandsAtTheViewsTopRightOnceAndShowsTheFiguresInTheUnit) {
    FourPieces();
    d.doc->unit = 0;
    d.doc->precision = 2;
    pat->InitLayout();
    CLayoutDlg* dlg = pat->layoutDlg;
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(pat->layoutMode);
    EXPECT_EQ(pat->toolMode, 44);
    EXPECT_TRUE(Dlg()->isVisible());
    EXPECT_TRUE(pat->IsDlgOpened());
    ExpectAtTopRight(*pat, *dlg);
    EXPECT_EQ(Presets(), (std::vector<std::string>{"30", "50", "70", "90", "110", "130", "150"}));
    EXPECT_EQ(qobject_cast<QComboBox*>(Control(Dlg(), CLayoutDlg::kWidthCombo))->currentIndex(), 3);
    EXPECT_EQ(Figure(CLayoutDlg::kWidthUnit), "厘米");
    EXPECT_EQ(Figure(CLayoutDlg::kAreaUnit), "平方厘米");
    EXPECT_EQ(Figure(CLayoutDlg::kRatio), "0.00");  // the model's figures: nothing placed yet

    // 1200 mm on a 900 mm sheet with 540000 mm² of pieces.
    dlg->SetLayoutInfo(1200, 1080000, 540000, 50);
    EXPECT_EQ(Figure(CLayoutDlg::kLength), "120.00");
    EXPECT_EQ(Figure(CLayoutDlg::kArea), "10800.00");
    EXPECT_EQ(Figure(CLayoutDlg::kNetArea), "5400.00");
    EXPECT_EQ(Figure(CLayoutDlg::kRatio), "50.00");
    Shot(Dlg(), "layout-dialog.png");

    // No piece keeps its shown flag while the layout is displayed.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(d.doc->GetModel()->GetUnwrappedMesh(i)->m_bShow);

    // A second start moves and shows the same dialog; a unit changed in between gives its presets.
    dlg->ShowWindow(SW_HIDE);
    d.doc->unit = 2;
    pat->InitLayout();
    EXPECT_EQ(pat->layoutDlg, dlg);
    EXPECT_TRUE(Dlg()->isVisible());
    EXPECT_EQ(Presets().at(3), "35.43");
    EXPECT_EQ(Figure(CLayoutDlg::kLengthUnit), "英寸");
    EXPECT_EQ(Figure(CLayoutDlg::kNetAreaUnit), "平方英寸");
}

TEST_F(Layout, AWidthChangeAsksOnlyWithACopyPlacedAndNoKeepsEverything) {
    qorb::ZModel* model = FourPieces();
    d.doc->unit = 2;
    pat->InitLayout();
    model->InitLayout(d.doc->GetMeshScale());
    // Nothing placed: the inch preset takes at once.
    Choose(3);
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_NEAR(model->m_SheetWidth, 25.4 * 35.43, 1e-4);
    EXPECT_NE(model->m_SheetWidth, 900.0);
    EXPECT_EQ(Figure(CLayoutDlg::kLength), "0.00");
    EXPECT_EQ(Figure(CLayoutDlg::kRatio), "0.00");
    EXPECT_TRUE(pat->layoutMode);

    // One copy placed: the question, and No leaves width and selection.
    ASSERT_FALSE(model->m_LayoutPatterns.empty());
    model->m_LayoutPatterns[0].m_bLaidOut = true;
    const double width = model->m_SheetWidth;
    prompts.AnswerMessages({IDNO});
    Choose(5);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0], CLayoutDlg::kRelayoutQuestion);
    EXPECT_EQ(model->m_SheetWidth, width);
    EXPECT_EQ(pat->layoutDlg->m_nSel, 3);
    EXPECT_EQ(qobject_cast<QComboBox*>(Control(Dlg(), CLayoutDlg::kWidthCombo))->currentIndex(), 3);
    EXPECT_TRUE(model->m_LayoutPatterns[0].m_bLaidOut);

    // Yes: the new width and nothing placed.
    prompts.AnswerMessages({IDYES});
    Choose(5);
    EXPECT_NEAR(model->m_SheetWidth, 25.4 * 51.18, 1e-4);
    EXPECT_FALSE(model->m_LayoutPatterns[0].m_bLaidOut);

    // Re-layout asks even with nothing placed; No does nothing.
    prompts.AnswerMessages({IDNO});
    QTest::mouseClick(Control(Dlg(), CLayoutDlg::kRelayout), Qt::LeftButton);
    EXPECT_EQ(prompts.Messages().size(), 3u);
}

TEST_F(Layout, EscapeKeepsTheDialogAndEnterEndsTheLayout) {
    qorb::ZModel* model = FourPieces();
    pat->InitLayout();
    // A step in the history that the end of the layout drops.
    ASSERT_TRUE(d.frame->m_pModelView);
    QTest::keyClick(Dlg(), Qt::Key_Escape);
    EXPECT_TRUE(Dlg()->isVisible());
    EXPECT_TRUE(pat->layoutMode);
    model->AddSelUnwrappedMeshIdx(1);
    QTest::keyClick(Dlg(), Qt::Key_Return);
    EXPECT_FALSE(Dlg()->isVisible());
    EXPECT_FALSE(pat->layoutMode);
    EXPECT_EQ(pat->toolMode, -1);
    EXPECT_TRUE(model->GetSelUnwrappedMeshIdxArr().empty());
    EXPECT_FALSE(d.frame->m_pModelView->GetEditEngine().m_undo.CanUndo());
    EXPECT_FALSE(pat->IsDlgOpened());

    // The design's resources going take the dialog and the layout display along.
    pat->InitLayout();
    d.doc->CleanResource();
    EXPECT_EQ(pat->layoutDlg, nullptr);
    EXPECT_FALSE(pat->layoutMode);
}

TEST_F(Layout, TheSeamChartArrangesRowsKeepsThemAndArrangesAnewOnRequest) {
    // One piece: nothing happens.
    d.Model({Square(1, 0, 0, 50)});
    pat->CreateSeamChart();
    EXPECT_FALSE(pat->seamChartMode);
    EXPECT_EQ(pat->seamChartDlg, nullptr);

    qorb::ZModel* model = FourPieces();
    pat->CreateSeamChart();
    ASSERT_NE(pat->seamChartDlg, nullptr);
    EXPECT_TRUE(pat->seamChartMode);
    EXPECT_TRUE(pat->showPaperGrid);
    if (QPrinterInfo::defaultPrinter().isNull()) {
        // No printer: the pages are A4 as Qt measures it.
        const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
        EXPECT_DOUBLE_EQ(pat->paperWidth, a4.width());
        EXPECT_DOUBLE_EQ(pat->paperHeight, a4.height());
    }
    EXPECT_TRUE(pat->seamChartDlg->GetSafeWidget()->isVisible());
    ExpectAtTopRight(*pat, *pat->seamChartDlg);
    ASSERT_EQ(model->m_SmctPatterns.size(), 4u);
    EXPECT_TRUE(model->m_bHasSmctPatterns);
    // 200 wide, mean height 50: two rows of limit 100; the second square passes it.
    const double left[4] = {0, 58, 0, 58}, top[4] = {0, 0, -58, -58};
    for (int i = 0; i < 4; ++i) {
        const SeamChartBox b = SeamChartBoxOf(model->m_SmctPatterns[size_t(i)].m_SplineVarray);
        EXPECT_NEAR(b.left, left[i], 1e-9) << i;
        EXPECT_NEAR(b.top, top[i], 1e-9) << i;
        EXPECT_NEAR(b.right - b.left, 50, 1e-9);
        EXPECT_TRUE(model->m_SmctPatterns[size_t(i)].m_bLaidOut);
        EXPECT_EQ(model->m_SmctPatterns[size_t(i)].m_MeshId, i + 1);
    }
    // A second chart keeps the arrangement; the finish window's "重排" makes it anew.
    model->m_SmctPatterns[1].Translate(qorb::Pnt3(500, 0, 0));
    pat->CreateSeamChart();
    EXPECT_NEAR(SeamChartBoxOf(model->m_SmctPatterns[1].m_SplineVarray).left, 558, 1e-9);
    QTest::mouseClick(Control(pat->seamChartDlg->GetSafeWidget(), CCloseDlg::kRearrange), Qt::LeftButton);
    EXPECT_NEAR(SeamChartBoxOf(model->m_SmctPatterns[1].m_SplineVarray).left, 58, 1e-9);
    // A chart of fewer records than pieces is arranged anew, whatever its flag says.
    model->m_SmctPatterns[1].Translate(qorb::Pnt3(500, 0, 0));
    model->m_SmctPatterns.pop_back();
    pat->CreateSeamChart();
    ASSERT_EQ(model->m_SmctPatterns.size(), 4u);
    EXPECT_NEAR(SeamChartBoxOf(model->m_SmctPatterns[1].m_SplineVarray).left, 58, 1e-9);

    // "完成" ends the chart and gives the pieces on the edit list back to the view.
    d.doc->State().m_EditPieces.clear();
    d.doc->State().m_EditPieces.push_back(2);
    QTest::mouseClick(Control(pat->seamChartDlg->GetSafeWidget(), IDOK), Qt::LeftButton);
    EXPECT_FALSE(pat->seamChartMode);
    EXPECT_FALSE(pat->showPaperGrid);
    EXPECT_FALSE(pat->seamChartDlg->GetSafeWidget()->isVisible());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(model->GetUnwrappedMesh(i)->m_bShow, i == 1) << i;
}

TEST_F(Layout, SendingPiecesBackRebuildsOnlyThoseOnTheEditList) {
    qorb::ZModel* model = FourPieces();
    // The piece of id 2 was edited: its flattened outline no longer matches its record.
    qorb::CToyMesh* piece = model->GetUnwrappedMesh(1);
    qorb::CSpline edited;
    edited.AddCtrlPt(qorb::Pnt3(0, 0, 0));
    edited.AddCtrlPt(qorb::Pnt3(10, 0, 0));
    piece->m_SplineVarray.clear();
    piece->m_SplineVarray.push_back(edited);
    model->GetUnwrappedMesh(2)->m_SplineVarray[0] = edited;  // edited too, but not on the list
    d.doc->State().m_EditPieces.clear();
    d.doc->State().m_EditPieces.push_back(2);
    model->AddSelUnwrappedMeshIdx(1);
    model->AddSelUnwrappedMeshIdx(2);  // selected, not on the list: left alone
    model->SetSelUnwrappedMeshIdx(1);
    pat->OnTolayoutView();
    EXPECT_TRUE(d.doc->State().m_EditPieces.empty());
    ASSERT_EQ(model->GetPattern(1).m_SplineVarray.size(), 1u);
    EXPECT_EQ(model->GetPattern(1).m_SplineVarray[0].GetCtrlPtCount(), 2);
    EXPECT_EQ(model->GetPattern(2).m_SplineVarray[0].GetCtrlPtCount(), 4);
    EXPECT_TRUE(model->GetSelUnwrappedMeshIdxArr().empty());
    EXPECT_EQ(model->GetSelUnwrappedMeshIdx(), -1);
    EXPECT_EQ(pat->toolMode, -1);
    EXPECT_TRUE(prompts.Messages().empty());
}

namespace {

class LayoutCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override {
        CCmdUI::Enable(on);
        enabled = on;
    }
    void SetCheck(int check) override {
        CCmdUI::SetCheck(check);
        checked = check;
    }
    bool enabled = false;
    int checked = -1;
};

LayoutCmdUI UpdateOf(CCmdTarget& target, UINT id) {
    LayoutCmdUI ui;
    ui.m_nID = id;
    target.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    return ui;
}

bool Enabled(CCmdTarget& target, UINT id) { return UpdateOf(target, id).enabled; }

}  // namespace

TEST_F(Layout, TheLayoutCommandStartsOnTheSheetAndBlocksWhatWouldChangeIt) {
    qorb::ZModel* model = FourPieces();
    model->m_SheetWidth = 1300;
    d.doc->State().m_EditPieces.push_back(3);
    CLayoutView* layout = d.layout();
    d.frame->ActivatePane(layout);
    EXPECT_TRUE(Enabled(*d.frame, 32974));
    EXPECT_TRUE(Enabled(*d.frame, 32964));
    EXPECT_TRUE(Enabled(*d.frame, 33098));
    EXPECT_TRUE(Enabled(*d.frame, 32805));
    d.frame->OnCmdMsg(32974, CN_COMMAND, nullptr, nullptr);
    // The first layout starts on 900 mm with one copy of each piece wanted; the 3D pane folds away.
    EXPECT_EQ(model->m_SheetWidth, 900.0);
    EXPECT_TRUE(d.doc->State().m_EditPieces.empty());
    EXPECT_TRUE(pat->layoutMode);
    EXPECT_TRUE(d.frame->GetTriSplitterWnd()->GetPane(0).collapsed || !d.frame->GetTriSplitterWnd()->GetPane(0).visible);
    ASSERT_NE(pat->layoutDlg, nullptr);
    EXPECT_TRUE(Dlg()->isVisible());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(model->GetPattern(i).m_LayoutNum, 1);
    EXPECT_FALSE(Enabled(*d.frame, 32974));
    EXPECT_FALSE(Enabled(*d.frame, 32805));  // the figures are in the unit the layout began with

    // A piece with no copy left to place is not taken by a click on it; one piece taken is the
    // preview that follows the pointer.
    model->GetPattern(0).m_LayoutNum = 0;
    layout->ZoomAll();
    layout->Render();
    auto clickOn = [&](const qorb::CPattern& p) {
        // The centre of the piece's outline in the layout view's window.
        const SeamChartBox b = SeamChartBoxOf(p.m_SplineVarray);
        int x = 0, y = 0;
        double depth = 0;
        const qorb::Pnt3 centre((b.left + b.right) / 2, (b.top + b.bottom) / 2, 0);
        layout->GetGL().BeginScene();
        layout->SetProjection();
        layout->GetGL().Conv3Dto2D(&x, &y, &depth, &centre);
        layout->GetGL().EndScene();
        QTest::mouseClick(layout->GetSafeWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        QApplication::processEvents();
    };
    clickOn(model->GetPattern(0));
    EXPECT_FALSE(model->GetPattern(0).m_bSelected);
    clickOn(model->GetPattern(2));
    EXPECT_TRUE(model->GetPattern(2).m_bSelected);
    EXPECT_EQ(layout->m_nPreviewSource, 2);
    EXPECT_EQ(layout->m_Preview.m_MeshId, 3);
}

TEST_F(Layout, SendingPiecesToThe2DViewTwiceListsEachOnce) {
    qorb::ZModel* model = FourPieces();
    for (int i = 0; i < 4; ++i) model->GetUnwrappedMesh(i)->m_bShow = false;
    model->GetPattern(1).m_bSelected = model->GetPattern(3).m_bSelected = true;
    d.frame->ActivatePane(d.layout());
    EXPECT_TRUE(Enabled(*d.frame, 32961));
    d.frame->OnCmdMsg(32961, CN_COMMAND, nullptr, nullptr);
    d.layout()->OnToPattern();
    ASSERT_EQ(d.doc->State().m_EditPieces.size(), 2u);
    EXPECT_EQ(d.doc->State().m_EditPieces[0], 2);
    EXPECT_EQ(d.doc->State().m_EditPieces[1], 4);
    EXPECT_TRUE(model->GetUnwrappedMesh(1)->m_bShow);
    EXPECT_FALSE(model->GetUnwrappedMesh(0)->m_bShow);
    EXPECT_EQ(model->GetSelUnwrappedMeshIdx(), -1);
    // Nothing selected: nothing to send; the 2D pane's command needs the 2D pane.
    for (int i = 0; i < 4; ++i) model->GetPattern(i).m_bSelected = false;
    EXPECT_FALSE(Enabled(*d.frame, 32961));
    EXPECT_FALSE(Enabled(*d.frame, 32968));
}

// A design opens with every piece's shown flag set and nothing in editing: the pieces sent first are
// the ones the 2D view shows, and they go on the edit list although their flags were set.
TEST_F(Layout, TheFirstPiecesSentAreTheOnesShownAfterOpening) {
    qorb::ZModel* model = FourPieces();
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(model->GetUnwrappedMesh(i)->m_bShow);
    ASSERT_TRUE(d.doc->State().m_EditPieces.empty());
    model->GetPattern(2).m_bSelected = true;
    d.layout()->OnToPattern();
    ASSERT_EQ(d.doc->State().m_EditPieces.size(), 1u);
    EXPECT_EQ(d.doc->State().m_EditPieces[0], 3);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(model->GetUnwrappedMesh(i)->m_bShow, i == 2) << i;
    // Then all of them: the others join, none twice.
    for (int i = 0; i < 4; ++i) model->GetPattern(i).m_bSelected = true;
    d.layout()->OnToPattern();
    EXPECT_EQ(d.doc->State().m_EditPieces.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(model->GetUnwrappedMesh(i)->m_bShow) << i;
}

TEST_F(Layout, ASeamRelationChartEndsWithTheEarlierChartBack) {
    qorb::ZModel* model = FourPieces();
    pat->CreateSeamChart();
    QTest::mouseClick(Control(pat->seamChartDlg->GetSafeWidget(), IDOK), Qt::LeftButton);
    // The user moves a chart piece; a relation chart arranges its own and gives this one back.
    model->m_SmctPatterns[2].Translate(qorb::Pnt3(0, 40, 0));
    const double before = SeamChartBoxOf(model->m_SmctPatterns[2].m_SplineVarray).top;
    model->m_bHasSmctPatterns = false;
    d.frame->OnCmdMsg(33098, CN_COMMAND, nullptr, nullptr);
    EXPECT_TRUE(pat->seamChartMode);
    EXPECT_TRUE(d.doc->State().m_bSeamChartBackupValid);
    EXPECT_NE(SeamChartBoxOf(model->m_SmctPatterns[2].m_SplineVarray).top, before);
    QTest::mouseClick(Control(pat->seamChartDlg->GetSafeWidget(), IDOK), Qt::LeftButton);
    EXPECT_FALSE(d.doc->State().m_bSeamChartBackupValid);
    EXPECT_EQ(SeamChartBoxOf(model->m_SmctPatterns[2].m_SplineVarray).top, before);
    EXPECT_TRUE(model->m_bHasSmctPatterns);
}

TEST_F(Layout, HidingPartOfTheModelWaitsWhileTheLayoutOrTheSeamChartIsShown) {
    // The transform tools want a model mesh with a vertex.
    FourPieces()->m_Model.m_vertices.push_back(qorb::ZVert());
    d.frame->ActivateModelPane();
    CModelView* view = d.frame->m_pModelView;
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Enabled(*view, 33005));
    EXPECT_TRUE(Enabled(*d.frame, 33005));
    // The move, scale and rotate tools (modes 43-45): each checked while its own tool runs.
    const std::pair<UINT, int> transforms[] = {{33131, 43}, {33132, 44}, {33133, 45}};
    for (const auto& [id, mode] : transforms) {
        view->m_nToolMode = mode;
        const LayoutCmdUI ui = UpdateOf(*view, id);
        EXPECT_TRUE(ui.enabled) << id;
        EXPECT_EQ(ui.checked, 1) << id;
    }
    for (bool* lock : {&pat->layoutMode, &pat->seamChartMode}) {
        *lock = true;
        EXPECT_FALSE(Enabled(*view, 33005));
        EXPECT_FALSE(Enabled(*view, 33136));  // stretch mode
        EXPECT_FALSE(Enabled(*d.frame, 33005));
        for (const auto& [id, mode] : transforms) {
            view->m_nToolMode = mode;
            for (CCmdTarget* target : {static_cast<CCmdTarget*>(view), static_cast<CCmdTarget*>(d.frame.get())}) {
                const LayoutCmdUI ui = UpdateOf(*target, id);
                EXPECT_FALSE(ui.enabled) << id;
                EXPECT_EQ(ui.checked, 0) << id << " is unchecked while it cannot be used";
            }
        }
        *lock = false;
    }
    view->m_nToolMode = -1;
}

TEST_F(Layout, DuringTheLayoutEachPieceShowsItsCountInRed) {
    qorb::ZModel* model = FourPieces();
    model->GetPattern(1).m_LayoutNum = 7;
    CLayoutView* layout = d.layout();
    layout->ZoomAll();
    std::vector<bool> mask;  // the red pixels of the last look, row by row
    auto redNearCentre = [&](const qorb::CPattern& p) {
        mask.clear();
        const SeamChartBox b = SeamChartBoxOf(p.m_SplineVarray);
        const qorb::Pnt3 centre((b.left + b.right) / 2, (b.top + b.bottom) / 2, 0);
        layout->Render();
        int x = 0, y = 0;
        double depth = 0;
        layout->GetGL().BeginScene();
        layout->SetProjection();
        layout->GetGL().Conv3Dto2D(&x, &y, &depth, &centre);
        layout->GetGL().EndScene();
        platform::ui::IGLSurface* s = layout->GetGL().GetSurface();
        const std::vector<std::uint8_t> px = s->ReadPixels();
        int red = 0;
        // The label starts at the centre; the surface's rows run top down, as the window's.
        for (int dy = -24; dy <= 24; ++dy)
            for (int dx = -24; dx <= 24; ++dx) {
                const int X = x + dx, Y = y + dy;
                if (X < 0 || Y < 0 || X >= s->Width() || Y >= s->Height()) continue;
                const std::uint8_t* c = &px[size_t(Y * s->Width() + X) * 4];
                const bool r = c[0] > 180 && c[1] < 90 && c[2] < 90;
                red += r;
                mask.push_back(r);
            }
        return red;
    };
    for (int i = 0; i < 4; ++i) EXPECT_EQ(redNearCentre(model->GetPattern(i)), 0) << i;
    pat->layoutMode = true;
    for (int i = 0; i < 4; ++i) EXPECT_GT(redNearCentre(model->GetPattern(i)), 3) << i;
    // A count that changes is drawn anew; one that stays looks the same.
    redNearCentre(model->GetPattern(1));
    const std::vector<bool> seven = mask;
    redNearCentre(model->GetPattern(1));
    EXPECT_EQ(mask, seven);
    model->GetPattern(1).m_LayoutNum = 2;
    EXPECT_GT(redNearCentre(model->GetPattern(1)), 3);
    EXPECT_NE(mask, seven);

    model->GetPattern(1).m_LayoutNum = 7;
    redNearCentre(model->GetPattern(1));
    EXPECT_EQ(mask, seven);
    if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) {
        platform::ui::IGLSurface* s = layout->GetGL().GetSurface();
        std::vector<std::uint8_t> px = s->ReadPixels();
        QImage(px.data(), s->Width(), s->Height(), s->Width() * 4, QImage::Format_RGBA8888)
            .save(QString::fromUtf8(dir) + "/layout-counts.png");
    }
    pat->layoutMode = false;
}

TEST_F(Layout, FoldingTheModelPaneHidesTheColourScaleAndShowsTheFinishWindow) {
    FourPieces();
    CModelView* view = d.frame->m_pModelView;
    view->m_bShowDeform = true;
    view->ShowColorScaleDlg();
    ASSERT_NE(view->m_pColorScaleDlg, nullptr);
    QWidget* scale = view->m_pColorScaleDlg->GetSafeWidget();
    pat->CreateSeamChart();
    QWidget* finish = pat->seamChartDlg->GetSafeWidget();
    finish->hide();
    CX3DTriSplitter* outer = d.frame->GetTriSplitterWnd();
    outer->ToggleCollapse(0);
    EXPECT_FALSE(scale->isVisible());
    EXPECT_TRUE(finish->isVisible());
    outer->ToggleCollapse(0);
    EXPECT_TRUE(scale->isVisible());
}

TEST_F(Layout, ANewPieceIsTheEnteredRectangleRightOfTheOthersAndOneUndoStep) {
    qorb::ZModel* model = FourPieces();
    d.doc->BindViewsToDesign();
    d.doc->unit = 0;  // centimetres
    d.doc->State().m_EditPieces.push_back(3);
    model->m_bHasSmctPatterns = true;
    const int before = model->GetUnwrappedMeshSize();
    // Cancel: nothing is made, the 2D pane is active all the same.
    QTimer::singleShot(0, [] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Text(Control(w, 499)), "50.00");
        w->reject();
    });
    d.frame->ActivateModelPane();
    pat->NewPattern();
    EXPECT_EQ(model->GetUnwrappedMeshSize(), before);
    EXPECT_TRUE(pat->IsActive());
    EXPECT_FALSE(pat->dialogStepRunning);

    QTimer::singleShot(0, [] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        auto* a = qobject_cast<QLineEdit*>(Control(w, 499));
        auto* b = qobject_cast<QLineEdit*>(Control(w, 213));
        ASSERT_TRUE(a && b);
        a->setText("20");
        b->setText("10");
        QTest::keyClick(w, Qt::Key_Return);
    });
    // From the frame with the 3D pane active: the item is enabled and the 2D view makes the piece.
    d.frame->ActivateModelPane();
    EXPECT_TRUE(Enabled(*d.frame, 33013));
    const int modified = d.doc->modifyCount;
    d.frame->OnCmdMsg(33013, CN_COMMAND, nullptr, nullptr);
    ASSERT_EQ(model->GetUnwrappedMeshSize(), before + 1);
    EXPECT_EQ(d.doc->modifyCount, modified + 2);
    const int i = before - 1;
    qorb::CToyMesh* piece = model->GetUnwrappedMesh(i);
    ASSERT_EQ(piece->m_SplineVarray.size(), 4u);
    EXPECT_EQ(piece->m_LineArr.size(), 4u);
    EXPECT_EQ(piece->m_Type, 2);
    EXPECT_EQ(piece->m_MeshId, 5);
    EXPECT_EQ(model->GetSelUnwrappedMeshIdx(), i);
    EXPECT_TRUE(model->GetSelUnwrappedMeshIdxArr().empty());
    ASSERT_EQ(d.doc->State().m_EditPieces.size(), 1u);
    EXPECT_EQ(d.doc->State().m_EditPieces[0], 5);
    EXPECT_FALSE(model->m_bHasSmctPatterns);
    ASSERT_NE(model->GetPatternFromMeshID(5), nullptr);
    // 200 x 100: the left side runs down; the piece starts 10 right of the others' box.
    const qorb::CSpline& left = piece->m_SplineVarray[0];
    const SeamChartBox box = SeamChartBoxOf(piece->m_SplineVarray);
    EXPECT_NEAR(box.right - box.left, 200, 1e-9);
    EXPECT_NEAR(box.top - box.bottom, 100, 1e-9);
    EXPECT_NEAR(left.GetCtrlPt(0).x, left.GetCtrlPt(1).x, 1e-12);
    EXPECT_GT(left.GetCtrlPt(0).y, left.GetCtrlPt(1).y);
    const CRect others = model->GetOtherMeshBoxRect(i);
    EXPECT_NEAR(box.left, others.right + 10.0, 1.0);
    // Exactly the corners A (-100, 50), B (-100, -50), C (100, -50), D (100, 50) moved as one, beside
    // the others and level with their middle: the sides A to B, B to C, C to D, D to A in mode 1, each
    // line array its side's one segment.
    const qorb::Pnt3 corner[4] = {{-100, 50, 0}, {-100, -50, 0}, {100, -50, 0}, {100, 50, 0}};
    const qorb::Pnt3 shift = left.GetCtrlPt(0) - corner[0];
    EXPECT_NEAR(shift.y, (others.top + others.bottom) / 2.0, 1.0);
    for (int k = 0; k < 4; ++k) {
        const qorb::CSpline& side = piece->m_SplineVarray[size_t(k)];
        EXPECT_EQ(side.GetMode(), 1u) << k;
        ASSERT_EQ(side.GetCtrlPtCount(), 2) << k;
        const qorb::Pnt3 a = corner[k] + shift, b = corner[(k + 1) % 4] + shift;
        EXPECT_NEAR((side.GetCtrlPt(0) - a).GetLength(), 0, 1e-9) << k;
        EXPECT_NEAR((side.GetCtrlPt(1) - b).GetLength(), 0, 1e-9) << k;
        const auto& segs = piece->m_LineArr[size_t(k)].segments;
        ASSERT_EQ(segs.size(), 1u) << k;
        EXPECT_NEAR(std::hypot(segs[0].x - a.x, segs[0].y - a.y), 0, 1e-9) << k;
        EXPECT_NEAR(std::hypot(segs[0].z - b.x, segs[0].w - b.y), 0, 1e-9) << k;
    }
    // One undo takes the piece out again.
    d.frame->m_pModelView->GetEditEngine().UnDo();
    EXPECT_EQ(model->GetUnwrappedMeshSize(), before);

    // A side of 0 passes the dialog's range but makes no piece, the width's or the height's.
    for (const int edit : {499, 213}) {
        QTimer::singleShot(0, [edit] {
            auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            qobject_cast<QLineEdit*>(Control(w, edit))->setText("0");
            QTest::keyClick(w, Qt::Key_Return);
        });
        pat->NewPattern();
        EXPECT_EQ(model->GetUnwrappedMeshSize(), before) << edit;
    }
}

namespace {

// Answers the size dialog the next NewPattern opens with a width and a height.
void AnswerSize(const char* width, const char* height) {
    QTimer::singleShot(0, [width, height] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        qobject_cast<QLineEdit*>(Control(w, 499))->setText(width);
        qobject_cast<QLineEdit*>(Control(w, 213))->setText(height);
        QTest::keyClick(w, Qt::Key_Return);
    });
}

}  // namespace

TEST_F(Layout, ANewPieceOnADesignWithoutPiecesIsPieceZeroAndSentBackAlone) {
    qorb::ZModel* model = d.Model({});
    d.doc->BindViewsToDesign();
    ASSERT_EQ(model->GetUnwrappedMeshSize(), 1);
    AnswerSize("20", "10");
    pat->NewPattern();
    ASSERT_EQ(model->GetUnwrappedMeshSize(), 2);
    qorb::CToyMesh* piece = model->GetUnwrappedMesh(0);
    EXPECT_EQ(piece->m_SplineVarray.size(), 4u);
    // A new placeholder after it, in both lists.
    EXPECT_TRUE(model->GetUnwrappedMesh(1)->m_SplineVarray.empty());
    ASSERT_NE(model->GetRefined3DMesh(1), nullptr);
    EXPECT_EQ(model->GetRefined3DMesh(0)->m_MeshId, piece->m_MeshId);
    ASSERT_EQ(model->GetPatternCount(), 1);
    EXPECT_EQ(model->GetPattern(0).m_MeshId, piece->m_MeshId);
    ASSERT_EQ(d.doc->State().m_EditPieces.size(), 1u);
    EXPECT_EQ(d.doc->State().m_EditPieces[0], piece->m_MeshId);
    // Edited and picked, it goes back to the layout: its record rebuilt, the edit list empty.
    piece->m_SplineVarray[0].AddCtrlPt(qorb::Pnt3(5, 5, 0));
    model->AddSelUnwrappedMeshIdx(0);
    model->SetSelUnwrappedMeshIdx(0);
    pat->OnTolayoutView();
    EXPECT_TRUE(d.doc->State().m_EditPieces.empty());
    EXPECT_EQ(model->GetPattern(0).m_SplineVarray[0].GetCtrlPtCount(), 3);
    EXPECT_FALSE(d.frame->m_pModelView->GetEditEngine().m_undo.CanUndo());
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(Layout, SendingPiecesBackEmptiesTheHistoryAndAPieceOutsideTheListSaysErrorPerEntry) {
    qorb::ZModel* model = FourPieces();
    d.doc->BindViewsToDesign();
    CUndoHistory& history = d.frame->m_pModelView->GetEditEngine().m_undo;
    struct Case {
        std::vector<int> selected;  // piece indices, in selection order
        std::vector<int> editsAfter;
        int errors;
    } cases[] = {
        // Index 5 lies past the pieces and the placeholder: "Error!" for each of the two entries,
        // and the piece after it still goes back.
        {{5, 1}, {4}, 2},
        // A piece not on the list changes no record, yet the history and the selection empty all
        // the same; the placeholder (index 4) is inside the list of pieces.
        {{0, 4}, {2, 4}, 0},
    };
    for (const Case& c : cases) {
        d.doc->State().m_EditPieces.clear();
        d.doc->State().m_EditPieces.push_back(2);
        d.doc->State().m_EditPieces.push_back(4);
        // An edit that could be undone before the transfer.
        ASSERT_TRUE(pat->AdjustPtnByScale(model->GetUnwrappedMesh(3), 1.0f));
        ASSERT_TRUE(history.CanUndo());
        model->GetUnwrappedMesh(0)->m_SplineVarray[0].AddCtrlPt(qorb::Pnt3(1, 1, 0));
        model->GetUnwrappedMesh(1)->m_SplineVarray[0].AddCtrlPt(qorb::Pnt3(1, 1, 0));
        const int points0 = model->GetPattern(0).m_SplineVarray[0].GetCtrlPtCount();
        model->ClearSelUnwrappedMeshIdxArr();
        for (int s : c.selected) model->AddSelUnwrappedMeshIdx(s);
        model->SetSelUnwrappedMeshIdx(c.selected.back());
        prompts.Clear();
        pat->OnTolayoutView();
        EXPECT_EQ(prompts.Messages(), std::vector<std::string>(size_t(c.errors), "Error!"));
        const auto& edits = d.doc->State().m_EditPieces;
        EXPECT_EQ(std::vector<int>(edits.begin(), edits.end()), c.editsAfter);
        EXPECT_FALSE(history.CanUndo());
        EXPECT_TRUE(model->GetSelUnwrappedMeshIdxArr().empty());
        EXPECT_EQ(model->GetSelUnwrappedMeshIdx(), -1);
        EXPECT_EQ(model->GetPattern(0).m_SplineVarray[0].GetCtrlPtCount(), points0);
        if (c.errors) {
            EXPECT_EQ(model->GetPattern(1).m_SplineVarray[0].GetCtrlPtCount(),
                      model->GetUnwrappedMesh(1)->m_SplineVarray[0].GetCtrlPtCount());
        }
    }
}

TEST_F(Layout, AnArrowKeyOnALaidOutPatternRefreshesTheFigures) {
    qorb::ZModel* model = FourPieces();
    d.doc->unit = 0;
    d.doc->precision = 2;
    pat->InitLayout();
    ASSERT_NE(pat->layoutDlg, nullptr);
    EXPECT_EQ(Figure(CLayoutDlg::kLength), "0.00");
    qorb::CPattern placed = model->GetPattern(0);
    placed.SetSelectionStatus(true);
    model->m_LayoutPatterns.clear();
    model->m_LayoutPatterns.push_back(placed);
    model->SetSelUnwrappedMeshIdx(0);
    // The key places the pattern again; the dialog shows the model's figures after it (in cm).
    pat->OnKeyUp(VK_RIGHT, 1, 0);
    ASSERT_GT(model->m_UsedLength, 0);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.2f", model->m_UsedLength / 10);
    EXPECT_EQ(Figure(CLayoutDlg::kLength), expected);
    // Without a selected laid-out pattern a key leaves the dialog as it was.
    model->m_LayoutPatterns[0].SetSelectionStatus(false);
    model->m_UsedLength = 1200;
    pat->OnKeyUp(VK_RIGHT, 1, 0);
    EXPECT_EQ(Figure(CLayoutDlg::kLength), expected);
}

TEST_F(Layout, EachPieceOfTheSampleDraggedOnceOntoTheSheetLeavesNoneToPlace) {
    const std::string sample = std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy";
    if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no sample design in this tree";
    ASSERT_TRUE(CSysManager::GetInstance()->LoadScene(CString(sample)));
    CSysManager::GetInstance()->ClearCurFile();
    qorb::ZModel* model = d.doc->GetModel();
    ASSERT_NE(model, nullptr);
    const int n = model->GetPatternCount();
    ASSERT_GT(n, 2);
    CLayoutView* layout = d.layout();
    d.frame->ActivatePane(layout);
    d.frame->OnCmdMsg(32974, CN_COMMAND, nullptr, nullptr);
    ASSERT_TRUE(pat->layoutMode);
    ASSERT_EQ(int(model->m_LayoutPatterns.size()), n);
    layout->ZoomAll();
    layout->Render();
    QApplication::processEvents();
    QWidget* from = layout->GetSafeWidget();
    QWidget* sheet = pat->GetSafeWidget();
    auto inLayout = [&](const qorb::CPattern& p) {
        const SeamChartBox b = SeamChartBoxOf(p.m_SplineVarray);
        int x = 0, y = 0, x1 = 0, yTop = 0, yBottom = 0;
        double depth = 0;
        const qorb::Pnt3 centre((b.left + b.right) / 2, (b.top + b.bottom) / 2, 0);
        const qorb::Pnt3 top(centre.x, b.top, 0), bottom(centre.x, b.bottom, 0);
        layout->GetGL().BeginScene();
        layout->SetProjection();
        layout->GetGL().Conv3Dto2D(&x, &y, &depth, &centre);
        layout->GetGL().Conv3Dto2D(&x1, &yTop, &depth, &top);
        layout->GetGL().Conv3Dto2D(&x1, &yBottom, &depth, &bottom);
        layout->GetGL().EndScene();
        // The pane is low: a press on the part of the piece's box that it shows.
        return QPoint(x, std::clamp(y, std::max(yTop + 1, 1), std::min(yBottom - 1, from->height() - 2)));
    };
    // Each drop lands right of everything placed so far; the layout slides it in.
    const QPoint drop = from->mapFromGlobal(sheet->mapToGlobal(QPoint(sheet->width() * 4 / 5, sheet->height() / 2)));
    for (int i = 0; i < n; ++i) {
        const int modified = d.doc->modifyCount;
        const QPoint press = inLayout(model->GetPattern(i));
        // Pressed in the layout pane, moved inside it and then over the sheet, released there: the
        // events go where the pointer is, as the pane's drag expects.
        QTest::mousePress(from, Qt::LeftButton, {}, press);
        QTest::mouseMove(from, press + QPoint(5, -5));
        ASSERT_EQ(layout->m_nPreviewSource, i);
        EXPECT_TRUE(layout->m_bPreviewDragged) << i;
        QTest::mouseMove(from, drop);
        QApplication::processEvents();
        EXPECT_FALSE(layout->m_bPreviewDragged);
        // The copy follows the pointer over the sheet, centred on it.
        const SeamChartBox b = SeamChartBoxOf(model->m_LayoutPatterns[size_t(i)].m_SplineVarray);
        const qorb::Pnt3 at = view2dtest::WindowOf(*pat, qorb::Pnt3((b.left + b.right) / 2, (b.top + b.bottom) / 2, 0));
        const QPoint expected = sheet->mapFromGlobal(from->mapToGlobal(drop));
        EXPECT_NEAR(at.x, expected.x(), 1.5) << i;
        EXPECT_NEAR(at.y, expected.y(), 1.5) << i;
        QTest::mouseRelease(from, Qt::LeftButton, {}, drop);
        QApplication::processEvents();
        EXPECT_FALSE(layout->m_bPreviewShown) << i;
        EXPECT_TRUE(model->m_LayoutPatterns[size_t(i)].m_bLaidOut) << i;
        EXPECT_TRUE(model->m_LayoutPatterns[size_t(i)].m_bSelected) << i;
        EXPECT_EQ(d.doc->modifyCount, modified + 1);
        EXPECT_FALSE(d.frame->m_pModelView->GetEditEngine().m_undo.CanUndo());
    }
    for (int i = 0; i < n; ++i) EXPECT_EQ(model->GetPattern(i).m_LayoutNum, 0) << i;
    // A piece with nothing left to place is not taken again.
    QTest::mousePress(from, Qt::LeftButton, {}, inLayout(model->GetPattern(0)));
    QTest::mouseRelease(from, Qt::LeftButton, {}, inLayout(model->GetPattern(0)));
    EXPECT_FALSE(layout->m_bPreviewShown);
    // The dialog's figures are the model's, the utilisation 100 x net area / area.
    ASSERT_GT(model->m_UsedArea, 0);
    EXPECT_NEAR(model->m_UseRatio, 100 * model->m_PiecesArea / model->m_UsedArea, 1e-9);
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%.2f", float(model->m_UseRatio));
    EXPECT_EQ(Figure(CLayoutDlg::kRatio), ratio);
    // GEOS: the regions the placed outlines enclose (cut line and sewing line alike) do not overlap.
    std::ostringstream script;
    script.precision(17);
    script << "from shapely.geometry import MultiLineString\nfrom shapely.ops import polygonize, unary_union\nps = [";
    for (const qorb::CPattern& p : model->m_LayoutPatterns) {
        script << "unary_union(list(polygonize(MultiLineString([";
        for (const qorb::CLineArray2D& l : p.m_LineArr)
            for (const qorb::Pnt4& s : l.segments) script << "((" << s.x << "," << s.y << "),(" << s.z << "," << s.w << ")),";
        script << "])))),";
    }
    script << "]\nprint(all(p.area > 0 for p in ps),\n"
              "      max(ps[i].intersection(ps[j]).area for i in range(len(ps)) for j in range(i)))\n";
    const auto out = corvane::testing::RunPython(script.str(), (home.path() / "sheet.py").string());
    ASSERT_TRUE(out) << "shapely failed";
    std::istringstream in(*out);
    std::string positive;
    double overlap = 1;
    in >> positive >> overlap;
    EXPECT_EQ(positive, "True") << *out;
    EXPECT_LT(overlap, 1e-3) << *out;

    // A copy moved alone with the move tool is placed again from where it was let go; one undo takes
    // the move and the placement back together, redo gives both.
    auto points = [&](const qorb::CPattern& p) {
        std::vector<qorb::Pnt3> out;
        for (const qorb::CSpline& s : p.m_SplineVarray)
            for (const qorb::Pnt3& q : s.GetCtrlPointArr()) out.push_back(q);
        return out;
    };
    auto maxDiff = [](const std::vector<qorb::Pnt3>& a, const std::vector<qorb::Pnt3>& b) {
        double d = a.size() == b.size() ? 0 : 1e300;
        for (size_t k = 0; k < a.size() && k < b.size(); ++k)
            d = std::max(d, std::max(std::abs(a[k].x - b[k].x), std::abs(a[k].y - b[k].y)));
        return d;
    };
    qorb::CPattern& moved = model->m_LayoutPatterns[size_t(n - 1)];
    for (qorb::CPattern& p : model->m_LayoutPatterns) p.m_bSelected = &p == &moved;
    const std::vector<qorb::Pnt3> before = points(moved);
    const SeamChartBox b0 = SeamChartBoxOf(moved.m_SplineVarray);
    const qorb::Pnt3 c0 = view2dtest::WindowOf(*pat, qorb::Pnt3((b0.left + b0.right) / 2, (b0.top + b0.bottom) / 2, 0));
    const QPoint grab(int(c0.x), int(c0.y)), to = grab + QPoint(120, 0);
    d.frame->ActivatePane(pat);
    pat->toolMode = 28;
    QTest::mousePress(sheet, Qt::LeftButton, {}, grab);
    QTest::mouseMove(sheet, grab + QPoint(40, 0));
    QTest::mouseMove(sheet, to);
    EXPECT_GT(maxDiff(points(moved), before), 10.0);  // the drag carried it away
    QTest::mouseRelease(sheet, Qt::LeftButton, {}, to);
    QApplication::processEvents();
    // The layout slid it back left and up into the slot it came from, not where the pointer left it.
    const std::vector<qorb::Pnt3> placed = points(moved);
    EXPECT_LT(maxDiff(placed, before), 1e-3);
    ASSERT_TRUE(d.frame->m_pModelView->GetEditEngine().m_undo.CanUndo());
    d.frame->m_pModelView->GetEditEngine().UnDo();
    EXPECT_LT(maxDiff(points(moved), before), 1e-3);
    d.frame->m_pModelView->GetEditEngine().ReDo();
    EXPECT_LT(maxDiff(points(moved), placed), 1e-3);
    pat->toolMode = 44;

    if (const char* dir = std::getenv("CORVANE_SNAPSHOT_DIR")) {
        pat->Render();
        platform::ui::IGLSurface* s = pat->GetGL().GetSurface();
        std::vector<std::uint8_t> px = s->ReadPixels();
        QImage(px.data(), s->Width(), s->Height(), s->Width() * 4, QImage::Format_RGBA8888)
            .save(QString::fromUtf8(dir) + "/layout-sheet.png");
    }
}

namespace {

// The pages of a PDF file as pdfinfo reads them; -1 when it cannot.
int PdfPages(const std::string& path) {
    const std::string info = corvane::testing::CommandOutput("pdfinfo '" + path + "' 2>/dev/null");
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// The extent in millimetres of the records' outlines: width and height.
std::pair<double, double> ExtentMm(const qorb::cvector<qorb::CPattern>& patterns, double meshScale) {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const qorb::CPattern& p : patterns)
        for (const qorb::CLineArray2D& l : p.m_LineArr)
            for (const qorb::Pnt4& g : l.segments) {
                x0 = std::min({x0, g.x, g.z}), x1 = std::max({x1, g.x, g.z});
                y0 = std::min({y0, g.y, g.w}), y1 = std::max({y1, g.y, g.w});
            }
    return {(x1 - x0) / meshScale, (y1 - y0) / meshScale};
}

}  // namespace

TEST_F(Layout, PrintAllAndThePlotterTakeTheSeamChartOrTheLayoutWhileEitherIsShown) {
    const std::string sample = std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy";
    if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no sample design in this tree";
    ASSERT_TRUE(CSysManager::GetInstance()->LoadScene(CString(sample)));
    CSysManager::GetInstance()->ClearCurFile();
    qorb::ZModel* model = d.doc->GetModel();
    ASSERT_NE(model, nullptr);
    const int n = model->GetPatternCount();
    ASSERT_GT(n, 2);
    d.doc->State().m_EditPieces.clear();
    model->ClearSelUnwrappedMeshIdxArr();
    bool atPlaces = true;
    EXPECT_EQ(int(d.doc->GetPrintPatterns(false, &atPlaces).size()), n);
    EXPECT_FALSE(atPlaces);
    // Nothing on the edit list and no chart: the plotter has nothing to plot.
    EXPECT_FALSE(Enabled(*d.frame, 33144));

    // The seam chart: print all and the plot take its records at their places.
    d.frame->ActivatePatPane();
    d.frame->OnCmdMsg(32964, CN_COMMAND, nullptr, nullptr);
    ASSERT_TRUE(pat->seamChartMode);
    EXPECT_TRUE(d.doc->m_bSeamChartShown);
    EXPECT_FALSE(d.doc->m_bLayoutShown);
    ASSERT_EQ(int(model->m_SmctPatterns.size()), n);
    const std::vector<const qorb::CPattern*> chart = d.doc->GetPrintPatterns(false, &atPlaces);
    ASSERT_EQ(chart.size(), model->m_SmctPatterns.size());
    EXPECT_EQ(chart[0], &model->m_SmctPatterns[0]);
    EXPECT_TRUE(atPlaces);
    EXPECT_TRUE(Enabled(*d.frame, 33144));

    // Printed to a PDF file through 33074: as many A4 pages as the chart's grid of 190 x 277 mm pages
    // (A4 less the 10 mm margins the chart's pages keep).
    ASSERT_DOUBLE_EQ(pat->paperMargins[0], 10.0);
    const std::string pdf = (home.path() / "chart.pdf").string();
    platform::PrintAnswer toPdf;
    toPdf.outputFile = pdf;
    prompts.AnswerPageSetups({std::nullopt});
    prompts.AnswerPrints({toPdf, toPdf});
    {
        printtest::PressPrint press;
        d.frame->OnCmdMsg(33074, CN_COMMAND, nullptr, nullptr);
    }
    const auto [width, height] = ExtentMm(model->m_SmctPatterns, d.doc->GetMeshScale());
    const int across = int(std::ceil(width / 190.0)), down = int(std::ceil(height / 277.0));
    ASSERT_GT(across * down, 1);  // a chart of several pages
    EXPECT_EQ(PdfPages(pdf), across * down) << width << " x " << height << " mm";

    // "完成": the printouts take the pieces again.
    QTest::mouseClick(Control(pat->seamChartDlg->GetSafeWidget(), IDOK), Qt::LeftButton);
    EXPECT_FALSE(d.doc->m_bSeamChartShown);
    EXPECT_EQ(int(d.doc->GetPrintPatterns(false, &atPlaces).size()), n);
    EXPECT_FALSE(atPlaces);
    EXPECT_FALSE(Enabled(*d.frame, 33144));

    // The layout: print all and the plot take the laid-out copies; Enter ends it.
    d.frame->ActivatePane(d.layout());
    d.frame->OnCmdMsg(32974, CN_COMMAND, nullptr, nullptr);
    ASSERT_TRUE(pat->layoutMode);
    EXPECT_TRUE(d.doc->m_bLayoutShown);
    EXPECT_FALSE(d.doc->m_bSeamChartShown);
    const std::vector<const qorb::CPattern*> laid = d.doc->GetPrintPatterns(false, &atPlaces);
    ASSERT_EQ(laid.size(), model->m_LayoutPatterns.size());
    EXPECT_EQ(laid[0], &model->m_LayoutPatterns[0]);
    EXPECT_TRUE(atPlaces);
    QTest::keyClick(Dlg(), Qt::Key_Return);
    EXPECT_FALSE(pat->layoutMode);
    EXPECT_FALSE(d.doc->m_bLayoutShown);
    // The design's resources going end the layout display and its copy in the document alike.
    d.frame->ActivatePane(d.layout());
    d.frame->OnCmdMsg(32974, CN_COMMAND, nullptr, nullptr);
    ASSERT_TRUE(d.doc->m_bLayoutShown);
    d.doc->CleanResource();
    EXPECT_FALSE(d.doc->m_bLayoutShown);
}

TEST_F(Layout, TheLayoutPaneWhileTheLayoutRuns) {
    // One pattern piece: no seam chart to make, a layout to start.
    d.Model({Square(1, 0, 0, 50)});
    CLayoutView* layout = d.layout();
    d.frame->ActivatePane(layout);
    EXPECT_FALSE(Enabled(*layout, 32964));
    EXPECT_TRUE(Enabled(*layout, 32974));
    EXPECT_FALSE(Enabled(*d.frame, 32964));
    EXPECT_TRUE(Enabled(*d.frame, 32974));

    qorb::ZModel* model = FourPieces();
    d.frame->ActivatePane(layout);
    layout->ZoomAll();
    layout->Render();
    platform::ui::DrawPendingFrames();  // the frame lays out the outlines the boxes are read from
    QWidget* pane = layout->GetSafeWidget();
    // A point of the piece's box that the low pane shows, at the box's middle across.
    auto at = [&](const qorb::CPattern& p) {
        const SeamChartBox b = SeamChartBoxOf(p.m_SplineVarray);
        int x = 0, y = 0, top = 0, bottom = 0;
        double depth = 0;
        const qorb::Pnt3 centre((b.left + b.right) / 2, (b.top + b.bottom) / 2, 0);
        const qorb::Pnt3 t(centre.x, b.top, 0), u(centre.x, b.bottom, 0);
        layout->GetGL().BeginScene();
        layout->SetProjection();
        layout->GetGL().Conv3Dto2D(&x, &y, &depth, &centre);
        layout->GetGL().Conv3Dto2D(&x, &top, &depth, &t);
        layout->GetGL().Conv3Dto2D(&x, &bottom, &depth, &u);
        layout->GetGL().EndScene();
        return QPoint(x, std::clamp(y, std::max(top + 1, 1), std::min(bottom - 1, pane->height() - 2)));
    };
    // Before the layout a double click sends the piece under the pointer to the 2D view.
    for (int i = 0; i < 4; ++i) model->GetUnwrappedMesh(i)->m_bShow = false;
    // As the window system delivers it: a click, then the double click in place of the second press.
    const QPoint on3 = at(model->GetPattern(3));
    QTest::mouseClick(pane, Qt::LeftButton, {}, on3);
    QTest::mouseDClick(pane, Qt::LeftButton, {}, on3);
    QTest::mouseRelease(pane, Qt::LeftButton, {}, on3);
    QApplication::processEvents();
    ASSERT_EQ(d.doc->State().m_EditPieces.size(), 1u);
    EXPECT_EQ(d.doc->State().m_EditPieces[0], 4);
    EXPECT_TRUE(model->GetUnwrappedMesh(3)->m_bShow);
    EXPECT_FALSE(model->GetUnwrappedMesh(1)->m_bShow);

    d.frame->OnCmdMsg(32974, CN_COMMAND, nullptr, nullptr);
    ASSERT_TRUE(pat->layoutMode);
    layout->ZoomAll();
    layout->Render();
    platform::ui::DrawPendingFrames();  // the frame lays out the outlines the boxes are read from
    // Blocked: nothing goes to the 2D view, no seam chart and no second layout.
    model->GetPattern(1).m_bSelected = true;
    EXPECT_FALSE(Enabled(*layout, 32961));
    EXPECT_FALSE(Enabled(*layout, 32964));
    EXPECT_FALSE(Enabled(*layout, 32974));
    // A selected piece with nothing left to place is let go by a click anywhere.
    model->GetPattern(0).m_LayoutNum = 0;
    model->GetPattern(0).m_bSelected = true;
    QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(model->GetPattern(0).m_bSelected);

    // Released over the layout pane itself: the preview goes, nothing is placed.
    const int modified = d.doc->modifyCount;
    const QPoint p2 = at(model->GetPattern(2));
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    QTest::mousePress(pane, Qt::LeftButton, {}, p2);
    QTest::mouseMove(pane, p2 + QPoint(6, 3));
    ASSERT_TRUE(layout->m_bPreviewShown);
    ASSERT_TRUE(layout->m_bPreviewDragged);
    QTest::mouseRelease(pane, Qt::LeftButton, {}, p2 + QPoint(6, 3));
    QApplication::processEvents();
    EXPECT_FALSE(layout->m_bPreviewShown);
    EXPECT_EQ(model->GetPattern(2).m_LayoutNum, 1);
    for (const qorb::CPattern& p : model->m_LayoutPatterns) EXPECT_FALSE(p.m_bLaidOut);
    EXPECT_EQ(d.doc->modifyCount, modified);

    // The move tool's drag moves nothing during the layout; Alt with the right button still moves all.
    auto leftOf = [&](int i) { return SeamChartBoxOf(model->GetPattern(i).m_SplineVarray).left; };
    const double left0 = leftOf(0), left3 = leftOf(3);
    layout->m_nNavigationMode = 2;
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    QTest::mousePress(pane, Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseMove(pane, QPoint(40, 10));
    QTest::mouseMove(pane, QPoint(80, 20));
    QTest::mouseRelease(pane, Qt::LeftButton, {}, QPoint(80, 20));
    EXPECT_EQ(leftOf(0), left0);
    EXPECT_EQ(leftOf(3), left3);
    layout->m_nNavigationMode = -1;
    {
        platform::ScopedKeyDown alt(VK_MENU);
        QTest::mousePress(pane, Qt::RightButton, Qt::AltModifier, QPoint(4, 4));
        QTest::mouseMove(pane, QPoint(40, 10));
        QTest::mouseMove(pane, QPoint(80, 20));
        QTest::mouseRelease(pane, Qt::RightButton, Qt::AltModifier, QPoint(80, 20));
    }
    EXPECT_GT(leftOf(0), left0 + 1);
    EXPECT_NEAR(leftOf(3) - left3, leftOf(0) - left0, 1e-9);
}

TEST_F(Layout, ReLayoutAnsweredYesPlacesNothingAndTheFinishWindowWaitsForTwoPieces) {
    qorb::ZModel* model = FourPieces();
    d.doc->unit = 0;
    d.doc->precision = 2;
    pat->InitLayout();
    model->InitLayout(d.doc->GetMeshScale());
    model->m_LayoutPatterns[0].m_bLaidOut = true;
    model->GetPattern(0).m_LayoutNum = 0;
    pat->layoutDlg->SetLayoutInfo(1200, 1080000, 540000, 50);
    prompts.AnswerMessages({IDYES});
    QTest::mouseClick(Control(Dlg(), CLayoutDlg::kRelayout), Qt::LeftButton);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0], CLayoutDlg::kRelayoutQuestion);
    for (int id : {CLayoutDlg::kLength, CLayoutDlg::kArea, CLayoutDlg::kNetArea, CLayoutDlg::kRatio})
        EXPECT_EQ(Figure(id), "0.00") << id;
    for (const qorb::CPattern& p : model->m_LayoutPatterns) EXPECT_FALSE(p.m_bLaidOut);
    EXPECT_EQ(model->GetPattern(0).m_LayoutNum, 1);
    EXPECT_TRUE(pat->layoutMode);
    QTest::keyClick(Dlg(), Qt::Key_Return);

    // "完成" with a single piece left in the design does nothing: the chart and its window stay.
    pat->CreateSeamChart();
    ASSERT_TRUE(pat->seamChartMode);
    d.Model({Square(1, 0, 0, 50)});
    QTest::mouseClick(Control(pat->seamChartDlg->GetSafeWidget(), IDOK), Qt::LeftButton);
    EXPECT_TRUE(pat->seamChartMode);
    EXPECT_TRUE(d.doc->m_bSeamChartShown);
    EXPECT_TRUE(pat->seamChartDlg->GetSafeWidget()->isVisible());
}

namespace {

// A pane's picture as its last frame left it.
std::vector<std::uint8_t> Picture(CGLView& v) { return v.GetGL().GetSurface()->ReadPixels(); }

// Paints the pane's picture over in green without drawing a frame: a frame drawn after it shows.
void PaintOver(CGLView& v) {
    platform::ui::DrawPendingFrames();  // the view's asked-for frame first: this picture is drawn alone
    v.GetGL().BeginScene();
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();
    v.GetGL().EndScene();
}

bool PaintedOver(CGLView& v) {
    const std::vector<std::uint8_t> px = Picture(v);
    return px.size() >= 4 && px[0] == 0 && px[1] == 255 && px[2] == 0 && px[px.size() / 2 & ~std::size_t(3)] == 0;
}

}  // namespace

TEST_F(Layout, ADragRedrawsEachPaneOnlyWhenItsPictureChanges) {
    qorb::ZModel* model = FourPieces();
    CLayoutView* layout = d.layout();
    d.frame->ActivatePane(layout);
    d.frame->OnCmdMsg(32974, CN_COMMAND, nullptr, nullptr);
    ASSERT_TRUE(pat->layoutMode);
    layout->ZoomAll();
    layout->Render();
    QApplication::processEvents();
    QWidget* from = layout->GetSafeWidget();
    QWidget* sheet = pat->GetSafeWidget();
    const SeamChartBox b = SeamChartBoxOf(model->GetPattern(1).m_SplineVarray);
    const qorb::Pnt3 centre((b.left + b.right) / 2, (b.top + b.bottom) / 2, 0);
    int x = 0, y = 0;
    double depth = 0;
    layout->GetGL().BeginScene();
    layout->SetProjection();
    layout->GetGL().Conv3Dto2D(&x, &y, &depth, &centre);
    layout->GetGL().EndScene();
    const QPoint press(x, std::clamp(y, 1, from->height() - 2));
    auto overSheet = [&](int k) { return from->mapFromGlobal(sheet->mapToGlobal(QPoint(sheet->width() / 2 + 7 * k, sheet->height() / 2))); };
    // A move, then the loop comes round as between a user's moves: the frames asked for are drawn.
    auto moveTo = [&](QPoint at) {
        QTest::mouseMove(from, at);
        platform::ui::DrawPendingFrames();
    };

    QTest::mousePress(from, Qt::LeftButton, {}, press);
    platform::ui::DrawPendingFrames();
    moveTo(press + QPoint(4, -2));
    ASSERT_TRUE(layout->m_bPreviewDragged);
    // Onto the sheet: the pane drops its preview once; the moves after it leave the pane alone.
    moveTo(overSheet(0));
    EXPECT_FALSE(layout->m_bPreviewDragged);
    EXPECT_TRUE(pat->layoutCopyShown);
    PaintOver(*layout);
    for (int k = 1; k <= 3; ++k) moveTo(overSheet(k));
    EXPECT_TRUE(PaintedOver(*layout));
    // The sheet follows every move: the copy sits under the pointer.
    const SeamChartBox c = SeamChartBoxOf(model->m_LayoutPatterns[1].m_SplineVarray);
    const qorb::Pnt3 at = view2dtest::WindowOf(*pat, qorb::Pnt3((c.left + c.right) / 2, (c.top + c.bottom) / 2, 0));
    EXPECT_NEAR(at.x, sheet->width() / 2 + 21, 1.5);
    // Back in the pane: the sheet drops the copy once, then the preview's moves leave the sheet alone.
    moveTo(press + QPoint(8, -4));
    EXPECT_TRUE(layout->m_bPreviewDragged);
    EXPECT_FALSE(PaintedOver(*layout));
    EXPECT_FALSE(pat->layoutCopyShown);
    PaintOver(*pat);
    for (int k = 1; k <= 3; ++k) moveTo(press + QPoint(8 + 3 * k, -4));
    EXPECT_TRUE(PaintedOver(*pat));
    // Let go over the pane: only the preview goes.
    QTest::mouseRelease(from, Qt::LeftButton, {}, press + QPoint(17, -4));
    EXPECT_FALSE(layout->m_bPreviewShown);
    EXPECT_EQ(model->GetPattern(1).m_LayoutNum, 1);

    // A placed copy drawn from its list follows a change of the copy: its left edge moves with it.
    qorb::CPattern& copy = model->m_LayoutPatterns[2];
    const SeamChartBox e0 = SeamChartBoxOf(copy.m_SplineVarray);
    copy.Translate(qorb::Pnt3(150 - (e0.left + e0.right) / 2, 450 - (e0.top + e0.bottom) / 2, 0));
    copy.m_bLaidOut = true;
    auto dark = [&](const qorb::Pnt3& p) {
        pat->Render();
        const qorb::Pnt3 w = view2dtest::WindowOf(*pat, p);
        platform::ui::IGLSurface* s = pat->GetGL().GetSurface();
        const std::vector<std::uint8_t> px = s->ReadPixels();
        int n = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int X = int(w.x) + dx, Y = int(w.y) + dy;
                if (X < 0 || Y < 0 || X >= s->Width() || Y >= s->Height()) continue;
                const std::uint8_t* q = &px[size_t(Y * s->Width() + X) * 4];
                n += q[0] < 100 && q[1] < 100 && q[2] < 100;
            }
        return n;
    };
    const SeamChartBox e = SeamChartBoxOf(model->m_LayoutPatterns[2].m_SplineVarray);
    const qorb::Pnt3 edge(e.left, (e.top + e.bottom) / 2, 0), moved = edge + qorb::Pnt3(30, 0, 0);
    EXPECT_GT(dark(edge), 0);
    EXPECT_EQ(dark(moved), 0);
    model->m_LayoutPatterns[2].Translate(qorb::Pnt3(30, 0, 0));
    EXPECT_EQ(dark(edge), 0);
    EXPECT_GT(dark(moved), 0);
}
