#include "ui/doc/DesignFacts.h"

#include "model/ZModel.h"

#include <algorithm>

namespace {

void AddOnce(std::vector<int>& list, int value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

} // namespace

DesignFacts DesignFacts::Of(const qorb::ZModel& model) {
    DesignFacts f;
    for (const qorb::C3DLine& l : model.GetCutLine().clines) {
        if (l.type == qorb::C3DLine::kBoundary) f.boundaryLine = true;
        else if (l.layer != -1) AddOnce(f.plainLineLayers, l.layer);
    }
    f.nonBoundFeatureLine = model.IsExistNonBoundAndFeatureCuttingline();
    const int n = model.GetUnwrappedMeshSize();
    for (int i = 0; i < n; ++i) {
        const qorb::CToyMesh* piece = model.GetUnwrappedMesh(i);
        if (!piece) continue;
        f.grainPiece = f.grainPiece || !piece->m_Arrows.empty();
        f.notchPiece = f.notchPiece || !piece->m_Notch3D.empty();
        f.freehandPiece = f.freehandPiece || !piece->m_PencilLines.empty();
        if (i >= n - 1) continue;  // the work slot
        f.texturedPiece = f.texturedPiece || (piece->IsHasTexFile() && piece->GetTexIdx() != -1);
        const int layer = piece->GetUnwrappedMeshLayerId();
        if (piece->GetLineSize() > 0) AddOnce(f.lineLayers, layer);
        if (piece->m_FeaLinePts.pts2D.size() / 2 > 1) AddOnce(f.featureLineLayers, layer);
    }
    return f;
}

const DesignFacts& DesignFactsCache::Get(const qorb::ZModel* model, unsigned long long serial) {
    Key key;
    key.model = model;
    key.serial = serial;
    if (model) {
        key.lines = model->GetCutLine().clines.size();
        key.pieces = model->GetUnwrappedMeshSize();
    }
    if (m_valid && key == m_key) return m_facts;
    m_facts = model ? DesignFacts::Of(*model) : DesignFacts{};
    m_key = key;
    m_valid = true;
    ++m_walks;
    return m_facts;
}
