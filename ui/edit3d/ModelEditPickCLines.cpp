// Which cut line, line end, piece line, pencil line or spline division point lies under the cursor.
// Every picker first finds the faces around the cursor that face the viewer, so that lines on the
// far side of the model or behind nearer parts of it are never picked.
#include <GL/gl.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/geometry/Distance.h"
#include "core/mesh/GeoAngles.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/edit3d/PickDrawing.h"
#include "ui/view3d/ModelView.h"

using qorb::Pnt3;

using pickdraw::FacesDir;
using pickdraw::Segment;

namespace {

// The stretches of a line with the face each lies in: the first in the start face, the last in the
// end face, the one from edge point k to k + 1 in the face entered at k (the start face, or the end
// face when endFallback is set, where that list is short).
template <class Fn>
void ForEachSegment(const qorb::C3DLine& line, bool endFallback, Fn fn) {
    // With n edge points there are n + 1 stretches. For n = 2 they are cpt[0] to ipts[0] in cf[0],
    // ipts[0] to ipts[1] in ifs[0], and ipts[1] to cpt[1] in cf[1]. A line without edge points is
    // one stretch in its start face.
    const int n = line.GetiptCount();
    if (n == 0) {
        fn(line.cpt[0], line.cpt[1], line.cf[0]);
        return;
    }
    fn(line.cpt[0], line.ipts[0], line.cf[0]);
    for (int k = 0; k + 1 < n; ++k)
        fn(line.ipts[k], line.ipts[k + 1], k < line.GetifsCount() ? line.ifs[k] : line.cf[endFallback ? 1 : 0]);
    fn(line.ipts[n - 1], line.cpt[1], line.cf[1]);
}

} // namespace

