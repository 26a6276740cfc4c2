/*
 * Solves point-to-shape measurements with dot and cross products, without keeping anything between
 * calls. The polyline search and the flat-triangle case both go through the segment routine, which
 * clamps the foot to the ends, whereas the line versions let it fall outside AB. Many functions
 * test for nearly coincident points before they divide, but the thresholds differ from one to the
 * next, so swapping one function for another can change results on tiny input. Nearest points come
 * back through the reference parameter Q.
 */
#include "core/geometry/Distance.h"

#include <cfloat>
#include <cmath>

#include "core/geometry/GeomInternal.h"

using namespace geom_detail;
using qorb::cvector;

double GetLineLength(const Pnt3& A, const Pnt3& B) { return dist(A, B); }

// The limit applies to the squared distance, so points closer than 1e-4 count as the same.
bool Is2PtsVeryNear(const Pnt3& A, const Pnt3& B) { return dist2(A, B) < 1e-8; }

// The cross product gives the area of the parallelogram on AB and AP; dividing by the base AB
// leaves its height. At a length of 1e-3 or less the distance to A is returned instead.
double GetDistFromPt2Line(Pnt3 P, Pnt3 A, Pnt3 B) {
    Pnt3 d = B - A;
    if (d.SquareMagnitude() <= 1e-6) return dist(P, A);
    return d.Cross(P - A).GetLength() / d.GetLength();
}

// Takes |AP| times the sine of the angle at A, with the sine derived from the cosine. The fallback
// to A starts at a length of 1e-4, a tenth of the one in GetDistFromPt2Line.
double ComputeDistFromPt2Line(const Pnt3& P, const Pnt3& A, const Pnt3& B) {
    if (dist(B, A) < 1e-4) return dist(P, A);
    double c = ComputeCosValOfAngleAOB(P, A, B);
    return dist(A, P) * std::sqrt(1 - c * c);
}

double ComputeDistFromPt2Lineseg(const Pnt3& P, const Pnt3& A, const Pnt3& B, Pnt3& Q) {
    Pnt3 d = B - A;
    double L = d.SquareMagnitude();
    if (L < 1e-6) { Q = A; return dist(P, A); }
    // s is the position of the foot scaled by L, so comparing it with 0 and L finds the nearest
    // end without a division. For A = (0,0,0), B = (4,0,0), P = (1,3,0): L = 16, s = 4, Q =
    // (1,0,0).
    double s = dot(d, P - A);
    if (s <= 0) { Q = A; return dist(P, A); }
    if (L < s) { Q = B; return dist(P, B); }
    Q = A + d * (s / L);
    // Pythagoras on squared lengths: in the example above 10 - 16/16 = 9, distance 3. Rounding can
    // push the difference just below zero when P is on the segment, hence the clamp before the
    // root.
    double r = dist2(P, A) - s * s / L;
    return r < 0 ? 0 : std::sqrt(r);
}

// Works on the endless line, so Q may lie beyond A or B. With isSigned the distance is negative
// when P is to the right of the direction from A to B; for a degenerate line it stays positive.
double ComputeDistFromPt2Line2D(const Pnt2& P, const Pnt2& A, const Pnt2& B, Pnt2& Q, bool isSigned) {
    Pnt2 d = sub(B, A);
    double L = dot(d, d);
    if (L < 1e-8) { Q = A; return dist(P, A); }
    Pnt2 w = sub(P, A);
    double t = dot(w, d) / L;
    Q = add(A, mul(d, t));
    double r = dist(P, Q);
    if (isSigned && d.x * w.y - d.y * w.x < 0) r = -r;
    return r;
}

double ComputeDistFromPt2PolyLine(const Pnt3& P, const cvector<Pnt3>& pts, int& idx, double limit) {
    int n = int(pts.size());
    double best;
    Pnt3 q;
    // A negative limit means no limit, and the first segment supplies the starting value.
    // Otherwise only segments nearer than the limit count: if there are none, idx keeps the
    // caller's value and the limit itself is returned.
    if (limit < 0) {
        if (n == 0) { idx = -1; return DBL_MAX; }
        idx = 0;
        if (n == 1) return dist(P, pts[0]);
        double d = ComputeDistFromPt2Lineseg(P, pts[0], pts[1], q);
        best = d * d;
    } else {
        best = limit * limit;
    }
    for (int i = 0; i + 1 < n; ++i) {
        Pnt3 e0 = pts[i] - P, e1 = pts[i + 1] - P;
        bool skip = false;
        // Cheap rejection: when both ends are farther from P than the best distance along one
        // axis, and on the same side, the whole segment is too far away. The comparison is made on
        // squares, to match best.
        for (int k = 0; k < 3 && !skip; ++k) {
            double a = e0[k], b = e1[k];
            skip = a * a > best && b * b > best && (a > 0) == (b > 0);
        }
        if (skip) continue;
        double d = ComputeDistFromPt2Lineseg(P, pts[i], pts[i + 1], q);
        if (d * d < best) { best = d * d; idx = i; }
    }
    return std::sqrt(best);
}

