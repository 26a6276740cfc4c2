// Whether a new line would only repeat one the user already sees: lines under both ends of the new
// one, lines lying along it, and the segment picks they rest on. Every pick first keeps only the lines
// whose box on the screen comes near the pick, so a large network costs one box test per line.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/mesh/GeoAngles.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/edit3d/ScreenProjection.h"
#include "ui/view3d/ModelView.h"

using qorb::C3DLine;
using qorb::cvector;
using qorb::Pnt3;

namespace {

// Point k of the polyline start, crossings, end.
const Pnt3& PolyPoint(const C3DLine& l, int k) {
    // Points run from 0 to n + 1 for n crossings. With 3 crossings, k = 0 gives cpt[0], k = 1 to 3
    // give ipts[0] to ipts[2], and k = 4 gives cpt[1]. The result refers into the line, so the
    // line must outlive it.
    const int n = int(l.ipts.size());
    return k == 0 ? l.cpt[0] : k <= n ? l.ipts[k - 1] : l.cpt[1];
}

// The face segment k (from point k to point k + 1) lies in.
int SegmentFace(const C3DLine& l, int k) {
    // n crossings make n + 1 segments, numbered 0 to n. A middle segment k takes ifs[k - 1], and a
    // line without crossings has the one segment 0, in cf[0]. When ifs is shorter than ipts, the
    // start face stands in.
    const int n = int(l.ipts.size());
    if (k == 0) return l.cf[0];
    if (k == n) return l.cf[1];
    return k - 1 < int(l.ifs.size()) ? l.ifs[k - 1] : l.cf[0];
}

// The line's box on the screen contains the window point grown by reach pixels. Conservative: the
// corners of the line's box in model space are projected.
bool NearOnScreen(const CScreenProjection& proj, const C3DLine& l, double px, double py, double reach) {
    Pnt3 lo = l.cpt[0], hi = l.cpt[0];
    for (int k = 1; k < int(l.ipts.size()) + 2; ++k) {
        lo = qorb::Min(lo, PolyPoint(l, k));
        hi = qorb::Max(hi, PolyPoint(l, k));
    }
    // The limits start inverted so that the first projected corner sets all four.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    // The three low bits of c choose between lo and hi for x, y and z: c = 5 takes hi.x, lo.y and
    // hi.z.
    for (int c = 0; c < 8; ++c) {
        const Pnt3 p(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z);
        double x = 0, y = 0, d = 0;
        // A corner outside the depth range cannot be placed: keep the line.
        if (!proj.Project(p, x, y, d)) return true;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    // A true result only makes the line a candidate, since the box is larger than the line; the
    // pick that follows decides. A box from x = 100 to 140 with a reach of 5 accepts px from 95 to
    // 145.
    return px >= x0 - reach && px <= x1 + reach && py >= y0 - reach && py <= y1 + reach;
}

// Each segment has its own glBegin and glEnd, which lets callers change the pick name between
// segments; OpenGL does not accept glLoadName inside such a pair.
void DrawSegment(const Pnt3& a, const Pnt3& b) {
    glBegin(GL_LINES);
    glVertex3d(a.x, a.y, a.z);
    glVertex3d(b.x, b.y, b.z);
    glEnd();
}

} // namespace

// Draws the candidate lines in pick mode, each under its index in the network, so the names read
// back are indices and not line ids. A missing model or view, or an empty network, gives false
// with an empty list.
bool CModelEditEngine::PickLinesAtCursor(CPoint point, cvector<int>& out, bool withBoundary, double size) {
    out.clear();
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView || model->GetCutLine().GetCLineSize() == 0) return false;
    if (size <= 0) size = m_pickDist;
    CScreenProjection proj;
    // A failed capture returns here, before BeginPicking, so no pick is left open without its
    // EndPicking.
    if (!proj.Capture(m_pView)) return false;
    const qorb::ZBaseMesh& mesh = model->Get3DMesh();
    const qorb::CSeamLine& net = model->GetCutLine();
    const Pnt3 d = m_pView->GetViewDirection();
    const int cur = m_pDoc->GetCurLayerId();
    const bool features = model->IsShowFeatureLine();
    m_pView->BeginPicking(point, size);
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) {
        const C3DLine& l = net.GetCLine(i);
        // Boundary lines depend on withBoundary alone, whatever their layer. Other lines must be
        // on the current layer unless feature lines are shown, which admits every layer.
        const bool takes = l.IsBoundary() ? withBoundary : (l.layer == cur || features);
        if (!takes || !NearOnScreen(proj, l, point.x, point.y, size)) continue;
        glLoadName(GLuint(i));
        for (int k = 0; k <= int(l.ipts.size()); ++k) {
            const int f = SegmentFace(l, k);
            // The test is made per segment, so a line that runs round the model can be picked only
            // along the part whose faces pass the angle test against the view direction.
            if (mesh.HasFace(f) && IsSharpAngleOf2Vectors(mesh.GetF(f).Normal(), d))
                DrawSegment(PolyPoint(l, k), PolyPoint(l, k + 1));
        }
    }
    return m_pView->EndPicking(out);
}

