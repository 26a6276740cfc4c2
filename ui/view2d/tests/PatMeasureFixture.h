#pragma once
// The sample's ear seams: each ear's front and back pieces (4 and 5, 6 and 7) are sewn to each other
// along the lines of the ear's rim, line 0 of both along the same one.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>
#include <vector>

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"

namespace view2dtest {

struct SeamFixture {
    qorb::ZModel& m;
    explicit SeamFixture(qorb::ZModel& model) : m(model) {}
    // The cut line piece i's line 0 follows.
    int CutLine(int i) const { return m.GetUnwrappedMesh(i)->GetLine(0).clineId; }
    // Piece i's line 0 and its trace follow the cut line clineId instead.
    void Sew(int i, int clineId) {
        qorb::CToyMesh& p = *m.GetUnwrappedMesh(i);
        p.m_ClineInfo2D[unsigned(p.GetLine(0).innerId)].clineId = clineId;
        p.GetLine(0).clineId = clineId;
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