// Eberly's seven-region closest point of a triangle, with the quadratic's terms in single precision.
float ComputeDistFromPt2Triangle(const Pnt3& P, const Pnt3& A, const Pnt3& B, const Pnt3& C, Pnt3& Q) {
    Pnt3 e0d = B - A, e1d = C - A, dd = A - P;
    float a00 = float(dot(e0d, e0d)), a01 = float(dot(e0d, e1d)), a11 = float(dot(e1d, e1d));
    float b0 = float(dot(e0d, dd)), b1 = float(dot(e1d, dd));
    float det = std::fabs(a00 * a11 - a01 * a01);
    // A triangle without area has no interior: the nearest point lies on one of its sides.
    if (!(det > 1e-12f * (a00 * a11)) || a00 <= 0 || a11 <= 0) {
        Pnt3 q;
        double best = ComputeDistFromPt2Lineseg(P, A, B, Q);
        double d = ComputeDistFromPt2Lineseg(P, B, C, q);
        if (d < best) { best = d; Q = q; }
        d = ComputeDistFromPt2Lineseg(P, C, A, q);
        if (d < best) { best = d; Q = q; }
        return float(best);
    }
    // Q is A + s * AB + t * AC, and s and t are still multiplied by det here, so the region is
    // chosen before dividing. With A = (0,0,0), B = (4,0,0), C = (0,4,0), P = (1,1,2): det = 256
    // and s = t = 64, which become 0.25 each and give Q = (1,1,0).
    float s = a01 * b1 - a11 * b0;
    float t = a01 * b0 - a00 * b1;
    if (s + t <= det) {
        if (s < 0) {
            if (t < 0) {  // region 4
                // Beyond corner A either side through A may hold the nearest point. A negative b0
                // means the distance shrinks when leaving A towards B, so AB is taken, otherwise
                // AC.
                if (b0 < 0) {
                    t = 0;
                    s = (-b0 >= a00) ? 1 : -b0 / a00;
                } else {
                    s = 0;
                    t = (b1 >= 0) ? 0 : ((-b1 >= a11) ? 1 : -b1 / a11);
                }
            } else {  // region 3
                s = 0;
                t = (b1 >= 0) ? 0 : ((-b1 >= a11) ? 1 : -b1 / a11);
            }
        } else if (t < 0) {  // region 5
            t = 0;
            s = (b0 >= 0) ? 0 : ((-b0 >= a00) ? 1 : -b0 / a00);
        } else {  // region 0
            float inv = 1 / det;
            s *= inv;
            t *= inv;
        }
    } else {
        if (s < 0) {  // region 2
            float tmp0 = a01 + b0, tmp1 = a11 + b1;
            // Beyond corner C the choice is between BC and AC. On BC s + t = 1, and denom is the
            // squared length of BC. Region 6 mirrors this at corner B with the roles of s and t
            // exchanged.
            if (tmp1 > tmp0) {
                float numer = tmp1 - tmp0, denom = a00 - 2 * a01 + a11;
                if (numer >= denom) { s = 1; t = 0; } else { s = numer / denom; t = 1 - s; }
            } else {
                s = 0;
                t = (tmp1 <= 0) ? 1 : ((b1 >= 0) ? 0 : -b1 / a11);
            }
        } else if (t < 0) {  // region 6
            float tmp0 = a01 + b1, tmp1 = a00 + b0;
            if (tmp1 > tmp0) {
                float numer = tmp1 - tmp0, denom = a00 - 2 * a01 + a11;
                if (numer >= denom) { t = 1; s = 0; } else { t = numer / denom; s = 1 - t; }
            } else {
                t = 0;
                s = (tmp1 <= 0) ? 1 : ((b0 >= 0) ? 0 : -b0 / a00);
            }
        } else {  // region 1
            float numer = a11 + b1 - a01 - b0;
            if (numer <= 0) {
                s = 0;
            } else {
                float denom = a00 - 2 * a01 + a11;
                s = (numer >= denom) ? 1 : numer / denom;
            }
            t = 1 - s;
        }
    }
    // The distance is measured in double from the final Q instead of being taken from the
    // single-precision quadratic, so it agrees with the point returned.
    Q = A + e0d * double(s) + e1d * double(t);
    return float(dist(P, Q));
}

Pnt3 GetPlumbPtOnLine(const Pnt3& A, const Pnt3& B, const Pnt3& P) {
    Pnt3 d = B - A;
    double L = d.SquareMagnitude();
    if (L == 0) return A;
    return A + d * (dot(P - A, d) / L);
}

