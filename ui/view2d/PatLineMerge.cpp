// Merging picked lines of a piece into one (mode 6) and deleting a control point of the picked line
// (mode 4). Each change is one undo step through CPatEditStep; a refused merge or deletion puts the
// piece back and records nothing.
#include <algorithm>
#include <functional>

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

// Two lines closer than this at a point meet there.
constexpr double kMeetTolerance = 0.001;

// Repeated entries keep only their last place, the others their order: {3, 5, 3} gives {5, 3}.
qorb::cvector<int> WithoutRepeats(const qorb::cvector<int>& lines) {
    qorb::cvector<int> out;
    for (unsigned i = 0; i < lines.size(); ++i)
        if (std::find(lines.begin() + i + 1, lines.end(), lines[i]) == lines.end()) out.push_back(lines[i]);
    return out;
}

} // namespace

bool CPatView::MergeMultiSplines() {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDocument();
    if (!model || model->GetSelUnwrappedMeshIdxArr().size() != 1) return false;
    const int index = model->GetSelUnwrappedMeshIdxArr()[0];
    if (index < 0 || index + 1 >= model->GetUnwrappedMeshSize() || !doc || !modelView) return true;
    qorb::CToyMesh* piece = model->GetUnwrappedMesh(index);
    if (!piece) return true;
    selLines = WithoutRepeats(selLines);
    if (selLines.size() < 2) return true;
    const int lastPicked = selLines.back();

    CPatEditStep step;
    if (!step.Begin(doc, &modelView->GetEditEngine(), qorb::cvector<int>(1, piece->m_MeshId), &patternRefresh))
        return true;
    // The list the history gets runs 8, 52, 45: the staging order.
    step.Stage(CPatEditStep::kNotches3D, 8);
    step.Stage(CPatEditStep::kNotches2D, 52);
    step.Stage(CPatEditStep::kLines, 45);
    qorb::cvector<int> picked = selLines;
    if (!piece->ConvertSpls2One(picked, 1)) {
        step.Rollback();
        selLines.clear();
        selLines.push_back(lastPicked);
        return true;
    }
    qorb::cvector<int> highestFirst = selLines;
    std::sort(highestFirst.begin(), highestFirst.end(), std::greater<int>());
    // The piece's updates answer true for any notch of the piece; the lists change only where a
    // notch sits on a removed line or on one after it.
    const int lowest = highestFirst.back();
    const bool marks = std::any_of(piece->m_Notch3D.begin(), piece->m_Notch3D.end(),
                                   [&](const qorb::CNotch3D& n) { return n.id2D >= lowest; });
    const bool notches = std::any_of(piece->m_Notch2D.begin(), piece->m_Notch2D.end(),
                                     [&](const qorb::CNotch2D& n) { return n.lineIndex >= lowest; });
    DocState& st = doc->State();
    for (int i : highestFirst) {
        if (piece->UpdateMarkOnDelLine(i) && marks) st.m_bMarksChanged = true;
        if (piece->Update2DNotchOnDelLine(i) && notches) st.m_bNotchesChanged = true;
    }
    step.Commit();
    doc->modifyCount += 1;
    selLines.clear();
    selLines.push_back(piece->GetSplineSize() - 1);
    UpdateLaidOutPatterns();
    Render();
    return true;
}

bool CPatView::MergeSplOnLBDown(CPoint point) {
    qorb::ZModel* model = GetModel();
    if (!model) return false;
    const int index = model->GetSelUnwrappedMeshIdx();
    model->ClearSelUnwrappedMeshIdxArr();
    if (index == -1) return false;
    model->AddSelUnwrappedMeshIdx(index);
    leftDown = true;
    qorb::CToyMesh* piece = index >= 0 && index + 1 < model->GetUnwrappedMeshSize() ? model->GetUnwrappedMesh(index) : nullptr;
    const int s = piece ? editEngine.PickSpline(point, showGeneratedLines, piece) : -1;
    if (s == -1) {
        if (shiftDown && selCtrlPoints.empty()) selLines.clear();
        editEngine.m_nCurIndex = -1;
    } else {
        if (std::find(selLines.begin(), selLines.end(), s) == selLines.end()) selLines.push_back(s);
        MergeMultiSplines();
        editEngine.m_nCurIndex = s;
    }
    SetCurCursor();
    Render();
    RedrawModelView();
    ShowStatusMsg();
    return true;
}

