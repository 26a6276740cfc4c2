// The 2D view's seam-allowance, dart, insertion and knife-pleat tools in a real design window, their
// real dialogs filled by control id: the allowance against GEOS's mitred buffer, the darted outline
// judged by GEOS, every change one step of the shared history and its undo, refusals leaving the
// piece and the staging lists as they were.
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "DesignWindow.h"
#include "DialogControls.h"
#include "MenuItems.h"
#include "model/ZModel.h"
#include "platform/CmdTarget.h"
#include "platform/Prompt.h"
#include "qorb/Stream.h"
#include "ui/doc/tests/PieceOracle.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/frame/ChangeSeamBoundaryDlg.h"
#include "ui/view2d/PatEditStep.h"
#include "ui/view2d/PatView.h"
#include "ui/view2d/tests/PatViewFrame.h"
#include "ui/view3d/ModelView.h"

using namespace frametest;
using pieceoracle::PolygonPiece;
using qorb::Pnt3;

namespace {

bool HaveShapely() { return std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null") == 0; }

double Dist(const Pnt3& a, const Pnt3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The next modal dialog gets answered: its edits set by id, then the button clicked (a dialog that
// stays open is answered by the next entry). Pending answers are dropped when no dialog came.
struct Answer {
    std::vector<std::pair<int, std::string>> edits;
    int button = IDOK;
    std::function<void(QWidget*)> look;
};

void AnswerNext(const std::shared_ptr<std::vector<Answer>>& left) {
    QWidget* dlg = QApplication::activeModalWidget();
    if (!dlg || left->empty()) return;
    Answer a = left->front();
    left->erase(left->begin());
    if (a.look) a.look(dlg);
    for (const auto& [id, text] : a.edits)
        if (auto* e = qobject_cast<QLineEdit*>(Control(dlg, id))) e->setText(QString::fromStdString(text));
    if (!left->empty()) QTimer::singleShot(0, [left] { AnswerNext(left); });
    if (auto* b = qobject_cast<QAbstractButton*>(Control(dlg, a.button))) b->click();
}

void Queue(std::vector<Answer> answers) {
    auto left = std::make_shared<std::vector<Answer>>(std::move(answers));
    QTimer::singleShot(0, [left] { AnswerNext(left); });
}

struct PatTools : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(d.ok);
        d.frame->InitialUpdateFrame(d.doc.get(), FALSE);
        v = d.frame->m_pPatView;
        model = d.Model({Square(1, 0, 0, 10), Square(2, 400, 0, 10)});
        d.doc->BindViewsToDesign();
        SetPiece(0, pieceoracle::Rect(200, 100));
        DocState& st = d.doc->State();
        st.m_MeshScale = 1.0;
        st.m_SeamWidth = 4.0;
        d.doc->unit = 1;
        d.doc->unitName = "mm";
        d.doc->precision = 2;
        Select({0});
        v->ZoomAll();
    }
    // Piece i's lines become the ring's sides, each a two-point line, centred on the origin.
    void SetPiece(int i, std::vector<Pnt3> ring, bool close = true) {
        for (Pnt3& p : ring) p = p - Pnt3(100, 50, 0) + Pnt3(i * 400.0, 0, 0);
        qorb::CToyMesh t = PolygonPiece(ring);
        if (!close) {
            t.m_SplineVarray.pop_back();
            t.ConvertAllSpls2Lines();
        }
        Piece(i).m_SplineVarray = t.m_SplineVarray;
        Piece(i).m_LineArr = t.m_LineArr;
    }
    void Select(std::vector<int> pieces) {
        model->ClearSelUnwrappedMeshIdxArr();
        for (int i : pieces) model->AddSelUnwrappedMeshIdx(i);
        model->SetSelUnwrappedMeshIdx(pieces.empty() ? -1 : pieces.back());
    }
    qorb::CToyMesh& Piece(int i) { return *model->GetUnwrappedMesh(i); }
    CUndoHistory& History() { return d.frame->m_pModelView->GetEditEngine().m_undo; }
    std::vector<int> LastCodes() {
        const qorb::cvector<int> c = History().GetStepCodes(History().GetCurrentStep());
        return std::vector<int>(c.begin(), c.end());
    }
    bool StagingEmpty() { return CPatEditStep::IsStagingEmpty(d.doc->State().m_Pending); }
    int AddLine(int piece, std::vector<Pnt3> pts, int mode = 1) {
        qorb::CSpline s;
        for (const Pnt3& p : pts) s.AddCtrlPt(p);
        s.ChangeMode(mode);
        Piece(piece).AddOneSpl(s, false);
        qorb::CLineArray2D l;
        Piece(piece).ConvertSpl2Lines(s, l);
        Piece(piece).AddLines(l);
        return Piece(piece).GetSplineSize() - 1;
    }
    CPoint At(const Pnt3& p) {
        const Pnt3 s = view2dtest::WindowOf(*v, p);
        return CPoint(int(std::lround(s.x)), int(std::lround(s.y)));
    }
    // The piece's lines as text: equal texts, equal lines.
    std::string Lines(int i) {
        std::string out;
        char buf[128];
        for (const qorb::CSpline& s : Piece(i).m_SplineVarray) {
            std::snprintf(buf, sizeof buf, "S%d %d %.17g %.17g %d %d|", s.GetMode(), s.GetSplineGenerateMd(),
                          s.m_dStartSeamWidth, s.m_dEndSeamWidth, s.m_nStartCornerType, s.m_nEndCornerType);
            out += buf;
            for (const Pnt3& p : s.GetCtrlPointArr()) {
                std::snprintf(buf, sizeof buf, "%.17g,%.17g ", p.x, p.y);
                out += buf;
            }
        }
        for (const qorb::CLineArray2D& l : Piece(i).m_LineArr)
            for (const qorb::Pnt4& g : l.segments) {
                std::snprintf(buf, sizeof buf, "%.17g,%.17g,%.17g,%.17g ", g.x, g.y, g.z, g.w);
                out += buf;
            }
        return out;
    }
    int SeamLines(int i) {
        int n = 0;
        for (int k = 0; k < Piece(i).GetSplineSize(); ++k) n += Piece(i).IsSeamBoundarySpl(k);
        return n;
    }
    static std::vector<Pnt3> Shifted(std::vector<Pnt3> ring) {
        for (Pnt3& p : ring) p = p - Pnt3(100, 50, 0);
        return ring;
    }

    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    MainWindow mw;
    Design d{mw};
    CPatView* v = nullptr;
    qorb::ZModel* model = nullptr;
};

}  // namespace

TEST_F(PatTools, CreateProposesTheDocumentWidthBuildsTheMitredBufferAndAFailingPieceKeepsItsLines) {
    if (!HaveShapely()) GTEST_SKIP() << "no python3-shapely";
    d.doc->unit = 0;
    d.doc->unitName = "cm";
    // Piece 1: an open outline with a line shorter than 0.5, which the loop search would drop.
    SetPiece(1, pieceoracle::Rect(200, 100), false);
    AddLine(1, {Pnt3(300, -50, 0), Pnt3(300.3, -50, 0)});
    const std::string open = Lines(1);
    Select({0, 1});
    const int depth = History().GetUndoDepth();
    std::string proposed;
    Queue({{{{184, "1"}}, IDOK, [&](QWidget* dlg) { proposed = Text(Control(dlg, 184)); }}});
    v->toolMode = 2;
    v->OnCreateSeamBoundary();
    EXPECT_EQ(proposed, "0.40");
    EXPECT_EQ(v->GetToolMode(), -1);
    EXPECT_DOUBLE_EQ(d.doc->State().m_SeamWidth, 10.0);
    EXPECT_LT(pieceoracle::DistanceToBuffer(Piece(0), Shifted(pieceoracle::Rect(200, 100)), 10.0), 1e-6);
    EXPECT_EQ(Lines(1), open) << "the failing piece exactly as it was";
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"不能生成纸样的缝合边。请检查该纸样的边界是否正确。"});
    ASSERT_EQ(History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCodes(), std::vector<int>{44});
    EXPECT_TRUE(StagingEmpty());
    v->UnDo();
    EXPECT_EQ(SeamLines(0), 0);
    EXPECT_EQ(Piece(0).GetSplineSize(), 4);
    v->ReDo();
    EXPECT_GT(SeamLines(0), 0);

    // Every piece failing: no step, the width as it was.
    prompts.Clear();
    Select({1});
    Queue({{{{184, "2"}}, IDOK, nullptr}});
    v->OnCreateSeamBoundary();
    EXPECT_EQ(History().GetUndoDepth(), depth + 1);
    EXPECT_DOUBLE_EQ(d.doc->State().m_SeamWidth, 10.0);
    EXPECT_EQ(Lines(1), open);
    EXPECT_EQ(prompts.Messages().size(), 1u);
    EXPECT_TRUE(StagingEmpty());
    // Cancel still drops the dart fold-line marks.
    Select({0});
    Piece(0).GetSpline(0).SetSplineGenerateMd(4);
    Queue({{{}, IDCANCEL, nullptr}});
    v->OnCreateSeamBoundary();
    EXPECT_EQ(Piece(0).GetSpline(0).GetSplineGenerateMd(), 0);
    EXPECT_EQ(History().GetUndoDepth(), depth + 1);
}

// OK with a current piece but none selected makes no allowance: the user is told so, as when every
// piece fails, and the width proposed next is the one from before.
TEST_F(PatTools, CreateWithNoPieceSelectedSaysNoneWasMadeAndKeepsTheWidth) {
    QTest::mouseClick(v->GetSafeWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    ASSERT_TRUE(v->IsActive());
    d.doc->State().m_EditPieces = {1, 2};
    model->ClearSelUnwrappedMeshIdxArr();
    model->SetSelUnwrappedMeshIdx(0);
    const int depth = History().GetUndoDepth();
    const std::string lines = Lines(0);
    Queue({{{{184, "3"}}, IDOK, nullptr}});
    ASSERT_TRUE(frametest::UseCommand(mw, 32911));  // its button on the 2D bar
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"不能生成纸样的缝合边。请检查该纸样的边界是否正确。"});
    EXPECT_DOUBLE_EQ(d.doc->State().m_SeamWidth, 4.0);
    EXPECT_EQ(History().GetUndoDepth(), depth);
    EXPECT_EQ(Lines(0), lines);
    EXPECT_TRUE(StagingEmpty());
}

