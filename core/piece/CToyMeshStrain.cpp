// Strain of a flattened piece against its model, the colour scales of strain and curvature, and a few
// small helpers of the same analysis.
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

namespace {

constexpr double kFloatMax = 3.4028234663852886e38;  // the largest single-precision number

// A ratio of lengths clamped to [-bound, bound]; 0/0 (two zero lengths) counts as no change.
double ClampedRatio(double num, double den, double bound) {
    double x = num / den;
    if (std::isnan(x)) return 0;
    return x < -bound ? -bound : (x > bound ? bound : x);
}

void SetColor(ZVert& v, double r, double g, double b) {
    v.DeformationColor().Set(float(r), float(g), float(b), 1.0f);
}

// One smoothing step from the values before it: each vertex gets 0.8 of the mean of its edges' other
// ends and 0.2 of its own; a vertex without edges has nothing to average and keeps its value.
// Gathered in one pass over the edges into arrays beside the vertex records, so that large pieces
// are not walked vertex by vertex through their edge lists.
void SmoothStep(const CToyMesh& m, const std::vector<double>& old, std::vector<double>& out) {
    const size_t V = old.size();
    std::vector<double> sum(V, 0.0);
    std::vector<int> count(V, 0);
    for (const ZEdge& e : m.m_edges) {
        const size_t a = size_t(e.GetIndex(0)), b = size_t(e.GetIndex(1));
        sum[a] += old[b];
        sum[b] += old[a];
        ++count[a];
        ++count[b];
    }
    out.resize(V);
    for (size_t i = 0; i < V; ++i) out[i] = count[i] ? 0.8 * (sum[i] / count[i]) + 0.2 * old[i] : old[i];
}

// |v / d|, 0 when d is 0: a zero span colours everything as its zero end.
double Share(double v, double d) {
    return d == 0 ? 0.0 : std::fabs(v / d);
}

}  // namespace

void CToyMesh::ComputeEdgeLenAfterUnwrapping() {
    double sum = 0;
    for (ZEdge& e : m_edges) {
        const ZVert& a = m_vertices[e.GetIndex(0)];
        const ZVert& b = m_vertices[e.GetIndex(1)];
        e.OriLen() = (a.Co3d() - b.Co3d()).GetLength();
        sum += e.OriLen();
        e.CurLen() = (a.Co2d() - b.Co2d()).GetLength();
    }
    m_edgeLengthComputed = true;
    // A mesh without edges has no mean length; 0 keeps every later comparison finite.
    m_averageEdgeLength = m_edges.empty() ? 0.0 : sum / double(m_edges.size());
    m_meanValid = true;
}

double CToyMesh::GetDeformValOfEdge(const ZEdge& edge) const {
    double bound = edge.CurLen() < m_averageEdgeLength / 5 ? 0.02 : 0.5;
    return ClampedRatio(edge.OriLen() - edge.CurLen(), edge.CurLen(), bound);
}

