// The select tool's drag of a notch on a cut line along the lines of its piece, and the starters of
// the notch tool (mode 50) and the button-hole tool (mode 51). The drag works on a copy of the notch
// and keeps it only when the model's notch could follow; the release records the drag (code 8).
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "qorb/Pnt.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatNotchPlace.h"
#include "ui/view2d/PatNotchShape.h"
#include "ui/view2d/PiecePickIndex.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

using qorb::Pnt3;

namespace {

// The tip lies on a control point within this; two lines share an end within kSameEnd.
constexpr double kSameEnd = 1e-6;
// Above this a corner counts as straight; each arm leaves the opening direction by kArmAngle.
constexpr double kStraightCorner = 3.0543261909900763;  // 175 degrees
constexpr double kArmAngle = 0.2617993877991494;        // 15 degrees

double Dist2D(const Pnt3& a, const Pnt3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The plane unit vector of v, false for a zero vector.
bool Unit2D(const Pnt3& v, Pnt3& out) {
    const double l = std::hypot(v.x, v.y);
    if (!(l > 0)) return false;
    out = Pnt3(v.x / l, v.y / l, 0);
    return true;
}

// The corner the tip P sits on, with its two neighbours, from the control points of line `own` (the
// notch's line before the move): an end shared with another line, or an interior control point.
bool FindCorner(const qorb::CToyMesh& piece, int own, const Pnt3& P, Pnt3& V, Pnt3& M1, Pnt3& M2) {
    if (own < 0 || own >= piece.GetSplineSize()) return false;
    const qorb::CSpline& spl = piece.GetSplineVarray()[own];
    const int n = spl.size();
    if (n < 2) return false;
    const bool atFirst = Dist2D(P, spl.p(0)) < kOnCtrlPoint;
    if (atFirst || Dist2D(P, spl.p(n - 1)) < kOnCtrlPoint) {
        V = atFirst ? spl.p(0) : spl.p(n - 1);
        M1 = atFirst ? spl.p(1) : spl.p(n - 2);
        if (piece.GetSplineSize() == 1) {
            // A single line closes through its end point.
            const Pnt3& c1 = spl.p(1);
            M2 = (M1.x == c1.x && M1.y == c1.y && M1.z == c1.z) ? spl.p(n - 2) : c1;
            return true;
        }
        for (int j = 0; j < piece.GetSplineSize(); ++j) {
            const qorb::CSpline& o = piece.GetSplineVarray()[j];
            if (j == own || o.size() < 2) continue;
            if ((o.p(0) - V).GetLength() < kSameEnd) {
                M2 = o.p(1);
                return true;
            }
            if ((o.pBack() - V).GetLength() < kSameEnd) {
                M2 = o.p(o.size() - 2);
                return true;
            }
        }
        return false;
    }
    for (int i = 1; i + 1 < n; ++i)
        if (Dist2D(P, spl.p(i)) < kOnCtrlPoint) {
            V = spl.p(i);
            M1 = spl.p(i - 1);
            M2 = spl.p(i + 1);
            return true;
        }
    return false;
}

// Each corner of the V gets the flattened face it lies in and its weights there (the face of the
// largest smallest weight among the faces the pick grid finds at it; a corner off every face keeps
// its face). The model's notch has just been given faces of its own, which need not hold the new V:
// faces and weights must describe the same points.
void HoldCornersInFaces(CPiecePickIndex& grid, const qorb::CToyMesh& piece, qorb::CNotch3D& notch) {
    std::vector<int> near;
    for (int m = 0; m < 3; ++m) {
        const Pnt3& p = notch.pts2D[m];
        near.clear();
        grid.FacesIn(piece, CPiecePickIndex::Box{p.x - 1e-6, p.y - 1e-6, p.x + 1e-6, p.y + 1e-6}, near);
        int best = -1;
        double bestMin = -1e-9;
        Pnt3 bestW;
        for (int f : near) {
            if (f < 0 || f >= piece.GetFSize()) continue;
            double w0 = 0, w1 = 0, w2 = 0;
            piece.Get2DBaryInfo(p, f, w0, w1, w2);
            const double least = std::min({w0, w1, w2});
            if (least > bestMin) {
                bestMin = least;
                best = f;
                bestW = Pnt3(w0, w1, w2);
            }
        }
        if (best >= 0) {
            // The model's weights belong to the face it chose: in another face they are the
            // corner's own, as a new record has them.
            if (notch.faces[m] != best) notch.uvw[m] = bestW;
            notch.faces[m] = best;
            notch.bary[m] = bestW;
        } else if (notch.faces[m] >= 0 && notch.faces[m] < piece.GetFSize()) {
            double w0 = 0, w1 = 0, w2 = 0;
            piece.Get2DBaryInfo(p, notch.faces[m], w0, w1, w2);
            notch.bary[m] = Pnt3(w0, w1, w2);
        }
    }
}

} // namespace

bool CPatView::MoveNotchOnMouseMove(CPoint point, int index) {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!doc || !model || (point.x == lastLeftDown.x && point.y == lastLeftDown.y) || !leftDown || index < 0) return false;
    const int pieceIndex = model->GetSelUnwrappedMeshIdx();
    if (pieceIndex < 0 || pieceIndex >= model->GetUnwrappedMeshSize() - 1) return false;
    qorb::CToyMesh* piece = model->GetUnwrappedMesh(pieceIndex);
    if (!piece || index >= int(piece->m_Notch3D.size()) || !IsNotch3DOnPiece(piece->m_Notch3D[index], *piece)) return false;
    // The drag stages the piece's notches once, before its first change.
    if (!BeginDragStage(CPatEditStep::kNotches3D, 8)) return false;

