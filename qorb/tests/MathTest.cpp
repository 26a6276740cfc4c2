/*
 * Checks the vector, matrix, box and angle code against hand-worked numbers and independent
 * formulas. Points act as row vectors, so p * m moves p by m and the leftmost matrix of a product
 * acts first. Rotations are measured against a closed formula written out here, and 4x4 inverses
 * by multiplying back to the identity. Inversions are also given singular input, which they must
 * refuse while leaving the matrix as it was.
 */
#include "qorb/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>

using namespace qorb;

namespace {

constexpr double kPi = std::numbers::pi;

void ExpectNear(const Pnt3& a, const Pnt3& b, double tol = 1e-12) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Rodrigues' formula: counter-clockwise by t about the unit axis k.
Pnt3 Rotated(const Pnt3& p, Pnt3 k, double t) {
    // The formula holds only for a unit axis, and callers pass raw ones such as (1, 2, 3). k is a
    // copy, so the caller's axis keeps its length.
    k = k.Normalize();
    // The cross term must be k x p in this order, since p x k would turn clockwise. For p = (1, 0,
    // 0), k = (0, 0, 1) and t = pi/2 the three terms are 0, (0, 1, 0) and 0.
    return p * std::cos(t) + k.multiple(p) * std::sin(t) + k * (k.dotmultiple(p) * (1 - std::cos(t)));
}

MatX4 RandomMatrix(std::mt19937& g) {
    std::uniform_real_distribution<double> d(-2, 2);
    MatX4 m;
    for (double& e : m.m) e = d(g);
    return m;
}

bool IsIdentity(const MatX4& m, double tol) {
    // Indices 0, 5, 10 and 15 are the diagonal of the 4x4 array. A tol of 0 demands exact
    // equality.
    for (int i = 0; i < 16; ++i)
        if (std::fabs(m.m[i] - (i % 5 == 0 ? 1 : 0)) > tol) return false;
    return true;
}

} // namespace

TEST(Math, Defaults) {
    IntVec2 i2;
    IntVec3 i3;
    IntVec4 i4;
    EXPECT_EQ(i2.x, -1);
    EXPECT_EQ(i2.y, -1);
    EXPECT_EQ(i3.x, -1);
    EXPECT_EQ(i3.y, -1);
    EXPECT_EQ(i3.z, -1);
    EXPECT_EQ(i4[3], -1);
    Pnt3 p;
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.z, 0);
    EXPECT_EQ(Pnt4().w, 0);
    EXPECT_EQ(Pnt2().y, 0);
    CQuat q;
    EXPECT_EQ(q.w, 0);
}

TEST(Math, NormaliseAndUnit) {
    // The 1e-12 row separates the two methods: Normalize still stretches so short a vector to
    // length 1, while unit treats it like zero and falls back to the x axis. For the zero vector
    // Normalize returns zero.
    struct Case {
        Pnt3 in, normalized, unit;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}},
        {{0, 0, 1e-12}, {0, 0, 1}, {1, 0, 0}},
        {{0, 3, 4}, {0, 0.6, 0.8}, {0, 0.6, 0.8}},
        {{-2, 0, 0}, {-1, 0, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << " " << c.in.y << " " << c.in.z);
        ExpectNear(c.in.Normalize(), c.normalized);
        Pnt3 u = c.in;
        u.unit();
        ExpectNear(u, c.unit);
    }
    Pnt2 p2 = Pnt2(3, 4).Normalize();
    EXPECT_DOUBLE_EQ(p2.x, 0.6);
    EXPECT_DOUBLE_EQ(Pnt4(0, 0, 0, 2).Normalize().w, 1);
}

TEST(Math, PointOperations) {
    Pnt3 a(1, 2, 3), b(4, -5, 6);
    ExpectNear(a * b, Pnt3(2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4));
    ExpectNear(a.Cross(b), a * b);
    EXPECT_EQ(a.dotmultiple(b), 4 - 10 + 18);
    ExpectNear(a + b, Pnt3(5, -3, 9));
    ExpectNear(2.0 * a - b / 2, Pnt3(0, 6.5, 3));
    ExpectNear(Min(a, b), Pnt3(1, -5, 3));
    ExpectNear(Max(a, b), Pnt3(4, 2, 6));
    EXPECT_EQ(b.Min(), -5);
    EXPECT_EQ(b.Max(), 6);
    ExpectNear(b.Abs(), Pnt3(4, 5, 6));
    Pnt3 c = a;
    c += 1.0;
    ExpectNear(c, Pnt3(2, 3, 4));
    EXPECT_EQ(c[2], 4);
    ExpectNear(a.Trans(1, 1, 1), c);

    Pnt3 n(0, 0, -2);
    n.Scale_to_01();
    ExpectNear(n, Pnt3(0.5, 0.5, 0));

    // The component with the largest magnitude wins, so -5 beats 4. Ties go to the lower index:
    // (0, 2, 2) gives 1, and the zero vector gives 0.
    struct {
        Pnt3 p;
        int axis;
    } axes[] = {{{1, 1, 1}, 0}, {{0, 2, 2}, 1}, {{0, 0, -3}, 2}, {{-5, 1, 4}, 0}, {{0, 0, 0}, 0}};
    for (auto& t : axes) EXPECT_EQ(t.p.ClosestAxis(), t.axis);

    EXPECT_TRUE(Pnt3(0, 0, 0).Equals(Pnt3(0, 0, 0.5), 0.6));
    EXPECT_FALSE(Pnt3(0, 0, 0).Equals(Pnt3(0, 0, 0.5), 0.5));  // strictly less
    // No padding or hidden pointer may slip in; the mesh record test counts 24 bytes for each
    // vertex.
    static_assert(sizeof(Pnt3) == 24 && sizeof(IntVec3) == 12);
}

