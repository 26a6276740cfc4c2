// What the 2D view's measuring tools computed, drawn into the frame being drawn: the measured points,
// lines and value, the two ruler bands with their ticks, the length of every piece line and the start
// and end of the seam line picked in the seam-allowance tool. Larger z lies in front.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>

#include "core/draw/GLDraw.h"
#include "model/ZModel.h"
#include "render/GlColour.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"

namespace {

// The colour slots of the measurement: lines and points, the crosses, the value text.
constexpr int kMeasureColourSlot = 17, kCrossColourSlot = 15, kMeasureTextColourSlot = 16;
// Colours here have red in the lowest byte, so 0x0000FF is pure red, not blue.
constexpr unsigned long kRed = 0x0000FF;

// The depth comes from z alone; the z of both end points is ignored, so callers can pass model
// points as they are.
void Line(const qorb::Pnt3& a, const qorb::Pnt3& b, double z) {
    glBegin(GL_LINES);
    glVertex3d(a.x, a.y, z);
    glVertex3d(b.x, b.y, z);
    glEnd();
}

// A Pnt4 holds a flat segment: x, y is its start and z, w its end. An empty list draws nothing.
void Segments(const qorb::cvector<qorb::Pnt4>& segments, double z) {
    glBegin(GL_LINES);
    for (const qorb::Pnt4& s : segments) {
        glVertex3d(s.x, s.y, z);
        glVertex3d(s.z, s.w, z);
    }
    glEnd();
}

qorb::Pnt3 At(const qorb::Pnt3& p, double z) { return qorb::Pnt3(p.x, p.y, z); }

// Colour, line width and point size as they were.
struct SavedDrawState {
    GLfloat colour[4];
    GLfloat width, size;
    // Reads the state from OpenGL when the object is made, so it has to be declared before the
    // first colour or width change of the function.
    SavedDrawState() {
        glGetFloatv(GL_CURRENT_COLOR, colour);
        glGetFloatv(GL_LINE_WIDTH, &width);
        glGetFloatv(GL_POINT_SIZE, &size);
    }
    // Runs at the end of the scope, so early returns restore the state too. Colour, line width and
    // point size are all it covers; other OpenGL state that a function sets stays set.
    ~SavedDrawState() {
        glColor4fv(colour);
        glLineWidth(width);
        glPointSize(size);
    }
};

} // namespace

