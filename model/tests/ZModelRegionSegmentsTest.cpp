// Segments of the cut lines for region selection: which segments are new, which run along the mesh
// boundary, and the second network built from them on a real grid with crossing lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/lines/tests/CutLineFixtures.h"
#include "model/ZModel.h"

using qorb::C3DLine;
using qorb::CNewCline;
using qorb::Pnt3;
using qorb::ZBaseMesh;
using qorb::ZModel;

namespace {

ZBaseMesh FlatGrid(int n) { return cutfix::WithNormals(geofix::Grid(n, n, 1.0)); }

void SetMesh(ZModel& model, const ZBaseMesh& mesh) { static_cast<ZBaseMesh&>(model.Get3DMesh()) = mesh; }

CNewCline SegmentOf(const C3DLine& l, int father) {
    CNewCline s;
    s.Reset();
    for (int e = 0; e < 2; ++e) {
        s.cpt[e] = l.cpt[e];
        s.cf[e] = l.cf[e];
    }
    s.edges = l.edges;
    s.ipts = l.ipts;
    s.ifs = l.ifs;
    s.fatherId = father;
    return s;
}

CNewCline Reversed(CNewCline s) {
    std::swap(s.cpt[0], s.cpt[1]);
    std::swap(s.cf[0], s.cf[1]);
    std::reverse(s.edges.begin(), s.edges.end());
    std::reverse(s.ipts.begin(), s.ipts.end());
    std::reverse(s.ifs.begin(), s.ifs.end());
    return s;
}

C3DLine LineWith(int type, int id, std::initializer_list<CNewCline> segments) {
    C3DLine l;
    l.type = type;
    l.id = id;
    for (const CNewCline& s : segments) l.subClines.push_back(s);
    return l;
}

std::vector<int> Fathers(const ZModel& m) {
    std::vector<int> out;
    for (const CNewCline& s : m.m_NewClines) out.push_back(s.fatherId);
    return out;
}

}  // namespace

TEST(ModelRegionSegments, NewSegmentsAreJudgedAgainstTheBorderSegments) {
    const ZBaseMesh mesh = FlatGrid(4);
    const CNewCline S = SegmentOf(cutfix::Section(mesh, Pnt3(0.5, 1.5, 0), Pnt3(3.5, 1.7, 0), 0), 1);
    const CNewCline T = SegmentOf(cutfix::Section(mesh, Pnt3(1.2, 0.3, 0), Pnt3(1.4, 3.6, 0), 0), 0);
    ASSERT_GT(S.ipts.size(), 2u);
    auto moved = [&](double dy) {
        CNewCline s = S;
        s.ipts[1].y += dy;
        return s;
    };

    ZModel model;
    SetMesh(model, mesh);
    qorb::CSeamLine& net = model.GetCutLine();
    net.AddCLine(LineWith(C3DLine::kBoundary, 1, {S}));
    // The reverse of a border segment is not new; two ordinary lines sharing one both give it.
    net.AddCLine(LineWith(C3DLine::kCuttingLine, 2, {Reversed(S), T}));
    net.AddCLine(LineWith(C3DLine::kDart, 3, {T}));
    // Base feature lines give nothing.
    net.AddCLine(LineWith(C3DLine::kCentral, 4, {T}));
    net.AddCLine(LineWith(C3DLine::kBaseFeature, 5, {T}));
    // Inner points within 0.01 match; farther ones do not.
    net.AddCLine(LineWith(C3DLine::kTuck, 6, {moved(0.005), moved(0.02)}));
    for (unsigned i = 0; i < net.GetCLineSize(); ++i)
        for (CNewCline& s : net.GetCLine(i).subClines) s.fatherId = net.GetCLine(i).id;

    model.SetNewClineArray();
    EXPECT_EQ(Fathers(model), (std::vector<int>{1, 2, 3, 6}));
    ASSERT_EQ(model.m_NewClines.size(), 4u);
    EXPECT_NEAR(model.m_NewClines[3].ipts[1].y, S.ipts[1].y + 0.02, 1e-12);
    // The caller empties the list: a second call appends to it.
    model.SetNewClineArray();
    EXPECT_EQ(Fathers(model), (std::vector<int>{1, 2, 3, 6, 1})) << "now judged against all of the list";
}

