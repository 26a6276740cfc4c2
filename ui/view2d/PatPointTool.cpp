// The 2D view's point tool (mode 15), the drags and arrow-key moves of a point, the rubber on points,
// the drag of a feature-line segment, and the drawing of points, pencil lines and feature lines.
// A drag or a run of arrow keys stages the piece's points once and is one undo step.
#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "render/GlColour.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatToolModes.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

constexpr double kQuarterPi = 0.78539816339744830962;
// Window pixels (|dx| + |dy|) a left drag must cover before it moves anything.

// A piece whose records are drawn: flattened-shown, visible, on a shown layer.
bool Drawn(const qorb::ZModel& model, const qorb::CToyMesh& piece) {
    return piece.m_bShow && piece.m_bVisible && model.IsLayerShow(piece.GetUnwrappedMeshLayerId());
}

qorb::cvector<int> OneId(int id) {
    qorb::cvector<int> ids;
    ids.push_back(id);
    return ids;
}

} // namespace

bool CPatView::DrawExPointOnLBDown(CPoint point) {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDocument();
    if (!model || !doc) return false;
    const int count = model->GetUnwrappedMeshSize() - 1;
    if (currentMeshId >= 0 && currentMeshId < count) {
        model->ClearSelUnwrappedMeshIdxArr();
        model->AddSelUnwrappedMeshIdx(currentMeshId);
        model->SetSelUnwrappedMeshIdx(currentMeshId);
    }
    selLines.clear();
    selCtrlPoints.clear();
    selCtrlIndices.clear();
    ctrlPointsMoving = false;
    qorb::CToyMesh* piece = currentMeshId >= 0 && currentMeshId < count ? model->GetUnwrappedMesh(currentMeshId) : nullptr;
    if (!piece || !modelView) return false;
    const DocState& s = doc->State();
    // The document keeps the size in display units; the piece keeps model units.
    const double factor = s.m_UnitFactor * s.m_LengthFactor;
    const double size = factor != 0 && std::isfinite(factor) ? s.m_PointSize / factor : s.m_PointSize;
    const qorb::Pnt3 snapped(snapPoint.x, snapPoint.y, 0);
    CPatEditStep step;
    if (!step.Begin(doc, &modelView->GetEditEngine(), OneId(piece->m_MeshId), &patternRefresh)) return false;
    step.Stage(CPatEditStep::kMarks, 15);
    if (!editEngine.AddPointAtCursor(piece, point, s.m_PointType, size, snapFlag ? &snapped : nullptr)) {
        step.Rollback();
        return false;
    }
    // Ids are shared with the points placed in the 3D view.
    piece->m_MarkPts[piece->m_MarkPts.size() - 1].number = ++modelView->m_nLastMarkId;
    step.Commit();
    UpdateLaidOutPatterns();
    RedrawModelView();
    RedrawLayoutView();
    Render();
    ShowStatusMsg();
    return true;
}

bool CPatView::MoveExPointOnMouseMove(CPoint point) {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDocument();
    if (!model || !doc || !modelView) return false;
    const int count = model->GetUnwrappedMeshSize() - 1;
    if (currentMeshId < 0 || currentMeshId >= count) return false;
    qorb::CToyMesh* piece = model->GetUnwrappedMesh(currentMeshId);
    const int sel = doc->State().m_nSelMark;
    if (!piece || sel < 0 || sel >= int(piece->m_MarkPts.size())) return false;
    if (leftDown && std::abs(point.x - lastLeftDown.x) + std::abs(point.y - lastLeftDown.y) < kDragThreshold)
        return false;
    // A drag is one step until the button comes up, a key run until the key does.
    CPatEditStep& step = leftDown ? dragStep : keyMoveStep;
    if (!step.IsOpen() && !step.Begin(doc, &modelView->GetEditEngine(), OneId(piece->m_MeshId), &patternRefresh))
        return false;
    step.Stage(CPatEditStep::kMarks, 17);
    // The point snaps to the lines as a line end would.
    DrawLineOnMouseMove(point);
    if (snapFlag) {
        piece->m_MarkPts[sel].basePt2D = qorb::Pnt3(snapPoint.x, snapPoint.y, 0);
    } else if (!editEngine.MovePointToCursor(piece, point, sel)) {
        return false;
    }
    exPointMoved = true;
    return true;
}

