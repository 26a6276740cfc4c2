// Cut-line templates of the model: encode and decode, damaged paths, the piece check and the merged
// texture coordinates.
#include <gtest/gtest.h>

#include "model/tests/ModelFixtures.h"
#include "qorb/Stream.h"

using namespace qorb;
using model_fixtures::AddPieces;
using piece_fixtures::Grid;

namespace {

_SubClineInfo Segment(int id, int father, Pnt3 a, int fa, Pnt3 b, int fb, const ZBaseMesh& mesh,
                      std::initializer_list<Pnt3> crossings = {}) {
    _SubClineInfo s;
    s.cpt[0] = a, s.cpt[1] = b;
    s.cf[0] = fa, s.cf[1] = fb;
    for (const Pnt3& p : crossings) s.ipts.push_back(p);
    if (fa != fb) s.edges.push_back(mesh.GetSharedEdgeOf2Faces(fa, fb));
    s.id = id, s.fatherId = father, s.layer = 2, s.type = 0, s.sourceType = 0;
    return s;
}

// A 4 x 4 model with two cut lines: 5 (symmetric) across the diagonal of the first cell, 6 of two
// segments in the second cell; a fit spline on line 5.
void TwoLines(ZModel& m) {
    m.m_Model = CToyMesh(Grid(4, 4));
    const ZBaseMesh& g = m.m_Model;
    C3DLine a;
    a.id = 5, a.type = 0, a.layer = 2, a.symLine = true, a.norm = Pnt3(0, 0, 1);
    a.cpt[0] = Pnt3(0.6, 0.2, 0), a.cf[0] = 0, a.cpt[1] = Pnt3(0.2, 0.6, 0), a.cf[1] = 1;
    a.subClines.push_back(Segment(50, 5, a.cpt[0], 0, a.cpt[1], 1, g, {Pnt3(0.4, 0.4, 0)}));
    C3DLine b;
    b.id = 6, b.type = 1, b.layer = 3;
    b.cpt[0] = Pnt3(1.6, 0.2, 0), b.cf[0] = 2, b.cpt[1] = Pnt3(1.3, 0.8, 0), b.cf[1] = 3;
    b.subClines.push_back(Segment(60, 6, b.cpt[0], 2, Pnt3(1.2, 0.6, 0), 3, g, {Pnt3(1.4, 0.4, 0)}));
    b.subClines.push_back(Segment(61, 6, Pnt3(1.2, 0.6, 0), 3, b.cpt[1], 3, g));
    for (_SubClineInfo& s : b.subClines) s.layer = 3, s.type = 1;
    m.m_CutLine.AddCLine(a);
    m.m_CutLine.AddCLine(b);
    C3DSpline s;
    s.SetClineIdOf3DSpline(cvector<int>(1, 5));
    s.ChangeMode(1);
    m.m_FitSplines.push_back(s);
}

}  // namespace

TEST(ModelTemplates, EncodeThenDecodeKeepsTheLines) {
    ZModel m;
    TwoLines(m);
    CGxTemplate t;
    ASSERT_TRUE(m.EncodeGxTemplate(t));
    ASSERT_EQ(t.m_Lines.size(), 3u);
    EXPECT_EQ(t.m_Lines[0].m_FaceIds.size(), 3u);  // start, the last crossing on the end face, end
    EXPECT_EQ(t.m_Lines[0].m_Flags, CPtnLineInfo::kSymmetricFather);
    ASSERT_EQ(t.m_Splines.size(), 1u);
    // through the stream form as well
    CmemStream s;
    ASSERT_TRUE(t.SaveGxTpMessage(s));
    CGxTemplate back;
    float version = 0;
    ASSERT_TRUE(back.LoadGxTpMessage(s, version));

    ZModel d;
    d.m_Model = m.m_Model;
    ASSERT_TRUE(d.DecodeGxTemplateOfCutlines(back));
    ASSERT_EQ(d.m_CutLine.GetCLineSize(), 2u);
    const C3DLine& a = d.m_CutLine.GetCLine(0);
    const C3DLine& b = d.m_CutLine.GetCLine(1);
    EXPECT_EQ(a.id, 5);
    EXPECT_EQ(a.layer, 2);
    EXPECT_EQ(a.type, 0);
    EXPECT_TRUE(a.symLine);
    EXPECT_EQ(a.cf[0], 0);
    EXPECT_EQ(a.cf[1], 1);
    EXPECT_PNT_NEAR(a.cpt[0], Pnt3(0.6, 0.2, 0), 1e-12);
    EXPECT_PNT_NEAR(a.cpt[1], Pnt3(0.2, 0.6, 0), 1e-12);
    ASSERT_EQ(a.edges.size(), 1u);
    EXPECT_EQ(a.edges[0], m.m_Model.GetSharedEdgeOf2Faces(0, 1));
    EXPECT_EQ(a.subClines[0].id, 50);
    EXPECT_EQ(b.id, 6);
    EXPECT_EQ(b.type, 1);
    EXPECT_EQ(b.layer, 3);
    ASSERT_EQ(b.subClines.size(), 2u);
    EXPECT_EQ(b.subClines[1].id, 61);
    EXPECT_PNT_NEAR(b.cpt[0], Pnt3(1.6, 0.2, 0), 1e-12);
    EXPECT_PNT_NEAR(b.cpt[1], Pnt3(1.3, 0.8, 0), 1e-12);  // the two segments joined
    EXPECT_EQ(d.m_CutLine.GetMaxId(), 7);
    ASSERT_EQ(d.m_FitSplines.size(), 1u);
    ASSERT_EQ(d.m_FitSplines[0].size(), 2);  // an open spline takes its last line's end too
    EXPECT_PNT_NEAR(d.m_FitSplines[0].GetCtrlPt(1), Pnt3(0.2, 0.6, 0), 1e-12);
    EXPECT_EQ(d.m_FitSplines[0].GetLayerIndex(), 2);
    EXPECT_EQ(d.m_NewClines.size(), 3u) << "the segments are rebuilt from the decoded lines";
}

