// One frame of the layout view: background, ruler, grid and the pieces' outlines; fitting the pieces
// into the window and the two navigation drags.
#include "ui/frame/LayoutView.h"
#include "ui/view2d/PatView.h"

#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "sys/InitialFileInfo.h"
#include "ui/doc/CWyDoc.h"

#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Visible spacing below which ticks and grid lines are not drawn, and ruler labels (their height).
constexpr double kMinLinePixels = 1.0;
constexpr double kMinLabelPixels = 12.0;

// Eight bytes a step: every frame hashes the outlines of all pieces, a byte at a time cost more
// than drawing them.
std::uint64_t Mix(std::uint64_t h, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 1099511628211ull;
        h ^= h >> 29;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

template <class T>
std::uint64_t MixValue(std::uint64_t h, const T& v) {
    return Mix(h, &v, sizeof v);
}

} // namespace

int CLayoutView::RulerLabelInterval(double W) {
    if (W <= 1000) return 10;
    if (W <= 2000) return 20;
    if (W < 5000) return 50;
    if (W <= 10000) return 100;
    if (W < 20000) return 200;
    return 500;
}

COLORREF CLayoutView::BackgroundColor() {
    // "RRGGBB" as the configuration writes colours (a "0x" in front is allowed).
    CString value = _WYConfigure.GetValue("Background", "PatViewColor");
    const char* s = value.GetString();
    if (std::strncmp(s, "0x", 2) == 0 || std::strncmp(s, "0X", 2) == 0) s += 2;
    char* end = nullptr;
    const unsigned long v = std::strtoul(s, &end, 16);
    if (end == s) return RGB(255, 255, 255);
    return RGB(BYTE(v >> 16), BYTE(v >> 8), BYTE(v));
}

void CLayoutView::BuildScene() {
    m_gl.BeginScene();
    SetProjection();
    m_Node.SetIdentity();
    m_gl.EndScene();
}

void CLayoutView::VisibleCorners(qorb::Pnt3& P0, qorb::Pnt3& P1) {
    const qorb::Pnt3 origin(0, 0, 0);
    P0 = m_gl.Conv2Dto3D(0, 0, origin);
    P1 = m_gl.Conv2Dto3D(m_gl.Width(), m_gl.Height(), origin);
}

