// The piece record: values of a new piece, Clear, the mesh transfers with their id shifts, deep
// copies of a piece with every list filled, and running out of memory in a copy.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FailingAlloc.h"
#include "PieceFixtures.h"
#include "platform/Prompt.h"

using namespace qorb;
using namespace piece_fixtures;

namespace {

// Own members that a new piece has, whatever it was built from.
void ExpectNewPieceValues(const CToyMesh& t) {
    // Builds the expectation for both constructors, so these values hold for an empty piece and
    // for one made from a mesh alike.
    EXPECT_EQ(t.GetType(), 1);
    EXPECT_EQ(t.m_MeshId, -1);
    EXPECT_EQ(t.m_Color, 0x7FFFFFul);
    EXPECT_FALSE(t.m_bColorFlag);
    EXPECT_DOUBLE_EQ(t.GetArrowLen(), 10.0);
    EXPECT_EQ(t.GetTexIdx(), -1);
    EXPECT_EQ(t.GetCentralFaceID(), -1);
    EXPECT_EQ(t.GetCurrPencilLine(), -1);
    EXPECT_EQ(t.GetMsLayerId(), 0);
    EXPECT_FALSE(t.IsUnwrapped());
    EXPECT_EQ(t.GetFlagOfMap(), 1);
    EXPECT_EQ(t.m_CutCount, 1);
    EXPECT_EQ(t.m_GrainMode, 0);
    EXPECT_EQ(t.m_PencilColor, 255);
    EXPECT_TRUE(t.m_bShow && t.m_bVisible);
    EXPECT_FALSE(t.m_bFrozen);
    EXPECT_PNT_NEAR(t.m_TexScale, Pnt3(1, 1, 1), 0);
    EXPECT_PNT_NEAR(t.m_TexOffset, Pnt3(0, 0, 0), 0);
    EXPECT_DOUBLE_EQ(t.m_TexSize, 100.0);
    EXPECT_DOUBLE_EQ(t.GetMaxWidth2d(), 0);
    EXPECT_EQ(t.m_DeformLabel.faceId, -1);
    EXPECT_FALSE(t.m_DeformLabel.valid);
    EXPECT_FALSE(t.WhetherProjInfoExisted() || t.m_bAdjDirExist || t.IsDlgPosInitilized() || t.m_bHasTexCoord);
    // Sizes cannot be negative, so a zero sum proves that all four lists are empty. The casts to
    // int keep the sum signed like the 0 it is compared with.
    EXPECT_EQ(t.GetSplineSize() + t.GetLineSize() + int(t.m_Arrows.size()) + int(t.m_Notch3D.size()), 0);
    EXPECT_TRUE(t.GetName().IsEmpty());
    EXPECT_FALSE(t.GetMatProperty());
    // For the piece built from a mesh this is the telling check: its source had these values
    // computed, and none of the flags may come along with the arrays.
    EXPECT_FALSE(t.IsBoundaryFlagSet() || t.m_angleInitialized || t.IsEdgeLengthComputed() ||
                 t.m_edgeLengthsInitialised || t.m_meanValid);
    EXPECT_EQ(t.ClassID(), 0xC37678E9ul);
}

}  // namespace

TEST(ToyMeshRecord, NewPieceValues) {
    // The source is deliberately given a boundary flag, face angles and edge lengths. A plain grid
    // would have nothing for the constructor to leave behind.
    ZBaseMesh grid = Grid(2, 2);
    grid.SetBoundaryFlag(0, 0, 0);
    grid.InitializeAllFaceAngles();
    grid.ComputeAverageEdgeLength();
    grid.m_edgeLengthComputed = true;
    // Secures the premise: with the flag unset here, the later check that the piece lacks it would
    // prove nothing.
    ASSERT_TRUE(grid.IsBoundaryFlagSet());

    CToyMesh empty;
    CToyMesh fromMesh(grid);
    {
        // The helper reports the same lines for both pieces, so the trace is what tells which one
        // failed.
        SCOPED_TRACE("default");
        ExpectNewPieceValues(empty);
        EXPECT_EQ(empty.GetVSize(), 0);
    }
    {
        SCOPED_TRACE("from a mesh");
        ExpectNewPieceValues(fromMesh);
        // Two by two squares have 3 x 3 = 9 vertices and 2 x 4 = 8 triangles, which makes 7 the
        // last face index below.
        EXPECT_EQ(fromMesh.GetVSize(), 9);
        EXPECT_EQ(fromMesh.GetFSize(), 8);
        EXPECT_EQ(fromMesh.GetESize(), grid.GetESize());
        EXPECT_EQ(fromMesh.GetF(7).p(2), grid.GetF(7).p(2));
    }
}