void CToyMesh::DeformationAfterUnwrapping() {
    if (!m_edgeLengthComputed) ComputeEdgeLenAfterUnwrapping();
    // The mean strain of each vertex's edges, gathered beside the vertex records.
    const size_t V = m_vertices.size();
    std::vector<double> mean(V, 0.0);
    std::vector<int> count(V, 0);
    const double shortEdge = m_averageEdgeLength / 5;
    for (const ZEdge& e : m_edges) {
        double d = ClampedRatio(e.CurLen() - e.OriLen(), e.OriLen(), e.OriLen() < shortEdge ? 0.02 : 0.5);
        const size_t a = size_t(e.GetIndex(0)), b = size_t(e.GetIndex(1));
        mean[a] += d;
        mean[b] += d;
        ++count[a];
        ++count[b];
    }
    m_DeformLabel.minStrain = 0;
    m_DeformLabel.maxStrain = 0;
    m_DeformLabel.valid = false;
    for (size_t i = 0; i < V; ++i)
        if (count[i]) mean[i] /= count[i];  // without edges it stays 0
    std::vector<double> smooth;
    SmoothStep(*this, mean, smooth);

    // The extremes (from 0, so the minimum is never above 0 and the maximum never below) and the
    // lowest outline vertex, which anchors the label.
    double lo = 0, hi = 0;
    int lowest = -1;
    double lowestY = 1000000.0;
    for (int i = 0; i < GetVSize(); ++i) {
        ZVert& v = m_vertices[i];
        const double x = smooth[size_t(i)];
        v.GetDeformation() = x;
        if (x < lo) lo = x;
        if (x > hi) hi = x;
        if (v.IsOnBoundary() && v.Co2d().y < lowestY) {
            lowestY = v.Co2d().y;
            lowest = i;
        }
    }
    m_DeformLabel.minStrain = lo;
    m_DeformLabel.maxStrain = hi;

    // The label sits at the bottom of the pattern, in the largest outline face of that vertex.
    int face = -1;
    if (lowest >= 0) {
        double best = 0;
        for (int f : m_vertices[lowest].AdjF()) {
            if (f < 0 || f >= GetFSize() || !m_faces[f].IsBoundary()) continue;
            const Pnt3& p0 = m_vertices[m_faces[f].GetIndex(0)].Co2d();
            const Pnt3& p1 = m_vertices[m_faces[f].GetIndex(1)].Co2d();
            const Pnt3& p2 = m_vertices[m_faces[f].GetIndex(2)].Co2d();
            double area = std::fabs((p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x));
            if (face < 0 || area > best) {
                best = area;
                face = f;
            }
        }
    }
    if (face >= 0) {
        Pnt4 r = GetRect();  // left, top, right, bottom
        Pnt3 anchor(r.x + (r.z - r.x) / 5, r.w, 10.0);
        double w0, w1, w2;
        Get2DBaryInfo(anchor, face, w0, w1, w2);
        double s = w0 + w1 + w2;
        if (s != 0) {
            w0 /= s;
            w1 /= s;
            w2 /= s;
        }
        m_DeformLabel.faceId = face;
        m_DeformLabel.bary = Pnt3(w0, w1, w2);
        char text[128];
        std::snprintf(text, sizeof text, "%.2f%% ~ +%.2f%%", lo * 100, hi * 100);
        m_DeformLabel.label = String(text);
        m_DeformLabel.valid = true;
    }
    m_bDeformValCalculated = true;
}

void CToyMesh::AdjustDeformation() {
    std::vector<double> old(m_vertices.size()), smooth;
    for (size_t i = 0; i < old.size(); ++i) old[i] = m_vertices[int(i)].GetDeformation();
    SmoothStep(*this, old, smooth);
    for (size_t i = 0; i < old.size(); ++i) m_vertices[int(i)].GetDeformation() = smooth[i];
}

double CToyMesh::GetMaxDeformVal() const {
    if (m_vertices.empty()) return 0;
    double m = -kFloatMax;
    for (const ZVert& v : m_vertices)
        if (v.GetDeformation() > m) m = v.GetDeformation();
    return m;
}

double CToyMesh::GetMinDeformVal() const {
    if (m_vertices.empty()) return 0;
    double m = kFloatMax;
    for (const ZVert& v : m_vertices)
        if (v.GetDeformation() < m) m = v.GetDeformation();
    return m;
}

void CToyMesh::VertColorCalBeforUnwrapping() {
    // In place, so neighbours earlier in the order already carry their new value.
    for (int i = 0; i < GetVSize(); ++i) {
        ZVert& v = m_vertices[i];
        if (v.GetAdjESize() == 0) continue;
        double sum = 0;
        for (int e : v.AdjE()) sum += m_vertices[m_edges[e].Other(i)].GetCurvature();
        v.GetCurvature() = 0.5 * v.GetCurvature() + 0.5 * sum / v.GetAdjESize();
    }
    const double T = double(0.03f);
    for (ZVert& v : m_vertices) {
        double k = v.GetCurvature();
        if (k > T) SetColor(v, 1, 0, 0);
        else if (k >= 0) SetColor(v, k / T, 1 - k / T, 0);
        else if (k >= -T) SetColor(v, 0, 1 - std::fabs(k) / T, std::fabs(k) / T);
        else SetColor(v, 0, 0, 1);
    }
}

