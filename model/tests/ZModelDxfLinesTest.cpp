// The design's pieces as DXF line sets: every piece in the AAMA dialect, the selected visible ones in
// the basic dialect, the message on a failed conversion, and nothing to do for no piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "platform/Prompt.h"

using qorb::CLineArray2D;
using qorb::CToyMesh;
using qorb::Pnt3;
using qorb::Pnt4;
using qorb::ZModel;

namespace {

// A piece whose outline is one closed line through the points, with a feature line along the
// bottom of its one triangle.
CToyMesh* Piece(std::vector<Pnt3> outline) {
    auto* m = new CToyMesh;
    CLineArray2D l;
    for (std::size_t i = 0; i + 1 < outline.size(); ++i)
        l.segments.push_back(Pnt4(outline[i].x, outline[i].y, outline[i + 1].x, outline[i + 1].y));
    m->m_LineArr.push_back(l);
    qorb::CSpline s;
    s.AddCtrlPt(outline.front());
    s.AddCtrlPt(outline.back());
    m->m_SplineVarray.push_back(s);
    for (Pnt3 p : {Pnt3(0, 0, 0), Pnt3(100, 0, 0), Pnt3(0, 100, 0)}) {
        qorb::ZVert v;
        v.Co2d() = p;
        m->SetV(v);
    }
    qorb::ZFace f;
    f.SetVertex(0, 1, 2);
    m->SetF(f);
    for (double x : {0.0, 4.0}) {
        m->m_FeaLinePts.faceIds.push_back(0);
        m->m_FeaLinePts.bary.push_back(Pnt3(1 - x / 100, x / 100, 0));
    }
    return m;
}

CToyMesh* Square(double side) {
    return Piece({Pnt3(0, 0, 0), Pnt3(side, 0, 0), Pnt3(side, side, 0), Pnt3(0, side, 0), Pnt3(0, 0, 0)});
}

// A lens of two segments: no outer loop can be found.
CToyMesh* Lens() { return Piece({Pnt3(0, 0, 0), Pnt3(10, 0, 0), Pnt3(0, 0, 0)}); }

// Pieces behind the work slot are moved in front of it, as the model keeps them.
void AddPieces(ZModel& model, std::initializer_list<CToyMesh*> pieces) {
    int at = model.GetUnwrappedMeshSize() - 1;
    for (CToyMesh* p : pieces) model.InsertOneUnwrappedMesh(at++, p);
}

unsigned Sizes(const ZModel& m, unsigned expected) {
    const unsigned sizes[6] = {m.m_DxfBoundLines.size(), m.m_DxfBoundPts.size(), m.m_DxfFeaLines.size(),
                               m.m_DxfFeaPts.size(),     m.m_DxfInnerLines.size(), m.m_DxfInnerPts.size()};
    for (unsigned s : sizes)
        if (s != expected) return s;
    return expected;
}

// The largest x of the outline points of entry i.
double Width(const ZModel& m, unsigned i) {
    double w = 0;
    for (const Pnt3& p : m.m_DxfBoundPts[i]) w = std::max(w, p.x);
    return w;
}

}  // namespace

TEST(ModelDxfLines, AamaConvertsEveryDesignPieceInOrder) {
    ZModel model;
    AddPieces(model, {Square(10), Square(20), Square(30)});
    ASSERT_EQ(model.GetUnwrappedMeshSize(), 4);
    platform::PromptRecorder prompts;
    ASSERT_TRUE(model.ConvertSubmesh2Lines(false, false));
    EXPECT_TRUE(prompts.Messages().empty());
    ASSERT_EQ(Sizes(model, 3), 3u);
    for (unsigned i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(model.m_DxfBoundLines[i].GetCount(), 1);
        const qorb::CPLineSeg& outline = model.m_DxfBoundLines[i][0];
        ASSERT_EQ(outline.GetCount(), 5);
        EXPECT_EQ(model.m_DxfBoundPts[i][outline[0]].x, model.m_DxfBoundPts[i][outline[4]].x);
        EXPECT_DOUBLE_EQ(Width(model, i), 10.0 * (i + 1));
        EXPECT_EQ(model.m_DxfInnerLines[i].GetCount(), 0);
        EXPECT_EQ(model.m_DxfFeaLines[i].GetCount(), 1);
    }

    // A second run replaces the sets rather than adding to them.
    ASSERT_TRUE(model.ConvertSubmesh2Lines(false, false));
    EXPECT_EQ(Sizes(model, 3), 3u);
    EXPECT_EQ(model.m_DxfBoundLines[0].GetCount(), 1);
}

