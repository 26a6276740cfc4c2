// Drawing a surface spline, keeping per-segment drawing data current while control points are appended
// or removed, joining a path from two splines, and the crossing checks of the path.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/draw/GLDraw.h"
#include "core/geometry/Intersect.h"
#include "core/lines/C3DSpline.h"
#include "core/lines/CSeamLine.h"
#include "core/mesh/ZBaseMesh.h"

namespace qorb {

namespace {

// Turns the sampled path into line strips and cut lines, and tests it for crossings. Between two
// path points the code goes straight within one face, through one crossing point over a shared
// edge, or along a temporary cut line when the faces are further apart. The path holds one point
// more than the sum of m_SegPtCounts, and the callers' lists of points, lines and lengths hold one
// entry per segment. Appending or removing a control point therefore resamples just the end on a
// temporary spline and splices it in, keeping path, counts and lists in step.
double Dot(const Pnt3& a, const Pnt3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool FaceOk(const ZBaseMesh& m, int f) { return f >= 0 && f < m.GetFSize(); }

// True when the face is turned towards the eye direction. Faces seen edge-on or from behind fail,
// and so does an index outside the mesh, so callers can pass one unchecked.
bool Faces(const ZBaseMesh& m, int f, const Pnt3& eye) { return FaceOk(m, f) && Dot(m.GetF(f).Normal(), eye) > 0.000001; }

// An edge index of -1 counts as no, which lets callers pass a missing edge.
bool TwoFaces(const ZBaseMesh& m, int e) { return e >= 0 && e < m.GetESize() && m.GetE(e).GetAdjFCount() == 2; }

// Treats eye as a direction: whatever its length, the result is 0.3 long. Strip points are moved
// by it to stand clear of the surface, while lengths are measured on the unmoved points.
Pnt3 Lift(const Pnt3& eye) { return eye.Normalize() * 0.3; }

// Where the shared edge e meets the plane through P with the cutting normal of P and Q.
Pnt3 EdgeCrossing(const ZBaseMesh& m, int e, const Pnt3& P, int f, const Pnt3& Q, int g) {
    const ZEdge& edge = m.GetE(e);
    return GetLineFaceIntersectPnt(m.GetV(edge.GetIndex(0)).Co3d(), m.GetV(edge.GetIndex(1)).Co3d(), P,
                                   m.GetIntersectingPlaneNormal(P, f, Q, g));
}

int FirstBoundaryEdge(const ZBaseMesh& m, int f) {
    for (int i = 0; i < 3; ++i) {
        int e = m.GetF(f).GetEdgeRef(i);
        if (e >= 0 && e < m.GetESize() && m.GetE(e).IsBoundary()) return e;
    }
    return -1;
}

// Keeps the edge's own length and runs from its first vertex to its second, so the sign depends on
// the vertex order.
Pnt3 EdgeVector(const ZBaseMesh& m, int e) {
    const ZEdge& edge = m.GetE(e);
    return m.GetV(edge.GetIndex(1)).Co3d() - m.GetV(edge.GetIndex(0)).Co3d();
}

// Drops every edge crossed and at once crossed back, with its point and face.
void DropReturns(C3DLine& l) {
    // The kept entries form a stack in the front of the same lists, with top as its height. Edges
    // 5, 7, 7, 9 become 5, 9, and 5, 7, 7, 5 become nothing, because after a pair is removed the
    // next edge is compared with the one before the pair.
    unsigned top = 0;
    for (unsigned k = 0; k < l.edges.size(); ++k) {
        if (top > 0 && l.edges[top - 1] == l.edges[k]) {
            --top;
            continue;
        }
        l.edges[top] = l.edges[k];
        l.ipts[top] = l.ipts[k];
        // The face list may be shorter than the edge list, so it is moved and cut separately.
        if (k < l.ifs.size()) l.ifs[top] = l.ifs[k];
        ++top;
    }
    l.edges.resize(top);
    l.ipts.resize(top);
    if (l.ifs.size() > top) l.ifs.resize(top);
}

// Path points [first, first + count] of segment seg, from the point counts.
int SegmentStart(const cvector<int>& counts, int seg) {
    // A count leaves out the segment's first point, which is also the last point of the segment
    // before. With counts 4, 3, 5, segment 2 starts at point 7 and ends at point 12. seg must not
    // exceed the number of counts.
    int s = 0;
    for (int i = 0; i < seg; ++i) s += counts[i];
    return s;
}

// ---- crossing checks in the x-y plane ----

struct Piece {
    Pnt3 a, b;
    // The bounding box in x and y, used to rule out pairs before the costlier intersection.
    double x0, x1, y0, y1;
    int group;
};

void AddPieces(std::vector<Piece>& out, const cvector<Pnt3>& pts, int from, int to, int group) {
    // Piece k joins points k and k + 1, so to is the index of the last point and must lie inside
    // pts. When to is not above from, nothing is added; an empty path passed as to = -1 is
    // harmless.
    for (int k = from; k < to; ++k) {
        const Pnt3 &a = pts[k], &b = pts[k + 1];
        out.push_back({a, b, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y), group});
    }
}

// Whether two pieces of different groups (or any two pieces when groups is false) cross strictly
// inside both, by more than tol from their ends. Pieces are swept along x so that only pieces whose
// boxes overlap are compared. Parallel pieces never cross and are passed over.
bool AnyCrossing(std::vector<Piece>& pcs, bool groups, double tol) {
    std::sort(pcs.begin(), pcs.end(), [](const Piece& p, const Piece& q) { return p.x0 < q.x0; });
    // Points into pcs, which is neither sorted nor resized again below, so the pointers stay
    // valid.
    std::vector<const Piece*> active;
    for (const Piece& p : pcs) {
        unsigned keep = 0;
        // Pieces come in order of their left end, so one that ends left of p can't meet p or
        // anything after it and is retired for good.
        for (const Piece* q : active)
            if (q->x1 >= p.x0) active[keep++] = q;
        active.resize(keep);
        for (const Piece* q : active) {
            if (groups && q->group == p.group) continue;
            if (q->y1 < p.y0 || p.y1 < q->y0) continue;
            double s, t;
            if (!GetTwoLineIntersectRatio(q->a, q->b, p.a, p.b, s, t)) continue;
            // s and t are fractions of the pieces, so tol is a share of a piece's length and not a
            // distance. Even with tol 0 a touch at an end doesn't count, which keeps neighbouring
            // pieces that share a path point (s = 1, t = 0) from being reported.
            if (s > tol && s < 1 - tol && t > tol && t < 1 - tol) return true;
        }
        active.push_back(&p);
    }
    return false;
}

}  // namespace

// ---- drawing ----

void C3DSpline::Render(const ZBaseMesh& mesh, const Pnt3& eye, double lineOffset, bool extended, bool showCpts,
                       bool showLines, double radius, float lineWidth, int side, double offset) {
    if (showCpts)
        for (int k = 0; k < GetCtrlPtCount(); ++k) DrawOnePt(GetCtrlPt(k), radius);
    if (!showLines) return;
    glLineWidth(lineWidth);
    // Draws the cut lines as stored and generates none. lineOffset and side matter just for the
    // extended form.
    for (const C3DLine& l : m_Clines) {
        if (extended)
            l.Draw(&mesh, eye, lineOffset, side, offset);
        else
            l.Draw(&mesh, eye, offset);
    }
}

void C3DSpline::Render(const ZBaseMesh& mesh, const Pnt3& eye, bool showCpts, bool showLines, double radius,
                       float lineWidth, double offset) {
    // Gives the same picture as the longer form with extended off.
    if (showCpts)
        for (int k = 0; k < GetCtrlPtCount(); ++k) DrawOnePt(GetCtrlPt(k), radius);
    if (!showLines) return;
    glLineWidth(lineWidth);
    for (const C3DLine& l : m_Clines) l.Draw(&mesh, eye, offset);
}

bool C3DSpline::Draw(const ZBaseMesh& mesh, const Pnt3& eye, bool computeLength, bool showCpts, int dirMode,
                     float pointSize) {
    // Length and lines are dropped before the checks, so a spline that fails them isn't left with
    // lines from an earlier state.
    m_dLength = 0;
    m_Clines.clear();
    int n = GetCtrlPtCount();
    // The faces are indexed by control point further down, so the counts have to match.
    if (n != GetCtrlFaceCount()) return false;
    for (int f : m_CtrlFaces)
        if (f < 0) return false;
    if (!GenerateCtrlFacesAndCtrlPtsOf3DSplClines(mesh, dirMode)) return false;
    if (m_PathPts.size() != m_PathFaces.size()) return false;
    // A local network takes what the generator puts into it and goes away on return; the spline
    // keeps its own copies of the lines.
    CSeamLine scratch;
    cvector<C3DLine> lines;
    if (!GenerateClinesByCtrlPtsAndCtrlFaces(mesh, scratch, lines, false)) return false;
    m_Clines = lines;
    // Mode 2 leaves the last segment of an open spline out of the sampling; it is laid straight.
    if (dirMode == 2 && GetMode() == 1) {
        C3DLine last;
        const Pnt3 &a = GetCtrlPt(n - 2), &b = GetCtrlPt(n - 1);
        int fa = m_CtrlFaces[n - 2], fb = m_CtrlFaces[n - 1];
        if (!last.Create(&mesh, unsigned(fa), a, unsigned(fb), b, mesh.GetIntersectingPlaneNormal(a, fa, b, fb), 0,
                         m_nLayer))
            return false;
        m_Clines.push_back(last);
    }
    for (const C3DLine& l : m_Clines) {
        l.Draw(&mesh, eye, 0.3);
        // Without computeLength the stored length stays at 0.
        if (computeLength) m_dLength += l.GetLength();
    }
    ComputerBarycenterCoor(mesh);
    if (showCpts) {
        glColor3f(1, 0, 0);
        for (int k = 0; k < n; ++k) DrawPoint(GetCtrlPt(k), pointSize);
    }
    return true;
}

bool C3DSpline::Draw(const ZBaseMesh& mesh, const Pnt3& eye, bool computeLength, double& length, bool showCpts,
                     int selected, float pointSize) {
    length = 0;
    for (int f : m_CtrlFaces)
        if (f < 0) return false;
    glLineWidth(1);
    glColor3f(0, 0, 0.5f);
    // Works from the path already sampled and doesn't refresh it. All the failure returns come
    // before glBegin, so a bad path draws nothing at all instead of part of a strip.
    if (m_PathPts.size() < 2 || m_PathPts.size() != m_PathFaces.size()) return false;
    const Pnt3 lift = Lift(eye);
    cvector<Pnt3> strip;
    double len = 0;
    strip.push_back(m_PathPts[0] + lift);
    for (unsigned k = 0; k + 1 < m_PathPts.size(); ++k) {
        const Pnt3 &P = m_PathPts[k], &Q = m_PathPts[k + 1];
        int f = m_PathFaces[k], g = m_PathFaces[k + 1];
        if (!FaceOk(mesh, f) || !FaceOk(mesh, g)) return false;
        if (f == g) {
            strip.push_back(Q + lift);
            len += (Q - P).GetLength();
            continue;
        }
        int e = mesh.GetSharedEdgeOf2Faces(f, g);
        // The faces are neighbours, so the piece bends once, on their shared edge, and its length
        // is the sum of the two straight parts.
        if (e >= 0) {
            Pnt3 X = EdgeCrossing(mesh, e, P, f, Q, g);
            strip.push_back(X + lift);
            strip.push_back(Q + lift);
            len += (X - P).GetLength() + (Q - X).GetLength();
            continue;
        }
        C3DLine tmp;
        tmp.Create(&mesh, unsigned(f), P, unsigned(g), Q, mesh.GetIntersectingPlaneNormal(P, f, Q, g),
                   C3DLine::kFitSpline, m_nLayer);
        int c = tmp.GetiptCount();
        // Faces that share no edge are at least two edge crossings apart: one out of f and one
        // into g. More than five between neighbouring samples is taken as a failed cut.
        if (c < 2 || c > 5) return false;
        if (TwoFaces(mesh, tmp.GetedgesCount() > 0 ? tmp.edges[0] : -1) && Faces(mesh, f, eye)) {
            strip.push_back(tmp.ipts[0] + lift);
            len += (tmp.ipts[0] - P).GetLength();
        }
        // Leg m runs from crossing m to crossing m + 1 across face ifs[m]. A leg on a face turned
        // away, or starting on an edge without two faces, is neither added nor measured, so length
        // leaves it out.
        for (int m = 0; m + 1 < c; ++m) {
            bool edgeOk = m < tmp.GetedgesCount() && TwoFaces(mesh, tmp.edges[m]);
            bool faceOk = m >= tmp.GetifsCount() || Faces(mesh, tmp.ifs[m], eye);
            if (!edgeOk || !faceOk) continue;
            strip.push_back(tmp.ipts[m + 1] + lift);
            len += (tmp.ipts[m + 1] - tmp.ipts[m]).GetLength();
        }
        // The end point is added whichever way its face is turned, so the next piece continues
        // from Q.
        strip.push_back(Q + lift);
        len += (Q - tmp.ipts[c - 1]).GetLength();
    }
    glBegin(GL_LINE_STRIP);
    for (const Pnt3& p : strip) glVertex3d(p.x, p.y, p.z);
    glEnd();
    if (computeLength) length = len;
    if (showCpts) {
        for (int k = 0; k < GetCtrlPtCount(); ++k) {
            if (k == selected)
                glColor3f(0, 1, 0);
            else
                glColor3f(1, 0, 0);
            // eye is not normalised here, so its length counts. A unit eye lifts the markers by
            // 1.25, above the strip at 0.3.
            DrawPoint(GetCtrlPt(k) + eye * 1.25, pointSize);
        }
    }
    return true;
}

bool C3DSpline::GetSubDrawing3DSplinePts(const ZBaseMesh& mesh, const Pnt3& eye, int s, int c, double& length,
                                         C3DLine& segLine, cvector<Pnt3>& drawPts) const {
    int np = int(m_PathPts.size());
    // The segment needs points s to s + c inclusive. With 8 path points, s = 4 and c = 3 just fit,
    // while c = 4 is refused.
    if (s < 0 || c < 0 || s + c >= np || m_PathFaces.size() != m_PathPts.size()) return false;
    const Pnt3 lift = Lift(eye);
    C3DLine line;
    line.cpt[0] = m_PathPts[s];
    line.cf[0] = m_PathFaces[s];
    line.cpt[1] = m_PathPts[s + c];
    line.cf[1] = m_PathFaces[s + c];
    cvector<Pnt3> pts;
    double len = 0;
    pts.push_back(m_PathPts[s] + lift);
    for (int k = s; k < s + c; ++k) {
        const Pnt3 &P = m_PathPts[k], &Q = m_PathPts[k + 1];
        int f = m_PathFaces[k], g = m_PathFaces[k + 1];
        if (!FaceOk(mesh, f) || !FaceOk(mesh, g)) return false;
        if (f == g) {
            pts.push_back(Q + lift);
            len += (Q - P).GetLength();
            continue;
        }
        int e = mesh.GetSharedEdgeOf2Faces(f, g);
        if (e >= 0) {
            Pnt3 X = EdgeCrossing(mesh, e, P, f, Q, g);
            pts.push_back(X + lift);
            pts.push_back(Q + lift);
            len += (P - X).GetLength() + (Q - X).GetLength();
            line.ipts.push_back(X);
            line.edges.push_back(e);
            // Each crossing is stored with the face entered after it; the last of these is removed
            // at the end.
            line.ifs.push_back(g);
            continue;
        }
        Pnt3 normal = mesh.GetIntersectingPlaneNormal(P, f, Q, g);
        // Between two border faces the usual cutting plane is replaced by one taken from their
        // border edges. If the edges are not parallel, the cross product gives a plane holding
        // both directions. The ratio tested is the sine of their angle, so 0.001 means nearly
        // parallel; then the plane holds the edge direction and the normal of f, and the cut runs
        // along the border.
        if (mesh.GetF(f).IsBoundary() && mesh.GetF(g).IsBoundary()) {
            int ef = FirstBoundaryEdge(mesh, f), eg = FirstBoundaryEdge(mesh, g);
            if (ef >= 0 && eg >= 0) {
                Pnt3 a = EdgeVector(mesh, ef), b = EdgeVector(mesh, eg);
                Pnt3 x = a * b;
                double scale = a.GetLength() * b.GetLength();
                if (scale > 0 && x.GetLength() / scale >= 0.001)
                    normal = x.Normalize();
                else
                    normal = (a.Normalize() * mesh.GetF(f).Normal()).Normalize();
            }
        }
        C3DLine tmp;
        tmp.Create(&mesh, unsigned(f), P, unsigned(g), Q, normal, 0, 0);
        int n = tmp.GetiptCount();
        // n crossings have n - 1 faces between them, as in f, edge 0, face 0, edge 1, face 1, edge
        // 2, g for n = 3. The loops below index the lists on that basis.
        if (n < 2 || n > 20 || tmp.GetedgesCount() != n || tmp.GetifsCount() < n - 1) return false;
        if (TwoFaces(mesh, tmp.edges[0]) && Faces(mesh, f, eye)) {
            pts.push_back(tmp.ipts[0] + lift);
            len += (tmp.ipts[0] - P).GetLength();
        }
        for (int m = 0; m + 1 < n; ++m) {
            if (!TwoFaces(mesh, tmp.edges[m]) || !Faces(mesh, tmp.ifs[m], eye)) continue;
            pts.push_back(tmp.ipts[m + 1] + lift);
            len += (tmp.ipts[m + 1] - tmp.ipts[m]).GetLength();
        }
        // Unlike the drawing member above, the last leg is kept just when g faces the eye.
        if (Faces(mesh, g, eye) && TwoFaces(mesh, tmp.edges[n - 1])) {
            pts.push_back(Q + lift);
            len += (Q - tmp.ipts[n - 1]).GetLength();
        }
        // The cut line takes the hidden crossings too, so segLine describes the full way over the
        // mesh while the points and the length cover the facing part.
        for (int m = 0; m < n; ++m) {
            line.ipts.push_back(tmp.ipts[m]);
            line.edges.push_back(tmp.edges[m]);
            line.ifs.push_back(m < n - 1 ? tmp.ifs[m] : g);
        }
    }
    DropReturns(line);
    // The last face is the end face, already held in cf[1]. Without it the list has one face fewer
    // than edges, as in a created cut line.
    if (!line.ipts.empty() && !line.ifs.empty()) line.ifs.pop_back();
    // The results are written at the very end, so a failed call leaves the caller's values alone.
    length = len;
    segLine = line;
    drawPts = pts;
    return true;
}

bool C3DSpline::GetDrawing3DSplinePts(const ZBaseMesh& mesh, const Pnt3& eye, cvector<cvector<Pnt3>>& drawPts,
                                      const cvector<cvector<Pnt3>>& cachedPts, cvector<C3DLine>& segLines,
                                      const cvector<C3DLine>& cachedLines, cvector<double>& segLengths,
                                      const cvector<double>& cachedLengths) const {
    cvector<cvector<Pnt3>> pts = cachedPts;
    cvector<C3DLine> lines = cachedLines;
    cvector<double> lens = cachedLengths;
    // The last cached segment changes shape once another control point follows it, so it is
    // recomputed. The three lists are popped together and must be equally long.
    if (!lines.empty()) {
        pts.pop_back();
        lines.pop_back();
        lens.pop_back();
    }
    int segs = int(m_SegPtCounts.size());
    // The last two segments are computed below, starting at segs - 2, which has to be 0 or more.
    if (segs < 2) return false;
    auto compute = [&](int seg, cvector<Pnt3>& p, C3DLine& l, double& len) {
        return GetSubDrawing3DSplinePts(mesh, eye, SegmentStart(m_SegPtCounts, seg), m_SegPtCounts[seg], len, l, p);
    };
    cvector<Pnt3> p;
    C3DLine l;
    double len = 0;
    int n = GetCtrlPtCount();
    // With three points on a closed curve no segment is out of reach of a change, so nothing is
    // reused from the cache.
    if (IsClosed() && n == 3) {
        pts.clear();
        lines.clear();
        lens.clear();
        for (int seg = 0; seg < 3 && seg < segs; ++seg) {
            if (!compute(seg, p, l, len)) return false;
            pts.push_back(p);
            lines.push_back(l);
            lens.push_back(len);
        }
    } else {
        // On a closed curve the first segment borders the changed end, so its entry is replaced at
        // the front. With four points and three cached entries, the last is dropped, the first
        // replaced and segments 2 and 3 added, giving four.
        if (IsClosed() && n > 3) {
            if (!compute(0, p, l, len)) return false;
            if (!pts.empty()) {
                pts.erase(pts.begin(), pts.begin() + 1);
                lines.erase(lines.begin(), lines.begin() + 1);
                lens.erase(lens.begin(), lens.begin() + 1);
            }
            pts.insert(pts.begin(), p);
            lines.insert(lines.begin(), l);
            lens.insert(lens.begin(), len);
        }
        // An open path of three segments with two cached entries keeps entry 0 and gets fresh ones
        // for segments 1 and 2.
        for (int seg = segs - 2; seg < segs; ++seg) {
            if (!compute(seg, p, l, len)) return false;
            pts.push_back(p);
            lines.push_back(l);
            lens.push_back(len);
        }
    }
    drawPts = pts;
    segLines = lines;
    segLengths = lens;
    return true;
}

// ---- editing ----

bool C3DSpline::Recreate3DSplAfterAddLastCpt(const ZBaseMesh& mesh, const Pnt3& eye, cvector<Pnt3> newPts,
                                             cvector<int> newFaces, cvector<cvector<Pnt3>>& drawPts,
                                             cvector<C3DLine>& segLines, cvector<double>& segLengths) {
    int n = int(newPts.size());
    // newPts is the complete list with the new point at its end, and two segments can't be formed
    // from fewer than three points.
    if (n < 3 || int(newFaces.size()) != n) return false;
    // The new end is sampled and measured apart first, so that a failure leaves this spline as it was.
    C3DSpline tmp(newPts, newFaces, 0, false);
    // Samples just the last two segments, so the path of tmp starts at control point n - 3 and its
    // counts are measured from there.
    if (!tmp.CreateCtrlFacesAndCtrlPtsOf3DSplClines(mesh, n - 3, n - 1) || tmp.m_SegPtCounts.size() != 2)
        return false;
    cvector<Pnt3> p[2];
    C3DLine l[2];
    double len[2] = {0, 0};
    int c0 = tmp.m_SegPtCounts[0];
    if (!tmp.GetSubDrawing3DSplinePts(mesh, eye, 0, c0, len[0], l[0], p[0]) ||
        !tmp.GetSubDrawing3DSplinePts(mesh, eye, c0, tmp.m_SegPtCounts[1], len[1], l[1], p[1]))
        return false;

    if (GetCtrlPtCount() < 3) {
        // The whole path is new, and so is every drawing entry.
        Clear();
        m_SegPtCounts.clear();
        drawPts.clear();
        segLines.clear();
        segLengths.clear();
        // The first two points are entered here and the third by the shared code below, so this
        // branch suits a list of three.
        for (int k = 0; k < 2; ++k) {
            AddCtrlPt(newPts[k]);
            m_CtrlFaces.push_back(newFaces[k]);
            m_CtrlMarks.push_back(-1);
        }
    } else {
        int c = m_SegPtCounts.empty() ? 0 : m_SegPtCounts.back();
        if (!m_SegPtCounts.empty()) m_SegPtCounts.pop_back();
        // The former last segment is replaced by the first of the two new ones. The drawing lists
        // must have an entry for it.
        drawPts.pop_back();
        segLines.pop_back();
        segLengths.pop_back();
        // Removing as many points as the count leaves the segment's first point in place as the
        // joint for the new end.
        for (int k = 0; k < c && !m_PathPts.empty(); ++k) {
            m_PathPts.pop_back();
            m_PathFaces.pop_back();
        }
    }
    m_nLayer = 0;
    AddCtrlPt(newPts[n - 1]);
    m_CtrlFaces.push_back(newFaces[n - 1]);
    m_CtrlMarks.push_back(-1);
    m_SegPtCounts.push_back(tmp.m_SegPtCounts[0]);
    m_SegPtCounts.push_back(tmp.m_SegPtCounts[1]);
    // The joint is already in the path, so the first new point is skipped. With old counts 4 and
    // 3, 8 points shrink to 5; new counts 5 and 6 bring 12 points, of which 11 are added, giving
    // 16 = 1 + 4 + 5 + 6.
    unsigned from = m_PathPts.empty() ? 0 : 1;
    for (unsigned k = from; k < tmp.m_PathPts.size(); ++k) {
        m_PathPts.push_back(tmp.m_PathPts[k]);
        m_PathFaces.push_back(tmp.m_PathFaces[k]);
    }
    for (int k = 0; k < 2; ++k) {
        drawPts.push_back(p[k]);
        segLines.push_back(l[k]);
        segLengths.push_back(len[k]);
    }
    return true;
}

bool C3DSpline::DelLastCptAndReCreate(const ZBaseMesh& mesh, const Pnt3& eye, cvector<cvector<Pnt3>>& drawPts,
                                      cvector<C3DLine>& segLines, cvector<double>& segLengths) {
    int n = GetCtrlPtCount();
    if (n < 3 || GetCtrlFaceCount() != n) return false;
    // Two points are too few for a path here, so the remaining two are removed as well and the
    // next points start a new spline.
    if (n == 3) {
        Clear();
        m_SegPtCounts.clear();  // no path is left for them to count
        drawPts.clear();
        segLines.clear();
        segLengths.clear();
        return true;
    }
    cvector<Pnt3> pts;
    cvector<int> faces;
    for (int k = 0; k < n - 1; ++k) {
        pts.push_back(GetCtrlPt(k));
        faces.push_back(m_CtrlFaces[k]);
    }
    C3DSpline tmp(pts, faces, m_nLayer, false);
    // The new last segment has lost the neighbour behind it and changes shape, so it is sampled
    // again, alone, on the shortened point list.
    if (!tmp.CreateCtrlFacesAndCtrlPtsOf3DSplClines(mesh, n - 3, n - 2) || tmp.m_SegPtCounts.size() != 1) return false;
    cvector<Pnt3> p;
    C3DLine l;
    double len = 0;
    if (!tmp.GetSubDrawing3DSplinePts(mesh, eye, 0, tmp.m_SegPtCounts[0], len, l, p)) return false;

    int c = 0;
    // Two segments go: the one to the removed point and the one before it, which tmp replaces.
    // With counts 4, 5, 6 and a new count of 3, 16 points shrink to 5 and grow to 8 = 1 + 4 + 3.
    for (int k = 0; k < 2 && !m_SegPtCounts.empty(); ++k) {
        c += m_SegPtCounts.back();
        m_SegPtCounts.pop_back();
        drawPts.pop_back();
        segLines.pop_back();
        segLengths.pop_back();
    }
    DelCtrlPt(n - 1);
    m_CtrlFaces.pop_back();
    if (!m_CtrlMarks.empty()) m_CtrlMarks.pop_back();
    for (int k = 0; k < c && !m_PathPts.empty(); ++k) {
        m_PathPts.pop_back();
        m_PathFaces.pop_back();
    }
    m_SegPtCounts.push_back(tmp.m_SegPtCounts[0]);
    for (unsigned k = m_PathPts.empty() ? 0 : 1; k < tmp.m_PathPts.size(); ++k) {
        m_PathPts.push_back(tmp.m_PathPts[k]);
        m_PathFaces.push_back(tmp.m_PathFaces[k]);
    }
    drawPts.push_back(p);
    segLines.push_back(l);
    segLengths.push_back(len);
    return true;
}

bool C3DSpline::MergeTwo3DSplinePt(const C3DSpline& a, const C3DSpline& b) {
    // Neither a nor b may be this spline, whose path is emptied here. The mode of this spline, set
    // beforehand, decides how the parts are joined; its control points are not touched.
    ClearPath();
    // Segment k of s without its last point, appended to this path.
    auto appendSeg = [this](const C3DSpline& s, int k, bool withLast) {
        int from = SegmentStart(s.m_SegPtCounts, k), count = s.m_SegPtCounts[k];
        // Checks that the segment's last point exists too, although it is left out because the
        // next part begins with it.
        if (from + count >= int(s.m_PathPts.size())) return false;
        for (int i = from; i < from + count + (withLast ? 1 : 0); ++i) {
            m_PathPts.push_back(s.m_PathPts[i]);
            m_PathFaces.push_back(s.m_PathFaces[i]);
        }
        return true;
    };
    int na = a.GetCtrlPtCount();
    if (GetMode() == 1) {
        if (int(a.m_SegPtCounts.size()) < na - 2) return false;
        // Takes a without its last segment and then the two segments of b. With a having counts 4,
        // 3, 5 and b having 6, 7, the 7 points from a and 14 from b make 21 = 1 + 4 + 3 + 6 + 7.
        for (int k = 0; k < na - 2; ++k) {
            if (!appendSeg(a, k, false)) return false;
            m_SegPtCounts.push_back(a.m_SegPtCounts[k]);
        }
        if (b.m_SegPtCounts.size() != 2) return false;
        for (unsigned i = 0; i < b.m_PathPts.size(); ++i) {
            m_PathPts.push_back(b.m_PathPts[i]);
            m_PathFaces.push_back(b.m_PathFaces[i]);
        }
    } else if (GetMode() == 4) {
        if (b.m_SegPtCounts.size() != 3) return false;
        // m is the point where the second segment of b ends and its third begins. The closed path
        // starts there with the third segment, goes on through a from segment 1, and finishes with
        // the first two segments of b, so it ends on the point it started from.
        int m = b.m_SegPtCounts[0] + b.m_SegPtCounts[1];
        int nb = int(b.m_PathPts.size());
        if (m >= nb || int(a.m_SegPtCounts.size()) < na - 2) return false;
        for (int i = m; i < nb - 1; ++i) {
            m_PathPts.push_back(b.m_PathPts[i]);
            m_PathFaces.push_back(b.m_PathFaces[i]);
        }
        m_SegPtCounts.push_back(b.m_SegPtCounts[2]);
        for (int k = 1; k <= na - 3; ++k) {
            if (!appendSeg(a, k, false)) return false;
            m_SegPtCounts.push_back(a.m_SegPtCounts[k]);
        }
        for (int i = 0; i <= m; ++i) {
            m_PathPts.push_back(b.m_PathPts[i]);
            m_PathFaces.push_back(b.m_PathFaces[i]);
        }
    } else {
        return true;
    }
    // In both modes the path ends with the first two segments of b, so their counts come last.
    m_SegPtCounts.push_back(b.m_SegPtCounts[0]);
    m_SegPtCounts.push_back(b.m_SegPtCounts[1]);
    return true;
}

// ---- crossing checks ----

bool C3DSpline::CheckSelfIntersectionAndIntersectWithDart(const CSeamLine&, const ZBaseMesh&) const {
    std::vector<Piece> pcs;
    // The path is a single group and the group test is off, so pieces within one segment are
    // compared too. An empty path adds no pieces and gives false.
    AddPieces(pcs, m_PathPts, 0, int(m_PathPts.size()) - 1, 0);
    return AnyCrossing(pcs, false, 0);
}

bool C3DSpline::CheckSelfIntersectionAndIntersectWithDartMoreThanOnce(const CSeamLine& net, const ZBaseMesh& mesh,
                                                                       bool check) const {
    return check && CheckSelfIntersectionAndIntersectWithDart(net, mesh);
}

bool C3DSpline::CheckSelfIntersectionAndIntersectWithDartWhenDraw(const CSeamLine&, const ZBaseMesh&,
                                                                  const C3DSpline& other) const {
    int np = int(m_PathPts.size());
    if (np == 0) return false;
    std::vector<Piece> pcs;
    if (!other.m_PathPts.empty()) {
        // The last segment of the other path is left out of the comparison.
        int lastOther = other.m_SegPtCounts.empty() ? 0 : other.m_SegPtCounts.back();
        AddPieces(pcs, m_PathPts, 0, np - 1, 0);
        AddPieces(pcs, other.m_PathPts, 0, int(other.m_PathPts.size()) - 1 - lastOther, 1);
        if (AnyCrossing(pcs, true, 0.000001)) return true;
        pcs.clear();
    }
    // The limit keeps the split point inside the path. With 12 points and a last count of 7, the
    // pieces from points 0 to 4 are tested against those from 4 to 11; crossings within either
    // part are not looked for.
    int last = m_SegPtCounts.empty() ? 0 : std::min(m_SegPtCounts.back(), np - 1);
    AddPieces(pcs, m_PathPts, 0, np - 1 - last, 0);
    AddPieces(pcs, m_PathPts, np - 1 - last, np - 1, 1);
    return AnyCrossing(pcs, true, 0);
}

bool C3DSpline::CheckSelfIntersectionAndIntersectWithDartWhenModify(const CSeamLine&, const ZBaseMesh&) const {
    std::vector<Piece> pcs;
    int np = int(m_PathPts.size()), from = 0;
    for (unsigned i = 0; i < m_SegPtCounts.size(); ++i) {
        // Each segment is its own group, so crossings between segments are found but a loop inside
        // one segment is not. The limit keeps counts that run past the path from reading beyond
        // its last point.
        int to = std::min(from + m_SegPtCounts[i], np - 1);
        AddPieces(pcs, m_PathPts, from, to, int(i));
        from = to;
    }
    return AnyCrossing(pcs, true, 0);
}

}  // namespace qorb
