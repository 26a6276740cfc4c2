// The bear's cut lines on its model mesh: plane sections round the neck and the ears' rims, geodesic
// centre seams down the front and the back of the body and over the head.
#include <cmath>
#include <limits>

#include "samples/BearToy.h"

namespace bear {

using qorb::Pnt3;

namespace {

Pnt3 Cross(const Pnt3& a, const Pnt3& b) {
    return Pnt3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
double Dot(const Pnt3& a, const Pnt3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The first point of the surface on the ray from o along d, and its face; false when it misses.
bool RayHit(const qorb::ZBaseMesh& m, const Pnt3& o, const Pnt3& d, Pnt3& hit, int& face) {
    double best = std::numeric_limits<double>::infinity();
    face = -1;
    for (int f = 0; f < m.GetFSize(); ++f) {
        const Pnt3& a = m.GetV(m.GetF(f).GetIndex(0)).Co3d();
        const Pnt3& b = m.GetV(m.GetF(f).GetIndex(1)).Co3d();
        const Pnt3& c = m.GetV(m.GetF(f).GetIndex(2)).Co3d();
        const Pnt3 e1 = b - a, e2 = c - a, p = Cross(d, e2);
        const double det = Dot(e1, p);
        if (std::fabs(det) < 1e-14) continue;
        const Pnt3 s = o - a;
        const double u = Dot(s, p) / det;
        const Pnt3 q = Cross(s, e1);
        const double v = Dot(d, q) / det;
        const double t = Dot(e2, q) / det;
        if (u < -1e-12 || v < -1e-12 || u + v > 1 + 1e-12 || t <= 0 || t >= best) continue;
        best = t;
        face = f;
        hit = o + d * t;
    }
    return face >= 0;
}

// A closed plane section through the surface point that the ray from o along d meets.
std::string Ring(const qorb::ZBaseMesh& m, const Pnt3& o, const Pnt3& d, const Pnt3& normal, qorb::CSeamLine& lines,
                 const char* what) {
    Pnt3 p;
    int f;
    if (!RayHit(m, o, d, p, f)) return std::string("no surface for the ") + what;
    const unsigned before = lines.GetCLineSize();
    if (!lines.PlaneCutting(&m, p, f, p + Cross(normal, d), normal, 0) || lines.GetCLineSize() == before)
        return std::string("plane section of the ") + what + " failed";
    return {};
}

// A geodesic line between the surface points the two rays meet.
std::string Seam(const qorb::ZBaseMesh& m, const Pnt3& o1, const Pnt3& d1, const Pnt3& o2, const Pnt3& d2,
                 const Pnt3& normal, qorb::CSeamLine& lines, const char* what) {
    Pnt3 p, q;
    int f, g;
    if (!RayHit(m, o1, d1, p, f) || !RayHit(m, o2, d2, q, g)) return std::string("no surface for the ") + what;
    bool exists = false;
    if (!lines.CreateCLineShortPath(&m, unsigned(f), p, unsigned(g), q, normal, 0, 0, exists))
        return std::string("geodesic of the ") + what + " failed";
    return {};
}

}  // namespace

std::string MakeCutLines(const qorb::ZBaseMesh& m, const Shape& s, qorb::CSeamLine& lines) {
    const double neck = s.Neck();
    const double a = 10 * M_PI / 180;  // clear of the sector edges
    const Pnt3 up(0, 0, 1), side(1, 0, 0), front(0, 1, 0);
    std::string e = Ring(m, Pnt3(0, 0, neck), Pnt3(std::cos(a), std::sin(a), 0), up, lines, "neck");
    for (int k = -1; k <= 1 && e.empty(); k += 2)
        e = Ring(m, Pnt3(k * s.earX, 0, s.earZ), Pnt3(k * std::cos(a), 0, std::sin(a)), front, lines, "ear rim");
    // Centre seams from the neck to the poles, in the plane x = 0.
    const Pnt3 neckPt(0, 0, neck), bottom(0, 0, s.bodyCentre), top(0, 0, s.headCentre);
    for (double y : {1.0, -1.0}) {
        if (e.empty()) e = Seam(m, neckPt, Pnt3(0, y, 0), bottom, Pnt3(0, 0, -1), side, lines, "body seam");
        if (e.empty()) e = Seam(m, neckPt, Pnt3(0, y, 0), top, Pnt3(0, 0, 1), side, lines, "head seam");
    }
    return e;
}

}  // namespace bear
