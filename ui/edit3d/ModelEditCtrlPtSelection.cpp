// The control points under the cursor (straight-line ends and fit-spline control points, under their
// pick ids), the click that selects cut lines with their splines, and the pick of a piece's notch.
#include <GL/gl.h>

#include <algorithm>
#include <unordered_set>

#include "core/mesh/GeoAngles.h"
#include "model/ZModel.h"
#include "platform/KeyState.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/edit3d/PickDrawing.h"
#include "ui/view3d/ModelView.h"

using qorb::Pnt3;

namespace {

bool Contains(const qorb::cvector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

bool ShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }
// GetKeyState answers for the input message being handled, GetAsyncKeyState for the key at the
// moment of the call, so the two can differ within one click.
bool ShiftDownNow() { return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0; }

// The corner of a notch: its weights on its face.
bool NotchCorner(const qorb::CToyMesh& piece, const qorb::CNotch3D& notch, int k, Pnt3& out) {
    const int f = notch.faces[k];
    // An index outside the mesh leaves out untouched, so the caller must test the result before
    // using the corner.
    if (f < 0 || f >= piece.GetFSize()) return false;
    const qorb::ZFace& face = piece.GetF(f);
    // Weights (1, 0, 0) give the face's first vertex and (0.5, 0.5, 0) the middle of its first
    // edge. The weights are used as stored, without normalizing.
    out = piece.GetV(face.GetIndex(0)).Co3d() * notch.bary[k].x + piece.GetV(face.GetIndex(1)).Co3d() * notch.bary[k].y +
          piece.GetV(face.GetIndex(2)).Co3d() * notch.bary[k].z;
    return true;
}

} // namespace

// Draws the points in picking mode, one name per point, and reads back the names under the cursor.
// End e of line k has id 2 * k + e, and spline control points are numbered on from 2 * lines: with
// 3 lines, the last line's ends are 4 and 5 and the first spline point is 6. Without a model, view
// or scene it returns false and leaves out as it was.
bool CModelEditEngine::PickSplineCtrlPoint(int x, int y, qorb::cvector<int>& out, bool nearestOnly) {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView || !BeginViewScene()) return false;
    const Pnt3 P = m_pView->GetGL().Conv2Dto3D(x, y);
    EndViewScene();
    out.clear();
    const qorb::ZBaseMesh& mesh = model->Get3DMesh();
    const qorb::CSeamLine& net = model->GetCutLine();
    const Pnt3 dir = m_pView->GetViewDirection();
    const int layer = m_pDoc->GetCurLayerId();
    const bool featureLayer = layer == -1;
    // These lines are left out of the line pass below, because their splines offer their own
    // control points instead.
    std::unordered_set<int> splineLines;
    for (int s = 0; s < model->GetFitsplineVarraySize(); ++s)
        for (int k = 0; k < model->GetOneFitSpline(s).GetCLineSize(); ++k)
            splineLines.insert(model->GetOneFitSpline(s).GetCLineId(k));
    auto faces = [&](int f) { return pickdraw::FacesDir(mesh, f, dir); };
    m_pView->BeginPicking(CPoint(x, y), m_pickDist);
    const int lines = int(net.GetCLineSize());
    for (int k = 0; k < lines; ++k) {
        const qorb::C3DLine& line = net.GetCLine(unsigned(k));
        // Feature and boundary layer lines take part only while the current layer is -1; base
        // feature lines and boundary lines do not take part on any layer.
        const bool draws = !line.IsBaseFeatureLine() && (!line.IsFeatureOrBoundaryLayer() || featureLayer) &&
                           !splineLines.count(line.GetId()) && !line.IsBoundary();
        for (int e = 0; e < 2; ++e) {
            glLoadName(GLuint(2 * k + e));
            if (draws && faces(line.cf[e])) pickdraw::Point(line.cpt[e]);
        }
    }
    int name = 2 * lines;
    for (int s = 0; s < model->GetFitsplineVarraySize(); ++s) {
        const qorb::C3DSpline& sp = model->GetOneFitSpline(s);
        const bool draws = m_pDoc->IsLayerShow(sp.GetLayerIndex()) && (!sp.IsFeatureLine() || featureLayer);
        // The name advances for points that are not drawn too, so an id does not depend on what is
        // visible. GetSplineCtrlPtByPickId has to count in the same order.
        for (int j = 0; j < sp.GetCtrlPtCount(); ++j, ++name) {
            glLoadName(GLuint(name));
            const int f = sp.GetCtrlFaceIdx(j);
            // The range test must come before GetF, which is given the stored face index directly.
            if (draws && f >= 0 && f < mesh.GetFSize() && mesh.GetF(f).GetVisible() && faces(f)) pickdraw::Point(sp.GetCtrlPt(j));
        }
    }
    m_pView->EndPicking(out);
    if (nearestOnly && out.size() >= 2) {
        // The hit nearest to the cursor, with every id on the same spot (coincident spline ends).
        auto position = [&](int id, Pnt3& p) {
            if (id >= 0 && id / 2 < lines) {
                p = net.GetCLine(unsigned(id / 2)).cpt[id % 2];
                return true;
            }
            int s = -1, j = -1;
            if (!GetSplineCtrlPtByPickId(id, s, j)) return false;
            p = model->GetOneFitSpline(s).GetCtrlPt(j);
            return true;
        };
        // Also a limit: a hit 1e6 or more from P cannot win, and if no hit wins the list ends up
        // empty and the pick fails.
        double best = 1e6;
        Pnt3 winner;
        bool found = false;
        for (int id : out) {
            Pnt3 p;
            if (!position(id, p)) continue;
            const double d = (p - P).GetLength();
            if (d < best) {
                best = d;
                winner = p;
                found = true;
            }
        }
        qorb::cvector<int> kept;
        if (found)
            for (int id : out) {
                Pnt3 p;
                // Measured from the winner, not from the cursor, so two splines ending on one spot
                // both keep their ids while a slightly farther neighbour drops out.
                if (position(id, p) && (p - winner).GetLength() < 1e-6) kept.push_back(id);
            }
        out = std::move(kept);
    }
    return !out.empty();
}

