// What the control-point edits of a fit spline share: the region of segments sampled afresh around an
// edited point, the rebuild of the spline's lines (the segments outside the region keep their old
// paths under new ids), and the records of lines and spline states in the pending cut-line set.
#include <unordered_map>
#include <unordered_set>

#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"

using qorb::C3DLine;
using qorb::C3DSpline;
using qorb::cvector;

CModelEditEngine::SplineRegion CModelEditEngine::RegionAround(int n, unsigned mode, int start, int end) {
    SplineRegion r;
    if (mode == 1) {
        r.start = std::max(start, 0);
        r.end = std::min(end, n - 1);
        return r;
    }
    // Closed (and any other mode): the region may run over the seam between the last and first point.
    if (start < 0) {
        start += n;
        if (end >= n) end -= n;
    } else if (end > n) {
        end -= n;
    } else if (end == n) {
        end = 0;
    }
    r.start = start;
    r.end = end;
    return r;
}

void CModelEditEngine::TakeLineOut(unsigned index) {
    qorb::CSeamLine& net = m_pDoc->GetModel()->GetCutLine();
    C3DLine copy = net.GetCLine(index);
    // The crossings other lines hold with it go with the copy, so undo can give them back.
    UpdateCLineLinksAfterEdit(copy);
    _CutlineSet& pending = m_pDoc->State().m_Pending.cutlines;
    pending.lines.push_back(copy);
    pending.lineKinds.push_back(4);
    net.DeleteCLine(index);
    net.SetLinesChangedFlag();
}

void CModelEditEngine::RecordSplineState(const C3DSpline& s, bool after) {
    _CutlineSet& set = m_pDoc->State().m_Pending.cutlines;
    int marker = -1;
    for (unsigned k = 0; k < set.splineKinds.size(); ++k)
        if (set.splineKinds[k] == -1) {
            marker = int(k);
            break;
        }
    if (marker < 0) {
        set.splines.push_back(C3DSpline());
        set.splineKinds.push_back(-1);
        marker = int(set.splines.size()) - 1;
    }
    if (!after) {
        // The state before the operation, once per spline.
        for (int k = 0; k < marker; ++k)
            if (set.splineKinds[unsigned(k)] == 5 && set.splines[unsigned(k)].GetID() == s.GetID()) return;
        set.splines.insert(set.splines.begin() + marker, s);
        set.splineKinds.insert(set.splineKinds.begin() + marker, 5);
        return;
    }
    for (int k = int(set.splines.size()) - 1; k > marker; --k)
        if (set.splineKinds[unsigned(k)] == 5 && set.splines[unsigned(k)].GetID() == s.GetID()) {
            set.splines[unsigned(k)] = s;
            return;
        }
    set.splines.push_back(s);
    set.splineKinds.push_back(5);
}

void CModelEditEngine::SetSplinePoints(C3DSpline& s, const cvector<qorb::Pnt3>& points, const cvector<int>& faces) {
    s.SetCtrlPointArr(points);
    s.m_CtrlFaces = faces;
    // Stored barycentrics, marks and tangents belong to the old points.
    s.m_CtrlBary.clear();
    s.m_CtrlMarks.clear();
    s.m_CtrlMarks.resize(points.size(), -1);
    if (s.GetTangentCount() > 0) s.ClearTangent();
}

bool CModelEditEngine::RebuildSplineLines(int spline, C3DSpline& s, const SplineRegion& region,
                                          const cvector<int>& keep, bool dart) {
    qorb::ZModel& model = *m_pDoc->GetModel();
    qorb::CSeamLine& net = model.GetCutLine();
    const qorb::CToyMesh& mesh = model.Get3DMesh();
    const int n = s.GetCtrlPtCount();
    const int segs = s.IsClosed() ? n : n - 1;
    if (segs < 1 || int(keep.size()) != segs) return false;

    // The region's segments, in the order the spline samples them.
    cvector<int> order;
    if (s.IsClosed() && n == 3) {
        for (int i = 0; i < 3; ++i) order.push_back(i);
    } else if (!s.IsClosed() || region.start < region.end) {
        for (int i = region.start; i < region.end; ++i) order.push_back(i);
    } else {
        for (int i = region.start; i < n; ++i) order.push_back(i);
        for (int i = 0; i < region.end; ++i) order.push_back(i);
    }
    cvector<C3DLine> made;
    if (order.empty() || !s.CreateCtrlFacesAndCtrlPtsOf3DSplClines(mesh, region.start, region.end) ||
        !s.GenerateClinesByCtrlPtsAndCtrlFaces2(mesh, net, made, dart) || made.size() != order.size())
        return false;
    std::unordered_map<int, unsigned> fresh;
    for (unsigned k = 0; k < order.size(); ++k) fresh.emplace(order[k], k);

    // Old lines by id, as they were before the edit.
    const qorb::CSeamLine& backup = model.GetCutLineBak();
    std::unordered_map<int, unsigned> oldAt;
    for (unsigned i = 0; i < backup.GetCLineSize(); ++i) oldAt.emplace(backup.GetCLine(i).id, i);
    cvector<C3DLine> lines;
    for (int i = 0; i < segs; ++i) {
        auto f = fresh.find(i);
        if (f != fresh.end()) {
            lines.push_back(made[f->second]);
            if (dart) lines.back().type = C3DLine::kDart;
            continue;
        }
        auto o = oldAt.find(keep[unsigned(i)]);
        if (o == oldAt.end()) return false;
        C3DLine line = backup.GetCLine(o->second);
        line.ClearInterInfo();
        line.interSectInfos.clear();
        lines.push_back(line);
    }

    // Out with the spline's old lines, in with the new ones in segment order.
    const C3DSpline& old = model.GetOneFitSpline(spline);
    for (int id : old.m_ClineIds) {
        const int at = net.GetClineIdBySplId(id);
        if (at >= 0) TakeLineOut(unsigned(at));
    }
    cvector<int> ids;
    for (C3DLine& line : lines) {
        line.id = net.GetNewId();
        net.ComputeInterPointsWith(line, &mesh, true);
        net.AddCLine(line);
        ids.push_back(line.id);
    }
    for (const C3DLine& line : lines) {
        const C3DLine* now = net.GetCLineById(line.id);
        if (!now) return false;
        if (dart ? net.IsInterCLineOrDartOrTuck(*now) : net.IsInterDartorTuck(*now)) return false;
    }
    s.SetClineIdOf3DSpline(ids);
    s.m_Clines = lines;
    model.GetOneFitSpline(spline) = s;
    // Linking may drop a line that came out too short; the spline must keep all of its own.
    net.MakeLineLinks(true, true);
    std::unordered_set<int> present;
    for (const C3DLine& l : net.clines) present.insert(l.id);
    for (int id : ids)
        if (!present.count(id)) return false;
    _CutlineSet& pending = m_pDoc->State().m_Pending.cutlines;
    for (int id : ids) {
        C3DLine& line = *net.GetCLineById(id);
        UpdateCLineLinksAfterEdit(line);
        pending.lines.push_back(line);
        pending.lineKinds.push_back(3);
    }
    net.SetLinesChangedFlag();
    return true;
}
