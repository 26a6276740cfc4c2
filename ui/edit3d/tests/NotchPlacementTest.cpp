// Notches on a seam between two pieces: placed at the cursor on both pieces, their marks, re-placed
// by key, and a notch moved in 2D mapped back onto the surface. The model is the flat grid in the
// front view, cut along x = 5; the two halves are the pieces.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "core/mesh/GeoAngles.h"
#include "qorb/Stream.h"
#include "ui/edit3d/tests/LineMakingFixture.h"
#include "ui/edit3d/tests/NotchSeamFixture.h"

using linetest::LineMaking;
using qorb::Pnt3;

namespace {

constexpr double kSeamX = 5;

class NotchSeam : public LineMaking {
protected:
    void SetUp() override {
        LineMaking::SetUp();
        seam = Line(kSeamX, -100, kSeamX, 100);
        ASSERT_GE(seam, 0);
        notchfix::SeamPlane plane{Pnt3(kSeamX, 0, 0), Pnt3(1, 0, 0), Pnt3(0, 1, 0), 0};
        notchfix::AddSeamPieces(*Model(), plane, Net().GetCLine(unsigned(seam)), 1);
        ASSERT_EQ(w.doc.GetUnwrappedMeshSize(), 3);
    }
    qorb::CToyMesh& Piece(int i) { return *w.doc.GetUnwrappedMesh(i); }
    const qorb::C3DLine& Seam() { return Net().GetCLine(unsigned(seam)); }
    // The pieces' notch records as the design file holds them.
    std::string Saved() {
        qorb::CmemStream s;
        for (int i = 0; i < 2; ++i)
            for (const qorb::CNotch3D& n : Piece(i).m_Notch3D) n.SaveV100(s);
        return std::string(reinterpret_cast<const char*>(s.data()), s.size());
    }
    bool Place(double y, bool all = true, int group = 3) {
        const CPoint at = Screen(Pnt3(kSeamX, y, 0));
        return E().MoveNotchAlongCLine(at.x, at.y, Seam(), 2, group, all);
    }
    int seam = -1;
};

// The 2D opening of a record's legs and their lengths.
void Legs(const qorb::CNotch3D& n, double& opening, double& a, double& b) {
    const Pnt3 l1 = n.pts2D[1] - n.pts2D[0], l2 = n.pts2D[2] - n.pts2D[0];
    opening = ComputeAngleOf2Vectors(l1, l2);
    a = l1.GetLength();
    b = l2.GetLength();
}

}  // namespace

TEST_F(NotchSeam, OneRecordOnEachPieceOfTheSeam) {
    const int before = E().m_lastNotch2DId;
    ASSERT_TRUE(Place(23));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(Piece(i).m_Notch3D.size(), 1u);
        const qorb::CNotch3D& n = Piece(i).m_Notch3D[0];
        EXPECT_EQ(n.groupId, 3);
        EXPECT_EQ(n.clineId, Seam().id);
        EXPECT_EQ(n.shape, 2);
        EXPECT_GT(n.markId, before);
        for (int f : n.faces) EXPECT_TRUE(f >= 0 && f < Piece(i).GetFSize());
        // The notch point lies on the seam and on the piece, where the cursor put it.
        const Pnt3 P = notchfix::PointOn(Piece(i), n.faces[0], n.uvw[0]);
        ASSERT_FALSE(n.lines.empty());
        EXPECT_LT(notchfix::DistanceToPolyline(n.lines[0].cpt[0], notchfix::Polyline(Seam())), 1e-9 * 200);
        EXPECT_NEAR(n.lines[0].cpt[0].y, 23, UnitsPerPixel());
        EXPECT_NEAR(P.x, kSeamX, 1e-9);
        // The mark goes into its own piece: the legs' ends on its side of the seam.
        const double side = i == 0 ? -1 : 1;
        EXPECT_GT((n.lines[0].cpt[1].x - kSeamX) * side, 0);
        EXPECT_GT((n.lines[1].cpt[1].x - kSeamX) * side, 0);
        double opening, a, b;
        Legs(n, opening, a, b);
        EXPECT_NEAR(opening, 2 * 0.2617993877991494, 1e-9);
        EXPECT_NEAR(a, b, 1e-9);
    }
    EXPECT_NE(Piece(0).m_Notch3D[0].markId, Piece(1).m_Notch3D[0].markId);
    // Each piece's array is backed up once, as it was.
    EXPECT_EQ(w.doc.State().m_Pending.notchPieces.size(), 2u);
    EXPECT_TRUE(w.doc.State().m_Pending.notches3D[0].empty());
    // The document's kind is its own again, and the notch length half the mesh's mean edge.
    EXPECT_EQ(w.doc.State().m_NotchKind, 0);
    EXPECT_DOUBLE_EQ(E().m_notchLength, 0.5 * Model()->Get3DMesh().ComputeAverageEdgeLength());
}

