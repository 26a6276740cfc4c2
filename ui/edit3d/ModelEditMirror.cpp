// Mirroring the selected cut lines and fit splines across the symmetry plane: each image is put on
// the surface of the other half, attached to what already lies there, and added to the network as a
// new line or spline.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "core/geometry/Distance.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/view3d/ModelView.h"

using qorb::C3DLine;
using qorb::C3DSpline;
using qorb::cvector;
using qorb::Pnt3;

namespace {

// Selected splines and lines become recorded images here. MirrorCutlines filters and orders them,
// then passes them to MirrorFitSplines and MirrorCLines, which map points with MirrorSurfacePoint,
// vet them with CheckMirroredLineEnds and build the result with AddFitSpline or
// AddCLineFromPoints. New entries land at the end of the document's line network and spline array,
// so the code finds them by comparing sizes before and after a call. A face index of -1 marks a
// point that found no place on the mesh, and its item is skipped.
struct Mirror {
    Pnt3 point, normal;
    // Twice the foot on the plane minus the point: with the plane x = 0, (3, 1, 2) has its foot at
    // (0, 1, 2) and its image at (-3, 1, 2).
    Pnt3 Point(const Pnt3& p) const { return GetMappedPtOnPlane(p, point, normal) * 2.0 - p; }
    // Reverses the part of v along the normal, which must have unit length; for normal (1, 0, 0),
    // (1, 2, 3) becomes (-1, 2, 3). The plane's position plays no part.
    Pnt3 Direction(const Pnt3& v) const { return v - normal * (2 * v.dotmultiple(normal)); }
};

bool IsFeature(int type) { return type == C3DLine::kCentral || type == C3DLine::kBaseFeature; }

}  // namespace

// Without a view the plane is x = 0. The normal is a unit axis in every case, as Mirror::Direction
// needs.
void CModelEditEngine::GetSymmetryPlane(Pnt3& point, Pnt3& normal) const {
    point = Pnt3(0, 0, 0);
    normal = Pnt3(1, 0, 0);
    if (!m_pView) return;
    point = m_pView->m_SymPos;
    normal = m_pView->m_nSymAxis == 1 ? Pnt3(1, 0, 0) : m_pView->m_nSymAxis == 2 ? Pnt3(0, 1, 0) : Pnt3(0, 0, 1);
}

// Reflects p, puts it on the mesh and, unless layer is kNoSnap, attaches it to what lies there.
// Callers must test outFace: when it is -1, out is just the plain reflection, off the mesh.
void CModelEditEngine::MirrorSurfacePoint(const Pnt3& p, int face, int layer, bool dart, Pnt3& out, int& outFace) {
    qorb::CToyMesh& mesh = m_pDoc->GetModel()->Get3DMesh();
    Mirror m;
    GetSymmetryPlane(m.point, m.normal);
    // The source face's normal is reflected too, so the search for faces knows which way the
    // surface should look there; an invalid face gives a zero direction.
    const Pnt3 dir = face >= 0 && face < mesh.GetFSize() ? m.Direction(mesh.GetF(face).Normal()) : Pnt3(0, 0, 0);
    outFace = -1;
    int f = -1;
    if (!MirrorPointOnMesh(mesh, p, m.point, m.normal, dir, out, f)) return;
    outFace = f;
    // Lines of the other half (and its boundary) catch the image; dart images may land on darts.
    if (layer == kNoSnap) return;
    Pnt3 snapped;
    int snappedFace = -1;
    // When nothing is close enough, the unsnapped mesh point and its face remain the result.
    if (SnapPointToLinesOrBoundary(out, f, layer, !dart, snapped, snappedFace)) {
        out = snapped;
        outFace = snappedFace;
    }
}

