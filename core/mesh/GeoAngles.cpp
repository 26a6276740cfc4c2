/*
 * Stateless helpers that measure angles and 2D directions and build points by rotation. The angle
 * functions work from normalised dot products, and the tests at their start decide what a vector
 * too short to have a direction yields, which differs between functions. The sweep between two 2D
 * vectors is the difference of their directions from the x axis.
 */
#include "core/mesh/GeoAngles.h"

#include <cmath>

using qorb::Pnt2;
using qorb::Pnt3;

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kThreeHalfPi = 4.71238898038469;
constexpr double kTwoPi = 6.283185307179586;

// Rounding can push a normalised dot product just past 1 or -1, where acos returns NaN.
double Clamp1(double c) { return c > 1 ? 1 : (c < -1 ? -1 : c); }
double Dot(const Pnt3& a, const Pnt3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Pnt3 RotZ(const Pnt3& p, double c, double s) { return Pnt3(p.x * c - p.y * s, p.x * s + p.y * c, p.z); }
} // namespace

double ComputeAngleOf2Vectors(const Pnt3& a, const Pnt3& b) {
    double l = a.GetLength() * b.GetLength();
    // The limit applies to the product: lengths 1e-3 and 1e-4 give 1e-7 and so pi/2, while
    // GetAngle tests each length and measures the same pair.
    if (l < 1e-6) return kHalfPi;
    double c = Dot(a, b) / l;
    if (c > 1) return 0;
    if (c < -1) return kPi;
    return std::acos(c);
}

double GetAngle(const Pnt3& a, const Pnt3& b) {
    double la = a.GetLength(), lb = b.GetLength();
    if (la < 1e-6 || lb < 1e-6) return 0;
    return std::acos(Clamp1(Dot(a, b) / la / lb));
}

double GetAngle2D(const Pnt2& a, const Pnt2& b, bool isSigned) {
    double la = a.Magnitude(), lb = b.Magnitude();
    if (la < 1e-6 || lb < 1e-6) return 0;
    double r = std::acos(Clamp1((a.x * b.x + a.y * b.y) / la / lb));
    if (isSigned && a.x * b.y - b.x * a.y < 0) r = -r;
    return r;
}

double ComputeCosValOfAngleAOB(const Pnt3& A, const Pnt3& O, const Pnt3& B) {
    Pnt3 a = A - O, b = B - O;
    double la = a.GetLength(), lb = b.GetLength();
    // A degenerate arm counts as angle 0, so the sine function below returns 0 for it.
    if (la < 1e-4 || lb < 1e-4) return 1;
    return Clamp1(Dot(a, b) / (la * lb));
}

double ComputeSinValOfAngleAOB(const Pnt3& A, const Pnt3& O, const Pnt3& B) {
    double c = ComputeCosValOfAngleAOB(A, O, B);
    double s = 1 - c * c;
    return s > 0 ? std::sqrt(s) : 0;
}

double ComputeAngleBetweenVectorAndPlane(Pnt3 v, Pnt3 n) {
    double x = Dot(v.Normalize(), n.Normalize());
    if (std::fabs(x - 1) < 1e-4) return kHalfPi;
    if (std::fabs(x) < 1e-4) return 0;
    // 90 degrees less the angle to the normal, unsigned: x = 0.5 gives |pi/3 - pi/2| = pi/6.
    return std::fabs(std::acos(Clamp1(x)) - kHalfPi);
}

bool IsSharpAngleOf2Vectors(const Pnt3& a, const Pnt3& b) { return Dot(a, b) > 1e-6; }

double ComputeAngleBetweenVectorAndXAxis(Pnt2 v) {
    const double t = 0.001;
    bool xs = std::fabs(v.x) < t, ys = std::fabs(v.y) < t;
    if (xs && ys) return 0;
    if (ys) return v.x < 0 ? kPi : 0;
    if (xs) return v.y >= 0 ? kHalfPi : kThreeHalfPi;
    if (v.x > 0 && v.y > 0) return std::atan(v.y / v.x);
    // atan covers only the right half-plane, hence the added pi: (-1, -1) gives 5pi/4, while (1,
    // -1) below stays at -pi/4.
    if (v.x < 0) return std::atan(v.y / v.x) + kPi;
    return std::atan(v.y / v.x);
}

