// The undo history: the ring and its channels, the ownership of added and removed pieces, the
// availability tests, and undo and redo of the per-piece lists, moves, model shape and textures.
#include <gtest/gtest.h>

#include <cmath>

#include "ui/doc/tests/UndoFixture.h"

using namespace undotest;
using qorb::cvector;
using qorb::Pnt3;

namespace {

using UndoRing = UndoFixture;

TEST_F(UndoRing, FreshResetHasNothingToUndo) {
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_FALSE(history.Undo());
    EXPECT_FALSE(history.Redo());
    EXPECT_EQ(history.GetCurrentStep(), -1);
    EXPECT_EQ(history.GetChannelIndex(57), -1);
    // Before any reset the history records nothing.
    CUndoHistory unready;
    unready.Record(57, nullptr, nullptr);
    EXPECT_EQ(unready.GetUndoDepth(), 0);
    EXPECT_EQ(unready.GetDocument(), nullptr);
}

TEST_F(UndoRing, TwentyFirstStepReusesTheOldestAndDeletesItsRemovedPieces) {
    AddPieces({1, 2});
    RecordRemove({1});  // step 0: the history now owns piece 1
    EXPECT_EQ(PieceIds(), std::vector<int>({2}));
    for (int i = 1; i < 20; ++i) RecordButtonHoles(57, {2}, float(i));
    EXPECT_EQ(history.GetUndoDepth(), 20);
    EXPECT_EQ(history.GetCurrentStep(), 19);
    // The 21st step overwrites slot 0; the removed piece goes with it (the leak checker would see it).
    RecordButtonHoles(58, {2}, 20);
    EXPECT_EQ(history.GetUndoDepth(), 20);
    EXPECT_EQ(history.GetCurrentStep(), 0);
    EXPECT_EQ(Vec(history.GetStepCodes(0)), std::vector<int>({58}));
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(history.Undo());
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.Undo());
    // Twenty undos take back the twenty button holes; the removal is no longer in the history.
    EXPECT_TRUE(PieceWithId(2)->m_ButtonHoles.empty());
    EXPECT_EQ(PieceIds(), std::vector<int>({2}));
    EXPECT_EQ(history.GetRedoDepth(), 20);
}

// Overwriting a removal step whose piece vector was empty must not release the pieces of a newer
// removal (each step keeps its own pieces slot).
TEST_F(UndoRing, EmptyRemovalLeavesANewerRemovalsPieces) {
    AddPieces({1, 5});
    history.Record(42, nullptr, nullptr);  // nothing removed
    RecordRemove({5});
    for (int i = 2; i < 21; ++i) RecordButtonHoles(57, {1}, float(i));
    EXPECT_EQ(history.GetUndoDepth(), 20);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(history.Undo());
    EXPECT_EQ(PieceIds(), std::vector<int>({1, 5}));
    EXPECT_EQ(PieceWithId(5)->GetVSize(), 3);
    EXPECT_FALSE(history.CanUndo());
}

TEST_F(UndoRing, RecordingAfterUndosDropsTheRedoStepsAndTheirAddedPieces) {
    AddPieces({1});
    RecordAdd({5});
    RecordButtonHoles(57, {1}, 1);
    RecordButtonHoles(57, {1}, 2);
    RecordButtonHoles(57, {1}, 3);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(history.Undo());  // piece 5 leaves the model: the history owns it
    EXPECT_EQ(PieceIds(), std::vector<int>({1}));
    EXPECT_EQ(history.GetRedoDepth(), 4);
    RecordButtonHoles(59, {1}, 9);
    EXPECT_EQ(history.GetRedoDepth(), 0);
    EXPECT_EQ(history.GetUndoDepth(), 1);
    EXPECT_FALSE(history.Redo());
    ASSERT_EQ(PieceWithId(1)->m_ButtonHoles.size(), 1u);
    EXPECT_EQ(PieceWithId(1)->m_ButtonHoles[0].holeLength, 9.0f);
}

