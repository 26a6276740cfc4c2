// Exact window propagation: seeding, the per-face case analysis, pruning, trimming and back-trace.
#include "core/geodesic/DsweepMmp.h"

#include "core/geodesic/GeoVec.h"
#include "core/geodesic/ShortestPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace geodesic_detail;
using qorb::Pnt2;
using qorb::Pnt3;
using qorb::ZBaseMesh;

CDsweepMmp::Pool CDsweepMmp::_memoryPool;

namespace {
double Clamp01(double t) { return t < 0 ? 0 : t > 1 ? 1 : t; }

bool TouchesVertex(const MMPEntityTuple& w, int v, bool& atStart) {
    if (w.vA == v && std::fabs(w.b0) <= 1e-6) {
        atStart = true;
        return true;
    }
    if (w.vB == v && std::fabs(w.b1 - 1) <= 1e-6) {
        atStart = false;
        return true;
    }
    return false;
}

} // namespace

void CDsweepMmp::Recompute(MMPNode* n) const {
    const MMPEntityTuple& w = n->entity->value;
    n->key = MMPDistanceTuple3(dist(w.S, lerp(w.E0, w.E1, w.b0)), dist(w.S, lerp(w.E0, w.E1, w.b1)), n->key.offset);
    n->key.order = OpenOrder(w, n->key.offset, PathLowerBound(w, n->key.offset));
}

bool CDsweepMmp::RemainingEstimate(const MMPEntityTuple&, double, double&) const { return false; }

int CDsweepMmp::EstimatedPaths(const MMPEntityTuple& w, double sigma, double paths[3]) const {
    const Pnt3& V0 = P3(w.vA);
    const Pnt3& V1 = P3(w.vB);
    const Pnt3& T = P3(m_to);
    const double at[3] = {w.b0, (w.b0 + w.b1) / 2, w.b1};
    int known = 0;
    for (int i = 0; i < 3; ++i) {
        double rest = dist(lerp(V0, V1, at[i]), T), d;
        if (RemainingEstimate(w, at[i], d)) {
            ++known;
            rest = std::max(rest, d);
        }
        paths[i] = sigma + dist(w.S, lerp(w.E0, w.E1, at[i])) + rest;
    }
    return known;
}

double CDsweepMmp::EstimatedOrder(double lower, const double paths[3]) {
    return std::max(lower, (1 - kEstimateSlack) * std::min({paths[0], paths[1], paths[2]}));
}

double CDsweepMmp::OpenOrder(const MMPEntityTuple& w, double sigma, double lower) const {
    if (!m_guided || !m_orderByEstimates) return lower;
    double paths[3];
    return EstimatedPaths(w, sigma, paths) == 0 ? lower : EstimatedOrder(lower, paths);
}

double CDsweepMmp::PathLowerBound(const MMPEntityTuple& w, double sigma) const {
    // Turning the target about the edge line into the window's plane, on the far side from the
    // source, keeps its distance to every point of the edge; the shortest way from S over the
    // interval to that image is then a straight line, clamped to the interval (the sum is convex).
    const Pnt3& V0 = P3(w.vA);
    const Pnt3 e3 = P3(w.vB) - V0, r3 = P3(m_to) - V0;
    const double l3 = dot(e3, e3);
    const Pnt2 e2 = sub(w.E1, w.E0);
    const double l2 = dot(e2, e2);
    if (!(l3 > 0) || !(l2 > 0)) return sigma + std::min(dist(w.S, w.E0), dist(w.S, w.E1));
    const double u = dot(r3, e3) / l3;
    const double h = std::sqrt(std::max(0.0, dot(r3, r3) - u * u * l3) / l3);  // in edge lengths
    const Pnt2 rs = sub(w.S, w.E0);
    const double s = dot(rs, e2) / l2;
    const double hs = std::fabs(cross(e2, rs)) / l2;
    double t = hs + h > 0 ? s + (u - s) * hs / (hs + h) : (s + u) / 2;
    t = Clamp01(t < w.b0 ? w.b0 : t > w.b1 ? w.b1 : t);
    const double el = std::sqrt(l2);
    const double toT = std::hypot(t - u, h) * el;
    return sigma + dist(w.S, lerp(w.E0, w.E1, t)) + toT;
}

// ---------------------------------------------------------------- configuration and results

void CDsweepMmp::CleanData() {
    m_mesh = nullptr;
    m_from = m_to = -1;
    m_hasFirstFlattenTriangle = false;
    ClearPath();
}

void CDsweepMmp::ClearPath() {
    m_pathPoints.clear();
    m_edgeV1.clear();
    m_edgeV2.clear();
    m_faceIds.clear();
    m_found = false;
    m_capHit = false;
    m_result = kNoPath;
}

void CDsweepMmp::SetFlattenTrianglePos(int face, int* const vertexIds, Pnt2* const positions) {
    m_firstFace = face;
    for (int i = 0; i < 3; ++i) {
        m_firstIds[i] = vertexIds[i];
        m_firstPts[i] = positions[i];
    }
}

void CDsweepMmp::ComputePathLength() {
    m_pathLength = 0;
    if (!m_found) return;
    if (m_pathPoints.empty()) {
        m_pathLength = dist(P3(m_from), P3(m_to));
        return;
    }
    double l = dist(P3(m_from), m_pathPoints[0]);
    for (unsigned i = 1; i < m_pathPoints.size(); ++i) l += dist(m_pathPoints[int(i) - 1], m_pathPoints[int(i)]);
    l += dist(m_pathPoints[int(m_pathPoints.size()) - 1], P3(m_to));
    m_pathLength = l;
}

// ---------------------------------------------------------------- saddle and boundary vertices

bool CDsweepMmp::IsBoundaryVertex(int v) const {
    const bool cached = unsigned(v) < m_boundaryTable.size();
    if (cached && m_boundaryTable[size_t(v)] != 2) return m_boundaryTable[size_t(v)] == 1;
    const qorb::ZVert& vert = m_mesh->GetV(v);
    bool boundary = false;
    for (int i = 0; i < vert.GetAdjESize() && !boundary; ++i)
        boundary = m_mesh->GetE(vert.AdjE(i)).GetFIdx(1) == -1 || m_mesh->GetE(vert.AdjE(i)).GetFIdx(0) == -1;
    if (cached) m_boundaryTable[size_t(v)] = boundary ? 1 : 0;
    return boundary;
}