bool CPatView::MoveEXPointOnKeyDown(UINT nChar) {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDocument();
    if (!model || !doc || leftDown || !m_gl.Initialized()) return false;
    if (nChar < UINT(VK_LEFT) || nChar > UINT(VK_DOWN)) return false;
    const int count = model->GetUnwrappedMeshSize() - 1;
    if (currentMeshId < 0 || currentMeshId >= count) return false;
    qorb::CToyMesh* piece = model->GetUnwrappedMesh(currentMeshId);
    const int sel = doc->State().m_nSelMark;
    if (!piece || sel < 0 || sel >= int(piece->m_MarkPts.size())) return false;
    // A run starts from where the point is: an origin left from another point would make it jump.
    if (keyMoveRestart || !keyMoveStep.IsOpen()) {
        keyMoveRestart = false;
        keyMoveOffset = qorb::Pnt3(0, 0, 0);
        keyMoveBase = piece->m_MarkPts[sel].basePt2D;
    }
    qorb::Pnt3 target;
    CPoint window;
    if (!KeyMoveTarget(nChar, qorb::Pnt3(0, 0, 0), target, window)) return false;
    MoveExPointOnMouseMove(window);
    ShowStatusCoordinateInfo(target);
    Render();
    return true;
}

bool CPatView::DeleteEXPointByRubber(CPoint point) {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDocument();
    if (!model || !doc || !leftDown) return false;
    const int count = model->GetUnwrappedMeshSize() - 1;
    if (currentMeshId < 0 || currentMeshId >= count) return false;
    qorb::CToyMesh* piece = model->GetUnwrappedMesh(currentMeshId);
    const int hit = editEngine.PickPoint(point, piece);
    if (hit < 0) return false;
    doc->State().m_nSelMark = hit;
    if (!editEngine.DeleteSelectedPoint(piece)) return false;
    UpdateLaidOutPatterns();
    return true;
}

bool CPatView::AdjustFLineOnMouseMove(CPoint point) {
    qorb::ZModel* model = GetModel();
    if (!model || !leftDown) return false;
    const int kind = selFeatureLine[0], segment = selFeatureLine[1], pieceIndex = selFeatureLine[2];
    if (kind < 0 || segment < 0 || pieceIndex < 0 || pieceIndex >= model->GetUnwrappedMeshSize() - 1) return false;
    if (CPatEditEngine::IsSameScreenPoint(point, lastLeftDown.x, lastLeftDown.y)) return false;
    qorb::CToyMesh* piece = model->GetUnwrappedMesh(pieceIndex);
    // The drag's one step holds the feature lines from before its first move.
    if (kind == 2 && piece && BeginDragStage(CPatEditStep::kFeatureLines, 26, OneId(piece->m_MeshId)) &&
        editEngine.MoveFeatureLineSegment(point, piece, kind, segment, featureLineDragStart))
        featureLineMoved = true;
    featureLineDragStart = point;
    return true;
}

bool CPatView::AdjustFLineOnRBDown(CPoint) {
    selFeatureLine[0] = selFeatureLine[1] = selFeatureLine[2] = -1;
    featureLineMoved = false;
    return true;
}

// ---- drawing ----

void CPatView::ShowZPoint(const qorb::CMarkPoint& point, const qorb::CToyMesh&) {
    if (!point.show2D) return;
    const qorb::Pnt3& c = point.basePt2D;
    const float r = float(point.size) * 0.45f;
    GLfloat width = 1.0f;
    glGetFloatv(GL_LINE_WIDTH, &width);
    glLineWidth(1.0f);
    glBegin(GL_LINE_LOOP);
    for (int k = 0; k < 8; ++k) glVertex3d(c.x + r * std::cos(k * kQuarterPi), c.y + r * std::sin(k * kQuarterPi), c.z);
    glEnd();
    glBegin(GL_LINES);
    for (int k = 0; k < 4; ++k) {
        glVertex3d(c.x, c.y, c.z);
        glVertex3d(c.x + point.size * std::cos(2 * k * kQuarterPi), c.y + point.size * std::sin(2 * k * kQuarterPi), c.z);
    }
    glEnd();
    glLineWidth(width);
}

void CPatView::ShowZPoint() {
    qorb::ZModel* model = GetModel();
    CWyDoc* doc = GetDocument();
    if (!model || !doc) return;
    const int selected = doc->State().m_nSelMark;
    for (int i = 0; i < model->GetUnwrappedMeshSize(); ++i) {
        const qorb::CToyMesh* piece = model->GetUnwrappedMesh(i);
        if (!piece || !Drawn(*model, *piece)) continue;
        for (int k = 0; k < int(piece->m_MarkPts.size()); ++k) {
            GlColour(i == currentMeshId && k == selected ? patColors[8] : patColors[7]);
            ShowZPoint(piece->m_MarkPts[k], *piece);
        }
    }
}

