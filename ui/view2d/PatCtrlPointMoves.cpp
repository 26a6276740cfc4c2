// Moving the selected control points of the current piece: the move itself, the end of a drag in the
// select tool and the arrow-key moves. A drag is one undo step from its release; a run of arrow keys
// is one step from its key's release. A move that changes nothing stages and records nothing.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "platform/WinTypes.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

bool IsArrowKey(unsigned key) { return key >= unsigned(VK_LEFT) && key <= unsigned(VK_DOWN); }

} // namespace

bool CPatView::AdjustSpline(qorb::Pnt3 p) {
    if (selLines.empty() || selCtrlIndices.empty()) return false;
    CWyDoc* doc = GetDocument();
    if (!doc || !modelView || !m_gl.Initialized()) return false;
    int wx = 0, wy = 0;
    {
        m_gl.BeginScene();
        SetProjection();
        double depth = 0;
        m_gl.Conv3Dto2D(&wx, &wy, &depth, &p);
        m_gl.EndScene();
    }
    if (leftDown && std::abs(wx - lastLeftDown.x) + std::abs(wy - lastLeftDown.y) < 4) return false;
    qorb::CToyMesh* piece = CurrentSelectedPiece();
    if (!piece || !piece->m_bShow) return false;

    // A drag's step is the drag's; a key run's is kept open until its key goes up.
    CPatEditStep& step = leftDown ? dragStep : keyMoveStep;
    const bool opened = !step.IsOpen();
    if (opened) {
        if (!step.Begin(doc, &modelView->GetEditEngine(), qorb::cvector<int>(1, piece->m_MeshId), &patternRefresh))
            return false;
    } else {
        bool ours = false;
        for (int id : step.GetPieceIds()) ours = ours || id == piece->m_MeshId;
        if (!ours) return false;
    }
    step.Stage(CPatEditStep::kLines, 46);
    step.StageNotches();
    auto giveUp = [&]() {
        if (opened) step.Rollback();
        return false;
    };

    const qorb::cvector<qorb::CSpline> splinesBefore = piece->GetSplineVarray();
    const qorb::cvector<qorb::CLineArray2D> linesBefore = piece->GetLineArr();
    const qorb::cvector<int> ctrlBefore = selCtrlIndices;
    if (!editEngine.MoveCtrlPointsTo(piece, p, selLines, selCtrlIndices)) return giveUp();

    const int count = std::min(piece->GetSplineSize(), piece->GetLineSize());
    auto valid = [&](int s) { return s >= 0 && s < count; };
    bool covers = false;
    for (int s : selLines) {
        if (!valid(s)) continue;
        piece->ConvertSpl2Lines(piece->GetSpline(s), piece->GetLine(s));
        piece->GetLine(s).direction = -1;
        if (piece->GetSpline(s).GetMode() == 0) covers = covers || editEngine.IsSplineCoveredByLine(s, piece);
    }
    if (covers) {
        // A straight line laid along another is no move: everything goes back as it was.
        piece->GetSplineVarray() = splinesBefore;
        piece->GetLineArr() = linesBefore;
        selCtrlIndices = ctrlBefore;
        return giveUp();
    }
    dragged = ctrlPointsMoving = false;
    DocState& st = doc->State();
    const double tolerance = doc->GetUnitScale() * doc->GetMeshScale();
    for (int s : selLines) {
        if (!valid(s)) continue;
        // The piece's updates answer true for any notch of the piece; only those on the line move.
        const bool marks = std::any_of(piece->m_Notch3D.begin(), piece->m_Notch3D.end(),
                                       [&](const qorb::CNotch3D& n) { return n.id2D == s; });
        const bool notches = std::any_of(piece->m_Notch2D.begin(), piece->m_Notch2D.end(),
                                         [&](const qorb::CNotch2D& n) { return n.lineIndex == s; });
        if (piece->UpdateMarkOnMoveLine(s) && marks) st.m_bMarksChanged = true;
        if (piece->Update2DNotchOnMoveLine(s, tolerance) && notches) st.m_bNotchesChanged = true;
    }
    doc->modifyCount += 1;
    selCtrlPoints.clear();
    for (unsigned k = 0; k < selCtrlIndices.size() && k < selLines.size(); ++k) {
        const int s = selLines[k], c = selCtrlIndices[k];
        if (s >= 0 && s < piece->GetSplineSize() && c >= 0 && c < piece->GetSpline(s).size())
            selCtrlPoints.push_back(piece->GetSpline(s).p(c));
    }
    drawSpline.ClearCtrlPt();
    drawPoints.clear();
    return true;
}

