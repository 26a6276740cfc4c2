// Fit splines from surface points: the pick of line ends and control points by pick id, the test that
// new points do not repeat a spline on the screen, the creation of a spline with its lines (made by
// the spline itself or waiting from a plane cut), the plane cut that becomes one spline, and the split
// of a curve that runs onto another part of the mesh.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/mesh/GeoAngles.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/edit3d/ScreenProjection.h"
#include "ui/view3d/ModelView.h"

using qorb::C3DLine;
using qorb::C3DSpline;
using qorb::cvector;
using qorb::Pnt3;

namespace {

// A point of the feature layer is shown only while that layer is the current one.
bool LayerShown(const CWyDoc& doc, int layer) {
    return doc.IsLayerShow(layer) && (layer != -1 || doc.GetCurLayerId() == -1);
}

} // namespace

// Draws line ends and spline control points in GL selection mode and returns the id of the one
// hit, or -1. The id is the entry's place in a table built in the same order: line ends first, two
// per line, then control points spline by spline. With three lines in the network, ids 0 to 5 are
// line ends and the first control point of the first spline is 6. On a miss, out is left untouched
// and face stays -1.
int CModelEditEngine::PickFitSplineCtrlPt(CPoint point, Pnt3& out, int& face, bool& isSplinePoint, bool& isEnd) {
    face = -1;
    isSplinePoint = isEnd = false;
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView) return -1;
    CScreenProjection proj;
    if (!proj.Capture(m_pView)) return -1;
    const qorb::ZBaseMesh& mesh = model->Get3DMesh();
    const Pnt3 d = m_pView->GetViewDirection();
    struct Entry {
        Pnt3 p;
        int face;
        bool spline, end;
    };
    std::vector<Entry> table;
    // Points far from the pick square are not drawn; they still take their ids.
    const double reach = m_pickDist;
    auto draw = [&](const Pnt3& p, int f, bool shown) {
        // The entry was pushed just before this call, so its index is size - 1. The name is loaded
        // outside glBegin/glEnd and before any early return, and it only takes effect between
        // BeginPicking and EndPicking.
        glLoadName(GLuint(table.size() - 1));
        // A point is drawn only if its face still exists in the mesh and that face's normal passes
        // the angle test against the view direction.
        if (!shown || !mesh.HasFace(f) || !IsSharpAngleOf2Vectors(mesh.GetF(f).Normal(), d)) return;
        double x = 0, y = 0, depth = 0;
        if (!proj.Project(p, x, y, depth) || std::fabs(x - point.x) > reach || std::fabs(y - point.y) > reach) return;
        glBegin(GL_POINTS);
        glVertex3f(float(p.x), float(p.y), float(p.z));
        glEnd();
    };
    const qorb::CSeamLine& net = model->GetCutLine();
    m_pView->BeginPicking(point, m_pickDist);
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) {
        const C3DLine& l = net.GetCLine(i);
        // Lines owned by a fit spline are not offered here, because the second loop offers that
        // spline's control points. They still push two entries, so hiding a line never shifts the
        // ids after it.
        const bool shown = LayerShown(*m_pDoc, l.layer) && !l.IsFitSpline() && !l.IsBoundary();
        for (int e = 0; e < 2; ++e) {
            table.push_back({l.cpt[e], l.cf[e], false, false});
            draw(l.cpt[e], l.cf[e], shown);
        }
    }
    for (int s = 0; s < model->GetFitsplineVarraySize(); ++s) {
        const C3DSpline& spl = model->GetOneFitSpline(s);
        // A control point without a matching face gets no entry. The end flag below still compares
        // with the full count, so with 5 points and 4 faces only point 0 is marked as an end.
        const int count = spl.GetCtrlPtCount(), n = std::min(count, spl.GetCtrlFaceCount());
        const bool shown = LayerShown(*m_pDoc, spl.GetLayerIndex());
        for (int j = 0; j < n; ++j) {
            table.push_back({spl.GetCtrlPt(j), spl.GetCtrlFaceIdx(j), true, j == 0 || j == count - 1});
            draw(spl.GetCtrlPt(j), spl.GetCtrlFaceIdx(j), shown);
        }
    }
    const int hit = m_pView->EndPicking();
    // The hit must lie inside the table before it is used as an index; a negative value means
    // nothing was picked.
    if (hit < 0 || hit >= int(table.size())) return -1;
    const Entry& e = table[size_t(hit)];
    out = e.p;
    face = e.face;
    isSplinePoint = e.spline;
    isEnd = e.end;
    return e.face == -1 ? -1 : hit;
}