// Draws the candidate faces into the selection buffer, settles which hit is in front, then keeps
// those hits that connect to it over nearby vertices facing the viewer. A hit on another sheet of
// the surface, close on the screen but not connected, is dropped this way. The result is a subset
// of the hits, and false means it is empty.
bool CModelEditEngine::PickFacesAroundCursor(int x, int y, const qorb::ZBaseMesh& mesh, qorb::cvector<int>& out,
                                             const Pnt3* viewDir) {
    CMeshPickTrees::Hold hold(m_pickTrees);
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    // The mesh is taken for the model's own when its vertex and face counts agree. Only then is
    // the result stored in m_pickedFaces for PickCLineSegment; picks on pieces leave that list
    // alone.
    const bool isModel = model && mesh.GetVSize() == model->Get3DMesh().GetVSize() &&
                         mesh.GetFSize() == model->Get3DMesh().GetFSize();
    // Emptied before the early returns below, so a pick that fails does not leave the faces of the
    // previous one behind.
    if (isModel) m_pickedFaces.clear();
    if (!model || !m_pView) {
        m_pickedFacesValid = true;
        return false;
    }
    out.clear();
    // A direction passed in replaces the view direction in the facing tests only. The selection
    // pass itself still looks through the current view.
    const Pnt3 dir = viewDir ? *viewDir : m_pView->GetViewDirection();
    const CPoint point(x, y);
    std::vector<int> nearFaces;
    FacesNearPick(mesh, point, m_pickDist, 0, nearFaces);
    m_pView->BeginPicking(point, m_pickDist);
    for (int f : nearFaces) {
        if (!mesh.GetF(f).GetVisible()) continue;
        glLoadName(GLuint(f));
        // No normals: a selection pass records where faces lie, never how they are lit.
        pickdraw::Triangle(mesh, f, false);
    }
    qorb::cvector<int> hits;
    bool allSame = false;
    m_pView->EndPickingOnView(hits, allSame);
    if (allSame) {
        // The cursor point on each face of the given mesh decides (the first of equal ones).
        Pnt3 p1, p2;
        // The larger the product with dir, the nearer the point is to the viewer. The winner stays
        // -1 when there is no cursor ray or when no hit face can be mapped, and the pick then
        // fails.
        float best = -1e8f;
        int winner = -1;
        if (CursorRay(x, y, p1, p2))
            for (int i = 0; i < int(hits.size()); ++i) {
                Pnt3 p;
                bool inside = false;
                if (!MapRayToFace(p1, p2, hits[i], &mesh, inside, p)) continue;
                const float v = float(p.dotmultiple(dir));
                if (v > best) {
                    best = v;
                    winner = i;
                }
            }
        if (winner < 0 || !FacesDir(mesh, hits[winner], dir)) return false;
        // The walk below starts from hits[0], so the winner has to stand there.
        std::swap(hits[0], hits[winner]);
    } else if (!hits.empty() && !FacesDir(mesh, hits[0], dir)) {
        return false;
    }
    if (hits.empty()) {
        if (isModel) m_pickedFacesValid = true;
        return false;
    }

    // The faces around the first hit: those of its vertices and of the vertices reached over edges
    // within twice the pick size of its centre that face the viewer. Only the hits are asked about,
    // so the walk stops once every hit that could still be reached is: its cost follows the pick
    // window, not the size of that ball on the mesh.
    const qorb::ZFace& F = mesh.GetF(hits[0]);
    // The centre of the front face is the mean of its corners. The walk's ball is measured from it
    // in model units: with m_pickDist at 5, a vertex up to 10 away qualifies.
    const Pnt3 C = (mesh.GetV(F.GetIndex(0)).Co3d() + mesh.GetV(F.GetIndex(1)).Co3d() + mesh.GetV(F.GetIndex(2)).Co3d()) *
                   (1.0 / 3.0);
    const double reach = 2 * m_pickDist;
    auto qualifies = [&](int v) {
        const qorb::ZVert& vert = mesh.GetV(v);
        return !((vert.Co3d() - C).GetLength() > reach) && IsSharpAngleOf2Vectors(vert.Normal(), dir);
    };
    std::unordered_map<int, std::vector<int>> hitsOfFace;  // face -> its places in hits
    // A face can occur more than once among the hits, so the map keeps all its places and they are
    // taken together.
    for (int i = 0; i < int(hits.size()); ++i) hitsOfFace[hits[i]].push_back(i);
    // The flags run parallel to hits: in marks a hit that will be returned, pending one that is
    // counted in open.
    std::vector<char> in(hits.size(), 0), pending(hits.size(), 0);
    int open = 0;  // hits not yet in that a walk could still reach
    // Marks all hits among the faces around v. The counter goes down only for hits that were
    // counted, because this also runs before open is worked out, and lowering it then would end
    // the walk too early.
    auto takeFacesOf = [&](int v) {
        const qorb::ZVert& vert = mesh.GetV(v);
        for (int i = 0; i < vert.GetAdjFSize(); ++i) {
            auto it = hitsOfFace.find(vert.AdjF(i));
            if (it == hitsOfFace.end()) continue;
            for (int h : it->second)
                if (!in[size_t(h)]) {
                    in[size_t(h)] = 1;
                    if (pending[size_t(h)]) --open;
                }
        }
    };
    // A second hit across a crease from the first, sharing an edge line with it: its faces count too.
    if (hits.size() >= 2) {
        const int g = hits[1];
        const qorb::ZFace& G = mesh.GetF(g);
        // A neighbour over a mesh edge shares two corners with F and is reached from those, so the
        // crease test is skipped for it.
        const bool adjacent = F.GetAdjacent(0) == g || F.GetAdjacent(1) == g || F.GetAdjacent(2) == g;
        bool done = adjacent;
        for (int i = 0; i < 3 && !done; ++i) {
            const Pnt3 &a0 = mesh.GetV(F.GetIndex(i)).Co3d(), &a1 = mesh.GetV(F.GetIndex((i + 1) % 3)).Co3d();
            for (int j = 0; j < 3 && !done; ++j) {
                const Pnt3 &b0 = mesh.GetV(G.GetIndex(j)).Co3d(), &b1 = mesh.GetV(G.GetIndex((j + 1) % 3)).Co3d();
                Pnt3 u = a1 - a0, w = b1 - b0;
                const double lu = u.GetLength(), lw = w.GetLength();
                // An edge without length has no direction, and the quotient below would divide by
                // zero.
                if (!(lu > 0) || !(lw > 0)) continue;
                // The edges must run within about 18 degrees of each other (cosine 0.95), in
                // either sense, and a0 must lie within 0.001 of the other line. This joins faces
                // that touch in space but are not linked in the mesh. All three corners of G then
                // hand in their faces.
                if (std::fabs(u.dotmultiple(w) / (lu * lw)) > 0.95 && GetDistFromPt2Line(a0, b0, b1) < 0.001) {
                    for (int k = 0; k < 3; ++k) takeFacesOf(G.GetIndex(k));
                    done = true;
                }
            }
        }
    }
    std::unordered_set<int> visited;
    // The walk goes outward in rings. The corners of F start it without being tested, so F's
    // surroundings count even if a corner normal turns away from the viewer.
    std::vector<int> frontier, next;
    for (int k = 0; k < 3; ++k)
        if (visited.insert(F.GetIndex(k)).second) frontier.push_back(F.GetIndex(k));
    for (int v : frontier) takeFacesOf(v);
    // A hit can still be reached only through a corner that qualifies and has not been visited, as
    // the walk steps on no other vertices. Hits without such a corner are not counted, or the walk
    // would search the whole ball for them in vain.
    for (int i = 0; i < int(hits.size()); ++i) {
        if (in[size_t(i)]) continue;
        const qorb::ZFace& H = mesh.GetF(hits[i]);
        for (int k = 0; k < 3 && !pending[size_t(i)]; ++k) {
            const int v = H.GetIndex(k);
            if (v >= 0 && v < mesh.GetVSize() && !visited.count(v) && qualifies(v)) pending[size_t(i)] = 1;
        }
        open += pending[size_t(i)];
    }
    // Ends when all counted hits are taken or when no vertex is left to step to. The second case
    // occurs when a counted hit lies in the ball but on a part with no connection to F.
    while (!frontier.empty() && open > 0) {
        next.clear();
        for (int v : frontier) {
            const qorb::ZVert& vert = mesh.GetV(v);
            for (int i = 0; i < vert.GetAdjESize(); ++i) {
                const int e = vert.AdjE(i);
                // Edge and vertex references are checked against the mesh sizes before use, so a
                // missing link just ends that branch.
                if (e < 0 || e >= mesh.GetESize()) continue;
                const int o = mesh.GetE(e).Other(v);
                if (o < 0 || o >= mesh.GetVSize() || visited.count(o) || !qualifies(o)) continue;
                // Marked on discovery, not on expansion, so a vertex reached over two edges of one
                // ring is queued once.
                visited.insert(o);
                next.push_back(o);
                takeFacesOf(o);
            }
        }
        frontier.swap(next);
    }
    // Hit order is kept. PickCLinePoint relies on it when it falls back to around[0].
    for (int i = 0; i < int(hits.size()); ++i)
        if (in[size_t(i)]) out.push_back(hits[i]);
    if (isModel) {
        m_pickedFaces = out;
        m_pickedFacesValid = true;
    }
    return !out.empty();
}

