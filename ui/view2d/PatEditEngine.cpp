#include "ui/view2d/PatEditEngine.h"

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"

void CPatEditEngine::DeleteTextsOfLayer(int layer) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return;
    for (int i = 0; i < model->GetUnwrappedMeshSize(); ++i)
        if (qorb::CToyMesh* piece = model->GetUnwrappedMesh(i); piece && piece->GetMsLayerId() == layer)
            piece->m_Texts.clear();
}
