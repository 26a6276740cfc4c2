// The pieces of the design as the line sets the DXF writer reads: outline, feature lines and inner
// lines, one entry of each list per converted piece.
#include "core/pattern/CZMesh2DXF.h"
#include "model/ZModel.h"

namespace qorb {

bool ZModel::ConvertSubmesh2Lines(bool bSeam, bool bBoth) {
    const bool basic = m_DxfFlavour == "DXF-BASIC";
    if (!basic && !(m_DxfFlavour == "DXF-AAMA")) return true;

    // The basic dialect takes the selected visible pieces, the AAMA dialect every design piece
    // (the work slot left out).
    const int designPieces = m_UnwrappedMeshes.empty() ? 0 : int(m_UnwrappedMeshes.size()) - 1;
    const unsigned n = basic ? m_SelMeshIdxArr.size() : unsigned(designPieces);
    for (auto* list : {&m_DxfBoundLines, &m_DxfFeaLines, &m_DxfInnerLines}) {
        list->clear();
        list->resize(n);
    }
    for (auto* list : {&m_DxfBoundPts, &m_DxfFeaPts, &m_DxfInnerPts}) {
        list->clear();
        list->resize(n);
    }

    for (unsigned i = 0; i < n; ++i) {
        const int piece = basic ? m_SelMeshIdxArr[i] : int(i);
        // A selection naming no design piece is a stale selection, not a boundary fault.
        if (piece < 0 || piece >= designPieces || !m_UnwrappedMeshes[piece]) return false;
        CZMesh2DXF converter(*m_UnwrappedMeshes[piece]);
        converter.SetPtnLinePointer(m_DxfBoundLines[i], m_DxfBoundPts[i], m_DxfFeaLines[i], m_DxfFeaPts[i],
                                    m_DxfInnerLines[i], m_DxfInnerPts[i]);
        converter.m_Flags = m_DxfFlags;
        const bool converted = basic ? converter.ConvertSplineAndSeamBoundary2Plines(bSeam)
                                     : converter.ConvertBoundaryline2Plines(bSeam, bBoth) &&
                                           converter.ConvertFeatureLine2Plines();
        // No message here: the DXF writer, the caller, names the piece that failed.
        if (!converted) return false;
    }
    return true;
}

}  // namespace qorb
