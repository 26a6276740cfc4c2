// Copies dragged from the layout pane onto the sheet: the copy follows the pointer over the 2D view
// and is placed by the layout when the button comes up there; a copy moved on the sheet itself is
// placed again where it was let go.
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/frame/LayoutView.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

qorb::Pnt3 BoxCentre(qorb::CPattern& p) {
    p.m_bBoxValid = false;
    p.CalBox();
    return qorb::Pnt3((p.m_Box[0] + p.m_Box[2]) / 2, (p.m_Box[1] + p.m_Box[3]) / 2, 0);
}

}  // namespace

CLayoutView* CPatView::LayoutPane() const { return dynamic_cast<CLayoutView*>(layoutView); }

int CPatView::DraggedLayoutCopy() const {
    const CLayoutView* pane = LayoutPane();
    qorb::ZModel* model = GetModel();
    if (!layoutMode || !pane || !model || !pane->m_bPreviewShown) return -1;
    const int source = pane->m_nPreviewSource;
    if (source < 0 || source >= model->GetPatternCount()) return -1;
    const int id = model->GetPattern(source).m_MeshId;
    for (int i = 0; i < int(model->m_LayoutPatterns.size()); ++i)
        if (model->m_LayoutPatterns[size_t(i)].m_MeshId == id) return i;
    return -1;
}

bool CPatView::DragLayoutCopyOnMouseMove(const qorb::Pnt3& p) {
    const int copy = DraggedLayoutCopy();
    if (copy < 0) return false;
    CLayoutView* pane = LayoutPane();
    // Over the sheet the pane stops drawing its own preview: one frame of the pane when that changes,
    // none for the moves after it.
    if (pane->m_bPreviewDragged) {
        pane->m_bPreviewDragged = false;
        pane->Render();
    }
    qorb::CPattern& pattern = GetModel()->m_LayoutPatterns[size_t(copy)];
    const qorb::Pnt3 c = BoxCentre(pattern);
    pattern.Translate(qorb::Pnt3(p.x - c.x, p.y - c.y, p.z));
    Render();
    return true;
}

bool CPatView::DropLayoutCopyOnLBUp() {
    CLayoutView* pane = LayoutPane();
    const int copy = DraggedLayoutCopy();
    if (copy < 0 || !pane->m_bLButtonDown) return false;
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDocument();
    pane->m_bPreviewShown = false;
    pane->m_bLButtonDown = false;
    qorb::CPattern& source = model->GetPattern(pane->m_nPreviewSource);
    // An overlapping drop stays where the sheet's edges put it and still counts as placed.
    model->CreatePL(copy);
    ShowLayoutFigures();
    if (source.m_LayoutNum > 0) --source.m_LayoutNum;
    model->ClearSelUnwrappedMeshIdxArr();
    const int id = model->m_LayoutPatterns[size_t(copy)].m_MeshId;
    for (qorb::CPattern& p : model->m_LayoutPatterns) p.m_bSelected = p.m_MeshId == id;
    if (modelView && doc) modelView->GetEditEngine().m_undo.Reset(doc);
    if (doc) doc->modifyCount += 1;
    Render();
    pane->Render();
    return true;
}

void CPatView::ReplaceMovedLayoutCopy() {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDocument();
    if (!model || !doc) return;
    // The shift goes with the move's undo step; a stale one must not.
    doc->State().m_LayoutShift = qorb::Pnt3();
    // With several copies moved together one step cannot give back a shift of only one of them, so
    // only a copy moved alone is placed again.
    int moved = -1;
    for (int i = 0; i < int(model->m_LayoutPatterns.size()); ++i) {
        if (!model->m_LayoutPatterns[size_t(i)].m_bSelected) continue;
        if (moved >= 0) return;
        moved = i;
    }
    if (moved < 0) return;
    qorb::CPattern& pattern = model->m_LayoutPatterns[size_t(moved)];
    const qorb::Pnt3 before = BoxCentre(pattern);
    model->CreatePL(moved);
    const qorb::Pnt3 after = BoxCentre(pattern);
    doc->State().m_LayoutShift = qorb::Pnt3(after.x - before.x, after.y - before.y, 0);
    ShowLayoutFigures();
}
