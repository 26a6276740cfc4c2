#pragma once
// Turns the 2D outline lines of one flattened piece into polylines for DXF export. The conversions
// change the piece's outline lines while they run and put them back before they return.
#include "qorb/PLines.h"
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

namespace qorb {

class CToyMesh;

class CZMesh2DXF {
public:
    explicit CZMesh2DXF(CToyMesh& mesh) : m_pToyMesh(&mesh) {}

    void SetPtnLinePointer(CPLines& lines1, cvector<Pnt3>& pts1, CPLines& lines2, cvector<Pnt3>& pts2,
                           CPLines& lines3, cvector<Pnt3>& pts3);

    // Cuts every triangular 2D notch of the piece into its outline lines as a V through the apex, in
    // place. Notches naming no line of the piece are passed over.
    void CreateTriNotchOfSeamBoundary();

    int m_Flags = 63;

private:
    CToyMesh* m_pToyMesh;
    CPLines* m_pBoundLines = nullptr;
    cvector<Pnt3>* m_pBoundPts = nullptr;
    CPLines* m_pFeaLines = nullptr;
    cvector<Pnt3>* m_pFeaPts = nullptr;
    CPLines* m_pInnerLines = nullptr;
    cvector<Pnt3>* m_pInnerPts = nullptr;
};

}  // namespace qorb