TEST(ToyMeshRecord, ClearEmptiesTheMeshAndKeepsWhatThePieceKeeps) {
    CToyMesh t = FilledPiece();
    // These values are moved away from those of a new piece (offset 0, arrow length 10, shown), so
    // that a reset and a kept value can be told apart after Clear.
    t.m_TexOffset = Pnt3(4, 5, 6);
    t.m_TexAngle = 0.5;
    t.m_ArrowLen = 12;
    t.m_bShow = false;
    t.m_bAdjDirExist = t.m_bDlgPosInitilized = t.m_bHasTexCoord = t.m_bFlagOfDeformation = true;
    t.SetBoundaryFlag(0, 0, 0);
    t.Clear();

    EXPECT_EQ(t.GetVSize() + t.GetFSize() + t.GetESize(), 0);
    EXPECT_EQ(t.m_MeshId, -1);
    // A cleared piece is not the same as a new one: the layer id becomes -1 where a new piece has
    // 0, and the texture scale becomes 0 where a new piece has 1.
    EXPECT_EQ(t.GetMsLayerId(), -1);
    EXPECT_PNT_NEAR(t.m_TexScale, Pnt3(0, 0, 0), 0);
    EXPECT_PNT_NEAR(t.m_TexOffset, Pnt3(0, 0, 0), 0);
    EXPECT_EQ(t.m_TexAngle, 0);
    EXPECT_FALSE(t.IsBoundaryFlagSet());
    // Emptied
    EXPECT_EQ(t.GetSplineSize() + t.GetLineSize(), 0);
    EXPECT_EQ(t.m_Texts.size() + t.m_MarkPts.size() + t.m_Notch3D.size() + t.m_Arrows.size() + t.m_GLines2D.size() +
                  t.m_GLine2DPts.size() + t.m_Flags1.size() + t.m_LineLoopDirs.size() + t.m_ClineInfo2D.size() +
                  t.m_LineInfo2D.size() + t.m_ClineInfo2D3.size() + t.m_SplBoundFlags.size() +
                  t.m_PencilLines.size() + t.m_SharpVertices.size() + t.m_FeaLinePts.faceIds.size(),
              0u);
    EXPECT_FALSE(t.m_FeaLinePts.has2D || t.m_bAdjDirExist || t.IsDlgPosInitilized() || t.m_bHasTexCoord ||
                 t.GetFlagOfDeformation() || t.IsUnwrapped() || t.IsHasTexFile());
    // Kept
    EXPECT_EQ(t.m_Notch2D.size(), 1u);
    EXPECT_EQ(t.m_Wrinkles.size(), 1u);
    EXPECT_EQ(t.GetSeamBoundSplineCount(), 1);
    EXPECT_EQ(t.m_SeamLines2D.size(), 1u);
    EXPECT_EQ(t.m_Ori3DCline.clines.size(), 1u);
    EXPECT_EQ(t.m_3DCline.clines.size(), 1u);
    EXPECT_EQ(t.m_LoopPts.size(), 1u);
    EXPECT_EQ(t.m_ButtonHoles.size(), 1u);
    // These records outlive the faces they belong to. The filled piece has one per face, and all
    // four remain although the face count is now 0, so their number says nothing about the mesh
    // after Clear.
    EXPECT_EQ(t.m_TexPaint.m_FaceRecords.size(), 4u);
    EXPECT_DOUBLE_EQ(t.GetArrowLen(), 12);
    EXPECT_FALSE(t.m_bShow);
    // A new piece has type 1, so the 2 of the filled piece shows that Clear does not reset the
    // type.
    EXPECT_EQ(t.m_Type, 2);
}

