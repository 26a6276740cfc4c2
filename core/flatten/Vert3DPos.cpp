// 3D positions of 2D points of a flattened piece.
#include "core/flatten/Vert3DPos.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "core/geometry/Distance.h"
#include "core/geometry/PointIn.h"
#include "core/mesh/GeoAngles.h"

using qorb::CToyMesh;
using qorb::Pnt3;
using qorb::Pnt4;

namespace {

// Smallest 2D corner angle, in radians, that a face must have before a point outside it may be
// placed through it. A very thin face turns a small 2D offset into a large 3D one.
constexpr float kGoodFaceAngle = 0.13089969f;  // 7.5 degrees
// Stricter than kGoodFaceAngle, and used only when the search falls back on the faces around the
// nearest vertex.
constexpr double kWellShaped = 0.5235987755982988;  // 30 degrees

const Pnt3& P2(const CToyMesh& m, int v) { return m.GetV(v).Co2d(); }

float SmallestAngle2D(const CToyMesh& m, int f) {
    const qorb::ZFace& face = m.GetF(f);
    float smallest = std::numeric_limits<float>::max();
    for (int i = 0; i < 3; ++i) {
        const Pnt3& v = P2(m, face.p(i));
        const float a = float(ComputeAngleOf2Vectors(P2(m, face.p((i + 1) % 3)) - v, P2(m, face.p((i + 2) % 3)) - v));
        smallest = std::min(smallest, a);
    }
    return smallest;
}

// Computes P's barycentric weights from the 2D corners and applies them to the 3D corners of the
// same face. Weights (0.5, 0.5, 0), for example, give the 3D midpoint of corners 0 and 1.
Pnt3 Through(const CToyMesh& m, int f, const Pnt3& P) {
    const qorb::ZFace& face = m.GetF(f);
    const Pnt3 w = GetBaryCoordInTriangle(P, P2(m, face.p(0)), P2(m, face.p(1)), P2(m, face.p(2)));
    return m.GetV(face.p(0)).Co3d() * w.x + m.GetV(face.p(1)).Co3d() * w.y + m.GetV(face.p(2)).Co3d() * w.z;
}

// The borders count as inside, so a point on an edge shared by two faces is a candidate of both.
bool InRect(const Pnt4& r, const Pnt3& P) { return P.x >= r.x && P.x <= r.z && P.y >= r.y && P.y <= r.w; }

// The faces' rectangles, and a uniform grid over them (and over the vertices) so that a point
// meets only the faces and vertices of its own cell.
class PatternIndex {
public:
    explicit PatternIndex(const CToyMesh& m) : m_(m) {
        const int F = m.GetFSize(), V = m.GetVSize();
        rects_.reserve(size_t(F));
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300, span = 0;
        for (int f = 0; f < F; ++f) {
            rects_.push_back(GetTriRect(m, f));
            const Pnt4& r = rects_.back();
            span += (r.z - r.x) + (r.w - r.y);
        }
        for (int v = 0; v < V; ++v) {
            x0 = std::min(x0, P2(m, v).x), y0 = std::min(y0, P2(m, v).y);
            x1 = std::max(x1, P2(m, v).x), y1 = std::max(y1, P2(m, v).y);
        }
        // nx_ stays 0 here, which Candidates and Nearest read as "no grid".
        if (V == 0) return;
        ox_ = x0;
        oy_ = y0;
        // The lower bound keeps the extent above zero when all vertices share one x or one y.
        const double w = std::max(x1 - x0, 1e-12), h = std::max(y1 - y0, 1e-12);
        // The cell side is the mean side of the faces' rectangles: two 1 x 1 rectangles give span
        // 4 and a cell of 4 / (2 * 2) = 1.
        cell_ = F > 0 ? std::max(span / (2.0 * F), 1e-12) : std::max(w, h);
        // At most about four cells per face or vertex.
        const double most = 4.0 * std::max(F, V) + 16;
        while ((w / cell_ + 1) * (h / cell_ + 1) > most) cell_ *= 2;
        // The extra column takes the vertices at the largest x: with w = 2 and cell_ = 1 there are
        // three columns, and x1 falls in column 2.
        nx_ = int(w / cell_) + 1;
        ny_ = int(h / cell_) + 1;
        faces_.assign(size_t(nx_) * size_t(ny_), {});
        verts_.assign(size_t(nx_) * size_t(ny_), {});
        // A face is listed in each cell its rectangle touches, so a lookup needs only P's own
        // cell. Going up in f keeps each list sorted, and Locate depends on that order, as it
        // takes the first face that holds P.
        for (int f = 0; f < F; ++f) {
            const Pnt4& r = rects_[size_t(f)];
            if (!std::isfinite(r.x) || !std::isfinite(r.w)) continue;
            for (int y = Clamp(CellY(r.y), ny_); y <= Clamp(CellY(r.w), ny_); ++y)
                for (int x = Clamp(CellX(r.x), nx_); x <= Clamp(CellX(r.z), nx_); ++x)
                    faces_[size_t(y) * size_t(nx_) + size_t(x)].push_back(f);
        }
        for (int v = 0; v < V; ++v)
            verts_[size_t(Clamp(CellY(P2(m, v).y), ny_)) * size_t(nx_) + size_t(Clamp(CellX(P2(m, v).x), nx_))].push_back(v);
    }