// Adds one spline to the model and its lines to the cut network, after the screen test has passed.
// When m_splineSrcLines is empty the spline generates its own lines; otherwise the waiting lines
// of a plane cut are used as they are. The layer argument only feeds the screen test, with a
// negative value meaning the current layer; the spline itself is built on the current layer.
bool CModelEditEngine::AddFitSpline(const cvector<Pnt3>& points, const cvector<int>& faces, int layer, bool dart) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return false;
    const int cur = m_pDoc->GetCurLayerId();
    if (layer < 0) layer = cur;
    if (!CheckSplinePointsOnScreen(points, faces, layer, dart)) return false;
    C3DSpline spl(points, faces, cur, true);
    spl.SetDartFlag(dart);
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    qorb::CSeamLine& net = model->GetCutLine();
    if (m_splineSrcLines.empty()) {
        // The spline enters the model only after its lines are in the network, so a failure in
        // either step leaves no spline without lines.
        if (!spl.GenerateCtrlFacesAndCtrlPtsOf3DSplClines(mesh, 0)) return false;
        if (!model->Add3DSplineClinesToCutLine(spl, dart)) return false;
        spl.SetID(model->GetNewFitSplineID());
        model->AddA3DSpline(spl);
        net.SetLinesChangedFlag();
        return true;
    }
    cvector<C3DLine> work = m_splineSrcLines;
    spl.m_Clines = m_splineSrcLines;
    // Emptied as soon as the copies exist, so every return below leaves nothing waiting. A refusal
    // by the screen test above returns earlier, and there the caller must clear the list.
    m_splineSrcLines.clear();
    // A waiting end line that repeats a line of the network goes with its end control point. After
    // a drop the next line takes the same place, so it is tested too and no repeat slips through.
    for (unsigned i = 0; i < work.size();) {
        const int fresh = net.GetNewId();
        // A waiting line whose id is not below the network's new id refuses the whole spline.
        // Nothing has been added to the network yet at this point, so there is nothing to undo.
        if (work[i].id >= fresh) return false;
        bool repeats = false;
        for (unsigned k = 0; k < net.GetCLineSize() && !repeats; ++k) {
            const C3DLine& e = net.GetCLine(k);
            // Base feature lines do not count as repeats; any other line within the 0.001
            // tolerance does.
            repeats = !e.IsBaseFeatureLine() && e.Equals(work[i], double(0.001f));
        }
        if (!repeats) {
            ++i;
            continue;
        }
        // The only line left is itself a repeat, so dropping it would leave a spline with no
        // lines.
        if (work.size() == 1) return false;
        // Control face and control point go from the same end as the line. Three lines with four
        // points become two lines with three points, and index 0 is then tested again because i
        // does not move.
        if (i == 0) {
            work.erase(work.begin());
            if (!spl.m_CtrlFaces.empty()) spl.m_CtrlFaces.erase(spl.m_CtrlFaces.begin());
            spl.DelCtrlPt(0);
        } else if (i + 1 == work.size()) {
            work.pop_back();
            if (!spl.m_CtrlFaces.empty()) spl.m_CtrlFaces.pop_back();
            spl.DelCtrlPt(spl.GetCtrlPtCount() - 1);
        } else {
            ++i;  // a repeated line in the middle stays
        }
    }
    cvector<int> ids;
    for (C3DLine& l : work) {
        // Crossings are computed before the line joins the network, so it is not compared with
        // itself but does meet the waiting lines added before it.
        net.ComputeInterPointsWith(l, &mesh, true);
        net.AddCLine(l);
        ids.push_back(l.id);
    }
    spl.SetClineIdOf3DSpline(ids);
    // Replaces the list set earlier, which still held the dropped end lines and lacked the
    // crossings just computed.
    spl.m_Clines = work;
    spl.SetID(model->GetNewFitSplineID());
    model->AddA3DSpline(spl);
    net.SetLinesChangedFlag();
    return true;
}

// Makes a spline straight from picked points, without looking at lines waiting from a plane cut.
// An open spline is built with the last constructor flag off and then switched to mode 1.
bool CModelEditEngine::AddSplineFromPoints(const cvector<Pnt3>& points, const cvector<int>& faces, int layer, bool dart,
                                           bool open) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return false;
    const int cur = m_pDoc->GetCurLayerId();
    if (layer < 0) layer = cur;
    if (!CheckSplinePointsOnScreen(points, faces, layer, dart)) return false;
    C3DSpline spl(points, faces, cur, !open);
    if (open) spl.ChangeMode(1);
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    // The mode is read after ChangeMode. In mode 4 both index arguments are 0; otherwise the range
    // runs to the last control point, which is 0 to 4 for five points.
    const bool made = spl.GetMode() == 4 ? spl.CreateCtrlFacesAndCtrlPtsOf3DSplClines(mesh, 0, 0)
                                         : spl.CreateCtrlFacesAndCtrlPtsOf3DSplClines(mesh, 0, spl.GetCtrlPtCount() - 1);
    if (!made || !model->Add3DSplineClinesToCutLine(spl, dart)) return false;
    spl.SetID(model->GetNewFitSplineID());
    model->AddA3DSpline(spl);
    model->GetCutLine().SetLinesChangedFlag();
    return true;
}

