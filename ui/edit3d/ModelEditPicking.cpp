// Mapping the cursor onto the surface and picking faces, corners, pieces and points through the
// selection buffer of the 3D view.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "core/geometry/Distance.h"
#include "core/geometry/PointIn.h"
#include "core/mesh/GeoAngles.h"
#include "model/ZModel.h"
#include "render/PickCull.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/edit3d/PickDrawing.h"
#include "ui/edit3d/ScreenProjection.h"
#include "ui/view3d/ModelView.h"

using qorb::Pnt3;

namespace {

constexpr double kTinyPick = 0.001;  // the pick square of the pickers that want the pixel itself
constexpr double kSharpCorner = 1.2217304763960306;  // 70 degrees

bool ValidFace(const qorb::ZBaseMesh& mesh, int f) { return f >= 0 && f < mesh.GetFSize(); }

// Whether the window image of face f may meet the square of half side h about (cx, cy), in OpenGL's
// window pixels; true whenever a corner cannot be placed. The triangle and the square are apart
// only when one of the square's axes or one of the triangle's edge normals separates them.
bool MayMeetSquare(const qorb::ZBaseMesh& mesh, int f, const CScreenProjection& proj, double cx, double cy, double h) {
    // Corners are shifted so that the square's centre is the origin; the square is then the points
    // with both coordinates between -h and h, which keeps the tests below short.
    const qorb::ZFace& face = mesh.GetF(f);
    double x[3], y[3];
    for (int k = 0; k < 3; ++k) {
        const int v = face.GetIndex(k);
        if (v < 0 || v >= mesh.GetVSize() || !proj.ProjectGL(mesh.GetV(v).Co3d(), x[k], y[k])) return true;
        x[k] -= cx;
        y[k] -= cy;
    }
    if (std::min({x[0], x[1], x[2]}) > h || std::max({x[0], x[1], x[2]}) < -h || std::min({y[0], y[1], y[2]}) > h ||
        std::max({y[0], y[1], y[2]}) < -h)
        return false;
    for (int k = 0; k < 3; ++k) {
        const int j = (k + 1) % 3, o = (k + 2) % 3;
        // (nx, ny) is normal to the edge from k to j, and side tells on which side the third
        // corner lies. Take (6,0), (0,6), (6,6) and h = 2. The box test passes, but the first edge
        // gives n = (6,6), side = 36, d = 36 and r = 24, so the square ends short of the edge and
        // the face is dropped.
        const double nx = y[j] - y[k], ny = x[k] - x[j];
        const double side = nx * (x[o] - x[k]) + ny * (y[o] - y[k]);
        if (side == 0) return true;  // no area on the screen: left to the pass
        // The square lies wholly outside the triangle's side of this edge.
        const double d = nx * x[k] + ny * y[k], r = h * (std::fabs(nx) + std::fabs(ny));
        if (r < (side > 0 ? d : -d)) return false;
    }
    return true;
}

} // namespace

// ---- the view's scene and the pick line ----

bool CModelEditEngine::BeginViewScene() {
    // On success a scene is open with the view's projection, model view and rotation applied, and
    // EndViewScene must follow on each path out. On failure nothing was opened and EndViewScene
    // must not be called.
    if (!m_pView || !m_pView->GetGL().Initialized()) return false;
    m_pView->GetGL().BeginScene();
    m_pView->SetProjection();
    m_pView->SetModelView();
    m_pView->RotAxis();
    return true;
}

void CModelEditEngine::EndViewScene() { m_pView->GetGL().EndScene(); }

// Gives the line through the model below a pixel and the model length of one pixel. The direction
// is not normalised: it reaches from the near to the far end of the depth range.
bool CModelEditEngine::PickLine(CPoint point, Pnt3& origin, Pnt3& dir, double& perPixel) {
    if (!BeginViewScene()) return false;
    double M[16], P[16];
    GLint vp[4];
    // The matrices are copied while the scene is open, as they hold the view's transforms only
    // then. The unprojection works on the copies and can run after the scene is closed.
    glGetDoublev(GL_MODELVIEW_MATRIX, M);
    glGetDoublev(GL_PROJECTION_MATRIX, P);
    glGetIntegerv(GL_VIEWPORT, vp);
    EndViewScene();
    Pnt3 a, b;
    // Window rows count downwards and OpenGL's upwards, hence the flip: row 100 of a viewport 600
    // high becomes 500. Depths 0 and 1 are the near and far planes.
    gluUnProject(point.x, vp[3] - point.y, 0, M, P, vp, &a.x, &a.y, &a.z);
    gluUnProject(point.x, vp[3] - point.y, 1, M, P, vp, &b.x, &b.y, &b.z);
    origin = a;
    dir = b - a;
    const int w = m_pView->GetGL().Width();
    // A view size of 50 on a width of 1000 gives 0.1 per pixel. A window without width gives 0,
    // which makes FacesNearPick fall back to the whole mesh.
    perPixel = w > 0 ? 2 * m_pView->GetViewSize() / w : 0;
    return true;
}

