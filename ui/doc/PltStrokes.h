#pragma once
// What a pattern piece puts on paper or on the plotter, as strokes in the piece's own millimetres
// (y up): pen 1 the cut line (the seam allowance's lines when the piece has one, else the outline)
// and the notches; pen 2 the sewing line under a seam allowance, the seam lines, the grain lines
// with their heads and the texts (as the outlines of their glyphs). The printouts and the plot file both draw from this.
#include <vector>

namespace qorb {
class CPattern;
}

struct PlotPoint {
    double x = 0, y = 0;
};

struct PlotStroke {
    int pen = 1;
    std::vector<PlotPoint> pts;  // an open chain; a closed one repeats its first point
};

// The strokes of one piece, moved by (dx, dy).
std::vector<PlotStroke> PatternStrokes(const qorb::CPattern& pattern, double dx = 0, double dy = 0);

// Bounding box of strokes (minX, minY, maxX, maxY); false when there is no point.
bool StrokesBox(const std::vector<PlotStroke>& strokes, double box[4]);
