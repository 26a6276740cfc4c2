// The lines pass of the frame: the previews of the drawing tools, the cut lines by layer and type with
// their hover and selection colours (from buffers kept between frames), line ends, fit-spline control
// points, open-end squares, pencil lines and boundary lines, all without lighting and lifted towards
// the viewer.
#include <GL/gl.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "core/draw/GLDraw.h"
#include "core/mesh/GeoAngles.h"
#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"

using qorb::C3DLine;
using qorb::Pnt3;

namespace {

// Offset along the view direction, which points towards the viewer. Both ends of a rubber band get
// the same offset, so it stays parallel to its points but is drawn in front of the model.
constexpr double kRubberBandDepth = 2000;

// Each COLORREF byte is divided by 255 to get a component from 0 to 1, red in the low byte:
// 0x0000FF becomes (1, 0, 0).
void Color(COLORREF c) { glColor3f(GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f); }

struct Rgb {
    float r, g, b;
};
Rgb Of(COLORREF c) { return {GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f}; }

// Colour, line width and point size as a pass found them.
struct SavedLineState {
    GLfloat color[4], width, point;
    // Needs a current GL context, since the values are read back from it.
    SavedLineState() {
        glGetFloatv(GL_CURRENT_COLOR, color);
        glGetFloatv(GL_LINE_WIDTH, &width);
        glGetFloatv(GL_POINT_SIZE, &point);
    }
    // Runs on every way out of the scope, early returns included, so a drawing method can change
    // colour, width and point size freely. Lighting and stipple are not covered and must be put
    // back by hand.
    ~SavedLineState() {
        glColor4fv(color);
        glLineWidth(width);
        glPointSize(point);
    }
};

// The window position of a model point inside the frame, whose matrices are current.
CPoint ScreenOf(Cgl& gl, const Pnt3& p) {
    Pnt3 w;
    gl.Conv3Dto2D(&w, &p);
    // Rounds to the nearest pixel where a plain cast would cut off the fraction: 10.7 gives 11,
    // not 10.
    return CPoint(int(std::lround(w.x)), int(std::lround(w.y)));
}

bool AnyFaceHidden(const qorb::ZBaseMesh& m) {
    for (int f = 0; f < m.GetFSize(); ++f)
        if (!m.GetF(f).GetVisible()) return true;
    return false;
}

} // namespace

// ---- visibility of the lines ----

void CModelView::ResetLineVisibility() {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    for (C3DLine& l : model->GetCutLine().clines)
        if (l.mode != 0) {
            // Mode and lnSegments both go into CutLineGeometryStamp, so a line reset here makes
            // the next UpdateCutLineBuffers build the buffers again. Lines already in mode 0 are
            // left alone and cause no rebuild.
            l.mode = 0;
            l.lnSegments.clear();
        }
}

// Sets the display mode of the lines from index `from` onwards by counting how many of the faces a
// line runs over are shown. Earlier lines keep their state, which lets DrawModelLines handle just
// the lines added at the end.
void CModelView::UpdateLineVisibility(unsigned from) {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    const qorb::ZBaseMesh& mesh = model->Get3DMesh();
    qorb::CSeamLine& net = model->GetCutLine();
    for (unsigned i = from; i < net.GetCLineSize(); ++i) {
        C3DLine& l = net.GetCLine(i);
        int shown = 0, listed = 0;
        // A face id the mesh does not have counts as listed but not shown, so it weighs like a
        // hidden face. HasFace must be tested first, because GetF is then skipped for such an id.
        auto count = [&](int f) {
            ++listed;
            shown += mesh.HasFace(f) && mesh.GetF(f).GetVisible();
        };
        // The faces are the one at the start, those in between and the one at the end.
        count(l.cf[0]);
        for (int f : l.ifs) count(f);
        // The end face is counted here unless ifs already ends with it: cf {3, 9} with ifs {5, 9}
        // lists 3, 5, 9, and so does ifs {5}.
        if (l.ifs.empty() || l.ifs.back() != l.cf[1]) count(l.cf[1]);
        // Mode 0 when every listed face is shown, 2 when none is. With 3 faces listed, shown must
        // be 3 for mode 0.
        if (shown == listed) l.mode = 0;
        else if (shown == 0) l.mode = 2;
    }
}

// ---- hover tests ----

bool CModelView::IsHoverDartLine(int i) const {
    const qorb::ZModel* model = GetModel();
    // Comparing with the hover index before the line is fetched rejects nearly all calls cheaply.
    // The index must be valid for the network; the callers here take it from a loop or check it
    // first.
    if (!model || m_nHoverLine < 0 || i != m_nHoverLine) return false;
    const C3DLine& l = model->GetCutLine().GetCLine(unsigned(i));
    if (l.type != C3DLine::kDart) return false;
    // When the cursor has snapped to an end of the line, the line is not treated as hovered,
    // because DrawCutLines then marks that end by itself.
    return !(m_bSnapOnLine && (IsSamePnt3(m_ptHoverPoint, l.cpt[0]) || IsSamePnt3(m_ptHoverPoint, l.cpt[1])));
}