// Narrows the faces a selection pass has to draw, first by distance from the pick line in space,
// then by their image on the screen. It may keep too many but is meant to lose none that could be
// hit; the pass itself decides. The extra argument widens the search for callers that draw thick
// points or lines.
void CModelEditEngine::FacesNearPick(const qorb::ZBaseMesh& mesh, CPoint point, double size, double extra,
                                     std::vector<int>& out) {
    out.clear();
    Pnt3 origin, dir;
    double perPixel = 0;
    // Without culling, a pick line or a pixel size all faces are handed out: slower, but the pick
    // still gives its answer.
    if (!m_bPickCull || !PickLine(point, origin, dir, perPixel) || !(perPixel > 0)) {
        out.resize(size_t(mesh.GetFSize()));
        for (int i = 0; i < mesh.GetFSize(); ++i) out[size_t(i)] = i;
        return;
    }
    // Half the diagonal of the pick square and of a point or line width, and a pixel to spare.
    const double radius = ((m_pView->PickRegionSize(size) + extra) * 0.75 + 1.0) * perPixel;
    // The factor 0.75 covers half the diagonal, about 0.707 of the side. A region of 8 pixels with
    // no extra gives 8 * 0.75 + 1 = 7 pixels, or 0.7 in the model at 0.1 per pixel.
    CollectLeavesNearLine(m_pickTrees.TreeFor(mesh), origin, dir, radius, out);
    // Of those, only faces whose window image meets the pick square (a pixel wider) can be hit: a
    // pass then draws about the faces the square covers on the screen, however fine the mesh.
    CScreenProjection proj;
    // If the projection cannot be captured, the faces found by the tree are used unthinned.
    if (proj.Capture(m_pView)) {
        const double half = (m_pView->PickRegionSize(size) + extra) * 0.5 + 1.0;
        const double cx = point.x, cy = proj.ViewportHeight() - point.y;
        // The list is thinned in place; kept cannot overtake the read position, so no entry is
        // overwritten before it is read.
        size_t kept = 0;
        for (int f : out)
            if (MayMeetSquare(mesh, f, proj, cx, cy, half)) out[kept++] = f;
        out.resize(kept);
    }
    // In face order, so that the hit records come as a pass over every face gives them.
    std::sort(out.begin(), out.end());
}

bool CModelEditEngine::FacesViewer(const qorb::ZBaseMesh& mesh, int face) const {
    return pickdraw::FacesDir(mesh, face, m_pView->GetViewDirection());
}

bool CModelEditEngine::IsModelFaceShown(int face) const {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    return model && ValidFace(model->Get3DMesh(), face) && model->Get3DMesh().GetF(face).GetVisible();
}

// ---- screen to surface ----

