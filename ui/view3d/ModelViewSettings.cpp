// The 3D view's colours and lights in the configuration store, and the layer colours a loaded design
// brings.
#include "sys/InitialFileInfo.h"
#include "ui/view3d/ModelView.h"

void CModelView::LoadViewSettings() {
    m_Colors.Load(_WYConfigure);
    LoadLightList(_WYConfigure, m_Lights);
}

void CModelView::SaveLightSettings() {
    m_Colors.Save(_WYConfigure);
    SaveLightList(_WYConfigure, m_Lights);
}

void CModelView::DocHooks::TakeLayerColors(const qorb::cvector<unsigned long>& colors) {
    // A design without layer colours keeps the lines' colour.
    if (colors.empty()) return;
    view->m_Colors.crDrawLine.clear();
    for (unsigned long c : colors) view->m_Colors.crDrawLine.push_back(COLORREF(c));
}