// The same test as IsHoverDartLine for lines of the cutting type. The types exclude each other, so
// at most one of the two holds for a line.
bool CModelView::IsHoverCutLine(int i) const {
    const qorb::ZModel* model = GetModel();
    if (!model || m_nHoverLine < 0 || i != m_nHoverLine) return false;
    const C3DLine& l = model->GetCutLine().GetCLine(unsigned(i));
    if (l.type != C3DLine::kCuttingLine) return false;
    return !(m_bSnapOnLine && (IsSamePnt3(m_ptHoverPoint, l.cpt[0]) || IsSamePnt3(m_ptHoverPoint, l.cpt[1])));
}

// True for each line that belongs to the hovered spline, not just the one under the cursor, so the
// whole curve lights up together.
bool CModelView::IsLineOfHoverSpline(int i) const {
    const qorb::ZModel* model = GetModel();
    if (!model || m_nHoverLine < 0 || m_nHoverSpline < 0 || m_nHoverSpline >= model->GetFitsplineVarraySize())
        return false;
    const qorb::C3DSpline& s = model->GetOneFitSpline(m_nHoverSpline);
    // A cursor snapped to a control point picks out that point instead, and the lines of the curve
    // keep their normal colours.
    if (m_bSnapOnLine)
        for (int k = 0; k < s.GetCtrlPtCount(); ++k)
            if (IsSamePnt3(s.GetCtrlPt(k), m_ptHoverPoint)) return false;
    // Splines name their lines by id, not by position in the network, so the index is turned into
    // an id first.
    return s.IsClineInSplArray(model->GetCutLine().GetCLine(unsigned(i)).id);
}

// ---- the cut lines as buffers ----

namespace {

// A 64-bit digest of what the buffers show; a changed value means they are built again.
struct Digest {
    std::uint64_t h = 0xcbf29ce484222325ull;
    // Each value is mixed into the result of all earlier ones, so the order of the calls matters
    // as well as the values. The shift feeds high bits back into the low ones, which a
    // multiplication alone would not do.
    void Add(std::uint64_t v) { h = (h ^ v) * 0x100000001b3ull + (h >> 29); }
    // Sign extension keeps negative values distinct: -1 turns into 64 set bits.
    void Add(int v) { Add(std::uint64_t(std::int64_t(v))); }
    // Takes the exact bits without a tolerance, so the smallest movement counts as a change. 0.0
    // and -0.0 differ too, which costs no more than a needless rebuild.
    void Add(double v) { Add(std::bit_cast<std::uint64_t>(v)); }
    void Add(const Pnt3& p) { Add(p.x), Add(p.y), Add(p.z); }
};

// Collects a line's segments into the buffers.
struct BufferSegments final : C3DLine::SegmentSink {
    CCutLineBuffers& buffers;
    explicit BufferSegments(CCutLineBuffers& b) : buffers(b) {}
    void operator()(const Pnt3& a, const Pnt3& b) override { buffers.AddSegment(a, b); }
};

} // namespace

// Covers what decides which segments are built and where they lie. Anything new that
// UpdateCutLineBuffers reads while building has to be added here, or the old lines stay on screen
// after it changes.
std::uint64_t CModelView::CutLineGeometryStamp() {
    Digest g;
    const qorb::ZModel* model = GetModel();
    if (!model) return g.h;
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    // The faces' normals and shown flags: the surface buffers are built again whenever they change.
    g.Add(std::uint64_t(reinterpret_cast<std::uintptr_t>(&mesh)));
    g.Add(mesh.GetVSize()), g.Add(mesh.GetFSize()), g.Add(m_Surface.Buffers().BuildCount());
    // The lines are lifted along the view direction, so turning the view moves their segments and
    // requires new buffers.
    g.Add(GetViewDirection());
    // Packs three switches into one number: stretch mode adds 1, the symmetry plane 2, the shown
    // layer -1 adds 4. Stretch mode with that layer shown gives 5.
    g.Add(int(m_bStretchMode) | int(m_bShowSymPlane) << 1 | int(model->IsLayerShow(-1)) << 2);
    g.Add(m_dCutLineWidth);
    for (bool shown : model->GetIsLayerShowArray()) g.Add(int(shown));
    const qorb::CSeamLine& net = model->GetCutLine();
    g.Add(int(net.GetCLineSize()));
    for (const C3DLine& l : net.clines) {
        g.Add(l.type), g.Add(l.layer), g.Add(l.id), g.Add(l.mode);
        g.Add(l.cpt[0]), g.Add(l.cpt[1]), g.Add(l.cf[0]), g.Add(l.cf[1]);
        // The length goes in before the elements, so an entry that moves from the end of one list
        // to the start of the next still changes the input.
        g.Add(int(l.edges.size()));
        for (int e : l.edges) g.Add(e);
        g.Add(int(l.ipts.size()));
        for (const Pnt3& p : l.ipts) g.Add(p);
        g.Add(int(l.ifs.size()));
        for (int f : l.ifs) g.Add(f);
        g.Add(int(l.lnSegments.size()));
        for (const qorb::_LineSegment& s : l.lnSegments) g.Add(s.start), g.Add(s.end), g.Add(s.face);
    }
    return g.h;
}