// Projects Q to a pixel and redraws the line there in pick mode. The caller's dir decides which
// faces count: IsCLineUnderPoint passes the view direction, PickSplineLineForSnap the normal of
// the face under the tested end.
bool CModelEditEngine::PickSplineLineSegment(const Pnt3& Q, const C3DLine& line, double size, const Pnt3& dir,
                                             bool withBoundaryAndSpline) {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView) return false;
    if (!withBoundaryAndSpline && (line.IsBoundary() || line.IsFitSpline())) return false;
    CScreenProjection proj;
    double x = 0, y = 0, depth = 0;
    if (!proj.Capture(m_pView) || !proj.Project(Q, x, y, depth)) return false;
    // The conversion drops the fraction, so 103.8 becomes pixel 103; the box test and the pick
    // both use this same pixel.
    const CPoint at{int(x), int(y)};
    if (!NearOnScreen(proj, line, at.x, at.y, size)) return false;
    const qorb::ZBaseMesh& mesh = model->Get3DMesh();
    m_pView->BeginPicking(at, size);
    glLineWidth(float(size));
    for (int k = 0; k <= int(line.ipts.size()); ++k) {
        glLoadName(GLuint(k));
        const int f = SegmentFace(line, k);
        // The small positive limit also leaves out faces that stand edge-on to dir.
        if (mesh.HasFace(f) && mesh.GetF(f).Normal().dotmultiple(dir) > 1e-6)
            DrawSegment(PolyPoint(line, k), PolyPoint(line, k + 1));
    }
    // Line width is lasting OpenGL state, so it is put back for whatever is drawn next.
    glLineWidth(1);
    // Any segment hit counts: two segments of the line that meet under the point lie at one depth,
    // which the nearest-name reader would report as no hit.
    cvector<int> hits;
    return m_pView->EndPicking(hits);
}

bool CModelEditEngine::IsCLineUnderPoint(const Pnt3& Q, const C3DLine& line, double size) {
    // The view is checked here because its direction is read before PickSplineLineSegment makes
    // its own check.
    if (line.IsBoundary() || line.IsFitSpline() || !m_pView) return false;
    return PickSplineLineSegment(Q, line, size, m_pView->GetViewDirection(), false);
}

