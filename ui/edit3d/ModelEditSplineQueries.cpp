// Queries the line tools share on the seam network and the fit splines: which lines belong to a
// spline, the control point at a place, picked-end markers, and whether a new or moved point would
// land on a point that is already there.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/view3d/ModelView.h"

using qorb::Pnt3;

namespace {

// The ids of every cut line some fit spline generated.
std::unordered_set<int> FitSplineLineIds(const qorb::ZModel& model) {
    // Gathered once, so that callers looping over the network test each line with a set lookup and
    // need not walk every spline again.
    std::unordered_set<int> ids;
    for (int s = 0; s < model.GetFitsplineVarraySize(); ++s) {
        const qorb::C3DSpline& spline = model.GetOneFitSpline(s);
        for (int k = 0; k < spline.GetCLineSize(); ++k) ids.insert(spline.GetCLineId(k));
    }
    return ids;
}

} // namespace

void CModelEditEngine::SetCLineEndFlags(qorb::cvector<int> ids) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return;
    qorb::CSeamLine& network = model->GetCutLine();
    const int lines = int(network.GetCLineSize());
    for (int id : ids) {
        if (id < 0) continue;  // names nothing
        if (id / 2 < lines) {
            network.GetCLine(unsigned(id / 2)).pickedEnd = id % 2;
            continue;
        }
        int spline = -1, ctrlPt = -1;
        if (GetSplineCtrlPtByPickId(id, spline, ctrlPt)) model->GetOneFitSpline(spline).m_nPickedCtrlPt = ctrlPt;
        // The first id past the lines ends the loop, whether or not it named a control point; ids
        // after it are not applied.
        break;
    }
}

bool CModelEditEngine::IsCLineInFitSpline(int lineId) const {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (lineId < 0 || !model) return false;
    for (int s = 0; s < model->GetFitsplineVarraySize(); ++s)
        if (model->GetOneFitSpline(s).IsClineInSplArray(lineId)) return true;
    return false;
}

// Looks at the whole network and not at the selection: one line generated by a fit spline is
// enough for true.
bool CModelEditEngine::CanBreakSelCLine() const {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || model->GetCutLine().GetCLineSize() == 0) return false;
    const std::unordered_set<int> splineLines = FitSplineLineIds(*model);
    const qorb::CSeamLine& network = model->GetCutLine();
    for (unsigned i = 0; i < network.GetCLineSize(); ++i)
        if (splineLines.count(network.GetCLine(i).GetId())) return true;
    return false;
}

// Writes its results only on a find, so the caller must set both beforehand. spline is set as soon
// as a spline owns the line, even when none of its control points lies within 1e-6 of the point;
// ctrlPt then keeps the caller's value.
void CModelEditEngine::FindFitSplineCtrlPt(int lineId, const Pnt3& point, int& spline, int& ctrlPt) const {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return;
    for (int s = 0; s < model->GetFitsplineVarraySize(); ++s) {
        const qorb::C3DSpline& sp = model->GetOneFitSpline(s);
        if (!sp.IsClineInSplArray(lineId)) continue;
        spline = s;
        for (int k = 0; k < sp.GetCtrlPtCount(); ++k)
            if ((sp.GetCtrlPt(k) - point).GetLength() < 1e-6) {
                ctrlPt = k;
                return;
            }
    }
}

const Pnt3* CModelEditEngine::FindCtrlPtNear(const Pnt3& point) const {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView) return nullptr;
    // The tolerance follows the view size, so it covers a like share of the view at each zoom: a
    // size of 800 gives 2, a size of 80 gives 0.2.
    return model->GetCutLine().IsInOneCtrlPt(point, m_pView->GetViewSize() / 400);
}

// Takes the ends of boundary lines out of the selection. Ids of spline control points lie past the
// line range and fail the test, so they stay, as do negative ids; the order is kept.
void CModelEditEngine::RemoveType2LineEnds() {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return;
    const qorb::CSeamLine& network = model->GetCutLine();
    qorb::cvector<int> kept;
    for (int id : m_selCtrlPtIds) {
        const bool boundaryEnd =
            id >= 0 && unsigned(id / 2) < network.GetCLineSize() && network.GetCLine(unsigned(id / 2)).IsBoundary();
        if (!boundaryEnd) kept.push_back(id);
    }
    m_selCtrlPtIds = std::move(kept);
}

