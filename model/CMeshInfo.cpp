/*
 * Empties the three lists of a mesh record together, since their entries belong together by
 * position.
 */
#include "model/CMeshInfo.h"

namespace qorb {

void CMeshInfo::Init() {
    m_OpCodes.clear();
    m_MeshCopies.clear();
    m_RefinedCopies.clear();
}

}  // namespace qorb
