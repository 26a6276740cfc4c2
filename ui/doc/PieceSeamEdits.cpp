#include "ui/doc/PieceSeamEdits.h"

#include "core/piece/CToyMesh.h"

namespace patedit {

namespace {

constexpr double kMeet = 0.001;

bool IsBoundary(const qorb::CToyMesh& piece, int i) {
    return i >= 0 && i < piece.GetSplineSize() && piece.GetSpline(i).size() > 0 &&
           piece.GetSpline(i).GetSplineGenerateMd() != 2;
}

bool Near(const qorb::Pnt3& a, const qorb::Pnt3& b) { return (a - b).GetLength() < kMeet; }

}  // namespace

int MatchingCornerType(int type) { return type == 2 || type == 3 ? 5 - type : type; }

bool SetSeamMarginForOneBoundary(qorb::CToyMesh& piece, int line, double startWidth, double endWidth,
                                 int startCorner, int endCorner) {
    if (!IsBoundary(piece, line)) return false;
    qorb::CSpline& s = piece.GetSpline(line);
    s.m_dStartSeamWidth = startWidth;
    s.m_dEndSeamWidth = endWidth;
    s.m_nStartCornerType = startCorner;
    s.m_nEndCornerType = endCorner;
    const qorb::Pnt3 ends[2] = {s.p(0), s.pBack()};
    const int types[2] = {MatchingCornerType(startCorner), MatchingCornerType(endCorner)};
    for (int i = 0; i < piece.GetSplineSize(); ++i) {
        if (i == line || !IsBoundary(piece, i)) continue;
        qorb::CSpline& o = piece.GetSpline(i);
        for (int e = 0; e < 2; ++e) {
            if (Near(o.p(0), ends[e])) o.m_nStartCornerType = types[e];
            if (Near(o.pBack(), ends[e])) o.m_nEndCornerType = types[e];
        }
    }
    return true;
}

bool RegenerateSeamAllowance(qorb::CToyMesh& piece) {
    qorb::cvector<qorb::cvector<int>> loops;
    if (!piece.GetOuterBoundarySplineIdx(loops) || loops.empty()) return false;
    return piece.GenerateSeamMarginForPickedBoundary(loops);
}

bool CreateSeamBoundary(qorb::CToyMesh& piece, double width) {
    qorb::cvector<qorb::cvector<int>> loops;
    if (!piece.GetOuterBoundarySplineIdx(loops) || loops.empty()) return false;
    for (int i = 0; i < piece.GetSplineSize(); ++i) {
        if (!IsBoundary(piece, i)) continue;
        piece.GetSpline(i).m_dStartSeamWidth = width;
        piece.GetSpline(i).m_dEndSeamWidth = width;
    }
    return piece.GenerateSeamMarginForPickedBoundary(loops);
}

}  // namespace patedit
