// What the 2D view draws: the window-anchored background grid, the pages of a seam chart, the
// background image, and the flattened pieces with their lines and the curve being drawn. The fills and
// lines of the pieces come from display lists compiled when what they show changes.
#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cmath>
#include <utility>

#include "core/draw/GLDraw.h"
#include "platform/KeyState.h"
#include "core/draw/SplineDraw.h"
#include "model/ZModel.h"
#include "qorb/Scene.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatView.h"
#include "ui/view2d/PiecePickIndex.h"
#include "ui/view3d/BackgroundGrid.h"
#include "ui/view3d/ModelView.h"
#include "ui/view3d/PieceBuffers.h"

namespace {

constexpr double kBackDepth = -1000;
constexpr double kCurveDepth = 15;
// A frame visits at most this many grid lines each way and draws at most this many pages: a huge
// window in model units (or a tiny mesh scale) cannot stall the view.
constexpr int kMaxGridLines = 2000;
constexpr int kMaxPages = 400;

enum ListSlot { kFillSlot = 0, kWireSlot = 1, kLineSlot = 2 };

bool Listed(const qorb::cvector<int>& list, int i) { return std::find(list.begin(), list.end(), i) != list.end(); }

// The colour and line width in force before a pass, back after it.
class KeepColourAndWidth {
public:
    KeepColourAndWidth() {
        glGetFloatv(GL_CURRENT_COLOR, m_colour);
        glGetFloatv(GL_LINE_WIDTH, &m_width);
    }
    ~KeepColourAndWidth() {
        glLineWidth(m_width);
        glColor4fv(m_colour);
    }
    KeepColourAndWidth(const KeepColourAndWidth&) = delete;
    KeepColourAndWidth& operator=(const KeepColourAndWidth&) = delete;

private:
    GLfloat m_colour[4];
    GLfloat m_width;
};

} // namespace

// The major line interval, in grid steps, for a visible width w in millimetres.
int PatGridSpacing(double w) {
    if (w <= 1000) return 10;
    if (w <= 2000) return 20;
    if (w < 5000) return 50;
    if (w <= 10000) return 100;
    if (w < 20000) return 200;
    return 500;
}

