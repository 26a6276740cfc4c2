// Curvature of the model surface, warp, weft and principal tension of the flattened pattern, and the
// central face of a piece.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"
#include "platform/Prompt.h"

namespace qorb {

namespace {

constexpr double kAxisTol = 1e-6;

// Running mean of one group of edges.
struct Mean {
    double sum = 0;
    int n = 0;
    void Add(double x) { sum += x, ++n; }
    double Get() const { return n ? sum / n : 0.0; }
};

double CosTo(const Pnt3& d, const Pnt3& axis) { return std::cos(ComputeAngleOf2Vectors(d, axis)); }

// |angle defect| / 2 pi, negative where the vertex lies below its neighbours along its normal.
double SignedDefect(const CToyMesh& m, int v) {
    const ZVert& vert = m.GetV(v);
    double s = 0;
    for (int f : vert.AdjF()) s += m.GetOriAngleOfOneVertex(f, v);
    double k = std::fabs((2 * M_PI - s) / (2 * M_PI));
    Pnt3 S;
    for (int e : vert.AdjE()) {
        Pnt3 u = m.GetV(m.GetE(e).Other(v)).Co3d() - vert.Co3d();
        double l = u.GetLength();
        if (l > 0) S += u / l;  // a zero-length edge has no direction
    }
    return S.dotmultiple(vert.Normal()) > 0 ? -k : k;
}

// Warp (axis 1, along y) or weft (axis 0, along x): the mean strain-weighted cosine of the edges on
// the positive side against the positive axis and of those on the negative side against the
// negative axis, then one smoothing step.
void AxisTension(CToyMesh& m, int axis) {
    if (!m.IsEdgeLengthComputed()) m.ComputeEdgeLenAfterUnwrapping();
    const Pnt3 pos = axis == 1 ? Pnt3(0, 1, 0) : Pnt3(1, 0, 0);
    const Pnt3 neg = pos * -1.0;
    std::vector<double> value(size_t(m.GetVSize()), 0.0);
    for (int v = 0; v < m.GetVSize(); ++v) {
        const ZVert& vert = m.GetV(v);
        const Pnt3& P = vert.Co2d();
        Mean up, down;
        for (int e : vert.AdjE()) {
            const ZEdge& edge = m.GetE(e);
            Pnt3 d = m.GetV(edge.Other(v)).Co2d() - P;
            double k = d[axis];
            if (k > kAxisTol) up.Add(CosTo(d, pos) * m.GetDeformValOfEdge(edge));
            else if (k < -kAxisTol) down.Add(CosTo(d, neg) * m.GetDeformValOfEdge(edge));
        }
        value[size_t(v)] = !up.n ? 0.0 : (!down.n ? up.Get() : (up.Get() + down.Get()) / 2);
    }
    for (int v = 0; v < m.GetVSize(); ++v) m.GetV(v).GetDeformation() = value[size_t(v)];
    m.AdjustDeformation();
    m.m_bDeformValCalculated = true;
}

// Warp and weft (each smoothed) and the shear of every vertex.
void TensionComponents(CToyMesh& m, std::vector<double>& warp, std::vector<double>& weft,
                       std::vector<double>& shear) {
    const size_t V = size_t(m.GetVSize());
    AxisTension(m, 1);
    warp.resize(V);
    for (size_t v = 0; v < V; ++v) warp[v] = m.GetV(int(v)).GetDeformation();
    AxisTension(m, 0);
    weft.resize(V);
    for (size_t v = 0; v < V; ++v) weft[v] = m.GetV(int(v)).GetDeformation();
    shear.assign(V, 0.0);
    const Pnt3 up(0, 1, 0), down(0, -1, 0), left(-1, 0, 0), right(1, 0, 0);
    for (int v = 0; v < int(V); ++v) {
        const ZVert& vert = m.GetV(v);
        const Pnt3& P = vert.Co2d();
        Mean A, B, C, E;
        for (int e : vert.AdjE()) {
            const ZEdge& edge = m.GetE(e);
            Pnt3 d = m.GetV(edge.Other(v)).Co2d() - P;
            double s = m.GetDeformValOfEdge(edge);
            if (d.x < -kAxisTol) A.Add(CosTo(d, up) * s);
            else if (d.x > kAxisTol) B.Add(CosTo(d, down) * s);
            if (d.y > kAxisTol) C.Add(CosTo(d, left) * s);
            else if (d.y < -kAxisTol) E.Add(CosTo(d, right) * s);
        }
        double t;
        if (!A.n) t = 0;
        else if (!B.n) t = A.Get();
        else if (!C.n) t = (A.Get() + B.Get()) / 2;
        else if (!E.n) t = (A.Get() + B.Get() + C.Get()) / 3;
        else t = (A.Get() + B.Get() + C.Get() + E.Get()) / 4;
        shear[size_t(v)] = t;
    }
}

}  // namespace

void CToyMesh::ComputeVertexCurvature() {
    SetBoundaryFlag(0, 0, 0);
    InitializeAllFaceAngles();
    const int V = GetVSize();
    for (int v = 0; v < V; ++v) m_vertices[v].GetCurvature() = 0;
    for (int v = 0; v < V; ++v) {
        const ZVert& vert = m_vertices[v];
        if (vert.IsOnBoundary() || vert.GetAdjFSize() == 1) continue;
        m_vertices[v].GetCurvature() = SignedDefect(*this, v);
    }
    // Outline vertices take the value of a near inner neighbour; lengths are the stored model lengths.
    for (int v = 0; v < V; ++v) {
        ZVert& vert = m_vertices[v];
        if (!vert.IsOnBoundary() || vert.GetAdjESize() <= 2) continue;
        double m = m_edges[vert.AdjE(0)].OriLen();
        for (int i = 1; i < vert.GetAdjESize(); ++i) {
            const ZEdge& e = m_edges[vert.AdjE(i)];
            int w = e.Other(v);
            if (e.OriLen() < m && !m_vertices[w].IsOnBoundary()) {
                vert.GetCurvature() = m_vertices[w].GetCurvature();
                m = e.OriLen();
            }
        }
    }
    for (int v = 0; v < V; ++v) {
        ZVert& vert = m_vertices[v];
        if (!vert.IsOnBoundary() || vert.GetAdjESize() != 2) continue;
        const ZEdge& e0 = m_edges[vert.AdjE(0)];
        const ZEdge& e1 = m_edges[vert.AdjE(1)];
        int w = e1.Other(v);
        if (e0.OriLen() > e1.OriLen() && m_vertices[w].IsOnBoundary())
            vert.GetCurvature() = m_vertices[w].GetCurvature();
    }
}

void CToyMesh::InitiateCurvature(bool afterFlattening) {
    if (m_faces.empty() || m_vertices.empty()) return;
    m_VertValues.resize(m_vertices.size());
    if (afterFlattening) DeformationAfterUnwrapping();
    else ComputeVertexCurvature();
    for (int v = 0; v < GetVSize(); ++v) m_VertValues[v] = m_vertices[v].GetCurvature();
    m_ValueMin = m_ValueMax = m_VertValues[0];
    for (double x : m_VertValues) {
        if (x < m_ValueMin) m_ValueMin = x;
        if (x > m_ValueMax) m_ValueMax = x;
    }
}

void CToyMesh::VertCurvatureColor(bool afterFlattening) {
    InitiateCurvature(afterFlattening);
    if (afterFlattening) VertColorCalAfterUnwrapping(false, 0, 0);
    else VertColorCalBeforUnwrapping();
    m_bDeformValCalculated = true;
}

void CToyMesh::ComputeWarpTension() {
    CWaitCursor wait;
    AxisTension(*this, 1);
}

void CToyMesh::ComputeWeftTension() {
    CWaitCursor wait;
    AxisTension(*this, 0);
}

void CToyMesh::GetPrincipalTension(double w, double f, double t, double& value, double& direction) {
    double c = (w + f) / 2, h = (f - w) / 2, r = std::sqrt(t * t + h * h);
    double s1 = c + r, s2 = c - r;
    bool second = std::fabs(s2) - std::fabs(s1) > 1e-6;
    value = second ? s2 : s1;
    // Equal warp and weft: the limit from the warp side, which the quarter turn below assumes; with
    // no shear either every direction is principal and 0 is taken.
    double den = f - w;
    double theta = 0;
    if (den != 0) theta = 0.5 * std::atan(-2 * t / den);
    else if (t != 0) theta = t > 0 ? M_PI / 4 : -M_PI / 4;
    if ((second && w < f) || (!second && w >= f)) theta += 1.5707963267948966;
    direction = theta;
}

void CToyMesh::ComputePrincipalTension() {
    CWaitCursor wait;
    m_TensionValues.resize(m_vertices.size());
    std::vector<double> w, f, t;
    TensionComponents(*this, w, f, t);
    for (int v = 0; v < GetVSize(); ++v)
        GetPrincipalTension(w[size_t(v)], f[size_t(v)], t[size_t(v)], m_vertices[v].GetDeformation(),
                            m_TensionValues[v]);
    AdjustDeformation();
}

void CToyMesh::ComputePrincipalTensionDir() {
    CWaitCursor wait;
    m_TensionValues.resize(m_vertices.size());
    std::vector<double> w, f, t;
    TensionComponents(*this, w, f, t);
    for (int v = 0; v < GetVSize(); ++v) {
        m_vertices[v].GetDeformation() = 0;
        double value;
        GetPrincipalTension(w[size_t(v)], f[size_t(v)], t[size_t(v)], value, m_TensionValues[v]);
    }
}

int CToyMesh::GetCentralTriFaceId() {
    SetBoundaryFlag(0, 0, 0);
    const int V = GetVSize();
    if (V == 0) return -1;
    std::vector<int> depth(size_t(V), -1);
    std::vector<int> layer;
    for (int v = 0; v < V; ++v)
        if (m_vertices[v].IsOnBoundary()) {
            depth[size_t(v)] = 0;
            layer.push_back(v);
        }
    // Layer by layer, each layer in vertex order: the last vertex given a depth is the one a pass over
    // all vertices per depth would remember.
    int last = 0;
    for (int d = 0; !layer.empty(); ++d) {
        std::vector<int> next;
        for (int v : layer)
            for (int e : m_vertices[v].AdjE()) {
                int w = m_edges[e].Other(v);
                if (depth[size_t(w)] != -1) continue;
                depth[size_t(w)] = d + 1;
                next.push_back(w);
                last = w;
            }
        std::sort(next.begin(), next.end());
        layer.swap(next);
    }
    int best = -1, bestSum = -1;
    for (int f : m_vertices[last].AdjF()) {
        if (f < 0 || f >= GetFSize()) continue;
        const ZFace& face = m_faces[f];
        int s = depth[size_t(face.GetIndex(0))] + depth[size_t(face.GetIndex(1))] + depth[size_t(face.GetIndex(2))];
        if (s > bestSum) {
            bestSum = s;
            best = f;
        }
    }
    return best;
}

}  // namespace qorb
