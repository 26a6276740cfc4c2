// Tidying the cut-line traces of a flattened piece: chaining traces end to end, joining the traces of
// one surface spline or one cut line, and tracing the boundary stretches no cut line covers.
#include <algorithm>
#include <unordered_map>

#include "core/piece/CToyMesh.h"

namespace qorb {

namespace {

// Where a trace can be met: the traces whose first or last edge is a given edge.
using EdgeIndex = std::unordered_map<int, cvector<int>>;

// A linear scan, used on the short lists of line ids a joined trace has gathered.
bool InList(const cvector<int>& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }

}  // namespace

// Sorts the traces, then lets each one in turn absorb later traces that meet one of its ends until
// none does. The work is done on a copy, so in is not changed. lineArray of a result lists the
// line ids joined into it, starting with its own.
void CToyMesh::ConverSelClines2One(cvector<_clineInformIn2D>& in, cvector<_clineInformIn2D>& out) {
    cvector<_clineInformIn2D> res = in;
    if (res.size() == 1) {
        res[0].lineArray.clear();
        res[0].lineArray.push_back(res[0].clineId);
    }
    if (res.size() <= 1) {
        out = std::move(res);
        return;
    }
    SortClineInfo2D(res);
    const int n = int(res.size());
    // Joined traces are flagged dead instead of being erased, so that "the traces after A, in order"
    // stays the index order and the edge index stays valid.
    cvector<bool> alive(res.size(), true);
    int aliveCount = n;
    // Maps an edge to the traces that begin or end with it. A one-edge trace is entered once, and
    // a trace without edges is not entered, so no other trace can absorb it.
    EdgeIndex byEndEdge;
    for (int b = 0; b < n; ++b) {
        const cvector<int>& E = res[b].edgeIds;
        if (E.size() == 0) continue;
        byEndEdge[E[0]].push_back(b);
        if (E.back() != E[0]) byEndEdge[E.back()].push_back(b);
    }
    auto incident = [&](int v) -> const cvector<int>* {
        return v >= 0 && v < GetVSize() ? &m_vertices[v].AdjE() : nullptr;
    };

    // Growing one trace to its limit before moving on is what allows the search to look only at
    // higher indices: the earlier traces still alive have already finished.
    for (int a = 0; a < n && aliveCount > 1; ++a) {
        if (!alive[a]) continue;
        _clineInformIn2D& A = res[a];
        A.lineArray.clear();
        A.lineArray.push_back(A.clineId);
        // Each join changes the ends of A, so the search starts afresh from the new ends.
        for (;;) {
            if (A.vertexIds.size() == 0) break;
            // For these two line types a trace is not joined if its line id has already been
            // gathered, so one line contributes at most once.
            const bool restricted = A.lineType == 2 || A.lineType == 3;
            const int ends[2] = {A.vertexIds.back(), A.vertexIds[0]};
            // The first trace after A, in order, that meets one of A's ends.
            int best = -1;
            for (int v : ends) {
                const cvector<int>* adj = incident(v);
                if (!adj) continue;
                for (int e : *adj) {
                    auto it = byEndEdge.find(e);
                    if (it == byEndEdge.end()) continue;
                    for (int b : it->second) {
                        // Keeps the lowest index over both ends, so the result follows the sorted
                        // order and not the order in which edges are stored at a vertex.
                        if (b <= a || !alive[b] || (best >= 0 && b >= best)) continue;
                        if (restricted && InList(A.lineArray, res[b].clineId)) continue;
                        best = b;
                    }
                }
            }
            if (best < 0) break;
            _clineInformIn2D& B = res[best];
            // Which end of A and which end of B meet, tried in a fixed order.
            bool atFirst = false, withLast = false, found = false;
            // The back of A is tried before its front, and the first edge of B before its last.
            // The search above matched by the same edges, so a pair is found here.
            for (int w = 0; w < 2 && !found; ++w) {
                const cvector<int>* adj = incident(ends[w]);
                if (!adj) continue;
                for (int e : *adj) {
                    if (B.edgeIds[0] == e) found = true;
                    else if (B.edgeIds.back() == e) found = true, withLast = true;
                    if (found) {
                        atFirst = w == 1;
                        break;
                    }
                }
            }
            // Turning A round puts the meeting end at the back, so that the code below only has to
            // append.
            if (atFirst) {
                std::reverse(A.edgeIds.begin(), A.edgeIds.end());
                std::reverse(A.vertexIds.begin(), A.vertexIds.end());
            }
            const int u = A.vertexIds.back();
            // The joint vertex is removed because B brings it again: 1 2 3 followed by 3 4 5
            // becomes 1 2 3 4 5.
            A.vertexIds.pop_back();
            // B met by its last edge is appended backwards: 1 2 3 with B = 5 4 3 also gives 1 2 3
            // 4 5.
            if (withLast) {
                for (int k = int(B.edgeIds.size()) - 1; k >= 0; --k) A.edgeIds.push_back(B.edgeIds[k]);
                for (int k = int(B.vertexIds.size()) - 1; k >= 0; --k) A.vertexIds.push_back(B.vertexIds[k]);
            } else {
                // When B has a single edge, its first and last edge are the same and the edge test
                // cannot tell its direction. The vertices can: with u = 3, B = 4 3 is turned into
                // 3 4 before it is appended.
                if (B.vertexIds.size() == 2 && B.vertexIds.back() == u) {
                    std::reverse(B.edgeIds.begin(), B.edgeIds.end());
                    std::reverse(B.vertexIds.begin(), B.vertexIds.end());
                }
                for (int e : B.edgeIds) A.edgeIds.push_back(e);
                for (int v : B.vertexIds) A.vertexIds.push_back(v);
            }
            A.lineArray.push_back(B.clineId);
            // B stays in res but is skipped from here on; its index entries need no update.
            alive[best] = false;
            --aliveCount;
            if (aliveCount == 1) break;
        }
    }
    cvector<_clineInformIn2D> joined;
    for (int i = 0; i < n; ++i)
        if (alive[i]) joined.push_back(std::move(res[i]));
    out = std::move(joined);
}

// Rebuilds m_ClineInfo2D in three steps: traces belonging to a surface spline are joined, then the
// remaining traces of one cut line and type, and finally uncovered boundary stretches are added.
// The taken flags ensure that a trace used in one step is not used in a later one.
void CToyMesh::GetCLineInfoAfterUnwrapping(cvector<C3DSpline>& splines) {
    cvector<_clineInformIn2D> untidied = m_ClineInfo2D, tidied;
    cvector<bool> taken(untidied.size(), false);
    std::unordered_map<int, cvector<int>> byCline;
    for (int i = 0; i < int(untidied.size()); ++i) byCline[untidied[i].clineId].push_back(i);

    for (C3DSpline& spl : splines) {
        cvector<int> members;
        for (int k = 0; k < spl.GetCLineSize(); ++k) {
            auto it = byCline.find(spl.GetCLineId(k));
            if (it == byCline.end()) continue;
            for (int i : it->second)
                if (!taken[i]) taken[i] = true, members.push_back(i);
        }
        if (members.size() == 0) continue;
        // Restores the order of m_ClineInfo2D, so the order of the cut lines in the spline does
        // not decide the input order of the sort.
        std::sort(members.begin(), members.end());
        cvector<_clineInformIn2D> G;
        for (int i : members) G.push_back(untidied[i]);
        SortClineInfo2D(G);
        // Splits the sorted traces into runs of neighbours whose keys differ by at most 1. If all
        // other conditions hold, keys 3, 4, 4, 7 give one run of three and one of a single trace.
        for (int s = 0; s < int(G.size());) {
            int e = s + 1;
            while (e < int(G.size())) {
                const _clineInformIn2D& g = G[e - 1];
                const _clineInformIn2D& h = G[e];
                const bool close = std::abs(g.sortKey - h.sortKey) <= 1;
                const bool meet = g.vertexIds.size() > 0 && h.vertexIds.size() > 0 &&
                                  g.vertexIds.back() == h.vertexIds[0];
                // Traces of line type 0 must also meet head to tail to stay in a run; for other
                // types close keys are enough.
                if (!close || !(meet || g.lineType != 0)) break;
                ++e;
            }
            cvector<_clineInformIn2D> run, joined;
            for (int k = s; k < e; ++k) run.push_back(G[k]);
            ConverSelClines2One(run, joined);
            for (_clineInformIn2D& t : joined) {
                // The spline's id replaces the line id only after joining, so lineArray still
                // holds the ids of the cut lines.
                t.clineId = spl.GetID();
                tidied.push_back(std::move(t));
            }
            s = e;
        }
    }

    // Traces of one cut line and type, gathered in order, the first one leading.
    std::unordered_map<long long, cvector<int>> byLine;
    // The line id fills the upper 32 bits and the type the lower 32, so different pairs get
    // different keys: id 3 with type 2 gives 3 * 4294967296 + 2 = 12884901890.
    auto key = [](const _clineInformIn2D& t) { return (static_cast<long long>(t.clineId) << 32) ^ unsigned(t.type); };
    for (int i = 0; i < int(untidied.size()); ++i)
        if (!taken[i]) byLine[key(untidied[i])].push_back(i);
    for (int i = 0; i < int(untidied.size()); ++i) {
        if (taken[i]) continue;
        const cvector<int>& group = byLine[key(untidied[i])];
        cvector<_clineInformIn2D> G;
        for (int j : group)
            if (!taken[j]) G.push_back(untidied[j]);
        // A trace alone in its group is left untaken and passes on unchanged below.
        if (G.size() < 2) continue;
        for (int j : group) taken[j] = true;
        cvector<_clineInformIn2D> joined;
        ConverSelClines2One(G, joined);
        for (_clineInformIn2D& t : joined) {
            // Traces joined within one cut line carry no list of lines, unlike those of a spline.
            t.lineArray.clear();
            tidied.push_back(std::move(t));
        }
    }

    // Untouched traces come first in their old order, then the spline traces, then the joined cut
    // lines.
    cvector<_clineInformIn2D> traces;
    for (int i = 0; i < int(untidied.size()); ++i)
        if (!taken[i]) traces.push_back(std::move(untidied[i]));
    for (_clineInformIn2D& t : tidied) traces.push_back(std::move(t));

    // Boundary stretches that no trace covers.
    if (!m_boundaryFlagSet && GetFSize() > 0) SetBoundaryFlag(0, 0, 0);
    const int nv = GetVSize();
    cvector<bool> marked(m_vertices.size(), false);
    for (const _clineInformIn2D& t : traces)
        for (int v : t.vertexIds)
            if (v >= 0 && v < nv) marked[v] = true;
    cvector<bool> covered(m_edges.size(), false);
    for (int e = 0; e < GetESize(); ++e) {
        const ZEdge& E = m_edges[e];
        const int a = E.GetIndex(0), b = E.GetIndex(1);
        const bool ends = a >= 0 && a < nv && b >= 0 && b < nv && marked[a] && marked[b];
        // Inner edges count as covered so that the walk ignores them. A boundary edge counts as
        // covered when both of its ends lie on traces.
        covered[e] = !E.IsBoundary() || ends;
    }
    auto openEdge = [&](int v) {
        for (int e : m_vertices[v].AdjE())
            if (e >= 0 && e < GetESize() && m_edges[e].IsBoundary() && !covered[e]) return e;
        return -1;
    };
    // A vertex that does not qualify never qualifies later (marks and covered edges only grow), so
    // the search goes on from where it stopped.
    for (int start = 0; start < nv; ++start) {
        const ZVert& V = m_vertices[start];
        if (!V.IsOnBoundary()) continue;
        if (marked[start] && openEdge(start) < 0) continue;
        _clineInformIn2D t;
        t.vertexIds.push_back(start);
        marked[start] = true;
        int v = start;
        for (int e = openEdge(v); e >= 0; e = openEdge(v)) {
            // Covering the edge before stepping on stops the walk from going back over it, and
            // bounds the number of steps by the number of edges. A closed outline without traces
            // therefore ends at its starting vertex, which appears twice.
            covered[e] = true;
            const int w = m_edges[e].Other(v);
            if (w < 0 || w >= nv) break;
            marked[w] = true;
            t.vertexIds.push_back(w);
            v = w;
        }
        if (t.vertexIds.size() > 1) traces.push_back(std::move(t));
        // This cannot repeat for ever: each pass marks the vertex or covers an edge, and a marked
        // vertex with no open edge is skipped. A lone vertex yields no trace and is passed over
        // next time.
        --start;  // the same vertex may start a further stretch
    }
    m_ClineInfo2D = std::move(traces);
    m_bClineInfoObtained = true;
}

}  // namespace qorb
