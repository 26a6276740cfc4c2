// The idle click of the 3D view (no tool running): what lies under the cursor is selected in a fixed
// order, and the left button up ends the drag that followed: control points are dropped through the
// engine, a mark, a notch or a pencil-line point becomes one undo step.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "model/CMeshInfo.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/UndoPatternTurn.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

using qorb::C3DLine;
using qorb::cvector;
using qorb::Pnt3;

namespace {

bool Contains(const cvector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// Barycentric weights of p in the triangle a, b, c (in the plane of the triangle).
Pnt3 Bary(const Pnt3& p, const Pnt3& a, const Pnt3& b, const Pnt3& c) {
    const Pnt3 v0 = b - a, v1 = c - a, v2 = p - a;
    const double d00 = v0.dotmultiple(v0), d01 = v0.dotmultiple(v1), d11 = v1.dotmultiple(v1);
    const double d20 = v2.dotmultiple(v0), d21 = v2.dotmultiple(v1);
    const double den = d00 * d11 - d01 * d01;
    if (!(std::fabs(den) > 0)) return Pnt3(1, 0, 0);
    const double v = (d11 * d20 - d01 * d21) / den, w = (d00 * d21 - d01 * d20) / den;
    return Pnt3(1 - v - w, v, w);
}

// p projected onto segment a-b.
Pnt3 OntoSegment(const Pnt3& p, const Pnt3& a, const Pnt3& b) {
    const Pnt3 ab = b - a;
    const double L2 = ab.SquareMagnitude();
    const double t = L2 > 0 ? std::clamp((p - a).dotmultiple(ab) / L2, 0.0, 1.0) : 0.0;
    return a + ab * t;
}

} // namespace

bool CModelView::OnLButtonDownSelect(CPoint point) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return false;
    doc->State().m_nSelMark = -1;
    m_nArrowGrabPart = m_nArrowIndex = m_nArrowPiece = -1;
    m_nSelNotch = -1;
    m_pArrowMesh = nullptr;
    // The notch tool's hover belongs to that tool: without it running its marker is stale.
    m_bNotchHover = m_bNotchHoverOnLine = false;
    for (int i = 0; i + 1 < model->GetUnwrappedMeshSize(); ++i)
        if (qorb::CToyMesh* p = model->GetUnwrappedMesh(i)) p->m_CurrPencilLine = -1;
    model->SetSelUnwrappedMeshIdx(-1);
    model->ClearSelUnwrappedMeshIdxArr();
    if (IsViewNavMode()) return true;

    if (m_bShowGrainLines) {
        int arrow = -1, part = -1;
        if (m_EditEngine.PickArrowHandle(point.x, point.y, &m_EditEngine.m_patchMesh, arrow, part)) {
            m_nArrowIndex = arrow;
            m_nArrowPiece = -1;
            m_pArrowMesh = &m_EditEngine.m_patchMesh;
            m_nArrowGrabPart = part == 0 || part == 1 ? part : -1;
            return true;
        }
    }

    m_bKeyMoveRestart = false;
    PickSelection(point);
    m_bKeyMoveRestart = !m_EditEngine.m_selCtrlPtIds.empty();
    m_EditEngine.SetCLineEndFlags(m_EditEngine.m_selCtrlPtIds);
    UpdatePickedCtrlPtRef();

    const int piece = m_EditEngine.PickUnwrappedPiece(point);
    m_nSelPiece = piece;
    model->SetSelUnwrappedMeshIdx(piece);
    model->ClearSelUnwrappedMeshIdxArr();
    qorb::CToyMesh* p = m_EditEngine.GetPiece(piece);
    if (!p) return false;
    model->AddSelUnwrappedMeshIdx(piece);
    // The 2D view's seam chart and the layout show the piece selected too.
    if (m_pPatView && m_pPatView->seamChartMode) {
        for (qorb::CPattern& pat : model->m_SmctPatterns) pat.SetSelectionStatus(pat.m_MeshId == p->m_MeshId);
        RenderPatView();
    }
    if (!model->m_LayoutPatterns.empty()) {
        for (qorb::CPattern& pat : model->m_LayoutPatterns) pat.SetSelectionStatus(pat.m_MeshId == p->m_MeshId);
        RenderLayoutView();
    }