void CPatView::ShowFreehandLine() {
    qorb::ZModel* model = GetModel();
    if (!model || !showFreehandLines) return;
    GLfloat width = 1.0f;
    glGetFloatv(GL_LINE_WIDTH, &width);
    const GLboolean stippled = glIsEnabled(GL_LINE_STIPPLE);
    glLineWidth(GLfloat(freehandLineWidth));
    glLineStipple(1, 0x3333);
    glEnable(GL_LINE_STIPPLE);
    for (int i = 0; i < model->GetUnwrappedMeshSize(); ++i) {
        const qorb::CToyMesh* piece = model->GetUnwrappedMesh(i);
        if (!piece || !Drawn(*model, *piece)) continue;
        const unsigned c = unsigned(piece->m_PencilColor);
        const unsigned r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        for (int k = 0; k < int(piece->m_PencilLines.size()); ++k) {
            const qorb::cvector<qorb::Pnt3>& pts = piece->m_PencilLines[k].pts2D;
            if (pts.size() < 2) continue;
            // The current pencil line stands out with red and blue inverted.
            if (k == piece->m_CurrPencilLine)
                glColor3ub(GLubyte(255 - r), GLubyte(g), GLubyte(255 - b));
            else
                glColor3ub(GLubyte(r), GLubyte(g), GLubyte(b));
            glBegin(GL_LINES);
            for (size_t j = 0; j + 1 < pts.size(); ++j) {
                glVertex3d(pts[j].x, pts[j].y, 0.1);
                glVertex3d(pts[j + 1].x, pts[j + 1].y, 0.1);
            }
            glEnd();
        }
    }
    glLineWidth(width);
    if (!stippled) glDisable(GL_LINE_STIPPLE);
}

void CPatView::ShowFeatureLine() {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    GLfloat saved[4], width = 1.0f;
    glGetFloatv(GL_CURRENT_COLOR, saved);
    glGetFloatv(GL_LINE_WIDTH, &width);
    GlColour(patColors[11]);
    glLineWidth(GLfloat(featureLineWidth));
    for (int i = 0; i < model->GetUnwrappedMeshSize(); ++i) {
        qorb::CToyMesh* piece = model->GetUnwrappedMesh(i);
        if (!piece || !Drawn(*model, *piece)) continue;
        piece->Compute2DPtsOfFeaLine();
        const qorb::cvector<qorb::Pnt3>& pts = piece->m_FeaLinePts.pts2D;
        glBegin(GL_LINES);
        for (size_t k = 0; k + 1 < pts.size(); k += 2) {
            glVertex3d(pts[k].x, pts[k].y, pts[k].z + 2.0);
            glVertex3d(pts[k + 1].x, pts[k + 1].y, pts[k + 1].z + 2.0);
        }
        glEnd();
        // The held segment again, in its own colour, with its ends.
        const int segment = selFeatureLine[1];
        if (selFeatureLine[2] == i && segment >= 0 && 2 * size_t(segment) + 1 < pts.size()) {
            const qorb::Pnt3 a = pts[2 * segment] + qorb::Pnt3(0, 0, 2.0), b = pts[2 * segment + 1] + qorb::Pnt3(0, 0, 2.0);
            GlColour(patColors[12]);
            glBegin(GL_LINES);
            glVertex3d(a.x, a.y, a.z);
            glVertex3d(b.x, b.y, b.z);
            glEnd();
            glPointSize(GLfloat(pointSize));
            glBegin(GL_POINTS);
            glVertex3d(a.x, a.y, a.z);
            glVertex3d(b.x, b.y, b.z);
            glEnd();
            glPointSize(1.0f);
            GlColour(patColors[11]);
        }
    }
    glColor4fv(saved);
    glLineWidth(width);
}

void CPatView::ShowMark() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!doc || !model || !modelView || !modelView->m_bShowNotches || doc->GetCurLayerId() == -1) return;
    GLfloat saved[4];
    glGetFloatv(GL_CURRENT_COLOR, saved);
    const int sel = modelView->m_nSelNotch;
    const bool byGroup = modelView->m_bNotchGroupSelected;
    bool selectedShown = false;
    for (int i = 0; i < model->GetUnwrappedMeshSize() - 1; ++i) {
        qorb::CToyMesh* piece = model->GetUnwrappedMesh(i);
        if (!piece || !Drawn(*model, *piece)) continue;
        for (qorb::CNotch3D& n : piece->m_Notch3D) {
            const bool selected = sel != -1 && sel == (byGroup ? n.groupId : n.markId);
            selectedShown = selectedShown || selected;
            GlColour(selected ? patColors[6] : std::uint32_t(modelView->m_Colors.crNotch));
            ShowOneNotch(n, piece);
        }
    }
    if (selectedShown && IsActive()) {
        const double scale = doc->GetUnitScale() * doc->GetMeshScale();
        const double f = scale > 0 && std::isfinite(scale) ? scale : 1.0;
        ShowValueText(segmentLengthPos[0], float(segmentLength1 / f));
        ShowValueText(segmentLengthPos[1], float(segmentLength2 / f));
    }
    glColor4fv(saved);
}
