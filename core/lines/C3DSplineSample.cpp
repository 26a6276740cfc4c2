// Sampling a surface spline into a path over the mesh faces, turning the path into cut lines, and the
// barycentric placement that lets spline and lines follow a deformed mesh.
#include <cmath>

#include "core/geometry/Distance.h"
#include "core/geometry/Intersect.h"
#include "core/lines/C3DSpline.h"
#include "core/lines/CSeamLine.h"
#include "core/mesh/ZBaseMesh.h"

namespace qorb {

namespace {

double Dot(const Pnt3& a, const Pnt3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool FaceOk(const ZBaseMesh& m, int f) { return f >= 0 && f < m.GetFSize(); }

const Pnt3& Corner(const ZBaseMesh& m, int f, int i) { return m.GetV(m.GetF(f).GetIndex(i)).Co3d(); }

// The mean edge length the sampling steps by, without touching the mesh's own caches.
double MeanEdgeLength(const ZBaseMesh& m) {
    if (m.m_edgeLengthsInitialised) return m.m_averageEdgeLength;
    if (m.GetESize() == 0) return 0;
    double sum = 0;
    for (int e = 0; e < m.GetESize(); ++e) {
        const ZEdge& edge = m.GetE(e);
        sum += (m.GetV(edge.GetIndex(1)).Co3d() - m.GetV(edge.GetIndex(0)).Co3d()).GetLength();
    }
    return sum / m.GetESize();
}

Pnt3 Bary(const ZBaseMesh& m, const Pnt3& p, int f) {
    Pnt3 w(1.0 / 3, 1.0 / 3, 1.0 / 3);
    if (FaceOk(m, f)) m.Get3DBaryInfo(p, f, w.x, w.y, w.z);
    return w;
}

// P moved along d onto the plane of face f, with its signed barycentrics there; false when d runs
// parallel to the plane (no such point).
bool ProjectAlong(const ZBaseMesh& m, int f, const Pnt3& P, const Pnt3& d, Pnt3& Q, Pnt3& b) {
    const Pnt3& N = m.GetF(f).Normal();
    double dn = Dot(d, N);
    if (std::fabs(dn) < 1e-12) return false;
    Q = P - d * (Dot(P - Corner(m, f, 0), N) / dn);
    b = GetBaryCoordInTriangle(Q, Corner(m, f, 0), Corner(m, f, 1), Corner(m, f, 2));
    return true;
}

bool InFace(const Pnt3& b, double tol) {
    return std::fabs(std::fabs(b.x) + std::fabs(b.y) + std::fabs(b.z) - 1) < tol;
}

Pnt3 FromBary(const ZBaseMesh& m, int f, Pnt3 b) {
    double s = b.x + b.y + b.z;
    b = b / s;
    return Corner(m, f, 0) * b.x + Corner(m, f, 1) * b.y + Corner(m, f, 2) * b.z;
}

// The face across edge e from face f, -1 at an open boundary.
int Across(const ZBaseMesh& m, int e, int f) {
    const ZEdge& edge = m.GetE(e);
    int g = edge.GetFIdx(0) == f ? edge.GetFIdx(1) : edge.GetFIdx(0);
    return g < 0 ? -1 : g;
}

// Whether the plane through L with normal M crosses edge e, and where.
bool Crossing(const ZBaseMesh& m, int e, const Pnt3& L, const Pnt3& M, Pnt3& X) {
    const ZEdge& edge = m.GetE(e);
    const Pnt3& V1 = m.GetV(edge.GetIndex(0)).Co3d();
    const Pnt3& V2 = m.GetV(edge.GetIndex(1)).Co3d();
    double s1 = Dot(L - V1, M), s2 = Dot(L - V2, M);
    bool crossed = (s1 > 0 && s2 <= 0) || (s2 > 0 && s1 <= 0) || (s1 < 0 && s2 >= 0) || (s2 < 0 && s1 >= 0);
    if (!crossed) return false;
    if (s1 > s2) {
        s1 = std::max(s1, 0.01);
        s2 = std::min(s2, -0.01);
    } else {
        s1 = std::min(s1, -0.01);
        s2 = std::max(s2, 0.01);
    }
    double t = std::fabs(s1) / (std::fabs(s1) + std::fabs(s2));
    X = V1 + (V2 - V1) * t;
    return true;
}

// The first edge of face f that carries the boundary flag, -1 when none.
int FirstBoundaryEdge(const ZBaseMesh& m, int f) {
    for (int i = 0; i < 3; ++i) {
        int e = m.GetF(f).GetEdgeRef(i);
        if (e >= 0 && e < m.GetESize() && m.GetE(e).IsBoundary()) return e;
    }
    return -1;
}

double DistToEdge(const ZBaseMesh& m, const Pnt3& P, int e, Pnt3& nearest) {
    const ZEdge& edge = m.GetE(e);
    return ComputeDistFromPt2Lineseg(P, m.GetV(edge.GetIndex(0)).Co3d(), m.GetV(edge.GetIndex(1)).Co3d(), nearest);
}

void ClampBelow(Pnt3& b, double lo) {
    for (int i = 0; i < 3; ++i)
        if (b[i] < lo) b[i] = lo;
}

}  // namespace

void C3DSpline::ClearPath() {
    m_PathPts.clear();
    m_PathFaces.clear();
    m_SegPtCounts.clear();
}

bool C3DSpline::GetCtrlPtAndFaceIdOnMesh(const ZBaseMesh& mesh, int n, int seg, int step, const Pnt3& d,
                                          double tension) {
    const double e = MeanEdgeLength(mesh);
    Pnt3 L = m_StepPts.back();
    int F = m_StepFaces.back();
    if (!FaceOk(mesh, F)) return false;

    Pnt3 P = GetPoint(seg, double(step) / n, tension);
    if (step < n) P -= m_Drift;

    // The step point lands in face f at barycentrics b.
    auto finish = [&](int f, Pnt3 b) {
        if (step == n) {
            int next = (seg + 1) % GetCtrlPtCount();
            m_StepPts.push_back(GetCtrlPt(next));
            m_StepFaces.push_back(m_CtrlFaces[next]);
            return;
        }
        for (int i = 0; i < 3; ++i)
            if (std::fabs(b[i]) < 0.01) b[i] = 0.01;
        Pnt3 q = FromBary(mesh, f, b);
        m_Drift = P - q;
        m_StepPts.push_back(q);
        m_StepFaces.push_back(f);
    };

    Pnt3 Q, b;
    if (ProjectAlong(mesh, F, P, d, Q, b) && InFace(b, 0.01)) {
        finish(F, b);
        return true;
    }

    // Walk in the plane through L that holds d and P.
    auto planeNormal = [&](const Pnt3& from) { return (d * (P - from)).Normalize(); };
    Pnt3 M = planeNormal(L);
    int crossed = 0;
    Pnt3 X[2];
    int E[2] = {-1, -1};
    for (int i = 0; i < 3; ++i) {
        int edge = mesh.GetF(F).GetEdgeRef(i);
        Pnt3 x;
        if (edge < 0 || !Crossing(mesh, edge, L, M, x)) continue;
        if (crossed < 2) {
            X[crossed] = x;
            E[crossed] = edge;
        }
        ++crossed;
    }
    if (crossed != 2) return false;
    // The walk leaves by the crossing nearer P first. Where the curve dips far under a strongly curved
    // surface that can be the long way round; the other way is tried before the step is given up.
    const unsigned stepsBefore = m_StepPts.size();
    const Pnt3 start = L;
    const bool nearerFirst = (X[0] - P).GetLength() < (X[1] - P).GetLength();
    int cur = F;
    bool atBoundary = false;
    for (int way = 0; way < 2 && !atBoundary; ++way) {
        const int k = (way == 0) == nearerFirst ? 0 : 1;
        int exitEdge = E[k];
        Pnt3 exitX = X[k], entryX;
        L = start;
        cur = F;
        m_StepPts.resize(stepsBefore);
        m_StepFaces.resize(stepsBefore);
        for (int pass = 1; pass <= 100; ++pass) {
            if (pass >= 2) {
                m_StepPts.push_back((entryX + exitX) / 2.0);
                m_StepFaces.push_back(cur);
            }
            int next = Across(mesh, exitEdge, cur);
            if (next < 0) {
                atBoundary = true;  // left the mesh at an open boundary
                break;
            }
            if (ProjectAlong(mesh, next, P, d, Q, b) && InFace(b, 0.01)) {
                finish(next, b);
                return true;
            }
            L = exitX;
            M = planeNormal(L);
            int found = 0, nextEdge = -1;
            Pnt3 nextX;
            for (int i = 0; i < 3; ++i) {
                int edge = mesh.GetF(next).GetEdgeRef(i);
                Pnt3 x;
                if (edge < 0 || edge == exitEdge || !Crossing(mesh, edge, L, M, x)) continue;
                ++found;
                nextEdge = edge;
                nextX = x;
            }
            if (found != 1) break;
            entryX = exitX;
            exitX = nextX;
            exitEdge = nextEdge;
            cur = next;
        }
    }
    if (!atBoundary) {
        m_StepPts.resize(stepsBefore);
        m_StepFaces.resize(stepsBefore);
        return false;
    }

    // Boundary search: the nearest face near the boundary vertices of the face the walk left from.
    const double radius = 100 * e;
    const Pnt3& curN = mesh.GetF(cur).Normal();
    int taken = -1, kept = -1;
    Pnt3 takenB, keptPt;
    double best = radius;
    for (int i = 0; i < 3 && taken < 0; ++i) {
        const ZVert& v = mesh.GetV(mesh.GetF(cur).GetIndex(i));
        if (!v.IsOnBoundary()) continue;
        for (int k = 0; k < v.GetAdjFSize(); ++k) {
            int g = v.AdjF(k);
            if (!FaceOk(mesh, g)) continue;
            bool agree = Dot(mesh.GetF(g).Normal(), curN) > 0;
            if (ProjectAlong(mesh, g, P, d, Q, b) && InFace(b, 0.001) && agree) {
                taken = g;
                takenB = b;
                break;
            }
            int be = mesh.GetF(g).IsBoundary() ? FirstBoundaryEdge(mesh, g) : -1;
            if (be < 0) continue;
            Pnt3 near;
            double dist = DistToEdge(mesh, P, be, near);
            if (dist < best && agree) {
                best = dist;
                kept = g;
                keptPt = near;
            }
        }
    }
    int face = -1;
    if (taken >= 0) {
        face = taken;
        b = takenB;
        ClampBelow(b, double(0.001f));
    } else if (kept >= 0) {
        int be = FirstBoundaryEdge(mesh, kept);
        if (be < 0) return false;
        bool replaced = false;
        for (int s = 0; s < 2 && !replaced; ++s) {
            const ZVert& v = mesh.GetV(mesh.GetE(be).GetIndex(s));
            for (int k = 0; k < v.GetAdjFSize(); ++k) {
                int h = v.AdjF(k);
                if (!FaceOk(mesh, h) || h == kept || !mesh.GetF(h).IsBoundary()) continue;
                int hb = FirstBoundaryEdge(mesh, h);
                Pnt3 near;
                double dist = hb < 0 ? 1000000.0 : DistToEdge(mesh, P, hb, near);
                if (dist < best) {
                    best = dist;
                    kept = h;
                    keptPt = near;
                    replaced = true;
                    break;
                }
            }
        }
        face = kept;
        b = GetBaryCoordInTriangle(keptPt, Corner(mesh, kept, 0), Corner(mesh, kept, 1), Corner(mesh, kept, 2));
        ClampBelow(b, double(0.01f));
    } else {
        return false;
    }
    Pnt3 q = FromBary(mesh, face, b);
    if ((q - P).GetLength() > e) return false;
    m_StepPts.push_back(q);
    m_StepFaces.push_back(face);
    return true;
}

bool C3DSpline::SampleSegment(const ZBaseMesh& mesh, int seg, const Pnt3& dir, double tension, double e) {
    m_StepPts.clear();
    m_StepFaces.clear();
    m_StepPts.push_back(m_PathPts.back());
    m_StepFaces.push_back(m_PathFaces.back());
    double len = CSpline::GetLength(seg + 1) - CSpline::GetLength(seg);
    int n = 3 * (int(len / e) + 1);
    for (int j = 1; j <= n; ++j)
        if (!GetCtrlPtAndFaceIdOnMesh(mesh, n, seg, j, dir, tension)) return false;
    m_SegPtCounts.push_back(int(m_StepPts.size()) - 1);
    for (unsigned k = 1; k < m_StepPts.size(); ++k) {
        m_PathPts.push_back(m_StepPts[k]);
        m_PathFaces.push_back(m_StepFaces[k]);
    }
    return true;
}

namespace {

// Control points and faces that sampling can use: one valid face per control point.
bool CtrlFacesOk(const C3DSpline& s, const ZBaseMesh& m) {
    if (s.GetCtrlFaceCount() != s.GetCtrlPtCount() || s.GetCtrlPtCount() < 2) return false;
    for (int f : s.m_CtrlFaces)
        if (!FaceOk(m, f)) return false;
    return true;
}

}  // namespace

bool C3DSpline::GenerateCtrlFacesAndCtrlPtsOf3DSplClines(const ZBaseMesh& mesh, int dirMode) {
    ClearPath();
    if (!CtrlFacesOk(*this, mesh)) return false;
    const double e = MeanEdgeLength(mesh);
    if (!(e > 0)) return false;
    int n = GetCtrlPtCount();
    m_WorkBary.clear();
    for (int k = 0; k < n; ++k) m_WorkBary.push_back(Bary(mesh, GetCtrlPt(k), m_CtrlFaces[k]));
    unsigned mode = GetMode();
    if (mode != 1 && mode != 4) return true;
    m_PathPts.push_back(GetCtrlPt(0));
    m_PathFaces.push_back(m_CtrlFaces[0]);
    int segs = mode == 1 ? n - 1 : n;
    for (int i = 0; i < segs; ++i) {
        int j = (i + 1) % n;
        Pnt3 d = (mesh.GetF(m_CtrlFaces[i]).Normal() + mesh.GetF(m_CtrlFaces[j]).Normal()) / 2.0;
        if (dirMode == 1) d.y = 0;
        if (dirMode == 3) d.x = 0;
        if (dirMode == 2 && mode == 1 && i == segs - 1) break;  // the caller lays that one straight
        if (!SampleSegment(mesh, i, d, 0, e)) {
            ClearPath();
            return false;
        }
    }
    return true;
}

bool C3DSpline::CreateCtrlFacesAndCtrlPtsOf3DSplClines(const ZBaseMesh& mesh, int a, int b) {
    ClearPath();
    if (!CtrlFacesOk(*this, mesh)) return false;
    const double e = MeanEdgeLength(mesh);
    if (!(e > 0)) return false;
    int n = GetCtrlPtCount();
    m_WorkBary.clear();
    for (int k = 0; k < n; ++k) m_WorkBary.push_back(Bary(mesh, GetCtrlPt(k), m_CtrlFaces[k]));
    bool closed = IsClosed();
    int segs = GetSegmentCount();

    // The segments to sample, in order, and whether neighbours are taken cyclically.
    cvector<int> order;
    bool cyclic = true;
    int start = a;
    if (!closed || (a < b && n != 3)) {
        if (a < 0 || b > segs || a >= b) return false;
        for (int i = a; i < b; ++i) order.push_back(i);
        cyclic = false;
    } else if (n == 3) {
        start = 0;
        for (int i = 0; i < 3; ++i) order.push_back(i);
    } else {
        if (a < 0 || a >= n || b < 0 || b > n) return false;
        for (int i = a; i < n; ++i) order.push_back(i);
        for (int i = 0; i < b; ++i) order.push_back(i);
    }
    m_PathPts.push_back(GetCtrlPt(start));
    m_PathFaces.push_back(m_CtrlFaces[start]);

    auto chord = [&](int k) { return (GetCtrlPt((k + 1) % n) - GetCtrlPt(k)).GetLength(); };
    for (int i : order) {
        int j = (i + 1) % n;
        Pnt3 d = (mesh.GetF(m_CtrlFaces[i]).Normal() + mesh.GetF(m_CtrlFaces[j]).Normal()).Normalize();
        m_Drift = Pnt3();
        // Tighter where a neighbouring segment is much longer, so the curve does not overshoot.
        double r = 1;
        bool hasNext = cyclic ? true : i < b - 1;
        bool hasPrev = cyclic ? true : i > 0;
        if (hasNext) {
            double ratio = chord(i) / chord(cyclic ? (i + 1) % segs : i + 1);
            if (ratio < 0.9 && ratio < r) r = ratio;
        }
        if (hasPrev) {
            double ratio = chord(i) / chord(cyclic ? (i - 1 + segs) % segs : i - 1);
            if (ratio < 0.9 && ratio < r) r = ratio;
        }
        double x = 1 - std::sqrt(std::sin(r * M_PI / 2));
        if (!SampleSegment(mesh, i, d, x, e)) {
            ClearPath();
            return false;
        }
    }
    return true;
}

// ---- cut lines from the path ----

bool C3DSpline::GenerateClines(const ZBaseMesh& mesh, CSeamLine* net, cvector<C3DLine>& out, bool dart,
                               bool ownEnds) const {
    out.clear();
    if (m_PathPts.empty() || m_PathPts.size() != m_PathFaces.size()) return false;
    const int type = dart ? C3DLine::kDart : C3DLine::kFitSpline;
    const int sourceType = dart ? C3DLine::kFitSpline : -1;
    const int n = GetCtrlPtCount();
    const int np = int(m_PathPts.size());
    int first = 0;
    for (unsigned i = 0; i < m_SegPtCounts.size(); ++i) {
        int last = first + m_SegPtCounts[i];
        if (last >= np || m_SegPtCounts[i] < 0) {
            out.clear();
            return false;
        }
        C3DLine line;
        line.ClearCline();
        if (net) line.id = net->GetNewId();
        if (ownEnds) {
            line.cpt[0] = m_PathPts[first];
            line.cf[0] = m_PathFaces[first];
            line.cpt[1] = m_PathPts[last];
            line.cf[1] = m_PathFaces[last];
        } else {
            int a = int(i) % n, b = (int(i) + 1) % n;
            line.cpt[0] = GetCtrlPt(a);
            line.cf[0] = GetCtrlFaceIdx(a);
            line.cpt[1] = GetCtrlPt(b);
            line.cf[1] = GetCtrlFaceIdx(b);
        }
        line.layer = m_nLayer;
        line.type = type;
        line.sourceType = sourceType;

        for (int k = first; k < last; ++k) {
            const Pnt3 &P = m_PathPts[k], &Q = m_PathPts[k + 1];
            int f = m_PathFaces[k], g = m_PathFaces[k + 1];
            if (f == g) continue;
            if (!FaceOk(mesh, f) || !FaceOk(mesh, g)) {
                out.clear();
                return false;
            }
            Pnt3 normal = mesh.GetIntersectingPlaneNormal(P, f, Q, g);
            int shared = mesh.GetSharedEdgeOf2Faces(f, g);
            if (shared >= 0) {
                const ZEdge& edge = mesh.GetE(shared);
                Pnt3 x = GetLineFaceIntersectPnt(mesh.GetV(edge.GetIndex(0)).Co3d(), mesh.GetV(edge.GetIndex(1)).Co3d(),
                                                 P, normal);
                line.ipts.push_back(x);
                line.edges.push_back(shared);
                line.ifs.push_back(g);
                continue;
            }
            C3DLine straight;
            Pnt3 view = (mesh.GetF(f).Normal() + mesh.GetF(g).Normal()).Normalize();
            int endFace = g;
            Pnt3 endPt = Q;
            bool made = straight.CreateStraightLineOnModel(view, &mesh, f, P, endFace, endPt, Q, normal, type,
                                                           m_nLayer);
            int c = straight.GetiptCount();
            if (!made || c < 2 || c > 20 || straight.GetedgesCount() != c || straight.GetifsCount() < c - 1) {
                out.clear();
                return false;
            }
            // Its faces run between its crossings; the last crossing goes in once, with g, however many
            // faces the straight line lists.
            for (int m = 0; m < c; ++m) {
                line.ipts.push_back(straight.ipts[m]);
                line.edges.push_back(straight.edges[m]);
                line.ifs.push_back(m < c - 1 ? straight.ifs[m] : g);
            }
        }

        // An edge crossed and at once crossed back is no crossing: drop such pairs (a stack gives the
        // result of removing them repeatedly).
        unsigned top = 0;
        for (unsigned k = 0; k < line.edges.size(); ++k) {
            if (top > 0 && line.edges[top - 1] == line.edges[k]) {
                --top;
                continue;
            }
            line.edges[top] = line.edges[k];
            line.ipts[top] = line.ipts[k];
            line.ifs[top] = line.ifs[k];
            ++top;
        }
        line.edges.resize(top);
        line.ipts.resize(top);
        line.ifs.resize(top);
        if (!line.ipts.empty() && !line.ifs.empty()) line.ifs.pop_back();
        if (!line.ipts.empty() && line.ipts.size() != line.ifs.size() + 1) {
            out.clear();
            return false;
        }
        out.push_back(line);
        first = last;
    }
    return !out.empty();
}

bool C3DSpline::GenerateClinesByCtrlPtsAndCtrlFaces(const ZBaseMesh& mesh, CSeamLine& net, cvector<C3DLine>& out,
                                                    bool dart) {
    return GenerateClines(mesh, &net, out, dart, false);
}

bool C3DSpline::GenerateClinesByCtrlPtsAndCtrlFaces2(const ZBaseMesh& mesh, CSeamLine&, cvector<C3DLine>& out,
                                                     bool dart) {
    return GenerateClines(mesh, nullptr, out, dart, true);
}

// ---- barycentric placement ----

void C3DSpline::ComputerBarycenterInfoOfSpl(const ZBaseMesh& mesh) {
    m_WorkBary.clear();
    for (int k = 0; k < GetCtrlPtCount(); ++k) m_WorkBary.push_back(Bary(mesh, GetCtrlPt(k), GetCtrlFaceIdx(k)));
    for (C3DLine& l : m_Clines) {
        l.baryCenterCoors.clear();
        l.baryCenterCoors.push_back(Bary(mesh, l.cpt[0], l.cf[0]));
        unsigned n = l.ipts.size();
        Pnt3 prev = l.baryCenterCoors.back();
        for (unsigned k = 0; k < n; ++k) {
            // The last crossing (and every crossing of a line without faces) lies in the end face.
            int f = k + 1 < n && k < l.ifs.size() ? l.ifs[k] : l.cf[1];
            if (f != -1) prev = Bary(mesh, l.ipts[k], f);
            l.baryCenterCoors.push_back(prev);
        }
        l.baryCenterCoors.push_back(Bary(mesh, l.cpt[1], l.cf[1]));
    }
}

void C3DSpline::ComputerBarycenterCoor(const ZBaseMesh& mesh) {
    m_WorkBary.clear();
    for (int k = 0; k < GetCtrlPtCount(); ++k) m_WorkBary.push_back(Bary(mesh, GetCtrlPt(k), GetCtrlFaceIdx(k)));
    for (C3DLine& l : m_Clines) l.CalulateBaryCenterCoorOfPoints(mesh);
}

void C3DSpline::RecalPtsFromBaryInfo(const ZBaseMesh& mesh) {
    for (C3DLine& l : m_Clines) l.RecalPtsFromBaryInfo(mesh);
    for (int k = 0; k < GetCtrlPtCount() && k < int(m_WorkBary.size()); ++k) {
        int f = GetCtrlFaceIdx(k);
        if (FaceOk(mesh, f)) SetCtrlPt(k, mesh.GetVertexBy3DBaryInfo(f, m_WorkBary[k]));
    }
}

void C3DSpline::RecomputeCtrlPtsByBarycenter(const ZBaseMesh& mesh) {
    for (int k = 0; k < GetCtrlPtCount() && k < int(m_CtrlBary.size()); ++k) {
        int f = GetCtrlFaceIdx(k);
        if (FaceOk(mesh, f)) SetCtrlPt(k, mesh.GetVertexBy3DBaryInfo(f, m_CtrlBary[k]));
    }
}

}  // namespace qorb