// Covers the selection, the colour settings and the splines. The hover state is left out on
// purpose: UpdateCutLineBuffers compares it separately, so moving the mouse does not recolour
// every line.
std::uint64_t CModelView::CutLineColorStamp() const {
    Digest c;
    const qorb::ZModel* model = GetModel();
    if (!model) return c.h;
    for (int i : m_EditEngine.m_selCLines) c.Add(i);
    c.Add(int(m_Colors.crDartLine)), c.Add(int(m_Colors.crFeatureLine));
    for (COLORREF k : m_Colors.crDrawLine) c.Add(int(k));
    // Separates the drawing colours from the layer colours, so that a colour moving from one list
    // to the other changes the input.
    c.Add(-1);
    for (unsigned long k : model->GetLayersColorVarray()) c.Add(std::uint64_t(k));
    // The hover spline's lines are named by these lists.
    for (int k = 0; k < model->GetFitsplineVarraySize(); ++k) {
        const qorb::C3DSpline& s = model->GetOneFitSpline(k);
        // Marks where each spline begins, since the id lists vary in length.
        c.Add(-2);
        for (int id : s.m_ClineIds) c.Add(id);
        for (int j = 0; j < s.GetCtrlPtCount(); ++j) c.Add(s.GetCtrlPt(j));
    }
    return c.h;
}

// Works out the colour of line i and returns whether it counts as highlighted. Later steps
// override earlier ones: hover or plain colour first, then the fixed colour of layer -1, then the
// selection. The model must exist and i must be a valid index; neither is checked here.
bool CModelView::CutLineColor(unsigned i, float rgb[3]) const {
    const qorb::ZModel* model = GetModel();
    const C3DLine& l = model->GetCutLine().GetCLine(i);
    const int T = l.type, L = l.layer;
    const auto& layerColors = model->GetLayersColorVarray();
    // A layer without an entry in the colour table gives black instead of reading past the end.
    auto layerColor = [&](int k) -> COLORREF { return k >= 0 && unsigned(k) < layerColors.size() ? COLORREF(layerColors[k]) : 0; };
    auto set = [&](float r, float g, float b) { rgb[0] = r, rgb[1] = g, rgb[2] = b; };
    auto setColor = [&](COLORREF c) { set(GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f); };
    bool highlight = false;
    set(0, 0, 0);
    // Hovering inverts red and green and keeps blue: a dart colour of (1, 0, 0) becomes (0, 1, 0).
    if (IsHoverDartLine(int(i))) {
        const Rgb x = Of(m_Colors.crDartLine);
        set(1 - x.r, 1 - x.g, x.b);
        highlight = true;
    } else if (IsHoverCutLine(int(i)) || IsLineOfHoverSpline(int(i))) {
        // The hover colour is a weighted inverse of the layer colour: black gives (0.8, 1, 0.2),
        // white gives (0, 0, 0).
        if (L >= 0) {
            const Rgb c = Of(layerColor(L));
            set((1 - c.r) * 0.8f, 1 - c.g, (1 - c.b) * 0.2f);
        }
        highlight = true;
    } else if (T == C3DLine::kDart) {
        setColor(m_Colors.crDartLine);
    } else if (L == -1) {
        setColor(m_Colors.crFeatureLine);
    } else if (T == C3DLine::kCuttingLine || T == C3DLine::kFitSpline) {
        // The drawing colour set for the layer goes first, with the layer's own colour as
        // fallback. With 4 drawing colours, layer 5 takes the fallback.
        setColor(L >= 0 && unsigned(L) < m_Colors.crDrawLine.size() ? m_Colors.crDrawLine[L] : layerColor(L));
    } else {
        setColor(layerColor(L));
    }
    // Lines of layer -1 get one light blue whatever was chosen above, and return before the
    // selection is looked at. A hovered one still reports its highlight.
    if (L == -1) {
        set(0.5f, 0.5f, 1.0f);
        return highlight;
    }
    // Tested after the hover, so a line both hovered and selected shows the selection colour. A
    // selected base feature line keeps its colour but is still reported as highlighted.
    const auto& sel = m_EditEngine.m_selCLines;
    if (std::find(sel.begin(), sel.end(), int(i)) != sel.end()) {
        highlight = true;
        if (T == C3DLine::kDart) {
            const Rgb x = Of(m_Colors.crDartLine);
            set(1 - x.r, 1 - x.g, 1 - x.b);
        } else if (!l.IsBaseFeatureLine()) {
            const Rgb c = Of(layerColor(L));
            set(1 - c.r, 1 - c.g, 1 - c.b);
        }
    }
    return highlight;
}

