#include "ui/edit3d/ModelEditEngine.h"

#include <algorithm>

#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"

CModelEditEngine::CModelEditEngine() = default;

CModelEditEngine::~CModelEditEngine() = default;

void CModelEditEngine::Init(CWyDoc* pDoc, CModelView* pView) {
    m_pView = pView;
    m_pDoc = pDoc;
    m_selCLines.clear();
    m_selCtrlPtIds.clear();
    m_selLinkDirs.clear();
    m_patchMesh.clear();
}

void CModelEditEngine::InitNotchIds() {
    m_lastNotch2DId = -1;
    m_lastNotch3DId = -1;
    if (!m_pDoc || !m_pDoc->GetModel()) return;
    // The last entry of the piece list is the work slot, no piece.
    const int n = m_pDoc->GetUnwrappedMeshSize();
    for (int i = 0; i + 1 < n; ++i) {
        const qorb::CToyMesh* piece = m_pDoc->GetUnwrappedMesh(i);
        if (!piece) continue;
        for (const qorb::CNotch3D& notch : piece->m_Notch3D) {
            m_lastNotch2DId = std::max(m_lastNotch2DId, notch.markId);
            m_lastNotch3DId = std::max(m_lastNotch3DId, notch.groupId);
        }
    }
}
