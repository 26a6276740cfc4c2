// The marks at a piece's open outline ends: a square around each marked end's control point.
#include <utility>

#include "core/piece/CToyMesh.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

void CPatView::ShowMarkedSplineEnds(const qorb::CToyMesh& piece) {
    if (piece.m_UnlinkedSplEnds.empty()) return;
    const COLORREF model = modelView ? modelView->m_Colors.crModel : CModelViewColors().crModel;
    const unsigned long colour = 0xFFFFFF - (model & 0xFFFFFF);
    const double size = editEngine.m_dPickSize / 2;
    for (const qorb::_UnlinkedSplEnd& end : piece.m_UnlinkedSplEnds) {
        // An index from a design file or left by an edit may name no spline: nothing to mark.
        if (end.spline < 0 || end.spline >= piece.GetSplineSize()) continue;
        const qorb::CSpline& s = piece.GetSpline(end.spline);
        if (s.size() == 0) continue;
        if (end.startUnlinked) ShowRectAroundPoint(s.p(0), size, colour);
        if (end.endUnlinked) ShowRectAroundPoint(s.p(s.size() - 1), size, colour);
    }
}
