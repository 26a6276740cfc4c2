// The sample design through the undo history: scripted edits fill the pending undo data as the tools
// do; undoing them all saves the bytes of the freshly opened design, redoing them all the bytes of the
// edited one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "sys/SysManager.h"
#include "testsupport/TestHome.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/UndoHistory.h"

namespace fs = std::filesystem;
using qorb::cvector;

namespace {

// Binary mode keeps the bytes as written, with no newline translation, since the test compares
// whole files. A file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The history holds the raw document pointer given to Reset, so TearDown empties it while the
// document still exists, then drops the document and deletes the system manager last.
class UndoSample : public ::testing::Test {
protected:
    void TearDown() override {
        history.Clear();
        doc.reset();
        delete CSysManager::GetInstance();
    }
    // Each save under the same file name (the name goes into the file), in a folder of its own.
    std::string Save(const std::string& folder) {
        const fs::path dir = home.path() / folder;
        fs::create_directories(dir);
        // Each save starts from the same changed flag, whatever value the edits, undos or redos
        // left in it.
        doc->State().m_bChanged = 1;
        EXPECT_TRUE(doc->SaveDesignAs(CString((dir / "bear.wy").string())));
        return ReadAll(dir / "bear.wy");
    }
    _PendingUndo& Pending() { return doc->State().m_Pending; }

    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    std::unique_ptr<CWyDoc> doc = std::make_unique<CWyDoc>();
    CUndoHistory history;
};

TEST_F(UndoSample, BearUndoneSavesTheOpenedBytesAndRedoneTheEditedOnes) {
    const std::string sample = std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy";
    if (!fs::exists(sample)) GTEST_SKIP() << "no sample design in this tree";
    CSysManager* sys = CSysManager::GetInstance();
    ASSERT_TRUE(sys->LoadScene(CString(sample)));
    sys->ClearCurFile();
    qorb::ZModel* model = doc->GetModel();
    ASSERT_NE(model, nullptr);
    // Pieces 0 and 1 are edited and the one at size - 2 is deleted; with four entries that is
    // index 2, so the deleted piece is never one of the edited ones.
    ASSERT_GE(model->GetUnwrappedMeshSize(), 4);
    // The cut line edit below works on index 1.
    ASSERT_GE(model->GetCutLine().GetCLineSize(), 2u);
    history.Reset(doc.get());
    const std::string opened = Save("opened");
    qorb::CToyMesh* a = model->GetUnwrappedMesh(0);
    qorb::CToyMesh* b = model->GetUnwrappedMesh(1);
    const cvector<int> ab = [&] {
        cvector<int> v;
        v.push_back(a->m_MeshId);
        v.push_back(b->m_MeshId);
        return v;
    }();

    // Button holes on two pieces (57).
    for (qorb::CToyMesh* p : {a, b}) Pending().buttonHoles.push_back(p->m_ButtonHoles);
    // The lists of both pieces were captured above, so the pending order is a before, b before, a
    // after, b after: four entries for two ids, with the after state of entry i at i + 2.
    for (qorb::CToyMesh* p : {a, b}) {
        qorb::_ButtonHole h;
        h.count = 2;
        h.holeLength = 20;
        h.position = p->GetV(0).Co2d();
        p->m_ButtonHoles.push_back(h);
        Pending().buttonHoles.push_back(p->m_ButtonHoles);
    }
    // The ids stand in the same order as the captured lists. One code goes in directly, so the
    // code list stays null.
    history.Record(57, &ab, nullptr);

    // A text and a 2D notch on the first piece, one step (54 and 51 in a code list).
    const cvector<int> first = [&] {
        cvector<int> v;
        v.push_back(a->m_MeshId);
        return v;
    }();
    Pending().texts.push_back(a->m_Texts);
    Pending().notches2D.push_back(a->m_Notch2D);
    qorb::C2DText text;
    // A character outside ASCII makes the compared bytes cover text encoding too.
    text.GetString() = "熊";
    a->m_Texts.push_back(text);
    a->m_Notch2D.push_back(qorb::CNotch2D());
    Pending().texts.push_back(a->m_Texts);
    Pending().notches2D.push_back(a->m_Notch2D);
    cvector<int> codes;
    codes.push_back(54);
    codes.push_back(51);
    // With a code list the first argument is -1. Two kinds of change go in with one call and count
    // as one step in the depth checked below.
    history.Record(-1, &first, &codes);

    // The second piece's outline gets one more spline and line (44).
    cvector<int> second;
    second.push_back(b->m_MeshId);
    Pending().lines2D.push_back(b->m_LineArr);
    Pending().splines2D.push_back(b->m_SplineVarray);
    // The additions are copies of the first spline and line, so the piece needs at least one of
    // each. Both arrays were captured before this, as the pending data must hold the old state
    // first.
    b->m_SplineVarray.push_back(b->m_SplineVarray[0]);
    b->m_LineArr.push_back(b->m_LineArr[0]);
    Pending().lines2D.push_back(b->m_LineArr);
    Pending().splines2D.push_back(b->m_SplineVarray);
    history.Record(44, &second, nullptr);

    // A cut line moved (2: the line before, the separator, the line after).
    qorb::CSeamLine& net = model->GetCutLine();
    _CutlineSet& set = Pending().cutlines;
    set.lines.push_back(net.clines[1]);
    set.lineKinds.push_back(5);
    set.lines.push_back(qorb::C3DLine());
    set.lineKinds.push_back(-1);
    // Only the first point of the line moves. The old line was copied into the set before this,
    // and the new one is copied after it, giving kinds 5, -1, 5 beside the three lines.
    net.clines[1].cpt[0] = net.clines[1].cpt[0] + qorb::Pnt3(0.5, 0.25, 0);
    set.lines.push_back(net.clines[1]);
    set.lineKinds.push_back(5);
    history.Record(2, nullptr, nullptr);

    // The model mesh deformed: every vertex moved (49).
    auto shape = [&] {
        // Reads the live model at each call, so the same lambda gives the state before and after.
        // Cut lines, splines and face paint go in as well, though this edit changes only vertices
        // and normals.
        _CutlineSnapshot s;
        for (const qorb::ZVert& v : model->m_Model.m_vertices) s.vertices.push_back(v.Co3d());
        s.facePaint = model->m_Model.m_TexPaint.m_FaceRecords;
        s.lines = net.clines;
        s.splines = model->m_FitSplines;
        return s;
    };
    Pending().m_TransformSnapshots.push_back(shape());
    // Scales about the origin: a vertex at (4, 0, 8) goes to (5, 0, 10). The normals are computed
    // again afterwards because they depend on the positions.
    for (qorb::ZVert& v : model->m_Model.m_vertices) v.Co3d() = v.Co3d() * 1.25;
    model->m_Model.ComputeNormals(false, true);
    Pending().m_TransformSnapshots.push_back(shape());
    history.Record(49, nullptr, nullptr);

    // The last piece deleted (42).
    const int last = model->GetUnwrappedMeshSize() - 2;
    qorb::CToyMesh* gone = model->GetUnwrappedMesh(last);
    // Both meshes go into the pending data before their slots are erased, so the step can put them
    // back. The two arrays run in parallel and must lose the same index.
    Pending().pieces.push_back(gone);
    Pending().refinedMeshes.push_back(model->GetRefined3DMesh(last));
    model->GetUnwrappedMeshVarray()->erase(model->GetUnwrappedMeshVarray()->begin() + last);
    model->GetRefinedMeshVarray()->erase(model->GetRefinedMeshVarray()->begin() + last);
    for (int i = 0; i < model->GetPatternCount(); ++i)
        if (model->GetPattern(i).m_MeshId == gone->m_MeshId) {
            // The pattern is found by mesh id and copied before it is deleted. The loop stops
            // there, as the indexes after i no longer hold.
            Pending().patterns.push_back(model->GetPattern(i));
            model->DelXPattern(i);
            break;
        }
    model->AdjustXPatPosition();
    history.Record(42, nullptr, nullptr);

    const int steps = history.GetUndoDepth();
    ASSERT_EQ(steps, 6);
    const std::string edited = Save("edited");
    // If the edits did not reach the file, the comparison after the undos would pass without
    // proving anything.
    ASSERT_NE(edited, opened);

    for (int i = 0; i < steps; ++i) ASSERT_TRUE(history.Undo());
    EXPECT_FALSE(history.CanUndo());
    const std::string undone = Save("undone");
    // The sizes are compared separately because a failure then prints two numbers, while the byte
    // comparison below prints only its message.
    EXPECT_EQ(undone.size(), opened.size());
    EXPECT_TRUE(undone == opened) << "undoing every edit does not give the opened design back";

    // The redo steps must survive the save made in between.
    for (int i = 0; i < steps; ++i) ASSERT_TRUE(history.Redo());
    EXPECT_FALSE(history.CanRedo());
    const std::string redone = Save("redone");
    EXPECT_TRUE(redone == edited) << "redoing every edit does not give the edited design";
}

}  // namespace
