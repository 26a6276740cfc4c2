// The 2D view's measurement queries and resets, the marks taken along with moved pieces, and the
// reset of its clipboard.
#include <algorithm>

#include "model/ZModel.h"
#include "ui/view2d/PatView.h"

bool CPatView::IsEnableMeasure() const {
    qorb::ZModel* model = GetModel();
    return model && model->GetUnwrappedMeshSize() > 1;
}

void CPatView::HideRulerDialog() {
    rulerState = 0;
    measure.rulerComplete = false;
    measure.linePointSet[0] = measure.linePointSet[1] = false;
}

void CPatView::MoveMeasureMarks(const std::function<void(qorb::Pnt3&)>& map, bool everyPiece) {
    auto segment = [&](qorb::Pnt4& s) {
        qorb::Pnt3 a(s.x, s.y, 0), b(s.z, s.w, 0);
        map(a);
        map(b);
        s = qorb::Pnt4(a.x, a.y, b.x, b.y);
    };
    for (qorb::Pnt4& s : measure.segments) segment(s);
    for (qorb::Pnt3& q : measure.points) map(q);
    for (qorb::Pnt3& q : measure.linePoints) map(q);
    qorb::Pnt3 at = measureTextLabel.GetPosition();
    map(at);
    measureTextLabel.SetPosition(at);
    // A record goes with its piece; one of no piece stays where it is.
    qorb::ZModel* model = GetModel();
    if (!model) return;
    const int current = model->GetSelUnwrappedMeshIdx();
    const qorb::cvector<int>& selected = model->GetSelUnwrappedMeshIdxArr();
    auto moves = [&](int piece) {
        return piece >= 0 && (everyPiece || piece == current ||
                              std::find(selected.begin(), selected.end(), piece) != selected.end());
    };
    for (qorb::cvector<_LineLengthInfo>* records : {&lengthRecords, &splineLengthLabels})
        for (_LineLengthInfo& r : *records) {
            if (!moves(r.pieceIndex)) continue;
            map(r.position);
            for (qorb::Pnt4& s : r.segments) segment(s);
        }
}

void CPatView::Freeze2DCopyAndPaste() {
    copiedPieces.clear();
    cutPieces.clear();
    pastePending = pasteContinue = false;
    clipboardMesh.ZBaseMesh::clear();
    // The piece's own 2D lines outlive the mesh's clear; without this a paste would still find them.
    clipboardFilled = false;
    pastePreview.clear();
}
