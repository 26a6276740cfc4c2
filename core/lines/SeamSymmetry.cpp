// Lines along the whole section of the mesh with a plane: central lines, symmetric lines and the
// symmetric line in the plane x = constant.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/geometry/Distance.h"
#include "core/lines/C3DLine.h"
#include "core/lines/CSeamLine.h"
#include "core/mesh/ZBaseMesh.h"

namespace qorb {

namespace {

bool FaceIn(const ZBaseMesh& mesh, int f) { return f >= 0 && f < mesh.GetFSize(); }

// The section of the mesh with the plane from the start face; false when there is none to use.
bool Section(const ZBaseMesh& mesh, const Pnt3& p, int startFace, const Pnt3& n, cvector<Pnt3>& pts,
             cvector<int>& edgeIds) {
    if (!FaceIn(mesh, startFace)) return false;
    if (!mesh.IntersectMeshWithPlane(p, startFace, n, pts, edgeIds, false)) return false;
    // Later code indexes edges by point and reads the last pair face, so it needs one edge per
    // point and at least two points.
    return pts.size() >= 2 && edgeIds.size() == pts.size();
}

// One face per consecutive pair of crossed edges (-1 where they share none).
cvector<int> PairFaces(const ZBaseMesh& mesh, const cvector<int>& edgeIds) {
    cvector<int> faces;
    // A section of n edges gives n - 1 faces; entry i lies between edges i and i + 1.
    for (unsigned i = 0; i + 1 < edgeIds.size(); ++i) faces.push_back(mesh.GetEdgeIdByEdge(edgeIds[i], edgeIds[i + 1]));
    return faces;
}

// The face list with its last entry repeated (one face per point), then every point whose face is -1
// left out of both lists. True when an entry was left out.
bool ListWithoutGaps(const ZBaseMesh& mesh, const cvector<Pnt3>& pts, const cvector<int>& edgeIds,
                     cvector<Pnt3>& listedPts, cvector<int>& listedFaces) {
    cvector<int> faces = PairFaces(mesh, edgeIds);
    // Four points with pair faces 7, -1, 9 become 7, -1, 9, 9, and the second point is then left
    // out. Section's minimum of two points ensures that there is a last entry.
    faces.push_back(faces[faces.size() - 1]);
    bool removed = false;
    for (unsigned i = 0; i < pts.size(); ++i) {
        if (faces[i] == -1) {
            removed = true;
            continue;
        }
        listedPts.push_back(pts[i]);
        listedFaces.push_back(faces[i]);
    }
    return removed;
}

// The caller's entries stay in front of the new ones.
void Append(cvector<Pnt3>& to, const cvector<Pnt3>& from) {
    for (const Pnt3& p : from) to.push_back(p);
}
void Append(cvector<int>& to, const cvector<int>& from) {
    for (int f : from) to.push_back(f);
}

// A line over the listed points: the first and last are the ends, the section's points and edges
// 1 .. n-2 between them, the listed faces first .. last as crossed faces.
C3DLine LineOverSection(const cvector<Pnt3>& listedPts, const cvector<int>& listedFaces, const cvector<Pnt3>& pts,
                        const cvector<int>& edgeIds, unsigned lastFace) {
    // The ends come from the filtered lists, but the inner points and edges from the full section.
    // With five points and no gaps there are three inner points, and lastFace = 2 gives the two
    // faces between them. The filtered lists must not be empty.
    C3DLine line;
    line.cpt[0] = listedPts[0];
    line.cpt[1] = listedPts[listedPts.size() - 1];
    line.cf[0] = listedFaces[0];
    line.cf[1] = listedFaces[listedFaces.size() - 1];
    for (unsigned i = 1; i + 1 < pts.size(); ++i) {
        line.ipts.push_back(pts[i]);
        line.edges.push_back(edgeIds[i]);
    }
    for (unsigned i = 1; i <= lastFace && i < listedFaces.size(); ++i) line.ifs.push_back(listedFaces[i]);
    return line;
}

// A line needs exactly one face between each two neighbouring edges. A line without inner edges
// fails this too, so a section of two points is not stored.
bool FacesFitEdges(const C3DLine& l) { return l.ifs.size() + 1 == l.edges.size(); }

}  // namespace

// Cuts the mesh with the plane that contains viewDir and the direction from first to second. A
// true result means that the section was found and appended to the caller's lists; it does not
// promise that a line was added.
bool CSeamLine::CreatCentralLines(const ZBaseMesh* mesh, const Pnt3& first, int startFace, const Pnt3& second, int,
                                  bool replace, const Pnt3& viewDir, cvector<Pnt3>& sectionPts,
                                  cvector<int>& sectionFaces) {
    if (!mesh) return false;
    const Pnt3 n = viewDir.Cross(second - first);
    cvector<Pnt3> pts;
    cvector<int> edgeIds;
    if (!Section(*mesh, first, startFace, n, pts, edgeIds)) return false;

    cvector<Pnt3> listedPts;
    cvector<int> listedFaces;
    const bool removed = ListWithoutGaps(*mesh, pts, edgeIds, listedPts, listedFaces);
    Append(sectionPts, listedPts);
    Append(sectionFaces, listedFaces);
    if (listedPts.empty()) return true;

    // The size test keeps the unsigned subtraction from wrapping on a section of two points.
    C3DLine line = LineOverSection(listedPts, listedFaces, pts, edgeIds, pts.size() >= 3 ? pts.size() - 3 : 0);
    line.id = GetNewId();
    line.type = C3DLine::kCentral;
    line.layer = -1;
    // With gaps the faces no longer match the edges, so the line is dropped. This comes before the
    // replacement, so the old central lines survive.
    if (removed) return true;

    if (replace) {
        // Moves the remaining lines forward in place and keeps their order: central, cutting,
        // central, dart becomes cutting, dart. The ids are noted first because the lines are
        // overwritten before their records are deleted.
        unsigned kept = 0;
        cvector<int> gone;
        for (unsigned i = 0; i < clines.size(); ++i) {
            if (clines[i].type == C3DLine::kCentral) {
                gone.push_back(clines[i].id);
                continue;
            }
            if (kept != i) clines[kept] = clines[i];
            ++kept;
        }
        clines.resize(kept);
        // The remaining lines have changed position, so m_idPositions is told before more work is
        // done by id.
        m_idPositions.Touch();
        for (int id : gone) DeleteInterInfo(id);  // no record may name a line that is gone
    }
    clines.push_back(line);
    return true;
}

// False means that there was no section to use. With true, the section is handed back, but a line
// may still be missing; crossing is set when a dart or tuck was the reason. A closed section with
// a layer becomes three cutting lines, and otherwise at most one line is added.
bool CSeamLine::CreateSymmetricLines(const ZBaseMesh* mesh, const Pnt3& first, int startFace, const Pnt3& second,
                                     const Pnt3& viewDir, cvector<Pnt3>& sectionPts, cvector<int>& sectionFaces,
                                     bool& crossing, int layer) {
    crossing = false;
    if (!mesh || !FaceIn(*mesh, startFace)) return false;
    const ZBaseMesh& m = *mesh;
    const ZFace& face = m.GetF(startFace);
    const Pnt3 &A = m.GetV(face.GetIndex(0)).Co3d(), &B = m.GetV(face.GetIndex(1)).Co3d(),
               &C = m.GetV(face.GetIndex(2)).Co3d();

    // Pull the start point strictly inside its face.
    Pnt3 w = GetBaryCoordInTriangle(first, A, B, C);
    // Weights close to zero on either side are lifted, so a start on an edge or corner moves off
    // it. Weights 0, 0.4 and 0.6 become 0.001, 0.4 and 0.6, and the division by 1.001 makes them
    // add up to 1 again.
    for (int k = 0; k < 3; ++k)
        if (std::fabs(w[k]) < 0.001) w[k] = 0.001;
    const double sum = w.x + w.y + w.z;
    // A sum near zero cannot be divided by, so the middle of the face is used.
    w = std::fabs(sum) < 1e-12 ? Pnt3(1.0 / 3, 1.0 / 3, 1.0 / 3) : w / sum;
    const Pnt3 start = A * w.x + B * w.y + C * w.z;

    const Pnt3 n = viewDir.Cross(second - first);
    cvector<Pnt3> pts;
    cvector<int> edgeIds;
    if (!Section(m, start, startFace, n, pts, edgeIds)) return false;
    // Working copies: the closed case changes these lists, while pts and edgeIds keep the section
    // as it was cut.
    cvector<Pnt3> listedPts = pts;
    cvector<int> listedEdges = edgeIds;
    cvector<int> listedFaces = PairFaces(m, edgeIds);
    const unsigned nsec = pts.size();
    // The lists go back to the caller in every case from here on, as they stand on return.
    struct HandBack {
        cvector<Pnt3>& toPts;
        cvector<int>& toFaces;
        const cvector<Pnt3>& pts;
        const cvector<int>& faces;
        // Runs at each return below. It holds references, so it hands over the lists with the
        // changes made for a closed section, and it is declared after them, so they still exist
        // when it runs.
        ~HandBack() {
            Append(toPts, pts);
            Append(toFaces, faces);
        }
    } handBack{sectionPts, sectionFaces, listedPts, listedFaces};

    // A section running wholly along the open boundary gives no line.
    bool alongBoundary = true;
    // One face that does not lie along the boundary is enough to end the test and let the line be
    // made.
    for (unsigned k = 0; k < listedFaces.size() && alongBoundary; ++k) {
        const int f = listedFaces[k];
        if (!FaceIn(m, f)) {
            alongBoundary = false;
            break;
        }
        const ZFace& F = m.GetF(f);
        if (F.IsBoundary()) {
            double best = 1e300;
            for (int s = 0; s < 3; ++s) {
                const int e = F.GetEdgeRef(s);
                if (e < 0 || !m.GetE(e).IsBoundary()) continue;
                best = std::min(best, GetDistFromPt2Line(pts[k], m.GetV(m.GetE(e).GetIndex(0)).Co3d(),
                                                         m.GetV(m.GetE(e).GetIndex(1)).Co3d()));
            }
            // A boundary face counts when the section point entering it is within 0.3 of one of
            // its boundary edges. If no such edge is found, best keeps its huge start value and
            // the face does not count.
            alongBoundary = best <= 0.3;
        } else {
            // A face without a boundary edge counts if at least one corner is on the boundary.
            alongBoundary = m.GetV(F.GetIndex(0)).IsOnBoundary() || m.GetV(F.GetIndex(1)).IsOnBoundary() ||
                            m.GetV(F.GetIndex(2)).IsOnBoundary();
        }
    }
    if (alongBoundary) return true;

    // A closed section starts and ends on the same edge.
    const bool closed = edgeIds[0] == edgeIds[nsec - 1];
    if (closed) {
        // The seam moves from that edge to the middle of the first piece, so both line ends lie
        // inside a face. Edges 1, 2, 3, 4, 1 give inner points on 2, 3, 4, 1, with the first face
        // at both ends.
        const Pnt3 M = (pts[0] + pts[1]) * 0.5;
        listedPts[0] = M;
        listedPts.push_back(M);
        listedEdges.push_back(edgeIds[0]);
        listedFaces.push_back(listedFaces[0]);
    }

    if (closed && layer >= 0) {
        const int n9 = int(nsec);
        // Too few points to share among three lines; the section is still handed back.
        if (n9 <= 3) return true;
        // With ten points c is 3: the cuts lie between points 3 and 4 and between 6 and 7, and the
        // three lines take crossings 1 to 3, 4 to 6 and 7 to 9. Neighbouring lines share the cut
        // point and its face.
        const int c = (n9 - 1) / 3;
        const Pnt3 M = listedPts[0];
        const Pnt3 M1 = (listedPts[c] + listedPts[c + 1]) * 0.5;
        const Pnt3 M2 = (listedPts[2 * c] + listedPts[(2 * c + 1) % (n9 - 1)]) * 0.5;
        struct Span {
            Pnt3 a, b;
            int fa, fb, from, to;
        } spans[3] = {{M, M1, 0, c, 1, c}, {M1, M2, c, 2 * c, c + 1, 2 * c}, {M2, M, 2 * c, 0, 2 * c + 1, n9 - 1}};
        // Kept so that all three lines can be taken back if a later one hits a dart or tuck.
        const int maxIdBefore = maxId;
        const unsigned sizeBefore = clines.size();
        for (const Span& s : spans) {
            C3DLine line;
            line.cpt[0] = s.a;
            line.cpt[1] = s.b;
            line.cf[0] = listedFaces[s.fa];
            line.cf[1] = listedFaces[s.fb];
            for (int i = s.from; i <= s.to; ++i) {
                line.ipts.push_back(listedPts[i]);
                line.edges.push_back(listedEdges[i]);
                if (i < s.to) line.ifs.push_back(listedFaces[i]);
            }
            line.type = C3DLine::kCuttingLine;
            line.layer = layer;
            line.symLine = true;
            // The id has to be set before the crossings are computed, since crossing records name
            // lines by id.
            line.id = GetNewId();
            // The line is not in clines yet, so it is not compared with itself, but the earlier
            // lines of this loop are already there.
            ComputeInterPointsWith(line, mesh, true);
            if (IsInterDartorTuck(line)) {
                DeleteInterInfo(line.id);
                // The lines of this call that already joined leave again, with their records.
                while (clines.size() > sizeBefore) {
                    // The id is read before the line is removed, as it is needed to delete the
                    // records.
                    const int id = clines[clines.size() - 1].id;
                    clines.pop_back();
                    DeleteInterInfo(id);
                }
                // The ids used by this call become free again.
                maxId = maxIdBefore;
                crossing = true;
                return true;
            }
            clines.push_back(line);
        }
        return true;
    }

    C3DLine line;
    line.cpt[0] = listedPts[0];
    line.cpt[1] = listedPts[listedPts.size() - 1];
    line.cf[0] = listedFaces[0];
    line.cf[1] = listedFaces[listedFaces.size() - 1];
    // The first and last entries are the line ends, so only those between become inner points.
    for (unsigned i = 1; i + 1 < listedEdges.size(); ++i) {
        line.ipts.push_back(listedPts[i]);
        line.edges.push_back(listedEdges[i]);
    }
    for (unsigned i = 1; i + 1 < listedFaces.size(); ++i) line.ifs.push_back(listedFaces[i]);
    line.id = GetNewId();
    // Without a layer the line stays a central line and gets no crossing test; with one it becomes
    // a cutting line below.
    line.type = C3DLine::kCentral;
    line.layer = -1;
    line.symLine = true;
    if (!FacesFitEdges(line)) return true;
    if (layer >= 0) {
        line.type = C3DLine::kCuttingLine;
        line.layer = layer;
        ComputeInterPointsWith(line, mesh, true);
        if (IsInterDartorTuck(line)) {
            // The line never joins the network, so the records just made for it have to go.
            DeleteInterInfo(line.id);
            crossing = true;
            return true;
        }
    }
    clines.push_back(line);
    return true;
}

// Cuts with the plane x = planePt.x; the unnamed parameters have no effect. The order is section,
// optional rounding of the bottom, test against darts and tucks, then storing. As above, true does
// not promise a new line.
bool CSeamLine::CreateSymmetricLines(const ZBaseMesh* mesh, const Pnt3& planePt, int startFace, const Pnt3&, int,
                                     const Pnt3&, cvector<Pnt3>& sectionPts, cvector<int>& sectionFaces,
                                     bool& crossing, int layer, int type, bool roundBottom) {
    crossing = false;
    if (!mesh) return false;
    const ZBaseMesh& m = *mesh;
    cvector<Pnt3> pts;
    cvector<int> edgeIds;
    if (!Section(m, planePt, startFace, Pnt3(1, 0, 0), pts, edgeIds)) return false;
    cvector<Pnt3> listedPts;
    cvector<int> listedFaces;
    ListWithoutGaps(m, pts, edgeIds, listedPts, listedFaces);
    Append(sectionPts, listedPts);
    Append(sectionFaces, listedFaces);
    if (listedPts.empty()) return true;

    // Counted from the filtered list, unlike the inner edges. Five points with one gap give one
    // face against three edges, and FacesFitEdges then rejects the line.
    const unsigned lastFace = listedFaces.size() >= 3 ? listedFaces.size() - 3 : 0;
    C3DLine line = LineOverSection(listedPts, listedFaces, pts, edgeIds, lastFace);
    line.id = GetNewId();
    line.layer = layer;
    line.type = type;
    line.symLine = type == C3DLine::kCuttingLine;

    const int ne = int(line.edges.size());
    // Sections with 20 or fewer inner points are left as cut.
    if (roundBottom && line.ipts.size() > 20) {
        // Round the section at its lowest point about the vertex H above it.
        int D = 0;
        // The lowest inner point by y; among equals the first stays.
        for (int k = 1; k < ne; ++k)
            if (line.ipts[k].y < line.ipts[D].y) D = k;
        const ZEdge& ED = m.GetE(line.edges[D]);
        const int v0 = ED.GetIndex(0), v1 = ED.GetIndex(1);
        // H is the upper end of the edge crossed at the lowest point.
        const int H = m.GetV(v0).Co3d().y > m.GetV(v1).Co3d().y ? v0 : v1;
        const Pnt3& PH = m.GetV(H).Co3d();
        auto hasH = [&](int e) { return m.GetE(e).GetIndex(0) == H || m.GetE(e).GetIndex(1) == H; };
        int i0 = D;
        // Searches from the outside in, so i0 becomes the earliest crossing, at most ten before D,
        // whose edge ends at H. The loop after it finds the latest one on the other side, or
        // leaves i1 at D.
        for (int k = std::max(D - 10, 0); k <= D; ++k)
            if (hasH(line.edges[k])) {
                i0 = k;
                break;
            }
        int i1 = D;
        for (int k = std::min(D + 10, ne - 1); k >= D + 1; --k)
            if (hasH(line.edges[k])) {
                i1 = k;
                break;
            }
        // The end other than H of the edge of face f at H that is not edge e; H itself when none.
        auto sideEnd = [&](int f, int e) {
            if (!FaceIn(m, f)) return PH;
            for (int s = 0; s < 3; ++s) {
                const int g = m.GetF(f).GetEdgeRef(s);
                if (g >= 0 && g != e && hasH(g)) return m.GetV(m.GetE(g).Other(H)).Co3d();
            }
            return PH;
        };
        // Entry i of ifs lies between inner points i and i + 1, so the face before point i is
        // entry i - 1. Beyond either end of the list, the face of the line's own end is used.
        auto faceBefore = [&](int i) { return i - 1 >= 0 && i - 1 < int(line.ifs.size()) ? line.ifs[i - 1] : line.cf[0]; };
        auto faceAfter = [&](int i) { return i < int(line.ifs.size()) ? line.ifs[i] : line.cf[1]; };
        const double d0 = ComputeDistFromPt2Line(line.ipts[i0], PH, sideEnd(faceBefore(i0), line.edges[i0]));
        const float d1 = float(ComputeDistFromPt2Line(line.ipts[i1], PH, sideEnd(faceAfter(i1), line.edges[i1])));
        // The radius is the mean of the distances measured at the two outer crossings, which keep
        // their places.
        const float r = float((d0 + d1) / 2);
        for (int k = i0 + 1; k <= i1 - 1; ++k) {
            const Pnt3 Xa = m.GetV(m.GetE(line.edges[k - 1]).Other(H)).Co3d();
            const Pnt3 Xb = m.GetV(m.GetE(line.edges[k]).Other(H)).Co3d();
            const float h = float(ComputeDistFromPt2Line(PH, Xa, Xb));
            if (!(h > 0)) continue;  // H on the line through Xa and Xb: no rounding to make there
            // The new point lies on the line from H to the far end of the crossed edge, so the
            // edge list stays valid. With r = 2 and h = 4 it is halfway from H to that end.
            line.ipts[k] = PH + (Xb - PH) * (double(r) / double(h));
        }
    }

    if (!FacesFitEdges(line)) return true;
    // A central line is stored without the dart and tuck test and without crossing records.
    if (type == C3DLine::kCentral) {
        clines.push_back(line);
        return true;
    }

    // One flag per mesh face makes the question whether the section passes through a face a single
    // lookup.
    std::vector<char> marked(size_t(m.GetFSize()), 0);
    for (int f : listedFaces)
        if (FaceIn(m, f)) marked[size_t(f)] = 1;
    auto isMarked = [&](int f) { return FaceIn(m, f) && marked[size_t(f)]; };
    const double x = planePt.x;
    // Since the plane is x = constant, a piece meets it when x lies between the x values of its
    // ends, ends included: -1 and 2 conflict for x = 0.
    auto between = [x](double a, double b) { return std::min(a, b) <= x && x <= std::max(a, b); };
    for (const C3DLine& c : clines) {
        if (c.type != C3DLine::kDart && c.type != C3DLine::kTuck) continue;
        const Pnt3 afterStart = c.ipts.empty() ? c.cpt[1] : c.ipts[0];
        const Pnt3 beforeEnd = c.ipts.empty() ? c.cpt[0] : c.ipts[c.ipts.size() - 1];
        // The end pieces lie in the faces cf[0] and cf[1]. Without inner points, both tests look
        // at the whole line.
        bool conflict = (isMarked(c.cf[0]) && between(c.cpt[0].x, afterStart.x)) ||
                        (isMarked(c.cf[1]) && between(c.cpt[1].x, beforeEnd.x));
        // An inner piece conflicts only if its face, found from its two edges, belongs to the
        // section and the piece reaches the plane.
        for (unsigned k = 0; !conflict && k + 1 < c.ipts.size() && k + 1 < c.edges.size(); ++k) {
            const int e0 = c.edges[k], e1 = c.edges[k + 1];
            if (e0 < 0 || e1 < 0 || e0 >= m.GetESize() || e1 >= m.GetESize()) continue;
            conflict = isMarked(m.GetEdgeIdByEdge(e0, e1)) && between(c.ipts[k].x, c.ipts[k + 1].x);
        }
        // Crossing records are made only after this loop, so nothing has to be undone here.
        if (conflict) {
            crossing = true;
            return true;
        }
    }
    // Done before the line joins clines, so it is not compared with itself.
    ComputeInterPointsWith(line, mesh, true);
    clines.push_back(line);
    return true;
}

}  // namespace qorb
