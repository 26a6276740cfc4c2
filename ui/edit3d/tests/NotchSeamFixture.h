#pragma once
// Two pieces sewn along one cut line of the model, made as a design makes them: the model mesh split
// along the line's plane, each half a piece with its own copy of the seam (its father the model's
// line) along its boundary, the seam's trace and 2D line on the flattened half. The flattening is the
// projection onto a plane that holds the direction across the seam, which keeps the notch legs' 2D
// image near the seam true to the surface.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "core/lines/C3DLine.h"
#include "core/mesh/ZBaseMesh.h"
#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"

namespace notchfix {

using qorb::Pnt3;

struct SeamPlane {
    Pnt3 P, N;     // the plane of the seam; no vertex of the model lies on it
    Pnt3 U;        // the second axis of the flattening, across N
    double shift;  // the positive side's 2D moves this far along U
    // A seam that closes on itself (a piece bounded by one ring): when V is not zero the flattening
    // takes V for its second axis in place of N, and the ring starts at its point nearest ringStart.
    Pnt3 V{};
    const Pnt3* ringStart = nullptr;
};

// One half of the model (side +1 or -1 of the plane) as a piece carrying the seam of modelLine.
inline qorb::CToyMesh* MakeSeamPiece(const qorb::ZBaseMesh& model, const SeamPlane& s, const qorb::C3DLine& modelLine,
                                     int side, int meshId) {
    auto dist = [&](const Pnt3& p) { return (p - s.P).dotmultiple(s.N); };
    std::vector<Pnt3> pts;
    std::vector<bool> onSeam;
    std::map<int, int> ofVertex;             // model vertex -> piece vertex
    std::map<std::pair<int, int>, int> ofEdge;  // crossed model edge -> piece vertex
    auto vertex = [&](int v) {
        auto it = ofVertex.find(v);
        if (it != ofVertex.end()) return it->second;
        pts.push_back(model.GetV(v).Co3d());
        onSeam.push_back(false);
        return ofVertex[v] = int(pts.size()) - 1;
    };
    auto crossing = [&](int a, int b) {
        const std::pair<int, int> key(std::min(a, b), std::max(a, b));
        auto it = ofEdge.find(key);
        if (it != ofEdge.end()) return it->second;
        const Pnt3 A = model.GetV(key.first).Co3d(), B = model.GetV(key.second).Co3d();
        const double da = dist(A), db = dist(B);
        pts.push_back(A + (B - A) * (da / (da - db)));
        onSeam.push_back(true);
        return ofEdge[key] = int(pts.size()) - 1;
    };
    std::vector<std::array<int, 3>> tris;
    for (int f = 0; f < model.GetFSize(); ++f) {
        int v[3];
        bool in[3];
        for (int k = 0; k < 3; ++k) {
            v[k] = model.GetF(f).GetIndex(k);
            in[k] = dist(model.GetV(v[k]).Co3d()) * side > 0;
        }
        const int count = in[0] + in[1] + in[2];
        if (count == 3) tris.push_back({vertex(v[0]), vertex(v[1]), vertex(v[2])});
        if (count == 0 || count == 3) continue;
        // The corner alone on its side comes first, the order of the corners kept.
        int r = 0;
        while (!(in[r] == (count == 1) && in[(r + 1) % 3] != in[r] && in[(r + 2) % 3] != in[r])) ++r;
        const int a = v[r], b = v[(r + 1) % 3], c = v[(r + 2) % 3];
        const int p = crossing(a, b), q = crossing(a, c);
        if (count == 1) {
            tris.push_back({vertex(a), p, q});
        } else {
            tris.push_back({p, vertex(b), vertex(c)});
            tris.push_back({p, vertex(c), q});
        }
    }
    auto* piece = new qorb::CToyMesh;
    for (const Pnt3& p : pts) {
        qorb::ZVert zv;
        zv.Co3d() = p;
        const double second = s.V.GetLength() > 0 ? p.dotmultiple(s.V) : dist(p);
        zv.Co2d() = Pnt3(p.dotmultiple(s.U) + (side > 0 ? s.shift : 0), second, 0);
        piece->SetV(zv);
    }
    for (const auto& t : tris) {
        qorb::ZFace zf;
        zf.SetVertex(t[0], t[1], t[2]);
        piece->SetF(zf);
    }
    piece->CreateEdgeInfoOfMesh();
    piece->ComputeNormals(false, true);
    piece->SetBoundaryFlag(0, 0, 0);
    piece->m_MeshId = meshId;
    piece->m_bUnwrapped = true;

    // The seam: the boundary edges between crossing points, walked from a free end (or anywhere on
    // a closed ring).
    std::map<int, std::vector<int>> along;  // vertex -> seam edges
    for (int e = 0; e < piece->GetESize(); ++e) {
        const qorb::ZEdge& E = piece->GetE(e);
        if (E.IsBoundary() && onSeam[size_t(E.p(0))] && onSeam[size_t(E.p(1))]) {
            along[E.p(0)].push_back(e);
            along[E.p(1)].push_back(e);
        }
    }
    int start = along.empty() ? -1 : along.begin()->first;
    if (s.ringStart)
        for (const auto& [v, es] : along)
            if ((pts[size_t(v)] - *s.ringStart).GetLength() < (pts[size_t(start)] - *s.ringStart).GetLength()) start = v;
    for (const auto& [v, es] : along)
        if (es.size() == 1) {
            start = v;
            break;
        }
    std::vector<int> chain{start}, edges;
    for (int prev = -1; start >= 0;) {
        int next = -1;
        for (int e : along[chain.back()])
            if (e != prev) {
                next = e;
                break;
            }
        if (next < 0) break;
        const qorb::ZEdge& E = piece->GetE(next);
        const int far = E.p(0) == chain.back() ? E.p(1) : E.p(0);
        edges.push_back(next);
        chain.push_back(far);
        prev = next;
        if (far == chain.front()) break;
    }
    if (s.ringStart && chain.size() > 3 && chain.front() == chain.back()) {
        // A ring runs counter-clockwise in the flattening, the way a one-line outline is drawn.
        double area = 0;
        for (size_t k = 0; k + 1 < chain.size(); ++k) {
            const Pnt3 a = piece->GetV(chain[k]).Co2d(), b = piece->GetV(chain[k + 1]).Co2d();
            area += a.x * b.y - a.y * b.x;
        }
        if (area < 0) {
            std::reverse(chain.begin(), chain.end());
            std::reverse(edges.begin(), edges.end());
        }
    }
    qorb::C3DLine own;
    own.id = 0;
    own.fatherId = modelLine.id;
    own.type = qorb::C3DLine::kCuttingLine;
    own.layer = modelLine.layer;
    auto faceOf = [&](int e) { return piece->GetE(e).GetFIdx(0) != -1 ? piece->GetE(e).GetFIdx(0) : piece->GetE(e).GetFIdx(1); };
    own.cpt[0] = piece->GetV(chain.front()).Co3d();
    own.cpt[1] = piece->GetV(chain.back()).Co3d();
    own.cf[0] = faceOf(edges.front());
    own.cf[1] = faceOf(edges.back());
    for (size_t k = 1; k + 1 < chain.size(); ++k) {
        own.ipts.push_back(piece->GetV(chain[k]).Co3d());
        own.ifs.push_back(faceOf(edges[k]));
    }
    piece->Get3DCline().AddCLine(own);

    qorb::_clineInformIn2D trace;
    trace.clineId = modelLine.id;
    trace.lineType = 2;
    for (int e : edges) trace.edgeIds.push_back(e);
    for (int v : chain) trace.vertexIds.push_back(v);
    piece->m_ClineInfo2D.push_back(trace);
    qorb::CLineArray2D line;
    line.clineId = modelLine.id;
    line.innerId = 0;
    line.lineType = 2;
    for (size_t k = 0; k + 1 < chain.size(); ++k) {
        const Pnt3 a = piece->GetV(chain[k]).Co2d(), b = piece->GetV(chain[k + 1]).Co2d();
        line.segments.push_back(qorb::Pnt4(a.x, a.y, b.x, b.y));
    }
    piece->GetLineArr().push_back(line);
    return piece;
}

// Both halves into the model, behind its pieces.
inline void AddSeamPieces(qorb::ZModel& model, const SeamPlane& s, const qorb::C3DLine& line, int firstId) {
    for (int side : {-1, 1})
        model.InsertOneUnwrappedMesh(model.GetUnwrappedMeshSize() - 1,
                                     MakeSeamPiece(model.Get3DMesh(), s, line, side, firstId + (side > 0)));
}

// The points of the line in order.
inline std::vector<Pnt3> Polyline(const qorb::C3DLine& l) {
    std::vector<Pnt3> p{l.cpt[0]};
    for (const Pnt3& q : l.ipts) p.push_back(q);
    p.push_back(l.cpt[1]);
    return p;
}

// Distance from p to a polyline.
inline double DistanceToPolyline(const Pnt3& p, const std::vector<Pnt3>& line) {
    double best = 1e300;
    for (size_t k = 0; k + 1 < line.size(); ++k) {
        const Pnt3 a = line[k], d = line[k + 1] - a;
        const double len2 = d.dotmultiple(d);
        const double t = len2 > 0 ? std::clamp((p - a).dotmultiple(d) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, (a + d * t - p).GetLength());
    }
    return best;
}

// The point of face f at weights w.
inline Pnt3 PointOn(const qorb::ZBaseMesh& m, int f, const Pnt3& w) {
    const qorb::ZFace& F = m.GetF(f);
    return m.GetV(F.GetIndex(0)).Co3d() * w.x + m.GetV(F.GetIndex(1)).Co3d() * w.y + m.GetV(F.GetIndex(2)).Co3d() * w.z;
}

}  // namespace notchfix
