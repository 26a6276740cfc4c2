// The re-meshing object: the side table, the copies of split points, and making a piece from chosen
// faces of a grid with its cut lines kept in step.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/flatten/CNewMesh.h"
#include "core/flatten/tests/NewMeshProbe.h"
#include "core/lines/tests/CutLineFixtures.h"
#include "core/piece/CToyMesh.h"
#include "qorb/Scene.h"
#include "qorb/Stream.h"

using cutfix::FaceOf;
using cutfix::Section;
using qorb::C3DLine;
using qorb::CNewMesh;
using qorb::CSeamLine;
using qorb::CToyMesh;
using qorb::cvector;
using qorb::NewMeshProbe;
using qorb::Pnt3;
using qorb::ZBaseMesh;

namespace {

std::vector<int> Ids(const cvector<int>& v) { return std::vector<int>(v.begin(), v.end()); }

qorb::_IntersectionPoint Point(int id, int sideMark = -1) {
    qorb::_IntersectionPoint p;
    p.id = id;
    p.sideMark = sideMark;
    return p;
}

std::string Record(const CToyMesh& piece) {
    qorb::C3DScene scene;
    qorb::CmemStream s;
    EXPECT_TRUE(piece.SaveWY(s, scene));
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

// 1 for each vertex on the border of the mesh.
std::vector<int> BorderMarks(const ZBaseMesh& m) {
    std::vector<int> marks(size_t(m.GetVSize()), 0);
    for (int v = 0; v < m.GetVSize(); ++v) marks[size_t(v)] = m.GetV(v).IsOnBoundary() ? 1 : 0;
    return marks;
}

// The two end positions of an edge, in a fixed order.
std::pair<std::pair<double, double>, std::pair<double, double>> Ends(const ZBaseMesh& m, int e) {
    const Pnt3 a = m.GetV(m.GetE(e).GetIndex(0)).Co3d(), b = m.GetV(m.GetE(e).GetIndex(1)).Co3d();
    auto key = [](const Pnt3& p) { return std::pair{p.x, p.y}; };
    return std::minmax(key(a), key(b));
}

}  // namespace

TEST(NewMeshRecords, SideTable) {
    CToyMesh piece(cutfix::Grid(2));
    CNewMesh nm(piece);
    NewMeshProbe p(nm);
    EXPECT_EQ(nm.vertexSides.size(), unsigned(piece.GetVSize()));
    EXPECT_EQ(p.GetSide(4, 3), -1);
    p.SetSide(4, 1, 3);
    p.SetSide(5, 2, 3);
    p.SetSide(4, 2, 3);
    EXPECT_EQ(p.GetSide(4, 3), 1) << "the first side recorded";
    EXPECT_EQ(p.GetSide(5, 3), 2);
    EXPECT_EQ(p.GetSide(6, 3), -1);
    EXPECT_EQ(p.GetSide(4, 2), -1);
    cvector<bool> flags;
    CSeamLine net;
    EXPECT_TRUE(nm.PreprocessBeforeRemesh(net, flags));
}

TEST(NewMeshRecords, CopiesOfSplitPoints) {
    CToyMesh piece(cutfix::Grid(2));
    CNewMesh nm(piece);
    NewMeshProbe p(nm);
    EXPECT_EQ(Ids(p.Copies(Point(23))), std::vector<int>{23}) << "no copies at all";
    // Originals 20, 23 and 27 with copies 40-41, 42-44 and 45.
    for (int id : {20, 23, 27}) nm.duplicatedOriginals.push_back(id);
    for (int id : {40, 42, 45}) nm.duplicateFirstCopies.push_back(id);
    struct Case {
        int id, sideMark;
        std::vector<int> ids;
    } cases[] = {
        {5, 300, {5, 45}},            // the mark names the copy
        {27, -1, {27, 45}},           // the last original has one copy
        {20, -1, {20, 40, 41}},
        {23, 1, {23, 42, 43, 44}},
        {43, 2, {23, 42, 43, 44}},    // a copy gives its original first
        {42, 1, {23, 42, 43, 44}},
        {45, 2, {27, 45}},
        {21, -1, {21}},               // an original without copies
    };
    for (const Case& c : cases) EXPECT_EQ(Ids(p.Copies(Point(c.id, c.sideMark))), c.ids) << c.id;
}

TEST(NewMeshRecords, DuplicatedPointsAddTheirSides) {
    CToyMesh piece(cutfix::Grid(2));
    CNewMesh nm(piece);
    NewMeshProbe p(nm);
    struct Step {
        int face, id, side;
        bool paired;
        unsigned records;
        int sideCode, count, secondFace;
    } steps[] = {
        {3, 7, 1, false, 1, 1, 1, -1},
        {4, 7, 2, false, 1, 3, 2, -1},  // seen on both sides
        {5, 7, 1, false, 1, 3, 3, -1},
        {6, 9, 1, true, 2, 1, 1, -1},
        {8, 9, 2, true, 2, 1, 1, 8},    // the pair's second face
        {2, 10, 2, true, 3, 2, 1, -1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << "step " << &s - steps);
        p.Push(s.face, Point(s.id), s.side, s.paired);
        ASSERT_EQ(nm.duplicatedPoints.size(), s.records);
        const qorb::_DuplicatedPoint& d = s.id == 7 ? nm.duplicatedPoints[0] : nm.duplicatedPoints.back();
        EXPECT_EQ(d.id, s.id);
        EXPECT_EQ(d.sideCode, s.sideCode);
        EXPECT_EQ(d.count, s.count);
        EXPECT_EQ(d.secondFace, s.secondFace);
        EXPECT_EQ(d.paired, s.paired);
    }
}

TEST(NewMeshTrim, EveryFaceLeavesThePieceAsItWas) {
    const ZBaseMesh source = cutfix::Grid(6);
    CToyMesh piece(source);
    piece.Get3DCline().AddCLine(Section(source, Pnt3(0.5, 2.3, 0), Pnt3(5.5, 2.6, 0), 1));
    std::vector<int> marks = BorderMarks(source);
    cvector<int> all;
    for (int f = 0; f < source.GetFSize(); ++f) all.push_back(f);
    CNewMesh nm(piece);
    const cvector<int> first = nm.TrimMesh(&source, all, marks.data());
    EXPECT_EQ(Ids(first), Ids(all));
    EXPECT_EQ(piece.GetVSize(), source.GetVSize());
    for (int v = 0; v < source.GetVSize(); ++v) EXPECT_EQ(piece.m_Ntoo[v], v);
    const C3DLine& l = piece.Get3DCline().GetCLine(0);
    const C3DLine& o = piece.GetOri3DCline().GetCLine(0);
    EXPECT_EQ(Ids(l.edges), Ids(o.edges));
    EXPECT_EQ(Ids(l.ifs), Ids(o.ifs));
    EXPECT_EQ(nm.sourceMesh, &source);
    // Trimming again to every face changes no byte of the piece's record.
    const std::string before = Record(piece);
    EXPECT_EQ(Ids(nm.TrimMesh(&source, all, marks.data())), Ids(all));
    EXPECT_EQ(Record(piece), before);
    // A face id that names no face leaves the piece alone.
    cvector<int> bad = all;
    bad.push_back(source.GetFSize());
    EXPECT_TRUE(nm.TrimMesh(&source, bad, marks.data()).empty());
    EXPECT_EQ(Record(piece), before);
}

TEST(NewMeshTrim, SubsetKeepsTheUsedVerticesAndTheLinesInside) {
    const ZBaseMesh source = cutfix::Grid(6);
    CToyMesh piece(source);
    const C3DLine inside = Section(source, Pnt3(0.5, 2.3, 0), Pnt3(2.5, 2.6, 0), 1);
    const C3DLine leaving = Section(source, Pnt3(0.5, 4.3, 0), Pnt3(5.5, 4.6, 0), 2);
    piece.Get3DCline().AddCLine(inside);
    piece.Get3DCline().AddCLine(leaving);
    // The faces left of x = 3.
    cvector<int> left;
    std::set<int> usedVertices;
    for (int f = 0; f < source.GetFSize(); ++f) {
        double x = 0;
        for (int k = 0; k < 3; ++k) x += source.GetV(source.GetF(f).GetIndex(k)).Co3d().x / 3;
        if (x >= 3) continue;
        left.push_back(f);
        for (int k = 0; k < 3; ++k) usedVertices.insert(source.GetF(f).GetIndex(k));
    }
    std::vector<int> marks = BorderMarks(source);
    CNewMesh nm(piece);
    const cvector<int> result = nm.TrimMesh(&source, left, marks.data());
    EXPECT_EQ(Ids(result), Ids(left));
    ASSERT_EQ(piece.GetVSize(), int(usedVertices.size()));
    EXPECT_EQ(Ids(piece.m_Ntoo), std::vector<int>(usedVertices.begin(), usedVertices.end()));
    for (int v = 0; v < piece.GetVSize(); ++v) {
        EXPECT_PNT(piece.GetV(v).Co3d(), source.GetV(piece.m_Ntoo[v]).Co3d());
        EXPECT_EQ(piece.GetV(v).IsOnBoundary(), marks[size_t(piece.m_Ntoo[v])] == 1);
    }
    for (int f = 0; f < piece.GetFSize(); ++f) {
        EXPECT_EQ(piece.GetF(f).sourceFaceId, left[f]);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(piece.m_Ntoo[piece.GetF(f).GetIndex(k)], source.GetF(left[f]).GetIndex(k));
    }
    // The line leaving the faces is gone; the one inside names the piece's faces and edges.
    ASSERT_EQ(piece.Get3DCline().GetCLineSize(), 1u);
    EXPECT_EQ(piece.GetOri3DCline().GetCLineSize(), 2u);
    const C3DLine& l = piece.Get3DCline().GetCLine(0);
    EXPECT_EQ(result[l.cf[0]], inside.cf[0]);
    EXPECT_EQ(result[l.cf[1]], inside.cf[1]);
    ASSERT_EQ(l.ifs.size(), inside.ifs.size());
    for (unsigned k = 0; k < l.ifs.size(); ++k) EXPECT_EQ(result[l.ifs[int(k)]], inside.ifs[int(k)]) << k;
    ASSERT_EQ(l.edges.size(), inside.edges.size());
    for (unsigned k = 0; k < l.edges.size(); ++k) EXPECT_EQ(Ends(piece, l.edges[int(k)]), Ends(source, inside.edges[int(k)])) << k;

    // Each vertex's place on the source mesh gives its position back.
    nm.BuildRelationBetweenUnwrappedAndOriginalMeshes(const_cast<ZBaseMesh*>(&source));
    EXPECT_TRUE(piece.WhetherProjInfoExisted());
    for (int v = 0; v < piece.GetVSize(); ++v) {
        const qorb::ZVert& vert = piece.GetV(v);
        ASSERT_GE(vert.parentFaceId, 0);
        EXPECT_LT((source.GetVertexBy3DBaryInfo(vert.parentFaceId, vert.parentBary) - vert.Co3d()).GetLength(), 1e-9);
    }
}

TEST(NewMeshTrim, DegenerateLinesGoAndTheLinksAreRebuilt) {
    const ZBaseMesh m = cutfix::Grid(6);
    const Pnt3 P(3.3, 2.45, 0);
    const C3DLine a = Section(m, Pnt3(0.5, 2.3, 0), P, 1);
    // A line of no length at P, between a's end and b's start, whose one crossed edge is a's last:
    // a ends in P's face, the dot leaves it into the face before that edge, where b starts.
    const int before = a.ifs.back();
    C3DLine b = Section(m, P, Pnt3(5.5, 2.6, 0), 2);
    b.cf[0] = before;
    C3DLine dot = linefix::Line(P, a.cf[1], P, before, 0, 0, 3);
    dot.edges.push_back(a.edges.back());
    dot.ipts.push_back(a.ipts.back());
    CToyMesh piece(m);
    CNewMesh nm(piece);

    CSeamLine plain = cutfix::Network({a, b});
    plain.MakeLineLinks(true, true);
    const auto links0 = plain.cptLinks[0], links1 = plain.cptLinks[1];
    nm.AdjustCuttingLine(plain);
    ASSERT_EQ(plain.GetCLineSize(), 2u);
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_EQ(Ids(plain.cptLinks[0][int(i)]), Ids(links0[int(i)]));
        EXPECT_EQ(Ids(plain.cptLinks[1][int(i)]), Ids(links1[int(i)]));
    }