// For a line with both ends close to the plane, gives the image of a point on its farthest bulge,
// so that the mirrored line can be led through it instead of joining its two ends directly. False
// means that no extra point is to be inserted.
bool CModelEditEngine::NearPlaneMiddle(const C3DLine& line, int layer, bool dart, Pnt3& out, int& outFace) {
    Pnt3 planePt, n;
    GetSymmetryPlane(planePt, n);
    const double x0 = planePt.x;
    if (!(std::fabs(line.cpt[0].x - x0) < 3.0 && std::fabs(line.cpt[1].x - x0) < 3.0)) return false;
    const int count = line.GetiptCount();
    Pnt3 a = line.cpt[0], b = line.cpt[1];
    int face = line.cf[0];
    if (count > 0) {
        int far = 0;
        double best = 0;
        for (int k = 0; k < count; ++k) {
            const double d = std::fabs(line.ipts[unsigned(k)].x - x0);
            if (d > best) {
                best = d;
                far = k;
            }
        }
        // Picks the stretch that starts at the farthest edge point, or the first stretch when that
        // is point 0, together with the face it crosses, so the middle lies inside one face.
        // Example: distances 0.5, 1.2 and 0.8 give far = 1, the middle of ipts[1] and ipts[2], and
        // face ifs[1].
        if (far == 0) {
            b = line.ipts[0];
        } else if (far == count - 1) {
            a = line.ipts[unsigned(far)];
            face = line.cf[1];
        } else {
            a = line.ipts[unsigned(far)];
            b = line.ipts[unsigned(far) + 1];
            face = far < line.GetifsCount() ? line.ifs[unsigned(far)] : line.cf[1];
        }
    }
    MirrorSurfacePoint((a + b) * 0.5, face, layer, dart, out, outFace);
    return outFace >= 0;
}

// The indices are valid only until a line is deleted from the network. Reach is half the mesh's
// average edge length, so it scales with the mesh.
void CModelEditEngine::LinesAtPoint(const Pnt3& p, cvector<int>& out) const {
    out.clear();
    qorb::ZModel& model = *m_pDoc->GetModel();
    const double reach = 0.5 * model.Get3DMesh().ComputeAverageEdgeLength();
    const qorb::CSeamLine& net = model.GetCutLine();
    for (unsigned i = 0; i < net.GetCLineSize(); ++i)
        if (net.GetCLine(i).GetMinDisFromPoint(p) < reach) out.push_back(int(i));
}

// Points and faces are taken by value, so closing a spline leaves the caller's arrays alone. Other
// types get one line per neighbouring pair; a pair that fails is skipped, and the result is true
// if at least one line stayed.
bool CModelEditEngine::AddCLineFromPoints(cvector<Pnt3> points, cvector<int> faces, int type, int layer,
                                          const Pnt3* planeNormal, int splineMode) {
    if (!m_pDoc || !m_pDoc->GetModel() || points.size() != faces.size() || points.size() < 2) return false;
    qorb::ZModel& model = *m_pDoc->GetModel();
    if (type == C3DLine::kFitSpline) {
        if (splineMode == 4) {
            points.push_back(points[0]);
            faces.push_back(faces[0]);
        }
        return AddFitSpline(points, faces, layer, false);
    }
    const qorb::CToyMesh& mesh = model.Get3DMesh();
    qorb::CSeamLine& net = model.GetCutLine();
    bool kept = false;
    for (unsigned k = 0; k + 1 < points.size(); ++k) {
        const int fa = faces[k], fb = faces[k + 1];
        if (fa < 0 || fb < 0 || fa >= mesh.GetFSize() || fb >= mesh.GetFSize()) continue;
        const double normal[3] = {planeNormal ? planeNormal->x : 0, planeNormal ? planeNormal->y : 0,
                                  planeNormal ? planeNormal->z : 0};
        const unsigned before = net.GetCLineSize();
        bool exists = false;
        if (!CreateCLineOnPlane(fa, points[k], fb, points[k + 1], type, layer, exists, planeNormal != nullptr, normal) ||
            net.GetCLineSize() != before + 1)
            continue;
        // The new line is the last entry, so deleting it shifts no other index, and the next pair
        // again starts from the old size.
        if (PickSplineLineForSnap(net.GetCLine(before)) || IsCLineDuplicated(net.GetCLine(before))) {
            net.DeleteCLine(before);
            continue;
        }
        kept = true;
    }
    return kept;
}

