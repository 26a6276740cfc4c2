// The 2D engine's queries and edits of the small records on a piece: its points, pencil lines and
// feature-line segments. The picks are selection passes through the view.
#include <GL/gl.h>

#include <cmath>

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatEditEngine.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

// A point pick looks at the exact cursor position only.
constexpr double kExactPickSize = 0.001;
// Eight steps of this angle close the full turn of the triangle fan that PickPoint draws for each
// mark.
constexpr double kQuarterPi = 0.78539816339744830962;

qorb::cvector<int> OneId(int id) {
    qorb::cvector<int> ids;
    ids.push_back(id);
    return ids;
}

} // namespace

// Returns false without a view or initialised GL, leaving p as it was. The window position is
// converted between BeginScene and EndScene, with the view's projection set first so that the
// conversion works under it.
bool CPatEditEngine::CursorModelPoint(CPoint point, qorb::Pnt3& p) const {
    if (!m_pView || !m_pView->GetGL().Initialized()) return false;
    Cgl& gl = m_pView->GetGL();
    gl.BeginScene();
    m_pView->SetProjection();
    p = gl.Conv2Dto3D(point.x, point.y, qorb::Pnt3(0, 0, 0));
    gl.EndScene();
    p.z = 0;
    // Refusing an infinite or NaN coordinate here keeps it out of the marks and feature lines that
    // the callers write.
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Returns an index into m_MarkPts, or -1. Marks near the cursor are drawn as filled discs under
// their own index as selection name, and overlapping hits are then settled by centre distance.
int CPatEditEngine::PickPoint(CPoint point, qorb::CToyMesh* piece) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!piece || !model || !m_pView || piece->m_MarkPts.empty()) return -1;
    if (!model->IsLayerShow(piece->GetUnwrappedMeshLayerId())) return -1;
    qorb::Pnt3 c;
    if (!CursorModelPoint(point, c)) return -1;
    const int n = int(piece->m_MarkPts.size());
    m_pView->BeginPicking(point, kExactPickSize);
    for (int i = 0; i < n; ++i) {
        const qorb::CMarkPoint& m = piece->m_MarkPts[i];
        // The comparisons below are negated so that a mark with a NaN position or size is dropped
        // too, since a comparison with NaN is false.
        const double r = m.size;
        // Only a disc that reaches the cursor can be hit.
        if (!(std::abs(m.basePt2D.x - c.x) <= std::abs(r)) || !(std::abs(m.basePt2D.y - c.y) <= std::abs(r))) continue;
        glLoadName(GLuint(i));
        glBegin(GL_TRIANGLES);
        // For a mark of size 2 at (10, 5), the first triangle joins (10, 5), (12, 5) and about
        // (11.41, 6.41).
        for (int k = 0; k < 8; ++k) {
            const double a0 = k * kQuarterPi, a1 = (k + 1) * kQuarterPi;
            glVertex3d(m.basePt2D.x, m.basePt2D.y, 0);
            glVertex3d(m.basePt2D.x + r * std::cos(a0), m.basePt2D.y + r * std::sin(a0), 0);
            glVertex3d(m.basePt2D.x + r * std::cos(a1), m.basePt2D.y + r * std::sin(a1), 0);
        }
        glEnd();
    }
    qorb::cvector<int> hits;
    if (!m_pView->EndPicking(hits)) return -1;
    if (hits.size() == 1) return hits[0] >= 0 && hits[0] < n ? hits[0] : -1;
    // Of overlapping discs the one whose centre is nearest the cursor.
    int best = -1;
    double bestDist = 1000000.0;
    for (int h : hits) {
        if (h < 0 || h >= n) continue;
        const qorb::Pnt3& q = piece->m_MarkPts[h].basePt2D;
        const double d = std::hypot(q.x - c.x, q.y - c.y);
        // The strict comparison keeps the earlier hit when two centres are equally far away.
        if (d < bestDist) {
            bestDist = d;
            best = h;
        }
    }
    return best;
}

