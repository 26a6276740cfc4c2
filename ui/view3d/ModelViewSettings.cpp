// The 3D view's colours and lights in the configuration store.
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