// Goes through whole window pixels, so the pick finds what is drawn around that pixel, and
// "nearest" is measured from the pixel's 3D position rather than from point itself. The scene is
// closed first because PickSplineCtrlPoint opens its own.
bool CModelEditEngine::PickCtrlPointAt3DPoint(const Pnt3& point, qorb::cvector<int>& out, bool nearestOnly) {
    if (!m_pView || !BeginViewScene()) return false;
    int x = 0, y = 0;
    double depth = 0;
    m_pView->GetGL().Conv3Dto2D(&x, &y, &depth, &point);
    EndViewScene();
    return PickSplineCtrlPoint(x, y, out, nearestOnly);
}

// Narrows the picked control points to those on the selected lines, in their old order. If none
// lies on a selected line, the selection stays unchanged instead of becoming empty.
void CModelEditEngine::KeepCtrlPtsOnSelLines() {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return;
    const qorb::CSeamLine& net = model->GetCutLine();
    const int lines = int(net.GetCLineSize());
    // Despite the name, true marks an entry that stays; the unmarked ones are dropped at the end.
    std::vector<bool> removed(m_selCtrlPtIds.size(), false);
    int count = 0;
    for (int s : m_selCLines) {
        if (s < 0 || s >= lines) continue;
        const int lineId = net.GetCLine(unsigned(s)).GetId();
        const bool inSpline = IsCLineInFitSpline(lineId);
        for (size_t i = 0; i < m_selCtrlPtIds.size(); ++i) {
            if (removed[i]) continue;
            const int id = m_selCtrlPtIds[unsigned(i)];
            bool on = false;
            if (!inSpline) {
                on = id >= 0 && id / 2 == s;
            } else if (id >= 0 && id / 2 >= lines) {
                int sp = -1, j = -1;
                on = GetSplineCtrlPtByPickId(id, sp, j) && model->GetOneFitSpline(sp).IsClineInSplArray(lineId);
            }
            if (on) {
                removed[i] = true;
                ++count;
            }
        }
    }
    if (count == 0) return;
    qorb::cvector<int> kept;
    for (size_t i = 0; i < m_selCtrlPtIds.size(); ++i)
        if (removed[i]) kept.push_back(m_selCtrlPtIds[unsigned(i)]);
    m_selCtrlPtIds = std::move(kept);
}

