// Hiding part of the model: two clicked points give a cutting plane that contains the view direction,
// then a click on one side hides the faces reached from it without crossing the cut. "Show all"
// brings every face back.
#include <GL/gl.h>

#include <algorithm>
#include <utility>

#include "model/ZModel.h"
#include "platform/CmdTarget.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/ModelView.h"
#include "ui/view2d/PatViewLocks.h"

using qorb::cvector;
using qorb::Pnt3;

namespace {

}  // namespace

// ---- commands ----

void CModelView::OnHidePart() {
    if (m_nToolMode == TOOL_CUT_PLANE) {
        m_nToolMode = TOOL_NONE;
        ShowStatusMsg();
        return;
    }
    ResetToolState(true);
    m_bFirstPoint = true;
    m_nToolMode = TOOL_CUT_PLANE;
    Render();
    UpdateLayoutPatterns();
    ShowStatusMsg();
    SetCurCursor();
}

void CModelView::OnUpdateHidePart(CCmdUI* pCmdUI) {
    const bool on = GetModel() != nullptr && !IsPatViewLocked(m_pPatView);
    pCmdUI->Enable(on);
    pCmdUI->SetCheck(on && m_nToolMode == TOOL_CUT_PLANE);
}

void CModelView::OnShowAll() {
    qorb::ZModel* model = GetModel();
    if (!model) return;
    qorb::CToyMesh& mesh = model->Get3DMesh();
    for (int f = 0; f < mesh.GetFSize(); ++f) mesh.GetF(f).GetVisible() = true;
    InvalidateSurface();
    Render();
}

// ---- the two plane points ----

bool CModelView::OnMouseMoveCutPlane(int x, int y) {
    if (!GetModel()) return false;
    m_bCanDraw = true;
    m_bSnapFound = m_bSnapIsVertex = m_bSnapOnLine = false;
    // The line tool's snapping when the control points are shown; it may forbid the point.
    if (m_bShowCtrlPoints) HoverLineTool(x, y, false);
    if (m_gl.Initialized()) {
        m_gl.BeginScene();
        SetProjection();
        SetModelView();
        RotAxis();
        m_ptCursor = m_gl.Conv2Dto3D(x, y, GetViewDirection() * (GetViewSize() - 50));
        m_gl.EndScene();
    }
    return true;
}

int CModelView::PickCutPlanePoint(CPoint at, Pnt3& p, const Pnt3* reference) {
    const int face = m_EditEngine.PickModelFace(at, true, 0.001);
    if (face >= 0) {
        m_EditEngine.GetPickedPointOnFace(p, at.x, at.y, face);
    } else if (reference && m_gl.Initialized()) {
        m_gl.BeginScene();
        SetProjection();
        SetModelView();
        RotAxis();
        p = m_gl.Conv2Dto3D(at.x, at.y, *reference);
        m_gl.EndScene();
    }
    return face;
}

void CModelView::OnLButtonDownCutPlane(int x, int y) {
    if (!m_bCanDraw || !GetModel()) return;
    const CPoint at(x, y);
    const bool snapped = m_bSnapFound && m_bSnapMarkerShown;
    if (m_nClickCount == 0) {
        if (snapped && m_nSnapFace >= 0) {
            m_ptSegStart = m_ptSnap;
            m_nSegStartFace = m_nSnapFace;
            m_bFirstPtSnapped = true;
            m_nClickCount = 1;
        } else {
            m_bFirstPtSnapped = false;
            m_nCursorFace = PickCutPlanePoint(at, m_ptCursor, nullptr);
            if (m_nCursorFace < 0) {
                m_bSnapFound = false;
                return;  // off the model nothing is placed
            }
            m_EditEngine.ProjectPtOnCLine(m_ptCursor, m_nCursorFace);
            m_ptSegStart = m_ptCursor;
            m_nSegStartFace = m_nCursorFace;
            m_nClickCount = 1;
        }
        if (m_nSegStartFace < 0) {
            m_bCursorMarker = false;
        } else {
            m_bFirstPoint = false;
            m_bCursorMarker = true;
        }
        m_ptFirstClick = at;
    } else {
        m_bFirstPoint = true;
        m_nClickCount = 0;
        Pnt3 second;
        if (snapped) {
            second = m_ptSnap;
        } else {
            CPoint pick = at;
            if (m_bSnapMarkerShown) {
                pick = m_ptSnapMarkerScreen;
                CPoint aligned;
                if (GetHorizontalPtOrVerticalPt(m_ptFirstClick, at, m_EditEngine.m_pickDist, aligned)) pick = aligned;
            }
            PickCutPlanePoint(pick, second, &m_ptSegStart);
        }
        if (m_EditEngine.IntersectModelWithPlane(m_ptSegStart, m_nSegStartFace, second, false))
            m_nToolMode = TOOL_CUT_SIDE;
        m_bCursorMarker = false;
    }
    m_bSnapFound = false;
    ShowStatusMsg();
}

