// Pencil lines drawn with the mouse on a piece shown on the model (press, drag, release; leaving the
// piece ends the line on its boundary, coming back starts a new one there), and the move of one
// selected cut line or fit spline onto the selected piece as a pencil line.
#include "core/geometry/Intersect.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

using qorb::CFreehandLine;
using qorb::CToyMesh;
using qorb::cvector;
using qorb::Pnt3;

namespace {

constexpr double kSectionLength = 1000000;

// Appends a point of face f (edge -1 inside the face) with its place in the pattern.
void AppendPoint(const CToyMesh& piece, CFreehandLine& line, const Pnt3& p, int f, int edge) {
    Pnt3 p2;
    if (f >= 0 && f < piece.GetFSize()) {
        double w[3] = {0, 0, 0};
        piece.Get3DBaryInfo(p, f, w[0], w[1], w[2]);
        const double s = w[0] + w[1] + w[2];
        if (s != 0)
            for (double& c : w) c /= s;
        const qorb::ZFace& F = piece.GetF(f);
        p2 = piece.GetV(F.p(0)).Co2d() * w[0] + piece.GetV(F.p(1)).Co2d() * w[1] + piece.GetV(F.p(2)).Co2d() * w[2];
    }
    line.pts3D.push_back(p);
    line.pts2D.push_back(p2);
    line.faceIds.push_back(f);
    line.edgeIds.push_back(edge);
}

void AppendSection(const CToyMesh& piece, CFreehandLine& line, const cvector<Pnt3>& pts, const cvector<int>& edges,
                   const cvector<int>& faces, bool reversed) {
    const unsigned n = pts.size();
    for (unsigned k = 0; k < n; ++k) {
        const unsigned i = reversed ? n - 1 - k : k;
        AppendPoint(piece, line, pts[i], i < faces.size() ? faces[i] : -1, i < edges.size() ? edges[i] : -1);
    }
}

void RecordPencilStep(CModelEditEngine& engine, CWyDoc& doc, const CToyMesh& piece) {
    doc.State().m_Pending.m_PencilBackups.push_back(piece.m_PencilLines);
    qorb::cvector<int> ids;
    ids.push_back(piece.m_MeshId);
    engine.RecordUndo(12, &ids);
}

}  // namespace

void CModelView::OnLButtonDownFreehand(int x, int y) {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDoc();
    if (!model || !doc) return;
    const int index = m_EditEngine.PickUnwrappedPiece(CPoint(x, y));
    CToyMesh* piece = m_EditEngine.GetPiece(index);
    if (!piece) return;
    m_nSelPiece = m_nStrokePiece = index;
    model->ClearSelUnwrappedMeshIdxArr();
    model->AddSelUnwrappedMeshIdx(index);
    model->SetSelUnwrappedMeshIdx(index);
    doc->State().m_Pending.m_PencilBackups.push_back(piece->m_PencilLines);
    m_bStrokeChanged = false;
    if (model->GetUnwrappedMeshSize() <= 1) return;
    const int f = m_EditEngine.PickMeshFace(CPoint(x, y), *piece);
    if (f < 0) return;
    Pnt3 p;
    m_EditEngine.GetPickedPointOnMeshFace(p, x, y, f, *piece);
    m_bStrokeActive = m_bStrokeOnPiece = true;
    CFreehandLine line;
    AppendPoint(*piece, line, p, f, -1);
    piece->m_PencilLines.push_back(line);
    m_ptStrokeLast = p;
    m_ptStrokeLastScreen = CPoint(x, y);
}

