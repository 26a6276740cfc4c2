// Breaking a fit spline at one of its control points: an open spline becomes two pieces meeting
// there, a closed one an open spline that starts and ends there; a piece of two points becomes a
// straight cut line. Only the segments next to the break change shape: the other segments keep their
// old lines (with new ids).
#include <unordered_map>

#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"

using qorb::C3DLine;
using qorb::C3DSpline;
using qorb::cvector;
using qorb::Pnt3;

namespace {

// One piece of the broken spline: its points and faces, and per segment the old line it keeps (its
// id) or -1 where the segment is regenerated.
struct Piece {
    cvector<Pnt3> points;
    cvector<int> faces;
    cvector<int> oldLineIds;
};

}  // namespace

bool CModelEditEngine::BreakSpline(int spline, int ctrlPt) {
    if (spline < 0 || !m_pDoc || !m_pDoc->GetModel()) return false;
    qorb::ZModel& model = *m_pDoc->GetModel();
    if (spline >= model.GetFitsplineVarraySize()) return false;
    qorb::CSeamLine& net = model.GetCutLine();
    const qorb::CToyMesh& mesh = model.Get3DMesh();

    const C3DSpline S = model.GetOneFitSpline(spline);
    const cvector<int> lineIds = S.m_ClineIds;
    model.BackupCutlines();
    const cvector<C3DSpline> splines = model.Get3DSplineArray();

    const int n = S.GetCtrlPtCount();
    const bool closed = S.IsClosed();
    if (ctrlPt < 0 || ctrlPt >= n) return false;
    if (!closed && (ctrlPt == 0 || ctrlPt == n - 1)) return false;
    if (int(lineIds.size()) != (closed ? n : n - 1)) return false;
    if (S.GetCtrlFaceCount() < n) return false;
    const int brokenIndex = net.GetClineIdBySplId(lineIds[unsigned(ctrlPt)]);
    const bool dart = brokenIndex >= 0 && net.GetCLine(unsigned(brokenIndex)).type == C3DLine::kDart;

    // The pieces: point k of a piece is old control point at[k]; its segment k keeps old segment
    // at[k] (old line k joins points k and k + 1, the last of a closed spline joins n - 1 to 0).
    cvector<Piece> pieces;
    auto makePiece = [&](const cvector<int>& at) {
        Piece p;
        for (int k : at) {
            p.points.push_back(S.GetCtrlPt(k));
            p.faces.push_back(S.GetCtrlFaceIdx(k));
        }
        for (unsigned k = 0; k + 1 < at.size(); ++k) p.oldLineIds.push_back(lineIds[unsigned(at[k])]);
        pieces.push_back(p);
    };
    cvector<int> at;
    if (closed) {
        for (int k = ctrlPt; k < n; ++k) at.push_back(k);
        for (int k = 0; k <= ctrlPt; ++k) at.push_back(k);
        makePiece(at);
        pieces[0].oldLineIds.front() = -1;
        pieces[0].oldLineIds.back() = -1;
    } else {
        for (int k = 0; k <= ctrlPt; ++k) at.push_back(k);
        makePiece(at);
        pieces[0].oldLineIds.back() = -1;
        at.clear();
        for (int k = ctrlPt; k < n; ++k) at.push_back(k);
        makePiece(at);
        pieces[1].oldLineIds.front() = -1;
    }

    // Out with the old spline and its lines, recorded as removed.
    const unsigned notchFrom = m_pDoc->State().m_Pending.notchPieces.size();
    m_selCLines.clear();
    for (int id : lineIds) {
        const int i = net.GetClineIdBySplId(id);
        if (i >= 0) m_selCLines.push_back(i);
    }
    m_selSplines.clear();
    m_selSplines.push_back(spline);
    RemoveSelCutlines(false);
    RemoveSelSplines(false);
    m_selCLines.clear();
    m_selSplines.clear();
    m_selCtrlPtIds.clear();

    // The old lines by id, from the backup.
    const qorb::CSeamLine& backup = model.GetCutLineBak();
    std::unordered_map<int, unsigned> oldById;
    for (unsigned i = 0; i < backup.GetCLineSize(); ++i) oldById.emplace(backup.GetCLine(i).id, i);

    cvector<int> newIds;
    auto admit = [&](C3DLine line) {
        line.id = net.GetNewId();
        net.ComputeInterPointsWith(line, &mesh, true);
        const int id = line.id;
        net.AddCLine(line);
        newIds.push_back(id);
        return id;
    };
    cvector<C3DSpline> made;
    for (const Piece& p : pieces) {
        const int m = int(p.points.size());
        if (m == 2) {
            // Faces come from the spline's record: one the mesh lacks makes no line.
            const int F = mesh.GetFSize();
            if (p.faces[0] < 0 || p.faces[0] >= F || p.faces[1] < 0 || p.faces[1] >= F) {
                UndoFailedEdit(model.GetCutLineBak(), splines, notchFrom);
                return false;
            }
            const Pnt3 normal = mesh.GetIntersectingPlaneNormal(p.points[0], p.faces[0], p.points[1], p.faces[1]);
            C3DLine line;
            if (!line.Create(&mesh, unsigned(p.faces[0]), p.points[0], unsigned(p.faces[1]), p.points[1], normal,
                             dart ? C3DLine::kDart : C3DLine::kCuttingLine, S.GetLayerIndex())) {
                UndoFailedEdit(model.GetCutLineBak(), splines, notchFrom);
                return false;
            }
            admit(line);
            continue;
        }
        C3DSpline piece(p.points, p.faces, S.GetLayerIndex(), false);
        piece.SetDartFlag(S.IsDartSpl());
        cvector<int> ids;
        cvector<C3DLine> own;
        for (int k = 0; k + 1 < m; ++k) {
            C3DLine line;
            const int old = p.oldLineIds[unsigned(k)];
            auto found = old >= 0 ? oldById.find(old) : oldById.end();
            if (found != oldById.end()) {
                line = backup.GetCLine(found->second);
                line.ClearInterInfo();
                line.interSectInfos.clear();
            } else {
                cvector<C3DLine> out;
                if (!piece.CreateCtrlFacesAndCtrlPtsOf3DSplClines(mesh, k, k + 1) ||
                    !piece.GenerateClinesByCtrlPtsAndCtrlFaces2(mesh, net, out, dart) || out.size() != 1) {
                    UndoFailedEdit(model.GetCutLineBak(), splines, notchFrom);
                    return false;
                }
                line = out[0];
            }
            const int id = admit(line);
            ids.push_back(id);
            own.push_back(net.GetCLine(net.GetCLineSize() - 1));
        }
        piece.SetClineIdOf3DSpline(ids);
        piece.m_Clines = own;
        made.push_back(piece);
    }

    // Linking may drop lines, so the new ones are found again by id.
    net.MakeLineLinks(true, true);
    std::unordered_map<int, unsigned> newAt;
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) newAt.emplace(net.GetCLine(i).id, i);
    _CutlineSet& pending = m_pDoc->State().m_Pending.cutlines;
    for (int id : newIds) {
        auto it = newAt.find(id);
        if (it == newAt.end()) continue;
        C3DLine& line = net.GetCLine(it->second);
        UpdateCLineLinksAfterEdit(line);
        pending.lines.push_back(line);
        pending.lineKinds.push_back(3);
    }
    for (C3DSpline& s : made) {
        s.SetID(model.GetNewFitSplineID());
        model.AddA3DSpline(s);
        pending.splines.push_back(s);
        pending.splineKinds.push_back(3);
    }
    // One step, one raise of the modify counter: undoing it back reads unmodified.
    RecordCutlineStep();
    return true;
}
