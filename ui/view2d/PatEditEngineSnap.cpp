// The hit tests and snaps of the 2D drawing and editing tools: which spline, control point, polyline
// point, feature-line end or grain-line end of a piece lies under the cursor, where on a polyline the
// cursor falls, and the horizontal or vertical alignment with a reference point. The picks are OpenGL
// selection passes through the view; each draws only what the pick index finds under the pick square,
// so its answers are those of a pass over everything. Every pass sets the line width and point size it
// draws with (the lines as wide as the pick size, the points one pixel), so an answer never depends on
// what was drawn before it.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "core/draw/SplineDraw.h"
#include "core/geometry/Distance.h"
#include "core/geometry/Polyline.h"
#include "core/piece/CToyMesh.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatEditEngine.h"
#include "ui/view2d/PatView.h"

using Box = CPiecePickIndex::Box;
using qorb::Pnt3;

namespace {

// The start of the nearest-projection searches.
constexpr double kFar = 1000000.0;
// A projection this near a polyline vertex takes the vertex (with control points preferred).
constexpr double kVertexSnap = 0.001;

// Saves and restores the line width and point size around one pass.
struct PassState {
    // The object must be alive while the pass draws. Callers put it in an inner block, so the
    // attributes are restored before EndPicking is called.
    explicit PassState(double lineWidth) {
        glPushAttrib(GL_LINE_BIT | GL_POINT_BIT);
        glLineWidth(GLfloat(lineWidth));
        glPointSize(1.0f);
    }
    ~PassState() { glPopAttrib(); }
    // A copy would pop the attribute stack a second time, so copying is ruled out.
    PassState(const PassState&) = delete;
    PassState& operator=(const PassState&) = delete;
};

// Depth is left out, so points that differ only in z are at distance zero.
double Dist2D(const Pnt3& a, const Pnt3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Drawn by DrawPointsForPick with name -1, the first point answers 0 and the second 1.
qorb::cvector<Pnt3> TwoPoints(const Pnt3& a, const Pnt3& b) {
    qorb::cvector<Pnt3> v;
    v.push_back(a);
    v.push_back(b);
    return v;
}

// A segment packs its start in x, y and its end in z, w: (1, 2, 5, 6) runs from (1, 2) to (5, 6).
Pnt3 SegStart(const qorb::Pnt4& s) { return Pnt3(s.x, s.y, 0); }
Pnt3 SegEnd(const qorb::Pnt4& s) { return Pnt3(s.z, s.w, 0); }

} // namespace

// ---- helpers ----

bool CPatEditEngine::LayerShown(const qorb::CToyMesh* piece) const {
    // This also stands in for the null checks of piece, document and view: callers that pass it
    // use all three directly.
    return piece && m_pDoc && m_pView && m_pDoc->IsLayerShow(piece->GetUnwrappedMeshLayerId());
}

// With culling off the square is infinite, so every finite box or point lies within it. Line picks
// pass the drawn line width as reach, and picks of points alone pass 1.0 for their one-pixel
// points.
bool CPatEditEngine::SnapSquare(CPoint point, double size, double reach, Box& square) const {
    if (!m_bPickCull) {
        square = Box{-INFINITY, -INFINITY, INFINITY, INFINITY};
        return true;
    }
    return PickSquare(point, size, reach, square);
}

// The selection name is the index in the line's segment list, whether or not the index has culled
// the others, so a hit can be used on that list directly.
void CPatEditEngine::DrawSegmentsForPick(const qorb::CToyMesh& piece, int line, const Box& square, double z) {
    const qorb::cvector<qorb::Pnt4>& segs = piece.GetLine(line).segments;
    // The scratch list is a member shared between calls, so leftovers of the previous pick must go
    // first.
    m_SnapItems.clear();
    if (m_bPickCull) {
        m_PickIndex.SegmentsIn(piece, line, square, m_SnapItems);
    } else {
        for (int j = 0; j < int(segs.size()); ++j) m_SnapItems.push_back(j);
    }
    for (int j : m_SnapItems) {
        const qorb::Pnt4& s = segs[j];
        glLoadName(GLuint(j));
        glBegin(GL_LINES);
        glVertex3d(s.x, s.y, z);
        glVertex3d(s.z, s.w, z);
        glEnd();
    }
}

// A name of zero or more is given to all the points, which tells only that one of them was hit. A
// negative name gives each point its own index: with name 4 the third point answers 4, with -1 it
// answers 2.
void CPatEditEngine::DrawPointsForPick(const qorb::cvector<Pnt3>& points, const Box& square, int name) {
    for (int i = 0; i < int(points.size()); ++i) {
        const Pnt3& p = points[i];
        if (m_bPickCull && !square.Holds(p.x, p.y)) continue;
        glLoadName(GLuint(name >= 0 ? name : i));
        glBegin(GL_POINTS);
        glVertex3d(p.x, p.y, 0);
        glEnd();
    }
}

// The window position comes back in whole pixels. Without initialised GL, out is left alone; when
// the conversion itself fails, it is set to (0, 0).
bool CPatEditEngine::WindowOf(const Pnt3& p, CPoint& out) const {
    if (!m_pView || !m_pView->GetGL().Initialized()) return false;
    Cgl& gl = m_pView->GetGL();
    gl.BeginScene();
    m_pView->SetProjection();
    // Rounded, not truncated: a point drawn at a pixel's centre is that pixel.
    Pnt3 win;
    // The bound keeps the rounded values within the range of int, and a NaN fails it as well.
    const bool ok = gl.Conv3Dto2D(&win, &p) != 0 && std::fabs(win.x) < 1e9 && std::fabs(win.y) < 1e9;
    gl.EndScene();
    out = ok ? CPoint(int(std::lround(win.x)), int(std::lround(win.y))) : CPoint(0, 0);
    return ok;
}

// There is no failure result: without initialised GL the caller gets a default Pnt3, and a
// converted point is not tested for being finite as in CursorModelPoint.
Pnt3 CPatEditEngine::ModelOf(CPoint point) const {
    if (!m_pView || !m_pView->GetGL().Initialized()) return Pnt3();
    Cgl& gl = m_pView->GetGL();
    gl.BeginScene();
    m_pView->SetProjection();
    Pnt3 p = gl.Conv2Dto3D(point.x, point.y, Pnt3(0, 0, 0));
    gl.EndScene();
    p.z = 0;
    return p;
}

// ---- splines ----

int CPatEditEngine::PickSpline(CPoint point, bool withSeam, qorb::CToyMesh* piece) {
    // One pass collects the splines under the cursor. If there are several, GetDistToSpline
    // measures each, which can run a further pass for every one of them, so this pass has to be
    // ended first.
    if (!LayerShown(piece)) return -1;
    Box sq;
    if (!SnapSquare(point, m_dPickSize, m_dPickSize, sq)) return -1;
    qorb::cvector<int> hits;
    m_pView->BeginPicking(point, m_dPickSize);
    {
        PassState pass(m_dPickSize);
        if (m_bPickCull) {
            m_CurveItems.clear();
            m_PickIndex.CurvePiecesIn(*piece, sq, m_CurveItems);
            const CPiecePickIndex::Curves& curves = m_PickIndex.CurvesOf(*piece);
            // The loop has no step of its own. The inner loop moves k over the run of items that
            // belong to one spline, and it must do so for a skipped spline too, or k would stand
            // still.
            for (size_t k = 0; k < m_CurveItems.size();) {
                const int s = m_CurveItems[k].first;
                const bool skip = !withSeam && piece->IsSeamBoundarySpl(s);
                if (!skip) {
                    glLoadName(GLuint(s));
                    glBegin(GL_LINES);
                }
                for (; k < m_CurveItems.size() && m_CurveItems[k].first == s; ++k) {
                    if (skip) continue;
                    // All the curves share one point array, and first holds where each spline
                    // begins in it. With a start of 40, piece 3 runs from point 43 to point 44.
                    const Pnt3& a = curves.points[size_t(curves.first[size_t(s)] + m_CurveItems[k].second)];
                    const Pnt3& b = curves.points[size_t(curves.first[size_t(s)] + m_CurveItems[k].second + 1)];
                    glVertex3d(a.x, a.y, a.z);
                    glVertex3d(b.x, b.y, b.z);
                }
                if (!skip) glEnd();
            }
        } else {
            for (int s = 0; s < piece->GetSplineSize(); ++s) {
                if (!withSeam && piece->IsSeamBoundarySpl(s)) continue;
                glLoadName(GLuint(s));
                DrawSpline(piece->GetSpline(s), Pnt3(0, 0, 0));
            }
        }
    }
    if (!m_pView->EndPicking(hits)) return -1;
    // A single hit is returned without being measured.
    if (hits.size() == 1) return hits[0];
    int best = -1;
    // Starting from kNoDistance with a strict comparison, a spline whose distance cannot be found
    // is never chosen, and if that holds for all the hits the result is -1.
    double bestDist = kNoDistance;
    for (int s : hits) {
        const double d = GetDistToSpline(point, piece, s);
        if (d < bestDist) {
            bestDist = d;
            best = s;
        }
    }
    return best;
}

double CPatEditEngine::GetDistToSpline(CPoint point, qorb::CToyMesh* piece, int spline) {
    // The index has to be valid in both lists, because the control points come from the spline and
    // the segments from the line with the same index.
    if (!piece || !m_pView || spline < 0 || spline >= piece->GetLineSize() || spline >= piece->GetSplineSize())
        return kNoDistance;
    const qorb::CSpline& spl = piece->GetSpline(spline);
    if (spl.size() == 0) return kNoDistance;
    const Pnt3 p = ModelOf(point);
    // With two control points the distance is taken to the line between them, without a selection
    // pass.
    if (spl.size() == 2) return GetDistFromPt2Line(p, spl.p(0), spl.p(1));
    Box sq;
    if (!SnapSquare(point, m_dPickSize, m_dPickSize, sq)) return kNoDistance;
    m_pView->BeginPicking(point, m_dPickSize);
    {
        PassState pass(m_dPickSize);
        DrawSegmentsForPick(*piece, spline, sq, 0);
    }
    const int hit = m_pView->EndPicking_Plane();
    const qorb::cvector<qorb::Pnt4>& segs = piece->GetLine(spline).segments;
    if (hit < 0 || hit >= int(segs.size())) return kNoDistance;
    // Only the segment that the pass reported is measured, so a spline that is not under the pick
    // square has no distance, however near it runs.
    return GetDistFromPt2Line(p, SegStart(segs[hit]), SegEnd(segs[hit]));
}

// Returns the index of the control point, which is also its selection name, or -1. Only this
// spline's points are drawn, so those of other splines cannot hide them.
int CPatEditEngine::PickSplineCtrlPoint(CPoint point, qorb::CToyMesh* piece, int spline) {
    if (!LayerShown(piece) || spline < 0 || spline >= piece->GetSplineSize()) return -1;
    Box sq;
    if (!SnapSquare(point, m_dPickSize, 1.0, sq)) return -1;
    m_pView->BeginPicking(point, m_dPickSize);
    {
        PassState pass(m_dPickSize);
        DrawPointsForPick(piece->GetSpline(spline).GetCtrlPointArr(), sq, -1);
    }
    const int hit = m_pView->EndPicking_Plane();
    return hit >= 0 && hit < piece->GetSpline(spline).size() ? hit : -1;
}

// The spline is handed over by value and need not belong to the piece, which serves only for the
// layer test.
int CPatEditEngine::PickCtrlPointOfSpline(CPoint point, qorb::CToyMesh* piece, qorb::CSpline spline) {
    if (!LayerShown(piece) || spline.size() < 2) return -1;
    Box sq;
    if (!SnapSquare(point, m_dPickSize, 1.0, sq)) return -1;
    m_pView->BeginPicking(point, m_dPickSize);
    {
        PassState pass(m_dPickSize);
        DrawPointsForPick(spline.GetCtrlPointArr(), sq, -1);
    }
    const int hit = m_pView->EndPicking_Plane();
    return hit >= 0 && hit < spline.size() ? hit : -1;
}

int CPatEditEngine::PickLinePoint(CPoint point, qorb::CToyMesh* piece, int spline) {
    if (!LayerShown(piece) || spline < 0 || spline >= piece->GetLineSize()) return -1;
    Box sq;
    if (!SnapSquare(point, m_dPickSize, 1.0, sq)) return -1;
    // The names index divPoints, not the segment list, so the result must not be used as a segment
    // number.
    const qorb::cvector<Pnt3>& pts = piece->GetLine(spline).divPoints;
    m_pView->BeginPicking(point, m_dPickSize);
    {
        PassState pass(m_dPickSize);
        DrawPointsForPick(pts, sq, -1);
    }
    const int hit = m_pView->EndPicking_Plane();
    return hit >= 0 && hit < int(pts.size()) ? hit : -1;
}

bool CPatEditEngine::SnapToSplineLine(CPoint point, qorb::CToyMesh* piece, int spline, Pnt3& out, int& segment,
                                      bool preferCtrlPoints) {
    // The segments under the cursor are found by a pass, and the nearest projection among them
    // gives out and segment. Use out only when the result is true, since it can be written before
    // a false one.
    if (!piece || !m_pView || spline < 0 || spline >= piece->GetLineSize()) return false;
    segment = -1;
    const Pnt3 p = ModelOf(point);
    Box sq;
    if (!SnapSquare(point, m_dPickSize, m_dPickSize, sq)) return false;
    qorb::cvector<int> hits;
    m_pView->BeginPicking(point, m_dPickSize);
    {
        PassState pass(m_dPickSize);
        DrawSegmentsForPick(*piece, spline, sq, 0);
    }
    m_pView->EndPicking(hits);
    const qorb::cvector<qorb::Pnt4>& segs = piece->GetLine(spline).segments;
    // A projection at this distance or beyond is not accepted, so segment then stays -1.
    double best = kFar;
    for (int j : hits) {
        if (j < 0 || j >= int(segs.size())) continue;
        const Pnt3 q = MapPtToSegment(p, SegStart(segs[j]), SegEnd(segs[j]));
        const double d = Dist2D(p, q);
        if (d < best) {
            best = d;
            out = q;
            segment = j;
        }
    }
    if (preferCtrlPoints) {
        // This runs a selection pass of its own, so it must come after EndPicking of the segment
        // pass.
        const int c = PickSplineCtrlPoint(point, piece, spline);
        if (c >= 0) out = piece->GetSpline(spline).p(c);
        if (segment >= 0) {
            // The search does not stop at the first match: where several segments start at the
            // vertex, the last of them is taken.
            for (int j = 0; j < int(segs.size()); ++j)
                if (Dist2D(SegStart(segs[j]), out) < kVertexSnap) {
                    out = SegStart(segs[j]);
                    segment = j;
                }
            // The end of the last segment is the start of none after it, so it needs its own test.
            // With five segments it gives segment 4. On a closed line, where this end meets the
            // first start, the last segment wins because the test comes last.
            if (!segs.empty() && Dist2D(SegEnd(segs.back()), out) < kVertexSnap) {
                out = SegEnd(segs.back());
                segment = int(segs.size()) - 1;
            }
        }
    }
    return segment >= 0;
}

bool CPatEditEngine::PickSplinesByCtrlPoint(CPoint point, qorb::CToyMesh* piece, bool wantCtrlPoints,
                                            qorb::cvector<int>& splines, qorb::cvector<int>& ctrlPoints, bool withSeam,
                                            bool skipCurrent) {
    if (!LayerShown(piece)) return false;
    // The caller's list is kept before it is cleared, because the Shift case at the end puts it
    // back.
    const qorb::cvector<int> incoming = splines;
    splines.clear();
    ctrlPoints.clear();
    Box sq;
    if (!SnapSquare(point, m_dPickSize, 1.0, sq)) return false;
    const int n = piece->GetSplineSize();
    qorb::cvector<int> hits;
    // The current spline is tried alone first. If one of its control points is hit, the other
    // splines are not looked at, so it wins where control points coincide.
    if (!skipCurrent && m_nCurIndex >= 0 && m_nCurIndex < n) {
        m_pView->BeginPicking(point, m_dPickSize);
        {
            PassState pass(m_dPickSize);
            DrawPointsForPick(piece->GetSpline(m_nCurIndex).GetCtrlPointArr(), sq, m_nCurIndex);
        }
        if (m_pView->EndPicking(hits)) splines.push_back(m_nCurIndex);
    }
    if (splines.empty()) {
        m_pView->BeginPicking(point, m_dPickSize);
        {
            PassState pass(m_dPickSize);
            // All control points of a spline share its index as name, so this pass tells which
            // splines are hit, and the loop below finds which point of each.
            for (int s = 0; s < n; ++s)
                if (withSeam || !piece->IsSeamBoundarySpl(s)) DrawPointsForPick(piece->GetSpline(s).GetCtrlPointArr(), sq, s);
        }
        if (m_pView->EndPicking(hits))
            for (int s : hits)
                if (s >= 0 && s < n) splines.push_back(s);
    }
    if (wantCtrlPoints) {
        // A spline that is dropped lets the next one move into its place, which is examined next.
        for (int k = 0; k < int(splines.size());) {
            const int s = splines[k];
            // The pass over the current spline does not look at seam boundaries, so the test is
            // made here and such a spline is dropped when withSeam is false.
            const int c = !withSeam && piece->IsSeamBoundarySpl(s) ? -1 : PickSplineCtrlPoint(point, piece, s);
            if (c < 0) {
                splines.erase(splines.begin() + k);
                continue;
            }
            // Each spline that stays adds one control point, so entry k of both lists belongs
            // together, as IsOnNeighbourCtrlPoint expects.
            ctrlPoints.push_back(c);
            ++k;
        }
    }
    // With Shift held, a pick that finds no control point leaves the caller's list of splines as
    // it was.
    if (ctrlPoints.empty() && m_pView->shiftDown) splines = incoming;
    return !ctrlPoints.empty();
}

// ---- feature lines and grain lines ----

bool CPatEditEngine::PickFeatureLineEnd(CPoint point, qorb::CToyMesh* piece, int& segment, int& endKind, Pnt3& out) {
    // Two passes: the first finds the segment, the second tests only that segment's two ends.
    // endKind becomes 0 or 1 for an end and 2 for the body, and out is written for an end only.
    segment = -1;
    endKind = -1;
    if (!LayerShown(piece) || piece->GetVSize() < 1) return false;
    const qorb::cvector<Pnt3>& pts = piece->m_FeaLinePts.pts2D;
    if (pts.size() < 2) return false;
    // An odd point at the end has no partner and is ignored: seven points make three segments.
    const int count = int(pts.size()) / 2;
    Box sq;
    if (!SnapSquare(point, m_dPickSize, m_dPickSize, sq)) return false;
    m_pView->BeginPicking(point, m_dPickSize);
    {
        PassState pass(m_dPickSize);
        for (int i = 0; i < count; ++i) {
            const Pnt3 &a = pts[2 * i], &b = pts[2 * i + 1];
            if (m_bPickCull && !Box::Of(a.x, a.y, b.x, b.y).Meets(sq)) continue;
            glLoadName(GLuint(i));
            glBegin(GL_LINES);
            glVertex3d(a.x, a.y, 0);
            glVertex3d(b.x, b.y, 0);
            glEnd();
        }
    }
    const int hit = m_pView->EndPicking();
    if (hit < 0 || hit >= count) return false;
    segment = hit;
    // The body is assumed until the second pass finds an end, so a miss there still returns true.
    endKind = 2;
    const qorb::cvector<Pnt3> ends = TwoPoints(pts[2 * hit], pts[2 * hit + 1]);
    m_pView->BeginPicking(point, m_dPickSize);
    {
        PassState pass(m_dPickSize);
        DrawPointsForPick(ends, sq, -1);
    }
    const int end = m_pView->EndPicking_Plane();
    if (end == 0 || end == 1) {
        endKind = end;
        out = pts[2 * hit + end];
    }
    return true;
}

bool CPatEditEngine::Pick3DGrainLineEnd(CPoint point, qorb::CToyMesh* piece, int& arrow, int& endKind, Pnt3& out) {
    arrow = -1;
    endKind = -1;
    if (!LayerShown(piece) || piece->m_Arrows.empty()) return false;
    // The arrows are drawn this much above their own depth, while the culling test looks at x and
    // y only.
    constexpr double kLift = 0.2;
    Box sq;
    if (!SnapSquare(point, m_dPickSize, m_dPickSize, sq)) return false;
    const int count = int(piece->m_Arrows.size());
    m_pView->BeginPicking(point, m_dPickSize);
    {
        PassState pass(m_dPickSize);
        for (int i = 0; i < count; ++i) {
            const qorb::cvector<Pnt3>& pts = piece->m_Arrows[i].seg2D;
            const int n = int(pts.size());
            // An arrow that is too short gets no name and cannot be hit, which is why pts[0] and
            // pts[1] can be read below without a check.
            if (n < 2) continue;
            glLoadName(GLuint(i));
            // Consecutive points, then from the last back to the second (the head).
            auto edge = [&](const Pnt3& a, const Pnt3& b) {
                if (m_bPickCull && !Box::Of(a.x, a.y, b.x, b.y).Meets(sq)) return;
                glBegin(GL_LINES);
                glVertex3d(a.x, a.y, a.z + kLift);
                glVertex3d(b.x, b.y, b.z + kLift);
                glEnd();
            };
            for (int k = 0; k + 1 < n; ++k) edge(pts[k], pts[k + 1]);
            // With four points the edges are 0-1, 1-2, 2-3 and then 3-1, which closes the head.
            // All of them carry the arrow's index as name.
            edge(pts[n - 1], pts[1]);
        }
    }
    const int hit = m_pView->EndPicking();
    if (hit < 0 || hit >= count) return false;
    arrow = hit;
    const qorb::cvector<Pnt3>& pts = piece->m_Arrows[hit].seg2D;
    const qorb::cvector<Pnt3> ends = TwoPoints(pts[0], pts[1]);
    m_pView->BeginPicking(point, m_dPickSize);
    {
        PassState pass(m_dPickSize);
        DrawPointsForPick(ends, sq, -1);
    }
    const int end = m_pView->EndPicking();
    if (end == 0 || end == 1) {
        endKind = 1;
        out = pts[1];
    } else {
        // Neither end is under the cursor, so the arrow is held by its body and out is not
        // written.
        endKind = 2;
    }
    return true;
}

bool CPatEditEngine::Pick2DGrainLineEnd(CPoint point, qorb::CToyMesh* piece, int& part, Pnt3& out) {
    part = -1;
    if (!LayerShown(piece) || piece->GetVSize() < 1 || piece->m_GLines2D.empty()) return false;
    // The pick square follows the document's pick range while the line is drawn as wide as
    // m_dPickSize, so SnapSquare is given two different values.
    const double size = m_pDoc->State().m_PickRange;
    // The grain line is treated as one straight line from the first record's start to the last
    // record's end; records in between are not drawn.
    const Pnt3 a = piece->m_GLines2D[0].cpt[0], b = piece->m_GLines2D.back().cpt[1];
    Box sq;
    if (!SnapSquare(point, size, m_dPickSize, sq)) return false;
    m_pView->BeginPicking(point, size);
    {
        PassState pass(m_dPickSize);
        DrawPointsForPick(TwoPoints(a, b), sq, -1);
        if (!m_bPickCull || Box::Of(a.x, a.y, b.x, b.y).Meets(sq)) {
            // Names 0 and 1 belong to the two ends just drawn, so the body takes 2.
            glLoadName(2);
            glBegin(GL_LINES);
            glVertex3d(a.x, a.y, 0);
            glVertex3d(b.x, b.y, 0);
            glEnd();
        }
    }
    // The body runs through both ends at their depth, so an end under the cursor always shares the
    // nearest depth with the body: an end wins over the body, and only both ends are ambiguous.
    qorb::cvector<int> hits;
    if (!m_pView->EndPicking(hits)) return false;
    bool seen[3] = {false, false, false};
    for (int h : hits)
        if (h >= 0 && h <= 2) seen[h] = true;
    // Here part is still -1, so the caller sees no pick at all.
    if (seen[0] && seen[1]) return false;
    part = seen[0] ? 0 : seen[1] ? 1 : seen[2] ? 2 : -1;
    if (part == 0) out = a;
    if (part == 1) out = b;
    return part >= 0;
}

// ---- alignment and lengths ----

bool CPatEditEngine::SnapToAxisOfPoint(Pnt3 ref, CPoint point, double tolerance, Pnt3& aligned, Pnt3& step) {
    CPoint r;
    // Success here also proves that the view exists and its GL is initialised, which the lines
    // below depend on.
    if (!WindowOf(ref, r)) return false;
    CPoint a;
    if (!m_pView->GetHorizontalPtOrVerticalPt(r, point, tolerance, a)) return false;
    const int dx = a.x - r.x, dy = a.y - r.y;
    // In window pixels, a reference at (100, 100) and an aligned point at (100, 140) give dx 0 and
    // dy 40: vertical, with unit (0, 1). Equal offsets count as vertical.
    const bool vertical = std::abs(dx) <= std::abs(dy);
    const CPoint unit = vertical ? CPoint(0, dy > 0 ? 1 : -1) : CPoint(dx > 0 ? 1 : -1, 0);
    // The step is one pixel along the axis, expressed in model units. Subtracting the converted
    // window origin removes the view's offset and leaves only the direction and length.
    step = ModelOf(unit) - ModelOf(CPoint(0, 0));
    step.z = 0;
    aligned = ModelOf(a);
    // The conversion went through whole pixels, so the shared coordinate is copied from ref to
    // make the alignment exact.
    if (vertical) aligned.x = ref.x;
    else aligned.y = ref.y;
    return true;
}

void CPatEditEngine::GetSplitLengths(qorb::CToyMesh* piece, int spline, Pnt3 point, float& before, float& after) {
    // On a bad index or an empty line, before and after keep the caller's values.
    if (!piece || spline < 0 || spline >= piece->GetLineSize()) return;
    const qorb::cvector<qorb::Pnt4>& segs = piece->GetLine(spline).segments;
    if (segs.empty()) return;
    qorb::cvector<Pnt3> v;
    v.reserve(int(segs.size()) + 1);
    // The vertices are the first start and then every segment's end, which takes each segment to
    // begin where the one before it ended.
    v.push_back(SegStart(segs[0]));
    for (const qorb::Pnt4& s : segs) v.push_back(SegEnd(s));
    int k = 0;
    double best = kFar;
    for (int i = 0; i + 1 < int(v.size()); ++i) {
        const double d = Dist2D(point, MapPtToSegment(point, v[i], v[i + 1]));
        if (d < best) {
            best = d;
            k = i;
        }
    }
    float total = 0, upTo = 0;
    for (int i = 0; i + 1 < int(v.size()); ++i) {
        const float len = float(Dist2D(v[i], v[i + 1]));
        // Only whole segments ahead of the nearest one count here; the part within segment k is
        // added below.
        if (i < k) upTo += len;
        total += len;
    }
    // For lengths 3, 4 and 5 and a point 1 along the second segment, k is 1 and upTo is 3, so
    // before is 4 and after is 12 - 4 = 8.
    before = upTo + float(Dist2D(v[k], point));
    after = total - before;
}

bool CPatEditEngine::IsOnNeighbourCtrlPoint(Pnt3 point, qorb::CToyMesh* piece, const qorb::cvector<int>& splines,
                                            const qorb::cvector<int>& ctrlPoints) {
    if (!piece || splines.empty()) return false;
    // The lists are read as pairs, so a longer one is used only as far as the shorter goes.
    const int count = std::min(int(splines.size()), int(ctrlPoints.size()));
    for (int k = 0; k < count; ++k) {
        const int s = splines[k], c = ctrlPoints[k];
        if (s < 0 || s >= piece->GetSplineSize()) continue;
        const qorb::CSpline& spl = piece->GetSpline(s);
        const int n = spl.size();
        if (c < 0 || c >= n) continue;
        int nb[2] = {c - 1, c + 1};
        // In mode 4 the neighbours wrap round: with five points, point 0 has neighbours 4 and 1.
        // In other modes the missing neighbour -1 is skipped below. Adding n before the modulo
        // keeps the index from going negative.
        if (spl.GetMode() == 4) {
            nb[0] = (c + n - 1) % n;
            nb[1] = (c + 1) % n;
        }
        for (int i : nb) {
            if (i < 0 || i >= n) continue;
            const Pnt3& q = spl.p(i);
            // The match is exact in all three coordinates, so a point that is merely close does
            // not count.
            if (q.x == point.x && q.y == point.y && q.z == point.z) return true;
        }
    }
    return false;
}
