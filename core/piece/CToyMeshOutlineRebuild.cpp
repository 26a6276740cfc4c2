// Rebuilding the outline splines of a flattened piece: from its cut-line traces, from the boundary
// runs of its mesh, and as the mirror image of its outline loops.
#include <algorithm>
#include <cmath>

#include "core/geometry/Polygon.h"
#include "core/geometry/Polyline.h"
#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"

namespace qorb {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool ValidVertexIds(const cvector<int>& ids, int vertexCount) {
    for (int v : ids)
        if (v < 0 || v >= vertexCount) return false;
    return true;
}

}  // namespace

double CToyMesh::TraceToleranceFactor(int boundaryEdges) {
    const double nb = boundaryEdges;
    if (boundaryEdges < 200) return 0.1 + 0.1 * std::sin(nb / 200.0 * kPi / 2);
    if (boundaryEdges <= 2000) return 0.25 + 0.25 * std::tan(nb / 2000.0 * kPi / 4);
    return 1.0;
}

void CToyMesh::Set2DPatBoundary() {
    if (m_ClineInfo2D.size() == 0) {
        SetSpinle2D();
        return;
    }
    if (!m_edgeLengthComputed) ComputeEdgeLenAfterUnwrapping();
    if (!m_boundaryFlagSet) SetBoundaryFlag(0, 0, 0);

    int nb = 0;
    double sum = 0;
    for (const ZEdge& e : m_edges)
        if (e.IsBoundary()) {
            ++nb;
            sum += e.CurLen();
        }
    const double Lb = nb > 0 ? sum / nb : 0.0;
    const double c = (Lb + m_averageEdgeLength) / 2;
    double t2 = 0.2 * c;
    double t1 = TraceToleranceFactor(nb) * c;

    if (m_Type == 3) {
        t1 = t2 = 0.1;
        if (m_ClineInfo2D.size() == 1 && ValidVertexIds(m_ClineInfo2D[0].vertexIds, GetVSize())) {
            const cvector<int> V = m_ClineInfo2D[0].vertexIds;
            const int m = int(V.size());
            cvector<int> K;
            K.push_back(0);
            for (int k = 1; k <= m - 2; ++k) {
                const Pnt3 a = m_vertices[V[k - 1]].Co2d() - m_vertices[V[k]].Co2d();
                const Pnt3 b = m_vertices[V[k + 1]].Co2d() - m_vertices[V[k]].Co2d();
                if (ComputeAngleOf2Vectors(a, b) < 2.356194490192345) K.push_back(k);
            }
            K.push_back(m - 1);
            if (K.size() > 2) {
                cvector<_clineInformIn2D> split;
                for (int p = 0; p + 1 < int(K.size()); ++p) {
                    _clineInformIn2D t;
                    if (p == 0) t = m_ClineInfo2D[0];
                    t.vertexIds.clear();
                    for (int k = K[p]; k <= K[p + 1]; ++k) t.vertexIds.push_back(V[k]);
                    t.lineType = 2;
                    split.push_back(t);
                }
                m_ClineInfo2D = std::move(split);
            }
        }
    }

    m_SplineVarray.clear();
    cvector<int> source;  // the trace each spline was made from
    for (int i = 0; i < int(m_ClineInfo2D.size()); ++i) {
        const _clineInformIn2D& t = m_ClineInfo2D[i];
        // A trace naming a vertex the piece lacks (a damaged record) makes no spline.
        if (!ValidVertexIds(t.vertexIds, GetVSize())) continue;
        cvector<Pnt3> pts, simple;
        for (int v : t.vertexIds) pts.push_back(m_vertices[v].Co2d());
        SimplifyLines(pts, simple, c, t.lineType == 2 ? t2 : t1);
        if (simple.size() < 2) continue;
        if (simple.size() == 2 && (simple[0] - simple[1]).GetLength() < 1e-6) continue;
        CSpline s;
        for (const Pnt3& p : simple) s.AddCtrlPt(p);
        s.ChangeMode(1);
        if (s.GetMode() == 4) s.DelCtrlPt(s.size() - 1);
        m_SplineVarray.push_back(s);
        source.push_back(i);
    }
    ConvertAllSpls2Lines();
    for (int j = 0; j < GetLineSize() && j < int(source.size()); ++j) {
        const _clineInformIn2D& t = m_ClineInfo2D[source[j]];
        m_LineArr[j].clineId = t.clineId;
        m_LineArr[j].innerId = j;
        m_LineArr[j].lineType = t.lineType;
        m_LineArr[j].type = t.type;
    }
    Adjust2DBoundLines(true);
}

void CToyMesh::SetSpinle2D() {
    m_SplineVarray.clear();
    // The lines are rebuilt in every case, so that line k stays the sampled form of spline k even
    // when the mesh gives no spline at all.
    if (GetFSize() > 0) {
        cvector<bool> visited(m_edges.size(), false);
        int e = FindFirstBoundaryEdge();
        int cursor = 0;  // edges before it are visited or not on the boundary
        while (e >= 0) {
            visited[e] = true;
            cvector<int> run = GerBoundPtsOfMs(visited, e);
            if (run.size() > 0) CreateSplineFromBoundPts(run);
            e = -1;
            for (; cursor < GetESize(); ++cursor)
                if (m_edges[cursor].IsBoundary() && !visited[cursor]) {
                    e = cursor;
                    break;
                }
        }
    }
    ConvertAllSpls2Lines();
}

