// The notch tool (a click on a seam puts a notch on the pieces on both sides, and on the matching
// line of a closed loop's partner) and the point tool (a click puts a mark point on a piece).
#include "core/geometry/Distance.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

using qorb::C3DLine;
using qorb::Pnt3;

// Switching off only drops the mode; switching on first resets the other tools, the patch mesh and
// the selected notch.
void CModelView::ToggleNotchTool() {
    if (m_nToolMode == TOOL_NOTCH) {
        m_nToolMode = TOOL_NONE;
    } else {
        ResetToolState(true);
        m_EditEngine.m_patchMesh.clear();
        m_nSelNotch = -1;
        m_nToolMode = TOOL_NOTCH;
    }
    ShowStatusMsg();
    Render();
}

// Collects what the next click will use: the hovered control point, line end or line segment, and
// whether a notch position was found.
bool CModelView::OnMouseMoveNotch(int x, int y) {
    m_nHoverLine = m_nHoverSegLine = -1;
    m_bSnapIsVertex = false;
    m_EditEngine.m_bSnapOnCrossing = false;
    m_bNotchHover = false;
    Pnt3 ctrl;
    int face = -1;
    bool isSpline = false, isEnd = false;
    m_nHoverCtrlPt = m_EditEngine.PickFitSplineCtrlPt(CPoint(x, y), ctrl, face, isSpline, isEnd);
    m_nHoverLine = m_EditEngine.PickCLineEndPoint(x, y);
    // The segment is searched only without an end point, so at most one of the two hover indices
    // is set.
    if (m_nHoverLine < 0) m_nHoverSegLine = m_EditEngine.PickCLineSegment(x, y);
    if (m_nHoverCtrlPt < 0 && m_nHoverLine < 0 && m_nHoverSegLine < 0) return false;
    int pieceLine = -1;
    bool found = false;
    const bool hit = m_EditEngine.PickNotchOnBoundary(x, y, pieceLine, m_bSnapIsVertex, m_ptSnap, found);
    // Kept apart from the return value: the click moves to the hover mark only if this is set.
    m_bNotchHover = found;
    return hit;
}

// Finds the line of another closed loop that lies nearest to the clicked point of the given line.
// On success out is an index into the cut lines, not a line id.
bool CModelView::FindPairedNotchLine(int x, int y, int line, int& out) {
    qorb::ZModel* model = GetModel();
    if (!model || line < 0 || line >= int(model->GetCutLine().GetCLineSize())) return false;
    const qorb::CSeamLine& net = model->GetCutLine();
    Pnt3 at;
    if (!m_EditEngine.PickPointOnCLine(model->Get3DMesh(), CPoint(x, y), net.GetCLine(unsigned(line)),
                                       m_EditEngine.m_pickDist, at))
        return false;
    // Splines refer to their lines by id while the cut lines are addressed by index, hence the
    // conversions here and in the loop below.
    const int id = net.GetCLine(unsigned(line)).id;
    int loop = -1;
    for (int s = 0; s < model->GetFitsplineVarraySize() && loop < 0; ++s) {
        const qorb::C3DSpline& sp = model->GetOneFitSpline(s);
        if (sp.IsClosed() && sp.IsClineInSplArray(id)) loop = s;
    }
    // A line that is part of no closed spline has no partner.
    if (loop < 0) return false;
    // Also the limit of the search: a line at this distance or beyond is not accepted. Of equally
    // near lines the first one found stays.
    double best = 1000000;
    out = -1;
    for (int s = 0; s < model->GetFitsplineVarraySize(); ++s) {
        const qorb::C3DSpline& sp = model->GetOneFitSpline(s);
        if (s == loop || !sp.IsClosed()) continue;
        for (int k = 0; k < sp.GetCLineSize(); ++k) {
            const int index = net.GetClineIdBySplId(sp.m_ClineIds[unsigned(k)]);
            if (index < 0) continue;
            Pnt3 q;
            int face = -1;
            const double d = ComputeDistFromPt2Cline(at, net.GetCLine(unsigned(index)), q, face);
            if (d < best) {
                best = d;
                out = index;
            }
        }
    }
    return out >= 0;
}

// Answers whether a notch at this position would fall on the given line as the partner of the
// picked one, and if so where on it and in which face.
bool CModelView::PickNotchCLine(int x, int y, const C3DLine& line, Pnt3& out, int& face) {
    qorb::ZModel* model = GetModel();
    if (!model) return false;
    qorb::cvector<int> hits;
    // Several picked lines leave no clear line to take a partner from, so exactly one is required.
    if (!m_EditEngine.PickCLines(x, y, hits, false) || hits.size() != 1) return false;
    int paired = -1;
    if (!FindPairedNotchLine(x, y, hits[0], paired)) return false;
    const qorb::CSeamLine& net = model->GetCutLine();
    if (net.GetCLine(unsigned(paired)).id != line.id) return false;
    Pnt3 at;
    if (!m_EditEngine.PickPointOnCLine(model->Get3DMesh(), CPoint(x, y), net.GetCLine(unsigned(hits[0])),
                                       m_EditEngine.m_pickDist, at))
        return false;
    // The partner's notch position is the projection of the picked point onto the given line.
    ComputeDistFromPt2Cline(at, line, out, face);
    return true;
}