    if (m_bShowNotches) {
        m_nSelNotch = m_EditEngine.SelectPatchFaces(point.x, point.y);
        m_bNotchDragging = false;
        if (m_nSelNotch != -1) return true;
        m_nSelNotch = -1;
    }
    if (m_bShowGrainLines) {
        int arrow = -1, part = -1;
        if (m_EditEngine.PickArrowHandle(point.x, point.y, p, arrow, part)) {
            m_nArrowIndex = arrow;
            m_nArrowPiece = piece;
            m_pArrowMesh = p;
            m_nArrowGrabPart = part == 0 || part == 1 ? part : -1;
        }
        if (m_nArrowIndex != -1) {
            // The 2D view selects the same arrow of the piece.
            if (m_pPatView) {
                m_pPatView->sel3DGrainLine[0] = piece;
                m_pPatView->sel3DGrainLine[1] = 2;
                m_pPatView->sel3DGrainLine[2] = m_nArrowIndex;
            }
            return true;
        }
    }
    const int pencil = m_EditEngine.PickFreehandLine(point.x, point.y, p);
    p->m_CurrPencilLine = pencil;
    doc->State().m_nSelPencilLine = pencil;
    if (pencil < 0) {
        doc->State().m_nSelMark = m_EditEngine.PickMarkPoint(point, *p);
        if (doc->State().m_nSelMark >= 0) m_bKeyMoveRestart = true;
        return true;
    }
    if (pencil >= int(p->m_PencilLines.size())) return true;

    // A click on a pencil line puts a point into it where the click lies on its flattened polyline.
    const int face = m_EditEngine.PickMeshFace(point, *p);
    if (face < 0 || face >= p->GetFSize()) return true;
    qorb::CFreehandLine& line = p->m_PencilLines[unsigned(pencil)];
    const unsigned n = std::min(line.pts2D.size(), line.pts3D.size());
    if (n < 2) return true;
    Pnt3 S;
    m_EditEngine.GetPickedPointOnMeshFace(S, point.x, point.y, face, *p);
    const qorb::ZFace& F = p->GetF(face);
    const Pnt3 w = Bary(S, p->GetV(F.GetIndex(0)).Co3d(), p->GetV(F.GetIndex(1)).Co3d(), p->GetV(F.GetIndex(2)).Co3d());
    const Pnt3 T = p->GetV(F.GetIndex(0)).Co2d() * w.x + p->GetV(F.GetIndex(1)).Co2d() * w.y +
                   p->GetV(F.GetIndex(2)).Co2d() * w.z;
    unsigned seg = 0;
    double best = 1e300;
    Pnt3 T2 = line.pts2D[0];
    for (unsigned k = 0; k + 1 < n; ++k) {
        const Pnt3 q = OntoSegment(T, line.pts2D[k], line.pts2D[k + 1]);
        const double d = (q - T).GetLength();
        if (d < best) best = d, seg = k, T2 = q;
    }
    int inFace = -1;
    Pnt3 R;
    for (int f = 0; f < p->GetFSize() && inFace < 0; ++f) {
        const qorb::ZFace& G = p->GetF(f);
        const Pnt3 &a = p->GetV(G.GetIndex(0)).Co2d(), &b = p->GetV(G.GetIndex(1)).Co2d(), &c = p->GetV(G.GetIndex(2)).Co2d();
        const Pnt3 u = Bary(Pnt3(T2.x, T2.y, 0), Pnt3(a.x, a.y, 0), Pnt3(b.x, b.y, 0), Pnt3(c.x, c.y, 0));
        if (u.x < -1e-9 || u.y < -1e-9 || u.z < -1e-9) continue;
        inFace = f;
        R = p->GetV(G.GetIndex(0)).Co3d() * u.x + p->GetV(G.GetIndex(1)).Co3d() * u.y + p->GetV(G.GetIndex(2)).Co3d() * u.z;
    }
    if (inFace < 0) return true;
    _PendingUndo& pending = doc->State().m_Pending;
    // One copy of the piece's pencil lines before the edit; the release records the step.
    if (pending.m_PencilBackups.empty()) pending.m_PencilBackups.push_back(p->m_PencilLines);
    const unsigned at = seg + 1;
    line.pts3D.insert(line.pts3D.begin() + at, R);
    line.pts2D.insert(line.pts2D.begin() + at, T2);
    if (line.faceIds.size() >= at) line.faceIds.insert(line.faceIds.begin() + at, inFace);
    if (line.edgeIds.size() >= at) line.edgeIds.insert(line.edgeIds.begin() + at, -1);
    if (line.pts2DCopy.size() >= at) line.pts2DCopy.insert(line.pts2DCopy.begin() + at, T2);
    m_bPencilPointInserted = true;
    m_nSelPiece = piece;
    return true;
}

