// Point location, line and plane intersections, the plane walk, areas, volume, barycentric
// coordinates, bounds and centres.
#include "core/mesh/ZBaseMesh.h"

#include <cmath>
#include <vector>

namespace qorb {

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
inline double Dot(const Pnt3& a, const Pnt3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Point in triangle on the projection: on an edge within 1e-6 (sum of distances), or the three
// sub-triangles turn the same way.
bool PtInTriangle(const Pnt3& P, const Pnt3& A, const Pnt3& B, const Pnt3& C) {
    // An edge passes when the detour over P adds less than 1e-6 to its length. Halfway along an
    // edge of length 2, a point 0.001 to the side adds about 1e-6, so the accepted strip is wider
    // than the tolerance suggests.
    const Pnt3* E[3][2] = {{&A, &B}, {&B, &C}, {&C, &A}};
    for (auto& e : E)
        if (std::fabs((P - *e[0]).GetLength() + (*e[1] - P).GetLength() - (*e[1] - *e[0]).GetLength()) < 1e-6)
            return true;
    Pnt3 n1 = (P - A).Cross(P - B).Normalize();
    Pnt3 n2 = (P - B).Cross(P - C).Normalize();
    Pnt3 n3 = (P - C).Cross(P - A).Normalize();
    return Dot(n1, n2) > 1e-6 && Dot(n2, n3) > 1e-6 && Dot(n1, n3) > 1e-6;
}

// The point of segment AB nearest to P: the foot on the line when it lies on the segment, otherwise
// the end nearer to the foot.
Pnt3 NearestOnSegment(const Pnt3& P, const Pnt3& A, const Pnt3& B) {
    Pnt3 d = B - A;
    double l2 = d.SquareMagnitude();
    Pnt3 F = l2 > 0 ? A + d * (Dot(P - A, d) / l2) : A;
    // F lies between the ends when its two distances add up to the segment length. A = (0,0,0), B
    // = (10,0,0), P = (12,3,0) give F = (12,0,0) and 12 + 2 - 10 = 4, so B, the end nearer to F,
    // is returned.
    if (std::fabs((F - A).GetLength() + (F - B).GetLength() - d.GetLength()) <= 0.0001) return F;
    return (F - B).GetLength() > (F - A).GetLength() ? A : B;
}

double Cross2(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Each cross product is twice the triangle's area long, so the sum of two is divided by four: legs
// 3 and 4 give (12 + 12) / 4 = 6.
double TriArea(const Pnt3& c0, const Pnt3& c1, const Pnt3& c2) {
    return ((c1 - c0).Cross(c2 - c0).GetLength() + (c0 - c2).Cross(c1 - c2).GetLength()) / 4;
}
} // namespace

// The vector s x n lies in the face plane and points outwards when the corners run
// counter-clockwise about the normal, so a positive dot product puts p beyond edge i. With s =
// (1,0,0) and n = (0,0,1) it is (0,-1,0). Points on an edge count as inside. edgeOut gets the
// first edge that fails and keeps its old value when the result is true.
bool ZBaseMesh::IsPtInside(const Pnt3& p, int& edgeOut, int f) const {
    const ZFace& face = m_faces[f];
    const Pnt3& n = face.Normal();
    for (int i = 0; i < 3; ++i) {
        const Pnt3& ci = P(face.p(i));
        Pnt3 s = P(face.p((i + 1) % 3)) - ci;
        if (Dot(p - ci, s.Cross(n)) > 0) {
            edgeOut = face.GetEdgeRef(i);
            return false;
        }
    }
    return true;
}

bool ZBaseMesh::IsPtInTriangle2D(const Pnt3& p, int f) const {
    const ZFace& face = m_faces[f];
    return PtInTriangle(p, m_vertices[face.p(0)].Co2d(), m_vertices[face.p(1)].Co2d(), m_vertices[face.p(2)].Co2d());
}

// Searches the mesh passed in, not this one, on flat positions. When no face contains p, the
// boundary edge with the smallest sum of distances from p to its two ends supplies its face; -1
// means that no boundary edge had a sum below 10000.
int ZBaseMesh::GetTriangleContainsOnePoint(const Pnt3& p, const ZBaseMesh& mesh) const {
    for (int f = 0; f < mesh.GetFSize(); ++f) {
        const ZFace& face = mesh.GetF(f);
        if (PtInTriangle(p, mesh.GetV(face.p(0)).Co2d(), mesh.GetV(face.p(1)).Co2d(), mesh.GetV(face.p(2)).Co2d()))
            return f;
    }
    double best = 10000;
    int result = -1;
    for (int e = 0; e < mesh.GetESize(); ++e) {
        const ZEdge& edge = mesh.GetE(e);
        if (!edge.IsBoundary()) continue;
        double s = (p - mesh.GetV(edge.p(0)).Co2d()).GetLength() + (p - mesh.GetV(edge.p(1)).Co2d()).GetLength();
        if (s < best) {
            best = s;
            result = edge.GetFIdx(0);
        }
    }
    return result;
}

Pnt3 ZBaseMesh::IntersectWithOneLine(const Pnt3& p1, const Pnt3& p2, int f) const {
    const ZFace& face = m_faces[f];
    const Pnt3& c0 = P(face.p(0));
    const Pnt3& n = face.Normal();
    double d1 = Dot(p1 - c0, n), d2 = Dot(p2 - c0, n);
    // With both ends on one side the plane is met on the extended line: d1 = 1 and d2 = 3 give 1.5
    // p1 - 0.5 p2.
    if ((d1 >= 0) == (d2 >= 0)) return (p2 * d1 - p1 * d2) / (d1 - d2);
    double t = std::fabs(d1) / (std::fabs(d1) + std::fabs(d2));
    return p1 + (p2 - p1) * t;
}

// On equal distances the earlier edge wins. edgeOut stays -1 and the result 1e8 when no edge is
// nearer than that.
double ZBaseMesh::GetShortestDistFromPt2EdgeInFace(const Pnt3& p, int f, int& edgeOut) const {
    const ZFace& face = m_faces[f];
    double best = 1e8;
    edgeOut = -1;
    for (int i = 0; i < 3; ++i) {
        Pnt3 q = NearestOnSegment(p, P(face.p(i)), P(face.p((i + 1) % 3)));
        double d = (p - q).GetLength();
        if (d < best) {
            best = d;
            edgeOut = face.GetEdgeRef(i);
        }
    }
    return best;
}

Pnt3 ZBaseMesh::GetIntersectingPlaneNormal(const Pnt3& p1, int f1, const Pnt3& p2, int f2) const {
    return GetIntersectingPlaneNormal(p1, f1, p2, f2, 0);
}

// The cutting plane holds the line from p1 to p2 and the mean of the two face normals, so its
// normal is their cross product. Mode 1 first drops the y part of the mean and mode 3 the x part.
Pnt3 ZBaseMesh::GetIntersectingPlaneNormal(const Pnt3& p1, int f1, const Pnt3& p2, int f2, int mode) const {
    Pnt3 m = (m_faces[f1].Normal() + m_faces[f2].Normal()) / 2.0;
    if (mode == 1) m.y = 0;
    if (mode == 3) m.x = 0;
    Pnt3 r = m.Cross(p2 - p1);
    r.unit();
    return r;
}

// Cuts the mesh with the plane through p with normal n and follows one line of crossed edges from
// face to face. The outputs are untouched when no edge crosses; if the walk breaks off later with
// false, they hold the points found so far. A closed loop reaches its start edge again, so three
// crossed edges with no vertex on the plane give four points, the last repeating the first. A
// negative face index ends the walk with true.
bool ZBaseMesh::IntersectCurLoop(const Pnt3& p, const Pnt3& n, cvector<Pnt3>& pointsOut, int& countOut) const {
    const int E = GetESize();
    std::vector<char> marked(size_t(E), 0);
    auto side = [&](int v) { return Dot(n, P(v) - p); };
    int start = -1;
    double best = 1e8;
    for (int e = 0; e < E; ++e) {
        const ZEdge& edge = m_edges[e];
        double d0 = side(edge.p(0)), d1 = side(edge.p(1));
        // A vertex on the plane counts with the negative side, so a triangle has either no crossed
        // edge or two, one to enter by and one to leave by.
        if ((d0 > 0) == (d1 > 0)) continue;
        marked[size_t(e)] = 1;
        double dist = (P(edge.p(0)) - p).GetLength();
        if (dist < best) {
            best = dist;
            start = e;
        }
    }
    if (start < 0) return false;
    auto crossing = [&](const ZEdge& edge, double d0, double d1) {
        const Pnt3& a = P(edge.p(0));
        return a + (P(edge.p(1)) - a) * (std::fabs(d0) / (std::fabs(d0) + std::fabs(d1)));
    };
    pointsOut.clear();
    {
        const ZEdge& edge = m_edges[start];
        pointsOut.push_back(crossing(edge, side(edge.p(0)), side(edge.p(1))));
    }
    countOut = 1;
    // The start edge stays marked and is passed over in the first face only because it is prev;
    // that lets the walk find it again and close the loop.
    int face = m_edges[start].GetFIdx(0), prev = start;
    // Each step unmarks one edge, so the walk ends after at most E steps.
    while (face >= 0) {
        const ZFace& fc = m_faces[face];
        int next = -1;
        bool anyMarked = false;
        for (int i = 0; i < 3; ++i) {
            int r = fc.GetEdgeRef(i);
            if (r < 0 || !marked[size_t(r)]) continue;
            anyMarked = true;
            if (r != prev) {
                next = r;
                break;
            }
        }
        if (!anyMarked || next < 0) return false;
        const ZEdge& edge = m_edges[next];
        if (edge.p(0) == -1) return false;
        double d0 = side(edge.p(0)), d1 = side(edge.p(1));
        if (d0 == 0 || d1 == 0) {
            // A vertex on the plane is shared by the edges around it: write it once.
            const Pnt3& q = d0 == 0 ? P(edge.p(0)) : P(edge.p(1));
            const Pnt3& last = pointsOut.back();
            if (q.x != last.x || q.y != last.y || q.z != last.z) {
                pointsOut.push_back(q);
                ++countOut;
            }
        } else {
            pointsOut.push_back(crossing(edge, d0, d1));
            ++countOut;
        }
        int nextFace = edge.GetFIdx(0) == face ? edge.GetFIdx(1) : edge.GetFIdx(0);
        marked[size_t(next)] = 0;
        prev = next;
        if (prev == start) break;
        face = nextFace;
    }
    return true;
}

double ZBaseMesh::Get3DFaceArea(int f) const {
    const ZFace& face = m_faces[f];
    return TriArea(P(face.p(0)), P(face.p(1)), P(face.p(2)));
}

double ZBaseMesh::Get2DFaceArea(int f) const {
    const ZFace& face = m_faces[f];
    return TriArea(m_vertices[face.p(0)].Co2d(), m_vertices[face.p(1)].Co2d(), m_vertices[face.p(2)].Co2d());
}

double ZBaseMesh::Get3DArea() const {
    double s = 0;
    for (int f = 0; f < GetFSize(); ++f) s += Get3DFaceArea(f);
    return s;
}

double ZBaseMesh::Get2DArea() const {
    double s = 0;
    for (int f = 0; f < GetFSize(); ++f) s += Get2DFaceArea(f);
    return s;
}

// Adds the signed volumes of the tetrahedra between the origin and each face, positive where the
// normal points away from the origin. A unit cube with one corner at the origin gets 1/3 from each
// of the three far sides and 0 from the other three. Parts with an open boundary enclose no volume
// and are left out.
double ZBaseMesh::Get3DVolume() {
    SetBoundaryFlag(0, 0, 0);
    const int V = GetVSize();
    std::vector<char> open(size_t(V), 0);
    std::vector<int> stack;
    // Spreads from each boundary vertex along the edges, so one such vertex marks its whole
    // connected part. Marking before pushing keeps a vertex from entering the stack twice.
    for (int v = 0; v < V; ++v) {
        if (!m_vertices[v].IsOnBoundary() || open[size_t(v)]) continue;
        open[size_t(v)] = 1;
        stack.push_back(v);
        while (!stack.empty()) {
            int u = stack.back();
            stack.pop_back();
            for (int e : m_vertices[u].AdjE()) {
                int w = m_edges[e].Other(u);
                if (!open[size_t(w)]) {
                    open[size_t(w)] = 1;
                    stack.push_back(w);
                }
            }
        }
    }
    double vol = 0;
    for (int f = 0; f < GetFSize(); ++f) {
        const ZFace& face = m_faces[f];
        if (open[size_t(face.p(0))] || open[size_t(face.p(1))] || open[size_t(face.p(2))]) continue;
        vol += Get3DFaceArea(f) * Dot(face.Normal(), P(face.p(0))) / 3;
    }
    return vol;
}

// Each weight starts as twice the signed area of the triangle between p and the edge opposite that
// corner; the dot product with n ignores the height of p above the plane. Their sum is twice the
// face area wherever p lies, so the test on t catches faces too small to divide by. Outside the
// face some weights are negative.
void ZBaseMesh::Get3DBaryInfo(const Pnt3& p, int f, double& w0, double& w1, double& w2) const {
    const ZFace& face = m_faces[f];
    const Pnt3 &c0 = P(face.p(0)), &c1 = P(face.p(1)), &c2 = P(face.p(2));
    Pnt3 n = (c1 - c0).Cross(c2 - c0).Normalize();
    w0 = Dot(n, (p - c1).Cross(p - c2));
    w1 = Dot(n, (p - c2).Cross(p - c0));
    w2 = Dot(n, (p - c0).Cross(p - c1));
    double t = w0 + w1 + w2;
    if (t < 1e-6) {
        w0 = w1 = w2 = 0.3333333333333333;
    } else {
        w0 /= t;
        w1 /= t;
        w2 /= t;
    }
}

void ZBaseMesh::Get2DBaryInfo(const Pnt3& p, int f, double& w0, double& w1, double& w2) const {
    const ZFace& face = m_faces[f];
    const Pnt3 &u0 = m_vertices[face.p(0)].Co2d(), &u1 = m_vertices[face.p(1)].Co2d(),
               &u2 = m_vertices[face.p(2)].Co2d();
    // The sign makes weights of inner points positive for clockwise flat triangles too. Corners
    // (0,0), (1,0), (0,1) with p = (0.25,0.25) give 0.5, 0.25 and 0.25.
    double s = Cross2(u1.x - u0.x, u1.y - u0.y, u2.x - u0.x, u2.y - u0.y) > 0 ? 1 : -1;
    w0 = s * Cross2(p.x - u1.x, p.y - u1.y, p.x - u2.x, p.y - u2.y);
    w1 = s * Cross2(p.x - u2.x, p.y - u2.y, p.x - u0.x, p.y - u0.y);
    w2 = s * Cross2(p.x - u0.x, p.y - u0.y, p.x - u1.x, p.y - u1.y);
    double t = w0 + w1 + w2;
    if (t < 1e-6) {
        w0 = w1 = w2 = 0.3333333333333333;
    } else {
        w0 /= t;
        w1 /= t;
        w2 /= t;
    }
}

Pnt3 ZBaseMesh::GetVertexBy3DBaryInfo(int f, const double w[3]) const {
    const ZFace& face = m_faces[f];
    return P(face.p(0)) * w[0] + P(face.p(1)) * w[1] + P(face.p(2)) * w[2];
}

Pnt3 ZBaseMesh::GetVertexBy3DBaryInfo(int f, const Pnt3& w) const {
    const double a[3] = {w.x, w.y, w.z};
    return GetVertexBy3DBaryInfo(f, a);
}

Pnt3 ZBaseMesh::GetVertexBy2DBaryInfo(int f, const double w[3]) const {
    const ZFace& face = m_faces[f];
    return m_vertices[face.p(0)].Co2d() * w[0] + m_vertices[face.p(1)].Co2d() * w[1] +
           m_vertices[face.p(2)].Co2d() * w[2];
}

Pnt3 ZBaseMesh::GetVertexBy2DBaryInfo(int f, const Pnt3& w) const {
    const double a[3] = {w.x, w.y, w.z};
    return GetVertexBy2DBaryInfo(f, a);
}

Pnt4 ZBaseMesh::GetRect() {
    Pnt4 r;
    if (GetVSize() > 0) {
        const Pnt3& q = m_vertices[0].Co2d();
        double minX = q.x, maxX = q.x, minY = q.y, maxY = q.y;
        for (int v = 1; v < GetVSize(); ++v) {
            const Pnt3& c = m_vertices[v].Co2d();
            minX = c.x < minX ? c.x : minX;
            maxX = c.x > maxX ? c.x : maxX;
            minY = c.y < minY ? c.y : minY;
            maxY = c.y > maxY ? c.y : maxY;
        }
        // The order is smallest x, largest y, largest x, smallest y.
        r = Pnt4(minX, maxY, maxX, minY);
    }
    m_flatRect = r;
    m_rectValid = true;
    return r;
}

// The largest corner comes first. An empty mesh leaves both arguments as they were, so the caller
// must initialise them.
void ZBaseMesh::GetRect3D(Pnt3& maxCorner, Pnt3& minCorner) const {
    if (GetVSize() == 0) return;
    Pnt3 lo = P(0), hi = P(0);
    for (int v = 1; v < GetVSize(); ++v) {
        lo = Min(lo, P(v));
        hi = Max(hi, P(v));
    }
    maxCorner = hi;
    minCorner = lo;
}

// The mean of the flat vertex positions, reused until m_centreValid is cleared; code that moves
// those positions must clear it or the old centre comes back.
Pnt3 ZBaseMesh::GetMeshCenter() {
    if (m_centreValid) return m_centre;
    const int V = GetVSize();
    if (V == 0) return Pnt3();
    if (V == 1) return m_vertices[0].Co2d();
    Pnt3 s;
    for (int v = 0; v < V; ++v) s += m_vertices[v].Co2d();
    m_centre = s / double(V);
    m_centreValid = true;
    return m_centre;
}

Pnt3 ZBaseMesh::GetMeshCenter3D() const {
    if (GetVSize() == 0) return Pnt3();
    Pnt3 s;
    for (int v = 0; v < GetVSize(); ++v) s += P(v);
    return s / double(GetVSize());
}

void ZBaseMesh::ComputeMeshBox3D() {
    Pnt3 lo, hi;
    if (GetVSize() > 0) {
        lo = hi = P(0);
        for (int v = 1; v < GetVSize(); ++v) {
            lo = Min(lo, P(v));
            hi = Max(hi, P(v));
        }
    }
    m_box3DMin = lo;
    m_box3DMax = hi;
    m_box3DValid = true;
}

// Recomputes the box on each call, whatever m_box3DValid says, so the centre follows moved
// vertices.
Pnt3 ZBaseMesh::Get3DBoxCenter() {
    ComputeMeshBox3D();
    return (m_box3DMin + m_box3DMax) / 2.0;
}

// Gives the direction from the first point to the second in radians, counter-clockwise from the x
// axis. The arcsine yields only the acute angle to that axis, and the signs of dx and dy pick the
// quadrant: (0,0) to (-1,1) has a = pi/4 and returns 3 pi/4. Points closer than 1e-6 give 0.
double ZBaseMesh::CalculateAngleOfAVector(double x1, double y1, double x2, double y2) const {
    double dx = x2 - x1, dy = y2 - y1;
    double l = std::sqrt(dx * dx + dy * dy);
    if (l < 1e-6) return 0;
    double a = std::asin(std::fabs(dy) / l);
    if (dy >= 0 && dx > 0) return a;
    if (dy > 0 && dx <= 0) return kPi - a;
    if (dy <= 0 && dx < 0) return kPi + a;
    if (dy < 0 && dx >= 0) return kTwoPi - a;
    return 0;
}

} // namespace qorb