    CSeamLine net = cutfix::Network({a, dot, b});
    net.MakeLineLinks(true, true);
    ASSERT_EQ(Ids(net.cptLinks[0][1]), std::vector<int>{0});
    ASSERT_EQ(Ids(net.cptLinks[1][1]), std::vector<int>{2});
    nm.AdjustCuttingLine(net);
    ASSERT_EQ(net.GetCLineSize(), 2u);
    EXPECT_EQ(net.GetCLine(0).id, 1);
    EXPECT_EQ(net.GetCLine(1).id, 2);
    // The first line lost its crossing on the dot's edge, ends in the face before it, and meets the
    // second line there.
    EXPECT_EQ(net.GetCLine(0).edges.size() + 1, a.edges.size());
    EXPECT_EQ(net.GetCLine(0).cf[1], before);
    EXPECT_EQ(Ids(net.cptLinks[1][0]), std::vector<int>{1});
    EXPECT_EQ(Ids(net.cptLinks[0][1]), std::vector<int>{0});
}

TEST(NewMeshTrim, BorderLinesClearTheBorderFlagsTheyRunOver) {
    CToyMesh piece(cutfix::Grid(4));
    CNewMesh nm(piece);
    NewMeshProbe p(nm);
    const Pnt3 corner = piece.GetV(0).Co3d();
    ASSERT_TRUE(piece.GetV(0).IsOnBoundary());
    C3DLine border = Section(piece, Pnt3(0.4, 0.2, 0), Pnt3(3.5, 0.3, 0), 1, 0, C3DLine::kBoundary);
    border.cpt[0] = corner;
    border.cf[0] = FaceOf(piece, Pnt3(0.1, 0.05, 0));
    piece.Get3DCline().AddCLine(border);
    EXPECT_TRUE(p.ResetBoundaryFlag());
    EXPECT_FALSE(piece.GetV(0).IsOnBoundary());
    EXPECT_TRUE(piece.GetV(4).IsOnBoundary());
    piece.Get3DCline().GetCLine(0).cf[1] = piece.GetFSize() + 5;
    EXPECT_FALSE(p.ResetBoundaryFlag());
}