// Fills out with indices into the cut line network. A stretch must lie in one of the faces found
// around the cursor and that face must look at the viewer, so one line may be pickable along part
// of its length only.
bool CModelEditEngine::PickCLines(int x, int y, qorb::cvector<int>& out, bool includeBoundary) {
    CMeshPickTrees::Hold hold(m_pickTrees);
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView || model->GetCutLine().GetCLineSize() == 0) return false;
    out.clear();
    const qorb::ZBaseMesh& mesh = model->Get3DMesh();
    qorb::cvector<int> around;
    // With no surface under the cursor there is nothing to pick, even where a line's screen image
    // would be in reach.
    if (!PickFacesAroundCursor(x, y, mesh, around)) return false;
    const std::unordered_set<int> faces(around.begin(), around.end());
    const Pnt3 dir = m_pView->GetViewDirection();
    const qorb::CSeamLine& net = model->GetCutLine();
    const int layer = m_pDoc->GetCurLayerId();
    const bool features = model->IsShowFeatureLine();
    m_pView->BeginPicking(CPoint(x, y), m_pickDist);
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) {
        const qorb::C3DLine& line = net.GetCLine(i);
        // Loading a name for a line that is then skipped does no harm: OpenGL records a hit only
        // for names under which something was drawn.
        glLoadName(GLuint(i));
        // Boundary lines depend on includeBoundary alone, whatever their layer. Other lines must
        // be on the current layer, unless feature lines are shown, which opens all layers.
        const bool takes = line.IsBoundary() ? includeBoundary : (line.GetLayerIndex() == layer || features);
        if (!takes) continue;
        ForEachSegment(line, false, [&](const Pnt3& a, const Pnt3& b, int f) {
            if (faces.count(f) && FacesDir(mesh, f, dir)) Segment(a, b);
        });
    }
    return m_pView->EndPicking(out);
}