double CDsweepMmp::VertexAngleSum(int v) const {
    if (unsigned(v) < m_angleSum.size() && !std::isnan(m_angleSum[size_t(v)])) return m_angleSum[size_t(v)];
    const qorb::ZVert& vert = m_mesh->GetV(v);
    double sum = 0;
    for (int i = vert.GetAdjFSize() - 1; i >= 0; --i) {
        const qorb::ZFace& f = m_mesh->GetF(vert.AdjF(i));
        int c = f.CornerOf(v);
        if (c < 0) continue;
        Pnt3 a = P3(f.GetIndex((c + 1) % 3)) - P3(v), b = P3(f.GetIndex((c + 2) % 3)) - P3(v);
        double la = a.GetLength(), lb = b.GetLength();
        float cosv = la > 0 && lb > 0 ? float(dot(a, b) / (la * lb)) : 1.0f;
        if (cosv >= 0.99999f) cosv = 0.999999f;
        else if (cosv <= -0.99999f) cosv = -0.999999f;
        sum += std::acos(double(cosv));
    }
    if (unsigned(v) < m_angleSum.size()) m_angleSum[size_t(v)] = sum;
    return sum;
}

bool CDsweepMmp::IsSaddleVertex(int v) const {
    if (m_mesh->GetV(v).GetAdjFSize() == 0) return false;
    return VertexAngleSum(v) >= 6.283199;
}

void CDsweepMmp::FillSaddleTable() {
    // Filled on first use of each vertex: the same answers as a full pass, without touching the
    // vertices the sweep never reaches.
    m_saddleTable.assign(size_t(m_mesh->GetVSize()), 2);
    m_angleSum.assign(size_t(m_mesh->GetVSize()), std::nan(""));
    m_boundaryTable.assign(size_t(m_mesh->GetVSize()), 2);
}

void CDsweepMmp::TakeVertexFacts(const CDsweepMmp& other) {
    const size_t n = size_t(m_mesh->GetVSize());
    if (other.m_mesh != m_mesh || other.m_angleSum.size() != n || other.m_boundaryTable.size() != n) return;
    m_angleSum = other.m_angleSum;
    m_boundaryTable = other.m_boundaryTable;
}

namespace {
inline bool Marked(const CDsweepMmp& sweep, std::vector<unsigned char>& table, int v) {
    if (unsigned(v) >= table.size()) return sweep.IsSaddleOrBoundaryVertex(v);
    if (table[size_t(v)] == 2) table[size_t(v)] = sweep.IsSaddleOrBoundaryVertex(v) ? 1 : 0;
    return table[size_t(v)] == 1;
}
} // namespace

// ---------------------------------------------------------------- whole sweep

bool CDsweepMmp::BeginSweep(double limit, bool useLimit) {
    ClearPath();
    m_pathLength = 0;
    m_edgePathVertices = 0;
    m_edgePathLength = 0;
    m_edgePath.clear();
    if (!m_mesh || unsigned(m_from) >= unsigned(m_mesh->GetVSize()) ||
        unsigned(m_to) >= unsigned(m_mesh->GetVSize()))
        return false;
    if (m_from == m_to) {
        const qorb::ZVert& v = m_mesh->GetV(m_from);
        m_pathPoints.push_back(P3(m_from));
        m_edgeV1.push_back(m_from);
        m_edgeV2.push_back(m_from);
        m_faceIds.push_back(v.GetAdjFSize() > 0 ? v.AdjF(0) : -1);
        m_found = true;
        m_result = kExact;
        ComputePathLength();
        return false;
    }
    if (m_mesh->GetV(m_from).GetAdjESize() > 0 && m_mesh->GetV(m_to).GetAdjESize() > 0) {
        // Two vertices joined by an edge: that edge is the geodesic (nothing is shorter than the
        // straight segment), and no edge is crossed on the way.
        const qorb::ZVert& v = m_mesh->GetV(m_from);
        for (int i = 0; i < v.GetAdjESize(); ++i)
            if (m_mesh->GetE(v.AdjE(i)).Other(m_from) == m_to) {
                m_found = true;
                m_result = kExact;
                m_edgePathVertices = 2;
                ComputePathLength();
                return false;
            }
    }
    double L = m_givenEdgePathLength;
    if (m_hasGivenEdgePath) {
        m_edgePath = m_givenEdgePath;
    } else {
        CShortestPath sp(m_mesh, m_from, m_to);
        sp.DoDSweep();
        L = sp.GetShortestPathLength();
        m_edgePath = sp.GetShortestPath();
    }
    m_edgePathVertices = int(m_edgePath.size());
    m_edgePathLength = L;
    m_bound = L;
    if (!(L > 0)) return false;
    if (useLimit && limit < L) m_bound = limit;
    return true;
}

void CDsweepMmp::MeasureUnit() {
    Pnt3 lo = P3(0), hi = lo;
    for (int v = 1; v < m_mesh->GetVSize(); ++v) {
        lo = qorb::Min(lo, P3(v));
        hi = qorb::Max(hi, P3(v));
    }
    m_unit = (hi - lo).GetLength() / 1000;
    if (!(m_unit > 0)) m_unit = 1;
}

void CDsweepMmp::DoDSweep() {
    if (!BeginSweep(0, false)) return;
    MeasureUnit();
    FillSaddleTable();
    const int n = m_edgePathVertices;
    m_depthCap = (n <= 30 && (1 << n) <= 2000) ? -1 : 1;
    DoOneDirExactDSweep();
    if (m_found) m_result = kExact;
    ComputePathLength();
    KeepNoLongerThanEdgePath();
    m_saddleTable.clear();
}

void CDsweepMmp::DoDSweep(double limit) {
    if (!BeginSweep(limit, true)) return;
    MeasureUnit();
    FillSaddleTable();
    const int n = m_edgePathVertices;
    m_depthCap = (n <= 30 && (1 << n) <= 2000) ? -1 : 1;
    if (m_depthCap == -1) m_bound = m_edgePathLength;
    DoOneDirExactDSweep();
    if (m_found) m_result = kExact;
    ComputePathLength();
    KeepNoLongerThanEdgePath();
    m_saddleTable.clear();
}

void CDsweepMmp::KeepNoLongerThanEdgePath() {
    if (!m_found || m_edgePath.size() < 2 || m_pathLength <= m_edgePathLength * (1 + 1e-12)) return;
    m_pathPoints.clear();
    m_edgeV1.clear();
    m_edgeV2.clear();
    m_faceIds.clear();
    for (unsigned i = 1; i + 1 < m_edgePath.size(); ++i) {
        int a = m_edgePath[int(i) - 1], v = m_edgePath[int(i)];
        int e = m_mesh->GetEdgeIdBy2Pts(a, v);
        m_pathPoints.push_back(P3(v));
        m_edgeV1.push_back(a);
        m_edgeV2.push_back(v);
        m_faceIds.push_back(e >= 0 ? m_mesh->GetE(e).GetFIdx(0) : -1);
    }
    m_result = kApproximate;
    ComputePathLength();
}

void CDsweepMmp::ReturnAll(OpenList& open, MMPNode*& closed) {
    // Every node that still has children is a merged node of the lists: its children go back first,
    // then splicing the lists back is all there is to do.
    for (MMPNode* n : m_mergedNodes) _memoryPool.ReleaseChildren(n);
    m_mergedNodes.clear();
    _memoryPool.ReturnList(open.DetachAll());
    _memoryPool.ReturnList(closed);
    open.Reset();
}

