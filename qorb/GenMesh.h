#pragma once
// A general triangle mesh of the base library: vertex positions and faces with a colour word and a
// group id, no adjacency.
#include <cstdint>

#include "qorb/Pnt.h"
#include "qorb/cvector.h"

namespace qorb {

struct CGenMeshFace {
    int32_t v[3] = {-1, -1, -1};
    uint32_t color = 0;  // the top byte tells whether the face is visible
    int32_t group = 0;
};

class CGenMesh {
public:
    int GetVSize() const { return int(m_Vertices.size()); }
    int GetFSize() const { return int(m_Faces.size()); }

    cvector<Pnt3> m_Vertices;
    cvector<CGenMeshFace> m_Faces;
};

}  // namespace qorb
