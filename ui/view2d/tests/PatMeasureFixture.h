#pragma once
// The sample's ear seams as the flattening would record them: each ear piece's outline (pieces 4 and
// 5, 6 and 7 are sewn to each other) gets the trace of its outline vertices under one cut-line id per
// pair; the sample's own lines carry no cut line.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>
#include <vector>

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"

namespace view2dtest {

// The outline vertices of the piece that lie on line l's polyline (within tol), in their order
// along it.
inline std::vector<int> ChainOf(qorb::CToyMesh& p, int l, double tol) {
    const qorb::cvector<qorb::Pnt4>& seg = p.GetLine(l).segments;
    std::vector<std::pair<double, int>> on;
    p.SetBoundaryFlag(0, 0, 0);
    for (int v = 0; v < p.GetVSize(); ++v) {
        if (!p.GetV(v).IsOnBoundary()) continue;
        const qorb::Pnt3& c = p.GetV(v).Co2d();
        double best = tol, at = 0, run = 0;
        bool found = false;
        for (const qorb::Pnt4& s : seg) {
            const double dx = s.z - s.x, dy = s.w - s.y, L = std::hypot(dx, dy);
            const double t = L > 0 ? std::clamp(((c.x - s.x) * dx + (c.y - s.y) * dy) / (L * L), 0.0, 1.0) : 0;
            const double d = std::hypot(s.x + t * dx - c.x, s.y + t * dy - c.y);
            if (d < best) best = d, at = run + t * L, found = true;
            run += L;
        }
        if (found) on.push_back({at, v});
    }
    std::sort(on.begin(), on.end());
    std::vector<int> chain;
    for (auto& e : on) chain.push_back(e.second);
    return chain;
}

// The ear pieces' outlines (pieces 4 and 5, 6 and 7) are sewn to each other; the sample's lines carry
// no cut line, so each outline gets the trace of its piece's outline vertices (the 3D points the
// flattening keeps) under one cut-line id per pair.
struct SeamFixture {
    qorb::ZModel& m;
    explicit SeamFixture(qorb::ZModel& model) : m(model) {
        for (int i = 4; i <= 7; ++i) Sew(i, i < 6 ? 100 : 101);
    }
    void Sew(int i, int clineId) {
        qorb::CToyMesh& p = *m.GetUnwrappedMesh(i);
        qorb::_clineInformIn2D t;
        for (int vtx : ChainOf(p, 0, 50.0)) t.vertexIds.push_back(vtx);
        t.clineId = clineId;
        t.type = 0;
        p.m_ClineInfo2D.clear();
        p.m_ClineInfo2D.push_back(t);
        qorb::CLineArray2D& r = p.GetLine(0);
        r.clineId = clineId;
        r.innerId = 0;
        r.type = 0;
        r.lineType = 0;
    }
};

// shapely's length of each polyline times the factor, at precision 2; a line of input is the factor
// and the polyline's points (PutLine).
constexpr const char* kShapelyLength = R"(
import sys
from shapely.geometry import LineString
out = []
for line in open(sys.argv[1]):
    f = [float(x) for x in line.split()]
    k, t = f[0], f[1:]
    out.append('%.2f ' % (LineString([(t[i], t[i+1]) for i in range(0, len(t), 2)]).length * k))
open(sys.argv[2], 'w').write('\n'.join(out) + '\n')
)";

inline void PutLine(std::ostream& os, const qorb::CToyMesh& p, int l, double factor) {
    const qorb::cvector<qorb::Pnt4>& seg = p.GetLine(l).segments;
    os << factor << " " << seg[0].x << " " << seg[0].y;
    for (const qorb::Pnt4& s : seg) os << " " << s.z << " " << s.w;
    os << "\n";
}

}  // namespace view2dtest