// A given position wins over the cursor and needs no view or GL. The new mark goes to the end of
// m_MarkPts, so the indices of the existing marks stay valid. No edit step is opened here, unlike
// in DeleteSelectedPoint.
bool CPatEditEngine::AddPointAtCursor(qorb::CToyMesh* piece, CPoint point, int type, double size,
                                      const qorb::Pnt3* position) {
    if (!piece) return false;
    qorb::Pnt3 c;
    if (position) {
        c = qorb::Pnt3(position->x, position->y, 0);
    } else if (!CursorModelPoint(point, c)) {
        return false;
    }
    qorb::CMarkPoint m;
    m.kind = type;
    m.size = size;
    m.basePt2D = c;
    m.face = -1;
    m.bary = qorb::Pnt3(1, 0, 0);
    m.show2D = true;
    m.show3D = false;
    piece->m_MarkPts.push_back(m);
    return true;
}

bool CPatEditEngine::DeleteSelectedPoint(qorb::CToyMesh* piece) {
    CWyDoc* doc = m_pDoc;
    if (!piece || !doc || !m_pView || !m_pView->GetModelView()) return false;
    // This is a reference into the document state, so resetting sel below clears the document's
    // own selection.
    int& sel = doc->State().m_nSelMark;
    if (sel < 0 || sel >= int(piece->m_MarkPts.size())) return false;
    CPatEditStep step;
    if (!step.Begin(doc, &m_pView->GetModelView()->GetEditEngine(), OneId(piece->m_MeshId), &m_pView->GetPatternRefresh()))
        return false;
    // The marks are staged before the erase, while the list still holds the selected one.
    step.Stage(CPatEditStep::kMarks, 16);
    piece->m_MarkPts.erase(piece->m_MarkPts.begin() + sel);
    // After the erase the old index would name the following mark, or lie past the end of the
    // list.
    sel = -1;
    return step.Commit();
}

bool CPatEditEngine::MovePointToCursor(qorb::CToyMesh* piece, CPoint point, int index) {
    if (!piece || index < 0 || index >= int(piece->m_MarkPts.size())) return false;
    qorb::Pnt3 c;
    // The conversion goes into a local first, so a failed one leaves the mark where it was.
    if (!CursorModelPoint(point, c)) return false;
    piece->m_MarkPts[index].basePt2D = c;
    return true;
}

// Accepts only endKind 2, the value PickFeatureLineEnd gives when a segment is hit away from its
// ends. Both ends get the same shift, so length and direction are kept.
bool CPatEditEngine::MoveFeatureLineSegment(CPoint point, qorb::CToyMesh* piece, int endKind, int segment,
                                            CPoint previous) {
    if (!piece || endKind != 2 || segment < 0) return false;
    qorb::cvector<qorb::Pnt3>& pts = piece->m_FeaLinePts.pts2D;
    // Segment i owns points 2i and 2i + 1: segment 3 uses points 6 and 7 and needs a list of at
    // least eight.
    if (2 * segment + 1 >= int(pts.size())) return false;
    qorb::Pnt3 a, b;
    if (!CursorModelPoint(previous, a) || !CursorModelPoint(point, b)) return false;
    // Only the difference of the two cursor positions counts, so the segment can be held at any
    // place. From (10, 10) to (12, 9) the shift is (2, -1).
    const qorb::Pnt3 d(b.x - a.x, b.y - a.y, 0);
    pts[2 * segment] = pts[2 * segment] + d;
    pts[2 * segment + 1] = pts[2 * segment + 1] + d;
    return true;
}

int CPatEditEngine::PickFreehandLine(CPoint point, qorb::CToyMesh* piece) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!piece || !model || !m_pView || !m_pView->showFreehandLines) return -1;
    if (!model->IsLayerShow(piece->GetUnwrappedMeshLayerId()) || piece->m_PencilLines.empty()) return -1;
    m_pView->BeginPicking(point, m_dPickSize);
    glLineWidth(GLfloat(m_dPickSize));
    for (int i = 0; i < int(piece->m_PencilLines.size()); ++i) {
        const qorb::cvector<qorb::Pnt3>& pts = piece->m_PencilLines[i].pts2D;
        // A line with fewer than two points is not drawn, but it still uses up its index, so the
        // names keep matching m_PencilLines.
        if (pts.size() < 2) continue;
        glLoadName(GLuint(i));
        glBegin(GL_LINE_STRIP);
        for (const qorb::Pnt3& p : pts) glVertex3d(p.x, p.y, 0);
        glEnd();
    }
    glLineWidth(1.0f);
    const int hit = m_pView->EndPicking_Plane();
    return hit >= 0 && hit < int(piece->m_PencilLines.size()) ? hit : -1;
}
