// Whole-piece operations of the 2D view on the sample design, through real Qt events and the real
// history: the delete's precedence, several pieces deleted as one step, the clipboard's copy, cut and
// paste (pasted outlines against shapely's affinity.translate), the merge of pieces, the piece
// records and the commands of the alignment and move tools. Every step's undo and redo is compared
// as our writers' piece records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "PatViewFrame.h"
#include "PatViewWindow.h"
#include "PieceRecords.h"
#include "ShapelyProbe.h"
#include "model/CMeshInfo.h"
#include "model/ZModel.h"
#include "platform/CmdTarget.h"
#include "platform/Prompt.h"
#include "qorb/Scene.h"
#include "qorb/Stream.h"

using view2dtest::PatViewWindow;

namespace {

using Points = std::vector<qorb::Pnt3>;

using view2dtest::Record;
using view2dtest::Records;

// The pattern ids in order.
std::vector<int> PatternIds(qorb::ZModel& m) {
    // Sorted, so two lists compare equal whatever order the model keeps its records in.
    std::vector<int> ids;
    for (int k = 0; k < m.GetPatternCount(); ++k) ids.push_back(m.GetPattern(k).m_MeshId);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Flattens the curves in their stored order without merging anything, so index j means the same
// point in a piece and in its pasted copy. A point stored by two curves appears twice and weighs
// twice in Mean.
Points CtrlPoints(const qorb::CToyMesh& p) {
    Points out;
    for (const qorb::CSpline& s : p.GetSplineVarray())
        for (const qorb::Pnt3& q : s.GetCtrlPointArr()) out.push_back(q);
    return out;
}

// An empty list gives the origin instead of a division by zero.
qorb::Pnt3 Mean(const Points& pts) {
    qorb::Pnt3 s(0, 0, 0);
    for (const qorb::Pnt3& p : pts) s = s + p;
    return pts.empty() ? s : s * (1.0 / double(pts.size()));
}

QPoint WindowPoint(CPatView& view, const qorb::Pnt3& p) {
    const qorb::Pnt3 w = view2dtest::WindowOf(view, p);
    return QPoint(int(std::lround(w.x)), int(std::lround(w.y)));
}

// The inverse of WindowPoint for one pixel. The view's projection is set inside the scene before
// the conversion, so the result follows the current zoom; z is dropped to compare with flat
// points.
qorb::Pnt3 ModelAt(CPatView& view, QPoint at) {
    view.GetGL().BeginScene();
    view.SetProjection();
    qorb::Pnt3 p = view.GetGL().Conv2Dto3D(at.x(), at.y(), qorb::Pnt3(0, 0, 0));
    view.GetGL().EndScene();
    p.z = 0;
    return p;
}

// shapely's affinity.translate of each point list by (dx, dy); empty on failure.
std::vector<Points> ShapelyTranslate(const std::vector<Points>& lists, double dx, double dy, const std::string& dir) {
    const std::string script = dir + "/shapely_translate.py";
    {
        // The inner block closes the stream at its end, which flushes the script to disk before
        // python is started on it.
        std::ofstream f(script);
        // 17 significant digits are enough for a double to survive the trip through text
        // unchanged, which the 1e-9 comparisons of the paste test rely on.
        f.precision(17);
        f << "from shapely.geometry import MultiPoint\nfrom shapely import affinity\nfor pts in [";
        for (const Points& l : lists) {
            f << "[";
            for (const qorb::Pnt3& p : l) f << "(" << p.x << "," << p.y << "),";
            f << "],";
        }
        f << "]:\n    m = affinity.translate(MultiPoint(pts), xoff=" << dx << ", yoff=" << dy << ")\n"
             "    print(' '.join(repr(c) for g in m.geoms for c in (g.x, g.y)))\n";
    }
    std::vector<Points> out;
    // Error output is folded into the same pipe. Its text needs no handling of its own, because a
    // failed script is recognised by its exit status below.
    FILE* p = popen(("/usr/bin/python3 '" + script + "' 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[1 << 16];
    std::string text;
    while (size_t n = fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    // An exit status other than 0 discards whatever was printed. The caller checks the number of
    // lists, so a failure shows up there and not as wrong coordinates.
    if (pclose(p) != 0) return {};
    std::istringstream lines(text);
    std::string line;
    // One output line per input list, in the same order, so expected[k] belongs to the k-th list
    // passed in.
    while (std::getline(lines, line)) {
        std::istringstream s(line);
        Points l;
        double x, y;
        while (s >> x >> y) l.push_back(qorb::Pnt3(x, y, 0));
        out.push_back(l);
    }
    return out;
}

// gtest builds a new fixture for each test, so each one opens its own window, model and history,
// and changes made by one test do not reach the next. The helpers drive the view through key and
// mouse events and read the results back from the model and the history.
class PatPieceOps : public ::testing::Test {
protected:
    // A skip or a failed ASSERT in here keeps the test body from running, so the tests may use m
    // without checking it.
    void SetUp() override {
        if (!std::filesystem::exists(view2dtest::SamplePath())) GTEST_SKIP() << "no sample design";
        ASSERT_TRUE(w.Open());
        m = w.Model();
        // The tests address pieces 0 to 3 by index, so fewer than four would put them out of
        // range.
        ASSERT_GE(Pieces(), 4);
        // The list holds mesh ids, not indexes; an id still names the same piece after a delete
        // has shifted the indexes.
        for (int i = 0; i < Pieces(); ++i) w.doc.State().m_EditPieces.push_back(m->GetUnwrappedMesh(i)->m_MeshId);
        v().ZoomAll();
        ASSERT_EQ(m->GetPatternCount(), Pieces()) << "the sample has a pattern record per piece";
    }
    CPatView& v() { return *w.view; }
    // The last mesh of the model is the work slot and not a real piece, hence the minus one.
    // Piece(Pieces()) is therefore valid and gives that slot.
    int Pieces() { return m->GetUnwrappedMeshSize() - 1; }
    // Looks the mesh up again on each call. After a delete the same index names the piece that
    // moved up, so tests that follow one piece across a delete keep its m_MeshId.
    qorb::CToyMesh& Piece(int i) { return *m->GetUnwrappedMesh(i); }
    // Replaces the selection, and the last piece listed becomes the current one: {0, 3, 1} selects
    // three pieces with 1 current, and an empty list leaves -1. The order matters to the tests,
    // since copies and piece records follow it.
    void Select(std::initializer_list<int> pieces) {
        m->ClearSelUnwrappedMeshIdxArr();
        for (int i : pieces) m->AddSelUnwrappedMeshIdx(i);
        m->SetSelUnwrappedMeshIdx(pieces.size() ? *(pieces.end() - 1) : -1);
    }
    // Reads the codes of the step the history stands on, so call it right after the operation and
    // before any undo.
    std::vector<int> LastCodes() {
        const qorb::cvector<int> c = w.History().GetStepCodes(w.History().GetCurrentStep());
        return std::vector<int>(c.begin(), c.end());
    }
    // Moves to the point before pressing, as a real mouse would, so a preview that follows the
    // cursor is already there. The last argument is the set of buttons held, which is empty again
    // on release. Afterwards nothing may be left staged outside a finished step.
    void Click(Qt::MouseButton b, QPoint at) {
        w.Mouse(QEvent::MouseMove, Qt::NoButton, at);
        w.Mouse(QEvent::MouseButtonPress, b, at, b);
        w.Mouse(QEvent::MouseButtonRelease, b, at, Qt::NoButton);
        EXPECT_TRUE(w.StagingEmpty());
    }
    void Delete() {
        w.Press(Qt::Key_Delete);
        EXPECT_TRUE(w.StagingEmpty());
    }
    // Undo gives the records before back, redo the records after.
    void RoundTrip(const std::map<int, std::string>& before) {
        // The operation under test must be the latest history step, and before must be taken just
        // ahead of it. The model ends in the redone state, so a caller that wants the old state
        // has to undo once more.
        const std::map<int, std::string> after = Records(*m);
        const std::vector<int> patternsAfter = PatternIds(*m);
        v().UnDo();
        EXPECT_EQ(Records(*m), before);
        v().ReDo();
        EXPECT_EQ(Records(*m), after);
        EXPECT_EQ(PatternIds(*m), patternsAfter);
    }
    PatViewWindow w;
    // Borrowed from w, which owns the model; set in SetUp once the design is open.
    qorb::ZModel* m = nullptr;
};

// ---- delete ----

struct DeleteCase {
    const char* name;
    // Puts the items on the piece and marks the one to delete, often together with an item of a
    // later kind that has to survive.
    std::function<void(CPatView&, qorb::CToyMesh&)> pick;
    // The codes expected in the one recorded step.
    std::vector<int> codes;
    const char* question;  // the message asked (answered Yes), or none
    // Gets a copy of the piece taken after pick and the live piece after the delete.
    std::function<void(const qorb::CToyMesh& before, const qorb::CToyMesh& after)> check;
};

// Runs each case on the same piece: snapshot, add and mark the items, press Delete, check what
// went and what stayed, undo and redo, then put the piece and the view's held indexes back. Where
// two kinds are present at once, the survivor proves the order of precedence.
TEST_F(PatPieceOps, DeleteTakesTheFirstSelectedKindInItsOrderAsOneStep) {
    // Two texts with just the first selected, so a case can tell a delete of the selected text
    // from a delete of them all.
    auto addTexts = [](qorb::CToyMesh& p) {
        for (int k = 0; k < 2; ++k) {
            qorb::C2DText t;
            t.GetPos() = p.GetCenterPt() + qorb::Pnt3(5.0 * k, 0, 0);
            t.SetSelected(k == 0);
            p.m_Texts.push_back(t);
        }
    };
    // Two notches, so one must be left after the delete.
    auto addNotch = [](qorb::CToyMesh& p) { p.m_Notch2D.push_back(qorb::CNotch2D()), p.m_Notch2D.push_back(qorb::CNotch2D()); };
    const int piece = 1;
    const DeleteCase cases[] = {
        {"2D notch before texts", [&](CPatView& v, qorb::CToyMesh& p) { addNotch(p), addTexts(p), v.sel2DNotch = 1; }, {52}, nullptr,
         [](const qorb::CToyMesh& b, const qorb::CToyMesh& a) {
             // The one is added to the smaller side because these sizes are unsigned and a
             // subtraction could wrap around.
             EXPECT_EQ(a.m_Notch2D.size() + 1, b.m_Notch2D.size());
             EXPECT_EQ(a.m_Texts.size(), b.m_Texts.size());
         }},
        {"selected text only", [&](CPatView&, qorb::CToyMesh& p) { addTexts(p); }, {54}, nullptr,
         [](const qorb::CToyMesh& b, const qorb::CToyMesh& a) {
             // With text 0 gone, the unselected text 1 moves into its place, so index 0 must now
             // be unselected.
             ASSERT_EQ(a.m_Texts.size() + 1, b.m_Texts.size());
             EXPECT_FALSE(a.m_Texts[0].GetSelected());
         }},
        {"pencil line keeps its entry",
         [](CPatView&, qorb::CToyMesh& p) {
             for (int k = 0; k < 2; ++k) {
                 qorb::CFreehandLine l;
                 l.pts2D.push_back(p.GetCenterPt()), l.pts2D.push_back(p.GetCenterPt() + qorb::Pnt3(3, k, 0));
                 p.m_PencilLines.push_back(l);
             }
             p.m_CurrPencilLine = 0;
         },
         {13}, nullptr,
         [](const qorb::CToyMesh& b, const qorb::CToyMesh& a) {
             // The entry is emptied rather than removed, so the other line keeps its index 1; the
             // current line is reset to -1.
             ASSERT_EQ(a.m_PencilLines.size(), b.m_PencilLines.size());
             EXPECT_TRUE(a.m_PencilLines[0].pts2D.empty());
             EXPECT_EQ(a.m_PencilLines[1].pts2D.size(), 2u);
             EXPECT_EQ(a.m_CurrPencilLine, -1);
         }},
        {"2D grain line",
         [](CPatView& v, qorb::CToyMesh& p) {
             // A grain line lives in two parallel lists, the line and its point, and both have to
             // lose their entry.
             p.m_GLines2D.push_back(qorb::C3DLine());
             p.m_GLine2DPts.push_back(p.GetCenterPt());
             v.sel2DGrainLine = 0;
         },
         {22}, nullptr,
         [](const qorb::CToyMesh&, const qorb::CToyMesh& a) { EXPECT_TRUE(a.m_GLines2D.empty() && a.m_GLine2DPts.empty()); }},
        {"grain arrow before the point mark",
         [&](CPatView& v, qorb::CToyMesh& p) {
             // The arrow is taken from the sample itself, so the case needs a piece that has one.
             ASSERT_FALSE(p.m_Arrows.empty());
             // A mark is added and held as well; it has to survive, which shows that the arrow is
             // taken first.
             p.m_MarkPts.push_back(qorb::CMarkPoint());
             w.doc.State().m_nSelMark = 0;
             v.sel3DGrainLine[0] = piece, v.sel3DGrainLine[1] = 0, v.sel3DGrainLine[2] = 0;
         },
         {10}, nullptr,
         [](const qorb::CToyMesh& b, const qorb::CToyMesh& a) {
             EXPECT_EQ(a.m_Arrows.size() + 1, b.m_Arrows.size());
             EXPECT_EQ(a.m_MarkPts.size(), b.m_MarkPts.size());
         }},
        {"point mark before the button hole",
         [&](CPatView& v, qorb::CToyMesh& p) {
             p.m_MarkPts.push_back(qorb::CMarkPoint());
             p.m_MarkPts.push_back(qorb::CMarkPoint());
             // The size tells the two marks apart: after mark 0 is deleted, the mark left at index
             // 0 must have size 3.
             p.m_MarkPts[1].size = 3;
             w.doc.State().m_nSelMark = 0;
             // A button hole is held at the same time and must stay, because the mark comes before
             // it.
             p.m_ButtonHoles.push_back(qorb::_ButtonHole());
             v.selButtonHole = 0;
         },
         {16}, nullptr,
         [](const qorb::CToyMesh& b, const qorb::CToyMesh& a) {
             ASSERT_EQ(a.m_MarkPts.size() + 1, b.m_MarkPts.size());
             EXPECT_DOUBLE_EQ(a.m_MarkPts[0].size, 3);
             EXPECT_EQ(a.m_ButtonHoles.size(), b.m_ButtonHoles.size());
         }},
        {"button hole",
         [](CPatView& v, qorb::CToyMesh& p) {
             p.m_ButtonHoles.push_back(qorb::_ButtonHole()), p.m_ButtonHoles.push_back(qorb::_ButtonHole());
             v.selButtonHole = 0;
         },
         {58}, nullptr,
         [](const qorb::CToyMesh& b, const qorb::CToyMesh& a) { EXPECT_EQ(a.m_ButtonHoles.size() + 1, b.m_ButtonHoles.size()); }},
        {"selected dart after its question",
         [](CPatView& v, qorb::CToyMesh& p) {
             qorb::CWrinkle d;
             d.selected = true;
             p.m_Wrinkles.push_back(d);
             // The dart is appended behind those the piece may already have, so its index is the
             // new size less one. Both its own flag and the view's index are set.
             v.selWrinkle = int(p.m_Wrinkles.size()) - 1;
         },
         {61}, "要删除该褶裥吗？",
         [](const qorb::CToyMesh& b, const qorb::CToyMesh& a) { EXPECT_EQ(a.m_Wrinkles.size() + 1, b.m_Wrinkles.size()); }},
        {"one boundary curve with its line",
         [](CPatView& v, qorb::CToyMesh&) { v.selLines.push_back(0); }, {45}, nullptr,
         [](const qorb::CToyMesh& b, const qorb::CToyMesh& a) {
             // A boundary curve and its line go as a pair, so both counts drop by one.
             EXPECT_EQ(a.GetSplineSize() + 1, b.GetSplineSize());
             EXPECT_EQ(a.GetLineSize() + 1, b.GetLineSize());
             EXPECT_EQ(Record(a).size() < Record(b).size(), true);
         }},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        v().FreezePatEditing(true, true);
        Select({piece});
        // Two snapshots are kept: this one from before the items are added, to check the clean-up,
        // and a second one after pick, which is what undo has to give back.
        const std::map<int, std::string> original = Records(*m);
        const qorb::CToyMesh untouched = Piece(piece);
        const int id = Piece(piece).m_MeshId;
        c.pick(v(), Piece(piece));
        const std::map<int, std::string> before = Records(*m);
        // Must be a copy, because the delete changes the live piece.
        const qorb::CToyMesh was = Piece(piece);
        const int depth = w.History().GetUndoDepth();
        // A new recorder for each case, so its messages are those of this case alone.
        platform::PromptRecorder prompts;
        // The answer is queued even where no question is expected; an unexpected question then
        // shows up in the message list below.
        prompts.AnswerMessages({IDYES});
        Delete();
        // However many lists the delete touched, the history grows by exactly one step.
        ASSERT_EQ(w.History().GetUndoDepth(), depth + 1);
        const std::vector<int> codes = LastCodes();
        // Notch and mark lists join the curve step only when a notch or mark was on the curve.
        EXPECT_EQ(codes.back(), c.codes.back());
        if (c.codes.back() != 45) { EXPECT_EQ(codes, c.codes); }
        EXPECT_EQ(prompts.Messages(), c.question ? std::vector<std::string>{c.question} : std::vector<std::string>{});
        ASSERT_EQ(Pieces(), int(original.size()));
        c.check(was, Piece(piece));
        // Only the item went: the piece stays, and stays current.
        EXPECT_EQ(Piece(piece).m_MeshId, id);
        EXPECT_EQ(m->GetSelUnwrappedMeshIdx(), piece);
        RoundTrip(before);
        // The items added for the case go again.
        *m->GetUnwrappedMesh(piece) = untouched;
        // Proves that the piece is fully restored, so the next case starts from the same records.
        EXPECT_EQ(Records(*m), original);
        // The held indexes must be cleared as well: a leftover one of an earlier kind would win
        // over the next case's item.
        v().sel2DNotch = v().sel2DGrainLine = v().selButtonHole = v().selWrinkle = -1;
        v().sel3DGrainLine[0] = v().sel3DGrainLine[1] = v().sel3DGrainLine[2] = -1;
        w.doc.State().m_nSelMark = -1;
    }
    // No to the dart's question keeps it, and nothing is recorded.
    v().FreezePatEditing(true, true);
    Select({piece});
    qorb::CWrinkle dart;
    dart.selected = true;
    Piece(piece).m_Wrinkles.push_back(dart);
    v().selWrinkle = int(Piece(piece).m_Wrinkles.size()) - 1;
    const std::map<int, std::string> kept = Records(*m);
    const int depth = w.History().GetUndoDepth();
    platform::PromptRecorder prompts;
    prompts.AnswerMessages({IDNO});
    Delete();
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"要删除该褶裥吗？"});
    EXPECT_EQ(Records(*m), kept);
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
}

// As the pieces go: the textured display gives way to the plain one when no piece left has a
// texture, and the frame's delete ends the 3D view's tool 25 once no piece is left.
TEST_F(PatPieceOps, TheLastTexturedPieceAndTheLastPieceEndTheirDisplays) {
    const int n = Pieces();
    // Strips the textures the sample may bring, so that piece 1 is the one textured piece and the
    // moment the display changes is known.
    for (int i = 0; i < n; ++i) {
        Piece(i).SetTexFileName(qorb::String(""));
        ASSERT_FALSE(Piece(i).IsHasTexFile());
    }
    Piece(1).SetTexFileName(qorb::String("cloth.bmp"));
    w.modelView->SetRenderMode(2);
    w.modelView->m_nToolMode = 25;
    platform::PromptRecorder prompts;
    // One Yes for each of the three deletes; the message count at the end confirms that each asked
    // once.
    prompts.AnswerMessages({IDYES, IDYES, IDYES});
    // A piece without a texture goes: the textured piece keeps the display, and the tool stays.
    Select({0});
    v().Delete2D();
    ASSERT_EQ(Pieces(), n - 1);
    EXPECT_EQ(w.modelView->GetRenderMode(), 2);
    EXPECT_EQ(w.modelView->GetToolMode(), 25);
    EXPECT_EQ(v().GetToolMode(), -1);
    // The textured piece (now index 0) goes.
    Select({0});
    v().Delete2D();
    ASSERT_EQ(Pieces(), n - 2);
    // The change from mode 2, set above, to mode 3 comes with the textured piece, although other
    // pieces are still there. The 3D tool is untouched until the last piece goes.
    EXPECT_EQ(w.modelView->GetRenderMode(), 3);
    EXPECT_EQ(w.modelView->GetToolMode(), 25);
    // The rest at once: none is left, and the 3D tool ends with them.
    std::vector<int> all;
    for (int i = 0; i < Pieces(); ++i) all.push_back(i);
    // Select takes a list written in the code, so a list built at run time is selected by the same
    // three steps here.
    m->ClearSelUnwrappedMeshIdxArr();
    for (int i : all) m->AddSelUnwrappedMeshIdx(i);
    m->SetSelUnwrappedMeshIdx(all.back());
    v().Delete2D();
    EXPECT_EQ(Pieces(), 0);
    EXPECT_EQ(w.modelView->GetToolMode(), -1);
    EXPECT_EQ(prompts.Messages().size(), 3u);
}

// With one curve selected the delete takes the curve; with all of them selected it asks for the
// whole piece instead.
TEST_F(PatPieceOps, AllCurvesOrNoItemAskForThePieceAndNoKeepsIt) {
    const int piece = 2;
    Select({piece});
    for (int k = 0; k < Piece(piece).GetSplineSize(); ++k) v().selLines.push_back(k);
    const std::map<int, std::string> before = Records(*m);
    const int depth = w.History().GetUndoDepth();
    platform::PromptRecorder prompts;
    prompts.AnswerMessages({IDNO});
    Delete();
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{"要删除选中的纸样吗？"});
    EXPECT_EQ(Records(*m), before);
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
    // Yes takes the piece with its record, as one step undone to the same records.
    prompts.AnswerMessages({IDYES});
    // Taken before the delete, since index 2 names another piece, or none, afterwards.
    const int id = Piece(piece).m_MeshId;
    Delete();
    EXPECT_EQ(Pieces(), int(before.size()) - 1);
    EXPECT_EQ(LastCodes(), std::vector<int>{42});
    // The pattern record goes together with the piece.
    EXPECT_EQ(m->GetPatternFromMeshID(id), nullptr);
    EXPECT_EQ(m->GetSelUnwrappedMeshIdx(), -1);
    EXPECT_EQ(v().GetToolMode(), -1);
    RoundTrip(before);
    // Without a current piece the delete does nothing.
    m->ClearSelUnwrappedMeshIdxArr();
    // The selection list is empty but the current index is 0, a state that the delete still counts
    // as having a piece.
    m->SetSelUnwrappedMeshIdx(0);
    v().toolMode = 15;
    const int steps = w.History().GetUndoDepth();
    // The piece question asks whenever a piece is current (the model's current index), so No keeps it.
    prompts.AnswerMessages({IDNO});
    Delete();
    EXPECT_EQ(w.History().GetUndoDepth(), steps);
    // With the current index at -1 too, the delete asks nothing and records nothing, so no answer
    // is queued.
    m->SetSelUnwrappedMeshIdx(-1);
    Delete();
    EXPECT_EQ(w.History().GetUndoDepth(), steps);
}

// The pieces are selected out of order, so the result must not depend on the order although each
// removal shifts the indexes behind it.
TEST_F(PatPieceOps, SeveralPiecesGoInOneStepAndTheRestAreLaidOutAgain) {
    const std::map<int, std::string> before = Records(*m);
    const std::vector<int> patternsBefore = PatternIds(*m);
    const int n = Pieces();
    Select({3, 0, 2});
    // Ids are collected first, because the indexes 0, 2 and 3 lose their meaning once pieces go.
    const std::vector<int> gone{Piece(0).m_MeshId, Piece(2).m_MeshId, Piece(3).m_MeshId};
    platform::PromptRecorder prompts;
    // The first delete is refused and must change nothing; the second is accepted.
    prompts.AnswerMessages({IDNO, IDYES});
    Delete();
    EXPECT_EQ(Records(*m), before);
    Delete();
    ASSERT_EQ(prompts.Messages().size(), 2u);
    ASSERT_EQ(Pieces(), n - 3);
    EXPECT_EQ(LastCodes(), std::vector<int>{42});
    EXPECT_TRUE(m->GetSelUnwrappedMeshIdxArr().empty());
    for (int id : gone) {
        EXPECT_EQ(m->GetPatternFromMeshID(id), nullptr) << id;
        EXPECT_EQ(m->GetZMeshFromPatternID(id), nullptr) << id;
    }
    // The work slot stays last; the records left lie side by side from x = 0, 10 apart, on y = 0.
    EXPECT_EQ(Piece(Pieces()).GetFSize(), 0);
    ASSERT_EQ(m->GetPatternCount(), n - 3);
    double x = 0;
    for (int k = 0; k < m->GetPatternCount(); ++k) {
        qorb::CPattern& p = m->GetPattern(k);
        // Drops the cached box so that CalBox measures the record where it lies now.
        p.m_bBoxValid = false;
        p.CalBox();
        EXPECT_NEAR(p.m_Box[0], x, 1e-3);  // the boxes are single precision
        // The lower and upper edges add up to zero when the record is centred on y = 0.
        EXPECT_NEAR(p.m_Box[1] + p.m_Box[3], 0, 1e-3);
        // The next record must start 10 beyond this one's right edge: widths of 30 and 20 would
        // put the left edges at 0 and 40.
        x = p.m_Box[2] + 10;
    }
    RoundTrip(before);
    // RoundTrip ends on the redone state and does not compare the pattern ids after its undo, so
    // this second undo does.
    v().UnDo();
    EXPECT_EQ(PatternIds(*m), patternsBefore);
}

TEST_F(PatPieceOps, ANotchPickedIn3DGoesFromEveryPieceAsOneStep) {
    // A mark id on notches of two pieces (the sample's own, or given here).
    int key = 77;
    for (int i : {1, 3}) {
        qorb::CNotch3D n;
        // A notch of the piece itself is the template where there is one, otherwise a default
        // notch; just the mark id is replaced. The shared id is what ties the two notches
        // together.
        if (!Piece(i).m_Notch3D.empty()) n = Piece(i).m_Notch3D[0];
        n.markId = key;
        Piece(i).m_Notch3D.push_back(n);
    }
    const std::map<int, std::string> before = Records(*m);
    const size_t counts[2] = {Piece(1).m_Notch3D.size(), Piece(3).m_Notch3D.size()};
    // Piece 1 alone is selected, yet the notch on piece 3 must go as well.
    Select({1});
    // This holds the mark id and not an index, so one value can match notches on several pieces.
    w.modelView->m_nSelNotch = key;
    Delete();
    EXPECT_EQ(LastCodes(), std::vector<int>{6});
    EXPECT_EQ(Piece(1).m_Notch3D.size() + 1, counts[0]);
    EXPECT_EQ(Piece(3).m_Notch3D.size() + 1, counts[1]);
    EXPECT_EQ(w.modelView->m_nSelNotch, -1);
    RoundTrip(before);
}

TEST_F(PatPieceOps, InTheLayoutACopyGoesBackToThePatternsToLayOut) {
    v().layoutMode = true;
    // The layout works on its own copies of the pattern records, matched to the originals by mesh
    // id.
    m->m_LayoutPatterns = m->m_XPatterns;
    for (qorb::CPattern& p : m->m_LayoutPatterns) p.m_bLaidOut = true;
    m->m_LayoutPatterns[1].m_bSelected = true;
    // A piece is current as well, but in layout mode the delete acts on the selected layout copy
    // and leaves the piece alone.
    Select({0});
    const int depth = w.History().GetUndoDepth(), count = m->GetPattern(1).m_LayoutNum;
    platform::PromptRecorder prompts;
    prompts.AnswerMessages({IDNO, IDYES});
    Delete();
    EXPECT_TRUE(m->m_LayoutPatterns[1].m_bLaidOut);
    Delete();
    ASSERT_EQ(prompts.Messages(), (std::vector<std::string>{"要删除选中的纸样吗？", "要删除选中的纸样吗？"}));
    EXPECT_FALSE(m->m_LayoutPatterns[1].m_bLaidOut);
    EXPECT_TRUE(m->m_LayoutPatterns[0].m_bLaidOut);
    // Taking the copy off the layout raises its pattern's m_LayoutNum by one, while the copy's
    // entry stays in the list with its flag cleared.
    EXPECT_EQ(m->GetPatternFromMeshID(m->m_LayoutPatterns[1].m_MeshId)->m_LayoutNum, count + 1);
    EXPECT_EQ(Pieces(), int(m->m_XPatterns.size()));
    // Nothing goes on the history for this, so neither answer adds a step.
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
    v().layoutMode = false;
}

// ---- clipboard ----

TEST_F(PatPieceOps, PasteAddsNewPiecesOnTheClickAndKeepsTheClipboard) {
    if (!view2dtest::HaveShapely()) GTEST_SKIP() << "no python3-shapely";
    const std::map<int, std::string> before = Records(*m);
    const int n = Pieces();
    // New pieces are numbered upwards from the largest id in use.
    int largest = 0;
    for (int i = 0; i < n; ++i) largest = std::max(largest, Piece(i).m_MeshId);
    // Piece 1 comes last and so is current, which makes it the reference: its mean control point
    // is what lands on the click.
    Select({0, 3, 1});
    const Points refPoints = CtrlPoints(Piece(1));
    // In the order of the selection, which is also the order of the pasted pieces n, n + 1 and n +
    // 2.
    std::vector<Points> originals{CtrlPoints(Piece(0)), CtrlPoints(Piece(3)), CtrlPoints(Piece(1))};
    EXPECT_FALSE(v().IsCanPaste());
    v().Copy2D();
    EXPECT_EQ(v().GetToolMode(), 25);
    EXPECT_TRUE(v().IsCanPaste());
    v().Paste2D();
    ASSERT_EQ(v().GetToolMode(), 26);
    EXPECT_EQ(v().GetStatusPrompt(), CString("左击确定粘帖的位置，或者右击取消操作。"));
    const QPoint at(170, 140);
    // The cursor first rests away from the place to click, so the pieces have to follow it to the
    // final point.
    w.Mouse(QEvent::MouseMove, Qt::NoButton, at + QPoint(9, 4));
    EXPECT_EQ(v().pastePreview.size(), 3u);
    const int depth = w.History().GetUndoDepth();
    Click(Qt::LeftButton, at);
    ASSERT_EQ(Pieces(), n + 3);
    EXPECT_EQ(v().GetToolMode(), -1);
    EXPECT_EQ(LastCodes(), std::vector<int>{41});
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    // New ids from the last new piece backwards; all before the work slot.
    EXPECT_EQ(Piece(n + 2).m_MeshId, largest + 1);
    EXPECT_EQ(Piece(n + 1).m_MeshId, largest + 2);
    EXPECT_EQ(Piece(n).m_MeshId, largest + 3);
    EXPECT_EQ(Piece(n + 3).GetFSize(), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NE(m->GetPatternFromMeshID(Piece(n + k).m_MeshId), nullptr);
    EXPECT_EQ(std::vector<int>(w.doc.State().m_PastedPieces.begin(), w.doc.State().m_PastedPieces.end()),
              (std::vector<int>{largest + 1, largest + 2, largest + 3}));
    // The mean control point of the current piece at copy time lies on the click.
    const qorb::Pnt3 click = ModelAt(v(), at), d = click - Mean(refPoints);
    EXPECT_LT((Mean(CtrlPoints(Piece(n + 2))) - click).GetLength(), 1e-9);
    const std::vector<Points> expected = ShapelyTranslate(originals, d.x, d.y, w.home.path().string());
    ASSERT_EQ(expected.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const Points got = CtrlPoints(Piece(n + k));
        // Equal counts come first; the loop below pairs the points by index.
        ASSERT_EQ(got.size(), expected[size_t(k)].size());
        for (size_t j = 0; j < got.size(); ++j)
            EXPECT_LT(std::hypot(got[j].x - expected[size_t(k)][j].x, got[j].y - expected[size_t(k)][j].y), 1e-9);
    }
    // The clipboard survives: the same pieces can be pasted again.
    EXPECT_TRUE(v().IsCanPaste());
    EXPECT_EQ(v().copiedPieces.size(), 3u);
    RoundTrip(before);
}

TEST_F(PatPieceOps, RightClicksCancelThePreviewThenEndTheClipboard) {
    Select({2});
    // Copy is a toggle on tool 25: the first call starts it and the second one ends it.
    v().Copy2D();
    v().Copy2D();
    EXPECT_EQ(v().GetToolMode(), -1);  // pressed again: the copy ends
    v().Copy2D();
    v().Paste2D();
    w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(150, 150));
    ASSERT_FALSE(v().pastePreview.empty());
    const std::map<int, std::string> before = Records(*m);
    // The first right click drops the pending pieces but keeps both the tool and the clipboard, so
    // the prompt offers to go on.
    Click(Qt::RightButton, QPoint(150, 150));
    EXPECT_EQ(v().GetToolMode(), 26);
    EXPECT_FALSE(v().pastePending);
    EXPECT_TRUE(v().IsCanPaste());
    EXPECT_EQ(v().GetStatusPrompt(), CString("继续粘帖纸样，或者右击结束操作。"));
    // A left click now places nothing.
    const int depth = w.History().GetUndoDepth();
    // With nothing pending, a left click ends the paste tool without adding a piece.
    Click(Qt::LeftButton, QPoint(150, 150));
    EXPECT_EQ(Records(*m), before);
    EXPECT_EQ(v().GetToolMode(), -1);
    // Nor after Esc dropped the pieces of a new paste: no step either.
    v().Paste2D();
    w.Mouse(QEvent::MouseMove, Qt::NoButton, QPoint(150, 150));
    // Esc after the preview has appeared must drop the pieces, so the click that follows finds
    // nothing to place.
    w.Press(Qt::Key_Escape);
    Click(Qt::LeftButton, QPoint(150, 150));
    EXPECT_EQ(Records(*m), before);
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
    // In any tool a right click without a preview ends the clipboard and the selection.
    v().toolMode = 2;
    Click(Qt::RightButton, QPoint(150, 150));
    EXPECT_FALSE(v().IsCanPaste());
    EXPECT_TRUE(v().copiedPieces.empty());
    EXPECT_EQ(m->GetSelUnwrappedMeshIdx(), -1);
    EXPECT_TRUE(m->GetSelUnwrappedMeshIdxArr().empty());
}

TEST_F(PatPieceOps, APieceWithoutControlPointsIsPastedByItsBoxCentre) {
    // Without curves there are no control points to average, which forces the other reference
    // point.
    Piece(2).m_SplineVarray.clear();
    Select({2});
    // The bounds start inside out, so the first vertex sets all four.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (int i = 0; i < Piece(2).GetVSize(); ++i) {
        const qorb::Pnt3 q = Piece(2).GetV(i).Co2d();
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    v().Copy2D();
    ASSERT_TRUE(v().IsCanPaste());
    v().Paste2D();
    const QPoint at(200, 220);
    w.Mouse(QEvent::MouseMove, Qt::NoButton, at);
    Click(Qt::LeftButton, at);
    // New pieces are added ahead of the work slot, so the pasted one is the last real piece.
    const qorb::CToyMesh& pasted = Piece(Pieces() - 1);
    const qorb::Pnt3 click = ModelAt(v(), at);
    // The centre of the box goes to the click: a box from x = 10 to 30 pasted at 50 moves by 30.
    const qorb::Pnt3 d = click - qorb::Pnt3(0.5 * (x0 + x1), 0.5 * (y0 + y1), 0);
    ASSERT_EQ(pasted.GetVSize(), Piece(2).GetVSize());
    // Every eleventh vertex is enough to show that the shift is the same across the piece.
    for (int i = 0; i < pasted.GetVSize(); i += 11) {
        EXPECT_NEAR(pasted.GetV(i).Co2d().x, Piece(2).GetV(i).Co2d().x + d.x, 1e-9);
        EXPECT_NEAR(pasted.GetV(i).Co2d().y, Piece(2).GetV(i).Co2d().y + d.y, 1e-9);
    }
}

TEST_F(PatPieceOps, CutTakesThePiecesWithTheirRecordsAndWritesARemovalRecord) {
    Select({1, 3});
    const int ids[2] = {Piece(1).m_MeshId, Piece(3).m_MeshId};
    const int n = Pieces(), records = int(m->m_MeshOps.size());
    v().Edit2DCut();
    ASSERT_EQ(Pieces(), n - 2);
    for (int id : ids) {
        EXPECT_EQ(m->GetZMeshFromPatternID(id), nullptr);
        EXPECT_EQ(m->GetPatternFromMeshID(id), nullptr);
    }
    EXPECT_EQ(m->GetPatternCount(), n - 2);
    ASSERT_EQ(int(m->m_MeshOps.size()), records + 1);
    const qorb::CMeshInfo& info = m->m_MeshOps.back();
    // One code for each piece cut; 2 marks a removal here, where the transform records below carry
    // 1.
    EXPECT_EQ(std::vector<int>(info.m_OpCodes.begin(), info.m_OpCodes.end()), (std::vector<int>{2, 2}));
    // The copies stand in the order of the selection, so entry 0 is piece 1 and entry 1 is piece
    // 3.
    EXPECT_EQ(info.m_MeshCopies[1].m_MeshId, ids[1]);
    EXPECT_EQ(info.m_RefinedCopies[0].m_MeshId, ids[0]);
    EXPECT_EQ(v().cutPieces.size(), 2u);
    EXPECT_EQ(m->GetSelUnwrappedMeshIdx(), -1);
    EXPECT_TRUE(v().IsCanPaste());
    // The next paste brings the cut pieces back (new ids), not an earlier copy.
    v().Paste2D();
    Click(Qt::LeftButton, QPoint(200, 200));
    ASSERT_EQ(Pieces(), n);
    // The pasted pieces have new ids, so they are matched to the cut ones by vertex count. With
    // two pieces gone, the first paste lands at n - 2.
    EXPECT_EQ(Piece(n - 2).GetVSize(), info.m_MeshCopies[0].GetVSize());
    EXPECT_EQ(Piece(n - 1).GetVSize(), info.m_MeshCopies[1].GetVSize());
}

// ---- piece records ----

TEST_F(PatPieceOps, PieceRecordsNameTheTransformedPieces) {
    const int records = int(m->m_MeshOps.size()), modified = w.doc.modifyCount;
    m->ClearSelUnwrappedMeshIdxArr();
    m->SetSelUnwrappedMeshIdx(-1);
    // With no piece selected the text command must add no record.
    v().UndoRedoTexts();
    EXPECT_EQ(int(m->m_MeshOps.size()), records);
    // Nothing selected outside the move tool: every real piece.
    v().UndoRedoTransMesh();
    ASSERT_EQ(int(m->m_MeshOps.size()), records + 1);
    // The work slot is left out of the record.
    EXPECT_EQ(int(m->m_MeshOps.back().m_MeshCopies.size()), Pieces());
    EXPECT_EQ(w.doc.modifyCount, modified + 1);
    // In the move tool an empty selection means that nothing was moved, so no record is added.
    v().toolMode = 0;
    v().UndoRedoTransMesh();
    EXPECT_EQ(int(m->m_MeshOps.size()), records + 1);
    Select({3, 1});
    v().UndoRedoTransMesh();
    const qorb::CMeshInfo& two = m->m_MeshOps.back();
    ASSERT_EQ(two.m_MeshCopies.size(), 2u);
    // The record keeps the order of the selection, 3 before 1, and not the order of the indexes.
    EXPECT_EQ(two.m_MeshCopies[0].m_MeshId, Piece(3).m_MeshId);
    EXPECT_EQ(two.m_OpCodes[1], 1);
}

TEST_F(PatPieceOps, TurningToTheGrainRecordsOnlyTheTurnedPieces) {
    std::vector<qorb::cvector<qorb::CGline>> arrows;
    // The arrows are set aside and removed, so at first no piece has a direction to turn to and
    // the command must leave the document unmodified.
    for (int i = 0; i < Pieces(); ++i) arrows.push_back(Piece(i).m_Arrows), Piece(i).m_Arrows.clear();
    ASSERT_FALSE(arrows[1].empty()) << "the sample's pieces have grain lines";
    const int records = int(m->m_MeshOps.size()), modified = w.doc.modifyCount;
    v().AdjustAllMeshDir();
    EXPECT_EQ(int(m->m_MeshOps.size()), records);
    EXPECT_EQ(w.doc.modifyCount, modified);
    Piece(1).m_Arrows = arrows[1];
    v().AdjustAllMeshDir();
    ASSERT_EQ(int(m->m_MeshOps.size()), records + 1);
    const qorb::CMeshInfo& info = m->m_MeshOps.back();
    ASSERT_EQ(info.m_OpCodes.size(), 1u);
    EXPECT_EQ(info.m_OpCodes[0], 1);
    // The record holds the piece as it is after the turn, so it must equal the live one.
    EXPECT_EQ(Record(info.m_MeshCopies[0]), Record(Piece(1)));
    EXPECT_EQ(w.doc.modifyCount, modified + 1);
}

// ---- merge, alignment and move commands ----

TEST_F(PatPieceOps, MergeAppendsTheClickedPiecesCurvesToAPastedPiece) {
    // Cuts a piece down to its first k curves and lines, which makes the merged counts known in
    // advance. The checks make sure that resize shortens the lists and does not fill them with
    // empty entries.
    auto keep = [](qorb::CToyMesh& p, unsigned k) {
        ASSERT_GE(p.m_SplineVarray.size(), k);
        ASSERT_GE(p.m_LineArr.size(), k);
        p.m_SplineVarray.resize(k);
        p.m_LineArr.resize(k);
    };
    keep(Piece(1), 5);
    keep(Piece(2), 4);
    Select({1});
    auto update = [&] {
        CCmdUI ui;
        ui.m_nID = 33263;
        ui.DoUpdate(&v(), FALSE);
        // A command whose handler sets no state counts as disabled.
        return ui.m_enabled.value_or(false);
    };
    EXPECT_FALSE(update()) << "a piece of the design file";
    // Being listed as pasted is what enables the merge; the same piece was refused a moment ago.
    w.doc.State().m_PastedPieces.push_back(Piece(1).m_MeshId);
    EXPECT_TRUE(update());
    v().OnPatternMerge();
    ASSERT_EQ(v().GetToolMode(), 53);
    const int depth = w.History().GetUndoDepth();
    // Tries the centres of every fifth face until one picks this piece, since another piece may
    // lie over it or a centre may round to a pixel outside it.
    auto onPiece = [&](int i) {
        const qorb::CToyMesh& p = Piece(i);
        for (int f = 0; f < p.GetFSize(); f += 5) {
            qorb::Pnt3 c;
            for (int k = 0; k < 3; ++k) c += p.GetV(p.GetF(f).GetIndex(k)).Co2d();
            const QPoint at = WindowPoint(v(), c / 3);
            if (v().GetEditEngine().PickPiece(CPoint(at.x(), at.y()), false) == i) return at;
        }
        ADD_FAILURE() << "no point on piece " << i;
        return QPoint(1, 1);
    };
    // The selected piece itself and empty space: nothing, the tool stays.
    Click(Qt::LeftButton, onPiece(1));
    Click(Qt::LeftButton, QPoint(2, 2));
    EXPECT_EQ(w.History().GetUndoDepth(), depth);
    EXPECT_EQ(v().GetToolMode(), 53);
    const std::map<int, std::string> before = Records(*m);
    const std::string clicked = Record(Piece(2));
    Click(Qt::LeftButton, onPiece(2));
    // The 5 curves of the piece and the 4 of the clicked one make 9, and the lines do the same.
    EXPECT_EQ(Piece(1).GetSplineSize(), 9);
    EXPECT_EQ(Piece(1).GetLineSize(), 9);
    // The clicked piece gives copies of its curves and stays as it was.
    EXPECT_EQ(Record(Piece(2)), clicked);
    EXPECT_EQ(LastCodes(), std::vector<int>{44});
    EXPECT_EQ(v().GetToolMode(), -1);
    RoundTrip(before);
}

TEST_F(PatPieceOps, AlignmentKeepsItsSourceAndTheMoveToolToggles) {
    Select({2});
    v().selLines.push_back(1);
    v().selCtrlIndices.push_back(0);
    v().selCtrlPoints.push_back(qorb::Pnt3());
    v().OnPatternAlign2Point();
    EXPECT_EQ(v().GetToolMode(), 54);
    // Starting the tool moves the picked line and point into the align fields and empties the
    // selection, leaving it free for the next pick.
    EXPECT_TRUE(v().selLines.empty() && v().selCtrlIndices.empty() && v().selCtrlPoints.empty());
    EXPECT_EQ(v().alignPiece, 2);
    EXPECT_EQ(v().alignLine, 1);
    EXPECT_EQ(v().alignPoint, 0);
    // A paste still waiting for its click must be dropped when the move tool starts.
    v().pastePending = true;
    v().OnMeshTranslate();
    EXPECT_EQ(v().GetToolMode(), 0);
    EXPECT_FALSE(v().pastePending);
    EXPECT_EQ(v().GetStatusPrompt(), CString("选择纸样并移动，或者右击结束操作。"));
    // The second call while the tool is active turns it off.
    v().OnMeshTranslate();
    EXPECT_EQ(v().GetToolMode(), -1);
}

// ---- the paste preview on screen ----

TEST_F(PatPieceOps, ThePreviewIsDrawnWhereTheCursorTakesIt) {
    Select({2});
    v().Copy2D();
    v().Paste2D();
    const std::uint32_t c = v().patColors[kPatBoundaryLine];
    // Swaps the lowest and third bytes to match the byte order of the pixels read back: 0x112233
    // becomes 0x332211.
    const std::uint32_t line = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    auto count = [&](const view2dtest::Frame& f, QPoint centre, int r) {
        int n = 0;
        // The square around the centre is clipped to the frame, so a centre near the edge does not
        // read outside it.
        for (int y = std::max(0, centre.y() - r); y < std::min(f.h, centre.y() + r); ++y)
            for (int x = std::max(0, centre.x() - r); x < std::min(f.w, centre.x() + r); ++x) {
                // Smoothed lines blend into the background: a pixel leaning to the line colour counts.
                const std::uint32_t p = f.At(x, y);
                int lean = 0;
                // For each of the three colour bytes the product is positive when the pixel is
                // above 0xC0 where the line colour is above 0x80, or below where it is below. With
                // a line byte of 0xFF, a pixel byte of 0xD0 counts and one of exactly 0xC0 does
                // not.
                for (int k = 0; k < 24; k += 8)
                    lean += (int(p >> k & 0xFF) - 0xC0) * (int(line >> k & 0xFF) - 0x80) > 0 ? 1 : 0;
                // All three channels must lean the same way as the line colour.
                n += lean == 3;
            }
        return n;
    };
    // An empty corner of the window, then the cursor there.
    const QPoint corner(60, 60);
    // No piece may lie under the corner, or its own outline would be counted along with the
    // preview.
    ASSERT_EQ(v().GetEditEngine().PickPiece(CPoint(corner.x(), corner.y()), true), -1);
    const int empty = count(view2dtest::RenderAndRead(v()), corner, 40);
    w.Mouse(QEvent::MouseMove, Qt::NoButton, corner);
    const int shown = count(view2dtest::RenderAndRead(v(), "paste_preview"), corner, 60);
    // The margin of 50 pixels keeps a few stray pixels from passing for an outline.
    EXPECT_GT(shown, empty + 50);
}

// ---- feature lines ----

TEST_F(PatPieceOps, ADeletedFeatureLineComesBackWithOneUndoAndGoesAgainWithRedo) {
    const int piece = 1;
    Select({piece});
    // Three feature lines on the piece; the middle one is held.
    qorb::_FacePointInfo& fl = Piece(piece).m_FeaLinePts;
    // Starts from an empty set, so the counts below depend on these three lines alone.
    fl = qorb::_FacePointInfo();
    const qorb::Pnt3 c = Piece(piece).GetCenterPt();
    for (int k = 0; k < 3; ++k) {
        // Each line gets three faces with weights that add up to 1: for e = 1 they are 0.2, 0.3
        // and 0.5. With two flat points per line, the totals are 9 faces, 9 weights and 6 points.
        for (int e = 0; e < 3; ++e) fl.faceIds.push_back(k), fl.bary.push_back(qorb::Pnt3(0.2 * e, 0.3, 0.5 - 0.2 * e + 0.2));
        fl.pts2D.push_back(c + qorb::Pnt3(0, 4.0 * k, 0)), fl.pts2D.push_back(c + qorb::Pnt3(6, 4.0 * k, 0));
    }
    fl.has2D = true;
    // A copy, needed later to compare what undo brings back.
    const qorb::_FacePointInfo held = fl;
    v().selFeatureLine[0] = 2;
    v().selFeatureLine[1] = 1;
    v().selFeatureLine[2] = piece;
    const std::map<int, std::string> before = Records(*m);
    const int depth = w.History().GetUndoDepth();
    Delete();
    ASSERT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(LastCodes(), std::vector<int>{25});
    const qorb::_FacePointInfo& now = Piece(piece).m_FeaLinePts;
    // One line less leaves 6 - 2 = 4 points and 9 - 3 = 6 faces.
    ASSERT_EQ(now.pts2D.size(), 4u);
    EXPECT_EQ(now.faceIds.size(), 6u);
    // The third line began at point 4 and must now begin at point 2; its y tells it from the
    // others, which lie 4 apart.
    EXPECT_EQ(now.pts2D[2].y, held.pts2D[4].y) << "the third line moved up in its place";
    EXPECT_EQ(v().selFeatureLine[1], -1);
    EXPECT_EQ(m->GetSelUnwrappedMeshIdx(), piece) << "the piece stays current";
    RoundTrip(before);
    // Undo once more puts back the held line with its faces and weights, as they were.
    v().UnDo();
    const qorb::cvector<int>& faces = Piece(piece).m_FeaLinePts.faceIds;
    EXPECT_EQ(std::vector<int>(faces.begin(), faces.end()), std::vector<int>(held.faceIds.begin(), held.faceIds.end()));
    // The sizes must agree before the weights are compared by index; the distance has to be
    // exactly zero, as the weights are put back and not computed again.
    ASSERT_EQ(Piece(piece).m_FeaLinePts.bary.size(), held.bary.size());
    for (unsigned k = 0; k < held.bary.size(); ++k)
        EXPECT_EQ((Piece(piece).m_FeaLinePts.bary[k] - held.bary[k]).GetLength(), 0.0) << k;
    // A held index past the lists deletes nothing and records nothing.
    v().ReDo();
    v().selFeatureLine[0] = 2;
    // Two lines are left after the redo, with indexes 0 and 1, so 2 is the first index past the
    // end.
    v().selFeatureLine[1] = 2;
    const unsigned lines = Piece(piece).m_FeaLinePts.pts2D.size();
    Delete();
    // Still the single step of the first delete, which the redo has put back.
    EXPECT_EQ(w.History().GetUndoDepth(), depth + 1);
    EXPECT_EQ(Piece(piece).m_FeaLinePts.pts2D.size(), lines);
}

} // namespace