TEST(Math, GlobalAnglesAndAxisRotation) {
    // a turns from z towards y, and b carries x with the sign reversed. The direction opposite z
    // must give -pi, although +pi names the same direction.
    struct {
        Pnt3 dir;
        double a, b;
    } angles[] = {
        {{0, 0, 1}, 0, 0},
        {{0, 1, 0}, kPi / 2, 0},
        {{1, 0, 0}, 0, -kPi / 2},
        {{-1, 0, 0}, 0, kPi / 2},
        {{0, 0, -1}, -kPi, 0},
    };
    for (auto& t : angles) {
        double a, b;
        t.dir.ComputeGlbAng(a, b);
        EXPECT_NEAR(a, t.a, 1e-12) << t.dir.x << " " << t.dir.y << " " << t.dir.z;
        EXPECT_NEAR(b, t.b, 1e-12) << t.dir.x << " " << t.dir.y << " " << t.dir.z;
    }

    ExpectNear(Pnt3(1, 0, 0).RotAxis(Pnt3(0, 0, 1), kPi / 2), Pnt3(0, 1, 0));

    // Axes in every octant and on the axes, each branch of the angle rules: the rotation is the
    // counter-clockwise one about the axis.
    Pnt3 axes[] = {{0, 0, 1},  {0, 0, -1}, {1, 0, 0},   {0, -1, 0},  {1, 2, 3},
                   {-1, 2, -3}, {2, -1, -1}, {-3, -2, 1}, {0.5, 0, -2}};
    Pnt3 p(0.3, -1.2, 2.5);
    for (const Pnt3& k : axes)
        for (double t : {0.3, -1.1, 2.9}) {
            SCOPED_TRACE(testing::Message() << k.x << " " << k.y << " " << k.z << " by " << t);
            ExpectNear(p.RotAxis(k, t), Rotated(p, k, t), 1e-9);
        }
}

TEST(Math, RotationMatricesMatchPointRotations) {
    Pnt3 p(0.7, -0.4, 1.9);
    double t = 0.8;
    MatX4 m;
    m.SetRotateX(t);
    ExpectNear(p * m, p.RotateX(t));
    m.SetRotateY(t);
    ExpectNear(p * m, p.RotateY(t));
    m.SetRotateZ(t);
    ExpectNear(p * m, p.RotateZ(t));
    // This pins the direction itself: the comparisons above would also pass if the matrix and the
    // point method both turned the wrong way.
    ExpectNear(Pnt3(1, 0, 0) * m, Pnt3(std::cos(t), std::sin(t), 0));

    // SetRotate turns the other way: about x by t is SetRotateX by -t.
    MatX4 r, rx;
    r.SetRotate(Pnt3(1, 0, 0), t);
    rx.SetRotateX(-t);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(r.m[i], rx.m[i], 1e-15);
    Pnt3 k = Pnt3(1, -2, 2).Normalize();
    r.SetRotate(k, t);
    ExpectNear(p * r, Rotated(p, k, -t));

    MatX4 tr;
    tr.SetTranslate(Pnt3(1, 2, 3));
    ExpectNear(p * tr, p + Pnt3(1, 2, 3));
    // Scaling comes first in sc * tr: p becomes (1.4, -1.2, 7.6), then (2.4, 0.8, 10.6). In the
    // other order it would end at (3.4, 4.8, 19.6).
    MatX4 sc;
    sc.SetScale(Pnt3(2, 3, 4));
    ExpectNear(p * sc, Pnt3(1.4, -1.2, 7.6));
    // Composition: a point through A * B is a point through A, then B.
    ExpectNear(p * (sc * tr), (p * sc) * tr);

    MatX4 o;
    o.SetOrientation(Pnt3(1, 0, 0), Pnt3(0, 1, 0));
    EXPECT_TRUE(IsIdentity(o, 0));

    MatX4 tt = tr;
    // The shift sits in m[12] to m[14], so transposing moves its x part, 1, to m[3] and brings the
    // 0 from there to m[12].
    tt.Transpose();
    EXPECT_EQ(tt.m[3], 1);
    EXPECT_EQ(tt.m[12], 0);

    // The 4-vector product reads the same 16 numbers: w = 1 gives the point transform.
    Pnt4 h = tr * Pnt4(p.x, p.y, p.z, 1);
    EXPECT_DOUBLE_EQ(h.x, p.x + 1);
    EXPECT_DOUBLE_EQ(h.w, 1);
    Pnt4 h2 = Pnt4(p.x, p.y, p.z, 1) * tr;
    EXPECT_DOUBLE_EQ(h2.z, h.z);
}