TEST_F(NotchSeam, OnePieceOnlyTheOneUnderTheCursor) {
    E().m_notchPiece = 1;
    ASSERT_TRUE(Place(-41, false));
    EXPECT_TRUE(Piece(0).m_Notch3D.empty());
    EXPECT_EQ(Piece(1).m_Notch3D.size(), 1u);
    // The cursor's piece is not on the line: nothing.
    E().m_notchedPieces.clear();
    E().m_notchPiece = -1;
    EXPECT_FALSE(Place(30, false));
    // With one entry in the piece list (the work slot) nothing is searched.
    while (w.doc.GetUnwrappedMeshSize() > 1) Model()->DelOneUnwrappedMesh(0);
    E().m_notchedPieces.clear();
    EXPECT_FALSE(Place(30));
}

TEST_F(NotchSeam, MarkOnAFlatPiece) {
    E().m_notchLength = 4;
    E().m_notchLengthSet = true;
    qorb::CToyMesh& p = Piece(0);
    const int face = linetest::FaceAt(p, 3, 23), edgeFace = face;
    int edge = -1;
    for (int k = 0; k < 3; ++k) {
        const int e = p.GetF(face).GetEdgeRef(k);
        if (p.GetE(e).IsBoundary()) edge = e;
    }
    ASSERT_GE(edge, 0);
    struct Case {
        const char* what;
        Pnt3 at, dir;
        bool placed;
        bool trimmed;  // one leg met the boundary first, so both end that short
    } cases[] = {
        {"across the seam, wrong way round", Pnt3(kSeamX, 23, 0), Pnt3(1, 0, 0), true, false},
        {"at the bottom corner one leg leaves the piece", Pnt3(kSeamX, -99.5, 0), Pnt3(-1, -0.1, 0), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int f = linetest::FaceAt(p, c.at.x - 0.01, c.at.y);
        int e = -1;
        for (int k = 0; k < 3; ++k)
            if (p.GetE(p.GetF(f).GetEdgeRef(k)).IsBoundary() && e < 0) e = p.GetF(f).GetEdgeRef(k);
        const unsigned before = p.m_Notch3D.size();
        ASSERT_EQ(E().BuildNotchMark(&p, c.at, 9, f, e, c.dir, 4), c.placed);
        ASSERT_EQ(p.m_Notch3D.size(), before + 1);
        const qorb::CNotch3D& n = p.m_Notch3D.back();
        EXPECT_EQ(n.clineId, 9);
        EXPECT_EQ(n.groupId, 4);
        EXPECT_EQ(n.markId, E().m_lastNotch2DId);
        ASSERT_EQ(n.lines.size(), 3u);
        // The legs run into the piece (x below the seam) and end equally long.
        const double l0 = (n.lines[0].cpt[1] - n.lines[0].cpt[0]).GetLength();
        const double l1 = (n.lines[1].cpt[1] - n.lines[1].cpt[0]).GetLength();
        EXPECT_LT(n.lines[0].cpt[1].x, kSeamX);
        EXPECT_NEAR(l0, l1, 1e-9);
        EXPECT_EQ(l0 < 3.9, c.trimmed) << l0;
        double opening, a, b;
        Legs(n, opening, a, b);
        EXPECT_NEAR(opening, 2 * 0.2617993877991494, 1e-9);
        EXPECT_NEAR(a, 4, 1e-9);
        EXPECT_NEAR(b, 4, 1e-9);
        // Weights sum to 1 and give the 2D points back.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(n.bary[k].x + n.bary[k].y + n.bary[k].z, 1, 1e-9);
    }
    // A notch point on the face's centroid takes its side from the edge's midpoint.
    const qorb::ZFace& F = p.GetF(edgeFace);
    const Pnt3 G = (p.GetV(F.GetIndex(0)).Co3d() + p.GetV(F.GetIndex(1)).Co3d() + p.GetV(F.GetIndex(2)).Co3d()) * (1.0 / 3);
    const qorb::ZEdge& E0 = p.GetE(edge);
    const Pnt3 mid = (p.GetV(E0.p(0)).Co3d() + p.GetV(E0.p(1)).Co3d()) * 0.5;
    ASSERT_TRUE(E().BuildNotchMark(&p, G, 9, edgeFace, edge, mid - G, 4));
    const Pnt3 leg = p.m_Notch3D.back().lines[0].cpt[1] - G;
    EXPECT_GT(leg.dotmultiple(G - mid), 0);
    // A negative face or edge, and a 2D image stretched beyond 5 notch lengths, leave the piece as it was.
    const unsigned count = p.m_Notch3D.size();
    EXPECT_FALSE(E().BuildNotchMark(&p, G, 9, -1, edge, mid - G, 4));
    EXPECT_FALSE(E().BuildNotchMark(&p, G, 9, edgeFace, -1, mid - G, 4));
    for (int v = 0; v < p.GetVSize(); ++v) p.GetV(v).Co2d() = p.GetV(v).Co2d() * 30.0;
    EXPECT_FALSE(E().BuildNotchMark(&p, Pnt3(kSeamX, 23, 0), 9, face, edge, Pnt3(-1, 0, 0), 4));
    EXPECT_EQ(p.m_Notch3D.size(), count);
}

TEST_F(NotchSeam, ReplacedAtTheCursorKeepsItsMarkIds) {
    ASSERT_TRUE(Place(23));
    const int ids[2] = {Piece(0).m_Notch3D[0].markId, Piece(1).m_Notch3D[0].markId};
    const double length = E().m_notchLength;
    const std::string before = Saved();

    // Off the model no line is found: the notch comes back as it was.
    EXPECT_FALSE(E().AddNotchOnCLine(3, true, 1, 1, false));
    EXPECT_EQ(Saved(), before);
    EXPECT_FALSE(E().AddNotchOnCLine(-1, true, 1, 1, false));
    EXPECT_FALSE(E().AddNotchOnCLine(77, true, 1, 1, false));

    const CPoint to = Screen(Pnt3(kSeamX + 1, -52, 0));
    ASSERT_TRUE(E().AddNotchOnCLine(3, true, to.x, to.y, false));
    std::vector<int> now;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(Piece(i).m_Notch3D.size(), 1u);
        const qorb::CNotch3D& n = Piece(i).m_Notch3D[0];
        now.push_back(n.markId);
        EXPECT_EQ(n.groupId, 3);
        EXPECT_NEAR(n.lines[0].cpt[0].y, -52, 2 * UnitsPerPixel());
        EXPECT_NEAR(n.lines[0].cpt[0].x, kSeamX, 1e-9);
    }
    std::sort(now.begin(), now.end());
    std::vector<int> old{ids[0], ids[1]};
    std::sort(old.begin(), old.end());
    EXPECT_EQ(now, old);
    EXPECT_EQ(E().m_notchLength, length);
    EXPECT_FALSE(E().m_notchActive);
    EXPECT_TRUE(E().m_notchedPieces.empty());
}