bool CPatView::DelSplCtrlPntOnLBDown(CPoint point) {
    const qorb::cvector<int> before = selLines;
    selLines.clear();
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDocument();
    if (!model || !doc) return false;
    const int index = model->GetSelUnwrappedMeshIdx();
    model->ClearSelUnwrappedMeshIdxArr();
    if (index == -1) return false;
    model->AddSelUnwrappedMeshIdx(index);
    leftDown = true;
    qorb::CToyMesh* piece = index >= 0 && index + 1 < model->GetUnwrappedMeshSize() ? model->GetUnwrappedMesh(index) : nullptr;
    if (!piece) return false;
    qorb::Pnt3 P = ModelPoint(point);
    selCtrlIndices.clear();
    const bool picked = editEngine.PickSplinesByCtrlPoint(point, piece, true, selLines, selCtrlIndices, showGeneratedLines, false);
    if (!before.empty() && picked && !selLines.empty()) {
        if (std::find(selLines.begin(), selLines.end(), before[0]) == selLines.end()) {
            // A control point of another line: the pick stays.
            selLines = before;
            return false;
        }
        if (!selCtrlIndices.empty()) {
            const int s = selLines[0], c = selCtrlIndices[0];
            if (s >= 0 && s < piece->GetSplineSize() && c >= 0 && c < piece->GetSpline(s).size()) P = piece->GetSpline(s).p(c);
        }
        P.z = 0;
        selCtrlIndices.clear();
        editEngine.m_nCurIndex = -1;
        drawSpline.ClearCtrlPt();
        drawPoints.clear();
        selCtrlPoints.clear();

        // The lines with a control point at P: two of them are joined there.
        int meeting = 0;
        for (int s = 0; s < piece->GetSplineSize(); ++s) {
            const auto& pts = piece->GetSpline(s).GetCtrlPointArr();
            if (std::any_of(pts.begin(), pts.end(), [&](const qorb::Pnt3& q) { return (q - P).GetLength() < kMeetTolerance; }))
                ++meeting;
        }
        CPatEditStep step;
        bool deleted = false;
        if (modelView &&
            step.Begin(doc, &modelView->GetEditEngine(), qorb::cvector<int>(1, piece->m_MeshId), &patternRefresh)) {
            step.Stage(CPatEditStep::kLines, 46);
            step.StageNotches();
            step.Stage(CPatEditStep::kButtonHoles, 59);
            deleted = piece->DeleteSplineCtrlPt(P, doc->GetUnitScale() * doc->GetMeshScale());
            if (deleted) {
                // The piece moved its marks and notches with the lines: both lists go with the step.
                doc->State().m_bMarksChanged = doc->State().m_bNotchesChanged = true;
                deleted = step.Commit();
            } else {
                step.Rollback();
            }
        }
        if (deleted) {
            doc->modifyCount += 1;
            if (meeting >= 2) {
                selLines.clear();
                selLines.push_back(piece->GetSplineSize() - 1);
            } else {
                selLines = before;
            }
            UpdateLaidOutPatterns();
        } else {
            selLines = before;
        }
        selCtrlPoints.clear();
        ctrlPointsMoving = false;
        SetCurCursor();
        Render();
        RedrawModelView();
        ShowStatusMsg();
        return true;
    }
    const int s = editEngine.PickSpline(point, showGeneratedLines, piece);
    if (s >= 0) {
        selLines.clear();
        selCtrlPoints.clear();
        selLines.push_back(s);
        editEngine.m_nCurIndex = s;
    }
    return false;
}