// ---- plane cuts ----

bool CModelEditEngine::CheckPlaneCutPoints(const Pnt3* p0, const Pnt3* p1, const Pnt3* viewDir, int) {
    if (!p0 || !p1 || !viewDir) return false;
    const Pnt3 s = *p1 - *p0;
    // Written as a negated >= so that a NaN length is refused as well as one that is too short.
    if (!(s.GetLength() >= 1e-6)) return false;
    // The cross product grows with the segment's length, so the limit is scaled by it and the test
    // depends on the angle, not on the distance. With a unit view direction at right angles to a
    // segment of length 2, n is 2 and passes; a parallel one gives 0 and fails.
    const double n = viewDir->Cross(s).GetLength();
    // The plane holds both points and the view direction: it needs them not in one line.
    return std::isfinite(n) && n > 1e-12 * s.GetLength();
}

// Takes the lines from firstNew to the end of the network and turns them into one spline through
// AddFitSpline. They must form a chain, each starting where the previous one ended, because only
// the first start point is kept. With 10 lines and firstNew 7, three lines give four points.
void CModelEditEngine::ConvertNewLinesToSpline(int firstNew, bool dart) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return;
    qorb::CSeamLine& net = model->GetCutLine();
    const int count = int(net.GetCLineSize());
    if (firstNew < 0 || firstNew >= count) return;
    cvector<Pnt3> pts;
    cvector<int> faces;
    pts.push_back(net.GetCLine(unsigned(firstNew)).cpt[0]);
    faces.push_back(net.GetCLine(unsigned(firstNew)).cf[0]);
    m_splineSrcLines.clear();
    for (int i = firstNew; i < count; ++i) {
        const C3DLine& l = net.GetCLine(unsigned(i));
        pts.push_back(l.cpt[1]);
        faces.push_back(l.cf[1]);
        m_splineSrcLines.push_back(l);
    }
    // The lines leave the network before AddFitSpline runs; left in, each would be found as a
    // repeat of itself. If the spline is refused they are not put back.
    net.clines.resize(unsigned(firstNew));
    net.SetLinesChangedFlag();
    const int splines = model->GetFitsplineVarraySize();
    const bool made = AddFitSpline(pts, faces, m_pDoc->GetCurLayerId(), dart);
    m_splineSrcLines.clear();  // a refused spline leaves nothing waiting for the next one
    if (!made || model->GetFitsplineVarraySize() <= splines) return;
    // Only the lines the new spline owns are retyped.
    const C3DSpline& spl = model->GetOneFitSpline(model->GetFitsplineVarraySize() - 1);
    for (int id : spl.m_ClineIds) {
        C3DLine* l = net.GetCLineById(id);
        if (!l) continue;
        // A dart's lines are always retyped. Otherwise a cut of a single line, which gives two
        // points, keeps the type it had.
        if (dart) l->type = C3DLine::kDart;
        else if (pts.size() >= 3) l->type = C3DLine::kFitSpline;
    }
}

