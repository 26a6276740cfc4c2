// The shrinkage and property commands of the 2D view on the sample design: the real shrinkage
// dialog answered under offscreen Qt scales the pieces about their centres (the old shrinkage taken
// out), marks and notches following and the lines keeping their records, and empties the history;
// the modeless property dialog opens once on the selected piece.
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "PatViewWindow.h"
#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "platform/ui/Dialog.h"
#include "ui/frame/PtnPropertyDlg.h"

using view2dtest::PatViewWindow;

namespace {

class PatPieceProperties : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        w.view->ZoomAll();
        // One step in the history, to see the shrinkage empty it.
        w.History().Reset(&w.doc);
        w.doc.State().m_Pending.pieceMove = qorb::Pnt3(1, 0, 0);
        w.modelView->GetEditEngine().RecordUndo(34, &ids);
    }
    qorb::ZModel& M() { return *w.Model(); }
    qorb::CToyMesh& Piece(int i) { return *M().GetUnwrappedMesh(i); }
    void Select(std::initializer_list<int> pieces) {
        M().ClearSelUnwrappedMeshIdxArr();
        for (int i : pieces) M().AddSelUnwrappedMeshIdx(i);
        M().SetSelUnwrappedMeshIdx(pieces.size() ? *(pieces.end() - 1) : -1);
    }
    // Runs the command with the dialog answered: the x and y percentages, all pieces or not, OK or
    // Cancel; shown gets the texts the dialog opened with (material, y, x).
    void Shrink(const char* x, const char* y, bool all, bool ok, std::string* shown = nullptr) {
        QTimer::singleShot(0, [&] {
            QWidget* widget = QApplication::activeModalWidget();
            ASSERT_NE(widget, nullptr);
            auto* dlg = dynamic_cast<CDialog*>(CWnd::FromWidget(widget));
            ASSERT_NE(dlg, nullptr);
            if (shown) *shown = std::string(dlg->GetDlgItemText(443)) + "|" + std::string(dlg->GetDlgItemText(495)) + "|" +
                                std::string(dlg->GetDlgItemText(213));
            dlg->SetDlgItemText(213, x);
            dlg->SetDlgItemText(495, y);
            dlg->SetDlgItemText(443, "fleece");
            if (all) dlg->SendMessage(WM_COMMAND, WPARAM(494 | (BN_CLICKED << 16)), 0);
            if (ok) dlg->OnOK();
            else dlg->EndDialog(IDCANCEL);
        });
        w.view->OnPtnShrinkage();
    }
    std::vector<qorb::Pnt3> CtrlPoints(int i) {
        std::vector<qorb::Pnt3> out;
        for (const qorb::CSpline& s : Piece(i).GetSplineVarray())
            for (const qorb::Pnt3& p : s.GetCtrlPointArr()) out.push_back(p);
        return out;
    }
    qorb::cvector<int> ids = qorb::cvector<int>(1, 0);
    PatViewWindow w;
};