void CDsweepMmp::DoOneDirExactDSweep() {
    WindowTable table;
    table.Reset(size_t(m_mesh->GetESize()));
    m_targetWindow = nullptr;
    _memoryPool.SetBaseBlockSize(1000);
    m_propagatedWindows = 0;
    OpenList open;
    MMPNode* closed = nullptr;
    bool ok = PropagateWindow(table, open, closed, m_propagatedWindows);
    if (!ok) {
        int cap = RetryDepthCap(m_depthCap, m_propagatedWindows);
        if (cap != m_depthCap) {
            m_depthCap = cap;
            ReturnAll(open, closed);
            table.Clear();
            m_targetWindow = nullptr;
            ok = PropagateWindow(table, open, closed, m_propagatedWindows);
        }
    }
    if (ok) {
        BackTrace();
        PathFlattenTriangle();
    }
    ReturnAll(open, closed);
    m_targetWindow = nullptr;  // its node went back to the pool
}

bool CDsweepMmp::PropagateWindow(WindowTable& table, OpenList& open, MMPNode*& closed, int& count) {
    m_bestArrival = std::numeric_limits<double>::infinity();
    m_orderByEstimates = m_guided;
    InsertAdjacentNodesFirst(table, open);
    if (open.Empty()) return false;
    count = 0;
    m_targetWindow = nullptr;
    m_capHit = false;
    m_coverage = std::numeric_limits<double>::quiet_NaN();
    bool result = false;
    double best = 0;
    long long limit = 0;
    // Where the pass itself ends; a covering pass goes on from there with windows that count for
    // nothing (not for the caller's decisions, nor for the propagation cap).
    int endedAt = -1;
    m_bestArrival = std::numeric_limits<double>::infinity();
    for (;;) {
        MMPNode* n = open.PopMin();
        n->closed = true;
        MMPNode::PushBack(closed, n);
        const MMPEntityTuple& w = n->entity->value;
        bool atStart = false;
        if (TouchesVertex(w, m_to, atStart)) {
            result = true;
            double d = n->key.offset + dist(w.S, atStart ? w.E0 : w.E1);
            if (!m_targetWindow) {
                m_targetWindow = n->entity;
                best = d;
                limit = (long long)count + 2LL * open.Size();
            } else if (d < best) {
                m_targetWindow = n->entity;
                best = d;
            }
            m_bestArrival = best;
        } else if (n->propagate) {
            InsertAdjacentNodes(table, open, closed, n);
            if (++count > kMaxPropagations) {
                if (endedAt >= 0) break;  // covering past the pass's end: stop short, keep the path
                if (m_guided && !m_orderByEstimates && m_targetWindow) {
                    // Checking an arrival by the straight bounds: the arrival stands.
                    m_capHit = true;
                    break;
                }
                // Too large a problem: the caller learns that this pass found nothing.
                m_capHit = true;
                m_targetWindow = nullptr;
                return false;
            }
        }
        if (m_targetWindow && !open.Empty()) {
            // The open list runs by lower bounds of whole paths (in a guided pass, by estimated
            // paths): once the smallest is no shorter than the arrival, nothing left can improve it.
            if (m_bound < open.Min()->Key()) break;
            if (endedAt < 0 && (count >= limit || !(open.Min()->Order() < best))) {
                if (m_orderByEstimates && (!(best < m_trustBelow) || best < m_trustAbove)) {
                    // Go on as an unguided pass would have: it arrives only where the straight
                    // bounds leave nothing open, so the arrival's limit does not apply.
                    OrderByLowerBounds(open);
                    limit = std::numeric_limits<long long>::max();
                    continue;
                }
                if (m_coverFactor == 1) {
                    // A guided pass that went on by the straight bounds has covered everything
                    // they leave open.
                    if (m_guided && !m_orderByEstimates && !(open.Min()->Order() < best))
                        m_coverage = open.Min()->Order();
                    break;
                }
                endedAt = count;
            }
            if (!(open.Min()->Order() < m_coverFactor * best)) {
                m_coverage = open.Min()->Order();
                break;
            }
        }
        if (open.Empty()) {
            if (result) m_coverage = std::numeric_limits<double>::infinity();
            break;
        }
    }
    if (endedAt >= 0) count = endedAt;
    return result;
}

void CDsweepMmp::OrderByLowerBounds(OpenList& open) {
    m_orderByEstimates = false;
    MMPNode* head = open.Head();
    if (!head) return;
    MMPNode* n = head;
    do {
        n->key.order = PathLowerBound(n->entity->value, n->key.offset);
        open.Update(n);
        n = n->next;
    } while (n != head);
}

bool CDsweepMmp::IsEndVertexOnWindowNode(const MMPNode* node) {
    bool atStart;
    if (!node || !TouchesVertex(node->entity->value, m_to, atStart)) return false;
    m_targetWindow = node->entity;
    return true;
}

bool CDsweepMmp::IsSweepDoneFirst(const MMPNode* node) {
    if (!node) return false;
    const MMPNode* c = node;
    do {
        if (IsEndVertexOnWindowNode(c)) return true;
        c = c->next;
    } while (c != node);
    return false;
}

// ---------------------------------------------------------------- window lists

void CDsweepMmp::RemoveWindow(WindowTable& table, OpenList& open, MMPNode* n) {
    table.Unlink(&n->entity->value);
    if (!n->closed) {
        open.Remove(n);
        _memoryPool.ReleaseNodeTree(n);
    }
    // A closed window may be the parent of windows still alive: it stays in the closed list, out of
    // every further comparison, until the pass returns its lists.
}

int CDsweepMmp::FaceEdge(int f, int a, int b) const {
    const qorb::ZFace& face = m_mesh->GetF(f);
    for (int i = 0; i < 3; ++i) {
        int p = face.GetIndex(i), q = face.GetIndex((i + 1) % 3);
        if ((p == a && q == b) || (p == b && q == a)) return face.GetEdgeRef(i);
    }
    return -1;
}

// ---------------------------------------------------------------- insertion

