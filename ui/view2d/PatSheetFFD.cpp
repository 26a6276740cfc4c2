// The free-form deformation of a piece's curves (mode 33): a box dragged over the first selected
// piece becomes a 3 x 3 lattice; moving or turning the lattice bends the control points that lay
// inside the box through the quadratic Bezier patch of the lattice, and each release writes the
// bent curves into the piece as one undo step. Also the freeze command, which takes pieces out of
// the picks.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/draw/GLDraw.h"
#include "core/draw/SplineDraw.h"
#include "core/mesh/GeoAngles.h"
#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatMeasureUnits.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

namespace {

// The lattice entries of each border curve, as (column, row).
constexpr int kEdges[4][3][2] = {{{0, 0}, {0, 1}, {0, 2}},
                                 {{0, 2}, {1, 2}, {2, 2}},
                                 {{2, 2}, {2, 1}, {2, 0}},
                                 {{2, 0}, {1, 0}, {0, 0}}};

double Bernstein(int k, double t) { return k == 0 ? (1 - t) * (1 - t) : k == 1 ? 2 * t * (1 - t) : t * t; }

qorb::CToyMesh* FirstSelected(qorb::ZModel* model) {
    if (!model || model->GetSelUnwrappedMeshIdxArr().empty()) return nullptr;
    const int i = model->GetSelUnwrappedMeshIdxArr()[0];
    return i >= 0 && i + 1 < model->GetUnwrappedMeshSize() ? model->GetUnwrappedMesh(i) : nullptr;
}

}  // namespace

qorb::Pnt3 CPatView::SheetFFDPoint(double u, double v) const {
    qorb::Pnt3 p(0, 0, 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) p += sheetDeform.lattice[3 * r + c] * (Bernstein(r, u) * Bernstein(c, v));
    return p;
}

void CPatView::OnSheetFFD() {
    qorb::ZModel* model = GetModel();
    if (!model || model->GetSelUnwrappedMeshIdxArr().empty()) {
        toolMode = -1;
    } else if (toolMode == 33) {
        toolMode = -1;
        sheetDeform.state = -1;
    } else {
        FreezePatEditing(true, true);
        toolMode = 33;
        sheetDeform.state = -1;
    }
    ShowStatusMsg();
    Render();
}

void CPatView::OnSheetFrozen() {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    if (!sheetFrozen) {
        qorb::cvector<int>& selected = model->GetSelUnwrappedMeshIdxArr();
        if (selected.empty()) return;
        for (int i : selected)
            if (qorb::CToyMesh* piece = i >= 0 && i + 1 < model->GetUnwrappedMeshSize() ? model->GetUnwrappedMesh(i) : nullptr)
                piece->m_bFrozen = true;
        model->SetSelUnwrappedMeshIdx(-1);
        model->ClearSelUnwrappedMeshIdxArr();
        Render();
        sheetFrozen = true;
    } else {
        for (int i = 0; i + 1 < model->GetUnwrappedMeshSize(); ++i)
            if (qorb::CToyMesh* piece = model->GetUnwrappedMesh(i)) piece->m_bFrozen = false;
        Render();
        sheetFrozen = false;
    }
}

bool CPatView::SheetFFDOnLBDown(CPoint point) {
    SheetDeform& d = sheetDeform;
    if (d.state == -1) {
        d.boxStart = d.boxEnd = ModelPoint(point);
        d.state = 0;
        return true;
    }
    if (d.state != 1 || !m_gl.Initialized()) return false;
    if (KeyHeld(VK_CONTROL)) {
        d.pickI = d.pickJ = -1;
        BeginPicking(point, pointSize);
        for (int e = 0; e < int(d.latticeSplines.size()); ++e) {
            glLoadName(GLuint(e));
            DrawSpline(d.latticeSplines[e], qorb::Pnt3(0, 0, 0));
        }
        const int hit = EndPicking_Plane();
        const qorb::Pnt3 p = ModelPoint(point), a = d.lattice[0], b = d.lattice[8];
        const bool inside = p.x > std::min(a.x, b.x) && p.x < std::max(a.x, b.x) && p.y > std::min(a.y, b.y) &&
                            p.y < std::max(a.y, b.y);
        d.pickedSpline = hit >= 0 && hit < 4 ? hit : inside ? 4 : -1;
    } else {
        d.pickedSpline = -1;
        BeginPicking(point, pointSize);
        for (int k = 0; k < 9; ++k) {
            if (k == 4) continue;  // the centre node moves only with the whole box
            glLoadName(GLuint(k));
            DrawPoint(d.lattice[k], pointSize);
        }
        const int hit = EndPicking_Plane();
        if (hit >= 0 && hit < 9 && hit != 4) {
            d.pickI = hit / 3;
            d.pickJ = hit % 3;
        } else {
            d.pickI = d.pickJ = -1;
        }
    }
    return true;
}