TEST(ToyMeshRecord, AddDataShiftsTheAddedIdsAndLeavesTheSourceAlone) {
    ZBaseMesh src = Grid(1, 1);  // two triangles
    // Part 2 and sub-mesh 3 give the first case its expected id: 2 x 100 + 3 = 203. The second
    // case passes 9, which replaces the id without any raising.
    src.m_partNumber = 2;
    src.GetF(0).GetSubMeshID() = 3;
    src.m_modelBoxMax = Pnt3(7, 8, 9);
    src.SetSmoothAngle(30);
    const ZBaseMesh before = src;

    struct Case {
        const char* name;
        bool setSubMesh;
        int subMeshId;
        int expectedSub0;
    } cases[] = {{"own sub-mesh raised by 100 x part", false, -1, 203}, {"given sub-mesh", true, 9, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own target, because faces appended by the first would change the
        // counts and shifts of the second.
        CToyMesh t(Grid(2, 1));
        // Gives the target an average and a boundary flag that describe only the old mesh, so that
        // dropping them after the append can be seen.
        t.ComputeAverageEdgeLength();
        t.SetBoundaryFlag(0, 0, 0);
        // The counts before the append are the id shifts. For this 2 x 1 grid V is 6 and F is 4,
        // so source face 0 with corners 0, 1, 3 becomes face 4 with corners 6, 7, 9.
        const int V = t.GetVSize(), F = t.GetFSize(), E = t.GetESize();
        ASSERT_TRUE(t.AddDataFromZBaseMesh(src, c.setSubMesh, c.subMeshId));

        ASSERT_EQ(t.GetVSize(), V + 4);
        ASSERT_EQ(t.GetFSize(), F + 2);
        ASSERT_EQ(t.GetESize(), E + src.GetESize());
        // The face array must be grown to exactly the size needed, with no spare room as repeated
        // push_back could leave.
        EXPECT_EQ(t.m_faces.capacity(), unsigned(F + 2));
        const ZFace& f = t.GetF(F);
        EXPECT_EQ(f.p(0), V);
        EXPECT_EQ(f.p(1), V + 1);
        EXPECT_EQ(f.p(2), V + 3);
        EXPECT_EQ(f.GetSubMeshID(), c.expectedSub0);
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(t.GetF(F + i).GetEdgeRef(k), src.GetF(i).GetEdgeRef(k) + E);
                // Negative ids must not be shifted: with F = 4 a missing neighbour of -1 would
                // turn into 3, which names a real face of the target.
                int adj = src.GetF(i).GetAdjacent(k);
                EXPECT_EQ(t.GetF(F + i).GetAdjacent(k), adj < 0 ? -1 : adj + F) << "no neighbour stays -1";
            }
        for (int e = 0; e < src.GetESize(); ++e) {
            EXPECT_EQ(t.GetE(E + e).GetIndex(0), src.GetE(e).GetIndex(0) + V);
            int f1 = src.GetE(e).GetFIdx(1);
            EXPECT_EQ(t.GetE(E + e).GetFIdx(1), f1 < 0 ? -1 : f1 + F);
        }
        EXPECT_EQ(t.GetV(V + 2).AdjE(0), src.GetV(2).AdjE(0) + E);
        EXPECT_EQ(t.GetV(V + 2).AdjF(0), src.GetV(2).AdjF(0) + F);
        EXPECT_EQ(t.GetF(0).p(1), 1) << "the faces that were there stay";
        EXPECT_PNT_NEAR(t.m_modelBoxMax, Pnt3(7, 8, 9), 0);
        EXPECT_EQ(t.GetSmoothAngle(), 30);
        // Values derived from the old mesh no longer fit the joined one, so they are invalidated
        // and not merged; the average length reads 0 until it is computed again.
        EXPECT_FALSE(t.IsBoundaryFlagSet() || t.m_meanValid || t.m_edgeLengthsInitialised);
        EXPECT_EQ(t.GetAverageLengthOfEdges(), 0);
    }
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(src.GetF(i).p(k), before.GetF(i).p(k));
    // Still 3 and not 203: the raising is done on the appended faces, not on the source.
    EXPECT_EQ(src.GetF(0).GetSubMeshID(), 3);
}

