// Copy, paste, delete, delete all and mirror of the 3D view on the flat two-piece model: pasted lines
// get new ids on the current layer with their crossings, a copied spline's lines come once, nothing
// is pasted into the source layer; delete takes the first kind of selection only; delete all asks,
// and a No keeps everything; pasted lines come back the same from a saved and reopened design.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/Prompt.h"
#include "sys/SysManager.h"
#include "testsupport/TestHome.h"
#include "ui/view3d/tests/FlatPieceWindow.h"

using qorb::C3DLine;
using qorb::Pnt3;

namespace {

class Clipboard : public ::testing::Test, public flattest::FlatPieceWindow {
protected:
    void SetUp() override {
        M().AddLayer();
        // Two crossing lines on layer 0.
        AddLine(Pnt3(-30, -20, 0), Pnt3(30, 20, 0), 0);
        AddLine(Pnt3(-30, 20, 0), Pnt3(30, -20, 0), 0);
        qorb::CSeamLine& net = Net();
        for (C3DLine& l : net.clines) net.ComputeInterPointsWith(l, &M().Get3DMesh(), true);
    }
    qorb::CSeamLine& Net() { return M().GetCutLine(); }
    int Face(const Pnt3& p) {
        const qorb::ZBaseMesh& mesh = M().Get3DMesh();
        for (int f = 0; f < mesh.GetFSize(); ++f) {
            double a, b, c;
            mesh.Get3DBaryInfo(p, f, a, b, c);
            if (a >= 0 && b >= 0 && c >= 0) return f;
        }
        return -1;
    }
    void AddLine(const Pnt3& a, const Pnt3& b, int layer) {
        C3DLine line;
        ASSERT_TRUE(line.Create(&M().Get3DMesh(), unsigned(Face(a)), a, unsigned(Face(b)), b,
                                (b - a).Cross(Pnt3(0, 0, 1)).Normalize(), C3DLine::kCuttingLine, 0));
        line.id = Net().GetNewId();
        line.layer = layer;
        Net().AddCLine(line);
    }
    std::vector<const C3DLine*> OnLayer(int layer) {
        std::vector<const C3DLine*> out;
        for (const C3DLine& l : Net().clines)
            if (l.layer == layer) out.push_back(&l);
        return out;
    }
    platform::PromptRecorder prompts;
};

}  // namespace

TEST_F(Clipboard, PasteRenumbersOnTheCurrentLayerAndSkipsTheSourceLayer) {
    V().CopyCutlines();  // nothing selected: nothing copied
    EXPECT_TRUE(V().m_ClipLines.empty());
    // Line 1 records its crossing with line 0, line 0 does not: the copy carries it as a record.
    const int crossedBy = Net().GetCLine(1).id;
    C3DLine& first = Net().GetCLine(0);
    first.interClineIds.clear();
    first.interp.clear();
    first.interpInFIds.clear();
    const auto listed = std::count(Net().GetCLine(1).interClineIds.begin(), Net().GetCLine(1).interClineIds.end(), first.id);
    ASSERT_GE(listed, 1);
    E().m_selCLines.push_back(0);
    E().m_selCLines.push_back(0);
    V().CopyCutlines();
    ASSERT_EQ(V().m_ClipLines.size(), 1u);
    ASSERT_EQ(long(V().m_ClipLines[0].interSectInfos.size()), long(listed));

    // Into the layer it came from: nothing.
    const int before = w.doc.modifyCount;
    V().PasteCutlines();
    EXPECT_EQ(Net().GetCLineSize(), 2u);
    EXPECT_EQ(w.doc.modifyCount, before);

    // One copy goes into layer 1 and into layer 2, each with a new id and the crossing on line 1.
    for (int layer : {1, 2}) {
        w.doc.SetCurLayerId(layer);
        V().PasteCutlines();
        ASSERT_EQ(OnLayer(layer).size(), 1u);
        const C3DLine& pasted = *OnLayer(layer)[0];
        EXPECT_NE(pasted.id, Net().GetCLine(0).id);
        EXPECT_EQ(pasted.ipts.size(), Net().GetCLine(0).ipts.size());
        const C3DLine& other = *Net().GetCLineById(crossedBy);
        EXPECT_EQ(std::count(other.interClineIds.begin(), other.interClineIds.end(), pasted.id), listed);
        EXPECT_EQ(other.interp.size(), other.interClineIds.size());
    }
    EXPECT_EQ(w.doc.modifyCount, before + 2);
    E().UnDo();
    EXPECT_TRUE(OnLayer(2).empty());
    EXPECT_EQ(OnLayer(1).size(), 1u);
}

TEST_F(Clipboard, ALineOfACopiedSplineIsPastedOnceWithTheSplinesList) {
    qorb::C3DSpline spline;
    qorb::cvector<int> ids;
    ids.push_back(Net().GetCLine(1).id);
    spline.SetClineIdOf3DSpline(ids);
    spline.SetLayerIndex(0);
    M().AddA3DSpline(spline);
    E().m_selCLines.push_back(1);
    E().m_selSplines.push_back(0);
    V().CopyCutlines();
    w.doc.SetCurLayerId(1);
    V().PasteCutlines();
    ASSERT_EQ(OnLayer(1).size(), 1u);
    ASSERT_EQ(M().GetFitsplineVarraySize(), 2);
    const qorb::C3DSpline& pasted = M().GetOneFitSpline(1);
    EXPECT_EQ(pasted.GetLayerIndex(), 1);
    ASSERT_EQ(pasted.GetCLineSize(), 1);
    EXPECT_EQ(pasted.GetCLineId(0), OnLayer(1)[0]->id);
}

