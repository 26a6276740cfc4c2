// The sample bear: its surface, the plane split of the pieces, the cut lines, the flattened pieces
// with their patterns and the design model they make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "model/ZModel.h"
#include "qorb/Scene.h"
#include "qorb/Stream.h"
#include "samples/BearToy.h"

using namespace qorb;

namespace {

const bear::Toy& TheToy() {
    static const bear::Toy toy = bear::BuildToy();
    return toy;
}

Pnt3 Cross(const Pnt3& a, const Pnt3& b) {
    return Pnt3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

double SegDist(const Pnt3& p, const Pnt3& a, const Pnt3& b) {
    const Pnt3 d = b - a;
    const double l2 = d.x * d.x + d.y * d.y;
    const double t = l2 > 0 ? std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - a.x - d.x * t, p.y - a.y - d.y * t);
}

struct Segs {
    std::vector<std::pair<Pnt3, Pnt3>> s;
    double Dist(const Pnt3& p) const {
        double best = 1e300;
        for (const auto& [a, b] : s) best = std::min(best, SegDist(p, a, b));
        return best;
    }
    // Winding number of the segments about p is not zero.
    bool Inside(const Pnt3& p) const {
        int w = 0;
        for (const auto& [a, b] : s) {
            const double c = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
            if (a.y <= p.y && b.y > p.y && c > 0) ++w;
            if (a.y > p.y && b.y <= p.y && c < 0) --w;
        }
        return w != 0;
    }
};

// The 2D lines of the piece's outline splines (seam allowance apart) or of its seam allowance.
Segs LinesOf(const CToyMesh& t, bool seam) {
    Segs out;
    for (int i = 0; i < t.GetLineSize() && i < t.GetSplineSize(); ++i)
        if (t.IsSeamBoundarySpl(i) == seam)
            for (const Pnt4& g : t.GetLine(i).segments) out.s.push_back({Pnt3(g.x, g.y, 0), Pnt3(g.z, g.w, 0)});
    return out;
}

std::vector<unsigned char> ModelBytes(const ZModel& m) {
    CmemStream out;
    C3DScene scene;
    EXPECT_TRUE(m.SaveWY(out, scene));
    return std::vector<unsigned char>(out.data(), out.data() + out.size());
}

}  // namespace

TEST(BearSurface, ClosedTurnedOutwardAndClearOfTheCuttingPlanes) {
    const bear::Shape s;
    const bear::TriMesh m = bear::BuildSurface(s);
    EXPECT_GT(m.f.size(), 3000u);
    EXPECT_LT(m.f.size(), 8000u);
    // Every edge has two faces that run it in opposite directions: closed and consistently turned.
    std::map<std::pair<int, int>, int> directed;
    for (const auto& f : m.f)
        for (int k = 0; k < 3; ++k) ++directed[{f[k], f[(k + 1) % 3]}];
    for (const auto& [e, n] : directed) {
        EXPECT_EQ(n, 1);
        EXPECT_EQ(directed.count({e.second, e.first}), 1u);
    }
    // Three spheres: Euler characteristic 2 each.
    EXPECT_EQ(int(m.v.size()) - int(directed.size() / 2) + int(m.f.size()), 6);
    // Outward: each part encloses a positive volume.
    for (int part : {bear::kTorso, bear::kLeftEar, bear::kRightEar}) {
        double v = 0;
        for (size_t i = 0; i < m.f.size(); ++i)
            if (m.part[i] == part) {
                const Pnt3 &a = m.v[m.f[i][0]], &b = m.v[m.f[i][1]], &c = m.v[m.f[i][2]];
                const Pnt3 n = Cross(b - a, c - a);
                v += (a.x * n.x + a.y * n.y + a.z * n.z) / 6;
            }
        EXPECT_GT(v, 0) << part;
    }
    // No vertex on a cutting plane but the torso's poles on x = 0.
    const double neck = s.Neck();
    std::vector<int> partOf(m.v.size(), -1);
    for (size_t i = 0; i < m.f.size(); ++i)
        for (int v : m.f[i]) partOf[v] = m.part[i];
    int onPlane = 0;
    for (size_t i = 0; i < m.v.size(); ++i) {
        const Pnt3& p = m.v[i];
        if (partOf[i] == bear::kTorso)
            onPlane += std::fabs(p.z - neck) < 1e-3 || (std::fabs(p.x) < 1e-3 && std::hypot(p.x, p.y) > 1e-9);
        else
            onPlane += std::fabs(p.y) < 1e-3;
    }
    EXPECT_EQ(onPlane, 0);
}