TEST_F(UndoRing, CodeListsFillOneSlotPerCode) {
    AddPieces({7, 9});
    // [2, 7]: one cut-line slot and one 3D-notch slot with the ids.
    qorb::C3DLine line;
    line.id = 1;
    Pending().cutlines.lines.push_back(line);
    Pending().cutlines.lineKinds.push_back(3);
    Pending().notches3D.resize(4);
    Pending().notches3D[2].push_back(qorb::CNotch3D());
    Pending().notchPieces = Ids({7, 9});
    Pending().notchChanged = true;
    const cvector<int> ids = Ids({7, 9}), codes = Ids({2, 7});
    model->GetCutLine().AddCLine(line);
    history.Record(-1, &ids, &codes);
    EXPECT_EQ(Vec(history.GetStepCodes(0)), std::vector<int>({2, 7}));
    EXPECT_EQ(history.GetChannelIndex(2), 0);
    EXPECT_EQ(history.GetChannelIndex(7), 0);
    EXPECT_EQ(history.GetChannelIndex(44), -1);
    // Recording took the pending data and emptied it.
    EXPECT_TRUE(Pending().cutlines.lines.empty());
    EXPECT_TRUE(Pending().notches3D.empty());
    EXPECT_TRUE(Pending().notchPieces.empty());
    EXPECT_FALSE(Pending().notchChanged);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(model->GetCutLine().clines.size(), 0u);
    EXPECT_TRUE(PieceWithId(7)->m_Notch3D.empty());
    EXPECT_TRUE(PieceWithId(9)->m_Notch3D.empty());
    EXPECT_EQ(history.GetChannelIndex(7), 19);
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(PieceWithId(7)->m_Notch3D.size(), 1u);
    EXPECT_EQ(model->GetCutLine().clines.size(), 1u);

    // 44 twice: two slots of the 2D-lines channel for one step.
    const cvector<int> twice = Ids({44, 44});
    history.Record(-1, &ids, &twice);
    EXPECT_EQ(history.GetChannelIndex(44), 1);
    // 59 alone fills the button-hole channel as 57 does.
    RecordButtonHoles(59, {7}, 1);
    EXPECT_EQ(history.GetChannelIndex(57), 0);
}

TEST_F(UndoRing, CanUndoBySplitMode) {
    AddPieces({1});
    const cvector<int> ids = Ids({1});
    struct Case {
        cvector<int> codes;
        bool mode[3];  // CanUndo in split modes 0, 1, 2
    } cases[] = {
        {Ids({27, 33}), {true, true, true}},   // 27 decides at once
        {Ids({33}), {false, true, true}},
        {Ids({2}), {true, false, true}},
        {Ids({2, 44}), {false, false, true}},
        {Ids({57, 2}), {true, true, true}},
    };
    for (const Case& c : cases) {
        history.Record(-1, &ids, &c.codes);
        for (int mode = 0; mode < 3; ++mode) {
            doc->m_nSplitWindowMode = mode;
            EXPECT_EQ(history.CanUndo(), c.mode[mode]) << "mode " << mode << " first code " << c.codes[0];
        }
        doc->m_nSplitWindowMode = 2;
        ASSERT_TRUE(history.Undo());
        for (int mode = 0; mode < 3; ++mode) {
            doc->m_nSplitWindowMode = mode;
            EXPECT_EQ(history.CanRedo(), c.mode[mode]) << "redo, mode " << mode;
        }
        doc->m_nSplitWindowMode = 2;
        ASSERT_TRUE(history.Redo());
    }
}

TEST_F(UndoRing, ResetWithoutDocumentKeepsTheDocument) {
    AddPieces({1});
    RecordButtonHoles(57, {1}, 1);
    history.Reset(nullptr);
    EXPECT_EQ(history.GetDocument(), doc.get());
    EXPECT_EQ(history.GetUndoDepth(), 0);
    EXPECT_FALSE(history.CanUndo());
    RecordButtonHoles(57, {1}, 2);
    EXPECT_TRUE(history.CanUndo());
}

