// Placing a notch of a seam on the pieces along its cut line, and re-placing a picked notch at the
// cursor. Every piece that the line bounds gets its own record with its mark; the records of one
// notch share a group id.
#include <cmath>

#include "model/ZModel.h"
#include "qorb/MatX.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/view3d/ModelView.h"

using qorb::C3DLine;
using qorb::CToyMesh;
using qorb::Pnt3;

namespace {

// Starting value for the search for the smallest crossing angle: the first angle below a full turn
// replaces it.
constexpr double kFullTurn = 6.283185307179586;

// The line's points in order: start, its crossing points, end.
void LinePoints(const C3DLine& l, qorb::cvector<Pnt3>& out) {
    // The start comes first, so crossing point k of the line stands at index k + 1 of out.
    // TangentAt depends on this shift.
    out.clear();
    out.push_back(l.cpt[0]);
    for (const Pnt3& p : l.ipts) out.push_back(p);
    out.push_back(l.cpt[1]);
}

// The line's direction at the stretch that lies in face; false when the stretch has no length.
bool TangentAt(const C3DLine& l, int face, Pnt3& T) {
    qorb::cvector<Pnt3> P;
    LinePoints(l, P);
    const int n = int(P.size());
    // Walks from point k in the given direction to the first point at least 1e-6 away, so
    // coincident points do not yield a direction without length. It fails if there is none before
    // the end of the line.
    auto from = [&](int k, int step) {
        for (int j = k + step; j >= 0 && j < n; j += step)
            if ((P[unsigned(j)] - P[unsigned(k)]).GetLength() >= 1e-6) {
                T = (P[unsigned(j)] - P[unsigned(k)]).Normalize();
                return true;
            }
        return false;
    };
    if (face == l.cf[0]) return from(0, 1);
    // In the last face the search runs backwards from the end, so T points against the run of the
    // line there. Callers must not rely on its sign; MoveNotchAlongCLine turns the perpendicular
    // towards the piece afterwards.
    if (face == l.cf[1]) return from(n - 1, -1);
    // Face k of the inner list belongs to point k + 1. For ifs[0] the direction therefore goes
    // from point 1 towards point 2.
    for (int k = 0; k < l.GetifsCount(); ++k)
        if (l.ifs[unsigned(k)] == face) return from(k + 1, 1);
    return false;
}

double Dist(const Pnt3& a, const Pnt3& b) { return (a - b).GetLength(); }

}  // namespace