bool CToyMesh::CreateSymBoundLoop(cvector<cvector<int>>& loops, Pnt2 axis, int axisFlag, int side) {
    const int N = GetSplineSize();
    if (loops.size() == 0) return false;
    for (const cvector<int>& L : loops)
        for (int i : L)
            if (i < 0 || i >= N) return false;

    auto near = [](const Pnt3& a, const Pnt3& b) {
        return std::hypot(a.x - b.x, a.y - b.y) < 0.0001;
    };
    // Work on copies: the piece and the caller's loops change only when every loop is built.
    cvector<cvector<int>> work = loops;
    cvector<cvector<cvector<Pnt3>>> lists(work.size());
    double best = -1000000;
    int outer = 0;
    for (int l = 0; l < int(work.size()); ++l) {
        cvector<int>& L = work[l];
        for (int k = 0; k < int(L.size()); ++k) {
            cvector<Pnt3> pts = m_SplineVarray[L[k]].GetCtrlPointArr();
            if (k > 0 && pts.size() > 0 && lists[l][k - 1].size() > 0 && !near(pts[0], lists[l][k - 1].back()))
                std::reverse(pts.begin(), pts.end());
            lists[l].push_back(pts);
        }
        cvector<Pnt2> poly;
        for (const cvector<Pnt3>& pts : lists[l])
            for (const Pnt3& p : pts) {
                if (poly.size() > 0 && std::hypot(poly.back().x - p.x, poly.back().y - p.y) < 0.0001) continue;
                poly.push_back(Pnt2(p.x, p.y));
            }
        if (poly.size() == 0) return false;
        if (std::hypot(poly[0].x - poly.back().x, poly[0].y - poly.back().y) >= 0.0001) poly.push_back(poly[0]);
        if (!CPolygon(poly).IsSimplePolygon()) return false;
        double A = 0;
        for (int i = 0; i + 1 < int(poly.size()); ++i) A += poly[i].x * poly[i + 1].y - poly[i].y * poly[i + 1].x;
        auto reverseLoop = [&](int which) {
            std::reverse(work[which].begin(), work[which].end());
            std::reverse(lists[which].begin(), lists[which].end());
            for (cvector<Pnt3>& pts : lists[which]) std::reverse(pts.begin(), pts.end());
        };
        if (A > 0) reverseLoop(l);
        if (std::fabs(A) > best) {
            best = std::fabs(A);
            outer = l;
        }
        if (l == int(work.size()) - 1) {
            if (outer != 0) {
                std::swap(work[0], work[outer]);
                std::swap(lists[0], lists[outer]);
            }
            reverseLoop(0);
        }
    }

    cvector<CSpline> splines;
    cvector<CLineArray2D> lines;
    for (int l = 0; l < int(work.size()); ++l) {
        cvector<CSpline> made;
        if (!CreateOneSymBoundLp(lists[l], made, axis, axisFlag, side)) return false;
        for (CSpline& s : made) {
            s.SetSplineGenerateMd(0);
            CLineArray2D line;
            ConvertSpl2Lines(s, line);
            splines.push_back(s);
            lines.push_back(line);
        }
    }

    auto mirrorX = [&](double v) { return 2 * axis.x - v; };
    auto mirrorY = [&](double v) { return 2 * axis.y - v; };
    for (int i = 0; i < N; ++i) {
        const CSpline& s = m_SplineVarray[i];
        if (s.GetSplineGenerateMd() != 4 || s.size() == 0) continue;
        const Pnt3 F = s.GetCtrlPt(0), E = s.pBack();
        bool keep = false;
        if (axisFlag == 0) {
            if (side == 1) keep = axis.x < F.x && axis.x < E.x;
            else if (side == -1) keep = axis.x > F.x && axis.x > E.x;
        } else {
            if (side == 1) keep = axis.y > F.y && axis.y > E.y;
            else if (side == -1) keep = axis.y < F.y && axis.y < E.y;
        }
        if (!keep) continue;
        CLineArray2D line;
        if (i < GetLineSize()) line = m_LineArr[i];
        else ConvertSpl2Lines(s, line);
        splines.push_back(s);
        lines.push_back(line);
        CSpline ms = s;
        for (Pnt3& p : ms.GetCtrlPointArr()) {
            if (axisFlag == 0) p.x = mirrorX(p.x);
            else p.y = mirrorY(p.y);
        }
        CLineArray2D ml = line;
        for (Pnt4& g : ml.segments) {
            if (axisFlag == 0) g.x = mirrorX(g.x), g.z = mirrorX(g.z);
            else g.y = mirrorY(g.y), g.w = mirrorY(g.w);
        }
        for (Pnt3& p : ml.divPoints) {
            if (axisFlag == 0) p.x = mirrorX(p.x);
            else p.y = mirrorY(p.y);
        }
        splines.push_back(ms);
        lines.push_back(ml);
    }
    m_SplineVarray = std::move(splines);
    m_LineArr = std::move(lines);
    loops = std::move(work);
    return true;
}

}  // namespace qorb
