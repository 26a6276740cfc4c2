// Whole-piece tools started by command: merging the outline curves of a clicked piece into the
// selected one (mode 53, one undo step, code 44), the start of the two-point alignment (mode 54; its
// click is Align2PointOnLButtonDown) and the toggle of the move tool (mode 0).
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

void CPatView::OnPatternMerge() {
    FreezePatEditing(true, true);
    toolMode = 53;
    Render();
}

void CPatView::MergePtnOnLButtonDown(CPoint point) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model || !modelView || model->GetSelUnwrappedMeshIdxArr().empty()) return;
    const int n = model->GetUnwrappedMeshSize() - 1;
    const int s = model->GetSelUnwrappedMeshIdxArr()[0];
    qorb::CToyMesh* target = s >= 0 && s < n ? model->GetUnwrappedMesh(s) : nullptr;
    if (!target) return;
    const int t = editEngine.PickPiece(point, false);
    if (t < 0 || t >= n || t == s) return;
    const qorb::CToyMesh* source = model->GetUnwrappedMesh(t);
    if (!source) return;
    CPatEditStep step;
    qorb::cvector<int> ids;
    ids.push_back(target->m_MeshId);
    if (!step.Begin(doc, &modelView->GetEditEngine(), ids, &patternRefresh)) return;
    step.Stage(CPatEditStep::kLines, 44);
    const qorb::cvector<qorb::CSpline>& splines = source->GetSplineVarray();
    const qorb::cvector<qorb::CLineArray2D>& lines = source->GetLineArr();
    for (unsigned j = 0; j < splines.size(); ++j) {
        target->m_SplineVarray.push_back(splines[j]);
        if (j < lines.size()) {
            target->m_LineArr.push_back(lines[j]);
        } else {
            // The spline and line lists stay parallel even for a source whose lines fell short.
            qorb::CLineArray2D line;
            qorb::CSpline spline = splines[j];
            target->ConvertSpl2Lines(spline, line);
            target->m_LineArr.push_back(line);
        }
    }
    step.Commit();
    toolMode = -1;
    Render();
}

void CPatView::OnPatternAlign2Point() {
    alignPiece = GetSelUnwrappedMeshIdx();
    alignLine = selLines.empty() ? -1 : selLines[0];
    alignPoint = selCtrlIndices.empty() ? -1 : selCtrlIndices[0];
    FreezePatEditing(true, true);
    toolMode = 54;
    Render();
}

void CPatView::OnMeshTranslate() {
    if (toolMode != 0) {
        FreezePatEditing(true, true);
        toolMode = 0;
        pastePending = false;
    } else {
        toolMode = -1;
    }
    drawStep = 0;
    ShowStatusMsg();
    Render();
}