// Decides whether the notch sits where lines of the piece meet and which way it points there.
// Fewer than two lines, or a dart-like line with a single companion, keep N without a crossing. A
// dart-like line among three or more gives two candidate directions, two ordinary lines give one,
// and the remaining cases compare angles around a carrier line.
CModelEditEngine::NotchCrossing CModelEditEngine::ChooseNotchCrossing(const CToyMesh& piece,
                                                                      const qorb::cvector<int>& lines, const Pnt3& P,
                                                                      const Pnt3& N, const Pnt3& axis, int clineId,
                                                                      int face) const {
    NotchCrossing c;
    c.dir = N;
    const qorb::CSeamLine& own = piece.Get3DCline();
    auto line = [&](int i) -> const C3DLine& { return own.GetCLine(unsigned(i)); };
    if (lines.size() < 2) return c;
    qorb::cvector<int> preferred;
    for (int i : lines)
        if (line(i).IsDartSpl() || line(i).IsInnerDart()) preferred.push_back(i);
    // Super lines count as dart-like just when the pick holds no dart spline and no inner dart.
    if (preferred.empty())
        for (int i : lines)
            if (line(i).IsSuper()) preferred.push_back(i);
    auto measure = [&](int a, int b, Pnt3& dir) {
        double angle = 0;
        return ComputeNotchFrame(P, line(a), line(b), dir, angle, N, axis);
    };
    if (!preferred.empty()) {
        if (lines.size() == 2) return c;
        int other = -1;
        for (int i : lines) {
            bool isPreferred = false;
            for (int p : preferred) isPreferred = isPreferred || p == i;
            if (!isPreferred) {
                other = i;
                break;
            }
        }
        if (other >= 0) {
            // One direction for each side of the dart-like line.
            const int pref = preferred[0];
            c.twoCandidates = true;
            c.preferredFather = line(pref).GetFatherId();
            // Both start as N, so each holds a direction even if its measurement leaves it
            // untouched.
            c.candidates[0] = c.candidates[1] = N;
            // The same two lines are measured in both orders to get the two sides;
            // PlaceNotchRecords later tries both or picks the one on the cursor's side.
            measure(pref, other, c.candidates[0]);
            c.onCrossing = measure(other, pref, c.candidates[1]);
            return c;
        }
    } else if (lines.size() == 2) {
        Pnt3 dir;
        if (measure(lines[0], lines[1], dir)) {
            c.dir = dir;
            c.onCrossing = true;
        }
        return c;
    }
    // Three or more lines: the one that carries the notch against its nearest neighbour.
    int carrier = -1;
    // A line of this seam that passes through the given face is the carrier at once. Otherwise the
    // first line of the seam serves, and without any such line the default direction is returned.
    for (int i : lines) {
        const C3DLine& l = line(i);
        if (l.GetFatherId() != clineId) continue;
        bool holds = l.cf[0] == face || l.cf[1] == face;
        for (int f : l.ifs) holds = holds || f == face;
        if (holds) {
            carrier = i;
            break;
        }
        if (carrier < 0) carrier = i;
    }
    if (carrier < 0) return c;
    double best = kFullTurn;
    for (int i : lines) {
        if (i == carrier) continue;
        Pnt3 dir;
        double angle = 0;
        // A neighbour counts if the frame can be computed and its angle is smaller than the best
        // so far: of 1.2 and 0.4 radians, the line at 0.4 sets the direction.
        if (!ComputeNotchFrame(P, line(carrier), line(i), dir, angle, N, axis) || !(angle < best)) continue;
        best = angle;
        c.dir = dir;
        // If every picked line is dart-like the direction is still computed, but this stays false,
        // and PlaceNotchRecords then works with N instead of dir.
        c.onCrossing = preferred.empty();
    }
    return c;
}

// Collects the 2D lines that belong to the seam, by their own id or by their list of ids. On
// return id2D is the index of the first one that lists the seam, or -1; a match by own id alone
// does not set it.
void CModelEditEngine::NotchLines2D(const CToyMesh& piece, int clineId, qorb::cvector<int>& out, int& id2D) const {
    out.clear();
    id2D = -1;
    for (int i = 0; i < piece.GetLineSize(); ++i) {
        const qorb::CLineArray2D& l = piece.GetLine(i);
        bool listed = false;
        for (int id : l.ids) listed = listed || id == clineId;
        if (listed && id2D < 0) id2D = i;
        if (l.clineId == clineId || listed) out.push_back(i);
    }
}

// Sets the leg length once, to half the average edge length of the model: an average of 8 gives 4.
// Later calls keep the value while the flag stands, even if the mesh has changed.
void CModelEditEngine::EnsureNotchLength() {
    if (m_notchLengthSet || !m_pDoc || !m_pDoc->GetModel()) return;
    m_notchLength = 0.5 * m_pDoc->GetModel()->Get3DMesh().ComputeAverageEdgeLength();
    m_notchLengthSet = true;
}

// Returns the position in the spline array, not the spline's id; callers fetch GetID themselves.
// The first spline that contains the line wins, and -1 means none.
int CModelEditEngine::FitSplineOfLine(int lineId) const {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || lineId < 0) return -1;
    for (int s = 0; s < model->GetFitsplineVarraySize(); ++s)
        if (model->GetOneFitSpline(s).IsClineInSplArray(lineId)) return s;
    return -1;
}