TEST(ModelTemplates, PathOverFacesThatDoNotMeetFailsAndChangesNothing) {
    ZModel m;
    TwoLines(m);
    CGxTemplate t;
    m.EncodeGxTemplate(t);
    t.m_Lines[2].m_FaceIds[0] = 20;  // far from face 3
    t.m_Lines[2].m_FaceIds.push_back(3);
    t.m_Lines[2].m_Barys.push_back(Pnt3(1, 0, 0));
    const unsigned lines = m.m_CutLine.GetCLineSize();
    EXPECT_FALSE(m.DecodeGxTemplateOfCutlines(t));
    EXPECT_EQ(m.m_CutLine.GetCLineSize(), lines);
    EXPECT_EQ(m.m_FitSplines[0].size(), 0);  // the splines as they were

    // a spline naming a line the template does not hold fails the same way
    CGxTemplate u;
    m.EncodeGxTemplate(u);
    u.m_Splines[0].m_LineIds.push_back(99);
    EXPECT_FALSE(m.DecodeGxTemplateOfCutlines(u));
    EXPECT_EQ(m.m_CutLine.GetCLine(1).subClines.size(), 2u);
}

TEST(ModelTemplates, PieceCheckAndMergedTextureCoordinates) {
    ZModel m;
    TwoLines(m);
    cvector<int> states;
    EXPECT_EQ(m.CheckUnwrappedMeshValForTpl(states), 1);
    EXPECT_EQ(states.size(), 0u);
    CToyMesh out;
    EXPECT_FALSE(m.MergeUnwrappedMeshUV(out, 100));

    AddPieces(m, {1, 2, 3});
    // piece 1 keeps line 5 in both networks; piece 2 has no cut lines; piece 3 names line 9
    m.GetUnwrappedMesh(0)->m_Ori3DCline.AddCLine(m.m_CutLine.GetCLine(0));
    C3DLine own;
    own.fatherId = 5;
    m.GetUnwrappedMesh(0)->m_3DCline.AddCLine(own);
    m.GetUnwrappedMesh(2)->m_Ori3DCline.AddCLine(m.m_CutLine.GetCLine(0));
    own.fatherId = 9;
    m.GetUnwrappedMesh(2)->m_3DCline.AddCLine(own);
    EXPECT_EQ(m.CheckUnwrappedMeshValForTpl(states), 0);
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0], 1);
    EXPECT_EQ(states[1], 2);
    EXPECT_EQ(states[2], 0);

    m.m_bTexLengthCalculated = true;
    m.m_TexLength = 1;
    ASSERT_TRUE(m.MergeUnwrappedMeshUV(out, 100));
    ASSERT_EQ(out.GetVSize(), 3 * 4);  // three 1 x 1 pieces of four vertices
    for (int p = 0; p < 3; ++p) {
        double lo = 1e300, hi = -1e300, v = 0;
        for (int k = 0; k < 4; ++k) {
            const Pnt2 uv = out.GetV(p * 4 + k).UV();
            lo = std::min(lo, uv.x), hi = std::max(hi, uv.x), v += uv.y;
        }
        EXPECT_NEAR(lo, 1.1 * p, 1e-12) << p;
        EXPECT_NEAR(hi, 1.1 * p + 1, 1e-12) << p;
        EXPECT_NEAR(v / 4, 0, 1e-12) << p;
    }
}