bool CModelEditEngine::MapRayToFace(const Pnt3& p1, const Pnt3& p2, int face, const qorb::ZBaseMesh* mesh,
                                    bool& inside, Pnt3& out) const {
    // False means there is no point and out is unchanged. True with inside false means the line
    // passes beside the triangle and out is a substitute near its border, so a caller that needs a
    // true hit has to look at inside.
    if (face == -1 || !mesh || !ValidFace(*mesh, face)) return false;
    inside = false;
    const qorb::ZFace& f = mesh->GetF(face);
    const Pnt3 V[3] = {mesh->GetV(f.GetIndex(0)).Co3d(), mesh->GetV(f.GetIndex(1)).Co3d(),
                       mesh->GetV(f.GetIndex(2)).Co3d()};
    const Pnt3& A = V[0];
    const Pnt3& n = f.Normal();
    // Signed distances of both ray points from the face's plane; their signs choose between the
    // two formulas below. A point exactly on the plane counts with the negative side.
    const double d1 = (p1 - A).dotmultiple(n), d2 = (p2 - A).dotmultiple(n);
    const int s1 = d1 > 0 ? 1 : -1, s2 = d2 > 0 ? 1 : -1;
    Pnt3 H;
    if (s1 != s2) {
        // The plane lies between the points. Distances of 3 and -1 put H three quarters of the way
        // from p1 to p2.
        H = p1 + (p2 - p1) * (std::fabs(d1) / (std::fabs(d1) + std::fabs(d2)));
    } else {
        // A ray parallel to the plane never meets it.
        if (d1 == d2) return false;
        // Both points are on one side, so the line is extended to the plane. With distances 3 and
        // 1, H = (3 * p2 - p1) / 2, whose own distance is (3 - 3) / 2 = 0.
        H = (p2 * d1 - p1 * d2) * (1.0 / (d1 - d2));
    }
    // A line almost parallel to the plane makes the divisor tiny and H can overflow; such a face
    // counts as not met.
    if (!std::isfinite(H.x) || !std::isfinite(H.y) || !std::isfinite(H.z)) return false;
    // Takes out the rounding error along the normal, so the triangle test gets a point in the
    // plane.
    H = H - n * (H - A).dotmultiple(n);
    if (IsPtInTriangle(H, V[0], V[1], V[2])) {
        inside = true;
        out = H;
        return true;
    }
    // Outside: onto the nearest edge when the foot lies on it, else next to the nearest corner, always
    // a little inside the triangle.
    double best = 1e6;
    int edge = 0;
    for (int i = 0; i < 3; ++i) {
        const double d = GetDistFromPt2Line(H, V[i], V[(i + 1) % 3]);
        if (d < best) {
            best = d;
            edge = i;
        }
    }
    const Pnt3 &Vi = V[edge], &Vj = V[(edge + 1) % 3], &Vk = V[(edge + 2) % 3];
    const Pnt3 M = GetMappedPtOnLine(H, Vi, Vj);
    const double L = (Vj - Vi).GetLength();
    // The foot is on the edge when its distances to both ends add up to the edge length, within 1
    // percent. On an edge of 10, a foot 2 beyond one end gives 12 + 2 = 14, which is 40 percent
    // off, and the corner case below takes over.
    if (L > 0 && std::fabs(L - ((M - Vi).GetLength() + (M - Vj).GetLength())) / L <= 0.01) {
        // One percent of the way to the opposite corner keeps the point off the edge itself.
        out = M + (Vk - M) * 0.01;
        return true;
    }
    best = 1e6;
    int corner = 0;
    for (int i = 0; i < 3; ++i) {
        const double d = (H - V[i]).GetLength();
        if (d < best) {
            best = d;
            corner = i;
        }
    }
    // Two steps of 1 percent, first towards the next corner, then towards the third. The corner
    // weights come to 0.9801, 0.0099 and 0.01, all above zero, so the point is inside the
    // triangle.
    const Pnt3 Q = V[corner] + (V[(corner + 1) % 3] - V[corner]) * 0.01;
    out = Q + (V[(corner + 2) % 3] - Q) * 0.01;
    return true;
}

// The two points fix a line, not a direction of sight: which of them is nearer to the viewer is
// left open, and MapRayToFace treats the line as unbounded both ways.
bool CModelEditEngine::CursorRay(int x, int y, Pnt3& p1, Pnt3& p2) {
    if (!BeginViewScene()) return false;
    // Two depths along the axis the view looks most nearly along, so that they always differ.
    const Pnt3 d = m_pView->GetViewDirection();
    // For a unit direction with neither z nor y above 0.5 in size, x is at least about 0.7, so the
    // last choice is a good one too.
    const Pnt3 axis = std::fabs(d.z) > 0.5 ? Pnt3(0, 0, 1) : std::fabs(d.y) > 0.5 ? Pnt3(0, 1, 0) : Pnt3(1, 0, 0);
    Cgl& gl = m_pView->GetGL();
    p1 = gl.Conv2Dto3D(x, y, Pnt3(0, 0, 0));
    p2 = gl.Conv2Dto3D(x, y, axis);
    EndViewScene();
    if (p1.x == p2.x && p1.y == p2.y && p1.z == p2.z) {
        if (std::fabs(p1.x) < 1e-6) p2.x = 1.0;
        else if (std::fabs(p1.y) < 1e-6) p2.y = 1.0;
    }
    return true;
}

// The result is the origin when there is no ray or the face cannot be mapped. A cursor beside the
// face still gives a point, moved just inside its border, as the inside flag is not passed on. The
// reference returned is the caller's own out.
Pnt3& CModelEditEngine::GetPickedPointOnMeshFace(Pnt3& out, int x, int y, int face, const qorb::ZBaseMesh& mesh) {
    out = Pnt3(0, 0, 0);
    Pnt3 p1, p2;
    bool inside = false;
    if (CursorRay(x, y, p1, p2)) MapRayToFace(p1, p2, face, &mesh, inside, out);
    return out;
}

Pnt3& CModelEditEngine::GetPickedPointOnFace(Pnt3& out, int x, int y, int face) {
    out = Pnt3(0, 0, 0);
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return out;
    return GetPickedPointOnMeshFace(out, x, y, face, model->Get3DMesh());
}

