// Building a direction arrow on the surface of a piece's mesh: the trunk (between two points, along
// the boundary or for a length) and the two head branches at 15 degrees to it.
#include <cmath>
#include <numbers>

#include "core/geometry/Polyline.h"
#include "core/lines/C3DLine.h"
#include "core/lines/CGline.h"
#include "core/mesh/GeoAngles.h"
#include "core/mesh/ZBaseMesh.h"

namespace qorb {

namespace {

constexpr double kBranchAngle = 0.2617993877991494;  // 15 degrees
constexpr double kSharpTurn = 0.3490658503988659;    // 20 degrees

// The axis-angle matrix applied to a row vector: turns v about the unit axis by -angle (right hand).
Pnt3 Turn(const Pnt3& v, const Pnt3& k, double angle) {
    // For v = (1, 0, 0), k = (0, 0, 1) and 15 degrees the result is (0.966, -0.259, 0). k must
    // have length 1, otherwise the matrix is no longer a pure rotation.
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    // Rows of the standard rotation matrix R(k, angle); v * R is R^T v.
    const double r[3][3] = {{t * k.x * k.x + c, t * k.x * k.y - s * k.z, t * k.x * k.z + s * k.y},
                            {t * k.x * k.y + s * k.z, t * k.y * k.y + c, t * k.y * k.z - s * k.x},
                            {t * k.x * k.z - s * k.y, t * k.y * k.z + s * k.x, t * k.z * k.z + c}};
    return Pnt3(v.x * r[0][0] + v.y * r[1][0] + v.z * r[2][0], v.x * r[0][1] + v.y * r[1][1] + v.z * r[2][1],
                v.x * r[0][2] + v.y * r[1][2] + v.z * r[2][2]);
}

// Keeps -1, which stands for no face, and ids past the end away from the GetF lookups.
bool FaceOk(const ZBaseMesh& m, int f) { return f >= 0 && f < m.GetFSize(); }

const Pnt3& FaceNormal(const ZBaseMesh& m, int f) { return m.GetF(f).Normal(); }

double Dist(const Pnt3& a, const Pnt3& b) { return (a - b).GetLength(); }

// The boundary walk and the geodesic trunk ask vertices for IsOnBoundary, so they call this first.
// Flags that are already set are not computed again.
void EnsureBoundaryFlags(ZBaseMesh& m) {
    if (!m.IsBoundaryFlagSet()) m.SetBoundaryFlag(0, 0, 0);
}

// A surface section into temporaries: the part it fills is left alone when it fails.
struct Section {
    cvector<Pnt3> pts;
    cvector<int> edges;
    cvector<int> faces;
    // Success means at least one point and exactly one face per point, so callers may take back()
    // of both lists and index them together. They copy the lists into a part only after that.
    bool Run(const ZBaseMesh& m, const Pnt3& start, int face, const Pnt3& normal, const Pnt3& dir, double len) {
        if (!FaceOk(m, face)) return false;
        return m.IntersectMeshWithPlaneByLength(start, face, normal, dir, len, pts, edges, faces, false) &&
               pts.size() > 0 && faces.size() == pts.size();
    }
};

// The two boundary edges first found at v (both ends on the boundary, one adjacent face).
int BoundaryEdgesAt(const ZBaseMesh& m, int v, int out[2]) {
    int n = 0;
    const ZVert& vert = m.GetV(v);
    for (int i = 0; i < vert.GetAdjESize() && n < 2; ++i) {
        const int e = vert.AdjE(i);
        const ZEdge& edge = m.GetE(e);
        // Two boundary vertices can also be joined by an edge that runs through the inside of the
        // piece. Such an edge has two faces, so the face count is what rules it out.
        if (m.GetV(edge.p(0)).IsOnBoundary() && m.GetV(edge.p(1)).IsOnBoundary() && edge.GetAdjFCount() == 1)
            out[n++] = e;
    }
    return n;
}

// Of the three vertices of face f, the boundary vertex nearest to p and closer than radius; -1 if none.
int NearestBoundaryVertex(const ZBaseMesh& m, int f, const Pnt3& p, double radius) {
    int best = -1;
    // Starting from the radius makes it an exclusive limit: with radius 1.5 and distances 2.0, 1.2
    // and 0.9 the third vertex wins, and a vertex at exactly 1.5 is not taken. On a tie the
    // earlier vertex stays.
    double bestDist = radius;
    for (int i = 0; i < 3; ++i) {
        const int v = m.GetF(f).p(i);
        if (!m.GetV(v).IsOnBoundary()) continue;
        const double d = Dist(m.GetV(v).Co3d(), p);
        if (d < bestDist) {
            bestDist = d;
            best = v;
        }
    }
    return best;
}

}  // namespace

void CGline::ComputePartBary(const ZBaseMesh& mesh, int first, int last) {
    for (int i = first; i <= last; ++i) {
        // The list is sized anew from the points, so it stays parallel to partPts, and an empty
        // part gets an empty list. Both first and last are included.
        partBary[i].resize(partPts[i].size());
        for (unsigned j = 0; j < partPts[i].size(); ++j) {
            Pnt3 w;
            // A point without a usable face still gets an entry, the default point, so that later
            // indexes do not shift.
            if (j < partFaces[i].size() && FaceOk(mesh, partFaces[i][j]))
                mesh.Get3DBaryInfo(partPts[i][j], partFaces[i][j], w.x, w.y, w.z);
            partBary[i][j] = w;
        }
    }
}

bool CGline::CreateInnerArrowBy2Pts(ZBaseMesh* piece, const Pnt3& viewDir, const Pnt3* pts, const int* faces,
                                    int method) {
    if (!piece || !FaceOk(*piece, faces[0]) || !FaceOk(*piece, faces[1])) return false;
    ZBaseMesh& mesh = *piece;
    trunkMethod = method;
    endPts[0] = pts[0];
    endPts[1] = pts[1];
    endFaces[0] = faces[0];
    endFaces[1] = faces[1];
    // Points that coincide give no trunk direction, and the cross product below would have no
    // length to normalize.
    if (Dist(pts[0], pts[1]) < 0.0001) return false;
    // Perpendicular to both the view and the chord, so the section plane contains the two picked
    // points and the view direction.
    planeNormal = viewDir.multiple(pts[1] - pts[0]).Normalize();

    if (method == 0) {
        C3DLine path;
        if (!path.GenerateShortestPathFor2Points(&mesh, unsigned(faces[0]), pts[0], unsigned(faces[1]), pts[1],
                                                 planeNormal, 0, 0, false))
            return false;
        EnsureBoundaryFlags(mesh);
        cvector<Pnt3>& P = partPts[0];
        cvector<int>& F = partFaces[0];
        cvector<int>& E = partEdges[0];
        P.clear();
        F.clear();
        E.clear();
        // The three lists grow together, one entry per point. The two end points lie in a face and
        // not on an edge, hence the -1 in the edge list.
        P.push_back(path.cpt[0]);
        F.push_back(path.cf[0]);
        E.push_back(-1);
        for (unsigned k = 0; k < path.ipts.size() && k < path.edges.size(); ++k) {
            const Pnt3& q = path.ipts[k];
            const int e = path.edges[k];
            if (e < 0 || e >= mesh.GetESize()) return false;
            const ZEdge& edge = mesh.GetE(e);
            // A trunk may not touch the boundary away from its ends.
            if (Dist(q, path.cpt[0]) > 0.01 && Dist(q, path.cpt[1]) > 0.01) {
                for (int s = 0; s < 2; ++s) {
                    const ZVert& v = mesh.GetV(edge.p(s));
                    if (v.IsOnBoundary() && Dist(v.Co3d(), q) < 0.01) return false;
                }
            }
            P.push_back(q);
            // A crossing point lies on an edge shared by up to two faces; the first one is
            // recorded for it.
            F.push_back(edge.GetFIdx(0));
            E.push_back(e);
        }
        P.push_back(path.cpt[1]);
        F.push_back(path.cf[1]);
        E.push_back(-1);
    } else {
        Section trunk;
        if (!mesh.PlaneIntersectionBy2Pts(pts[0], faces[0], pts[1], faces[1], trunk.pts, trunk.edges, trunk.faces,
                                          true, planeNormal))
            return false;
        if (trunk.pts.size() == 0 || trunk.faces.size() != trunk.pts.size()) return false;
        partPts[0] = trunk.pts;
        partFaces[0] = trunk.faces;
        partEdges[0] = trunk.edges;
        mesh.Get3DBaryInfo(pts[0], faces[0], endBary[0].x, endBary[0].y, endBary[0].z);
        mesh.Get3DBaryInfo(pts[1], faces[1], endBary[1].x, endBary[1].y, endBary[1].z);
    }

    // These references stay valid to the end, because the branch loop below writes only to parts 1
    // and 2.
    const cvector<Pnt3>& T = partPts[0];
    const cvector<int>& TF = partFaces[0];
    const unsigned n = T.size();
    // The normals below are looked up by these ids, so one bad face ends the construction here.
    for (int f : TF)
        if (!FaceOk(mesh, f)) return false;

    Pnt3 axis = FaceNormal(mesh, faces[1]);
    // When the last segment is very short, the face of the point before the tip gives the turning
    // axis: with the last two points 0.03 apart TF[n - 2] is used, with 0.2 apart the end face.
    if (n >= 2 && Dist(T[n - 1], T[n - 2]) < 0.05) axis = FaceNormal(mesh, TF[n - 2]);

    Pnt3 back = (T[0] - T[n - 1]).Normalize();
    const Pnt3 averaged = (FaceNormal(mesh, TF[n - 1]) + FaceNormal(mesh, TF[0])).Normalize();
    Pnt3 baseNormal = (pts[1] - pts[0]).multiple(averaged).Normalize();
    // Walks from the tip towards the start to the first point more than 0.05 away, so that tiny
    // segments do not decide the direction. With distances 0.02, 0.04 and 0.3 the third point is
    // used. If the whole trunk is within 0.05 the values set above remain.
    for (int i = int(n) - 2; i >= 0; --i) {
        if (Dist(T[i], T[n - 1]) > 0.05) {
            back = (T[i] - T[n - 1]).Normalize();
            baseNormal = back.multiple(averaged);
            break;
        }
    }

    // The start face of the branches: at a boundary vertex of end face 1 the faces round it are tried.
    cvector<int> startFaces;
    startFaces.push_back(faces[1]);
    for (int i = 0; i < 3; ++i) {
        const ZVert& v = mesh.GetV(mesh.GetF(faces[1]).p(i));
        if (v.IsOnBoundary() && Dist(v.Co3d(), T[n - 1]) < 0.0001) {
            // The faces round the vertex replace the single entry, because a branch turned by 15
            // degrees may leave the tip through a neighbour of the end face.
            startFaces = v.AdjF();
            break;
        }
    }
    for (int k = 1; k <= 2; ++k) {
        const double angle = k == 1 ? kBranchAngle : -kBranchAngle;
        const Pnt3 dir = Turn(back, axis, angle);
        // The plane is turned about the same axis and by the same angle as the direction, which
        // keeps the direction lying in the plane.
        const Pnt3 normal = Turn(method == 1 ? planeNormal : baseNormal, axis, angle);
        for (int f : startFaces) {
            Section s;
            // The first face that yields a section wins. If none does, the branch is left as it
            // was and the method still returns true, since the trunk alone counts as success.
            if (!s.Run(mesh, T[n - 1], f, normal, dir, branchLength)) continue;
            partPts[k] = s.pts;
            partFaces[k] = s.faces;
            partEdges[k] = s.edges;
            endPts[k + 1] = s.pts.back();
            endFaces[k + 1] = s.faces.back();
            break;
        }
    }
    ComputePartBary(mesh, 0, 3);
    kind = kInner;
    return true;
}

bool CGline::CreateBoundaryArrowTrunck(ZBaseMesh* piece, Pnt3* pts, int* faces) {
    if (!piece || !FaceOk(*piece, faces[0]) || !FaceOk(*piece, faces[1])) return false;
    ZBaseMesh& mesh = *piece;
    EnsureBoundaryFlags(mesh);
    if (!mesh.m_meanValid) mesh.ComputeAverageEdgeLength();
    // The picks need only be near the boundary: with a mean edge length of 2, a boundary vertex of
    // the picked face must be closer than 3.
    const double radius = 1.5 * mesh.GetAverageLengthOfEdges();

    const int start = NearestBoundaryVertex(mesh, faces[0], pts[0], radius);
    int end = NearestBoundaryVertex(mesh, faces[1], pts[1], radius);
    if (start < 0 || end < 0 || start == end) return false;
    auto pos = [&](int v) -> const Pnt3& { return mesh.GetV(v).Co3d(); };

    int be[2];
    // The start must have two boundary edges, since the walk has to choose between two directions.
    if (BoundaryEdgesAt(mesh, start, be) < 2) return false;
    const int far0 = mesh.GetE(be[0]).Other(start), far1 = mesh.GetE(be[1]).Other(start);
    const Pnt3 toEnd = pos(end) - pos(start);
    const double a0 = ComputeAngleOf2Vectors(pos(far0) - pos(start), toEnd);
    const double a1 = ComputeAngleOf2Vectors(pos(far1) - pos(start), toEnd);
    cvector<int> path;
    path.push_back(start);
    // Of the two ways round the boundary, the one whose first edge points more nearly at the end
    // is taken: at 30 and 150 degrees the 30 degree side. Equal angles take far1.
    path.push_back(a0 < a1 ? far0 : far1);

    auto onSegment = [&](int a, int b, Pnt3& proj) {
        // proj is set even when the answer is false, so it is of use only after a true result.
        proj = MapPtToSegment(pts[1], pos(a), pos(b));
        return Dist(proj, pts[1]) < 0.0001;
    };
    Pnt3 proj;
    // If the second pick lies on the very first edge the walk is not needed, and the path is just
    // that edge.
    if (!onSegment(path[0], path[1], proj)) {
        // Each step moves to a vertex not visited before on a sound boundary; the cap ends a walk on a
        // damaged one.
        for (int steps = 0;; ++steps) {
            const int cur = path.back(), prev = path[path.size() - 2];
            // Coming back to the start means the loop was closed without meeting the end.
            if (cur == start || steps > mesh.GetVSize()) return false;
            if (cur == end) break;
            // The boundary cannot be followed from here, so the walk stops and the path so far
            // becomes the trunk.
            if (BoundaryEdgesAt(mesh, cur, be) < 2) break;
            int next = mesh.GetE(be[0]).Other(cur);
            if (next == prev) next = mesh.GetE(be[1]).Other(cur);
            if (next == prev) break;
            path.push_back(next);
            // The second pick may lie on an edge passed before the chosen end vertex is reached.
            // The far vertex of that edge then becomes the end, and the next round stops there:
            // with end 7 and the pick on edge 5-6, the path ends at 6.
            if (next != end && onSegment(cur, next, proj)) {
                pts[1] = proj;
                end = next;
                const int e = mesh.GetEdgeIdBy2Pts(cur, next);
                if (e >= 0) faces[1] = mesh.GetE(e).GetFIdx(0);
            }
        }
    }

    unsigned n = path.size();
    // Drops the last vertex when the boundary bends by more than 20 degrees just before it, so the
    // trunk does not finish round a corner: an angle of 150 degrees drops it, 170 keeps it.
    // Requiring more than three vertices leaves at least three.
    if (n > 3 && std::fabs(std::numbers::pi - mesh.Compute3DAngleOfOneVert(path[n - 2])) > kSharpTurn) {
        path.pop_back();
        --n;
    }

    cvector<Pnt3>& P = partPts[0];
    cvector<int>& F = partFaces[0];
    P.resize(n);
    F.resize(n);
    for (unsigned i = 0; i < n; ++i) {
        P[i] = pos(path[i]);
        if (i + 1 < n) {
            const int e = mesh.GetEdgeIdBy2Pts(path[i], path[i + 1]);
            if (e < 0) return false;
            F[i] = mesh.GetE(e).GetFIdx(0);
        } else {
            // The last vertex has no edge after it and repeats the face before. The path has at
            // least two vertices, so i - 1 exists.
            F[i] = F[i - 1];
        }
    }
    // CreateBoundaryArrowBranch refuses to work without these vertices, so the trunk has to be
    // made first.
    boundVerts = path;
    // The caller's points and faces are overwritten with the real ends of the trunk, which are
    // mesh vertices and not the original picks.
    pts[0] = P[0];
    faces[0] = F[0];
    pts[1] = P[n - 1];
    faces[1] = F[n - 1];
    ComputePartBary(mesh, 0, 0);
    kind = kBoundary;
    return true;
}

bool CGline::CreateArrowBranch(ZBaseMesh* piece, const Pnt3& viewDir, const Pnt3* pts, const int* faces) {
    if (!piece) return false;
    const ZBaseMesh& mesh = *piece;
    bool made = false;
    for (int pair = 0; pair < 2; ++pair) {
        const int a = 2 * pair, b = a + 1;
        if (!FaceOk(mesh, faces[a]) || !FaceOk(mesh, faces[b])) continue;
        const Pnt3 normal = viewDir.multiple(pts[b] - pts[a]);
        Pnt3 dir = (pts[b] - pts[a]).Normalize();
        // The second pair is followed backwards, from pts[3] towards pts[2]. Both branches start
        // at pts[0]; the pairs supply only direction and plane, and branchLength sets the length.
        if (pair == 1) dir = dir * -1.0;
        Section s;
        if (!s.Run(mesh, pts[0], faces[0], normal, dir, branchLength)) continue;
        const int k = pair + 1;
        partPts[k] = s.pts;
        partFaces[k] = s.faces;
        partEdges[k] = s.edges;
        endPts[k + 1] = s.pts.back();
        endFaces[k + 1] = s.faces.back();
        made = true;
    }
    ComputePartBary(mesh, 1, 3);
    return made;
}

bool CGline::CreateInsideArrow(ZBaseMesh* piece, const Pnt3& normal, const Pnt3& dir, double length,
                               const Pnt3& start, int startFace, double& usedLength) {
    usedLength = 0;
    if (!piece || !FaceOk(*piece, startFace)) return false;
    const ZBaseMesh& mesh = *piece;
    Section trunk;
    bool found = false;
    for (int attempt = 0; attempt < 5 && !found; ++attempt) {
        // A length of 100 is tried as 100, 80, 60, 40 and 20. The float 0.2f is slightly more than
        // 0.2, so the shortened lengths fall a hair below these; writing 0.2 would change the
        // results in the last digits.
        const double len = length * (1 - double(0.2f) * attempt);
        if (trunk.Run(mesh, start, startFace, normal, dir, len)) {
            usedLength = len;
            found = true;
        }
    }
    if (!found) return false;

    planeNormal = normal;
    partPts[0] = trunk.pts;
    partFaces[0] = trunk.faces;
    partEdges[0] = trunk.edges;
    const cvector<Pnt3>& T = partPts[0];
    const unsigned n = T.size();
    endPts[0] = T[0];
    endFaces[0] = partFaces[0][0];
    endPts[1] = T[n - 1];
    endFaces[1] = partFaces[0][n - 1];
    for (int i = 0; i < 2; ++i) {
        if (!FaceOk(mesh, endFaces[i])) return false;
        Pnt3& w = endBary[i];
        mesh.Get3DBaryInfo(endPts[i], endFaces[i], w.x, w.y, w.z);
        const double sum = w.x + w.y + w.z;
        // Scales the weights to a sum of 1: (0.2, 0.2, 0.4) becomes (0.25, 0.25, 0.5). A sum of
        // zero is left alone to avoid dividing by it.
        if (sum != 0) w = w / sum;
    }

    const Pnt3 axis = FaceNormal(mesh, endFaces[1]);
    Pnt3 back = T[0] - T[n - 1];
    for (int i = int(n) - 2; i >= 0; --i) {
        // Passes over points that coincide with the tip, which would give no direction.
        if (Dist(T[i], T[n - 1]) > 0.0001) {
            back = T[i] - T[n - 1];
            break;
        }
    }
    back = back.Normalize();
    for (int k = 1; k <= 2; ++k) {
        const double angle = k == 1 ? kBranchAngle : -kBranchAngle;
        Section s;
        // A branch that finds no section is skipped and does not undo the trunk.
        if (!s.Run(mesh, T[n - 1], endFaces[1], Turn(normal, axis, angle), Turn(back, axis, angle), branchLength))
            continue;
        partPts[k] = s.pts;
        partFaces[k] = s.faces;
        partEdges[k] = s.edges;
        endPts[k + 1] = s.pts.back();
        endFaces[k + 1] = s.faces.back();
    }
    ComputePartBary(mesh, 0, 3);
    kind = kInner;
    return true;
}

bool CGline::CreateBoundaryArrowBranch(ZBaseMesh* piece) {
    if (!piece) return false;
    const ZBaseMesh& mesh = *piece;
    const cvector<Pnt3>& T = partPts[0];
    const cvector<int>& TF = partFaces[0];
    const unsigned n = T.size();
    if (boundVerts.size() <= 1 || TF.size() <= 1 || TF.size() != n || !FaceOk(mesh, TF[0]) ||
        !FaceOk(mesh, TF[n - 1]))
        return false;
    const Pnt3 tip = T[n - 1];
    Pnt3 back = T[n - 2] - tip;
    int axisFace = TF[n - 1];
    // The limit is on the squared length, so 1e-8 means a distance of 0.0001. Below it an earlier
    // trunk point supplies the direction, and its face supplies the axis.
    if (back.SquareMagnitude() < 1e-8) {
        for (int i = int(n) - 2; i >= 0; --i) {
            if ((T[i] - tip).SquareMagnitude() > 1e-8) {
                back = T[i] - tip;
                axisFace = TF[i];
                break;
            }
        }
    }
    if (!FaceOk(mesh, axisFace)) return false;
    const Pnt3 axis = FaceNormal(mesh, axisFace);
    for (int k = 1; k <= 2; ++k) {
        const Pnt3 dir = Turn(back, axis, k == 1 ? -kBranchAngle : kBranchAngle);
        Section s;
        // back is not normalized and Turn keeps its length, so dir is as long as the trunk piece
        // it came from. The cross product gives a plane that holds both dir and the axis.
        if (!s.Run(mesh, tip, TF[n - 1], dir.multiple(axis), dir, branchLength)) continue;
        partPts[k] = s.pts;
        partFaces[k] = s.faces;
        partEdges[k] = s.edges;
        endPts[k + 1] = s.pts.back();
        endFaces[k + 1] = s.faces.back();
    }
    ComputePartBary(mesh, 1, 3);
    return true;
}

bool CGline::CreateInsideArrow(ZBaseMesh* piece, const Pnt3& viewDir, const Pnt3* pts, const int* faces) {
    if (!piece || !FaceOk(*piece, faces[0]) || !FaceOk(*piece, faces[1]) || Dist(pts[0], pts[1]) < 0.0001)
        return false;
    const ZBaseMesh& mesh = *piece;
    for (int i = 0; i < 4; ++i) {
        endPts[i] = pts[i];
        endFaces[i] = faces[i];
    }
    // Part 0 is the trunk; the other three close a triangle that has the trunk end, point 1, as
    // one corner.
    static const int kSegments[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 1}};
    for (int part = 0; part < 4; ++part) {
        const int a = kSegments[part][0], b = kSegments[part][1];
        if (!FaceOk(mesh, faces[a]) || !FaceOk(mesh, faces[b])) continue;
        const Pnt3 normal = viewDir.multiple(pts[b] - pts[a]);
        if (part == 0) planeNormal = normal;
        C3DLine line;
        if (!line.Create(&mesh, unsigned(faces[a]), pts[a], unsigned(faces[b]), pts[b], normal, 0, 0)) {
            // Only the trunk is required. A triangle side that cannot be made is passed over and
            // its part keeps its earlier contents.
            if (part == 0) return false;
            continue;
        }
        cvector<Pnt3>& P = partPts[part];
        cvector<int>& F = partFaces[part];
        cvector<int>& E = partEdges[part];
        P.clear();
        F.clear();
        E.clear();
        P.push_back(line.cpt[0]);
        F.push_back(line.cf[0]);
        E.push_back(-1);
        for (unsigned k = 0; k < line.ipts.size() && k < line.edges.size(); ++k) {
            const int e = line.edges[k];
            P.push_back(line.ipts[k]);
            // An edge id outside the mesh gives face -1, for which ComputePartBary stores the
            // default point, so the lists stay parallel.
            F.push_back(e >= 0 && e < mesh.GetESize() ? mesh.GetE(e).GetFIdx(0) : -1);
            E.push_back(e);
        }
        P.push_back(line.cpt[1]);
        F.push_back(line.cf[1]);
        E.push_back(-1);
    }
    ComputePartBary(mesh, 0, 3);
    kind = kInner;
    return true;
}

}  // namespace qorb
