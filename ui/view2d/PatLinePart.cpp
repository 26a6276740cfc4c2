#include "ui/view2d/PatLinePart.h"

#include <cmath>
#include <utility>

#include "core/piece/CToyMesh.h"

double GetLinePartBetween(const qorb::CToyMesh* piece, int line, qorb::Pnt3 a, qorb::Pnt3 b, int segA, int segB,
                          qorb::cvector<qorb::Pnt4>& out) {
    out.clear();
    if (!piece || line < 0 || line >= int(piece->GetLineArr().size())) return 0;
    const qorb::cvector<qorb::Pnt4>& segs = piece->GetLineArr()[line].segments;
    const int n = int(segs.size());
    if (segA < 0 || segA >= n || segB < 0 || segB >= n) return 0;
    if (segB < segA) {
        std::swap(segA, segB);
        std::swap(a, b);
    }
    auto add = [&out](double x0, double y0, double x1, double y1) {
        out.push_back(qorb::Pnt4(x0, y0, x1, y1));
        return std::hypot(x1 - x0, y1 - y0);
    };
    if (segA == segB) return add(a.x, a.y, b.x, b.y);
    double length = add(a.x, a.y, segs[segA].z, segs[segA].w);
    for (int k = segA + 1; k < segB; ++k) length += add(segs[k].x, segs[k].y, segs[k].z, segs[k].w);
    return length + add(segs[segB].x, segs[segB].y, b.x, b.y);
}