// Works in two stages: one pick at P collects lines of the given layer, then each is tested again
// at Q, and the first that passes ends the search. A line therefore has to lie under both points.
// When none does, out stays -1.
bool CModelEditEngine::PickCLineForSnap(const Pnt3& P, const Pnt3& Q, double size, int layer, int& out) {
    out = -1;
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView) return false;
    const qorb::ZBaseMesh& mesh = model->Get3DMesh();
    const qorb::CSeamLine& net = model->GetCutLine();
    // Holds the ids of lines that belong to a fit spline, gathered once so that the loop needs one
    // lookup per line. It is compared with l.id, not with the index i.
    std::unordered_set<int> splineLines;
    for (const qorb::C3DSpline& s : model->Get3DSplineArray())
        for (int id : s.m_ClineIds) splineLines.insert(id);
    CScreenProjection proj;
    double x = 0, y = 0, depth = 0;
    if (!proj.Capture(m_pView) || !proj.Project(P, x, y, depth)) return false;
    const CPoint at{int(x), int(y)};
    const Pnt3 d = m_pView->GetViewDirection();
    auto faces = [&](int f) { return mesh.HasFace(f) && IsSharpAngleOf2Vectors(mesh.GetF(f).Normal(), d); };
    m_pView->BeginPicking(at, size);
    glLineWidth(float(size));
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) {
        const C3DLine& l = net.GetCLine(i);
        if (l.layer != layer || l.IsBoundary() || splineLines.count(l.id)) continue;
        if (!NearOnScreen(proj, l, at.x, at.y, size)) continue;
        glLoadName(GLuint(i));
        // The polyline without the points whose faces turn away.
        glBegin(GL_LINE_STRIP);
        const int n = int(l.ipts.size());
        for (int k = 0; k < n + 2; ++k) {
            // Here the face belongs to a point, not to a segment as in SegmentFace: crossing k
            // uses ifs[k - 1], and the last point uses cf[1].
            const int f = k == 0 ? l.cf[0] : k == n + 1 ? l.cf[1] : (k - 1 < int(l.ifs.size()) ? l.ifs[k - 1] : l.cf[1]);
            if (!faces(f)) continue;
            const Pnt3& p = PolyPoint(l, k);
            glVertex3d(p.x, p.y, p.z);
        }
        glEnd();
    }
    glLineWidth(1);
    cvector<int> hits;
    // The candidates are read out and this pick is ended before the loop, because
    // IsCLineUnderPoint starts a pick of its own.
    m_pView->EndPicking(hits);
    for (int h = 0; h < int(hits.size()); ++h) {
        if (hits[h] < 0 || unsigned(hits[h]) >= net.GetCLineSize()) continue;
        if (IsCLineUnderPoint(Q, net.GetCLine(unsigned(hits[h])), size)) {
            out = h;
            return true;
        }
    }
    return false;
}

// Looks for an existing line M on the same layer that lies along the given one. Cheap screen tests
// come first (ends near, nearly parallel, a shared end, overlapping ranges), and only what
// survives them costs two picks.
bool CModelEditEngine::PickSplineLineForSnap(const C3DLine& line) {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView) return false;
    const double t = m_pDoc->State().m_bSnap ? m_pickDist : 5.0;
    const qorb::ZBaseMesh& mesh = model->Get3DMesh();
    const qorb::CSeamLine& net = model->GetCutLine();
    // Fit-spline lines count only when their spline has that one line.
    std::unordered_set<int> singleLines;
    for (const qorb::C3DSpline& s : model->Get3DSplineArray())
        if (s.GetCLineSize() == 1) singleLines.insert(s.GetCLineId(0));
    CScreenProjection proj;
    if (!proj.Capture(m_pView)) return false;
    double a[2][2], depth = 0;
    for (int e = 0; e < 2; ++e)
        if (!proj.Project(line.cpt[e], a[e][0], a[e][1], depth)) return false;
    const double ax = a[1][0] - a[0][0], ay = a[1][1] - a[0][1], alen = std::hypot(ax, ay);
    // P lies before Q along one axis.
    auto before = [](double p0, double p1, double q0, double q1) { return std::max(p0, p1) < std::min(q0, q1) + 0.5; };
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) {
        const C3DLine& M = net.GetCLine(i);
        if (M.id == line.id || M.layer != line.layer) continue;
        if (!(M.IsCuttingLine() || (M.IsFitSpline() && singleLines.count(M.id)))) continue;
        double b[2][2];
        bool placed = true;
        for (int e = 0; e < 2 && placed; ++e) placed = proj.Project(M.cpt[e], b[e][0], b[e][1], depth);
        if (!placed) continue;
        // Both its ends must be near the given line on the screen before any pick.
        if (!NearOnScreen(proj, line, b[0][0], b[0][1], t) || !NearOnScreen(proj, line, b[1][0], b[1][1], t)) continue;
        const double bx = b[1][0] - b[0][0], by = b[1][1] - b[0][1], blen = std::hypot(bx, by);
        // A line that shrinks to a point on the screen has no direction and would make the cosine
        // divide by zero.
        if (!(alen > 0) || !(blen > 0)) continue;
        // The absolute value makes the order of each line's ends irrelevant.
        const double cosine = std::fabs((ax * bx + ay * by) / (alen * blen));
        // 0.99 allows about 8 degrees between the lines, 0.9995 about 1.8. The stricter limit
        // applies when the given line is over 20 times longer: 500 pixels against 20 is a ratio of
        // 25.
        if (!(cosine > (alen > 20 * blen ? 0.9995 : 0.99))) continue;
        bool endsMeet = false;
        // The two offsets are added: 0.3 and 0.1 pixels meet, 0.3 and 0.3 do not.
        for (int p = 0; p < 2; ++p)
            for (int q = 0; q < 2; ++q)
                if (std::fabs(a[p][0] - b[q][0]) + std::fabs(a[p][1] - b[q][1]) <= 0.5) endsMeet = true;
        if (!endsMeet) continue;
        const bool apartY = before(a[0][1], a[1][1], b[0][1], b[1][1]) || before(b[0][1], b[1][1], a[0][1], a[1][1]);
        const bool apartX = before(a[0][0], a[1][0], b[0][0], b[1][0]) || before(b[0][0], b[1][0], a[0][0], a[1][0]);
        // Both axes must be apart. Two level lines at y = 10 always count as apart in Y, since 10
        // < 10.5, even when one covers the other. If their X ranges are 10 to 50 and 50 to 90, X
        // is apart too, and M merely continues the line.
        if (apartX && apartY) continue;
        if (!mesh.HasFace(M.cf[0]) || !mesh.HasFace(M.cf[1])) continue;
        // Both ends of M must lie under the given line, so M has to be covered by it and not the
        // other way round.
        if (!PickSplineLineSegment(M.cpt[0], line, t, mesh.GetF(M.cf[0]).Normal(), true)) continue;
        if (!PickSplineLineSegment(M.cpt[1], line, t, mesh.GetF(M.cf[1]).Normal(), true)) continue;
        return true;
    }
    return false;
}

