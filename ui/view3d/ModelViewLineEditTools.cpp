// The four tools of the 3D view that edit existing lines: merge two connected lines into one curve
// (3), break a curve at a control point (18), insert a control point (16) and delete one (15). Each
// hover shows what a click would act on; each click refuses the design's neck and armhole curves,
// lets the engine edit and records one undo step.
#include <algorithm>
#include <cmath>

#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/PickDrawing.h"
#include "ui/edit3d/ScreenProjection.h"
#include "ui/edit3d/SeamSnapshot.h"
#include "ui/view3d/ModelView.h"

using qorb::C3DLine;
using qorb::cvector;

namespace {

struct ProtectedMessages {
    const char* neck;
    const char* armhole;
};

ProtectedMessages MessagesOf(int tool) {
    switch (tool) {
    case TOOL_MERGE: return {platform::TrNoop("不能合并颈线！"), platform::TrNoop("不能合并袖隆线！")};
    case TOOL_BREAK: return {platform::TrNoop("不能打断颈线！"), platform::TrNoop("不能打断袖隆线！")};
    case TOOL_INSERT_CTRLPT:
        return {platform::TrNoop("不能在颈线上插入控制点！"), platform::TrNoop("不能在袖隆线上插入控制点！")};
    default: return {platform::TrNoop("不能在颈线上删除控制点！"), platform::TrNoop("不能在袖隆线上删除控制点！")};
    }
}

int SplineOfLine(const qorb::ZModel& model, int line) {
    const qorb::CSeamLine& net = model.GetCutLine();
    if (line < 0 || unsigned(line) >= net.GetCLineSize()) return -1;
    const int id = net.GetCLine(unsigned(line)).id;
    for (int s = 0; s < model.GetFitsplineVarraySize(); ++s)
        if (model.GetOneFitSpline(s).IsClineInSplArray(id)) return s;
    return -1;
}

// 1 for a neck curve, 2 for an armhole curve, 0 for any other line or curve.
int ProtectedKind(const qorb::ZModel* model, int spline) {
    if (!model || spline < 0 || spline >= model->GetFitsplineVarraySize()) return 0;
    const CString name = model->GetOneFitSpline(spline).GetName();
    for (const char* neck : {"neck_line", "left_front_neck_line", "right_front_neck_line"})
        if (name == neck) return 1;
    for (const char* armhole : {"right_armhole_line", "left_armhole_line"})
        if (name == armhole) return 2;
    return 0;
}

}  // namespace

bool CModelView::IsProtectedCurve(int spline, int tool) {
    const int kind = ProtectedKind(GetModel(), spline);
    if (kind == 0) return false;
    const ProtectedMessages m = MessagesOf(tool);
    AfxMessageBox(platform::Tr(kind == 1 ? m.neck : m.armhole), MB_OK);
    return true;
}

bool CModelView::IsProtectedPick(const cvector<int>& ids, int tool) {
    const qorb::ZModel* model = GetModel();
    if (!model) return false;
    const int lines = int(model->GetCutLine().GetCLineSize());
    for (int id : ids) {
        int s = -1, c = -1;
        if (id >= 0 && id < 2 * lines) s = SplineOfLine(*model, id / 2);
        else m_EditEngine.GetSplineCtrlPtByPickId(id, s, c);
        if (IsProtectedCurve(s, tool)) return true;
    }
    return false;
}

// ---- hovers ----

