// The 2D engine's queries of the text labels on pieces.
#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatEditEngine.h"
#include "ui/view2d/PatView.h"

// Every label of every shown piece is asked through IsSelected, even after one has answered yes,
// because that test stands before the hit check; swapping the two would skip the call for later
// labels. Only the first hit, in piece and then label order, sets the view's drag point.
bool CPatEditEngine::PickTextAtCursor(CPoint point) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView || model->GetUnwrappedMeshSize() < 1) return false;
    qorb::Pnt3 c;
    if (!CursorModelPoint(point, c)) return false;
    bool hit = false;
    for (int i = 0; i < model->GetUnwrappedMeshSize(); ++i) {
        qorb::CToyMesh* piece = model->GetUnwrappedMesh(i);
        if (!piece || !model->IsLayerShow(piece->GetUnwrappedMeshLayerId())) continue;
        for (qorb::C2DText& t : piece->m_Texts) {
            if (!t.IsSelected(c) || hit) continue;
            hit = true;
            m_pView->textDragPoint = c;
        }
    }
    return hit;
}

// Labels on hidden layers count too; without a document or model the count is 0.
int CPatEditEngine::GetTextCount() const {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return 0;
    int n = 0;
    for (int i = 0; i < model->GetUnwrappedMeshSize(); ++i)
        if (const qorb::CToyMesh* piece = model->GetUnwrappedMesh(i)) n += int(piece->m_Texts.size());
    return n;
}

void CPatEditEngine::AddText(qorb::cvector<qorb::C2DText>& list, const qorb::C2DText& label) { list.push_back(label); }