void CToyMesh::VertColorCalAfterUnwrapping(bool useLimits, double lower, double upper) {
    const double T = double(0.12f);
    for (ZVert& v : m_vertices) {
        double d = v.GetDeformation();
        double t = std::fabs(d / T);
        if (d > T) SetColor(v, 0, 0, 1);
        else if (d >= 0) {
            if (useLimits && d >= upper) SetColor(v, 0, 0, 1);
            else SetColor(v, 1 - t, 1 - t, 1);
        } else if (d >= -T) {
            if (useLimits && d <= lower) SetColor(v, 1, 0, 0);
            else SetColor(v, 1, 1 - t, 1 - t);
        } else SetColor(v, 1, 0, 0);
    }
}

void CToyMesh::VertColorCalAfterUnwrapping(double minimum, double maximum, bool useLimits, double lower,
                                           double upper) {
    const double hu = upper / 2, hl = lower / 2;
    for (ZVert& v : m_vertices) {
        double d = v.GetDeformation();
        if (d >= 0) {
            if (!useLimits) {
                double t = Share(d, std::fabs(maximum));
                SetColor(v, 1 - t, 1 - t, 1);
            } else if (d >= upper) {
                SetColor(v, 0, 0, 1);
            } else if (d >= hu) {
                double t = Share(d - hu, hu);
                SetColor(v, 0, 1 - t, 1);
            } else {
                double t = Share(d, std::fabs(hu));
                SetColor(v, 1 - t, 1, 1);
            }
        } else {
            if (!useLimits) {
                double t = Share(d, std::fabs(minimum));
                SetColor(v, 1, 1 - t, 1 - t);
            } else if (d <= lower) {
                SetColor(v, 1, 0, 0);
            } else if (d <= hl) {
                double t = Share(d - hl, hl);
                SetColor(v, 1, 1 - t, 0);
            } else {
                double t = Share(d, std::fabs(hl));
                SetColor(v, 1, 1, 1 - t);
            }
        }
    }
}

void CToyMesh::CalCuvatureForVert() {
    if (!m_boundaryFlagSet) SetBoundaryFlag(0, 0, 0);
    if (!m_angleInitialized) InitializeAllFaceAngles();
    for (ZVert& v : m_vertices) v.GetCurvature() = 0;
    for (int i = 0; i < GetVSize(); ++i) {
        ZVert& v = m_vertices[i];
        if (!v.IsOnBoundary()) continue;
        double s = 0;
        for (int f : v.AdjF()) s += GetInitialAngleInFace(f, i);
        v.GetCurvature() = std::fabs(2 * M_PI - s);
    }
}

void CToyMesh::AdjustOddCurvature() {
    if (m_vertices.empty()) return;
    double m = 0;
    for (const ZVert& v : m_vertices) m += std::fabs(v.GetCurvature());
    m /= double(m_vertices.size());
    for (int i = 0; i < GetVSize(); ++i) {
        ZVert& v = m_vertices[i];
        if (std::fabs(std::fabs(v.GetCurvature()) - m) <= 10 || v.GetAdjESize() == 0) continue;
        double sum = 0;
        for (int e : v.AdjE()) sum += m_vertices[m_edges[e].Other(i)].GetCurvature();
        v.GetCurvature() = sum / v.GetAdjESize();
    }
}

bool CToyMesh::AdjustAdjacentPts(const cvector<Pnt3>& vectors, const ZVert&) const {
    if (vectors.empty()) return true;
    double shortest = kFloatMax, longest = 0;
    for (const Pnt3& p : vectors) {
        double l = p.GetLength();
        if (l < 0.01) return false;
        if (l < shortest) shortest = l;
        if (l > longest) longest = l;
    }
    return shortest >= longest / 10;
}

double CToyMesh::SetSpringParamForMaterialReflect(const Pnt3& dir, double p0, double p1, double p2,
                                                  double p3) const {
    double len = dir.GetLength();
    if (len == 0) return p0;
    double c = dir.x / len;
    double a = std::acos(c < -1 ? -1 : (c > 1 ? 1 : c));
    const double q = M_PI / 4;
    if (a < q) return (q - a) / q * p0 + a / q * p2;
    if (a < 2 * q) return (a - q) / q * p1 + (2 * q - a) / q * p2;
    if (a < 3 * q) return (a - 2 * q) / q * p3 + (3 * q - a) / q * p1;
    return (a - 3 * q) / q * p0 + (M_PI - a) / q * p3;
}

}  // namespace qorb
