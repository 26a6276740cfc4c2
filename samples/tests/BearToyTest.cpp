// The sample bear: its surface, the cut lines, the surface refined along them, the pieces with the
// records a design keeps of them, their patterns and the design model they make.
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

std::vector<Pnt3> Polyline(const C3DLine& l) {
    std::vector<Pnt3> p{l.cpt[0]};
    p.insert(p.end(), l.ipts.begin(), l.ipts.end());
    p.push_back(l.cpt[1]);
    return p;
}

double DistanceTo(const std::vector<Pnt3>& line, const Pnt3& p) {
    double best = 1e300;
    for (size_t k = 0; k + 1 < line.size(); ++k) {
        const Pnt3 a = line[k], d = line[k + 1] - a;
        const double len2 = d.x * d.x + d.y * d.y + d.z * d.z;
        const double t = len2 > 0 ? std::clamp(((p - a).x * d.x + (p - a).y * d.y + (p - a).z * d.z) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, (a + d * t - p).GetLength());
    }
    return best;
}

// Every directed edge once, and its opposite once: each edge between two faces running it opposite
// ways. The number of edges.
int ExpectClosedAndTurnedOneWay(const bear::TriMesh& m) {
    std::map<std::pair<int, int>, int> directed;
    for (const auto& f : m.f)
        for (int k = 0; k < 3; ++k) ++directed[{f[k], f[(k + 1) % 3]}];
    for (const auto& [e, n] : directed) {
        EXPECT_EQ(n, 1);
        EXPECT_EQ(directed.count({e.second, e.first}), 1u);
    }
    return int(directed.size() / 2);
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
    const int edges = ExpectClosedAndTurnedOneWay(m);
    // Three spheres: Euler characteristic 2 each.
    EXPECT_EQ(int(m.v.size()) - edges + int(m.f.size()), 6);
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

TEST(BearCutLines, SectionsCurvesAndGeodesicsLieInTheirPlanes) {
    const bear::Toy& toy = TheToy();
    const double neck = toy.shape.Neck();
    int neckLines = 0, earLines = 0, seams = 0;
    for (unsigned i = 0; i < toy.cutLines.GetCLineSize(); ++i) {
        const C3DLine& l = toy.cutLines.GetCLine(i);
        double dz = 0, dy = 0, dx = 0;
        for (const Pnt3& p : Polyline(l)) {
            dz = std::max(dz, std::fabs(p.z - neck));
            dy = std::max(dy, std::fabs(p.y));
            dx = std::max(dx, std::fabs(p.x));
        }
        if (dz < 1e-6)
            neckLines += l.type == C3DLine::kCuttingLine;
        else if (dy < 1e-3)
            earLines += l.type == C3DLine::kFitSpline;
        else if (dx < 0.01)
            seams += l.type == C3DLine::kCuttingLine;
        else
            ADD_FAILURE() << "line " << i << " lies in no cutting plane";
    }
    EXPECT_GT(neckLines, 0);
    EXPECT_EQ(earLines, 12);
    EXPECT_EQ(seams, 4);
    // The ear rims are the curve tool's closed fit splines: six control points on the surface, one
    // line of the network for each span between them.
    ASSERT_EQ(toy.splines.size(), 2u);
    for (const C3DSpline& s : toy.splines) {
        EXPECT_EQ(s.GetMode(), 4);
        ASSERT_EQ(s.GetCtrlPtCount(), 6);
        ASSERT_EQ(s.GetCLineSize(), 6);
        for (int k = 0; k < 6; ++k) {
            const C3DLine* l = const_cast<CSeamLine&>(toy.cutLines).GetCLineById(s.GetCLineId(k));
            ASSERT_NE(l, nullptr);
            EXPECT_EQ(l->type, C3DLine::kFitSpline);
            EXPECT_LT((l->cpt[0] - s.GetCtrlPt(k)).GetLength(), 1e-9);
            EXPECT_LT((l->cpt[1] - s.GetCtrlPt((k + 1) % 6)).GetLength(), 1e-9);
        }
    }
}

TEST(BearSplit, EveryLineRunsAlongEdgesOfTheClosedRefinedSurface) {
    const bear::Shape s;
    const bear::TriMesh surface = bear::BuildSurface(s);
    const bear::Toy& toy = TheToy();
    bear::SeamMesh split;
    ASSERT_EQ(bear::SplitAlongLines(surface, toy.cutLines, split), "");
    const bear::TriMesh& m = split.mesh;
    // Closed and turned as the surface.
    ExpectClosedAndTurnedOneWay(m);
    // Each face lies in the surface face it names, turned the same way, and the faces of each
    // surface face cover it.
    std::vector<double> area(surface.f.size(), 0);
    for (size_t f = 0; f < m.f.size(); ++f) {
        const auto& F = surface.f[size_t(m.source[f])];
        const Pnt3 n = Cross(surface.v[F[1]] - surface.v[F[0]], surface.v[F[2]] - surface.v[F[0]]);
        const Pnt3 a = Cross(m.v[m.f[f][1]] - m.v[m.f[f][0]], m.v[m.f[f][2]] - m.v[m.f[f][0]]);
        EXPECT_GT(a.x * n.x + a.y * n.y + a.z * n.z, 0) << f;
        area[size_t(m.source[f])] += 0.5 * a.GetLength();
        for (int k = 0; k < 3; ++k) {
            const Pnt3 d = m.v[m.f[f][k]] - surface.v[F[0]];
            EXPECT_NEAR((d.x * n.x + d.y * n.y + d.z * n.z) / n.GetLength(), 0, 1e-9);
        }
    }
    for (size_t f = 0; f < surface.f.size(); ++f) {
        const auto& F = surface.f[f];
        EXPECT_NEAR(area[f], 0.5 * Cross(surface.v[F[1]] - surface.v[F[0]], surface.v[F[2]] - surface.v[F[0]]).GetLength(), 1e-9);
    }
    // The edges along each line lie on it and are as long as it is.
    std::vector<double> along(toy.cutLines.GetCLineSize(), 0);
    for (const auto& [e, line] : split.seams) {
        const std::vector<Pnt3> P = Polyline(toy.cutLines.GetCLine(unsigned(line)));
        EXPECT_LT(DistanceTo(P, m.v[size_t(e.first)]), 1e-6);
        EXPECT_LT(DistanceTo(P, m.v[size_t(e.second)]), 1e-6);
        EXPECT_LT(DistanceTo(P, (m.v[size_t(e.first)] + m.v[size_t(e.second)]) / 2), 1e-6);
        along[size_t(line)] += (m.v[size_t(e.first)] - m.v[size_t(e.second)]).GetLength();
    }
    for (unsigned i = 0; i < toy.cutLines.GetCLineSize(); ++i)
        EXPECT_NEAR(along[i], const_cast<C3DLine&>(toy.cutLines.GetCLine(i)).GetLength(), 1e-6) << i;
    // The surface's own vertices keep their places; the others are points of the lines.
    for (size_t v = 0; v < m.v.size(); ++v) {
        if (split.modelVertex[v] >= 0) EXPECT_LT((m.v[v] - surface.v[size_t(split.modelVertex[v])]).GetLength(), 1e-12);
    }
    EXPECT_EQ(split.Pieces().size(), 8u);
}

TEST(BearPieces, EachKeepsItsLinesTracesAndPlacesOnTheModel) {
    const bear::Toy& toy = TheToy();
    const ZBaseMesh& model = toy.model;
    std::map<int, double> carried;  // model line id -> the length of the pieces' lines along it
    for (size_t k = 0; k < toy.pieces.size(); ++k) {
        const CToyMesh& t = toy.pieces[k];
        SCOPED_TRACE(toy.names[k]);
        // Every vertex names the model vertex it is (or none, a point of a line) and its place on the
        // model: a face and the weights that give its position there.
        EXPECT_TRUE(const_cast<CToyMesh&>(t).WhetherProjInfoExisted());
        ASSERT_EQ(int(t.m_Ntoo.size()), t.GetVSize());
        int lineVertices = 0;
        for (int v = 0; v < t.GetVSize(); ++v) {
            const ZVert& z = t.GetV(v);
            if (t.m_Ntoo[unsigned(v)] >= 0)
                EXPECT_LT((model.GetV(t.m_Ntoo[unsigned(v)]).Co3d() - z.Co3d()).GetLength(), 1e-12);
            else
                ++lineVertices;
            ASSERT_TRUE(z.parentFaceId >= 0 && z.parentFaceId < model.GetFSize()) << v;
            const ZFace& F = model.GetF(z.parentFaceId);
            const Pnt3 at = model.GetV(F.GetIndex(0)).Co3d() * z.parentBary.x + model.GetV(F.GetIndex(1)).Co3d() * z.parentBary.y +
                            model.GetV(F.GetIndex(2)).Co3d() * z.parentBary.z;
            EXPECT_LT((at - z.Co3d()).GetLength(), 1e-9) << v;
        }
        EXPECT_GT(lineVertices, 0);

        // Its own lines run along its whole border, each once, each on the model line it descends
        // from and of its kind; the original network is the same; the trace of each line is its chain
        // of border vertices, and the outline line made from it names the model line.
        const CSeamLine& own = t.Get3DCline();
        ASSERT_GT(own.GetCLineSize(), 0u);
        EXPECT_EQ(t.GetOri3DCline().GetCLineSize(), own.GetCLineSize());
        ASSERT_EQ(t.m_ClineInfo2D.size(), own.GetCLineSize());
        int borderEdges = 0;
        for (int e = 0; e < t.GetESize(); ++e) borderEdges += t.GetE(e).GetAdjFCount() == 1;
        int traced = 0;
        for (unsigned i = 0; i < own.GetCLineSize(); ++i) {
            const C3DLine& l = own.GetCLine(i);
            const C3DLine* father = const_cast<CSeamLine&>(toy.cutLines).GetCLineById(l.fatherId);
            ASSERT_NE(father, nullptr) << i;
            EXPECT_EQ(l.type, father->type);
            const std::vector<Pnt3> fatherPts = Polyline(*father), P = Polyline(l);
            for (const Pnt3& p : P) EXPECT_LT(DistanceTo(fatherPts, p), 1e-6) << i;
            const _clineInformIn2D& trace = t.m_ClineInfo2D[i];
            EXPECT_EQ(trace.clineId, l.fatherId);
            ASSERT_EQ(trace.vertexIds.size(), P.size());
            ASSERT_EQ(trace.edgeIds.size() + 1, P.size());
            for (unsigned j = 0; j < P.size(); ++j) {
                EXPECT_LT((t.GetV(trace.vertexIds[j]).Co3d() - P[j]).GetLength(), 1e-12);
                EXPECT_TRUE(t.GetV(trace.vertexIds[j]).IsOnBoundary());
            }
            traced += int(trace.edgeIds.size());
            carried[l.fatherId] += const_cast<C3DLine&>(l).GetLength();
            ASSERT_LT(int(i), t.GetLineSize());
            EXPECT_EQ(t.GetLine(int(i)).clineId, l.fatherId);
            EXPECT_FALSE(t.IsSeamBoundarySpl(int(i)));
        }
        EXPECT_EQ(traced, borderEdges);
    }
    // Every line of the model bounds a piece on each side along its whole length.
    ASSERT_EQ(carried.size(), toy.cutLines.GetCLineSize());
    for (const auto& [id, length] : carried)
        EXPECT_NEAR(length, 2 * const_cast<CSeamLine&>(toy.cutLines).GetCLineById(id)->GetLength(), 1e-6) << id;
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
        // The allowance runs outside the outline, 6 from it except at the corners (mitred, or trimmed
        // where the seams meet at a pole).
        std::vector<double> d;
        for (const auto& [a, b] : seam.s) {
            EXPECT_FALSE(outline.Inside(a));
            d.push_back(outline.Dist(a));
        }
        std::sort(d.begin(), d.end());
        EXPECT_GT(d.front(), 5.75);
        EXPECT_NEAR(d[d.size() / 2], 6.0, 0.05);
        // Every mesh boundary vertex lies on the outline.
        for (int v = 0; v < t.GetVSize(); ++v) {
            // The outline splines follow the traces within the tolerance of their simplification.
            if (t.GetV(v).IsOnBoundary()) {
                EXPECT_LT(outline.Dist(t.GetV(v).Co2d()), 1.0) << v;
            }
        }

        // A notch on each outline spline of 20 or more.
        int notched = 0;
        for (int i = 0; i < t.GetSplineSize(); ++i) notched += !t.IsSeamBoundarySpl(i) && t.ObtainLengthOfSelLine(i) >= 20;
        ASSERT_EQ(int(t.m_Notch2D.size()), notched);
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
