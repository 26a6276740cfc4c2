#include "ui/view2d/PatternRefresh.h"

#include <unordered_map>

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"

int CPatternRefresh::Refresh(qorb::ZModel& model) {
    // The piece of each id, as the model's own lookup finds it (the first piece with the id).
    std::unordered_map<int, qorb::CToyMesh*> byId;
    for (int i = model.GetUnwrappedMeshSize() - 1; i >= 0; --i)
        if (qorb::CToyMesh* m = model.GetUnwrappedMesh(i)) byId[m->m_MeshId] = m;
    int rebuilt = 0;
    bool anyPiece = false;
    for (int k = 0; k < model.GetPatternCount(); ++k) {
        auto it = byId.find(model.GetPattern(k).m_MeshId);
        if (it == byId.end()) continue;
        anyPiece = true;
        if (!IsChanged(it->first)) continue;
        model.UpdateXPattern(k, it->second, false);
        ++rebuilt;
    }
    if (anyPiece) model.AdjustXPatPosition();
    m_bAll = false;
    m_Changed.clear();
    return rebuilt;
}