TEST_F(PatTools, DeleteRemovesTheAllowanceAndItsNotchesAndOneUndoBringsAllBack) {
    Queue({{{{184, "5"}}, IDOK, nullptr}});
    v->OnCreateSeamBoundary();
    ASSERT_GT(SeamLines(0), 0);
    qorb::CToyMesh& p = Piece(0);
    p.GetSpline(1).m_dStartSeamWidth = 0;
    p.GetSpline(2).m_dStartSeamWidth = -2;
    qorb::CNotch2D onSeam, onLine;
    onSeam.shape = 0;
    onSeam.lineIndex = p.GetSplineSize() - 1;
    onLine.shape = 1;
    onLine.lineIndex = 0;
    p.m_Notch2D.push_back(onSeam);
    p.m_Notch2D.push_back(onLine);
    const std::string before = Lines(0);
    const int depth = History().GetUndoDepth();
    prompts.AnswerMessages({IDNO});
    v->OnDeleteSeam();
    EXPECT_EQ(Lines(0), before);
    EXPECT_EQ(History().GetUndoDepth(), depth);
    prompts.AnswerMessages({IDYES});
    v->OnDeleteSeam();
    EXPECT_EQ(SeamLines(0), 0);
    ASSERT_EQ(p.GetSplineSize(), 4);
    EXPECT_EQ(p.GetLineSize(), 4);
    EXPECT_EQ(p.GetSpline(0).m_dStartSeamWidth, -1.0);
    EXPECT_EQ(p.GetSpline(1).m_dStartSeamWidth, 0.0);
    EXPECT_EQ(p.GetSpline(2).m_dStartSeamWidth, -2.0);
    ASSERT_EQ(p.m_Notch2D.size(), 1u);
    EXPECT_EQ(p.m_Notch2D[0].shape, 1);
    ASSERT_EQ(History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCodes(), (std::vector<int>{44, 52}));
    EXPECT_TRUE(StagingEmpty());
    v->UnDo();
    EXPECT_EQ(Lines(0), before);
    EXPECT_EQ(Piece(0).m_Notch2D.size(), 2u);
}

TEST_F(PatTools, TheSeamToolAppliesTheDialogToThePickedLineWithinItsLimits) {
    d.doc->unit = 0;
    d.doc->unitName = "cm";
    // Made here, the allowance goes with one undo; the open seam dialog goes with it.
    Queue({{{{184, "0.4"}}, IDOK, nullptr}});
    v->OnCreateSeamBoundary();
    v->OnSetSeam();
    ASSERT_NE(v->seamBoundaryDlg, nullptr);
    EXPECT_EQ(v->GetToolMode(), 42);
    EXPECT_TRUE(v->seamBoundaryDlg->IsWindowVisible());
    v->UnDo();
    EXPECT_FALSE(v->seamBoundaryDlg->IsWindowVisible()) << "no allowance left in seam mode";
    v->ReDo();
    v->OnSetSeam();
    QWidget* dlg = v->seamBoundaryDlg->GetSafeWidget();
    // A real press on the bottom line picks it and loads it.
    v->SelectLineOnSetSeam(At(Pnt3(20, -50, 0)));
    ASSERT_EQ(v->selLines.size(), 1u);
    const int line = v->selLines[0];
    EXPECT_EQ(Dist(Piece(0).GetSpline(line).p(0), Pnt3(-100, -50, 0)), 0);
    EXPECT_EQ(Text(Control(dlg, 458)), "0.40");
    EXPECT_EQ(v->currentMeshId, 0);
    const int depth = History().GetUndoDepth();
    auto apply = [&](const char* width) {
        prompts.Clear();
        qobject_cast<QLineEdit*>(Control(dlg, 458))->setText(width);
        qobject_cast<QAbstractButton*>(Control(dlg, IDOK))->click();
        QCoreApplication::processEvents();
    };
    const struct {
        const char* width;
        bool taken;
    } rows[] = {{"10", true}, {"0", true}, {"-0.1", false}, {"1.2", true}};
    int steps = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.width);
        const std::string was = Lines(0);
        apply(r.width);
        if (r.taken) {
            ++steps;
            EXPECT_TRUE(prompts.Messages().empty());
            EXPECT_DOUBLE_EQ(Piece(0).GetSpline(line).m_dStartSeamWidth, 10 * std::atof(r.width));
            EXPECT_DOUBLE_EQ(d.doc->State().m_SeamWidth, 10 * std::atof(r.width));
            EXPECT_EQ(LastCodes(), std::vector<int>{44});
        } else {
            EXPECT_EQ(Lines(0), was);
            // The dialog's OK checks the range before it sends the change.
            EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"请输入介于0.00和10.00之间的数值"});
        }
        EXPECT_EQ(History().GetUndoDepth(), depth + steps);
        EXPECT_TRUE(StagingEmpty());
    }
    // Undo takes the last change back: the width 0 before it.
    v->UnDo();
    EXPECT_DOUBLE_EQ(Piece(0).GetSpline(line).m_dStartSeamWidth, 0.0);
    // The inch limit written in the dialog's precision.
    for (const auto& [precision, text] : {std::pair{2, "3.94"}, std::pair{4, "3.9370"}}) {
        d.doc->unit = 2;
        d.doc->unitName = "inch";
        d.doc->precision = precision;
        v->OnSetSeam();
        v->SelectLineOnSetSeam(At(Pnt3(20, -50, 0)));
        apply("5");
        EXPECT_EQ(prompts.Messages(), std::vector<std::string>{std::string("请输入介于") + (precision == 2 ? "0.00" : "0.0000") +
                                                             "和" + text + "之间的数值"});
    }
    // An outline that no longer closes: the change is refused and the piece stays as it was.
    d.doc->unit = 1;
    d.doc->unitName = "mm";
    d.doc->precision = 2;
    v->OnSetSeam();
    v->SelectLineOnSetSeam(At(Pnt3(20, -50, 0)));
    ASSERT_EQ(v->selLines.size(), 1u);
    Piece(0).m_SplineVarray.erase(Piece(0).m_SplineVarray.begin() + 2);
    Piece(0).m_LineArr.erase(Piece(0).m_LineArr.begin() + 2);
    const std::string open = Lines(0);
    const int before = History().GetUndoDepth();
    apply("3");
    EXPECT_EQ(Lines(0), open);
    EXPECT_EQ(History().GetUndoDepth(), before);
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"不能生成纸样的缝合边。请检查该纸样的边界是否正确。"});
    EXPECT_TRUE(StagingEmpty());
    // A click beside every piece empties the dialog.
    v->SelectLineOnSetSeam(At(Pnt3(200, 0, 0)));
    EXPECT_TRUE(v->selLines.empty());
    EXPECT_EQ(Text(Control(dlg, 458)), "");
    // The sewn-lines tools: one picked line of one selected piece starts the equalising tool.
    v->OnAlignSeamLine();
    EXPECT_EQ(v->GetToolMode(), 42);
    v->SelectLineOnSetSeam(At(Pnt3(-100, 10, 0)));
    ASSERT_EQ(v->selLines.size(), 1u);
    v->OnAlignSeamLine();
    EXPECT_EQ(v->GetToolMode(), 52);
    EXPECT_EQ(v->seamFirstLine, v->selLines[0]);
    EXPECT_EQ(v->seamFirstPiece, 0);
    v->OnSetSewingLine();
    EXPECT_EQ(v->GetToolMode(), 57);
    EXPECT_EQ(v->seamFirstLine, -1);
}

TEST_F(PatTools, UndoAndRedoOfALineStepHideTheSeamDialogWhenNoRestoredPieceKeepsAnAllowance) {
    SetPiece(1, pieceoracle::Rect(200, 100));
    auto shown = [&] { return v->seamBoundaryDlg && v->seamBoundaryDlg->IsWindowVisible(); };
    // The real tools first: an allowance made, then deleted (44; the piece has no notches for 52).
    // Undo brings it back and the dialog stays; redo takes it away again and the dialog goes.
    Queue({{{{184, "5"}}, IDOK, nullptr}});
    v->OnCreateSeamBoundary();
    ASSERT_GT(SeamLines(0), 0);
    prompts.AnswerMessages({IDYES});
    v->OnDeleteSeam();
    ASSERT_EQ(SeamLines(0), 0);
    ASSERT_EQ(LastCodes(), std::vector<int>{44});
    v->OnSetSeam();
    ASSERT_TRUE(shown());
    v->UnDo();
    EXPECT_GT(SeamLines(0), 0);
    EXPECT_TRUE(shown()) << "the restored piece keeps its allowance";
    v->ReDo();
    EXPECT_EQ(SeamLines(0), 0);
    EXPECT_FALSE(shown()) << "redo left no allowance in the seam tool";

    // Piece 1 gets an allowance, piece 0 keeps none; then a line step of each code of the family on
    // one of them, undone and redone with the dialog up each time.
    Select({1});
    Queue({{{{184, "5"}}, IDOK, nullptr}});
    v->OnCreateSeamBoundary();
    ASSERT_GT(SeamLines(1), 0);
    ASSERT_EQ(SeamLines(0), 0);
    auto lineStep = [&](int piece, int code) {
        CPatEditStep step;
        qorb::cvector<int> ids;
        ids.push_back(Piece(piece).m_MeshId);
        ASSERT_TRUE(step.Begin(d.doc.get(), &d.frame->m_pModelView->GetEditEngine(), ids));
        ASSERT_TRUE(step.Stage(CPatEditStep::kLines, code));
        AddLine(piece, {Pnt3(piece * 400.0 - 20, 0, 0), Pnt3(piece * 400.0 + 20, 10, 0)});
        ASSERT_TRUE(step.Commit());
        ASSERT_EQ(LastCodes(), std::vector<int>{code});
    };
    for (int code : {44, 45, 46}) {
        SCOPED_TRACE(code);
        lineStep(1, code);
        v->OnSetSeam();
        v->UnDo();
        EXPECT_TRUE(shown());
        v->ReDo();
        EXPECT_TRUE(shown());
        lineStep(0, code);
        const int lines = Piece(0).GetSplineSize();
        v->OnSetSeam();
        v->UnDo();
        EXPECT_EQ(Piece(0).GetSplineSize(), lines - 1);
        EXPECT_FALSE(shown()) << "undo";
        v->OnSetSeam();
        v->ReDo();
        EXPECT_EQ(Piece(0).GetSplineSize(), lines);
        EXPECT_FALSE(shown()) << "redo";
    }
    // Out of the seam tool the dialog is not touched.
    lineStep(0, 46);
    v->OnSetSeam();
    v->toolMode = -1;
    v->UnDo();
    EXPECT_TRUE(shown());
    v->seamBoundaryDlg->ShowWindow(SW_HIDE);
}

namespace {

// The lines chained end to end into one ring (empty when they do not close).
std::vector<Pnt3> Ring(qorb::CToyMesh& p, std::vector<int> lines) {
    std::vector<std::vector<Pnt3>> parts;
    for (int i : lines) parts.push_back(pieceoracle::LinePoints(p, i));
    return pieceoracle::Chain(parts);
}

Pnt3 TurnAbout(const Pnt3& p, const Pnt3& c, double a) {
    return Pnt3(c.x + std::cos(a) * (p.x - c.x) - std::sin(a) * (p.y - c.y),
                c.y + std::sin(a) * (p.x - c.x) + std::cos(a) * (p.y - c.y), 0);
}

}  // namespace