void CModelView::RecolorCutLine(unsigned i) {
    // The highlight list has one entry for each line of the last build, so its size bounds the
    // indices that may be coloured. This also stops a remembered hover index that has since
    // dropped out of the network.
    if (i >= m_CutLineHighlight.size()) return;
    float rgb[3];
    // The flag is kept next to the colour because DrawCutLines later uses it to decide which lines
    // show their end points.
    m_CutLineHighlight[i] = CutLineColor(i, rgb);
    m_CutLineBuffers.SetColor(i, rgb[0], rgb[1], rgb[2]);
}

// Does the least work that brings the buffers up to date: a new geometry stamp rebuilds and
// recolours everything, a new colour stamp recolours all lines, and a changed hover recolours just
// the lines it concerns.
void CModelView::UpdateCutLineBuffers() {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    const qorb::CSeamLine& net = model->GetCutLine();
    const unsigned n = net.GetCLineSize();
    const std::uint64_t geometry = CutLineGeometryStamp(), colors = CutLineColorStamp();
    const CutLineHover hover{m_nHoverLine, m_nHoverSpline, m_bSnapOnLine, m_ptHoverPoint};
    if (!m_CutLineBuffers.IsBuiltFor(geometry)) {
        // Each shown line in network order: feature-layer lines dashed and thin, twice (the second
        // time nearer the surface), the others once at the cut-line width.
        const Pnt3& d = GetViewDirection();
        BufferSegments out(m_CutLineBuffers);
        m_CutLineBuffers.Begin(geometry, n);
        for (unsigned i = 0; i < n; ++i) {
            const C3DLine& l = net.GetCLine(i);
            const int T = l.type, L = l.layer;
            // Skipped lines get no part, but the parts carry the line's index in the network, so
            // the colours still find the right line.
            if (T == C3DLine::kCentral && !m_bShowSymPlane) continue;
            if (T == C3DLine::kBoundary || !model->IsLayerShow(L)) continue;
            if (L == -1) {
                m_CutLineBuffers.BeginPart(i, 1, 0xF0F0);
                l.GetDrawSegments(&mesh, d, 1.4, out);
                // Stretch mode uses the overload that takes neither a view direction nor a lift.
                if (m_bStretchMode) l.GetDrawSegments(&mesh, out);
                else l.GetDrawSegments(&mesh, d, 0.5, out);
            } else {
                m_CutLineBuffers.BeginPart(i, float(m_dCutLineWidth), 0);
                if (m_bStretchMode) l.GetDrawSegments(&mesh, out);
                else l.GetDrawSegments(&mesh, d, 1.5, out);
            }
        }
        m_CutLineBuffers.End();
        // Must match the line count of this build, because RecolorCutLine refuses indices beyond
        // it.
        m_CutLineHighlight.assign(n, 0);
        // Any value other than `colors` would do; the unsigned addition may wrap round and still
        // differs.
        m_nCutLineColorStamp = colors + 1;  // colour every line below
    }
    if (colors != m_nCutLineColorStamp) {
        for (unsigned i = 0; i < n; ++i) RecolorCutLine(i);
        m_nCutLineColorStamp = colors;
        // The full recolouring has already taken the current hover into account, so it is recorded
        // here to keep the next call from repeating it.
        m_CutLineHover = hover;
        return;
    }
    const CutLineHover& was = m_CutLineHover;
    if (was.line == hover.line && was.spline == hover.spline && was.onLine == hover.onLine &&
        was.point.x == hover.point.x && was.point.y == hover.point.y && was.point.z == hover.point.z)
        return;
    // Only the lines the old or the new hover names can change colour.
    auto recolorHover = [&](const CutLineHover& h) {
        if (h.line >= 0) RecolorCutLine(unsigned(h.line));
        // The remembered spline index may be out of date after splines were removed, hence the
        // range check. Its ids are turned into line indices, and a negative result is passed over.
        if (h.spline >= 0 && h.spline < model->GetFitsplineVarraySize())
            for (int id : model->GetOneFitSpline(h.spline).m_ClineIds)
                if (const int k = net.GetClineIdBySplId(id); k >= 0) RecolorCutLine(unsigned(k));
    };
    // `was` refers to m_CutLineHover itself, so without this copy it would already hold the new
    // hover after the assignment below, and the old lines would stay lit.
    const CutLineHover old = was;
    m_CutLineHover = hover;
    // CutLineColor reads the live hover members, not the argument. The lines of the old hover
    // therefore fall back to their normal colours, and those of the new one light up.
    recolorHover(old);
    recolorHover(hover);
}

// ---- the pass ----

