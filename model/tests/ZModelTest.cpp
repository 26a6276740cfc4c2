// The design model's container, layers, selection, pattern row, layout sheet, extents and texture
// scale.
#include <gtest/gtest.h>

#include "model/tests/ModelFixtures.h"
#include "qorb/DiskText.h"

using namespace qorb;
using namespace model_fixtures;

TEST(ZModelContainer, NewModelDefaults) {
    ZModel m;
    EXPECT_EQ(m.ClassID(), 0xC38866F1u);
    ASSERT_EQ(m.GetUnwrappedMeshSize(), 1);
    ASSERT_EQ(m.GetRefinedMeshSize(), 1);
    EXPECT_EQ(m.GetUnwrappedMesh(0)->GetVSize(), 0);
    EXPECT_EQ(m.GetLayersCount(), 1);
    ASSERT_EQ(m.m_LayerShow.size(), 1u);
    EXPECT_TRUE(m.IsLayerShow(0));
    EXPECT_EQ(m.GetLayerColor(0), 255ul);
    ASSERT_EQ(m.m_LayerNames.size(), 1u);
    EXPECT_EQ(m.m_LayerNames[0], "层 0");
    ASSERT_EQ(m.m_LineTypes.size(), 2u);
    EXPECT_EQ(m.m_LineTypes[0], "broken line");
    EXPECT_EQ(m.m_LineTypes[1], "real line");
    EXPECT_EQ(m.GetSelUnwrappedMeshIdx(), -1);
    EXPECT_FALSE(m.IsHasSelUnwrappedMesh());
    EXPECT_TRUE(m.IsShowFeatureLine());
    EXPECT_EQ(m.m_DxfFlags, 63);
    EXPECT_EQ(std::string(m.m_DxfFlavour), "DXF-AAMA");
    EXPECT_EQ(m.m_MaxMeshOps, 21);
    EXPECT_EQ(m.m_CurMeshOp, -1);
    EXPECT_EQ(m.m_CenterFrame[1].y, 1.0);
    EXPECT_EQ(m.m_CenterFrame[2].z, 1.0);
    EXPECT_EQ(m.GetNewFitSplineID(), 0);
    EXPECT_EQ(m.GetNewFitSplineID(), 1);
    EXPECT_EQ(m.GetNewFitSplineID(), 2);
    m.SetMaxFitSplineID(10);
    EXPECT_EQ(m.GetNewFitSplineID(), 10);
    std::unique_ptr<CObjectBase> made(m.CreateMe());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<ZModel*>(made.get())->GetUnwrappedMeshSize(), 1);
}

TEST(ZModelContainer, IndexOperationsOutOfRangeChangeNothing) {
    ZModel m;
    AddPieces(m, {1, 2});
    EXPECT_EQ(m.GetUnwrappedMesh(-1), nullptr);
    EXPECT_EQ(m.GetUnwrappedMesh(3), nullptr);
    EXPECT_EQ(m.GetRefined3DMesh(3), nullptr);
    EXPECT_NE(m.GetRefined3DMesh(2), nullptr);
    m.DelOneUnwrappedMesh(3);
    m.DelOneRefined3DMesh(-1);
    m.InsertOneUnwrappedMesh(5, Piece(9));  // refused, and not leaked
    m.InsertOneRefinedMesh(-1, Piece(9));
    m.SetOneFitspline(0, C3DSpline());
    m.DeleteOneFitSpline(0);
    EXPECT_EQ(m.GetUnwrappedMeshSize(), 3);
    EXPECT_EQ(m.GetRefinedMeshSize(), 3);
    EXPECT_EQ(m.GetUnwrappedMesh(1)->m_MeshId, 2);
    m.DelOneUnwrappedMesh(0);
    EXPECT_EQ(m.GetUnwrappedMesh(0)->m_MeshId, 2);
}

