// Whole-piece moves of the 2D engine and the rubber band's test of a piece. A move touches only the
// pieces it moves; the laid-out pattern records follow when the move is recorded, not on every step.
#include <algorithm>

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatEditEngine.h"

namespace {

struct Rect {
    double x0, y0, x1, y1;
    Rect(qorb::Pnt3 a, qorb::Pnt3 b)
        : x0(std::min(a.x, b.x)), y0(std::min(a.y, b.y)), x1(std::max(a.x, b.x)), y1(std::max(a.y, b.y)) {}
    bool Holds(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

} // namespace

bool IsMeshInRect(const qorb::CToyMesh& piece, qorb::Pnt3 a, qorb::Pnt3 b) {
    const Rect r(a, b);
    // The piece's box first: one that misses the band, or lies inside it, settles the answer.
    double bx0 = 1e300, by0 = 1e300, bx1 = -1e300, by1 = -1e300;
    auto widen = [&](double x, double y) {
        bx0 = std::min(bx0, x), by0 = std::min(by0, y), bx1 = std::max(bx1, x), by1 = std::max(by1, y);
    };
    for (int i = 0; i < piece.GetVSize(); ++i) widen(piece.GetV(i).Co2d().x, piece.GetV(i).Co2d().y);
    for (const qorb::CLineArray2D& line : piece.GetLineArr())
        for (const qorb::Pnt4& s : line.segments) widen(s.x, s.y), widen(s.z, s.w);
    if (bx1 < bx0 || bx0 > r.x1 || bx1 < r.x0 || by0 > r.y1 || by1 < r.y0) return false;
    if (r.Holds(bx0, by0) && r.Holds(bx1, by1)) return true;
    for (int i = 0; i < piece.GetVSize(); ++i)
        if (r.Holds(piece.GetV(i).Co2d().x, piece.GetV(i).Co2d().y)) return true;
    for (const qorb::CLineArray2D& line : piece.GetLineArr())
        for (const qorb::Pnt4& s : line.segments)
            if (r.Holds(s.x, s.y) || r.Holds(s.z, s.w)) return true;
    return false;
}

void CPatEditEngine::TransCurMesh(qorb::Pnt3 step) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return;
    const int cur = model->GetSelUnwrappedMeshIdx();
    if (cur < 0 || cur >= model->GetUnwrappedMeshSize()) return;
    if (qorb::CToyMesh* piece = model->GetUnwrappedMesh(cur)) piece->Translate(step);
}

void CPatEditEngine::TransAllMeshes(qorb::Pnt3 step) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return;
    for (int i = 0; i < model->GetUnwrappedMeshSize() - 1; ++i)
        if (qorb::CToyMesh* piece = model->GetUnwrappedMesh(i)) {
            piece->Translate(step);
            piece->CreateDirOfArrow2D();
        }
}

void CPatEditEngine::GetMeshesInRect(qorb::Pnt3 a, qorb::Pnt3 b, qorb::cvector<int>& out) {
    out.clear();
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return;
    for (int i = 0; i < model->GetUnwrappedMeshSize(); ++i)
        if (const qorb::CToyMesh* piece = model->GetUnwrappedMesh(i); piece && IsMeshInRect(*piece, a, b)) out.push_back(i);
}