void CPatView::DrawFrame() {
    // Not before the pane has its context and is bound to its 3D view.
    if (!m_gl.Initialized() || !modelView) return;
    if (GetModel()) ShowHideMenu();
    m_gl.BeginScene();
    CGLView::SetProjection();
    const qorb::Pnt3 origin(0, 0, 0);
    // Points are drawn three pixels wide, whatever the zoom.
    pointSize = (m_gl.Conv2Dto3D(3, 0, origin) - m_gl.Conv2Dto3D(0, 0, origin)).GetLength();
    SetModelView();
    glLineWidth(GLfloat(lineWidth));
    const std::uint32_t bg = patColors[kPatBackground];
    glClearColor((bg & 0xFF) / 255.0f, ((bg >> 8) & 0xFF) / 255.0f, ((bg >> 16) & 0xFF) / 255.0f, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    RotAxis();
    if (showRuler) ShowRuler();
    if (showGrid) ShowBackGoundGrid();
    if (showPaperGrid) ShowPaperGrid();
    if (GetModel() && toolMode == 42) ShowEndpointTextForSelSeamLine();
    // The seam chart and the layout sheet replace the pieces while they are shown.
    if (GetModel() && seamChartMode) ShowSeamChart();
    else if (GetModel() && layoutMode) ShowLayoutSheet();
    if (GetModel() && !seamChartMode && !layoutMode) {
        ShowBGImage();
        ShowAllMeshData();
        ShowPastePreview();
        if (dartInsertPreview) ShowDartBeingInserted();
        if (dartSideTextShown) ShowDartSideText();
        // The knife-pleat dialog is open exactly while the second point is set.
        if (toolMode == 55 && pleatSecondPointSet) ShowWrinkleBeingEdited();
        if (toolMode == 54) ShowControlPointForAlign2Points();
        ShowMeasureMessage();
        if (showAllBoundaryLengths) ShowPtnBoundaryLength();
        if (showSymBox) ShowSymBox();
        if (showSheetBox) ShowSheetBox();
        if (toolMode == 33) ShowSheetFFD();
        // The dragged control points and the lines they move.
        if (toolMode != 1 && toolMode != 2 && showCtrlPoints && ctrlPointsMoving) {
            HighlightCtrlP(dragStartPoint, qorb::Pnt3(0, 0, 50));
            if (leftDown && dragged) {
                HighlightCtrlP(mousePoint, qorb::Pnt3(0, 0, 50));
                ShowMovingSplines();
            }
        }
        if ((toolMode == 34 || toolMode == 35) && showCtrlPoints) ShowFGCtrlPnt();
        if (toolMode == 58 && curvePickPiece != -1 && curvePickVertex != -1) HighlightCtrlP(arcPoint1, qorb::Pnt3(0, 0, 50));
        ShowSnapMarker();
        // The rubber band of the select tool (or of a Space drag) while the left button holds it.
        if ((toolMode == -1 || spaceDown) && selRectShown && selRectStarted && leftDown) {
            const double x0 = std::trunc(selRect[0].x), y0 = std::trunc(selRect[0].y);
            const double x1 = std::trunc(selRect[1].x), y1 = std::trunc(selRect[1].y);
            glColor3f(0, 0, 0);
            glLineWidth(1);
            glLineStipple(1, 0xF0F0);
            glEnable(GL_LINE_STIPPLE);
            glBegin(GL_LINE_STRIP);
            glVertex3d(x0, y0, 0);
            glVertex3d(x1, y0, 0);
            glVertex3d(x1, y1, 0);
            glVertex3d(x0, y1, 0);
            glVertex3d(x0, y0, 0);
            glEnd();
            glDisable(GL_LINE_STIPPLE);
        }
        ShowToolOverlays();
    }
    m_gl.Flip();
    m_gl.EndScene();
}

void CPatView::ShowBackGoundGrid() {
    CWyDoc* doc = GetDocument();
    const double meshScale = doc ? doc->GetMeshScale() : 1.0;
    if (!(meshScale > 0) || !std::isfinite(meshScale)) return;
    KeepColourAndWidth keep;
    glDisable(GL_LINE_SMOOTH);
    const double s = m_dViewSize / 400;
    const qorb::Pnt3 origin(0, 0, 0);
    const qorb::Pnt3 L = m_gl.Conv2Dto3D(0, 0, origin), R = m_gl.Conv2Dto3D(m_gl.Width(), m_gl.Height(), origin);
    const double step = 10 * meshScale;
    const double x0 = R.x - 24 * s, y0 = L.y - 18 * s;
    const int M = PatGridSpacing(std::fabs(R.x - L.x) / meshScale);
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(R.y) || !std::isfinite(L.x)) return;
    const double extentX = x0 - L.x, extentY = std::fabs(R.y - y0);
    glBegin(GL_LINES);
    for (int major = 0; major < 2; ++major) {
        const float grey = major ? 0.78f : 0.88f;
        glColor3f(grey, grey, grey);
        ForEachGridStep(extentX, step, M, [&](int k) {
            if ((k % M == 0) != bool(major)) return;
            const double x = x0 - k * step;
            glVertex3d(x, y0, kBackDepth);
            glVertex3d(x, R.y, kBackDepth);
        }, kMaxGridLines);
    }
    for (int major = 0; major < 2; ++major) {
        const float grey = major ? 0.78f : 0.88f;
        glColor3f(grey, grey, grey);
        ForEachGridStep(extentY, step, M, [&](int k) {
            if ((k % M == 0) != bool(major)) return;
            const double y = y0 - k * step;
            glVertex3d(x0, y, kBackDepth);
            glVertex3d(L.x, y, kBackDepth);
        }, kMaxGridLines);
    }
    glEnd();
    glEnable(GL_LINE_SMOOTH);
}

