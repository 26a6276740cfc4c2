// Design templates and their cut-line records: stream forms, older forms and damaged input.
#include "core/pattern/Template.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Prompt.h"
#include "qorb/Stream.h"

using namespace qorb;

namespace {

std::string Bytes(const CmemStream& m) { return std::string(reinterpret_cast<const char*>(m.data()), m.size()); }

// The int that follows the first occurrence of tag.
int IntAfter(const std::string& bytes, const char* tag) {
    const size_t at = bytes.find(tag);
    EXPECT_NE(at, std::string::npos) << tag;
    int v = 0;
    if (at != std::string::npos) std::memcpy(&v, bytes.data() + at + 4, 4);
    return v;
}

// Records the texts of message boxes while it lives.
struct Messages {
    std::vector<std::string> texts;
    Messages() {
        platform::SetMessageHandler([this](const platform::MessageRequest& r) {
            texts.push_back(r.text);
            return IDOK;
        });
    }
    ~Messages() { platform::SetMessageHandler({}); }
};

CToyMesh Piece(int id) {
    CToyMesh t;
    t.m_MeshId = id;
    ZVert v;
    v.Co3d() = Pnt3(id, 0, 0);
    t.SetV(v);
    return t;
}

C3DSpline FitSpline(double x) {
    C3DSpline s;
    s.AddCtrlPt(Pnt3(x, 0, 0));
    s.AddCtrlPt(Pnt3(x, 1, 0));
    cvector<int> ids(1, 5);
    s.SetClineIdOf3DSpline(ids);
    return s;
}

Template Filled() {
    Template t;
    t.GetESize() = 30;
    t.GetVSize() = 12;
    t.GetFSize() = 20;
    t.GetVertIDSum() = 66;
    t.SetTxtFilePath(String("说明.txt"));
    CCutlineInfo c;
    c.SetLayerID(2);
    c.SetLineID(9);
    c.AddFid(3);
    c.AddFid(4);
    c.AddEdgeId(7);
    c.AddBaryCenterCoor(Pnt3(0.2, 0.3, 0.5));
    c.SetNorm(Pnt3(0, 0, 1));
    c.SetSymLine(true);
    c.m_bLeft = true;
    c.m_LeftIds.push_back(11);
    c.m_LeftRatios.push_back(0.25f);
    t.AddCutlineMessage(c);
    t.AddDartFlag(1);
    t.AddMesh(Piece(1));
    t.AddMesh(Piece(2));
    t.AddRefMesh(Piece(11));
    t.AddRefMesh(Piece(12));
    t.AddFitSpline(FitSpline(4));
    return t;
}

}  // namespace

TEST(DesignTemplate, EveryPieceIsWrittenBeforeTheEmptySlotAndReadsBack) {
    const Template t = Filled();
    CmemStream m;
    ASSERT_TRUE(t.Save(m));
    const std::string bytes = Bytes(m);
    EXPECT_EQ(IntAfter(bytes, "MESH"), 3);
    EXPECT_EQ(IntAfter(bytes, "RFMS"), 3);

    Template r;
    ASSERT_TRUE(r.Load(m, 0, 0, 0, false));
    EXPECT_FALSE(m.damaged());
    ASSERT_EQ(r.GetExpMsArr().size(), 3u);
    // the older piece form keeps the mesh, not the piece id: the vertex tells them apart
    ASSERT_EQ(r.GetMesh(1).GetVSize(), 1);
    EXPECT_EQ(r.GetMesh(0).GetV(0).Co3d().x, 1.0);
    EXPECT_EQ(r.GetMesh(1).GetV(0).Co3d().x, 2.0);
    EXPECT_EQ(r.GetMesh(2).GetVSize(), 0);
    ASSERT_EQ(r.GetRefMesh(1).GetVSize(), 1);
    EXPECT_EQ(r.GetRefMesh(1).GetV(0).Co3d().x, 12.0);
    EXPECT_EQ(r.GetVertIDSum(), 66);
    EXPECT_EQ(r.GetTxtFilePath(), String("说明.txt"));
    ASSERT_NE(r.GetFitSpline(0), nullptr);
    EXPECT_EQ(r.GetFitSpline(0)->GetCtrlPt(1).y, 1.0);
    EXPECT_EQ(r.GetFitSpline(0)->GetID(), 0);
    EXPECT_EQ(r.DartFlag(0), 1);
    const CCutlineInfo c = r.GetCutLineMessage(0);
    EXPECT_EQ(c.GetLineID(), 9);
    EXPECT_TRUE(c.IsSymLine());
    EXPECT_EQ(c.m_LeftRatios.size(), 1u);
    // written again, the same bytes
    CmemStream again;
    r.Save(again);
    EXPECT_EQ(Bytes(again), bytes);

    // no piece: count 1 (the slot) and nothing after it; reads back as the slot alone
    Template empty;
    CmemStream e;
    empty.Save(e);
    EXPECT_EQ(IntAfter(Bytes(e), "MESH"), 1);
    EXPECT_EQ(Bytes(e).find("PROP"), std::string::npos);
    Template re = Filled();
    ASSERT_TRUE(re.Load(e, 0, 0, 0, false));
    EXPECT_EQ(re.GetExpMsArr().size(), 1u);
    EXPECT_EQ(re.GetMesh(0).GetVSize(), 0);

    // deleting a piece takes it from both lists and keeps the slot
    Template d = Filled();
    d.DeleteMesh(0);
    d.DeleteMesh(1);  // the slot: not a piece
    ASSERT_EQ(d.GetExpMsArr().size(), 2u);
    EXPECT_EQ(d.GetMesh(0).m_MeshId, 2);
    EXPECT_EQ(d.GetRefMesh(0).m_MeshId, 12);
}

