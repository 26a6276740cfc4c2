// Turning picked lines of the current piece into pencil lines: along their sampled polylines, or as
// a gather line of sine waves. Each conversion is one undo step of the lines and pencil lines, with
// the notches that sat on the removed lines or behind them when they changed.
#include <algorithm>
#include <cmath>

#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

// Nominal wave length of a gather line and points per wave.
constexpr float kGatherWave = 20.0f;
constexpr int kWavePoints = 16;

qorb::cvector<int> OneId(int id) {
    qorb::cvector<int> ids;
    ids.push_back(id);
    return ids;
}

} // namespace

bool CPatView::OpenConversionStep(qorb::CToyMesh& piece, CPatEditStep& step) {
    CWyDoc* doc = GetDocument();
    if (!doc || !modelView || !step.Begin(doc, &modelView->GetEditEngine(), OneId(piece.m_MeshId), &patternRefresh))
        return false;
    step.Stage(CPatEditStep::kLines, 45);
    step.Stage(CPatEditStep::kPencilLines, 12);
    step.Stage(CPatEditStep::kNotches3D, 8);
    step.Stage(CPatEditStep::kNotches2D, 52);
    return true;
}

bool CPatView::RemoveConvertedLines(qorb::CToyMesh& piece, qorb::cvector<int> lines, CPatEditStep& step) {
    CWyDoc* doc = GetDocument();
    std::sort(lines.begin(), lines.end(), [](int a, int b) { return a > b; });
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    // From the highest index down: each update sees the indices the earlier removals left.
    for (int s : lines) {
        if (piece.UpdateMarkOnDelLine(s)) doc->State().m_bMarksChanged = true;
        if (piece.Update2DNotchOnDelLine(s)) doc->State().m_bNotchesChanged = true;
    }
    if (!piece.DeleteOldBoundary(lines)) {
        step.Rollback();
        return false;
    }
    selLines.clear();
    step.Commit();
    UpdateLaidOutPatterns();
    Render();
    RedrawLayoutView();
    return true;
}

bool CPatView::ConvertSelClinesToFreeline() {
    qorb::CToyMesh* piece = CurrentSelectedPiece();
    if (!piece || selLines.empty()) return false;
    CPatEditStep step;
    if (!OpenConversionStep(*piece, step)) return false;
    qorb::cvector<int> converted;
    for (int k : selLines) {
        if (k < 0 || k >= piece->GetSplineSize() || k >= piece->GetLineSize()) continue;
        qorb::CLineArray2D record;
        piece->ConvertSpl2Lines(piece->m_SplineVarray[unsigned(k)], record);
        // A line that samples to nothing has no pencil line to become: it stays.
        if (record.segments.empty()) continue;
        qorb::CFreehandLine pencil;
        pencil.pts2D.push_back(qorb::Pnt3(record.segments[0].x, record.segments[0].y, 0));
        for (const qorb::Pnt4& s : record.segments) pencil.pts2D.push_back(qorb::Pnt3(s.z, s.w, 0));
        piece->m_PencilLines.push_back(pencil);
        converted.push_back(k);
    }
    if (converted.empty()) {
        step.Rollback();
        return false;
    }
    return RemoveConvertedLines(*piece, converted, step);
}

bool CPatView::ConvertSelClinesToGatherLine() {
    qorb::CToyMesh* piece = CurrentSelectedPiece();
    if (!piece || selLines.size() != 1) return false;
    const int s = selLines[0];
    if (s < 0 || s >= piece->GetSplineSize() || s >= piece->GetLineSize()) return false;
    const float length = float(piece->ObtainLengthOfSelLine(s));
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    CPatEditStep step;
    if (!OpenConversionStep(*piece, step)) return false;
    int n = int(length / kGatherWave);
    if (n == 0) n = 1;
    const float w = length / float(n);
    const qorb::CSpline& spline = piece->m_SplineVarray[unsigned(s)];
    qorb::cvector<qorb::Pnt3> samples;
    for (int i = 0; i <= n; ++i) samples.push_back(spline.GetPointByLength(double(i) * double(w)));
    float heights[kWavePoints];
    for (int j = 0; j < kWavePoints; ++j) heights[j] = float(std::sin(j * 6.283185307179586 * 0.0625) * w * 0.25);
    qorb::CFreehandLine gather;
    for (int i = 0; i < n; ++i) {
        const qorb::Pnt3 a = samples[unsigned(i)], b = samples[unsigned(i + 1)];
        const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
        const qorb::Pnt2 u = len > 0 ? qorb::Pnt2(dx / len, dy / len) : qorb::Pnt2(0, 0);
        const double theta = double(float(GetAngle2D(qorb::Pnt2(1, 0), u, true)));
        const double c = std::cos(theta), sn = std::sin(theta);
        for (int j = 0; j < kWavePoints; ++j) {
            const double x = j * double(w) * 0.0625, h = heights[j];
            gather.pts2D.push_back(qorb::Pnt3(a.x + x * c - h * sn, a.y + x * sn + h * c, a.z));
        }
    }
    gather.pts2D.push_back(samples[unsigned(n)]);
    piece->m_PencilLines.push_back(gather);
    qorb::cvector<int> lines;
    lines.push_back(s);
    return RemoveConvertedLines(*piece, lines, step);
}
