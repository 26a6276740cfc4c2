// The grain-line tool: two clicks on a piece (or on the patch waiting to be flattened) give its
// direction arrow, which the handles then reshape while the patch waits; and the click that makes an
// arrow into the waiting patch from its boundary.
#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/geometry/Distance.h"
#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

using qorb::CToyMesh;
using qorb::Pnt3;

namespace {

// The head style of new arrows: 2 when the document puts heads at both ends, else 1.
int HeadStyle(const CWyDoc& doc) { return doc.State().m_bArrowLower && doc.State().m_bArrowUpper ? 2 : 1; }

bool IsBoundaryFace(const CToyMesh& m, int f) { return f >= 0 && f < m.GetFSize() && m.GetF(f).IsBoundary(); }

// p lies on the line of one of the boundary edges of face f.
bool OnBoundaryEdgeOfFace(const CToyMesh& m, int f, const Pnt3& p) {
    if (f < 0 || f >= m.GetFSize()) return false;
    for (int k = 0; k < 3; ++k) {
        const int e = m.GetF(f).GetEdgeRef(k);
        if (e < 0 || e >= m.GetESize() || m.GetE(e).GetAdjFCount() != 1) continue;
        if (GetDistFromPt2Line(p, m.GetV(m.GetE(e).p(0)).Co3d(), m.GetV(m.GetE(e).p(1)).Co3d()) < 0.0001) return true;
    }
    return false;
}

// With Shift the end lies on the horizontal, vertical or diagonal through the start on the screen.
CPoint SnapToEightDirections(CPoint start, CPoint end) {
    const int dx = end.x - start.x, dy = end.y - start.y;
    if (dx == 0 && dy == 0) return end;
    const double tan22 = std::tan(M_PI / 8);
    if (std::abs(dx) > std::abs(dy)) {
        if (std::abs(dy) < tan22 * std::abs(dx)) end.y = start.y;
        else end.y = start.y + (dy > 0 ? 1 : -1) * std::abs(dx);
    } else {
        if (std::abs(dx) < tan22 * std::abs(dy)) end.x = start.x;
        else end.x = start.x + (dx > 0 ? 1 : -1) * std::abs(dy);
    }
    return end;
}

void KeepLast(qorb::cvector<qorb::CGline>& arrows, unsigned n) {
    if (arrows.size() > n) arrows.erase(arrows.begin(), arrows.begin() + (arrows.size() - n));
}

}  // namespace

void CModelView::ToggleGrainLineTool() {
    if (m_nToolMode == TOOL_GRAIN_LINE) {
        m_nToolMode = TOOL_NONE;
    } else {
        ResetToolState(false);
        m_nToolMode = TOOL_GRAIN_LINE;
    }
    m_nGrainStartFace = -1;
    m_bGrainFirstPt = false;
    ShowStatusMsg();
    Render();
}

bool CModelView::OnLButtonDownGrainLine(int x, int y) {
    if (!m_bShowGrainLines) return false;
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDoc();
    if (!model || !doc) return false;
    if (!model->IsHasSelUnwrappedMesh()) {
        m_nSelPiece = m_EditEngine.PickUnwrappedPiece(CPoint(x, y));
        model->SetSelUnwrappedMeshIdx(m_nSelPiece);
    } else {
        m_nSelPiece = model->GetSelUnwrappedMeshIdx();
    }
    model->ClearSelUnwrappedMeshIdxArr();
    if (m_nSelPiece >= 0) model->AddSelUnwrappedMeshIdx(m_nSelPiece);

    const bool waiting = m_EditEngine.m_patchMesh.GetVSize() > 0;
    CToyMesh* piece = m_EditEngine.GetPiece(m_nSelPiece);
    qorb::cvector<qorb::cvector<qorb::CGline>>& backup = doc->State().m_Pending.arrows;
    if (backup.empty() && !waiting && piece) backup.push_back(piece->m_Arrows);
    bool placed = false;
    PlaceGrainLine(x, y, placed);
    if (placed) {
        if (!waiting && piece) {
            backup.push_back(piece->m_Arrows);
            qorb::cvector<int> ids;
            ids.push_back(piece->m_MeshId);
            m_EditEngine.RecordUndo(9, &ids);
        }
        if (m_nSelPiece >= 0) UpdatePatternOfPiece(piece);
    }
    ShowStatusMsg();
    return true;
}