TEST_F(Clipboard, DeleteTakesTheFirstKindOnlyAndRespectsLayers) {
    // A notch and a cut line selected: only the notch goes.
    qorb::CNotch3D notch;
    notch.markId = 5;
    notch.groupId = 9;
    Piece(0).m_Notch3D.push_back(notch);
    V().m_nSelNotch = 5;
    E().m_selCLines.push_back(0);
    V().DeleteSelected();
    EXPECT_TRUE(Piece(0).m_Notch3D.empty());
    EXPECT_EQ(Net().GetCLineSize(), 2u);

    // A current piece on another layer: nothing.
    M().SetSelUnwrappedMeshIdx(0);
    w.doc.SetCurLayerId(1);
    E().m_selCLines.push_back(0);
    int before = w.doc.modifyCount;
    V().DeleteSelected();
    EXPECT_EQ(Net().GetCLineSize(), 2u);
    // Lines of another layer: none removed, no step.
    M().SetSelUnwrappedMeshIdx(-1);
    V().DeleteSelected();
    EXPECT_EQ(Net().GetCLineSize(), 2u);
    EXPECT_EQ(w.doc.modifyCount, before);
    // On their layer they go, one step, and undo brings them back.
    w.doc.SetCurLayerId(0);
    E().m_selCLines.push_back(0);
    V().DeleteSelected();
    EXPECT_EQ(Net().GetCLineSize(), 1u);
    EXPECT_EQ(w.doc.modifyCount, before + 1);
    E().UnDo();
    EXPECT_EQ(Net().GetCLineSize(), 2u);

    // Mirror with nothing selected records nothing.
    E().m_selCLines.clear();
    before = w.doc.modifyCount;
    V().MirrorCutlines();
    EXPECT_EQ(w.doc.modifyCount, before);
}

TEST_F(Clipboard, DeleteAllAsksAndNoKeepsEverything) {
    // No: unchanged.
    prompts.AnswerMessages({IDNO});
    V().DeleteAll(true);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0], "要清除所有的缝合线以及展开的纸样吗？ \n注意：一旦删除就不能被恢复！");
    EXPECT_EQ(Net().GetCLineSize(), 2u);
    EXPECT_EQ(M().GetUnwrappedMeshSize(), 3);

    // Yes: the lines and pieces go, a display-only line stays, the history starts afresh.
    C3DLine display = Net().GetCLine(0);
    display.layer = -1;
    display.id = Net().GetNewId();
    Net().AddCLine(display);
    E().RecordUndo(2, nullptr);
    prompts.AnswerMessages({IDYES});
    V().DeleteAll(true);
    EXPECT_EQ(prompts.Messages().size(), 2u);
    ASSERT_EQ(Net().GetCLineSize(), 1u);
    EXPECT_EQ(Net().GetCLine(0).layer, -1);
    EXPECT_EQ(M().GetUnwrappedMeshSize(), 1);
    EXPECT_FALSE(E().m_undo.CanUndo());

    // Only display-only lines left: nothing happens and nothing is asked.
    V().DeleteAll(true);
    EXPECT_EQ(prompts.Messages().size(), 2u);
    EXPECT_EQ(Net().GetCLineSize(), 1u);
}

TEST_F(Clipboard, PastedLinesComeBackTheSameFromASavedDesign) {
    corvane::testing::ScopedHome home;
    E().m_selCLines.push_back(0);
    E().m_selCLines.push_back(1);
    V().CopyCutlines();
    w.doc.SetCurLayerId(1);
    V().PasteCutlines();
    ASSERT_EQ(OnLayer(1).size(), 2u);
    const std::vector<C3DLine> pasted = {*OnLayer(1)[0], *OnLayer(1)[1]};
    const std::vector<C3DLine> crossed = {Net().GetCLine(0), Net().GetCLine(1)};

    w.doc.Register();
    const std::filesystem::path path = home.path() / "pasted.wy";
    ASSERT_TRUE(w.doc.SaveDesignAs(CString(path.string().c_str())));
    CString a, b;
    w.doc.ClearScene(a, b);
    ASSERT_EQ(w.doc.GetModel(), nullptr);
    ASSERT_TRUE(CSysManager::GetInstance()->LoadScene(CString(path.string().c_str())));
    ASSERT_NE(w.doc.GetModel(), nullptr);
    std::vector<C3DLine> again;
    for (const C3DLine& l : Net().clines)
        if (l.layer == 1) again.push_back(l);
    ASSERT_EQ(again.size(), pasted.size());
    for (size_t k = 0; k < pasted.size(); ++k) {
        EXPECT_EQ(again[k].id, pasted[k].id);
        EXPECT_EQ(again[k].type, pasted[k].type);
        EXPECT_EQ(again[k].cf[0], pasted[k].cf[0]);
        EXPECT_EQ(again[k].cf[1], pasted[k].cf[1]);
        EXPECT_EQ(again[k].edges.size(), pasted[k].edges.size());
        ASSERT_EQ(again[k].ipts.size(), pasted[k].ipts.size());
        for (unsigned i = 0; i < pasted[k].ipts.size(); ++i)
            EXPECT_EQ((again[k].ipts[i] - pasted[k].ipts[i]).GetLength(), 0);
        EXPECT_EQ((again[k].cpt[0] - pasted[k].cpt[0]).GetLength(), 0);
        EXPECT_EQ((again[k].cpt[1] - pasted[k].cpt[1]).GetLength(), 0);
    }
    // The crossings the paste gave the lines of layer 0 are kept too.
    for (const C3DLine& c : crossed) {
        const C3DLine* l = Net().GetCLineById(c.id);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->interClineIds.size(), c.interClineIds.size());
    }
}
