// The 2D engine's notch operations. The picks draw each notch of the piece under its index in one
// selection pass, only those whose box meets the pick square, and none that names a line or faces the
// piece lacks; a notch on a cut line dragged in 2D goes back to the model through the 3D engine.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "core/geometry/Polyline.h"
#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/view2d/PatEditEngine.h"
#include "ui/view2d/PatNotchShape.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

int CPatEditEngine::PickNotch3D(CPoint point, qorb::CToyMesh* piece) {
    if (!piece || !m_pDoc || !m_pView || !m_pDoc->IsLayerShow(piece->GetUnwrappedMeshLayerId())) return -1;
    CPiecePickIndex::Box sq;
    const bool culled = PickSquare(point, m_dPickSize, m_dPickSize, sq);
    if (!culled && m_bPickCull) return -1;
    const double mark = m_pView->GetPointSize();
    bool any = false;
    for (const qorb::CNotch3D& n : piece->m_Notch3D) {
        any = IsNotch3DOnPiece(n, *piece) && (!m_bPickCull || NotchShapeBox(n.pts2D, n.length, mark).Meets(sq));
        if (any) break;
    }
    if (!any) return -1;
    GLfloat width = 1;
    glGetFloatv(GL_LINE_WIDTH, &width);
    m_pView->BeginPicking(point, m_dPickSize);
    glLineWidth(GLfloat(m_dPickSize));
    for (size_t i = 0; i < piece->m_Notch3D.size(); ++i) {
        qorb::CNotch3D& n = piece->m_Notch3D[i];
        if (!IsNotch3DOnPiece(n, *piece) || (m_bPickCull && !NotchShapeBox(n.pts2D, n.length, mark).Meets(sq))) continue;
        glLoadName(GLuint(i));
        m_pView->ShowOneNotch(n, piece);
    }
    const int hit = m_pView->EndPicking_Plane();
    glLineWidth(width);
    return hit >= 0 && hit < int(piece->m_Notch3D.size()) ? hit : -1;
}

int CPatEditEngine::PickNotch2D(CPoint point, qorb::CToyMesh* piece) {
    if (!piece || !m_pDoc || !m_pView || !m_pDoc->IsLayerShow(piece->GetUnwrappedMeshLayerId())) return -1;
    CPiecePickIndex::Box sq;
    const bool culled = PickSquare(point, m_dPickSize, m_dPickSize, sq);
    if (!culled && m_bPickCull) return -1;
    auto candidate = [&](const qorb::CNotch2D& n) {
        return IsNotch2DOnPiece(n, *piece) && (!m_bPickCull || NotchShapeBox(n.pts, n.length, 0).Meets(sq));
    };
    if (std::none_of(piece->m_Notch2D.begin(), piece->m_Notch2D.end(), candidate)) return -1;
    GLfloat width = 1;
    glGetFloatv(GL_LINE_WIDTH, &width);
    m_pView->BeginPicking(point, m_dPickSize);
    glLineWidth(GLfloat(m_dPickSize));
    for (size_t i = 0; i < piece->m_Notch2D.size(); ++i) {
        const qorb::CNotch2D& n = piece->m_Notch2D[i];
        if (!candidate(n)) continue;
        glLoadName(GLuint(i));
        DrawNotchShape(n.shape, n.length, n.pts, 15.0);
    }
    const int hit = m_pView->EndPicking_Plane();
    glLineWidth(width);
    return hit >= 0 && hit < int(piece->m_Notch2D.size()) ? hit : -1;
}

bool CPatEditEngine::DeleteSelectedNotch3D() {
    CModelView* mv = m_pView ? m_pView->GetModelView() : nullptr;
    if (!mv || mv->m_nSelNotch == -1) return false;
    CModelEditEngine& engine = mv->GetEditEngine();
    const bool removed = engine.RemoveNotchesByKey(mv->m_nSelNotch, mv->m_bNotchGroupSelected);
    // The selection named what is gone.
    mv->m_nSelNotch = -1;
    if (!removed) return false;
    const qorb::cvector<int> ids = m_pDoc->State().m_Pending.notchPieces;
    engine.RecordNotchStep(6);
    m_pView->GetPatternRefresh().MarkChanged(ids);
    m_pView->UpdateLaidOutPatterns();
    return true;
}