TEST(ZModelContainer, NewMeshIdAndClearing) {
    ZModel m;
    EXPECT_EQ(m.GetNewMeshId(), 1);  // only the work slot, id -1
    AddPieces(m, {3, 7, -1});
    EXPECT_EQ(m.GetNewMeshId(), 8);
    EXPECT_EQ(m.m_LastMeshId, 8);
    m.ClearUnwrappedMesh(false);
    EXPECT_EQ(m.GetUnwrappedMeshSize(), 0);
    EXPECT_EQ(m.GetRefinedMeshSize(), 0);
    EXPECT_EQ(m.GetNewMeshId(), 1);
    m.ClearUnwrappedMesh(true);
    ASSERT_EQ(m.GetUnwrappedMeshSize(), 1);
    ASSERT_EQ(m.GetRefinedMeshSize(), 1);
    EXPECT_EQ(m.GetUnwrappedMesh(0)->GetVSize(), 0);
}

// Two models never share a piece: both can be changed and destroyed on their own.
TEST(ZModelContainer, CopiesAreDeep) {
    auto original = std::make_unique<ZModel>();
    AddPieces(*original, {1, 2});
    original->AddLayer();
    ZModel copy(*original);
    ZModel assigned;
    assigned = *original;
    for (ZModel* c : {&copy, &assigned}) {
        ASSERT_EQ(c->GetUnwrappedMeshSize(), 3);
        ASSERT_EQ(c->GetRefinedMeshSize(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NE(c->GetUnwrappedMesh(i), original->GetUnwrappedMesh(i));
            EXPECT_EQ(c->GetUnwrappedMesh(i)->m_MeshId, original->GetUnwrappedMesh(i)->m_MeshId);
        }
        EXPECT_EQ(c->GetLayersCount(), 2);
    }
    copy.GetUnwrappedMesh(0)->m_MeshId = 42;
    EXPECT_EQ(original->GetUnwrappedMesh(0)->m_MeshId, 1);
    original.reset();
    EXPECT_EQ(assigned.GetUnwrappedMesh(1)->m_MeshId, 2);
    const ZModel& same = assigned;
    assigned = same;
    EXPECT_EQ(assigned.GetUnwrappedMesh(1)->m_MeshId, 2);
}

TEST(ZModelContainer, ModelMeshAndNetworks) {
    ZModel m;
    CToyMesh mesh(Grid(2, 2));
    mesh.m_MeshId = 5;
    m.SetZModelMesh(mesh);
    EXPECT_TRUE(m.Modified());
    EXPECT_EQ(m.Get3DMesh().m_MeshId, 5);
    m.SetModifiedFlag(false);
    m.SetZModelMesh(Grid(1, 1));  // only the mesh lists change
    EXPECT_TRUE(m.Modified());
    EXPECT_EQ(m.Get3DMesh().GetVSize(), 4);
    EXPECT_EQ(m.Get3DMesh().m_MeshId, 5);

    C3DLine line;
    line.id = 3;
    m.GetCutLine().AddCLine(line);
    m.GetCutLine().SetMaxId(3);
    m.BackupCutlines();
    m.ReplaceCutLineWithBackup();
    ASSERT_EQ(m.GetCutLine().GetCLineSize(), 1u);
    EXPECT_EQ(m.GetCutLine().GetCLine(0).id, 3);
    m.ClearCutLine();
    EXPECT_EQ(m.GetCutLine().GetCLineSize(), 0u);
    EXPECT_EQ(m.GetCutLine().GetMaxId(), 3);
    EXPECT_EQ(m.GetCutLineBak().GetCLineSize(), 1u);
}

// ---- layers and selection ----

TEST(ZModelLayers, LayerShowRuleAndNewLayer) {
    ZModel m;
    m.SetShowFeatureLine(false);
    EXPECT_FALSE(m.IsLayerShow(-1));
    m.SetShowFeatureLine(true);
    EXPECT_TRUE(m.IsLayerShow(-1));
    EXPECT_FALSE(m.IsLayerShow(-2));
    EXPECT_FALSE(m.IsLayerShow(1));  // the layer count
    m.AddLayer();
    EXPECT_EQ(m.GetLayersCount(), 2);
    EXPECT_TRUE(m.IsLayerShow(1));
    EXPECT_EQ(m.GetLayerColor(1), 0xFFFF00ul);
    ASSERT_EQ(m.m_LayerNames.size(), 2u);
    EXPECT_EQ(m.m_LayerNames[1], "瞾E1");
    EXPECT_EQ(ToDisk(m.m_LayerNames[1].view()), "\xB2\x81" "E1");
    EXPECT_EQ(m.GetLayerColor(7), 0ul);
    m.SetLayerColor(7, 1);  // out of range: nothing
    m.SetLayerLineType(0, String("dots"));
    EXPECT_EQ(m.m_LineTypes[0], "dots");
}

TEST(ZModelLayers, VisibleSelectionFollowsHiddenLayers) {
    ZModel m;
    m.AddLayer();
    m.InsertOneUnwrappedMesh(0, Piece(1, 0));
    m.InsertOneUnwrappedMesh(1, Piece(2, 1));
    m.SetSelUnwrappedMeshIdx(1);
    m.AddSelUnwrappedMeshIdx(0);
    m.AddSelUnwrappedMeshIdx(1);

    m.SetLayerHide(1);
    EXPECT_EQ(m.GetSelUnwrappedMeshIdx(), -1);
    EXPECT_EQ(m.m_SelMeshIdxSet, 1);
    ASSERT_EQ(m.GetSelUnwrappedMeshIdxArr().size(), 1u);
    EXPECT_EQ(m.GetSelUnwrappedMeshIdxArr()[0], 0);
    EXPECT_EQ(m.m_SelMeshIdxArrAll.size(), 2u);
    EXPECT_FALSE(m.IsAllMeshesHidden());

    m.SetLayerShow(1);
    EXPECT_EQ(m.GetSelUnwrappedMeshIdx(), 1);
    EXPECT_EQ(m.GetSelUnwrappedMeshIdxArr().size(), 2u);

    // Hiding the others and putting the flags back: the selection stays as computed meanwhile.
    m.SetCurLayerId(0);
    m.HideOtherLayers();
    EXPECT_FALSE(m.IsLayerShow(1));
    EXPECT_EQ(m.GetSelUnwrappedMeshIdx(), -1);
    m.ResetLayersState();
    EXPECT_TRUE(m.IsLayerShow(1));
    EXPECT_EQ(m.GetSelUnwrappedMeshIdx(), -1);
    m.ModifyPickFlagOfHiddenLayer();
    EXPECT_EQ(m.GetSelUnwrappedMeshIdx(), 1);

    m.SetLayerHide(0);
    m.SetLayerHide(1);
    EXPECT_TRUE(m.IsAllMeshesHidden());  // the work slot is on layer 0 too
}

TEST(ZModelLayers, ResetWithoutSavedFlagsKeepsTheLayers) {
    ZModel m;
    m.AddLayer();
    m.SetLayerHide(1);
    m.ResetLayersState();
    ASSERT_EQ(m.m_LayerShow.size(), 2u);
    EXPECT_FALSE(m.IsLayerShow(1));
    m.HideOtherLayers();
    m.AddLayer();  // added while the others are hidden keeps its own flag
    m.ResetLayersState();
    ASSERT_EQ(m.m_LayerShow.size(), 3u);
    EXPECT_TRUE(m.IsLayerShow(0));
    EXPECT_FALSE(m.IsLayerShow(1));
    EXPECT_TRUE(m.IsLayerShow(2));
}

TEST(ZModelLayers, SelectionListOperations) {
    ZModel m;
    AddPieces(m, {1, 2});
    m.SetSelUnwrappedMeshIdx(1);
    m.AddSelUnwrappedMeshIdx(1);
    m.AddSelUnwrappedMeshIdx(1);
    EXPECT_EQ(m.m_SelMeshIdxArr.size(), 2u);
    EXPECT_EQ(m.m_SelMeshIdxArrAll.size(), 2u);
    EXPECT_FALSE(m.DelSelUnwrappedMeshIdx(0));
    EXPECT_TRUE(m.DelSelUnwrappedMeshIdx(1));
    EXPECT_EQ(m.m_SelMeshIdxArr.size(), 1u);
    EXPECT_EQ(m.m_SelMeshIdxArrAll.size(), 1u);
    m.ClearSelUnwrappedMeshIdxArr();
    EXPECT_TRUE(m.m_SelMeshIdxArr.empty());
    EXPECT_TRUE(m.m_SelMeshIdxArrAll.empty());
    EXPECT_EQ(m.m_SelMeshIdxSet, -1);
    EXPECT_EQ(m.GetSelUnwrappedMeshIdx(), 1);
}

// ---- patterns, layout, extents ----

TEST(ZModelPatterns, RowOfPatternsTenUnitsApart) {
    ZModel m;
    m.m_XPatterns.push_back(Pattern(1, 5, 3, 105, 13));
    m.m_XPatterns.push_back(Pattern(2, -40, -7, 10, 1));
    m.m_XPatterns.push_back(Pattern(3, 0, 0, 20, 30));
    m.AdjustXPatPosition();
    const double want[3][2] = {{0, 100}, {110, 160}, {170, 190}};
    for (int i = 0; i < 3; ++i) {
        CPattern& p = m.GetPattern(i);
        p.m_bBoxValid = false;
        p.CalBox();
        EXPECT_NEAR(p.m_Box[0], want[i][0], 1e-4) << i;
        EXPECT_NEAR(p.m_Box[2], want[i][1], 1e-4) << i;
        EXPECT_NEAR(p.m_Box[1] + p.m_Box[3], 0, 1e-4) << i;
    }
    EXPECT_EQ(m.GetPatternFromMeshID(2), &m.GetPattern(1));
    EXPECT_EQ(m.GetPatternFromMeshID(9), nullptr);
    m.GetPattern(2).m_bSelected = true;
    EXPECT_EQ(m.GetPickedPatternCount(), 1);
    CPattern extra = Pattern(4, 0, 0, 1, 1);
    m.InsertOneXPattern(9, extra);
    m.DelXPattern(-1);
    EXPECT_EQ(m.GetPatternCount(), 3);
}

TEST(ZModelPatterns, RebuildTakesOnePatternPerDesignPiece) {
    ZModel m;
    EXPECT_FALSE(m.DeleteXPattern(0));
    EXPECT_EQ(m.GetPatternCount(), 0);
    AddPieces(m, {4, 6});
    EXPECT_FALSE(m.DeleteXPattern(0));
    ASSERT_EQ(m.GetPatternCount(), 2);
    EXPECT_EQ(m.GetPattern(0).m_MeshId, 4);
    EXPECT_EQ(m.GetPattern(1).m_MeshId, 6);
    EXPECT_EQ(m.GetZMeshFromPatternID(6), m.GetUnwrappedMesh(1));
    EXPECT_EQ(m.GetZMeshFromPatternID(5), nullptr);
}

TEST(ZModelPatterns, LayoutSheetFirstTimeAndAfter) {
    ZModel m;
    m.m_XPatterns.push_back(Pattern(1, 0, 0, 10, 10));
    m.m_XPatterns[0].m_bSelected = true;
    m.m_XPatterns[0].m_LocFaceId = 2;
    m.m_SheetWidth = 900;
    m.InitLayout(1.0);
    const Pnt3 want[6] = {Pnt3(10000, 900, 0), Pnt3(0, 900, 0), Pnt3(0, 0, 0),
                          Pnt3(10000, 0, 0),   Pnt3(0, 900, 0), Pnt3(0, 0, 0)};
    for (int i = 0; i < 6; ++i) EXPECT_PNT_NEAR(m.m_SheetFrame[i], want[i], 0);
    ASSERT_EQ(m.m_LayoutPatterns.size(), 1u);
    EXPECT_EQ(m.m_LayoutPatterns[0].m_MeshId, 1);
    EXPECT_EQ(m.m_LayoutPatterns[0].m_LocFaceId, 2);
    EXPECT_FALSE(m.m_LayoutPatterns[0].m_bSelected);
    EXPECT_TRUE(m.m_bLayoutInitialized);

    m.m_XPatterns.push_back(Pattern(2, 0, 0, 5, 5));
    m.m_SheetWidth = 100;
    m.InitLayout(2.0);  // appends, frame untouched
    ASSERT_EQ(m.m_LayoutPatterns.size(), 2u);
    EXPECT_EQ(m.m_LayoutPatterns[1].m_MeshId, 2);
    EXPECT_PNT_NEAR(m.m_SheetFrame[0], want[0], 0);
}

TEST(ZModelExtents, ModelBoxOnceAndPieceRectangles) {
    ZModel m;
    m.GetBoxOfModel();
    EXPECT_TRUE(m.m_bModelBoxValid);
    m.SetZModelMesh(Grid(2, 3));
    m.GetBoxOfModel();
    EXPECT_EQ(m.m_ModelBox[3], 0.0);  // nothing computed until the flag is cleared
    m.m_bModelBoxValid = false;
    m.GetBoxOfModel();
    const double want[6] = {0, 0, 0, 2, 3, 0};  // z max, z min, x min, x max, y max, y min
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m.m_ModelBox[i], want[i]) << i;

    ZModel one;
    AddPieces(one, {1});
    EXPECT_EQ(one.GetOtherMeshBoxRect(0), CRect(1000000, -1000000, -1000000, 1000000));
    EXPECT_EQ(one.GetUnwrappedMeshBoxRect(1), CRect(10000, -10000, -10000, 10000));  // the work slot
    one.GetUnwrappedMesh(0)->m_SplineVarray[0] = Spline({Pnt3(1.7, -2.5, 0), Pnt3(30.2, 4.9, 0)});
    EXPECT_EQ(one.GetUnwrappedMeshBoxRect(0), CRect(1, 4, 30, -2));  // truncated toward zero
    AddPieces(one, {2});
    // Piece 1's boundary vertices (a 1 x 1 grid) and its spline to (1, 1).
    EXPECT_EQ(one.GetOtherMeshBoxRect(0), CRect(0, 1, 1, 0));
}

