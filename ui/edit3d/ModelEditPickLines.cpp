// The point of one cut line under the cursor (the notch tools aim at a piece's boundary lines this
// way): only the stretches the user can see take part.
#include <GL/gl.h>

#include "core/mesh/GeoAngles.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/edit3d/PickDrawing.h"
#include "ui/view3d/ModelView.h"

using qorb::Pnt3;

// Fills two lists in step: faces[i] is the face of segments[i]. PickPointOnCLine uses i as the
// selection name and needs them parallel.
void CModelEditEngine::CollectVisibleSegments(const qorb::ZBaseMesh& mesh, CPoint, const qorb::C3DLine& line,
                                              qorb::cvector<qorb::_LineSegment>& segments, qorb::cvector<int>& faces) {
    segments.clear();
    faces.clear();
    if (!m_pView) return;
    // The polyline: start, the edge points, end; each stretch lies in the face of its first point.
    const int edgePts = line.GetiptCount();
    // Two edge points give n = 4: point 0 is cpt[0], points 1 and 2 are ipts[0] and ipts[1], and
    // point 3 is cpt[1].
    const int n = edgePts + 2;
    auto pointAt = [&](int k) -> const Pnt3& { return k == 0 ? line.cpt[0] : k == n - 1 ? line.cpt[1] : line.ipts[k - 1]; };
    auto faceAt = [&](int k) {
        if (k == 0) return line.cf[0];
        if (k == n - 1) return line.cf[1];
        return k - 1 < line.GetifsCount() ? line.ifs[k - 1] : -1;
    };
    const Pnt3& dir = m_pView->GetViewDirection();
    auto visible = [&](int k) {
        const int f = faceAt(k);
        return pickdraw::FacesDir(mesh, f, dir) && mesh.GetF(f).GetVisible();
    };
    // A stretch is kept when either of its ends lies in a visible face, so the piece that runs
    // over the outline stays pickable. The result for one end is carried over, which tests each
    // point once.
    bool prev = visible(0);
    for (int k = 0; k + 1 < n; ++k) {
        const bool next = visible(k + 1);
        if (prev || next) {
            qorb::_LineSegment s;
            s.start = pointAt(k);
            s.end = pointAt(k + 1);
            s.face = faceAt(k);
            segments.push_back(s);
            faces.push_back(s.face);
        }
        prev = next;
    }
}

// The selection pass tells which stretches are near the cursor. The cursor is then mapped to P on
// the face of the first hit, and the point on any hit stretch that is closest to P becomes the
// answer.
bool CModelEditEngine::PickPointOnCLine(const qorb::ZBaseMesh& mesh, CPoint point, const qorb::C3DLine& line,
                                        double size, Pnt3& out) {
    if (!m_pView) return false;
    qorb::cvector<qorb::_LineSegment> segments;
    qorb::cvector<int> faces;
    CollectVisibleSegments(mesh, point, line, segments, faces);
    m_pView->BeginPicking(point, size);
    for (int i = 0; i < int(segments.size()); ++i) {
        glLoadName(GLuint(i));
        pickdraw::Segment(segments[i].start, segments[i].end);
    }
    qorb::cvector<int> hits;
    if (!m_pView->EndPicking(hits) || hits[0] < 0 || hits[0] >= int(faces.size())) return false;
    Pnt3 P;
    GetPickedPointOnMeshFace(P, point.x, point.y, faces[hits[0]], mesh);
    double best = 1e6;
    bool found = false;
    for (int h : hits) {
        if (h < 0 || h >= int(segments.size())) continue;
        const Pnt3 &A = segments[h].start, &B = segments[h].end;
        const double L = (B - A).GetLength();
        // A stretch without length gets a zero direction, which puts its foot on A instead of
        // dividing by zero.
        const Pnt3 u = L > 0 ? (B - A) * (1.0 / L) : Pnt3(0, 0, 0);
        const Pnt3 F = A + u * (P - A).dotmultiple(u);
        // Never onto an end itself: the point must stay inside the stretch.
        Pnt3 c = F;
        // The inset is 1 percent of a stretch of length 1 or more and a fixed 0.02 below that. A
        // stretch of 10 stops 0.1 before B, one of 0.5 stops 0.02 before it.
        if (L <= (F - A).GetLength() || (F - B).GetLength() < 0.01) c = B - u * (L >= 1.0 ? 0.01 * L : 0.02);
        else if ((F - B).GetLength() > L || (F - A).GetLength() < 0.01) c = A + u * (L >= 1.0 ? 0.01 * L : 0.02);
        const double d = (c - P).GetLength();
        if (d < best) {
            best = d;
            out = c;
            found = true;
        }
    }
    return found;
}
