// The exact point of a cut line under the cursor: a crossing with another line, an end, or a point
// inside a segment kept a little away from its ends; the cursor mapped onto a line through the
// window; the piece face on a seam at a point.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/geometry/Distance.h"
#include "core/mesh/GeoAngles.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/edit3d/PickDrawing.h"
#include "ui/view3d/ModelView.h"

using qorb::Pnt3;

using pickdraw::FacesDir;

namespace {

// The first region face on the mesh boundary, else the first region face.
int RegionFace(const qorb::ZBaseMesh& mesh, const qorb::cvector<int>& region) {
    // A face that touches the border is preferred, and the fallback is whatever the pick listed
    // first. An empty region gives -1, which SnapOntoLine takes as having no face to aim at.
    for (int f : region)
        if (f >= 0 && f < mesh.GetFSize() && mesh.GetF(f).IsBoundary()) return f;
    return region.empty() ? -1 : region[0];
}

} // namespace

// Passes true for skipSelectedCrossing, so a crossing within 0.01 of m_ptSelCtrlPt is passed over
// while control points are selected. On success kind tells what was hit: 1 a crossing, 2 an end, 0
// a place inside a segment. It stays -1 when nothing was.
bool CModelEditEngine::SnapToCLineOrVertex(const qorb::ZBaseMesh& mesh, int x, int y, const qorb::C3DLine& line,
                                           double size, Pnt3& out, int& face, int& kind) {
    kind = -1;
    return SnapOntoLine(mesh, x, y, line, size, true, out, face, kind);
}

// Same search, but a crossing at the selected point counts as a hit too, and the kind of hit is
// dropped.
bool CModelEditEngine::SnapToCLine(const qorb::ZBaseMesh& mesh, int x, int y, const qorb::C3DLine& line, double size,
                                   Pnt3& out, int& face) {
    int kind = -1;
    return SnapOntoLine(mesh, x, y, line, size, false, out, face, kind);
}