MMPNode* CDsweepMmp::InsertNodeBounded(WindowTable& table, OpenList& open, MMPNode* parent, int propagate,
                                       const MMPDistanceTuple3& tuple, const MMPEntityTuple& window, double factor) {
    const double lower = PathLowerBound(window, tuple.offset);
    double order = lower;
    const bool bounded = parent && window.vA != m_to && window.vB != m_to;
    const double B = factor * m_bound;
    // No path through the window can beat the bound, or the path already found.
    if (bounded && (B < lower || m_coverFactor * m_bestArrival < lower)) return nullptr;
    if (m_guided) {
        // Estimates that are not lower bounds: the three-point test.
        double paths[3];
        const int known = EstimatedPaths(window, tuple.offset, paths);
        if (bounded && B < paths[0] && B < paths[1] && B < paths[2]) return nullptr;
        if (known > 0 && m_orderByEstimates) order = EstimatedOrder(lower, paths);
    }
    MMPNode* n = _memoryPool.TakeNode();
    n->closed = false;
    n->hasChildren = false;
    n->mergeError = 0;
    n->children = nullptr;
    n->childTags[0] = n->childTags[1] = 0;
    n->key = tuple;
    n->key.order = order;
    n->entity->value = window;
    n->entity->value.owner = n->entity;
    n->entity->value.linked = false;
    table.Link(&n->entity->value);
    n->parent = parent;
    n->propagate = propagate;
    open.Insert(n);
    return n;
}

MMPNode* CDsweepMmp::InsertNode(WindowTable& table, OpenList& open, MMPNode* parent, int propagate,
                                const MMPDistanceTuple3& tuple, const MMPEntityTuple& window) {
    return InsertNodeBounded(table, open, parent, propagate, tuple, window, 1.01);
}

MMPNode* CDsweepMmp::InsertNode(WindowTable& table, OpenList& open, MMPNode* parent, int tag, int propagate,
                                const MMPDistanceTuple3& tuple, const MMPEntityTuple& window) {
    MMPNode* n = InsertNode(table, open, parent, propagate, tuple, window);
    if (n) n->entity->index = tag;
    return n;
}

MMPNode* CDsweepMmp::MakeWindow(WindowTable& table, OpenList& open, MMPNode* parent, int face, int edge, int vA,
                                int vB, const Pnt2& E0, const Pnt2& E1, double b0, double b1, int pseudoSource,
                                const Pnt2& S, double sigma, int propagate, int tag, double fanAngle) {
    if (edge < 0 || !(b1 >= b0)) return nullptr;
    MMPEntityTuple w;
    w.edge = edge;
    w.face = face;
    w.b0 = b0;
    w.b1 = b1;
    w.vA = vA;
    w.vB = vB;
    w.E0 = E0;
    w.E1 = E1;
    w.pseudoSource = pseudoSource;
    w.S = S;
    w.side = Direction(S, E0, E1);
    w.fanAngle = fanAngle;
    // Winding of the face the window lies in, in this plane.
    const qorb::ZFace& f = m_mesh->GetF(face);
    int third = -1;
    for (int i = 0; i < 3; ++i)
        if (f.GetIndex(i) != vA && f.GetIndex(i) != vB) third = i;
    if (third >= 0) {
        // The face's third corner lies on the source's side of the edge (the light crosses the face).
        bool forward = f.GetIndex((third + 1) % 3) == vA;  // face order third, vA, vB
        double s = cross(sub(E1, E0), sub(S, E0));
        w.orientation = s == 0 ? 1 : ((s > 0) == forward ? 1 : 0);
    }
    MMPDistanceTuple3 tuple(dist(S, lerp(E0, E1, b0)), dist(S, lerp(E0, E1, b1)), sigma);
    MMPNode* n = InsertNode(table, open, parent, tag, propagate, tuple, w);
    return n;
}

// ---------------------------------------------------------------- seeding

void CDsweepMmp::SeedFacePoints(int f, Pnt2 pts[3]) const {
    const qorb::ZFace& face = m_mesh->GetF(f);
    int ids[3];
    Pnt3 q[3];
    for (int i = 0; i < 3; ++i) {
        ids[i] = face.GetIndex(i);
        q[i] = P3(ids[i]);
    }
    if (m_hasFirstFlattenTriangle) {
        if (f == m_firstFace) {
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    if (m_firstIds[j] == ids[i]) pts[i] = m_firstPts[j];
            return;
        }
        if (FlattenAdjacentTriangle(m_firstIds, m_firstPts, ids, q, pts)) return;
    }
    Pnt3 o, u, v;
    CreateUVSystemForTriangle3D(q[0], q[1], q[2], o, u, v);
    FlattenTriangle(o, u, v, q[0], q[1], q[2], pts[0], pts[1], pts[2]);
}

void CDsweepMmp::InsertAdjacentNodesFirst(WindowTable& table, OpenList& open) {
    const qorb::ZVert& s = m_mesh->GetV(m_from);
    for (int i = s.GetAdjFSize() - 1; i >= 0; --i) {
        int f = s.AdjF(i);
        const qorb::ZFace& face = m_mesh->GetF(f);
        int corner = face.CornerOf(m_from);
        if (corner < 0) continue;
        Pnt2 pts[3];
        SeedFacePoints(f, pts);
        const Pnt2 S = pts[corner];
        for (int k = 0; k < 3; ++k) {
            int e = face.GetEdgeRef(k);
            if (e < 0 || table.HasWindows(e)) continue;
            int a = face.GetIndex(k), b = face.GetIndex((k + 1) % 3);
            int propagate = (a == m_from || b == m_from) ? 0 : 1;
            MMPEntityTuple w;
            w.edge = e;
            w.face = f;
            w.b0 = 0;
            w.b1 = 1;
            w.vA = a;
            w.vB = b;
            w.E0 = pts[k];
            w.E1 = pts[(k + 1) % 3];
            w.pseudoSource = m_from;
            w.S = S;
            w.side = Direction(S, w.E0, w.E1);
            w.orientation = cross(sub(pts[1], pts[0]), sub(pts[2], pts[0])) > 0 ? 1 : 0;
            InsertNode(table, open, nullptr, 0, propagate, MMPDistanceTuple3(dist(S, w.E0), dist(S, w.E1), 0), w);
        }
    }
}

// ---------------------------------------------------------------- propagation

void CDsweepMmp::InsertAdjacentNodes(WindowTable& table, OpenList& open, MMPNode*& closed, MMPNode* node) {
    const MMPEntityTuple& w = node->entity->value;
    const qorb::ZEdge& e = m_mesh->GetE(w.edge);
    if (e.GetFIdx(0) < 0 || e.GetFIdx(1) < 0) return;
    int next = e.GetFIdx(0) == w.face ? e.GetFIdx(1) : e.GetFIdx(1) == w.face ? e.GetFIdx(0) : -1;
    if (next < 0 || next == w.face) return;
    const qorb::ZFace& f = m_mesh->GetF(next);
    int opposite = -1;
    for (int i = 0; i < 3; ++i)
        if (f.GetIndex(i) != w.vA && f.GetIndex(i) != w.vB) opposite = f.GetIndex(i);
    if (opposite < 0) return;
    if (node->propagate == 2) {
        FanAroundPseudoSource(table, open, closed, node, next, opposite);
        return;
    }
    PropagateWindowEdge(table, open, closed, node, next, w.vB, w.vA, opposite);
}