bool CModelView::OnMouseMoveFreehand(int x, int y) {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDoc();
    if (!m_bStrokeActive || !model || !doc || model->GetUnwrappedMeshSize() < 2) return false;
    const CPoint at(x, y);
    const int sel = model->GetSelUnwrappedMeshIdx();
    CToyMesh* piece = m_EditEngine.GetPiece(sel);
    if (!piece) return false;
    const Pnt3 view = GetViewDirection();
    // The cursor on the screen-parallel plane through a model point.
    auto unproject = [&](CPoint p, const Pnt3& ref) {
        m_gl.BeginScene();
        SetProjection();
        SetModelView();
        const Pnt3 q = m_gl.Conv2Dto3D(p.x, p.y, ref);
        m_gl.EndScene();
        return q;
    };
    // The surface section from p (face f) towards q, in the plane holding the view direction.
    auto section = [&](const Pnt3& p, int f, const Pnt3& q, cvector<Pnt3>& pts, cvector<int>& edges,
                       cvector<int>& faces) {
        const Pnt3 n = view.Cross(q - p);
        return n.GetLength() > 0 &&
               piece->IntersectMeshWithPlaneByLength(p, f, n, q - p, kSectionLength, pts, edges, faces, false);
    };
    auto lastFace = [&]() {
        const CFreehandLine& l = piece->m_PencilLines.back();
        return l.faceIds.empty() ? -1 : l.faceIds.back();
    };
    auto endStrokeHere = [&]() {
        RecordPencilStep(m_EditEngine, *doc, *piece);
        UpdatePatternOfPiece(piece);
        m_bStrokeOnPiece = false;
        m_nStrokePiece = -1;
    };

    if (m_EditEngine.PickUnwrappedPiece(at) == sel) {
        const int f = m_EditEngine.PickMeshFace(at, *piece);
        if (f < 0) {
            m_ptStrokeLastScreen = at;
            return false;
        }
        Pnt3 p;
        m_EditEngine.GetPickedPointOnMeshFace(p, x, y, f, *piece);
        if (m_nStrokePiece == -1) {
            // Back on the piece: a new line from the boundary to the cursor.
            m_nStrokePiece = sel;
            m_bStrokeOnPiece = true;
            doc->State().m_Pending.m_PencilBackups.push_back(piece->m_PencilLines);
            const Pnt3 prev = unproject(m_ptStrokeLastScreen, p);
            cvector<Pnt3> pts;
            cvector<int> edges, faces;
            CFreehandLine line;
            if (section(p, f, prev, pts, edges, faces)) AppendSection(*piece, line, pts, edges, faces, true);
            else AppendPoint(*piece, line, p, f, -1);
            piece->m_PencilLines.push_back(line);
            m_ptStrokeLast = piece->m_PencilLines.back().pts3D.back();
            m_ptStrokeLastScreen = at;
            return true;
        }
        if (m_nStrokePiece != sel || !m_bStrokeOnPiece) return false;
        if (piece->m_PencilLines.empty()) {
            m_ptStrokeLastScreen = at;
            return false;
        }
        CFreehandLine& line = piece->m_PencilLines.back();
        const int lf = lastFace();
        if (lf == f || lf == -1) {
            if ((p - m_ptStrokeLast).GetLength() <= 0.01) {
                m_ptStrokeLastScreen = at;
                return false;
            }
            AppendPoint(*piece, line, p, f, -1);
        } else {
            cvector<Pnt3> pts;
            cvector<int> edges, faces;
            if (piece->PlaneIntersectionBy2Pts(m_ptStrokeLast, lf, p, f, pts, edges, faces, false, Pnt3())) {
                AppendSection(*piece, line, pts, edges, faces, false);
            } else {
                // No way over the faces: the segment leaves the piece where it crosses the boundary.
                const Pnt3 n = piece->GetF(f).Normal();
                int crossed = -1;
                for (int e = 0; e < piece->GetESize() && crossed < 0; ++e) {
                    const qorb::ZEdge& E = piece->GetE(e);
                    if (E.GetAdjFCount() != 1) continue;
                    if (Is2LinesIntersectOnFace(m_ptStrokeLast, p, piece->GetV(E.p(0)).Co3d(), piece->GetV(E.p(1)).Co3d(), n)) crossed = e;
                }
                if (crossed < 0) {
                    AppendPoint(*piece, line, p, f, -1);
                } else {
                    cvector<Pnt3> out;
                    cvector<int> outEdges, outFaces;
                    if (section(m_ptStrokeLast, lf, p, out, outEdges, outFaces))
                        AppendSection(*piece, line, out, outEdges, outFaces, false);
                    RecordPencilStep(m_EditEngine, *doc, *piece);
                    doc->State().m_Pending.m_PencilBackups.push_back(piece->m_PencilLines);
                    CFreehandLine next;
                    cvector<Pnt3> back;
                    cvector<int> backEdges, backFaces;
                    if (section(p, f, m_ptStrokeLast, back, backEdges, backFaces))
                        AppendSection(*piece, next, back, backEdges, backFaces, true);
                    else
                        AppendPoint(*piece, next, p, f, -1);
                    piece->m_PencilLines.push_back(next);
                }
            }
        }
        m_ptStrokeLast = piece->m_PencilLines.back().pts3D.back();
        m_ptStrokeLastScreen = at;
        return true;
    }

    // Off the piece: the running line is carried on to the boundary and ends there.
    if (m_nStrokePiece == -1 || piece->m_PencilLines.empty() || piece->m_PencilLines.back().pts3D.empty()) {
        m_ptStrokeLastScreen = at;
        return false;
    }
    CFreehandLine& line = piece->m_PencilLines.back();
    const Pnt3 last = line.pts3D.back();
    const Pnt3 q = unproject(at, last);
    cvector<Pnt3> pts;
    cvector<int> edges, faces;
    if (lastFace() >= 0 && section(last, lastFace(), q, pts, edges, faces)) {
        AppendSection(*piece, line, pts, edges, faces, false);
        m_ptStrokeLast = line.pts3D.back();
    }
    m_ptStrokeLastScreen = at;
    endStrokeHere();
    return true;
}

