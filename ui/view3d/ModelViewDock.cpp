// The dock tool: an end of the selected line (or open fit spline) that lies on another line is moved
// along that base line. A click on the base line sets a base point; the distances along it go to the
// control-point distance dialog, whose apply moves the end by an offset, one undo step a move.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ScreenProjection.h"
#include "ui/view3d/ModelView.h"
#include "ui/view3d/ModelViewDialogHost.h"
#include "ui/view3d/PartLengthAlongLines.h"

using qorb::C3DLine;
using qorb::C3DSpline;
using qorb::cvector;
using qorb::Pnt3;

namespace {

const char* const kNotOnLine = platform::TrNoop("被选中的线的端点不在另一根线上。\n 请选择其它线。");
const char* const kClosed = platform::TrNoop("选中的封闭曲线不能被移动！");
const char* const kSeveral = platform::TrNoop("选择了多条切割线！只能选择一条切割线.");
const char* const kNotBase = platform::TrNoop("请选择一条切割线作为控制点的停靠对象，控制点只能在这条线上移动。");
const char* const kBothEnds = platform::TrNoop("两个端点连接在一起。");
const char* const kRefused = platform::TrNoop("控制点不能被调整到设定的位置");

bool Contains(const cvector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

bool IsSplineLine(const C3DLine& l) { return l.type == C3DLine::kFitSpline || l.IsSplineDart(); }

constexpr double kOnLine = 0.001;

bool DockWindowOf(CModelView& v, const Pnt3& p, CPoint& out) {
    CScreenProjection proj;
    double x = 0, y = 0, depth = 0;
    if (!proj.Capture(&v) || !proj.Project(p, x, y, depth)) return false;
    out = CPoint(int(std::lround(x)), int(std::lround(y)));
    return true;
}

// The ids of the other lines an end of line i lies on, then the ids of the lines the network links
// to that end.
cvector<int> LinesAtEnd(const qorb::CSeamLine& net, unsigned i, int e) {
    cvector<int> out;
    const C3DLine& l = net.GetCLine(i);
    for (unsigned j = 0; j < net.GetCLineSize(); ++j) {
        const C3DLine& o = net.GetCLine(j);
        if (j != i && !o.IsBoundary() && o.IsPtIn(l.cpt[e], kOnLine)) out.push_back(o.id);
    }
    if (net.cptLinks[e].size() > i)
        for (int k : net.cptLinks[e][i])
            if (k >= 0 && unsigned(k) < net.GetCLineSize()) out.push_back(net.GetCLine(unsigned(k)).id);
    return out;
}

} // namespace

double CModelView::DisplayTolerance() const {
    const CWyDoc* doc = GetDoc();
    const int p = doc && doc->precision >= 1 && doc->precision <= 4 ? doc->precision : 2;
    return std::pow(10.0, -p);
}

void CModelView::ResetDockState() {
    for (int e = 0; e < 2; ++e) {
        m_DockBaseLines[e].clear();
        m_DockBaseSplines[e].clear();
        m_DockEndPt[e] = Pnt3(0, 0, 0);
        m_bDockEndOn[e] = false;
    }
    m_nDockLine = m_nDockSpline = -1;
    m_bDockBaseSet = false;
}

void CModelView::OnDockCtrlPoint() {
    qorb::ZModel* model = GetModel();
    if (m_nToolMode != TOOL_DOCK && model) {
        ResetDockState();
        model->GetCutLine().MakeLineLinks(true, true);
        if (PrepareDock()) {
            m_nToolMode = TOOL_DOCK;
            Render();
            ShowStatusMsg();
            return;
        }
    }
    ResetToolState(true);
    ShowStatusMsg();
}

bool CModelView::PrepareDock() {
    qorb::ZModel* model = GetModel();
    if (!model) return false;
    const qorb::CSeamLine& net = model->GetCutLine();
    CModelEditEngine& e = m_EditEngine;
    // The candidates of one end: fit-spline lines give their splines, other lines themselves.
    auto addCandidates = [&](int end, const cvector<int>& ids) {
        for (int id : ids) {
            const C3DLine* l = net.GetCLineById(id);
            if (!l) continue;
            if (IsSplineLine(*l)) {
                for (int s = 0; s < model->GetFitsplineVarraySize(); ++s)
                    if (model->GetOneFitSpline(s).IsClineInSplArray(id)) m_DockBaseSplines[end].push_back(s);
            } else {
                m_DockBaseLines[end].push_back(id);
            }
        }
    };
    if (e.m_selCLines.size() == 1) {
        const int li = e.m_selCLines[0];
        if (li < 0 || unsigned(li) >= net.GetCLineSize()) return false;
        const C3DLine& line = net.GetCLine(unsigned(li));
        const cvector<int> at0 = LinesAtEnd(net, unsigned(li), 0), at1 = LinesAtEnd(net, unsigned(li), 1);
        if (at0.empty() && at1.empty()) {
            AfxMessageBox(platform::Tr(kNotOnLine));
            return false;
        }
        addCandidates(0, at0);
        addCandidates(1, at1);
        m_DockEndPt[0] = line.cpt[0];
        m_DockEndPt[1] = line.cpt[1];
        if (!IsSplineLine(line)) {
            m_nDockLine = line.id;
        } else {
            for (int s = 0; s < model->GetFitsplineVarraySize(); ++s)
                if (model->GetOneFitSpline(s).IsClineInSplArray(line.id)) m_nDockSpline = s;
        }
        return true;
    }
    if (e.m_selSplines.size() == 1) {
        const int s = e.m_selSplines[0];
        if (s < 0 || s >= model->GetFitsplineVarraySize()) return false;
        const C3DSpline& spline = model->GetOneFitSpline(s);
        if (spline.GetCLineSize() == 0) return false;
        const int first = net.GetClineIdBySplId(spline.GetCLineId(0));
        const int last = net.GetClineIdBySplId(spline.GetCLineId(spline.GetCLineSize() - 1));
        if (first < 0 || last < 0) return false;
        if (spline.GetMode() >= 4) {
            bool touches = false;
            for (int k = 0; k < spline.GetCLineSize() && !touches; ++k) {
                const int li = net.GetClineIdBySplId(spline.GetCLineId(k));
                if (li >= 0) touches = !LinesAtEnd(net, unsigned(li), 0).empty() || !LinesAtEnd(net, unsigned(li), 1).empty();
            }
            AfxMessageBox(platform::Tr(touches ? kClosed : kNotOnLine));
            return false;
        }
        addCandidates(0, LinesAtEnd(net, unsigned(first), 0));
        addCandidates(1, LinesAtEnd(net, unsigned(last), 1));
        if (m_DockBaseLines[0].empty() && m_DockBaseLines[1].empty() && m_DockBaseSplines[0].empty() &&
            m_DockBaseSplines[1].empty()) {
            AfxMessageBox(platform::Tr(kNotOnLine));
            return false;
        }
        m_DockEndPt[0] = net.GetCLine(unsigned(first)).cpt[0];
        m_DockEndPt[1] = net.GetCLine(unsigned(last)).cpt[1];
        m_nDockSpline = s;
        if (Contains(m_DockBaseSplines[0], s) || Contains(m_DockBaseSplines[1], s)) {
            AfxMessageBox(platform::Tr(kClosed));
            return false;
        }
        return true;
    }
    return false;
}

bool CModelView::OnMouseMoveDock(int x, int y) {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDoc();
    m_bSnapFound = m_bSnapIsVertex = false;
    m_EditEngine.m_bSnapOnCrossing = false;
    m_nHoverLine = m_nHoverSpline = -1;
    if (!model || !doc) return true;
    const qorb::CSeamLine& net = model->GetCutLine();
    cvector<int> picked;
    m_EditEngine.PickCLines(x, y, picked, false);
    if (picked.empty()) return true;
    m_nHoverLine = picked[0];
    for (int li : picked)
        if (net.GetCLine(unsigned(li)).layer == doc->GetCurLayerId()) {
            m_nHoverLine = li;
            break;
        }
    m_nHoverSpline = FitSplineOfLine(net.GetCLine(unsigned(m_nHoverLine)).id);
    cvector<int> candidates;
    for (int end = 0; end < 2; ++end) {
        for (int id : m_DockBaseLines[end]) candidates.push_back(net.GetClineIdBySplId(id));
        for (int s : m_DockBaseSplines[end])
            if (s >= 0 && s < model->GetFitsplineVarraySize())
                for (int id : model->GetOneFitSpline(s).m_ClineIds) candidates.push_back(net.GetClineIdBySplId(id));
    }
    for (int li : picked) {
        if (!Contains(candidates, li)) continue;
        const C3DLine& line = net.GetCLine(unsigned(li));
        Pnt3 p;
        int f = -1;
        if (!m_EditEngine.SnapToCLine(model->Get3DMesh(), x, y, line, m_EditEngine.m_pickDist, p, f)) continue;
        const bool inside = (p - line.cpt[0]).GetLength() >= 1e-6 && (p - line.cpt[1]).GetLength() >= 1e-6 &&
                            !line.IsStartOrEndFace(f);
        m_ptSnap = p;
        m_nSnapFace = f;
        m_bSnapFound = true;
        m_bSnapOnLine = !inside;
        m_bSnapIsVertex = inside && !m_EditEngine.m_bSnapOnCrossing;
        if (!inside) m_EditEngine.m_bSnapOnCrossing = false;
        CPoint w;
        if (DockWindowOf(*this, p, w)) m_ptHoverMark = w;
        break;
    }
    return true;
}

bool CModelView::OnLButtonDownDock(int x, int y) {
    m_bSnapFound = m_bSnapIsVertex = false;
    m_EditEngine.m_bSnapOnCrossing = false;
    if (SelectDockBaseLine(x, y)) {
        ResetToolState(true);
    } else {
        Render();
    }
    return true;
}

bool CModelView::SelectDockBaseLine(int x, int y) {
    qorb::ZModel* model = GetModel();
    if (!model) return false;
    const qorb::CSeamLine& net = model->GetCutLine();
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    CModelEditEngine& e = m_EditEngine;
    cvector<int> lines;
    e.PickCLines(x, y, lines, false);
    auto isBaseLine = [&](int id) { return Contains(m_DockBaseLines[0], id) || Contains(m_DockBaseLines[1], id); };
    if (lines.size() > 1) {
        cvector<int> kept;
        for (int li : lines) {
            const C3DLine& l = net.GetCLine(unsigned(li));
            if ((l.type == C3DLine::kCuttingLine || l.IsClineDart()) && !isBaseLine(l.id)) continue;
            kept.push_back(li);
        }
        lines = kept;
    }
    cvector<int> splines, left;
    bool other = false;
    for (int li : lines) {
        const C3DLine& l = net.GetCLine(unsigned(li));
        if (l.type == 6 || l.type == 7) continue;
        left.push_back(li);
        if (IsSplineLine(l)) {
            for (int s = 0; s < model->GetFitsplineVarraySize(); ++s)
                if (model->GetOneFitSpline(s).IsClineInSplArray(l.id) &&
                    (Contains(m_DockBaseSplines[0], s) || Contains(m_DockBaseSplines[1], s)) && !Contains(splines, s))
                    splines.push_back(s);
        } else {
            other = true;
        }
    }
    lines = left;
    if (splines.size() > 1 || (splines.size() == 1 && other)) {
        AfxMessageBox(platform::Tr(kSeveral));
        return false;
    }
    if (lines.empty()) return false;
    while (!lines.empty() && net.GetCLine(unsigned(lines[0])).type == C3DLine::kFitSpline &&
           (splines.empty() || !model->GetOneFitSpline(splines[0]).IsClineInSplArray(net.GetCLine(unsigned(lines[0])).id)))
        lines.erase(lines.begin());
    if (lines.empty()) {
        AfxMessageBox(platform::Tr(kNotBase));
        return false;
    }
    const int index = lines[0];
    const C3DLine base = net.GetCLine(unsigned(index));
    // With both ends of the selection on the base, the nearer end to the click is docked; a click on a
    // division point of the hovered spline decides nothing.
    auto decideEnd = [&](cvector<int>* lists, int key, const C3DLine& on) {
        if (!(Contains(lists[0], key) && Contains(lists[1], key))) return;
        Pnt3 p;
        int f = -1, kind = -1;
        if (m_nHoverSpline >= 0 && e.PickCLinePoint(mesh, x, y, m_nHoverSpline, e.m_pickDist, p, f, kind)) {
            m_ptSnap = p;
            m_nSnapFace = f;
            m_bSnapOnLine = m_bSnapFound = true;
            m_bSnapIsVertex = false;
            CPoint w;
            if (DockWindowOf(*this, p, w)) m_ptHoverMark = w;
            return;
        }
        if (!e.SnapToCLineOrVertex(mesh, x, y, on, e.m_pickDist, p, f, kind)) return;
        m_bSnapFound = m_bSnapIsVertex = m_bSnapOnLine = false;
        cvector<int>& drop = (p - m_DockEndPt[1]).GetLength() >= (p - m_DockEndPt[0]).GetLength() ? lists[1] : lists[0];
        drop.erase(std::remove(drop.begin(), drop.end(), key), drop.end());
    };
    if (base.type == C3DLine::kCuttingLine) {
        decideEnd(m_DockBaseLines, base.id, base);
        int end = -1;
        if (Contains(m_DockBaseLines[0], base.id)) end = 0;
        else if (Contains(m_DockBaseLines[1], base.id)) end = 1;
        if (end < 0) {
            AfxMessageBox(platform::Tr(kNotBase));
            return false;
        }
        return SetDockBasePointOnLine(base.id, index, base, end, x, y);
    }
    if (base.type == C3DLine::kFitSpline && !splines.empty()) {
        const int s = splines[0];
        decideEnd(m_DockBaseSplines, s, base);
        int end = -1;
        if (Contains(m_DockBaseSplines[0], s)) end = 0;
        else if (Contains(m_DockBaseSplines[1], s)) end = 1;
        if (end < 0) {
            AfxMessageBox(platform::Tr(kNotBase));
            return false;
        }
        return SetDockBasePointOnSpline(base.id, index, base, end, x, y, s);
    }
    AfxMessageBox(platform::Tr(kNotBase));
    return false;
}

namespace {

// What the two base-point operations share: the base as a chain of line ids from S to E.
struct DockBase {
    cvector<int> chain;
    Pnt3 S, E;
    double length = 0;  // model units
};

} // namespace

static bool SetDockBasePoint(CModelView& v, const DockBase& b, int baseIndex, int baseSpline, int end, int x, int y,
                             bool otherHoldsBase) {
    qorb::ZModel* model = v.GetModel();
    CWyDoc* doc = v.GetDoc();
    if (!model || !doc) return false;
    const qorb::CSeamLine& net = model->GetCutLine();
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    const int other = 1 - end;
    if (otherHoldsBase) {
        AfxMessageBox(platform::Tr(kBothEnds));
        return false;
    }
    // The docked line: the selected straight line, or the spline's line at the docked end.
    int dockedId = v.m_nDockLine;
    if (dockedId < 0 && v.m_nDockSpline >= 0 && v.m_nDockSpline < model->GetFitsplineVarraySize()) {
        const C3DSpline& s = model->GetOneFitSpline(v.m_nDockSpline);
        if (s.GetCLineSize() > 0) dockedId = s.GetCLineId(end == 0 ? 0 : s.GetCLineSize() - 1);
    }
    const C3DLine* docked = net.GetCLineById(dockedId);
    if (!docked) return false;
    Pnt3 B;
    int bf = -1;
    bool snapped = false;
    for (int id : b.chain) {
        const C3DLine* l = net.GetCLineById(id);
        if (l && v.m_EditEngine.SnapToCLine(mesh, x, y, *l, v.m_EditEngine.m_pickDist, B, bf)) {
            snapped = true;
            break;
        }
    }
    if (!snapped) return true;
    v.m_ptDockBase = B;
    v.m_bSnapFound = v.m_bSnapIsVertex = false;
    v.m_EditEngine.m_bSnapOnCrossing = false;
    v.m_nHoverLine = -1;
    v.m_bDockEndOn[end] = true;
    v.m_bDockEndOn[other] = false;
    const double factor = v.MeasureDisplayFactor();
    const Pnt3 C = v.m_DockEndPt[end];
    const int first = b.chain[0], last = b.chain[b.chain.size() - 1];
    // The lines of the chain that hold B and C.
    auto holder = [&](const Pnt3& p) {
        for (int id : b.chain)
            if (const C3DLine* l = net.GetCLineById(id); l && l->IsPtIn(p, kOnLine)) return id;
        return first;
    };
    const int lineB = holder(B), lineC = holder(C);
    cvector<qorb::_LineSegment> segs;
    double d1 = 0, d2 = 0, dBC = 0;
    if (!GetPartLengthAlongLines(net, b.S, B, first, lineB, b.chain, factor, segs, d1)) return false;
    if (!GetPartLengthAlongLines(net, C, b.E, lineC, last, b.chain, factor, segs, d2)) return false;
    segs.clear();
    if (!GetPartLengthAlongLines(net, B, C, lineB, lineC, b.chain, factor, segs, dBC))
        GetPartLengthAlongLines(net, C, B, lineC, lineB, b.chain, factor, segs, dBC);
    v.m_MeasureSegments = segs;
    v.m_bDockBaseSet = true;
    const double L = b.length * factor, s = d1 + d2;
    double d = 0;
    bool flag = false;
    if (s > L + 1e-9 * std::max(1.0, L)) {
        d = s - L;
    } else if (s < L - 1e-9 * std::max(1.0, L)) {
        d = L - s;
        flag = true;
    }
    const double high = flag ? d2 : d1 - d;
    const double low = flag ? -(d1 + d) : -d2;
    v.Render();
    CModelViewDialogHost* host = v.GetDialogHost();
    if (!host) return true;
    CModelViewDialogHost::CtrlPtDistance args;
    args.end = end;
    args.onLine = baseSpline < 0;
    args.baseLine = baseIndex;
    args.baseSpline = baseSpline;
    args.direction = flag;
    args.d1 = d1;
    args.d = float(d);
    args.high = float(high);
    args.low = float(low);
    host->RunCtrlPtDistanceDlg(v, args);
    return true;
}

bool CModelView::SetDockBasePointOnLine(int baseId, int baseIndex, const C3DLine& base, int end, int x, int y) {
    DockBase b;
    b.chain.push_back(baseId);
    b.S = base.cpt[0];
    b.E = base.cpt[1];
    b.length = base.GetLength();
    m_nDockBaseId = baseId;
    return SetDockBasePoint(*this, b, baseIndex, -1, end, x, y, Contains(m_DockBaseLines[1 - end], baseId));
}

bool CModelView::SetDockBasePointOnSpline(int, int baseIndex, const C3DLine&, int end, int x, int y, int spline) {
    qorb::ZModel* model = GetModel();
    if (!model || spline < 0 || spline >= model->GetFitsplineVarraySize()) return false;
    const qorb::CSeamLine& net = model->GetCutLine();
    const C3DSpline& s = model->GetOneFitSpline(spline);
    DockBase b;
    for (int id : s.m_ClineIds)
        if (const C3DLine* l = net.GetCLineById(id)) {
            b.chain.push_back(id);
            b.length += l->GetLength();
        }
    if (b.chain.empty()) return false;
    b.S = net.GetCLineById(b.chain[0])->cpt[0];
    b.E = net.GetCLineById(b.chain[b.chain.size() - 1])->cpt[1];
    m_nDockBaseId = net.GetCLine(unsigned(baseIndex)).id;
    return SetDockBasePoint(*this, b, baseIndex, spline, end, x, y, Contains(m_DockBaseSplines[1 - end], spline));
}

namespace {

// The spline's first and last control points with their faces, as its lines carry them.
bool SplineEnds(const qorb::CSeamLine& net, const C3DSpline& s, Pnt3& S, int& fS, Pnt3& E, int& fE) {
    if (s.GetCLineSize() == 0) return false;
    const C3DLine* a = net.GetCLineById(s.GetCLineId(0));
    const C3DLine* b = net.GetCLineById(s.GetCLineId(s.GetCLineSize() - 1));
    if (!a || !b) return false;
    S = a->cpt[0], fS = a->cf[0], E = b->cpt[1], fE = b->cf[1];
    return true;
}

} // namespace

// The move of both distance operations once the base is known: target at arc length, the points on
// C gathered, the engine's move, the lines filed, one undo step.
static bool MoveDockedEnd(CModelView& v, int end, double offset, double high, double low, bool flag, int baseIndex,
                          int baseSpline, double d1, double d) {
    qorb::ZModel* model = v.GetModel();
    CWyDoc* doc = v.GetDoc();
    if (!model || !doc) return false;
    CModelEditEngine& e = v.m_EditEngine;
    qorb::CSeamLine& net = model->GetCutLine();
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    const double t = v.DisplayTolerance();
    if (std::fabs(offset) < t || baseIndex < 0) return false;
    // The dialog keeps the index it was opened with; earlier moves renumber the network, so the base
    // is found again by its id.
    if (unsigned(baseIndex) >= net.GetCLineSize() || net.GetCLine(unsigned(baseIndex)).id != v.m_nDockBaseId)
        baseIndex = net.GetClineIdBySplId(v.m_nDockBaseId);
    if (baseIndex < 0) return false;
    const C3DLine base = net.GetCLine(unsigned(baseIndex));
    const C3DSpline* spline = nullptr;
    Pnt3 S = base.cpt[0], E = base.cpt[1];
    int fS = base.cf[0], fE = base.cf[1];
    double length = base.GetLength();
    if (baseSpline >= 0) {
        if (baseSpline >= model->GetFitsplineVarraySize()) return false;
        spline = &model->GetOneFitSpline(baseSpline);
        if (!SplineEnds(net, *spline, S, fS, E, fE)) return false;
        length = 0;
        for (int id : spline->m_ClineIds)
            if (const C3DLine* l = net.GetCLineById(id)) length += l->GetLength();
    }
    Pnt3 T;
    int F = -1;
    const bool nearHigh = std::fabs(offset - high) < t, nearLow = std::fabs(offset - low) < t;
    if (nearHigh || nearLow) {
        // High brings C onto E when C lies between B and E, onto S otherwise; low the other end.
        const bool toE = flag == nearHigh;
        T = toE ? E : S;
        F = toE ? fE : fS;
    } else {
        const double D = flag ? offset + d1 + d : d1 - d - offset;
        const double factor = v.MeasureDisplayFactor();
        const double m = std::clamp(D / factor, 0.0, length);
        bool found = false;
        if (spline) {
            // Along the spline's lines in order.
            double left = m;
            for (unsigned k = 0; k < spline->m_ClineIds.size() && !found; ++k) {
                const C3DLine* l = net.GetCLineById(spline->m_ClineIds[k]);
                if (!l) continue;
                const double L = l->GetLength();
                if (left <= L || k + 1 == spline->m_ClineIds.size())
                    found = l->GetCtrlPtsAndFaceIdUsingLength(std::min(left, L), T, F);
                left -= L;
            }
        } else {
            found = base.GetCtrlPtsAndFaceIdUsingLength(m, T, F);
        }
        if (!found) return false;
        if (spline) {
            for (int k = 0; k < spline->GetCtrlPtCount(); ++k)
                if ((T - spline->GetCtrlPt(k)).GetLength() < t) {
                    T = spline->GetCtrlPt(k);
                    break;
                }
        } else if ((T - S).GetLength() < t) {
            T = S;
        } else if ((T - E).GetLength() < t) {
            T = E;
        }
    }
    if (F < 0) {
        CPoint w;
        if (DockWindowOf(v, T, w)) {
            cvector<int> chain;
            if (spline) chain = spline->m_ClineIds;
            else chain.push_back(base.id);
            for (int id : chain) {
                const C3DLine* l = net.GetCLineById(id);
                if (l && e.SnapToCLine(mesh, w.x, w.y, *l, e.m_pickDist, T, F)) break;
            }
            if (F < 0) F = e.PickMeshFace(w, mesh);
        }
    }
    if (F < 0) return false;

    e.m_pickedFacesValid = false;
    cvector<int> picks;
    e.PickCtrlPointAt3DPoint(v.m_DockEndPt[end], picks, true);
    e.m_selCtrlPtIds.clear();
    cvector<int> moved, rest;
    const int lines = int(net.GetCLineSize());
    for (int id : picks) {
        if (id < 0) continue;
        if (id / 2 < lines) {
            const C3DLine& l = net.GetCLine(unsigned(id / 2));
            if (l.id == base.id || Contains(v.m_DockBaseLines[end], l.id)) continue;
            e.m_selCtrlPtIds.push_back(id);
            moved.push_back(l.id);
            continue;
        }
        int s = -1, c = -1;
        if (!e.GetSplineCtrlPtByPickId(id, s, c)) continue;
        if (Contains(v.m_DockBaseSplines[end], s) || s == baseSpline) continue;
        rest.push_back(id);
    }
    cvector<int> out;
    bool pairs = false;
    if (e.m_selCtrlPtIds.empty() && rest.empty()) return false;
    if (!e.MoveCtrlPtsToTarget(T, F, rest, out, pairs)) {
        AfxMessageBox(platform::Tr(kRefused));
        return false;
    }
    for (int id : out) {
        if (!Contains(moved, id)) moved.push_back(id);
        if (C3DLine* l = net.GetCLineById(id); l && (l->type == C3DLine::kDart || l->type == 4))
            l->sourceType = e.IsCLineInFitSpline(id) ? 5 : 0;
    }
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) net.GetCLine(i).interSectInfos.clear();
    v.m_NewLineIds = moved;
    for (int id : moved) e.RemoveNotchesOnCLine(id);
    e.RecordCutlineStep();
    net.SetLinesChangedFlag();
    e.m_selCtrlPtIds.clear();
    v.m_DockEndPt[end] = T;
    v.Render();
    return true;
}

bool CModelView::SetCtrlPtLengthOnLine(int end, double offset, double high, double low, bool flag, int baseLine,
                                       double d1, double d) {
    return MoveDockedEnd(*this, end, offset, high, low, flag, baseLine, -1, d1, d);
}

bool CModelView::SetCtrlPtLengthOnSpline(int end, double offset, double high, double low, bool flag, int baseLine,
                                         int baseSpline, double d1, double d) {
    if (baseSpline < 0) return false;
    return MoveDockedEnd(*this, end, offset, high, low, flag, baseLine, baseSpline, d1, d);
}

void CModelView::DrawDockOverlay() {
    if (m_nToolMode != TOOL_DOCK) return;
    const GLboolean lighting = glIsEnabled(GL_LIGHTING), depth = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    if (m_bDockBaseSet) {
        DrawMeasureSegments();
        DrawCrossMarker(m_ptDockBase, 0xFF0000, 6);
    }
    for (int e = 0; e < 2; ++e)
        if (m_bDockEndOn[e]) DrawCrossMarker(m_DockEndPt[e], 0x0000FF, 6);
    if (depth) glEnable(GL_DEPTH_TEST);
    if (lighting) glEnable(GL_LIGHTING);
}
