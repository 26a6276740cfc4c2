#pragma once
// The screen-aligned background of the 3D view: the grid of grey lines and the ruler along the top and
// left edges, laid out from the unprojected window corners. The loops step by the drawn interval, so
// the work is that of the lines drawn, whatever the zoom and the mesh scale.
#include "qorb/Pnt.h"

class COpenGLText;
class CTextAgent;

// The line spacing N (in steps) for c = the visible width right of the ruler, in mesh units.
int GridSpacing(double c);

struct BackgroundFrame {
    qorb::Pnt3 T, R;     // window (0, 0) and (width, height) unprojected
    double u = 1;        // half width / 400
    double B = 15;       // ruler band width
    double x0 = 0, y0 = 0;  // inner corner of the ruler
    double step = 10;    // model length of one step
    int N = 10;
    double ExtentX() const;
    double ExtentY() const;
};

// False (nothing to draw) when the mesh scale is not positive and finite or the corners are not finite.
// stepLength is 10 for the grid and for the ruler, 25.4 for the ruler in inches.
bool MakeBackgroundFrame(const qorb::Pnt3& T, const qorb::Pnt3& R, double halfWidth, double meshScale,
                         double stepLength, BackgroundFrame& frame);

// Calls fn(i) for every i that is a multiple of N / 10 with i x step below extent, in order; with
// maxCalls, for the first maxCalls of them only.
template <class F>
void ForEachGridStep(double extent, double step, int N, F fn, long long maxCalls = -1) {
    const int k = N / 10 > 0 ? N / 10 : 1;
    for (long long i = 0; double(i) * step < extent && maxCalls != 0; i += k, --maxCalls) fn(int(i));
}

// Grid lines at depth -1000: minor ones grey 0.88, then major ones (every N) grey 0.78.
void DrawGridLines(const BackgroundFrame& f);
// Ruler bands (grey 0.9, depth 800), edges and ticks (grey 0.1, depth 1000).
void DrawRulerMarks(const BackgroundFrame& f);
// The numbers at the long and middle ticks: "%d" of i x factor, colour 0x323232, size 0.3u, depth 2000.
void DrawRulerNumbers(const BackgroundFrame& f, double factor, COpenGLText& text, CTextAgent& agent);