// Tries three kinds of target in a fixed order, crossings, then ends, then segment interiors, and
// the first kind that hits wins even if a later one lies closer to the cursor. Use out and face
// only when the result is true: a crossing that is passed over has already written both.
bool CModelEditEngine::SnapOntoLine(const qorb::ZBaseMesh& mesh, int x, int y, const qorb::C3DLine& line, double size,
                                    bool skipSelectedCrossing, Pnt3& out, int& face, int& kind) {
    CMeshPickTrees::Hold hold(m_pickTrees);
    face = -1;
    if (!m_pView) return false;
    qorb::cvector<int> regionList;
    if (!PickFacesAroundCursor(x, y, mesh, regionList)) return false;
    const std::unordered_set<int> region(regionList.begin(), regionList.end());
    const Pnt3 dir = m_pView->GetViewDirection();
    const CPoint at(x, y);

    // Crossings with other lines.
    m_pView->BeginPicking(at, size);
    // The pick name is the crossing's index, so a hit leads straight back to its point and face.
    for (int i = 0; i < line.GetInterPtCount(); ++i) {
        glLoadName(GLuint(i));
        pickdraw::Point(line.GetInterPt(i));
    }
    qorb::cvector<int> hits;
    if (m_pView->EndPicking(hits)) {
        for (int h : hits) {
            // The face list can be shorter than the point list; a crossing that has no face entry
            // cannot be reported and is dropped.
            if (h < 0 || h >= line.GetInterPtCount() || h >= int(line.interpInFIds.size())) continue;
            // A hit on the screen is not enough: the crossing's face must also be among those
            // picked around the cursor, or a point on another part of the surface could be taken.
            if (!region.count(line.GetInterPinFId(h))) continue;
            out = line.GetInterPt(h);
            face = line.GetInterPinFId(h);
            // A crossing under the first picked point is that point itself, not a target.
            if (skipSelectedCrossing && !m_selCtrlPtIds.empty() && (out - m_pView->m_ptSelCtrlPt).GetLength() <= 0.01)
                continue;
            m_bSnapOnCrossing = true;
            kind = 1;
            return true;
        }
    }

    // The ends, while control points are shown.
    if (!line.IsBaseFeatureLine() && !line.IsBoundary() && m_pView->m_bShowCtrlPoints) {
        m_pView->BeginPicking(at, size);
        // Names 0 and 1 match the indexes of cpt and cf. Any other result of the pick means no end
        // was hit, and the search goes on to the segments.
        for (int k = 0; k < 2; ++k) {
            glLoadName(GLuint(k));
            pickdraw::Point(line.cpt[k]);
        }
        const int end = m_pView->EndPicking();
        if (end == 0 || end == 1) {
            out = line.cpt[end];
            face = line.cf[end];
            kind = 2;
            return true;
        }
    }

    // Segments with a near end, long enough to stand apart from their ends.
    const int n = line.GetiptCount();
    // P holds the start, the n edge points and the end, so segment k runs from P[k] to P[k + 1]
    // and there are n + 1 segments. edge stays -1 at both ends, which lie in faces and not on
    // edges.
    std::vector<Pnt3> P(size_t(n + 2));
    std::vector<int> edge(size_t(n + 2), -1);
    std::vector<bool> near(size_t(n + 2), false);
    P[0] = line.cpt[0];
    P[size_t(n + 1)] = line.cpt[1];
    for (int i = 0; i < n; ++i) {
        P[size_t(i + 1)] = line.ipts[i];
        edge[size_t(i + 1)] = i < line.GetedgesCount() ? line.edges[i] : -1;
    }
    // inner(i) is the face between edge points i and i + 1. An index outside the list gives -1, so
    // the loop below may ask one past the last entry.
    auto inner = [&](int i) { return i >= 0 && i < line.GetifsCount() ? line.ifs[i] : -1; };
    auto nearFace = [&](int f) { return region.count(f) && FacesDir(mesh, f, dir); };
    near[0] = nearFace(line.cf[0]);
    // An edge point counts as near by the faces it touches, so its flag mixes the face before and
    // the face after it; the first and last points bring in the start and end faces of the line.
    for (int i = 0; i < n; ++i) {
        bool flag;
        if (i == 0) flag = near[0] || nearFace(inner(0));
        else if (i < n - 1) flag = (region.count(inner(i)) || region.count(inner(i + 1))) && FacesDir(mesh, inner(i), dir);
        else flag = (region.count(line.cf[1]) || region.count(inner(i))) && FacesDir(mesh, line.cf[1], dir);
        near[size_t(i + 1)] = flag;
    }
    near[size_t(n + 1)] = nearFace(line.cf[1]);
    // The limit is on the squared length, so a segment must be at least 0.1 long. That keeps the
    // division by L below away from zero and leaves room for the 0.02 step inwards from an end.
    std::vector<int> candidates;
    for (int k = 0; k <= n; ++k)
        if ((near[size_t(k)] || near[size_t(k + 1)]) && (P[size_t(k + 1)] - P[size_t(k)]).SquareMagnitude() >= 0.01)
            candidates.push_back(k);
    m_pView->BeginPicking(at, size);
    // Here the name is a place in candidates and not a segment number; the loop over the hits maps
    // it back.
    for (int c = 0; c < int(candidates.size()); ++c) {
        glLoadName(GLuint(c));
        pickdraw::Segment(P[size_t(candidates[c])], P[size_t(candidates[c] + 1)]);
    }
    qorb::cvector<int> segHits;
    m_pView->EndPicking(segHits);

    // The cursor's own place on the surface, C, needs a face: the one picked under the cursor, or
    // one from the region when the cursor just misses the model.
    int f = PickModelFace(at, true, 0.001);
    if (f == -1) f = RegionFace(mesh, regionList);
    if (f == -1) return false;
    Pnt3 C;
    GetPickedPointOnMeshFace(C, x, y, f, mesh);
    double best = 1e6;
    int winner = -1;
    Pnt3 R;
    for (int h : segHits) {
        if (h < 0 || h >= int(candidates.size())) continue;
        const Pnt3 &A = P[size_t(candidates[h])], &B = P[size_t(candidates[h] + 1)];
        const double L = (B - A).GetLength();
        const Pnt3 d = (B - A) * (1.0 / L);
        // Q is the foot of the perpendicular from C on the endless line through A and B, so it can
        // lie beyond either end; the cases below bring such a foot back inside.
        const Pnt3 Q = A + d * (C - A).dotmultiple(d);
        const double qa = (Q - A).GetLength(), qb = (Q - B).GetLength();
        Pnt3 r;
        // A foot at least 0.01 from both ends is kept. Closer in, the point moves off the end by
        // 1% of a segment of length 1 or more, else by 0.02. With L = 5 and Q 0.004 from A, r
        // lands 0.05 from A; with L = 0.5 it lands 0.02 from A.
        if (qa < L && qb >= 0.01 && qb <= L && qa >= 0.01) r = Q;
        else if (qa < L && qb >= 0.01) r = L >= 1.0 ? A + d * (0.01 * L) : A + d * 0.02;
        else r = L >= 1.0 ? B - d * (0.01 * L) : B - d * 0.02;
        const double dist = (r - C).GetLength();
        // The cursor right on the line is no target of its own.
        if (dist < best && dist > 0.01) {
            best = dist;
            winner = candidates[h];
            R = r;
        }
    }
    if (winner < 0) return false;
    out = R;
    // The first segment lies in the start face and the last in the end face; one between them lies
    // in the face that owns both edges it runs between. A line without edge points has one segment
    // and takes the start face.
    if (winner == 0) face = line.cf[0];
    else if (winner + 1 == n + 1) face = line.cf[1];
    else face = mesh.GetEdgeIdByEdge(edge[size_t(winner)], edge[size_t(winner + 1)]);
    if (face == -1) return false;
    kind = 0;
    return true;
}

