// What the document tells its 3D view when the design changes under it.
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

void CWyDoc::BindViewsToDesign() {
    if (!m_pModelView) return;
    m_pModelView->DeleteDisplayLists();
    CModelEditEngine& engine = m_pModelView->GetEditEngine();
    engine.Init(this, m_pModelView);
    engine.InitNotchIds();
    m_pModelView->InitViewData();
}

void CWyDoc::ShowArrivedDesign(bool loaded) {
    if (!m_pModelView) return;
    if (loaded && m_State.m_pModel && !m_State.m_pModel->GetLayersColorVarray().empty()) {
        qorb::cvector<COLORREF>& lines = m_pModelView->m_Colors.crDrawLine;
        lines.clear();
        for (unsigned long c : m_State.m_pModel->GetLayersColorVarray()) lines.push_back(COLORREF(c));
    }
    m_pModelView->ZoomToModel();
}