TEST_F(PatTools, TheSeamToolGivesTheCornersToTheNeighboursAndPicksNoLineWithoutAllowance) {
    for (qorb::CSpline& s : Piece(0).m_SplineVarray) s.m_dStartSeamWidth = s.m_dEndSeamWidth = 4;
    v->OnSetSeam();
    QWidget* dlg = v->seamBoundaryDlg->GetSafeWidget();
    auto click = [&](int id) {
        qobject_cast<QAbstractButton*>(Control(dlg, id))->click();
        QCoreApplication::processEvents();
    };
    // The bottom side: corner kind 2 at its start and 4 at its end, through the real dialog's OK.
    v->SelectLineOnSetSeam(At(Pnt3(20, -50, 0)));
    ASSERT_EQ(v->selLines.size(), 1u);
    ASSERT_EQ(v->selLines[0], 0);
    EXPECT_TRUE(Control(dlg, IDOK)->isEnabled());
    const std::string before = Lines(0);
    const int depth = History().GetUndoDepth();
    qobject_cast<QLineEdit*>(Control(dlg, 458))->setText("3");
    click(305);
    click(457);
    click(IDOK);
    ASSERT_EQ(History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCodes(), std::vector<int>{44});
    EXPECT_TRUE(StagingEmpty());
    const qorb::CSpline &bottom = Piece(0).GetSpline(0), &right = Piece(0).GetSpline(1), &left = Piece(0).GetSpline(3);
    EXPECT_DOUBLE_EQ(bottom.m_dStartSeamWidth, 3);
    EXPECT_EQ(bottom.m_nStartCornerType, 2);
    EXPECT_EQ(bottom.m_nEndCornerType, 4);
    EXPECT_EQ(left.m_nEndCornerType, 3) << "the left side ends at the bottom's start";
    EXPECT_EQ(left.m_nStartCornerType, 1);
    EXPECT_EQ(right.m_nStartCornerType, 4) << "the right side starts at its end";
    EXPECT_EQ(right.m_nEndCornerType, 1);
    EXPECT_GT(SeamLines(0), 0);
    EXPECT_DOUBLE_EQ(d.doc->State().m_SeamWidth, 3);
    v->UnDo();
    EXPECT_EQ(Lines(0), before);

    // A line without allowance (a start width below 0, as the removal leaves it) is not picked:
    // the dialog empties and OK goes off; a junction it belongs to neither.
    Piece(0).GetSpline(3).m_dStartSeamWidth = -1.0;
    for (const Pnt3& at : {Pnt3(-100, 10, 0), Pnt3(-100, -50, 0)}) {
        SCOPED_TRACE(at.y);
        // The top side first: a picked line away from the corner, whose junction takes every line there.
        v->SelectLineOnSetSeam(At(Pnt3(20, 50, 0)));
        ASSERT_EQ(v->selLines.size(), 1u);
        v->SelectLineOnSetSeam(At(at));
        EXPECT_TRUE(v->selLines.empty());
        EXPECT_EQ(Text(Control(dlg, 458)), "");
        EXPECT_EQ(Text(Control(dlg, 186)), "");
        EXPECT_FALSE(Control(dlg, IDOK)->isEnabled());
        EXPECT_EQ(v->currentMeshId, 0);
    }
    EXPECT_TRUE(v->seamJunctionPicked) << "the corner was picked as a junction";
    // A negative end width alone does not stop the pick.
    Piece(0).GetSpline(3).m_dStartSeamWidth = 4;
    Piece(0).GetSpline(3).m_dEndSeamWidth = -1.0;
    v->SelectLineOnSetSeam(At(Pnt3(-100, 10, 0)));
    ASSERT_EQ(v->selLines.size(), 1u);
    EXPECT_EQ(v->selLines[0], 3);
    EXPECT_TRUE(Control(dlg, IDOK)->isEnabled());
}

TEST_F(PatTools, ADartLineOpensIntoLegsWithACapAndTheBaseLineEndsAtTheLegs) {
    if (!HaveShapely()) GTEST_SKIP() << "no python3-shapely";
    const Pnt3 E(0, -50, 0), T(0, -10, 0), SA(-100, -50, 0), SB(100, -50, 0);
    const int s = AddLine(0, {E, T});
    const int depth = History().GetUndoDepth();
    const std::string before = Lines(0);
    std::string label;
    Queue({{{{499, "10"}}, IDOK, [&](QWidget* dlg) { label = Text(Control(dlg, 431)); }}});
    v->toolMode = 59;
    ASSERT_TRUE(v->CreateDartOnLine(At(Pnt3(0, -30, 0))));
    EXPECT_EQ(label, "设置省宽为:");
    EXPECT_EQ(v->GetToolMode(), -1);
    EXPECT_TRUE(v->selLines.empty());
    qorb::CToyMesh& p = Piece(0);
    ASSERT_EQ(p.GetSplineSize(), s + 1 + 4);
    ASSERT_EQ(p.GetLineSize(), s + 1 + 4);
    const double theta = std::asin(10.0 / 80.0);
    const Pnt3 Q1 = TurnAbout(E, T, -theta), Q2 = TurnAbout(E, T, theta);  // nearer SA, nearer SB
    // Legs: the dart line turned (kept at its index), the second leg appended; both from the tip.
    EXPECT_LT(Dist(p.GetSpline(s).p(1), T), 1e-9);
    EXPECT_LT(Dist(p.GetSpline(s + 1).p(1), T), 1e-9);
    const Pnt3 P1 = p.GetSpline(s).p(0), P2 = p.GetSpline(s + 1).p(0);
    EXPECT_NEAR(Dist(P1, T), 40, 1e-6);
    EXPECT_NEAR(Dist(P2, T), 40, 1e-6);
    EXPECT_NEAR(Dist(P1, P2), 10, 1e-5);
    // The base line's two parts: from SA to the leg's end, and from the other leg's end to SB.
    EXPECT_LT(Dist(p.GetSpline(0).p(0), SA), 1e-9);
    EXPECT_LT(Dist(p.GetSpline(0).pBack(), Q1), 1e-5);
    EXPECT_LT(Dist(p.GetSpline(s + 2).p(0), Q2), 1e-5);
    EXPECT_LT(Dist(p.GetSpline(s + 2).pBack(), SB), 1e-9);
    // The cap: Q1 to C to Q2, C 0.2 w beyond the opening's middle, away from the tip.
    const Pnt3 M = (Q1 + Q2) * 0.5;
    const Pnt3 C = p.GetSpline(s + 3).pBack();
    EXPECT_LT(Dist(p.GetSpline(s + 3).p(0), Q1), 1e-5);
    EXPECT_LT(Dist(p.GetSpline(s + 4).p(0), C), 1e-12);
    EXPECT_LT(Dist(p.GetSpline(s + 4).pBack(), Q2), 1e-5);
    EXPECT_NEAR(Dist(C, M), 2.0, 1e-5);
    EXPECT_LT(C.y, M.y);
    // The outline through the dart is one valid ring of the rectangle less the wedge it took.
    const std::vector<Pnt3> ring = Ring(p, {0, 1, 2, 3, s, s + 1, s + 2});
    ASSERT_FALSE(ring.empty());
    const pieceoracle::Judged j = pieceoracle::Geos(ring);
    EXPECT_TRUE(j.valid);
    EXPECT_NEAR(j.area, 20000 - std::fabs(pieceoracle::Shoelace({SA, Q1, T, Q2, SB})), 1e-3);
    ASSERT_EQ(History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCodes(), std::vector<int>{44});
    EXPECT_TRUE(StagingEmpty());
    // On screen (the piece on the edit list, its lines green): the cap's point and the legs' middles
    // are drawn, the former middle of the dart line between the legs is not.
    d.doc->State().m_EditPieces.push_back(1);
    const std::uint32_t colour = v->patColors[kPatBoundaryLine];
    v->patColors[kPatBoundaryLine] = 0x00FF00;
    v->ZoomInRegion(Pnt3(-30, -60, 0), Pnt3(30, 0, 0));
    const view2dtest::Frame f = view2dtest::RenderAndRead(*v, "dart_on_line");
    auto inked = [&](const Pnt3& q) {
        const Pnt3 w = view2dtest::WindowOf(*v, q);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const std::uint32_t c = f.At(int(w.x) + dx, int(w.y) + dy);
                if (((c >> 8) & 0xFF) > 150 && (c >> 16) < 150 && (c & 0xFF) < 150) return true;
            }
        return false;
    };
    EXPECT_TRUE(inked(C));
    EXPECT_TRUE(inked((P1 + T) * 0.5));
    EXPECT_TRUE(inked((P2 + T) * 0.5));
    EXPECT_FALSE(inked(Pnt3(0, -40, 0)));
    v->patColors[kPatBoundaryLine] = colour;
    v->UnDo();
    EXPECT_EQ(Lines(0), before);
}