TEST_F(UndoRing, ClearDeletesOnlyThePiecesTheHistoryOwns) {
    AddPieces({1, 2, 3, 4});
    RecordAdd({10});    // can be undone: piece 10 stays in the model
    RecordRemove({2});  // can be undone: the history owns piece 2, Clear deletes it
    RecordAdd({11});    // undone below: the history owns piece 11, Clear deletes it
    RecordRemove({3});  // undone below: piece 3 is back in the model
    ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(PieceIds(), std::vector<int>({1, 3, 4, 10}));
    EXPECT_TRUE(history.Clear());
    EXPECT_EQ(history.GetCurrentStep(), -1);
    EXPECT_FALSE(history.CanRedo());
    // The model's pieces are whole (the address checker would see a deleted one; the leak checker
    // an owned one left behind).
    for (int id : {1, 3, 4, 10}) EXPECT_EQ(PieceWithId(id)->GetVSize(), 3);
    EXPECT_EQ(model->GetRefinedMeshSize(), model->GetUnwrappedMeshSize());
    EXPECT_EQ(model->GetPatternCount(), 4);
}

// Code 42 undone on a model with pieces 10, 20, 30 and the work slot.
TEST_F(UndoRing, PiecesPutBackInIdOrderBeforeTheWorkSlot) {
    struct Case {
        int id;
        std::vector<int> order;
    } cases[] = {{25, {10, 20, 25, 30}}, {5, {5, 10, 20, 30}}, {40, {10, 20, 30, 40}}, {15, {10, 15, 20, 30}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        history.Reset(doc.get());
        model = doc->State().NewModel();
        AddPieces({10, 20, 30, c.id});
        RecordRemove({c.id});
        ASSERT_TRUE(history.Undo());
        EXPECT_EQ(PieceIds(), c.order);
        // The refined mesh and the pattern go to the same index.
        for (int i = 0; i + 1 < model->GetUnwrappedMeshSize(); ++i) {
            EXPECT_EQ(model->GetRefined3DMesh(i)->m_MeshId, c.order[i]);
            EXPECT_EQ(model->GetPattern(i).m_MeshId, c.order[i]);
        }
        EXPECT_EQ(model->GetUnwrappedMesh(4)->m_MeshId, -1);  // the work slot stays last
        ASSERT_TRUE(history.Redo());
        EXPECT_EQ(PieceIds(), std::vector<int>({10, 20, 30}));
        EXPECT_EQ(model->GetPatternCount(), 3);
    }
    // With only the work slot the piece goes to index 0.
    history.Reset(doc.get());
    model = doc->State().NewModel();
    RecordAdd({7});
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(model->GetUnwrappedMeshSize(), 1);
    EXPECT_EQ(model->GetPatternCount(), 0);
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(PieceIds(), std::vector<int>({7}));
    EXPECT_EQ(model->GetRefinedMeshSize(), 2);
    EXPECT_EQ(model->GetPatternCount(), 1);
}

TEST_F(UndoRing, UndoOfRemovalClearsTheSelection) {
    AddPieces({1, 2});
    model->SetSelUnwrappedMeshIdx(1);
    model->AddSelUnwrappedMeshIdx(1);
    RecordRemove({2});
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(model->GetSelUnwrappedMeshIdx(), -1);
    EXPECT_TRUE(model->GetSelUnwrappedMeshIdxArr().empty());
}

using UndoLists = UndoFixture;

TEST_F(UndoLists, PerPieceListsByIdPosition) {
    AddPieces({7, 9});
    PieceWithId(9)->m_ButtonHoles.push_back(qorb::_ButtonHole());
    // 57 with ids [7, 9]: undo gives 7 list 0 and 9 list 1, redo lists 2 and 3.
    RecordButtonHoles(57, {7, 9}, 4);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(PieceWithId(7)->m_ButtonHoles.size(), 0u);
    EXPECT_EQ(PieceWithId(9)->m_ButtonHoles.size(), 1u);
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(PieceWithId(7)->m_ButtonHoles.size(), 1u);
    EXPECT_EQ(PieceWithId(9)->m_ButtonHoles.size(), 2u);

    // 12 with ids [7, 9] is a first-id family: only piece 7 changes.
    const cvector<int> ids = Ids({7, 9});
    cvector<qorb::CFreehandLine> one;
    one.push_back(qorb::CFreehandLine());
    Pending().m_PencilBackups.push_back(cvector<qorb::CFreehandLine>());
    Pending().m_PencilBackups.push_back(one);
    PieceWithId(7)->m_PencilLines = one;
    PieceWithId(9)->m_PencilLines = one;
    history.Record(12, &ids, nullptr);
    ASSERT_TRUE(history.Undo());
    EXPECT_TRUE(PieceWithId(7)->m_PencilLines.empty());
    EXPECT_EQ(PieceWithId(9)->m_PencilLines.size(), 1u);
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(PieceWithId(7)->m_PencilLines.size(), 1u);

    // An id without a piece is skipped, the others restored.
    const cvector<int> gone = Ids({8, 9});
    Pending().texts.resize(4);
    Pending().texts[3].push_back(qorb::C2DText());
    history.Record(54, &gone, nullptr);
    ASSERT_TRUE(history.Redo() == false);
    ASSERT_TRUE(history.Undo());
    EXPECT_TRUE(PieceWithId(9)->m_Texts.empty());
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(PieceWithId(9)->m_Texts.size(), 1u);
}

TEST_F(UndoLists, TwoListCodesRestoreBothListsInCodeOrder) {
    AddPieces({3});
    qorb::CToyMesh* p = PieceWithId(3);
    const cvector<int> ids = Ids({3});
    // Before: no line and no spline; after: one each.
    Pending().lines2D.resize(2);
    Pending().splines2D.resize(2);
    Pending().lines2D[1].push_back(qorb::CLineArray2D());
    Pending().splines2D[1].push_back(qorb::CSpline());
    p->m_LineArr = Pending().lines2D[1];
    p->m_SplineVarray = Pending().splines2D[1];
    const cvector<int> codes = Ids({44, 46});
    history.Record(-1, &ids, &codes);
    EXPECT_EQ(history.GetChannelIndex(44), 1);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(history.GetChannelIndex(44), -1 + 20);
    EXPECT_TRUE(p->m_LineArr.empty());
    EXPECT_TRUE(p->m_SplineVarray.empty());
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(history.GetChannelIndex(44), 1);
    EXPECT_EQ(p->m_LineArr.size(), 1u);
    EXPECT_EQ(p->m_SplineVarray.size(), 1u);

    // Grain lines with their points, the same way.
    Pending().grainLines.resize(2);
    Pending().grainPoints.resize(2);
    Pending().grainLines[1].push_back(qorb::C3DLine());
    Pending().grainPoints[1].push_back(Pnt3(1, 2, 0));
    p->m_GLines2D = Pending().grainLines[1];
    p->m_GLine2DPts = Pending().grainPoints[1];
    history.Record(22, &ids, nullptr);
    ASSERT_TRUE(history.Undo());
    EXPECT_TRUE(p->m_GLines2D.empty());
    EXPECT_TRUE(p->m_GLine2DPts.empty());
}

TEST_F(UndoLists, MovesAndRotationsGoBackAndForth) {
    AddPieces({1, 2});
    qorb::CToyMesh* p = PieceWithId(1);
    const cvector<int> ids = Ids({1});
    p->Translate(Pnt3(8, 4, 0));
    Pending().pieceMove = Pnt3(8, 4, 0);
    model->SetSelUnwrappedMeshIdx(0);
    history.Record(34, &ids, nullptr);
    EXPECT_EQ(Pending().pieceMove.x, 0);
    ASSERT_TRUE(history.Undo());
    EXPECT_NEAR(p->GetV(1).Co2d().x, 40, 1e-12);
    EXPECT_EQ(PieceWithId(2)->GetV(1).Co2d().x, 40);
    EXPECT_EQ(model->GetSelUnwrappedMeshIdx(), -1);
    model->SetSelUnwrappedMeshIdx(0);
    ASSERT_TRUE(history.Redo());
    EXPECT_NEAR(p->GetV(1).Co2d().x, 48, 1e-12);
    EXPECT_EQ(model->GetSelUnwrappedMeshIdx(), 0);  // only the undo clears it

    // 33: a quarter turn about the origin and back.
    p->Rotate(M_PI / 2, Pnt3());
    Pending().pieceCentre = Pnt3();
    Pending().pieceAngle = M_PI / 2;
    history.Record(33, &ids, nullptr);
    ASSERT_TRUE(history.Undo());
    EXPECT_NEAR(p->GetV(1).Co2d().x, 48, 1e-9);
    EXPECT_NEAR(p->GetV(1).Co2d().y, 4, 1e-9);

    // 37: the seam-chart patterns with the ids; undo clears every pattern's picked flag.
    for (int id : {1, 1, 2}) {
        qorb::CPattern pat = PatternOf(id);
        pat.SetSelectionStatus(true);
        model->m_SmctPatterns.push_back(pat);
    }
    Pending().chartMove = Pnt3(5, 0, 0);
    history.Record(37, &ids, nullptr);
    ASSERT_TRUE(history.Undo());
    for (const qorb::CPattern& pat : model->m_SmctPatterns) EXPECT_FALSE(pat.GetSelectionStatus());
    for (qorb::CPattern& pat : model->m_SmctPatterns) pat.SetSelectionStatus(true);
    ASSERT_TRUE(history.Redo());
    for (const qorb::CPattern& pat : model->m_SmctPatterns) EXPECT_TRUE(pat.GetSelectionStatus());
}

using UndoShape = UndoFixture;

// A model mesh of two triangles with a texture-paint record per face and one cut line.
void ShapeModel(qorb::ZModel& m) {
    std::unique_ptr<qorb::CToyMesh> tri(Piece(0));
    m.m_Model.GetDataFromZBaseMesh(*tri);
    qorb::ZFace f;
    f.SetVertex(1, 2, 0);
    m.m_Model.SetF(f);
    m.m_Model.m_TexPaint.m_FaceRecords.resize(2);
    qorb::C3DLine l;
    l.id = 4;
    m.GetCutLine().AddCLine(l);
}

_CutlineSnapshot ShapeOf(const qorb::ZModel& m) {
    _CutlineSnapshot s;
    for (const qorb::ZVert& v : m.m_Model.m_vertices) s.vertices.push_back(v.Co3d());
    s.facePaint = m.m_Model.m_TexPaint.m_FaceRecords;
    s.lines = m.GetCutLine().clines;
    s.splines = m.m_FitSplines;
    return s;
}

TEST_F(UndoShape, ModelShapeRestoresWhatFitsTheMesh) {
    ShapeModel(*model);
    Pending().m_TransformSnapshots.push_back(ShapeOf(*model));
    // The deformation moves a vertex, paints a face and bends the line.
    model->m_Model.m_vertices[1].Co3d() = Pnt3(50, 1, 2);
    model->m_Model.m_TexPaint.m_FaceRecords[1].x = 32;
    model->GetCutLine().clines[0].cpt[0] = Pnt3(1, 1, 1);
    Pending().m_TransformSnapshots.push_back(ShapeOf(*model));
    // The record before holds fewer cut lines than the model has: the lines stay.
    Pending().m_TransformSnapshots[0].lines.clear();
    history.Record(49, nullptr, nullptr);
    EXPECT_TRUE(Pending().m_TransformSnapshots.empty());
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(model->m_Model.m_vertices[1].Co3d().x, 40);
    EXPECT_EQ(model->m_Model.m_TexPaint.m_FaceRecords[1].x, 0);
    EXPECT_EQ(model->GetCutLine().clines[0].cpt[0].x, 1);
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(model->m_Model.m_vertices[1].Co3d().x, 50);
    EXPECT_EQ(model->m_Model.m_TexPaint.m_FaceRecords[1].x, 32);

    // Records that do not fit the mesh (a vertex or a face more) change nothing there and read
    // nothing out of range.
    _CutlineSnapshot big = ShapeOf(*model);
    big.vertices.push_back(Pnt3(9, 9, 9));
    big.facePaint.push_back(qorb::_TexPaintRecord());
    big.vertices[1] = Pnt3(0, 0, 0);
    big.facePaint[1].x = 7;
    Pending().m_TransformSnapshots.push_back(big);
    Pending().m_TransformSnapshots.push_back(ShapeOf(*model));
    history.Record(49, nullptr, nullptr);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(model->m_Model.m_vertices[1].Co3d().x, 50);
    EXPECT_EQ(model->m_Model.m_TexPaint.m_FaceRecords[1].x, 32);
}

// A step that made its lines again gives back lists of another length whole, both ways; on a mesh
// it does not fit it leaves them alone still.
TEST_F(UndoShape, ModelShapeWithRemadeLinesGivesTheListsBackWhole) {
    ShapeModel(*model);
    _CutlineSnapshot before = ShapeOf(*model);
    before.linesRemade = true;
    // The line with id 4 is replaced by two with new ids.
    model->GetCutLine().clines.clear();
    for (int id : {7, 8}) {
        qorb::C3DLine l;
        l.id = id;
        model->GetCutLine().AddCLine(l);
    }
    _CutlineSnapshot after = ShapeOf(*model);
    after.linesRemade = true;
    Pending().m_TransformSnapshots.push_back(before);
    Pending().m_TransformSnapshots.push_back(after);
    history.Record(49, nullptr, nullptr);
    ASSERT_TRUE(history.Undo());
    ASSERT_EQ(model->GetCutLine().clines.size(), 1u);
    EXPECT_EQ(model->GetCutLine().clines[0].id, 4);
    EXPECT_NE(model->GetCutLine().GetCLineById(4), nullptr);
    ASSERT_TRUE(history.Redo());
    ASSERT_EQ(model->GetCutLine().clines.size(), 2u);
    EXPECT_EQ(model->GetCutLine().clines[1].id, 8);

    before.vertices.push_back(Pnt3(9, 9, 9));
    Pending().m_TransformSnapshots.push_back(before);
    Pending().m_TransformSnapshots.push_back(after);
    history.Record(49, nullptr, nullptr);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(model->GetCutLine().clines.size(), 2u);
}

TEST_F(UndoShape, FaceFlagsOnlyWhenTheListFitsTheFaces) {
    ShapeModel(*model);
    cvector<unsigned char> shown(2, 1), half(2, 1), wrong(3, 0);
    half[1] = 0;
    Pending().faceFlags.push_back(shown);
    Pending().faceFlags.push_back(half);
    model->m_Model.m_faces[1].GetVisible() = false;
    history.Record(48, nullptr, nullptr);
    ASSERT_TRUE(history.Undo());
    EXPECT_TRUE(model->m_Model.m_faces[1].GetVisible());
    ASSERT_TRUE(history.Redo());
    EXPECT_FALSE(model->m_Model.m_faces[1].GetVisible());
    Pending().faceFlags.push_back(wrong);
    Pending().faceFlags.push_back(half);
    history.Record(48, nullptr, nullptr);
    ASSERT_TRUE(history.Undo());
    EXPECT_FALSE(model->m_Model.m_faces[1].GetVisible());
    EXPECT_TRUE(model->m_Model.m_faces[0].GetVisible());
}

using UndoTextures = UndoFixture;

CTexRecord Placement(Pnt3 scale, Pnt3 move, double angle) {
    CTexRecord r;
    r.texture = 2;
    r.fileName = "cloth.bmp";
    r.scale = scale;
    r.translation = move;
    r.angle = angle;
    return r;
}

TEST_F(UndoTextures, AbsolutePlacementWithinTheTolerance) {
    AddPieces({1});
    model->m_TexLength = 100.7;  // divides by 100
    qorb::CToyMesh* p = PieceWithId(1);
    const cvector<int> ids = Ids({1});
    struct Case {
        Pnt3 scale;
        double angle;
        double u1;  // texture s of vertex 1 after the undo
    } cases[] = {
        {{1.00005, 1, 1}, 0, 0.4},        // equal within 0.0001: the coordinates only reset
        {{2, 2, 1}, 0, 0.8 - 0.4 / 3},     // scaled about the mean s c = 0.4 / 3: c + 2 (0.4 - c)
        {{1, 1, 1}, M_PI, 0.4 / 3 * 2 - 0.4},
    };
    for (const Case& c : cases) {
        p->m_TexScale = Pnt3(1, 1, 1);
        p->m_TexOffset = Pnt3();
        p->m_TexAngle = 0;
        Pending().texRecords.push_back(Placement(c.scale, Pnt3(), c.angle));
        Pending().texRecords.push_back(Placement(Pnt3(1, 1, 1), Pnt3(), 0));
        history.Record(27, &ids, nullptr);
        ASSERT_TRUE(history.Undo());
        EXPECT_EQ(p->GetTexIdx(), 2);
        EXPECT_EQ(std::string(p->GetTexFileName().c_str()), "cloth.bmp");
        EXPECT_NEAR(p->GetV(1).UV().x, c.u1, 1e-12) << c.scale.x << " " << c.angle;
        ASSERT_TRUE(history.Redo());
        EXPECT_EQ(p->m_TexScale.x, 1);
    }
}

TEST_F(UndoTextures, RelativePlacementUndoesTheChange) {
    AddPieces({1});
    model->m_TexLength = 100;
    qorb::CToyMesh* p = PieceWithId(1);
    p->CalculateVertST(100);
    const cvector<int> ids = Ids({1});
    // The edit doubled the scale and moved the texture by 10 along x.
    Pending().texRecords.push_back(Placement(Pnt3(1, 1, 1), Pnt3(), 0));
    Pending().texRecords.push_back(Placement(Pnt3(2, 2, 1), Pnt3(10, 0, 0), 0));
    const double s1 = p->GetV(1).UV().x, c = s1 / 3;
    history.Record(29, &ids, nullptr);
    ASSERT_TRUE(history.Undo());
    // Halved about the mean, then moved by the texture displacement in texture units (10 / 100).
    EXPECT_NEAR(p->GetV(1).UV().x, c + 0.5 * (s1 - c) + 0.1, 1e-12);
    ASSERT_TRUE(history.Redo());
    EXPECT_NEAR(p->GetV(1).UV().x, s1, 1e-12);
    EXPECT_EQ(p->m_TexScale.x, 1);  // the stored placement is not changed
    // A change below the tolerance leaves the coordinates.
    Pending().texRecords.push_back(Placement(Pnt3(1, 1, 1), Pnt3(), 0));
    Pending().texRecords.push_back(Placement(Pnt3(1.00005, 1, 1), Pnt3(0.001, 0, 0), 0.00005));
    history.Record(29, &ids, nullptr);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(p->GetV(1).UV().x, s1);
}

}  // namespace