TEST_F(NotchSeam, ReplacingOntoMorePiecesGivesTheExtraRecordsNewIds) {
    E().m_notchPiece = 0;
    ASSERT_TRUE(Place(23, false, 5));
    ASSERT_EQ(Piece(0).m_Notch3D.size(), 1u);
    const int old = Piece(0).m_Notch3D[0].markId;
    E().m_notchedPieces.clear();
    const CPoint to = Screen(Pnt3(kSeamX, 61, 0));
    ASSERT_TRUE(E().AddNotchOnCLine(5, true, to.x, to.y, false));
    ASSERT_EQ(Piece(0).m_Notch3D.size(), 1u);
    ASSERT_EQ(Piece(1).m_Notch3D.size(), 1u);
    EXPECT_EQ(Piece(0).m_Notch3D[0].markId, old);
    EXPECT_EQ(Piece(1).m_Notch3D[0].markId, E().m_lastNotch2DId);
    EXPECT_GT(Piece(1).m_Notch3D[0].markId, old);
}

TEST_F(NotchSeam, MovedIn2DMapsBackOntoTheSurface) {
    ASSERT_TRUE(Place(23));
    qorb::CToyMesh& p = Piece(0);
    const qorb::CNotch3D before = p.m_Notch3D[0];
    // The 2D view hands over the notch's new place: on the seam at y = -43.
    const Pnt3 at(kSeamX, -43, 0), tangent(0, 1, 0);
    const int face = linetest::FaceAt(p, kSeamX - 0.01, -43);
    E().GetNotchFrame(&at, &tangent, 0, face);
    ASSERT_TRUE(E().MapNotchTo3D(Seam().id, 0));
    ASSERT_EQ(p.m_Notch3D.size(), 1u);
    const qorb::CNotch3D& n = p.m_Notch3D[0];
    EXPECT_EQ(n.markId, before.markId);
    EXPECT_EQ(n.groupId, before.groupId);
    EXPECT_EQ(n.shape, before.shape);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(n.pts2D[k].x, before.pts2D[k].x);
        EXPECT_EQ(n.pts2D[k].y, before.pts2D[k].y);
        EXPECT_EQ(n.bary[k].x, before.bary[k].x);
    }
    EXPECT_NE(n.faces[0], before.faces[0]);
    EXPECT_NEAR((n.lines[0].cpt[0] - at).GetLength(), 0, 1e-9);
    EXPECT_NEAR((notchfix::PointOn(p, n.faces[0], n.uvw[0]) - at).GetLength(), 0, 1e-6);
    EXPECT_FALSE(E().m_notchActive);
    EXPECT_EQ(w.doc.State().m_NotchKind, 0);
    // A notch index that names nothing, or a record whose faces name nothing, changes nothing.
    EXPECT_FALSE(E().MapNotchTo3D(Seam().id, 1));
    p.m_Notch3D[0].faces[2] = p.GetFSize();
    const std::string bad = Saved();
    EXPECT_FALSE(E().MapNotchTo3D(Seam().id, 0));
    EXPECT_EQ(Saved(), bad);
}