void CModelView::OnLButtonUpFreehand(int, int) {
    CWyDoc* doc = GetDoc();
    if (!doc) return;
    m_bStrokeActive = false;
    _PendingUndo& pending = doc->State().m_Pending;
    if (!m_bStrokeChanged) {
        // Nothing was drawn since the press: its copies are not a step.
        pending.m_PencilBackups.clear();
        // The line the press began holds only its first point: it goes again.
        if (CToyMesh* piece = m_EditEngine.GetPiece(m_nStrokePiece))
            if (!piece->m_PencilLines.empty() && piece->m_PencilLines.back().pts3D.size() <= 1 && m_bStrokeOnPiece)
                piece->m_PencilLines.pop_back();
        m_nStrokePiece = -1;
        m_bStrokeOnPiece = false;
        return;
    }
    // A stroke still running on its piece ends with the release, wherever the cursor is.
    if (CToyMesh* piece = m_EditEngine.GetPiece(m_nStrokePiece)) {
        RecordPencilStep(m_EditEngine, *doc, *piece);
        UpdatePatternOfPiece(piece);
        RenderLayoutView();
    } else {
        pending.m_PencilBackups.clear();
    }
    m_nStrokePiece = -1;
    m_bStrokeOnPiece = m_bStrokeChanged = false;
}

