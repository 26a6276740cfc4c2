// The knife-pleat tool (command 552, mode 55): two clicks inside the current piece give the centre
// line of a group of parallel knife pleats; it is carried to the outer outline on both sides, the
// free room across it measured, and the knife-pleat dialog edits the pleat record and rebuilds the
// outline. The dialog's result is one undo step (notches when the dialog changed them, lines, pleats).
#include <cmath>

#include "core/geometry/Intersect.h"
#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "qorb/Pnt.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/WrinkleDzDlg.h"
#include "ui/view2d/PatNotchShape.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

using qorb::cvector;
using qorb::Pnt3;

constexpr double kFar = 1000000.0;
constexpr const char* kBadPosition = platform::TrNoop("刀褶的位置不正确！请重试。");

// The nearest crossings of the line through a and b with the piece's lines (dart fold lines passed
// over) ahead of a (ratio >= 0) and behind it, as ratios along a -> b with their lines (-1 for none).
struct Crossings {
    double ahead = kFar, behind = -kFar;
    int aheadLine = -1, behindLine = -1;
};

Crossings Cross(const qorb::CToyMesh& piece, const Pnt3& a, const Pnt3& b) {
    Crossings c;
    for (int i = 0; i < piece.GetLineSize(); ++i) {
        if (piece.IsDartBoundarySpl(i)) continue;
        for (const qorb::Pnt4& s : piece.GetLine(i).segments) {
            double u = 0, t = 0;
            if (!GetTwoLineIntersectRatio(Pnt3(s.x, s.y, 0), Pnt3(s.z, s.w, 0), a, b, u, t)) continue;
            if (u < 0 || u > 1) continue;
            if (t >= 0 && t < c.ahead) c.ahead = t, c.aheadLine = i;
            if (t < 0 && t > c.behind) c.behind = t, c.behindLine = i;
        }
    }
    return c;
}

} // namespace

void CPatView::OnWrinkleDZ() {
    qorb::ZModel* model = GetModel();
    if (!model || model->GetSelUnwrappedMeshIdx() == -1) return;
    FreezePatEditing(true, true);
    qorb::CToyMesh* piece = EditedPiece(model);
    if (!piece) return;
    for (int i = 0; i < piece->GetSplineSize(); ++i)
        if (piece->IsSeamBoundarySpl(i)) {
            AfxMessageBox(platform::Tr("该纸样上存在缝份。请先删除缝份。"), MB_OK);
            return;
        }
    if (!piece->CheckBoundaryValidity()) return;
    toolMode = 55;
    ShowStatusMsg();
    Render();
}