TEST(ToyMeshRecord, GetDataTakesTheArraysAndTheMeshWideValues) {
    ZBaseMesh src = Grid(1, 2);
    src.m_scale = 2.5;
    src.SetSmoothAngle(45);
    src.ComputeAverageEdgeLength();
    src.SetBoundaryFlag(0, 0, 0);
    src.m_modelCentre = Pnt3(1, 2, 3);
    src.m_partNumber = 4;
    src.m_rectValid = true;
    src.InitializeAllFaceAngles();

    // The target starts larger than the source, with 16 vertices and 18 faces, so the 6 and 4
    // expected below can only come from replacing the arrays, not from appending.
    CToyMesh t(Grid(3, 3));
    t.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(1, 0, 0)}));
    ASSERT_TRUE(t.GetDataFromZBaseMesh(src));
    EXPECT_EQ(t.GetVSize(), 6);
    EXPECT_EQ(t.GetFSize(), 4);
    EXPECT_EQ(t.GetESize(), src.GetESize());
    EXPECT_EQ(t.m_scale, 2.5);
    EXPECT_EQ(t.GetSmoothAngle(), 45);
    EXPECT_EQ(t.GetAverageLengthOfEdges(), src.GetAverageLengthOfEdges());
    // Unlike after an append, these flags stay set, because the mesh is now wholly the one they
    // were computed for.
    EXPECT_TRUE(t.m_meanValid && t.IsBoundaryFlagSet());
    EXPECT_PNT_NEAR(t.m_modelCentre, Pnt3(1, 2, 3), 0);
    // Not taken over
    EXPECT_EQ(t.m_partNumber, 0);
    EXPECT_FALSE(t.m_rectValid);
    // The source had its angles initialised, yet the piece does not count them as such.
    EXPECT_FALSE(t.m_angleInitialized);
    EXPECT_EQ(t.GetSplineSize(), 1) << "only the mesh part changes";
}

TEST(ToyMeshRecord, CopiesAreDeepWithEveryListFilled) {
    const CToyMesh original = FilledPiece();

    CToyMesh copied(original);
    CToyMesh assigned;
    assigned = original;
    CToyMesh target = FilledPiece();
    // The target now has two arrows; finding one afterwards shows that CopyZMesh replaces lists
    // and does not add to them.
    target.m_Arrows.push_back(CGline());
    original.CopyZMesh(target);
    // Assigning through a reference avoids the warning some compilers give for a plain
    // self-assignment.
    const CToyMesh& same = assigned;
    assigned = same;  // self-assignment keeps the piece

    // Each copy is checked and then changed before the next one is looked at. Storage shared
    // between copies would therefore show up too, for example as the text "改" where "前片" is
    // expected.
    for (CToyMesh* c : {&copied, &assigned, &target}) {
        EXPECT_EQ(c->GetSplineSize(), 1);
        EXPECT_EQ(c->m_Notch3D.size(), 1u);
        EXPECT_EQ(c->m_Notch3D[0].lines.size(), 1u);
        EXPECT_EQ(c->m_Arrows.size(), 1u);
        EXPECT_EQ(c->m_Wrinkles[0].splines.size(), 1u);
        EXPECT_EQ(c->m_3DCline.clines.size(), 1u);
        EXPECT_EQ(c->GetVSize(), original.GetVSize());
        EXPECT_EQ(std::string(c->m_PatternName.GetString()), "前片");
        EXPECT_EQ(c->m_ClineInfo2D[0].clineId, 6);
        EXPECT_TRUE(c->IsUnwrapped());
        ASSERT_EQ(c->m_Texts.size(), 1u);
        EXPECT_EQ(c->m_Texts[0].GetString(), "前片");
        EXPECT_EQ(c->m_Texts[0].GetPieceId(), 4);
        EXPECT_EQ(c->m_TexPaint.m_FaceRecords.size(), unsigned(original.GetFSize()));
        EXPECT_EQ(c->m_TexPaint.m_RecordsPerImage[0].size(), unsigned(original.GetFSize()));
        // Changing the copy leaves the original as it was.
        c->GetSpline(0).SetCtrlPt(0, Pnt3(9, 9, 9));
        c->m_Notch3D[0].traces1[0][0] = 5;
        // The adjacency list is a container inside a vertex, so this tests the second level of the
        // copy, not just the vertex array.
        c->GetV(0).AdjE().push_back(99);
        c->m_SeamBoundSpls[0].GetCtrlPt(0).x = 8;
        c->m_Texts[0].GetString() = "改";
        c->m_TexPaint.m_FaceRecords[0].x = 1;
    }
    EXPECT_EQ(original.m_Texts[0].GetString(), "前片");
    EXPECT_EQ(original.m_TexPaint.m_FaceRecords[0].x, 48);
    EXPECT_PNT_NEAR(original.GetSpline(0).GetCtrlPt(0), Pnt3(0, 0, 0), 0);
    EXPECT_EQ(original.m_Notch3D[0].traces1[0][0], 1);
    EXPECT_EQ(original.GetSeamBoundSpline(0).GetCtrlPt(0).x, 0);
    // The copy got one extra entry in the loop, hence the minus one; shared lists would have equal
    // lengths.
    EXPECT_EQ(original.GetV(0).GetAdjESize(), copied.GetV(0).GetAdjESize() - 1);

    // From here on only the moved-to piece may be examined, since the move may have emptied its
    // source.
    CToyMesh moved(std::move(copied));
    EXPECT_EQ(moved.m_Notch3D.size(), 1u);
}