TEST(ModelDxfLines, BasicConvertsTheSelectedPiecesOnly) {
    ZModel model;
    AddPieces(model, {Square(10), Square(20), Square(30)});
    model.m_DxfFlavour = "DXF-BASIC";
    model.m_DxfBoundLines.resize(5);
    ASSERT_TRUE(model.ConvertSubmesh2Lines(false, false));
    EXPECT_EQ(Sizes(model, 0), 0u) << "no visible selection: nothing";

    model.GetSelUnwrappedMeshIdxArr().push_back(2);
    model.GetSelUnwrappedMeshIdxArr().push_back(0);
    ASSERT_TRUE(model.ConvertSubmesh2Lines(false, false));
    ASSERT_EQ(Sizes(model, 2), 2u);
    EXPECT_DOUBLE_EQ(Width(model, 0), 30);
    EXPECT_DOUBLE_EQ(Width(model, 1), 10);
    // The basic dialect puts everything into the outline set.
    EXPECT_EQ(model.m_DxfFeaLines[0].GetCount(), 0);
}

// The DXF writer names the piece that failed in its own message: the conversion itself stays quiet.
TEST(ModelDxfLines, FailedConversionKeepsTheEarlierPiecesQuietly) {
    struct Case {
        const char* name;
        const char* flavour;
        int flags;
    } cases[] = {
        {"AAMA", "DXF-AAMA", 63},
        {"basic", "DXF-BASIC", 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZModel model;
        AddPieces(model, {Square(10), Lens(), Square(30)});
        model.m_DxfFlavour = c.flavour;
        for (int i : {0, 1, 2}) model.GetSelUnwrappedMeshIdxArr().push_back(i);
        if (std::string(c.flavour) == "DXF-BASIC") {
            // The basic dialect only fails on a piece without lines.
            model.GetUnwrappedMesh(1)->m_LineArr.clear();
        }
        platform::PromptRecorder prompts;
        EXPECT_FALSE(model.ConvertSubmesh2Lines(false, false));
        EXPECT_TRUE(prompts.Messages().empty());
        ASSERT_EQ(Sizes(model, 3), 3u);
        EXPECT_GT(model.m_DxfBoundLines[0].GetCount(), 0);
        EXPECT_EQ(model.m_DxfBoundLines[2].GetCount(), 0);
        EXPECT_TRUE(model.m_DxfBoundPts[2].empty());
    }
}

TEST(ModelDxfLines, FlagsReachEveryConverter) {
    ZModel model;
    AddPieces(model, {Square(10), Square(20)});
    platform::PromptRecorder prompts;
    // Bit 4 asks for the feature lines: without it the outline alone is converted.
    model.m_DxfFlags = 1;
    ASSERT_TRUE(model.ConvertSubmesh2Lines(false, false));
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_EQ(model.m_DxfBoundLines[i].GetCount(), 1);
        EXPECT_EQ(model.m_DxfFeaLines[i].GetCount(), 0);
    }
    model.m_DxfFlags = 5;
    ASSERT_TRUE(model.ConvertSubmesh2Lines(false, false));
    for (unsigned i = 0; i < 2; ++i) EXPECT_EQ(model.m_DxfFeaLines[i].GetCount(), 1);
    // Without bit 1 no AAMA outline can be made.
    model.m_DxfFlags = 4;
    EXPECT_FALSE(model.ConvertSubmesh2Lines(false, false));
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST(ModelDxfLines, NothingToConvertAndOtherDialects) {
    platform::PromptRecorder prompts;
    {
        // Only the work slot, or not even that: nothing to export, and no complaint.
        ZModel model;
        EXPECT_TRUE(model.ConvertSubmesh2Lines(false, false));
        EXPECT_EQ(Sizes(model, 0), 0u);
        model.ClearUnwrappedMesh(false);
        model.m_DxfBoundLines.resize(2);
        EXPECT_TRUE(model.ConvertSubmesh2Lines(false, false));
        EXPECT_EQ(Sizes(model, 0), 0u);
    }
    {
        // An unknown dialect leaves the sets as they were.
        ZModel model;
        AddPieces(model, {Square(10)});
        model.m_DxfFlavour = "DXF-R12";
        model.m_DxfInnerPts.resize(3);
        EXPECT_TRUE(model.ConvertSubmesh2Lines(false, false));
        EXPECT_EQ(model.m_DxfInnerPts.size(), 3u);
        EXPECT_EQ(model.m_DxfBoundLines.size(), 0u);
    }
    EXPECT_TRUE(prompts.Messages().empty());
    {
        // A selection naming the work slot or no piece at all converts nothing past it.
        for (int stale : {-1, 1, 7}) {
            ZModel model;
            AddPieces(model, {Square(10)});
            model.m_DxfFlavour = "DXF-BASIC";
            model.GetSelUnwrappedMeshIdxArr().push_back(0);
            model.GetSelUnwrappedMeshIdxArr().push_back(stale);
            EXPECT_FALSE(model.ConvertSubmesh2Lines(false, false)) << stale;
            EXPECT_GT(model.m_DxfBoundLines[0].GetCount(), 0);
        }
    }
}