// A point within 1e-4 of an end gives exactly that end. Otherwise the foot is not limited to the
// stretch between A and B, which need to be distinct for the direction to exist.
Pnt3 GetMappedPtOnLine(const Pnt3& P, const Pnt3& A, const Pnt3& B) {
    if (dist(P, A) < 1e-4) return A;
    if (dist(P, B) < 1e-4) return B;
    Pnt3 d = (B - A).Normalize();
    return A + d * dot(P - A, d);
}

// Dividing by the squared length of n makes up for its scale, so the normal need not have unit
// length.
Pnt3 GetMappedPtOnPlane(Pnt3 P, Pnt3 Q, Pnt3 n) {
    double L = n.SquareMagnitude();
    if (L == 0) return P;  // no plane to project onto
    return P - n * (dot(P - Q, n) / L);
}

Pnt3 GetMappedPtOnPlane(Pnt3 P, Pnt3 A, Pnt3 B, Pnt3 C) {
    Pnt3 n = (B - A).Cross(C - A).Normalize();
    return P - n * dot(P - A, n);
}

Pnt3 ComputeProjPtOnTriangle(Pnt3 P, const Pnt3* T) { return GetMappedPtOnPlane(P, T[0], T[1], T[2]); }

Pnt3 GetBaryCoordInTriangle(Pnt3 P, Pnt3 A, Pnt3 B, Pnt3 C) {
    Pnt3 n = (B - A).Cross(C - A).Normalize();
    // Each weight is twice the signed area of the triangle P forms with the side opposite that
    // corner, so a weight is negative when P is outside that side. For A = (0,0,0), B = (4,0,0), C
    // = (0,4,0), P = (1,1,0) they are 8, 4 and 4, hence 0.5, 0.25, 0.25.
    double wa = dot(n, (P - B).Cross(P - C));
    double wb = dot(n, (P - C).Cross(P - A));
    double wc = dot(n, (P - A).Cross(P - B));
    double sum = wa + wb + wc;
    if (sum != 0 && std::isfinite(sum)) return Pnt3(wa / sum, wb / sum, wc / sum);
    // No area: weigh the ends of the longest side by the foot of P on it.
    const Pnt3* ends[3][2] = {{&B, &C}, {&C, &A}, {&A, &B}};
    int side = 0;
    double longest = -1;
    for (int i = 0; i < 3; ++i) {
        double l = dist2(*ends[i][0], *ends[i][1]);
        if (l > longest) { longest = l; side = i; }
    }
    double w[3] = {0, 0, 0};
    if (longest > 0) {
        const Pnt3& E0 = *ends[side][0];
        double t = dot(P - E0, *ends[side][1] - E0) / longest;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        // Side i lies opposite corner i, so its ends have the indices i + 1 and i + 2 modulo 3.
        // For side 1, from C to A, C receives 1 - t and A receives t.
        w[(side + 1) % 3] = 1 - t;
        w[(side + 2) % 3] = t;
    } else {
        w[0] = 1;
    }
    return Pnt3(w[0], w[1], w[2]);
}

// Solves P - B = u * (C - B) + v * (A - B) in the least-squares sense, which ignores any offset
// from the plane. The x of the result belongs to C and the y to A, so B gives (0, 0).
qorb::Pnt2 GetIntersectPtOfTriangle(Pnt3 P, Pnt3 A, Pnt3 B, Pnt3 C) {
    Pnt3 e1 = A - B, e2 = C - B, w = P - B;
    double d11 = dot(e1, e1), d22 = dot(e2, e2), d12 = dot(e1, e2);
    double D = d12 * d12 - d11 * d22;
    if (std::fabs(D) > 1e-14 * d11 * d22 && d11 > 0 && d22 > 0) {
        double u = (d12 * dot(e1, w) - dot(e2, w) * d11) / D;
        double v = (d12 * dot(e2, w) - dot(e1, w) * d22) / D;
        return qorb::Pnt2(u, v);
    }
    // No area: least squares along the longer side alone.
    if (d11 >= d22 && d11 > 0) return qorb::Pnt2(0, dot(e1, w) / d11);
    if (d22 > 0) return qorb::Pnt2(dot(e2, w) / d22, 0);
    return qorb::Pnt2(0, 0);
}

// P1 and P2 are input and output: both are replaced by their projections onto the plane through O.
// A projection within 1e-4 of O has no direction and is treated as pointing along x. The sign is
// negative when the turn from P1 to P2 runs against n.
double ComputeRotateAng(const Pnt3& O, const Pnt3& n, Pnt3& P1, Pnt3& P2) {
    P1 = GetMappedPtOnPlane(P1, O, n);
    P2 = GetMappedPtOnPlane(P2, O, n);
    Pnt3 u = P1 - O, w = P2 - O;
    u = u.GetLength() < 1e-4 ? Pnt3(1, 0, 0) : u.Normalize();
    w = w.GetLength() < 1e-4 ? Pnt3(1, 0, 0) : w.Normalize();
    double angle = ComputeAngleOf2Vectors(u, w);
    return dot(u.Cross(w), n) < 0 ? -angle : angle;
}