void CModelView::PlaceGrainLine(int x, int y, bool& success) {
    BuildGrainArrow(x, y, false, success);
    if (!success || !m_pArrowMesh) return;
    KeepLast(m_pArrowMesh->m_Arrows, 1);
    m_pArrowMesh->IsAdjDirExist() = true;
    if (CWyDoc* doc = GetDoc()) m_pArrowMesh->m_Arrows.back().headPlacement = HeadStyle(*doc);
    m_pArrowMesh->CreateDirOfArrow2D();
    m_nToolMode = TOOL_UNWRAP;
    ShowStatusMsg();
}

void CModelView::BuildGrainArrow(int x, int y, bool create, bool& success) {
    success = false;
    qorb::ZModel* model = GetModel();
    if (!model || model->Get3DMesh().GetVSize() == 0) return;
    if (m_nToolMode != TOOL_GRAIN_LINE && !create) return;
    m_EditEngine.m_selCtrlPtIds.clear();
    CToyMesh& patch = m_EditEngine.m_patchMesh;
    const bool waiting = patch.GetVSize() > 0;

    if (!m_bGrainFirstPt) {
        m_ptGrainStartScreen = CPoint(x, y);
        bool found = false;
        Pnt3 p;
        int f = -1;
        if (waiting) {
            bool hit = false, onDart = false;
            if (m_EditEngine.PickPatchBoundaryPoint(x, y, hit, f, p, onDart)) found = true;
            else if (!onDart) found = m_EditEngine.PickPatchPoint(CPoint(x, y), patch, p, f);
            m_pArrowMesh = &patch;
            m_nArrowPiece = -1;
        } else if (CToyMesh* piece = m_EditEngine.GetPiece(m_nSelPiece)) {
            found = m_EditEngine.PickPatchPoint(CPoint(x, y), *piece, p, f);
            m_pArrowMesh = piece;
            m_nArrowPiece = m_nSelPiece;
        }
        m_bGrainFirstPt = found;
        if (found) {
            m_ptGrainStart = p;
            m_nGrainStartFace = f;
        }
        return;
    }

    CToyMesh* mesh = m_pArrowMesh;
    if (!mesh || m_nGrainStartFace < 0 || m_nGrainStartFace >= mesh->GetFSize()) return;
    CPoint end(x, y);
    if (m_bShiftDown || GetAsyncKeyState(VK_SHIFT) < 0) end = SnapToEightDirections(m_ptGrainStartScreen, end);
    Pnt3 E;
    int fe = -1;
    bool onBoundary = false, found = false;
    if (mesh == &patch) {
        bool hit = false, onDart = false;
        if (m_EditEngine.PickPatchBoundaryPoint(end.x, end.y, hit, fe, E, onDart)) found = onBoundary = true;
        else if (onDart) return;
    }
    if (!found) found = m_EditEngine.PickPatchPoint(end, *mesh, E, fe);
    if (!found || fe < 0 || fe >= mesh->GetFSize()) return;

    const bool ctrl = GetAsyncKeyState(VK_CONTROL) < 0;
    qorb::CGline arrow;
    Pnt3 pts[2] = {m_ptGrainStart, E};
    int faces[2] = {m_nGrainStartFace, fe};
    const bool alongBoundary = onBoundary && !ctrl && IsBoundaryFace(*mesh, m_nGrainStartFace) &&
                               IsBoundaryFace(*mesh, fe) && OnBoundaryEdgeOfFace(*mesh, m_nGrainStartFace, m_ptGrainStart);
    bool made = false;
    if (alongBoundary && arrow.CreateBoundaryArrowTrunck(mesh, pts, faces)) {
        made = true;
        m_EditEngine.BuildArrowHead(mesh, arrow);
    } else {
        // A straight arrow between the two points, its head made with it.
        arrow = qorb::CGline();
        pts[0] = m_ptGrainStart;
        pts[1] = E;
        faces[0] = m_nGrainStartFace;
        faces[1] = fe;
        made = arrow.CreateInnerArrowBy2Pts(mesh, GetViewDirection(), pts, faces, 1);
    }
    if (!made) return;
    mesh->AddAnArrow(arrow);
    success = true;
}

