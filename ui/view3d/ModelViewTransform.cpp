// Moving, scaling and rotating one connected part of the model mesh in the 3D view (modes 43 to 45):
// choosing the part, the gizmo handles, the drag steps and the code-49 undo step of each drag.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/mesh/GeoAngles.h"
#include "core/geometry/Distance.h"
#include "model/ZModel.h"
#include "platform/CmdTarget.h"
#include "platform/KeyState.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view3d/FaceParts.h"
#include "ui/view3d/ModelView.h"
#include "ui/view2d/PatViewLocks.h"

using qorb::cvector;
using qorb::Pnt3;

namespace {

// The sine of an axis's angle to the view direction, in single precision as the drag divides by it,
// floored at 0.1 so that an axis seen end-on moves at most ten times the screen displacement.
double AxisDivisor(double dAxis) {
    // For dAxis 0.6 this gives 0.8; for 0.999 it gives about 0.045, which the floor raises to 0.1.
    // Rounding can push dAxis just past 1, and the root is then NaN; NaN fails the comparison
    // below, so that case yields 0.1 too.
    const float s = std::sqrt(float(1.0 - dAxis * dAxis));
    return s >= 0.1f ? double(s) : 0.1;
}

// p rotated by angle radians about the unit axis a through the origin, turning from the first drag
// point towards the second for the negated angle the drag computes.
Pnt3 RotateAbout(const Pnt3& p, const Pnt3& a, double angle) {
    // Rodrigues' formula, which holds only for a unit-length a. With a = (0,0,1), p = (1,0,0) and
    // angle = -pi/2, t is pi/2, c is 0 and s is 1, so the result is a x p = (0,1,0).
    const double t = -angle, c = std::cos(t), s = std::sin(t);
    return p * c + a.Cross(p) * s + a * (a.dotmultiple(p) * (1 - c));
}

// A zero vector comes back unchanged instead of being divided by zero, so a caller that needs a
// real direction has to test the length of the result, as the rotate step does with its axis.
Pnt3 Unit(const Pnt3& v) {
    const double l = v.GetLength();
    return l > 0 ? v / l : v;
}

// Copies the state of the whole model, not just the chosen part. The linesRemade mark is not
// filled in here; the line rebuild and RecordTransformUndo set it afterwards.
_CutlineSnapshot SnapshotOf(const qorb::ZModel& model) {
    _CutlineSnapshot s;
    const qorb::CToyMesh& mesh = model.Get3DMesh();
    s.vertices.reserve(mesh.m_vertices.size());
    for (const qorb::ZVert& v : mesh.m_vertices) s.vertices.push_back(v.Co3d());
    s.facePaint = mesh.m_TexPaint.m_FaceRecords;
    s.lines = model.GetCutLine().clines;
    s.splines = model.m_FitSplines;
    return s;
}

} // namespace

// Choosing the active mode again switches it off. Both ways out of here drop the handle and the
// target, so the next press has to pick a part before anything can be dragged.
void CModelView::EnterTransformMode(int mode) {
    if (m_nToolMode == mode) {
        m_nToolMode = TOOL_NONE;
        m_nGizmoHandle = -1;
        m_bTransformTarget = false;
        return;
    }
    // Runs before the new mode is stored, so the reset still sees the old one and cannot wipe the
    // new one.
    ResetToolState(true);
    m_nToolMode = mode;
    m_nGizmoHandle = -1;
    m_bTransformTarget = false;
}

void CModelView::UpdateTransformCommand(CCmdUI* pCmdUI, int mode) {
    CWyDoc* doc = GetDoc();
    const qorb::ZModel* model = GetModel();
    const bool enable = !IsPatViewLocked(m_pPatView) && IsActive() && doc && model &&
                        model->Get3DMesh().GetVSize() > 0 && doc->IsLayerShow(doc->GetCurLayerId());
    pCmdUI->Enable(enable);
    // The check mark needs the command to be enabled as well, so a mode that is still active shows
    // unchecked while the view is locked or the current layer is hidden.
    pCmdUI->SetCheck(enable && m_nToolMode == mode ? 1 : 0);
}