// Carries the cursor to the flat layout: the corner weights of the 3D point are applied to the 2D
// positions of the same corners. Weights of 0.5, 0.25 and 0.25 give half of a's 2D point plus a
// quarter of each of the others.
bool CModelEditEngine::GetPicked2DPoint(CPoint point, const qorb::ZBaseMesh& mesh, Pnt3& out) {
    const int f = PickMeshFace(point, mesh);
    if (f < 0) return false;
    Pnt3 P;
    GetPickedPointOnMeshFace(P, point.x, point.y, f, mesh);
    const qorb::ZFace& face = mesh.GetF(f);
    const qorb::ZVert &a = mesh.GetV(face.GetIndex(0)), &b = mesh.GetV(face.GetIndex(1)), &c = mesh.GetV(face.GetIndex(2));
    const Pnt3 w = GetBaryCoordInTriangle(P, a.Co3d(), b.Co3d(), c.Co3d());
    out = a.Co2d() * w.x + b.Co2d() * w.y + c.Co2d() * w.z;
    return true;
}

// Moves a point in space onto the mesh by way of the screen. It is projected to a pixel, the faces
// turned along dir are picked there, and the candidate closest to the original point in space
// wins, not the one nearest to the viewer. With no candidate face is -1 and out keeps its value.
void CModelEditEngine::ProjectFreehandPointsToMesh(const Pnt3& point, const Pnt3& dir, const qorb::ZBaseMesh& mesh,
                                                   int& face, Pnt3& out) {
    CMeshPickTrees::Hold hold(m_pickTrees);
    face = -1;
    if (!BeginViewScene()) return;
    int x = 0, y = 0;
    double depth = 0;
    m_pView->GetGL().Conv3Dto2D(&x, &y, &depth, &point);
    EndViewScene();
    qorb::cvector<int> hits;
    if (!PickFacingFaces(dir, CPoint(x, y), mesh, m_pickDist, hits)) return;
    double best = 1e6;
    for (int f : hits) {
        Pnt3 p;
        GetPickedPointOnMeshFace(p, x, y, f, mesh);
        const double d = (p - point).GetLength();
        if (d < best) {
            best = d;
            out = p;
            face = f;
        }
    }
}

// The distance is in window pixels and must be smaller than the limit: points exactly that far
// apart are not near.
bool CModelEditEngine::IsNearOnScreen(const Pnt3& a, const Pnt3& b, double distance) {
    if (!BeginViewScene()) return false;
    int xa = 0, ya = 0, xb = 0, yb = 0;
    double depth = 0;
    Cgl& gl = m_pView->GetGL();
    gl.Conv3Dto2D(&xa, &ya, &depth, &a);
    gl.Conv3Dto2D(&xb, &yb, &depth, &b);
    EndViewScene();
    const double dx = xa - xb, dy = ya - yb;
    return dx * dx + dy * dy < distance * distance;
}

// Tells whether c appears close to a or to b. The test is a square, not a circle: with m_pickDist
// at 8, both offsets must be under 4 pixels, so (3, 3) passes and (4, 0) does not.
bool CModelEditEngine::IsNearEitherOnScreen(const Pnt3& a, const Pnt3& b, const Pnt3& c) {
    if (!BeginViewScene()) return false;
    int x[3] = {0, 0, 0}, y[3] = {0, 0, 0};
    double depth = 0;
    const Pnt3* p[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) m_pView->GetGL().Conv3Dto2D(&x[i], &y[i], &depth, p[i]);
    EndViewScene();
    const double h = m_pickDist / 2;
    auto near = [&](int i) { return std::abs(x[2] - x[i]) < h && std::abs(y[2] - y[i]) < h; };
    return near(0) || near(1);
}

// ---- faces ----

int CModelEditEngine::ResolveByDepth(CPoint point, const qorb::cvector<int>& faces, const qorb::ZBaseMesh& mesh) {
    // Used when the selection buffer gives no single front face. The cursor line is mapped onto
    // each candidate, and the point furthest along the view direction, which is the one nearest to
    // the viewer, wins. On equal values the earlier face stays.
    double best = -1e8;
    int result = -1;
    const Pnt3 d = m_pView->GetViewDirection();
    Pnt3 p1, p2;
    if (!CursorRay(point.x, point.y, p1, p2)) return -1;
    for (int f : faces) {
        Pnt3 p;
        bool inside = false;
        // A face the view ray runs along has no point under the cursor: it cannot win.
        if (!MapRayToFace(p1, p2, f, &mesh, inside, p)) continue;
        const double v = p.dotmultiple(d);
        if (v > best) {
            best = v;
            result = f;
        }
    }
    return result;
}