// The switch draws the marks of the active tool and settles two things for the code after it:
// where the value stands (labelAt) and whether it is shown (showText). The value, the labelled
// line lengths and the size of a shape being drawn follow in that order.
void CPatView::ShowMeasureMessage() {
    SavedDrawState saved;
    GlColour(patColors[kMeasureColourSlot]);
    glLineWidth(GLfloat(measureLineWidth));
    const double radius = pointSize;
    const unsigned long cross = patColors[kCrossColourSlot];
    bool showText = true;
    // Starts from the label's last position, so a mode that does not set labelAt leaves its value
    // where it stood in the frame before.
    qorb::Pnt3 labelAt = measureTextLabel.GetPosition();
    const qorb::Pnt3* pts = measure.points;
    const bool* valid = measure.pointValid;
    switch (toolMode) {
    case 30:
        // The first end gets its cross from ruler state 1 on, the second only in state 2 with the
        // ruler complete. The line between them needs just the two ends, and the value waits for
        // state 2.
        if (measure.linePointSet[0] && rulerState >= 1) ShowCross(measure.linePoints[0], 5, cross);
        if (measure.linePointSet[1] && rulerState == 2 && measure.rulerComplete) ShowCross(measure.linePoints[1], 5, cross);
        if (measure.linePointSet[0] && measure.linePointSet[1]) {
            Line(measure.linePoints[0], measure.linePoints[1], 2000);
            labelAt = measure.linePoints[1];
        }
        if (rulerState != 2) showText = false;
        break;
    case 11:
        for (int i = 0; i < 2; ++i)
            if (measure.linePointSet[i]) ShowCross(measure.linePoints[i], 5, cross);
        // Until both ends are set there is no length to show, so neither segments nor text are
        // drawn. After that the value stands at the second end.
        if (!(measure.linePointSet[0] && measure.linePointSet[1])) {
            showText = false;
        } else {
            Segments(measure.segments, 30);
            labelAt = measure.linePoints[1];
        }
        break;
    case 10:
        if (!measurePointSet[0]) break;
        // Stops at the first point that is not valid: with points 0 and 2 valid but not 1, only
        // point 0 is drawn.
        for (int i = 0; i < 3 && valid[i]; ++i) DrawPoint(At(pts[i], 30), radius);
        if (valid[0] && valid[1]) {
            Line(pts[0], pts[1], 30);
            if (valid[2]) Line(pts[1], pts[2], 30);
        }
        labelAt = pts[2];
        break;
    case 12:
        // Records exist after a plain click on a line, and each carries its own segments and text.
        // After a Shift click MeasureSplLenOnLBDown has emptied them, and the gathered lines in
        // measure.segments are drawn instead.
        if (lengthRecords.empty()) {
            Segments(measure.segments, 30);
            if (!measure.segments.empty()) {
                // The value goes to the middle of the middle segment: of 5 segments that is index
                // 2, of a single one index 0. The empty test above keeps the index valid.
                const qorb::Pnt4& s = measure.segments[measure.segments.size() / 2];
                labelAt = qorb::Pnt3((s.x + s.z) / 2, (s.y + s.w) / 2, 0);
            }
        } else {
            measureTextLabel.SetColor(patColors[kMeasureTextColourSlot]);
            measureTextLabel.SetScale(TextScale(300.0) * 0.5);
            for (const _LineLengthInfo& r : lengthRecords) {
                Segments(r.segments, 30);
                measureTextLabel.SetText(r.text);
                // At depth 40 the text lies in front of the segments drawn at 30.
                measureTextLabel.Show(GetTextAgent(), At(r.position, 40));
            }
            labelAt = lengthRecords[0].position;
        }
        break;
    case 8:
        if (!measurePointSet[0]) break;
        if (!(valid[0] && valid[1])) {
            showText = false;
            break;
        }
        DrawPoint(At(pts[0], 30), radius);
        DrawPoint(At(pts[1], 30), radius);
        Line(pts[0], pts[1], 30);
        labelAt = pts[1];
        break;
    case 9:
        // The first flag means one line is picked, with points 0 and 1 as its ends. The second
        // means an angle was computed: its legs run from point 0 to 1 and from 1 to 2, and the
        // value stands at point 2.
        if (measure.linePointSet[0]) {
            DrawPoint(At(pts[0], 30), radius);
            DrawPoint(At(pts[1], 30), radius);
        }
        if (measure.linePointSet[1]) {
            DrawPoint(At(pts[2], 30), radius);
            labelAt = pts[2];
            Line(pts[0], pts[1], 30);
            Line(pts[1], pts[2], 30);
        }
        break;
    case 13:
        if (measureShown) labelAt = measure.linePoints[0];
        else showText = false;
        break;
    default: break;
    }
    // The value of modes 8 and 10 stands a little right of its point.
    const double shift = toolMode == 8 || toolMode == 10 ? 10.0 : 0.0;
    // Colour, position and scale are set anew because the label is shared: the records above, the
    // ruler and the boundary lengths all draw with it.
    measureTextLabel.SetColor(patColors[kMeasureTextColourSlot]);
    measureTextLabel.SetPosition(qorb::Pnt3(labelAt.x + shift, labelAt.y, 30));
    measureTextLabel.SetScale(TextScale(300.0) * 0.5);
    if (showText) measureTextLabel.Display(measureText, GetTextAgent());
    measureTextLabel.SetColor(kRed);
    // Stores the position without the shift. The next frame may start from it, and a stored shift
    // would add up: a value at x = 50 is drawn at 60 in mode 8, and would otherwise stand at 70
    // one frame later.
    measureTextLabel.SetPosition(qorb::Pnt3(labelAt.x, labelAt.y, 30));

    // The lengths that the line-drawing tools label.
    if (showCutLineLengthsWhileMoving && measureShown && !splineLengthLabels.empty()) {
        // The colour in force is kept and put back after the loop, so these labels do not change
        // what later drawing with the shared label gets.
        const unsigned long colour = measureTextLabel.GetColor();
        measureTextLabel.SetColor(patColors[kMeasureTextColourSlot]);
        for (const _LineLengthInfo& r : splineLengthLabels) {
            Segments(r.segments, 30);
            measureTextLabel.SetText(r.text);
            measureTextLabel.Show(GetTextAgent(), At(r.position, 30));
        }
        measureTextLabel.SetColor(colour);
    }
    // The size of the shape being drawn.
    const bool sizeShown = (toolMode == 46 && rectStarted) || (toolMode == 47 && circleStep) ||
                           (toolMode == 48 && arcFirstSet && arcSecondSet);
    // Each shape tool needs its own mode as well as its progress flag, so a flag left over from
    // another tool shows no size.
    if (sizeShown) {
        const unsigned long colour = measureTextLabel.GetColor();
        measureTextLabel.SetColor(0x000000);
        measureTextLabel.SetText(sizeLabel);
        measureTextLabel.Show(GetTextAgent(), sizeLabelPos);
        measureTextLabel.SetColor(colour);
    }
}