bool CModelView::PickSelection(CPoint point) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return true;
    CModelEditEngine& e = m_EditEngine;
    cvector<int> picked;
    if (m_bShowCtrlPoints && m_bShowCutLines && e.PickSplineCtrlPoint(point.x, point.y, picked, true) &&
        !picked.empty()) {
        const int face = e.PickModelFace(point, true, 0.001);
        bool already = false;
        for (int id : picked) already = already || Contains(e.m_selCtrlPtIds, id);
        if (!already) {
            e.m_selCtrlPtIds = picked;
            if (m_nToolMode == TOOL_NONE && !e.m_selCLines.empty()) {
                // Of two picked points of one selected spline, the smaller id stays.
                cvector<int> kept, splines;
                for (int id : picked) {
                    int s = -1, c = -1;
                    e.GetFitSplineCtrlPtByPickId(id, s, c);
                    if (s >= 0 && Contains(e.m_selSplines, s)) {
                        if (Contains(splines, s)) continue;
                        splines.push_back(s);
                    }
                    kept.push_back(id);
                }
                e.m_selCtrlPtIds = kept;
            }
            e.KeepCtrlPtsOnSelLines();
        }
        if (face >= 0) {
            e.GetPickedPointOnFace(m_ptCursor, point.x, point.y, face);
        } else if (m_gl.Initialized()) {
            m_gl.BeginScene();
            SetProjection();
            SetModelView();
            RotAxis();
            m_ptCursor = m_gl.Conv2Dto3D(point.x, point.y, Pnt3(0, 0, 0));
            m_gl.EndScene();
        }
    } else {
        e.m_selCtrlPtIds.clear();
    }
    e.ToggleCLineSelection(point.x, point.y, m_nHoverLine, m_nHoverSpline);

    // Only what lies on the current layer stays selected.
    const int layer = doc->GetCurLayerId();
    const qorb::CSeamLine& net = model->GetCutLine();
    const int lines = int(net.GetCLineSize());
    cvector<int> keptLines;
    for (int li : e.m_selCLines) {
        if (li < 0 || li >= lines) continue;
        if (net.GetCLine(unsigned(li)).layer == layer) {
            keptLines.push_back(li);
            continue;
        }
        cvector<int> ids;
        for (int id : e.m_selCtrlPtIds)
            if (id != 2 * li && id != 2 * li + 1) ids.push_back(id);
        e.m_selCtrlPtIds = ids;
    }
    e.m_selCLines = keptLines;
    cvector<int> keptSplines;
    for (int s : e.m_selSplines)
        if (s >= 0 && s < model->GetFitsplineVarraySize() && model->GetOneFitSpline(s).GetLayerIndex() == layer)
            keptSplines.push_back(s);
    e.m_selSplines = keptSplines;
    cvector<int> keptIds;
    for (int id : e.m_selCtrlPtIds) {
        if (id < 0) continue;
        if (id / 2 < lines) {
            if (net.GetCLine(unsigned(id / 2)).layer == layer) keptIds.push_back(id);
            continue;
        }
        int s = -1, c = -1;
        e.GetFitSplineCtrlPtByPickId(id, s, c);
        if (s < 0 || s >= model->GetFitsplineVarraySize() || model->GetOneFitSpline(s).GetLayerIndex() == layer)
            keptIds.push_back(id);
    }
    e.m_selCtrlPtIds = keptIds;
    ShowStatusMsg();
    return true;
}

