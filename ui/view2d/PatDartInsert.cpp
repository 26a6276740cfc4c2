// The insertion tool (mode 60): darts or pleats spread along the clicked line of the current piece
// through the insertion dialog and its live preview. The line is replaced by its parts between the
// openings and, by kind, the darts' legs and caps, the pleats' lines and one pleat record, or the
// line taken in; one undo step (code 44, with 60 for pleats).
#include <cmath>

#include "core/geometry/Polyline.h"
#include "core/piece/CToyMesh.h"
#include "core/piece/CWrinkle.h"
#include "model/ZModel.h"
#include "qorb/Pnt.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/InsertDartWrinkleDlg.h"
#include "ui/view2d/PatNotchShape.h"
#include "ui/view2d/PatView.h"
#include "ui/view2d/PieceLineAdd.h"
#include "ui/view3d/ModelView.h"

namespace {

using qorb::cvector;
using qorb::Pnt3;

constexpr float kLineEnd = 0.02f;

// The points SimplifyLines keeps of the polyline, the polyline itself should it keep fewer than two.
cvector<Pnt3> Simplified(const cvector<Pnt3>& pts, double first, double tol) {
    cvector<Pnt3> out;
    if (!SimplifyLines(pts, out, first, tol) || out.size() < 2) out = pts;
    return out;
}

} // namespace

bool CPatView::InsertDartAndWrinkle(CPoint point) {
    const int s = PickDartToolLine(point);
    qorb::CToyMesh* piece = EditedPiece(GetModel());
    if (s < 0 || !piece || piece->IsSeamBoundarySpl(s)) return false;
    const Pnt3 A = piece->GetSpline(s).p(0), B = piece->GetSpline(s).pBack();
    bool linked = false;
    for (int j = 0; j < piece->GetSplineSize() && !linked; ++j) {
        if (j == s || piece->GetSpline(j).size() == 0) continue;
        const Pnt3 C = piece->GetSpline(j).p(0), D = piece->GetSpline(j).pBack();
        linked = qorb::PlaneDistance(A, C) < kLineEnd || qorb::PlaneDistance(A, D) < kLineEnd || qorb::PlaneDistance(B, C) < kLineEnd || qorb::PlaneDistance(B, D) < kLineEnd;
    }
    if (!linked) {
        toolMode = -1;
        selLines.clear();
        Render();
        return true;
    }
    if (InsertWrinkleOnLine()) {
        toolMode = -1;
        selLines.clear();
    }
    Render();
    return true;
}