// Fills the vertex and face flags that the drag steps and the line rebuild work from, and the
// centre the gizmo stands on. Returns false when no face lies under the point; the face flags and
// the centre then keep their earlier values.
bool CModelView::PickTransformPart(CPoint point) {
    qorb::ZModel* model = GetModel();
    if (!model) return false;
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    const int F = mesh.GetFSize(), V = mesh.GetVSize();
    // Cleared before the pick, so a miss leaves no vertex flagged.
    m_TransformVertFlags = cvector<bool>(unsigned(V), false);
    const int picked = m_EditEngine.PickMeshFace(point, mesh);
    if (picked < 0 || picked >= F) return false;
    // The corners, neighbours and positions copied out of the large face and vertex records in one
    // pass each: the labelling and the sum below then read arrays that stay in the cache.
    std::vector<int> corner(size_t(F) * 3), next(size_t(F) * 3);
    for (int f = 0; f < F; ++f) {
        const qorb::ZFace& face = mesh.GetF(f);
        for (int k = 0; k < 3; ++k) {
            corner[size_t(f) * 3 + size_t(k)] = face.p(k);
            next[size_t(f) * 3 + size_t(k)] = face.GetAdjacent(k);
        }
    }
    std::vector<Pnt3> at(static_cast<size_t>(V));
    for (int v = 0; v < V; ++v) at[size_t(v)] = mesh.GetV(v).Co3d();
    // The part is the picked face's component; a pass in face order over the copied neighbours.
    const std::vector<int> part = FaceComponents(F, [&](int f, int k) { return next[size_t(f) * 3 + size_t(k)]; });
    // Faces joined through neighbour links share a label, so comparing with the picked face's
    // label selects the connected part.
    const int label = part[size_t(picked)];
    cvector<bool> visited(unsigned(F), false);
    // In face order, as the corners are summed.
    Pnt3 sum;
    // Counts face corners, not vertices: a vertex shared by six faces of the part enters the sum
    // six times, so finely divided areas pull the centre towards them.
    long corners = 0;
    for (int f = 0; f < F; ++f) {
        if (part[size_t(f)] != label) continue;
        visited[unsigned(f)] = true;
        for (int k = 0; k < 3; ++k) {
            const int v = corner[size_t(f) * 3 + size_t(k)];
            // A corner index outside the vertex array is skipped, as it would index past both the
            // flags and the copied positions.
            if (v < 0 || v >= V) continue;
            m_TransformVertFlags[unsigned(v)] = true;
            sum += at[size_t(v)];
            ++corners;
        }
    }
    m_TransformFaceFlags = visited;
    if (corners > 0) m_TransformCenter = sum / double(corners);
    return true;
}

// Starts the list afresh on each press, so entry 0 is the state before the drag.
// RecordTransformUndo appends the state after it as entry 1, and the rebuild marks entry 0.
void CModelView::SaveTransformSnapshot() {
    CWyDoc* doc = GetDoc();
    const qorb::ZModel* model = GetModel();
    if (!doc || !model) return;
    cvector<_CutlineSnapshot>& list = doc->State().m_Pending.m_TransformSnapshots;
    list.clear();
    list.push_back(SnapshotOf(*model));
}

// Must run after any line rebuild, because the second snapshot has to hold the remade lines and
// takes its linesRemade mark from the first.
void CModelView::RecordTransformUndo() {
    CWyDoc* doc = GetDoc();
    const qorb::ZModel* model = GetModel();
    if (!doc || !model) return;
    cvector<_CutlineSnapshot>& list = doc->State().m_Pending.m_TransformSnapshots;
    list.push_back(SnapshotOf(*model));
    // Redo gives back the remade lines as undo gives back the old ones.
    if (list.size() >= 2) list.back().linesRemade = list[0].linesRemade;
    // Notches that went with remade lines are in the step too, so that undo brings them back.
    m_EditEngine.RecordStepWithNotches(49);
}

// The model length the gizmo sizes are multiples of. The first call fixes the reference client
// size, and later calls scale against it: with a reference width of 1400, a current width of 700
// and a view size of 700, the unit is 1400 / 700 * 700 / 700 = 2.
double CModelView::GizmoUnit() {
    const int width = m_gl.Width() > 0 ? m_gl.Width() : 1;
    if (!m_bRefClientSize) {
        m_dRefClientWidth = width;
        m_dRefClientHeight = m_gl.Height();
        m_bRefClientSize = true;
    }
    return m_dRefClientWidth / width * GetViewSize() / 700;
}

// Shifted 1000 units along the view direction for drawing the pick shapes only; the drag steps
// calculate with m_TransformCenter itself.
Pnt3 CModelView::GizmoCentre() const { return m_TransformCenter + Unit(GetViewDirection()) * 1000.0; }

