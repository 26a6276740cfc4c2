// The model surface refined along its cut lines, as the system re-meshes a model before it cuts the
// pieces out: each face is triangulated with the stretches of the lines that cross it kept as edges
// (CGAL's constrained Delaunay triangulation), so that the pieces are the parts of the surface the
// lines enclose.
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/lines/C3DLine.h"
#include "samples/BearToy.h"

namespace bear {

using qorb::Pnt3;

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<int, Kernel>;
// A face's flag: reached from outside the model face without crossing an edge kept.
using FaceBase = CGAL::Constrained_triangulation_face_base_2<Kernel, CGAL::Triangulation_face_base_with_info_2<bool, Kernel>>;
using Tds = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Tds, CGAL::Exact_predicates_tag>;

// Line points closer than this are one point; a point this near an edge or a stretch lies on it.
constexpr double kSame = 1e-7, kOn = 1e-6;

double Dot(const Pnt3& a, const Pnt3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Pnt3 Cross(const Pnt3& a, const Pnt3& b) {
    return Pnt3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The parameter of p's foot on the segment a-b and its distance from it.
double Foot(const Pnt3& p, const Pnt3& a, const Pnt3& b, double& dist) {
    const Pnt3 d = b - a;
    const double len2 = Dot(d, d);
    const double t = len2 > 0 ? Dot(p - a, d) / len2 : 0;
    dist = (a + d * std::clamp(t, 0.0, 1.0) - p).GetLength();
    return t;
}

std::pair<int, int> Key(int a, int b) { return std::minmax(a, b); }

// The points of the refined surface: the model's vertices first, then the lines' points, each once.
class Points {
public:
    explicit Points(const std::vector<Pnt3>& model) : m_pts(model) {
        for (int i = 0; i < int(model.size()); ++i) m_cells[Cell(model[size_t(i)])].push_back(i);
    }
    int Add(const Pnt3& p) {
        const std::array<long long, 3> c = Cell(p);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy)
                for (long long dz = -1; dz <= 1; ++dz) {
                    auto it = m_cells.find({c[0] + dx, c[1] + dy, c[2] + dz});
                    if (it == m_cells.end()) continue;
                    for (int i : it->second)
                        if ((m_pts[size_t(i)] - p).GetLength() < kSame) return i;
                }
        m_pts.push_back(p);
        m_cells[c].push_back(int(m_pts.size()) - 1);
        return int(m_pts.size()) - 1;
    }
    const Pnt3& operator[](int i) const { return m_pts[size_t(i)]; }
    const std::vector<Pnt3>& All() const { return m_pts; }

private:
    struct CellHash {
        std::size_t operator()(const std::array<long long, 3>& c) const {
            return std::size_t(c[0] * 73856093LL ^ c[1] * 19349663LL ^ c[2] * 83492791LL);
        }
    };
    static std::array<long long, 3> Cell(const Pnt3& p) {
        const double s = 1.0 / (10 * kSame);
        return {(long long)std::floor(p.x * s), (long long)std::floor(p.y * s), (long long)std::floor(p.z * s)};
    }
    std::vector<Pnt3> m_pts;
    std::unordered_map<std::array<long long, 3>, std::vector<int>, CellHash> m_cells;
};

struct Stretch {
    int a, b, line;
};

// Whether p lies in face f (within kOn of it).
bool InFace(const TriMesh& m, int f, const Pnt3& p) {
    const std::array<int, 3>& c = m.f[size_t(f)];
    const Pnt3 n = Cross(m.v[size_t(c[1])] - m.v[size_t(c[0])], m.v[size_t(c[2])] - m.v[size_t(c[0])]).Normalize();
    if (std::fabs(Dot(p - m.v[size_t(c[0])], n)) > kOn) return false;
    for (int k = 0; k < 3; ++k) {
        const Pnt3 &a = m.v[size_t(c[k])], &b = m.v[size_t(c[(k + 1) % 3])];
        double d = 0;
        Foot(p, a, b, d);
        if (d > kOn && Dot(Cross(b - a, p - a), n) < 0) return false;
    }
    return true;
}

// The stretches of every line, each in the face that holds it: the first in the start face, the last
// in the end face, the one after edge point k - 1 in the face entered there. A geodesic line may list
// the face before each edge point instead (its list then begins with the start face), so the face
// is the one of the two that holds the stretch.
std::string CollectStretches(const TriMesh& surface, const qorb::CSeamLine& lines, Points& points,
                             std::vector<std::vector<Stretch>>& inFace) {
    inFace.assign(surface.f.size(), {});
    const int faces = int(surface.f.size());
    for (unsigned li = 0; li < lines.GetCLineSize(); ++li) {
        const qorb::C3DLine& l = lines.GetCLine(li);
        std::vector<Pnt3> P{l.cpt[0]};
        P.insert(P.end(), l.ipts.begin(), l.ipts.end());
        P.push_back(l.cpt[1]);
        for (size_t k = 0; k + 1 < P.size(); ++k) {
            if ((P[k] - P[k + 1]).GetLength() < kSame) continue;
            std::vector<int> candidates;
            if (k == 0) candidates.push_back(l.cf[0]);
            if (k + 2 == P.size()) candidates.push_back(l.cf[1]);
            if (k >= 1 && k - 1 < l.ifs.size()) candidates.push_back(l.ifs[unsigned(k - 1)]);
            if (k < l.ifs.size()) candidates.push_back(l.ifs[unsigned(k)]);
            int f = -1;
            for (int c : candidates)
                if (f < 0 && c >= 0 && c < faces && InFace(surface, c, P[k]) && InFace(surface, c, P[k + 1])) f = c;
            if (f < 0) return "a stretch of line " + std::to_string(l.id) + " lies in none of its faces";
            inFace[size_t(f)].push_back({points.Add(P[k]), points.Add(P[k + 1]), int(li)});
        }
    }
    return {};
}

// Per face: the points on each of its edges (their own and those the faces beside them bring) and
// inside it. False when a line point lies outside the face it is given in.
bool PlacePoints(const TriMesh& surface, const Points& points, const std::vector<std::vector<Stretch>>& inFace,
                 std::map<std::pair<int, int>, std::set<int>>& onEdge, std::vector<std::set<int>>& inside) {
    inside.assign(surface.f.size(), {});
    for (size_t f = 0; f < surface.f.size(); ++f) {
        const std::array<int, 3>& c = surface.f[f];
        for (const Stretch& s : inFace[f])
            for (int p : {s.a, s.b}) {
                if (p == c[0] || p == c[1] || p == c[2]) continue;
                int edge = -1;
                for (int k = 0; k < 3 && edge < 0; ++k) {
                    double d = 0;
                    Foot(points[p], points[c[k]], points[c[(k + 1) % 3]], d);
                    if (d < kOn) edge = k;
                }
                if (edge >= 0) {
                    onEdge[Key(c[edge], c[(edge + 1) % 3])].insert(p);
                    continue;
                }
                // Inside: on the face's side of each of its edges.
                const Pnt3 n = Cross(points[c[1]] - points[c[0]], points[c[2]] - points[c[0]]);
                for (int k = 0; k < 3; ++k)
                    if (Dot(Cross(points[c[(k + 1) % 3]] - points[c[k]], points[p] - points[c[k]]), n) < 0) return false;
                inside[f].insert(p);
            }
    }
    return true;
}

}  // namespace

int SeamMesh::SeamOf(int a, int b) const {
    auto it = seams.find(Key(a, b));
    return it == seams.end() ? -1 : it->second;
}

std::vector<std::vector<int>> SeamMesh::Pieces() const {
    const int n = int(mesh.f.size());
    std::vector<int> root(static_cast<size_t>(n));
    std::iota(root.begin(), root.end(), 0);
    auto find = [&](int i) {
        while (root[size_t(i)] != i) i = root[size_t(i)] = root[size_t(root[size_t(i)])];
        return i;
    };
    std::map<std::pair<int, int>, int> firstFace;
    for (int f = 0; f < n; ++f)
        for (int k = 0; k < 3; ++k) {
            const std::pair<int, int> e = Key(mesh.f[size_t(f)][k], mesh.f[size_t(f)][(k + 1) % 3]);
            if (seams.count(e)) continue;
            auto [it, added] = firstFace.emplace(e, f);
            if (!added) root[size_t(find(f))] = find(it->second);
        }
    std::map<int, int> pieceOf;
    std::vector<std::vector<int>> out;
    for (int f = 0; f < n; ++f) {
        auto [it, added] = pieceOf.emplace(find(f), int(out.size()));
        if (added) out.emplace_back();
        out[size_t(it->second)].push_back(f);
    }
    return out;
}

std::string SplitAlongLines(const TriMesh& surface, const qorb::CSeamLine& lines, SeamMesh& out) {
    Points points(surface.v);
    std::vector<std::vector<Stretch>> inFace;
    if (std::string e = CollectStretches(surface, lines, points, inFace); !e.empty()) return e;
    std::map<std::pair<int, int>, std::set<int>> onEdge;
    std::vector<std::set<int>> inside;
    if (!PlacePoints(surface, points, inFace, onEdge, inside)) return "a line point lies outside its face";

    out = SeamMesh();
    TriMesh& m = out.mesh;
    m.v = points.All();
    out.modelVertex.assign(m.v.size(), -1);
    for (size_t i = 0; i < surface.v.size(); ++i) out.modelVertex[i] = int(i);
    for (size_t f = 0; f < surface.f.size(); ++f) {
        const std::array<int, 3>& c = surface.f[f];
        if (inFace[f].empty() && inside[f].empty() && !onEdge.count(Key(c[0], c[1])) &&
            !onEdge.count(Key(c[1], c[2])) && !onEdge.count(Key(c[2], c[0]))) {
            m.f.push_back(c);
            m.part.push_back(surface.part[f]);
            m.source.push_back(surface.source[f]);
            continue;
        }
        // The face's plane with its corners counter-clockwise.
        const Pnt3 o = points[c[0]];
        const Pnt3 u = (points[c[1]] - o).Normalize();
        const Pnt3 w = Cross(Cross(points[c[1]] - o, points[c[2]] - o).Normalize(), u);
        auto flat = [&](const Pnt3& p) { return Kernel::Point_2(Dot(p - o, u), Dot(p - o, w)); };
        Cdt cdt;
        std::map<int, Cdt::Vertex_handle> at;
        auto add = [&](int id, const Pnt3& p) {
            if (at.count(id)) return at[id];
            Cdt::Vertex_handle h = cdt.insert(flat(p));
            h->info() = id;
            return at[id] = h;
        };
        std::vector<int> facePoints(c.begin(), c.end());
        for (int k = 0; k < 3; ++k) {
            const int a = c[k], b = c[(k + 1) % 3];
            // Along the edge from a to b, each point on the edge itself.
            std::vector<std::pair<double, int>> run{{0.0, a}, {1.0, b}};
            if (auto it = onEdge.find(Key(a, b)); it != onEdge.end())
                for (int p : it->second) {
                    double d = 0;
                    run.push_back({std::clamp(Foot(points[p], points[a], points[b], d), 0.0, 1.0), p});
                }
            std::sort(run.begin(), run.end());
            for (const auto& [t, p] : run) {
                add(p, points[a] + (points[b] - points[a]) * t);
                if (p != a && p != b) facePoints.push_back(p);
            }
            for (size_t i = 0; i + 1 < run.size(); ++i) cdt.insert_constraint(at[run[i].second], at[run[i + 1].second]);
        }
        for (int p : inside[f]) {
            add(p, points[p]);
            facePoints.push_back(p);
        }
        // Each stretch, cut where a point of the face lies on it (where another line begins).
        std::vector<std::pair<int, int>> kept;
        for (const Stretch& s : inFace[f]) {
            std::vector<std::pair<double, int>> run{{0.0, s.a}, {1.0, s.b}};
            for (int p : facePoints) {
                if (p == s.a || p == s.b) continue;
                double d = 0;
                const double t = Foot(points[p], points[s.a], points[s.b], d);
                if (d < kOn && t > 0 && t < 1) run.push_back({t, p});
            }
            std::sort(run.begin(), run.end());
            for (size_t i = 0; i + 1 < run.size(); ++i) {
                const int a = run[i].second, b = run[i + 1].second;
                const auto [it, added] = out.seams.emplace(Key(a, b), s.line);
                if (!added && it->second != s.line) return "two lines share a stretch";
                cdt.insert_constraint(at[a], at[b]);
                kept.push_back({a, b});
            }
        }
        for (const auto& [a, b] : kept)
            if (!cdt.is_edge(at[a], at[b])) return "a line stretch crosses another line";
        // The faces inside the face's edges: those not reached from outside without crossing one.
        for (Cdt::All_faces_iterator t = cdt.all_faces_begin(); t != cdt.all_faces_end(); ++t) t->info() = false;
        std::vector<Cdt::Face_handle> queue{cdt.infinite_face()};
        cdt.infinite_face()->info() = true;
        while (!queue.empty()) {
            const Cdt::Face_handle h = queue.back();
            queue.pop_back();
            for (int k = 0; k < 3; ++k) {
                const Cdt::Face_handle n = h->neighbor(k);
                if (h->is_constrained(k) || n->info()) continue;
                n->info() = true;
                queue.push_back(n);
            }
        }
        for (Cdt::Finite_faces_iterator t = cdt.finite_faces_begin(); t != cdt.finite_faces_end(); ++t) {
            if (t->info()) continue;
            m.f.push_back({t->vertex(0)->info(), t->vertex(1)->info(), t->vertex(2)->info()});
            m.part.push_back(surface.part[f]);
            m.source.push_back(surface.source[f]);
        }
    }
    return {};
}

}  // namespace bear