TEST_F(PatTools, DartLinesThatCannotOpenAreRefusedLeavingNothingStaged) {
    const std::string plain = Lines(0);
    const struct Row {
        const char* name;
        std::vector<Pnt3> line;
        std::vector<Pnt3> extra;  // another line, when the case needs one
        const char* width;        // nullptr: no dialog may open
        Pnt3 click;
        int mode = 1;
    } rows[] = {
        {"free end at another line's end", {Pnt3(0, -50, 0), Pnt3(0, -10, 0)}, {Pnt3(0.03, -10, 0), Pnt3(30, 20, 0)},
         nullptr, Pnt3(0, -30, 0)},
        {"both ends on lines", {Pnt3(0, -50, 0), Pnt3(0, 50, 0)}, {}, nullptr, Pnt3(0, 10, 0)},
        {"neither end on a line", {Pnt3(0, -40, 0), Pnt3(0, -10, 0)}, {}, nullptr, Pnt3(0, -25, 0)},
        {"at the base line's first point", {Pnt3(-100, -50, 0), Pnt3(-60, -20, 0)}, {}, nullptr, Pnt3(-80, -35, 0)},
        // A base line of its own inside the piece, its ends free: the end rule cannot refuse these
        // before the width is asked; the base point's own check does.
        {"at a free base line's first point", {Pnt3(-50, 0, 0), Pnt3(-50, 30, 0)}, {Pnt3(-50, 0, 0), Pnt3(50, 0, 0)},
         nullptr, Pnt3(-50, 15, 0)},
        {"just past the base line's end", {Pnt3(50.5, 0, 0), Pnt3(50.5, 30, 0)}, {Pnt3(-50, 0, 0), Pnt3(50, 0, 0)}, "10",
         Pnt3(50.5, 15, 0)},
        {"just before the base line's first point", {Pnt3(-50.5, 0, 0), Pnt3(-50.5, 30, 0)},
         {Pnt3(-50, 0, 0), Pnt3(50, 0, 0)}, "10", Pnt3(-50.5, 15, 0)},
        {"width below 2", {Pnt3(0, -50, 0), Pnt3(0, -10, 0)}, {}, "1.99", Pnt3(0, -30, 0)},
        {"width above twice the distance", {Pnt3(0, -50, 0), Pnt3(30, -45, 0), Pnt3(0, -40, 0)}, {}, "25",
         Pnt3(15, -47.5, 0), 0},
        {"cancel", {Pnt3(0, -50, 0), Pnt3(0, -10, 0)}, {}, "", Pnt3(0, -30, 0)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SetPiece(0, pieceoracle::Rect(200, 100));
        AddLine(0, r.line, r.mode);
        if (!r.extra.empty()) AddLine(0, r.extra);
        const std::string before = Lines(0);
        const int depth = History().GetUndoDepth();
        bool opened = false;
        Queue({{r.width && *r.width ? std::vector<std::pair<int, std::string>>{{499, r.width}}
                                    : std::vector<std::pair<int, std::string>>{},
                r.width && *r.width ? IDOK : IDCANCEL, [&](QWidget*) { opened = true; }}});
        v->toolMode = 59;
        EXPECT_FALSE(v->CreateDartOnLine(At(r.click)));
        QCoreApplication::processEvents();
        EXPECT_EQ(opened, r.width != nullptr);
        EXPECT_EQ(Lines(0), before);
        EXPECT_EQ(History().GetUndoDepth(), depth);
        EXPECT_EQ(v->GetToolMode(), 59);
        EXPECT_TRUE(StagingEmpty());
    }
    (void)plain;
    // What the refusals border on is taken: a width of exactly 2, and a dart inside a free base line.
    const Row taken[] = {
        {"width 2", {Pnt3(0, -50, 0), Pnt3(0, -10, 0)}, {}, "2", Pnt3(0, -30, 0)},
        {"inside a free base line", {Pnt3(0, 0, 0), Pnt3(0, 30, 0)}, {Pnt3(-50, 0, 0), Pnt3(50, 0, 0)}, "10",
         Pnt3(0, 15, 0)},
    };
    for (const Row& r : taken) {
        SCOPED_TRACE(r.name);
        SetPiece(0, pieceoracle::Rect(200, 100));
        const int dart = AddLine(0, r.line, r.mode);
        if (!r.extra.empty()) AddLine(0, r.extra);
        const int lines = Piece(0).GetSplineSize();
        const int depth = History().GetUndoDepth();
        Queue({{{{499, r.width}}, IDOK, nullptr}});
        v->toolMode = 59;
        ASSERT_TRUE(v->CreateDartOnLine(At(r.click)));
        EXPECT_EQ(Piece(0).GetSplineSize(), lines + 4);
        EXPECT_NEAR(Dist(Piece(0).GetSpline(dart).p(0), Piece(0).GetSpline(lines).p(0)), std::atof(r.width), 1e-5);
        EXPECT_EQ(History().GetUndoDepth(), depth + 1);
        EXPECT_EQ(v->GetToolMode(), -1);
        EXPECT_TRUE(StagingEmpty());
    }
}

TEST_F(PatTools, ACapJoinsTheLegsOfADartAtAnAcuteTipOnly) {
    // Legs from the tip T to Q1 and Q2 at the given angle, the bottom split there.
    auto build = [&](double degrees, bool split, double tipGap = 0) {
        const Pnt3 T(0, -10, 0);
        const double h = degrees * M_PI / 360;
        const Pnt3 Q1 = T + Pnt3(-40 * std::sin(h), -40 * std::cos(h), 0), Q2 = T + Pnt3(40 * std::sin(h), -40 * std::cos(h), 0);
        SetPiece(0, pieceoracle::Rect(200, 100));
        qorb::CToyMesh& p = Piece(0);
        p.m_SplineVarray.erase(p.m_SplineVarray.begin());
        p.m_LineArr.erase(p.m_LineArr.begin());
        if (split) {
            AddLine(0, {Pnt3(-100, -50, 0), Q1});
            AddLine(0, {Q2, Pnt3(100, -50, 0)});
        } else {
            AddLine(0, {Pnt3(-100, -50, 0), Pnt3(100, -50, 0)});
        }
        const int leg = AddLine(0, {T, split ? Q1 : Q1 + Pnt3(0, 3, 0)});
        AddLine(0, {T + Pnt3(tipGap, 0, 0), split ? Q2 : Q2 + Pnt3(0, 3, 0)});
        return std::pair{leg, (Q1 + Q2) * 0.5};
    };
    auto click = [&](int leg) {
        v->toolMode = 62;
        const qorb::CSpline& s = Piece(0).GetSpline(leg);
        return v->CreateDartFoldLineFromSelClines(At((s.p(0) + s.pBack()) * 0.5));
    };
    auto [leg, M] = build(50, true);
    const int depth = History().GetUndoDepth();
    const int n = Piece(0).GetSplineSize();
    ASSERT_TRUE(click(leg));
    ASSERT_EQ(Piece(0).GetSplineSize(), n + 2);
    const qorb::CSpline &c1 = Piece(0).GetSpline(n), &c2 = Piece(0).GetSpline(n + 1);
    const Pnt3 P1 = Piece(0).GetSpline(leg).pBack(), P2 = Piece(0).GetSpline(leg + 1).pBack();
    EXPECT_LT(Dist(c1.p(0), P1), 1e-12) << "from the clicked leg's outer end";
    EXPECT_LT(Dist(c2.pBack(), P2), 1e-12);
    EXPECT_NEAR(Dist(c1.pBack(), M), 0.2 * Dist(P1, P2), 1e-9);
    EXPECT_LT(c1.pBack().y, M.y) << "away from the tip";
    EXPECT_EQ(LastCodes(), std::vector<int>{44});
    EXPECT_EQ(History().GetUndoDepth(), depth + 1);
    EXPECT_TRUE(prompts.Messages().empty());
    // Capped already: refused without a word; so is a tip of 60 degrees.
    const std::string capped = Lines(0);
    EXPECT_FALSE(click(leg));
    EXPECT_EQ(Lines(0), capped);
    build(60, true);
    EXPECT_FALSE(click(leg));
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(History().GetUndoDepth(), depth + 1);
    // Outer ends on no line end: the connection message; a seam-allowance partner: the other one.
    build(50, false);
    EXPECT_FALSE(click(leg));
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"纸样的边界连接不正确！"});
    prompts.Clear();
    build(50, true);
    Piece(0).GetSpline(leg + 1).SetSplineGenerateMd(2);
    EXPECT_FALSE(click(leg));
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"请选择正确的省道线！"});
    EXPECT_EQ(History().GetUndoDepth(), depth + 1);
    EXPECT_TRUE(StagingEmpty());
    // Legs 0.03 apart at the tip do not meet: no partner, and no word.
    prompts.Clear();
    build(50, true, 0.03);
    const std::string apart = Lines(0);
    EXPECT_FALSE(click(leg));
    EXPECT_EQ(Lines(0), apart);
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(History().GetUndoDepth(), depth + 1);
    // The other leg clicked: the same cap, its first line now from that leg's outer end.
    build(50, true);
    ASSERT_TRUE(click(leg + 1));
    ASSERT_EQ(Piece(0).GetSplineSize(), n + 2);
    const qorb::CSpline &d1 = Piece(0).GetSpline(n), &d2 = Piece(0).GetSpline(n + 1);
    EXPECT_LT(Dist(d1.p(0), P2), 1e-12);
    EXPECT_LT(Dist(d2.pBack(), P1), 1e-12);
    EXPECT_LT(Dist(d1.pBack(), d2.p(0)), 1e-12);
    EXPECT_NEAR(Dist(d1.pBack(), M), 0.2 * Dist(P1, P2), 1e-9);
    EXPECT_LT(d1.pBack().y, M.y);
}

TEST_F(PatTools, InsertionReplacesTheLineByItsPartsAndDartsOrPleatsInOneStep) {
    const Pnt3 E = Piece(0).GetSpline(0).pBack();
    const Pnt3 onBottom(20, -50, 0);
    auto insert = [&](std::vector<Answer> answers) {
        Queue(std::move(answers));
        v->toolMode = 60;
        const bool r = v->InsertDartAndWrinkle(At(onBottom));
        QCoreApplication::processEvents();
        return r;
    };
    auto values = [](const char* count, const char* width, int kind) {
        return Answer{{{595, count}, {511, "20"}, {497, width}}, IDOK, [kind](QWidget* dlg) {
                          qobject_cast<QAbstractButton*>(Control(dlg, 512 + kind))->click();
                      }};
    };
    const std::string plain = Lines(0);
    const int depth = History().GetUndoDepth();
    // The live preview while the dialog is open: each dart's tip drawn in the boundary-line colour
    // (green here); after Cancel nothing of it is left.
    const std::uint32_t colour = v->patColors[kPatBoundaryLine];
    v->patColors[kPatBoundaryLine] = 0x00FF00;
    auto green = [](const view2dtest::Frame& f, const Pnt3& at) {
        bool inked = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const std::uint32_t c = f.At(int(at.x) + dx, int(at.y) + dy);
                inked = inked || (((c >> 8) & 0xFF) > 200 && (c >> 16) < 120 && (c & 0xFF) < 120);
            }
        return inked;
    };
    std::vector<Pnt3> tips;
    int inked = 0;
    EXPECT_TRUE(insert({{{}, IDCANCEL, [&](QWidget* dlg) {
                              // Typed, as a user does: the dialog previews the user's changes.
                              for (const auto& [id, text] : {std::pair{511, "20"}, std::pair{497, "6"}}) {
                                  auto* e = qobject_cast<QLineEdit*>(Control(dlg, id));
                                  e->setFocus();
                                  e->selectAll();
                                  QTest::keyClicks(e, text);
                              }
                              EXPECT_FLOAT_EQ(v->dartInsertShapes.empty() ? 0 : float(Dist(v->dartInsertShapes[0][0],
                                                                                           v->dartInsertShapes[0][1])),
                                              6.0f);
                              const view2dtest::Frame f = view2dtest::RenderAndRead(*v, "dart_insert_preview");
                              for (const auto& r : v->dartInsertShapes) {
                                  tips.push_back(view2dtest::WindowOf(*v, r[2]));
                                  inked += green(f, tips.back());
                              }
                          }}}));
    EXPECT_EQ(tips.size(), 5u);
    EXPECT_EQ(inked, 5);
    const view2dtest::Frame after = view2dtest::RenderAndRead(*v);
    for (const Pnt3& t : tips) EXPECT_FALSE(green(after, t));
    v->patColors[kPatBoundaryLine] = colour;
    // A count of 21 keeps the dialog open with its message; Cancel then changes nothing.
    EXPECT_TRUE(insert({values("21", "2", 1), {{}, IDCANCEL, nullptr}}));
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"尺寸值超出范围，请重新设置。"});
    EXPECT_EQ(v->GetToolMode(), 60);
    // A width of 0.01 is below 0.01 once in single precision.
    EXPECT_TRUE(insert({values("3", "0.01", 1)}));
    EXPECT_EQ(Lines(0), plain);
    EXPECT_EQ(History().GetUndoDepth(), depth);
    EXPECT_TRUE(v->dartInsertOutline.empty() && v->dartInsertShapes.empty() && !v->dartInsertPreview);
    EXPECT_TRUE(StagingEmpty());

    ASSERT_TRUE(insert({values("20", "0.0101", 1)}));
    EXPECT_EQ(v->GetToolMode(), -1);
    // Line 0 went; 21 parts and 4 lines per dart came after the other three sides.
    qorb::CToyMesh& p = Piece(0);
    ASSERT_EQ(p.GetSplineSize(), 3 + 21 + 4 * 20);
    EXPECT_EQ(Dist(p.GetSpline(3 + 20).pBack(), E), 0.0) << "the last part ends at the old end";
    EXPECT_EQ(LastCodes(), std::vector<int>{44});
    ASSERT_EQ(History().GetUndoDepth(), depth + 1);
    v->UnDo();
    EXPECT_EQ(Lines(0), plain) << "the line back at its index";

    // Pleats: a record of kind 4 with two points per pleat in each list; undo takes it away.
    ASSERT_TRUE(insert({values("3", "6", 2)}));
    ASSERT_EQ(p.m_Wrinkles.size(), 1u);
    EXPECT_EQ(p.m_Wrinkles[0].kind, 4);
    EXPECT_TRUE(p.m_Wrinkles[0].inserted);
    EXPECT_EQ(p.m_Wrinkles[0].firstResults.size(), 6u);
    EXPECT_EQ(p.m_Wrinkles[0].secondResults.size(), 6u);
    EXPECT_EQ(p.GetSplineSize(), 3 + 4 + 2 * 3);
    EXPECT_EQ(Dist(p.GetSpline(3 + 3).pBack(), E), 0.0);
    EXPECT_EQ(LastCodes(), (std::vector<int>{44, 60}));
    v->UnDo();
    EXPECT_TRUE(Piece(0).m_Wrinkles.empty());
    EXPECT_EQ(Lines(0), plain);
    // Taken in (kind 3): one line in place of the old one, ending where it ended.
    ASSERT_TRUE(insert({values("3", "6", 3)}));
    EXPECT_EQ(p.GetSplineSize(), 4);
    EXPECT_EQ(Dist(p.GetSpline(3).pBack(), E), 0.0);
    v->UnDo();
    // A loose line ends the tool without a dialog.
    AddLine(0, {Pnt3(-50, 0, 0), Pnt3(50, 0, 0)});
    bool opened = false;
    Queue({{{}, IDCANCEL, [&](QWidget*) { opened = true; }}});
    v->toolMode = 60;
    EXPECT_TRUE(v->InsertDartAndWrinkle(At(Pnt3(10, 0, 0))));
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_EQ(v->GetToolMode(), -1);
    EXPECT_TRUE(StagingEmpty());
}

