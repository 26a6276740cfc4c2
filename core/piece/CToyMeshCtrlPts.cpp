// The control points of a piece's 2D splines drawn in the pattern view.
#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "core/draw/GLDraw.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

namespace {

constexpr int kSeamBoundaryMd = 2;
constexpr double kLift = 15;  // above the pattern's lines

// Spheres at every control point, or at the first and the last.
void DrawPoints(const CSpline& s, double radius, bool all) {
    // An empty spline draws nothing, and a one-point spline is drawn once although its first and
    // last point are the same.
    const int n = s.GetCtrlPtCount();
    auto draw = [&](int k) {
        const Pnt3& p = s.p(k);
        // The lift goes into a temporary point, so the stored control point keeps its height.
        DrawPoint(Pnt3(p.x, p.y, p.z + kLift), radius);
    };
    if (all) {
        for (int k = 0; k < n; ++k) draw(k);
    } else if (n > 0) {
        draw(0);
        if (n > 1) draw(n - 1);
    }
}

}  // namespace

void CToyMesh::DrawCtrlPtsOfMs(bool withSeam, double size, bool all) const {
    glPointSize(float(size));
    glColor3d(0.5, 0.3, 0.1);
    for (const CSpline& s : m_SplineVarray)
        if (withSeam || s.GetSplineGenerateMd() != kSeamBoundaryMd) DrawPoints(s, size, all);
}

void CToyMesh::DrawCtrlPtsOfMs(bool withSeam, double size, const cvector<int>& a, const cvector<int>& b,
                               bool all) const {
    const int n = GetSplineSize();
    // Flags instead of direct drawing make an index that occurs twice, or in both lists, count
    // once, and indices outside the splines are dropped. Drawing then follows spline order, not
    // list order.
    std::vector<bool> listed(unsigned(n), false);
    for (const cvector<int>* list : {&a, &b})
        for (int i : *list)
            if (i >= 0 && i < n) listed[unsigned(i)] = true;
    glColor3d(0.5, 0.3, 0.1);
    for (int i = 0; i < n; ++i) {
        const CSpline& s = m_SplineVarray[i];
        if (!listed[unsigned(i)] || (!withSeam && s.GetSplineGenerateMd() == kSeamBoundaryMd)) continue;
        DrawPoints(s, size, all);
        glColor3d(0, 0, 1);
        if (i >= GetLineSize()) continue;
        const CLineArray2D& line = m_LineArr[i];
        // A line cut into n divisions has n - 1 inner division points, so 4 divisions give 3
        // marks. The stored points cap the number, and zero divisions give -1 and no mark.
        const int marks = std::min(line.divisions - 1, int(line.divPoints.size()));
        for (int k = 0; k < marks; ++k) DrawRect(line.divPoints[k], 0.75 * size);
    }
}

void CToyMesh::DrawCtrlPtsOfMs(bool withSeam, double size, unsigned long colour, bool all) const {
    // This overload puts the current colour back at the end, so the caller's colour survives the
    // call.
    GLfloat saved[4] = {1, 1, 1, 1};
    glGetFloatv(GL_CURRENT_COLOR, saved);
    glPointSize(float(size));
    // Red sits in the lowest byte: 0xFF8000 gives red 0, green 128 / 255, about 0.5, and blue 1.
    glColor3d((colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, ((colour >> 16) & 0xFF) / 255.0);
    for (const CSpline& s : m_SplineVarray)
        if (withSeam || s.GetSplineGenerateMd() != kSeamBoundaryMd) DrawPoints(s, 5, all);
    glColor4fv(saved);
}

}  // namespace qorb
