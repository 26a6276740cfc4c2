// What the 2D view's frame draws itself, around the pieces: the seam chart with its numbers, the
// layout with its dashed sheet outline, the snap marker and the marks of the running tools. Render
// calls each at its place in the frame; each leaves the stipple off.
#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/LayoutView.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

constexpr unsigned long kMagenta = 0xFF00FF;
constexpr unsigned long kRed = 0x0000FF;  // red in the low byte
constexpr double kNumberSize = 45.0;
// Lengths this short are not worth a label.
constexpr double kShortestLength = 0.01;

bool HasLines(const qorb::CPattern& pattern) {
    for (const qorb::CLineArray2D& line : pattern.m_LineArr)
        if (!line.segments.empty()) return true;
    return false;
}

bool SameLabel(qorb::C2DText& a, qorb::C2DText& b) {
    return a.GetString() == b.GetString() && a.GetPos().x == b.GetPos().x && a.GetPos().y == b.GetPos().y &&
           a.GetPos().z == b.GetPos().z && a.GetColor() == b.GetColor() &&
           std::memcmp(&a.GetLogFont(), &b.GetLogFont(), sizeof(LOGFONTA)) == 0;
}

// Dashed black lines, one pixel wide, for the outlines the frame draws itself.
class DashedBlack {
public:
    DashedBlack() {
        glColor3f(0, 0, 0);
        glLineWidth(1);
        glLineStipple(1, 0xF0F0);
        glEnable(GL_LINE_STIPPLE);
    }
    ~DashedBlack() { glDisable(GL_LINE_STIPPLE); }
    DashedBlack(const DashedBlack&) = delete;
    DashedBlack& operator=(const DashedBlack&) = delete;
};

} // namespace

void CPatView::ShowSeamChart() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model) return;
    const bool numbered = doc->State().m_bSeamChartNumber;
    // A pane without width shows nothing, and the numbers' size over it would divide by that width:
    // they are written once it has one.
    CRect client;
    GetClientRect(&client);
    const bool writeNumbers = numbered && client.Width() > 0;
    const double scale = writeNumbers ? TextScale(200.0) : 0.0;
    qorb::cvector<qorb::CPattern>& patterns = model->m_SmctPatterns;
    if (seamChartNumbers.size() > patterns.size()) seamChartNumbers.resize(patterns.size());
    for (int i = 0; i < int(patterns.size()); ++i) {
        qorb::CPattern& pattern = patterns[i];
        if (!numbered) {
            pattern.DisplayPattern(true);
            continue;
        }
        pattern.DisplayPattern(false);
        if (!writeNumbers || !HasLines(pattern)) continue;
        CString number;
        number.Format("%d", i);
        qorb::C2DText wanted;
        if (!pattern.m_Texts.empty()) {
            wanted = pattern.m_Texts[0];
            wanted.SetString(number, wanted.GetLogFont());
        } else {
            pattern.CalBox();
            const qorb::Pnt3 centre((pattern.m_Box[0] + pattern.m_Box[2]) / 2, (pattern.m_Box[1] + pattern.m_Box[3]) / 2, 0);
            wanted = qorb::C2DText(number, centre, textFont, pattern.m_MeshId, 0.0, 0.0, kNumberSize, 0);
        }
        if (int(seamChartNumbers.size()) <= i) seamChartNumbers.resize(std::size_t(i) + 1);
        qorb::C2DText& label = seamChartNumbers[i];
        if (!SameLabel(label, wanted)) label = std::move(wanted);
        label.GenListsForFonts();
        label.Display(scale * kNumberSize, false);
    }
}

