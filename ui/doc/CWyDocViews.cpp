// What the document tells its 3D view when the design changes under it.
#include "ui/doc/CWyDoc.h"

void CWyDoc::BindViewsToDesign() {
    if (m_pModelViewHooks) m_pModelViewHooks->BindToDesign();
}

void CWyDoc::SetTextureForMesh(int all) {
    if (m_pModelViewHooks) m_pModelViewHooks->ApplyTextureFile(all != 0);
}