void CPatView::ShowPaperGrid() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model || doc->State().m_bSeamChart) return;
    const double ms = doc->GetMeshScale();
    if (!(ms > 0) || !std::isfinite(ms)) return;
    const double pw = paperWidth * ms, ph = paperHeight * ms;
    const double sx = pw - (paperMargins[0] + paperMargins[1]) * ms, sy = ph - (paperMargins[2] + paperMargins[3]) * ms;
    // A page setup whose margins leave no printable area has no pages to lay out.
    if (!(sx > 0) || !(sy > 0)) return;
    double left = 1e300, right = -1e300, bottom = 1e300, top = -1e300;
    for (qorb::CPattern& pattern : model->m_SmctPatterns)
        for (const qorb::CLineArray2D& line : pattern.m_LineArr)
            for (const qorb::Pnt4& seg : line.segments) {
                left = std::min({left, seg.x, seg.z}), right = std::max({right, seg.x, seg.z});
                bottom = std::min({bottom, seg.y, seg.w}), top = std::max({top, seg.y, seg.w});
            }
    if (right < left) return;
    paperOffsetX = left, paperOffsetY = top;
    const double length = right - left, width = top - bottom;
    qorb::CToyMesh& mesh = model->Get3DMesh();
    double edge = mesh.GetAverageLengthOfEdges();
    if (!(edge > 0)) edge = mesh.ComputeAverageEdgeLength();
    const double g = edge / 40;
    const double colsD = std::floor((std::floor(length) + g) / sx) + 1, rowsD = std::floor((std::floor(width) + g) / sy) + 1;
    KeepColourAndWidth keep;
    // The chart's size over its top-left corner, in the user's unit like every other length shown.
    CString label;
    const double unit = doc->GetUnitScale() * ms;
    label.Format("Length = %.1f;  Width = %.1f", length / unit, width / unit);
    lengthText.SetColor(0x000000);
    lengthText.SetPosition(qorb::Pnt3(left, top + 15, 0));
    lengthText.SetScale(TextScale(800.0));
    lengthText.Display(label, GetTextAgent());
    if (!std::isfinite(colsD) || !std::isfinite(rowsD) || colsD * rowsD > kMaxPages) return;
    const int cols = int(colsD), rows = int(rowsD);
    const std::uint32_t bg = patColors[kPatBackground];
    glColor3f(1 - (bg & 0xFF) / 255.0f, 1 - ((bg >> 8) & 0xFF) / 255.0f, 1 - ((bg >> 16) & 0xFF) / 255.0f);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const double l = left + c * sx, rt = l + sx, t = top - r * sy, b = t - sy;
            glLineWidth(1);
            glLineStipple(1, 0x3333);
            glEnable(GL_LINE_STIPPLE);
            DrawLine(qorb::Pnt3(l, t, 0), qorb::Pnt3(rt, t, 0));
            DrawLine(qorb::Pnt3(rt, t, 0), qorb::Pnt3(rt, b, 0));
            DrawLine(qorb::Pnt3(rt, b, 0), qorb::Pnt3(l, b, 0));
            DrawLine(qorb::Pnt3(l, b, 0), qorb::Pnt3(l, t, 0));
            glDisable(GL_LINE_STIPPLE);
        }
}

void CPatView::ShowBGImage() {
    CWyDoc* doc = GetDocument();
    if (!doc || !doc->State().m_bBGImage || !showBGImage || layoutMode || seamChartMode) return;
    const DocState& st = doc->State();
    if (st.m_BGTexture < 0 || st.m_BGTexture >= int(doc->GetScene().GetTextureCount())) return;
    qorb::Texture* texture = doc->GetScene().GetTexture(st.m_BGTexture);
    if (!texture) return;
    KeepColourAndWidth keep;
    const double w = bgImageHalfWidth;
    const double h = st.m_BGWidth != 0 ? w * unsigned(st.m_BGHeight) / unsigned(st.m_BGWidth) : w;
    const double cx = bgImagePlace[0], cy = bgImagePlace[1];
    glColor3f(1, 1, 1);
    m_gl.SetTexture(texture);
    glNormal3d(0, 0, 1);
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex3d(cx - w, cy - h, kBackDepth);
    glTexCoord2d(1, 0);
    glVertex3d(cx + w, cy - h, kBackDepth);
    glTexCoord2d(1, 1);
    glVertex3d(cx + w, cy + h, kBackDepth);
    glTexCoord2d(0, 1);
    glVertex3d(cx - w, cy + h, kBackDepth);
    glEnd();
    m_gl.ReleaseTexture(texture);
}