bool CPatView::AdjustSplineOnLBUp(CPoint point) {
    const qorb::Pnt3 q = ModelPoint(point);
    qorb::CToyMesh* piece = CurrentSelectedPiece();
    CWyDoc* doc = GetDocument();
    bool stay = true;
    qorb::Pnt3 target = q;
    if (piece && doc) {
        if (!snapFlag) {
            const double d = std::hypot(q.x - dragStartPoint.x, q.y - dragStartPoint.y);
            stay = d < pointSize + doc->GetPickRange() && !dragged;
        } else if (!snapCtlPntFlag) {
            stay = false;
            target = snapPoint;
        } else {
            stay = editEngine.IsOnNeighbourCtrlPoint(snapPoint, piece, selLines, selCtrlIndices);
            target = snapPoint;
        }
    }
    if (!stay && AdjustSpline(target)) {
        // The move staged the piece; the release records it with the notch lists that followed.
        dragStep.Commit();
        UpdateLaidOutPatterns();
    }
    if (stay && dragged) {
        selLines.clear();
        selCtrlIndices.clear();
        selCtrlPoints.clear();
        ctrlPointsMoving = false;
    }
    snapFlag = dragged = false;
    Render();
    return true;
}

void CPatView::MoveCtrlPOnKeyDown(unsigned key) {
    if (selCtrlPoints.empty() || leftDown || !m_gl.Initialized()) return;
    CWyDoc* doc = GetDocument();
    qorb::CToyMesh* piece = CurrentSelectedPiece();
    if (!doc || !piece) return;
    const qorb::Pnt3 P = selCtrlPoints.back();
    auto windowOf = [&](const qorb::Pnt3& m, int (&out)[2]) {
        qorb::Pnt3 w;
        m_gl.Conv3Dto2D(&w, &m);
        out[0] = int(w.x + 0.5);
        out[1] = int(w.y + 0.5);
    };
    const int step = toolMode == 42 && seamJunctionPicked ? kSeamJunctionKeyStep : keyStep;
    qorb::Pnt3 D;
    m_gl.BeginScene();
    SetProjection();
    windowOf(P, keyMoveWindowPoint);
    {
        int origin[2];
        windowOf(qorb::Pnt3(0, 0, 0), origin);
        const qorb::Pnt3 o = m_gl.Conv2Dto3D(origin[0], origin[1], qorb::Pnt3(0, 0, 0));
        const qorb::Pnt3 s = m_gl.Conv2Dto3D(origin[0] + step, origin[1] - step, qorb::Pnt3(0, 0, 0));
        D = qorb::Pnt3(s.x - o.x, s.y - o.y, 0);
    }
    m_gl.EndScene();
    if (keyMoveRestart) {
        keyMoveRestart = false;
        keyMoveOffset = qorb::Pnt3(0, 0, 0);
        keyMoveBase = P;
    }
    if (selLines.empty() || !IsArrowKey(key)) return;
    switch (key) {
    case VK_LEFT: keyMoveOffset.x -= D.x; break;
    case VK_RIGHT: keyMoveOffset.x += D.x; break;
    case VK_UP: keyMoveOffset.y += D.y; break;
    default: keyMoveOffset.y -= D.y; break;
    }
    snapFlag = snapCtlPntFlag = false;
    qorb::Pnt3 T(keyMoveBase.x + keyMoveOffset.x, keyMoveBase.y + keyMoveOffset.y, P.z);
    if (shiftDown && doc->State().m_bSnap) {
        m_gl.BeginScene();
        SetProjection();
        windowOf(T, keyMoveWindowPoint);
        m_gl.EndScene();
        const CPoint at(keyMoveWindowPoint[0], keyMoveWindowPoint[1]);
        const int s = editEngine.PickSpline(at, showGeneratedLines, piece);
        if (s >= 0 && std::find(selLines.begin(), selLines.end(), s) == selLines.end()) {
            bool found = false, ctrl = true;
            qorb::Pnt3 snap;
            if (const int c = editEngine.PickSplineCtrlPoint(at, piece, s); c >= 0 && c < piece->GetSpline(s).size()) {
                snap = piece->GetSpline(s).p(c);
                found = true;
            } else if (const int v = editEngine.PickLinePoint(at, piece, s);
                       v >= 0 && s < piece->GetLineSize() && v < int(piece->GetLine(s).divPoints.size())) {
                snap = piece->GetLine(s).divPoints[v];
                found = true;
            } else {
                int seg = -1;
                found = editEngine.SnapToSplineLine(at, piece, s, snap, seg, false);
                ctrl = false;
            }
            if (found) {
                snapPoint = snap;
                snapCtlPntFlag = ctrl;
                snapFlag = true;
                T = snap;
            }
        }
    }
    AdjustSpline(T);
    ShowStatusCoordinateInfo(T);
    ctrlPointsMoving = true;
    if (!selCtrlPoints.empty()) dragStartPoint = mousePoint = selCtrlPoints.back();
    Render();
}

void CPatView::MoveSplineOnKeyDown(unsigned key) {
    if (selLines.empty()) return;
    MoveCtrlPOnKeyDown(key);
}