// Draws the handles under OpenGL selection names and returns the name that was hit: 0 to 2 for the
// X, Y and Z axes, 3 for the outer ring or the centre sphere, -1 for none. The drag steps branch
// on these numbers, so names and branches have to change together.
int CModelView::PickGizmoHandle(CPoint point) {
    if (!m_bTransformTarget) return -1;
    const double u = GizmoUnit(), p = 2 * u;
    const Pnt3 G = GizmoCentre(), d = Unit(GetViewDirection());
    BeginPicking(point, 10);
    if (m_nToolMode == TOOL_MODEL_ROTATE) {
        const double R = 150 * u;
        const Pnt3 axes[3] = {Pnt3(1, 0, 0), Pnt3(0, 1, 0), Pnt3(0, 0, 1)};
        for (int i = 0; i < 3; ++i) {
            glLoadName(GLuint(i));
            DrawGizmoHalfRing(G, axes[i], R);
        }
        glLoadName(3);
        // The outer ring faces the viewer and lies outside the axis rings: with a unit of 1 they
        // have radius 150 and this one 180.
        DrawGizmoRing(G, d, 1.2 * R);
    } else {
        glLoadName(3);
        glPushMatrix();
        glTranslated(G.x, G.y, G.z);
        GLUquadric* q = gluNewQuadric();
        gluSphere(q, 20 * p, 20, 20);
        gluDeleteQuadric(q);
        glPopMatrix();
        // In gizmo units the axes are 220 long and the sphere has radius 40, so the first 40 units
        // of each axis lie inside the sphere.
        const double L = 110 * p;
        const Pnt3 ends[3] = {G + Pnt3(L, 0, 0), G + Pnt3(0, L, 0), G + Pnt3(0, 0, L)};
        for (int i = 0; i < 3; ++i) {
            // The name is set before each glBegin, since OpenGL does not accept glLoadName between
            // glBegin and glEnd.
            glLoadName(GLuint(i));
            glBegin(GL_LINES);
            glVertex3d(G.x, G.y, G.z);
            glVertex3d(ends[i].x, ends[i].y, ends[i].z);
            glEnd();
        }
    }
    const int hit = EndPicking();
    return hit >= 0 && hit <= 3 ? hit : -1;
}

// The first press on the mesh chooses the part, and later presses keep it until the mode is left
// or entered anew. The snapshot is taken on every press, before any drag step can change the mesh.
void CModelView::LButtonDownModelTransform(CPoint point) {
    SaveTransformSnapshot();
    m_bTransformMoved = false;
    if (!m_bTransformTarget && PickTransformPart(point)) m_bTransformTarget = true;
    if (m_bTransformTarget && m_nGizmoHandle == -1 && m_nToolMode != TOOL_MODEL_MOVE) m_bRebuildLinesOnUp = false;
}

namespace {

// The top bit says that the button is down at this moment; the mask drops the other bits, which do
// not answer that.
bool LeftHeld() { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }

} // namespace

// Tells a drag step whether to go on. With the button up it only finds the handle under the cursor
// and redraws; with it down the handle is not picked again, so a drag keeps the handle it began
// with even when the cursor leaves it.
bool CModelView::TransformDragStep(CPoint point) {
    if (!LeftHeld()) {
        m_nGizmoHandle = PickGizmoHandle(point);
        if (m_nToolMode == TOOL_MODEL_ROTATE) m_RotateDragPoint = m_TransformCenter;
        Render();
        return false;
    }
    // The drag steps use the model without testing it, relying on this check.
    if (!GetModel() || !m_bTransformTarget) return false;
    return std::abs(point.x - m_ptPrevMove.x) >= 1 || std::abs(point.y - m_ptPrevMove.y) >= 1;
}