bool CModelView::OnLButtonUpSelect(CPoint point) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return true;
    _PendingUndo& pending = doc->State().m_Pending;
    if (m_bCtrlPtDragged) {
        EndCtrlPtDrag(point);
    } else if (m_bMarkMoved) {
        m_bMarkMoved = false;
        if (qorb::CToyMesh* piece = m_EditEngine.GetPiece(model->GetSelUnwrappedMeshIdx())) {
            pending.m_MarkBackups.push_back(piece->m_MarkPts);
            cvector<int> ids;
            ids.push_back(piece->m_MeshId);
            m_EditEngine.RecordUndo(17, &ids);
        }
    } else if (m_bNotchDragging) {
        m_bNotchDragging = false;
        if (m_bNotchMoved) {
            m_EditEngine.RecordNotchStep(8);
        } else {
            pending.notchPieces.clear();
            pending.notches3D.clear();
            pending.notchChanged = false;
        }
        m_bNotchMoved = false;
    }
    // The point a click put into a pencil line is one undo step of the piece's pencil lines.
    if (m_bPencilPointInserted && !pending.m_PencilBackups.empty()) {
        if (qorb::CToyMesh* piece = m_EditEngine.GetPiece(m_nSelPiece)) {
            pending.m_PencilBackups.push_back(piece->m_PencilLines);
            cvector<int> ids;
            ids.push_back(piece->m_MeshId);
            m_EditEngine.RecordUndo(12, &ids);
        }
    }
    m_bPencilPointInserted = false;
    pending.m_PencilBackups.clear();
    // The drag preview ends with the drag.
    m_LengthLabels.clear();
    m_bDragPreview = false;
    return true;
}

void CModelView::EndCtrlPtDrag(CPoint point) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return;
    CModelEditEngine& e = m_EditEngine;
    int divSpline = -1;
    if (e.m_selSplines.size() == 1) {
        divSpline = e.m_selSplines[0];
    } else if (e.m_selCtrlPtIds.size() == 1) {
        int s = -1, c = -1;
        e.GetFitSplineCtrlPtByPickId(e.m_selCtrlPtIds[0], s, c);
        divSpline = s;
    }
    if (divSpline >= model->GetFitsplineVarraySize()) divSpline = -1;
    const int divCount = divSpline >= 0 ? model->GetOneFitSpline(divSpline).m_nDivCount : 0;

    CPoint drop = point;
    bool snapped = m_bSnapFound;
    if (m_bSnapFound) {
        // A snap onto one of the dragged points themselves is no snap.
        cvector<int> at;
        e.PickCtrlPointAt3DPoint(m_ptSnap, at, true);
        bool own = false;
        for (int id : at) own = own || Contains(e.m_selCtrlPtIds, id);
        if (e.m_selCtrlPtIds.empty() || !own) drop = m_ptHoverMark;
        else snapped = false;
    }
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(point)) {
        m_bCtrlPtMoved = DropCtrlPt(point.x, point.y, drop.x, drop.y, snapped);
        if (m_bCtrlPtMoved) e.RecordCutlineStep();
    }
    ClearSelection();
    m_bCtrlPtDragged = false;
    PickSelection(point);
    if (divSpline >= 0 && divSpline < model->GetFitsplineVarraySize() && divCount >= 1) {
        qorb::C3DSpline& s = model->GetOneFitSpline(divSpline);
        s.m_nDivCount = divCount;
        s.ComputeEvenDividedPoints();
    }
}