TEST_F(PatPieceProperties, ShrinkageScalesAboutTheCentreAndKeepsTheLines) {
    int k0 = -1;
    for (int i = 0; i + 1 < M().GetUnwrappedMeshSize() && k0 < 0; ++i)
        if (!Piece(i).m_Notch3D.empty() || !Piece(i).m_Notch2D.empty()) k0 = i;
    ASSERT_GE(k0, 0) << "a piece with notches";
    qorb::CToyMesh& p = Piece(k0);
    // A mark, and a line record with its cut line, to follow.
    qorb::CMarkPoint mark;
    mark.basePt2D = p.GetCenterPt() + qorb::Pnt3(20, 30, 0);
    p.m_MarkPts.push_back(mark);
    p.GetLine(0).clineId = 77;
    p.GetLine(0).innerId = 5;  // its 3D line
    p.GetLine(0).lineType = 2;
    p.GetLine(0).type = 3;
    p.GetLine(0).direction = 1;
    p.GetLine(0).flag = false;
    p.m_Shrinkage2 = 0.03f;  // 3 percent along x already
    p.m_MaterialName = "felt";
    Select({k0});
    const qorb::Pnt3 c = p.GetCenterPt();
    const std::vector<qorb::Pnt3> before = CtrlPoints(k0);
    const qorb::Pnt3 markBefore = p.m_MarkPts.back().basePt2D;
    std::vector<qorb::Pnt3> notchesBefore;
    for (const qorb::CNotch3D& n : p.m_Notch3D) notchesBefore.push_back(n.pts2D[0]);
    for (const qorb::CNotch2D& n : p.m_Notch2D) notchesBefore.push_back(n.pts[0]);
    std::string shown;
    // 3 percent along x again, 0 to 2 along y: x stays, y stretches by 1.02 about the centre.
    Shrink("3", "2", false, true, &shown);
    EXPECT_EQ(shown, "felt|0.00|3.00");
    const std::vector<qorb::Pnt3> after = CtrlPoints(k0);
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < after.size(); ++k) {
        EXPECT_NEAR(after[k].x, before[k].x, 1e-4) << k;
        EXPECT_NEAR(after[k].y, c.y + 1.02 * (before[k].y - c.y), 1e-4) << k;
    }
    EXPECT_NEAR(p.m_MarkPts.back().basePt2D.y, c.y + 1.02 * (markBefore.y - c.y), 1e-4);
    EXPECT_NEAR(p.m_MarkPts.back().basePt2D.x, markBefore.x, 1e-4);
    // The notches on the lines follow the stretched outline.
    ASSERT_FALSE(notchesBefore.empty());
    std::vector<qorb::Pnt3> notchesAfter;
    for (const qorb::CNotch3D& n : p.m_Notch3D) notchesAfter.push_back(n.pts2D[0]);
    for (const qorb::CNotch2D& n : p.m_Notch2D) notchesAfter.push_back(n.pts[0]);
    ASSERT_EQ(notchesAfter.size(), notchesBefore.size());
    for (size_t k = 0; k < notchesBefore.size(); ++k)
        EXPECT_NEAR(notchesAfter[k].y, c.y + 1.02 * (notchesBefore[k].y - c.y), 1.0) << k;
    // The line is still the record it was, its run the stretched curve.
    EXPECT_EQ(p.GetLine(0).clineId, 77);
    EXPECT_EQ(p.GetLine(0).innerId, 5);
    EXPECT_EQ(p.GetLine(0).lineType, 2);
    EXPECT_EQ(p.GetLine(0).type, 3);
    EXPECT_EQ(p.GetLine(0).direction, 1);
    EXPECT_FALSE(p.GetLine(0).flag);
    qorb::CLineArray2D expected;
    p.ConvertSpl2Lines(p.GetSpline(0), expected);
    ASSERT_EQ(p.GetLine(0).segments.size(), expected.segments.size());
    EXPECT_NEAR(p.GetLine(0).segments[0].y, expected.segments[0].y, 1e-12);
    EXPECT_NEAR(p.m_Shrinkage1, 0.02, 1e-7);
    EXPECT_NEAR(p.m_Shrinkage2, 0.03, 1e-7);
    EXPECT_EQ(std::string(p.m_MaterialName), "fleece");
    EXPECT_FALSE(w.History().CanUndo());

    // The same answer again changes nothing: the factors are 1.
    const std::vector<qorb::Pnt3> once = CtrlPoints(k0);
    Shrink("3", "2", false, true);
    const std::vector<qorb::Pnt3> twice = CtrlPoints(k0);
    for (size_t k = 0; k < once.size(); ++k) EXPECT_NEAR(twice[k].y, once[k].y, 1e-4);
}

TEST_F(PatPieceProperties, ScopeCancelAndNoSelection) {
    // Cancel changes nothing.
    Select({1});
    const std::vector<qorb::Pnt3> before = CtrlPoints(1);
    Shrink("5", "5", false, false);
    EXPECT_EQ(CtrlPoints(1)[0].x, before[0].x);
    EXPECT_TRUE(w.History().CanUndo());
    // Without a current piece nothing is to change: the message, and the history kept.
    Select({});
    platform::PromptRecorder prompts;
    Shrink("5", "5", false, true);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0], "不存在被选中的纸样。");
    EXPECT_TRUE(w.History().CanUndo());
    EXPECT_EQ(Piece(1).m_Shrinkage2, 0.0f);
    // All pieces, the last entry included.
    const int last = M().GetUnwrappedMeshSize() - 1;
    Shrink("4", "1", true, true);
    for (int i = 0; i <= last; ++i) {
        EXPECT_NEAR(Piece(i).m_Shrinkage2, 0.04, 1e-7) << i;
        EXPECT_NEAR(Piece(i).m_Shrinkage1, 0.01, 1e-7) << i;
    }
    EXPECT_FALSE(w.History().CanUndo());
}

TEST_F(PatPieceProperties, ThePropertyDialogOpensOnceOnTheSelectedPiece) {
    Piece(2).m_PatternName = "ear";
    Select({2});
    w.view->OnPtnProperty();
    CPtnPropertyDlg* dlg = w.view->ptnPropertyDlg;
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->GetStyle() & WS_VISIBLE);
    EXPECT_EQ(std::string(dlg->m_strName), "ear");
    EXPECT_EQ(dlg->m_nPiece, 2);
    EXPECT_TRUE(w.view->IsDlgOpened());
    Piece(3).m_PatternName = "paw";
    Select({3});
    w.view->OnPtnProperty();
    EXPECT_EQ(w.view->ptnPropertyDlg, dlg);
    EXPECT_EQ(std::string(dlg->m_strName), "paw");
}

}  // namespace