void CLayoutView::DrawFrame() {
    if (!m_gl.Initialized()) return;
    m_gl.BeginScene();
    SetProjection();
    SetModelView();
    glLineWidth(1);
    // The pane clears to the 2D view's own colour, which its colour command changes at run time.
    const COLORREF bg = m_pPatView ? COLORREF(m_pPatView->patColors[kPatBackground]) : BackgroundColor();
    glClearColor(GetRValue(bg) / 255.0f, GetGValue(bg) / 255.0f, GetBValue(bg) / 255.0f, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    // Ruler, grid and pieces are kept apart by depth (the ruler in front, the grid behind).
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    RotAxis();
    if (m_bShowRuler) DrawRuler();
    if (m_bShowBackgroundGrid) DrawBackgroundGrid();
    if (qorb::ZModel* model = GetModel()) {
        DrawPatterns(*model);
        if (m_bPreviewShown && m_bPreviewDragged) m_Preview.DisplayPattern(true);
    }
    m_gl.Flip();
    m_gl.EndScene();
}

std::uint64_t CLayoutView::Signature(const qorb::CPattern& p) {
    std::uint64_t h = 1469598103934665603ull;
    h = MixValue(h, p.m_bSelected);
    h = MixValue(h, p.m_MeshId);
    for (const qorb::CLineArray2D& line : p.m_LineArr) {
        h = MixValue(h, line.segments.size());
        if (!line.segments.empty()) h = Mix(h, &line.segments[0], line.segments.size() * sizeof(qorb::Pnt4));
    }
    const std::size_t counts[] = {p.m_Texts.size(),   p.m_MarkPts.size(),     p.m_Notch3D.size(),
                                  p.m_Notch2D.size(), p.m_Arrows.size(),      p.m_GLines2D.size(),
                                  p.m_PencilLines.size(), p.m_ButtonHoles.size(), p.m_FeaLinePts.pts2D.size()};
    h = Mix(h, counts, sizeof counts);
    // A label drawn anew when its text, font or colour changes, not only when it moves (an undone edit
    // of a text gives the record back at the same place).
    for (qorb::C2DText& t : const_cast<qorb::CPattern&>(p).m_Texts) {
        h = MixValue(h, t.GetPos());
        const std::string_view text = t.GetString().view();
        h = Mix(h, text.data(), text.size());
        h = MixValue(h, t.GetLogFont());
        h = MixValue(h, t.GetColor());
    }
    for (const qorb::CMarkPoint& m : p.m_MarkPts) h = MixValue(h, m.basePt2D);
    // A grain line turned on the model keeps the arrow count.
    for (const qorb::CGline& a : p.m_Arrows)
        if (!a.seg2D.empty()) h = Mix(h, &a.seg2D[0], a.seg2D.size() * sizeof(qorb::Pnt3));
    return h;
}

void CLayoutView::ReleaseOutlines() {
    if (!m_Outlines.empty() && m_gl.Initialized()) {
        m_gl.BeginScene();
        for (Outline& o : m_Outlines) {
            if (o.list) glDeleteLists(o.list, 1);
            if (o.label) glDeleteLists(o.label, 1);
        }
        m_gl.EndScene();
    }
    m_Outlines.clear();
}

void CLayoutView::DrawPatterns(qorb::ZModel& model) {
    const int n = model.GetPatternCount();
    if (int(m_Outlines.size()) > n) {
        for (std::size_t i = std::size_t(n); i < m_Outlines.size(); ++i) {
            if (m_Outlines[i].list) glDeleteLists(m_Outlines[i].list, 1);
            if (m_Outlines[i].label) glDeleteLists(m_Outlines[i].label, 1);
        }
        m_Outlines.resize(std::size_t(n));
    }
    m_Outlines.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        qorb::CPattern& pattern = model.GetPattern(i);
        Outline& o = m_Outlines[std::size_t(i)];
        const std::uint64_t sig = Signature(pattern);
        if (!o.list || o.source != &pattern || o.signature != sig) {
            // The texts' glyph lists are made outside the piece's list, which then only calls them.
            for (qorb::C2DText& t : pattern.m_Texts) t.GenListsForFonts();
            if (!o.list) o.list = glGenLists(1);
            glNewList(o.list, GL_COMPILE);
            pattern.DisplayPattern(true);
            glEndList();
            o.source = &pattern;
            o.signature = sig;
            o.offset = qorb::Pnt3(0, 0, 0);
            ++m_nOutlineBuilds;
        }
        const bool shifted = o.offset.x != 0 || o.offset.y != 0;
        if (shifted) {
            glPushMatrix();
            glTranslated(o.offset.x, o.offset.y, 0);
        }
        glCallList(o.list);
        if (shifted) glPopMatrix();
    }
    // During the layout every piece shows in red how many copies are still to be placed. A text's
    // drawing waits for the renderer (it flushes), so each label is a list made again only when its
    // count changes, and put at the piece's centre when called.
    if (!m_pPatView || !m_pPatView->layoutMode) return;
    for (int i = 0; i < n; ++i) {
        qorb::CPattern& pattern = model.GetPattern(i);
        Outline& o = m_Outlines[std::size_t(i)];
        if (!o.label || o.labelCount != pattern.m_LayoutNum) {
            COpenGLText count;
            CString text;
            text.Format("%d", pattern.m_LayoutNum);
            count.SetText(text);
            count.SetScale(2.0);
            count.SetColor(RGB(255, 0, 0));
            // The glyphs are made outside the list: making them uploads their textures.
            count.GetBoundaryBox(m_TextAgent);
            if (!o.label) o.label = glGenLists(1);
            glNewList(o.label, GL_COMPILE);
            count.Display(m_TextAgent);
            glEndList();
            o.labelCount = pattern.m_LayoutNum;
        }
        pattern.m_bBoxValid = false;
        pattern.CalBox();
        // The list ends on the colour it was made with: the colour and lighting are kept around it.
        glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT);
        glPushMatrix();
        glTranslated((pattern.m_Box[0] + pattern.m_Box[2]) / 2, (pattern.m_Box[1] + pattern.m_Box[3]) / 2, 0);
        glCallList(o.label);
        glPopMatrix();
        glPopAttrib();
    }
}

