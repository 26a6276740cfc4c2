// The notch record of one piece: the boundary edge at the notch point, the mark's two legs cut on
// the surface with their 2D image at +-15 degrees, and the mapping of a notch moved in 2D back onto
// the surface.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/geometry/Distance.h"
#include "core/mesh/GeoAngles.h"
#include "model/ZModel.h"
#include "qorb/MatX.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/view3d/ModelView.h"

using qorb::C3DLine;
using qorb::CToyMesh;
using qorb::Pnt3;

namespace {

// Each leg is turned by this much from the mark's direction, one to each side, so a rebuilt 2D
// mark opens by 30 degrees in all.
constexpr double kLegHalfAngle = 0.2617993877991494;   // 15 degrees
// Two boundary edges that meet at less than this fold back on each other; the walk along one side
// of an opening in CreateNotchOnPiece stops at such a vertex.
constexpr double kDartTipAngle = 0.08726646259971647;  // 5 degrees
// Edge directions follow the corner order of their faces, so the facing sides of an opening run
// nearly against each other. A pair at this angle or more is accepted from the nearest faces
// alone, without searching the remaining candidates.
constexpr double kOpenSideAngle = 2.6179938779914944;  // 150 degrees

// The mean of the three corners lies inside the face, so the vector from a point on the face's
// edge to it shows which way the piece lies. The direction tests below rely on that.
Pnt3 Centroid(const qorb::ZBaseMesh& m, int f) {
    const qorb::ZFace& F = m.GetF(f);
    return (m.GetV(F.GetIndex(0)).Co3d() + m.GetV(F.GetIndex(1)).Co3d() + m.GetV(F.GetIndex(2)).Co3d()) * (1.0 / 3.0);
}

// The face across edge e from f, -1 on the boundary.
int FaceAcross(const qorb::ZBaseMesh& m, int e, int f) {
    // The two face slots have no fixed order, so the one that does not hold f is returned. If
    // neither slot holds f, slot 0 comes back, so f must belong to e.
    const qorb::ZEdge& E = m.GetE(e);
    return E.GetFIdx(0) == f ? E.GetFIdx(1) : E.GetFIdx(0);
}

int EdgeFace(const qorb::ZBaseMesh& m, int e) {
    const qorb::ZEdge& E = m.GetE(e);
    // A boundary edge may keep its single face in either slot, so slot 1 is read when slot 0 is
    // -1.
    return E.GetFIdx(0) != -1 ? E.GetFIdx(0) : E.GetFIdx(1);
}

// A surface path (point i with edge i and face i) as a line on the mesh.
C3DLine PathLine(const qorb::cvector<Pnt3>& pts, const qorb::cvector<int>& edges, const qorb::cvector<int>& faces) {
    // The first and last points go to the end slots with their faces, and their edge indices are
    // dropped. The points between fill ipts, edges and ifs in step, so entry k of each describes
    // path point k + 1. The path must not be empty; a path of two points gives a line without
    // inner points.
    C3DLine l;
    l.cpt[0] = pts[0];
    l.cf[0] = faces[0];
    l.cpt[1] = pts.back();
    l.cf[1] = faces.back();
    for (unsigned k = 1; k + 1 < pts.size(); ++k) {
        l.ipts.push_back(pts[k]);
        l.edges.push_back(edges[k]);
        l.ifs.push_back(faces[k]);
    }
    return l;
}

// Shortens the path from its start to length L, interpolating along its last segment.
void TrimPath(qorb::cvector<Pnt3>& pts, qorb::cvector<int>& edges, qorb::cvector<int>& faces, double L) {
    // For points at distances 0, 3 and 7 along the path and L = 5, the third point is reached with
    // sum = 3 and seg = 4, and moves to (5 - 3) / 4 = half of its segment. A path shorter than L
    // is left as it is.
    double sum = 0;
    for (unsigned k = 1; k < pts.size(); ++k) {
        const double seg = (pts[k] - pts[k - 1]).GetLength();
        // The test on seg keeps coincident points from causing a division by zero.
        if (sum + seg >= L && seg > 0) {
            pts[k] = pts[k - 1] + (pts[k] - pts[k - 1]) * ((L - sum) / seg);
            // The new end lies within a segment and no longer on a mesh edge, so its edge becomes
            // -1 and it takes the face of the point before it. All three arrays are cut to the
            // same size because PathLine reads them in parallel.
            edges[k] = -1;
            faces[k] = faces[k - 1];
            pts.resize(k + 1);
            edges.resize(k + 1);
            faces.resize(k + 1);
            return;
        }
        sum += seg;
    }
}

double PathLength(const qorb::cvector<Pnt3>& pts) {
    double s = 0;
    for (unsigned k = 1; k < pts.size(); ++k) s += (pts[k] - pts[k - 1]).GetLength();
    return s;
}

Pnt3 Weights(const qorb::ZBaseMesh& m, const Pnt3& p, int f, bool flat) {
    // The weights are scaled to sum to one, so that applying them to the corners of f gives a
    // point and not a scaled one. A zero sum is left alone to avoid dividing by it. The flag flat
    // chooses whether p is measured against the 2D or the 3D corners.
    double w[3] = {0, 0, 0};
    if (flat) m.Get2DBaryInfo(p, f, w[0], w[1], w[2]);
    else m.Get3DBaryInfo(p, f, w[0], w[1], w[2]);
    const double sum = w[0] + w[1] + w[2];
    if (sum != 0)
        for (double& v : w) v /= sum;
    return Pnt3(w[0], w[1], w[2]);
}

Pnt3 Flat(const qorb::ZBaseMesh& m, int f, const Pnt3& w) {
    // Weights taken on the 3D face and applied to its 2D corners carry a surface point to its
    // place in the flat pattern.
    const qorb::ZFace& F = m.GetF(f);
    return m.GetV(F.GetIndex(0)).Co2d() * w.x + m.GetV(F.GetIndex(1)).Co2d() * w.y + m.GetV(F.GetIndex(2)).Co2d() * w.z;
}

Pnt3 Rot2D(const Pnt3& v, double a) {
    // A positive angle turns from x towards y: (1, 0) turned by 90 degrees gives (0, 1). The z of
    // the input is dropped.
    return Pnt3(std::cos(a) * v.x - std::sin(a) * v.y, std::sin(a) * v.x + std::cos(a) * v.y, 0);
}

// A boundary edge near the notch point together with the face it was found from. The corner flag
// is set just for calls with onCrossing, so false does not prove that the face has a single
// boundary edge.
struct Candidate {
    int edge = -1;
    int face = -1;
    double dist = 0;
    bool corner = false;  // its face has two boundary edges
};

}  // namespace