bool CPatView::EditWrinkleDzOnLBDown(CPoint point) {
    selLines.clear();
    ++drawStep;
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return false;
    const int index = model->GetSelUnwrappedMeshIdx();
    model->ClearSelUnwrappedMeshIdxArr();
    if (index <= -1) return false;
    model->AddSelUnwrappedMeshIdx(index);
    qorb::CToyMesh* piece = EditedPiece(model);
    if (!piece || !modelView) return false;
    leftDown = true;
    Pnt3 p = ModelPoint(point);
    if (snapFlag) p = Pnt3(snapPoint.x, snapPoint.y, 0);
    else mousePoint = p;
    auto clearRubber = [this] {
        drawSpline.ClearCtrlPt();
        drawPoints.clear();
        pleatFirstPointSet = pleatSecondPointSet = false;
    };
    if (!pleatFirstPointSet) {
        if (!piece->IsPointInside2D(p)) {
            AfxMessageBox(platform::Tr("刀褶的定位点必须落在纸样的内部。请重试。"), MB_OK);
            clearRubber();
            return false;
        }
        drawPoints.clear();
        drawPoints.push_back(p);
        drawPoints.push_back(p);
        pleatFirstPointSet = true;
        return true;
    }
    if (drawPoints.empty()) {
        clearRubber();
        return false;
    }
    const Pnt3 A = drawPoints[0];
    if (qorb::PlaneDistance(p, A) <= 1.0) return false;
    if (drawPoints.size() != 2) {
        pleatSecondPointSet = false;
        SetCurCursor();
        Render();
        return true;
    }
    drawPoints[1] = p;
    pleatSecondPointSet = true;
    const Pnt3 B = p;

    const Crossings centre = Cross(*piece, A, B);
    const auto outer = [&](int line) { return line >= 0 && line < piece->GetSplineSize() && piece->GetSpline(line).m_LoopId == 0; };
    if (!outer(centre.aheadLine) || !outer(centre.behindLine)) {
        AfxMessageBox(platform::Tr(kBadPosition), MB_OK);
        clearRubber();
        return false;
    }
    const Pnt3 E1 = A + (B - A) * centre.behind, E2 = A + (B - A) * centre.ahead;
    const double len = qorb::PlaneDistance(E1, E2);
    const Pnt3 u = len > 0 ? Pnt3((E1.x - E2.x) / len, (E1.y - E2.y) / len, 0) : Pnt3();
    const Pnt3 n(-u.y, u.x, 0);
    const Crossings across = Cross(*piece, A, A + n);
    // Without a crossing on a side the free room there has no value.
    if (across.aheadLine < 0 || across.behindLine < 0) {
        AfxMessageBox(platform::Tr(kBadPosition), MB_OK);
        clearRubber();
        return false;
    }
    qorb::CWrinkle W;
    W.point0 = A;
    W.firstAnchor = E1;
    W.secondAnchor = E2;
    W.firstLine = centre.behindLine;
    W.secondLine = centre.aheadLine;
    const int N = W.foldCount;
    const double s = W.firstSpacing;
    for (int i = 0; i < N; ++i) {
        const double off = s * (i - (N - 1) / 2.0);
        W.firstEnds.push_back(E1 + n * off);
        W.secondEnds.push_back(E2 + n * off);
    }
    W.point3 = A + n * across.ahead;
    W.point4 = A + n * across.behind;
    const double h = (N - 1) * s / 2;
    W.value3 = qorb::PlaneDistance(A, W.point3) - h;
    W.value4 = qorb::PlaneDistance(A, W.point4) - h;
    wrinkle = W;

    CWrinkleDzDlg dlg;
    dlg.m_pDoc = doc;
    dlg.m_pWrinkle = &wrinkle;
    dlg.m_nCount = N;
    dlg.m_fSpacing1 = float(wrinkle.firstSpacing);
    dlg.m_fSpacing2 = float(wrinkle.secondSpacing);
    dlg.m_fAmount1 = float(wrinkle.width1);
    dlg.m_fAmount2 = float(wrinkle.width2);
    dlg.m_fDistance1 = float(wrinkle.value3);
    dlg.m_fDistance2 = float(wrinkle.value4);
    dlg.m_Render = [this] { Render(); };
    drawSpline.ClearCtrlPt();
    drawPoints.clear();
    pleatFirstPointSet = false;

    CPatEditStep step;
    cvector<int> ids;
    ids.push_back(piece->m_MeshId);
    const bool staged = step.Begin(doc, &modelView->GetEditEngine(), ids, &patternRefresh) &&
                        step.Stage(CPatEditStep::kNotches3D, 8) && step.Stage(CPatEditStep::kNotches2D, 52) &&
                        step.Stage(CPatEditStep::kLines, 46) && step.Stage(CPatEditStep::kWrinkles, 60);
    const INT_PTR answer = staged ? dlg.DoModal() : IDCANCEL;
    piece = EditedPiece(model);
    if (answer == IDOK && piece) {
        piece->m_Wrinkles.push_back(wrinkle);
        // The dialog says which notch lists it emptied: only those join the step.
        DocState& st = doc->State();
        st.m_bMarksChanged = st.m_bKnifePleat[0];
        st.m_bNotchesChanged = st.m_bKnifePleat[1];
        if (step.Commit()) doc->modifyCount += 1;
        UpdateLaidOutPatterns();
    } else {
        // The dialog leaves the piece as it found it (its Cancel only drops the fold-line marks).
        step.Discard();
    }
    toolMode = -1;
    pleatSecondPointSet = false;
    SetCurCursor();
    Render();
    RedrawLayoutView();
    return true;
}
