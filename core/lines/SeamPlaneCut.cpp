// Plane cuts: the section of the mesh with a plane from a picked point outward in both directions
// until it meets an existing line on each side, laid as an ordinary cut line between the two, as a
// ring when it goes round without meeting any, or as one base feature line.
#include <algorithm>
#include <cmath>

#include "core/geometry/Distance.h"
#include "core/lines/C3DLine.h"
#include "core/lines/CSeamLine.h"
#include "core/lines/StraightWalk.h"
#include "core/mesh/ZBaseMesh.h"

namespace qorb {

// Filled by SearchPlaneSection. The s end is the one settled first, not a fixed side of the start
// point; a face or id of -1 means that no line was met there.
struct CSeamLine::PlaneSearch {
    cvector<Pnt3> P;  // section crossings met, P[i] on edge E[i]
    cvector<int> E;
    Pnt3 sPt, tPt;
    int sFace = -1, tFace = -1, sId = -1, tId = -1;
    bool closed = false;  // came round to the start face without meeting a line
    // Must be asked even after a successful search, because a walk that runs off the edge of the
    // mesh also returns true with its end unset.
    bool Hits() const { return sFace >= 0 && tFace >= 0 && sId >= 0 && tId >= 0; }
};

namespace {

constexpr int kStepLimit = 100000;

bool FaceIn(const ZBaseMesh& mesh, int f) { return f >= 0 && f < mesh.GetFSize(); }

}  // namespace

// Crosses the start face first, then walks forward, towards refPt, and backward as needed. On
// success P runs from the s side to the t side, and its first and last crossings lie at or beyond
// the two ends. The point p may be moved, so callers pass their own copy.
bool CSeamLine::SearchPlaneSection(const ZBaseMesh* mesh, Pnt3& p, int startFace, const Pnt3& refPt,
                                   const Pnt3& n, int layer, PlaneSearch& out) {
    if (!mesh || !FaceIn(*mesh, startFace)) return false;
    // A plane without a normal cuts nothing.
    if (!(n.SquareMagnitude() > 0) || !std::isfinite(n.SquareMagnitude())) return false;
    const ZBaseMesh& m = *mesh;
    cvector<Pnt3>& P = out.P;
    cvector<int>& E = out.E;

    p = walk::NudgeStart(m, startFace, p, n);
    if (walk::StartCrossings(m, startFace, n, p, P, E, 2) < 2 || Is2PtsVeryNear(P[0], P[1])) return false;
    // P[1] has to be the crossing on refPt's side. With p at 0, refPt at 5, P[0] at 1 and P[1] at
    // -1, the product is 5 * -2 = -10, so they swap; the edges swap along to stay paired.
    if ((refPt - p).dotmultiple(P[1] - P[0]) < 0) {
        std::swap(P[0], P[1]);
        std::swap(E[0], E[1]);
    }

    bool backHit = false, firstBranch = false, skipForward = false;
    Pnt3 pt;
    int id = -1;
    cvector<int> excluded;
    // In this case the start point itself becomes the s end, so only the forward side is left to
    // search.
    if (FilterFirstFace(mesh, startFace, p, P[0], P[1], layer, id, excluded)) {
        out.sPt = p;
        out.sFace = startFace;
        out.sId = id;
        firstBranch = true;
        if (ComputeFirstFace(mesh, startFace, p, P[1], excluded, layer, pt, id)) {
            out.tPt = pt;
            out.tFace = startFace;
            out.tId = id;
            return true;
        }
    } else {
        if (CalGeneralFaceInfo(mesh, startFace, p, P[0], layer, pt, id)) {
            out.sPt = pt;
            out.sFace = startFace;
            out.sId = id;
            backHit = true;
        }
        // A forward hit takes the t end only if the backward half was hit as well. Otherwise it
        // becomes s, and the backward walk below supplies t.
        if (CalGeneralFaceInfo(mesh, startFace, p, P[1], layer, pt, id)) {
            if (backHit) {
                out.tPt = pt;
                out.tFace = startFace;
                out.tId = id;
            } else {
                out.sPt = pt;
                out.sFace = startFace;
                out.sId = id;
            }
            skipForward = true;
        }
    }

    // Walks on from the face across lastEdge; the first line met is a hit. stopEdge marks coming
    // round. Returns false on a failure, and sets cameRound.
    auto walkOn = [&](int fromFace, int lastEdge, int stopEdge, bool asT, bool& cameRound) {
        cameRound = false;
        int next = walk::FaceAcross(m, lastEdge, fromFace);
        for (int steps = 0;;) {
            if (++steps > kStepLimit) return false;
            // The mesh ends here: no failure, but this side stays without a hit.
            if (next == -1) return true;
            if (!FaceIn(m, next) || !m.GetF(next).GetVisible()) return false;
            const int face = next;
            const int e = walk::StepThrough(m, face, lastEdge, n, p, P, E);
            if (e == -1) return false;  // the plane only touches this face: the section ends here
            lastEdge = e;
            next = walk::FaceAcross(m, e, face);
            const int k = int(P.size());
            // The last two crossings bound the piece of the section inside this face, so
            // StepThrough has to have added its crossing before this test.
            if (CalGeneralFaceInfo(mesh, face, P[k - 2], P[k - 1], layer, pt, id)) {
                if (asT) {
                    out.tPt = pt;
                    out.tFace = face;
                    out.tId = id;
                } else {
                    out.sPt = pt;
                    out.sFace = face;
                    out.sId = id;
                }
                return true;
            }
            if (lastEdge == stopEdge) {
                cameRound = true;
                return true;
            }
        }
    };

    bool round = false;
    if (!skipForward) {
        if (!walkOn(startFace, E[1], E[1], backHit || firstBranch, round)) return false;
        if (round && out.sFace < 0 && out.tFace < 0) {
            out.closed = true;
            return true;
        }
    }
    if (!backHit && !firstBranch) {
        // The walk appends at the back, so the backward crossing of the start face has to be last.
        // Reversing also puts the forward hit, which is s, at the front.
        std::reverse(P.begin(), P.end());
        std::reverse(E.begin(), E.end());
        const int back = E[E.size() - 1];
        const int stop = E.size() > 1 ? E[1] : back;
        if (!walkOn(startFace, back, stop, true, round)) return false;
    }
    return true;
}

bool CSeamLine::PlaneCutting(const ZBaseMesh* mesh, Pnt3 startPt, int startFace, const Pnt3& refPt,
                             const Pnt3& normal, int layer) {
    PlaneSearch s;
    if (!SearchPlaneSection(mesh, startPt, startFace, refPt, normal, layer, s)) return false;
    if (s.closed) {
        const unsigned n = s.P.size();
        if (n < 2) return false;
        cvector<Pnt3> P;
        cvector<int> E;
        // A closed walk ends by crossing the start face again, so its last two crossings repeat
        // the first two. Of 8 crossings, 6 make the ring.
        for (unsigned i = 0; i + 2 < n; ++i) {
            P.push_back(s.P[i]);
            E.push_back(s.E[i]);
        }
        return Create4ClinesLp(mesh, E, P, layer);
    }
    if (!s.Hits()) return false;
    return AddandBreakCline(mesh, s.sPt, s.tPt, s.sFace, s.tFace, s.E, s.P, s.sId, s.tId, layer);
}

bool CSeamLine::CreateOneCLineByInterPlane(const ZBaseMesh* mesh, Pnt3 startPt, int startFace, const Pnt3& refPt,
                                           const Pnt3& normal, int layer) {
    PlaneSearch s;
    if (!SearchPlaneSection(mesh, startPt, startFace, refPt, normal, layer, s)) return false;
    const unsigned n = s.P.size();
    C3DLine line;
    if (s.closed) {
        if (n < 3) return false;
        // Both ends of the ring sit at the middle of its chord through the start face, between the
        // crossing where it leaves that face and the one where it comes back.
        line.cpt[0] = line.cpt[1] = (s.P[1] + s.P[n - 2]) * 0.5;
        line.cf[0] = line.cf[1] = startFace;
    } else {
        if (!s.Hits()) return false;
        line.cpt[0] = s.sPt;
        line.cf[0] = s.sFace;
        line.cpt[1] = s.tPt;
        line.cf[1] = s.tFace;
    }
    // The outermost crossings are left out, as they do not lie between the ends. Each pair of
    // neighbouring edges gives one crossed face, so 5 crossings yield 3 edge points and 2 faces.
    for (unsigned i = 1; i + 1 < n; ++i) {
        line.ipts.push_back(s.P[i]);
        line.edges.push_back(s.E[i]);
        if (i + 2 < n) line.ifs.push_back(mesh->GetEdgeIdByEdge(s.E[i], s.E[i + 1]));
    }
    line.id = GetNewId();
    line.type = C3DLine::kBaseFeature;
    line.layer = -1;
    clines.push_back(line);
    return true;
}

bool CSeamLine::CreateCLineByInterPlane(const ZBaseMesh* mesh, const Pnt3& first, int firstFace, const Pnt3& second,
                                        int, int, const Pnt3& viewDir) {
    if ((first - second).GetLength() < 0.000001) return false;
    // The plane holds both points and the viewing direction. If the points lie along that
    // direction the normal is zero and the search refuses it.
    const Pnt3 n = viewDir.Cross(second - first);
    const unsigned before = clines.size();
    if (!CreateOneCLineByInterPlane(mesh, first, firstFace, second, n, 0)) return false;
    if (clines.size() <= before) return false;
    for (unsigned i = before; i < clines.size(); ++i) clines[i].norm = n;
    return true;
}

bool CSeamLine::CreateCLineByInterPlane(const ZBaseMesh* mesh, const Pnt3& first, int firstFace, const Pnt3& second,
                                        int, int, const Pnt3& viewDir, int mustNotBeNegative, int layer,
                                        cvector<Pnt3>&) {
    if (mustNotBeNegative < 0) return false;
    if ((first - second).GetLength() < 0.000001) return false;
    const Pnt3 n = viewDir.Cross(second - first);
    // Lines from this position on are taken as the new ones and get the plane's normal; if the
    // list has not grown, the cut counts as failed.
    const unsigned before = clines.size();
    if (!PlaneCutting(mesh, first, firstFace, second, n, layer)) return false;
    if (clines.size() <= before) return false;
    for (unsigned i = before; i < clines.size(); ++i) clines[i].norm = n;
    return true;
}

// The upright normal has no z part and is square to q - p in x and y, so the plane holds both
// points and the z direction. With vertical set, up to ten planes are tried until one has a
// section that does not reach too low; horizontal matters only when vertical is not set.
bool CSeamLine::CreateCLineByInterPlane(ZBaseMesh* mesh, Pnt3 p, int startFace, Pnt3 q, int, bool vertical,
                                        bool horizontal) {
    if (!mesh) return false;
    auto upright = [&]() { return Pnt3(p.y - q.y, q.x - p.x, 0); };
    Pnt3 n;
    if (vertical) {
        n = upright();
        bool settled = false;
        for (int tries = 0; tries < 10 && !settled; ++tries) {
            if (!(n.SquareMagnitude() > 0)) return false;  // both points on one vertical: no plane
            cvector<Pnt3> pts;
            cvector<int> edgeIds;
            if (!mesh->IntersectMeshWithPlane(p, n, pts, edgeIds) || pts.empty()) return false;
            bool low = false;
            // With q.y at 50, a section point at y = 39 rejects the plane, while one at 41 does
            // not.
            for (const Pnt3& s : pts)
                if (s.y < q.y - 10) low = true;
            if (!low) {
                settled = true;
                break;
            }
            // Turn the plane by moving the second point away from x = 0; at x = 0 there is no "away".
            if (q.x == 0) return false;
            // Moves 5 to 5.1 and -5 to -5.1. As q is a copy, the caller's point stays put, but the
            // moved one is what PlaneCutting gets.
            q.x += 0.1 * q.x / std::fabs(q.x);
            n = upright();
        }
        if (!settled) return false;
    } else {
        n = horizontal ? Pnt3(0, 1, 0) : upright();
    }
    if (!PlaneCutting(mesh, p, startFace, q, n, 0)) return false;
    for (C3DLine& l : clines) l.norm = n;
    return true;
}

}  // namespace qorb
