// The engine object: defaults, binding, copies, sizes, and the entry points that do no work.
#include <gtest/gtest.h>

#include "core/flatten/tests/FlattenFixtures.h"

using namespace qorb;
using A = CUnwrapMeshTestAccess;

TEST(UnwrapMeshObject, NewEngineHasTheDefaultsAndWorkingRecordsOfThePiece) {
    CToyMesh piece = flatfix::Piece(flatfix::GridSoup(3, 2));
    CUnwrapMesh u(piece);
    // The working records run parallel to the piece's arrays, one for each vertex, edge and face,
    // and share their indices.
    EXPECT_EQ(A::VertX(u).size(), unsigned(piece.GetVSize()));
    EXPECT_EQ(A::EdgeEx(u).size(), unsigned(piece.GetESize()));
    EXPECT_EQ(A::FaceEx(u).size(), unsigned(piece.GetFSize()));
    // These are the floats 0.8f and 0.1f widened to double. The comparison is exact, so a default
    // written as the double 0.8 or 0.1 would fail.
    EXPECT_EQ(A::SpringConstant(u), 0.800000011920929);
    EXPECT_EQ(A::Damping(u), 0.10000000149011612);
    EXPECT_EQ(A::Iterations(u), 100);
    EXPECT_EQ(u.GetThreshold(), 0);
    EXPECT_EQ(u.GetBasePid(), -1);
    EXPECT_EQ(u.GetUnwrappedFstFaceNormalZ(), 0);
    EXPECT_FALSE(u.GetOverlapFlag());
    EXPECT_FALSE(u.GetProMeshUnwrappingFalg());
    EXPECT_TRUE(u.ReturnFirstTriBand().empty());
    EXPECT_EQ(u.CallBackUnwrappedPrecent(), 0);
    // The progress is the length of this list over the number of faces, a fraction and not a value
    // up to 100: three entries of 3 x 2 x 2 = 12 faces give 0.25.
    A::UnwrappedFaces(u).push_back(0);
    A::UnwrappedFaces(u).push_back(1);
    A::UnwrappedFaces(u).push_back(2);
    EXPECT_DOUBLE_EQ(u.CallBackUnwrappedPrecent(), 3.0 / 12.0);

    u.SetUnwrappingParameters(0.5, 0.25, 7);
    EXPECT_EQ(A::SpringConstant(u), 0.5);
    EXPECT_EQ(A::Damping(u), 0.25);
    EXPECT_EQ(A::Iterations(u), 7);
    u.SetOverlapFlag(true);
    EXPECT_TRUE(u.GetOverlapFlag());
}

TEST(UnwrapMeshObject, PercentOfAPieceWithoutFacesIsZero) {
    CToyMesh empty;
    CUnwrapMesh u(empty);
    // A non-empty list over zero faces would divide by zero; the answer has to be 0, not infinity.
    A::UnwrappedFaces(u).push_back(4);
    EXPECT_EQ(u.CallBackUnwrappedPrecent(), 0);
}

TEST(UnwrapMeshObject, CopyChangesTheSamePiece) {
    CToyMesh piece = flatfix::Piece(flatfix::GridSoup(2, 2));
    CUnwrapMesh u(piece);
    u.GetThreshold() = 0.5;
    CUnwrapMesh copy(u);
    // The copy holds no mesh of its own: a write through it lands in the piece that the first
    // engine is bound to.
    copy.GetV(4).Co2d() = Pnt3(7, 8, 0);
    EXPECT_EQ(piece.GetV(4).Co2d().x, 7);
    EXPECT_EQ(copy.GetThreshold(), 0.5);
    copy.GetThreshold() = 1;
    EXPECT_EQ(u.GetThreshold(), 0.5);  // the parameters are the copy's own

    CToyMesh other = flatfix::Piece(flatfix::GridSoup(1, 1));
    CUnwrapMesh assigned(other);
    // Assignment drops the binding to other and takes over u's piece. The sizes tell them apart: 8
    // faces in the 2 x 2 grid, 2 in the 1 x 1 grid.
    assigned = u;
    assigned.GetF(0).NormIn2D() = 5;
    EXPECT_EQ(piece.GetF(0).NormIn2D(), 5);
    EXPECT_EQ(assigned.GetFSize(), piece.GetFSize());
}

TEST(UnwrapMeshObject, SetMeshRebindsArraysAndWorkingRecords) {
    CToyMesh first = flatfix::Piece(flatfix::GridSoup(1, 1));
    CToyMesh second = flatfix::Piece(flatfix::GridSoup(4, 3));
    flatfix::FlatPattern(first);
    flatfix::FlatPattern(second);
    CUnwrapMesh u(first);
    u.SetMesh(&second);
    EXPECT_EQ(u.GetVSize(), second.GetVSize());
    EXPECT_EQ(u.GetFSize(), second.GetFSize());
    EXPECT_EQ(A::VertX(u).size(), unsigned(second.GetVSize()));
    EXPECT_EQ(A::EdgeEx(u).size(), unsigned(second.GetESize()));
    EXPECT_EQ(A::FaceEx(u).size(), unsigned(second.GetFSize()));
    // Copied by value before the engine works, to show that the band search after the rebinding
    // leaves the first piece's vertex where it was.
    const Pnt3 before = first.GetV(0).Co2d();
    ASSERT_TRUE(u.GetFstTriFaceBandIdx());
    EXPECT_EQ(first.GetV(0).Co2d().x, before.x);
    // The band must hold face indices of the piece now bound, which has 24 faces.
    for (int f : u.ReturnFirstTriBand()) EXPECT_LT(f, second.GetFSize());

    u.SetMesh(nullptr);  // refused
    // The null pointer leaves the previous binding in place, so the engine still has a piece to
    // work on.
    EXPECT_EQ(A::Piece(u), &second);
}