bool CPatEditEngine::PickNotchPosOnLines(CPoint point, qorb::CToyMesh* piece, int& line, int& segment,
                                         qorb::Pnt3& out, int index, double tolerance, int) {
    line = segment = -1;
    if (!piece || !m_pView || index < 0) return false;
    const qorb::Pnt3 P = ModelOf(point);
    const int lines = piece->GetLineSize();
    // A control point near the cursor that starts or ends a segment of its own line is taken at once.
    for (int l = 0; l < lines && l < piece->GetSplineSize(); ++l) {
        const qorb::cvector<qorb::Pnt4>& segs = piece->GetLine(l).segments;
        for (const qorb::Pnt3& c : piece->GetSplineVarray()[l].GetCtrlPointArr()) {
            if (std::hypot(c.x - P.x, c.y - P.y) > tolerance / 3) continue;
            for (int j = 0; j < int(segs.size()); ++j) {
                const bool atStart = std::hypot(segs[j].x - c.x, segs[j].y - c.y) <= 1e-6;
                if (atStart || std::hypot(segs[j].z - c.x, segs[j].w - c.y) <= 1e-6) {
                    line = l;
                    segment = j;
                    out = qorb::Pnt3(c.x, c.y, 0);
                    return true;
                }
            }
        }
    }
    // Else the nearest foot of a perpendicular inside a segment, the first line and segment on a tie.
    double best = 1e300;
    for (int l = 0; l < lines; ++l) {
        const qorb::cvector<qorb::Pnt4>& segs = piece->GetLine(l).segments;
        for (int j = 0; j < int(segs.size()); ++j) {
            const qorb::Pnt4& s = segs[j];
            const double dx = s.z - s.x, dy = s.w - s.y, l2 = dx * dx + dy * dy;
            if (!(l2 > 0)) continue;
            const double t = ((P.x - s.x) * dx + (P.y - s.y) * dy) / l2;
            if (t < 0 || t > 1) continue;
            const qorb::Pnt3 foot(s.x + t * dx, s.y + t * dy, 0);
            const double d = std::hypot(foot.x - P.x, foot.y - P.y);
            if (d < best) {
                best = d;
                line = l;
                segment = j;
                out = foot;
            }
        }
    }
    if (!(best < tolerance)) line = segment = -1;
    return line >= 0 && segment >= 0;
}