TEST_F(PatTools, TheKnifePleatFindsItsFoldLinesAndFreeRoomAndItsDialogIsOneStep) {
    // Points given through the snap, so that they are exact.
    auto clickAt = [&](const Pnt3& p) {
        v->snapFlag = true;
        v->snapPoint = p;
        const bool r = v->EditWrinkleDzOnLBDown(CPoint(1, 1));
        QCoreApplication::processEvents();
        return r;
    };
    // Not on a piece with an allowance.
    Queue({{{{184, "4"}}, IDOK, nullptr}});
    v->OnCreateSeamBoundary();
    prompts.Clear();
    v->OnWrinkleDZ();
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"该纸样上存在缝份。请先删除缝份。"});
    EXPECT_NE(v->GetToolMode(), 55);
    SetPiece(0, pieceoracle::Rect(200, 100));
    qorb::CToyMesh& p = Piece(0);
    p.m_Notch2D.push_back(qorb::CNotch2D());
    p.m_Notch2D.back().lineIndex = 1;
    p.m_Notch3D.push_back(qorb::CNotch3D());
    v->OnWrinkleDZ();
    ASSERT_EQ(v->GetToolMode(), 55);
    prompts.Clear();
    EXPECT_FALSE(clickAt(Pnt3(300, 0, 0)));
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"刀褶的定位点必须落在纸样的内部。请重试。"});
    ASSERT_TRUE(clickAt(Pnt3(0, 0, 0)));
    EXPECT_FALSE(clickAt(Pnt3(0, 1.0, 0))) << "not farther than 1";
    EXPECT_TRUE(v->pleatFirstPointSet);
    const std::string before = Lines(0);
    const int depth = History().GetUndoDepth();
    // The dialog opens on five folds 10 apart across the centre line and 100 - 20 of room each side.
    qorb::CWrinkle seen;
    Queue({{{}, IDOK, [&](QWidget*) { seen = v->wrinkle; }}});
    ASSERT_TRUE(clickAt(Pnt3(0, 20, 0)));
    EXPECT_LT(Dist(seen.firstAnchor, Pnt3(0, -50, 0)), 1e-9);
    EXPECT_LT(Dist(seen.secondAnchor, Pnt3(0, 50, 0)), 1e-9);
    ASSERT_EQ(seen.firstEnds.size(), 5u);
    ASSERT_EQ(seen.secondEnds.size(), 5u);
    std::vector<double> xs1, xs2;
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(seen.firstEnds[i].y, -50, 1e-9);
        EXPECT_NEAR(seen.secondEnds[i].y, 50, 1e-9);
        xs1.push_back(seen.firstEnds[i].x);
        xs2.push_back(seen.secondEnds[i].x);
    }
    std::sort(xs1.begin(), xs1.end());
    std::sort(xs2.begin(), xs2.end());
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(xs1[i], -20 + 10 * i, 1e-9);
        EXPECT_NEAR(xs2[i], -20 + 10 * i, 1e-9);
    }
    EXPECT_NEAR(seen.value3, 80, 1e-9);
    EXPECT_NEAR(seen.value4, 80, 1e-9);
    EXPECT_EQ(v->GetToolMode(), -1);
    ASSERT_EQ(p.m_Wrinkles.size(), 1u);
    ASSERT_EQ(History().GetUndoDepth(), depth + 1);
    const std::vector<int> codes = LastCodes();
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[codes.size() - 2], 46);
    EXPECT_EQ(codes.back(), 60);
    EXPECT_TRUE(StagingEmpty());
    v->UnDo();
    EXPECT_EQ(Lines(0), before);
    EXPECT_TRUE(Piece(0).m_Wrinkles.empty());
    EXPECT_EQ(Piece(0).m_Notch2D.size(), 1u);
    EXPECT_EQ(Piece(0).m_Notch3D.size(), 1u);

    // A rebuild the outline cannot take keeps the dialog open; Cancel then keeps everything.
    v->OnWrinkleDZ();
    clickAt(Pnt3(0, 0, 0));
    prompts.Clear();
    Queue({{{{559, "150"}, {560, "150"}}, IDOK, nullptr}, {{}, IDCANCEL, nullptr}});
    EXPECT_TRUE(clickAt(Pnt3(0, 20, 0)));
    EXPECT_FALSE(prompts.Messages().empty());
    EXPECT_EQ(Lines(0), before);
    EXPECT_EQ(Piece(0).m_Notch2D.size(), 1u);
    EXPECT_EQ(Piece(0).m_Notch3D.size(), 1u);
    EXPECT_EQ(History().GetUndoDepth(), depth);
    EXPECT_TRUE(StagingEmpty());

    // A hole on the centre line: refused.
    AddLine(0, {Pnt3(-10, 20, 0), Pnt3(10, 20, 0)});
    AddLine(0, {Pnt3(10, 20, 0), Pnt3(10, 30, 0)});
    AddLine(0, {Pnt3(10, 30, 0), Pnt3(-10, 30, 0)});
    AddLine(0, {Pnt3(-10, 30, 0), Pnt3(-10, 20, 0)});
    v->OnWrinkleDZ();
    ASSERT_EQ(v->GetToolMode(), 55);
    prompts.Clear();
    ASSERT_TRUE(clickAt(Pnt3(0, 0, 0)));
    EXPECT_FALSE(clickAt(Pnt3(0, 10, 0)));
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"刀褶的位置不正确！请重试。"});
}

TEST_F(PatTools, InsertedPartsOfACurvedLineKeepWhatDouglasPeuckerKeepsAfterTheThinning) {
    if (!HaveShapely()) GTEST_SKIP() << "no python3-shapely";
    // The bottom side becomes a curve, its ends still on the sides.
    qorb::CToyMesh& p = Piece(0);
    p.m_SplineVarray.erase(p.m_SplineVarray.begin());
    p.m_LineArr.erase(p.m_LineArr.begin());
    const int curve = AddLine(0, {Pnt3(-100, -50, 0), Pnt3(-40, -75, 0), Pnt3(40, -75, 0), Pnt3(100, -50, 0)});
    ASSERT_GT(p.GetLine(curve).segments.size(), 20u);
    const Pnt3 E = p.GetSpline(curve).pBack();
    std::vector<std::vector<Pnt3>> parts;
    Queue({{{}, IDOK, [&](QWidget* dlg) {
                for (const auto& [id, text] : {std::pair{511, "20"}, std::pair{497, "6"}, std::pair{595, "3"}}) {
                    auto* e = qobject_cast<QLineEdit*>(Control(dlg, id));
                    e->setFocus();
                    e->selectAll();
                    QTest::keyClicks(e, text);
                }
                for (const auto& part : v->dartInsertOutline) parts.emplace_back(part.begin(), part.end());
            }}});
    v->toolMode = 60;
    const qorb::Pnt4 g = p.GetLine(curve).segments[p.GetLine(curve).segments.size() / 3];
    ASSERT_TRUE(v->InsertDartAndWrinkle(At(Pnt3((g.x + g.z) / 2, (g.y + g.w) / 2, 0))));
    ASSERT_EQ(parts.size(), 4u);
    ASSERT_EQ(p.GetSplineSize(), 3 + 4 + 4 * 3);
    // Each part as the thinning (0.3 apart, the end kept) and shapely's simplify(0.3) leave it.
    std::string in;
    char buf[96];
    for (const auto& part : parts) {
        for (const Pnt3& q : part) {
            std::snprintf(buf, sizeof buf, "%.17g %.17g\n", q.x, q.y);
            in += buf;
        }
        in += "\n";
    }
    const std::string script =
        "import sys, math\n"
        "from shapely.geometry import LineString\n"
        "parts, cur = [], []\n"
        "for l in open(sys.argv[1]).read().split('\\n'):\n"
        "    if l.strip(): cur.append(tuple(map(float, l.split())))\n"
        "    elif cur: parts.append(cur); cur = []\n"
        "out = open(sys.argv[2], 'w')\n"
        "for p in parts:\n"
        "    w = [p[0]]\n"
        "    for q in p[1:-1]:\n"
        "        if math.dist(q, w[-1]) >= 0.3: w.append(q)\n"
        "    if math.dist(p[-1], w[-1]) < 0.3 and len(w) > 1: w.pop()\n"
        "    w.append(p[-1])\n"
        "    s = LineString(w).simplify(0.30000001192092896, preserve_topology=False)\n"
        "    out.write(' '.join('%.12f %.12f' % c for c in s.coords) + '\\n')\n";
    std::string text;
    ASSERT_TRUE(geomtest::RunShapely(script, in, text));
    std::istringstream lines(text);
    std::string row;
    size_t most = 0;
    for (int k = 0; k < 4 && std::getline(lines, row); ++k) {
        SCOPED_TRACE(k);
        std::istringstream r(row);
        std::vector<Pnt3> want;
        double x = 0, y = 0;
        while (r >> x >> y) want.push_back(Pnt3(x, y, 0));
        const qorb::CSpline& s = p.GetSpline(3 + k);
        most = std::max(most, want.size());
        ASSERT_EQ(size_t(s.size()), want.size());
        // The last part's end is the old end itself (the bend keeps it within 0.02).
        for (size_t i = 0; i < want.size() - (k == 3 ? 1 : 0); ++i) EXPECT_LT(Dist(s.p(int(i)), want[i]), 1e-9) << i;
    }
    EXPECT_GT(most, 2u) << "the curve keeps inner points";
    EXPECT_EQ(Dist(p.GetSpline(3 + 3).pBack(), E), 0.0);
}

