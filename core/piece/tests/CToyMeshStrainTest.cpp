// Strain of a flattened piece: edge contributions and their clamps, degenerate lengths, the label,
// the extremes; the colour scales of strain and curvature; the small helpers of the analysis.
#include <gtest/gtest.h>

#include <cmath>

#include "AnalysisFixtures.h"

using namespace qorb;
using namespace analysis_fixtures;

TEST(PieceStrain, EdgeContributionsAreClampedByLength) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> edges;  // model, pattern
        double want0;                                  // value at the first edge's ends
    } cases[] = {
        {"unchanged", {{2, 2}}, 0.0},
        {"stretched 60%", {{2, 3.2}}, 0.5},
        {"compressed 60%", {{2, 0.8}}, -0.5},
        {"stretched 30%", {{2, 2.6}}, 0.3},
        // mean model length 5.5: the first edge is short, so its 5% are clamped to 2%
        {"short edge stretched 5%", {{1, 1.05}, {10, 10}}, 0.02},
        {"short edge compressed 5%", {{1, 0.95}, {10, 10}}, -0.02},
    };
    for (const Case& c : cases) {
        CToyMesh t = LooseEdges(c.edges);
        t.DeformationAfterUnwrapping();
        EXPECT_TRUE(t.IsEdgeLengthComputed()) << c.what;
        EXPECT_NEAR(t.GetV(0).GetDeformation(), c.want0, 1e-12) << c.what;
        EXPECT_NEAR(t.GetV(1).GetDeformation(), c.want0, 1e-12) << c.what;
        EXPECT_TRUE(t.WhetherDeformValCalculated()) << c.what;
        EXPECT_FALSE(t.m_DeformLabel.valid) << c.what << ": no outline, no label";
    }
    // The edge strain of the tension computations is relative to the pattern length, sign reversed.
    CToyMesh t = LooseEdges({{2, 4}, {10, 10}, {10, 10}});
    t.ComputeEdgeLenAfterUnwrapping();
    EXPECT_DOUBLE_EQ(t.GetAverageLengthOfEdges(), 22.0 / 3);
    EXPECT_DOUBLE_EQ(t.GetDeformValOfEdge(t.GetE(0)), -0.5);
    t.GetE(0).CurLen() = 8;
    EXPECT_DOUBLE_EQ(t.GetDeformValOfEdge(t.GetE(0)), -0.5);  // clamped from -0.75
    t.GetE(0).CurLen() = 1;  // below a fifth of the mean
    t.GetE(0).OriLen() = 1.1;
    EXPECT_DOUBLE_EQ(t.GetDeformValOfEdge(t.GetE(0)), 0.02);
    t.m_averageEdgeLength = 4;
    EXPECT_NEAR(t.GetDeformValOfEdge(t.GetE(0)), 0.1, 1e-15);
}

TEST(PieceStrain, DegenerateLengthsGiveFiniteValues) {
    // A zero-length edge in both forms, one that grows from nothing, and a vertex without edges.
    CToyMesh t = LooseEdges({{0, 0}, {0, 1}, {2, 2}});
    ZVert lone;
    t.SetV(lone);
    t.DeformationAfterUnwrapping();
    for (int v = 0; v < t.GetVSize(); ++v) EXPECT_TRUE(Finite(t.GetV(v).GetDeformation())) << v;
    EXPECT_EQ(t.GetV(0).GetDeformation(), 0.0);
    EXPECT_EQ(t.GetV(2).GetDeformation(), 0.02);  // growth from nothing hits the short-edge clamp
    EXPECT_EQ(t.GetV(6).GetDeformation(), 0.0);
    EXPECT_TRUE(Finite(t.GetDeformValOfEdge(t.GetE(0))));
    EXPECT_EQ(t.GetDeformValOfEdge(t.GetE(0)), 0.0);
    t.GetE(2).CurLen() = 0;  // a pattern edge collapsed to a point: short, so the small clamp
    EXPECT_EQ(t.GetDeformValOfEdge(t.GetE(2)), 0.02);

    CToyMesh none;  // no edges at all: mean length 0, nothing divided by it
    ZVert v;
    none.SetV(v);
    none.DeformationAfterUnwrapping();
    EXPECT_EQ(none.GetAverageLengthOfEdges(), 0.0);
    EXPECT_EQ(none.GetV(0).GetDeformation(), 0.0);
    none.VertColorCalBeforUnwrapping();
    EXPECT_EQ(none.GetV(0).GetCurvature(), 0.0);
}

