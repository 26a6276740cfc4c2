/*
 * Breaks a pattern piece down into pen strokes that a printer or plotter can follow.
 * PatternStrokes gathers the outline, seam lines, notches, arrows and texts in turn, and each
 * helper appends finished polylines to the same list, already moved by the caller's offset.
 * StrokesBox then measures such a list, for instance to lay out a page.
 */
#include "ui/doc/PltStrokes.h"

#include "core/pattern/CPattern.h"
#include "core/pattern/CutLineNotch.h"

#include <QFont>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kArrowArm = 10.0;                  // mm, as the pattern view draws them
constexpr double kArrowAngle = 0.2617993877991494;  // 15 degrees

// Drops z: strokes are flat, and the offset is added here so that the helpers can compute in the
// piece's own coordinates.
PlotPoint P(const qorb::Pnt3& p, double dx, double dy) { return PlotPoint{p.x + dx, p.y + dy}; }

// The segments of a 2D line joined into chains where one ends where the next starts.
void AddLine(const qorb::CLineArray2D& line, int pen, double dx, double dy, std::vector<PlotStroke>& out) {
    // Points at the last stroke in out. Another push_back may move the strokes in memory, so the
    // pointer is taken anew after each one.
    PlotStroke* open = nullptr;
    for (const qorb::Pnt4& s : line.segments) {
        const PlotPoint a{s.x + dx, s.y + dy}, b{s.z + dx, s.w + dy};
        // Segments are joined only in their stored order and direction. (0,0)-(10,0),
        // (10,0)-(10,5), (20,0)-(30,0) give one stroke of three points and one of two.
        if (!open || std::abs(open->pts.back().x - a.x) > 1e-9 || std::abs(open->pts.back().y - a.y) > 1e-9) {
            out.push_back(PlotStroke{pen, {a}});
            open = &out.back();
        }
        open->pts.push_back(b);
    }
}

qorb::Pnt3 Turned(const qorb::Pnt3& v, double a) {
    return qorb::Pnt3(std::cos(a) * v.x - std::sin(a) * v.y, std::sin(a) * v.x + std::cos(a) * v.y, 0);
}

// The shaft runs from A to B with the head at B. For A (0,0) and B (0,100), d is (0,-10) and the
// barbs end at about (2.6,90.3) and (-2.6,90.3).
void AddArrow(const qorb::Pnt3& A, const qorb::Pnt3& B, bool bothEnds, double dx, double dy,
              std::vector<PlotStroke>& out) {
    const qorb::Pnt3 d0 = A - B;
    const double len = std::hypot(d0.x, d0.y);
    // Written as a negation so that a NaN length is turned away along with zero, before the
    // division below.
    if (!(len > 0)) return;
    const qorb::Pnt3 d = (kArrowArm / len) * qorb::Pnt3(d0.x, d0.y, 0);
    const qorb::Pnt3 l = Turned(d, kArrowAngle), r = Turned(d, -kArrowAngle);
    out.push_back(PlotStroke{2, {P(A, dx, dy), P(B, dx, dy)}});
    out.push_back(PlotStroke{2, {P(B + l, dx, dy), P(B, dx, dy), P(B + r, dx, dy)}});
    // The barbs at A use the same vectors negated, since d points from B to A.
    if (bothEnds) out.push_back(PlotStroke{2, {P(A - l, dx, dy), P(A, dx, dy), P(A - r, dx, dy)}});
}

// Shape 0 is a closed triangle, 1 a single slit, 2 two parallel lines; another shape draws
// nothing. With points (0,0), (-2,5), (2,5) and length 8, shape 1 runs from (0,0) through M (0,5)
// to (0,8), and shape 2 joins (-2,5) to (-2,0) and (2,5) to (2,0).
void AddNotch(const qorb::CNotch2D& n, double dx, double dy, std::vector<PlotStroke>& out) {
    const qorb::Pnt3* c = n.pts;
    const qorb::Pnt3 M = 0.5 * (c[1] + c[2]);
    if (n.shape == 0) {
        out.push_back(PlotStroke{1, {P(c[0], dx, dy), P(c[1], dx, dy), P(c[2], dx, dy), P(c[0], dx, dy)}});
    } else if (n.shape == 1) {
        const qorb::Pnt3 v = M - c[0];
        const double len = std::hypot(v.x, v.y);
        if (len > 0) out.push_back(PlotStroke{1, {P(c[0], dx, dy), P(c[0] + (n.length / len) * v, dx, dy)}});
    } else if (n.shape == 2) {
        const qorb::Pnt3 v = c[0] - M;
        out.push_back(PlotStroke{1, {P(c[1], dx, dy), P(c[1] + v, dx, dy)}});
        out.push_back(PlotStroke{1, {P(c[2], dx, dy), P(c[2] + v, dx, dy)}});
    }
}