// Rebuilds the line and spline selection from the lines under the cursor; with Shift the earlier
// selection is added back, so clicking a selected line again does not remove it. lineOut receives
// the raw pick even when that line is then rejected, and neither output is written if the cut
// lines are hidden.
void CModelEditEngine::ToggleCLineSelection(int x, int y, int& lineOut, int& splineOut) {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView || !m_pView->m_bShowCutLines) return;
    // Copies, because the members are cleared and refilled below and the Shift merge at the end
    // needs the old contents.
    const qorb::cvector<int> keptLines = m_selCLines, keptSplines = m_selSplines;
    const qorb::CSeamLine& net = model->GetCutLine();
    const int lines = int(net.GetCLineSize());
    const int layer = m_pDoc->GetCurLayerId();
    const int line = PickCLineEndPoint(x, y);
    lineOut = line;
    const bool picked = line >= 0 && line < lines && !net.GetCLine(unsigned(line)).IsCentralLine() &&
                        !(net.GetCLine(unsigned(line)).IsFeatureOrBoundaryLayer() && layer != -1);
    if (!picked) {
        // A miss with Shift held changes no selection and leaves splineOut as passed in. Without
        // Shift, the picked control points survive except for line ends on the feature or boundary
        // layer.
        if (!ShiftDownNow()) {
            m_selCLines.clear();
            m_selLinkDirs.clear();
            m_selSplines.clear();
            splineOut = -1;
            qorb::cvector<int> ends;
            for (int id : m_selCtrlPtIds) {
                const bool featureEnd = id >= 0 && id / 2 < lines && net.GetCLine(unsigned(id / 2)).IsFeatureOrBoundaryLayer();
                if (!featureEnd) ends.push_back(id);
            }
            m_selCtrlPtIds = std::move(ends);
        }
        return;
    }
    auto splineOf = [&](int lineId) {
        for (int s = 0; s < model->GetFitsplineVarraySize(); ++s)
            if (model->GetOneFitSpline(s).IsClineInSplArray(lineId)) return s;
        return -1;
    };
    splineOut = splineOf(net.GetCLine(unsigned(line)).GetId());
    // With Shift the selected splines and link directions stay in place, but m_selCLines is
    // replaced by the new pick either way and regains its old lines only in the final merge.
    if (!ShiftDown()) {
        m_selCLines.clear();
        m_selLinkDirs.clear();
        m_selSplines.clear();
    }
    qorb::cvector<int> under;
    PickCLines(x, y, under, false);
    m_selCLines = under;
    qorb::cvector<int> filtered;
    for (int l : m_selCLines) {
        // Later steps index the net with these entries unchecked, so out-of-range ones must go
        // here.
        if (l < 0 || l >= lines) continue;
        const qorb::C3DLine& cl = net.GetCLine(unsigned(l));
        if (cl.IsBaseFeatureLine() || (cl.IsSymLine() && cl.GetLayerIndex() != layer)) continue;
        filtered.push_back(l);
    }
    m_selCLines = std::move(filtered);
    if (!m_selCtrlPtIds.empty()) {
        // Only the lines that touch a picked control point.
        std::unordered_set<int> touched;
        for (int id : m_selCtrlPtIds) {
            if (id < 0) continue;
            if (id / 2 < lines) {
                if (net.GetCLine(unsigned(id / 2)).IsCuttingLine()) touched.insert(id / 2);
                continue;
            }
            int s = -1, j = -1;
            if (!GetSplineCtrlPtByPickId(id, s, j)) continue;
            const qorb::C3DSpline& sp = model->GetOneFitSpline(s);
            const int n = sp.GetCLineSize();
            // Must precede the loop below, where j % n would divide by zero.
            if (n == 0) continue;
            for (int k : {j == 0 ? n - 1 : j - 1, j % n})
                if (k >= 0 && k < n) touched.insert(net.GetClineIdBySplId(sp.GetCLineId(k)));
        }
        qorb::cvector<int> next;
        for (int l : m_selCLines)
            if (touched.count(l)) next.push_back(l);
        m_selCLines = std::move(next);
    }
    // A line of a fit spline brings the spline and all its lines.
    for (size_t i = 0; i < m_selCLines.size(); ++i) {
        const int s = splineOf(net.GetCLine(unsigned(m_selCLines[unsigned(i)])).GetId());
        if (s < 0) continue;
        if (!Contains(m_selSplines, s)) m_selSplines.push_back(s);
        const qorb::C3DSpline& sp = model->GetOneFitSpline(s);
        for (int k = 0; k < sp.GetCLineSize(); ++k) {
            const int idx = net.GetClineIdBySplId(sp.GetCLineId(k));
            // This grows the list the outer loop is walking, which is why that loop goes by index
            // and rereads the size. The Contains test prevents duplicates and lets the loop end.
            if (idx >= 0 && idx < lines && !Contains(m_selCLines, idx)) m_selCLines.push_back(idx);
        }
    }
    if (ShiftDownNow()) {
        for (int l : keptLines)
            if (!Contains(m_selCLines, l)) m_selCLines.push_back(l);
        for (int s : keptSplines)
            if (!Contains(m_selSplines, s)) m_selSplines.push_back(s);
    }
}