bool CPatView::SheetFFDOnMouseMove(CPoint point) {
    SheetDeform& d = sheetDeform;
    qorb::ZModel* model = GetModel();
    qorb::CToyMesh* piece = FirstSelected(model);
    if (!KeyHeld(VK_LBUTTON) || !piece) return false;
    if (d.state == 0) {
        d.boxStart = ModelPoint(lastLeftDown);
        d.boxEnd = ModelPoint(point);
        Render();
        return true;
    }
    if (d.state != 1) return false;
    const bool alt = KeyHeld(VK_MENU), ctrl = KeyHeld(VK_CONTROL);
    const bool nodePicked = d.pickI >= 0 && d.pickJ >= 0;
    if ((d.pickedSpline >= 0 && ctrl) || alt || nodePicked) {
        const qorb::Pnt3 p = ModelPoint(prevPoint), q = ModelPoint(point), step = q - p;
        if (alt) {
            d.pickedSpline = 4;
            const qorb::Pnt3 C = d.lattice[4];
            double a = GetAngle2D(qorb::Pnt2(q.x - C.x, q.y - C.y), qorb::Pnt2(p.x - C.x, p.y - C.y), true);
            a = std::clamp(a, -3.141592653589793, 3.141592653589793);
            const double c = std::cos(a), s = std::sin(a);
            for (qorb::Pnt3& n : d.lattice) {
                const double x = n.x - C.x, y = n.y - C.y;
                n.x = c * x + s * y + C.x;
                n.y = c * y - s * x + C.y;
            }
        } else if (nodePicked) {
            d.lattice[3 * d.pickI + d.pickJ] = qorb::Pnt3(q.x, q.y, 0);
        } else if (d.pickedSpline == 4) {
            for (qorb::Pnt3& n : d.lattice) n += qorb::Pnt3(step.x, step.y, 0);
        } else if (d.pickedSpline >= 0 && d.pickedSpline < 4) {
            for (const auto& node : kEdges[d.pickedSpline]) d.lattice[3 * node[0] + node[1]] += qorb::Pnt3(step.x, step.y, 0);
        }
        // The border curves run through the nodes: they follow them.
        for (int e = 0; e < int(d.latticeSplines.size()) && e < 4; ++e)
            for (int k = 0; k < 3; ++k) d.latticeSplines[e].SetCtrlPt(k, d.lattice[3 * kEdges[e][k][0] + kEdges[e][k][1]]);
        // Every recorded control point to its place in the bent box; the curves it lies on are sampled anew.
        qorb::cvector<bool> changed(d.workSplines.size(), false);
        size_t k = 0;
        int base = 0;
        for (size_t s = 0; s < d.workSplines.size() && k < d.pointIndices.size(); ++s) {
            const int n = d.workSplines[s].size();
            while (k < d.pointIndices.size() && d.pointIndices[k] < base + n) {
                const qorb::Pnt2& uv = d.pointUV[k];
                qorb::Pnt3 moved = SheetFFDPoint(uv.x, uv.y);
                moved.z = d.workSplines[s].GetCtrlPt(d.pointIndices[k] - base).z;
                d.workSplines[s].SetCtrlPt(d.pointIndices[k] - base, moved);
                changed[s] = true;
                ++k;
            }
            base += n;
        }
        for (size_t s = 0; s < d.workSplines.size() && s < d.workLines.size(); ++s)
            if (changed[s]) piece->ConvertSpl2Lines(d.workSplines[s], d.workLines[s]);
    }
    Render();
    return true;
}

void CPatView::SheetFFDOnLBUp(CPoint point) {
    SheetDeform& d = sheetDeform;
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = GetModel();
    qorb::CToyMesh* piece = FirstSelected(model);
    if (!doc || !piece) {
        toolMode = -1;
        return;
    }
    if (d.state == 0) {
        if (std::abs(point.x - lastLeftDown.x) < 10 || std::abs(point.y - lastLeftDown.y) < 10) {
            toolMode = -1;
            d.state = -1;
            return;
        }
        d.boxStart = ModelPoint(lastLeftDown);
        d.boxEnd = ModelPoint(point);
        const double x0 = std::min(d.boxStart.x, d.boxEnd.x), x1 = std::max(d.boxStart.x, d.boxEnd.x);
        const double y0 = std::min(d.boxStart.y, d.boxEnd.y), y1 = std::max(d.boxStart.y, d.boxEnd.y);
        d.pointIndices.clear();
        d.pointUV.clear();
        int index = 0;
        for (const qorb::CSpline& s : piece->GetSplineVarray())
            for (const qorb::Pnt3& c : s.GetCtrlPointArr()) {
                if (c.x > x0 && c.x < x1 && c.y > y0 && c.y < y1) {
                    d.pointIndices.push_back(index);
                    d.pointUV.push_back(qorb::Pnt2((c.x - x0) / (x1 - x0), (c.y - y0) / (y1 - y0)));
                }
                ++index;
            }
        if (d.pointIndices.size() < 2) {
            toolMode = -1;
            d.state = -1;
            return;
        }
        const double dx = (x1 - x0) / 2, dy = (y1 - y0) / 2;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) d.lattice[3 * i + j] = qorb::Pnt3(x0 + i * dx, y0 + j * dy, 0);
        d.latticeSplines.clear();
        for (const auto& edge : kEdges) {
            qorb::CSpline curve;
            curve.ChangeMode(1);
            for (const auto& node : edge) curve.AddCtrlPt(d.lattice[3 * node[0] + node[1]]);
            d.latticeSplines.push_back(curve);
        }
        d.pickI = d.pickJ = d.pickedSpline = -1;
        d.workSplines = piece->GetSplineVarray();
        d.workLines = piece->GetLineArr();
        d.state = 1;
        Render();
        return;
    }
    if (d.state != 1 || !modelView) return;
    // One step through the edit transaction: notch flags left by an earlier edit do not count.
    CPatEditStep step;
    if (!step.Begin(doc, &modelView->GetEditEngine(), qorb::cvector<int>(1, piece->m_MeshId), &patternRefresh))
        return;
    step.Stage(CPatEditStep::kLines, 46);
    step.StageNotches();
    d.pickI = d.pickJ = d.pickedSpline = -1;
    piece->GetSplineVarray() = d.workSplines;
    piece->GetLineArr() = d.workLines;
    const double s = doc->GetUnitScale() * doc->GetMeshScale();
    for (int i = 0; i < piece->GetSplineSize(); ++i) {
        if (piece->UpdateMarkOnMoveLine(i)) doc->State().m_bMarksChanged = true;
        if (piece->Update2DNotchOnMoveLine(i, s)) doc->State().m_bNotchesChanged = true;
    }
    step.Commit();
    UpdateLaidOutPatterns();
    Render();
}