// The counterpart of PickCLines for boundary lines: it draws nothing else, ignores layers, and
// answers with one line index or -1.
int CModelEditEngine::PickCLineSegment(int x, int y) {
    CMeshPickTrees::Hold hold(m_pickTrees);
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView) return -1;
    const qorb::ZBaseMesh& mesh = model->Get3DMesh();
    qorb::cvector<int> around;
    // Faces stored by an earlier pick are reused as they are, without a look at x and y, which
    // saves a selection pass. They must belong to this cursor position.
    if (m_pickedFacesValid) around = m_pickedFaces;
    else PickFacesAroundCursor(x, y, mesh, around);
    if (around.empty()) return -1;
    const std::unordered_set<int> faces(around.begin(), around.end());
    const Pnt3 dir = m_pView->GetViewDirection();
    const qorb::CSeamLine& net = model->GetCutLine();
    m_pView->BeginPicking(CPoint(x, y), m_pickDist);
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) {
        const qorb::C3DLine& line = net.GetCLine(i);
        glLoadName(GLuint(i));
        if (!line.IsBoundary()) continue;
        ForEachSegment(line, false, [&](const Pnt3& a, const Pnt3& b, int f) {
            if (faces.count(f) && FacesDir(mesh, f, dir)) Segment(a, b);
        });
    }
    qorb::cvector<int> hits;
    if (!m_pView->EndPicking(hits)) return -1;
    // Where several boundary lines are hit, the lowest index wins, not the nearest line. The
    // answer thus does not depend on the order of the hits.
    return *std::min_element(hits.begin(), hits.end());
}

// Returns the index of a line, not of an end. PickCLines first narrows the choice to lines under
// the cursor, then a second pass over their ends settles which of them is meant.
int CModelEditEngine::PickCLineEndPoint(int x, int y, int) {
    CMeshPickTrees::Hold hold(m_pickTrees);
    qorb::cvector<int> lines;
    if (!PickCLines(x, y, lines, false) || lines.empty()) return -1;
    const qorb::ZModel* model = m_pDoc->GetModel();
    const qorb::ZBaseMesh& mesh = model->Get3DMesh();
    const qorb::CSeamLine& net = model->GetCutLine();
    const int layer = m_pDoc->GetCurLayerId();
    const Pnt3 dir = m_pView->GetViewDirection();
    m_pView->BeginPicking(CPoint(x, y), m_pickDist);
    for (int i = 0; i < int(lines.size()); ++i) {
        const qorb::C3DLine& line = net.GetCLine(unsigned(lines[i]));
        for (int k = 0; k < 2; ++k) {
            // The name is made from the place in lines, not from the line index. Name 5 is place
            // 2, end 1, and leads back to lines[2].
            glLoadName(GLuint(2 * i + k));
            // The layer is tested again because PickCLines lets other layers through while feature
            // lines are shown.
            if (line.GetLayerIndex() != layer || line.IsBoundary() || !FacesDir(mesh, line.cf[k], dir)) continue;
            pickdraw::Point(line.cpt[k]);
        }
    }
    qorb::cvector<int> ends;
    if (m_pView->EndPicking(ends) && ends[0] >= 0 && ends[0] / 2 < int(lines.size())) return lines[ends[0] / 2];
    // No end: a symmetry line of the current layer, else any line of it, else the first line hit.
    int onLayer = -1;
    // A symmetry line returns at once, wherever it stands among the hits; the first other line of
    // the layer is only remembered until the loop is through.
    for (int l : lines) {
        const qorb::C3DLine& line = net.GetCLine(unsigned(l));
        if (line.GetLayerIndex() != layer) continue;
        if (line.IsSymLine()) return l;
        if (onLayer < 0) onLayer = l;
    }
    return onLayer >= 0 ? onLayer : lines[0];
}