void CModelEditEngine::SelectCLineWithSpline(int line, int spline) {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || line < 0 || unsigned(line) >= model->GetCutLine().GetCLineSize()) return;
    const qorb::CSeamLine& net = model->GetCutLine();
    const C3DLine& l = net.GetCLine(unsigned(line));
    if (!m_pDoc->IsLayerShow(l.layer)) return;
    // Keeps each value once in a selection list, so selecting the same line or spline again
    // changes nothing.
    auto add = [](cvector<int>& list, int v) {
        if (std::find(list.begin(), list.end(), v) == list.end()) list.push_back(v);
    };
    switch (l.type) {
    case C3DLine::kCuttingLine:
        add(m_selCLines, line);
        break;
    case C3DLine::kDart:
    case C3DLine::kFitSpline:
        if (spline < 0 || spline >= model->GetFitsplineVarraySize()) break;
        // A spline is selected as a whole. It stores line ids while m_selCLines holds network
        // indices, so each id is translated, and one without an index is skipped.
        for (int id : model->GetOneFitSpline(spline).m_ClineIds) {
            const int idx = net.GetClineIdBySplId(id);
            if (idx >= 0) add(m_selCLines, idx);
        }
        add(m_selSplines, spline);
        break;
    case C3DLine::kBoundary:
        // A boundary line can be selected only with the line length tool and while the boundary is
        // shown.
        if (m_pView && m_pView->GetToolMode() == TOOL_LINE_LENGTH && m_pView->m_bShowBoundary) add(m_selCLines, line);
        break;
    default:
        break;
    }
}

bool CModelEditEngine::GetCLineSegmentBoxes(const C3DLine& line, cvector<TBBox>& out) {
    out.clear();
    cvector<qorb::_LineSegment> segments;
    if (!line.GetSegmentsOfCline(segments) || segments.empty()) return false;
    // Segment ends come in any order, so the corners are sorted per axis: (3, 0, 5) to (1, 2, 5)
    // gives (1, 0, 5) and (3, 2, 5).
    for (const qorb::_LineSegment& s : segments) out.push_back(TBBox(qorb::Min(s.start, s.end), qorb::Max(s.start, s.end)));
    return true;
}