void CModelView::DrawModelLines() {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    // The top bit of the result is set while the key is held, which makes the value negative.
    // Holding Alt hides the line and curve previews.
    const bool alt = GetAsyncKeyState(VK_MENU) < 0;
    SavedLineState saved;
    glDisable(GL_LIGHTING);
    // The display states follow the faces' visibility: recomputed when the surface was built again
    // (a change of the mesh or of its shown faces) and for lines added since.
    qorb::CSeamLine& net = model->GetCutLine();
    const unsigned builds = unsigned(m_Surface.Buffers().BuildCount());
    if (builds != m_nFaceVisibilityStamp) {
        m_nFaceVisibilityStamp = builds;
        // Kept between frames so that, with every face shown, added lines need no face counting.
        m_bLineVisibilityHidden = AnyFaceHidden(model->Get3DMesh());
        if (m_bLineVisibilityHidden) UpdateLineVisibility(0);
        else ResetLineVisibility();
        m_nLineVisibilityCount = net.GetCLineSize();
    } else if (net.GetCLineSize() != m_nLineVisibilityCount) {
        // Lines came or went (a new line, an undo): an undo may have put any line back.
        if (m_bLineVisibilityHidden) UpdateLineVisibility(net.GetCLineSize() > m_nLineVisibilityCount ? m_nLineVisibilityCount : 0);
        // Going from 10 to 12 lines checks just 10 and 11, while dropping to 9 checks all of them
        // from 0.
        m_nLineVisibilityCount = net.GetCLineSize();
    }
    if (m_nToolMode == TOOL_LINE && !alt) DrawLinePreview();
    if (m_nToolMode == TOOL_CUT_PLANE) DrawPlanePreview();
    if (m_nToolMode == TOOL_CUT_SIDE) DrawPlaneSection();
    if (m_nToolMode == TOOL_CURVE && !alt) DrawCurvePreview();
    if (m_bShowCutLines) DrawCutLines();
    glLineWidth(2);
    glColor3f(1, 0, 0);
    DrawFreehandLines();
    glColor3f(0, 1, 0);
    if (m_bShowBoundary) DrawBoundaryLines();
    // SavedLineState does not restore lighting, so it is switched on by hand; the pass leaves it
    // enabled whatever it was before.
    glEnable(GL_LIGHTING);
}

void CModelView::DrawCutLines() {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return;
    SavedLineState saved;
    glPointSize(float(m_dMarkerRadius));
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    qorb::CSeamLine& net = model->GetCutLine();
    const Pnt3& d = GetViewDirection();
    const unsigned n = net.GetCLineSize();
    // Has to run before the highlight list is used below, since it fills that list as well as the
    // buffers.
    UpdateCutLineBuffers();
    m_CutLineBuffers.Draw();
    const std::vector<char>& highlight = m_CutLineHighlight;
    if (m_bShowCtrlPoints) {
        // m_ptSelCtrlPt is compared only while something is selected; otherwise a leftover
        // position could match an end.
        const bool selEnd = !m_EditEngine.m_selCtrlPtIds.empty();
        for (unsigned i = 0; i < n; ++i) {
            const C3DLine& l = net.GetCLine(i);
            if (l.type != C3DLine::kCuttingLine || l.layer == -1 || !model->IsLayerShow(l.layer)) continue;
            // Colours have red in the low byte, so both ends start red; a snapped end turns green
            // and a selected one blue.
            unsigned long c[2] = {0x0000FF, 0x0000FF};
            bool marked = false, draw = false;
            if (m_bSnapOnLine) {
                // Gives 0 or 1 for the matching end and -1 for none. If both ends lie on the
                // point, the first one wins.
                const int e = IsSamePnt3(l.cpt[0], m_ptHoverPoint) ? 0 : IsSamePnt3(l.cpt[1], m_ptHoverPoint) ? 1 : -1;
                if (e >= 0) c[e] = 0x00FF00, marked = true;
            }
            if (selEnd) {
                const int e = IsSamePnt3(l.cpt[0], m_ptSelCtrlPt) ? 0 : IsSamePnt3(l.cpt[1], m_ptSelCtrlPt) ? 1 : -1;
                // Comes after the hover test, so an end that is both snapped and selected turns
                // blue.
                if (e >= 0) c[e] = 0xFF0000, draw = true;
            }
            // A highlighted line shows both ends in the control-point colour, unless one of them
            // was already marked; that marking would be lost otherwise.
            if (!draw && !marked && i < highlight.size() && highlight[i]) {
                c[0] = c[1] = m_Colors.crControlPoint;
                draw = true;
            }
            if (draw || marked) l.DrawCpt(&mesh, d, c[0], c[1], float(m_dMarkerRadius));
        }
    }
    DrawSplineCtrlPoints();
    // Open ends (F2): a square round each end on a face turned towards the viewer.
    const COLORREF contrast = 0xFFFFFF - (m_Colors.crModel & 0xFFFFFF);
    for (const auto& e : net.unlinkedCpts) {
        // An entry holds the line index and which of its ends is open.
        const int line = e.w[0], end = e.w[1];
        // The list may not match the current lines, so both numbers are checked before they are
        // used as indices.
        if (line < 0 || unsigned(line) >= n || end < 0 || end > 1) continue;
        const C3DLine& l = net.GetCLine(unsigned(line));
        const int f = l.cf[end];
        // A negative product of face normal and view direction means that the face is turned away,
        // and its end is left out.
        if (!mesh.HasFace(f) || mesh.GetF(f).Normal().dotmultiple(d) < 0) continue;
        DrawRectAroundPoint(ScreenOf(m_gl, l.cpt[end]), l.cpt[end], m_EditEngine.m_pickDist, contrast);
    }
}