// Picks among all lines of a piece, boundary or not and on any layer. The faces around the cursor
// serve only as a gate here: they must exist, but a stretch need not lie in one of them, just in a
// face turned to the viewer.
bool CModelEditEngine::PickPieceCLineSegment(const qorb::CToyMesh* piece, int x, int y, qorb::cvector<int>& out,
                                             const Pnt3* viewDir) {
    CMeshPickTrees::Hold hold(m_pickTrees);
    if (!piece || piece->Get3DCline().GetCLineSize() == 0 || !m_pView) return false;
    qorb::cvector<int> around;
    if (!PickFacesAroundCursor(x, y, *piece, around, viewDir)) return false;
    const Pnt3 dir = viewDir ? *viewDir : m_pView->GetViewDirection();
    const qorb::CSeamLine& net = piece->Get3DCline();
    m_pView->BeginPicking(CPoint(x, y), m_pickDist);
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) {
        glLoadName(GLuint(i));
        // With the end fallback set, a stretch for which the face list is too short is tested
        // against the line's end face.
        ForEachSegment(net.GetCLine(i), true, [&](const Pnt3& a, const Pnt3& b, int f) {
            if (FacesDir(*piece, f, dir)) Segment(a, b);
        });
    }
    return m_pView->EndPicking(out);
}

// Finds the piece first, then the line on it. The piece index is handed out even when no line is
// hit, so a return of -1 with a valid pieceOut means the cursor is on the piece but off its lines.
int CModelEditEngine::PickPieceBoundaryCLine(int x, int y, int, int& pieceOut) {
    CMeshPickTrees::Hold hold(m_pickTrees);
    pieceOut = -1;
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView) return -1;
    const int p = PickUnwrappedPiece(CPoint(x, y));
    pieceOut = p;
    const qorb::CToyMesh* piece = GetPiece(p);
    if (!piece) return -1;
    const qorb::CSeamLine& net = piece->Get3DCline();
    const qorb::CSeamLine& modelNet = model->GetCutLine();
    const Pnt3 dir = m_pView->GetViewDirection();
    m_pView->BeginPicking(CPoint(x, y), m_pickDist);
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) {
        const qorb::C3DLine& line = net.GetCLine(i);
        glLoadName(GLuint(i));
        // A piece's line takes part only while the model's network still holds the line it refers
        // to as its father.
        if (!modelNet.IsCLineExist(line.GetFatherId())) continue;
        ForEachSegment(line, false, [&](const Pnt3& a, const Pnt3& b, int f) {
            if (FacesDir(*piece, f, dir)) Segment(a, b);
        });
    }
    qorb::cvector<int> hits;
    if (!m_pView->EndPicking(hits)) return -1;
    const int layer = m_pDoc->GetCurLayerId();
    // A hit on the current layer is preferred to one in front of it on another layer; without one
    // the first hit stands.
    for (int h : hits)
        if (h >= 0 && unsigned(h) < net.GetCLineSize() && net.GetCLine(unsigned(h)).GetLayerIndex() == layer) return h;
    return hits[0];
}