// Returns the id of the notch under the cursor, or -1: its groupId with Shift, if the group is
// compact enough, otherwise its markId. The first picked piece with a notch hit decides.
int CModelEditEngine::SelectPatchFaces(int x, int y) {
    if (!m_pDoc || !m_pView) return -1;
    qorb::cvector<int> pieces;
    PickTexturedPiece(CPoint(x, y), pieces);
    bool shift = ShiftDownNow();
    const int n = m_pDoc->GetUnwrappedMeshSize();
    const Pnt3 dir = m_pView->GetViewDirection();
    const qorb::CNotch3D* hit = nullptr;
    const qorb::CToyMesh* owner = nullptr;
    for (int p : pieces) {
        const qorb::CToyMesh* piece = GetPiece(p);
        if (!piece) continue;
        // One picking pass per piece, since the names are notch indices that mean something only
        // within that piece.
        m_pView->BeginPicking(CPoint(x, y), 0.001);
        for (int r = 0; r < int(piece->m_Notch3D.size()); ++r) {
            const qorb::CNotch3D& notch = piece->m_Notch3D[r];
            glLoadName(GLuint(r));
            Pnt3 c[3];
            bool draws = true;
            // NotchCorner has to succeed first, as it is what checks the face index that GetF then
            // uses. One failing corner drops the whole notch.
            for (int k = 0; k < 3 && draws; ++k)
                draws = NotchCorner(*piece, notch, k, c[k]) && IsSharpAngleOf2Vectors(piece->GetF(notch.faces[k]).Normal(), dir);
            if (!draws) continue;
            glBegin(GL_TRIANGLES);
            for (const Pnt3& q : c) glVertex3d(q.x, q.y, q.z);
            glEnd();
        }
        const int r = m_pView->EndPicking();
        if (r >= 0 && r < int(piece->m_Notch3D.size())) {
            hit = &piece->m_Notch3D[r];
            owner = piece;
            break;
        }
    }
    if (!hit) return -1;
    // A group spread over more than 1.0 is not taken as one.
    Pnt3 at;
    if (shift && NotchCorner(*owner, *hit, 0, at)) {
        // Distances run from the clicked notch's first corner, not between every pair. A member
        // 0.4 away keeps the group; one 1.2 away clears shift, which also ends this outer loop.
        for (int i = 0; IsPieceIndex(i, n) && shift; ++i) {
            const qorb::CToyMesh* piece = GetPiece(i);
            if (!piece) continue;
            for (const qorb::CNotch3D& t : piece->m_Notch3D) {
                Pnt3 q;
                if (t.groupId == hit->groupId && NotchCorner(*piece, t, 0, q) && (q - at).GetLength() > 1.0) {
                    shift = false;
                    break;
                }
            }
        }
    }
    // Tells which kind of id is returned. On a miss the function has already left, so the flag
    // keeps its earlier value.
    m_pView->m_bNotchGroupSelected = shift;
    return shift ? hit->groupId : hit->markId;
}
