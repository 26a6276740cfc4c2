#include "ui/doc/HpglWriter.h"

#include "sys/ReplaceFile.h"

#include <cmath>
#include <cstring>

namespace {

constexpr size_t kPairsPerPD = 250;

long Unit(double mm, double origin) { return std::lround((mm - origin) * kPlotUnitsPerMm); }

bool Finite(const PlotPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

} // namespace

std::string HpglText(const std::vector<PlotStroke>& strokes) {
    double box[4] = {0, 0, 0, 0};
    StrokesBox(strokes, box);
    std::string out = "IN;\n";
    int maxPen = 0;
    for (const PlotStroke& s : strokes) maxPen = std::max(maxPen, s.pen);
    for (int pen = 1; pen <= maxPen; ++pen) {
        bool selected = false;
        for (const PlotStroke& s : strokes) {
            if (s.pen != pen) continue;
            // A point that is not finite breaks the stroke rather than spoiling the file.
            size_t i = 0;
            while (i < s.pts.size()) {
                while (i < s.pts.size() && !Finite(s.pts[i])) ++i;
                size_t j = i;
                while (j < s.pts.size() && Finite(s.pts[j])) ++j;
                if (j - i >= 2) {
                    if (!selected) {
                        out += "SP" + std::to_string(pen) + ";\n";
                        selected = true;
                    }
                    out += "PU" + std::to_string(Unit(s.pts[i].x, box[0])) + "," + std::to_string(Unit(s.pts[i].y, box[1])) + ";\n";
                    for (size_t k = i + 1; k < j; k += kPairsPerPD) {
                        out += "PD";
                        for (size_t m = k; m < std::min(j, k + kPairsPerPD); ++m) {
                            if (m > k) out += ",";
                            out += std::to_string(Unit(s.pts[m].x, box[0])) + "," + std::to_string(Unit(s.pts[m].y, box[1]));
                        }
                        out += ";\n";
                    }
                }
                i = j;
            }
        }
    }
    out += "PU;SP0;\n";
    return out;
}

bool WriteHpglFile(const std::vector<PlotStroke>& strokes, const std::string& path, std::string* error) {
    std::string reason;
    if (!hemrin::ReplaceFileContents(path, HpglText(strokes), &reason)) {
        if (error) *error = "cannot write " + path + (reason.empty() ? "" : ": " + reason);
        return false;
    }
    return true;
}
