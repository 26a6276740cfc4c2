/*
 * Inverts matrices, builds rotation matrices and turns points about an axis. Each inverse is
 * worked out in local arrays and stored only after the singularity and finiteness tests pass, so a
 * refusal leaves the matrix as it was. The 3x3 adjugate serves both the 3x3 inverse and the affine
 * 4x4 one, while the general 4x4 inverse eliminates row by row.
 */
#include "qorb/Math.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

namespace qorb {

namespace {
// The original compared in single precision; these are those float constants widened.
constexpr double kAngTol = static_cast<double>(1e-6f);
constexpr double kAffineTol = static_cast<double>(0.001f);
// An absolute limit: a uniform scale of 1e-8 is refused by MatX4::Invert, though InvertFast
// accepts it.
constexpr double kPivotTol = 1e-7;

bool AllFinite(const double* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// Inverse of a row-major 3x3 block by adjugate over determinant. False when singular (or when the
// result does not fit in a double), and out is then not written.
bool Invert3(const double a[9], double out[9]) {
    double det = a[0] * (a[4] * a[8] - a[7] * a[5]) - a[1] * (a[3] * a[8] - a[6] * a[5]) +
                 a[2] * (a[3] * a[7] - a[6] * a[4]);
    if (det == 0 || !std::isfinite(det)) return false;
    // Built apart from out because MatX3::Invert passes the same array as input and output.
    double r[9];
    r[0] = (a[4] * a[8] - a[5] * a[7]) / det;
    r[1] = (a[2] * a[7] - a[1] * a[8]) / det;
    r[2] = (a[1] * a[5] - a[2] * a[4]) / det;
    r[3] = (a[5] * a[6] - a[3] * a[8]) / det;
    r[4] = (a[0] * a[8] - a[2] * a[6]) / det;
    r[5] = (a[2] * a[3] - a[0] * a[5]) / det;
    r[6] = (a[3] * a[7] - a[4] * a[6]) / det;
    r[7] = (a[1] * a[6] - a[0] * a[7]) / det;
    r[8] = (a[0] * a[4] - a[1] * a[3]) / det;
    if (!AllFinite(r, 9)) return false;
    for (int i = 0; i < 9; ++i) out[i] = r[i];
    return true;
}
} // namespace

// Finds a and b such that RotateX(a) followed by RotateY(b) brings the vector onto the +z axis.
// (1, 0, 0) gives a = 0 and b = -pi/2; a zero vector gives 0 for both.
void Pnt3::ComputeGlbAng(double& a, double& b) const {
    const double e = kAngTol;
    const double pi = std::numbers::pi;
    if (std::fabs(z) < e && std::fabs(y) < e)
        a = 0;
    else if (std::fabs(z) < e)
        a = y > 0 ? pi / 2 : (y < 0 ? -pi / 2 : 0);
    else
        a = std::atan(y / z);
    // atan covers only half a turn, so z < 0 needs another pi: y = 1, z = -1 gives -pi/4 + pi =
    // 3pi/4.
    if (z < 0) a = y <= 0 ? a - pi : a + pi;

    // The z coordinate after the turn by a.
    double w = y * std::sin(a) + z * std::cos(a);
    if (std::fabs(w) < e && std::fabs(x) < e)
        b = 0;
    else if (std::fabs(w) < e)
        b = x > 0 ? -pi / 2 : (x < 0 ? pi / 2 : 0);
    else
        b = std::atan(-x / w);
    if (w < 0) b = x < 0 ? b + pi : b - pi;
}

// Brings the axis onto z, turns, then undoes the first two steps in reverse order. The axis need
// not have unit length, and the turn is opposite in sense to MatX4::SetRotate.
Pnt3 Pnt3::RotAxis(const Pnt3& axis, double angle) const {
    double a, b;
    axis.ComputeGlbAng(a, b);
    return RotateX(a).RotateY(b).RotateZ(angle).RotateY(-b).RotateX(-a);
}

bool MatX2::Invert() {
    double det = m[0] * m[3] - m[1] * m[2];
    // A mirror has a negative determinant and is invertible all the same.
    if (!(std::fabs(det) > 1e-6)) return false;
    double r[4] = {m[3] / det, -m[1] / det, -m[2] / det, m[0] / det};
    if (!AllFinite(r, 4)) return false;
    for (int i = 0; i < 4; ++i) m[i] = r[i];
    return true;
}

bool MatX3::Invert() { return Invert3(m, m); }

void MatX4::SetRotateX(double t) {
    SetIdentity();
    double c = std::cos(t), s = std::sin(t);
    m[5] = c; m[6] = s; m[9] = -s; m[10] = c;
}

void MatX4::SetRotateY(double t) {
    SetIdentity();
    double c = std::cos(t), s = std::sin(t);
    m[0] = c; m[2] = -s; m[8] = s; m[10] = c;
}

void MatX4::SetRotateZ(double t) {
    SetIdentity();
    double c = std::cos(t), s = std::sin(t);
    m[0] = c; m[1] = s; m[4] = -s; m[5] = c;
}

// The axis is used as given, so a pure rotation needs unit length: (0, 0, 2) with t = pi/2 puts 4
// in m[10].
void MatX4::SetRotate(const Pnt3& axis, double t) {
    SetIdentity();
    double c = std::cos(t), s = std::sin(t), d = 1 - c;
    double x = axis.x, y = axis.y, z = axis.z;
    m[0] = c + x * x * d;     m[1] = x * y * d - z * s; m[2] = x * z * d + y * s;
    m[4] = x * y * d + z * s; m[5] = c + y * y * d;     m[6] = y * z * d - x * s;
    m[8] = x * z * d - y * s; m[9] = y * z * d + x * s; m[10] = c + z * z * d;
}

void MatX4::SetOrientation(const Pnt3& d, const Pnt3& u) {
    Pnt3 n = d.multiple(u);
    m[0] = d.x; m[1] = d.y; m[2] = d.z; m[3] = 0;
    m[4] = u.x; m[5] = u.y; m[6] = u.z; m[7] = 0;
    m[8] = n.x; m[9] = n.y; m[10] = n.z; m[11] = 0;
    m[12] = 0;  m[13] = 0;  m[14] = 0;  m[15] = 1;
}

void MatX4::Transpose() {
    // Starting c at r + 1 swaps each pair once; a full pass would swap it back.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c) {
            double t = m[4 * r + c];
            m[4 * r + c] = m[4 * c + r];
            m[4 * c + r] = t;
        }
}

bool MatX4::InvertFast() {
    if (std::fabs(m[15] - 1) > kAffineTol || std::fabs(m[3]) > kAffineTol ||
        std::fabs(m[7]) > kAffineTol || std::fabs(m[11]) > kAffineTol)
        return false;
    double block[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
    double inv[9];
    if (!Invert3(block, inv)) return false;
    double tx = m[12], ty = m[13], tz = m[14];
    double t[3];
    // p' = p A + t gives p = (p' - t) A^-1, so the new translation is -t A^-1: scale 2 with tx = 6
    // gives -3.
    for (int c = 0; c < 3; ++c) t[c] = -(tx * inv[c] + ty * inv[3 + c] + tz * inv[6 + c]);
    if (!AllFinite(t, 3)) return false;
    m[0] = inv[0]; m[1] = inv[1]; m[2] = inv[2];  m[3] = 0;
    m[4] = inv[3]; m[5] = inv[4]; m[6] = inv[5];  m[7] = 0;
    m[8] = inv[6]; m[9] = inv[7]; m[10] = inv[8]; m[11] = 0;
    m[12] = t[0];  m[13] = t[1];  m[14] = t[2];   m[15] = 1;
    return true;
}

bool MatX4::Invert() {
    double a[16], r[16];
    for (int i = 0; i < 16; ++i) {
        a[i] = m[i];
        r[i] = (i % 5 == 0) ? 1 : 0;
    }
    // Row steps reduce a to the identity; the same steps applied to r turn it into the inverse.
    for (int c = 0; c < 4; ++c) {
        int p = c;
        for (int k = c + 1; k < 4; ++k)
            if (std::fabs(a[4 * k + c]) > std::fabs(a[4 * p + c])) p = k;
        if (!(std::fabs(a[4 * p + c]) > kPivotTol)) return false;
        if (p != c)
            for (int j = 0; j < 4; ++j) {
                std::swap(a[4 * p + j], a[4 * c + j]);
                std::swap(r[4 * p + j], r[4 * c + j]);
            }
        // Copied because the loop overwrites this entry at j = c; f below is copied for the same
        // reason.
        double d = a[4 * c + c];
        for (int j = 0; j < 4; ++j) {
            a[4 * c + j] /= d;
            r[4 * c + j] /= d;
        }
        for (int k = 0; k < 4; ++k) {
            if (k == c) continue;
            double f = a[4 * k + c];
            if (f == 0) continue;
            for (int j = 0; j < 4; ++j) {
                a[4 * k + j] -= f * a[4 * c + j];
                r[4 * k + j] -= f * r[4 * c + j];
            }
        }
    }
    if (!AllFinite(r, 16)) return false;
    for (int i = 0; i < 16; ++i) m[i] = r[i];
    return true;
}

// Both ends can occur, so an index made as int(Random() * n) can be n itself.
double Math::Random() { return (std::rand() & 0x7FFF) / 32767.0; }

} // namespace qorb