double ComputeAngleOf2Vectors2D(Pnt2 a, Pnt2 b, int dir) {
    // Unit length comes first because the axis function's tolerance is absolute: (0, 0.0005) would
    // otherwise read as direction 0 instead of pi/2.
    double la = a.Magnitude(), lb = b.Magnitude();
    // A zero vector has no direction; its normalised form is taken as (0, 0), direction 0.
    Pnt2 ua = la > 0 ? Pnt2(a.x / la, a.y / la) : Pnt2();
    Pnt2 ub = lb > 0 ? Pnt2(b.x / lb, b.y / lb) : Pnt2();
    double alpha = ComputeAngleBetweenVectorAndXAxis(ua), beta = ComputeAngleBetweenVectorAndXAxis(ub);
    // From (0, 1) to (1, 0), alpha is pi/2 and beta 0: 3pi/2 counter-clockwise, pi/2 clockwise.
    if (dir == 1) return beta >= alpha ? beta - alpha : kTwoPi - (alpha - beta);
    if (dir == -1) return beta < alpha ? alpha - beta : kTwoPi - (beta - alpha);
    return 0;
}

float CalculateAngleOfAVector(float x0, float y0, float x1, float y1) {
    const float pi = float(kPi), twoPi = float(kTwoPi);
    float dx = x1 - x0, dy = y1 - y0;
    float l = std::sqrt(dx * dx + dy * dy);
    if (l < 1e-6f) return 0;
    // s is the unsigned angle to the x axis; the signs of dx and dy then pick the quadrant, so
    // (-1, -1) gives pi + pi/4.
    float s = std::asin(std::fabs(dy) / l);
    if (dy >= 0 && dx > 0) return s;
    if (dy > 0 && dx <= 0) return pi - s;
    if (dy <= 0 && dx < 0) return pi + s;
    if (dy < 0 && dx >= 0) return twoPi - s;
    return 0;
}

Pnt3 RotateX(Pnt3 p, double a) { return p.RotateX(a); }
Pnt3 RotateY(Pnt3 p, double a) { return p.RotateY(a); }
Pnt3 RotateZ(Pnt3 p, double a) { return p.RotateZ(a); }

void Get3rdPtByAngle(const Pnt3& A, const Pnt3& B, double len, double angle, Pnt3& P1, Pnt3& P2) {
    // With A at the origin, B = (2, 0, 0), len 1 and angle pi/2, P1 is (0, 1, 0) and P2 is (0, -1,
    // 0).
    Pnt3 v = (B - A).Normalize() * len;
    P1 = A + RotZ(v, std::cos(angle), std::sin(angle));
    P2 = A + RotZ(v, std::cos(-angle), std::sin(-angle));
}

void GetPerpendicularDir(Pnt3 v, Pnt3& P1, Pnt3& P2) {
    if (v.GetLength() < 1e-6) v = Pnt3(1, 0, 0);
    Pnt3 u = v.Normalize();
    P1 = RotZ(u, std::cos(kHalfPi), std::sin(kHalfPi));
    P2 = RotZ(u, std::cos(-kHalfPi), std::sin(-kHalfPi));
}

void GetMapPtOnSphere(float x, float y, Pnt3& P) {
    float r = std::sqrt(x * x + y * y);
    float z;
    // The ball and the sheet meet at this radius, where both give z of about 0.70, so the mapped
    // point does not jump.
    if (double(r) < 0.7000357201181778) z = std::sqrt(float(0.9801000188827516) - r * r);
    else z = float(0.49004996903967424 / r);
    P = Pnt3(x, y, z);
}