bool CModelView::OnMouseMoveLineEdit(CPoint point) {
    m_bSnapIsVertex = m_bSnapFound = m_bSnapOnLine = false;
    m_EditEngine.m_bSnapOnCrossing = false;
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model || !doc->State().m_bSnap) return false;
    m_nHoverLine = m_EditEngine.PickCLineEndPoint(point.x, point.y);
    if (m_nHoverLine < 0) return true;
    m_nHoverSpline = SplineOfLine(*model, m_nHoverLine);
    if (m_nToolMode == TOOL_MERGE) return true;
    m_nHoverSegLine = -1;
    const C3DLine& line = model->GetCutLine().GetCLine(unsigned(m_nHoverLine));
    if (!doc->IsLayerShow(line.layer)) return true;
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    qorb::Pnt3 at;
    int face = -1, kind = -1;
    auto take = [&](bool onLine, bool vertex) {
        m_ptSnap = at;
        m_nSnapFace = face;
        m_bSnapFound = true;
        m_bSnapOnLine = onLine;
        m_bSnapIsVertex = vertex;
        m_ptHoverMark = point;
    };
    const bool spline = m_nHoverSpline >= 0;
    switch (m_nToolMode) {
    case TOOL_BREAK:
        if (!spline || model->GetOneFitSpline(m_nHoverSpline).GetCtrlPtCount() <= 2) break;
        if (m_EditEngine.PickCLinePoint(mesh, point.x, point.y, m_nHoverSpline, m_EditEngine.m_pickDist, at, face, kind)) {
            take(true, false);
        } else if (m_EditEngine.SnapToCLineOrVertex(mesh, point.x, point.y, line, m_EditEngine.m_pickDist, at, face,
                                                    kind)) {
            m_EditEngine.m_bSnapOnCrossing = false;
            if (kind == 2) take(true, false);
        }
        break;
    case TOOL_INSERT_CTRLPT:
        if (line.IsBaseFeatureLine()) break;
        if (spline &&
            m_EditEngine.PickCLinePoint(mesh, point.x, point.y, m_nHoverSpline, m_EditEngine.m_pickDist, at, face, kind)) {
            take(true, false);
        } else if (m_EditEngine.SnapToCLineOrVertex(mesh, point.x, point.y, line, m_EditEngine.m_pickDist, at, face,
                                                    kind)) {
            if (kind == 1) take(false, false);
            else if (kind == 0) take(false, true);
        }
        break;
    case TOOL_DELETE_CTRLPT: {
        bool isSpline = false, isEnd = false;
        if (m_EditEngine.PickFitSplineCtrlPt(point, at, face, isSpline, isEnd) >= 0) take(true, false);
        break;
    }
    default: break;
    }
    return true;
}

// ---- clicks ----

bool CModelView::OnLButtonDownLineEdit(CPoint point) {
    switch (m_nToolMode) {
    case TOOL_MERGE: return OnLButtonDownMerge(point);
    case TOOL_BREAK: return OnLButtonDownBreak(point);
    case TOOL_INSERT_CTRLPT: return OnLButtonDownInsertCtrlPt(point);
    case TOOL_DELETE_CTRLPT: return OnLButtonDownDeleteCtrlPt(point);
    default: return false;
    }
}

bool CModelView::OnLButtonDownMerge(CPoint point) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return false;
    m_nHoverLine = m_EditEngine.PickCLineEndPoint(point.x, point.y);
    if (m_nHoverLine < 0 || doc->GetCurLayerId() == -1) return false;
    if (model->GetCutLine().GetCLine(unsigned(m_nHoverLine)).IsBaseFeatureLine()) return false;
    // The curve of the line this click picked, whatever the hover saw.
    m_nHoverSpline = SplineOfLine(*model, m_nHoverLine);
    if (IsProtectedCurve(m_nHoverSpline, TOOL_MERGE)) return false;
    if (m_nMergeLineCount == 0) m_EditEngine.m_selLinkDirs.clear();
    m_EditEngine.MergeSelCLines(m_nHoverLine, m_nHoverSpline);
    if (m_nMergeLineCount == 1) {
        const int line = m_nHoverLine, spline = m_nHoverSpline;
        if (MergePickedLines()) {
            model->GetCutLine().SetLinesChangedFlag();
        } else {
            m_nHoverSpline = spline;
            m_EditEngine.MergeSelCLines(line, spline);
            m_nMergeLineCount = 0;
        }
    }
    if (++m_nMergeLineCount == 2) {
        // The merged curve is the first pick of the next merge.
        m_nHoverLine = int(model->GetCutLine().GetCLineSize()) - 1;
        m_nHoverSpline = SplineOfLine(*model, m_nHoverLine);
        m_EditEngine.m_selLinkDirs.clear();
        m_EditEngine.MergeSelCLines(m_nHoverLine, m_nHoverSpline);
        m_nMergeLineCount = 1;
    }
    return true;
}

