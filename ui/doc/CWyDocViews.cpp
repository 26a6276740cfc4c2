// What the document tells its 3D view when the design changes under it.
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
