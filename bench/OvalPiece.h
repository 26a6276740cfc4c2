#pragma once
// A layout piece for the benchmarks: one closed outline of n points round (cx, cy), an oval of radius
// r jittered inwards by up to 15 %, as spline control points and as line segments.
#include <cmath>
#include <random>
#include <vector>

#include "model/ZModel.h"

inline qorb::CPattern OvalPiece(int id, double cx, double cy, double r, int n, std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0.85, 1.0);
    qorb::CPattern p;
    p.m_MeshId = id;
    qorb::CSpline s;
    qorb::CLineArray2D l;
    l.direction = 1;
    std::vector<qorb::Pnt3> pts;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * M_PI * k / n, rr = r * u(rng);
        pts.push_back(qorb::Pnt3(cx + rr * std::cos(a), cy + 0.7 * rr * std::sin(a), 0));
    }
    for (int k = 0; k < n; ++k) {
        s.AddCtrlPt(pts[size_t(k)]);
        const qorb::Pnt3& q = pts[size_t((k + 1) % n)];
        l.segments.push_back(qorb::Pnt4(pts[size_t(k)].x, pts[size_t(k)].y, q.x, q.y));
    }
    p.m_SplineVarray.push_back(s);
    p.m_LineArr.push_back(l);
    return p;
}
