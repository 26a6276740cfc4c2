// The whole-mesh section ordered into pieces: border-to-border pieces on a mesh with a border, else
// the one loop through the lowest-numbered crossed edge.
#include "core/mesh/ZBaseMesh.h"
#include "core/slice/SliceCommon.h"

#include <vector>

namespace qorb {

using namespace slice;

namespace {

const Pnt3 kPieceEnd(1000000, 1000000, 1000000);
constexpr long kMaxSteps = 1000000;

struct BorderCrossing {
    int edge;
    Pnt3 q;
};

} // namespace

bool ZBaseMesh::SortIntersectingPts(Pnt3 Pp, Pnt3 N, cvector<Pnt3>& points, cvector<int>& edges,
                                    bool& closed) const {
    points.clear();
    edges.clear();
    closed = false;
    if (GetFSize() == 0) return false;

    const int nv = GetVSize(), ne = GetESize();
    std::vector<double> value(static_cast<size_t>(nv));
    for (int v = 0; v < nv; ++v) value[size_t(v)] = N.dotmultiple(P(v) - Pp);
    auto d0 = [&](int e) { return value[size_t(m_edges[e].GetIndex(0))]; };
    auto d1 = [&](int e) { return value[size_t(m_edges[e].GetIndex(1))]; };
    auto crossed = [&](int e) { return CrossedSymmetric(d0(e), d1(e)); };
    auto exact = [&](int e) {
        return PointOnEdge(P(m_edges[e].GetIndex(0)), P(m_edges[e].GetIndex(1)), EdgeRatio(d0(e), d1(e)));
    };
    // Kept off the vertices, so that a point on a vertex is not taken for both of its edges.
    auto placed = [&](int e) {
        const Pnt3 &V0 = P(m_edges[e].GetIndex(0)), &V1 = P(m_edges[e].GetIndex(1));
        if ((V1 - V0).GetLength() <= 0.0003) return (V0 + V1) * 0.5;
        Pnt3 q = exact(e);
        if ((q - V0).GetLength() < 0.0001) return q + (V1 - V0).Normalize() * 0.0001;
        if ((q - V1).GetLength() < 0.0001) return q + (V0 - V1).Normalize() * 0.0001;
        return q;
    };
    auto side = [&](int e) { return std::fabs(d0(e)) < 1e-6 ? d1(e) : d0(e); };
    auto fail = [&]() {
        points.clear();
        edges.clear();
        closed = false;
        return false;
    };

    // Border crossings; a crossing through a border vertex counts once, one that only touches a
    // corner of a triangle not at all.
    std::vector<BorderCrossing> border;
    int firstCrossed = -1;
    for (int e = 0; e < ne; ++e) {
        if (!crossed(e)) continue;
        if (firstCrossed == -1) firstCrossed = e;
        if (!IsBorderEdge(m_edges[e])) continue;
        const Pnt3 q = exact(e);
        bool add = true;
        for (size_t i = 0; i < border.size();) {
            if ((q - border[i].q).GetLength() < 1e-6) {
                if (side(e) * side(border[i].edge) <= 0) {
                    add = false;
                    break;
                }
                if (GetEdgeIdByEdge(e, border[i].edge) != -1) {
                    add = false;
                    border.erase(border.begin() + long(i));
                    continue;
                }
            }
            ++i;
        }
        if (add) border.push_back({e, q});
    }
    const size_t k = border.size();
    if (k == 0 && firstCrossed == -1) return false;
    if (k % 2 == 1) return false;

    // Edges used by the current walk: stamp == piece number.
    std::vector<int> used(static_cast<size_t>(ne), 0);
    int piece = 1;

    enum Outcome { kMoved, kEnded, kDeadEnd };
    // One walk step in face f; on kMoved f becomes the next face, `edge` is the edge taken or ended on.
    auto step = [&](int& f, int& edge) {
        const Pnt3 ref = points.back();
        const ZFace& face = m_faces[f];
        int cand = -1;
        for (int slot = 0; slot < 3; ++slot) {
            const int e = face.GetEdgeRef(slot);
            if (!crossed(e) || used[size_t(e)] == piece) continue;
            const bool onBorder = IsBorderEdge(m_edges[e]);
            if (cand == -1) {
                cand = e;
            } else if (onBorder) {
                if ((exact(cand) - ref).GetLength() >= 0.0001) cand = e;
            } else if ((exact(e) - ref).GetLength() >= (exact(cand) - ref).GetLength()) {
                cand = e;
            }
            if (onBorder && (exact(cand) - ref).GetLength() > 0.0001) {
                points.push_back(exact(cand));
                points.push_back(kPieceEnd);
                edges.push_back(cand);
                edges.push_back(-1);
                used[size_t(cand)] = piece;
                edge = cand;
                return kEnded;
            }
        }
        if (cand == -1) return kDeadEnd;
        edges.push_back(cand);
        used[size_t(cand)] = piece;
        f = OtherFace(m_edges[cand], f);
        points.push_back(placed(cand));
        edge = cand;
        return kMoved;
    };
    auto faceHasEdge = [&](int f, int e) {
        const ZFace& face = m_faces[f];
        return face.GetEdgeRef(0) == e || face.GetEdgeRef(1) == e || face.GetEdgeRef(2) == e;
    };

    if (k == 0) {
        const int start = firstCrossed;
        points.push_back(placed(start));
        edges.push_back(start);
        used[size_t(start)] = piece;
        closed = true;
        int f = m_edges[start].GetFIdx(0);
        for (long steps = 1;; ++steps) {
            if (steps > kMaxSteps) return fail();
            if (f == -1) return true;
            int cur = f, edge = -1;
            Outcome r = step(f, edge);
            if (r == kEnded) return true;
            if (r == kDeadEnd) return faceHasEdge(cur, start) ? true : fail();
        }
    }

    // Which remaining crossing (by edge, else by point) the walk ended on; -1 when none.
    auto findCrossing = [&](const std::vector<BorderCrossing>& list, int e) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].edge == e) return long(i);
        const Pnt3 q = exact(e);
        for (size_t i = 0; i < list.size(); ++i)
            if ((list[i].q - q).GetLength() < 1e-6) return long(i);
        return -1L;
    };

    if (k == 2) {
        std::vector<BorderCrossing> target{border[1]};
        points.push_back(border[0].q);
        edges.push_back(border[0].edge);
        used[size_t(border[0].edge)] = piece;
        int f = m_edges[border[0].edge].GetFIdx(0);
        for (long steps = 1;; ++steps) {
            if (steps > kMaxSteps) return fail();
            int edge = edges.back();
            if (f == -1) {
                // Left through a border edge without the end rule firing.
                if (findCrossing(target, edge) != 0) return fail();
                points.push_back(kPieceEnd);
                edges.push_back(-1);
                return true;
            }
            Outcome r = step(f, edge);
            if (r == kDeadEnd) return fail();
            if (r == kEnded) return findCrossing(target, edge) == 0 ? true : fail();
        }
    }

    std::vector<BorderCrossing> remaining = border;
    while (!remaining.empty()) {
        const BorderCrossing c = remaining.front();
        remaining.erase(remaining.begin());
        ++piece;
        points.push_back(c.q);
        edges.push_back(c.edge);
        used[size_t(c.edge)] = piece;
        int f = m_edges[c.edge].GetFIdx(0);
        for (long steps = 1;; ++steps) {
            if (steps > kMaxSteps) return fail();
            int edge = edges.back();
            Outcome r;
            if (f == -1) {
                // Left through a border edge without the end rule firing: that edge ends the piece.
                long i = findCrossing(remaining, edge);
                if (i < 0) return fail();
                remaining.erase(remaining.begin() + i);
                points.push_back(kPieceEnd);
                edges.push_back(-1);
                break;
            }
            r = step(f, edge);
            if (r == kEnded) {
                long i = findCrossing(remaining, edge);
                if (i < 0) return fail();
                remaining.erase(remaining.begin() + i);
                break;
            }
            if (r == kDeadEnd) {
                // Take the unfinished piece back.
                while (!edges.empty() && edges.back() != -1) {
                    edges.pop_back();
                    points.pop_back();
                }
                break;
            }
            bool atCrossing = false;
            for (size_t i = 0; i < remaining.size() && !atCrossing; ++i) {
                if (remaining[i].edge == edge) {
                    remaining.erase(remaining.begin() + long(i));
                    atCrossing = true;
                }
            }
            if (atCrossing) break;
        }
    }
    return true;
}

} // namespace qorb