// Tries the crossing directions first and falls back to the plain direction N if they leave no
// record. Returns how many records were added, which can be zero even after a mark was cut,
// because finish removes records without a 2D mark.
int CModelEditEngine::PlaceNotchRecords(CToyMesh& piece, const Pnt3& P, const Pnt3& N, const NotchCrossing& crossing,
                                        int clineId, int groupId, bool allPieces, const Pnt3& side, int id2D,
                                        qorb::cvector<int>* lines2D, int segCount) {
    const unsigned before = piece.m_Notch3D.size();
    // Gives the records from `from` on their flags and, on a 2D line, their 2D marks; a record whose
    // mark cannot be made goes again.
    auto finish = [&](unsigned from) {
        // After an erase the next record has moved to position k, so k advances just when the
        // record is kept.
        for (unsigned k = from; k < piece.m_Notch3D.size();) {
            qorb::CNotch3D& r = piece.m_Notch3D[k];
            r.flag = crossing.onCrossing;
            r.id2D = id2D;
            if (lines2D && r.groupId == groupId && !piece.CreateMark2D(r, *lines2D, segCount)) {
                piece.m_Notch3D.erase(piece.m_Notch3D.begin() + k);
                continue;
            }
            ++k;
        }
    };
    if (crossing.onCrossing) {
        qorb::cvector<Pnt3> dirs;
        int cline = clineId;
        if (crossing.twoCandidates) {
            // The notch then belongs to the dart-like line, so CreateNotchOnPiece must be given
            // that line's id to recognise the opening and split its two sides.
            cline = crossing.preferredFather;
            if (allPieces) {
                dirs.push_back(crossing.candidates[0]);
                dirs.push_back(crossing.candidates[1]);
            } else {
                const Pnt3 toSide = side - P;
                // Without allPieces, the direction that agrees better with the way from P to side
                // is used; the first one wins a tie.
                dirs.push_back(crossing.candidates[0].dotmultiple(toSide) >= crossing.candidates[1].dotmultiple(toSide)
                                   ? crossing.candidates[0]
                                   : crossing.candidates[1]);
            }
        } else {
            dirs.push_back(crossing.dir);
        }
        // The attempt number changes none of the inputs, so one attempt per direction decides.
        m_notchSide = 1;
        for (const Pnt3& d : dirs) {
            const unsigned at = piece.m_Notch3D.size();
            if (CreateNotchOnPiece(P, d, cline, groupId, allPieces, &piece, true, nullptr)) {
                finish(at);
                // A direction counts once a record survives finish. If all were removed, the next
                // direction is tried.
                if (piece.m_Notch3D.size() > at) break;
            }
        }
    }
    if (piece.m_Notch3D.size() == before) {
        // A mark that does not fit is tried 10 % shorter, up to 25 times.
        const double length = m_notchLength;
        // The length shrinks after each failure, so the last attempt uses 0.9 to the power 24,
        // about 8 % of the start. The saved length is put back afterwards, or the next piece would
        // begin with the shortened one.
        for (int attempt = 0; attempt < 25; ++attempt) {
            if (CreateNotchOnPiece(P, N, clineId, groupId, allPieces, &piece, false, nullptr)) {
                finish(before);
                break;
            }
            m_notchLength *= 0.9;
        }
        m_notchLength = length;
    }
    m_notchSide = 1;
    return int(piece.m_Notch3D.size() - before);
}