// Picks on the document's model mesh and returns a face turned to the viewer, or -1. With
// shownOnly set, hidden faces are not drawn and so cannot cover the ones behind them.
int CModelEditEngine::PickModelFace(CPoint point, bool shownOnly, double size) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView) return -1;
    const qorb::ZBaseMesh& mesh = model->Get3DMesh();
    std::vector<int> faces;
    FacesNearPick(mesh, point, size, 0, faces);
    m_pView->BeginPicking(point, size);
    for (int f : faces) {
        if (shownOnly && !mesh.GetF(f).GetVisible()) continue;
        glLoadName(GLuint(f));
        pickdraw::Triangle(mesh, f, false);
    }
    qorb::cvector<int> hits;
    bool allSame = false;
    m_pView->EndPickingOnView(hits, allSame);
    qorb::cvector<int> front;
    // Back faces are dropped after the pass, not before it, and the order is kept, so front[0] is
    // the first hit that looks at the viewer.
    for (int f : hits)
        if (FacesViewer(mesh, f)) front.push_back(f);
    if (front.empty()) return -1;
    if (allSame) return ResolveByDepth(point, front, mesh);
    return front[0];
}

// Works on any mesh and does not test facing, so the face returned may be turned away. Callers to
// whom that matters, such as PickUnwrappedPiece, check the normal themselves.
int CModelEditEngine::PickMeshFace(CPoint point, const qorb::ZBaseMesh& mesh) {
    CMeshPickTrees::Hold hold(m_pickTrees);
    if (!m_pView) return -1;
    std::vector<int> faces;
    FacesNearPick(mesh, point, kTinyPick, 0, faces);
    // Kept as a lambda because the same drawing may be needed twice: reading a pass ends it.
    auto pass = [&] {
        m_pView->BeginPicking(point, kTinyPick);
        glColor3f(1, 0, 0);
        for (int f : faces) {
            glLoadName(GLuint(f));
            if (mesh.GetF(f).GetVisible()) pickdraw::Triangle(mesh, f, true);
        }
    };
    pass();
    const int nearest = m_pView->EndPicking();
    // Only -2 leads to a second pass, which collects all hits and lets ResolveByDepth choose among
    // them. Other values, -1 for a miss included, are final.
    if (nearest != -2) return nearest;
    pass();
    qorb::cvector<int> hits;
    m_pView->EndPicking(hits);
    return ResolveByDepth(point, hits, mesh);
}

// A pick restricted to the faces flagged in candidates, which is indexed by face. Faces past its
// end count as not flagged, so a short list is allowed. Faces left out are not drawn and cannot
// cover a candidate.
int CModelEditEngine::PickFaceOfPatch(CPoint point, const qorb::ZBaseMesh& patch,
                                      const qorb::cvector<unsigned char>& candidates) {
    if (!m_pDoc || !m_pDoc->GetModel() || !m_pView) return -1;
    std::vector<int> faces;
    FacesNearPick(patch, point, kTinyPick, 0, faces);
    m_pView->BeginPicking(point, kTinyPick);
    for (int f : faces) {
        if (f >= int(candidates.size()) || !candidates[f] || !FacesViewer(patch, f) || !patch.GetF(f).GetVisible()) continue;
        glLoadName(GLuint(f));
        pickdraw::Triangle(patch, f, true);
    }
    const int hit = m_pView->EndPicking();
    if (hit < 0) return -1;
    // A hit redraws the view; a miss returns above without doing so.
    m_pView->Render();
    return hit;
}

// Collects all visible faces under the cursor that look along dir, which need not be the view
// direction. ProjectFreehandPointsToMesh passes its own.
bool CModelEditEngine::PickFacingFaces(const Pnt3& dir, CPoint point, const qorb::ZBaseMesh& mesh, double size,
                                       qorb::cvector<int>& out) {
    out.clear();
    if (!m_pDoc || !m_pDoc->GetModel() || !m_pView) return false;
    std::vector<int> faces;
    FacesNearPick(mesh, point, size, 0, faces);
    m_pView->BeginPicking(point, size);
    for (int f : faces) {
        const qorb::ZFace& face = mesh.GetF(f);
        // The small threshold leaves out faces seen edge-on, whose point under the cursor would be
        // badly defined.
        if (!(face.Normal().dotmultiple(dir) > 1e-6) || !face.GetVisible()) continue;
        glLoadName(GLuint(f));
        pickdraw::Triangle(mesh, f, true);
    }
    return m_pView->EndPicking(out);
}

// ---- corners and boundary points ----