TEST_F(NotchSeam, SideWalkEndsOnADiscWhoseWholeBoundaryIsCandidates) {
    // A small hexagon fan under the pick square, its seam a dart: every boundary face is a candidate.
    auto* disc = new qorb::CToyMesh;
    qorb::ZVert c;
    c.Co3d() = c.Co2d() = Pnt3(50, 50, 0);
    disc->SetV(c);
    for (int k = 0; k < 6; ++k) {
        qorb::ZVert v;
        v.Co3d() = v.Co2d() = Pnt3(50 + 1.5 * std::cos(k * M_PI / 3), 50 + 1.5 * std::sin(k * M_PI / 3), 0);
        disc->SetV(v);
    }
    for (int k = 0; k < 6; ++k) {
        qorb::ZFace f;
        f.SetVertex(0, 1 + k, 1 + (k + 1) % 6);
        disc->SetF(f);
    }
    disc->CreateEdgeInfoOfMesh();
    disc->ComputeNormals(false, true);
    qorb::C3DLine dart;
    dart.fatherId = 40;
    dart.type = qorb::C3DLine::kDart;
    disc->Get3DCline().AddCLine(dart);
    Model()->InsertOneUnwrappedMesh(w.doc.GetUnwrappedMeshSize() - 1, disc);
    E().m_notchLength = 0.5;
    E().m_notchLengthSet = true;
    // Returns, whatever it places.
    E().CreateNotchOnPiece(Pnt3(51.5, 50, 0), Pnt3(-1, 0, 0), 40, 1, true, disc, false, nullptr);
    E().CreateNotchOnPiece(Pnt3(51.5, 50, 0), Pnt3(-1, 0, 0), 40, 1, false, disc, true, nullptr);
    SUCCEED();
}