bool CModelView::CancelPlanePoints() {
    if (m_nClickCount == 0) {
        m_nHoverLine = -1;  // no line end stays lit
        m_nToolMode = TOOL_NONE;
    } else {
        m_nClickCount = 0;
        m_bFirstPoint = true;
    }
    return true;
}

// ---- the section ----

void CModelView::DrawPlaneSection() {
    const qorb::ZModel* model = GetModel();
    if (!model || model->m_PlaneCutPoints.empty()) return;
    const cvector<Pnt3>& P = model->m_PlaneCutPoints;
    glDisable(GL_LIGHTING);
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(1, 0xF0F0);
    glLineWidth(1.0f);
    glColor4f(0, 0, 0, 1);
    // Lifted a little towards the viewer so that the surface it lies on does not cover it.
    const Pnt3& d = GetViewDirection();
    const Pnt3 lift = d.GetLength() > 0 ? d.Normalize() * 0.3 : Pnt3();
    // One strip through the points in order: separate segments would restart the dash pattern at
    // every point, and the few pixels of each segment of a fine mesh would show no dash at all.
    glBegin(GL_LINE_STRIP);
    for (const Pnt3& p : P) {
        const Pnt3 a = p + lift;
        glVertex3d(a.x, a.y, a.z);
    }
    glEnd();
    glDisable(GL_LINE_STIPPLE);
}

// ---- the side click ----

void CModelView::HideModelSide(int x, int y) {
    CWyDoc* doc = GetDoc();
    qorb::ZModel* model = GetModel();
    if (!doc || !model) return;
    qorb::CToyMesh& mesh = model->Get3DMesh();
    m_nCursorFace = m_EditEngine.PickModelFace(CPoint(x, y), true, 0.001);
    if (!mesh.HasFace(m_nCursorFace)) return;
    // The vertices on the cut: the ends of the edges the plane crossed.
    cvector<unsigned char> onCut;
    onCut.resize(unsigned(mesh.GetVSize()), 0);
    for (int e : model->m_PlaneCutEdges)
        if (e >= 0 && e < mesh.GetESize())
            for (int k = 0; k < 2; ++k)
                if (const int v = mesh.GetE(e).GetIndex(k); v >= 0 && v < mesh.GetVSize()) onCut[unsigned(v)] = 1;
    auto cutCorners = [&](const qorb::ZFace& F) {
        int n = 0;
        for (int k = 0; k < 3; ++k)
            if (const int v = F.GetIndex(k); v >= 0 && v < mesh.GetVSize()) n += onCut[unsigned(v)];
        return n;
    };
    auto onBorder = [&](int f) { return cutCorners(mesh.GetF(f)) >= 2; };
    if (onBorder(m_nCursorFace)) return;

    // Before and after snapshots of the visible flags go with the step: the undo ring takes the pair,
    // so the history is bounded by the ring.
    auto flags = [&] {
        cvector<unsigned char> s;
        s.resize(unsigned(mesh.GetFSize()), 0);
        for (int f = 0; f < mesh.GetFSize(); ++f) s[unsigned(f)] = mesh.GetF(f).GetVisible() ? 1 : 0;
        return s;
    };
    cvector<cvector<unsigned char>>& history = doc->State().m_Pending.faceFlags;
    // Read from the face records once: the state after is the one before less the flooded faces.
    const bool scanned = history.empty();
    if (scanned) history.push_back(flags());

    // Breadth-first over the face adjacency; the queue is read by index, never erased at the front.
    cvector<int> queue;
    mesh.GetF(m_nCursorFace).GetVisible() = false;
    queue.push_back(m_nCursorFace);
    for (unsigned head = 0; head < queue.size(); ++head) {
        const qorb::ZFace& F = mesh.GetF(queue[head]);
        // A neighbour shares two corners with F, so when no corner of F is on the cut no neighbour is
        // on the border, and the neighbours' corners (another cache line of each record) are not read.
        const bool nearCut = cutCorners(F) > 0;
        for (int k = 0; k < 3; ++k) {
            const int g = F.GetAdjacent(k);
            if (!mesh.HasFace(g) || !mesh.GetF(g).GetVisible() || (nearCut && onBorder(g))) continue;
            mesh.GetF(g).GetVisible() = false;
            queue.push_back(g);
        }
    }
    model->m_PlaneCutPoints.clear();
    m_nToolMode = TOOL_CUT_PLANE;
    m_bFirstPoint = true;
    if (scanned) {
        cvector<unsigned char> after = history.back();
        for (int f : queue) after[unsigned(f)] = 0;
        history.push_back(std::move(after));
    } else {
        history.push_back(flags());
    }
    m_EditEngine.RecordUndo(48, nullptr);
    // A pair the ring did not take (no history) is dropped down to the last state, never piling up.
    if (history.size() > 1) history.erase(history.begin(), history.end() - 1);
    InvalidateSurface();
    ShowStatusMsg();
}