bool CModelView::MergePickedLines() {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDoc();
    CModelEditEngine& E = m_EditEngine;
    if (!model || !doc || m_nMergeLineCount < 1 || E.m_selCLines.size() < 2) return false;
    auto counts = [&](int& splineLines, int& splines) {
        splines = model->GetFitsplineVarraySize();
        splineLines = 0;
        for (const C3DLine& l : model->GetCutLine().clines)
            if (E.IsCLineInFitSpline(l.id)) ++splineLines;
    };
    bool allInSplines = true;
    for (int i : E.m_selCLines)
        if (i < 0 || unsigned(i) >= model->GetCutLine().GetCLineSize() ||
            !E.IsCLineInFitSpline(model->GetCutLine().GetCLine(unsigned(i)).id))
            allInSplines = false;
    // Two lines of one curve are not merged.
    if (allInSplines && E.m_selSplines.size() == 1) return false;
    const qorb::CSeamLine net = model->GetCutLine();
    const cvector<qorb::C3DSpline> splines = model->Get3DSplineArray();
    int lines0 = 0, splines0 = 0;
    counts(lines0, splines0);
    const bool merged = E.MergeTwoCLines();
    if (merged) {
        E.RecordCutlineStep();
        m_nHoverSpline = -1;
    } else {
        doc->State().m_Pending.cutlines.Clear();
    }
    E.m_selCLines.clear();
    E.m_selSplines.clear();
    E.m_selLinkDirs.clear();
    E.m_selCtrlPtIds.clear();
    model->GetCutLine().MakeLineLinks(true, true);
    int lines1 = 0, splines1 = 0;
    counts(lines1, splines1);
    if (!merged || (lines1 == lines0 && splines1 == splines0)) {
        model->GetCutLine() = net;
        model->Get3DSplineArray() = splines;
        return false;
    }
    return true;
}

bool CModelView::OnLButtonDownBreak(CPoint point) {
    qorb::ZModel* model = GetModel();
    if (!model) return false;
    cvector<int> ids;
    if (!m_EditEngine.PickSplineCtrlPoint(point.x, point.y, ids, false) || ids.empty()) return false;
    if (IsProtectedPick(ids, TOOL_BREAK)) return false;
    for (int id : ids) {
        int s = -1, c = -1;
        if (m_EditEngine.GetSplineCtrlPtByPickId(id, s, c) && m_EditEngine.BreakSpline(s, c)) {
            m_nHoverLine = m_nHoverSpline = -1;
            model->GetCutLine().SetLinesChangedFlag();
            return true;
        }
    }
    return false;
}