    // The faces whose rectangle holds P, in face order.
    void Candidates(const Pnt3& P, std::vector<int>& out) const {
        out.clear();
        if (nx_ == 0) return;
        const int x = CellX(P.x), y = CellY(P.y);
        // The grid spans all the vertices, so no face's rectangle reaches a point beyond it.
        if (x < 0 || y < 0 || x >= nx_ || y >= ny_) return;
        for (int f : faces_[size_t(y) * size_t(nx_) + size_t(x)])
            if (InRect(rects_[size_t(f)], P)) out.push_back(f);  // cells list faces in face order
    }

    // The vertex nearest to P in single precision, the lowest id among equals; -1 without vertices.
    int Nearest(const Pnt3& P) const {
        if (nx_ == 0) return -1;
        const int cx = CellX(P.x), cy = CellY(P.y);
        int best = -1;
        // The same limit as in the single-point GetVert3DPos: a vertex at 1e6 or farther is not
        // taken, and the result can be -1 even with vertices present.
        float bestD = 1e6f;
        // Enough rings to cross the whole grid even from outside: with cx = -3 and nx_ = 4 the
        // last column is 6 away, and reach is at least 8.
        const int reach = std::max({std::abs(cx), std::abs(cy), std::abs(cx - nx_), std::abs(cy - ny_)}) + 1;
        const auto visit = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= nx_ || y >= ny_) return;
            for (int v : verts_[size_t(y) * size_t(nx_) + size_t(x)]) {
                const float d = float(std::hypot(P2(m_, v).x - P.x, P2(m_, v).y - P.y));
                // Rings do not meet vertices in id order, so equal distances are settled by id
                // here. This matches the plain scan in the single-point GetVert3DPos, which keeps
                // the first of equals.
                if (d < bestD || (d == bestD && v < best)) {
                    bestD = d;
                    best = v;
                }
            }
        };
        for (int r = 0; r <= reach; ++r) {
            // The ring of cells r away from P's cell: its top and bottom rows, then its two sides.
            const int xa = std::max(cx - r, 0), xb = std::min(cx + r, nx_ - 1);
            // The sides leave out the corner cells already visited with the rows. At r = 0 this
            // range is empty, so P's own cell is visited once.
            const int ya = std::max(cy - r + 1, 0), yb = std::min(cy + r - 1, ny_ - 1);
            for (int x = xa; x <= xb; ++x) {
                visit(x, cy - r);
                if (r > 0) visit(x, cy + r);
            }
            for (int y = ya; y <= yb; ++y) {
                visit(cx - r, y);
                if (r > 0) visit(cx + r, y);
            }
            // Cells of the next ring lie at least r cells away.
            if (best >= 0 && double(bestD) < r * cell_) break;
        }
        return best;
    }

    const std::vector<Pnt4>& Rects() const { return rects_; }

private:
    // Far points are held to a million cells off the grid: the searches only need their side.
    static int ToCell(double c) { return std::isfinite(c) ? int(std::floor(std::min(std::max(c, -1e6), 1e6))) : 0; }
    int CellX(double x) const { return ToCell((x - ox_) / cell_); }
    int CellY(double y) const { return ToCell((y - oy_) / cell_); }
    static int Clamp(int i, int n) { return std::min(std::max(i, 0), n - 1); }

    // Held by reference: the mesh must outlive the index and keep its 2D positions, because the
    // rectangles and cells are computed once in the constructor.
    const CToyMesh& m_;
    std::vector<Pnt4> rects_;
    double ox_ = 0, oy_ = 0, cell_ = 1;
    int nx_ = 0, ny_ = 0;
    std::vector<std::vector<int>> faces_, verts_;
};