TEST(ModelRegionSegments, SegmentsAlongTheBoundaryAreLeftToTheBorderLines) {
    const ZBaseMesh mesh = FlatGrid(4);
    ZModel borders;
    SetMesh(borders, mesh);
    borders.MakeBorderLine(0, 0, 0);
    const C3DLine* bottom = nullptr;
    for (unsigned i = 0; i < borders.GetCutLine().GetCLineSize(); ++i) {
        const C3DLine& l = borders.GetCutLine().GetCLine(i);
        if (std::fabs(l.cpt[0].y) < 1e-9 && std::fabs(l.cpt[1].y) < 1e-9) bottom = &l;
    }
    ASSERT_NE(bottom, nullptr);
    const CNewCline along = SegmentOf(*bottom, 0);
    // The border line ends on a corner with two faces: its last edge point is its end point.
    ASSERT_LT((along.ipts[along.ipts.size() - 1] - along.cpt[1]).GetLength(), 1e-12);

    CNewCline lifted = along;
    for (Pnt3& q : lifted.ipts) q.y += 0.01;
    CNewCline firstHalf = along;  // ends on the boundary vertex of its last edge point
    firstHalf.ipts.resize(2);
    firstHalf.edges.resize(2);
    firstHalf.ifs.resize(1);
    firstHalf.cpt[1] = firstHalf.ipts[1];
    firstHalf.cf[1] = along.ifs[1];
    CNewCline inOneFace;
    inOneFace.Reset();
    inOneFace.cpt[0] = Pnt3(0.2, 0, 0);
    inOneFace.cpt[1] = Pnt3(0.6, 0, 0);
    inOneFace.cf[0] = inOneFace.cf[1] = cutfix::FaceOf(mesh, Pnt3(0.4, 0.05, 0));
    const CNewCline inside = SegmentOf(cutfix::Section(mesh, Pnt3(0.5, 1.5, 0), Pnt3(3.5, 1.7, 0), 0), 0);

    struct Case {
        const char* name;
        CNewCline segment;
        bool kept;
    } cases[] = {
        {"a whole side", along, false},
        {"a whole side the other way", Reversed(along), false},
        {"part of a side ending on its last edge point", firstHalf, false},
        {"edge points off the boundary vertices", lifted, true},
        {"no edge point", inOneFace, true},
        {"inside the mesh", inside, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZModel model;
        SetMesh(model, mesh);
        model.GetCutLine().AddCLine(LineWith(C3DLine::kCuttingLine, 1, {c.segment}));
        model.SetNewClineArray();
        EXPECT_EQ(model.m_NewClines.size(), c.kept ? 1u : 0u);
        // The same segment on a border line is always kept.
        ZModel border;
        SetMesh(border, mesh);
        border.GetCutLine().AddCLine(LineWith(C3DLine::kBoundary, 1, {c.segment}));
        border.SetNewClineArray();
        EXPECT_EQ(border.m_NewClines.size(), 1u);
    }
}

TEST(ModelRegionSegments, SecondNetworkFromTheCrossingsOfRealLines) {
    const ZBaseMesh mesh = FlatGrid(4);
    ZModel model;
    SetMesh(model, mesh);
    model.CreateNewCline();
    EXPECT_EQ(model.m_NewClines.size(), 0u);
    EXPECT_EQ(model.m_SegmentNet.GetCLineSize(), 0u);

    // The border, and a line across the square from side to side: two regions.
    model.MakeBorderLine(0, 0, 0);
    qorb::CSeamLine& net = model.GetCutLine();
    C3DLine across = cutfix::Section(mesh, Pnt3(2.5, 0, 0), Pnt3(2.5, 4, 0), net.GetNewId());
    across.layer = 0;
    net.AddCLine(across);
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) net.ComputeInterPointsWith(net.GetCLine(i), &mesh, true);
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) {
        cutfix::RecordsFromCrossings(net.GetCLine(i));
        net.GetCLine(i).ProcessIntersection(&mesh);
    }
    const qorb::CSeamLine before = net;

    model.CreateNewCline();
    const unsigned n = model.m_NewClines.size();
    EXPECT_EQ(n, 7u) << "the bottom and top sides are split where the line meets them";
    ASSERT_EQ(model.m_SegmentNet.GetCLineSize(), n) << "every segment lies on a closed loop";
    double total = 0;
    for (unsigned i = 0; i < n; ++i) {
        const C3DLine& l = model.m_SegmentNet.GetCLine(i);
        EXPECT_EQ(l.id, int(i));
        EXPECT_EQ(l.fatherId, model.m_NewClines[i].fatherId);
        EXPECT_EQ(l.type, model.m_NewClines[i].type);
        total += l.GetLength();
    }
    // The four sides and the line across, each once.
    EXPECT_NEAR(total, 16 + 4, 1e-6);
    EXPECT_EQ(net.GetCLineSize(), before.GetCLineSize()) << "the first network is not changed";

    // Rebuilding starts afresh.
    model.CreateNewCline();
    EXPECT_EQ(model.m_NewClines.size(), n);
}
