// The design models a document owns.
#include "model/ZModel.h"
#include "ui/doc/DocState.h"

DocState::DocState() = default;

DocState::~DocState() { FreeModels(); }

qorb::ZModel* DocState::AdoptModel(std::unique_ptr<qorb::ZModel> model) {
    m_pModel = model.get();
    m_Models.push_back(std::move(model));
    return m_pModel;
}

qorb::ZModel* DocState::NewModel() { return AdoptModel(std::make_unique<qorb::ZModel>()); }

void DocState::FreeModels() {
    m_pModel = nullptr;
    m_Models.clear();
}

bool DocState::HasDesign() const {
    if (!m_pModel) return false;
    return m_pModel->m_Model.GetVSize() > 0 || m_pModel->GetUnwrappedMeshSize() > 1 ||
           m_pModel->GetCutLine().clines.size() > 0;
}