// Each operation is made to run out of memory at its first, second, ... allocation until it gets
// through; every failure shows the message and leaves the target exactly as it was.
TEST(ToyMeshRecord, RunningOutOfMemoryLeavesTheTargetAsItWas) {
    struct Case {
        const char* name;
        std::function<bool(CToyMesh&)> run;  // false when it reports the failure itself
    };
    // Both sources are built before any failure is armed, so their own allocations are not
    // counted.
    const ZBaseMesh src = Grid(2, 2);
    const CToyMesh filled = FilledPiece();
    Case cases[] = {
        {"GetDataFromZBaseMesh", [&](CToyMesh& t) { return t.GetDataFromZBaseMesh(src); }},
        {"AddDataFromZBaseMesh", [&](CToyMesh& t) { return t.AddDataFromZBaseMesh(src, false, -1); }},
        {"CopyZMesh",
         [&](CToyMesh& t) {
             // CopyZMesh gives no result to pass on here, so the true is fixed, and a failure is
             // seen only through the message and the state of the target.
             filled.CopyZMesh(t);
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int failures = 0;
        // The loop normally ends at the break, once k reaches the number of allocations the
        // operation makes; the limit only stops an endless run.
        for (long k = 0; k < 100000; ++k) {
            // Target, spline and recorder are set up before arming, so that k counts only
            // allocations of the operation under test. A fresh target each round keeps one failure
            // from affecting the next.
            CToyMesh target(Grid(1, 1));
            target.m_SplineVarray.push_back(Spline({Pnt3(0, 0, 0), Pnt3(5, 0, 0)}));
            platform::PromptRecorder prompts;
            failing_alloc::FailAfter(k);
            bool ok = c.run(target);
            // Must come straight after the run: the checks below allocate as well and could
            // otherwise hit the armed failure.
            bool fired = failing_alloc::Disarm();
            if (!fired) {
                EXPECT_TRUE(ok);
                EXPECT_TRUE(prompts.Messages().empty());
                break;
            }
            ++failures;
            ASSERT_EQ(prompts.Messages(), std::vector<std::string>{"内存不足！"}) << "allocation " << k;
            // Success would have left 9 vertices after GetData or 4 + 9 = 13 after AddData, so 4
            // shows that no partial result was stored.
            EXPECT_EQ(target.GetVSize(), 4) << "allocation " << k;
            EXPECT_EQ(target.GetFSize(), 2);
            EXPECT_EQ(target.GetF(1).p(1), 3);
            // Both triangles of the square meet at vertex 0; a half-done append or replacement
            // could disturb this list even with the counts intact.
            EXPECT_EQ(target.GetV(0).GetAdjFSize(), 2);
            EXPECT_EQ(target.GetSplineSize(), 1);
            EXPECT_PNT_NEAR(target.GetSpline(0).GetCtrlPt(1), Pnt3(5, 0, 0), 0);
            EXPECT_EQ(target.m_MeshId, -1);
        }
        // Guards against an empty success: if no allocation had ever been made to fail, the loop
        // would break at once without testing anything.
        EXPECT_GT(failures, 3);
    }
}