bool CPatView::InsertWrinkleOnLine() {
    CWyDoc* doc = GetDocument();
    qorb::CToyMesh* piece = EditedPiece(GetModel());
    if (!doc || !piece || !modelView || selLines.size() != 1) return false;
    const int b = selLines[0];
    if (b < 0 || b >= piece->GetSplineSize() || b >= piece->GetLineSize() || piece->IsSeamBoundarySpl(b)) return false;
    auto endPreview = [this] {
        dartInsertOutline.clear();
        dartInsertShapes.clear();
        dartInsertPreview = false;
    };
    dartInsertParam = 1;
    dartInsertPreview = true;
    CreateDartsOnLines(b, 5, 0.0f, 50.0f);

    CInsertDartWrinkleDlg dlg;
    dlg.m_pDoc = doc;
    dlg.m_nNumber = 5;
    dlg.m_fLength = 50.0f;
    dlg.m_fWidth = 0.0f;
    dlg.m_fTotalWidth = 0.0f;
    dlg.m_CreateDarts = [this](int count, float width, float length) {
        return !selLines.empty() && CreateDartsOnLines(selLines[0], count, width, length);
    };
    dlg.m_SetDartType = [this](int kind) { dartInsertParam = kind; };
    dlg.m_Render = [this] { Render(); };
    dialogStepRunning = true;
    Render();
    const INT_PTR answer = dlg.DoModal();
    dialogStepRunning = false;
    doc->SetPatViewActive();
    if (answer != IDOK) {
        endPreview();
        return false;
    }
    const int N = dlg.m_nNumber;
    const float l = dlg.m_fLength, w = dlg.m_fWidth;
    dartInsertParam = dlg.m_nType;
    if (N < 1 || N > CInsertDartWrinkleDlg::kMaxCount || double(w) < 0.01 || w > l) {
        endPreview();
        return false;
    }
    dartInsertPreview = false;
    piece = EditedPiece(GetModel());
    if (!piece || b >= piece->GetSplineSize() || !CreateDartsOnLines(b, N, w, l) ||
        int(dartInsertShapes.size()) != N || int(dartInsertOutline.size()) < N + 1) {
        endPreview();
        return false;
    }
    const int kind = dartInsertParam;
    const Pnt3 E = piece->GetSpline(b).pBack();
    CPatEditStep step;
    cvector<int> ids;
    ids.push_back(piece->m_MeshId);
    // The notch lists are recorded only when the removal of the replaced line changes them.
    if (!step.Begin(doc, &modelView->GetEditEngine(), ids, &patternRefresh) || !step.Stage(CPatEditStep::kLines, 44) ||
        (kind == 2 && !step.Stage(CPatEditStep::kWrinkles, 60)) || !step.Stage(CPatEditStep::kNotches3D, 8) ||
        !step.Stage(CPatEditStep::kNotches2D, 52)) {
        step.Rollback();
        endPreview();
        return false;
    }
    if (kind == 1 || kind == 2) {
        for (int k = 0; k <= N; ++k) {
            cvector<Pnt3> pts = Simplified(dartInsertOutline[k], 10.0, 0.3f);
            if (k == N) pts.back() = E;
            AddOpenLine(*piece, pts);
        }
    }
    if (kind == 1) {
        for (const cvector<Pnt3>& r : dartInsertShapes) {
            if (r.size() < 4) continue;
            AddTwoPointLine(*piece, r[0], r[2]);
            AddTwoPointLine(*piece, r[1], r[2]);
            AddTwoPointLine(*piece, r[0], r[3]);
            AddTwoPointLine(*piece, r[1], r[3]);
        }
    } else if (kind == 2) {
        qorb::CWrinkle pleat;
        pleat.kind = 4;
        pleat.inserted = true;
        pleat.firstResults.resize(2 * N);
        pleat.secondResults.resize(2 * N);
        for (int k = 0; k < N; ++k) {
            const cvector<Pnt3>& r = dartInsertShapes[k];
            if (r.size() < 5) continue;
            AddTwoPointLine(*piece, r[0], r[4]);
            AddTwoPointLine(*piece, r[1], r[4]);
            pleat.firstResults[2 * k] = r[0];
            pleat.firstResults[2 * k + 1] = r[1];
            pleat.secondResults[2 * k] = r[2];
            pleat.secondResults[2 * k + 1] = r[3];
        }
        piece->m_Wrinkles.push_back(pleat);
    } else if (kind == 3 && int(dartInsertOutline.size()) > N + 1) {
        cvector<Pnt3> pts = Simplified(dartInsertOutline.back(), 30.0, 0.8f);
        pts.back() = E;
        AddOpenLine(*piece, pts);
    }
    // The replaced line goes; the later lines move down one, and the notches follow them as they do
    // any deleted line: those on the replaced line go, those on later lines name their new index.
    DocState& st = doc->State();
    if (piece->UpdateMarkOnDelLine(b)) st.m_bMarksChanged = true;
    if (piece->Update2DNotchOnDelLine(b)) st.m_bNotchesChanged = true;
    piece->m_SplineVarray.erase(piece->m_SplineVarray.begin() + b);
    piece->m_LineArr.erase(piece->m_LineArr.begin() + b);
    selLines.clear();
    selCtrlIndices.clear();
    ctrlPointsMoving = false;
    step.Commit();
    UpdateLaidOutPatterns();
    dartInsertOutline.clear();
    dartInsertShapes.clear();
    Render();
    RedrawLayoutView();
    return true;
}