// Finds the notch point on the line and the perpendicular to the line there, then places a mark on
// each piece concerned with its own sign of that perpendicular. Returns true if at least one piece
// received a record.
bool CModelEditEngine::MoveNotchAlongCLine(int x, int y, const C3DLine& line, int kind, int groupId, bool allPieces) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView) return false;
    if (m_pView->m_bNotchHover) {
        x = m_pView->m_ptHoverMark.x;
        y = m_pView->m_ptHoverMark.y;
    }
    qorb::cvector<int> pieces;
    if (!CollectNotchPoints(line, pieces)) return false;
    // For a single piece, the piece in m_notchPiece must be among those the line touches. The
    // surface point under the cursor is stored as well, since it later tells which side of the
    // line is meant.
    if (!allPieces) {
        bool under = false;
        for (int p : pieces) under = under || p == m_notchPiece;
        if (!under) return false;
        pieces.clear();
        pieces.push_back(m_notchPiece);
        if (BeginViewScene()) {
            m_notchPt2 = m_pView->GetGL().Conv2Dto3D(x, y);
            EndViewScene();
        }
    }
    // The notch point on the line and the model face that holds it.
    qorb::ZBaseMesh& mesh = model->Get3DMesh();
    Pnt3 P;
    int face = -1;
    // Three ways to find the point, tried in this order; the later ones run just when the earlier
    // ones fail.
    if (!SnapToCLine(mesh, x, y, line, m_pickDist, P, face)) {
        if (!m_pView->PickNotchCLine(x, y, line, P, face) && !MapCursorToCLine(mesh, x, y, line, P, face))
            return false;
    }
    if (face < 0 || face >= mesh.GetFSize()) return false;
    Pnt3 T;
    if (!TangentAt(line, face, T)) return false;
    const Pnt3 axis = mesh.GetF(face).Normal();
    const Pnt3 across = qorb::TurnAboutAxis(T, axis, M_PI / 2);

    DocState& state = m_pDoc->State();
    const int savedKind = state.m_NotchKind;
    // BuildNotchMark reads the kind from the state. All early returns lie above this line and the
    // loop leaves with continue alone, so the saved kind is always put back.
    state.m_NotchKind = kind;
    EnsureNotchLength();
    bool placed = false;
    for (int index : pieces) {
        CToyMesh* piece = GetPiece(index);
        if (!piece) continue;
        piece->MakeDirOfLines();
        qorb::cvector<int> near;
        PickPieceCLineSegment(piece, x, y, near);
        BackUpPieceNotches(*piece);
        Pnt3 cursor = P;
        if (BeginViewScene()) {
            cursor = m_pView->GetGL().Conv2Dto3D(x, y, P);
            EndViewScene();
        }
        // Taken afresh for each piece, because pieces on opposite sides of the line need opposite
        // signs.
        Pnt3 N = across;
        const int f = FindPieceFaceOnCLine(*piece, line, P, cursor);
        // A result of -1 skips the piece. Other values outside the face range go on, with the side
        // taken from m_notchPt2 if a notch is being moved and that point is more than 0.1 from P.
        if (f == -1) continue;
        if (f >= 0 && f < piece->GetFSize()) {
            const qorb::ZFace& pf = piece->GetF(f);
            const Pnt3 G = (piece->GetV(pf.GetIndex(0)).Co3d() + piece->GetV(pf.GetIndex(1)).Co3d() +
                            piece->GetV(pf.GetIndex(2)).Co3d()) *
                           (1.0 / 3.0);
            if ((G - P).dotmultiple(N) < 0) N = N * -1.0;
        } else if (m_notchActive && Dist(P, m_notchPt2) > 0.1 && (m_notchPt2 - P).dotmultiple(N) < 0) {
            N = N * -1.0;
        }
        NotchCrossing crossing = ChooseNotchCrossing(*piece, near, P, N, axis, line.id, f);
        qorb::cvector<int> lines2D;
        int id2D = -1;
        NotchLines2D(*piece, line.id, lines2D, id2D);
        int segCount = 0;
        if (crossing.onCrossing && crossing.twoCandidates) {
            const int s = FitSplineOfLine(crossing.preferredFather);
            if (s >= 0) {
                const qorb::C3DSpline& spline = model->GetOneFitSpline(s);
                id2D = spline.GetID();
                // On a dart-like crossing the 2D marks go on the lines of the fit spline. This
                // call overwrites id2D with a line index, so the spline's id is assigned again
                // right after it.
                NotchLines2D(*piece, spline.GetID(), lines2D, id2D);
                id2D = spline.GetID();
                if (spline.GetMode() >= 4) segCount = spline.GetCLineSize();
            }
        }
        if (PlaceNotchRecords(*piece, P, N, crossing, line.id, groupId, allPieces, m_notchPt2, id2D, &lines2D,
                              segCount) > 0)
            placed = true;
    }
    state.m_NotchKind = savedKind;
    return placed;
}