void CPatView::PlaceBackgroundImage(int width, int height) {
    showBGImage = true;
    if (!m_gl.Initialized() || width <= 0 || height <= 0) return;
    m_gl.BeginScene();
    SetProjection();
    const double W = m_gl.Width(), H = m_gl.Height();
    const qorb::Pnt3 origin(0, 0, 0);
    const qorb::Pnt3 centre = m_gl.Conv2Dto3D(int(W / 2), int(H / 2), origin);
    const qorb::Pnt3 right = m_gl.Conv2Dto3D(int(W), int(H / 2), origin);
    const qorb::Pnt3 top = m_gl.Conv2Dto3D(int(W / 2), 0, origin);
    m_gl.EndScene();
    bgImagePlace[0] = centre.x;
    bgImagePlace[1] = centre.y;
    bgImagePlace[2] = 0;
    // The whole image in view: its half height is the half width times height / width.
    const double halfW = (right - centre).GetLength(), halfH = (top - centre).GetLength();
    bgImageHalfWidth = bgImageInitHalfWidth = float(std::max(1.0, std::min(halfW, halfH * width / height)));
    Render();
}

void CPatView::ShowMesh(qorb::CToyMesh* piece, bool wireframe) {
    if (!piece) return;
    GLfloat width = 1;
    glGetFloatv(GL_LINE_WIDTH, &width);
    glDisable(GL_LINE_SMOOTH);
    glLineWidth(1);
    if (!(modelView && modelView->m_bShowDeform)) {
        const qorb::CToyMesh& p = *piece;
        drawLists.Draw(piece, wireframe ? kWireSlot : kFillSlot, CPiecePickIndex::Fingerprint(p), [&p, wireframe] {
            const int nv = p.GetVSize();
            glBegin(wireframe ? GL_LINES : GL_TRIANGLES);
            for (int f = 0; f < p.GetFSize(); ++f) {
                const qorb::ZFace& face = p.GetF(f);
                const int c[3] = {face.GetIndex(0), face.GetIndex(1), face.GetIndex(2)};
                if (c[0] < 0 || c[1] < 0 || c[2] < 0 || c[0] >= nv || c[1] >= nv || c[2] >= nv) continue;
                for (int k = 0; k < 3; ++k) {
                    const qorb::Pnt3& a = p.GetV(c[k]).Co2d();
                    glVertex3d(a.x, a.y, 0);
                    if (wireframe) {
                        const qorb::Pnt3& b = p.GetV(c[(k + 1) % 3]).Co2d();
                        glVertex3d(b.x, b.y, 0);
                    }
                }
            }
            glEnd();
        });
    }
    glLineWidth(width);
    glEnable(GL_LINE_SMOOTH);
}

void CPatView::ShowSpline(qorb::CToyMesh* piece, bool selected, bool drawCtrlPoints, int index) {
    qorb::ZModel* model = GetModel();
    if (!piece || !model) return;
    static const qorb::cvector<int> none;
    const bool picked = !selLines.empty() && index == model->GetSelUnwrappedMeshIdx();
    const qorb::cvector<int>& list = picked ? selLines : none;
    // What the lines show: their segments, the highlight and the colour.
    CFingerprint key;
    key.Add(std::uint64_t(selected) | std::uint64_t(showGeneratedLines) << 1);
    key.Add(std::uint64_t(patColors[kPatBoundaryLine]));
    for (int i : list) key.Add(std::uint64_t(std::uint32_t(i)));
    key.Add(std::uint64_t(piece->GetLineSize()));
    for (const qorb::CLineArray2D& line : std::as_const(*piece).GetLineArr()) {
        key.Add(std::uint64_t(line.segments.size()));
        for (const qorb::Pnt4& s : line.segments) key.Add(s.x), key.Add(s.y), key.Add(s.z), key.Add(s.w);
    }
    key.Add(std::uint64_t(piece->GetSeamBoundSplineCount()));
    const std::uint32_t colour = patColors[kPatBoundaryLine];
    const bool seam = showGeneratedLines;
    drawLists.Draw(piece, kLineSlot, key.Value(),
                   [=, &list] { piece->DrawDiscreteLines(seam, selected, list, list, colour); });
    if (!layoutMode && drawCtrlPoints) {
        if (toolMode != 34 && toolMode != 35)
            piece->DrawCtrlPtsOfMs(seam, pointSize, list, list, true);
        else if (Listed(model->GetSelUnwrappedMeshIdxArr(), index))
            piece->DrawCtrlPtsOfMs(seam, pointSize, true);
    }
    ShowMarkedSplineEnds(*piece);
}