// Cuts the mesh with the plane through p0, p1 and the view direction, then hands the new lines
// over to become one spline.
void CModelEditEngine::CreateCLineByPlane(const Pnt3& p0, int face0, const Pnt3& p1, int face1) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView) return;
    const Pnt3 d = m_pView->GetViewDirection();
    const int cur = m_pDoc->GetCurLayerId();
    if (!CheckPlaneCutPoints(&p0, &p1, &d, cur)) return;
    qorb::CSeamLine& net = model->GetCutLine();
    // The line the cut ends at: one of the current layer with an end under p1.
    int endLine = -1;
    CScreenProjection proj;
    double x = 0, y = 0, depth = 0;
    if (proj.Capture(m_pView) && proj.Project(p1, x, y, depth)) {
        const CPoint at{int(x), int(y)};
        cvector<int> lines;
        PickLinesAtCursor(at, lines, false);
        for (int i : lines) {
            const C3DLine& l = net.GetCLine(unsigned(i));
            if (l.IsBaseFeatureLine() || l.layer != cur) continue;
            Pnt3 end;
            int f = -1;
            if (PickCLineEnd(at, l, end, f)) {
                endLine = l.id;
                break;
            }
        }
    }
    // Everything appended from this index on belongs to the cut; the conversion relies on this
    // boundary.
    const int first = int(net.GetCLineSize());
    cvector<Pnt3> unused;
    if (!net.CreateCLineByInterPlane(&model->Get3DMesh(), p0, face0, p1, face1, endLine, d, 0, cur, unused)) return;
    // The normal is read now because the conversion takes the new lines out of the network and may
    // drop some of them.
    const Pnt3 n = net.GetCLine(net.GetCLineSize() - 1).GetNorm();
    const int splines = model->GetFitsplineVarraySize();
    ConvertNewLinesToSpline(first, false);
    if (model->GetFitsplineVarraySize() > splines) {
        C3DSpline& spl = model->GetOneFitSpline(model->GetFitsplineVarraySize() - 1);
        for (int id : spl.m_ClineIds)
            if (C3DLine* l = net.GetCLineById(id)) l->SetNorm(n);
        if (cur != -1) spl.SetCuttingPlaneMethod();
    }
    // Crossing records that name lines no longer in the network go.
    std::unordered_set<int> ids;
    // All ids are collected before any record is filtered, since a line may refer to one that
    // comes later. The sweep also runs after a refused spline, whose lines are gone.
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) ids.insert(net.GetCLine(i).id);
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) {
        C3DLine& l = net.GetCLine(i);
        // The three lists are read in parallel, so only their common length is used. With sizes 4,
        // 4 and 3, the fourth record is dropped from the first two.
        const unsigned n3 = std::min({l.interClineIds.size(), l.interp.size(), l.interpInFIds.size()});
        cvector<int> keptIds, keptFaces;
        cvector<Pnt3> keptPts;
        for (unsigned k = 0; k < n3; ++k) {
            if (!ids.count(l.interClineIds[k])) continue;
            keptIds.push_back(l.interClineIds[k]);
            keptPts.push_back(l.interp[k]);
            keptFaces.push_back(l.interpInFIds[k]);
        }
        l.interClineIds = keptIds;
        l.interp = keptPts;
        l.interpInFIds = keptFaces;
    }
}

// ---- a curve that runs onto another part of the mesh ----

bool CModelEditEngine::ValidateNewSpline(cvector<int>& faces, cvector<Pnt3>& points, int face, const Pnt3& point) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || points.empty() || points.size() != faces.size()) return false;
    const cvector<int> faces0 = faces;
    const cvector<Pnt3> points0 = points;
    const qorb::CToyMesh& mesh = model->Get3DMesh();
    const qorb::CSeamLine& net = model->GetCutLine();
    const int cur = m_pDoc->GetCurLayerId();
    auto dropLast = [&] {
        points.pop_back();
        faces.pop_back();
    };
    int exitFace = -1;
    Pnt3 exitPt;
    if (!TraceLineAcrossMesh(faces[faces.size() - 1], points[points.size() - 1], point, exitFace, exitPt)) {
        // Here the last point given by the caller is removed, so five points come back as four.
        dropLast();
        return false;
    }
    points.push_back(exitPt);
    faces.push_back(exitFace);
    // Builds a throwaway spline just for the crossing test; neither the model nor the network
    // receives it.
    auto crosses = [&](const cvector<Pnt3>& p, const cvector<int>& f) {
        C3DSpline test(p, f, cur, true);
        return test.CheckSelfIntersectionAndIntersectWithDartMoreThanOnce(net, mesh, false);
    };
    if (crosses(points, faces)) {
        // The last entry is now the exit point, so this gives the caller's own lists back
        // unchanged.
        dropLast();
        return false;
    }
    const cvector<int> firstFaces = faces;
    const cvector<Pnt3> firstPoints = points;
    int entryFace = -1;
    Pnt3 entryPt;
    // Traced backwards, from point towards the exit, to find where the new part is entered. If
    // this fails, the lists keep the first curve with its exit point.
    if (TraceLineAcrossMesh(face, point, exitPt, entryFace, entryPt)) {
        points.clear();
        faces.clear();
        points.push_back(entryPt);
        faces.push_back(entryFace);
        points.push_back(point);
        faces.push_back(face);
    }
    // Once the lists may have been replaced, removing the last entry is no longer enough, so the
    // full copies are put back.
    auto restore = [&] {
        points = points0;
        faces = faces0;
    };
    if (crosses(points, faces)) {
        restore();
        return false;
    }
    // The first curve is added last, after both tests, so a refusal above has nothing to remove
    // from the model.
    if (!AddFitSpline(firstPoints, firstFaces, cur, false)) {
        restore();
        return false;
    }
    return true;
}
