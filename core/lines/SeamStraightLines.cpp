// Straight cut lines: the trace of a plane through the start point, walked face by face over the mesh
// until it reaches the end face or leaves the mesh at an open boundary.
#include <algorithm>
#include <cmath>

#include "core/geometry/Distance.h"
#include "core/lines/C3DLine.h"
#include "core/lines/StraightWalk.h"
#include "core/mesh/ZBaseMesh.h"

namespace qorb {

namespace walk {

// The signed distances da and db of the edge ends from the plane through s decide. An end lying in
// the plane counts as crossed if the other end is off it; an edge wholly in the plane does not
// count, which also keeps the divisor below above zero.
bool EdgeCrossed(const ZBaseMesh& mesh, int e, const Pnt3& n, const Pnt3& s, Pnt3& q) {
    const ZEdge& E = mesh.GetE(e);
    const Pnt3& a = mesh.GetV(E.GetIndex(0)).Co3d();
    const Pnt3& b = mesh.GetV(E.GetIndex(1)).Co3d();
    const double da = n.dotmultiple(s - a), db = n.dotmultiple(s - b);
    const bool crossed = (da > 0 && db <= 0) || (da >= 0 && db < 0) || (da <= 0 && db > 0) || (da < 0 && db >= 0);
    if (!crossed) return false;
    // The share of the edge from a to the plane: da = 3 and db = -1 give t = 0.75. The length of n
    // cancels out.
    const double t = std::fabs(da) / (std::fabs(da) + std::fabs(db));
    q = a + (b - a) * t;
    return true;
}

// The walks read -1 from here as an open boundary, where the edge has no second face.
int FaceAcross(const ZBaseMesh& mesh, int e, int f) {
    const ZEdge& E = mesh.GetE(e);
    return E.GetFIdx(0) == f ? E.GetFIdx(1) : E.GetFIdx(0);
}

// If the plane misses the start face or only touches it from one side, s is moved along n until
// the plane cuts slightly into the face. Corner distances 0, 2 and 3 move s by 0.00001, and the
// plane then separates the first corner from the other two. The distances serve as step lengths,
// so n should have unit length.
Pnt3 NudgeStart(const ZBaseMesh& mesh, int f, const Pnt3& s, const Pnt3& n) {
    double d[3];
    for (int k = 0; k < 3; ++k) d[k] = n.dotmultiple(mesh.GetV(mesh.GetF(f).GetIndex(k)).Co3d() - s);
    const double lo = std::min({d[0], d[1], d[2]}), hi = std::max({d[0], d[1], d[2]});
    if (lo >= 0 && hi > 0) return s + n * (lo + 0.00001);
    if (lo < 0 && hi < 0) return s + n * (hi - 0.00001);
    return s;
}

// Appends to P and E in step, so P[i] always lies on edge E[i]. The result is the total size of P,
// so the count fits the face only if the lists come in empty. A limit of 0 or less means no limit.
int StartCrossings(const ZBaseMesh& mesh, int f, const Pnt3& n, const Pnt3& s, cvector<Pnt3>& P, cvector<int>& E,
                   int limit) {
    for (int k = 0; k < 3 && (limit <= 0 || int(P.size()) < limit); ++k) {
        const int e = mesh.GetF(f).GetEdgeRef(k);
        Pnt3 q;
        if (e < 0 || e >= mesh.GetESize() || !EdgeCrossed(mesh, e, n, s, q)) continue;
        P.push_back(q);
        E.push_back(e);
    }
    return int(P.size());
}

// Takes the first crossed edge other than the one the walk came in by; without that exclusion it
// would turn straight back. At -1 nothing has been appended.
int StepThrough(const ZBaseMesh& mesh, int f, int lastEdge, const Pnt3& n, const Pnt3& s, cvector<Pnt3>& P,
                cvector<int>& E) {
    for (int k = 0; k < 3; ++k) {
        const int e = mesh.GetF(f).GetEdgeRef(k);
        if (e == lastEdge || e < 0 || e >= mesh.GetESize()) continue;
        Pnt3 q;
        if (!EdgeCrossed(mesh, e, n, s, q)) continue;
        P.push_back(q);
        E.push_back(e);
        return e;
    }
    return -1;
}

}  // namespace walk

namespace {

// Ends a walk that makes no progress: where StepThrough finds no way out, the loop stays at the
// same face until this count is used up.
constexpr int kStepLimit = 100000;

bool FaceIn(const ZBaseMesh& mesh, int f) { return f >= 0 && f < mesh.GetFSize(); }

// Start nudge, the crossings of the start face and the direction choice shared by both walks.
// P[1] and E[1] are where the walk leaves the start face.
bool LeaveStartFace(const ZBaseMesh& mesh, int startFace, Pnt3& s, const Pnt3& dirPt, const Pnt3& n,
                    cvector<Pnt3>& P, cvector<int>& E) {
    // The caller's s is changed, so the shifted point becomes the start of the line and later
    // steps cut with the same shifted plane.
    s = walk::NudgeStart(mesh, startFace, s, n);
    // A single crossing cannot give a direction; treat it like none.
    if (walk::StartCrossings(mesh, startFace, n, s, P, E, 0) < 2) return false;
    // The exit is the crossing on the side of dirPt. Both lists are swapped together to keep each
    // point with its edge.
    if ((dirPt - s).dotmultiple(P[1] - P[0]) < 0) {
        std::swap(P[0], P[1]);
        std::swap(E[0], E[1]);
    }
    return true;
}

// Fills the line after a walk that left the mesh at an open boundary: the last crossing becomes the
// end point. nearTest: refuse a walk of two crossings whose exit coincides with the start point.
bool FillBoundaryExit(C3DLine& line, const ZBaseMesh& mesh, const Pnt3& s, int startFace, const cvector<Pnt3>& P,
                      const cvector<int>& E, bool nearTest, int& endFace, Pnt3& endPt) {
    const int n = int(P.size());
    int lastFace = startFace;
    // Despite its name, the call gives the face that two edges share, here the last one crossed.
    // With two crossings the walk never left the start face.
    if (n > 2) lastFace = mesh.GetEdgeIdByEdge(E[n - 2], E[n - 1]);
    if (n == 2 && nearTest && Is2PtsVeryNear(s, P[1])) return false;
    line.cpt[1] = P[n - 1];
    // P[0] lies behind the start and is not used. With four crossings, P[1] and P[2] become inner
    // points with one face between their edges, and P[3] is the end.
    for (int i = 1; i <= n - 2; ++i) {
        line.ipts.push_back(P[i]);
        line.edges.push_back(E[i]);
        if (i <= n - 3) line.ifs.push_back(mesh.GetEdgeIdByEdge(E[i], E[i + 1]));
    }
    line.cf[1] = lastFace;
    endFace = lastFace;
    endPt = P[n - 1];
    return true;
}

// The clearing has to come first, since the callers append to ipts, edges and ifs.
void StartLine(C3DLine& line, const Pnt3& s, int startFace, const Pnt3& normal, int type, int layer) {
    line.ClearCline();
    line.cpt[0] = s;
    line.cf[0] = startFace;
    line.type = type;
    line.layer = layer;
    line.norm = normal;
}

}  // namespace

// There are three ways to succeed: both points in one face give a direct line, reaching endFace
// ends the line at endPt, and leaving at an open boundary overwrites endFace and endPt with the
// exit. The point dirPt only chooses the direction of the walk.
bool C3DLine::CreateStraightLineOnModel(const Pnt3& viewDir, const ZBaseMesh* mesh, int startFace, Pnt3 startPt,
                                        int& endFace, Pnt3& endPt, const Pnt3& dirPt, const Pnt3& normal, int type,
                                        int layer) {
    if (!mesh || !FaceIn(*mesh, startFace)) return false;
    const ZBaseMesh& m = *mesh;
    if (startFace == endFace) {
        // The limit is on the squared length, so points closer than 0.001 give no line.
        if ((startPt - endPt).SquareMagnitude() < 1e-6) return false;
        StartLine(*this, startPt, startFace, normal, type, layer);
        cpt[1] = endPt;
        cf[1] = endFace;
        return true;
    }

    Pnt3 s = startPt;
    cvector<Pnt3> P;
    cvector<int> E;
    if (!LeaveStartFace(m, startFace, s, dirPt, normal, P, E)) return false;
    int lastEdge = E[1];
    int next = walk::FaceAcross(m, lastEdge, startFace);
    int lastFace = startFace;
    for (int steps = 0;;) {
        if (++steps > kStepLimit) return false;
        // The end face may already be the neighbour of the start face, so this is tested before
        // stepping.
        if (next == -1 || next == endFace) break;
        // An invisible face on the way refuses the whole line.
        if (!FaceIn(m, next) || !m.GetF(next).GetVisible()) return false;
        lastFace = next;
        const int e = walk::StepThrough(m, next, lastEdge, normal, s, P, E);
        if (e != -1) {
            lastEdge = e;
            next = walk::FaceAcross(m, e, lastFace);
        }
        if (next == endFace || lastEdge == E[0]) break;
    }

    if (lastEdge == E[0]) return false;  // the trace closed on itself
    const int n = int(P.size());
    if (next == -1) {
        // An exit through a face whose normal points against viewDir is refused, before the line
        // is cleared.
        if (m.GetF(lastFace).Normal().dotmultiple(viewDir) < 0) return false;
        StartLine(*this, s, startFace, normal, type, layer);
        return FillBoundaryExit(*this, m, s, startFace, P, E, true, endFace, endPt);
    }
    StartLine(*this, s, startFace, normal, type, layer);
    cpt[1] = endPt;
    cf[1] = endFace;
    // The end is endPt and not a crossing, so the last crossing is an inner point too. Three
    // crossings give two inner points, two edges and one face between them.
    for (int i = 1; i <= n - 1; ++i) {
        ipts.push_back(P[i]);
        edges.push_back(E[i]);
        if (i <= n - 2) ifs.push_back(m.GetEdgeIdByEdge(E[i], E[i + 1]));
    }
    return true;
}

// Here endPt gives the direction on the way in and receives the exit on the way out. The walk has
// no end face to stop at and succeeds only at an open boundary. Invisible faces may be passed;
// only the last face has to be visible.
bool C3DLine::CreateStraightLineOutModel(const Pnt3& viewDir, const ZBaseMesh* mesh, int startFace, Pnt3 startPt,
                                         int& endFace, Pnt3& endPt, const Pnt3& normal, int type, int layer) {
    if (!mesh || !FaceIn(*mesh, startFace)) return false;
    const ZBaseMesh& m = *mesh;
    Pnt3 s = startPt;
    cvector<Pnt3> P;
    cvector<int> E;
    if (!LeaveStartFace(m, startFace, s, endPt, normal, P, E)) return false;
    int lastEdge = E[1];
    int next = walk::FaceAcross(m, lastEdge, startFace);
    // The walk would end inside the start face at the start point itself. Testing it here is why
    // FillBoundaryExit is called without its own near test.
    if (next == -1 && Is2PtsVeryNear(s, P[1])) return false;
    int lastFace = startFace;
    for (int steps = 0;;) {
        if (++steps > kStepLimit) return false;
        if (next == -1) break;
        if (!FaceIn(m, next)) return false;
        lastFace = next;
        const int e = walk::StepThrough(m, next, lastEdge, normal, s, P, E);
        if (e != -1) {
            lastEdge = e;
            next = walk::FaceAcross(m, e, lastFace);
        }
        if (lastEdge == E[0]) break;
    }
    // Coming back to the edge behind the start means that the section is closed and has no exit.
    if (lastEdge == E[0] || next != -1) return false;
    if (m.GetF(lastFace).Normal().dotmultiple(viewDir) < 0 || !m.GetF(lastFace).GetVisible()) return false;
    StartLine(*this, s, startFace, normal, type, layer);
    return FillBoundaryExit(*this, m, s, startFace, P, E, false, endFace, endPt);
}

}  // namespace qorb