// Reads the kind of the picked notch, chooses the line under the cursor, takes the old records
// away and places new ones that inherit their ids. If no line accepts the notch, the taken records
// are restored. With isGroupId the whole group moves on all pieces, otherwise one mark on the
// piece under the cursor.
bool CModelEditEngine::AddNotchOnCLine(int key, bool isGroupId, int x, int y, bool ctrlPtUnderCursor) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (key == -1 || !model || !m_pView) return false;
    if (m_pView->m_bNotchHover) {
        x = m_pView->m_ptHoverMark.x;
        y = m_pView->m_ptHoverMark.y;
    }
    // Read from the first record that matches the key, before TakeNotchesByKey is called. A key
    // that matches no record ends the call with nothing changed.
    int kind = -1;
    const int n = m_pDoc->GetUnwrappedMeshSize();
    for (int i = 0; IsPieceIndex(i, n) && kind < 0; ++i)
        if (const CToyMesh* piece = GetPiece(i))
            for (const qorb::CNotch3D& r : piece->m_Notch3D)
                if ((isGroupId ? r.groupId : r.markId) == key) {
                    kind = r.shape;
                    break;
                }
    if (kind < 0) return false;

    m_notchedPieces.clear();
    qorb::CSeamLine& net = model->GetCutLine();
    qorb::cvector<int> hits;
    PickCLines(x, y, hits, false);
    for (unsigned k = 0; k < hits.size();)
        if (net.GetCLine(unsigned(hits[k])).IsClineTuckType()) hits.erase(hits.begin() + k);
        else ++k;
    m_notchPiece = PickUnwrappedPiece(CPoint(x, y));
    auto feature = [&](int i) {
        const int t = net.GetCLine(unsigned(i)).GetType();
        return t == 6 || t == 7;
    };
    auto surfacePoint = [&]() {
        Pnt3 p;
        if (BeginViewScene()) {
            p = m_pView->GetGL().Conv2Dto3D(x, y);
            EndViewScene();
        }
        return p;
    };
    if (ctrlPtUnderCursor) {
        // The index stays put after an erase because the next hit moves into its place. Several
        // hits may remain, and each is then tried in the loop below.
        for (unsigned k = 0; k < hits.size();)
            if (feature(hits[k])) hits.erase(hits.begin() + k);
            else ++k;
    } else if (hits.size() >= 2) {
        const Pnt3 p = surfacePoint();
        int best = -1;
        double bestDist = 1e6;
        // Of several hits, the line closest to the surface point is kept, leaving out types 6 and
        // 7. If all hits are of those types, the list stays as it was.
        for (int i : hits) {
            if (feature(i)) continue;
            const double d = net.GetCLine(unsigned(i)).GetMinDisFromPoint(p);
            if (d < bestDist) {
                bestDist = d;
                best = i;
            }
        }
        if (best >= 0) {
            hits.clear();
            hits.push_back(best);
        }
    } else if (hits.empty() && GetPiece(m_notchPiece)) {
        // The leg length is handed to the search, so it must be set before the nearest line of the
        // piece is looked up.
        EnsureNotchLength();
        const int father = FindNearestPieceCLine(*GetPiece(m_notchPiece), surfacePoint(), m_notchLength);
        if (father >= 0 && father < int(net.GetCLineSize())) hits.push_back(father);
    }

    bool placed = false;
    qorb::cvector<qorb::CNotch3D> taken;
    qorb::cvector<int> takenPieces;
    if (!hits.empty()) {
        // Makes BuildNotchMark write -1 as the mark id, which is how the loop below recognises the
        // new records.
        m_notchActive = true;
        TakeNotchesByKey(key, isGroupId, taken, takenPieces);
        const int groupId = taken.empty() ? -1 : taken[0].groupId;
        unsigned next = 0;
        for (int i : hits) {
            // A copy: placing may renumber nothing in the network, but the line must outlive the call.
            const C3DLine line = net.GetCLine(unsigned(i));
            if (!MoveNotchAlongCLine(x, y, line, kind, groupId, isGroupId)) continue;
            placed = true;
            for (int p = 0; IsPieceIndex(p, n); ++p)
                if (CToyMesh* piece = GetPiece(p))
                    for (qorb::CNotch3D& r : piece->m_Notch3D)
                        if (r.markId == -1) r.markId = next < taken.size() ? taken[next++].markId : ++m_lastNotch2DId;
        }
        m_notchActive = false;
    }
    m_notchedPieces.clear();
    if (!placed) {
        RestoreNotches(taken, takenPieces);
        return false;
    }
    return true;
}