// Decides whether a dart's image may be added; with check false everything passes. It refuses an
// image that meets a tuck, has a dart at an inner point, closes a loop of darts, touches other
// lines at two or more points, or has a point too close to its last one.
bool CModelEditEngine::CheckMirroredLineEnds(cvector<Pnt3> points, cvector<int> faces, int layer, bool check) {
    if (!check) return true;
    if (points.size() != faces.size() || points.empty() || !m_pDoc || !m_pDoc->GetModel()) return false;
    qorb::CSeamLine& net = m_pDoc->GetModel()->GetCutLine();
    // The walk below reads these links, so they are rebuilt first to include lines added by
    // earlier images.
    net.MakeLineLinks(true, true);
    const int n = int(points.size());
    // Links give network indices but interClineIds holds ids, hence this map from id to index.
    std::unordered_map<int, unsigned> byId;
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) byId.emplace(net.GetCLine(i).id, i);
    auto onLayer = [&](const C3DLine& l) { return l.layer == layer || l.type == C3DLine::kBoundary; };
    std::vector<int> first(size_t(n), -1), last(size_t(n), -1);
    std::vector<char> touching(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        cvector<int> hits, darts;
        LinesAtPoint(points[unsigned(i)], hits);
        for (int h : hits) {
            const C3DLine& l = net.GetCLine(unsigned(h));
            if (!onLayer(l)) continue;
            if (l.type == C3DLine::kTuck) return false;
            if (l.type == C3DLine::kDart) darts.push_back(h);
            else if (!IsFeature(l.type)) touching[size_t(i)] = 1;
        }
        if (darts.empty()) continue;
        // Only the image's ends may sit on a dart, and on one only.
        if (i != 0 && i != n - 1) return false;
        if (darts.size() > 1) return false;
        const int d = darts[0];
        const C3DLine& dl = net.GetCLine(unsigned(d));
        const Pnt3& p = points[unsigned(i)];
        // The walk leaves the dart by the end farther from the point, away from the image.
        int exit = (dl.cpt[0] - p).GetLength() <= (dl.cpt[1] - p).GetLength() ? 1 : 0;
        // Along the darts linked end to end; a line seen before ends the walk (a branch that
        // closes on itself), a walk back to the first dart fails.
        std::unordered_set<int> seen{d};
        int cur = d;
        for (;;) {
            int next = -1;
            for (int k = 0; k < net.GetOneCLineLinkedCLinesCount(exit, cur); ++k) {
                const int j = net.GetOneCLineLinkedCLineIdx(exit, cur, k);
                if (j < 0 || unsigned(j) >= net.GetCLineSize()) continue;
                const C3DLine& l = net.GetCLine(unsigned(j));
                if (!onLayer(l)) continue;
                if (l.type != C3DLine::kDart) {
                    if (!IsFeature(l.type)) touching[size_t(i)] = 1;
                    continue;
                }
                // Coming back to the starting dart means the linked darts already form a ring.
                if (j == d) return false;
                if (next < 0 && !seen.count(j)) next = j;
            }
            if (next < 0) break;
            int touchingEnd = -1;
            const int joined = net.OneCLineLinkedAnotherCLineDirection(next, cur, touchingEnd);
            // The next dart is left by the end opposite the one where it was joined.
            exit = joined == 0 ? 1 : 0;
            seen.insert(next);
            cur = next;
        }
        first[size_t(i)] = d;
        last[size_t(i)] = cur;
        for (int id : net.GetCLine(unsigned(cur)).interClineIds) {
            auto it = byId.find(id);
            if (it == byId.end()) continue;
            const C3DLine& l = net.GetCLine(it->second);
            if (l.layer == layer && l.type != C3DLine::kDart && !IsFeature(l.type)) touching[size_t(i)] = 1;
        }
    }
    // Two image points must not hang on the same chain of darts, or the image would close it.
    // Example: point 0 sits on dart 5, whose walk ends at dart 7, and the last point sits on dart
    // 7: last[0] equals first[n - 1], so the image is refused. A single dart under both ends fails
    // in the same way.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i != j && last[size_t(i)] >= 0 && last[size_t(i)] == first[size_t(j)]) return false;
    if (std::count(touching.begin(), touching.end(), 1) >= 2) return false;
    const Pnt3& end = points[unsigned(n - 1)];
    const double reach = 0.5 * m_pDoc->GetModel()->Get3DMesh().ComputeAverageEdgeLength();
    for (int i = 0; i + 1 < n; ++i) {
        const Pnt3& p = points[unsigned(i)];
        if (m_pView ? IsNearEitherOnScreen(end, end, p) : (p - end).GetLength() < reach) return false;
    }
    return true;
}