TEST(ZModelTexture, TextureLengthAndTransfer) {
    ZModel m;
    m.CalTextureLength(1);
    EXPECT_EQ(m.m_TexLength, 1.0);
    EXPECT_FALSE(m.m_bTexLengthCalculated);
    m.SetZModelMesh(Grid(3, 4));
    m.CalTextureLength(1);
    EXPECT_NEAR(m.m_TexLength, 0.2 * 5.0, 1e-12);
    EXPECT_TRUE(m.m_bTexLengthCalculated);
    m.CalTextureLength(-1);
    double sum = 0;
    const ZBaseMesh& g = m.Get3DMesh();
    for (const ZEdge& e : g.m_edges) sum += (g.GetV(e.GetIndex(0)).Co3d() - g.GetV(e.GetIndex(1)).Co3d()).GetLength();
    EXPECT_NEAR(m.m_TexLength, 5.0 * sum / g.GetESize(), 1e-12);

    // Piece vertex j carries its texture coordinates to model vertex m_Ntoo[j]; an entry that names
    // no model vertex (a damaged file) is passed over.
    AddPieces(m, {1});
    CToyMesh* p = m.GetUnwrappedMesh(0);
    for (int j = 0; j < p->GetVSize(); ++j) {
        p->GetV(j).UV() = Pnt2(0.1 * j, 0.5);
        p->m_Ntoo.push_back(j == 2 ? 100000 : j + 10);
    }
    m.SetTextureOnOriginalModel(-1);
    EXPECT_NEAR(m.Get3DMesh().GetV(13).UV().x, 0.3, 1e-12);
    EXPECT_EQ(m.Get3DMesh().GetV(12).UV().x, 0.0);
}