void CModelView::OnMouseMoveModelMove(CPoint point) {
    if (!TransformDragStep(point)) return;
    qorb::ZModel* model = GetModel();
    const CPoint prev = m_ptPrevMove, cur = point;
    const Pnt3 d = Unit(GetViewDirection());
    m_gl.BeginScene();
    SetProjection();
    SetModelView();
    RotAxis();
    const Pnt3 D = m_gl.Conv2Dto3D(cur.x, cur.y, Pnt3()) - m_gl.Conv2Dto3D(prev.x, prev.y, Pnt3());
    m_gl.EndScene();
    // The sphere, or no handle at all, moves the part by the full displacement. An axis handle
    // keeps one component: D.x = 4 with d.x = 0.6 gives 4 / 0.8 = 5 along X.
    Pnt3 t = D;
    if (m_nGizmoHandle == 0) t = Pnt3(D.x / AxisDivisor(d.x), 0, 0);
    else if (m_nGizmoHandle == 1) t = Pnt3(0, D.y / AxisDivisor(d.y), 0);
    else if (m_nGizmoHandle == 2) t = Pnt3(0, 0, D.z / AxisDivisor(d.z));
    // Has to come before the vertices move: it works from the old positions, and EndTransformStep
    // makes the matching line and spline update after the loop.
    model->CalSplineAndClinesBarycoord();
    qorb::CToyMesh& mesh = model->Get3DMesh();
    Pnt3 sum;
    long n = 0;
    // Bounded by both sizes, because the flags were sized when the part was picked and the mesh is
    // read afresh at each step.
    for (int v = 0; v < mesh.GetVSize() && v < int(m_TransformVertFlags.size()); ++v) {
        if (!m_TransformVertFlags[unsigned(v)]) continue;
        mesh.GetV(v).Co3d() += t;
        sum += mesh.GetV(v).Co3d();
        ++n;
    }
    if (n > 0) m_TransformCenter = sum / double(n);
    EndTransformStep(cur);
}

void CModelView::OnMouseMoveModelScale(CPoint point) {
    if (!TransformDragStep(point)) return;
    qorb::ZModel* model = GetModel();
    const CPoint prev = m_ptPrevMove, cur = point;
    const Pnt3 d = Unit(GetViewDirection());
    const int width = m_gl.Width() > 0 ? m_gl.Width() : 1;
    GizmoUnit();  // takes the reference size when it is unset
    // Turns a model distance into a fraction of 700 gizmo units. With equal widths and a view size
    // of 1400, k is 1/1400; a drag of D.x = 70 on an X axis square to the view then gives t = 2 *
    // 70 / 1400 = 0.1 and a factor of 1.1. Steps compound, so two of these make 1.21.
    const double k = 1.0 / (m_dRefClientWidth / width * GetViewSize());
    m_gl.BeginScene();
    SetProjection();
    SetModelView();
    RotAxis();
    const Pnt3 D = m_gl.Conv2Dto3D(cur.x, cur.y, Pnt3()) - m_gl.Conv2Dto3D(prev.x, prev.y, Pnt3());
    m_gl.EndScene();
    double t = 0;
    Pnt3 f(1, 1, 1);
    if (m_nGizmoHandle == 0) {
        t = 2 * D.x * k / AxisDivisor(d.x);
        f.x = 1 + t;
    } else if (m_nGizmoHandle == 1) {
        t = 2 * D.y * k / AxisDivisor(d.y);
        f.y = 1 + t;
    } else if (m_nGizmoHandle == 2) {
        t = 2 * D.z * k / AxisDivisor(d.z);
        f.z = 1 + t;
    } else {
        // The larger of the two pixel movements decides the sign, and a tie goes to the vertical
        // one: (3, 3) shrinks, while (5, -3) enlarges.
        const int ex = cur.x - prev.x, ey = cur.y - prev.y;
        t = D.GetLength() * k;
        // Right or up (window y grows downwards) enlarges; left or down shrinks.
        if ((std::abs(ex) > std::abs(ey) && ex <= 0) || (std::abs(ex) <= std::abs(ey) && ey > 0)) t = -t;
        f = Pnt3(1 + t, 1 + t, 1 + t);
    }
    model->CalSplineAndClinesBarycoord();
    qorb::CToyMesh& mesh = model->Get3DMesh();
    // The centre is the fixed point of the scaling, so it is not averaged again as it is after a
    // move or rotation.
    const Pnt3 c = m_TransformCenter;
    for (int v = 0; v < mesh.GetVSize() && v < int(m_TransformVertFlags.size()); ++v) {
        if (!m_TransformVertFlags[unsigned(v)]) continue;
        const Pnt3 r = mesh.GetV(v).Co3d() - c;
        mesh.GetV(v).Co3d() = c + Pnt3(r.x * f.x, r.y * f.y, r.z * f.z);
    }
    // Only marks the work: the lines follow the surface during the drag and are made again once,
    // when the button is released.
    m_bRebuildLinesOnUp = true;
    EndTransformStep(cur);
}