// Draws the control points of the splines that are hovered, snapped to or selected, and the
// division points of the hovered one.
void CModelView::DrawSplineCtrlPoints() {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model || !m_bShowCtrlPoints) return;
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    const qorb::CSeamLine& net = model->GetCutLine();
    const Pnt3& d = GetViewDirection();
    // A zero view direction cannot be normalised, so it gives no lift. Otherwise the points move
    // 0.3 towards the viewer, whatever the length of the vector.
    const Pnt3 lift = d.GetLength() > 0 ? d.Normalize() * 0.3 : Pnt3();
    const int cur = doc->GetCurLayerId();
    const bool selEnd = !m_EditEngine.m_selCtrlPtIds.empty();
    for (int k = 0; k < model->GetFitsplineVarraySize(); ++k) {
        const qorb::C3DSpline& s = model->GetOneFitSpline(k);
        if (s.m_CtrlFaces.empty() || !model->IsLayerShow(s.GetLayerIndex())) continue;
        // Splines of layer -1 show their points only while that layer is the current one.
        if (s.GetLayerIndex() == -1 && cur != -1) continue;
        bool owns = false;
        // At least one of the spline's lines must still be in the network and be neither a
        // boundary nor a base feature line. A spline whose lines have all gone draws nothing.
        for (int id : s.m_ClineIds)
            if (const C3DLine* l = net.GetCLineById(id); l && l->type != C3DLine::kBoundary && !l->IsBaseFeatureLine())
                owns = true;
        if (!owns) continue;
        bool highlighted = k == m_nHoverSpline;
        // Both counts limit the loop because every point needs its face, and the face list may be
        // shorter.
        for (int j = 0; j < s.GetCtrlPtCount() && j < int(s.m_CtrlFaces.size()); ++j) {
            const int f = s.m_CtrlFaces[j];
            if (!mesh.HasFace(f) || !mesh.GetF(f).GetVisible()) continue;
            const Pnt3& p = s.GetCtrlPt(j);
            Color(m_Colors.crControlPoint);
            if (m_bSnapOnLine && IsSamePnt3(p, m_ptHoverPoint)) {
                glColor3f(0, 1, 0);
                highlighted = true;
            }
            if (selEnd && IsSamePnt3(p, m_ptSelCtrlPt)) {
                glColor3f(0, 0, 1);
                highlighted = true;
            }
            if (highlighted && IsSharpAngleOf2Vectors(mesh.GetF(f).Normal(), d)) DrawPoint(p + lift, m_dMarkerRadius);
        }
        if (k == m_nHoverSpline) {
            glColor3f(0, 0, 1);
            for (const Pnt3& p : s.m_DivPts) DrawPoint(p + lift, 0.75 * m_dMarkerRadius);
        }
    }
}

void CModelView::DrawFreehandLines() {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return;
    const qorb::CToyMesh& modelMesh = model->Get3DMesh();
    glEnable(GL_LINE_STIPPLE);
    // The pattern gives two pixels on and two off.
    glLineStipple(1, 0x3333);
    // A piece face counts as shown unless it lies on a hidden model face.
    auto faceShown = [&](const qorb::CToyMesh& piece, int f) {
        if (!piece.HasFace(f)) return false;
        for (int k = 0; k < 3; ++k) {
            // Every corner's model face is checked, and one hidden face is enough to hide the
            // piece face. A corner whose parentFaceId names no model face has no say.
            const int mf = piece.GetV(piece.GetF(f).GetIndex(k)).parentFaceId;
            if (modelMesh.HasFace(mf) && !modelMesh.GetF(mf).GetVisible()) return false;
        }
        return true;
    };
    const int entries = model->GetUnwrappedMeshSize();
    for (int i = 0; i < entries; ++i) {
        const qorb::CToyMesh* piece = model->GetUnwrappedMesh(i);
        if (!piece || !piece->m_bShow || !model->IsLayerShow(piece->GetMsLayerId())) continue;
        const int rgb = piece->m_PencilColor;
        // Red is in the low byte: 0x0080FF gives about (1, 0.5, 0).
        const float r = (rgb & 0xFF) / 255.0f, g = ((rgb >> 8) & 0xFF) / 255.0f, b = ((rgb >> 16) & 0xFF) / 255.0f;
        for (unsigned k = 0; k < piece->m_PencilLines.size(); ++k) {
            const qorb::CFreehandLine& line = piece->m_PencilLines[k];
            if (line.pts3D.size() < 2) continue;
            // The selected line stands out by inverted red and blue, so a black one turns magenta.
            if (i == model->GetSelUnwrappedMeshIdx() && int(k) == doc->State().m_nSelPencilLine) glColor3f(1 - r, g, 1 - b);
            else glColor3f(r, g, b);
            if (!doc->State().m_bShowPencil) continue;
            // Writing the test as j + 1 < size avoids subtracting from an unsigned size, which
            // would wrap round for an empty list. With 3 points and 3 faces it draws 0-1 and 1-2.
            for (unsigned j = 0; j + 1 < line.pts3D.size() && j + 1 < line.faceIds.size(); ++j) {
                const int f0 = line.faceIds[j], f1 = line.faceIds[j + 1];
                if (!faceShown(*piece, f0) || !faceShown(*piece, f1)) continue;
                // The lift follows the face at the segment's far end, away from the piece surface
                // rather than towards the viewer. The test above has already confirmed that this
                // face exists.
                const Pnt3 lift = piece->GetF(f1).Normal() * 0.25;
                DrawLine(line.pts3D[j] + lift, line.pts3D[j + 1] + lift);
            }
        }
    }
    // Stipple is global GL state and would otherwise dash whatever is drawn next. The early
    // returns lie before it is enabled.
    glDisable(GL_LINE_STIPPLE);
}