void CLayoutView::DrawRuler() {
    CWyDoc* doc = GetDoc();
    if (!doc) return;
    qorb::Pnt3 P0, P1;
    VisibleCorners(P0, P1);
    // A window not laid out yet shows nothing to measure.
    if (!std::isfinite(P0.x + P0.y + P1.x + P1.y)) return;
    GLfloat saved[4];
    glGetFloatv(GL_CURRENT_COLOR, saved);
    glDisable(GL_LINE_SMOOTH);
    glLineWidth(1);
    const double S = m_dViewSize, s = S / 400, m = doc->GetMeshScale();
    const double W = std::fabs(P1.x - P0.x) / m;
    const double xr = P1.x - 24 * s;
    glColor3f(0.9f, 0.9f, 0.9f);
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glVertex3d(xr, P0.y, 100);
    glVertex3d(P1.x, P0.y, 100);
    glVertex3d(P1.x, P1.y, 100);
    glVertex3d(xr, P1.y, 100);
    glEnd();
    glColor3f(0.1f, 0.1f, 0.1f);
    glBegin(GL_LINES);
    glVertex3d(xr, P0.y, 1000);
    glVertex3d(xr, P1.y, 1000);
    glEnd();

    double step = 10 * m, factor = 1;
    if (doc->unit == 1) factor = 10 / doc->GetUnitScale();
    if (doc->unit == 2) step = 25.4 * m;
    const int N = RulerLabelInterval(W), half = N / 2, minor = std::max(1, N / 10);
    const double height = std::fabs(P1.y - P0.y);
    const double pixel = m_gl.Height() > 0 ? height / m_gl.Height() : 1;
    // Ticks closer than a pixel are not drawn, nor labels closer than their height: the loop walks
    // the finest class still drawn, so its length follows the window, not the zoom.
    int every = minor;
    if (minor * step < kMinLinePixels * pixel) every = half;
    if (half * step < kMinLinePixels * pixel) every = N;
    const bool labelHalf = half * step >= kMinLabelPixels * pixel;
    const bool labelN = N * step >= kMinLabelPixels * pixel;
    const long count = step > 0 ? long(std::ceil(height / step)) : 0;
    std::vector<std::pair<double, long>> labels;
    glBegin(GL_LINES);
    for (long i = 0; i < count && double(i) * step < height; i += every) {
        const double Y = P0.y - double(i) * step;
        double length = 0;
        bool label = false;
        if (i % N == 0) {
            length = 15 * s;
            label = labelN;
        } else if (i % half == 0) {
            length = 10 * s;
            label = labelHalf;
        } else if (i % minor == 0) {
            length = 5 * s;
        }
        if (length <= 0) continue;
        glVertex3d(xr, Y, 1000);
        glVertex3d(xr + length, Y, 1000);
        if (label) labels.emplace_back(Y, i);
    }
    glEnd();
    m_TextAgent.Init();
    for (auto [Y, i] : labels) {
        char text[32];
        std::snprintf(text, sizeof text, "%d", int(double(i) * factor));
        m_RulerLabel.SetText(text);
        m_RulerLabel.SetPosition(qorb::Pnt3(xr + 5 * s, i == 0 ? P0.y - 8 * s : Y, 5000));
        m_RulerLabel.SetColor(RGB(50, 50, 50));
        m_RulerLabel.SetScale(0.3 * s);
        m_RulerLabel.Display(m_TextAgent);
    }
    glColor4fv(saved);
    glEnable(GL_LINE_SMOOTH);
}

void CLayoutView::DrawBackgroundGrid() {
    CWyDoc* doc = GetDoc();
    if (!doc) return;
    qorb::Pnt3 P0, P1;
    VisibleCorners(P0, P1);
    // A window not laid out yet shows nothing to measure.
    if (!std::isfinite(P0.x + P0.y + P1.x + P1.y)) return;
    GLfloat saved[4];
    glGetFloatv(GL_CURRENT_COLOR, saved);
    glDisable(GL_LINE_SMOOTH);
    const double S = m_dViewSize, s = S / 400, m = doc->GetMeshScale();
    const double W = std::fabs(P1.x - P0.x) / m;
    const double xr = P1.x - 24 * s;
    const double step = 10 * m;
    const int N = RulerLabelInterval(W), minor = std::max(1, N / 10);
    const double pixel = m_gl.Width() > 0 ? std::fabs(P1.x - P0.x) / m_gl.Width() : 1;
    const double height = std::fabs(P1.y - P0.y);
    const bool minorShown = minor * step >= kMinLinePixels * pixel;
    const bool majorShown = N * step >= kMinLinePixels * pixel;
    const long columns = step > 0 ? long(std::ceil((xr + 10 * step - P0.x) / step)) : 0;
    const long rows = step > 0 ? long(std::ceil(height / step)) : 0;
    auto lines = [&](bool vertical, bool major, float grey) {
        if (!(major ? majorShown : minorShown)) return;
        glColor3f(grey, grey, grey);
        glBegin(GL_LINES);
        const int every = major ? N : minor;
        const long last = vertical ? columns : rows;
        for (long i = 0; i < last; i += every) {
            if (!major && i % N == 0) continue;
            if (vertical) {
                if (!(xr + double(10 - i) * step > P0.x)) break;
                const double x = xr - double(i) * step;
                glVertex3d(x, P0.y, -1000);
                glVertex3d(x, P1.y, -1000);
            } else {
                if (!(double(i) * step < height)) break;
                const double y = P0.y - double(i) * step;
                glVertex3d(P1.x, y, -1000);
                glVertex3d(P0.x, y, -1000);
            }
        }
        glEnd();
    };
    lines(true, false, 0.88f);
    lines(true, true, 0.78f);
    lines(false, false, 0.88f);
    lines(false, true, 0.78f);
    glColor4fv(saved);
    glEnable(GL_LINE_SMOOTH);
}