// Draws a horizontal band along the top and a vertical one along the right edge. Both count from
// the inner corner where they meet: the top ruler grows to the left, the right one downwards.
// Sizes are worked out in model units from the part of the model the window shows, so they follow
// the zoom.
void CPatView::ShowRuler() {
    CWyDoc* doc = GetDocument();
    const int w = m_gl.Width(), h = m_gl.Height();
    const double meshScale = doc ? doc->GetMeshScale() : 1.0;
    // Writing !(meshScale > 0) also turns away NaN, which a plain <= 0 test would let through. The
    // scale divides further down.
    if (!doc || w <= 0 || h <= 0 || !(meshScale > 0) || !std::isfinite(meshScale)) return;
    SavedDrawState saved;
    const qorb::Pnt3 origin(0, 0, 0);
    // The window's corners on the plane z = 0. Model y grows upwards, so tl.y is the larger one
    // and the difference below is positive.
    const qorb::Pnt3 tl = m_gl.Conv2Dto3D(0, 0, origin), br = m_gl.Conv2Dto3D(w, h, origin);
    // The base unit is a 400th of the model height the window shows, so the ruler keeps its size.
    const double u = (tl.y - br.y) / kRulerUnitsShown;
    // A window that shows no height, or a height that is not finite, gives no usable unit, so
    // nothing is drawn.
    if (!(u > 0) || !std::isfinite(u)) return;
    const double tickLength[3] = {5 * u, 10 * u, 15 * u};
    glDisable(GL_LINE_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLineWidth(1.0f);
    // The right band is 24 u wide, 1.6 times the longest tick of 15 u, which leaves 9 u free
    // beside that tick.
    const double H = kRulerBandUnits * u, W = 1.6 * 15 * u;
    const double bandBottom = tl.y - H, bandInner = br.x - W;
    glColor3d(0.9, 0.9, 0.9);
    glNormal3d(0, 0, 1);
    // The first four corners are the top band over the full width, the next four the right band
    // from below it, so the two do not overlap in the corner. The bands lie at depth 100, ticks
    // and borders at 1000, labels at 5000, each in front of the last.
    glBegin(GL_QUADS);
    glVertex3d(tl.x, tl.y, 100);
    glVertex3d(tl.x, bandBottom, 100);
    glVertex3d(br.x, bandBottom, 100);
    glVertex3d(br.x, tl.y, 100);
    glVertex3d(bandInner, bandBottom, 100);
    glVertex3d(bandInner, br.y, 100);
    glVertex3d(br.x, br.y, 100);
    glVertex3d(br.x, bandBottom, 100);
    glEnd();
    glColor3d(0.1, 0.1, 0.1);
    Line(qorb::Pnt3(tl.x, bandBottom, 0), qorb::Pnt3(bandInner, bandBottom, 0), 1000);
    Line(qorb::Pnt3(bandInner, bandBottom, 0), qorb::Pnt3(bandInner, br.y, 0), 1000);

    const bool inch = doc->unit == 2, mm = doc->unit == 1;
    // The model distance of one ruler unit: an inch is 25.4 mm, and in the other units one step is
    // 10 mm.
    const double spacing = (inch ? 25.4 : 10.0) * meshScale;
    const double visible = (br.x - tl.x) / meshScale;
    // N is the number of ruler units between two long ticks, chosen by the visible width in
    // millimetres so that labels do not crowd. A width of 1500 gives N = 20 and a step of 2: ticks
    // at 0, 2, 4 and so on, middle ones at 10 and 30, long ones at 0, 20 and 40. The limits differ
    // in kind: exactly 2000 still gives 20, exactly 5000 already gives 100.
    const int N = visible <= 1000 ? 10 : visible <= 2000 ? 20 : visible < 5000 ? 50 : visible <= 10000 ? 100
                  : visible < 20000 ? 200 : 500;
    // In millimetres a ruler unit is still 10 mm, so the number shown is ten times k at a unit
    // scale of 1: k = 20 reads 200.
    const double labelFactor = mm ? 10.0 / doc->GetUnitScale() : 1.0;
    // Only ticks that show something are visited, and never more than the cap.
    const int step = N / 10;
    // The ruler borrows the shared label; its colour, scale and text are put back at the end of
    // the method.
    const unsigned long oldColour = measureTextLabel.GetColor();
    const double oldScale = measureTextLabel.GetScale();
    const CString oldText = measureTextLabel.GetText();
    measureTextLabel.SetColor(0x323232);
    measureTextLabel.SetScale(0.3 * u);
    auto tick = [&](int k, const qorb::Pnt3& base, bool vertical, const qorb::Pnt3& labelAt) {
        // Multiples of N are long, multiples of N / 2 middle, the rest short. Each N in use is
        // divisible by 10, so the step is whole and the ticks do land on N / 2. Short ticks return
        // before the label.
        const int kind = k % N == 0 ? 2 : k % (N / 2) == 0 ? 1 : 0;
        const double len = tickLength[kind];
        glColor3d(0.1, 0.1, 0.1);
        if (vertical) Line(base, qorb::Pnt3(base.x, base.y + len, 0), 1000);
        else Line(base, qorb::Pnt3(base.x + len, base.y, 0), 1000);
        if (kind == 0) return;
        CString label;
        label.Format("%d", int(std::trunc(k * labelFactor)));
        measureTextLabel.SetText(label);
        measureTextLabel.Show(GetTextAgent(), labelAt);
    };
    for (int n = 0; n < kMaxRulerTicks; ++n) {
        const int k = n * step;
        const double x = bandInner - k * spacing;
        // Ends the ruler at the left edge of the window; written this way it also ends on NaN.
        // With inches and a mesh scale of 1, the tick for k = 10 lies 254 model units left of the
        // corner.
        if (!(x > tl.x)) break;
        tick(k, qorb::Pnt3(x, bandBottom, 0), true, qorb::Pnt3(x, tl.y - 10 * u, 5000));
    }
    for (int n = 0; n < kMaxRulerTicks; ++n) {
        const int k = n * step;
        const double y = bandBottom - k * spacing;
        // Here a tick exactly on the bottom edge is still drawn, while the top ruler leaves out
        // one exactly on the left edge.
        if (!(y >= br.y)) break;
        tick(k, qorb::Pnt3(bandInner, y, 0), false, qorb::Pnt3(bandInner + 5 * u, y, 5000));
    }
    measureTextLabel.SetColor(oldColour);
    measureTextLabel.SetScale(oldScale);
    measureTextLabel.SetText(oldText);
}

// Measures each line of the visible pieces as the sum of its straight segments, writes the length
// at about its middle and marks the two ends of its spline.
void CPatView::ShowPtnBoundaryLength() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return;
    SavedDrawState saved;
    const DocState& st = doc->State();
    const double scale = doc->GetMeshScale() > 0 ? doc->GetMeshScale() : 1.0;
    // Dividing by the mesh scale takes the model's enlargement out before the length and unit
    // factors apply. With factors 1 and 0.1 and a scale of 2, a model length of 300 is shown as
    // 15.00.
    const double factor = st.m_LengthFactor * st.m_UnitFactor / scale;
    const CString oldText = measureTextLabel.GetText();
    const int count = model->GetUnwrappedMeshSize() - 1;
    for (int i = 0; i < count; ++i) {
        const qorb::CToyMesh* piece = model->GetUnwrappedMesh(i);
        if (!piece || !piece->m_bVisible) continue;
        // One index serves both the line list and the spline list, so it stays within the shorter.
        for (int l = 0; l < piece->GetLineSize() && l < piece->GetSplineSize(); ++l) {
            const qorb::CSpline& spline = piece->GetSpline(l);
            const qorb::cvector<qorb::Pnt4>& seg = piece->GetLine(l).segments;
            const int mode = spline.GetSplineGenerateMd();
            // Lines of generate modes 2 and 3 get no length. The empty test is needed for seg[0]
            // and seg.back() below.
            if (mode == 2 || mode == 3 || seg.empty()) continue;
            double length = 0;
            for (const qorb::Pnt4& s : seg) length += std::hypot(s.z - s.x, s.w - s.y);
            // Always two decimals, whatever the document's precision.
            CString text;
            text.Format("%.2f", length * factor);
            qorb::Pnt3 at;
            // With one or two segments the text stands halfway between the line's ends:
            // (0,0)-(4,0) and (4,0)-(4,2) give (2,1). From three on it stands on the middle
            // segment, so it stays on a curved line: of 7 that is index 3.
            if (seg.size() < 3) {
                at = qorb::Pnt3((seg[0].x + seg.back().z) / 2, (seg[0].y + seg.back().w) / 2, 40);
            } else {
                const qorb::Pnt4& m = seg[seg.size() / 2];
                at = qorb::Pnt3((m.x + m.z) / 2, (m.y + m.w) / 2, 40);
            }
            measureTextLabel.SetText(text);
            measureTextLabel.Show(GetTextAgent(), at);
            // A spline without control points has no ends to mark, and p(0) would read past its
            // data.
            if (spline.size() == 0) continue;
            glColor3d(0, 0, 0);
            DrawPoint(At(spline.p(0), 30), 1.2 * pointSize);
            DrawPoint(At(spline.pBack(), 30), 1.2 * pointSize);
        }
    }
    measureTextLabel.SetText(oldText);
}