TEST(UnwrapMeshObject, SizeSettersKeepRecordsWithinTheCapacity) {
    CToyMesh piece = flatfix::Piece(flatfix::GridSoup(2, 1));
    CUnwrapMesh u(piece);
    const int n = u.GetVSize();
    // A copy, not a reference, because the record it comes from is about to fall outside the size.
    const Pnt3 last = u.GetV(n - 1).Co3d();
    u.SetVSize(n - 1);
    EXPECT_EQ(piece.GetVSize(), n - 1);
    u.SetVSize(n);
    EXPECT_EQ(u.GetV(n - 1).Co3d().x, last.x);  // still in the capacity
    // Growing past the old end: 2 x 1 squares have 4 faces, plus 10 makes 14. The added faces
    // start with corner index -1, so they name no vertex until they are filled.
    u.SetFSize(u.GetFSize() + 10);
    EXPECT_EQ(piece.GetFSize(), 14);
    EXPECT_EQ(piece.GetF(13).p(0), -1);
    u.SetESize(0);
    EXPECT_EQ(piece.GetESize(), 0);
}

TEST(UnwrapMeshObject, UnwrappingAngleIsTheCornerOfTheVertex) {
    CToyMesh piece = flatfix::Piece(flatfix::GridSoup(1, 1));
    CUnwrapMesh u(piece);
    // Taken from corner 2 of face 1, so the angle written through the returned reference has to
    // appear in slot 2 of that face's working record.
    const int v = piece.GetF(1).p(2);
    u.GetUnwrappingAngle(1, v) = 1.25;
    EXPECT_EQ(A::FaceEx(u)[1].GetUnwrappingAngle[2], 1.25);
    // Not a corner: a scratch value, nothing of the faces changes.
    double& scratch = u.GetUnwrappingAngle(0, 99);
    scratch = 3;
    // Face 5 does not exist in a piece of two faces. The answer must be 0 even though an earlier
    // caller wrote 3 to its scratch value, so nothing carries over from one refused call to the
    // next.
    EXPECT_EQ(u.GetUnwrappingAngle(5, 0), 0);
    for (const ZFaceEx& f : A::FaceEx(u))
        for (double a : f.GetUnwrappingAngle) EXPECT_NE(a, 3);
}

namespace {
// Stands in the callback position of UnwrappingProcess; its result is true whatever progress it is
// given.
bool Progress(double) { return true; }
}  // namespace

TEST(UnwrapMeshObject, EntryPointsDoNoWorkAndWriteNoArgument) {
    CToyMesh piece = flatfix::Piece(flatfix::GridSoup(2, 2));
    flatfix::FlatPattern(piece);
    // A full copy made before the calls, the yardstick for the flat positions compared at the end.
    const CToyMesh before = piece;
    CUnwrapMesh u(piece);
    // The arguments start with recognisable values, mostly different from each other, so that a
    // write to one of them shows up in the checks after the calls.
    cvector<int> ids(2, 9);
    cvector<bool> flags(2, true);
    Pnt3 p(1, 2, 3), q(4, 5, 6), r(7, 8, 9);
    bool b = true;
    int i = 11, j = 12;
    double d = 13;
    CGline arrow, outArrow;
    cvector<cvector<Pnt3>> lists(1);
    cvector<Pnt3> points(1, p);

    u.UnwrappingProcess(&ids, 1, flags, true, Progress, 1, 2, true);
    u.CenFaceUnwrapping(p, q, r);
    u.AvoidOverlapForDart(&b);
    EXPECT_TRUE(u.GeneralTriBandUnwrapping(&ids, ids));
    EXPECT_TRUE(u.UnwrapFaceBandWithInnerGLine(ids));
    EXPECT_TRUE(u.CreatInnerArrowOnRefinedMesh(&piece));
    EXPECT_TRUE(u.CreatInnerArrowOnRefinedMesh(arrow, &piece, outArrow, i));
    EXPECT_TRUE(u.CreatMaterialMesh(&piece, lists, points, 1));
    EXPECT_TRUE(u.GetFlattenedAngleOnVert(0, i, j, d));
    EXPECT_TRUE(u.Get3rdVertexUsingAngle(0, 1, p));
    EXPECT_TRUE(u.CompExpectPosOnInnerArrow(arrow, p, q, ids, points));
    // Here the fixed answer is false, unlike the calls above: no position is reported, and q and i
    // keep their values.
    EXPECT_FALSE(u.GetPosOnRefineMesh(p, 0, &piece, q, i));
    EXPECT_FALSE(u.PreventOverlapForLocalRelax(&ids, &ids, 3));
    EXPECT_TRUE(u.GetGeneralTriBandIdx(&ids).empty());

    EXPECT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], 9);
    EXPECT_TRUE(flags[0] && flags[1] && b);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(q.x, 4);
    EXPECT_EQ(r.z, 9);
    EXPECT_EQ(i, 11);
    EXPECT_EQ(j, 12);
    EXPECT_EQ(d, 13);
    EXPECT_EQ(lists.size(), 1u);
    EXPECT_EQ(points.size(), 1u);
    // The engine is bound to piece, so a call that moved a vertex in the plane along x would show
    // against the copy.
    for (int v = 0; v < piece.GetVSize(); ++v) EXPECT_EQ(piece.GetV(v).Co2d().x, before.GetV(v).Co2d().x);
    EXPECT_TRUE(u.ReturnFirstTriBand().empty());
}