void CModelView::OnMouseMoveModelRotate(CPoint point) {
    if (!TransformDragStep(point)) return;
    qorb::ZModel* model = GetModel();
    const CPoint prev = m_ptPrevMove, cur = point;
    const Pnt3 c = m_TransformCenter, d = Unit(GetViewDirection());
    const double R = 150 * GizmoUnit();
    m_gl.BeginScene();
    SetProjection();
    SetModelView();
    RotAxis();
    int csx = 0, csy = 0;
    double depth = 0;
    m_gl.Conv3Dto2D(&csx, &csy, &depth, &c);
    const Pnt3 P0 = m_gl.Conv2Dto3D(prev.x, prev.y, c), P1 = m_gl.Conv2Dto3D(cur.x, cur.y, c);
    m_gl.EndScene();
    const double span = (P1 - P0).GetLength();
    // Also catches NaN. Leaving here keeps m_ptPrevMove, so the skipped movement counts towards
    // the next step.
    if (!(span > 0)) return;
    const double pixels = std::hypot(double(cur.x - prev.x), double(cur.y - prev.y));
    // Pixels per model unit times the ring radius: 10 pixels over a span of 5 with R = 150 gives
    // 300. A cursor 150 pixels right of the centre is then passed to the sphere mapping as 0.5.
    const double k = pixels * R / span;  // the ring radius in pixels
    Pnt3 S0, S1;
    GetMapPtOnSphere(float((prev.x - csx) / k), float((prev.y - csy) / k), S0);
    GetMapPtOnSphere(float((cur.x - csx) / k), float((cur.y - csy) / k), S1);
    Pnt3 Q0 = P0 + d * (S0.z * k), Q1 = P1 + d * (S1.z * k);
    Pnt3 A;
    double theta = 0;
    if (m_nGizmoHandle >= 0 && m_nGizmoHandle <= 2) {
        A = m_nGizmoHandle == 0 ? Pnt3(1, 0, 0) : m_nGizmoHandle == 1 ? Pnt3(0, 1, 0) : Pnt3(0, 0, 1);
        theta = -ComputeRotateAng(c, A, Q0, Q1);
        m_RotateDragPoint = c + Unit(Q1 - c) * R;
    } else if (m_nGizmoHandle == 3) {
        // The outer ring turns the part about the view direction, so the points in the plane are
        // used without any depth from the sphere.
        A = d;
        Pnt3 p0 = P0, p1 = P1;
        theta = -ComputeRotateAng(c, A, p0, p1);
        m_RotateDragPoint = c + Unit(p1 - c) * R;
    } else {
        // Without a handle the part turns freely, about the axis perpendicular to both drag
        // directions.
        const Pnt3 w0 = Unit(Q0 - c), w1 = Unit(Q1 - c);
        A = Unit(w0.Cross(w1));
        theta = -ComputeAngleOf2Vectors(w0, w1);
    }
    // Parallel directions have a zero cross product, which Unit leaves at zero, so there is no
    // axis to turn about. The test stands before the first change to the model, so a dropped step
    // leaves it untouched.
    if (!(A.GetLength() > 0) || !std::isfinite(theta)) return;
    model->CalSplineAndClinesBarycoord();
    qorb::CToyMesh& mesh = model->Get3DMesh();
    Pnt3 sum;
    long n = 0;
    for (int v = 0; v < mesh.GetVSize() && v < int(m_TransformVertFlags.size()); ++v) {
        if (!m_TransformVertFlags[unsigned(v)]) continue;
        // Each vertex turns about c, the copy taken before the step; the new centre is stored only
        // after the loop.
        mesh.GetV(v).Co3d() = c + RotateAbout(mesh.GetV(v).Co3d() - c, A, theta);
        sum += mesh.GetV(v).Co3d();
        ++n;
    }
    if (n > 0) m_TransformCenter = sum / double(n);
    m_bRebuildLinesOnUp = true;
    EndTransformStep(cur);
}

// Shared end of the three drag steps, called once the vertices are in place. Normals and paint
// data are refreshed from the new positions, then the lines and splines are brought along, and the
// redraw comes last so that it shows them all in step.
void CModelView::EndTransformStep(CPoint cur) {
    qorb::ZModel* model = GetModel();
    qorb::CToyMesh& mesh = model->Get3DMesh();
    mesh.MarkGeometryChanged();
    mesh.ComputeNormals(false, true);
    mesh.UpdatePaintFaceInfo();
    // Makes each step relative to the one before, so the next mouse move applies only its own
    // displacement.
    m_ptPrevMove = cur;
    model->UpdateSplineAndClineAfterDeformMesh();
    model->GetCutLine().MarkLineIdsChanged();
    InvalidateSurface();
    m_bTransformMoved = true;
    Render();
}