// Works for exactly one picked line on a visible current piece and draws nothing otherwise.
void CPatView::ShowEndpointTextForSelSeamLine() {
    qorb::ZModel* model = GetModel();
    if (!model || selLines.size() != 1) return;
    const int cur = model->GetSelUnwrappedMeshIdx();
    const qorb::CToyMesh* piece = cur >= 0 && cur < model->GetUnwrappedMeshSize() - 1 ? model->GetUnwrappedMesh(cur) : nullptr;
    const int line = selLines[0];
    // Picked line numbers can outlive a change of piece, so the number is checked against this
    // piece's splines before it is used.
    if (!piece || !piece->m_bVisible || line < 0 || line >= piece->GetSplineSize() || piece->GetSpline(line).size() == 0)
        return;
    SavedDrawState saved;
    const qorb::CSpline& s = piece->GetSpline(line);
    const CString oldText = measureTextLabel.GetText();
    // S marks the spline's first control point and E its last, so the labels show the direction in
    // which the line runs.
    measureTextLabel.SetText("S");
    measureTextLabel.Show(GetTextAgent(), At(s.p(0), 40));
    measureTextLabel.SetText("E");
    measureTextLabel.Show(GetTextAgent(), At(s.pBack(), 40));
    measureTextLabel.SetText(oldText);
}