void CModelView::DrawBoundaryLines() {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    SavedLineState saved;
    glLineWidth(1);
    glColor3f(0, 0, 0);
    // The lift of 0.05 is far smaller than the 1.5 of ordinary cut lines, so boundaries lie
    // beneath them.
    for (const C3DLine& l : model->GetCutLine().clines)
        if (l.type == C3DLine::kBoundary) l.Draw(&model->Get3DMesh(), GetViewDirection(), 0.05);
}

// ---- previews ----

void CModelView::DrawLinePreview() {
    qorb::ZModel* model = GetModel();
    if (!model || !IsShowDrawingLines() || m_bFirstPoint) return;
    SavedLineState saved;
    glLineWidth(1);
    glColor3f(1, 0, 0);
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    const Pnt3& d = GetViewDirection();
    if (m_bShowCtrlPoints) {
        // Without a valid last face there is no normal to follow, so the marker moves towards the
        // viewer instead.
        const Pnt3 lift = mesh.HasFace(m_nLastFace) ? mesh.GetF(m_nLastFace).Normal() * 0.25 : d * 0.5;
        DrawPoint(m_ptLastPoint + lift, m_dMarkerRadius);
    }
    if (!m_bShowLengthWhileMoving || !m_bMeasureP2)
        DrawLine(m_ptLastPoint + d * kRubberBandDepth, m_ptAlignBase + d * kRubberBandDepth);
    else
        m_PreviewLine.Draw(&mesh, d, 2.5);
    m_ptGuideStart = m_ptLastPoint;
    // Window positions are taken here because ScreenOf relies on the matrices of the frame being
    // drawn.
    m_ptGuideStartScreen = ScreenOf(m_gl, m_ptLastPoint);
    m_ptGuideCursorScreen = ScreenOf(m_gl, m_ptAlignBase);
}

void CModelView::DrawPlanePreview() {
    SavedLineState saved;
    glLineWidth(1);
    glColor3f(1, 0, 0);
    // There is a band to draw only between the first click and the second.
    if (m_nClickCount != 1) return;
    const Pnt3& d = GetViewDirection();
    DrawLine(m_ptSegStart + d * kRubberBandDepth, m_ptCursor + d * kRubberBandDepth);
    m_ptGuideStart = m_ptSegStart;
    m_ptGuideStartScreen = ScreenOf(m_gl, m_ptSegStart);
    m_ptGuideCursorScreen = ScreenOf(m_gl, m_ptCursor);
}