bool CModelEditEngine::MapCursorToCLine(const qorb::ZBaseMesh& mesh, int x, int y, const qorb::C3DLine& line,
                                        Pnt3& out, int& face) {
    face = -1;
    if (!m_pView) return false;
    const int n = line.GetiptCount();
    std::vector<Pnt3> P;
    std::vector<int> F;
    P.push_back(line.cpt[0]);
    F.push_back(line.cf[0]);
    for (int i = 0; i < n; ++i) {
        P.push_back(line.ipts[i]);
        F.push_back(i < line.GetifsCount() ? line.ifs[i] : line.cf[0]);
    }
    P.push_back(line.cpt[1]);
    F.push_back(line.cf[1]);
    if (!BeginViewScene()) return false;
    // All projecting is done between BeginViewScene and EndViewScene; the search afterwards works
    // on the screen copy S alone. Its z is 0, so distances are in pixels and depth plays no part.
    std::vector<Pnt3> S(P.size());
    for (size_t i = 0; i < P.size(); ++i) {
        int sx = 0, sy = 0;
        double depth = 0;
        m_pView->GetGL().Conv3Dto2D(&sx, &sy, &depth, &P[i]);
        S[i] = Pnt3(sx, sy, 0);
    }
    EndViewScene();
    const Pnt3 cursor(x, y, 0), dir = m_pView->GetViewDirection();
    double best = 1e6;
    Pnt3 R;
    for (size_t k = 0; k + 1 < P.size(); ++k) {
        // The segment from point k lies in face k of the list: the start face first.
        const int fk = F[k];
        if (!FacesDir(mesh, fk, dir)) continue;
        Pnt3 foot;
        const double d = ComputeDistFromPt2Lineseg(cursor, S[k], S[k + 1], foot);
        if (d < best) {
            best = d;
            face = fk;
            const double len = (S[k + 1] - S[k]).GetLength();
            // The fraction along the screen segment is carried over to the 3D one. From (100,100)
            // to (140,100) with the foot at x = 110, t is 0.25 and R lies a quarter of the way
            // along. A segment seen end-on has no screen length and gives its first point.
            const double t = len > 0 ? (foot - S[k]).GetLength() / len : 0;
            R = P[k] + (P[k + 1] - P[k]) * t;
        }
    }
    if (face == -1) return false;
    out = R;
    return true;
}

// Finds the piece's lines whose father is modelLine and returns the face beside p on one of them.
// The result is -2 if such a line is a dart spline, inner dart or super line, and -1 if none
// matches or p is on none of them. Where several faces qualify, q chooses the side.
int CModelEditEngine::FindPieceFaceOnCLine(const qorb::CToyMesh& piece, const qorb::C3DLine& modelLine, const Pnt3& p,
                                           const Pnt3& q) const {
    const qorb::CSeamLine& own = piece.Get3DCline();
    std::vector<const qorb::C3DLine*> lines;
    for (unsigned i = 0; i < own.GetCLineSize(); ++i) {
        const qorb::C3DLine& l = own.GetCLine(i);
        if (l.GetFatherId() != modelLine.GetId()) continue;
        if (l.IsDartSpl() || l.IsInnerDart() || l.IsSuper()) return -2;
        lines.push_back(&l);
    }
    if (lines.empty()) return -1;
    std::vector<int> found;
    for (const qorb::C3DLine* l : lines) {
        std::vector<Pnt3> P{l->cpt[0]};
        for (int i = 0; i < l->GetiptCount(); ++i) P.push_back(l->ipts[i]);
        P.push_back(l->cpt[1]);
        for (size_t k = 0; k + 1 < P.size(); ++k) {
            // On the stretch, the distances from p to its two ends add up to its length. The 0.01
            // of slack is wider than it looks in the middle: on a stretch 10 long, p may be 0.2
            // off (excess 0.008) but not 0.3 (0.018).
            if (std::fabs((p - P[k]).GetLength() + (p - P[k + 1]).GetLength() - (P[k] - P[k + 1]).GetLength()) >= 0.01)
                continue;
            // The first stretch lies in the start face, the last in the end face, stretch k between
            // in the face entered at edge point k - 1.
            int f = l->cf[1];
            // With three edge points there are stretches 0 to 3: they take cf[0], ifs[0], ifs[1]
            // and cf[1].
            if (k == 0) f = l->cf[0];
            else if (k + 2 < P.size() && int(k) - 1 < l->GetifsCount()) f = l->ifs[int(k) - 1];
            // Lines that share a face add it once, so the count below is of different faces.
            if (std::find(found.begin(), found.end(), f) == found.end()) found.push_back(f);
            break;
        }
    }
    if (found.empty()) return -1;
    if (found.size() == 1) return found[0];
    // q at the same place as p gives no direction to choose by.
    if ((q - p).SquareMagnitude() <= 1e-8) return found.back();
    for (int f : found) {
        if (f < 0 || f >= piece.GetFSize()) continue;
        const qorb::ZFace& face = piece.GetF(f);
        const Pnt3 G = (piece.GetV(face.GetIndex(0)).Co3d() + piece.GetV(face.GetIndex(1)).Co3d() +
                        piece.GetV(face.GetIndex(2)).Co3d()) *
                       (1.0 / 3.0);
        // Takes the first face whose centroid lies on q's side of the plane through p at right
        // angles to q - p.
        if ((G - p).dotmultiple(q - p) > 0) return f;
    }
    return found.back();
}