// The rebuild comes before the undo step, so that the step's second snapshot holds the final
// lines. A press and release without a drag step records nothing.
void CModelView::OnLButtonUpModelTransform(CPoint) {
    // A move keeps the lines' shape; a scale or rotation bends them, so they are made again.
    if (m_bRebuildLinesOnUp && m_bTransformTarget) RebuildLinesOnTransformedPart();
    m_bRebuildLinesOnUp = false;
    if (m_bTransformMoved && m_bTransformTarget) RecordTransformUndo();
    m_bTransformMoved = false;
}

void CModelView::OnRButtonUpModelScale(CPoint) {
    m_nToolMode = TOOL_NONE;
    m_nGizmoHandle = -1;
    m_bTransformTarget = false;
    Render();
}

namespace {

// One line to make again after a scale or rotation: a straight cut line (kind 0) from its ends or a fit
// spline (kind 1) through its control points.
struct _LineRebuildRec {
    // Copies rather than references, because the lines and splines they come from are deleted
    // before the records are used. A straight line has two entries in each list, one per end.
    cvector<Pnt3> points;
    cvector<int> faces;
    int layer = 0;
    int type = 0;
    int kind = 0;
};

} // namespace

// Removes the listed lines; one that belongs to a fit spline takes the whole spline with it,
// including lines that are not in ids. Returns whether at least one id was found in the network.
bool CModelView::DeleteLinesForRebuild(const cvector<int>& ids) {
    qorb::ZModel* model = GetModel();
    if (ids.empty() || !model) return false;
    qorb::CSeamLine& net = model->GetCutLine();
    cvector<qorb::C3DSpline>& splines = model->Get3DSplineArray();
    std::vector<char> listed(net.GetCLineSize(), 0), dropSpline(splines.size(), 0);
    cvector<int> indices;
    bool found = false;
    // Gathers each index once and skips ids the network does not know. Nothing is removed until
    // all are gathered, so the indices stay valid throughout.
    auto list = [&](int i) {
        if (i < 0 || listed[size_t(i)]) return;
        listed[size_t(i)] = 1;
        indices.push_back(i);
    };
    for (int id : ids) {
        const int i = net.GetClineIdBySplId(id);
        // Gone already with the spline of an earlier id.
        if (i < 0 || listed[size_t(i)]) continue;
        found = true;
        if (!m_EditEngine.IsCLineInFitSpline(id)) {
            list(i);
            continue;
        }
        for (unsigned s = 0; s < splines.size(); ++s) {
            if (!splines[s].IsClineInSplArray(id)) continue;
            for (int k = 0; k < splines[s].GetCLineSize(); ++k) list(net.GetClineIdBySplId(splines[s].GetCLineId(k)));
            dropSpline[s] = 1;
            break;
        }
    }
    // One pass over the network for all lines (their notches go with them), one over the splines.
    m_EditEngine.RemoveCLines(indices, true);
    // Closes the gaps while keeping the order: of splines A, B and C with B dropped, C moves to
    // slot 1 and the array shrinks to two.
    unsigned to = 0;
    for (unsigned s = 0; s < splines.size(); ++s) {
        if (dropSpline[s]) continue;
        if (s != to) splines[to] = splines[s];
        ++to;
    }
    splines.resize(to);
    if (found) net.SetLinesChangedFlag();
    return found;
}