bool CModelEditEngine::PickMeshVertex(qorb::ZBaseMesh& mesh, CPoint point, double size, Pnt3& out, int& face) {
    // Tries two targets in turn: a sharp corner of the boundary, then the nearest point on a
    // boundary edge. Both are measured against P, the point of the document's model under the
    // cursor, so without a shown model face there the function fails at once.
    CMeshPickTrees::Hold hold(m_pickTrees);
    face = -1;
    const int f0 = PickModelFace(point, true, kTinyPick);
    if (f0 == -1) return false;
    Pnt3 P;
    GetPickedPointOnFace(P, point.x, point.y, f0);
    // Both passes read boundary flags of vertices and edges, so these must be set first. This is
    // why the mesh is not const.
    if (!mesh.IsBoundaryFlagSet()) mesh.SetBoundaryFlag(0, 0, 0);

    // Only vertices and edges of faces near the pick line can be hit.
    std::vector<int> faces;
    // Points and lines are drawn wider than a pixel below, so the search is widened by the larger
    // of the two sizes. Otherwise a corner whose faces lie just outside the pick square would be
    // missed.
    FacesNearPick(mesh, point, size, std::max(m_pickDist, size), faces);
    const int nv = mesh.GetVSize(), ne = mesh.GetESize();
    std::vector<int> verts, edges;
    for (int f : faces)
        for (int k = 0; k < 3; ++k) {
            verts.push_back(mesh.GetF(f).GetIndex(k));
            edges.push_back(mesh.GetF(f).GetEdgeRef(k));
        }
    // Neighbouring faces share corners and edges. Sorting and removing repeats has each drawn once
    // and in index order, as a pass over the whole mesh would.
    std::sort(verts.begin(), verts.end());
    verts.erase(std::unique(verts.begin(), verts.end()), verts.end());
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // Faces without edge references: every edge is a candidate.
    if (!m_bPickCull || edges.empty() || edges.front() < 0 || edges.back() >= ne) {
        edges.resize(size_t(ne));
        for (int e = 0; e < ne; ++e) edges[size_t(e)] = e;
    }
    if (!m_bPickCull) {
        verts.resize(size_t(nv));
        for (int v = 0; v < nv; ++v) verts[size_t(v)] = v;
    }

    m_pView->BeginPicking(point, size);
    glPointSize(float(m_pickDist));
    for (int v : verts) {
        if (v < 0 || v >= nv) continue;
        glLoadName(GLuint(v));
        // A corner counts when its total angle is at least 70 degrees away from a straight 180. At
        // 90 degrees the difference is 90 and it qualifies; at 150 it is 30 and the vertex is
        // treated as part of a smooth border.
        if (mesh.GetV(v).IsOnBoundary() && std::fabs(mesh.GetTotalAngleOfOneVert(v) - M_PI) >= kSharpCorner)
            pickdraw::Point(mesh.GetV(v).Co3d());
    }
    glPointSize(1);
    const int vertex = m_pView->EndPicking();
    if (vertex >= 0) {
        out = mesh.GetV(vertex).Co3d();
        face = mesh.GetV(vertex).GetAdjFSize() > 0 ? mesh.GetV(vertex).AdjF(0) : -1;
        // A corner too far from P in space, though close on the screen, gives way to the edge
        // pass. By then out and face are already written, so callers may use them only when the
        // function returns true.
        if ((P - out).GetLength() < 2 * size) return true;
    }

    m_pView->BeginPicking(point, size);
    glLineWidth(float(size));
    for (int e : edges) {
        const qorb::ZEdge& edge = mesh.GetE(e);
        glLoadName(GLuint(e));
        // An edge takes part only if it and both of its end vertices are flagged as boundary.
        if (!edge.IsBoundary() || !mesh.GetV(edge.p(0)).IsOnBoundary() || !mesh.GetV(edge.p(1)).IsOnBoundary()) continue;
        pickdraw::Segment(mesh.GetV(edge.p(0)).Co3d(), mesh.GetV(edge.p(1)).Co3d());
    }
    glLineWidth(1);
    qorb::cvector<int> hits;
    m_pView->EndPicking(hits);
    double best = 1e6;
    bool found = false;
    for (int e : hits) {
        // Unlike the corner pass, this one tests facing, by the first face of the edge.
        if (e < 0 || e >= ne || !FacesViewer(mesh, mesh.GetE(e).GetFIdx(0))) continue;
        const Pnt3 &A = mesh.GetV(mesh.GetE(e).p(0)).Co3d(), &B = mesh.GetV(mesh.GetE(e).p(1)).Co3d();
        const double L = (B - A).GetLength();
        const Pnt3 u = L > 0 ? (B - A) * (1.0 / L) : Pnt3(0, 0, 0);
        const Pnt3 F = A + u * (P - A).dotmultiple(u);
        if ((P - F).GetLength() > 2 * size) continue;
        Pnt3 c;
        // A foot beyond an end is brought back by 1 percent of the edge, 0.05 on an edge of 5, so
        // that the point does not coincide with a vertex.
        if (L <= (F - A).GetLength()) c = B - u * (0.01 * L);
        else if (L < (F - B).GetLength()) c = A + u * (0.01 * L);
        else c = F;
        const double d = (c - P).GetLength();
        if (d < best) {
            best = d;
            out = c;
            face = mesh.GetE(e).GetFIdx(0);
            found = true;
        }
    }
    return found;
}

