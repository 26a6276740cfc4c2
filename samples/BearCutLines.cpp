// The bear's cut lines on its model mesh: two straight lines round the neck, the ears' rims drawn as
// closed curves, geodesic centre seams down the front and the back of the body and over the head.
#include <cmath>
#include <limits>

#include "model/ZModel.h"
#include "samples/BearToy.h"

namespace bear {

using qorb::Pnt3;

namespace {

Pnt3 Cross(const Pnt3& a, const Pnt3& b) {
    return Pnt3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
double Dot(const Pnt3& a, const Pnt3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The first point of the surface on the ray from o along d, and its face (of the faces of part
// `only` when that is given); false when it misses.
bool RayHit(const qorb::ZBaseMesh& m, const Pnt3& o, const Pnt3& d, Pnt3& hit, int& face,
            const std::vector<int>* partOf = nullptr, int only = -1) {
    double best = std::numeric_limits<double>::infinity();
    face = -1;
    for (int f = 0; f < m.GetFSize(); ++f) {
        if (partOf && (*partOf)[size_t(f)] != only) continue;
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

// A straight line of the line tool: the plane section with the given normal from the surface point
// the first ray meets to the one the second meets.
std::string Straight(const qorb::ZBaseMesh& m, const Pnt3& o, const Pnt3& d1, const Pnt3& d2, const Pnt3& normal,
                     qorb::CSeamLine& lines, const char* what) {
    Pnt3 p, q;
    int f, g;
    if (!RayHit(m, o, d1, p, f) || !RayHit(m, o, d2, q, g)) return std::string("no surface for the ") + what;
    bool exists = false;
    if (!lines.CreateCLine(&m, unsigned(f), p, unsigned(g), q, normal, 0, 0, exists))
        return std::string("plane section of the ") + what + " failed";
    return {};
}

// A closed curve through the surface points that rays from o meet in the plane across normal, as
// the curve tool draws it: a fit spline whose lines join the network (through a design model, which
// adds a spline's lines as the program does).
std::string Rim(const qorb::ZBaseMesh& m, const std::vector<int>& partOf, int part, const Pnt3& o,
                const Pnt3& normal, qorb::CSeamLine& lines, std::vector<qorb::C3DSpline>& splines) {
    const Pnt3 a = std::fabs(normal.z) < 0.9 ? Pnt3(0, 0, 1) : Pnt3(1, 0, 0);
    const Pnt3 u = Cross(a, normal).Normalize(), v = Cross(normal, u);
    qorb::cvector<Pnt3> pts;
    qorb::cvector<int> faces;
    constexpr int kPoints = 6;
    for (int k = 0; k <= kPoints; ++k) {
        const double t = (10 + 360.0 * (k % kPoints) / kPoints) * M_PI / 180;
        Pnt3 p;
        int f;
        // The ear reaches into the head: its own surface only.
        if (!RayHit(m, o, u * std::cos(t) + v * std::sin(t), p, f, &partOf, part)) return "no surface for an ear rim";
        pts.push_back(p);
        faces.push_back(f);
    }
    qorb::C3DSpline spline(pts, faces, 0, true);
    if (!spline.GenerateCtrlFacesAndCtrlPtsOf3DSplClines(m, 0)) return "the ear rim does not follow the surface";
    qorb::ZModel design;
    design.SetZModelMesh(m);
    design.GetCutLine() = lines;
    if (!design.Add3DSplineClinesToCutLine(spline, false)) return "the ear rim's lines were refused";
    lines = design.GetCutLine();
    splines.push_back(spline);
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

std::string MakeCutLines(const qorb::ZBaseMesh& m, const std::vector<int>& partOf, const Shape& s,
                         qorb::CSeamLine& lines, std::vector<qorb::C3DSpline>& splines) {
    const double neck = s.Neck();
    const Pnt3 up(0, 0, 1), side(1, 0, 0), front(0, 1, 0);
    // The neck in two halves between its sides, the section from the left side running round the
    // front, the one from the right round the back; the centre seams end on them.
    const Pnt3 neckPt(0, 0, neck);
    std::string e = Straight(m, neckPt, side, side * -1.0, up, lines, "neck");
    if (e.empty()) e = Straight(m, neckPt, side * -1.0, side, up, lines, "neck");
    for (int k = -1; k <= 1 && e.empty(); k += 2)
        e = Rim(m, partOf, k < 0 ? kLeftEar : kRightEar, Pnt3(k * s.earX, 0, s.earZ), front, lines, splines);
    // Centre seams from the neck to the poles, in the plane x = 0.
    const Pnt3 bottom(0, 0, s.bodyCentre), top(0, 0, s.headCentre);
    for (double y : {1.0, -1.0}) {
        if (e.empty()) e = Seam(m, neckPt, Pnt3(0, y, 0), bottom, Pnt3(0, 0, -1), side, lines, "body seam");
        if (e.empty()) e = Seam(m, neckPt, Pnt3(0, y, 0), top, Pnt3(0, 0, 1), side, lines, "head seam");
    }
    return e;
}

}  // namespace bear