namespace {

// Green within a pixel of where the model point is drawn.
bool GreenAt(CPatView& v, const view2dtest::Frame& f, const Pnt3& at) {
    const Pnt3 w = view2dtest::WindowOf(v, at);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const std::uint32_t c = f.At(int(w.x) + dx, int(w.y) + dy);
            if (((c >> 8) & 0xFF) > 200 && (c >> 16) < 120 && (c & 0xFF) < 120) return true;
        }
    return false;
}

}  // namespace

TEST_F(PatTools, TheKnifePleatDialogShowsItsFoldLinesAsTheyAreEdited) {
    d.doc->State().m_EditPieces.push_back(1);
    const std::uint32_t colour = v->patColors[kPatBoundaryLine];
    v->patColors[kPatBoundaryLine] = 0x00FF00;
    v->ZoomInRegion(Pnt3(-60, -60, 0), Pnt3(60, 60, 0));
    v->OnWrinkleDZ();
    ASSERT_EQ(v->GetToolMode(), 55);
    auto clickAt = [&](const Pnt3& p) {
        v->snapFlag = true;
        v->snapPoint = p;
        v->EditWrinkleDzOnLBDown(CPoint(1, 1));
        QCoreApplication::processEvents();
    };
    clickAt(Pnt3(0, 0, 0));
    // Which of the positions x = -20 ... 20 (steps of 10) across the centre line x = 0 show a fold.
    auto folds = [&](const view2dtest::Frame& f) {
        std::string seen;
        for (int x = -20; x <= 20; x += 10) seen += GreenAt(*v, f, Pnt3(x, 25, 0)) ? '|' : '.';
        return seen;
    };
    std::string opened, edited, between;
    Queue({{{}, IDCANCEL, [&](QWidget* dlg) {
                const view2dtest::Frame f = view2dtest::RenderAndRead(*v, "knife_pleat_preview");
                opened = folds(f);
                between = GreenAt(*v, f, Pnt3(-15, 25, 0)) || GreenAt(*v, f, Pnt3(5, 25, 0)) ? "inked" : "";
                // Typed as a user does: three folds 20 apart.
                for (const auto& [id, text] : {std::pair{561, "3"}, std::pair{559, "20"}}) {
                    auto* e = qobject_cast<QLineEdit*>(Control(dlg, id));
                    e->setFocus();
                    e->selectAll();
                    QTest::keyClicks(e, text);
                }
                edited = folds(view2dtest::RenderAndRead(*v, "knife_pleat_preview_edited"));
            }}});
    clickAt(Pnt3(0, 20, 0));
    EXPECT_EQ(opened, "|||||");
    EXPECT_EQ(between, "");
    EXPECT_EQ(edited, "|.|.|");
    // The dialog closed: the tool ended and nothing of the pleat is drawn.
    EXPECT_EQ(v->GetToolMode(), -1);
    EXPECT_EQ(folds(view2dtest::RenderAndRead(*v)), ".....");
    v->patColors[kPatBoundaryLine] = colour;
}

TEST_F(PatTools, AClickInTheSewnLinesToolsChangesNothingAndTheRightButtonEndsThem) {
    QWidget* w = v->GetSafeWidget();
    auto at = [&](const Pnt3& p) {
        const CPoint c = At(p);
        return QPoint(c.x, c.y);
    };
    const struct {
        int mode;
        const char* prompt;
    } rows[] = {{52, "左击选中相邻纸样上具有缝合关系的边界线，使两根边界线的长度一致。"},
                {57, "左击选中纸样上的边界线，将它们设置为缝合边界。"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mode);
        Select({0});
        v->selLines.clear();
        v->selLines.push_back(3);
        if (r.mode == 52) v->OnAlignSeamLine();
        else v->OnSetSewingLine();
        ASSERT_EQ(v->GetToolMode(), r.mode);
        const std::string lines = Lines(0), other = Lines(1);
        const int depth = History().GetUndoDepth(), first = v->seamFirstLine, firstPiece = v->seamFirstPiece;
        // On a line of the piece, on the other piece and beside both.
        for (const Pnt3& p : {Pnt3(20, -50, 0), Pnt3(400, 0, 0), Pnt3(200, 0, 0)}) {
            QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at(p));
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(v->GetToolMode(), r.mode);
        EXPECT_EQ(Lines(0), lines);
        EXPECT_EQ(Lines(1), other);
        EXPECT_EQ(std::vector<int>(v->selLines.begin(), v->selLines.end()), std::vector<int>{3});
        EXPECT_EQ(v->seamFirstLine, first);
        EXPECT_EQ(v->seamFirstPiece, firstPiece);
        EXPECT_EQ(model->GetSelUnwrappedMeshIdx(), 0);
        EXPECT_EQ(History().GetUndoDepth(), depth);
        EXPECT_TRUE(StagingEmpty());
        QTest::mouseMove(w, at(Pnt3(10, 10, 0)));
        QCoreApplication::processEvents();
        EXPECT_EQ(mw.status.GetPaneText(0).str(), r.prompt);
        QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, at(Pnt3(10, 10, 0)));
        QCoreApplication::processEvents();
        EXPECT_EQ(v->GetToolMode(), -1);
    }
}

TEST_F(PatTools, AnArrowKeyMovesAPickedSeamJunctionFromWhereItIsAsOneStep) {
    QWidget* w = v->GetSafeWidget();
    auto press = [&](const Pnt3& p) {
        const CPoint c = At(p);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(c.x, c.y));
        QCoreApplication::processEvents();
    };
    auto arrow = [&] {
        QTest::keyClick(w, Qt::Key_Left);
        QCoreApplication::processEvents();
    };
    // The lines' ends at a corner, and the lengths of all sides.
    auto endsAt = [&](const Pnt3& corner) {
        std::vector<Pnt3> ends;
        for (const qorb::CSpline& s : Piece(0).m_SplineVarray)
            for (const Pnt3& e : {s.p(0), s.pBack()})
                if (Dist(e, corner) < 5) ends.push_back(e);
        return ends;
    };
    auto sides = [&] {
        std::vector<double> l;
        for (const qorb::CSpline& s : Piece(0).m_SplineVarray) l.push_back(Dist(s.p(0), s.pBack()));
        return l;
    };
    // A control point picked in the selection first: the junction must not go there.
    d.doc->State().m_EditPieces.push_back(1);
    press(Pnt3(100, 50, 0));
    ASSERT_FALSE(v->selCtrlPoints.empty());
    v->OnSetSeam();
    const std::string before = Lines(0);
    const int depth = History().GetUndoDepth();
    const Pnt3 corner(-100, -50, 0);
    press(corner);
    ASSERT_TRUE(v->seamJunctionPicked);
    ASSERT_EQ(v->selLines.size(), 2u);
    arrow();
    const std::vector<Pnt3> moved = endsAt(corner);
    ASSERT_EQ(moved.size(), 2u);
    // Two pixels to the left, both lines' ends together; the far corner stays.
    const double perPixel = 2 * v->GetViewSize() / v->GetGL().Width();
    EXPECT_NEAR(moved[0].x, -100 - 2 * perPixel, 1e-3 * perPixel);
    EXPECT_DOUBLE_EQ(moved[0].y, -50);
    EXPECT_EQ(Dist(moved[0], moved[1]), 0);
    for (const Pnt3& e : endsAt(Pnt3(100, 50, 0))) EXPECT_EQ(Dist(e, Pnt3(100, 50, 0)), 0);
    EXPECT_EQ(History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCodes(), std::vector<int>{46});
    EXPECT_TRUE(StagingEmpty());
    v->UnDo();
    EXPECT_EQ(Lines(0), before);
    // A line picked after the junction: an arrow key moves no control point of it.
    v->OnSetSeam();
    press(corner);
    press(Pnt3(20, -50, 0));
    ASSERT_FALSE(v->seamJunctionPicked);
    const std::vector<double> lengths = sides();
    arrow();
    EXPECT_EQ(sides(), lengths);
}

// The dart fold-line marks (generate mode 4) go with an allowance made on some piece, inside its
// step; when no piece takes one, every piece stays exactly as it was, its marks too, and nothing is
// recorded.
TEST_F(PatTools, DartFoldLineMarksGoOnlyWhenSomeAllowanceIsMade) {
    SetPiece(1, pieceoracle::Rect(200, 100), false);
    const int mark0 = AddLine(0, {Pnt3(-50, 0, 0), Pnt3(50, 0, 0)});
    const int mark1 = AddLine(1, {Pnt3(350, 0, 0), Pnt3(450, 0, 0)});
    Piece(0).GetSpline(mark0).SetSplineGenerateMd(4);
    Piece(1).GetSpline(mark1).SetSplineGenerateMd(4);
    const std::string marked0 = Lines(0), marked1 = Lines(1);
    const struct {
        const char* name;
        std::vector<int> pieces;
        bool made;
    } rows[] = {{"every piece failing", {1}, false}, {"one of two failing", {0, 1}, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        prompts.Clear();
        Select(r.pieces);
        const int depth = History().GetUndoDepth();
        Queue({{{{184, "5"}}, IDOK, nullptr}});
        v->OnCreateSeamBoundary();
        EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"不能生成纸样的缝合边。请检查该纸样的边界是否正确。"});
        EXPECT_TRUE(StagingEmpty());
        if (!r.made) {
            EXPECT_EQ(Lines(1), marked1) << "the piece, its mark included, as it was";
            EXPECT_EQ(Lines(0), marked0);
            EXPECT_EQ(History().GetUndoDepth(), depth);
            continue;
        }
        EXPECT_GT(SeamLines(0), 0);
        EXPECT_EQ(SeamLines(1), 0);
        EXPECT_EQ(Piece(0).GetSpline(mark0).GetSplineGenerateMd(), 0);
        EXPECT_EQ(Piece(1).GetSpline(mark1).GetSplineGenerateMd(), 0) << "the failing piece's mark goes too";
        ASSERT_EQ(History().GetUndoDepth(), depth + 1);
        EXPECT_EQ(LastCodes(), std::vector<int>{44});
        v->UnDo();
        EXPECT_EQ(Lines(0), marked0);
        EXPECT_EQ(Lines(1), marked1);
        v->ReDo();
        EXPECT_EQ(Piece(0).GetSpline(mark0).GetSplineGenerateMd(), 0);
        EXPECT_EQ(Piece(1).GetSpline(mark1).GetSplineGenerateMd(), 0);
    }
}