void CPatView::ShowSheetFFD() {
    const SheetDeform& d = sheetDeform;
    if (d.state == -1) return;
    glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT | GL_ENABLE_BIT);
    if (d.state == 0) {
        glColor3d(1, 0, 0);
        glLineWidth(1.0f);
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(1, 0x00FF);
        const qorb::Pnt3 &A = d.boxStart, &B = d.boxEnd;
        glBegin(GL_LINE_LOOP);
        glVertex3d(A.x, A.y, 1000);
        glVertex3d(A.x, B.y, 1000);
        glVertex3d(B.x, B.y, 1000);
        glVertex3d(B.x, A.y, 1000);
        glEnd();
        glPopAttrib();
        return;
    }
    glColor3d(0.8666667, 0.1333333, 0.8117647);
    for (int k = 0; k < 9; ++k)
        if (k != 4) DrawPoint(d.lattice[k], pointSize);
    for (const qorb::CSpline& curve : d.latticeSplines) DrawSpline(curve, qorb::Pnt3(0, 0, 0));
    glColor3d(1, 0, 0);
    if (d.pickI >= 0 && d.pickJ >= 0) DrawPoint(d.lattice[3 * d.pickI + d.pickJ], pointSize);
    if (d.pickedSpline >= 0 && d.pickedSpline < int(d.latticeSplines.size()))
        DrawSpline(d.latticeSplines[d.pickedSpline], qorb::Pnt3(0, 0, 0));
    if (d.pickedSpline == 4)
        for (const qorb::CSpline& curve : d.latticeSplines) DrawSpline(curve, qorb::Pnt3(0, 0, 0));
    if ((d.pickI >= 0 && d.pickJ >= 0) || d.pickedSpline >= 0) {
        glColor3d(0.5, 0.5, 0.5);
        for (const qorb::CLineArray2D& line : d.workLines)
            for (const qorb::Pnt4& s : line.segments) DrawLine(qorb::Pnt3(s.x, s.y, 0), qorb::Pnt3(s.z, s.w, 0));
    }
    glPopAttrib();
    if (showCutLineLengthsWhileMoving) ShowSheetFFDLengths();
}

void CPatView::ShowSheetFFDLengths() {
    CWyDoc* doc = GetDocument();
    if (!doc) return;
    const CPatMeasureUnits units(*doc);
    const SheetDeform& d = sheetDeform;
    glPushAttrib(GL_CURRENT_BIT | GL_POINT_BIT);
    for (size_t i = 0; i < d.workSplines.size() && i < d.workLines.size(); ++i) {
        const qorb::CSpline& spline = d.workSplines[i];
        const qorb::cvector<qorb::Pnt4>& segs = d.workLines[i].segments;
        if (spline.GetSplineGenerateMd() == 2 || segs.empty() || spline.size() < 1) continue;
        double length = 0;
        for (const qorb::Pnt4& g : segs) length += std::hypot(g.z - g.x, g.w - g.y);
        const size_t n = segs.size();
        const qorb::Pnt4& m = segs[n / 2];
        const qorb::Pnt3 at = n < 3 ? qorb::Pnt3((segs[0].x + segs[n - 1].z) / 2, (segs[0].y + segs[n - 1].w) / 2, 0)
                                    : qorb::Pnt3((m.x + m.z) / 2, (m.y + m.w) / 2, 0);
        ShowValueText(at, float(units.Length(length)));
        glColor3d(0, 0, 0);
        glPointSize(GLfloat(1.2 * pointSize));
        glBegin(GL_POINTS);
        for (const qorb::Pnt3& p : {spline.GetCtrlPt(0), spline.GetCtrlPt(spline.size() - 1)}) glVertex3d(p.x, p.y, 30);
        glEnd();
    }
    glPopAttrib();
}