void CPatView::ShowAllMeshData() {
    CWyDoc* doc = GetDocument();
    qorb::ZModel* model = doc ? doc->GetModel() : nullptr;
    if (!model || doc->State().m_EditPieces.empty()) return;
    const int n = model->GetUnwrappedMeshSize() - (pastePending ? 0 : 1);
    const int current = model->GetSelUnwrappedMeshIdx();
    const qorb::cvector<int>& selection = model->GetSelUnwrappedMeshIdxArr();
    const bool deform = modelView && (modelView->m_bShowDeform || modelView->m_bTensionDisplay);
    const std::uint32_t pc = patColors[kPatPiece];
    const float pr = (pc & 0xFF) / 255.0f, pg = ((pc >> 8) & 0xFF) / 255.0f, pb = ((pc >> 16) & 0xFF) / 255.0f;
    std::vector<const void*> drawn;
    for (int i = 0; i < n; ++i) {
        qorb::CToyMesh* piece = model->GetUnwrappedMesh(i);
        if (!piece || !model->IsLayerShow(piece->GetUnwrappedMeshLayerId()) || !piece->m_bShow || !piece->m_bVisible)
            continue;
        drawn.push_back(piece);
        const bool selected = Listed(selection, i);
        GLfloat width = 1;
        glGetFloatv(GL_LINE_WIDTH, &width);
        glLineWidth(1);
        if (renderFlag == 2) {
            if (deform) ShowDeformColorIn2D(piece, selected, false);
            else ShowTextureIn2D(piece);
        } else if (renderFlag == 0 && !layoutMode) {
            if (deform) ShowDeformColorIn2D(piece, selected, false);
        } else if (renderFlag == 1 || layoutMode) {
            if (deform) {
                ShowDeformColorIn2D(piece, selected, false);
            } else {
                if (piece->m_bFrozen) glColor3f(0.8f * pr, 0.8f * pg, 0.8f * pb);
                else if (selected) glColor3f(0.5f, 1, 1);
                else if (i == current) glColor3f(0, 2, 5);
                else glColor3f(pr, pg, pb);
                ShowMesh(piece, false);
            }
        }
        glLineWidth(width);
        if (!piece->m_Arrows.empty() && show3DGrainLines) Show3DGrainLine(piece);
        if (showSplines) {
            if (selected) ShowSpline(piece, true, showCtrlPoints, i);
            else if (toolMode == 34 || toolMode == 35) ShowSpline(piece, false, showCtrlPoints, i);
            else ShowSpline(piece, false, false, i);
        }
        // The spline under the cursor stands out on a selected piece, with its control points.
        if (selected && showSplines && snapLineIndex >= 0 && snapLineIndex < piece->GetSplineSize()) {
            qorb::cvector<int> hovered;
            hovered.push_back(snapLineIndex);
            piece->DrawDiscreteLines(showGeneratedLines, true, hovered, hovered, patColors[kPatBoundaryLine]);
            piece->DrawCtrlPtsOfMs(showGeneratedLines, pointSize, hovered, hovered, true);
        }
    }
    // The points placed so far of the curve being drawn, over the pieces.
    if (!drawn.empty() && showCtrlPoints && showSplines && drawSpline.size() > 0) {
        glColor3f(0.502f, 0.298f, 0.098f);
        glPointSize(GLfloat(pointSize));
        glBegin(GL_POINTS);
        for (const qorb::Pnt3& p : drawSpline.GetCtrlPointArr()) glVertex3d(p.x, p.y, p.z + kCurveDepth);
        glEnd();
    }
    drawLists.KeepOnly(drawn);
    ShowCurveBeingDrawn();
    ShowShapeMarkers();
    ShowFreehandLine();
    ShowText();
    ShowMark();
    Show2DNotch();
    ShowZPoint();
    Show2DGrainLine();
    ShowFeatureLine();
    ShowBtnHole();
}

