// The only translation unit that includes CGAL: keep it that way, CGAL headers compile slowly.
#include "core/geometry/Triangulation.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <deque>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "core/geometry/PointList.h"

using qorb::cvector;
using qorb::Pnt2;
using qorb::triangulateio;

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<int, K>;
using Fb0 = CGAL::Constrained_triangulation_face_base_2<K>;
using Fb = CGAL::Triangulation_face_base_with_info_2<int, K, Fb0>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
// Crossing sides would need new points, which the loop's boundary must not get: they are refused.
using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::No_constraint_intersection_requiring_constructions_tag>;

// Fills out like the Triangle library's "pYez" (withSegments) or "ez" run on in.
void Triangulate(const triangulateio& in, triangulateio& out, bool withSegments) {
    CDT cdt;
    cdt.infinite_vertex()->info() = -1;  // no point of the loop: the walk below reads it on the hull's sides
    int n = in.numberofpoints;
    std::vector<CDT::Vertex_handle> vh(n);
    for (int i = 0; i < n; ++i) {
        // CGAL leaves a new vertex's info unset and hands back the old vertex for a repeated point,
        // so a vertex is numbered only when the insertion added it: a repeated point keeps its first number.
        std::size_t before = cdt.number_of_vertices();
        vh[i] = cdt.insert(K::Point_2(in.pointlist[2 * i], in.pointlist[2 * i + 1]));
        if (cdt.number_of_vertices() != before) vh[i]->info() = i;
    }
    // How often the loop runs along each side: a side walked twice (a slit) does not bound the inside.
    std::map<std::pair<int, int>, int> walked;
    if (withSegments) {
        for (int s = 0; s < in.numberofsegments; ++s) {
            int a = in.segmentlist[2 * s], b = in.segmentlist[2 * s + 1];
            if (a < 0 || b < 0 || a >= n || b >= n || vh[a] == vh[b]) continue;
            cdt.insert_constraint(vh[a], vh[b]);
            int ia = vh[a]->info(), ib = vh[b]->info();
            ++walked[{std::min(ia, ib), std::max(ia, ib)}];
        }
    }
    for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f) f->info() = -1;

    // Inside where an odd number of loop sides separates a face from the outside.
    std::vector<CDT::Face_handle> kept;
    if (withSegments) {
        std::deque<CDT::Face_handle> queue{cdt.infinite_face()};
        cdt.infinite_face()->info() = 0;
        while (!queue.empty()) {
            CDT::Face_handle f = queue.front();
            queue.pop_front();
            for (int i = 0; i < 3; ++i) {
                CDT::Face_handle g = f->neighbor(i);
                if (g->info() >= 0) continue;
                int a = f->vertex(CDT::cw(i))->info(), b = f->vertex(CDT::ccw(i))->info();
                auto it = walked.find({std::min(a, b), std::max(a, b)});
                int flip = (it != walked.end() && it->second % 2 == 1) ? 1 : 0;
                g->info() = f->info() ^ flip;
                queue.push_back(g);
            }
        }
        for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f)
            if (f->info() == 1) kept.push_back(f);
    } else {
        for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) kept.push_back(f);
    }

    out.clear();
    out.numberofpoints = n;
    if (n > 0) {
        out.pointlist = new double[2 * std::size_t(n)];
        for (int i = 0; i < 2 * n; ++i) out.pointlist[i] = in.pointlist[i];
    }
    out.numberofcorners = 3;
    out.numberoftriangles = int(kept.size());
    std::set<std::pair<int, int>> edges;
    if (!kept.empty()) {
        out.trianglelist = new int[3 * kept.size()];
        for (std::size_t t = 0; t < kept.size(); ++t) {
            for (int c = 0; c < 3; ++c) {
                out.trianglelist[3 * t + c] = kept[t]->vertex(c)->info();
                int a = kept[t]->vertex(c)->info(), b = kept[t]->vertex((c + 1) % 3)->info();
                edges.insert({std::min(a, b), std::max(a, b)});
            }
        }
    }
    out.numberofedges = int(edges.size());
    if (!edges.empty()) {
        out.edgelist = new int[2 * edges.size()];
        int e = 0;
        for (auto& pr : edges) {
            out.edgelist[2 * e] = pr.first;
            out.edgelist[2 * e + 1] = pr.second;
            ++e;
        }
    }
    if (withSegments && in.numberofsegments > 0) {
        out.numberofsegments = in.numberofsegments;
        out.segmentlist = new int[2 * std::size_t(in.numberofsegments)];
        for (int i = 0; i < 2 * in.numberofsegments; ++i) out.segmentlist[i] = in.segmentlist[i];
    }
}

}  // namespace

bool AddTriInfoForMesh(qorb::ZBaseMesh* mesh, const triangulateio& out) {
    if (!mesh) return false;
    mesh->clear();
    if (out.numberoftriangles <= 0 || out.numberofpoints <= 0 || out.numberofedges <= 0 ||
        out.numberofsegments <= 0 || !out.trianglelist || !out.pointlist)
        return false;
    for (int i = 0; i < 3 * out.numberoftriangles; ++i)
        if (out.trianglelist[i] < 0 || out.trianglelist[i] >= out.numberofpoints) return false;
    for (int t = 0; t < out.numberoftriangles; ++t) {
        qorb::ZFace f;
        f.SetVertex(out.trianglelist[3 * t], out.trianglelist[3 * t + 1], out.trianglelist[3 * t + 2]);
        mesh->SetF(f);
    }
    for (int i = 0; i < out.numberofpoints; ++i) {
        qorb::ZVert v;
        v.Co3d() = qorb::Pnt3(float(out.pointlist[2 * i]), float(out.pointlist[2 * i + 1]), 0);
        v.IsOnBoundary() = i < out.numberofsegments;
        mesh->SetV(v);
    }
    mesh->CreateEdgeInfoOfMesh();
    return true;
}

bool Triangulation(const cvector<Pnt2>& loop, qorb::ZBaseMesh& mesh, int mode) {
    if (loop.size() <= 2) return false;
    triangulateio in, out;
    try {
        BuildTriangulateioInfoFromLoop(loop, in);
        Triangulate(in, out, mode != 1 && mode != 2);
    } catch (...) {
        return false;  // crossing sides: nothing was changed
    }
    if (!AddTriInfoForMesh(&mesh, out)) return false;
    mesh.ComputeNormals(true, true);
    return true;
}