TEST(Math, Matrix2And3Inverse) {
    // The determinant is -1, so a check for a positive determinant would refuse this matrix.
    double mirror[4] = {-1, 0, 0, 1};
    MatX2 m2(mirror);
    ASSERT_TRUE(m2.Invert());  // a mirror is invertible
    EXPECT_EQ(m2.m[0], -1);
    EXPECT_EQ(m2.m[3], 1);

    double g2[4] = {2, 1, 1, 3};
    MatX2 a2(g2);
    ASSERT_TRUE(a2.Invert());
    // The determinant is 2 * 3 - 1 * 1 = 5, so the inverse is {3, -1, -1, 2} / 5.
    EXPECT_NEAR(a2.m[0], 0.6, 1e-15);
    EXPECT_NEAR(a2.m[1], -0.2, 1e-15);

    double s2[4] = {1, 2, 2, 4};
    MatX2 b2(s2);
    EXPECT_FALSE(b2.Invert());
    EXPECT_EQ(std::memcmp(b2.m, s2, sizeof s2), 0);

    double g3[9] = {2, 0, 1, 1, 3, 0, 0, 1, 4};
    MatX3 a3(g3), i3(g3);
    EXPECT_DOUBLE_EQ(a3.Determinant(), 25);
    ASSERT_TRUE(i3.Invert());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += g3[3 * r + k] * i3.m[3 * k + c];
            EXPECT_NEAR(s, r == c ? 1 : 0, 1e-14);
        }

    MatX3 s3;
    s3.SetVec(Pnt3(1, 2, 3), Pnt3(2, 4, 6), Pnt3(0, 1, 1));
    MatX3 keep = s3;
    EXPECT_FALSE(s3.Invert());
    EXPECT_EQ(std::memcmp(s3.m, keep.m, sizeof keep.m), 0);

    MatX3 cols;
    cols.SetIdentity();
    cols.SetColV(Pnt3(7, 8, 9), 1);
    // Column 1 is m[1], m[4] and m[7]. These checks must precede SetRowV, which overwrites m[6] to
    // m[8] and with them the 9.
    EXPECT_EQ(cols.m[1], 7);
    EXPECT_EQ(cols.m[7], 9);
    cols.SetRowV(Pnt3(4, 5, 6), 2);
    EXPECT_EQ(cols.m[6], 4);
}

TEST(Math, Matrix4Inverse) {
    std::mt19937 g(42);
    for (int n = 0; n < 20; ++n) {
        MatX4 a = RandomMatrix(g), inv = a;
        ASSERT_TRUE(inv.Invert());
        EXPECT_TRUE(IsIdentity(a * inv, 1e-9));
    }

    // A zero first pivot needs a row exchange.
    double perm[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 4, 0};
    MatX4 p(perm), pi(perm);
    ASSERT_TRUE(pi.Invert());
    EXPECT_TRUE(IsIdentity(p * pi, 1e-15));

    MatX4 zero{};
    EXPECT_FALSE(zero.Invert());
    for (double e : zero.m) EXPECT_EQ(e, 0);  // left unchanged, no partial result

    double sing[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 1, 0, 0, 1};
    // Row 1 is twice row 0. Unlike the zero matrix, this one gives elimination a usable pivot
    // first, so the failure comes after work has begun.
    MatX4 s(sing);
    EXPECT_FALSE(s.Invert());
    EXPECT_EQ(std::memcmp(s.m, sing, sizeof sing), 0);
}