// Puts notches with one shared group id on the lines at the click. False means that there was no
// usable line; true does not promise that a notch was placed.
bool CModelView::OnLButtonDownNotch(int x, int y) {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDoc();
    const int target = m_nHoverLine >= 0 ? m_nHoverLine : m_nHoverSegLine;
    if (!model || !doc || target < 0 || target >= int(model->GetCutLine().GetCLineSize())) return false;
    CModelEditEngine& E = m_EditEngine;
    E.m_notchedPieces.clear();
    // The click is moved to the marked position, so that the notch lands where the hover showed
    // it.
    if (m_bNotchHover) {
        x = m_ptHoverMark.x;
        y = m_ptHoverMark.y;
    }
    const qorb::CSeamLine& net = model->GetCutLine();
    qorb::cvector<int> candidates, boundary;
    E.PickCLines(x, y, candidates, true);
    for (int i : candidates)
        if (net.GetCLine(unsigned(i)).IsBoundary()) boundary.push_back(i);
    const auto type = [&](int i) { return net.GetCLine(unsigned(i)).GetType(); };
    // Away from control points and crossings only the hovered line counts. Otherwise all lines
    // picked there are candidates, except types 6, 7 and tucks.
    if (m_nHoverCtrlPt == -1 && !E.m_bSnapOnCrossing && type(target) != C3DLine::kTuck) {
        candidates.clear();
        candidates.push_back(target);
    } else {
        // The index advances only when nothing is erased, as erasing moves the next candidate into
        // the current slot.
        for (unsigned k = 0; k < candidates.size();) {
            const int t = type(candidates[k]);
            if (t == 6 || t == 7 || t == C3DLine::kTuck) candidates.erase(candidates.begin() + k);
            else ++k;
        }
    }
    if (candidates.empty()) return false;
    // A partner is sought only for a single line; where several lines meet, those lines are the
    // whole set.
    if (candidates.size() == 1) {
        int paired = -1;
        if (FindPairedNotchLine(x, y, candidates[0], paired)) candidates.push_back(paired);
    }
    const int groupId = E.NewNotch3DId();
    const int n = doc->GetUnwrappedMeshSize();
    // The notches of all candidates share the group; a piece that got it is not visited again.
    auto place = [&](const qorb::cvector<int>& lines) {
        bool any = false;
        for (int i : lines) {
            const C3DLine line = net.GetCLine(unsigned(i));
            if (!doc->IsLayerShow(line.GetLayerIndex())) continue;
            // Remembered to tell new notches from old ones: if it is 12, marks with id 13 and up
            // come from the call below.
            const int lastId = E.m_lastNotch2DId;
            const qorb::cvector<int> visited = E.m_notchedPieces;
            const bool ok = E.MoveNotchAlongCLine(x, y, line, doc->State().m_NotchKind, groupId, true);
            // The engine's own changes to the list are undone; only the pieces found below to hold
            // a new notch are added.
            E.m_notchedPieces = visited;
            if (!ok) continue;
            doc->State().m_bNotchesChanged = true;
            any = true;
            // While a notch is being dragged, no piece is marked as visited.
            if (m_bNotchDragging) continue;
            for (int p = 0; CModelEditEngine::IsPieceIndex(p, n); ++p)
                if (const qorb::CToyMesh* piece = doc->GetUnwrappedMesh(p))
                    for (const qorb::CNotch3D& r : piece->m_Notch3D)
                        if (r.markId > lastId) E.m_notchedPieces.push_back(p);
        }
        return any;
    };
    bool placed = place(candidates);
    // If no candidate took a notch, the boundary lines picked at the same place get a try, but
    // only when a segment was hovered.
    if (!placed && m_nHoverSegLine != -1) placed = place(boundary);
    if (placed) {
        // One undo step covers the notches on all lines, and a click that placed none leaves no
        // step.
        E.RecordNotchStep(6);
        UpdateLayoutPatterns();
    }
    E.m_notchedPieces.clear();
    return true;
}

// Selects the clicked piece and adds a mark point to it. Once a piece is hit it returns true, even
// if the mark could not be added.
bool CModelView::OnLButtonDownPoint(int x, int y) {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDoc();
    if (!model || !doc) return false;
    const int p = m_EditEngine.PickUnwrappedPiece(CPoint(x, y));
    qorb::CToyMesh* piece = m_EditEngine.GetPiece(p);
    if (!piece) return false;
    m_nSelPiece = p;
    model->ClearSelUnwrappedMeshIdxArr();
    model->AddSelUnwrappedMeshIdx(p);
    DocState& state = doc->State();
    const double scale = state.m_UnitFactor * state.m_LengthFactor;
    // The mark size is set in display units and divided back to model units: size 6 with factors 2
    // and 1.5 gives 2. A zero scale leaves the size as it is.
    const double size = scale != 0 ? state.m_MarkSize / scale : state.m_MarkSize;
    if (m_EditEngine.AddMarkPoint(x, y, state.m_MarkType, size, piece, 0.15)) {
        // The new mark is the last in the list, and the counter is raised first, so numbers are
        // not reused within its run.
        piece->m_MarkPts[piece->m_MarkPts.size() - 1].number = ++m_nLastMarkId;
        state.m_Pending.m_MarkBackups.push_back(piece->m_MarkPts);
        qorb::cvector<int> ids;
        ids.push_back(piece->m_MeshId);
        m_EditEngine.RecordUndo(15, &ids);
        // Goes through all patterns without stopping at the first match, since several may refer
        // to the same mesh id.
        for (int i = 0; i < model->GetPatternCount(); ++i)
            if (model->GetPattern(i).m_MeshId == piece->m_MeshId) model->UpdateXPattern(i, piece, true);
    }
    return true;
}