TEST(BearSurface, PlaneSplitKeepsAreaTurnAndSharesCrossings) {
    // Two triangles sharing the edge (1, 2); the plane x = d.
    bear::TriMesh m;
    m.v = {Pnt3(0, 0, 0), Pnt3(2, 0, 0), Pnt3(0, 2, 0), Pnt3(2, 2, 0)};
    m.f = {{0, 1, 2}, {1, 3, 2}};
    m.part = {0, 0};
    m.source = {0, 1};
    struct Case {
        const char* name;
        double d;
        bool cut;
        size_t faces, vertices;
    };
    const Case cases[] = {
        {"crossing both", 1.0, true, 6, 7},     // edges 0-1, 1-2, 2-3 crossed; 1-2 once for both faces
        {"through a corner", 0.0, true, 2, 4},  // only corners on the plane: nothing splits
        {"missing", 5.0, true, 2, 4},
        {"not asked", 1.0, false, 2, 4},
    };
    for (const Case& c : cases) {
        const bear::TriMesh out = bear::SplitByPlane(m, Pnt3(1, 0, 0), c.d, [&](int) { return c.cut; });
        EXPECT_EQ(out.f.size(), c.faces) << c.name;
        EXPECT_EQ(out.v.size(), c.vertices) << c.name;
        double area = 0;
        for (const auto& f : out.f) {
            const double z = Cross(out.v[f[1]] - out.v[f[0]], out.v[f[2]] - out.v[f[0]]).z;
            EXPECT_GT(z, 0) << c.name;  // same turn as the input, no sliver of zero area
            area += z / 2;
            // No face straddles the plane after a split.
            if (c.cut) {
                double lo = 1e9, hi = -1e9;
                for (int v : f) lo = std::min(lo, out.v[v].x - c.d), hi = std::max(hi, out.v[v].x - c.d);
                EXPECT_FALSE(lo < -1e-12 && hi > 1e-12) << c.name;
            }
        }
        EXPECT_NEAR(area, 4.0, 1e-12) << c.name;
    }
    // A vertex on the plane with the other two on either side: two faces through it, wherever the
    // vertex comes in the face.
    for (int first = 0; first < 3; ++first) {
        bear::TriMesh t;
        t.v = {Pnt3(1, 0, 0), Pnt3(2, 2, 0), Pnt3(0, 2, 0)};
        t.f = {{first, (first + 1) % 3, (first + 2) % 3}};
        t.part = {7};
        t.source = {3};
        const bear::TriMesh out = bear::SplitByPlane(t, Pnt3(1, 0, 0), 1.0, [](int) { return true; });
        ASSERT_EQ(out.f.size(), 2u) << first;
        ASSERT_EQ(out.v.size(), 4u) << first;
        EXPECT_EQ(out.part, std::vector<int>({7, 7}));
        EXPECT_EQ(out.source, std::vector<int>({3, 3}));
        EXPECT_NEAR(out.v.back().x, 1.0, 1e-12);
        EXPECT_NEAR(out.v.back().y, 2.0, 1e-12);
        for (const auto& f : out.f)
            EXPECT_NEAR(Cross(out.v[f[1]] - out.v[f[0]], out.v[f[2]] - out.v[f[0]]).z, 2.0, 1e-12) << first;
    }
}

TEST(BearCutLines, SectionsAndGeodesicsLieInTheirPlanes) {
    const bear::Toy& toy = TheToy();
    const double neck = toy.shape.Neck();
    int neckLines = 0, earLines = 0, seams = 0;
    for (unsigned i = 0; i < toy.cutLines.GetCLineSize(); ++i) {
        const C3DLine& l = toy.cutLines.GetCLine(i);
        std::vector<Pnt3> pts{l.cpt[0]};
        pts.insert(pts.end(), l.ipts.begin(), l.ipts.end());
        pts.push_back(l.cpt[1]);
        double dz = 0, dy = 0, dx = 0;
        for (const Pnt3& p : pts) {
            dz = std::max(dz, std::fabs(p.z - neck));
            dy = std::max(dy, std::fabs(p.y));
            dx = std::max(dx, std::fabs(p.x));
        }
        if (dz < 1e-6)
            ++neckLines;
        else if (dy < 1e-6)
            ++earLines;
        else if (dx < 0.01)
            ++seams;
        else
            ADD_FAILURE() << "line " << i << " lies in no cutting plane";
    }
    EXPECT_GT(neckLines, 0);
    EXPECT_GT(earLines, 1);
    EXPECT_EQ(seams, 4);
}