void CDsweepMmp::PropagateWindowEdge(WindowTable& table, OpenList& open, MMPNode*& closed, MMPNode* node, int face,
                                     int vB, int vA, int opposite) {
    PropagateWindowCases(table, open, closed, node, face, vB, vA, opposite, -1.0);
}

int CDsweepMmp::InheritedTag(const MMPNode* parent, double, double) const { return parent->entity->index; }

void CDsweepMmp::PropagateWindowCases(WindowTable& table, OpenList& open, MMPNode*& closed, MMPNode* node, int g,
                                      int vB, int vA, int c, double minWidth) {
    const MMPEntityTuple w = node->entity->value;  // a copy: trimming may change the record
    const double sigma = node->key.offset;
    const int tag = node->entity->index;
    const int eAc = FaceEdge(g, vA, c), eCb = FaceEdge(g, c, vB);
    if (eAc < 0 || eCb < 0) return;

    Pnt2 C;
    FlattenTriangleVertex(P3(vA), P3(vB), P3(c), w.E0, w.E1, C, w.side > 0 ? 0 : 1);
    const Pnt2 P0 = lerp(w.E0, w.E1, w.b0), P1 = lerp(w.E0, w.E1, w.b1);
    const Pnt2& S = w.S;

    auto make = [&](int edge, int a, int b, const Pnt2& A, const Pnt2& B, double t0, double t1, int ps,
                    const Pnt2& src, double sg, int propagate, int newTag, double fan = 0) {
        MMPNode* n = MakeWindow(table, open, node, g, edge, a, b, A, B, Clamp01(t0), Clamp01(t1), ps, src, sg,
                                propagate, newTag, fan);
        if (n) IntersectOverlapWindow(table, open, closed, n);
    };

    int kase = 2;
    if (IsPointInWindowPencil2D(S, P0, P1, C)) kase = 1;
    else if (std::fabs(w.b1 - 1) < 1e-6 && Marked(*this, m_saddleTable, vB) && GetSideExteriorPToWindow(S, P0, P1, C) == 1)
        kase = 3;
    else if (std::fabs(w.b0) < 1e-6 && Marked(*this, m_saddleTable, vA) && GetSideExteriorPToWindow(S, P0, P1, C) == 0)
        kase = 4;

    if (kase == 1) {
        double t0, t1;
        if (IntersectLine2LineSeg(S, P0, w.E0, C, t0) && t0 < 0.999999)
            make(eAc, vA, c, w.E0, C, t0, 1, w.pseudoSource, S, sigma, 1, InheritedTag(node, Clamp01(t0), 1));
        if (IntersectLine2LineSeg(S, P1, C, w.E1, t1) && t1 > 1e-6)
            make(eCb, c, vB, C, w.E1, 0, t1, w.pseudoSource, S, sigma, 1, InheritedTag(node, 0, Clamp01(t1)));
        return;
    }
    if (kase == 2) {
        double t0, t1;
        if (IntersectLine2LineSeg(S, P0, w.E0, C, t0) && IntersectLine2LineSeg(S, P1, w.E0, C, t1) && t0 < t1) {
            if (Clamp01(t1) - Clamp01(t0) > minWidth)
                make(eAc, vA, c, w.E0, C, t0, t1, w.pseudoSource, S, sigma, 1, InheritedTag(node, t0, t1));
        } else if (IntersectLine2LineSeg(S, P0, C, w.E1, t0) && IntersectLine2LineSeg(S, P1, C, w.E1, t1) && t0 < t1) {
            if (Clamp01(t1) - Clamp01(t0) > minWidth)
                make(eCb, c, vB, C, w.E1, t0, t1, w.pseudoSource, S, sigma, 1, InheritedTag(node, t0, t1));
        }
        return;
    }

    // The window reaches a saddle or boundary vertex R and the next face lies partly in its shadow:
    // R becomes a new pseudo-source.
    const bool atB = kase == 3;
    const int R = atB ? vB : vA;
    const Pnt2 SR = atB ? w.E1 : w.E0;
    const Pnt2 F0 = atB ? w.E0 : C, F1 = atB ? C : w.E1;  // the opposite edge F in its orientation
    const int eF = atB ? eAc : eCb, fA = atB ? vA : c, fB = atB ? c : vB;
    const int eRc = atB ? eCb : eAc;
    double t0, t1;
    if (!(IntersectLine2LineSeg(S, P0, F0, F1, t0) && IntersectLine2LineSeg(S, P1, F0, F1, t1) && t0 < t1)) return;
    t0 = Clamp01(t0);
    t1 = Clamp01(t1);
    const double sigmaR = sigma + dist(S, SR);
    const bool mayBranch = m_depthCap == -1 || tag < m_depthCap;

    // The edge R-c, lit from R along its length. Where R is a saddle or boundary vertex, that window
    // carries R's light on around R into the faces beyond it, up to the angle from which the far side
    // is reached directly.
    double psi = std::acos(std::clamp(dot(unit(sub(SR, S)), unit(sub(C, SR))), -1.0, 1.0));
    double fan = kPi + psi;
    bool boundary = IsBoundaryVertex(R);
    bool fans = mayBranch && (boundary || fan < VertexAngleSum(R) - kPi);
    {
        MMPNode* n = MakeWindow(table, open, node, g, eRc, R, c, SR, C, 0, 1, R, SR, sigmaR, fans ? 2 : 0, tag, fan);
        if (n) {
            // Its source lies on its own line: the side is that of the face it lies in.
            Pnt2 third = atB ? w.E0 : w.E1;
            n->entity->value.side = Direction(third, SR, C);
            table.Sync(&n->entity->value);
            IntersectOverlapWindow(table, open, closed, n);
        }
    }
    if (mayBranch) {
        if (atB) make(eF, fA, fB, F0, F1, t1, 1, R, SR, sigmaR, 1, tag + 1);
        else make(eF, fA, fB, F0, F1, 0, t0, R, SR, sigmaR, 1, tag + 1);
    }
    if (Clamp01(t1) - Clamp01(t0) > minWidth)
        make(eF, fA, fB, F0, F1, t0, t1, w.pseudoSource, S, sigma, 1, InheritedTag(node, t0, t1));
}

