#pragma once
// Flat pieces made of straight boundary lines, their outlines as rings, and GEOS (through shapely)
// as the judge of a ring's simplicity, its area and a piece's buffered outline.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/geometry/tests/Shapely.h"
#include "core/piece/CToyMesh.h"

namespace pieceoracle {

using qorb::Pnt3;

// One two-point spline per side, each with the seam width and corner style given.
inline qorb::CToyMesh PolygonPiece(const std::vector<Pnt3>& ring, double width = 0, int style = 1) {
    qorb::CToyMesh t;
    for (size_t i = 0; i < ring.size(); ++i) {
        qorb::CSpline s;
        s.AddCtrlPt(ring[i]);
        s.AddCtrlPt(ring[(i + 1) % ring.size()]);
        s.ChangeMode(1);
        s.m_dStartSeamWidth = s.m_dEndSeamWidth = width;
        s.m_nStartCornerType = s.m_nEndCornerType = style;
        t.m_SplineVarray.push_back(s);
    }
    t.ConvertAllSpls2Lines();
    return t;
}

inline std::vector<Pnt3> Rect(double w, double h) { return {Pnt3(0, 0, 0), Pnt3(w, 0, 0), Pnt3(w, h, 0), Pnt3(0, h, 0)}; }

inline std::vector<Pnt3> LinePoints(const qorb::CToyMesh& t, int i) {
    std::vector<Pnt3> pts;
    const auto& seg = t.GetLine(i).segments;
    if (seg.empty()) return pts;
    pts.push_back(Pnt3(seg[0].x, seg[0].y, 0));
    for (const qorb::Pnt4& s : seg) pts.push_back(Pnt3(s.z, s.w, 0));
    return pts;
}

// The chains joined end to end into one ring, starting with the first; empty when they do not close
// or one is left over.
inline std::vector<Pnt3> Chain(std::vector<std::vector<Pnt3>> lines, double tol = 1e-5) {
    if (lines.empty()) return {};
    auto near = [tol](const Pnt3& a, const Pnt3& b) { return std::hypot(a.x - b.x, a.y - b.y) < tol; };
    std::vector<bool> used(lines.size(), false);
    std::vector<Pnt3> ring = lines[0];
    used[0] = true;
    for (size_t k = 1; k < lines.size(); ++k) {
        bool found = false;
        for (size_t i = 0; i < lines.size() && !found; ++i) {
            if (used[i]) continue;
            std::vector<Pnt3> l = lines[i];
            if (near(l.back(), ring.back())) std::reverse(l.begin(), l.end());
            if (!near(l.front(), ring.back())) continue;
            ring.insert(ring.end(), l.begin() + 1, l.end());
            used[i] = found = true;
        }
        if (!found) return {};
    }
    if (!near(ring.front(), ring.back())) return {};
    ring.pop_back();
    return ring;
}

// The piece's boundary lines (seam-allowance lines left out) as one ring.
inline std::vector<Pnt3> Outline(const qorb::CToyMesh& t) {
    std::vector<std::vector<Pnt3>> lines;
    for (int i = 0; i < t.GetLineSize(); ++i)
        if (i >= t.GetSplineSize() || t.GetSpline(i).GetSplineGenerateMd() != 2) lines.push_back(LinePoints(t, i));
    return Chain(lines);
}

inline double Shoelace(const std::vector<Pnt3>& ring) {
    double a = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const Pnt3 &p = ring[i], &q = ring[(i + 1) % ring.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

struct Judged {
    bool valid = false;
    double area = -1;
};

// shapely's validity and area of each ring.
inline std::vector<Judged> Geos(const std::vector<std::vector<Pnt3>>& rings) {
    std::ostringstream in;
    in.precision(17);
    for (const auto& r : rings) {
        for (const Pnt3& p : r) in << p.x << " " << p.y << "\n";
        in << "\n";
    }
    const std::string script =
        "import sys\n"
        "from shapely.geometry import Polygon\n"
        "rings, cur = [], []\n"
        "for l in open(sys.argv[1]).read().split('\\n'):\n"
        "    if l.strip(): cur.append(tuple(map(float, l.split())))\n"
        "    elif cur: rings.append(cur); cur = []\n"
        "out = open(sys.argv[2], 'w')\n"
        "for r in rings:\n"
        "    p = Polygon(r)\n"
        "    out.write('%d %.12f\\n' % (1 if p.is_valid else 0, p.area))\n";
    std::string text;
    std::vector<Judged> out;
    if (!geomtest::RunShapely(script, in.str(), text)) return out;
    std::istringstream s(text);
    Judged j;
    int v = 0;
    while (s >> v >> j.area) {
        j.valid = v == 1;
        out.push_back(j);
    }
    return out;
}

inline Judged Geos(const std::vector<Pnt3>& ring) {
    const auto all = Geos(std::vector<std::vector<Pnt3>>{ring});
    return all.empty() ? Judged{} : all[0];
}

// The largest distance from the piece's seam-allowance lines (as polylines of their control points)
// to shapely's mitred buffer of the outline by width, and back: 0 for the same outline.
inline double DistanceToBuffer(const qorb::CToyMesh& t, const std::vector<Pnt3>& outline, double width) {
    std::ostringstream in;
    in.precision(17);
    in << width << "\n";
    for (const Pnt3& p : outline) in << p.x << " " << p.y << "\n";
    for (const qorb::CSpline& s : t.m_SplineVarray) {
        if (s.GetSplineGenerateMd() != 2) continue;
        in << "S\n";
        for (const Pnt3& p : s.GetCtrlPointArr()) in << p.x << " " << p.y << "\n";
        if (s.GetMode() == 4) in << s.p(0).x << " " << s.p(0).y << "\n";
    }
    const std::string script =
        "import sys\n"
        "from shapely.geometry import Polygon, LineString, MultiLineString\n"
        "ls = open(sys.argv[1]).read().split('\\n')\n"
        "w = float(ls[0]); ring = []; seams = []; cur = None\n"
        "for l in ls[1:]:\n"
        "    if not l.strip(): continue\n"
        "    if l == 'S': cur = []; seams.append(cur); continue\n"
        "    p = tuple(map(float, l.split()))\n"
        "    (ring if cur is None else cur).append(p)\n"
        "b = Polygon(ring).buffer(w, join_style=2, mitre_limit=100.0).exterior\n"
        "m = MultiLineString([LineString(s) for s in seams if len(s) > 1])\n"
        "def far(a, o):\n"
        "    # sampled along a (this GEOS's discrete Hausdorff misreads closed rings)\n"
        "    return max(o.distance(a.interpolate(t, normalized=True)) for t in [i / 2000.0 for i in range(2001)])\n"
        "d = max([far(b, m)] + [far(LineString(s), b) for s in seams if len(s) > 1])\n"
        "open(sys.argv[2], 'w').write('%.12f\\n' % d)\n";
    std::string text;
    if (!geomtest::RunShapely(script, in.str(), text)) return 1e300;
    return std::atof(text.c_str());
}

}  // namespace pieceoracle