    const qorb::CNotch3D& notch = piece->m_Notch3D[index];
    int s = editEngine.PickSpline(point, false, piece), g = -1;
    Pnt3 P;
    if (s >= 0 && !editEngine.SnapToSplineLine(point, piece, s, P, g, false)) g = -1;
    if (s < 0 || g < 0) {
        const double depth = Dist2D((notch.pts2D[1] + notch.pts2D[2]) * 0.5, notch.pts2D[0]);
        if (!editEngine.PickNotchPosOnLines(point, piece, s, g, P, index, depth, 0)) return false;
    }
    if (s < 0 || g < 0 || s >= piece->GetLineSize() || g >= int(piece->GetLine(s).segments.size())) return false;
    P.z = 0;
    Pnt3 N(0, 0, 0);
    Unit2D(notch.pts2D[0] - (notch.pts2D[1] + notch.pts2D[2]) * 0.5, N);

    const qorb::cvector<qorb::Pnt4>& segs = piece->GetLine(s).segments;
    const Pnt3 A(segs[g].x, segs[g].y, 0), B(segs[g].z, segs[g].w, 0);
    Pnt3 d(1, 0, 0);
    Unit2D(B - A, d);
    Pnt3 Pa(d.y, -d.x, 0), T = P;
    Pnt3 V, M1, M2, u0, u1;
    if (FindCorner(*piece, notch.id2D, P, V, M1, M2) && Unit2D(M1 - V, u0) && Unit2D(M2 - V, u1)) {
        if (ComputeAngleOf2Vectors(u0, u1) > kStraightCorner || !Unit2D(u0 + u1, Pa)) Pa = Pnt3(u0.y, -u0.x, 0);
        T = Pnt3(V.x, V.y, 0);
    }
    const Pnt3 Pb = Pa * -1.0;
    Pnt3 W = Pa, G;
    if (piece->GetDirOfLine(G, s, g)) {
        if (G.dotmultiple(Pb) > G.dotmultiple(Pa)) W = Pb;
    } else if (N.dotmultiple(Pa) > 0) {
        W = Pb;
    }

    // The new place on a copy; the piece keeps it only when the model's notch follows.
    qorb::CNotch3D moved = notch;
    moved.pts2D[0] = T;
    moved.pts2D[1] = T + qorb::TurnInPlane(W, kArmAngle) * notch.length;
    moved.pts2D[2] = T + qorb::TurnInPlane(W, -kArmAngle) * notch.length;
    for (int m = 0; m < 3; ++m) {
        double w0 = 0, w1 = 0, w2 = 0;
        piece->Get2DBaryInfo(moved.pts2D[m], moved.faces[m], w0, w1, w2);
        moved.bary[m] = Pnt3(w0, w1, w2);
    }
    moved.id2D = s;
    double before = 0, total = 0;
    for (int j = 0; j < int(segs.size()); ++j) {
        const double l = std::hypot(segs[j].z - segs[j].x, segs[j].w - segs[j].y);
        total += l;
        if (j < g) before += l;
    }
    // A line of no length has its every point at its start.
    moved.ratio = total > 0 ? std::clamp((before + Dist2D(P, A)) / total, 0.0, 1.0) : 0.0;

    const qorb::CNotch3D kept = notch;
    piece->m_Notch3D[index] = moved;
    if (!editEngine.MapMovedNotchTo3D(pieceIndex, s, piece->m_Notch3D[index], index)) {
        piece->m_Notch3D[index] = kept;
        return false;
    }
    HoldCornersInFaces(editEngine.GetPickIndex(), *piece, piece->m_Notch3D[index]);
    notchMoving = true;
    doc->State().m_bChanged = 1;
    if (selNotch >= 0 && selNotch < int(piece->m_Notch3D.size())) {
        const qorb::CNotch3D& picked = piece->m_Notch3D[selNotch];
        if (picked.id2D >= 0 && picked.id2D < piece->GetLineSize()) ShowNotchPartLengths(*piece, picked.id2D, picked.ratio);
    }
    ShowStatusMsg();
    return true;
}

void CPatView::DrawNotch() {
    if (toolMode != 50) {
        FreezePatEditing(true, true);
        toolMode = 50;
        circleStep = false;
    } else {
        toolMode = -1;
    }
    rectStarted = false;
    if (modelView) modelView->m_nSelNotch = -1;
    ShowStatusMsg();
    Render();
}

void CPatView::DrawBtnHole() {
    if (toolMode != 51) {
        const int kept = currentMeshId;
        FreezePatEditing(false, true);
        currentMeshId = kept;
        toolMode = 51;
    } else {
        toolMode = -1;
    }
    ShowStatusMsg();
    Render();
}