// Rebuilds each spline from its reflected control points; one point that misses the mesh drops the
// whole spline. Control points are not snapped here, since kNoSnap is passed.
bool CModelEditEngine::MirrorFitSplines(cvector<C3DSpline>& splines, int layer) {
    if (!m_pDoc || !m_pDoc->GetModel()) return false;
    qorb::ZModel& model = *m_pDoc->GetModel();
    qorb::CSeamLine& net = model.GetCutLine();
    Mirror m;
    GetSymmetryPlane(m.point, m.normal);
    bool any = false;
    for (const C3DSpline& S : splines) {
        const int n = std::min(S.GetCtrlPtCount(), S.GetCtrlFaceCount());
        if (n < 2) continue;
        cvector<Pnt3> pts;
        cvector<int> faces;
        bool placed = true;
        for (int k = 0; k < n && placed; ++k) {
            Pnt3 p;
            int f = -1;
            MirrorSurfacePoint(S.GetCtrlPt(k), S.GetCtrlFaceIdx(k), kNoSnap, S.IsDartSpl(), p, f);
            placed = f >= 0;
            pts.push_back(p);
            faces.push_back(f);
        }
        if (!placed) continue;
        // A spline with only two control points has no inner point to hold its shape near the
        // plane, so the middle may be added. It joins before the end check and is tested as an
        // inner point.
        if (n == 2 && S.GetCLineSize() > 0)
            if (const C3DLine* first = net.GetCLineById(S.GetCLineId(0))) {
                Pnt3 mid;
                int f = -1;
                if (NearPlaneMiddle(*first, kNoSnap, S.IsDartSpl(), mid, f)) {
                    pts.insert(pts.begin() + 1, mid);
                    faces.insert(faces.begin() + 1, f);
                }
            }
        if (!CheckMirroredLineEnds(pts, faces, layer, S.IsDartSpl())) continue;
        // Closing must follow the end check: the repeated first point would coincide with the last
        // and be refused as too close.
        if (S.IsClosed()) {
            pts.push_back(pts[0]);
            faces.push_back(faces[0]);
        }
        if (!AddFitSpline(pts, faces, layer, S.IsDartSpl())) continue;
        // The image's lines lie in the mirrored planes of the source's lines.
        C3DSpline& made = model.Get3DSplineArray().back();
        for (int k = 0; k < made.GetCLineSize() && k < S.GetCLineSize(); ++k) {
            const C3DLine* src = net.GetCLineById(S.GetCLineId(k));
            C3DLine* line = net.GetCLineById(made.GetCLineId(k));
            if (!src || !line) continue;
            // The normal goes to the network's line and to the spline's own copy, to keep the two
            // in step.
            line->SetNorm(m.Direction(src->GetNorm()));
            if (unsigned(k) < made.m_Clines.size()) made.m_Clines[unsigned(k)].SetNorm(line->GetNorm());
        }
        any = true;
    }
    return any;
}

// Mirrors each line through its two snapped ends, plus a middle near the plane, and gives the new
// lines the reflected normal. A line that cannot be placed is skipped without stopping the others.
bool CModelEditEngine::MirrorCLines(cvector<C3DLine>& lines, int layer) {
    if (!m_pDoc || !m_pDoc->GetModel()) return false;
    qorb::ZModel& model = *m_pDoc->GetModel();
    qorb::CSeamLine& net = model.GetCutLine();
    const qorb::CToyMesh& mesh = model.Get3DMesh();
    Mirror m;
    GetSymmetryPlane(m.point, m.normal);
    bool any = false;
    // Darts wait for the second pass, so their ends can attach to, and be checked against, the
    // images of the other lines.
    for (int pass = 0; pass < 2; ++pass)
        for (const C3DLine& L : lines) {
            const bool dart = L.type == C3DLine::kDart;
            if (dart != (pass == 1)) continue;
            cvector<Pnt3> pts;
            cvector<int> faces;
            for (int e = 0; e < 2; ++e) {
                Pnt3 p;
                int f = -1;
                MirrorSurfacePoint(L.cpt[e], L.cf[e], layer, dart, p, f);
                pts.push_back(p);
                faces.push_back(f);
            }
            if (faces[0] < 0 || faces[1] < 0) continue;
            // The cutting plane goes across too, through the line's first inner point.
            Pnt3 plane;
            bool withPlane = false;
            // An inner point that coincides with an end is not used, and a zero norm leaves
            // withPlane false; the line is then made without a given plane.
            if (L.GetiptCount() > 0 && (L.ipts[0] - L.cpt[0]).GetLength() >= 1e-4 &&
                (L.ipts[0] - L.cpt[1]).GetLength() >= 1e-4) {
                plane = m.Point(L.ipts[0] + L.norm) - m.Point(L.ipts[0]);
                withPlane = plane.dotmultiple(plane) > 0;
            }
            if (!CheckMirroredLineEnds(pts, faces, layer, dart)) continue;
            Pnt3 mid;
            int midFace = -1;
            if (NearPlaneMiddle(L, layer, dart, mid, midFace)) {
                pts.insert(pts.begin() + 1, mid);
                faces.insert(faces.begin() + 1, midFace);
            }
            const unsigned before = net.GetCLineSize();
            if (!AddCLineFromPoints(pts, faces, L.type, layer, withPlane ? &plane : nullptr, 0)) continue;
            // A dart stays one line.
            if (dart && net.GetCLineSize() == before + 2) {
                // A copy, because its id is still needed after the entry is deleted. The merge
                // comes first, then the second half and its crossing records go, and last the
                // crossings of the joined line are computed anew.
                C3DLine second = net.GetCLine(before + 1);
                if (net.GetCLine(before).Merge2Clines(second, false, -1)) {
                    net.DeleteCLine(before + 1);
                    net.DeleteInterInfo(second.id);
                    net.ComputeInterPointsWith(net.GetCLine(before), &mesh, true);
                }
            }
            for (unsigned i = before; i < net.GetCLineSize(); ++i) net.GetCLine(i).SetNorm(m.Direction(L.GetNorm()));
            any = true;
        }
    return any;
}