TEST(Math, Matrix4InvertFast) {
    MatX4 rot, tr;
    rot.SetRotate(Pnt3(1, 2, -1).Normalize(), 0.7);
    tr.SetTranslate(Pnt3(3, -4, 5));
    MatX4 sc;
    sc.SetScale(Pnt3(2, 0.5, 3));
    // Points meet the scale first, then the rotation, then the shift. The uneven scale keeps the
    // 3x3 part from being orthogonal, so its transpose would not be its inverse.
    MatX4 a = sc * rot * tr, inv = a;
    ASSERT_TRUE(inv.InvertFast());
    Pnt3 p(0.2, 7, -1);
    ExpectNear((p * a) * inv, p, 1e-12);
    EXPECT_EQ(inv.m[3], 0);
    EXPECT_EQ(inv.m[15], 1);

    MatX4 full = a;
    ASSERT_TRUE(full.Invert());
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(full.m[i], inv.m[i], 1e-12);

    MatX4 proj = a;
    // m[3] belongs to the last column, which is 0, 0, 0, 1 in an affine matrix for row vectors.
    // The cutoff lies between 0.0005 and 0.01.
    proj.m[3] = 0.01;  // not affine
    MatX4 keep = proj;
    EXPECT_FALSE(proj.InvertFast());
    EXPECT_EQ(std::memcmp(proj.m, keep.m, sizeof keep.m), 0);
    proj.m[3] = 0.0005;  // within the tolerance
    EXPECT_TRUE(proj.InvertFast());

    MatX4 flat;
    flat.SetScale(Pnt3(1, 0, 1));
    EXPECT_FALSE(flat.InvertFast());
    EXPECT_EQ(flat.m[5], 0);
    EXPECT_EQ(flat.m[0], 1);
}

TEST(Math, Box) {
    // The empty box is inside out, with min at +infinity and max at -infinity, so no finite point
    // lies between them.
    CBox empty;
    for (const Pnt3& p : {Pnt3(0, 0, 0), Pnt3(1e300, -1e300, 0)}) EXPECT_FALSE(empty.PtInBox(p));
    EXPECT_TRUE(std::isinf(empty.max.x) && empty.max.x < 0);
    EXPECT_TRUE(std::isinf(empty.min.z) && empty.min.z > 0);

    CBox b(Pnt3(0, 0, 0), Pnt3(1, 2, 3));
    EXPECT_EQ(b.max.y, 2);
    EXPECT_TRUE(b.PtInBox(Pnt3(0, 0, 0)));
    EXPECT_TRUE(b.PtInBox(Pnt3(1, 2, 3)));
    EXPECT_FALSE(b.PtInBox(Pnt3(1, 2, 3.0000001)));
    EXPECT_TRUE(b.BoxInBox(CBox(Pnt3(0.5, 0, 1), Pnt3(1, 1, 3))));
    EXPECT_FALSE(b.BoxInBox(CBox(Pnt3(0.5, 0, 1), Pnt3(1.5, 1, 3))));

    CBox touching(Pnt3(1, 0, 0), Pnt3(2, 2, 3));  // shares the face x = 1
    EXPECT_TRUE(b.BoxOverBox(touching));
    EXPECT_TRUE(touching.BoxOverBox(b));
    CBox apart;
    apart.Set(Pnt3(0, 2.5, 0), Pnt3(1, 4, 3));
    EXPECT_FALSE(b.BoxOverBox(apart));
    EXPECT_FALSE(apart.BoxOverBox(b));

    // Growing the empty box with component-wise min and max.
    CBox grown;
    // Infinity loses to the first point, which becomes both corners, so growing needs no special
    // first step.
    for (const Pnt3& p : {Pnt3(1, -1, 2), Pnt3(-3, 4, 0)}) {
        grown.min = Min(grown.min, p);
        grown.max = Max(grown.max, p);
    }
    ExpectNear(grown.min, Pnt3(-3, -1, 0));
    ExpectNear(grown.max, Pnt3(1, 4, 2));
}

TEST(Math, StaticHelpers) {
    EXPECT_DOUBLE_EQ(Math::Deg2Rad(180), kPi);
    EXPECT_DOUBLE_EQ(Math::Rad2Deg(kPi), 180);
    std::srand(1);
    double lo = 1, hi = 0;
    for (int i = 0; i < 100000; ++i) {
        double r = Math::Random();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 1);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    EXPECT_LT(lo, 0.01);  // the whole range is used
    EXPECT_GT(hi, 0.99);
}

TEST(Math, Pnt3ArrayCopiesItsList) {
    cvector<Pnt3> pts;
    pts.push_back(Pnt3(1, 2, 3));
    pts.push_back(Pnt3(4, 5, 6));
    Pnt3Array arr(pts);
    pts[0].x = -1;
    EXPECT_EQ(arr.size(), 2u);
    EXPECT_EQ(arr[0].x, 1);
    arr = pts;
    EXPECT_EQ(arr[0].x, -1);
    Pnt3Array& self = arr;
    // An assignment that cleared its own list before copying would lose both points here.
    arr = self;
    EXPECT_EQ(arr.size(), 2u);
    EXPECT_EQ(arr[1].z, 6);
}