TEST(PieceStrain, LabelShowsTheRangeAtTheBottomOfThePattern) {
    // Two pieces of cloth: one compressed by 3.25%, one stretched by 4.1%, each uniformly.
    auto scale = [](Pnt3 o, double k) { return [o, k](const Pnt3& p) { return o + (p - o) * k; }; };
    CToyMesh t = Grids({{3, 2, Pnt3(0, 0, 0), scale(Pnt3(0, 0, 0), 1 - 0.0325)},
                        {3, 2, Pnt3(10, 0, 0), scale(Pnt3(10, 0, 0), 1.041)}});
    t.DeformationAfterUnwrapping();
    EXPECT_NEAR(t.m_DeformLabel.minStrain, -0.0325, 1e-12);
    EXPECT_NEAR(t.m_DeformLabel.maxStrain, 0.041, 1e-12);
    ASSERT_TRUE(t.m_DeformLabel.valid);
    EXPECT_STREQ(t.m_DeformLabel.label.c_str(), "-3.25% ~ +4.10%");
    EXPECT_NEAR(t.GetMinDeformVal(), -0.0325, 1e-12);
    EXPECT_NEAR(t.GetMaxDeformVal(), 0.041, 1e-12);
    // Vertex 0 is the first of the lowest outline vertices; of its two outline faces the larger
    // pattern area wins, the first on a tie.
    int f = t.m_DeformLabel.faceId;
    ASSERT_GE(f, 0);
    EXPECT_TRUE(t.GetF(f).IsBoundary());
    EXPECT_GE(t.GetF(f).CornerOf(0), 0);
    EXPECT_EQ(f, t.GetV(0).AdjF(0));
    const Pnt3& w = t.m_DeformLabel.bary;
    EXPECT_NEAR(w.x + w.y + w.z, 1.0, 1e-12);
    Pnt3 at = t.GetVertexBy2DBaryInfo(f, w);
    Pnt4 r = t.GetRect();
    EXPECT_NEAR(at.x, r.x + (r.z - r.x) / 5, 1e-9);
    EXPECT_NEAR(at.y, r.w, 1e-9);

    // Only stretched: the range starts at 0.
    CToyMesh s = Grid(2, 2, scale(Pnt3(), 1.02));
    s.DeformationAfterUnwrapping();
    ASSERT_TRUE(s.m_DeformLabel.valid);
    EXPECT_EQ(s.m_DeformLabel.minStrain, 0.0);
    EXPECT_STREQ(s.m_DeformLabel.label.c_str(), "0.00% ~ +2.00%");
    // A second run starts from a cleared label and the lengths already stored.
    s.GetV(0).Co2d() = Pnt3(50, 50, 0);
    s.DeformationAfterUnwrapping();
    EXPECT_STREQ(s.m_DeformLabel.label.c_str(), "0.00% ~ +2.00%");
}