// Snaps to the border where possible and otherwise takes the plain surface point. On failure face
// is negative.
bool CModelEditEngine::PickPatchPoint(CPoint point, qorb::ZBaseMesh& patch, Pnt3& out, int& face) {
    CMeshPickTrees::Hold hold(m_pickTrees);
    face = -1;
    if (!patch.IsBoundaryFlagSet()) patch.SetBoundaryFlag(0, 0, 0);
    if (PickMeshVertex(patch, point, m_pickDist, out, face)) return true;
    face = PickMeshFace(point, patch);
    if (face < 0) return false;
    GetPickedPointOnMeshFace(out, point.x, point.y, face, patch);
    return true;
}

// ---- pieces ----

void CModelEditEngine::ShownPieceFacesNearPick(CPoint point, std::vector<std::vector<int>>& faces, bool hiddenLayers) {
    // The result has one list per piece, and it stays empty for pieces that are hidden or on a
    // hidden layer. The pickers below rely on this: an empty list is their only test of whether a
    // piece is shown.
    const int n = m_pDoc->GetUnwrappedMeshSize();
    faces.assign(static_cast<size_t>(std::max(n, 0)), std::vector<int>());
    for (int i = 0; IsPieceIndex(i, n); ++i) {
        const qorb::CToyMesh* piece = GetPiece(i);
        if (piece && piece->m_bShow && (hiddenLayers || m_pDoc->IsLayerShow(piece->GetUnwrappedMeshLayerId())))
            FacesNearPick(*piece, point, kTinyPick, 0, faces[size_t(i)]);
    }
}

// Returns the index of the piece nearest to the viewer under the cursor, or -1. With hiddenLayers
// set, pieces on hidden layers take part too, but the piece's own m_bShow still counts.
int CModelEditEngine::PickUnwrappedPiece(CPoint point, bool hiddenLayers) {
    CMeshPickTrees::Hold hold(m_pickTrees);
    if (!m_pDoc || !m_pView) return -1;
    const int n = m_pDoc->GetUnwrappedMeshSize();
    std::vector<std::vector<int>> nearFaces;
    ShownPieceFacesNearPick(point, nearFaces, hiddenLayers);
    m_pView->BeginPicking(point, kTinyPick);
    glColor3f(1, 0, 0);
    for (int i = 0; IsPieceIndex(i, n); ++i) {
        const qorb::CToyMesh* piece = GetPiece(i);
        if (!piece || nearFaces[size_t(i)].empty()) continue;
        // All faces of a piece share its index as their name, so a hit tells the piece but not the
        // face.
        glLoadName(GLuint(i));
        for (int f : nearFaces[size_t(i)])
            if (piece->GetF(f).GetVisible() && FacesViewer(*piece, f)) pickdraw::Triangle(*piece, f, false);
    }
    qorb::cvector<int> hits;
    m_pView->EndPicking(hits);
    if (hits.empty()) return -1;
    int winner = hits[0];
    // With several pieces hit, each is picked again on its own and the points under the cursor are
    // compared along the view direction. A piece without a face at the exact pixel drops out, and
    // if all do, the winner stays -1.
    if (hits.size() > 1) {
        double best = -1e8;
        winner = -1;
        for (int i : hits) {
            const qorb::CToyMesh* piece = GetPiece(i);
            if (!piece) continue;
            const int f = PickMeshFace(point, *piece);
            if (f < 0) continue;
            Pnt3 p;
            GetPickedPointOnMeshFace(p, point.x, point.y, f, *piece);
            const double v = p.dotmultiple(m_pView->GetViewDirection());
            if (v > best) {
                best = v;
                winner = i;
            }
        }
    }
    const qorb::CToyMesh* piece = GetPiece(winner);
    if (!piece) return -1;
    const int f = PickMeshFace(point, *piece);
    // The last word goes to the face at the cursor: if it is turned away, the piece is seen from
    // its back and does not count.
    if (f < 0 || piece->GetF(f).Normal().dotmultiple(m_pView->GetViewDirection()) < 0) return -1;
    return winner;
}

