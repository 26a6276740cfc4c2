// Making picked surface points into mesh vertices for the sweeps.
#include "core/geodesic/PreprocessMesh.h"

#include "core/geodesic/GeoVec.h"

#include <cmath>
#include <set>

using namespace geodesic_detail;
using qorb::Pnt3;
using qorb::ZBaseMesh;

// Splits picked faces on a copy of the mesh so that each picked point becomes a vertex where a
// sweep can start or end. Both PreprocessMesh forms check the face ids, copy the mesh with room
// for one more vertex and two more faces per point, split with InsertVertexIntoMesh, and build the
// edge information last, once the faces are final. The many-point form first uses the
// point/triangle test to find points that must move off an edge or corner.
int GetPointTriangleRelationShip(const Pnt3& a, const Pnt3& b, const Pnt3& c, const Pnt3& p, int& which) {
    const double dA = dist(p, a), dB = dist(p, b), dC = dist(p, c);
    const double Lab = dist(a, b), Lbc = dist(b, c), Lca = dist(c, a);
    if (dA <= 1e-6) return which = 0, 0;
    if (dB <= 1e-6) return which = 1, 0;
    if (dC <= 1e-6) return which = 2, 0;
    // The way over p may be up to 1 % longer than the edge: for an edge of length 1 this takes in
    // points about 0.07 beside its middle. Corners are tested before, since they would pass here
    // too.
    if (Lab > 0 && std::fabs((dA + dB - Lab) / Lab) < 0.01) return which = 0, 1;
    if (Lbc > 0 && std::fabs((dC + dB - Lbc) / Lbc) < 0.01) return which = 1, 1;
    if (Lca > 0 && std::fabs((dC + dA - Lca) / Lca) < 0.01) return which = 2, 1;
    return PointInTriangle(a, b, c, p) ? 2 : 3;
}

bool PointInTriangle(const Pnt3& a, const Pnt3& b, const Pnt3& c, const Pnt3& p) {
    Pnt3 n = (b - a) * (c - a);
    double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    int i, j;  // the two kept axes
    // Dropping the axis where the normal is largest keeps the projection from collapsing; a normal
    // of (0, 0, 2) keeps x and y.
    if (az > ax && az > ay) i = 0, j = 1;
    else if (ay > ax) i = 0, j = 2;
    else i = 1, j = 2;
    double ux = b[i] - a[i], uy = b[j] - a[j], vx = c[i] - a[i], vy = c[j] - a[j];
    double px = p[i] - a[i], py = p[j] - a[j];
    double det = ux * vy - uy * vx;
    // Corners on one line give 0 here, and the weights below divide by det.
    if (det == 0) return false;
    double v = (px * vy - py * vx) / det, w = (ux * py - uy * px) / det;
    return v >= -0.05 && w >= -0.05 && v + w <= 1.05;
}

double Point2LineDis3D(const Pnt3& p, const Pnt3& a, const Pnt3& b) {
    Pnt3 ap = p - a, ab = b - a;
    double lp = ap.GetLength(), lb = ab.GetLength();
    if (lp == 0 || lb == 0) return 0;
    // Sine of the angle at a: p 100 along the line and 1 beside it gives about 0.01, below sin 1°
    // = 0.01745, so the result is 0; 10 along and 1 beside gives about 0.1 and the distance 1.
    double s = (ap * ab).GetLength() / (lp * lb);
    if (s < std::sin(0.0174532925)) return 0;
    double u = dot(ap, ab) / (lb * lb);
    return dist(p, a + ab * u);
}

void InsertVertexIntoMesh(const ZBaseMesh*, ZBaseMesh* newMesh, int vertex, int mode, int, int face, int& nextFreeFace) {
    if (mode != 2 || !newMesh) return;
    qorb::ZFace& f = newMesh->GetF(face);
    // Read before SetVertex overwrites the face. Each part keeps the cyclic order of a, b, c, so
    // its winding matches the face it replaces.
    int a = f.GetIndex(0), b = f.GetIndex(1), c = f.GetIndex(2);
    f.SetVertex(a, b, vertex);
    newMesh->GetF(nextFreeFace).SetVertex(b, c, vertex);
    newMesh->GetF(nextFreeFace + 1).SetVertex(c, a, vertex);
    nextFreeFace += 2;
}

