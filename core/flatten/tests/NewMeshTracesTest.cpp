// The 2D line traces of a re-meshed piece: a border line on one border edge, a dart along the border
// split into a chain of border edges, and a dart end without a border vertex.
#include <gtest/gtest.h>

#include <vector>

#include "core/flatten/CNewMesh.h"
#include "core/lines/tests/CutLineFixtures.h"
#include "core/piece/CToyMesh.h"

using cutfix::FaceOf;
using qorb::C3DLine;
using qorb::CNewMesh;
using qorb::CSeamLine;
using qorb::CToyMesh;
using qorb::cvector;
using qorb::Pnt3;

namespace {

std::vector<int> Ids(const cvector<int>& v) { return std::vector<int>(v.begin(), v.end()); }

// The 4 x 4 grid as a piece of itself: face ids map to themselves, and the given vertices lie on the
// given faces of the mesh it came from.
struct GridPiece {
    GridPiece() : piece(cutfix::Grid(4)) {
        for (int f = 0; f < piece.GetFSize(); ++f) {
            faceMap.push_back(f);
            piece.GetF(f).sourceFaceId = f;
        }
    }
    void Relate(int vertex, int face) { piece.GetV(vertex).parentFaceId = face; }
    CToyMesh piece;
    cvector<int> faceMap;
};

int Vertex(int i, int j) { return j * 5 + i; }

}  // namespace

TEST(NewMeshTraces, BorderLineOnOneBorderEdge) {
    GridPiece g;
    const Pnt3 a(0.3, 0, 0), b(0.7, 0, 0);
    const int face = FaceOf(g.piece, Pnt3(0.5, 0.05, 0));
    C3DLine border = linefix::Line(a, face, b, face, 0, C3DLine::kBoundary, 7);
    border.fatherId = 3;
    g.Relate(Vertex(0, 0), face);
    g.Relate(Vertex(1, 0), face);
    CNewMesh nm(g.piece);
    nm.GetInfoClineInRemesh(cutfix::Network({border}), g.faceMap);
    ASSERT_EQ(g.piece.m_ClineInfo2D.size(), 1u);
    const qorb::_clineInformIn2D& r = g.piece.m_ClineInfo2D[0];
    EXPECT_EQ(Ids(r.edgeIds), std::vector<int>{g.piece.GetEdgeIdBy2Pts(Vertex(0, 0), Vertex(1, 0))});
    EXPECT_EQ(Ids(r.vertexIds), (std::vector<int>{Vertex(0, 0), Vertex(1, 0)}));
    EXPECT_EQ(r.clineId, 3);
    EXPECT_EQ(r.type, 2);
    EXPECT_EQ(r.lineType, 0);
    EXPECT_EQ(r.sortKey, 7);
}

TEST(NewMeshTraces, DartAlongTheBorderAndADartEndAwayFromIt) {
    GridPiece g;
    // A dart split along the bottom border from (1, 0) over (2, 0) to (3, 0).
    const int startFace = FaceOf(g.piece, Pnt3(1.1, 0.05, 0)), endFace = FaceOf(g.piece, Pnt3(2.9, 0.05, 0));
    C3DLine dart = linefix::Line(Pnt3(1, 0, 0), startFace, Pnt3(3, 0, 0), endFace, 0, C3DLine::kDart, 9);
    dart.ipts.push_back(Pnt3(2, 0, 0));
    dart.edges.push_back(g.piece.GetEdgeIdBy2Pts(Vertex(2, 0), Vertex(2, 1)));
    dart.fatherId = 4;
    dart.sourceType = C3DLine::kFitSpline;
    g.Relate(Vertex(1, 0), startFace);
    g.Relate(Vertex(3, 0), endFace);
    CNewMesh nm(g.piece);
    nm.GetInfoClineInRemesh(cutfix::Network({dart}), g.faceMap);
    ASSERT_EQ(g.piece.m_ClineInfo2D.size(), 1u);
    const qorb::_clineInformIn2D& r = g.piece.m_ClineInfo2D[0];
    EXPECT_EQ(Ids(r.vertexIds), (std::vector<int>{Vertex(1, 0), Vertex(2, 0), Vertex(3, 0)}));
    EXPECT_EQ(Ids(r.edgeIds), (std::vector<int>{g.piece.GetEdgeIdBy2Pts(Vertex(1, 0), Vertex(2, 0)),
                                                g.piece.GetEdgeIdBy2Pts(Vertex(2, 0), Vertex(3, 0))}));
    EXPECT_EQ(r.lineType, 2);
    EXPECT_EQ(r.type, 1);
    EXPECT_EQ(r.clineId, 4);

    // The same dart ending off the border (no border vertex within 0.0001): no record.
    dart.cpt[1] = Pnt3(3, 0.01, 0);
    CNewMesh again(g.piece);
    again.GetInfoClineInRemesh(cutfix::Network({dart}), g.faceMap);
    EXPECT_TRUE(g.piece.m_ClineInfo2D.empty());
}