TEST(BearPieces, FlattenedOutlinesWithSeamAllowanceNotchesGrainAndName) {
    const bear::Toy& toy = TheToy();
    ASSERT_EQ(toy.pieces.size(), 8u);
    for (size_t k = 0; k < toy.pieces.size(); ++k) {
        const CToyMesh& t = toy.pieces[k];
        SCOPED_TRACE(toy.names[k]);
        // The flattening keeps the area and turns no face over.
        EXPECT_NEAR(t.Get2DArea() / t.Get3DArea(), 1.0, 1e-9);
        for (int f = 0; f < t.GetFSize(); ++f) EXPECT_GT(t.Get2DFaceArea(f), 0) << f;
        // Each face lies in the model face it names.
        for (int f = 0; f < t.GetFSize(); ++f) {
            const int src = t.GetF(f).sourceFaceId;
            ASSERT_TRUE(src >= 0 && src < toy.model.GetFSize()) << f;
            const ZFace& F = toy.model.GetF(src);
            const Pnt3 a = toy.model.GetV(F.GetIndex(0)).Co3d();
            const Pnt3 n = Cross(toy.model.GetV(F.GetIndex(1)).Co3d() - a, toy.model.GetV(F.GetIndex(2)).Co3d() - a).Normalize();
            for (int k = 0; k < 3; ++k) {
                const Pnt3 d = t.GetV(t.GetF(f).GetIndex(k)).Co3d() - a;
                EXPECT_NEAR(d.x * n.x + d.y * n.y + d.z * n.z, 0, 1e-9) << f;
            }
        }

        const Segs outline = LinesOf(t, false), seam = LinesOf(t, true);
        ASSERT_GT(outline.s.size(), 10u);
        ASSERT_GT(seam.s.size(), 10u);
        // The allowance runs outside the outline, 6 from it except at the mitred corners.
        std::vector<double> d;
        for (const auto& [a, b] : seam.s) {
            EXPECT_FALSE(outline.Inside(a));
            d.push_back(outline.Dist(a));
        }
        std::sort(d.begin(), d.end());
        EXPECT_GT(d.front(), 5.9);
        EXPECT_NEAR(d[d.size() / 2], 6.0, 0.05);
        // Every mesh boundary vertex lies on the outline.
        for (int v = 0; v < t.GetVSize(); ++v) {
            if (t.GetV(v).IsOnBoundary()) {
                EXPECT_LT(outline.Dist(t.GetV(v).Co2d()), 0.5) << v;
            }
        }

        int outlineSplines = 0;
        for (int i = 0; i < t.GetSplineSize(); ++i) outlineSplines += !t.IsSeamBoundarySpl(i);
        ASSERT_EQ(int(t.m_Notch2D.size()), outlineSplines);
        for (const CNotch2D& n : t.m_Notch2D) {
            EXPECT_LT(outline.Dist(n.pts[0]), 1e-6);
            EXPECT_NEAR((n.pts[1] - n.pts[0]).GetLength(), n.length, 1e-9);
            EXPECT_TRUE(outline.Inside((n.pts[1] + n.pts[2]) * 0.5));  // cut into the piece
        }

        // The grain line's trunk runs up the pattern.
        ASSERT_EQ(t.m_Arrows.size(), 1u);
        const cvector<Pnt3>& g = t.m_Arrows[0].seg2D;
        ASSERT_GE(g.size(), 2u);
        const Pnt3 trunk = g[1] - g[0];
        EXPECT_GT(std::fabs(trunk.y), 5 * std::fabs(trunk.x));
        EXPECT_TRUE(outline.Inside(g[0]) && outline.Inside(g[1]));

        ASSERT_EQ(t.m_Texts.size(), 1u);
        EXPECT_EQ(std::string(t.m_Texts[0].GetString().str()), toy.names[k]);
        EXPECT_TRUE(outline.Inside(const_cast<C2DText&>(t.m_Texts[0]).GetPos()));
    }
}

TEST(BearModel, ChunksReadBackAndWriteTheSameBytesEveryTime) {
    const std::unique_ptr<ZModel> model = bear::MakeModel(TheToy());
    ASSERT_EQ(model->GetUnwrappedMeshSize(), 9);  // eight pieces and the work slot
    ASSERT_EQ(model->GetPatternCount(), 8);
    const std::vector<unsigned char> bytes = ModelBytes(*model);

    CmemStream in;
    in.write_buffer(bytes.data(), unsigned(bytes.size()));
    C3DScene scene;
    ZModel back;
    ASSERT_TRUE(back.LoadWY(in, scene, 3.0f, CString("bear.wy"), true));
    EXPECT_FALSE(in.damaged());
    back.DeleteXPattern(0);  // the patterns are not stored: the document rebuilds them after a read
    back.AdjustXPatPosition();
    EXPECT_EQ(back.GetUnwrappedMeshSize(), 9);
    EXPECT_EQ(back.GetPatternCount(), 8);
    EXPECT_EQ(back.GetCutLine().GetCLineSize(), TheToy().cutLines.GetCLineSize());
    EXPECT_TRUE(ModelBytes(back) == bytes);

    // A second build from scratch gives the same model.
    EXPECT_TRUE(ModelBytes(*bear::MakeModel(bear::BuildToy())) == bytes);
}
