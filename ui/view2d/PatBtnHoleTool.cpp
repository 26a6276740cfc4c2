// The button-hole tool (mode 51) and the drawing of the rows of button holes. A click opens the
// button-hole dialog over a live preview at the clicked point; the row it confirms is one undo step.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "render/GlColour.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/BtnHoleDlg.h"
#include "ui/view2d/PatItemShapes.h"
#include "ui/view2d/PatLinePart.h"
#include "ui/view2d/PatNotchShape.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

constexpr int kSelectionSlot = 6;
constexpr double kReached = 0.0001;

// A segment of a part of a line and the line's segment it lies on.
struct PartSeg {
    qorb::Pnt4 s;
    int index;
};

} // namespace

void DrawButtonHoleRow(const qorb::_ButtonHole& h) {
    qorb::Pnt3 P[6];
    h.FirstHolePoints(P);
    const int n = h.DrawnCount();
    glBegin(GL_LINES);
    for (int k = 0; k < n; ++k) {
        for (const qorb::Pnt3& p : P) glVertex3d(p.x, p.y, p.z);
        for (qorb::Pnt3& p : P) p += h.step;
    }
    glEnd();
}

// The hover snaps as the line tool's does, so that a click near a line puts the row on it.
bool CPatView::DrawBtnHoleOnMouseMove(CPoint point) {
    DrawLineOnMouseMove(point);
    ShowStatusMsg();
    return true;
}

bool CPatView::DrawBtnHoleOnLBDown(CPoint point) {
    leftDown = true;
    CWyDoc* doc = GetDocument();
    int index = -1;
    qorb::CToyMesh* piece = EditedPiece(GetModel(), &index);
    if (!doc || !piece) return false;
    qorb::Pnt3 p = ModelPoint(point);
    if (snapFlag) p = qorb::Pnt3(snapPoint.x, snapPoint.y, 0);
    btnHoleCross = p;

    CBtnHoleDlg dlg(this);
    dlg.m_pDoc = doc;
    dlg.m_nPiece = index;
    dlg.m_nUnit = doc->unit;
    dlg.m_ptPos = p;
    dlg.m_Preview = [this](const qorb::_ButtonHole& h) {
        btnHolePreview = h;
        Render();
    };
    btnHolePreview = qorb::_ButtonHole();
    btnHolePreview.kind = 1;
    btnHolePreview.count = 1;
    btnHolePreview.position = p;
    btnHolePreview.holeLength = 20.0f;
    btnHolePreview.holeOffset = 5.0f;
    btnHolePreview.holeWidth = 8.0f;
    btnHolePreviewShown = btnHoleDlgOpen = true;
    Render();
    const INT_PTR answer = dlg.DoModal();
    // The dialog may have outlived the piece list it was opened on (nothing else edits meanwhile,
    // but the piece is looked up again by its id).
    const int id = piece->m_MeshId;
    piece = EditedPiece(GetModel());
    if (answer == IDOK && dlg.m_nHoleCount >= 1 && dlg.m_hole.count >= 1 && piece && piece->m_MeshId == id &&
        modelView) {
        CPatEditStep step;
        qorb::cvector<int> ids;
        ids.push_back(id);
        if (step.Begin(doc, &modelView->GetEditEngine(), ids, &patternRefresh) &&
            step.Stage(CPatEditStep::kButtonHoles, 57)) {
            piece->m_ButtonHoles.push_back(dlg.m_hole);
            step.Commit();
            UpdateLaidOutPatterns();
            RedrawLayoutView();
        }
    }
    btnHolePreviewShown = btnHoleDlgOpen = false;
    ActivateAsPane();
    SetCurCursor();
    Render();
    ShowStatusMsg();
    return true;
}

bool CPatView::DrawBtnHoleOnRBDown(CPoint) {
    toolMode = -1;
    alignStepSet[0] = alignStepSet[1] = false;
    selLines.clear();
    return true;
}