TEST(PieceStrain, SmoothingAndExtremes) {
    CToyMesh empty;
    EXPECT_EQ(empty.GetMaxDeformVal(), 0.0);
    EXPECT_EQ(empty.GetMinDeformVal(), 0.0);

    CToyMesh t = Grid(2, 2);
    for (int v = 0; v < t.GetVSize(); ++v) t.GetV(v).GetDeformation() = -1;
    t.GetV(4).GetDeformation() = 1;  // the middle vertex, with six neighbours
    t.AdjustDeformation();
    EXPECT_DOUBLE_EQ(t.GetV(4).GetDeformation(), 0.8 * -1 + 0.2 * 1);
    // Vertex 1 sees the middle vertex among its 4 neighbours (all old values).
    ASSERT_EQ(t.GetV(1).GetAdjESize(), 4);
    EXPECT_DOUBLE_EQ(t.GetV(1).GetDeformation(), 0.8 * (-3 + 1) / 4 + 0.2 * -1);
    EXPECT_DOUBLE_EQ(t.GetMinDeformVal(), -1);
    EXPECT_DOUBLE_EQ(t.GetMaxDeformVal(), 0.8 * (-1 - 1 + 1) / 3 + 0.2 * -1);  // vertex 0, a corner on the diagonal
}

namespace {
struct ColorCase {
    double v;
    float r, g, b;
};

// Every vertex of a connected grid holds v, so the curvature smoothing keeps it.
void ExpectColors(const char* scale, const std::vector<ColorCase>& cases, const std::function<void(CToyMesh&)>& paint) {
    for (const ColorCase& c : cases) {
        CToyMesh t = Grid(1, 1);
        for (int v = 0; v < t.GetVSize(); ++v) t.GetV(v).GetDeformation() = c.v;
        paint(t);
        const CfColor& col = t.GetV(2).DeformationColor();
        EXPECT_NEAR(col[0], c.r, 1e-6) << scale << " v=" << c.v;
        EXPECT_NEAR(col[1], c.g, 1e-6) << scale << " v=" << c.v;
        EXPECT_NEAR(col[2], c.b, 1e-6) << scale << " v=" << c.v;
        EXPECT_EQ(col[3], 1.0f) << scale;
    }
}
}  // namespace

TEST(PieceStrain, ColourScales) {
    const double T = double(0.12f);
    ExpectColors("strain, fixed span",
                 {{0, 1, 1, 1},
                  {0.06, float(1 - 0.06 / T), float(1 - 0.06 / T), 1},
                  {0.2, 0, 0, 1},
                  {-0.06, 1, float(1 - 0.06 / T), float(1 - 0.06 / T)},
                  {-0.2, 1, 0, 0},
                  {0.12, 0, 0, 1}},  // above the span, which is 0.12 in single precision
                 [](CToyMesh& t) { t.VertColorCalAfterUnwrapping(false, 0, 0); });
    EXPECT_NEAR(1 - 0.06 / T, 0.5, 2e-8);
    ExpectColors("strain, fixed span with limits",
                 {{0.06, 0, 0, 1}, {-0.06, 1, 0, 0}, {0.04, float(1 - 0.04 / T), float(1 - 0.04 / T), 1}},
                 [](CToyMesh& t) { t.VertColorCalAfterUnwrapping(true, -0.05, 0.05); });
    ExpectColors("curvature", {{0, 0, 1, 0}, {0.015, 0.5, 0.5, 0}, {0.05, 1, 0, 0}, {-0.05, 0, 0, 1}, {-0.015, 0, 0.5, 0.5}},
                 [](CToyMesh& t) { t.VertColorCalBeforUnwrapping(); });
    ExpectColors("strain, data span",
                 {{0.05, 0.5, 0.5, 1}, {0.1, 0, 0, 1}, {-0.05, 1, 0.5, 0.5}, {0.2, -1, -1, 1}},
                 [](CToyMesh& t) { t.VertColorCalAfterUnwrapping(-0.1, 0.1, false, 0, 0); });
    ExpectColors("strain, data span with limits",
                 {{0.1, 0, 0, 1}, {0.075, 0, 0.5, 1}, {0.025, 0.5, 1, 1}, {0, 1, 1, 1},
                  {-0.1, 1, 0, 0}, {-0.075, 1, 0.5, 0}, {-0.025, 1, 1, 0.5}},
                 [](CToyMesh& t) { t.VertColorCalAfterUnwrapping(-0.3, 0.3, true, -0.1, 0.1); });
    // A zero span: everything is its zero end, never NaN.
    ExpectColors("strain, zero span", {{0, 1, 1, 1}, {0.01, 1, 1, 1}, {-0.01, 1, 1, 1}},
                 [](CToyMesh& t) { t.VertColorCalAfterUnwrapping(0, 0, false, 0, 0); });
    ExpectColors("strain, zero limits", {{0, 0, 0, 1}, {-0.01, 1, 0, 0}},
                 [](CToyMesh& t) { t.VertColorCalAfterUnwrapping(0, 0, true, 0, 0); });
}