namespace {

// The design's pattern records as the writer writes them.
std::string PatternRecords(qorb::ZModel& m) {
    std::string out;
    for (const qorb::CPattern& p : m.m_XPatterns) {
        qorb::CmemStream s;
        EXPECT_TRUE(p.Save(s));
        out.append(reinterpret_cast<const char*>(s.data()), s.size());
    }
    return out;
}

}  // namespace

// Shown as the layout, the view rebuilds no pattern record after a seam command; shown as the
// pieces, it rebuilds the changed piece's record.
TEST_F(PatTools, InTheLayoutTheSeamCommandsLeaveThePatternRecordsAlone) {
    // Each command with the layout shown or not when it changes the piece.
    const struct {
        const char* name;
        std::function<void(bool)> run;
    } rows[] = {
        {"create",
         [&](bool layout) {
             v->layoutMode = layout;
             Queue({{{{184, "5"}}, IDOK, nullptr}});
             v->OnCreateSeamBoundary();
         }},
        {"change",
         [&](bool layout) {
             // The seam tool picks on the pieces; the layout is shown when the change comes.
             v->OnSetSeam();
             v->SelectLineOnSetSeam(At(Pnt3(20, -50, 0)));
             ASSERT_EQ(v->selLines.size(), 1u);
             v->layoutMode = layout;
             QWidget* dlg = v->seamBoundaryDlg->GetSafeWidget();
             qobject_cast<QLineEdit*>(Control(dlg, 458))->setText("7");
             qobject_cast<QAbstractButton*>(Control(dlg, IDOK))->click();
             QCoreApplication::processEvents();
         }},
        {"delete",
         [&](bool layout) {
             v->layoutMode = layout;
             prompts.AnswerMessages({IDYES});
             v->OnDeleteSeam();
         }},
    };
    // The allowance the change and the delete work on.
    Queue({{{{184, "4"}}, IDOK, nullptr}});
    v->OnCreateSeamBoundary();
    ASSERT_GT(SeamLines(0), 0);
    for (const auto& r : rows)
        for (const bool layout : {true, false}) {
            SCOPED_TRACE(std::string(r.name) + (layout ? " in the layout" : " on the pieces"));
            const std::string piece = Lines(0), records = PatternRecords(*model);
            const int depth = History().GetUndoDepth();
            r.run(layout);
            v->layoutMode = false;
            ASSERT_EQ(History().GetUndoDepth(), depth + 1);
            EXPECT_NE(Lines(0), piece);
            if (layout) EXPECT_EQ(PatternRecords(*model), records);
            else EXPECT_NE(PatternRecords(*model), records);
            if (layout) v->UnDo();  // the same command again, on the pieces
        }
}

namespace {

// The insertion dialog's answer: count, length, width and kind.
Answer Insertion(const char* count, const char* length, const char* width, int kind) {
    return Answer{{{595, count}, {511, length}, {497, width}}, IDOK, [kind](QWidget* dlg) {
                      qobject_cast<QAbstractButton*>(Control(dlg, 512 + kind))->click();
                  }};
}

std::string CtrlPoints(const qorb::CSpline& s) {
    std::string out;
    char buf[64];
    for (const Pnt3& p : s.GetCtrlPointArr()) {
        std::snprintf(buf, sizeof buf, "%.17g,%.17g ", p.x, p.y);
        out += buf;
    }
    return out;
}

}  // namespace

// The line the insertion replaces goes as a deleted line goes: its notches with it, and the notches
// of the later lines, 2D and 3D, keep naming their own lines by their new indices. One undo brings
// every notch back where it was.
TEST_F(PatTools, TheInsertionRenumbersTheNotchesOfTheLinesAfterTheReplacedOne) {
    qorb::CToyMesh& p = Piece(0);
    // Lines 0 bottom, 1 right, 2 top, 3 left: a notch of each kind on each; the right side is replaced.
    std::vector<std::string> named;
    for (int line = 0; line < 4; ++line) {
        qorb::CNotch2D n2;
        n2.lineIndex = line;
        p.m_Notch2D.push_back(n2);
        qorb::CNotch3D n3;
        n3.id2D = line;
        n3.markId = 10 + line;
        p.m_Notch3D.push_back(n3);
        named.push_back(CtrlPoints(p.GetSpline(line)));
    }
    const std::string before = Lines(0);
    const int depth = History().GetUndoDepth();
    Queue({Insertion("3", "20", "6", 1)});
    v->toolMode = 60;
    ASSERT_TRUE(v->InsertDartAndWrinkle(At(Pnt3(100, 20, 0))));
    QCoreApplication::processEvents();
    ASSERT_EQ(p.GetSplineSize(), 3 + 4 + 4 * 3);
    ASSERT_EQ(History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCodes(), (std::vector<int>{44, 8, 52}));
    EXPECT_TRUE(StagingEmpty());
    auto check = [&] {
        ASSERT_EQ(p.m_Notch2D.size(), 3u);
        ASSERT_EQ(p.m_Notch3D.size(), 3u);
        const int was[3] = {0, 2, 3};  // the notches of the right side went
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(CtrlPoints(p.GetSpline(p.m_Notch2D[k].lineIndex)), named[was[k]]);
            EXPECT_EQ(CtrlPoints(p.GetSpline(p.m_Notch3D[k].id2D)), named[was[k]]);
            EXPECT_EQ(p.m_Notch3D[k].markId, 10 + was[k]);
        }
    };
    check();
    v->UnDo();
    EXPECT_EQ(Lines(0), before);
    ASSERT_EQ(p.m_Notch2D.size(), 4u);
    ASSERT_EQ(p.m_Notch3D.size(), 4u);
    for (int line = 0; line < 4; ++line) {
        EXPECT_EQ(p.m_Notch2D[line].lineIndex, line);
        EXPECT_EQ(p.m_Notch3D[line].id2D, line);
    }
    v->ReDo();
    check();
}

// The width may be as large as the length, not larger: a larger one is refused after the dialog,
// without a word, and the tool waits.
TEST_F(PatTools, AnInsertedWidthMayEqualTheLengthButNotExceedIt) {
    const std::string plain = Lines(0);
    const struct {
        const char* width;
        bool taken;
    } rows[] = {{"20.5", false}, {"20", true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.width);
        prompts.Clear();
        const int depth = History().GetUndoDepth();
        Queue({Insertion("1", "20", r.width, 1)});
        v->toolMode = 60;
        ASSERT_TRUE(v->InsertDartAndWrinkle(At(Pnt3(20, -50, 0))));
        QCoreApplication::processEvents();
        EXPECT_TRUE(prompts.Messages().empty());
        EXPECT_TRUE(StagingEmpty());
        EXPECT_TRUE(v->dartInsertOutline.empty() && v->dartInsertShapes.empty());
        if (!r.taken) {
            EXPECT_EQ(Lines(0), plain);
            EXPECT_EQ(History().GetUndoDepth(), depth);
            EXPECT_EQ(v->GetToolMode(), 60);
            continue;
        }
        EXPECT_EQ(v->GetToolMode(), -1);
        EXPECT_EQ(History().GetUndoDepth(), depth + 1);
        ASSERT_EQ(Piece(0).GetSplineSize(), 3 + 2 + 4);
        // The dart's legs from the opening's ends to the tip: an opening of the full width.
        EXPECT_NEAR(Dist(Piece(0).GetSpline(5).p(0), Piece(0).GetSpline(6).p(0)), 20, 1e-5);
    }
}

// The piece after the insertion, judged by GEOS: its outline through the darts' legs (or the
// pleats' lines) is one valid ring, whose area is that of the new line's parts bridged across
// their openings, less each dart's wedge or plus each pleat's opened triangle.
TEST_F(PatTools, TheOutlineAfterAnInsertionLosesTheWedgesOrGainsThePleatOpenings) {
    if (!HaveShapely()) GTEST_SKIP() << "no python3-shapely";
    const int N = 3;
    for (const int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        SetPiece(0, pieceoracle::Rect(200, 100));
        Queue({Insertion("3", "20", "6", kind)});
        v->toolMode = 60;
        ASSERT_TRUE(v->InsertDartAndWrinkle(At(Pnt3(20, -50, 0))));
        QCoreApplication::processEvents();
        qorb::CToyMesh& p = Piece(0);
        // Lines: the three other sides, the N + 1 parts, then 4 lines a dart or 2 a pleat.
        const int perShape = kind == 1 ? 4 : 2, first = 3 + N + 1;
        ASSERT_EQ(p.GetSplineSize(), first + perShape * N);
        std::vector<int> outline{0, 1, 2};
        std::vector<Pnt3> bridged;
        for (int k = 0; k <= N; ++k) {
            outline.push_back(3 + k);
            for (const Pnt3& q : pieceoracle::LinePoints(p, 3 + k)) bridged.push_back(q);
        }
        double shapes = 0;
        for (int k = 0; k < N; ++k) {
            const int a = first + perShape * k;
            outline.push_back(a);
            outline.push_back(a + 1);
            // Both lines run from an opening's end to the tip (darts) or the pleats' meeting point.
            const qorb::CSpline &l0 = p.GetSpline(a), &l1 = p.GetSpline(a + 1);
            EXPECT_LT(Dist(l0.pBack(), l1.pBack()), 1e-12);
            shapes += std::fabs(pieceoracle::Shoelace({l0.p(0), l0.pBack(), l1.p(0)}));
        }
        const std::vector<Pnt3> ring = Ring(p, outline);
        ASSERT_FALSE(ring.empty());
        const std::vector<Pnt3> closed = pieceoracle::Chain(
            {bridged, pieceoracle::LinePoints(p, 0), pieceoracle::LinePoints(p, 1), pieceoracle::LinePoints(p, 2)});
        ASSERT_FALSE(closed.empty());
        const std::vector<pieceoracle::Judged> judged = pieceoracle::Geos({ring, closed});
        ASSERT_EQ(judged.size(), 2u);
        EXPECT_TRUE(judged[0].valid);
        EXPECT_TRUE(judged[1].valid);
        EXPECT_GT(shapes, 0);
        EXPECT_NEAR(judged[0].area, judged[1].area + (kind == 1 ? -shapes : shapes), 1e-6);
    }
}

namespace {

// A knife-pleat click given through the snap, so that the point is exact.
bool PleatClick(CPatView& v, const Pnt3& p) {
    v.snapFlag = true;
    v.snapPoint = p;
    const bool r = v.EditWrinkleDzOnLBDown(CPoint(1, 1));
    QCoreApplication::processEvents();
    return r;
}

}  // namespace

