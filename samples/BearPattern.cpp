// The pattern of one flattened bear piece, made with the piece's own operations: outline splines
// from the traces of its lines, seam allowance, a notch at the middle of every longer outline spline,
// a grain line up the piece and its name.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "samples/BearToy.h"

namespace bear {

using qorb::Pnt3;

namespace {

constexpr double kNotchedLine = 20.0;

int CodePoints(const std::string& s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return std::max(n, 1);
}

// The stretch [xl, xr] of the horizontal line at y inside the piece's sew line (its first lines) that
// holds x, else the widest one; false when the line misses the piece.
bool Chord(const qorb::CToyMesh& t, int lines, double y, double x, double& xl, double& xr) {
    std::vector<double> xs;
    for (int i = 0; i < lines && i < t.GetLineSize(); ++i)
        for (const qorb::Pnt4& s : t.GetLine(i).segments)
            if ((s.y <= y) != (s.w <= y)) xs.push_back(s.x + (y - s.y) * (s.z - s.x) / (s.w - s.y));
    std::sort(xs.begin(), xs.end());
    bool found = false;
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
        const bool holds = xs[k] <= x && x <= xs[k + 1];
        if (holds || !found || xs[k + 1] - xs[k] > xr - xl) xl = xs[k], xr = xs[k + 1], found = true;
        if (holds) break;
    }
    return found && xr > xl;
}

}  // namespace

std::string MakePattern(qorb::CToyMesh& t, const std::string& name, double seamWidth) {
    t.m_PatternName = CString(name.c_str());

    // Outline splines from the traces of the lines along the piece's border, one per line.
    t.Set2DPatBoundary();
    if (t.GetSplineSize() == 0) return name + ": no outline spline";
    for (int i = 0; i < t.GetSplineSize(); ++i) {
        qorb::CSpline& s = t.GetSpline(i);
        s.m_dStartSeamWidth = s.m_dEndSeamWidth = seamWidth;
        s.m_nStartCornerType = s.m_nEndCornerType = 1;
    }
    const int outlineCount = t.GetSplineSize();
    if (!t.CheckBoundaryValidity()) return name + ": outline splines do not join";
    qorb::cvector<qorb::cvector<int>> loops;
    if (!t.GetBoundLines(loops) || loops.size() == 0) return name + ": no outline loop";
    t.GenerateSeamMarginForPickedBoundary(loops);
    if (!t.HasSeamBoundary()) return name + ": no seam allowance";
    t.MakeDirOfLines();

    // A notch halfway along each outline line long enough to be matched by one (the short spans of
    // the ears' rims are not).
    for (int i = 0; i < outlineCount; ++i) {
        if (t.ObtainLengthOfSelLine(i) < kNotchedLine) continue;
        qorb::CNotch2D n;
        n.shape = 1;
        n.length = 5.0;
        n.lineIndex = i;
        n.lineParam = 0.5;
        t.m_Notch2D.push_back(n);
        t.Update2DNotchOnMoveLine(i, t.ObtainLengthOfSelLine(i));
    }

    // Grain line: up the piece from its central face, along the model's up direction.
    const int centre = t.GetCentralTriFaceId();
    if (centre < 0) return name + ": no central face";
    const qorb::ZFace& cf = t.GetF(centre);
    const Pnt3 start = (t.GetV(cf.GetIndex(0)).Co3d() + t.GetV(cf.GetIndex(1)).Co3d() + t.GetV(cf.GetIndex(2)).Co3d()) / 3;
    const Pnt3 normal = t.ComputeFaceNormal(centre);
    Pnt3 up(0, 0, 1);
    up = (up - normal * (up.x * normal.x + up.y * normal.y + up.z * normal.z)).Normalize();
    const Pnt3 plane(up.y * normal.z - up.z * normal.y, up.z * normal.x - up.x * normal.z,
                     up.x * normal.y - up.y * normal.x);
    const qorb::Pnt4 box = t.ComputeBoundingBox2D(true, false);
    qorb::CGline grain;
    double used3 = 0;
    if (!grain.CreateInsideArrow(&t, plane, up, 0.35 * (box.w - box.y), start, centre, used3))
        return name + ": grain line failed";
    grain.headPlacement = 2;
    grain.trunkMethod = 1;  // the trunk is a plane section
    t.AddAnArrow(grain);
    t.CreateDirOfArrow2D();

    // The name, centred in the piece at 0.3 of its height, as large as fits inside the sew line
    // (22.5 at most): the label never reaches the cut line in a plot or a printout.
    const double y = box.y + 0.3 * (box.w - box.y);
    const int chars = CodePoints(name);
    double xl = 0, xr = 0;
    if (!Chord(t, outlineCount, y, (box.x + box.z) / 2, xl, xr)) return name + ": no room for the name";
    double h = std::min(22.5, 0.6 * (xr - xl) / chars);
    // The rows the glyphs cover must be as wide.
    for (double row : {y - 0.3 * h, y + 0.3 * h, y + 0.7 * h}) {
        double l = 0, r = 0;
        if (!Chord(t, outlineCount, row, (xl + xr) / 2, l, r)) return name + ": no room for the name";
        h = std::min(h, 0.6 * (r - l) / chars);
    }
    LOGFONTA font{};
    font.lfHeight = -std::max(1L, long(std::floor(h * 32.0 / 45.0)));
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = 134;  // GB2312
    std::strncpy(font.lfFaceName, "SimSun", sizeof font.lfFaceName - 1);
    const double em = -font.lfHeight * 45.0 / 32.0;
    // The anchor is the start of the base line.
    const Pnt3 at((xl + xr) / 2 - 0.5 * chars * em, y - 0.4 * em, 0);
    t.m_Texts.push_back(qorb::PieceTextLabel(CString(name.c_str()), at, font, t.m_MeshId, 0, 0, em, 0x000000));
    return {};
}

}  // namespace bear
