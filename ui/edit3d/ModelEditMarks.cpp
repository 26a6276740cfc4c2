// Mark points and direction arrows on the pieces: placing, moving and deleting a mark, where a grain
// line may start or end on the patch waiting to be flattened, and rebuilding an arrow whose start is
// dragged.
#include <cmath>

#include "model/ZModel.h"
#include "qorb/MatX.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/view3d/ModelView.h"

using qorb::Pnt3;

namespace {

constexpr double kHeadAngle = 0.2617993877991494;  // 15 degrees

// Scales the barycentric weights of p in face f to a sum of 1: 2, 1, 1 becomes 0.5, 0.25, 0.25. A
// face out of range gives three zeros, and a zero sum is returned undivided.
Pnt3 Weights(const qorb::ZBaseMesh& m, const Pnt3& p, int f) {
    double w[3] = {0, 0, 0};
    if (f >= 0 && f < m.GetFSize()) m.Get3DBaryInfo(p, f, w[0], w[1], w[2]);
    const double sum = w[0] + w[1] + w[2];
    return sum != 0 ? Pnt3(w[0] / sum, w[1] / sum, w[2] / sum) : Pnt3(w[0], w[1], w[2]);
}

void ClearParts(qorb::CGline& a) {
    // The four lists of each part are emptied together, so a rebuilt arrow keeps no points, faces,
    // weights or edges from its former shape.
    for (int k = 0; k < 4; ++k) {
        a.partPts[k].clear();
        a.partFaces[k].clear();
        a.partBary[k].clear();
        a.partEdges[k].clear();
    }
}

}  // namespace

// A false result has two forms. With hit true, a dart or tuck line lies under the cursor and
// onDart is set; with hit false, either the state refused the pick, the patch is empty or no edge
// point was found.
bool CModelEditEngine::PickPatchBoundaryPoint(int x, int y, bool& hit, int& face, Pnt3& point, bool& onDart) {
    onDart = false;
    hit = false;
    face = -1;
    if (!m_pView || !m_pDoc || !m_pDoc->GetModel()) return false;
    if (!m_pView->m_bShowGrainLines) return false;
    // Once an arrow piece is set, only the grain line tool may go on.
    if (m_pView->m_nArrowPiece != -1 && m_pView->GetToolMode() != TOOL_GRAIN_LINE) return false;
    if (!m_pDoc->State().m_bSnap) return false;
    hit = m_patchMesh.GetVSize() > 0;
    if (!hit) return false;
    qorb::cvector<int> lines;
    PickCLines(x, y, lines, false);
    const qorb::CSeamLine& net = m_pDoc->GetModel()->GetCutLine();
    for (int i : lines) {
        const qorb::C3DLine& l = net.GetCLine(unsigned(i));
        if (l.IsDartSpl() || l.IsClineTuckType()) {
            onDart = true;
            return false;
        }
    }
    hit = PickEdgePoint(x, y, &m_patchMesh, &face, &point, nullptr);
    return hit;
}

// Rebuilds the arrow from a dragged start, with its other end kept. The work is done on a copy
// that is assigned at the very end, so a failed rebuild leaves the caller's arrow as it was.
bool CModelEditEngine::AdjustDirectionArrow(int x, int y, qorb::CToyMesh* piece, qorb::CGline& arrow) {
    if (!piece || !m_pView || m_pView->m_nArrowIndex == -1 || m_pView->m_nArrowGrabPart != 0) return false;
    Pnt3 S;
    int fs = -1;
    const qorb::CSeamLine& own = piece->Get3DCline();
    bool snapped = false;
    // The piece's own lines come first, and the first one that snaps wins; the plain surface point
    // is used only when none does.
    for (unsigned i = 0; i < own.GetCLineSize() && !snapped; ++i)
        snapped = SnapToCLine(*piece, x, y, own.GetCLine(i), m_pickDist, S, fs);
    if (!snapped && !PickPatchPoint(CPoint(x, y), *piece, S, fs)) return false;

    qorb::CGline copy = arrow;
    copy.endPts[0] = S;
    copy.endFaces[0] = fs;
    Pnt3 ends[2] = {S, copy.endPts[1]};
    int faces[2] = {fs, copy.endFaces[1]};
    const int ft = copy.endFaces[1];
    auto onBoundary = [&](int f) { return f >= 0 && f < piece->GetFSize() && piece->GetF(f).IsBoundary(); };
    bool boundaryTrunk = false;
    // A trunk along the boundary is tried only when both ends lie in boundary faces. If that
    // fails, the inner arrow below is made instead.
    if (onBoundary(fs) && onBoundary(ft)) {
        ClearParts(copy);
        boundaryTrunk = copy.CreateBoundaryArrowTrunck(piece, ends, faces);
    }
    const Pnt3 view = m_pView->GetViewDirection();
    if (!boundaryTrunk) {
        // The boundary attempt was given the same copy and arrays, so parts, ends and faces are
        // set afresh before the second way is tried.
        ClearParts(copy);
        ends[0] = S;
        faces[0] = fs;
        ends[1] = arrow.endPts[1];
        faces[1] = arrow.endFaces[1];
        if (!copy.CreateInnerArrowBy2Pts(piece, view, ends, faces, 1)) return false;
    } else {
        BuildArrowHead(piece, copy);
    }
    // Weights belong to a point and its face together, so both ends are recomputed after the
    // rebuild.
    for (int k = 0; k < 2; ++k) copy.endBary[k] = Weights(*piece, copy.endPts[k], copy.endFaces[k]);
    arrow = copy;
    return true;
}