// Cuts both legs on the surface from P, carries the three mark points into 2D, gives the 2D legs
// their exact shape and appends one record to the piece. Nothing is appended on a false return, so
// the caller can go on to another candidate edge.
bool CModelEditEngine::BuildNotchMark(CToyMesh* piece, Pnt3 P, int clineId, int face, int edge, Pnt3 dir,
                                      int groupId) {
    if (!piece || face < 0 || edge < 0 || face >= piece->GetFSize() || edge >= piece->GetESize()) return false;
    const qorb::ZEdge& E = piece->GetE(edge);
    // V points from P into the face, and dir is reversed if it points the other way, so the first
    // pass heads into the piece. If P practically coincides with the centroid, V has no usable
    // direction and is measured from the middle of the edge instead.
    Pnt3 V = Centroid(*piece, face) - P;
    if (V.GetLength() < 1e-6)
        V = Centroid(*piece, face) - (piece->GetV(E.p(0)).Co3d() + piece->GetV(E.p(1)).Co3d()) * 0.5;
    V = V.Normalize();
    if (V.dotmultiple(dir) < 0) dir = dir * -1.0;
    if (m_notchSide < 1) m_notchSide = 1;
    const double L = m_notchLength;
    const Pnt3 normal = piece->GetF(face).Normal();

    // The second pass repeats the whole attempt with the opposite direction. It is reached when
    // the first one could not cut both legs, ended on no face, or gave a 2D image that is too
    // wide.
    for (int pass = 0; pass < 2; ++pass, dir = dir * -1.0) {
        const Pnt3 d = dir.Normalize();
        // The surface legs open 15 degrees to either side of the direction, as their 2D image does.
        qorb::cvector<Pnt3> pts[2];
        qorb::cvector<int> edges[2], faces[2];
        bool cut = true;
        for (int k = 0; k < 2 && cut; ++k) {
            const Pnt3 legDir = qorb::TurnAboutAxis(d, normal, k == 0 ? kLegHalfAngle : -kLegHalfAngle).Normalize();
            // The cutting plane holds both the normal of the starting face and the leg direction,
            // so its trace on the surface is the leg. Both legs use the normal of that one face,
            // even where they run on over others.
            const Pnt3 planeNormal = normal.Cross(legDir).Normalize();
            // A usable leg has at least a start and an end, and one face for each point; the end
            // face is read below.
            cut = piece->IntersectMeshWithPlaneByLength(P, face, planeNormal, legDir, L, pts[k], edges[k], faces[k],
                                                        false) &&
                  pts[k].size() >= 2 && faces[k].size() == pts[k].size();
        }
        if (!cut) continue;
        const double len0 = PathLength(pts[0]), len1 = PathLength(pts[1]);
        // Legs that differ by a tenth or less are kept. With lengths 10 and 9.5 nothing happens;
        // with 10 and 8, 8 is below 9 and the longer leg is cut back to 8.
        if (std::min(len0, len1) < 0.9 * std::max(len0, len1)) {
            const int longer = len0 > len1 ? 0 : 1;
            TrimPath(pts[longer], edges[longer], faces[longer], std::min(len0, len1));
        }
        const Pnt3 A = pts[0].back(), B = pts[1].back();
        const int fa = faces[0].back(), fb = faces[1].back();
        if (fa < 0 || fb < 0) continue;
        qorb::cvector<Pnt3> across;
        qorb::cvector<int> acrossEdges, acrossFaces;
        // The line that closes the mark between the leg ends is optional: if this cut fails, the
        // record is still made with the two legs alone.
        const bool joined = piece->PlaneIntersectionBy2Pts(A, fa, B, fb, across, acrossEdges, acrossFaces, false, Pnt3()) &&
                            across.size() >= 2 && acrossFaces.size() == across.size();

        const int ids[3] = {face, fa, fb};
        const Pnt3 at[3] = {P, A, B};
        Pnt3 flat[3];
        for (int k = 0; k < 3; ++k) flat[k] = Flat(*piece, ids[k], Weights(*piece, at[k], ids[k], false));
        bool tooLong = false;
        // Neighbouring points on the surface can lie far apart in the flat pattern. If two of the
        // three images are more than five leg lengths apart, for example more than 50 for L = 10,
        // this direction is given up.
        for (int k = 0; k < 3; ++k)
            tooLong = tooLong || (flat[k] - flat[(k + 1) % 3]).GetLength() > 5 * L;
        if (tooLong) continue;

        Pnt3 leg[2] = {flat[1] - flat[0], flat[2] - flat[0]};
        // The 2D legs get the full length L even when the surface legs came out shorter or were
        // trimmed.
        for (Pnt3& g : leg) g = g.Normalize() * L;
        const double opening = ComputeAngleOf2Vectors(leg[0], leg[1]);
        if (std::fabs(opening - kLegHalfAngle) > 0.001) {
            // The bisector of the two unit legs is kept and both legs are laid out again around
            // it, so the mark keeps its heading while its opening becomes 30 degrees.
            const Pnt3 middle = (leg[0].Normalize() + leg[1].Normalize()).Normalize() * L;
            leg[0] = Rot2D(middle, kLegHalfAngle);
            leg[1] = Rot2D(middle, -kLegHalfAngle);
        }
        flat[1] = flat[0] + leg[0];
        flat[2] = flat[0] + leg[1];
        Pnt3 w[3];
        // The 2D ends have moved, so their weights are taken again from the flat positions. They
        // refer to the same three faces as before, which keeps ids, w and flat in agreement; the
        // 3D lines stay as they were cut.
        for (int k = 0; k < 3; ++k) w[k] = Weights(*piece, flat[k], ids[k], true);

        qorb::cvector<C3DLine> lines;
        lines.push_back(PathLine(pts[0], edges[0], faces[0]));
        lines.push_back(PathLine(pts[1], edges[1], faces[1]));
        if (joined) lines.push_back(PathLine(across, acrossEdges, acrossFaces));
        // While a notch is being moved the record gets -1, and the caller gives it its old id or
        // copies it into the old record. Otherwise a new id is drawn, and this late, so that
        // failed attempts use none up.
        const int markId = m_notchActive ? -1 : ++m_lastNotch2DId;
        // The kind comes from the document state, not from a parameter. This is why MapNotchTo3D
        // and MoveNotchAlongCLine set m_NotchKind before placing and put it back afterwards.
        piece->AddMarkInfo(ids, w, flat, clineId, markId, groupId, lines, m_pDoc ? m_pDoc->State().m_NotchKind : 0);
        return true;
    }
    return false;
}