// Only a dart spline line can give true. The crossing is read from the other lines' interClineIds
// and not from the line's own list, so those lists must be up to date. Other dart splines, base
// feature lines and lines on other layers do not count.
bool CModelEditEngine::IsCrossedOnLayer(const qorb::CSeamLine& network, const qorb::C3DLine& line) const {
    if (!line.IsDartSpl()) return false;
    for (unsigned i = 0; i < network.GetCLineSize(); ++i) {
        const qorb::C3DLine& other = network.GetCLine(i);
        if (other.IsDartSpl() || other.IsBaseFeatureLine() || other.GetLayerIndex() != line.GetLayerIndex()) continue;
        const qorb::cvector<int>& crossing = other.interClineIds;
        if (std::find(crossing.begin(), crossing.end(), line.GetId()) != crossing.end()) return true;
    }
    return false;
}

void CModelEditEngine::ResetSplineLineFlags() {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return;
    const std::unordered_set<int> splineLines = FitSplineLineIds(*model);
    qorb::CSeamLine& network = model->GetCutLine();
    for (unsigned i = 0; i < network.GetCLineSize(); ++i) {
        qorb::C3DLine& line = network.GetCLine(i);
        // Lines that are not super keep their type. A super line becomes a fit spline line if a
        // spline still lists its id, else a plain cutting line.
        if (line.IsSuper())
            line.SetType(splineLines.count(line.GetId()) ? qorb::C3DLine::kFitSpline : qorb::C3DLine::kCuttingLine);
    }
}

// Searches the piece's own lines but returns a place in the model's network, reached through the
// father id. The limit is exclusive: a line exactly that far away is not found.
int CModelEditEngine::FindNearestPieceCLine(const qorb::CToyMesh& piece, const Pnt3& point, double limit) const {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return -1;
    const qorb::CSeamLine& own = piece.Get3DCline();
    double best = limit;
    int nearest = -1;
    for (unsigned i = 0; i < own.GetCLineSize(); ++i) {
        const qorb::C3DLine& line = own.GetCLine(i);
        // Tuck lines are passed over, even when they are the closest.
        if (line.IsClineTuckType()) continue;
        const double d = line.GetMinDisFromPoint(point);
        if (d < best) {
            best = d;
            nearest = int(i);
        }
    }
    if (nearest < 0) return -1;
    return model->GetCutLine().GetClineIdBySplId(own.GetCLine(unsigned(nearest)).GetFatherId());
}