void CPatView::ShowShapeMarkers() {
    const std::uint32_t magenta = 0xFF00FF;
    if (toolMode == 48) {
        if (arcFirstSet && arcSecondSet) {
            ShowCross(arcPoint1, pointSize, magenta);
            ShowCross(arcPoint2, pointSize, magenta);
            ShowCross(circleCentre, pointSize, magenta);
        } else if (arcFirstSet) {
            ShowCross(arcPoint1, pointSize, magenta);
        } else if (arcSecondSet) {
            ShowCross(arcPoint2, pointSize, magenta);
        }
    }
    if (toolMode == 47 && circleStep) ShowCross(circleCentre, pointSize, magenta);
}

void CPatView::ShowCurveBeingDrawn() {
    if (drawSpline.size() == 0) return;
    // The curve being drawn, with a rubber band to the pointer (or the snapped key point).
    const bool rubber = IsShowDrawingLines() && toolMode != 47 && toolMode != 48 && toolMode != 49;
    if (rubber) drawSpline.AddCtrlPt(snapFlag && snapCtlPntFlag ? snapPoint : mousePoint);
    glColor3f(0.2f, 0.5f, 0.1f);
    drawSpline.ChangeMode(1);
    const qorb::cvector<qorb::Pnt3>& pts = drawSpline.GetCtrlPointArr();
    if (pts.size() > 3 && toolMode != 47 && toolMode != 48 && (pts.back() - pts.front()).GetLength() < 1e-6) {
        drawSpline.DelCtrlPt(drawSpline.size() - 1);
        drawSpline.ChangeMode(4);
    }
    DrawSpline(drawSpline, qorb::Pnt3(0, 0, kCurveDepth));
    // The length of the curve so far, to the pointer, labelled while it is drawn.
    qorb::ZModel* model = GetModel();
    if (model && showCutLineLengthsWhileMoving && (toolMode == 1 || toolMode == 2)) {
        qorb::CLineArray2D line;
        model->Get3DMesh().ConvertSpl2Lines(drawSpline, line);
        splineLengthLabels.clear();
        _LineLengthInfo info;
        if (editEngine.GetLineLengthInfo(line.segments, info)) {
            info.pieceIndex = currentMeshId;
            splineLengthLabels.push_back(info);
            measureShown = true;
        }
    }
    if (rubber && toolMode != 47 && toolMode != 48 && drawSpline.GetMode() != 4)
        drawSpline.DelCtrlPt(drawSpline.size() - 1);
}

void CPatView::BGImageOnMouseMove(CPoint point) {
    CWyDoc* doc = GetDocument();
    if (!doc || !doc->State().m_bBGImage || layoutMode || seamChartMode || !m_gl.Initialized()) return;
    m_gl.BeginScene();
    SetProjection();
    const qorb::Pnt3 origin(0, 0, 0);
    const qorb::Pnt3 a = m_gl.Conv2Dto3D(prevPoint.x, prevPoint.y, origin), b = m_gl.Conv2Dto3D(point.x, point.y, origin);
    m_gl.EndScene();
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (!(GetAsyncKeyState(VK_LBUTTON) < 0)) {
        bgImagePlace[0] += dx;
        bgImagePlace[1] += dy;
        return;
    }
    const int sx = point.x - prevPoint.x, sy = point.y - prevPoint.y;
    const bool grow = std::abs(sx) >= std::abs(sy) ? sx > 0 : sy < 0;
    const double r = (grow ? 1 : -1) * std::hypot(dx, dy) / m_dViewSize;
    if (r <= -0.999999 || !std::isfinite(r)) return;
    const double w = std::max({(1 + r) * bgImageHalfWidth, bgImageInitHalfWidth / 50.0, 1.0});
    // A size past what a float holds would draw nothing more; it stays at the last one that fits.
    if (w <= FLT_MAX) bgImageHalfWidth = float(w);
}

void CPatView::InitRenderFlag() {
    showSplines = showCtrlPoints = showTexts = showFeatureLines = show3DGrainLines = showGeneratedLines =
        showFreehandLines = true;
}

void CPatView::OnShow2DBKGrid() {
    showGrid = !showGrid;
    if (modelView) modelView->m_bShowGrid = showGrid;
    Render();
    RedrawModelView();
}

void CPatView::OnShow2DFeatureline() {
    showFeatureLines = !showFeatureLines;
    Render();
}

void CPatView::OnShowBodyContour() {
    showBodyContour = !showBodyContour;
    Render();
}