// Filters the caller's two lists in place, then mirrors in two passes. The result is true if at
// least one item gained an image, even when others were skipped.
bool CModelEditEngine::MirrorCutlines(cvector<C3DSpline>& splines, cvector<C3DLine>& lines, int layer) {
    if (!m_pDoc || !m_pDoc->GetModel()) return false;
    qorb::ZModel& model = *m_pDoc->GetModel();
    qorb::CSeamLine& net = model.GetCutLine();
    // Feature-layer items, boundary lines and images of earlier mirrors stay as they are.
    splines.erase(std::remove_if(splines.begin(), splines.end(),
                                 [](const C3DSpline& s) { return s.GetLayerIndex() == -1; }),
                  splines.end());
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const C3DLine& l) {
                                   return l.layer == -1 || l.symLine || l.type == C3DLine::kBoundary;
                               }),
                lines.end());

    // The crossings of the selection: which lines cross it, and where.
    struct Crossing {
        int id;
        Pnt3 pt;
    };
    std::vector<Crossing> crossings;
    auto gather = [&](const C3DLine& l) {
        for (unsigned k = 0; k < l.interClineIds.size(); ++k)
            crossings.push_back({l.interClineIds[k], k < l.interp.size() ? l.interp[k] : Pnt3()});
    };
    for (const C3DSpline& s : splines)
        for (int id : s.m_ClineIds)
            if (const C3DLine* l = net.GetCLineById(id)) gather(*l);
    for (const C3DLine& l : lines) gather(l);
    auto endsOnSelection = [&](int id, const Pnt3& a, const Pnt3& b) {
        for (const Crossing& c : crossings)
            if (c.id == id && ((c.pt - a).GetLength() < 1e-4 || (c.pt - b).GetLength() < 1e-4)) return true;
        return false;
    };
    cvector<C3DSpline> splinePass[2];
    cvector<C3DLine> linePass[2];
    for (const C3DSpline& s : splines) {
        const int n = s.GetCtrlPtCount(), c = s.GetCLineSize();
        bool attached = false;
        if (n > 0 && c > 0)
            for (int id : {s.GetCLineId(0), s.GetCLineId(c - 1)})
                if (endsOnSelection(id, s.GetCtrlPt(0), s.GetCtrlPt(n - 1))) attached = true;
        // An attached item is mirrored later, when the image of what it ends on can already catch
        // its ends.
        splinePass[attached ? 1 : 0].push_back(s);
    }
    for (const C3DLine& l : lines) linePass[endsOnSelection(l.id, l.cpt[0], l.cpt[1]) ? 1 : 0].push_back(l);

    _CutlineSet& pending = m_pDoc->State().m_Pending.cutlines;
    // The source type and links are set before the line is copied into the pending record, so the
    // copy carries them.
    auto recordNew = [&](unsigned fromLine, int sourceType) {
        for (unsigned i = fromLine; i < net.GetCLineSize(); ++i) {
            C3DLine& l = net.GetCLine(i);
            if (l.type == C3DLine::kDart || l.type == C3DLine::kInnerDart) l.sourceType = sourceType;
            UpdateCLineLinksAfterEdit(l);
            pending.lines.push_back(l);
            pending.lineKinds.push_back(3);
        }
    };
    bool any = false;
    for (int pass = 0; pass < 2; ++pass) {
        const int splineCount = model.GetFitsplineVarraySize();
        unsigned lineCount = net.GetCLineSize();
        if (MirrorFitSplines(splinePass[pass], layer)) any = true;
        for (int s = splineCount; s < model.GetFitsplineVarraySize(); ++s) {
            pending.splines.push_back(model.GetOneFitSpline(s));
            pending.splineKinds.push_back(3);
        }
        recordNew(lineCount, C3DLine::kFitSpline);
        // Taken again after the splines, so that their lines are not recorded a second time with
        // the plain lines.
        lineCount = net.GetCLineSize();
        if (MirrorCLines(linePass[pass], layer)) any = true;
        recordNew(lineCount, 0);
    }
    return any;
}