namespace {
// Copies positions and corner ids only. The extra slots come at the end, so old ids stay valid;
// the caller fills them and builds the edges.
ZBaseMesh* CopyPlain(const ZBaseMesh& mesh, int extraVertices, int extraFaces) {
    auto* out = new ZBaseMesh;
    const int nV = mesh.GetVSize(), nF = mesh.GetFSize();
    out->SetVSize(nV + extraVertices);
    out->SetFSize(nF + extraFaces);
    for (int v = 0; v < nV; ++v) out->GetV(v).Co3d() = mesh.GetV(v).Co3d();
    for (int f = 0; f < nF; ++f) {
        const qorb::ZFace& face = mesh.GetF(f);
        out->GetF(f).SetVertex(face.GetIndex(0), face.GetIndex(1), face.GetIndex(2));
    }
    return out;
}
} // namespace

bool PreprocessMesh(ZBaseMesh* mesh, ZBaseMesh*& out, int& newFrom, int& newTo, int& firstNewFace1, int& firstNewFace2,
                    unsigned face1, const Pnt3& p1, unsigned face2, const Pnt3& p2) {
    out = nullptr;
    if (!mesh || face1 >= unsigned(mesh->GetFSize()) || face2 >= unsigned(mesh->GetFSize()) || face1 == face2)
        return false;
    const int nV = mesh->GetVSize(), nF = mesh->GetFSize();
    ZBaseMesh* m = CopyPlain(*mesh, 2, 4);
    newFrom = nV;
    newTo = nV + 1;
    firstNewFace1 = nF;
    firstNewFace2 = nF + 2;
    m->GetV(nV).Co3d() = p1;
    m->GetV(nV + 1).Co3d() = p2;
    // With nF = 100 the first split takes faces 100 and 101, the second 102 and 103; firstNewFace2
    // relies on this order.
    int next = nF;
    InsertVertexIntoMesh(mesh, m, nV, 2, -1, int(face1), next);
    InsertVertexIntoMesh(mesh, m, nV + 1, 2, -1, int(face2), next);
    m->CreateEdgeInfoOfMesh();
    out = m;
    return true;
}

void PreprocessMesh(ZBaseMesh* mesh, ZBaseMesh*& out, const qorb::cvector<Pnt3>& points,
                    const qorb::cvector<int>& faces, qorb::cvector<int>& newVertices, qorb::cvector<int>& pointFaces) {
    out = nullptr;
    newVertices.clear();
    pointFaces.clear();
    if (!mesh || faces.size() != points.size()) return;
    const int N = int(points.size()), nV = mesh->GetVSize(), nF = mesh->GetFSize();
    // Checked before anything is allocated or listed, so a bad or repeated id leaves out null and
    // both lists empty.
    std::set<int> seen;
    for (int i = 0; i < N; ++i)
        if (unsigned(faces[i]) >= unsigned(nF) || !seen.insert(faces[i]).second) return;
    ZBaseMesh* m = CopyPlain(*mesh, N, 2 * N);
    for (int i = 0; i < N; ++i) {
        newVertices.push_back(nV + i);
        pointFaces.push_back(faces[i]);
        const qorb::ZFace& f = mesh->GetF(faces[i]);
        Pnt3 q[3] = {mesh->GetV(f.GetIndex(0)).Co3d(), mesh->GetV(f.GetIndex(1)).Co3d(),
                     mesh->GetV(f.GetIndex(2)).Co3d()};
        Pnt3 p = points[i];
        int which = -1;
        // A point on the border of its face would give a part without area. From edge 1 (b-c) it
        // moves a thousandth of the way to q[(1 + 2) % 3] = a, from a corner towards the middle of
        // the opposite edge.
        int rel = GetPointTriangleRelationShip(q[0], q[1], q[2], p, which);
        if (rel == 1) p = p + (q[(which + 2) % 3] - p) * 0.001;  // towards the vertex opposite the edge
        else if (rel == 0) p = p + ((q[(which + 1) % 3] + q[(which + 2) % 3]) * 0.5 - p) * 0.001;
        m->GetV(nV + i).Co3d() = p;
    }
    int next = nF;
    for (int i = 0; i < N; ++i) InsertVertexIntoMesh(mesh, m, nV + i, 2, -1, faces[i], next);
    m->CreateEdgeInfoOfMesh();
    out = m;
}