// Returns false only when a line could not be made again and the old state was put back. It relies
// on the face flags from the pick, which stay usable because the drag moves vertices and leaves
// the faces alone.
bool CModelView::RebuildLinesOnTransformedPart() {
    qorb::ZModel* model = GetModel();
    if (!model) return true;
    qorb::CSeamLine& net = model->GetCutLine();
    const cvector<qorb::C3DSpline>& splines = model->Get3DSplineArray();
    const auto onPart = [&](int f) {
        return f >= 0 && unsigned(f) < m_TransformFaceFlags.size() && m_TransformFaceFlags[unsigned(f)];
    };
    cvector<int> ids;
    cvector<_LineRebuildRec> records;
    std::vector<char> handled(splines.size(), 0);
    bool border = false;
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) {
        const qorb::C3DLine& line = net.GetCLine(i);
        // The face of a line's first end decides whether the line belongs to the part.
        if (!onPart(line.Getcf(0))) continue;
        ids.push_back(line.id);
        if (line.type == 2) border = true;
        bool owned = false;
        for (unsigned s = 0; s < splines.size(); ++s) {
            if (!splines[s].IsClineInSplArray(line.id)) continue;
            owned = true;
            // A spline appears once for each of its lines on the part; only the first makes a
            // record, and that line's type stands for the whole spline.
            if (handled[s]) continue;
            handled[s] = 1;
            const qorb::C3DSpline& spl = splines[s];
            _LineRebuildRec r;
            r.kind = 1;
            r.layer = spl.GetLayerIndex();
            r.type = line.type;
            for (int k = 0; k < spl.GetCtrlPtCount(); ++k) r.points.push_back(spl.GetCtrlPt(k));
            for (int k = 0; k < spl.GetCtrlFaceCount(); ++k) r.faces.push_back(spl.GetCtrlFaceIdx(k));
            // In mode 4 the first point and face are repeated at the end, so five control points
            // become six and the remade spline ends where it began.
            if (spl.GetMode() == 4 && !r.points.empty() && !r.faces.empty()) {
                r.points.push_back(r.points[0]);
                r.faces.push_back(r.faces[0]);
            }
            records.push_back(r);
            break;
        }
        if (owned) continue;
        _LineRebuildRec r;
        r.layer = line.layer;
        r.type = line.type;
        for (int k = 0; k < 2; ++k) {
            r.points.push_back(line.Getcpt(k));
            r.faces.push_back(line.Getcf(k));
        }
        records.push_back(r);
    }
    // What the rebuild replaces, put back whole if a line cannot be made again: the lines then keep
    // the shape they followed the surface with, and nothing is lost.
    const cvector<qorb::C3DLine> oldLines = net.clines;
    const cvector<qorb::C3DSpline> oldSplines = splines;
    // The number of pending notch pieces before the deletion, so a rollback can start at those
    // this rebuild added.
    const unsigned notchFrom = GetDoc() ? GetDoc()->State().m_Pending.notchPieces.size() : 0;
    DeleteLinesForRebuild(ids);
    bool remade = true;
    for (const _LineRebuildRec& r : records) {
        if (r.kind == 0) {
            int faceB = r.faces[1];
            Pnt3 B = r.points[1];
            if (!m_EditEngine.CreateStraightCLine(r.faces[0], r.points[0], faceB, B, B, r.type, r.layer, false, Pnt3())) {
                remade = false;
                break;
            }
            continue;
        }
        // Exactly one new spline must appear, since the code below takes the last entry as the
        // remade one.
        const unsigned before = model->Get3DSplineArray().size();
        if (!m_EditEngine.AddSplineFromPoints(r.points, r.faces, r.layer, r.type == 1, false) ||
            model->Get3DSplineArray().size() != before + 1) {
            remade = false;
            break;
        }
        // The engine makes new splines on the current layer; the remade one stays on its own.
        qorb::C3DSpline& made = model->Get3DSplineArray().back();
        if (made.GetLayerIndex() == r.layer) continue;
        made.SetLayerIndex(r.layer);
        // The lines carry a layer of their own, so they have to follow the spline to its layer.
        for (int k = 0; k < made.GetCLineSize(); ++k)
            if (qorb::C3DLine* l = net.GetCLineById(made.GetCLineId(k))) l->layer = r.layer;
    }
    // Leaves before linesRemade is set, so undo does not treat the restored lines as remade.
    if (!remade) {
        net.clines = oldLines;
        model->Get3DSplineArray() = oldSplines;
        m_EditEngine.RestoreNotchBackup(notchFrom);
        net.MarkLineIdsChanged();
        net.SetLinesChangedFlag();
        return false;
    }
    // The step's record of the lines before tells undo that they go back whole.
    if (!records.empty() && GetDoc() && !GetDoc()->State().m_Pending.m_TransformSnapshots.empty())
        GetDoc()->State().m_Pending.m_TransformSnapshots[0].linesRemade = true;
    net.SetLinesChangedFlag();
    net.MakeLineLinks(true, true);
    if (border && model->Get3DMesh().GetVSize() > 1) model->MakeBorderLine(0, 0, 0);
    return true;
}