// Needs a finished trunk in partPts[0] and a valid face at the tip, so it must run after the trunk
// is made.
bool CModelEditEngine::BuildArrowHead(qorb::CToyMesh* piece, qorb::CGline& copy) {
    const int ft = copy.endFaces[1];
    if (!piece || !m_pView || ft < 0 || ft >= piece->GetFSize() || copy.partPts[0].empty()) return false;
    const Pnt3 view = m_pView->GetViewDirection();
    // The head at the tip, 15 degrees either side of the trunk's last direction.
    const qorb::cvector<Pnt3>& trunk = copy.partPts[0];
    const Pnt3 E = trunk[trunk.size() - 1];
    // Walks back from the end to the first point more than 0.001 away, since repeated points at
    // the tip would give no usable direction.
    Pnt3 back = trunk[0];
    for (int k = int(trunk.size()) - 1; k >= 0; --k)
        if ((trunk[unsigned(k)] - E).GetLength() > 0.001) {
            back = trunk[unsigned(k)];
            break;
        }
    const Pnt3 d = (E - back).Normalize();
    const Pnt3 n = piece->GetF(ft).Normal();
    const Pnt3 T = copy.endPts[1];
    // Each head end starts from the vector back along the trunk. For a branchLength of 10 the ends
    // lie about 9.66 behind the tip and 2.59 to either side.
    Pnt3 head[2] = {T + qorb::TurnAboutAxis(d * -copy.branchLength, n, kHeadAngle),
                    T + qorb::TurnAboutAxis(d * -copy.branchLength, n, -kHeadAngle)};
    // The tip's face stands in for each head end until a pick finds the real one. If the view
    // scene cannot begin, win stays empty and both keep it.
    int headFaces[2] = {ft, ft};
    qorb::cvector<Pnt3> pts;
    pts.push_back(head[0]);
    pts.push_back(head[1]);
    qorb::cvector<CPoint> win;
    if (BeginViewScene()) {
        m_pView->ConvertVecToPoint(pts, win);
        EndViewScene();
    }
    qorb::cvector<unsigned char> all(unsigned(piece->GetFSize()), 1);
    for (unsigned k = 0; k < win.size() && k < 2; ++k) {
        // (0, 0) is what the conversion gives for a point outside the depth range: no face.
        if (win[k].x == 0 && win[k].y == 0) continue;
        const int f = PickFaceOfPatch(win[k], *piece, all);
        if (f < 0) continue;
        GetPickedPointOnMeshFace(head[k], win[k].x, win[k].y, f, *piece);
        headFaces[k] = f;
    }
    // The arrow's branch maker takes the second pair from its head end to the tip.
    const Pnt3 branch[4] = {T, head[0], head[1], T};
    const int branchFaces[4] = {ft, headFaces[0], headFaces[1], ft};
    return copy.CreateArrowBranch(piece, view, branch, branchFaces);
}

