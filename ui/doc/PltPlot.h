#pragma once
// Plotting pattern pieces: the plot file "tmp.plt" in the per-user Quarnet folder and the outside
// plotting program. The program is whatever the settings name (value "Program" under the Quarnet
// key, an absolute path); it is started with the one argument "tmp.plt" in that folder, never
// through a shell. With no program set, the file is written and its path shown to the user.
#include "ui/doc/PltStrokes.h"

#include <string>
#include <vector>

namespace qorb {
class CPattern;
}

inline constexpr const char* kQuarnetKey = "HKEY_CURRENT_USER\\Software\\Drevlin\\Quarnet";

// The strokes of the pieces in millimetres (their coordinates divided by unitsPerMm, the model's
// scale): at their own places, or side by side in a row 10 mm apart.
std::vector<PlotStroke> PlotStrokesOf(const std::vector<const qorb::CPattern*>& patterns, bool inRow,
                                      double unitsPerMm = 1.0);

// The per-user Quarnet folder (created); empty when it cannot be made.
std::string QuarnetDir();

struct PlotRun {
    bool written = false;  // the plot file is complete
    bool started = false;  // the plotting program runs
    std::string file;      // its path
    int pid = -1;
};

// Writes the plot file and starts the plotting program when one is set. Tells the user what went
// wrong, or where the file is when no program is set. False when the file could not be written.
bool PlotToProgram(const std::vector<PlotStroke>& strokes, PlotRun* run = nullptr);