bool CModelView::ConvertToFreehandLine() {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDoc();
    if (!model || !doc) return false;
    CToyMesh* piece = m_EditEngine.GetPiece(model->GetSelUnwrappedMeshIdx());
    if (!piece || m_EditEngine.m_selCLines.empty()) return false;
    const cvector<int>& sel = m_EditEngine.m_selSplines;
    const bool oneSpline = sel.size() == 1 && sel[0] >= 0 && sel[0] < model->GetFitsplineVarraySize();
    const bool oneLine = sel.empty() && m_EditEngine.m_selCLines.size() == 1;
    if (!oneSpline && !oneLine) return false;
    const Pnt3 view = GetViewDirection();
    CFreehandLine line;
    auto project = [&](const Pnt3& p, Pnt3& out, int& face) {
        m_EditEngine.ProjectFreehandPointsToMesh(p, view, *piece, face, out);
        return face >= 0 && face < piece->GetFSize();
    };

    if (oneSpline) {
        const qorb::C3DSpline& spline = model->GetOneFitSpline(sel[0]);
        cvector<Pnt3> pts;
        cvector<int> faces;
        for (int i = 0; i < spline.GetCtrlPtCount(); ++i) {
            Pnt3 p;
            int f = -1;
            if (!project(spline.GetCtrlPt(i), p, f)) return false;
            pts.push_back(p);
            faces.push_back(f);
        }
        if (pts.empty()) return false;
        const bool closed = spline.IsClosed();
        if (closed) {
            pts.push_back(pts[0]);
            faces.push_back(faces[0]);
        }
        qorb::C3DSpline onPiece(pts, faces, 0, true);
        qorb::CSeamLine scratch;
        cvector<qorb::C3DLine> lines;
        if (!onPiece.CreateCtrlFacesAndCtrlPtsOf3DSplClines(*piece, 0, int(pts.size()) - 1) ||
            !onPiece.GenerateClinesByCtrlPtsAndCtrlFaces(*piece, scratch, lines, false) || lines.empty())
            return false;
        AppendPoint(*piece, line, onPiece.GetCtrlPt(0), onPiece.m_CtrlFaces.empty() ? faces[0] : onPiece.m_CtrlFaces[0], -1);
        for (const qorb::C3DLine& l : lines) {
            for (unsigned k = 0; k < l.ipts.size(); ++k) {
                const int e = k < l.edges.size() ? l.edges[k] : -1;
                const int f = e >= 0 && e < piece->GetESize() ? piece->GetE(e).GetFIdx(0) : l.cf[1];
                AppendPoint(*piece, line, l.ipts[k], f, e);
            }
            AppendPoint(*piece, line, l.cpt[1], l.cf[1], -1);
        }
        if (closed && !line.pts3D.empty() && (line.pts3D.back() - line.pts3D[0]).GetLength() > 0)
            AppendPoint(*piece, line, line.pts3D[0], line.faceIds[0], -1);
    } else {
        const int index = m_EditEngine.m_selCLines[0];
        if (index < 0 || index >= int(model->GetCutLine().GetCLineSize())) return false;
        const qorb::C3DLine& src = model->GetCutLine().GetCLine(unsigned(index));
        Pnt3 a, b;
        int fa = -1, fb = -1;
        if (!project(src.cpt[0], a, fa) || !project(src.cpt[1], b, fb)) return false;
        qorb::C3DLine straight;
        const Pnt3 n = piece->GetIntersectingPlaneNormal(a, fa, b, fb);
        int endFace = fb;
        Pnt3 end = b;
        if (!straight.CreateStraightLineOnModel(view, piece, fa, a, endFace, end, b, n, 0, 0)) return false;
        AppendPoint(*piece, line, a, fa, -1);
        for (unsigned k = 0; k < straight.ipts.size(); ++k) {
            const int e = k < straight.edges.size() ? straight.edges[k] : -1;
            const int f = e >= 0 && e < piece->GetESize() ? piece->GetE(e).GetFIdx(0) : fa;
            AppendPoint(*piece, line, straight.ipts[k], f, e);
        }
        AppendPoint(*piece, line, end, endFace, -1);
    }

    _PendingUndo& pending = doc->State().m_Pending;
    pending.m_PencilBackups.push_back(piece->m_PencilLines);
    piece->m_PencilLines.push_back(line);
    m_EditEngine.RemoveSelCutlines(false);
    m_EditEngine.RemoveSelSplines(false);
    pending.m_PencilBackups.push_back(piece->m_PencilLines);
    pending.cutlines.maxLineId = model->GetCutLine().GetMaxId();
    qorb::cvector<int> ids, codes;
    ids.push_back(piece->m_MeshId);
    codes.push_back(2);
    codes.push_back(12);
    m_EditEngine.RecordUndo(-1, &ids, &codes);
    UpdatePatternOfPiece(piece);
    return true;
}