void CDsweepMmp::FanAroundPseudoSource(WindowTable& table, OpenList& open, MMPNode*& closed, MMPNode* node, int h,
                                       int d) {
    const MMPEntityTuple w = node->entity->value;
    const int R = w.vA, c = w.vB;  // fan windows start at their pseudo-source
    if (R != w.pseudoSource) return;
    const int tag = node->entity->index;
    if (!(m_depthCap == -1 || tag < m_depthCap)) return;
    const double sigma = node->key.offset;
    const int eCd = FaceEdge(h, c, d), eRd = FaceEdge(h, R, d);
    if (eCd < 0 || eRd < 0) return;
    Pnt2 D;
    FlattenTriangleVertex(P3(R), P3(c), P3(d), w.E0, w.E1, D, w.side > 0 ? 0 : 1);
    MMPNode* n = MakeWindow(table, open, node, h, eCd, c, d, w.E1, D, 0, 1, R, w.E0, sigma, 1, tag + 1);
    if (n) IntersectOverlapWindow(table, open, closed, n);

    Pnt3 a = P3(c) - P3(R), b = P3(d) - P3(R);
    double la = a.GetLength(), lb = b.GetLength();
    double corner = la > 0 && lb > 0 ? std::acos(std::clamp(dot(a, b) / (la * lb), -1.0, 1.0)) : 0;
    double fan = w.fanAngle + corner;
    bool more = IsBoundaryVertex(R) || fan < VertexAngleSum(R) - kPi;
    MMPNode* f = MakeWindow(table, open, node, h, eRd, R, d, w.E0, D, 0, 1, R, w.E0, sigma, more ? 2 : 0, tag, fan);
    if (f) {
        f->entity->value.side = Direction(w.E1, w.E0, D);
        table.Sync(&f->entity->value);
        IntersectOverlapWindow(table, open, closed, f);
    }
}

// ---------------------------------------------------------------- dominance and trimming

bool CDsweepMmp::IsWindowNodeContain(const MMPNode* a, const MMPNode* b) const {
    const MMPEntityTuple& A = a->entity->value;
    const MMPEntityTuple& Bw = b->entity->value;
    const bool same = A.vA == Bw.vA;
    auto inA = [same](double t) { return same ? t : 1 - t; };
    if (WindowDistance(a, inA(Bw.b0)) > WindowDistance(b, Bw.b0)) return false;
    if (WindowDistance(a, inA(Bw.b1)) > WindowDistance(b, Bw.b1)) return false;
    // a's pseudo-source carried into b's plane through the shared edge.
    Pnt2 ua = unit(sub(A.E1, A.E0));
    Pnt2 rel = sub(A.S, A.E0);
    double x = dot(rel, ua), y = std::fabs(cross(ua, rel));
    double L = dist(Bw.E0, Bw.E1);
    Pnt2 ub = unit(sub(Bw.E1, Bw.E0));
    Pnt2 nb = Bw.side > 0 ? Pnt2(-ub.y, ub.x) : Pnt2(ub.y, -ub.x);
    double xb = same ? x : L - x;
    Pnt2 Sa = add(Bw.E0, add(mul(ub, xb), mul(nb, y)));
    // The same source in the same place holds the same distances: no pencil test needed.
    if (IsTwoPointCoincident(Sa, Bw.S, m_unit)) return true;
    return IsPointInWindowPencil2D(Bw.S, lerp(Bw.E0, Bw.E1, Bw.b0), lerp(Bw.E0, Bw.E1, Bw.b1), Sa);
}

namespace {
// Whether two window distances (sources in one edge frame, offsets) can be equal strictly inside
// (lo, hi): every crossing is a root of the squared equation, which may add roots but loses none.
bool EqualPointInside(const Pnt2& s1, double sigma1, const Pnt2& s2, double sigma2, double lo, double hi) {
    const double ds2 = (sigma1 - sigma2) * (sigma1 - sigma2);
    const double r1 = s1.x * s1.x + s1.y * s1.y, r2 = s2.x * s2.x + s2.y * s2.y;
    const double K = r2 - r1 - ds2;
    const double A = (s1.x - s2.x) * (s1.x - s2.x) - ds2;
    const double B = 2 * ds2 * s1.x + (s1.x - s2.x) * K;
    const double C = K * K / 4 - ds2 * r1;
    const double scale = std::max({std::fabs(A) * hi * hi, std::fabs(B) * hi, std::fabs(C), 1e-300});
    const double margin = 1e-9 * (hi - lo);
    auto inside = [&](double x) { return x > lo + margin && x < hi - margin; };
    if (std::fabs(A) * hi * hi <= 1e-12 * scale) {
        if (std::fabs(B) * hi <= 1e-12 * scale) return true;  // (nearly) the same distances: undecided
        return inside(-C / B);
    }
    double disc = B * B - 4 * A * C;
    if (disc < -1e-9 * (B * B + std::fabs(4 * A * C))) return false;
    const double r = std::sqrt(std::max(disc, 0.0));
    return inside((r - B) / (2 * A)) || inside(-(r + B) / (2 * A));
}

Pnt2 SourceInEdgeFrame(const MMPEntityTuple& w, bool flip) {
    Pnt2 a = flip ? w.E1 : w.E0, b = flip ? w.E0 : w.E1;
    Pnt2 u = unit(sub(b, a)), v(-u.y, u.x);
    double x, y;
    CDsweepMmp::ComputeUVForPoint2D(a, u, v, w.S, x, y);
    return Pnt2(x, y);
}

// Whether W (wBetter) or O is nearer than the other everywhere on [lo, hi] of W's parameters, by
// `margin` times the distance.
bool NoFartherOver(const MMPNode* wn, const MMPNode* on, bool wBetter, double lo, double hi, double margin) {
    const MMPEntityTuple& W = wn->entity->value;
    const MMPEntityTuple& O = on->entity->value;
    const bool same = O.vA == W.vA;
    auto excess = [&](double t) {
        double d = CDsweepMmp::WindowDistance(wn, t) - CDsweepMmp::WindowDistance(on, same ? t : 1 - t);
        return wBetter ? d : -d;
    };
    auto behind = [&](double t) { return excess(t) > -margin * CDsweepMmp::WindowDistance(wn, t); };
    if (!(hi >= lo) || behind(lo) || behind(hi) || behind((lo + hi) / 2)) return false;
    const double L = dist(W.E0, W.E1);
    if (!(L > 0)) return false;
    return !EqualPointInside(SourceInEdgeFrame(W, false), wn->key.offset, SourceInEdgeFrame(O, !same), on->key.offset,
                             lo * L, hi * L);
}
} // namespace

