// The default tool's own picks of the 2D engine: the text-selection reset, the hit test of a seam-chart
// pattern, the knife pleats and the button holes. Each pick is a selection pass through the view; a
// pass draws only the segments that can reach the pick square.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "core/pattern/CPattern.h"
#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatEditEngine.h"
#include "ui/view2d/PatView.h"

namespace {

// A row read from a file may claim any count; the button-hole dialog accepts no more than this.
constexpr int kMaxHolesInRow = 10000;

bool Meets(double x0, double y0, double x1, double y1, const CPiecePickIndex::Box& sq) {
    const CPiecePickIndex::Box b{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    return b.Meets(sq);
}

} // namespace

void CPatEditEngine::ClearSelTexts() {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return;
    for (int i = 0; i < model->GetUnwrappedMeshSize(); ++i)
        if (qorb::CToyMesh* piece = model->GetUnwrappedMesh(i))
            for (qorb::C2DText& t : piece->m_Texts) t.SetSelected(false);
}

bool CPatEditEngine::IsPatternPicked(qorb::Pnt3 point, qorb::CPattern pattern) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    qorb::CToyMesh* piece = model ? model->GetZMeshFromPatternID(pattern.m_MeshId) : nullptr;
    if (!piece) return false;
    const int face = pattern.m_LocFaceId;
    if (face < 0 || face >= piece->GetFSize()) return pattern.IsPicked(point);
    if (!pattern.IsPicked(point) || !m_pView || !m_pView->GetGL().Initialized()) return false;
    // The point's place in the pattern's reference face, carried over to the same face of the piece.
    double u = 0, v = 0, w = 0;
    pattern.Get3DBaryInfo(point, pattern.m_LocPts, u, v, w);
    const qorb::ZFace& f = piece->GetF(face);
    const int nv = piece->GetVSize();
    qorb::Pnt3 q;
    const double weights[3] = {u, v, w};
    for (int k = 0; k < 3; ++k) {
        const int vi = f.GetIndex(k);
        if (vi < 0 || vi >= nv) return false;
        q += weights[k] * piece->GetV(vi).Co2d();
    }
    q.z = 0;
    Cgl& gl = m_pView->GetGL();
    qorb::Pnt3 win;
    gl.BeginScene();
    m_pView->SetProjection();
    const int inView = gl.Conv3Dto2D(&win, &q);
    gl.EndScene();
    if (!inView || !std::isfinite(win.x) || !std::isfinite(win.y)) return false;
    return PickPieceFace(CPoint(int(std::lround(win.x)), int(std::lround(win.y))), piece) >= 0;
}

int CPatEditEngine::PickWrinkle(CPoint point, qorb::CToyMesh* piece) {
    if (!piece || !m_pDoc || !m_pView || !m_pDoc->IsLayerShow(piece->GetUnwrappedMeshLayerId()) ||
        piece->m_Wrinkles.empty())
        return -1;
    const double tolerance = m_pDoc->GetPickRange();
    CPiecePickIndex::Box sq;
    const bool cull = m_bPickCull && PickSquare(point, tolerance, 1.0, sq);
    // Names run on from pleat to pleat, so each segment's name is its own even when the pleats have
    // different segment counts; the pleat of a name is the first whose last name is not below it.
    std::vector<int> lastNames;
    lastNames.reserve(piece->m_Wrinkles.size());
    int next = 0;
    m_pView->BeginPicking(point, tolerance);
    glLineWidth(1.0f);
    for (const qorb::CWrinkle& w : piece->m_Wrinkles) {
        // A record read from a file may hold lists of different lengths: only paired points make segments.
        const int n = int(std::min(w.firstEnds.size(), w.secondEnds.size()));
        for (int j = 0; j < n; ++j, ++next) {
            const qorb::Pnt3 &a = w.firstEnds[unsigned(j)], &b = w.secondEnds[unsigned(j)];
            if (cull && !Meets(a.x, a.y, b.x, b.y, sq)) continue;
            glLoadName(GLuint(next));
            glBegin(GL_LINES);
            glVertex3d(a.x, a.y, 0);
            glVertex3d(b.x, b.y, 0);
            glEnd();
        }
        lastNames.push_back(next - 1);
    }
    const int hit = m_pView->EndPicking_Plane();
    if (hit < 0) return -1;
    for (size_t i = 0; i < lastNames.size(); ++i)
        if (lastNames[i] >= hit) return int(i);
    return -1;
}

int CPatEditEngine::PickBtnHole(CPoint point, qorb::CToyMesh* piece) {
    if (!piece || !m_pDoc || !m_pView || !m_pDoc->IsLayerShow(piece->GetUnwrappedMeshLayerId())) return -1;
    GLfloat savedWidth = 1.0f;
    CPiecePickIndex::Box sq;
    const bool cull = m_bPickCull && PickSquare(point, m_dPickSize, 1.2 * m_dPickSize, sq);
    m_pView->BeginPicking(point, m_dPickSize);
    glGetFloatv(GL_LINE_WIDTH, &savedWidth);
    glLineWidth(GLfloat(1.2 * m_dPickSize));
    for (unsigned i = 0; i < piece->m_ButtonHoles.size(); ++i) {
        const qorb::_ButtonHole& h = piece->m_ButtonHoles[i];
        if (h.kind != 1) continue;
        const double x = h.position.x, y = h.position.y;
        const double x0 = x - h.holeOffset, x1 = x0 + h.holeLength, half = h.holeWidth / 2.0;
        // The slit, then the bars across its two ends, in the hole's own frame.
        qorb::Pnt3 p[6] = {{x0, y, 0}, {x1, y, 0}, {x0, y - half, 0}, {x0, y + half, 0}, {x1, y - half, 0}, {x1, y + half, 0}};
        const double a = h.angle * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
        for (qorb::Pnt3& q : p) {
            const double dx = q.x - x, dy = q.y - y;
            q = qorb::Pnt3(x + dx * c - dy * s, y + dx * s + dy * c, 0);
        }
        glLoadName(GLuint(i));
        const int count = std::min(h.count, kMaxHolesInRow);
        for (int r = 0; r < count; ++r) {
            glBegin(GL_LINES);
            for (int k = 0; k < 6; k += 2) {
                if (cull && !Meets(p[k].x, p[k].y, p[k + 1].x, p[k + 1].y, sq)) continue;
                glVertex3d(p[k].x, p[k].y, 0);
                glVertex3d(p[k + 1].x, p[k + 1].y, 0);
            }
            glEnd();
            for (qorb::Pnt3& q : p) q += h.step;
        }
    }
    glLineWidth(savedWidth);
    return m_pView->EndPicking_Plane();
}