// Collects boundary edges near P, orders them by distance and groups them into one or two lists,
// then lets BuildNotchMark try each list until one edge takes a mark. A call therefore adds at
// most one record per list, which is two on a dart-like line with allPieces and no crossing.
bool CModelEditEngine::CreateNotchOnPiece(Pnt3 P, Pnt3 dir, int clineId, int groupId, bool allPieces, CToyMesh* piece,
                                          bool onCrossing, const Pnt3* viewDir) {
    if (!piece || !m_pView) return false;
    // The search below asks edges for IsBoundary, so the flags must be set first.
    if (!piece->IsBoundaryFlagSet()) piece->SetBoundaryFlag(0, 0, 0);
    int x = 0, y = 0;
    if (!BeginViewScene()) return false;
    double depth = 0;
    // Faces are picked around a screen position, so P is projected to the screen before the pick.
    m_pView->GetGL().Conv3Dto2D(&x, &y, &depth, &P);
    EndViewScene();
    const Pnt3 ref = viewDir ? *viewDir : m_pView->GetViewDirection();
    qorb::cvector<int> around;
    PickFacesAroundCursor(x, y, *piece, around, &ref);

    // One candidate boundary edge per face: the nearest to P not yet taken.
    std::vector<Candidate> cands;
    std::unordered_set<int> candEdges, candFaces;
    for (int f : around) {
        if (f < 0 || f >= piece->GetFSize()) continue;
        const qorb::ZFace& F = piece->GetF(f);
        int boundary = 0, best = -1;
        double bestDist = 1e6;
        for (int k = 0; k < 3; ++k) {
            const int e = F.GetEdgeRef(k);
            if (e < 0 || e >= piece->GetESize() || !piece->GetE(e).IsBoundary()) continue;
            ++boundary;
            const int across = FaceAcross(*piece, e, f);
            // An edge goes to one candidate. FaceAcross gives -1 for an edge with a single face,
            // so the second test matters for a flagged edge with faces on both sides: the side
            // found first keeps it.
            if (candEdges.count(e) || (across >= 0 && candFaces.count(across))) continue;
            const qorb::ZEdge& E = piece->GetE(e);
            const double d = GetDistFromPt2Line(P, piece->GetV(E.p(0)).Co3d(), piece->GetV(E.p(1)).Co3d());
            if (d < bestDist) {
                bestDist = d;
                best = e;
            }
        }
        if (best < 0) continue;
        // The count takes in boundary edges that were skipped as already taken, so a corner face
        // is recognised even if one of its edges belongs to another candidate.
        cands.push_back({best, f, bestDist, onCrossing && boundary == 2});
        candEdges.insert(best);
        candFaces.insert(f);
    }
    // Stable, so candidates at equal distance stay in the order of the pick.
    std::stable_sort(cands.begin(), cands.end(), [](const Candidate& a, const Candidate& b) { return a.dist < b.dist; });

    bool dartLike = false;
    const qorb::CSeamLine& own = piece->Get3DCline();
    for (unsigned i = 0; i < own.GetCLineSize() && !dartLike; ++i) {
        const C3DLine& l = own.GetCLine(i);
        if (l.GetFatherId() == clineId) dartLike = l.IsDartSpl() || l.IsInnerDart() || l.IsSuper();
    }

    std::vector<std::vector<Candidate>> lists;
    if (cands.size() < 2 || !dartLike) {
        int corner = -1;
        if (onCrossing) {
            double bestAngle = 1e6;
            for (int k = 0; k < int(cands.size()); ++k) {
                if (!cands[unsigned(k)].corner) continue;
                // The bisector of the corner between the face's two boundary edges.
                const qorb::ZFace& F = piece->GetF(cands[unsigned(k)].face);
                int be[2], nb = 0;
                for (int j = 0; j < 3 && nb < 2; ++j) {
                    const int e = F.GetEdgeRef(j);
                    if (e >= 0 && piece->GetE(e).IsBoundary()) be[nb++] = e;
                }
                if (nb < 2) continue;
                const qorb::ZEdge &a = piece->GetE(be[0]), &b = piece->GetE(be[1]);
                // Two edges of a triangle share exactly one vertex, so if it is not the first end
                // of a it must be the second.
                const int shared = (a.p(0) == b.p(0) || a.p(0) == b.p(1)) ? a.p(0) : a.p(1);
                const int oa = a.p(0) == shared ? a.p(1) : a.p(0), ob = b.p(0) == shared ? b.p(1) : b.p(0);
                const Pnt3 S = piece->GetV(shared).Co3d();
                const Pnt3 bis = ((piece->GetV(oa).Co3d() - S).Normalize() + (piece->GetV(ob).Co3d() - S).Normalize()).Normalize();
                const double angle = ComputeAngleOf2Vectors(bis, dir);
                // The corner whose bisector turns least from dir wins. Edges running along x and y
                // from the shared vertex have their bisector at 45 degrees, which suits a dir near
                // that diagonal.
                if (angle < bestAngle) {
                    bestAngle = angle;
                    corner = k;
                }
            }
        }
        // A chosen corner is the sole candidate of this call. If no mark fits there the call
        // returns false, and PlaceNotchRecords tries again without the crossing.
        if (corner >= 0) lists.push_back({cands[unsigned(corner)]});
        else lists.push_back(cands);
    } else {
        // Two sides of a dart-like opening: the first walks the boundary from the nearest candidate
        // until it leaves the candidates or folds back sharply.
        std::vector<int> side(cands.size(), 1);
        side[0] = 0;
        std::unordered_map<int, int> candOfFace;
        for (int k = 0; k < int(cands.size()); ++k) candOfFace.emplace(cands[unsigned(k)].face, k);
        const qorb::ZFace& F0 = piece->GetF(cands[0].face);
        int start = -1;
        for (int j = 0; j < 3 && start < 0; ++j) {
            const int e = F0.GetEdgeRef(j);
            if (e >= 0 && piece->GetE(e).IsBoundary()) start = e;
        }
        if (start >= 0) {
            // The walk starts once from each end of the start edge, so it covers the boundary in
            // both directions. Faces it reaches change to side 0; candidates it never reaches stay
            // on side 1.
            for (int end = 0; end < 2; ++end) {
                std::unordered_set<int> visited{start};
                int edge = start;
                int v = piece->GetE(start).p(end);
                int prev = piece->GetE(start).p(1 - end);
                for (;;) {
                    int next = -1;
                    const qorb::ZVert& V = piece->GetV(v);
                    for (int i = 0; i < V.GetAdjESize(); ++i) {
                        const int e = V.AdjE(i);
                        if (e != edge && piece->GetE(e).IsBoundary()) {
                            next = e;
                            break;
                        }
                    }
                    // A closed boundary whose faces are all candidates ends where it began.
                    if (next < 0 || !visited.insert(next).second) break;
                    const auto it = candOfFace.find(EdgeFace(*piece, next));
                    if (it == candOfFace.end()) break;
                    const qorb::ZEdge& N = piece->GetE(next);
                    const int far = N.p(0) == v ? N.p(1) : N.p(0);
                    const Pnt3 C = piece->GetV(v).Co3d();
                    // The angle between the two boundary edges at the vertex: a sharp fold (the tip
                    // of a dart) ends the walk.
                    if (ComputeAngleOf2Vectors(piece->GetV(prev).Co3d() - C, piece->GetV(far).Co3d() - C) <
                        kDartTipAngle)
                        break;
                    side[unsigned(it->second)] = 0;
                    prev = v;
                    v = far;
                    edge = next;
                }
            }
        }
        std::vector<Candidate> sides[2];
        // Splitting keeps the order by distance, so the first entry of each side is its nearest.
        // Side 0 is never empty because it holds the nearest candidate of all.
        for (unsigned k = 0; k < cands.size(); ++k) sides[side[k]].push_back(cands[k]);
        if ((allPieces && !onCrossing) || sides[1].empty()) {
            lists.push_back(sides[0]);
            if (!sides[1].empty()) lists.push_back(sides[1]);
        } else {
            // One side only: the one whose inward direction agrees best with dir.
            auto edgesOf = [&](const std::vector<Candidate>& s, bool nearestOnly) {
                std::vector<std::pair<int, int>> out;  // (edge as consecutive corners of its face, face)
                for (const Candidate& c : s) {
                    const qorb::ZFace& F = piece->GetF(c.face);
                    for (int j = 0; j < 3; ++j) {
                        const int e = F.GetEdgeRef(j);
                        if (e >= 0 && piece->GetE(e).IsBoundary()) out.push_back({j, c.face});
                    }
                    if (nearestOnly) break;
                }
                return out;
            };
            auto direction = [&](std::pair<int, int> ef) {
                const qorb::ZFace& F = piece->GetF(ef.second);
                return (piece->GetV(F.GetIndex((ef.first + 1) % 3)).Co3d() - piece->GetV(F.GetIndex(ef.first)).Co3d())
                    .Normalize();
            };
            std::pair<int, int> pick[2] = {{-1, -1}, {-1, -1}};
            // The first round compares the edges of the nearest face on each side. If they do not
            // run opposite enough, the second round starts over with the edges of all candidates
            // and keeps the pair with the widest angle.
            for (int round = 0; round < 2; ++round) {
                const auto a = edgesOf(sides[0], round == 0), b = edgesOf(sides[1], round == 0);
                double best = -1;
                for (const auto& ea : a)
                    for (const auto& eb : b) {
                        const double angle = ComputeAngleOf2Vectors(direction(ea), direction(eb));
                        if (angle > best) {
                            best = angle;
                            pick[0] = ea;
                            pick[1] = eb;
                        }
                    }
                if (round == 0 && best >= kOpenSideAngle) break;
            }
            int chosen = 0;
            if (pick[0].second >= 0 && pick[1].second >= 0) {
                double dots[2];
                for (int s = 0; s < 2; ++s) {
                    const int nf = sides[s][0].face;
                    const Pnt3 n = piece->GetF(nf).Normal();
                    // A quarter turn about the normal makes the edge direction a perpendicular
                    // within the surface, and the centroid test then fixes its sign. The side
                    // whose perpendicular has the larger product with dir is taken; side 0 wins a
                    // tie.
                    Pnt3 in = qorb::TurnAboutAxis(direction(pick[s]), n, M_PI / 2).Normalize();
                    if (in.dotmultiple(Centroid(*piece, nf) - P) < 0) in = in * -1.0;
                    dots[s] = in.dotmultiple(dir);
                }
                chosen = dots[1] > dots[0] ? 1 : 0;
            }
            lists.push_back(sides[chosen]);
        }
    }

    bool placed = false;
    for (const std::vector<Candidate>& list : lists)
        for (const Candidate& c : list) {
            const qorb::ZEdge& E = piece->GetE(c.edge);
            const Pnt3 a = piece->GetV(E.p(0)).Co3d(), b = piece->GetV(E.p(1)).Co3d();
            // Each candidate starts again from P, so the shift of 0.01 away from an edge end does
            // not add up over several attempts.
            Pnt3 at = P;
            // Not on a corner of the boundary: the legs would leave the piece at once.
            if ((at - a).GetLength() < 0.01) at = at + (b - a).Normalize() * 0.01;
            else if ((at - b).GetLength() < 0.01) at = at + (a - b).Normalize() * 0.01;
            if (BuildNotchMark(piece, at, clineId, c.face, c.edge, dir, groupId)) {
                placed = true;
                break;
            }
        }
    return placed;
}