bool CDsweepMmp::IntersectOverlapWindow(WindowTable& table, OpenList& open, MMPNode*& /*closed*/, MMPNode* node) {
    MMPEntityTuple& W = node->entity->value;
    if (!table.HasWindows(W.edge)) return true;
    // The walk removes windows as it goes: take the others first (into storage kept between calls).
    // A window whose interval lies apart from W's (beyond the 1e-6 tolerance of every test below)
    // or on the other side can neither trim, cover nor be covered: it is skipped unread.
    std::vector<EdgeWindowSlot>& others = m_scratch;
    others.assign(table.At(W.edge).begin(), table.At(W.edge).end());
    for (const EdgeWindowSlot& slot : others) {
        MMPEntityTuple* O = slot.window;
        if (O == &W) continue;
        const bool same = slot.vA == W.vA;
        const int oside = same ? slot.side : -slot.side;
        if (oside != W.side) continue;
        {
            const double sb0 = same ? slot.b0 : 1 - slot.b1, sb1 = same ? slot.b1 : 1 - slot.b0;
            if (sb1 < W.b0 - 1e-6 || sb0 > W.b1 + 1e-6) continue;
        }
        if (!O->linked) continue;  // removed meanwhile
        MMPNode* on = O->Node();
        const double ob0 = same ? O->b0 : 1 - O->b1, ob1 = same ? O->b1 : 1 - O->b0;
        const double wD0 = node->key.d0 + node->key.offset, wD1 = node->key.d1 + node->key.offset;
        const double wLow = std::min(wD0, wD1), wHigh = std::max(wD0, wD1);
        const double oD0 = on->key.d0 + on->key.offset, oD1 = on->key.d1 + on->key.offset;
        const double oLow = std::min(oD0, oD1), oHigh = std::max(oD0, oD1);
        const double wWidth = W.b1 - W.b0, oWidth = ob1 - ob0;
        const bool oCoversW = !(W.b0 < ob0 - 1e-6) && !(W.b1 > ob1 + 1e-6);
        if (on->propagate == 0 || !oCoversW) {
            const bool wCoversO = W.b0 <= ob0 + 1e-6 && W.b1 >= ob1 - 1e-6;
            if (node->propagate && wCoversO &&
                (IsWindowNodeContain(node, on) || (oWidth < wWidth - oWidth && wHigh <= oLow))) {
                RemoveWindow(table, open, on);
                continue;
            }
        } else if (IsWindowNodeContain(on, node) || (wWidth < oWidth - wWidth && oHigh <= wLow)) {
            RemoveWindow(table, open, node);
            return false;
        }
        if (m_cutOverlaps && node->propagate == 1 && on->propagate == 1) {
            // A window that no other point of the overlap reaches more cheaply hides the one it
            // covers, whatever the pencils say.
            const double lo = std::max(W.b0, ob0), hi = std::min(W.b1, ob1);
            if (oCoversW && MayHide(node, on) && NoFartherOver(node, on, false, lo, hi, on->closed ? m_hideMargin : 0)) {
                RemoveWindow(table, open, node);
                return false;
            }
            const bool wCoversO = W.b0 <= ob0 + 1e-6 && W.b1 >= ob1 - 1e-6;
            if (wCoversO && MayHide(on, node) && NoFartherOver(node, on, true, lo, hi, node->closed ? m_hideMargin : 0)) {
                RemoveWindow(table, open, on);
                continue;
            }
        }
        if (IntersectOverlapWindow(open, node, on)) {
            table.Sync(&W);
            table.Sync(O);
        }
    }
    return true;
}

bool CDsweepMmp::IntersectOverlapWindow(OpenList& open, MMPNode* wn, MMPNode* on) {
    MMPEntityTuple& W = wn->entity->value;
    MMPEntityTuple& O = on->entity->value;
    // O is read in W's orientation. Two windows of one side that overlap cover the same part of the
    // edge whichever end they count from; trimming both orientations keeps the per-edge lists short.
    const bool same = O.vA == W.vA;
    const int oside = same ? O.side : -O.side;
    if (!wn->propagate || !on->propagate || oside != W.side) return false;
    const double ob0 = same ? O.b0 : 1 - O.b1, ob1 = same ? O.b1 : 1 - O.b0;
    auto Dw = [&](double t) { return WindowDistance(wn, t); };
    auto Do = [&](double t) { return WindowDistance(on, same ? t : 1 - t); };
    bool wEarly;
    double lo, hi;
    if (ob0 > W.b0 && ob0 < W.b1 && ob1 > W.b1) {
        wEarly = true, lo = ob0, hi = W.b1;
    } else if (ob0 < W.b0 && ob1 > W.b0 && ob1 < W.b1) {
        wEarly = false, lo = W.b0, hi = ob1;
    } else {
        return false;
    }
    auto De = [&](double t) { return wEarly ? Dw(t) : Do(t); };
    auto Dl = [&](double t) { return wEarly ? Do(t) : Dw(t); };
    const bool earlyLeads = !(De(lo) > Dl(lo)), lateLeads = !(Dl(hi) > De(hi));
    if (!earlyLeads && !lateLeads) return false;
    if (!(earlyLeads && lateLeads) && !m_cutOverlaps) return false;

    const double L = dist(W.E0, W.E1);
    if (!(L > 0)) return false;
    // Each source in an edge frame of its own unfolding, both frames running from W's vA.
    auto frame = [&](const MMPEntityTuple& w, bool flip) {
        Pnt2 a = flip ? w.E1 : w.E0, b = flip ? w.E0 : w.E1;
        Pnt2 u = unit(sub(b, a)), v(-u.y, u.x);
        double x, y;
        ComputeUVForPoint2D(a, u, v, w.S, x, y);
        return Pnt2(x, y);
    };
    const Pnt2 sw = frame(W, false), so = frame(O, !same);
    const MMPNode* late = wEarly ? on : wn;
    const MMPNode* early = wEarly ? wn : on;
    if (!(earlyLeads && lateLeads)) {
        // Windows that carry light around their pseudo-source keep their whole edge.
        if (wn->propagate != 1 || on->propagate != 1) return false;
        // One window is no farther at both ends of the overlap. Unless the two distances meet
        // inside it, that one is no farther over all of it: cut the overlap from the other, which
        // leaves the nearer of the two everywhere and keeps both from propagating the same part.
        const double mid = (lo + hi) / 2;
        const double margin = (earlyLeads ? early : late)->closed ? m_hideMargin : 0;
        auto leads = [margin](double a, double b) { return a <= b - margin * b; };
        for (double t : {lo, mid, hi})
            if (earlyLeads ? !leads(De(t), Dl(t)) : !leads(Dl(t), De(t))) return false;
        if (EqualPointInside(wEarly ? so : sw, late->key.offset, wEarly ? sw : so, early->key.offset, lo * L, hi * L))
            return false;
        const bool cutLate = earlyLeads;  // the later window starts at hi, else the earlier ends at lo
        if (cutLate ? !MayHide(late, early) : !MayHide(early, late)) return false;
        if (cutLate == wEarly) {
            // O is cut.
            if (cutLate) {
                if (same) O.b0 = hi;
                else O.b1 = 1 - hi;
            } else {
                if (same) O.b1 = lo;
                else O.b0 = 1 - lo;
            }
        } else if (cutLate) {
            W.b0 = hi;
        } else {
            W.b1 = lo;
        }
        Recompute(wn);
        Recompute(on);
        if (!wn->closed) open.Update(wn);
        if (!on->closed) open.Update(on);
        return true;
    }
    double x = 0;
    bool ok = ComputeEqualPointOf2Window(wEarly ? so : sw, late->key.offset, wEarly ? sw : so, early->key.offset,
                                         lo * L, hi * L, x);
    double p = x / L;
    ok = ok && p > lo && p < hi && std::fabs(De(p) - Dl(p)) <= 1e-9 * De(p);
    if (!ok) {
        // Squaring admits false roots and loses digits near double roots; the sign change between lo
        // and hi brackets the crossing, so halve it instead.
        double a = lo, b = hi;
        for (int i = 0; i < 60 && b - a > 1e-15; ++i) {
            double m = (a + b) / 2;
            if (De(m) <= Dl(m)) a = m;
            else b = m;
        }
        p = (a + b) / 2;
        if (!(p > lo && p < hi)) return false;
    }
    // The earlier window ends at p and the later starts there (O's own parameters when reversed).
    if (wEarly) {
        W.b1 = p;
        if (same) O.b0 = p;
        else O.b1 = 1 - p;
    } else {
        W.b0 = p;
        if (same) O.b1 = p;
        else O.b0 = 1 - p;
    }
    Recompute(wn);
    Recompute(on);
    if (!wn->closed) open.Update(wn);
    if (!on->closed) open.Update(on);
    return true;
}

