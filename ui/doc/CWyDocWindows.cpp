// The document's calls on its window, and the texture displacement the undo history uses.
#include <cmath>

#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/DocWindows.h"

bool CWyDoc::IsModelViewActive() const { return m_pWindows && m_pWindows->IsModelViewActive(); }

bool CWyDoc::IsPatViewActive() const { return m_pWindows && m_pWindows->IsPatViewActive(); }

void CWyDoc::SetModelViewActive() {
    if (m_pWindows) m_pWindows->SetModelViewActive();
}

void CWyDoc::SetPatViewActive() {
    if (m_pWindows) m_pWindows->SetPatViewActive();
}

void CWyDoc::OnShowTexturetoolbar() {
    if (m_pWindows) m_pWindows->ShowTextureToolbar();
}

bool CWyDoc::ConvertXYDisToUVDis(qorb::CToyMesh* piece, qorb::Pnt3 d, qorb::Pnt3& uv) const {
    const qorb::ZModel* model = GetModel();
    if (!piece || !model) return false;
    // The texture coordinates are the pattern positions over the whole texture length.
    const double length = std::floor(model->m_TexLength);
    if (!(length >= 1)) return false;
    uv = qorb::Pnt3(d.x / length, -d.y / length, 0);
    return true;
}