// The single-point rule over the given candidate faces and nearest vertex.
void Locate(const CToyMesh& m, const Pnt3& P, const std::vector<int>& candidates, int nearest, Pnt3& out) {
    int chosen = -1;
    // Without a face that holds P, the candidate with the largest smallest angle is kept.
    // Candidates of 0.05 and 0.10 radians leave best at 0.10, below kGoodFaceAngle, so the faces
    // of the nearest vertex decide instead.
    float best = -1;
    bool inside = false;
    for (int f : candidates) {
        const qorb::ZFace& face = m.GetF(f);
        if (IsPtInTriangle(P, P2(m, face.p(0)), P2(m, face.p(1)), P2(m, face.p(2)))) {
            chosen = f;
            inside = true;
            break;
        }
        const float a = SmallestAngle2D(m, f);
        if (a > best) {
            best = a;
            chosen = f;
        }
    }
    // A face that holds P is always taken; an outside one only when it is not too thin.
    if (chosen >= 0 && (inside || best == -1 || best >= kGoodFaceAngle)) {
        out = Through(m, chosen, P);
        return;
    }
    // out is left untouched, so the caller must have put a usable value in it.
    if (nearest < 0) return;
    const qorb::cvector<int>& around = m.GetV(nearest).AdjF();
    // A vertex without faces offers nothing to interpolate on, so its own 3D position is used.
    if (around.empty()) {
        out = m.GetV(nearest).Co3d();
        return;
    }
    std::vector<int> order(around.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<double> dist(around.size());
    for (size_t i = 0; i < around.size(); ++i) {
        const qorb::ZFace& face = m.GetF(around[int(i)]);
        const Pnt3 c = (P2(m, face.p(0)) + P2(m, face.p(1)) + P2(m, face.p(2))) / 3.0;
        dist[i] = std::hypot(c.x - P.x, c.y - P.y);
    }
    // Sorts positions in the adjacency list by the distance of the face's 2D centroid from P. The
    // stable sort leaves equally distant faces in adjacency order, which keeps the choice
    // repeatable.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return dist[size_t(a)] < dist[size_t(b)]; });
    int face = -1, fallback = -1;
    float largest = -1;
    // The nearest face with every corner above 30 degrees wins, even if a farther one is better
    // shaped. Smallest angles of 20, 35 and 50 degrees, nearest first, choose the second face; 10,
    // 25 and 20 choose the 25 degree one as the fallback.
    for (int i : order) {
        const int f = around[i];
        const float a = SmallestAngle2D(m, f);
        if (double(a) > kWellShaped) {
            face = f;
            break;
        }
        if (a > largest) {
            largest = a;
            fallback = f;
        }
    }
    if (face < 0) face = fallback >= 0 ? fallback : around[0];
    out = Through(m, face, P);
}

}  // namespace

Pnt4 GetTriRect(const CToyMesh& piece, int face) {
    const double big = 3.4028234663852886e38;
    // Starts inside out, so that the first corner sets both the minimum and the maximum.
    Pnt4 r(big, big, -big, -big);
    for (int i = 0; i < 3; ++i) {
        const Pnt3& p = P2(piece, piece.GetF(face).p(i));
        r.x = std::min(r.x, p.x);
        r.y = std::min(r.y, p.y);
        r.z = std::max(r.z, p.x);
        r.w = std::max(r.w, p.y);
    }
    return r;
}

// Scans every face and vertex on each call. For many points, the overload for a whole piece builds
// a PatternIndex once and shares the same Locate rule.
void GetVert3DPos(const Pnt3& P, Pnt3& out, const CToyMesh& piece) {
    std::vector<int> candidates;
    for (int f = 0; f < piece.GetFSize(); ++f)
        if (InRect(GetTriRect(piece, f), P)) candidates.push_back(f);
    int nearest = -1;
    float bestD = 1e6f;
    for (int v = 0; v < piece.GetVSize(); ++v) {
        const float d = float(std::hypot(P2(piece, v).x - P.x, P2(piece, v).y - P.y));
        if (d < bestD) {
            bestD = d;
            nearest = v;
        }
    }
    Locate(piece, P, candidates, nearest, out);
}

void GetVert3DPos(CToyMesh* piece, const CToyMesh& reference) {
    if (!piece) return;
    const PatternIndex index(reference);
    std::vector<int> candidates;
    for (int v = 0; v < piece->GetVSize(); ++v) {
        const Pnt3 P = piece->GetV(v).Co2d();
        index.Candidates(P, candidates);
        // Starting from the current 3D position means a vertex stays where it is when Locate finds
        // nothing to place it by.
        Pnt3 out = piece->GetV(v).Co3d();
        Locate(reference, P, candidates, index.Nearest(P), out);
        piece->GetV(v).Co3d() = out;
    }
    // Has to follow the loop, since the normals depend on the final 3D positions.
    piece->ComputeNormals(false, true);
}
