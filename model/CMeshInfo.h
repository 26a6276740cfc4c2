#pragma once
// One recorded mesh operation: the pieces an operation touched, each as a full copy of the piece and of
// its refined 3D mesh, with an operation code per piece. The design model keeps the last few.
#include "core/piece/CToyMesh.h"
#include "qorb/cvector.h"

namespace qorb {

class CMeshInfo {
public:
    CMeshInfo() = default;
    CMeshInfo(const CMeshInfo&) = default;
    CMeshInfo& operator=(const CMeshInfo&) = default;
    CMeshInfo(CMeshInfo&&) noexcept = default;
    CMeshInfo& operator=(CMeshInfo&&) noexcept = default;
    virtual ~CMeshInfo() = default;

    // Empties the three lists and frees their storage.
    void Init();

    cvector<int> m_OpCodes;               // one per recorded piece
    cvector<CToyMesh> m_MeshCopies;       // a copy of each recorded piece
    cvector<CToyMesh> m_RefinedCopies;    // its refined 3D mesh, same position
};

}  // namespace qorb