void CPatView::ShowBtnHole() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    if (!doc || !model || doc->GetCurLayerId() == -1) return;
    GLfloat colour[4], width = 1;
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_LINE_WIDTH, &width);
    glLineWidth(1.0f);
    const unsigned long notchColour = modelView ? modelView->m_Colors.crNotch : 0x0000FF;
    const int count = model->GetUnwrappedMeshSize() - 1;
    for (int i = 0; i < count; ++i) {
        const qorb::CToyMesh* piece = model->GetUnwrappedMesh(i);
        if (!piece || !piece->m_bShow || !piece->m_bVisible || !doc->IsLayerShow(piece->GetUnwrappedMeshLayerId()))
            continue;
        for (size_t k = 0; k < piece->m_ButtonHoles.size(); ++k) {
            const qorb::_ButtonHole& h = piece->m_ButtonHoles[k];
            if (h.kind != 1) continue;
            GlColour(int(k) == selButtonHole ? patColors[kSelectionSlot] : notchColour);
            DrawButtonHoleRow(h);
        }
    }
    if (btnHolePreviewShown) {
        GlColour(notchColour);
        if (btnHolePreview.kind == 1) DrawButtonHoleRow(btnHolePreview);
        ShowCross(btnHoleCross, 4.0, notchColour);
    }
    glLineWidth(width);
    glColor4fv(colour);
}

bool CPatView::CreateBtnHole(qorb::CToyMesh* piece, int line, qorb::Pnt3 a, int segA, qorb::Pnt3 b, int segB,
                             qorb::cvector<qorb::_ButtonHole>& holes, int count, float angle) {
    holes.clear();
    if (!piece || line < 0 || line >= int(piece->GetLineArr().size()) || count < 1) return false;
    const qorb::cvector<qorb::Pnt4>& segs = piece->GetLineArr()[line].segments;
    const int n = int(segs.size());
    if (segA < 0 || segA >= n || segB < 0 || segB >= n) return false;
    if (segB < segA) {
        std::swap(segA, segB);
        std::swap(a, b);
    }
    double lineLength = 0;
    for (const qorb::Pnt4& s : segs) lineLength += std::hypot(s.z - s.x, s.w - s.y);
    const bool closed = line < int(piece->GetSplineVarray().size()) && piece->GetSplineVarray()[line].GetMode() == 4;
    const double ab = std::hypot(b.x - a.x, b.y - a.y);

    std::vector<PartSeg> part;
    if (closed && ab < 0.0001) {
        // The whole loop from a: on to the line's end, then from its start back to a.
        part.push_back({qorb::Pnt4(a.x, a.y, segs[segA].z, segs[segA].w), segA});
        for (int k = segA + 1; k < n; ++k) part.push_back({segs[k], k});
        for (int k = 0; k < segA; ++k) part.push_back({segs[k], k});
        part.push_back({qorb::Pnt4(segs[segA].x, segs[segA].y, a.x, a.y), segA});
    } else if (ab >= 1e-6) {
        qorb::cvector<qorb::Pnt4> between;
        GetLinePartBetween(piece, line, a, b, segA, segB, between);
        for (size_t k = 0; k < between.size(); ++k) part.push_back({between[k], segA + int(k)});
    } else {
        part.push_back({segs[segA], segA});
    }
    double partLength = 0;
    for (const PartSeg& p : part) partLength += std::hypot(p.s.z - p.s.x, p.s.w - p.s.y);
    const double spacing = count > 1 ? partLength / (count - 1) : 0;

    for (int k = 0; k < count; ++k) {
        qorb::Pnt3 at = a;
        int seg = segA;
        if (k > 0) {
            double left = k * spacing;
            size_t j = 0;
            for (; j < part.size(); ++j) {
                const double l = std::hypot(part[j].s.z - part[j].s.x, part[j].s.w - part[j].s.y);
                if (left <= l + kReached || j + 1 == part.size()) {
                    const double t = l > 0 ? std::min(left / l, 1.0) : 0.0;
                    at = qorb::Pnt3(part[j].s.x + (part[j].s.z - part[j].s.x) * t,
                                    part[j].s.y + (part[j].s.w - part[j].s.y) * t, 0);
                    break;
                }
                left -= l;
            }
            seg = part[std::min(j, part.size() - 1)].index;
        }
        qorb::_ButtonHole h;
        h.position = at;
        const qorb::Pnt4& s = segs[seg];
        const double c = std::cos(angle), sn = std::sin(angle), dx = s.z - s.x, dy = s.w - s.y;
        h.step = qorb::Pnt3(c * dx - sn * dy, sn * dx + c * dy, 0).Normalize();
        double along = std::hypot(at.x - s.x, at.y - s.y);
        for (int i = 0; i < seg; ++i) along += std::hypot(segs[i].z - segs[i].x, segs[i].w - segs[i].y);
        if (closed && lineLength > 0) along = std::fmod(along, lineLength);
        h.value7 = float(lineLength > 0 ? along / lineLength : 0.0);
        holes.push_back(h);
    }
    return true;
}

bool CPatView::CreateBtnHole(qorb::CToyMesh*, qorb::_ButtonHole&, qorb::Pnt3, float, int, qorb::Pnt3) { return true; }