// Gathers pieces lying over one another under the cursor by repeated passes, leaving out those
// already dealt with. Unlike PickUnwrappedPiece it also draws faces turned away, and judges a
// piece by the normal of the face it finds afterwards.
bool CModelEditEngine::PickTexturedPiece(CPoint point, qorb::cvector<int>& out) {
    CMeshPickTrees::Hold hold(m_pickTrees);
    const int n = m_pDoc ? m_pDoc->GetUnwrappedMeshSize() : 0;
    if (n < 2 || !m_pView) {
        out.clear();
        return false;
    }
    std::vector<std::vector<int>> nearFaces;
    ShownPieceFacesNearPick(point, nearFaces);
    std::vector<bool> done(size_t(n), false);
    for (;;) {
        m_pView->BeginPicking(point, kTinyPick);
        glColor3f(1, 0, 0);
        for (int i = 0; IsPieceIndex(i, n); ++i) {
            const qorb::CToyMesh* piece = GetPiece(i);
            if (done[size_t(i)] || !piece || nearFaces[size_t(i)].empty()) continue;
            glLoadName(GLuint(i));
            for (int f : nearFaces[size_t(i)])
                if (piece->GetF(f).GetVisible()) pickdraw::Triangle(*piece, f, false);
        }
        const int r = m_pView->EndPicking();
        if (r < 0 || !IsPieceIndex(r, n)) break;
        const qorb::CToyMesh* piece = GetPiece(r);
        const int f = piece ? PickMeshFace(point, *piece) : -1;
        if (f >= 0 && piece->GetF(f).Normal().dotmultiple(m_pView->GetViewDirection()) > 0) out.push_back(r);
        // All indices up to the hit are closed, not just the hit itself. Each round therefore
        // moves on to higher indices, which ends the loop and puts the pieces in out in rising
        // order.
        for (int i = 0; i <= r; ++i) done[size_t(i)] = true;
        if (!(r + 1 < n - 1)) break;
    }
    return !out.empty();
}

// ---- points ----

int CModelEditEngine::PickSurfacePoint(CPoint point, const qorb::cvector<Pnt3>& points, const qorb::cvector<int>& faces,
                                       int& out) {
    // The two lists go together: faces[i] is the model face on which points[i] lies, so lists of
    // different length are refused. In that case out is not touched.
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    // Index 0 is a point: a failure is -1.
    if (!model || !m_pView || points.size() != faces.size()) return -1;
    out = -1;
    const qorb::ZBaseMesh& mesh = model->Get3DMesh();
    m_pView->BeginPicking(point, m_pickDist);
    glPointSize(float(m_pickDist));
    for (int i = 0; i < int(points.size()); ++i) {
        // IsModelFaceShown also checks the index range and must come before FacesViewer and the
        // drawing.
        if (!IsModelFaceShown(faces[i])) continue;
        glLoadName(GLuint(i));
        if (FacesViewer(mesh, faces[i])) pickdraw::Point(points[i]);
    }
    glPointSize(1);
    out = m_pView->EndPicking();
    if (out == -2) out = -1;
    return out;
}

// Collects the ends of a piece's inner lines under the cursor. End k of line i has the name 2 * i
// + k, so a caller gets the line as id / 2 and the end as id % 2.
bool CModelEditEngine::PickPieceCLineEnds(const qorb::CToyMesh& piece, CPoint point, qorb::cvector<int>& out) {
    out.clear();
    if (!m_pDoc || !m_pDoc->GetModel() || !m_pView) return false;
    const qorb::CSeamLine& network = piece.Get3DCline();
    m_pView->BeginPicking(point, m_pickDist);
    for (unsigned i = 0; i < network.GetCLineSize(); ++i) {
        const qorb::C3DLine& line = network.GetCLine(i);
        for (int k = 0; k < 2; ++k) {
            glLoadName(GLuint(2 * i + unsigned(k)));
            const int f = line.cf[k];
            if (line.IsBoundary() || !ValidFace(piece, f) || !piece.GetF(f).GetVisible() || !FacesViewer(piece, f)) continue;
            pickdraw::Point(line.cpt[k]);
        }
    }
    return m_pView->EndPicking(out);
}

// Tells which of the two ends of one model line is under the cursor. Selection name k is the index
// into both cpt and cf, so it gives the point and its face together.
bool CModelEditEngine::PickCLineEnd(CPoint point, const qorb::C3DLine& line, Pnt3& out, int& face) {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView) return false;
    face = -1;
    const qorb::ZBaseMesh& mesh = model->Get3DMesh();
    m_pView->BeginPicking(point, m_pickDist);
    for (int k = 0; k < 2; ++k) {
        glLoadName(GLuint(k));
        if (FacesViewer(mesh, line.cf[k]) && mesh.GetF(line.cf[k]).GetVisible()) pickdraw::Point(line.cpt[k]);
    }
    const int k = m_pView->EndPicking();
    // Anything but 0 or 1 is no end: a miss or a -2 leaves out untouched and face at -1.
    if (k < 0 || k > 1) return false;
    m_pView->Render();
    out = line.cpt[k];
    face = line.cf[k];
    return face != -1;
}