// A piece whose feature points name faces it does not have fails its read: the template keeps an
// empty piece in its place, says the stream is damaged, and what it writes reads back unchanged.
TEST(DesignTemplate, APieceNamingFacesItLacksIsNotKept) {
    Template t;
    t.AddMesh(Piece(1));
    CToyMesh bad = Piece(2);
    bad.m_FeaLinePts.faceIds.push_back(5);
    bad.m_FeaLinePts.bary.push_back(Pnt3(1, 0, 0));
    t.AddMesh(bad);
    CmemStream m;
    ASSERT_TRUE(t.Save(m));
    Template r;
    ASSERT_TRUE(r.Load(m, 0, 0, 0, false));
    EXPECT_TRUE(m.damaged());
    ASSERT_EQ(r.GetExpMsArr().size(), 3u);
    EXPECT_EQ(r.GetMesh(0).GetVSize(), 1);
    EXPECT_EQ(r.GetMesh(1).GetVSize(), 0);
    EXPECT_EQ(r.GetMesh(1).m_FeaLinePts.faceIds.size(), 0u);
    CmemStream first;
    r.Save(first);
    Template again;
    ASSERT_TRUE(again.Load(first, 0, 0, 0, false));
    EXPECT_FALSE(first.damaged());
    CmemStream second;
    again.Save(second);
    EXPECT_EQ(Bytes(second), Bytes(first));
}

TEST(DesignTemplate, OlderFormsOfCutLineRecordsAndFitSplines) {
    // CFLG true, false, then the one-value "ACLD": only the left id stays
    CmemStream c;
    c << "CFLG" << true << false << "ACLD" << 4 << 5 << "RATO" << 0.5f << 0.75f << "OKOK";
    CCutlineInfo info;
    ASSERT_TRUE(info.Load(c));
    ASSERT_EQ(info.m_LeftIds.size(), 1u);
    EXPECT_EQ(info.m_LeftIds[0], 4);
    EXPECT_EQ(info.m_RightIds.size(), 0u);
    EXPECT_EQ(info.m_LeftRatios.size(), 1u);
    EXPECT_EQ(info.m_RightRatios.size(), 0u);

    // without "VERS" the fit splines are in the oldest form; with it in the template form
    const C3DSpline s = FitSpline(8);
    for (bool vers : {false, true}) {
        CmemStream m;
        if (vers) m << "VERS" << true;
        m << "FTSP" << 1;
        if (vers) s.SaveSplTp(m);
        else s.Save(m);
        m << "OKOK";
        Template t;
        ASSERT_TRUE(t.Load(m, 0, 0, 0, false)) << vers;
        ASSERT_NE(t.GetFitSpline(0), nullptr);
        EXPECT_EQ(t.GetFitSpline(0)->GetCtrlPt(0).x, 8.0) << vers;
        EXPECT_EQ(t.GetFitSpline(0)->GetCLineId(0), 5) << vers;
    }
}

TEST(DesignTemplate, CutShortAndUnknownInput) {
    // a cut-line record that ends after "SYML" and its bool reads, and the stream is marked damaged
    CmemStream c;
    c << "LNID" << 3 << "SYML" << true;
    CCutlineInfo info;
    EXPECT_TRUE(info.Load(c));
    EXPECT_TRUE(info.IsSymLine());
    EXPECT_EQ(info.GetLineID(), 3);
    EXPECT_TRUE(c.damaged());

    Messages msgs;
    CmemStream u;
    u << "ESIZ" << 4 << "ZZZZ" << 1;
    Template t;
    EXPECT_FALSE(t.Load(u, 0, 0, 0, false));
    EXPECT_EQ(t.GetESize(), 4);  // what was read stays
    ASSERT_EQ(msgs.texts.size(), 1u);
    EXPECT_EQ(msgs.texts[0], "读入数据失败!");

    // a count beyond the bytes left fails before anything is allocated
    CmemStream big;
    big << "CLMS" << 100000000;
    Template b;
    EXPECT_THROW(b.Load(big, 0, 0, 0, false), IOException);
    CmemStream neg;
    neg << "DART" << -1;
    EXPECT_THROW(b.Load(neg, 0, 0, 0, false), IOException);
}