bool CModelView::OnLButtonDownInsertCtrlPt(CPoint point) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return false;
    const int picked = m_EditEngine.PickCLineEndPoint(point.x, point.y);
    if (picked < 0) return false;
    qorb::CSeamLine& net = model->GetCutLine();
    if (net.GetCLine(unsigned(picked)).layer == -1) return false;
    // The curve of the line this click picked, whatever the hover saw.
    if (IsProtectedCurve(SplineOfLine(*model, picked), TOOL_INSERT_CTRLPT)) return false;
    CModelEditEngine& E = m_EditEngine;
    // The picked line first, then every line that crosses it under the cursor: a click on a crossing
    // puts the point into each line there.
    cvector<int> candidates;
    candidates.push_back(net.GetCLine(unsigned(picked)).id);
    {
        const C3DLine& l = net.GetCLine(unsigned(picked));
        const qorb::CToyMesh& mesh = model->Get3DMesh();
        CScreenProjection proj;
        const double half = E.m_pickDist / 2;
        const unsigned n = std::min({l.interp.size(), l.interClineIds.size(), l.interpInFIds.size()});
        if (proj.Capture(this))
            for (unsigned k = 0; k < n; ++k) {
                double x = 0, y = 0, depth = 0;
                if (!pickdraw::FacesDir(mesh, l.interpInFIds[k], GetViewDirection()) ||
                    !proj.Project(l.interp[k], x, y, depth) || std::fabs(x - point.x) > half ||
                    std::fabs(y - point.y) > half)
                    continue;
                if (std::find(candidates.begin(), candidates.end(), l.interClineIds[k]) == candidates.end())
                    candidates.push_back(l.interClineIds[k]);
            }
    }
    // With one line selected, only that line takes the point; with one whole curve selected, only
    // a line of that curve.
    const cvector<int> selLines = E.m_selCLines, selSplines = E.m_selSplines;
    const int onlyLine = selLines.size() == 1 && unsigned(selLines[0]) < net.GetCLineSize()
                             ? net.GetCLine(unsigned(selLines[0])).id
                             : -1;
    const int onlySpline =
        selSplines.size() == 1 && selSplines[0] >= 0 && selSplines[0] < model->GetFitsplineVarraySize() &&
                selLines.size() == model->GetOneFitSpline(selSplines[0]).m_ClineIds.size()
            ? model->GetOneFitSpline(selSplines[0]).GetID()
            : -1;
    const CPoint at = m_bSnapMarkerShown ? m_ptSnapMarkerScreen : point;
    bool inserted = false;
    // Where a candidate lies counted from the end of its curve's lines, for when an earlier insertion
    // rebuilt that curve under new ids.
    int fromEnd = -1, fromEndSpline = -1;
    for (unsigned c = 0; c < candidates.size(); ++c) {
        int id = candidates[c];
        if (!net.IsCLineExist(id)) {
            int s = -1;
            for (int k = 0; k < model->GetFitsplineVarraySize() && fromEnd >= 0; ++k)
                if (model->GetOneFitSpline(k).GetID() == fromEndSpline) s = k;
            if (s < 0) continue;
            const cvector<int>& ids = model->GetOneFitSpline(s).m_ClineIds;
            if (fromEnd >= int(ids.size())) continue;
            id = ids[ids.size() - 1 - unsigned(fromEnd)];
        }
        const int line = net.GetClineIdBySplId(id);
        if (line < 0) continue;
        const int spline = SplineOfLine(*model, line);
        fromEnd = fromEndSpline = -1;
        if (c + 1 < candidates.size() && spline >= 0) {
            const cvector<int>& ids = model->GetOneFitSpline(spline).m_ClineIds;
            for (unsigned k = 0; k < ids.size(); ++k)
                if (ids[k] == candidates[c + 1]) {
                    fromEnd = int(ids.size() - 1 - k);
                    fromEndSpline = model->GetOneFitSpline(spline).GetID();
                }
        }
        if (onlyLine >= 0 && id != onlyLine) continue;
        if (onlySpline >= 0 && (spline < 0 || model->GetOneFitSpline(spline).GetID() != onlySpline)) continue;
        // A neck or armhole curve that crosses the picked line keeps its shape.
        if (ProtectedKind(model, spline) != 0) continue;
        cvector<int> changed;
        if (spline >= 0) changed = model->GetOneFitSpline(spline).m_ClineIds;
        else changed.push_back(id);
        const CSeamSnapshot before(*doc);
        if (!E.InsertCtrlPoint(at, line)) {
            // Only this candidate's records go: an earlier insertion of the click stays.
            before.Restore(*doc);
            continue;
        }
        // The notches on the changed lines go; the step below brings them back on undo.
        for (int changedId : changed) E.RemoveNotchesOnCLine(changedId);
        inserted = true;
    }
    if (inserted) {
        net.SetLinesChangedFlag();
        ClearSelection();
        E.RecordCutlineStep();
    } else {
        doc->State().m_Pending.cutlines.Clear();
    }
    m_nHoverLine = m_nHoverSpline = -1;
    return inserted;
}

bool CModelView::OnLButtonDownDeleteCtrlPt(CPoint point) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return false;
    cvector<int> ids;
    m_EditEngine.PickSplineCtrlPoint(point.x, point.y, ids, false);
    // The curves of the points this click picked, whatever the hover saw.
    if (IsProtectedPick(ids, TOOL_DELETE_CTRLPT)) return false;
    if (!ids.empty() && m_EditEngine.DeleteCtrlPt(point, ids)) {
        m_EditEngine.RecordCutlineStep();
        m_nHoverLine = m_nHoverSpline = -1;
        m_bSnapFound = false;
        model->GetCutLine().SetLinesChangedFlag();
        ClearSelection();
        return true;
    }
    doc->State().m_Pending.cutlines.Clear();
    if (!ids.empty()) AfxMessageBox(platform::Tr("该点不能被删除!"), MB_OK);
    return false;
}
