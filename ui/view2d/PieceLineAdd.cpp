/*
 * Turns points into a spline, then appends to the piece both that spline and the lines converted
 * from it; the open-line and two-point forms end in the same step, so the pair stays together.
 */
#include "ui/view2d/PieceLineAdd.h"

#include "core/piece/CToyMesh.h"

void AddSplineWithLine(qorb::CToyMesh& piece, qorb::CSpline& spline) {
    piece.AddOneSpl(spline, false);
    qorb::CLineArray2D line;
    piece.ConvertSpl2Lines(spline, line);
    piece.AddLines(line);
}

void AddOpenLine(qorb::CToyMesh& piece, const qorb::cvector<qorb::Pnt3>& points) {
    qorb::CSpline s;
    s.ChangeMode(1);
    for (const qorb::Pnt3& p : points) s.AddCtrlPt(p);
    AddSplineWithLine(piece, s);
}

void AddTwoPointLine(qorb::CToyMesh& piece, const qorb::Pnt3& a, const qorb::Pnt3& b) {
    qorb::cvector<qorb::Pnt3> pts;
    pts.push_back(a);
    pts.push_back(b);
    AddOpenLine(piece, pts);
}