// False means that the points repeat a fit spline already on this layer, or that the two lists
// differ in length. Without a model or a view scene nothing can be compared, and the answer is
// true.
bool CModelEditEngine::CheckSplinePointsOnScreen(const qorb::cvector<Pnt3>& points, const qorb::cvector<int>& faces,
                                                 int layer, bool keepLast) {
    if (points.size() != faces.size()) return false;
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !BeginViewScene()) return true;
    Cgl& gl = m_pView->GetGL();
    // Needs the view scene, so it may be called only before EndViewScene below; that is why the
    // control points of all splines are projected up front.
    auto project = [&](const qorb::cvector<Pnt3>& in, std::vector<CPoint>& out) {
        out.resize(in.size());
        for (unsigned i = 0; i < in.size(); ++i) {
            double depth = 0;
            gl.Conv3Dto2D(&out[i].x, &out[i].y, &depth, &in[i]);
        }
    };
    std::vector<CPoint> screen;
    project(points, screen);
    // A list of candidates' screen points per spline, for the look before each pick.
    std::vector<std::vector<CPoint>> splineScreens(size_t(std::max(model->GetFitsplineVarraySize(), 0)));
    for (int s = 0; s < model->GetFitsplineVarraySize(); ++s) {
        const qorb::C3DSpline& sp = model->GetOneFitSpline(s);
        qorb::cvector<Pnt3> ctrl;
        for (int k = 0; k < sp.GetCtrlPtCount(); ++k) ctrl.push_back(sp.GetCtrlPt(k));
        project(ctrl, splineScreens[size_t(s)]);
    }
    EndViewScene();

    size_t n = screen.size();
    // A last point on the same pixel as the first closes the curve and is then left out of the
    // count: five points drawn that way are compared with closed splines of four control points.
    // keepLast turns this off.
    const bool closed = n >= 3 && !keepLast && screen.front().x == screen.back().x && screen.front().y == screen.back().y;
    if (closed) --n;
    // A control point drawn m_pickDist wide is hit by a pick of m_pickDist only within about that
    // distance on the screen; farther off the pick cannot find it.
    const double reach = m_pickDist + 2;
    // A cheap box test that spares a pick where none could succeed. With m_pickDist at 8, a
    // control point must be within 10 pixels both across and down.
    auto mayHit = [&](const std::vector<CPoint>& ctrl, CPoint at) {
        return std::any_of(ctrl.begin(), ctrl.end(), [&](const CPoint& c) {
            return std::abs(c.x - at.x) <= reach && std::abs(c.y - at.y) <= reach;
        });
    };
    for (int s = 0; s < model->GetFitsplineVarraySize(); ++s) {
        const qorb::C3DSpline& sp = model->GetOneFitSpline(s);
        // Only a spline of the same layer, the same closedness and the same number of points can
        // be a repeat.
        if (sp.GetLayerIndex() != layer || sp.IsClosed() != closed || size_t(sp.GetCtrlPtCount()) != n) continue;
        qorb::cvector<Pnt3> ctrl;
        qorb::cvector<int> ctrlFaces;
        for (int k = 0; k < sp.GetCtrlPtCount(); ++k) {
            ctrl.push_back(sp.GetCtrlPt(k));
            ctrlFaces.push_back(sp.GetCtrlFaceIdx(k));
        }
        bool repeat = false, missed = false;
        // A repeat needs every point to hit some control point on the screen, and at least one of
        // them to be within 0.01 of its hit in space. A point may hit any control point, whatever
        // its index, so the same curve drawn from its other end is found as well. The first miss
        // settles it.
        for (size_t i = 0; i < n && !missed; ++i) {
            int hit = -1;
            if (mayHit(splineScreens[size_t(s)], screen[i])) PickSurfacePoint(screen[i], ctrl, ctrlFaces, hit);
            if (hit < 0) {
                missed = true;
            } else if ((ctrl[hit] - points[i]).GetLength() < 0.01) {
                repeat = true;
            }
        }
        if (!missed && repeat) return false;
    }
    return true;
}

// True when the cursor is close on the screen to a neighbour of a selected point: the other end of
// its line, or the control point before or after it on its spline. Closeness to the selected point
// itself does not count.
bool CModelEditEngine::PickCtrlPointForMove(int x, int y) {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView) return false;
    Pnt3 P;
    const int face = PickModelFace(CPoint(x, y), true, 0.001);
    if (face != -1) {
        GetPickedPointOnFace(P, x, y, face);
    } else {
        // Off the model there is no face to take the place from, so the cursor is turned back into
        // a 3D point through the view.
        if (!BeginViewScene()) return false;
        P = m_pView->GetGL().Conv2Dto3D(x, y, Pnt3(0, 0, 0));
        EndViewScene();
    }
    const double tol = 1.2 * m_pickDist;
    const qorb::CSeamLine& network = model->GetCutLine();
    const int lines = int(network.GetCLineSize());
    for (int id : m_selCtrlPtIds) {
        if (id < 0) continue;
        if (id / 2 < lines) {
            // id % 2 is the selected end, so 1 - id % 2 is the opposite one.
            if (IsNearOnScreen(P, network.GetCLine(unsigned(id / 2)).cpt[1 - id % 2], tol)) return true;
            continue;
        }
        int s = -1, k = -1;
        if (!GetSplineCtrlPtByPickId(id, s, k)) continue;
        const qorb::C3DSpline& sp = model->GetOneFitSpline(s);
        const int count = sp.GetCtrlPtCount();
        for (int j = 0; j < count; ++j) {
            // On a closed spline the first and last points are neighbours too. With six points and
            // k = 0, a closed spline tests j = 1 and j = 5, an open one only j = 1.
            const int gap = std::abs(j - k);
            if (j == k || !(gap == 1 || (sp.IsClosed() && gap == count - 1))) continue;
            if (IsNearOnScreen(P, sp.GetCtrlPt(j), tol)) return true;
        }
    }
    return false;
}