// Glyph outlines of the text at the size the pattern view shows it (em = the label's scale).
void AddText(const qorb::C2DText& t, double dx, double dy, std::vector<PlotStroke>& out) {
    const QString text = QString::fromUtf8(t.GetString().GetString());
    if (text.trimmed().isEmpty()) return;
    const LOGFONTA& lf = t.GetLogFont();
    const LONG h = lf.lfHeight;
    // The sign of lfHeight is ignored: -32 and 32 both give an em of 45. A height of 0 falls back
    // to 10.
    const double em = h != 0 ? std::abs(double(h)) * 45.0 / 32.0 : 10.0;
    QFont font(lf.lfFaceName[0] ? QString::fromUtf8(lf.lfFaceName) : QString("Sans"));
    // The glyphs are laid out at a fixed 100 pixels and scaled by s afterwards, so small labels
    // keep their outline detail.
    font.setPixelSize(100);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const double s = em / 100.0, c = std::cos(t.GetAngle()), sn = std::sin(t.GetAngle());
    const qorb::Pnt3 pos = t.GetPos();
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        PlotStroke st{2, {}};
        st.pts.reserve(size_t(poly.size()));
        // Along the label's base line and up from it (the path's y runs down).
        for (const QPointF& q : poly) {
            // With em 45 and an angle of 90 degrees, the glyph point (50,-20) gives u 22.5 and v
            // 9, and lands 9 left of the label's position and 22.5 above it.
            const double u = q.x() * s, v = -q.y() * s;
            st.pts.push_back(PlotPoint{pos.x + c * u - sn * v + dx, pos.y + sn * u + c * v + dy});
        }
        if (st.pts.size() >= 2) out.push_back(std::move(st));
    }
}

} // namespace

std::vector<PlotStroke> PatternStrokes(const qorb::CPattern& p, double dx, double dy) {
    std::vector<PlotStroke> out;
    // The seam allowance's lines (of seam-boundary splines) are cut; under them the outline is sewn.
    const bool seam = p.HasSeamBoundary();
    // Without a seam allowance all outline lines are cut with pen 1; with one, only the
    // seam-boundary splines are.
    for (int i = 0; i < int(p.m_LineArr.size()); ++i)
        AddLine(p.m_LineArr[i], !seam || p.IsSeamBoundarySpl(i) ? 1 : 2, dx, dy, out);
    for (const qorb::CLineArray2D& line : p.m_SeamLines2D) AddLine(line, 2, dx, dy, out);
    if (seam) {
        // Cut with the allowance: each notch a slit from the cut line, as the cutter makes it.
        const qorb::cvector<qorb::Pnt4> cut = qorb::CutLineSegments(p);
        std::vector<qorb::CutSlit> slits;
        for (const qorb::CNotch2D& n : p.m_Notch2D) qorb::CutSlitsOf(n, cut, slits);
        for (const qorb::CutSlit& s : slits) out.push_back(PlotStroke{1, {P(s.from, dx, dy), P(s.to, dx, dy)}});
    } else {
        for (const qorb::CNotch2D& n : p.m_Notch2D) AddNotch(n, dx, dy, out);
    }
    // Only the first grain line is drawn. Arrow style 2 puts a head on both ends, here and for the
    // arrows below.
    if (!p.m_GLines2D.empty()) AddArrow(p.m_GLines2D[0].cpt[0], p.m_GLines2D[0].cpt[1], p.m_ArrowStyle == 2, dx, dy, out);
    for (const qorb::CGline& a : p.m_Arrows)
        if (a.seg2D.size() >= 2) AddArrow(a.seg2D[0], a.seg2D[1], p.m_ArrowStyle == 2, dx, dy, out);
    for (const qorb::C2DText& t : p.m_Texts) AddText(t, dx, dy, out);
    return out;
}

bool StrokesBox(const std::vector<PlotStroke>& strokes, double box[4]) {
    bool any = false;
    for (const PlotStroke& s : strokes)
        for (const PlotPoint& q : s.pts) {
            // A single NaN or infinite coordinate would spoil the whole box, so such points are
            // left out.
            if (!std::isfinite(q.x) || !std::isfinite(q.y)) continue;
            if (!any) {
                // The first usable point sets both corners, so the caller need not initialise box;
                // it stays untouched when the result is false.
                box[0] = box[2] = q.x, box[1] = box[3] = q.y;
                any = true;
            }
            box[0] = std::min(box[0], q.x), box[1] = std::min(box[1], q.y);
            box[2] = std::max(box[2], q.x), box[3] = std::max(box[3], q.y);
        }
    return any;
}
