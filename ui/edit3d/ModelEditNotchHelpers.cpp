// Small helpers of the notch operations: a notch's direction where two lines meet, the pieces that
// carry a cut line, and the notch state the 2D view hands over.
#include <cmath>

#include "core/mesh/GeoAngles.h"
#include "model/ZModel.h"
#include "qorb/MatX.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"

using qorb::C3DLine;
using qorb::Pnt3;

namespace {

// The direction in which the line leaves P when P is one of its ends (within 0.1).
bool LeavingDirection(const C3DLine& l, const Pnt3& P, Pnt3& out) {
    // End 0 is tested first, so it wins when both ends lie within 0.1 of P.
    for (int e = 0; e < 2; ++e) {
        if ((l.cpt[e] - P).GetLength() >= 0.1) continue;
        Pnt3 to = l.cpt[1 - e];
        const int n = l.GetiptCount();
        // Inner points are read starting from the matched end, and those within 0.001 of it are
        // passed over, as they give no usable direction. With none left, the direction runs to the
        // other end.
        for (int k = 0; k < n; ++k) {
            const Pnt3& q = l.ipts[unsigned(e == 0 ? k : n - 1 - k)];
            if ((q - l.cpt[e]).GetLength() > 0.001) {
                to = q;
                break;
            }
        }
        out = to - l.cpt[e];
        return true;
    }
    return false;
}

// A zero vector comes back unchanged, which avoids a division by zero.
Pnt3 Unit(const Pnt3& v) {
    const double len = v.GetLength();
    return len > 0 ? v * (1.0 / len) : v;
}

}  // namespace

// Gives the unit bisector of the two leaving directions and the angle between them, measured
// before any turning. False when P is not an end of both lines.
bool CModelEditEngine::ComputeNotchFrame(const Pnt3& P, const C3DLine& a, const C3DLine& b, Pnt3& dir,
                                         double& angle, const Pnt3& normal, const Pnt3& axis) const {
    Pnt3 da, db;
    if (!LeavingDirection(a, P, da) || !LeavingDirection(b, P, db)) return false;
    da = Unit(da);
    db = Unit(db);
    angle = ComputeAngleOf2Vectors(da, db);
    // Beyond a right angle the sum gets short and vanishes for opposite directions, so both are
    // turned a quarter about axis and flipped to the normal's side. Example: (1, 0, 0) and (-1, 0,
    // 0) about z with normal (0, 1, 0) both become (0, 1, 0).
    if (angle - M_PI / 2 > 1e-6) {
        qorb::MatX4 turn;
        turn.SetRotate(axis, M_PI / 2);
        da = da * turn;
        db = db * turn;
        if (da.dotmultiple(normal) < -1e-6) da = da * -1.0;
        if (db.dotmultiple(normal) < -1e-6) db = db * -1.0;
    }
    dir = Unit(da + db);
    return true;
}

// Pieces already in m_notchedPieces from earlier calls are left out, so a repeated call can return
// false.
bool CModelEditEngine::CollectNotchPoints(const C3DLine& line, qorb::cvector<int>& pieces) {
    pieces.clear();
    if (!m_pDoc || !m_pDoc->GetModel()) return false;
    const int n = m_pDoc->GetUnwrappedMeshSize();
    // Equal vertex counts and two matching sample vertices count as the same piece.
    auto same = [&](const qorb::CToyMesh& p, const qorb::CToyMesh& q) {
        const int v = p.GetVSize();
        if (v == 0 || v != q.GetVSize()) return false;
        return (p.GetV(0).Co3d() - q.GetV(0).Co3d()).GetLength() < 1e-6 &&
               (p.GetV(v / 2).Co3d() - q.GetV(v / 2).Co3d()).GetLength() < 1e-6;
    };
    for (int i = 0; IsPieceIndex(i, n); ++i) {
        const qorb::CToyMesh* piece = GetPiece(i);
        if (!piece) continue;
        bool carries = false;
        for (const qorb::_clineInformIn2D& t : piece->m_ClineInfo2D) carries = carries || t.clineId == line.id;
        if (!carries) continue;
        bool handled = false;
        for (int h : m_notchedPieces) handled = handled || h == i;
        if (handled) continue;
        int copy = -1;
        for (unsigned k = 0; k < pieces.size() && copy < 0; ++k)
            if (same(*GetPiece(pieces[k]), *piece)) copy = int(k);
        if (copy >= 0) {
            // The later index takes the slot and both are marked handled: if pieces 2 and 6
            // coincide, the result holds only 6.
            if (i > pieces[unsigned(copy)]) {
                pieces[unsigned(copy)] = i;
                m_notchedPieces.push_back(i);
            }
            continue;
        }
        m_notchedPieces.push_back(i);
        pieces.push_back(i);
    }
    return !pieces.empty();
}

// A null pointer keeps the value stored earlier.
void CModelEditEngine::GetNotchFrame(const Pnt3* point, const Pnt3* tangent, int piece, int face) {
    if (point) m_notchPt1 = *point;
    if (tangent) m_notchPt0 = *tangent;
    m_notchPiece = piece;
    m_notchFace = face;
}