void CPatView::ShowLayoutSheet() {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    // Each placed copy from its list, made again only when what it draws changed; the texts' glyph
    // lists are made before, outside it. The lists end on the colour they were made with.
    glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT);
    std::vector<const void*> placed;
    for (qorb::CPattern& pattern : model->m_LayoutPatterns) {
        if (!pattern.m_bLaidOut) continue;
        placed.push_back(&pattern);
        for (qorb::C2DText& t : pattern.m_Texts) t.GenListsForFonts();
        layoutLists.Draw(&pattern, 0, CLayoutView::Signature(pattern), [&pattern] { pattern.DisplayPattern(true); });
    }
    layoutLists.KeepOnly(placed);
    glPopAttrib();
    // The copy on its way from the layout pane, once the pointer is over the sheet.
    const int dragged = DraggedLayoutCopy();
    layoutCopyShown = dragged >= 0 && !LayoutPane()->m_bPreviewDragged;
    if (layoutCopyShown) {
        const int id = model->m_LayoutPatterns[size_t(dragged)].m_MeshId;
        for (qorb::CPattern& pattern : model->m_LayoutPatterns)
            if (pattern.m_MeshId == id) pattern.DisplayPattern(true);
    }
    const qorb::Pnt3* c = model->m_SheetFrame;
    DashedBlack dashed;
    glBegin(GL_LINES);
    for (int k = 0; k < 4; ++k) {
        glVertex3d(c[k].x, c[k].y, c[k].z);
        glVertex3d(c[(k + 1) % 4].x, c[(k + 1) % 4].y, c[(k + 1) % 4].z);
    }
    glVertex3d(c[4].x, c[4].y, c[4].z);
    glVertex3d(c[5].x, c[5].y, c[5].z);
    glEnd();
}

void CPatView::ShowSnapMarker() {
    if (!snapFlag) return;
    const bool guided = toolMode == 1 || toolMode == 2 || toolMode == 38 || toolMode == 55 || (leftDown && dragged);
    if (GetAsyncKeyState(VK_SHIFT) >= 0 && showAidLines && guided && aidLinesValid) ShowAidedLine();
    if (snapCtlPntFlag) ShowRectAroundPoint(snapPoint, editEngine.m_dTolerance * 0.5, kMagenta);
    else ShowCross(snapPoint, 8.0, kMagenta);
}

void CPatView::ShowToolOverlays() {
    if (toolMode == 34 || toolMode == 35 || toolMode == 51) {
        if (alignXShown) ShowCross(alignAnchor1, 5.0, kRed);
        if (alignYShown) ShowCross(alignAnchor2, 5.0, kRed);
    }
    if (moving) ShowRect(qorb::Pnt2(moveRect[0].x, moveRect[0].y), qorb::Pnt2(moveRect[1].x, moveRect[1].y));
    qorb::ZModel* model = GetModel();
    const bool turning = (toolMode == 27 && rotateActive) || (GetAsyncKeyState(VK_MENU) < 0 && leftDown);
    if (model && turning && model->GetSelUnwrappedMeshIdx() >= 0)
        ShowRotateAidLine(model->GetUnwrappedMesh(model->GetSelUnwrappedMeshIdx()));
    if (modelView && modelView->m_bShowDeform) ShowDeformationRange();
    if (modelView && modelView->m_bTensionDisplay) {
        // The colour scale stays fixed to the window: the view's turn is taken back first.
        glPushMatrix();
        qorb::MatX4 back = m_Node.GetGlobalMatrix();
        back.Invert();
        glMultMatrixd(back.m);
        ShowColorSign();
        glPopMatrix();
    }
    const bool drawing = toolMode == 1 || toolMode == 2 || toolMode == 15;
    const bool editingPoints = showCtrlPoints && showSplines && !selLines.empty() && !selCtrlIndices.empty();
    CWyDoc* doc = GetDocument();
    if (doc && snapLineIndex >= 0 && snapFlag && IsActive() &&
        (toolMode == 50 || (showCutLineLengthsWhileMoving && (drawing || editingPoints)))) {
        const double scale = doc->GetUnitScale() * doc->GetMeshScale();
        if (scale > 0 && std::isfinite(scale)) {
            if (double(segmentLength1) > kShortestLength) ShowValueText(segmentLengthPos[0], float(segmentLength1 / scale));
            if (double(segmentLength2) > kShortestLength) ShowValueText(segmentLengthPos[1], float(segmentLength2 / scale));
        }
    }
    if (toolMode == 45 && leftDown && dragged && freeSplineTrail.size() >= 2) {
        glBegin(GL_LINES);
        for (std::size_t i = 0; i + 1 < freeSplineTrail.size(); ++i) {
            glVertex3d(freeSplineTrail[i].x, freeSplineTrail[i].y, freeSplineTrail[i].z);
            glVertex3d(freeSplineTrail[i + 1].x, freeSplineTrail[i + 1].y, freeSplineTrail[i + 1].z);
        }
        glEnd();
    }
    if (toolMode == 46 && rectStarted)
        ShowRect(qorb::Pnt2(rectCorner1.x, rectCorner1.y), qorb::Pnt2(rectCorner2.x, rectCorner2.y));
}