bool CModelView::OnMouseMoveGrainLine(int x, int y) {
    if (m_nGrainStartFace == -1 || !m_bGrainFirstPt) return false;
    bool built = false;
    BuildGrainArrow(x, y, false, built);
    if (!built || !m_pArrowMesh) return false;
    qorb::cvector<qorb::CGline>& arrows = m_pArrowMesh->m_Arrows;
    if (m_nToolMode == TOOL_GRAIN_LINE || m_nArrowIndex == 0) {
        KeepLast(arrows, 1);
    } else if (arrows.size() > 2) {
        arrows.back().headPlacement = arrows[1].headPlacement;
        arrows.erase(arrows.begin() + 1);
    }
    if (CWyDoc* doc = GetDoc()) arrows.back().headPlacement = HeadStyle(*doc);
    m_pArrowMesh->CreateDirOfArrow2D();
    return true;
}

bool CModelView::OnMouseMoveUnwrap(int x, int y) {
    CToyMesh* piece = m_pArrowMesh;
    if (!piece || m_nArrowIndex < 0 || m_nArrowIndex >= int(piece->m_Arrows.size())) return false;
    const CToyMesh& patch = m_EditEngine.m_patchMesh;
    if (patch.GetVSize() != piece->GetVSize() || patch.GetESize() != piece->GetESize()) return false;
    if (!m_bShowGrainLines || (m_nToolMode != TOOL_NONE && m_nToolMode != TOOL_UNWRAP)) return false;
    if (!m_EditEngine.m_selCtrlPtIds.empty() || m_nArrowGrabPart < 0) return false;
    // The piece as it was before the first change of a drag: the undo side of the step that the button
    // up records.
    const bool first = !m_bArrowDragged;
    qorb::cvector<qorb::CGline> arrowsBefore;
    qorb::cvector<_PatternTurnState> turnsBefore;
    if (first) TakeArrowDragStart(arrowsBefore, turnsBefore);
    bool changed = false;
    qorb::cvector<qorb::CGline>& arrows = piece->m_Arrows;
    if (m_nArrowGrabPart == 0) {
        changed = m_EditEngine.AdjustDirectionArrow(x, y, piece, arrows[unsigned(m_nArrowIndex)]);
        if (changed && m_nArrowIndex == 0) arrows.resize(1);
    } else if (m_nArrowGrabPart == 1) {
        const qorb::CGline& a = arrows[unsigned(m_nArrowIndex)];
        m_ptGrainStart = a.endPts[0];
        m_nGrainStartFace = a.endFaces[0];
        if (!WindowOf(m_ptGrainStart, m_ptGrainStartScreen)) m_ptGrainStartScreen = CPoint(x, y);
        m_bGrainFirstPt = true;
        BuildGrainArrow(x, y, true, changed);
        if (changed) {
            if (m_nArrowIndex == 0) {
                KeepLast(arrows, 1);
            } else if (arrows.size() > 2) {
                arrows.back().headPlacement = arrows[1].headPlacement;
                arrows.erase(arrows.begin() + 1);
            }
        }
    }
    if (changed) {
        if (CWyDoc* doc = GetDoc()) {
            arrows.back().headPlacement = HeadStyle(*doc);
            _PendingUndo& pending = doc->State().m_Pending;
            if (first) {
                pending.arrows = {};
                if (!turnsBefore.empty()) pending.arrows.push_back(std::move(arrowsBefore));
                pending.patternTurns = std::move(turnsBefore);
            }
        }
        piece->CreateDirOfArrow2D();
        m_bArrowDragged = true;
    }
    Render();
    return true;
}

bool CModelView::OnLButtonDownInsideArrow(int x, int y, CToyMesh* piece) {
    int face = -1;
    Pnt3 p, dir;
    if (!piece || !m_EditEngine.PickEdgePoint(x, y, &m_EditEngine.m_patchMesh, &face, &p, &dir)) return false;
    m_ptArrowEdgePt = p;
    m_ptArrowEdgeDir = dir;
    m_pArrowEdgePiece = piece;
    m_EditEngine.CreateInsideArrow(x, y, piece);
    ShowStatusMsg();
    Render();
    return true;
}
