// The boundary of a flattened piece as closed 2D polygons, resampled to an even step.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/flatten/CUnwrapMesh.h"
#include "core/mesh/GeoAngles.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"

namespace qorb {

namespace {

constexpr const char* kCheckMeshOrSeams = platform::TrNoop("网格或缝合线可能不正确，请检查！");
constexpr double kPi = 3.14159265358979323846;

double Dist2Sq(const Pnt3& a, const Pnt3& b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

// The turn at the loop's topmost point: (m - prev) x (next - m), with prev and next the nearest
// points on either side that do not coincide with it. False when all of them coincide (the last
// point tried is used then).
bool TurnAtTop(const cvector<Pnt3>& loop, double& turn) {
    const int n = int(loop.size());
    int m = 0;
    for (int i = 1; i < n; ++i)
        if (loop[i].y > loop[m].y) m = i;
    const Pnt3& M = loop[m];
    bool distinct = true;
    int prev = (m - 1 + n) % n, next = (m + 1) % n;
    while (Dist2Sq(loop[prev], M) <= 1e-12) {
        const int further = (prev - 1 + n) % n;
        if (further == m) {
            distinct = false;
            break;
        }
        prev = further;
    }
    while (Dist2Sq(loop[next], M) <= 1e-12) {
        const int further = (next + 1) % n;
        if (further == m) {
            distinct = false;
            break;
        }
        next = further;
    }
    const Pnt3 &P = loop[prev], &N = loop[next];
    turn = (M.x - P.x) * (N.y - M.y) - (M.y - P.y) * (N.x - M.x);
    return distinct;
}

// The loop's points about step apart: spikes, near duplicates and short, nearly straight steps go.
cvector<Pnt3> Resample(const cvector<Pnt3>& loop, double step) {
    cvector<Pnt3> out;
    const int n = int(loop.size());
    if (n == 0) return out;
    out.push_back(loop[0]);
    Pnt3 prev = loop[0];
    for (int i = 1; i < n; ++i) {
        const Pnt3& N = loop[i];
        const Pnt3& next = loop[(i + 1) % n];
        const double d = std::sqrt(Dist2Sq(N, prev));
        const double alpha = ComputeAngleOf2Vectors(prev - N, next - N);
        if (alpha < kPi / 20 || d < 0.02 * step || (d < 0.25 * step && alpha > 0.8 * kPi)) continue;
        const int k = int(std::floor(d / step + 1));
        for (int j = 1; j <= k; ++j) out.push_back(j == k ? N : prev + (N - prev) * (double(j) / k));
        prev = N;
    }
    return out;
}

}  // namespace

void CUnwrapMesh::GetLoops(double step, int& outerIndex, cvector<cvector<Pnt3>>& loops) {
    outerIndex = 0;
    if (!(step > 0) || !std::isfinite(step)) return;
    const cvector<IntVec2>& edges = BoundaryLoopEdges();

    // Chain the edges into loops of vertex ids: each edge adds its end that the loop does not end
    // on yet; a loop closes when that end is its start vertex. An edge that does not touch the
    // loop's last vertex starts a new loop.
    std::vector<std::vector<int>> chains;
    bool open = false;
    int start = -1;
    for (unsigned i = 0; i < edges.size(); ++i) {
        const int id = edges[int(i)].x;
        if (id < 0 || id >= GetESize()) continue;
        const int p = GetE(id).p(0), q = GetE(id).p(1);
        if (open) {
            std::vector<int>& chain = chains.back();
            const int last = chain.back();
            if (chain.size() == 2 && last != p && last != q && (chain[0] == p || chain[0] == q)) {
                // The first edge ran the other way.
                std::swap(chain[0], chain[1]);
                start = chain[0];
            }
            const int tail = chain.back();
            if (tail == p || tail == q) {
                const int v = tail == p ? q : p;
                if (v == start) open = false;
                else chain.push_back(v);
                continue;
            }
        }
        chains.push_back({q, p});
        start = q;
        open = true;
    }

    cvector<cvector<Pnt3>> rings;
    for (const std::vector<int>& chain : chains) {
        cvector<Pnt3> ring;
        for (int v : chain) ring.push_back(GetV(v).Co2d());
        rings.push_back(ring);
    }
    if (rings.empty()) return;
    int outer = 0;
    double top = -1e6;
    for (int l = 0; l < int(rings.size()); ++l)
        for (const Pnt3& p : rings[l])
            if (p.y > top) {
                top = p.y;
                outer = l;
            }
    for (int l = 0; l < int(rings.size()); ++l) {
        double turn = 0;
        if (!TurnAtTop(rings[l], turn)) platform::MessageBox(platform::Tr(kCheckMeshOrSeams), nullptr, MB_OK);
        if ((l == outer && turn < 0) || (l != outer && turn > 0)) std::reverse(rings[l].begin(), rings[l].end());
    }
    if (outer != 0) std::swap(rings[0], rings[outer]);
    for (const cvector<Pnt3>& ring : rings) loops.push_back(Resample(ring, step));
}

}  // namespace qorb
