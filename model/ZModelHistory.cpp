// The history of mesh operations: the last m_MaxMeshOps records of the pieces an operation touched.
#include "model/ZModel.h"

namespace qorb {

void ZModel::RecordMeshOps(const CMeshInfo& info) {
    const int n = int(m_MeshOps.size());
    const bool appending = m_CurMeshOp == n - 1;
    if (appending) {
        m_MeshOps.push_back(info);
    } else {
        // A record after the current one starts a new branch: the records after it are dropped.
        int at = m_CurMeshOp + 1;
        if (at < 0) at = 0;
        if (at > n) at = n;
        m_MeshOps.insert(m_MeshOps.begin() + at, info);
        if (int(m_MeshOps.size()) > at + 1) m_MeshOps.erase(m_MeshOps.begin() + at + 1, m_MeshOps.end());
        m_CurMeshOp = at - 1;
    }
    if (int(m_MeshOps.size()) > m_MaxMeshOps && !m_MeshOps.empty()) {
        m_MeshOps.erase(m_MeshOps.begin());
        if (appending) return;
        --m_CurMeshOp;
    }
    ++m_CurMeshOp;
}

void ZModel::ClearCreatedMesh() {
    m_MeshOps.clear();
    m_CurMeshOp = -1;
    m_MeshOpAux = 0;
}

}  // namespace qorb