TEST(PieceStrain, CurvatureSmoothingIsInPlace) {
    CToyMesh t = Grid(2, 1);  // vertices 0 1 2 / 3 4 5
    for (int v = 0; v < t.GetVSize(); ++v) t.GetV(v).GetCurvature() = 0;
    t.GetV(0).GetCurvature() = 0.02;
    t.VertColorCalBeforUnwrapping();
    // Vertex 0 (neighbours 1, 3, 4) is done first; vertex 1 then sees its new value.
    EXPECT_DOUBLE_EQ(t.GetV(0).GetCurvature(), 0.01);
    ASSERT_EQ(t.GetV(1).GetAdjESize(), 4);
    EXPECT_DOUBLE_EQ(t.GetV(1).GetCurvature(), 0.5 * 0.01 / 4);
}

TEST(PieceStrain, OutlineDefectAndOutliers) {
    CToyMesh t = Grid(2, 2);
    t.CalCuvatureForVert();
    EXPECT_NEAR(t.GetV(0).GetCurvature(), 2 * M_PI - M_PI / 2, 1e-12);  // corner
    EXPECT_NEAR(t.GetV(1).GetCurvature(), M_PI, 1e-12);                 // straight outline
    EXPECT_EQ(t.GetV(4).GetCurvature(), 0.0);                            // inside

    CToyMesh u = Grid(4, 4);
    for (int v = 0; v < u.GetVSize(); ++v) u.GetV(v).GetCurvature() = 1;
    u.GetV(12).GetCurvature() = 100;  // the middle vertex
    u.GetV(0).GetCurvature() = -5;    // off, but within 10 of the mean magnitude
    u.AdjustOddCurvature();
    EXPECT_DOUBLE_EQ(u.GetV(12).GetCurvature(), 1);
    EXPECT_DOUBLE_EQ(u.GetV(0).GetCurvature(), -5);
}

TEST(PieceStrain, VectorCheckAndDirectionalSpring) {
    CToyMesh t;
    ZVert unused;
    auto check = [&](std::initializer_list<Pnt3> l) {
        cvector<Pnt3> v;
        for (const Pnt3& p : l) v.push_back(p);
        return t.AdjustAdjacentPts(v, unused);
    };
    EXPECT_TRUE(check({}));
    EXPECT_TRUE(check({Pnt3(1, 0, 0), Pnt3(0, 0.2, 0)}));
    EXPECT_FALSE(check({Pnt3(1, 0, 0), Pnt3(0, 0.005, 0)}));  // too short
    EXPECT_FALSE(check({Pnt3(1, 0, 0), Pnt3(0, 0.09, 0)}));   // below a tenth of the longest

    struct {
        Pnt3 d;
        double want;
    } cases[] = {{Pnt3(1, 0, 0), 10},  {Pnt3(1, 1, 0), 30},  {Pnt3(0, 2, 0), 20},
                 {Pnt3(-1, 1, 0), 40}, {Pnt3(-3, 0, 0), 10}, {Pnt3(0, -1, 0), 20},
                 {Pnt3(0, 0, 0), 10},  {Pnt3(1, std::sqrt(2.0) - 1, 0), 20}};  // 22.5 degrees: halfway p0..p2
    for (auto& c : cases)
        EXPECT_NEAR(t.SetSpringParamForMaterialReflect(c.d, 10, 20, 30, 40), c.want, 1e-9) << c.d.x << "," << c.d.y;
}
