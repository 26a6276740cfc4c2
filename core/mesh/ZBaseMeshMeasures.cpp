// Normals, orientation, edge lengths, corner angles, dihedral angles and curvature.
#include "core/mesh/GeoAngles.h"
#include "core/mesh/ZBaseMesh.h"

#include <cmath>
#include <vector>

namespace qorb {

namespace {
// Measures a triangle mesh from its vertex positions and stores many of the results in its faces,
// edges and vertices: normals, lengths, corner angles and curvature. A face keeps two sets of
// corner angles, the measured ones and working ones with a floor; SetFaceAngles fills both.
// m_angleInitialized tells that this table has been filled: some methods test it and fill the
// table first, while the plain getters just read what is stored. The signed curvature needs
// boundary flags, then angles, then stored vertex normals for its sign. Moving a vertex leaves the
// stored values as they were until they are computed again.
constexpr double kPi = 3.141592653589793;
inline double Dot(const Pnt3& a, const Pnt3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The working-angle floor, a single-precision constant in the original.
constexpr double kMinAngle = double(1e-4f);

// The vertices' positions in one compact table: the whole-mesh passes read corners from it instead
// of from the large vertex records, which a mesh of poor vertex order reaches all over memory.
std::vector<Pnt3> Positions(const cvector<ZVert>& vertices) {
    std::vector<Pnt3> out(vertices.size());
    for (unsigned v = 0; v < vertices.size(); ++v) out[v] = vertices[int(v)].Co3d();
    return out;
}

// The face's original and working corner angles from its corners' positions.
void SetFaceAngles(ZFace& face, const Pnt3& c0, const Pnt3& c1, const Pnt3& c2) {
    // Each angle lies between the two sides that leave its corner, so a[i] belongs to corner i.
    double a[3] = {ComputeAngleOf2Vectors(c1 - c0, c2 - c0), ComputeAngleOf2Vectors(c0 - c1, c2 - c1),
                   ComputeAngleOf2Vectors(c0 - c2, c1 - c2)};
    for (int i = 0; i < 3; ++i) face.GetOriAngle(i) = face.Angle(i) = a[i];
    for (int i = 0; i < 3; ++i) {
        double& w = face.Angle(i);
        // The floor touches the working angles only; the measured ones keep their value. The
        // larger of the other two pays for the raise, so the sum holds up to rounding: 0, 1 and
        // 2.1416 become 0.0001, 1 and 2.1415.
        if (std::fabs(w) >= kMinAngle) continue;
        double before = w;
        w = kMinAngle;
        int n = (i + 1) % 3, m = (i + 2) % 3;
        int larger = face.Angle(n) >= face.Angle(m) ? n : m;
        face.Angle(larger) -= 0.0001 - before;
    }
}
} // namespace

// The cross product is not normalised: its length is twice the face's area, which callers use to
// detect slivers, and its direction follows the corner order. Corners (0,0,0), (1,0,0), (0,1,0)
// give (0,0,1).
Pnt3 ZBaseMesh::RawNormal(int f) const {
    const ZFace& face = m_faces[f];
    const Pnt3& c0 = P(face.p(0));
    return (P(face.p(1)) - c0).Cross(P(face.p(2)) - c0);
}

// Rebuilds all face normals and sums them into the vertices. The first argument is ignored; with
// normaliseVertices false the vertices keep the plain sums, whose length varies with the number
// and spread of their faces.
void ZBaseMesh::ComputeNormals(bool, bool normaliseVertices) {
    const int V = GetVSize(), F = GetFSize();
    for (int v = 0; v < V; ++v) m_vertices[v].Normal() = Pnt3();
    for (int f = 0; f < F; ++f) {
        ZFace& face = m_faces[f];
        const Pnt3& c0 = P(face.p(0));
        const Pnt3& c1 = P(face.p(1));
        Pnt3 n = (c1 - c0).Cross(P(face.p(2)) - c1).Normalize();
        face.Normal() = n;
        // The normal added has already been normalised, so a large face and a small one weigh the
        // same in the vertex normal.
        for (int k = 0; k < 3; ++k) m_vertices[face.p(k)].Normal() += n;
    }
    if (normaliseVertices)
        for (int v = 0; v < V; ++v) m_vertices[v].Normal() = m_vertices[v].Normal().Normalize();
}

Pnt3 ZBaseMesh::ComputeFaceNormal(int f) {
    Pnt3 n = RawNormal(f);
    n.unit();
    m_faces[f].Normal() = n;
    return n;
}

// Refreshes the normals of the faces around v as well as the normal of v. Faces too thin for a
// direction of their own borrow one from nearby, so that one sliver does not spoil the sum.
Pnt3 ZBaseMesh::ComputeVertNormal(int v) {
    ZVert& vert = m_vertices[v];
    vert.Normal() = Pnt3();
    // Kept from faces with a usable cross product only, never from borrowed directions; it is the
    // fallback when the sum cancels out.
    Pnt3 lastGood;
    for (int i = 0; i < vert.GetAdjFSize(); ++i) {
        const int f = vert.AdjF(i);
        ZFace& face = m_faces[f];
        Pnt3 r = RawNormal(f);
        // The limit applies to twice the area, so faces of area below 0.00005 take the other
        // branch.
        if (r.GetLength() >= 1e-4) {
            face.Normal() = r.Normalize();
            lastGood = face.Normal();
        } else {
            // Searches the faces around each corner, corner 0 first, and takes the first one that
            // is large enough. The sliver itself is in these lists too, but fails the same test
            // again.
            bool found = false;
            for (int j = 0; j < 3 && !found; ++j) {
                const ZVert& corner = m_vertices[face.p(j)];
                for (int k = 0; k < corner.GetAdjFSize(); ++k) {
                    Pnt3 rg = RawNormal(corner.AdjF(k));
                    if (rg.GetLength() >= 1e-4) {
                        face.Normal() = rg.Normalize();
                        found = true;
                        break;
                    }
                }
            }
            if (!found) face.Normal() = Pnt3(1, 0, 0);
        }
        vert.Normal() += face.Normal();
    }
    vert.Normal() = vert.Normal().Normalize();
    // Opposed faces, such as the two sides of a folded sheet, can sum to nearly zero; the last
    // well-defined face normal then stands in.
    if (vert.Normal().GetLength() < 1e-3) vert.Normal() = lastGood;
    return vert.Normal();
}

// Takes the sign of the doubled signed area in the 2D layout: +1 for counter-clockwise corners, -1
// for clockwise ones and also for a face of zero area. (0,0), (1,0), (0,1) gives z = 1 and so +1.
int ZBaseMesh::Compute2DFaceNormal(int f) {
    ZFace& face = m_faces[f];
    const Pnt3& a = m_vertices[face.p(0)].Co2d();
    const Pnt3& b = m_vertices[face.p(1)].Co2d();
    const Pnt3& c = m_vertices[face.p(2)].Co2d();
    double z = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    face.NormIn2D() = z > 0 ? 1 : -1;
    return face.NormIn2D();
}

void ZBaseMesh::Initialize2DNormal() {
    for (int f = 0; f < GetFSize(); ++f) Compute2DFaceNormal(f);
}

namespace {
// Index of the face whose corner 0 is highest, or -1; ties keep the first.
int HighestFace(const ZBaseMesh& m) {
    if (m.GetFSize() == 0) return -1;
    double h = m.GetVSize() > 0 ? m.GetV(0).Co3d().z : 0;
    int chosen = -1;
    for (int f = 0; f < m.GetFSize(); ++f) {
        double z = m.GetV(m.GetF(f).p(0)).Co3d().z;
        if (z > h) {
            h = z;
            chosen = f;
        }
    }
    return chosen;
}
} // namespace

// The face at the highest point must look up; otherwise the whole mesh is inside out.
static bool IsInsideOut(const ZBaseMesh& m) {
    // Reads the stored face normal, so face normals must be up to date before either of the two
    // turning methods runs.
    int f = HighestFace(m);
    return f >= 0 && m.GetF(f).Normal().z < 1e-6;
}

static void TurnFaces(ZBaseMesh& m) {
    for (int f = 0; f < m.GetFSize(); ++f) {
        ZFace& face = m.GetF(f);
        // Swapping corners 0 and 2 reverses the winding while corner 1 stays. The stored normal is
        // negated with it, so that it still agrees with what RawNormal would give.
        face.SetVertex(face.p(2), face.p(1), face.p(0));
        face.Normal() *= -1.0;
    }
}

// Turns the vertex normals along with the faces; ChangeNormal below leaves them as they are.
void ZBaseMesh::ChangeMeshNormal() {
    if (!IsInsideOut(*this)) return;
    MarkGeometryChanged();
    TurnFaces(*this);
    for (int v = 0; v < GetVSize(); ++v) m_vertices[v].Normal() *= -1.0;
}

void ZBaseMesh::ChangeNormal() {
    if (!IsInsideOut(*this)) return;
    MarkGeometryChanged();
    TurnFaces(*this);
}

// Makes the present shape the reference: original and current length both take the measured value.
// Code that later changes CurLen, such as SwapEdges, starts from here.
void ZBaseMesh::InitializeEdgeLength() {
    const std::vector<Pnt3> at = Positions(m_vertices);
    double sum = 0;
    for (int e = 0; e < GetESize(); ++e) {
        ZEdge& edge = m_edges[e];
        double l = (at[size_t(edge.p(1))] - at[size_t(edge.p(0))]).GetLength();
        edge.OriLen() = edge.CurLen() = l;
        sum += l;
    }
    m_averageEdgeLength = GetESize() > 0 ? sum / GetESize() : 0.0;
    m_edgeLengthsInitialised = true;
    m_meanValid = true;
}

// Refreshes the mean alone and leaves the edges' own lengths untouched. A mesh without edges gets
// 3.0 here, but 0 from InitializeEdgeLength.
double ZBaseMesh::ComputeAverageEdgeLength() {
    if (GetESize() == 0) {
        m_averageEdgeLength = 3.0;
    } else {
        double sum = 0;
        for (int e = 0; e < GetESize(); ++e) sum += (P(m_edges[e].p(1)) - P(m_edges[e].p(0))).GetLength();
        m_averageEdgeLength = sum / GetESize();
    }
    m_meanValid = true;
    return m_averageEdgeLength;
}

// Finds how long the other diagonal would be if the two faces at e were unfolded into one plane.
// It combines original angles with OriLen, so InitializeEdgeLength must have run before; missing
// angles are filled here.
double ZBaseMesh::GetOriLengthOfCrossingEdge(int e, bool& found) {
    if (!m_angleInitialized) {
        for (int f = 0; f < GetFSize(); ++f) InitializeAngleOfOneFace(f);
        m_angleInitialized = true;
    }
    found = true;
    const ZEdge& edge = m_edges[e];
    const int d = edge.GetFIdx(0), g = edge.GetFIdx(1);
    // With a face on one side only there is no second diagonal; found becomes false and the -1 is
    // not a length.
    if (d < 0 || g < 0) {
        found = false;
        return -1;
    }
    const int p = edge.p(0);
    // Yields the original length of the side of f that starts at p and is not e itself.
    auto sideAt = [&](int f) {
        double len = 0;
        for (int k = 0; k < 3; ++k) {
            int r = m_faces[f].GetEdgeRef(k);
            if (r == e || r < 0) continue;
            if (m_edges[r].p(0) == p || m_edges[r].p(1) == p) len = m_edges[r].OriLen();
        }
        return len;
    };
    double gl = sideAt(d), hl = sideAt(g);
    double alpha = GetOriAngle(d, p), beta = GetOriAngle(g, p);
    // Law of cosines with the two corner angles at p added up. Sides of 1 and 1 with 45 degrees
    // each give sqrt(2), the other diagonal of a unit square. Rounding can push v just below 0,
    // hence the clamp.
    double v = gl * gl + hl * hl - 2 * gl * hl * std::cos(alpha + beta);
    return std::sqrt(v > 0 ? v : 0);
}

void ZBaseMesh::InitializeAngleOfOneFace(int f) {
    ZFace& face = m_faces[f];
    SetFaceAngles(face, P(face.p(0)), P(face.p(1)), P(face.p(2)));
}

void ZBaseMesh::InitializeAllFaceAngles() {
    const std::vector<Pnt3> at = Positions(m_vertices);
    for (int f = 0; f < GetFSize(); ++f) {
        ZFace& face = m_faces[f];
        SetFaceAngles(face, at[size_t(face.p(0))], at[size_t(face.p(1))], at[size_t(face.p(2))]);
    }
    m_angleInitialized = true;
}

// Refreshes only the faces around v and leaves m_angleInitialized alone, since the rest of the
// table may still be unfilled.
void ZBaseMesh::InitializeAllFaceAngles(int v) {
    if (v < 0 || v >= GetVSize()) return;
    const ZVert& vert = m_vertices[v];
    for (int i = 0; i < vert.GetAdjFSize(); ++i) InitializeAngleOfOneFace(vert.AdjF(i));
}

// Returns -1 if v is no corner of f, whereas Get3DAngleInFace returns 0 for the same stored angle,
// which leaves a sum unchanged.
double ZBaseMesh::GetOriAngle(int f, int v) const {
    int k = m_faces[f].CornerOf(v);
    return k < 0 ? -1 : m_faces[f].GetOriAngle(k);
}

double ZBaseMesh::Get3DAngleInFace(int f, int v) const {
    int k = m_faces[f].CornerOf(v);
    return k < 0 ? 0 : m_faces[f].GetOriAngle(k);
}

// Reads the working angle, floor and correction included, and also checks the range of f.
// Get2DAngleInFace reads the same value without that check and answers 0 instead of -1 for a
// foreign vertex.
double ZBaseMesh::GetAngleOnVert(int f, int v) const {
    if (f < 0 || f >= GetFSize()) return -1;
    int k = m_faces[f].CornerOf(v);
    return k < 0 ? -1 : m_faces[f].Angle(k);
}

double ZBaseMesh::Get2DAngleInFace(int f, int v) const {
    int k = m_faces[f].CornerOf(v);
    return k < 0 ? 0 : m_faces[f].Angle(k);
}

// Measures from the present positions and ignores the stored angles, so it is right even after
// vertices have moved.
double ZBaseMesh::Compute3DAngleOfOneVert(int f, int v) const {
    const ZFace& face = m_faces[f];
    int k = face.CornerOf(v);
    if (k < 0) return -1;
    const Pnt3& p = P(v);
    return ComputeAngleOf2Vectors(P(face.p((k + 1) % 3)) - p, P(face.p((k + 2) % 3)) - p);
}

double ZBaseMesh::Compute3DAngleOfOneVert(int v) const {
    double s = 0;
    const ZVert& vert = m_vertices[v];
    for (int i = 0; i < vert.GetAdjFSize(); ++i) s += Compute3DAngleOfOneVert(vert.AdjF(i), v);
    return s;
}

// Gives the cosine of the corner angle. A foreign vertex or a side shorter than 1e-6 yields 1, the
// same as an angle of zero, and avoids dividing by a tiny length.
double ZBaseMesh::ComputeDotValueOnVert(int f, int v) const {
    const ZFace& face = m_faces[f];
    int k = face.CornerOf(v);
    if (k < 0) return 1;
    Pnt3 a = P(face.p((k + 1) % 3)) - P(v), b = P(face.p((k + 2) % 3)) - P(v);
    double la = a.GetLength(), lb = b.GetLength();
    if (la < 1e-6 || lb < 1e-6) return 1;
    return Dot(a / la, b / lb);
}

// Works from the current edge lengths alone, without positions, so it also suits lengths that no
// longer match the 3D shape. The side opposite v is the one that does not end at v.
double ZBaseMesh::Compute3DAngleOfVertexByEdgeLength(int f, int v) const {
    const ZFace& face = m_faces[f];
    int opp = -1;
    for (int k = 0; k < 3; ++k) {
        int r = face.GetEdgeRef(k);
        if (r >= 0 && m_edges[r].p(0) != v && m_edges[r].p(1) != v) {
            opp = k;
            break;
        }
    }
    if (opp < 0) return 0;
    double b = m_edges[face.GetEdgeRef(opp)].CurLen();
    double c = m_edges[face.GetEdgeRef((opp + 1) % 3)].CurLen();
    double x = m_edges[face.GetEdgeRef((opp + 2) % 3)].CurLen();
    // Lengths that break the triangle inequality form no triangle. With b = 5, c = 3, x = 4 the
    // test passes and k is 0, a right angle.
    if (b - c - x > 0 || c - x - b > 0 || x - c - b > 0) return -1;
    if (x <= 0 || c <= 0) return -1;  // a side of length 0 leaves the angle undefined
    double k = (x * x + c * c - b * b) / (2 * x * c);
    if (k > 1) return -1;
    return std::acos(k < -1 ? -1 : k);
}

// Sums the measured angles around v, filling the whole table on first use. Id -1 counts as no
// vertex and gives 0; other ids must be valid.
double ZBaseMesh::GetTotalAngleOfOneVert(int v) {
    if (v == -1) return 0;
    if (!m_angleInitialized) InitializeAllFaceAngles();
    double s = 0;
    const ZVert& vert = m_vertices[v];
    for (int i = 0; i < vert.GetAdjFSize(); ++i) s += GetOriAngle(vert.AdjF(i), v);
    return s;
}

double ZBaseMesh::Get3DTotalAnglesOfOneVert(int v) {
    if (!m_angleInitialized) InitializeAllFaceAngles();
    double s = 0;
    const ZVert& vert = m_vertices[v];
    for (int i = 0; i < vert.GetAdjFSize(); ++i) s += Get3DAngleInFace(vert.AdjF(i), v);
    return s;
}

// The result is the angle between the two face normals, so a flat pair with matching winding gives
// 0 and a cube's edge gives pi/2. Boundary edges and slivers give 0 too, so 0 does not prove
// flatness.
double ZBaseMesh::ComputeDihedralAngleOfOneEdge(int e) const {
    const ZEdge& edge = m_edges[e];
    if (edge.GetAdjFCount() < 2 || edge.GetFIdx(0) < 0 || edge.GetFIdx(1) < 0) return 0;
    Pnt3 a = RawNormal(edge.GetFIdx(0)), b = RawNormal(edge.GetFIdx(1));
    if (a.GetLength() < 1e-4 || b.GetLength() < 1e-4) return 0;
    return ComputeAngleOf2Vectors(a, b);
}

// Reads stored angles without filling them, so InitializeAllFaceAngles must have run. The value is
// unsigned, unlike that of SignedCurvature.
void ZBaseMesh::ComputerCurvatureOfVert() {
    for (int v = 0; v < GetVSize(); ++v) {
        ZVert& vert = m_vertices[v];
        if (vert.GetAdjFSize() == 0) {
            vert.GetCurvature() = 1;
            continue;
        }
        double s = 0;
        for (int i = 0; i < vert.GetAdjFSize(); ++i) s += GetOriAngle(vert.AdjF(i), v);
        // Measures how far the angles around v miss a full turn. At a cube's corner three right
        // angles make 3/4 of a turn, which gives 0.25; a flat interior vertex gives 0.
        vert.GetCurvature() = std::fabs(1 - s / (2 * kPi));
    }
    m_curvatureComputed = true;
}

// Uses the same measure as above and adds a sign: positive where the surface bulges along the
// vertex normal, negative where it dips. Needs fresh angles and a stored vertex normal.
double ZBaseMesh::SignedCurvature(int v) const {
    constexpr double T = double(6.283185f);
    const ZVert& vert = m_vertices[v];
    double s = 0;
    for (int i = 0; i < vert.GetAdjFSize(); ++i) s += GetOriAngle(vert.AdjF(i), v);
    double k = std::fabs((T - s) / T);
    Pnt3 d;
    const Pnt3& p = P(v);
    for (int i = 0; i < vert.GetAdjESize(); ++i) {
        Pnt3 u = P(m_edges[vert.AdjE(i)].Other(v)) - p;
        double l = u.GetLength();
        // Unit vectors keep long edges from deciding the sign; edges of length 0 have no direction
        // and are left out.
        if (l > 0) d += u / l;
    }
    // If the neighbours lie mostly on the normal's side, v sits in a hollow and the value turns
    // negative.
    if (Dot(d, vert.Normal()) > 0) k = -k;
    return k;
}

// Works in three passes whose order matters: interior vertices first, then boundary vertices that
// copy from interior ones, then two-edge corners that copy from boundary ones.
void ZBaseMesh::ComputeVertexCurvature() {
    SetBoundaryFlag(0, 0, 0);
    InitializeAllFaceAngles();
    const int V = GetVSize();
    for (int v = 0; v < V; ++v) m_vertices[v].GetCurvature() = 0;
    for (int v = 0; v < V; ++v) {
        const ZVert& vert = m_vertices[v];
        // Without a closed ring of faces the missing angle says nothing about bending, so these
        // vertices stay at 0 in this pass.
        if (vert.IsOnBoundary() || vert.GetAdjFSize() == 1) continue;
        m_vertices[v].GetCurvature() = SignedCurvature(v);
    }
    auto edgeLen = [&](int e) { return (P(m_edges[e].p(1)) - P(m_edges[e].p(0))).GetLength(); };
    for (int v = 0; v < V; ++v) {
        ZVert& vert = m_vertices[v];
        if (!vert.IsOnBoundary() || vert.GetAdjESize() <= 2) continue;
        double d = edgeLen(vert.AdjE(0));
        for (int i = 1; i < vert.GetAdjESize(); ++i) {
            int e = vert.AdjE(i);
            double l = edgeLen(e);
            int w = m_edges[e].Other(v);
            // Only interior neighbours qualify, since their values are final after the first pass.
            if (l < d && !m_vertices[w].IsOnBoundary()) {
                vert.GetCurvature() = m_vertices[w].GetCurvature();
                d = l;
            }
        }
    }
    for (int v = 0; v < V; ++v) {
        ZVert& vert = m_vertices[v];
        if (!vert.IsOnBoundary() || vert.GetAdjESize() != 2) continue;
        int e0 = vert.AdjE(0), e1 = vert.AdjE(1);
        int w = m_edges[e1].Other(v);
        if (edgeLen(e1) < edgeLen(e0) && m_vertices[w].IsOnBoundary())
            vert.GetCurvature() = m_vertices[w].GetCurvature();
    }
}

// Returns the value for one vertex without storing it in the vertex. Boundary vertices give 0
// here; they do not borrow from neighbours as in the whole-mesh version.
double ZBaseMesh::ComputeVertexCurvature(int v) {
    if (v < 0 || v >= GetVSize()) return 0;
    SetBoundaryFlag(0, 0, 0);
    // With a filled table the ring around v is enough; otherwise everything is filled, which also
    // sets the flag.
    if (m_angleInitialized) InitializeAllFaceAngles(v);
    else InitializeAllFaceAngles();
    const ZVert& vert = m_vertices[v];
    if (vert.IsOnBoundary() || vert.GetAdjFSize() == 1) return 0;
    return SignedCurvature(v);
}

// Adds up the squares of 100 times the curvature for v and its direct neighbours. A curvature of
// 0.25 alone contributes 25 * 25 = 625.
double ZBaseMesh::ComputeTCurvature(int v) {
    if (v < 0 || v >= GetVSize()) return 0;
    InitializeAllFaceAngles(v);
    // Clearing the flag makes the next call rebuild the angles of the whole mesh, which sets it
    // again; the calls for the neighbours then refresh only their own rings.
    m_angleInitialized = false;
    double k = 100 * ComputeVertexCurvature(v);
    double t = k * k;
    for (int i = 0; i < m_vertices[v].GetAdjESize(); ++i) {
        int w = m_edges[m_vertices[v].AdjE(i)].Other(v);
        if (w < 0 || w >= GetVSize()) continue;
        double kw = 100 * ComputeVertexCurvature(w);
        t += kw * kw;
    }
    return t;
}

// Estimates how the sum changes as v moves along its normal, by a central difference with one
// normal length to each side; the distance of two steps explains the division by 2.
double ZBaseMesh::ComputeTDerivature(int v) {
    if (v < 0 || v >= GetVSize()) return 0;
    // Both are copies, because the position is overwritten by each probe and put back from p at
    // the end.
    const Pnt3 p = P(v), n = m_vertices[v].Normal();
    m_vertices[v].Co3d() = p - n;
    double t1 = ComputeTCurvature(v);
    m_vertices[v].Co3d() = p + n;
    double t2 = ComputeTCurvature(v);
    m_vertices[v].Co3d() = p;
    return (t2 - t1) / 2;
}

} // namespace qorb