// Reports three things apart: the line under the cursor, the point on it, and whether a notch may
// go there. The line is written before most of the checks, so lineOut can be valid although the
// function returns false.
bool CModelEditEngine::PickNotchOnBoundary(int x, int y, int& lineOut, bool& mayPlace, Pnt3& point, bool& found) {
    CMeshPickTrees::Hold hold(m_pickTrees);
    mayPlace = false;
    m_bSnapOnCrossing = false;
    found = false;
    int p = -1;
    const int l = PickPieceBoundaryCLine(x, y, 0, p);
    lineOut = l;
    const qorb::CToyMesh* piece = GetPiece(p);
    if (!piece || l < 0 || unsigned(l) >= piece->Get3DCline().GetCLineSize()) return false;
    const qorb::C3DLine& line = piece->Get3DCline().GetCLine(unsigned(l));
    // A hidden layer or snapping switched off ends the search with found still false.
    if (!m_pDoc->IsLayerShow(line.GetLayerIndex()) || !m_pDoc->State().m_bSnap) return false;
    Pnt3 on;
    if (!PickPointOnCLine(*piece, CPoint(x, y), line, m_pickDist, on)) return false;
    point = on;
    found = true;
    mayPlace = !m_bSnapOnCrossing;
    // Stores the window position of a point as the view's hover mark. If the scene cannot be
    // opened the mark keeps its previous place.
    auto markAt = [&](const Pnt3& q) {
        if (!BeginViewScene()) return;
        double depth = 0;
        m_pView->GetGL().Conv3Dto2D(&m_pView->m_ptHoverMark.x, &m_pView->m_ptHoverMark.y, &depth, &q);
        EndViewScene();
    };
    markAt(point);
    qorb::cvector<int> ends;
    if (PickPieceCLineEnds(*piece, CPoint(x, y), ends)) {
        const int id = ends[0];
        if (id >= 0 && unsigned(id / 2) < piece->Get3DCline().GetCLineSize()) {
            mayPlace = false;
            point = piece->Get3DCline().GetCLine(unsigned(id / 2)).cpt[id % 2];
            markAt(point);
        }
    }
    return true;
}

// Pencil lines carry no faces in this test, so their stretches are drawn whichever way the surface
// below them looks. A line of fewer than two points draws nothing and cannot be hit.
int CModelEditEngine::PickFreehandLine(int x, int y, const qorb::CToyMesh* piece) {
    if (!piece || !m_pDoc || !m_pDoc->State().m_bShowPencil || !m_pView) return -1;
    m_pView->BeginPicking(CPoint(x, y), m_pickDist);
    for (int i = 0; i < int(piece->m_PencilLines.size()); ++i) {
        const qorb::cvector<Pnt3>& pts = piece->GetPencilLine(i).pts3D;
        glLoadName(GLuint(i));
        for (int k = 0; k + 1 < int(pts.size()); ++k) Segment(pts[k], pts[k + 1]);
    }
    const int hit = m_pView->EndPicking();
    return hit < 0 ? -1 : hit;
}

// Picks a division point of one fit spline and then finds a face to go with it. The faces are
// searched with m_pickDist, the points with the caller's size, and the points are not tested for
// facing.
bool CModelEditEngine::PickCLinePoint(const qorb::ZBaseMesh& mesh, int x, int y, int spline, double size, Pnt3& out,
                                      int& face, int& kind) {
    CMeshPickTrees::Hold hold(m_pickTrees);
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView || spline < 0 || spline >= model->GetFitsplineVarraySize()) return false;
    const qorb::C3DSpline& sp = model->GetOneFitSpline(spline);
    if (sp.m_nDivCount < 2) return false;
    // Set before the pick, so a miss leaves both at -1; the earlier checks return without touching
    // them.
    face = -1;
    kind = -1;
    qorb::cvector<int> around;
    if (!PickFacesAroundCursor(x, y, mesh, around)) return false;
    m_pView->BeginPicking(CPoint(x, y), size);
    for (int i = 0; i < int(sp.m_DivPts.size()); ++i) {
        glLoadName(GLuint(i));
        pickdraw::Point(sp.m_DivPts[i]);
    }
    qorb::cvector<int> hits;
    if (!m_pView->EndPicking(hits) || hits[0] < 0 || hits[0] >= int(sp.m_DivPts.size())) return false;
    out = sp.m_DivPts[hits[0]];
    kind = 2;
    // The face exactly under the cursor comes first. Just off the outline there is none, although
    // the wider search found some: then a boundary face among those is taken, and failing that the
    // first of them.
    face = PickModelFace(CPoint(x, y), true, 0.001);
    if (face == -1) {
        face = around[0];
        for (int f : around)
            if (f >= 0 && f < mesh.GetFSize() && mesh.GetF(f).IsBoundary()) {
                face = f;
                break;
            }
    }
    return true;
}