bool CModelEditEngine::AddMarkPoint(int x, int y, int kind, double size, qorb::CToyMesh* piece, double lift) {
    if (!piece || !m_pDoc) return false;
    const int f = PickMeshFace(CPoint(x, y), *piece);
    if (f < 0 || f >= piece->GetFSize()) return false;
    _PendingUndo& pending = m_pDoc->State().m_Pending;
    // Only the first mark added since the list was empty stores a backup, so it holds the marks as
    // they were before the whole run.
    if (pending.m_MarkBackups.empty()) pending.m_MarkBackups.push_back(piece->m_MarkPts);
    Pnt3 P;
    GetPickedPointOnMeshFace(P, x, y, f, *piece);
    const Pnt3 N = piece->GetF(f).Normal();
    // The mark's orientation from a neighbouring pixel that still shows the face.
    auto shows = [&](int px, int py, Pnt3& q) {
        // A neighbour on another face, or one that gives the same point, yields no direction.
        if (PickMeshFace(CPoint(px, py), *piece) != f) return false;
        GetPickedPointOnMeshFace(q, px, py, f, *piece);
        return (q - P).GetLength() > 0;
    };
    Pnt3 q, t;
    // Right, left, up and down are tried in turn, and each result is brought to the same sense:
    // left is reversed, up is turned by 90 degrees and down by 270. With no usable neighbour, the
    // direction comes from the y axis and the normal.
    if (shows(x + 1, y, q)) t = (q - P).Normalize();
    else if (shows(x - 1, y, q)) t = (P - q).Normalize();
    else if (shows(x, y - 1, q)) t = qorb::TurnAboutAxis((q - P).Normalize(), N, M_PI / 2);
    else if (shows(x, y + 1, q)) t = qorb::TurnAboutAxis((q - P).Normalize(), N, 3 * M_PI / 2);
    else t = Pnt3(0, 1, 0).Cross(N).Normalize();

    qorb::CMarkPoint mark;
    mark.ctrlPts[0] = P;
    // Entry 0 is the centre, and entries 1 to 8 form a ring of radius size in steps of 45 degrees,
    // so i = 2 fills ctrlPts[3] at 90 degrees.
    for (int i = 0; i < 8; ++i) mark.ctrlPts[i + 1] = P + qorb::TurnAboutAxis(t * size, N, i * M_PI / 4);
    for (int i = 0; i < 9; ++i) {
        mark.ctrlPts[i] = mark.ctrlPts[i] + N * lift;
        mark.ctrlBary[i] = Weights(*piece, mark.ctrlPts[i], f);
    }
    // Taken from P itself, not from the lifted centre, as the 2D position below is built from
    // these weights.
    mark.bary = Weights(*piece, P, f);
    const qorb::ZFace& F = piece->GetF(f);
    mark.basePt2D = piece->GetV(F.GetIndex(0)).Co2d() * mark.bary.x + piece->GetV(F.GetIndex(1)).Co2d() * mark.bary.y +
                    piece->GetV(F.GetIndex(2)).Co2d() * mark.bary.z;
    mark.kind = kind;
    mark.size = size;
    mark.face = f;
    mark.show2D = mark.show3D = true;
    piece->m_MarkPts.push_back(mark);
    return true;
}

bool CModelEditEngine::MoveMarkPoint(qorb::CToyMesh* piece, int x, int y, int index) {
    if (!piece || index < 0 || index >= int(piece->m_MarkPts.size())) return false;
    // This must be a copy, because AddMarkPoint appends to the same list and may move its storage.
    const qorb::CMarkPoint old = piece->m_MarkPts[unsigned(index)];
    if (!AddMarkPoint(x, y, old.kind, old.size, piece, 0.15)) return false;
    qorb::CMarkPoint moved = piece->m_MarkPts[piece->m_MarkPts.size() - 1];
    moved.number = old.number;
    // The new mark was appended at the end; it is copied into the old slot and the extra entry
    // dropped, so the mark keeps its index and number.
    piece->m_MarkPts[unsigned(index)] = moved;
    piece->m_MarkPts.pop_back();
    return true;
}

bool CModelEditEngine::DeleteSelMarkPoints(int pieceIndex, int markIndex) {
    qorb::CToyMesh* piece = GetPiece(pieceIndex);
    if (!piece || markIndex < 0 || markIndex >= int(piece->m_MarkPts.size())) return false;
    _PendingUndo& pending = m_pDoc->State().m_Pending;
    // The list is stored both before and after the erase, so the recorded step has both states.
    pending.m_MarkBackups.push_back(piece->m_MarkPts);
    piece->m_MarkPts.erase(piece->m_MarkPts.begin() + markIndex);
    pending.m_nMarkBackupPos = -1;
    pending.m_MarkBackups.push_back(piece->m_MarkPts);
    qorb::cvector<int> ids;
    ids.push_back(piece->m_MeshId);
    // RecordUndo raises the modify counter for the step it records.
    RecordUndo(16, &ids);
    return true;
}
