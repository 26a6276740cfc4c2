// The joins of the seam offsets at the corners of a boundary loop, by the corner style of the chain
// that starts at each corner.
#include <algorithm>
#include <cmath>

#include "core/geometry/Intersect.h"
#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

namespace {

constexpr double kPi = 3.141592653589793;

double Dist(const Pnt3& a, const Pnt3& b) { return (a - b).GetLength(); }

// Joint i of the offsets: E1 E2 end of offset prev, S1 S2 start of offset i.
struct Joint {
    cvector<Pnt3>& endChain;
    cvector<Pnt3>& startChain;
    Pnt3& E2() { return endChain.back(); }
    Pnt3& S1() { return startChain[0]; }
    Pnt3 E1() const { return endChain[endChain.size() - 2]; }
    Pnt3 S2() const { return startChain[1]; }
    void SetBoth(const Pnt3& y) {
        E2() = y;
        S1() = y;
    }
};

}  // namespace

void CToyMesh::ConnectSeamBoundLines(const cvector<cvector<Pnt3>>& chains, cvector<cvector<Pnt3>>& offsets,
                                     const cvector<double>& widths, const cvector<int>& styles,
                                     cvector<int>& flags, bool) const {
    const int n = int(chains.size());
    if (n < 2 || int(offsets.size()) < n) return;
    if (int(flags.size()) < n) flags.resize(n, 0);
    cvector<cvector<Pnt3>> connectors;
    auto connect = [&](const Pnt3& a, const Pnt3& b) {
        cvector<Pnt3> c;
        c.push_back(a);
        c.push_back(b);
        connectors.push_back(c);
    };
    auto width = [&](int i) { return i < int(widths.size()) ? widths[i] : 0.0; };

    for (int i = 0; i < n; ++i) {
        if (flags[i] == -1 || flags[i] == 2) continue;
        const int prev = (i - 1 + n) % n;
        const cvector<Pnt3>& pc = chains[prev];
        const cvector<Pnt3>& ic = chains[i];
        if (pc.size() < 2 || ic.size() < 2 || offsets[prev].size() < 2 || offsets[i].size() < 2) continue;
        const Pnt3 P = pc[pc.size() - 2], C = pc.back(), Q0 = ic[0], N = ic[1];
        const double theta = float(ComputeAngleOf2Vectors(N - Q0, P - C));
        Joint jt{offsets[prev], offsets[i]};
        const Pnt3 X = GetTwoLineInterPt(jt.E1(), jt.E2(), jt.S1(), jt.S2());
        const double wi = width(i), w = std::max(wi, width(prev));
        const Pnt3 inward = (N - Q0).Normalize() + (P - C).Normalize();

        auto gapConnector = [&] {
            if (Dist(jt.S1(), jt.E2()) > 0.001) connect(jt.E2(), jt.S1());
        };
        auto bevel = [&](double h) {
            const Pnt3 b = inward.Normalize() * -1.0;
            const Pnt3 B0 = Q0 + b * h;
            const Pnt3 arm = (Q0 - B0) * (10 * w);
            const Pnt3 cutPrev = B0 + arm.RotateZ(kPi / 2), cutNext = B0 + arm.RotateZ(-kPi / 2);
            const Pnt3 e = GetTwoLineInterPt(jt.E1(), jt.E2(), B0, cutPrev);
            const Pnt3 s = GetTwoLineInterPt(jt.S1(), jt.S2(), B0, cutNext);
            jt.E2() = e;
            jt.S1() = s;
            connect(e, s);
        };

        if (flags[i] == 1 || theta > 3.041592653589793 || theta < 0.1) {
            gapConnector();
            flags[i] = -1;
            continue;
        }
        const int style = i < int(styles.size()) ? styles[i] : 0;
        switch (style) {
        case 1: {
            const double d = Dist(X, Q0);
            if (d > 3 * w && theta < kPi / 2)
                bevel(2 * w);
            else if (d > 3 * w && theta > 2.356194490192345)
                gapConnector();
            else
                jt.SetBoth(X);
            break;
        }
        case 2:
        case 3: {
            const bool fromStart = style == 2;
            const double d = Dist(X, fromStart ? jt.S1() : jt.E2());
            if ((theta < kPi / 2 && d < wi) || (theta > kPi / 2 && d > 2 * wi)) {
                jt.SetBoth(X);
                break;
            }
            const Pnt3 u = fromStart ? (jt.S1() - jt.S2()).Normalize() : (jt.E2() - jt.E1()).Normalize();
            const Pnt3 A = (fromStart ? jt.S1() : jt.E2()) + u * wi;
            const Pnt3 Y = fromStart ? GetTwoLineInterPt(A + Pnt3(-u.y, u.x, 0), A, jt.E1(), jt.E2())
                                     : GetTwoLineInterPt(A + Pnt3(-u.y, u.x, 0), A, jt.S1(), jt.S2());
            if (Dist(Y, A) <= 3 * wi) {
                jt.E2() = fromStart ? Y : A;
                jt.S1() = fromStart ? A : Y;
                if (Dist(A, Y) > 0.001) connect(Y, A);
            } else {
                jt.SetBoth(X);
            }
            break;
        }
        case 4: {
            const Pnt3 K = Q0 + inward * 0.5;
            const Pnt3 Y1 = GetTwoLineInterPt(jt.E1(), jt.E2(), Q0, K);
            const Pnt3 Y2 = GetTwoLineInterPt(jt.S1(), jt.S2(), Q0, K);
            if (Dist(Y1, Q0) >= w && Dist(Y2, Q0) >= w)
                bevel(w);
            else
                jt.SetBoth(X);
            break;
        }
        default:
            continue;  // no join; the flag stays
        }
        flags[i] = -1;
    }
    for (cvector<Pnt3>& c : connectors) offsets.push_back(std::move(c));
}

}  // namespace qorb
