// Drawing a cut line on the shaded mesh (lifted off the surface so the faces it lies on do not hide it,
// only over faces that look towards the viewer, never along the mesh border), and the picking and
// measuring of points against the line.
#include <GL/gl.h>

#include "core/draw/GLDraw.h"
#include "core/geometry/Distance.h"
#include "core/geometry/PointIn.h"
#include "core/geometry/Polyline.h"
#include "core/lines/C3DLine.h"
#include "core/mesh/GeoAngles.h"
#include "core/mesh/ZBaseMesh.h"

namespace qorb {

namespace {

// Line records may hold -1 for an unknown face, so the helpers below test the id before they touch
// the mesh.
bool FaceOk(const ZBaseMesh& m, int f) { return f >= 0 && f < m.GetFSize(); }

// A face id the mesh does not have counts as turned away, so a caller that must draw such a
// stretch has to check FaceOk itself.
bool Front(const ZBaseMesh& m, int f, const Pnt3& view) {
    return FaceOk(m, f) && IsSharpAngleOf2Vectors(m.GetF(f).Normal(), view);
}

bool Visible(const ZBaseMesh& m, int f) { return FaceOk(m, f) && m.GetF(f).GetVisible(); }

// This test keeps drawing off the mesh border, where an edge has only one face. An edge id outside
// the mesh fails it as well.
bool TwoFaces(const ZBaseMesh& m, int e) { return e >= 0 && e < m.GetESize() && m.GetE(e).GetAdjFCount() == 2; }

// The zero vector for an unknown face drops out of a sum, leaving the direction to the other
// face's normal.
Pnt3 FaceNormal(const ZBaseMesh& m, int f) { return FaceOk(m, f) ? m.GetF(f).Normal() : Pnt3(); }

// Unit sum of the normals of the edge's two faces.
Pnt3 EdgeNormal(const ZBaseMesh& m, int e) {
    // The edge id is not checked here; callers run TwoFaces on it first.
    const ZEdge& E = m.GetE(e);
    return (FaceNormal(m, E.GetFIdx(0)) + FaceNormal(m, E.GetFIdx(1))).Normalize();
}

// Draws each segment it is given.
struct GLSegments final : C3DLine::SegmentSink {
    void operator()(const Pnt3& a, const Pnt3& b) override { DrawLine(a, b); }
};

}  // namespace

// Goes through the same segment routine a collecting caller uses, so what is drawn and what is
// collected cannot differ.
void C3DLine::Draw(const ZBaseMesh* mesh, double) const {
    GLSegments gl;
    GetDrawSegments(mesh, gl);
}

// Gives the line at its true position, without lift or facing test; only visible faces count.
// Attached segments play no part here, so mode 1 gives the whole line and mode 2 nothing.
void C3DLine::GetDrawSegments(const ZBaseMesh* mesh, SegmentSink& out) const {
    if (!mesh || mesh->GetVSize() == 0 || mode == 2) return;
    const ZBaseMesh& m = *mesh;
    const int n = int(ipts.size());
    if (n == 0) {
        if (Visible(m, cf[0])) out(cpt[0], cpt[1]);
        return;
    }
    if (n == 1) {
        if (Visible(m, cf[0])) out(cpt[0], ipts[0]);
        if (Visible(m, cf[1])) out(ipts[0], cpt[1]);
        return;
    }
    // Stretch k joins edge points k and k + 1 inside face ifs[k]. The stretch from the start point
    // is handled in the first pass, ahead of the tests that may skip stretch 0.
    for (int k = 0; k + 1 < n; ++k) {
        if (k == 0 && unsigned(k) < edges.size() && TwoFaces(m, edges[0]) && Visible(m, cf[0]))
            out(cpt[0], ipts[0]);
        if (unsigned(k) >= edges.size() || !TwoFaces(m, edges[k])) continue;
        if (unsigned(k) < ifs.size() && !Visible(m, ifs[k])) continue;
        out(ipts[k], ipts[k + 1]);
    }
    if (unsigned(n) <= edges.size() && TwoFaces(m, edges[n - 1]) && Visible(m, cf[1])) out(ipts[n - 1], cpt[1]);
}

void C3DLine::Draw(const ZBaseMesh* mesh, const Pnt3& viewDir, double offset) const {
    GLSegments gl;
    LiftedSegments(mesh, viewDir, offset, true, gl);
}

void C3DLine::GetDrawSegments(const ZBaseMesh* mesh, const Pnt3& viewDir, double offset, SegmentSink& out) const {
    LiftedSegments(mesh, viewDir, offset, true, out);
}

void C3DLine::DrawOffByViewDir(const ZBaseMesh* mesh, const Pnt3& viewDir, double offset) const {
    GLSegments gl;
    LiftedSegments(mesh, viewDir, offset, false, gl);
}

// Common path of the view-dependent variants. Faces turned away are left out in each of them,
// while visibleTest decides whether hidden faces are left out too. In mode 1 the attached segments
// replace the line, and without any the whole line is used.
void C3DLine::LiftedSegments(const ZBaseMesh* mesh, const Pnt3& viewDir, double offset, bool visibleTest,
                             SegmentSink& out) const {
    if (!mesh || mesh->GetVSize() == 0 || mode == 2) return;
    if (mode == 1 && !lnSegments.empty()) {
        PartialSegments(mesh, viewDir, offset, out);
        return;
    }
    const ZBaseMesh& m = *mesh;
    // One shift for all points keeps neighbouring segments joined after the lift.
    const Pnt3 lift = viewDir.Normalize() * offset;
    auto shown = [&](int f) { return Front(m, f, viewDir) && (!visibleTest || Visible(m, f)); };
    auto line = [&](const Pnt3& a, const Pnt3& b) { out(a + lift, b + lift); };
    const int n = int(ipts.size());
    if (n == 0) {
        if (shown(cf[0])) line(cpt[0], cpt[1]);
        return;
    }
    if (n == 1) {
        // With a single edge point both faces must look at the viewer, or neither half is given;
        // visibility is then tested for each half separately.
        if (!Front(m, cf[0], viewDir) || !Front(m, cf[1], viewDir)) return;
        if (!visibleTest || Visible(m, cf[0])) line(cpt[0], ipts[0]);
        if (!visibleTest || Visible(m, cf[1])) line(ipts[0], cpt[1]);
        return;
    }
    for (int k = 0; k + 1 < n; ++k) {
        if (k == 0 && !edges.empty() && TwoFaces(m, edges[0]) && shown(cf[0])) line(cpt[0], ipts[0]);
        if (unsigned(k) >= edges.size() || !TwoFaces(m, edges[k])) continue;
        if (unsigned(k) < ifs.size()) {
            const int f = ifs[k];
            if (visibleTest) {
                if (!FaceOk(m, f) || !shown(f)) continue;
            } else if (FaceOk(m, f) && !Front(m, f, viewDir)) {
                continue;  // a face id the mesh does not have cannot be tested and counts as facing
            }
        }
        line(ipts[k], ipts[k + 1]);
    }
    if (unsigned(n) <= edges.size() && TwoFaces(m, edges[n - 1]) && shown(cf[1])) line(ipts[n - 1], cpt[1]);
}

// Draws the part of the line on one side of the height level. The lift follows the surface normals
// here, not the view direction, and is applied before the cut, so the level is compared with the
// lifted points.
void C3DLine::Draw(const ZBaseMesh* mesh, const Pnt3& viewDir, double level, int side, double offset) const {
    if (!mesh || mesh->GetVSize() == 0 || mode == 2) return;
    const ZBaseMesh& m = *mesh;
    // The ends are taken by value because the level check moves them; the neighbouring segment
    // still needs the uncut point.
    auto line = [&](Pnt3 a, Pnt3 b) {
        if (CheckUpperOrLowerYValOfOneCLine(a, b, level, side)) DrawLine(a, b);
    };
    const Pnt3 lift0 = FaceNormal(m, cf[0]) * offset, lift1 = FaceNormal(m, cf[1]) * offset;
    const int n = int(ipts.size());
    if (n == 0) {
        if (Front(m, cf[0], viewDir)) line(cpt[0] + lift0, cpt[1] + lift1);
        return;
    }
    if (n == 1) {
        if (!Front(m, cf[0], viewDir) || !Front(m, cf[1], viewDir)) return;
        // Both halves use this one lifted point, so they meet even though their faces have
        // different normals.
        const Pnt3 mid = ipts[0] + (FaceNormal(m, cf[0]) + FaceNormal(m, cf[1])).Normalize() * offset;
        line(cpt[0] + lift0, mid);
        line(mid, cpt[1] + lift1);
        return;
    }
    for (int k = 0; k + 1 < n; ++k) {
        // The far end of a stretch is lifted by the normal at edge k + 1, so that edge must exist.
        // With 3 edge points, k = 1 is the last pass and reads edge 2.
        if (unsigned(k + 1) >= edges.size()) break;
        if (k == 0 && TwoFaces(m, edges[0]) && Front(m, cf[0], viewDir)) {
            Pnt3 dir = TwoFaces(m, edges[1]) ? EdgeNormal(m, edges[0]) : FaceNormal(m, m.GetE(edges[0]).GetFIdx(0));
            line(cpt[0] + lift0, ipts[0] + dir * offset);
        }
        if (!TwoFaces(m, edges[k])) continue;
        if (unsigned(k) < ifs.size() && FaceOk(m, ifs[k]) && !Front(m, ifs[k], viewDir)) continue;
        // Each edge point is lifted along its own edge's normal, so two stretches meeting there
        // share the same lifted point. If the next edge lacks two faces, the direction of edge k
        // serves for both ends.
        const Pnt3 d0 = EdgeNormal(m, edges[k]);
        const Pnt3 d1 = TwoFaces(m, edges[k + 1]) ? EdgeNormal(m, edges[k + 1]) : d0;
        line(ipts[k] + d0 * offset, ipts[k + 1] + d1 * offset);
    }
    if (unsigned(n) <= edges.size() && TwoFaces(m, edges[n - 1]) && Front(m, cf[1], viewDir))
        line(ipts[n - 1] + EdgeNormal(m, edges[n - 1]) * offset, cpt[1] + lift1);
}

// Side 0 keeps what is at or below L, side 1 what is at or above it, and other values keep
// nothing. If the two ends lie on different sides, the one outside gets y = L while its x and z
// stay. With side 0, L = 5, a.y = 8 and b.y = 2, a.y becomes 5 and the result is true.
bool C3DLine::CheckUpperOrLowerYValOfOneCLine(Pnt3& a, Pnt3& b, double L, int side) const {
    if (side == 0) {
        if (b.y <= L && L <= a.y) {
            a.y = L;
            return true;
        }
        if (a.y <= L && L <= b.y) {
            b.y = L;
            return true;
        }
        return L >= a.y && L >= b.y;
    }
    if (side == 1) {
        if (b.y <= L && L <= a.y) {
            b.y = L;
            return true;
        }
        if (a.y <= L && L <= b.y) {
            a.y = L;
            return true;
        }
        return L <= a.y && L <= b.y;
    }
    return false;
}

// The caller has already checked the mesh. Segments are tested for facing only, each by the face
// stored with it.
void C3DLine::PartialSegments(const ZBaseMesh* mesh, const Pnt3& viewDir, double offset, SegmentSink& out) const {
    const Pnt3 lift = viewDir.Normalize() * offset;
    for (const _LineSegment& s : lnSegments)
        if (Front(*mesh, s.face, viewDir)) out(s.start + lift, s.end + lift);
}

// For a partly shown line, an end point appears only if the attached segments reach it: the first
// must start at the line's start, or the last must end at its end, within 1e-6. The segments
// therefore have to be stored in line order.
bool C3DLine::IsCptNeedDisplay(int i) const {
    if (mode == 0) return true;
    if (mode == 2) return false;
    // Without attached segments there is nothing to compare with: shown as for the whole line.
    if (lnSegments.empty()) return i == 0 || i == 1;
    if (i == 0) return (cpt[0] - lnSegments.front().start).GetLength() < 1e-6;
    if (i == 1) return (cpt[1] - lnSegments.back().end).GetLength() < 1e-6;
    return false;
}

void C3DLine::DrawCpt(const ZBaseMesh* mesh, const Pnt3& viewDir, float size) const {
    if (!mesh || mesh->GetVSize() == 0 || mode == 2) return;
    const Pnt3 lift = viewDir.Normalize() * 0.25;
    for (int i = 0; i < 2; ++i)
        if (Front(*mesh, cf[i], viewDir) && IsCptNeedDisplay(i) && Visible(*mesh, cf[i]))
            DrawPoint(cpt[i] + lift, size);
}

// Unlike the variant without colours, this one also draws ends on hidden faces. The last colour
// set stays current in OpenGL afterwards.
void C3DLine::DrawCpt(const ZBaseMesh* mesh, const Pnt3& viewDir, unsigned long c0, unsigned long c1,
                      float size) const {
    if (!mesh || mesh->GetVSize() == 0 || mode == 2) return;
    const Pnt3 lift = viewDir.Normalize() * double(0.35f);
    const unsigned long colour[2] = {c0, c1};
    for (int i = 0; i < 2; ++i) {
        if (!Front(*mesh, cf[i], viewDir) || !IsCptNeedDisplay(i)) continue;
        // Red is in the lowest byte, then green, then blue: 0x0080FF gives red 1, green 128 / 255
        // and blue 0.
        glColor3f(float(colour[i] & 0xFF) / 255.0f, float((colour[i] >> 8) & 0xFF) / 255.0f,
                  float((colour[i] >> 16) & 0xFF) / 255.0f);
        DrawPoint(cpt[i] + lift, size);
    }
}

// Closeness to the straight line through a stretch is not enough, so the mapped point must also
// lie between the stretch's ends. The distance must be strictly below tol, which means a tol of 0
// matches nothing.
bool C3DLine::IsPtIn(Pnt3 p, double tol) const {
    auto on = [&](const Pnt3& a, const Pnt3& b) {
        return ComputeDistFromPt2Line(p, a, b) < tol && InVertBetween2Verts(GetMappedPtOnLine(p, a, b), a, b);
    };
    const unsigned n = ipts.size();
    if (n == 0) return on(cpt[0], cpt[1]);
    if (on(cpt[0], ipts[0])) return true;
    for (unsigned k = 0; k + 1 < n; ++k)
        if (on(ipts[k], ipts[k + 1])) return true;
    return on(ipts[n - 1], cpt[1]);
}

// The starting value is also a ceiling: a point farther away than 1000000 gives 1000000.
double C3DLine::GetMinDisFromPoint(const Pnt3& p) const {
    double best = 1000000;
    auto stretch = [&](const Pnt3& a, const Pnt3& b) {
        const double d = (p - MapPtToSegment(p, a, b)).GetLength();
        if (d < best) best = d;
    };
    const unsigned n = ipts.size();
    if (n == 0) {
        stretch(cpt[0], cpt[1]);
        return best;
    }
    stretch(cpt[0], ipts[0]);
    for (unsigned k = 0; k + 1 < n; ++k) stretch(ipts[k], ipts[k + 1]);
    stretch(ipts[n - 1], cpt[1]);
    return best;
}

// Adds the full stretches before the one found for p, then the straight distance from that
// stretch's first point. For stretches of 3, 4 and 5 with index 2 and p at 1 from its first point,
// the length is 3 + 4 + 1 = 8. The result is true in every case; with no usable index the length
// is 0.
bool C3DLine::GetLengthByPoint(Pnt3 p, double& length) const {
    length = 0;
    cvector<Pnt3> poly;
    poly.push_back(cpt[0]);
    for (const Pnt3& q : ipts) poly.push_back(q);
    poly.push_back(cpt[1]);
    int i = -1;
    ComputeDistFromPt2PolyLine(p, poly, i, -1);
    if (i < 0 || unsigned(i) >= poly.size()) return true;
    for (int k = 0; k < i; ++k) length += (poly[k + 1] - poly[k]).GetLength();
    length += (p - poly[i]).GetLength();
    return true;
}

// Compares shape only, in either direction; type, layer and ids do not count. Both lines need the
// same number of edge points and matching end faces, and each pair of points must be closer than
// tol.
bool C3DLine::Equals(const C3DLine& o, double tol) const {
    auto match = [tol](const Pnt3& a, const Pnt3& b) { return (a - b).GetLength() < tol; };
    const unsigned n = ipts.size();
    if (n != o.ipts.size()) return false;
    if ((cf[0] != o.cf[0] && cf[0] != o.cf[1]) || (cf[1] != o.cf[0] && cf[1] != o.cf[1])) return false;
    if (cf[0] == o.cf[0] && cf[1] == o.cf[1] && match(cpt[0], o.cpt[0]) && match(cpt[1], o.cpt[1])) {
        for (unsigned i = 0; i < n; ++i)
            if (!match(ipts[i], o.ipts[i])) return false;
        return true;
    }
    if (cf[0] != o.cf[1] || o.cf[0] != cf[1] || !match(cpt[0], o.cpt[1]) || !match(cpt[1], o.cpt[0])) return false;
    // Read backwards, point i faces point n - 1 - i: with 3 points, 0 pairs with 2 and 1 with
    // itself.
    for (unsigned i = 0; i < n; ++i)
        if (!match(ipts[i], o.ipts[n - 1 - i])) return false;
    return true;
}

}  // namespace qorb