// The knife pleat's OK through the tool, judged by GEOS: one valid outline of the old area plus the
// quadrilaterals the pleats opened.
TEST_F(PatTools, TheKnifePleatOpensTheOutlineByItsQuadrilaterals) {
    if (!HaveShapely()) GTEST_SKIP() << "no python3-shapely";
    v->OnWrinkleDZ();
    ASSERT_EQ(v->GetToolMode(), 55);
    ASSERT_TRUE(PleatClick(*v, Pnt3(0, 0, 0)));
    Queue({{{}, IDOK, nullptr}});
    ASSERT_TRUE(PleatClick(*v, Pnt3(0, 20, 0)));
    const qorb::CToyMesh& p = Piece(0);
    ASSERT_EQ(p.m_Wrinkles.size(), 1u);
    const std::vector<Pnt3> ring = pieceoracle::Outline(p);
    ASSERT_FALSE(ring.empty());
    const pieceoracle::Judged j = pieceoracle::Geos(ring);
    EXPECT_TRUE(j.valid);
    const auto &A = p.m_Wrinkles[0].firstResults, &B = p.m_Wrinkles[0].secondResults;
    ASSERT_EQ(A.size(), B.size());
    double opened = 0;
    for (size_t i = 0; i + 2 < A.size(); i += 3) opened += std::fabs(pieceoracle::Shoelace({A[i], B[i], B[i + 2], A[i + 2]}));
    EXPECT_GT(opened, 0);
    EXPECT_NEAR(j.area, 200.0 * 100.0 + opened, 1e-6);
}

// Dart fold lines (generate mode 4) are passed over by both searches of the knife pleat; a second
// point 1.01 from the first is taken; an outline that does not close keeps the tool off.
TEST_F(PatTools, TheKnifePleatPassesOverDartFoldLinesAndNeedsAClosedOutline) {
    Piece(0).GetSpline(AddLine(0, {Pnt3(-50, 10, 0), Pnt3(50, 10, 0)})).SetSplineGenerateMd(4);
    Piece(0).GetSpline(AddLine(0, {Pnt3(30, -40, 0), Pnt3(30, 40, 0)})).SetSplineGenerateMd(4);
    v->OnWrinkleDZ();
    ASSERT_EQ(v->GetToolMode(), 55);
    ASSERT_TRUE(PleatClick(*v, Pnt3(0, 0, 0)));
    // The lines as Cancel leaves them: the dialog's Cancel drops the fold-line marks.
    const qorb::CToyMesh marked = Piece(0);
    Piece(0).RemoveMarkOfDartFoldLines();
    const std::string before = Lines(0);
    Piece(0) = marked;
    const int depth = History().GetUndoDepth();
    bool opened = false;
    qorb::CWrinkle seen;
    Queue({{{}, IDCANCEL, [&](QWidget*) {
                opened = true;
                seen = v->wrinkle;
            }}});
    ASSERT_TRUE(PleatClick(*v, Pnt3(0, 1.01, 0)));
    EXPECT_TRUE(opened);
    // The centre line runs through the fold line at y = 10 to the outline; the room across it runs
    // through the one at x = 30.
    EXPECT_LT(Dist(seen.firstAnchor, Pnt3(0, -50, 0)), 1e-9);
    EXPECT_LT(Dist(seen.secondAnchor, Pnt3(0, 50, 0)), 1e-9);
    EXPECT_NEAR(seen.value3, 80, 1e-9);
    EXPECT_NEAR(seen.value4, 80, 1e-9);
    EXPECT_EQ(Lines(0), before);
    EXPECT_EQ(History().GetUndoDepth(), depth);
    EXPECT_TRUE(StagingEmpty());
    EXPECT_EQ(v->GetToolMode(), -1);
    // The outline opened: the piece's own check refuses it and the tool stays off.
    SetPiece(0, pieceoracle::Rect(200, 100), false);
    prompts.Clear();
    v->OnWrinkleDZ();
    EXPECT_EQ(v->GetToolMode(), -1);
    EXPECT_EQ(prompts.Messages().size(), 1u);
}

// A dart on a curved base line: each part of the base line, bent onto its leg, keeps what shapely's
// simplify(0.8) keeps after the thinning to 0.8.
TEST_F(PatTools, TheDartsBasePartsOnACurveKeepWhatDouglasPeuckerKeepsAfterTheThinning) {
    if (!HaveShapely()) GTEST_SKIP() << "no python3-shapely";
    qorb::CToyMesh& p = Piece(0);
    p.m_SplineVarray.erase(p.m_SplineVarray.begin());
    p.m_LineArr.erase(p.m_LineArr.begin());
    const int curve = AddLine(0, {Pnt3(-100, -50, 0), Pnt3(-40, -75, 0), Pnt3(40, -75, 0), Pnt3(100, -50, 0)});
    const std::vector<Pnt3> base = pieceoracle::LinePoints(p, curve);
    ASSERT_GT(base.size(), 20u);
    // The base point in the middle of a segment of the base line's record.
    const size_t k = base.size() / 3;
    const Pnt3 E = (base[k] + base[k + 1]) * 0.5, T = E + Pnt3(0, 40, 0);
    const Pnt3 SA = p.GetSpline(curve).p(0), SB = p.GetSpline(curve).pBack();
    const int s = AddLine(0, {E, T});
    Queue({{{{499, "10"}}, IDOK, nullptr}});
    v->toolMode = 59;
    ASSERT_TRUE(v->CreateDartOnLine(At((E + T) * 0.5)));
    ASSERT_EQ(p.GetSplineSize(), s + 1 + 4);
    const Pnt3 P1 = p.GetSpline(s).p(0), P2 = p.GetSpline(s + 1).p(0);
    const Pnt3 Q1 = Dist(P1, SA) <= Dist(P2, SA) ? P1 : P2, Q2 = Dist(P1, SA) <= Dist(P2, SA) ? P2 : P1;
    // The record's points up to E and from E, each part scaled and turned about its far end of the
    // base line (the factor in single precision) so that E lands on its leg's end.
    std::ostringstream in;
    in.precision(17);
    in << k << "\n";
    for (const Pnt3& q : {E, SA, SB, Q1, Q2}) in << q.x << " " << q.y << "\n";
    for (const Pnt3& q : base) in << q.x << " " << q.y << "\n";
    const std::string script =
        "import sys, math, struct\n"
        "from shapely.geometry import LineString\n"
        "from shapely import affinity\n"
        "ls = [l for l in open(sys.argv[1]).read().split('\\n') if l.strip()]\n"
        "k = int(ls[0]); E, SA, SB, Q1, Q2 = [tuple(map(float, l.split())) for l in ls[1:6]]\n"
        "v = [tuple(map(float, l.split())) for l in ls[6:]]\n"
        "f32 = lambda x: struct.unpack('f', struct.pack('f', x))[0]\n"
        "tol = f32(0.8)\n"
        "def bent(pts, c, land, to):\n"
        "    f = f32(math.dist(c, to) / math.dist(c, land))\n"
        "    g = affinity.scale(LineString(pts), f, f, origin=c)\n"
        "    e = affinity.scale(LineString([c, land]), f, f, origin=c).coords[1]\n"
        "    a = math.atan2(to[1] - c[1], to[0] - c[0]) - math.atan2(e[1] - c[1], e[0] - c[0])\n"
        "    return list(affinity.rotate(g, a, origin=c, use_radians=True).coords)\n"
        "def simple(p):\n"
        "    w = [p[0]]\n"
        "    for q in p[1:-1]:\n"
        "        if math.dist(q, w[-1]) >= tol: w.append(q)\n"
        "    if math.dist(p[-1], w[-1]) < tol and len(w) > 1: w.pop()\n"
        "    w.append(p[-1])\n"
        "    return LineString(w).simplify(tol, preserve_topology=False).coords\n"
        "out = open(sys.argv[2], 'w')\n"
        "for part in (bent(v[:k + 1] + [E], SA, E, Q1), bent([E] + v[k + 1:], SB, E, Q2)):\n"
        "    out.write(' '.join('%.12f %.12f' % c for c in simple(part)) + '\\n')\n";
    std::string text;
    ASSERT_TRUE(geomtest::RunShapely(script, in.str(), text));
    std::istringstream rows(text);
    std::string row;
    const int parts[2] = {curve, s + 2};
    for (int part : parts) {
        SCOPED_TRACE(part);
        ASSERT_TRUE(std::getline(rows, row));
        std::istringstream r(row);
        std::vector<Pnt3> want;
        double x = 0, y = 0;
        while (r >> x >> y) want.push_back(Pnt3(x, y, 0));
        const qorb::CSpline& got = p.GetSpline(part);
        ASSERT_EQ(size_t(got.size()), want.size());
        EXPECT_GT(want.size(), 2u) << "the curve keeps inner points";
        for (size_t i = 0; i < want.size(); ++i) EXPECT_LT(Dist(got.p(int(i)), want[i]), 1e-6) << i;
    }
    // The base line's far ends stay.
    EXPECT_LT(Dist(p.GetSpline(curve).p(0), SA), 1e-9);
    EXPECT_LT(Dist(p.GetSpline(s + 2).pBack(), SB), 1e-9);
}

// Real presses through the view's dispatch in the dart, insertion and cap modes.
TEST_F(PatTools, ThePressesOfTheDartToolsGoThroughTheDispatch) {
    QWidget* w = v->GetSafeWidget();
    auto press = [&](const Pnt3& p) {
        const CPoint c = At(p);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(c.x, c.y));
        QCoreApplication::processEvents();
    };
    // Mode 59: a dart line opened with its cap, and the tool ends.
    const int dart = AddLine(0, {Pnt3(0, -50, 0), Pnt3(0, -10, 0)});
    const int lines = Piece(0).GetSplineSize();
    Queue({{{{499, "10"}}, IDOK, nullptr}});
    v->toolMode = 59;
    press(Pnt3(0, -30, 0));
    EXPECT_EQ(Piece(0).GetSplineSize(), lines + 4);
    EXPECT_EQ(v->GetToolMode(), -1);
    // Mode 62: the new dart's legs are capped already; its two cap lines taken away, a press on a
    // leg caps it again.
    qorb::CToyMesh& p = Piece(0);
    for (int k = 0; k < 2; ++k) {
        p.m_SplineVarray.pop_back();
        p.m_LineArr.pop_back();
    }
    const std::string legs = Lines(0);
    v->toolMode = 62;
    const qorb::CSpline& leg = p.GetSpline(dart);
    press((leg.p(0) + leg.pBack()) * 0.5);
    EXPECT_EQ(p.GetSplineSize(), lines + 4);
    EXPECT_EQ(v->GetToolMode(), -1);
    EXPECT_NE(Lines(0), legs);
    // Mode 60: a press on the top side opens the insertion dialog.
    bool opened = false;
    Queue({{{}, IDCANCEL, [&](QWidget*) { opened = true; }}});
    v->toolMode = 60;
    press(Pnt3(20, 50, 0));
    EXPECT_TRUE(opened);
    EXPECT_EQ(v->GetToolMode(), 60);
    EXPECT_TRUE(StagingEmpty());
}