void CLayoutView::ZoomAll() {
    qorb::ZModel* model = GetModel();
    if (!model || model->GetPatternCount() == 0) return;
    float box[4] = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (int i = 0; i < model->GetPatternCount(); ++i) {
        const qorb::CPattern& pattern = model->GetPattern(i);
        for (const qorb::CSpline& spline : pattern.m_SplineVarray)
            for (const qorb::Pnt3& p : spline.GetCtrlPointArr()) {
                if (std::fabs(p.x) > kFitLimit || std::fabs(p.y) > kFitLimit) continue;
                box[0] = std::min(box[0], float(p.x));
                box[1] = std::min(box[1], float(p.y));
                box[2] = std::max(box[2], float(p.x));
                box[3] = std::max(box[3], float(p.y));
            }
    }
    // No point within the limits: no centre and no size to fit to, so the view stays as it is.
    if (box[0] > box[2] || box[1] > box[3]) return;
    m_Node.SetIdentity();
    m_Node.Translate(nullptr, qorb::Pnt3(-(double(box[0]) + box[2]) / 2, -(double(box[1]) + box[3]) / 2, 0));
    const float dx = box[2] - box[0], dy = box[3] - box[1];
    double S = double(std::sqrt(dx * dx + dy * dy)) / 2;
    m_dViewSize = S;
    if (m_gl.Initialized() && m_gl.Width() > m_gl.Height()) {
        m_gl.BeginScene();
        SetProjection();
        SetModelView();
        const qorb::Pnt3 origin(0, 0, 0);
        const qorb::Pnt3 top = m_gl.Conv2Dto3D(0, 0, origin), bottom = m_gl.Conv2Dto3D(0, m_gl.Height(), origin);
        m_gl.EndScene();
        const double V = top.y - bottom.y, H = dy;
        if (V > 0 && H > V) S = S * H / V * 1.05;
    }
    m_dViewSize = std::max(S, kMinZoomSize);
    Render();
}

void CLayoutView::ZoomByDrag(int x, int y) {
    const int dx = x - m_LastPt.x, dy = y - m_LastPt.y;
    const int d = std::abs(dx) >= std::abs(dy) ? dx : dy;
    m_dViewSize = std::max(m_dViewSize - d, kMinZoomSize);
    m_LastPt = CPoint(x, y);
    Render();
}

void CLayoutView::MoveAllByDrag(int x, int y) {
    if (!m_gl.Initialized()) return;
    m_gl.BeginScene();
    SetProjection();
    SetModelView();
    const qorb::Pnt3 P = m_gl.Conv2Dto3D(x, y, qorb::Pnt3(0, 0, 0));
    m_gl.EndScene();
    if (!m_bDragging) {
        m_LastDragPt.x = P.x;
        m_LastDragPt.y = P.y;
    }
    m_DragDelta = qorb::Pnt3(P.x - m_LastDragPt.x, P.y - m_LastDragPt.y, 0);
    m_bDragging = true;
    // The move tool's drag does not move the pieces while they are being laid out.
    if (m_nNavigationMode == 2 && m_bLButtonDown && m_pPatView && m_pPatView->layoutMode) return;
    if (qorb::ZModel* model = GetModel())
        for (int i = 0; i < model->GetPatternCount(); ++i) {
            qorb::CPattern& pattern = model->GetPattern(i);
            Outline* o = std::size_t(i) < m_Outlines.size() ? &m_Outlines[std::size_t(i)] : nullptr;
            const bool current = o && o->list && o->source == &pattern && o->signature == Signature(pattern);
            pattern.Translate(m_DragDelta);
            // A list that was current stays so: it is drawn shifted by what the piece moved.
            if (current) {
                o->offset = o->offset + m_DragDelta;
                o->signature = Signature(pattern);
            }
        }
    m_LastDragPt = P;
    Render();
}

void CLayoutView::SetCurCursor() {
    CWyDoc* doc = GetDoc();
    if (!IsActive() || !doc || doc->GetUnwrappedMeshSize() <= 1) ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    unsigned cursor = 0;
    if (platform::KeyState::IsDown(VK_MENU)) {
        if ((m_bLButtonDown && m_bRButtonDown) || m_bMButtonDown)
            cursor = kZoomCursor;
        else if (m_bRButtonDown)
            cursor = kMoveCursor;
    } else if (m_nNavigationMode == 2) {
        cursor = kMoveCursor;
    } else if (m_nNavigationMode == 3) {
        cursor = kZoomCursor;
    }
    HCURSOR c = cursor && AfxGetApp() ? AfxGetApp()->LoadCursor(cursor) : nullptr;
    ::SetCursor(c ? c : ::LoadCursor(nullptr, IDC_ARROW));
}