namespace {

// The grid as one piece with a dart slit up the line x = 0 from the bottom edge to (0, 20): the
// slit's vertices below its tip doubled, the faces left of it on one copy, those right of it on the
// other, so that the two sides of the opening lie on each other. The piece's dart line runs up the
// left side and down the right one.
qorb::CToyMesh* SlitPiece(const qorb::ZBaseMesh& grid, int fatherId) {
    auto* piece = new qorb::CToyMesh;
    std::map<int, int> right;  // slit vertex -> its copy for the right side
    for (int v = 0; v < grid.GetVSize(); ++v) piece->SetV(grid.GetV(v));
    auto onSlit = [&](int v) {
        const Pnt3& p = grid.GetV(v).Co3d();
        return p.x == 0 && p.y < 20;
    };
    for (int v = 0; v < grid.GetVSize(); ++v)
        if (onSlit(v)) {
            right[v] = piece->GetVSize();
            piece->SetV(grid.GetV(v));
        }
    for (int f = 0; f < grid.GetFSize(); ++f) {
        const qorb::ZFace& F = grid.GetF(f);
        double cx = 0;
        for (int k = 0; k < 3; ++k) cx += grid.GetV(F.GetIndex(k)).Co3d().x;
        int idx[3];
        for (int k = 0; k < 3; ++k) idx[k] = cx > 0 && onSlit(F.GetIndex(k)) ? right[F.GetIndex(k)] : F.GetIndex(k);
        qorb::ZFace g;
        g.SetVertex(idx[0], idx[1], idx[2]);
        piece->SetF(g);
    }
    piece->CreateEdgeInfoOfMesh();
    piece->ComputeNormals(false, true);
    piece->SetBoundaryFlag(0, 0, 0);
    piece->m_MeshId = 7;
    piece->m_bUnwrapped = true;
    qorb::C3DLine dart;
    dart.id = 0;
    dart.fatherId = fatherId;
    dart.type = qorb::C3DLine::kDart;
    dart.cpt[0] = Pnt3(0, -100, 0);
    dart.cpt[1] = Pnt3(0, -100, 0);
    for (int y = -90; y <= 20; y += 10) dart.ipts.push_back(Pnt3(0, y, 0));
    for (int y = 10; y >= -90; y -= 10) dart.ipts.push_back(Pnt3(0, y, 0));
    dart.cf[0] = linetest::FaceAt(grid, -1, -99);
    dart.cf[1] = linetest::FaceAt(grid, 1, -99);
    piece->Get3DCline().AddCLine(dart);
    return piece;
}

}  // namespace

TEST_F(NotchSeam, ADartNotchOnAllPiecesMarksEachSideOfTheOpeningAndOnOnePieceTheSideAcross) {
    qorb::CToyMesh* piece = SlitPiece(Model()->Get3DMesh(), 40);
    Model()->InsertOneUnwrappedMesh(w.doc.GetUnwrappedMeshSize() - 1, piece);
    // Half the grid's average edge, as the notch tool takes it.
    E().m_notchLength = 0.5 * Model()->Get3DMesh().ComputeAverageEdgeLength();
    E().m_notchLengthSet = true;
    const Pnt3 P(0, 13, 0);
    // The side of a record: where its legs go.
    auto side = [](const qorb::CNotch3D& n) {
        const Pnt3 end = n.lines[0].cpt[1];
        return end.x < -1e-6 ? -1 : end.x > 1e-6 ? 1 : 0;
    };
    ASSERT_TRUE(E().CreateNotchOnPiece(P, Pnt3(1, 0, 0), 40, 5, true, piece, false, nullptr));
    ASSERT_EQ(piece->m_Notch3D.size(), 2u);
    EXPECT_EQ(side(piece->m_Notch3D[0]) * side(piece->m_Notch3D[1]), -1);
    for (const qorb::CNotch3D& n : piece->m_Notch3D) {
        EXPECT_EQ(n.groupId, 5);
        EXPECT_NEAR(n.lines[0].cpt[0].x, 0, 1e-9);
        EXPECT_NEAR(n.lines[0].cpt[0].y, 13, 0.02);
    }
    // On one piece only, the side whose inward direction agrees with the direction across the seam.
    for (int across : {1, -1}) {
        SCOPED_TRACE(across);
        piece->m_Notch3D.clear();
        ASSERT_TRUE(E().CreateNotchOnPiece(P, Pnt3(across, 0, 0), 40, 5, false, piece, false, nullptr));
        ASSERT_EQ(piece->m_Notch3D.size(), 1u);
        EXPECT_EQ(side(piece->m_Notch3D[0]), across);
    }
}
