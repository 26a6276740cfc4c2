#pragma once
// HPGL plot files: strokes in millimetres become absolute pen moves of 40 plotter units per mm, with
// the origin at the lower-left corner of what is plotted. "IN;", then per pen "SPn;" and its strokes
// as "PUx,y;" "PDx,y,...;" (at most 250 pairs per PD), then "PU;SP0;". One command per line.
#include "ui/doc/PltStrokes.h"

#include <string>
#include <vector>

constexpr int kPlotUnitsPerMm = 40;

std::string HpglText(const std::vector<PlotStroke>& strokes);
// Writes the file whole (a temporary file renamed over the target), with the mode of any export: a
// new file as the umask gives, a replaced one keeps its own; false with the reason in *error when it
// cannot.
bool WriteHpglFile(const std::vector<PlotStroke>& strokes, const std::string& path, std::string* error = nullptr);