bool CPatEditEngine::MapMovedNotchTo3D(int pieceIndex, int line, qorb::CNotch3D& notch, int) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    CModelView* mv = m_pView ? m_pView->GetModelView() : nullptr;
    if (!model || !mv || pieceIndex < 0 || pieceIndex + 1 >= model->GetUnwrappedMeshSize()) return false;
    qorb::CToyMesh* piece = model->GetUnwrappedMesh(pieceIndex);
    if (!piece || line < 0 || line >= piece->GetLineSize() || piece->GetLine(line).lineType == 3) return false;
    if (!IsNotch3DOnPiece(notch, *piece)) return false;
    int index = -1;
    for (size_t k = 0; k < piece->m_Notch3D.size() && index < 0; ++k)
        if (&piece->m_Notch3D[k] == &notch) index = int(k);
    if (index < 0) return false;  // not one of the piece's own records
    const qorb::cvector<qorb::_clineInformIn2D>& traces = piece->m_ClineInfo2D;
    const int nv = piece->GetVSize();

    // The trace of the cut line along the boundary line: the one of the cut line it names, else the
    // one holding both ends of the boundary edge nearest the notch.
    const qorb::_clineInformIn2D* trace = nullptr;
    const int named = piece->GetLine(line).clineId;
    for (const qorb::_clineInformIn2D& t : traces)
        if (named >= 0 && t.clineId == named && !trace) trace = &t;
    if (!trace) {
        double best = 1000000.0;
        int ea = -1, eb = -1;
        const qorb::Pnt3& at = notch.pts2D[0];
        for (int e = 0; e < piece->GetESize(); ++e) {
            const qorb::ZEdge& E = piece->GetE(e);
            if (!E.IsBoundary() || E.GetIndex(0) < 0 || E.GetIndex(1) < 0 || E.GetIndex(0) >= nv || E.GetIndex(1) >= nv)
                continue;
            const qorb::Pnt3 a = piece->GetV(E.GetIndex(0)).Co2d(), b = piece->GetV(E.GetIndex(1)).Co2d();
            const qorb::Pnt3 f = MapPtToSegment(at, a, b);
            const double d = std::hypot(f.x - at.x, f.y - at.y);
            if (d < best) best = d, ea = E.GetIndex(0), eb = E.GetIndex(1);
        }
        if (ea < 0 || best > 2 * notch.length) return false;
        for (const qorb::_clineInformIn2D& t : traces) {
            if (t.type == 3) continue;
            const bool hasA = std::find(t.vertexIds.begin(), t.vertexIds.end(), ea) != t.vertexIds.end();
            const bool hasB = std::find(t.vertexIds.begin(), t.vertexIds.end(), eb) != t.vertexIds.end();
            if (hasA && hasB) {
                trace = &t;
                break;
            }
        }
    }
    if (!trace || trace->vertexIds.size() < 2) return false;
    for (int v : trace->vertexIds)
        if (v < 0 || v >= nv) return false;

    // The ratio runs from the line's start; the trace may run the other way.
    double ratio = notch.ratio;
    if (line < piece->GetSplineSize() && piece->GetSplineVarray()[line].size() > 0) {
        const qorb::CSpline& s = piece->GetSplineVarray()[line];
        const qorb::Pnt3 v0 = piece->GetV(trace->vertexIds.front()).Co2d();
        const double toFirst = std::hypot(v0.x - s.p(0).x, v0.y - s.p(0).y);
        const double toLast = std::hypot(v0.x - s.pBack().x, v0.y - s.pBack().y);
        bool reversed = toLast < toFirst;
        // A closed line starts and ends at the trace's first vertex: the trace's first step, along
        // the line's first segment or back along its last, tells the way.
        const qorb::cvector<qorb::Pnt4>& segs = piece->GetLine(line).segments;
        if (std::abs(toLast - toFirst) < 1e-6 && !segs.empty()) {
            const qorb::Pnt3 v1 = piece->GetV(trace->vertexIds[1]).Co2d();
            const qorb::Pnt3 step(v1.x - v0.x, v1.y - v0.y, 0);
            const qorb::Pnt3 first(segs.front().z - segs.front().x, segs.front().w - segs.front().y, 0);
            const qorb::Pnt3 back(segs.back().x - segs.back().z, segs.back().y - segs.back().w, 0);
            if (step.GetLength() > 0 && first.GetLength() > 0 && back.GetLength() > 0)
                reversed = ComputeAngleOf2Vectors(step, back) < ComputeAngleOf2Vectors(step, first);
        }
        if (reversed) ratio = 1 - ratio;
    }
    double total = 0;
    for (size_t k = 1; k < trace->vertexIds.size(); ++k) {
        const qorb::Pnt3 a = piece->GetV(trace->vertexIds[k - 1]).Co2d(), b = piece->GetV(trace->vertexIds[k]).Co2d();
        total += std::hypot(b.x - a.x, b.y - a.y);
    }
    double left = std::clamp(ratio, 0.0, 1.0) * total;
    int va = trace->vertexIds[0], vb = trace->vertexIds[1];
    double t = 0;
    for (size_t k = 1; k < trace->vertexIds.size(); ++k) {
        va = trace->vertexIds[k - 1], vb = trace->vertexIds[k];
        const qorb::Pnt3 a = piece->GetV(va).Co2d(), b = piece->GetV(vb).Co2d();
        const double l = std::hypot(b.x - a.x, b.y - a.y);
        if (left <= l || k + 1 == trace->vertexIds.size()) {
            t = l > 0 ? std::min(left / l, 1.0) : 0.0;
            break;
        }
        left -= l;
    }
    const qorb::Pnt3 A = piece->GetV(va).Co3d(), B = piece->GetV(vb).Co3d();
    const qorb::Pnt3 P = A + (B - A) * t;
    const qorb::Pnt3 dir = (B - A).Normalize();
    const int edge = piece->GetEdgeIdBy2Pts(va, vb);
    if (edge < 0 || edge >= piece->GetESize()) return false;
    const qorb::ZEdge& E = piece->GetE(edge);
    const int face = E.GetFIdx(0) >= 0 ? E.GetFIdx(0) : E.GetFIdx(1);
    if (face < 0 || face >= piece->GetFSize()) return false;

    // The cut line the trace follows, by its id among the design's cut lines.
    const int clineId = trace->clineId;
    bool found = false;
    for (const qorb::C3DLine& l : model->GetCutLine().clines) found = found || l.id == clineId;
    if (!found) return false;
    CModelEditEngine& engine = mv->GetEditEngine();
    engine.GetNotchFrame(&P, &dir, pieceIndex, face);
    const bool mapped = engine.MapNotchTo3D(clineId, index);
    mv->Render();
    return mapped;
}