bool CModelView::DropCtrlPt(int, int, int dropX, int dropY, bool snapped) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return false;
    CModelEditEngine& e = m_EditEngine;
    if (e.PickCtrlPointForMove(dropX, dropY)) return false;
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    CPoint drop(dropX, dropY);
    bool useGiven = false;
    Pnt3 given;
    int givenFace = -1;
    if (snapped && m_nSnapFace >= 0 && m_nSnapFace < mesh.GetFSize()) {
        given = m_ptSnapMarker;
        givenFace = m_nSnapFace;
        useGiven = true;
        // On a boundary vertex the point goes 0.01 into the first boundary edge there: a line end on
        // the very corner would leave the piece's outline undecided.
        const qorb::ZFace& F = mesh.GetF(m_nSnapFace);
        for (int k = 0; k < 3; ++k) {
            const int v = F.GetIndex(k);
            if ((mesh.GetV(v).Co3d() - given).GetLength() >= 1e-6) continue;
            // The first edge at v that only one face holds (read from the edges: the boundary flags may
            // not have been worked out for this mesh).
            bool moved = false;
            for (int r : mesh.GetV(v).AdjE()) {
                if (r < 0 || r >= mesh.GetESize()) continue;
                const qorb::ZEdge& edge = mesh.GetE(r);
                if (edge.GetFIdx(1) != -1 || edge.GetFIdx(0) < 0 || edge.GetFIdx(0) >= mesh.GetFSize()) continue;
                const int w = edge.p(0) == v ? edge.p(1) : edge.p(0);
                if (w < 0 || w >= mesh.GetVSize()) continue;
                const Pnt3 dir = mesh.GetV(w).Co3d() - given;
                const double L = dir.GetLength();
                if (L <= 0) continue;
                given = given + dir * (0.01 / L);
                givenFace = edge.GetFIdx(0);
                moved = true;
                break;
            }
            if (!moved) break;
            CPoint w;
            if (WindowOf(given, w)) drop = w;
            break;
        }
    }
    cvector<int> lineIds;
    bool pairs = false;
    if (!e.MoveCtrlPt(drop, useGiven, given, givenFace, lineIds, pairs)) return false;
    m_bDisplayListsValid = m_bDisplayListsValid2 = false;
    qorb::CSeamLine& net = model->GetCutLine();
    for (int id : lineIds) {
        C3DLine* l = net.GetCLineById(id);
        if (l && (l->type == C3DLine::kDart || l->type == 4)) l->sourceType = e.IsCLineInFitSpline(id) ? 5 : 0;
    }
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) net.GetCLine(i).interSectInfos.clear();
    m_NewLineIds = lineIds;
    for (int id : lineIds) e.RemoveNotchesOnCLine(id);
    net.SetLinesChangedFlag();
    return true;
}

bool CModelView::OnLButtonUpPatchDrag(CPoint) {
    qorb::ZModel* model = GetModel();
    if (!model || !m_bShowGrainLines || m_nArrowPiece < 0 || m_nArrowIndex < 0) return false;
    qorb::CToyMesh* piece = m_EditEngine.GetPiece(m_nArrowPiece);
    qorb::CToyMesh* refined = model->GetRefined3DMesh(m_nArrowPiece);
    if (!piece || !refined) return false;
    refined->AdjustDirection(refined->GetCenterUsingBoundPts(), 0.0);
    piece->Set2DPatBoundary();
    qorb::CMeshInfo info;
    info.m_OpCodes.push_back(1);
    info.m_MeshCopies.push_back(*piece);
    info.m_RefinedCopies.push_back(*refined);
    model->RecordMeshOps(info);
    // One undo step: the arrows and the turned pattern, before the drag and now.
    if (CWyDoc* doc = GetDoc()) {
        _PendingUndo& pending = doc->State().m_Pending;
        if (pending.arrows.size() == 1 && pending.patternTurns.size() == 2 &&
            pending.patternTurns[0].meshId == piece->m_MeshId) {
            pending.arrows.push_back(piece->m_Arrows);
            pending.patternTurns.push_back(undo::TakePatternTurn(*piece, false));
            pending.patternTurns.push_back(undo::TakePatternTurn(*refined, true));
            qorb::cvector<int> ids;
            ids.push_back(piece->m_MeshId);
            m_EditEngine.RecordUndo(11, &ids);
        }
    }
    m_nArrowPiece = -2;
    m_nArrowGrabPart = -1;
    return true;
}

void CModelView::TakeArrowDragStart(qorb::cvector<qorb::CGline>& arrows, qorb::cvector<_PatternTurnState>& turns) {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    // The work mesh's arrows belong to the flattening that follows: no step of their own.
    qorb::CToyMesh* piece = m_nArrowPiece >= 0 ? m_EditEngine.GetPiece(m_nArrowPiece) : nullptr;
    qorb::CToyMesh* refined = model->GetRefined3DMesh(m_nArrowPiece);
    if (!piece || !refined || piece != m_pArrowMesh) return;
    arrows = piece->m_Arrows;
    turns.push_back(undo::TakePatternTurn(*piece, false));
    turns.push_back(undo::TakePatternTurn(*refined, true));
}
