// Picking the marks and direction arrows of a piece: marks through the selection buffer, arrow ends
// by their distance on the screen, arrow bodies by their head and trunk.
#include <GL/gl.h>

#include "core/geometry/Distance.h"
#include "core/mesh/GeoAngles.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/view3d/ModelView.h"

using qorb::Pnt3;

namespace {

constexpr double kTinyPick = 0.001;

bool Usable(const qorb::CToyMesh* piece) { return piece && piece->GetFSize() > 0 && !piece->m_Arrows.empty(); }

} // namespace

// The index of a mark in m_MarkPts is loaded as its selection name, so the hit that comes back is
// that index. Nothing here tests which way a mark faces.
int CModelEditEngine::PickMarkPoint(CPoint point, const qorb::CToyMesh& piece) {
    if (piece.m_MarkPts.empty() || !m_pView) return -1;
    m_pView->BeginPicking(point, kTinyPick);
    for (int i = 0; i < int(piece.m_MarkPts.size()); ++i) {
        const qorb::CMarkPoint& mark = piece.m_MarkPts[i];
        glLoadName(GLuint(i));
        // Kind 1 is drawn as a filled polygon over control points 1 to 8, so a click inside the
        // outline hits it as well as one on its rim. The list must therefore hold at least nine
        // points, since slot 0 is skipped.
        if (mark.kind == 1) {
            glBegin(GL_POLYGON);
            for (int j = 1; j <= 8; ++j) glVertex3d(mark.ctrlPts[j].x, mark.ctrlPts[j].y, mark.ctrlPts[j].z);
            glEnd();
        } else {
            m_pView->DrawMarkPoint(mark);
        }
    }
    const int hit = m_pView->EndPicking();
    // A result of -2 is no mark index, so the caller gets it as -1 like any other miss.
    return hit == -2 ? -1 : hit;
}

// Compares screen distances instead of running a selection pass. The first arrow in list order
// with an end in reach wins, end 0 before end 1, even if a later arrow lies closer.
bool CModelEditEngine::PickArrowEnd(int x, int y, const qorb::CToyMesh* piece, int& arrow, int& end) {
    arrow = end = -1;
    // BeginViewScene stands last so that a failed check leaves no scene open. From here on there
    // must be no early return before EndViewScene.
    if (!Usable(piece) || !m_pView || !BeginViewScene()) return false;
    const Pnt3& dir = m_pView->GetViewDirection();
    const double reach = m_pickDist * m_pickDist;
    auto within = [&](const Pnt3& p, int face) {
        if (face < 0 || face >= piece->GetFSize() || !IsSharpAngleOf2Vectors(piece->GetF(face).Normal(), dir)) return false;
        int px = 0, py = 0;
        double depth = 0;
        m_pView->GetGL().Conv3Dto2D(&px, &py, &depth, &p);
        const double dx = px - x, dy = py - y;
        // Squares are compared, which saves the root. With m_pickDist at 5, an offset of (3, 4)
        // gives 25 against a reach of 25 and still counts.
        return dx * dx + dy * dy <= reach;
    };
    for (int i = 0; i < int(piece->m_Arrows.size()) && arrow < 0; ++i) {
        const qorb::CGline& a = piece->m_Arrows[i];
        // Vertical arrows have no ends to pick here; PickArrowHandle can still return them as a
        // body.
        if (a.kind == qorb::CGline::kBoundVertical || a.kind == qorb::CGline::kInnerVertical) continue;
        if (within(a.endPts[0], a.endFaces[0])) {
            arrow = i;
            end = 0;
        } else if (within(a.endPts[1], a.endFaces[1])) {
            arrow = i;
            end = 1;
        }
    }
    EndViewScene();
    return arrow >= 0;
}

// Ends take precedence: PickArrowEnd answers with part 0 or 1, and only when it finds nothing are
// the bodies tried, which answer with part 2.
bool CModelEditEngine::PickArrowHandle(int x, int y, const qorb::CToyMesh* piece, int& arrow, int& part) {
    arrow = part = -1;
    if (!Usable(piece) || !m_pView) return false;
    if (PickArrowEnd(x, y, piece, arrow, part)) return true;
    const Pnt3& dir = m_pView->GetViewDirection();
    auto facing = [&](int face) {
        return face >= 0 && face < piece->GetFSize() && IsSharpAngleOf2Vectors(piece->GetF(face).Normal(), dir);
    };
    for (int i = 0; i < int(piece->m_Arrows.size()) && arrow < 0; ++i) {
        const qorb::CGline& a = piece->m_Arrows[i];
        if (!facing(a.endFaces[1]) || !piece->GetF(a.endFaces[1]).GetVisible()) continue;
        if (!BeginViewScene()) return false;
        int px = 0, py = 0;
        double depth = 0;
        m_pView->GetGL().Conv3Dto2D(&px, &py, &depth, &a.endPts[1]);
        EndViewScene();
        const double dx = px - x, dy = py - y;
        // The same distance test as in PickArrowEnd, needed for the vertical arrows that function
        // skips. Such a hit is reported as part 2.
        if (dx * dx + dy * dy <= m_pickDist * m_pickDist) {
            arrow = i;
            break;
        }
        // The head: its two points, a missing one replaced by the foot of the other on the axis.
        const bool h1 = a.endFaces[2] != -1, h2 = a.endFaces[3] != -1;
        if (!h1 && !h2) continue;
        const Pnt3 q1 = h1 ? a.endPts[2] : GetMappedPtOnLine(a.endPts[3], a.endPts[0], a.endPts[1]);
        const Pnt3 q2 = h2 ? a.endPts[3] : GetMappedPtOnLine(a.endPts[2], a.endPts[0], a.endPts[1]);
        // Each arrow has a pass of its own, so the loop stops at the first arrow hit in list order
        // and depth between arrows plays no part.
        m_pView->BeginPicking(CPoint(x, y), m_pickDist);
        glLoadName(GLuint(i));
        glBegin(GL_TRIANGLES);
        for (const Pnt3* p : {&a.endPts[1], &q1, &q2}) glVertex3d(p->x, p->y, p->z);
        glEnd();
        const qorb::cvector<Pnt3>& trunk = a.partPts[0];
        const qorb::cvector<int>& faces = a.partFaces[0];
        glBegin(GL_LINES);
        // The face stored with the far point of a stretch decides whether it is drawn. Both lists
        // bound the loop because their lengths may differ.
        for (int k = 0; k + 1 < int(trunk.size()) && k + 1 < int(faces.size()); ++k) {
            if (!facing(faces[k + 1])) continue;
            glVertex3d(trunk[k].x, trunk[k].y, trunk[k].z);
            glVertex3d(trunk[k + 1].x, trunk[k + 1].y, trunk[k + 1].z);
        }
        glEnd();
        if (m_pView->EndPicking() >= 0) arrow = i;
    }
    if (arrow < 0) return false;
    part = 2;
    return true;
}
