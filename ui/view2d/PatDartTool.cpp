// Darts and knife pleats on a boundary line of the current piece: the insertion computed for the
// picked line (the headless DartInsertion, shared with the insertion dialog), its preview and side
// labels, the knife pleat being edited, and the knife-pleat tool's hover and right button.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/geometry/PointIn.h"
#include "core/geometry/Polyline.h"
#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "render/GlColour.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/DartInsertion.h"
#include "ui/view2d/PatNotchShape.h"
#include "ui/view2d/PatView.h"

namespace {

using qorb::cvector;
using qorb::Pnt3;

// The previews of darts and pleats lie above the pieces, in the boundary-line colour; the colour in
// force before comes back after them.
constexpr double kPreviewDepth = 10.0;

class PreviewColour {
public:
    explicit PreviewColour(std::uint32_t c) {
        glGetFloatv(GL_CURRENT_COLOR, m_colour);
        GlColour(c);
    }
    ~PreviewColour() { glColor4fv(m_colour); }
    PreviewColour(const PreviewColour&) = delete;
    PreviewColour& operator=(const PreviewColour&) = delete;

private:
    GLfloat m_colour[4];
};

void PreviewSegment(const Pnt3& a, const Pnt3& b) {
    glVertex3d(a.x, a.y, kPreviewDepth);
    glVertex3d(b.x, b.y, kPreviewDepth);
}

} // namespace

bool CPatView::CreateDartsOnLines(int line, int count, float width, float length) {
    qorb::CToyMesh* piece = EditedPiece(GetModel());
    if (!piece || selLines.size() != 1 || line < 0 || line >= piece->GetLineSize()) return false;
    // An opening wider than twice the length has no half angle; a dart of no length is no dart.
    if (count < 1 || !(length > 0) || !(width <= 2 * length) || !(width >= 0)) return false;
    DartInsertion out;
    const bool bent = ::CreateDartsOnLines(*piece, line, count, width, length, dartInsertParam, out);
    if (out.outline.empty()) return false;
    dartInsertOutline = std::move(out.outline);
    dartInsertShapes = std::move(out.shapes);
    return bent;
}

void CPatView::ShowDartBeingInserted() {
    PreviewColour colour(patColors[kPatBoundaryLine]);
    constexpr double z = kPreviewDepth;
    // The line's parts between the openings; darts taken in (kind 3) show the whole closed line.
    const size_t parts = dartInsertShapes.size() + 1;
    const size_t from = dartInsertParam == 3 && dartInsertOutline.size() > parts ? parts : 0;
    for (size_t k = from; k < dartInsertOutline.size() && (from > 0 || k < parts); ++k) {
        const cvector<Pnt3>& pc = dartInsertOutline[k];
        if (pc.size() < 2) continue;
        glBegin(GL_LINE_STRIP);
        for (const Pnt3& p : pc) glVertex3d(p.x, p.y, z);
        glEnd();
    }
    const auto seg = PreviewSegment;
    glBegin(GL_LINES);
    for (const cvector<Pnt3>& o : dartInsertShapes) {
        if (dartInsertParam == 3) break;
        if (o.size() == 4) {
            seg(o[0], o[2]), seg(o[1], o[2]), seg(o[0], o[3]), seg(o[1], o[3]);
        } else if (o.size() == 5) {
            seg(o[0], o[4]), seg(o[1], o[4]), seg(o[0], o[2]), seg(o[1], o[3]);
        }
    }
    glEnd();
}

void CPatView::ShowWrinkleBeingEdited() {
    PreviewColour colour(patColors[kPatBoundaryLine]);
    const size_t n = std::min(wrinkle.firstEnds.size(), wrinkle.secondEnds.size());
    glBegin(GL_LINES);
    for (size_t i = 0; i < n; ++i) PreviewSegment(wrinkle.firstEnds[i], wrinkle.secondEnds[i]);
    glEnd();
}

void CPatView::ShowDartSideText() {
    const double scale = TextScale(750.0);
    const char* labels[2] = {"L", "R"};
    for (int k = 0; k < 2; ++k) {
        lengthText.SetColor(0x000000);
        lengthText.SetPosition(Pnt3(segmentLengthPos[k].x, segmentLengthPos[k].y, 40));
        lengthText.SetScale(scale);
        lengthText.Display(CString(labels[k]), GetTextAgent());
    }
}

bool CPatView::EditWrinkleDzOnMouseMove(CPoint point) {
    snapLineIndex = -1;
    qorb::CToyMesh* piece = EditedPiece(GetModel());
    if (!piece || point.x < 0 || point.y < 0) return false;
    snapFlag = snapCtlPntFlag = false;
    CWyDoc* doc = GetDocument();
    if (!doc || !doc->State().m_bSnap || !lineSnapOn || drawPoints.empty()) return false;
    const Pnt3 cursor = ModelPoint(point);
    if (pleatFirstPointSet) {
        if (drawPoints.size() < 2) drawPoints.push_back(cursor);
        else drawPoints[1] = cursor;
    }
    const int line = editEngine.PickSpline(point, true, piece);
    int seg = -1;
    Pnt3 p;
    snappedToLine = line >= 0 && editEngine.SnapToSplineLine(point, piece, line, p, seg, false);
    if (snappedToLine) {
        snapFlag = true;
        snapCtlPntFlag = false;
        snapPoint = Pnt3(p.x, p.y, 0);
    }
    return snappedToLine;
}

bool CPatView::EditWrinkleDzOnRBDown(CPoint) {
    drawStep = 0;
    if (GetAsyncKeyState(VK_MENU) < 0) return true;
    if (!drawPoints.empty()) {
        drawSpline.ClearCtrlPt();
        drawPoints.clear();
        pleatFirstPointSet = pleatSecondPointSet = false;
    } else {
        toolMode = -1;
    }
    return true;
}

bool CPatView::AdjustDart(CPoint) { return true; }
