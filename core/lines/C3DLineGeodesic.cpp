// Cut lines made between two surface points: the plane section through the start point, and the
// geodesic path, of which the shorter is kept; joining two lines end to end; cutting a line into its
// straight segments and into the parts before, between and after points on it.
#include <algorithm>
#include <memory>

#include "core/geodesic/DsweepMmpPtPath.h"
#include "core/geodesic/PreprocessMesh.h"
#include "core/geodesic/ShortestPath.h"
#include "core/geometry/PointIn.h"
#include "core/lines/C3DLine.h"
#include "core/mesh/ZBaseMesh.h"

namespace qorb {

namespace {

bool FaceOk(const ZBaseMesh& m, int f) { return f >= 0 && f < m.GetFSize(); }
bool EdgeOk(const ZBaseMesh& m, int e) { return e >= 0 && e < m.GetESize(); }

// The face both edges border, -1 when none (or an edge id is not an edge).
int SharedFace(const ZBaseMesh& m, int e1, int e2) {
    if (!EdgeOk(m, e1) || !EdgeOk(m, e2)) return -1;
    // Despite the call's name, its result is used as a face id: CreateCline2 stores it in segFace
    // and compares it with faces.
    return m.GetEdgeIdByEdge(e1, e2);
}

// An id that is not a face gives the weights (0, 0, 0) instead of a mesh access, so callers may
// pass -1.
Pnt3 BaryIn(const ZBaseMesh& m, const Pnt3& p, int f) {
    Pnt3 w(0, 0, 0);
    if (FaceOk(m, f)) m.Get3DBaryInfo(p, f, w.x, w.y, w.z);
    return w;
}

// Needs a valid face, since nothing is checked here. The result refers into the mesh and lives no
// longer than it.
const Pnt3& Corner(const ZBaseMesh& m, int f, int i) { return m.GetV(m.GetF(f).GetIndex(i)).Co3d(); }

// False for face -1, so section segments without a face drop out of the searches in CreateCline2.
bool HoldsPoint(const ZBaseMesh& m, int f, const Pnt3& p) {
    return FaceOk(m, f) && IsPtIn3DTriFace(p, Corner(m, f, 0), Corner(m, f, 1), Corner(m, f, 2), false);
}

// Whether f shares with g an edge that has two faces.
bool SharesInnerEdge(const ZBaseMesh& m, int f, int g) {
    if (!FaceOk(m, f) || !FaceOk(m, g)) return false;
    int e = m.GetSharedEdgeOf2Faces(f, g);
    return e >= 0 && m.GetE(e).GetAdjFCount() == 2;
}

void SetFrom(C3DLine& l, unsigned sf, const Pnt3& s, unsigned ef, const Pnt3& e, const Pnt3& normal, int type,
             int layer) {
    l.ClearCline();
    l.cpt[0] = s;
    l.cpt[1] = e;
    l.cf[0] = int(sf);
    l.cf[1] = int(ef);
    l.type = type;
    l.layer = layer;
    l.norm = normal;
}

// Empties only the crossings. The end points, their faces, type, layer and normal set by SetFrom
// stay in the line after a failed walk.
void ClearEdgeLists(C3DLine& l) {
    l.edges.clear();
    l.ipts.clear();
    l.ifs.clear();
}

// The point barycentrics: the start point in cf[0], edge point k in ifs[k] (cf[1] where ifs runs
// out), the end point in cf[1].
void PointBarys(C3DLine& l, const ZBaseMesh& m) {
    l.baryCenterCoors.clear();
    l.baryCenterCoors.push_back(BaryIn(m, l.cpt[0], l.cf[0]));
    for (unsigned k = 0; k < l.ipts.size(); ++k) {
        // With three edge points and two ids in ifs, points 0 and 1 use ifs[0] and ifs[1], and
        // point 2 uses cf[1], the face it enters last. The list ends up with five entries.
        int f = k + 1 < l.ipts.size() && k < l.ifs.size() ? l.ifs[k] : l.cf[1];
        l.baryCenterCoors.push_back(BaryIn(m, l.ipts[k], f));
    }
    l.baryCenterCoors.push_back(BaryIn(m, l.cpt[1], l.cf[1]));
}

// Unlike PointBarys, this pairs ipts[k] with ifs[k] for every k, so ifs must be at least as long
// as ipts. GenerateShortestPathFor2Points ensures that by adding to both lists together.
void GeodesicBarys(C3DLine& l, const ZBaseMesh& m) {
    l.baryCenterCoors.clear();
    l.baryCenterCoors.push_back(BaryIn(m, l.cpt[0], l.cf[0]));
    for (unsigned k = 0; k < l.ipts.size(); ++k) l.baryCenterCoors.push_back(BaryIn(m, l.ipts[k], l.ifs[k]));
    l.baryCenterCoors.push_back(BaryIn(m, l.cpt[1], l.cf[1]));
}

double MeanEdgeLength(const ZBaseMesh& m) {
    if (m.m_meanValid) return m.m_averageEdgeLength;
    // Same value as the mesh's own computation, without storing it into a mesh we only read.
    if (m.GetESize() == 0) return 3.0;
    double sum = 0;
    for (int e = 0; e < m.GetESize(); ++e)
        sum += (m.GetV(m.GetE(e).p(1)).Co3d() - m.GetV(m.GetE(e).p(0)).Co3d()).GetLength();
    return sum / m.GetESize();
}

// A picked point moved off a vertex or an edge of its face, so the sweep starts inside the face.
Pnt3 SweepPoint(const ZBaseMesh& m, int f, const Pnt3& p) {
    const Pnt3 a = Corner(m, f, 0), b = Corner(m, f, 1), c = Corner(m, f, 2);
    int which = -1;
    int rel = GetPointTriangleRelationShip(a, b, c, p, which);
    const Pnt3 v[3] = {a, b, c};
    if (rel == 0 && which >= 0 && which < 3) {
        // For corner 0 the target is the middle of the side between corners 1 and 2. A thousandth
        // of the way there leaves the corner without moving the point noticeably.
        Pnt3 mid = (v[(which + 1) % 3] + v[(which + 2) % 3]) * 0.5;
        return p + (mid - p) * 0.001;
    }
    // Edge i is taken to run from corner i to corner i + 1, so the corner opposite is i + 2. For
    // edge 1 the point moves towards corner 0.
    if (rel == 1 && which >= 0 && which < 3) return p + (v[(which + 2) % 3] - p) * 0.001;
    return p;
}

}  // namespace

bool C3DLine::Create(const ZBaseMesh* mesh, unsigned sf, const Pnt3& s, unsigned ef, const Pnt3& e, Pnt3 normal,
                     int type, int layer) {
    return CreateCline2(mesh, sf, s, ef, e, normal, type, layer);
}

// Cuts the mesh with the plane through s, finds the section's segments in the two faces and copies
// the crossings between them into ipts and edges. ifs[k] is the face between crossings k and k +
// 1, so a line with crossings has one face fewer than it has edges.
bool C3DLine::CreateCline2(const ZBaseMesh* mesh, unsigned sf, const Pnt3& s, unsigned ef, const Pnt3& e,
                           Pnt3 normal, int type, int layer) {
    if (!mesh || sf >= unsigned(mesh->GetFSize()) || ef >= unsigned(mesh->GetFSize())) return false;
    const ZBaseMesh& m = *mesh;
    if (sf == ef) {
        // The limit is on the squared distance, so end points in one face must be at least 0.001
        // apart.
        if ((s - e).SquareMagnitude() < 1e-6) return false;
        SetFrom(*this, sf, s, ef, e, normal, type, layer);
        PointBarys(*this, m);
        return true;
    }

    cvector<Pnt3> pts;
    cvector<int> eds;
    if (!m.IntersectMeshWithPlane(s, int(sf), normal, pts, eds, false) || pts.empty() || eds.size() != pts.size())
        return false;
    // The returns above leave the line as it was; a failure from here on leaves the new end points
    // in it.
    SetFrom(*this, sf, s, ef, e, normal, type, layer);

    // A section that starts on a border edge, or on no edge at all, is treated as open and must
    // not be walked round its ends.
    const bool open = !EdgeOk(m, eds[0]) || m.GetE(eds[0]).GetAdjFCount() < 2;
    // Closed sections repeat their first point at the end: drop it and take the rest cyclically.
    cvector<Pnt3> Q;
    cvector<int> E;
    if (open) {
        Q = pts;
        E = eds;
    } else {
        // Five points whose fifth repeats the first give N = 4, and the stretch from Q[3] back to
        // Q[0] is the fourth segment.
        for (unsigned k = 1; k < pts.size(); ++k) {
            Q.push_back(pts[k]);
            E.push_back(eds[k]);
        }
    }
    const int N = int(Q.size());
    if (N < 1) return false;
    // Segment k runs from Q[k] to Q[k + 1] (cyclically for a closed section).
    const int nSeg = open ? N - 1 : N;
    cvector<int> segFace;
    for (int k = 0; k < nSeg; ++k) segFace.push_back(SharedFace(m, E[k], E[(k + 1) % N]));

    // Prefers the picked face itself. A point on an edge may have been picked in a face the
    // section does not pass through, so otherwise the last section face that holds the point and
    // borders the picked face across an inner edge stands in. -1 means neither was found.
    auto sectionFace = [&](int face, const Pnt3& p) {
        for (int k = 0; k < nSeg; ++k)
            if (segFace[k] == face) return face;
        int found = -1;
        for (int k = 0; k < nSeg; ++k)
            if (HoldsPoint(m, segFace[k], p) && SharesInnerEdge(m, segFace[k], face)) found = segFace[k];
        return found;
    };
    const int F0 = sectionFace(int(sf), s), F1 = sectionFace(int(ef), e);
    if (F0 == -1 || F1 == -1) {
        ClearEdgeLists(*this);
        return false;
    }
    // Segments of the two faces: scanning from the first, each face's latest segment until both are seen.
    int a = -1, b = -1;
    // If F0 holds segments 1 and 3 and F1 holds segment 5, the scan stops at 5 with a = 3 and b =
    // 5.
    for (int k = 0; k < nSeg; ++k) {
        if (segFace[k] == F0) a = k;
        if (segFace[k] == F1) b = k;
        if (a != -1 && b != -1) break;
    }
    if (a == -1 || b == -1) return false;

    bool forward;
    // Counts forward steps round the closed section. With N = 10, sa = 8 and sb = 1, st is 9 and
    // en is 2, which gives 3 steps. Equal segments count as a full round of N, not as 0.
    auto stepCount = [&](int sa, int sb) {
        int st = (sa + 1) % N, en = (sb + 1) % N;
        return en > st ? en - st : N - st + en;
    };
    if (open)
        forward = a <= b;
    else
        forward = stepCount(a, b) < N / 2;

    // The control faces: the last scanned face holding the start point, the first holding the end point.
    {
        // A control point on an edge or corner is held by several faces along the walk. Moving a
        // forward and b back drops the crossings that lie at that point: if segment 3 also holds
        // s, a goes from 2 to 3 and Q[3] is not stored.
        int len = open ? (forward ? b - a : a - b) : (forward ? (b - a + N) % N : (a - b + N) % N);
        int c0 = -1, c1 = -1, pa = a, pb = b;
        for (int i = 0; i <= len; ++i) {
            int k = forward ? (a + i) % nSeg : (a - i + nSeg) % nSeg;
            if (HoldsPoint(m, segFace[k], s)) {
                c0 = segFace[k];
                pa = k;
            }
        }
        for (int i = 0; i <= len; ++i) {
            int k = forward ? (a + i) % nSeg : (a - i + nSeg) % nSeg;
            if (HoldsPoint(m, segFace[k], e)) {
                c1 = segFace[k];
                pb = k;
                break;
            }
        }
        cf[0] = c0 != -1 ? c0 : F0;
        cf[1] = c1 != -1 ? c1 : F1;
        a = c0 != -1 ? pa : a;
        b = c1 != -1 ? pb : b;
    }
    // With both ends in one face the line is straight and needs no crossings.
    if (cf[0] == cf[1]) {
        PointBarys(*this, m);
        return true;
    }
    if (!open) {
        // The walk starts and ends at the control faces' own segments.
        a = b = -1;
        for (int k = 0; k < nSeg; ++k) {
            if (segFace[k] == cf[0]) a = k;
            if (segFace[k] == cf[1]) b = k;
            if (a != -1 && b != -1) break;
        }
        if (a == -1 || b == -1) {
            ClearEdgeLists(*this);
            return false;
        }
        // The segments may have moved with the control faces, so the direction is chosen again
        // from the new step count.
        forward = stepCount(a, b) < N / 2;
    }

    if (open) {
        // Segment a ends at Q[a + 1] and segment b starts at Q[b]. For a = 2 and b = 5 the
        // crossings are Q[3], Q[4] and Q[5], with the faces of segments 3 and 4 between them.
        if (a < b) {
            for (int k = a + 1; k <= b; ++k) {
                ipts.push_back(Q[k]);
                edges.push_back(E[k]);
                if (k < b) ifs.push_back(segFace[k]);
            }
        } else if (a > b) {
            // Walking back, segment a is left through Q[a] and segment b is entered through Q[b +
            // 1]. The face between Q[k] and Q[k - 1] is that of segment k - 1.
            for (int k = a; k >= b + 1; --k) {
                ipts.push_back(Q[k]);
                edges.push_back(E[k]);
                if (k > b + 1) ifs.push_back(segFace[k - 1]);
            }
        }
        // A segment whose two edges share no face breaks the path over the surface, so the whole
        // line is refused.
        for (int f : ifs)
            if (f == -1) {
                ClearEdgeLists(*this);
                return false;
            }
    } else {
        const int st = (a + 1) % N, en = (b + 1) % N;
        // Rebuilds the crossing lists in the given direction. It clears them first, so it can be
        // called again to replace the first result. It fails on a segment without a face or past
        // 10000 crossings.
        auto walk = [&](bool fwd) {
            ClearEdgeLists(*this);
            int steps = 0;
            if (fwd) {
                for (int j = st; j != en; j = (j + 1) % N) {
                    if (++steps > 10000) return false;
                    ipts.push_back(Q[j]);
                    edges.push_back(E[j]);
                    ifs.push_back(segFace[j]);
                }
                // The last face added is that of segment b, which the line ends in. cf[1] already
                // holds it, so ifs keeps only the faces between crossings.
                if (!ifs.empty()) ifs.pop_back();
            } else {
                // st - 1 is a, so the backward walk starts at Q[a] and ends with Q[b + 1]
                // included. With N = 10, a = 1 and b = 8 it stores Q[1], Q[0] and Q[9].
                int j = (st - 1 + N) % N;
                const int last = en;
                for (;;) {
                    if (++steps > 10000) return false;
                    ipts.push_back(Q[j]);
                    edges.push_back(E[j]);
                    if (j == last) break;
                    const int next = (j - 1 + N) % N;
                    ifs.push_back(segFace[next]);  // the segment from Q[next] to Q[j]
                    j = next;
                }
            }
            for (int f : ifs)
                if (f == -1) return false;
            return true;
        };
        if (!walk(forward)) {
            ClearEdgeLists(*this);
            return false;
        }
        // Fewer steps need not mean a shorter way, because the segments differ in length. P is the
        // length of the whole section and L that of the line as walked.
        double P = 0;
        for (int j = 0; j + 1 < N; ++j) P += (Q[j + 1] - Q[j]).GetLength();
        double closing = (Q[N - 1] - Q[0]).GetLength();
        if (closing > 0.001) P += closing;
        const double L = GetLength();
        // With P = 10 and L = 7 the other way round measures 3, so the lists are rebuilt in the
        // opposite direction.
        if (P - L < L && !walk(!forward)) {
            ClearEdgeLists(*this);
            return false;
        }
    }

    // The line must leave the start point towards the end point.
    const Pnt3 d = e - s;
    const double T = 0.2 * MeanEdgeLength(m);
    // With a mean edge length of 2, T is 0.4. End points closer than that skip the test, as the
    // direction between them says little.
    if (d.GetLength() > T) {
        // Only one crossing decides: the last along the line that is farther than T from s. It
        // must not lie behind s as seen towards e.
        for (unsigned k = ipts.size(); k-- > 0;) {
            if ((ipts[k] - s).GetLength() <= T) continue;
            if ((ipts[k] - s).dotmultiple(d) < 0) {
                ClearEdgeLists(*this);
                return false;
            }
            break;
        }
    }
    // An edge point on a control point would give a stretch of length 0.
    if (!ipts.empty()) {
        const unsigned n = ipts.size();
        // The test is for exact equality. The crossing moves 1e-5 towards its neighbour, or
        // towards the other control point when it is the only one. This must come before
        // PointBarys, which reads the moved points.
        if ((ipts[0] - cpt[0]).SquareMagnitude() == 0) {
            Pnt3 to = n > 1 ? ipts[1] : cpt[1];
            ipts[0] = ipts[0] + (to - ipts[0]).Normalize() * 1e-5;
        }
        if ((ipts[n - 1] - cpt[1]).SquareMagnitude() == 0) {
            Pnt3 to = n > 1 ? ipts[n - 2] : cpt[0];
            ipts[n - 1] = ipts[n - 1] + (to - ipts[n - 1]).Normalize() * 1e-5;
        }
    }
    PointBarys(*this, m);
    // Keeps the rule that ifs is one shorter than edges. Two different faces without a crossing
    // between them also fail here, since 0 + 1 is not 0.
    if (ifs.size() + 1 != edges.size()) {
        ClearEdgeLists(*this);
        return false;
    }
    return true;
}

// Measures the plane section as R, then sweeps a working mesh for the edge path length D and the
// exact path length G. The exact path is kept unless the section is shorter; when the exact sweep
// fails, the section is used only if it is shorter than D.
bool C3DLine::GenerateShortestPathFor2Points(const ZBaseMesh* mesh, unsigned sf, const Pnt3& s, unsigned ef,
                                             const Pnt3& e, const Pnt3& normal, int type, int layer, bool measure) {
    if (!mesh || sf >= unsigned(mesh->GetFSize()) || ef >= unsigned(mesh->GetFSize())) return false;
    // This limit is on the distance itself, so it accepts shorter lines within a face than
    // CreateCline2 does.
    if ((s - e).GetLength() < 1e-6) return false;
    const ZBaseMesh& m = *mesh;
    measureLine = measure;
    SetFrom(*this, sf, s, ef, e, normal, type, layer);
    if (sf == ef) {
        GeodesicBarys(*this, m);
        return true;
    }

    double R = -1;
    {
        // The section is built in a copy, so only its length comes out of this step. R stays -1
        // when no section is found.
        C3DLine section(*this);
        if (section.Create(mesh, sf, s, ef, e, normal, type, layer)) R = section.GetLength();
    }
    SetFrom(*this, sf, s, ef, e, normal, type, layer);

    // Only the sweeps use the moved points; the line keeps s and e as given.
    const Pnt3 s1 = SweepPoint(m, int(sf), s), e1 = SweepPoint(m, int(ef), e);
    ZBaseMesh* raw = nullptr;
    int from = -1, to = -1, split1 = -1, split2 = -1;
    // The working mesh is only read from `mesh`; the sweeps own nothing.
    bool made = PreprocessMesh(const_cast<ZBaseMesh*>(mesh), raw, from, to, split1, split2, sf, s1, ef, e1);
    // Takes ownership at once, so the working mesh is freed on every way out, also when the
    // preparation reports failure.
    std::unique_ptr<ZBaseMesh> work(raw);
    double D = 0, G = 0;
    cvector<Pnt3> pathPts;
    cvector<int> v1s, v2s, pathFaces;
    if (made && work) {
        CShortestPath edgePath;
        edgePath.CleanData();
        edgePath.SetData(work.get(), from, to);
        edgePath.DoDSweep();
        D = edgePath.GetShortestPathLength();
        CDsweepMmpPtPath exact;
        exact.CleanData();
        exact.SetData(work.get(), from, to);
        if (R > 0)
            exact.DoDSweep(R);
        else
            exact.DoDSweep();
        // The lists are filled only on success, so an empty pathPts below stands for a failed
        // sweep.
        if (exact.IsSweepSuccess()) {
            pathPts = exact.GetShortestPathPoint();
            v1s = exact.GetShortestPathEdgeV1ID();
            v2s = exact.GetShortestPathEdgeV2ID();
            pathFaces = exact.GetShortestPathFaceID();
            G = exact.GetShortestPathLength();
        }
    }
    // The path has been copied into local lists and both sweeps are out of scope, so nothing here
    // needs the working mesh any longer.
    work.reset();

    if (!pathPts.empty()) {
        // A section of length 9.8 beats a path of 10. At equal lengths the exact path stays.
        if (R > 0 && R < G) return Create(mesh, sf, s, ef, e, normal, type, layer);
        const int nV = m.GetVSize();
        const unsigned n = std::min({pathPts.size(), v1s.size(), v2s.size(), pathFaces.size()});
        for (unsigned k = 0; k < n; ++k) {
            const int a = v1s[k], b = v2s[k];
            // Vertex ids past the mesh's own exist only in the working mesh, so a crossing there
            // has no edge to record.
            if (a < 0 || b < 0 || a > nV - 1 || b > nV - 1) continue;
            int f = pathFaces[k];
            // Maps faces of the working mesh back. With split1 = 100 and split2 = 103, face 101
            // becomes sf, 104 becomes ef and 57 stays.
            if (f >= split1 && f < split2)
                f = int(sf);
            else if (f >= split2)
                f = int(ef);
            int edge = -1;
            const ZVert& va = m.GetV(a);
            // The sweep names an edge by its two vertices, so its id is searched for among the
            // edges at a, for one that also has b as an end.
            for (int j = va.GetAdjESize(); j-- > 0;) {
                const int c = va.AdjE(j);
                if (!EdgeOk(m, c)) continue;
                if (m.GetE(c).p(0) == b || m.GetE(c).p(1) == b) {
                    edge = c;
                    break;
                }
            }
            // A point without an edge of the mesh would put -1 into the edge list.
            if (edge == -1) continue;
            // The three lists grow together, so here ifs is as long as ipts, not one shorter as in
            // a plane section.
            ipts.push_back(pathPts[k]);
            ifs.push_back(f);
            edges.push_back(edge);
        }
        GeodesicBarys(*this, m);
        return true;
    }
    // Without a working mesh D is still 0, so no section can be below it and the call fails with a
    // line that has no crossings.
    if (R <= 0 || R >= D) {
        SetFrom(*this, sf, s, ef, e, normal, type, layer);
        return false;
    }
    return Create(mesh, sf, s, ef, e, normal, type, layer);
}

// Crossings P0, P1, P2 with faces F0, F1 between them become P2, P1, P0 with F1, F0, so each face
// still lies between its two crossings.
void C3DLine::ReverseCline() {
    std::swap(cpt[0], cpt[1]);
    std::swap(cf[0], cf[1]);
    std::reverse(edges.begin(), edges.end());
    std::reverse(ipts.begin(), ipts.end());
    std::reverse(ifs.begin(), ifs.end());
}

// Appends the other line to this one where two ends meet, turning either line round if needed.
// whichEnd picks this line's end (1), its start (0) or whichever fits (-1); directOnly allows only
// a join that needs no turning.
bool C3DLine::Merge2Clines(const C3DLine& otherIn, bool directOnly, int whichEnd) {
    if (otherIn.cf[0] == -1 || otherIn.cf[1] == -1) return false;
    // Ends meet when they are in the same face and less than 1e-4 apart, as the limit is on the
    // squared distance.
    auto meet = [](const Pnt3& p, int f, const Pnt3& q, int g) { return f == g && (p - q).SquareMagnitude() < 1e-8; };
    const bool a = meet(cpt[1], cf[1], otherIn.cpt[0], otherIn.cf[0]);
    const bool b = meet(cpt[1], cf[1], otherIn.cpt[1], otherIn.cf[1]);
    const bool c = meet(cpt[0], cf[0], otherIn.cpt[0], otherIn.cf[0]);
    const bool d = meet(cpt[0], cf[0], otherIn.cpt[1], otherIn.cf[1]);
    bool reverseThis = false, reverseOther = false;
    if (whichEnd == -1) {
        if (a) {
        } else if (!directOnly && b) {
            reverseOther = true;
        } else if (!directOnly && c) {
            reverseThis = true;
        } else if (!directOnly && d) {
            reverseThis = reverseOther = true;
        } else {
            return false;
        }
    } else if (whichEnd == 1) {
        if (a) {
        } else if (!directOnly && b) {
            reverseOther = true;
        } else {
            return false;
        }
    } else if (whichEnd == 0) {
        // A join at this line's start has to turn this line round, which directOnly forbids.
        if (directOnly) return false;
        if (c)
            reverseThis = true;
        else if (d)
            reverseThis = reverseOther = true;
        else
            return false;
    } else {
        return false;
    }
    // Every refusal has returned by now, so a failed merge changes nothing. The other line is
    // copied because it may have to be turned.
    C3DLine other(otherIn);
    if (reverseThis) ReverseCline();
    if (reverseOther) other.ReverseCline();

    // A line without crossings is taken to lie in the joint face, so only the end point moves and
    // cf[1] stays.
    if (other.ipts.empty()) {
        cpt[1] = other.cpt[1];
        return true;
    }
    cf[1] = other.cf[1];
    cpt[1] = other.cpt[1];
    if (other.ipts.size() == 1) {
        if (!ipts.empty()) {
            // If this line crosses edges 4 and 7 with face 12 between them, and the other crosses
            // 7 back into 12, the result crosses only 4 and ends in face 12.
            if (!edges.empty() && !other.edges.empty() && edges.back() == other.edges[0]) {
                // The joined line would cross the same edge back: drop the doubled crossing.
                if (!ifs.empty()) ifs.pop_back();
                edges.pop_back();
                ipts.pop_back();
            } else {
                if (!other.edges.empty()) edges.push_back(other.edges[0]);
                ipts.push_back(other.ipts[0]);
                // The joint face now lies between two crossings, so it moves into ifs.
                ifs.push_back(other.cf[0]);
            }
        } else {
            if (!other.edges.empty()) edges.push_back(other.edges[0]);
            ipts.push_back(other.ipts[0]);
        }
        return true;
    }
    // This line lies in the joint face, so the other's crossings are taken as they are and cf[0]
    // stays the start face.
    if (ipts.empty()) {
        edges = other.edges;
        ipts = other.ipts;
        ifs = other.ifs;
        return true;
    }
    int otherStart = other.cf[0];
    // Cancels crossings that go back over the same edges. Edges 4, 7, 9 joined to 9, 7, 5 leave 4
    // and 5, and otherStart ends as the face between 7 and 5, which then links the two parts.
    while (!edges.empty() && !other.edges.empty() && edges.back() == other.edges[0]) {
        edges.pop_back();
        if (!ipts.empty()) ipts.pop_back();
        if (!ifs.empty()) ifs.pop_back();
        other.edges.erase(other.edges.begin());
        if (!other.ipts.empty()) other.ipts.erase(other.ipts.begin());
        if (!other.ifs.empty()) {
            otherStart = other.ifs[0];
            other.ifs.erase(other.ifs.begin());
        }
    }
    if (!ipts.empty() && !other.ipts.empty()) {
        ifs.push_back(otherStart);
        for (const Pnt3& p : other.ipts) ipts.push_back(p);
        for (int edge : other.edges) edges.push_back(edge);
        for (int f : other.ifs) ifs.push_back(f);
    }
    return true;
}

// n crossings give n + 1 segments. With two, they lie in cf[0], ifs[0] and cf[1]. out is replaced
// here, while the three part methods below append to it.
bool C3DLine::GetSegmentsOfCline(cvector<_LineSegment>& out) const {
    out.clear();
    const unsigned n = ipts.size();
    auto add = [&](const Pnt3& p, const Pnt3& q, int f) { out.push_back(_LineSegment{p, q, f}); };
    if (n == 0) {
        add(cpt[0], cpt[1], cf[0]);
        return true;
    }
    add(cpt[0], ipts[0], cf[0]);
    for (unsigned k = 0; k + 1 < n; ++k) add(ipts[k], ipts[k + 1], k < ifs.size() ? ifs[k] : -1);
    add(ipts[n - 1], cpt[1], cf[1]);
    return !out.empty();
}

// Cuts at the first segment in the given face; p itself is not checked against that segment. The
// result only says whether out holds anything, so pass it empty to learn whether the face was
// found.
bool C3DLine::GetFrontPartOfCLine(const Pnt3& p, int face, cvector<_LineSegment>& out) const {
    if (ipts.empty()) {
        out.push_back(_LineSegment{cpt[0], p, cf[0]});
        return true;
    }
    cvector<_LineSegment> segs;
    GetSegmentsOfCline(segs);
    for (unsigned b = 0; b < segs.size(); ++b) {
        if (segs[b].face != face) continue;
        for (unsigned k = 0; k < b; ++k) out.push_back(segs[k]);
        out.push_back(_LineSegment{segs[b].start, p, face});
        break;
    }
    return !out.empty();
}

bool C3DLine::GetBackPartOfCLine(const Pnt3& p, int face, cvector<_LineSegment>& out) const {
    if (ipts.empty()) {
        out.push_back(_LineSegment{p, cpt[1], cf[0]});
        return true;
    }
    cvector<_LineSegment> segs;
    GetSegmentsOfCline(segs);
    unsigned i = 0;
    while (i < segs.size() && segs[i].face != face) ++i;
    // When no segment lies in the face the whole line is returned, whereas GetFrontPartOfCLine
    // adds nothing in that case.
    if (i == segs.size()) {
        for (const _LineSegment& sg : segs) out.push_back(sg);
    } else {
        out.push_back(_LineSegment{p, segs[i].end, face});
        for (unsigned k = i + 1; k < segs.size(); ++k) out.push_back(segs[k]);
    }
    return !out.empty();
}

bool C3DLine::GetMiddlePartOfCLine(const Pnt3& p1In, const Pnt3& p2In, int f1In, int f2In,
                                   cvector<_LineSegment>& out) const {
    if (ipts.empty()) {
        out.push_back(_LineSegment{p1In, p2In, cf[0]});
        return true;
    }
    cvector<_LineSegment> segs;
    GetSegmentsOfCline(segs);
    int i1 = -1, i2 = -1;
    for (unsigned k = 0; k < segs.size(); ++k) {
        if (segs[k].face == f1In) i1 = int(k);
        if (segs[k].face == f2In) i2 = int(k);
        if (i1 != -1 && i2 != -1) break;
    }
    // A face that holds no segment of the line gives no part.
    if (i1 == -1 || i2 == -1) return !out.empty();
    Pnt3 p1 = p1In, p2 = p2In;
    // The part runs in the line's own direction, so the points swap together with their segments.
    // Within one segment the caller's order is kept.
    if (i2 < i1) {
        std::swap(i1, i2);
        std::swap(p1, p2);
    }
    if (i1 == i2) {
        out.push_back(_LineSegment{p1, p2, segs[i1].face});
    } else {
        // For segments 1 and 4 this gives p1 to the end of 1, then 2 and 3 whole, then the start
        // of 4 to p2.
        out.push_back(_LineSegment{p1, segs[i1].end, segs[i1].face});
        for (int k = i1 + 1; k < i2; ++k) out.push_back(segs[k]);
        out.push_back(_LineSegment{segs[i2].start, p2, segs[i2].face});
    }
    return !out.empty();
}

}  // namespace qorb