bool CDsweepMmp::MayHide(const MMPNode* hidden, const MMPNode* by) const {
    // Under a depth cap a window of an older generation may still bend around vertices where a
    // younger one may not: it is not given up for it.
    if (!(m_depthCap == -1 || by->entity->index <= hidden->entity->index)) return false;
    // A window that reaches a saddle or boundary vertex may be the one that makes it a pseudo-source
    // (the shadow test depends on its own source): it goes only for a window reaching that vertex too.
    const MMPEntityTuple& h = hidden->entity->value;
    const MMPEntityTuple& w = by->entity->value;
    auto reaches = [](const MMPEntityTuple& x, int v) {
        return (x.vA == v && std::fabs(x.b0) < 1e-6) || (x.vB == v && std::fabs(x.b1 - 1) < 1e-6);
    };
    for (int v : {h.vA, h.vB})
        if (reaches(h, v) && Marked(*this, m_saddleTable, v) && !reaches(w, v)) return false;
    return true;
}

// ---------------------------------------------------------------- back-trace

void CDsweepMmp::BackTrace() {
    if (m_targetWindow) BackTraceFrom(static_cast<MMPNode*>(m_targetWindow->node), false, false);
}

void CDsweepMmp::PathFlattenTriangle() {
    if (m_targetWindow) BackTraceFrom(static_cast<MMPNode*>(m_targetWindow->node), false, true);
}

void CDsweepMmp::BackTraceFrom(MMPNode* target, bool followChildren, bool flatten) {
    if (!target) return;
    std::vector<Pnt3> pts;
    std::vector<int> v1, v2, faces;
    std::vector<Pnt2> flatPts;
    std::vector<int> flatIds;
    bool atStart = false;
    TouchesVertex(target->entity->value, m_to, atStart);
    while (followChildren && target->hasChildren) {
        // A merged window reached the target: go on with the child that holds that end.
        MMPNode* first = target->children;
        MMPNode* pick = first;
        for (MMPNode* c = first->next; c != first; c = c->next) {
            const MMPEntityTuple& cw = c->entity->value;
            const MMPEntityTuple& pw = pick->entity->value;
            if (atStart ? cw.b0 < pw.b0 : cw.b1 > pw.b1) pick = c;
        }
        target = pick;
    }
    const MMPEntityTuple* w = &target->entity->value;
    Pnt2 P = atStart ? w->E0 : w->E1;
    int prevSource = w->pseudoSource;
    Pnt2 prevS = w->S;
    auto flatWindow = [&](const MMPEntityTuple& x) {
        flatPts.push_back(x.E0);
        flatPts.push_back(x.E1);
        flatIds.push_back(x.vA);
        flatIds.push_back(x.vB);
    };
    if (flatten) flatWindow(*w);
    auto crossing = [&](const MMPEntityTuple& x) {
        double t;
        if (!IntersectLine2LineSeg(x.S, P, x.E0, x.E1, t)) {
            // Nearly parallel: the point of the edge nearest to P.
            Pnt2 d = sub(x.E1, x.E0);
            double l2 = dot(d, d);
            t = l2 > 0 ? dot(sub(P, x.E0), d) / l2 : 0;
        }
        return Clamp01(t);
    };
    auto addPoint = [&](const Pnt3& p, const MMPEntityTuple& x) {
        pts.push_back(p);
        v1.push_back(x.vA);
        v2.push_back(x.vB);
        faces.push_back(x.face);
    };
    int guard = 0;
    for (MMPNode* n = target->parent; n && guard < 10000000; ++guard) {
        w = &n->entity->value;
        if (flatten) flatWindow(*w);
        if (followChildren && n->hasChildren) {
            // A merged window: the crossing from its virtual source, then on through the child that
            // holds that crossing, with the child's own source.
            double t = crossing(*w);
            P = lerp(w->E0, w->E1, t);
            addPoint(lerp(P3(w->vA), P3(w->vB), t), *w);
            MMPNode* first = n->children;
            MMPNode* pick = first;
            MMPNode* c = first;
            do {
                const MMPEntityTuple& cw = c->entity->value;
                if (t >= cw.b0 - 1e-9 && t <= cw.b1 + 1e-9) pick = c;
                c = c->next;
            } while (c != first);
            // The child lies in its own plane; the same edge parameter names the same point there.
            P = lerp(pick->entity->value.E0, pick->entity->value.E1, t);
            prevSource = pick->entity->value.pseudoSource;
            prevS = pick->entity->value.S;
            n = pick->parent;
            continue;
        }
        if (w->pseudoSource != prevSource && prevSource >= 0) {
            // The path bends around the previous window's pseudo-source, a vertex of this edge.
            addPoint(P3(prevSource), *w);
            P = prevS;
        } else if (w->vA != w->pseudoSource && w->vB != w->pseudoSource) {
            double t = crossing(*w);
            P = lerp(w->E0, w->E1, t);
            addPoint(lerp(P3(w->vA), P3(w->vB), t), *w);
        }
        // (A window on an edge that ends at its own source crosses nothing: the path leaves that vertex.)
        prevSource = w->pseudoSource;
        prevS = w->S;
        n = n->parent;
    }
    if (flatten) {
        m_pathFlattenTriangles.clear();
        m_pathFlattenTriangleIds.clear();
        for (size_t i = flatPts.size(); i-- > 0;) {
            m_pathFlattenTriangles.push_back(flatPts[i]);
            m_pathFlattenTriangleIds.push_back(flatIds[i]);
        }
        return;
    }
    m_pathPoints.clear();
    m_edgeV1.clear();
    m_edgeV2.clear();
    m_faceIds.clear();
    for (size_t i = pts.size(); i-- > 0;) {
        m_pathPoints.push_back(pts[i]);
        m_edgeV1.push_back(v1[i]);
        m_edgeV2.push_back(v2[i]);
        m_faceIds.push_back(faces[i]);
    }
    m_found = true;
}