void CModelView::DrawCurvePreview() {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return;
    SavedLineState saved;
    glLineWidth(1);
    glColor3f(1, 0, 0);
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    const Pnt3& d = GetViewDirection();
    // The click count follows the placed points, so removing a point lowers it too.
    m_nClickCount = int(m_CurvePoints.size());
    if (m_CurvePoints.empty()) {
        ClearCurveWork();
        return;
    }
    // One point does not make a curve yet, so a rubber band or the measured line stands in for it.
    if (m_CurvePoints.size() == 1) {
        if (!m_bShowLengthWhileMoving || !m_bMeasureP2) DrawLine(m_ptSegStart, m_ptAlignBase + d * kRubberBandDepth);
        else m_PreviewLine.Draw(&mesh, d, 2.5);
        if (m_bShowCtrlPoints) DrawPoint(m_ptSegStart + d * 1.25, m_dMarkerRadius);
        return;
    }
    SyncCurvePreview();
    const int layer = doc->GetCurLayerId();
    double length = 0;
    bool measured = false;
    const Pnt3 lift = d.GetLength() > 0 ? d.Normalize() * 0.3 : Pnt3();
    auto drawCtrlPoints = [&](const qorb::C3DSpline& s) {
        if (!m_bShowCtrlPoints) return;
        const int n = s.GetCtrlPtCount();
        // Mode 4 shows all control points, the other modes leave out the last: with 5 points, 4
        // are drawn.
        for (int k = 0; k < (s.GetMode() == 4 ? n : n - 1); ++k) DrawPoint(s.GetCtrlPt(k) + lift, m_dMarkerRadius);
    };
    Pnt3 last = m_CurvePoints.back();
    if (m_nCursorFace == -1) {
        // Off the model the curve ends at the last placed point.
        glColor3f(0, 0, 0.5f);
        for (const auto& strip : m_PreviewDrawPts) {
            glBegin(GL_LINE_STRIP);
            for (const Pnt3& p : strip) glVertex3d(p.x, p.y, p.z);
            glEnd();
        }
        for (double l : m_PreviewLengths) length += l;
        // Without any lengths the total of 0 is not a measurement, and the label is left as it
        // was.
        measured = !m_PreviewLengths.empty();
        drawCtrlPoints(m_PreviewSpline);
    } else {
        Pnt3 cursor = m_ptCursor;
        int cursorFace = m_nCursorFace;
        // The snap marker replaces the cursor together with its face; the two must stay a pair, as
        // the curve needs the face each point lies on.
        if (m_bSnapMarkerShown && m_bSnapFound) cursor = m_ptSnapMarker, cursorFace = m_nSnapFace;
        qorb::cvector<Pnt3> pts = m_CurvePoints;
        qorb::cvector<int> faces = m_CurveFaces;
        // A cursor within 0.01 of the last placed point is not added, which would put two nearly
        // identical points next to each other.
        const bool appended = (cursor - m_CurvePoints.back()).GetLength() > 0.01;
        if (appended) {
            pts.push_back(cursor);
            faces.push_back(cursorFace);
            last = cursor;
        }
        // Reached with two placed points and the cursor still on the second; a cursor further away
        // would have made it three. The preview is then a straight line over the model.
        if (pts.size() == 2) {
            C3DLine seg;
            int endFace = faces[1];
            Pnt3 end = pts[1];
            const Pnt3 normal = mesh.GetIntersectingPlaneNormal(pts[0], faces[0], end, endFace, 0);
            if (seg.CreateStraightLineOnModel(d, &mesh, faces[0], pts[0], endFace, end, end, normal, 0, layer)) {
                glColor3f(1, 0, 0);
                length = seg.GetLength();
                measured = true;
                seg.Draw(&mesh, d, 0.3);
                if (m_bShowCtrlPoints) seg.DrawCpt(&mesh, d, 0x0000FF, 0x0000FF, float(m_dMarkerRadius));
            }
            // Emptied so that a later frame with three or more points does not take an old cursor
            // spline for a current one.
            m_DrawnSpline.Clear();
            m_CursorDrawPts.clear();
            m_CursorLines.clear();
            m_CursorLengths.clear();
        } else {
            // The cursor spline: the preview spline with the cursor as one more point, its last
            // segments sampled again only when the cursor or the points moved.
            const bool stale = m_DrawnSpline.GetCtrlPtCount() <= 2 ||
                               m_DrawnSpline.GetCtrlPtCount() != int(pts.size()) ||
                               (m_DrawnSpline.GetCtrlPt(m_DrawnSpline.GetCtrlPtCount() - 1) - pts.back()).GetLength() > 0.01;
            if (stale) {
                // Works on copies, so a failed attempt leaves the preview of the placed points
                // intact.
                qorb::C3DSpline s = m_PreviewSpline;
                auto drawPts = m_PreviewDrawPts;
                auto lines = m_PreviewLines;
                auto lengths = m_PreviewLengths;
                if (appended && s.Recreate3DSplAfterAddLastCpt(mesh, d, pts, faces, drawPts, lines, lengths)) {
                    m_DrawnSpline = s;
                    m_CursorDrawPts = drawPts;
                    m_CursorLines = lines;
                    m_CursorLengths = lengths;
                } else {
                    // With no extra point, or when adding it failed, the curve through the placed
                    // points is shown unchanged.
                    m_DrawnSpline = m_PreviewSpline;
                    m_CursorDrawPts = m_PreviewDrawPts;
                    m_CursorLines = m_PreviewLines;
                    m_CursorLengths = m_PreviewLengths;
                }
            }
            glColor3f(0, 0, 0.5f);
            for (const auto& strip : m_CursorDrawPts) {
                glBegin(GL_LINE_STRIP);
                for (const Pnt3& p : strip) glVertex3d(p.x, p.y, p.z);
                glEnd();
            }
            for (double l : m_CursorLengths) length += l;
            measured = !m_CursorLengths.empty();
            glColor3f(1, 0, 0);
            drawCtrlPoints(m_DrawnSpline);
        }
    }
    if (m_bShowLengthWhileMoving && m_nClickCount > 1 && measured) {
        // `last` is the cursor if it was added and the last placed point otherwise, so the label
        // follows the end of the visible curve, 10 pixels to its right.
        const CPoint at = ScreenOf(m_gl, last);
        m_ptMeasureClick = CPoint(at.x + 10, at.y);
        m_ptMeasureLabel = m_gl.Conv2Dto3D(m_ptMeasureClick.x, m_ptMeasureClick.y, Pnt3(0, 0, 0));
        const CString text = FormatDisplayLength(ToDisplayLength(length));
        // An empty result keeps the previous text rather than blanking the label.
        if (!text.IsEmpty()) m_strLengthText = text;
        m_bLengthTextShown = true;
    }
}