// Builds a temporary record at the point held in m_notchPt1 by the same path as a new notch,
// copies its surface data into record index and removes it again. On failure the existing record
// is unchanged.
bool CModelEditEngine::MapNotchTo3D(int clineId, int index) {
    CToyMesh* piece = GetPiece(m_notchPiece);
    if (!piece || !m_pView || index < 0 || index >= int(piece->m_Notch3D.size()) || m_notchFace < 0 ||
        m_notchFace >= piece->GetFSize())
        return false;
    // A record whose faces name nothing on the piece is not moved.
    if (!piece->m_Notch3D[unsigned(index)].CheckMeshIds(*piece)) return false;
    // With this set, BuildNotchMark gives the temporary record -1 and leaves the id counter alone.
    m_notchActive = true;
    int x = 0, y = 0;
    if (BeginViewScene()) {
        double depth = 0;
        m_pView->GetGL().Conv3Dto2D(&x, &y, &depth, &m_notchPt1);
        EndViewScene();
    }
    DocState& state = m_pDoc->State();
    const int savedKind = state.m_NotchKind;
    state.m_NotchKind = piece->m_Notch3D[unsigned(index)].shape;
    const int groupId = piece->m_Notch3D[unsigned(index)].groupId;

    qorb::cvector<int> near;
    PickPieceCLineSegment(piece, x, y, near);
    const Pnt3 axis = piece->GetF(m_notchFace).Normal();
    // m_notchPt0 is used as a direction here: a quarter turn about the face normal makes it the
    // heading of the mark, and the next step points it towards the centroid of the face.
    Pnt3 dir = qorb::TurnAboutAxis(m_notchPt0, axis, M_PI / 2);
    m_notchPt2 = Centroid(*piece, m_notchFace);
    if ((m_notchPt2 - m_notchPt1).dotmultiple(dir) < 0) dir = dir * -1.0;
    NotchCrossing crossing = ChooseNotchCrossing(*piece, near, m_notchPt1, dir, axis, clineId, m_notchFace);
    EnsureNotchLength();
    const double length = m_notchLength;

    int id2D = -1;
    qorb::cvector<int> lines2D;
    NotchLines2D(*piece, clineId, lines2D, id2D);
    if (crossing.onCrossing && crossing.twoCandidates) {
        const int s = FitSplineOfLine(crossing.preferredFather);
        if (s >= 0) id2D = m_pDoc->GetModel()->GetOneFitSpline(s).GetID();
    }
    const unsigned before = piece->m_Notch3D.size();
    // No 2D lines are passed, so no 2D mark is created for the temporary record.
    PlaceNotchRecords(*piece, m_notchPt1, dir, crossing, clineId, groupId, false, m_notchPt2, id2D, nullptr, 0);
    m_notchLength = length;
    m_notchSide = 1;

    bool placed = false;
    // New records are appended, so exactly one more means that the last one is the result. If
    // there are several, none can be matched to the moved notch; they are all dropped and the call
    // returns false.
    if (piece->m_Notch3D.size() == before + 1) {
        // The notch moved in 2D keeps its 2D place, ids and kind; only its hold on the surface moves.
        const qorb::CNotch3D made = piece->m_Notch3D.back();
        qorb::CNotch3D& moved = piece->m_Notch3D[unsigned(index)];
        for (int k = 0; k < 3; ++k) {
            moved.faces[k] = made.faces[k];
            moved.uvw[k] = made.uvw[k];
        }
        moved.clineId = made.clineId;
        moved.lines = made.lines;
        moved.lineBarys = made.lineBarys;
        moved.lineFaceIds = made.lineFaceIds;
        moved.flag = made.flag;
        piece->m_Notch3D.pop_back();
        placed = true;
    } else if (piece->m_Notch3D.size() > before) {
        piece->m_Notch3D.resize(before);
    }
    state.m_NotchKind = savedKind;
    m_notchActive = false;
    return placed;
}
