// Arrow points of the flattening engine's piece through collapses, ear deletions and switches: a
// point on a face that changes shape or goes keeps its place on the surface, moved to the nearest
// point of the faces that replace it (its face, barycentrics and stored position follow).
#include <algorithm>
#include <cmath>
#include <tuple>

#include "core/flatten/CUnwrapMesh.h"
#include "core/flatten/TriangleMeasures.h"
#include "core/geometry/Distance.h"

namespace qorb {

using namespace tri;

namespace {

const Pnt3& Corner(const ZBaseMesh& m, int f, int i) { return m.GetV(m.GetF(f).p(i)).Co3d(); }

// Barycentrics that were computed (not the zero of a point without face).
bool Usable(const Pnt3& w) { return std::fabs(w.x + w.y + w.z - 1) < 1e-6; }

}  // namespace

int& CUnwrapMesh::ArrowFaceOf(const ArrowPoint& a) {
    CGline& g = (*m_pArrows)[a.arrow];
    return a.slot < 4 ? g.endFaces[a.slot] : g.partFaces[a.slot - 4][a.index];
}

void CUnwrapMesh::IndexArrowPoints() {
    m_ArrowOnFace.clear();
    const auto note = [&](const ArrowPoint& a) {
        const int f = ArrowFaceOf(a);
        if (f >= 0 && f < GetFSize()) m_ArrowOnFace[f].push_back(a);
    };
    for (int i = 0; i < int(m_pArrows->size()); ++i) {
        const CGline& g = (*m_pArrows)[i];
        for (int s = 0; s < 4; ++s) note({i, s, 0});
        for (int s = 0; s < 4; ++s)
            for (int j = 0; j < int(g.partFaces[s].size()); ++j) note({i, 4 + s, j});
    }
}

void CUnwrapMesh::TakeArrowPoints(const cvector<int>& faces, std::vector<PlacedArrowPoint>& out) {
    out.clear();
    if (m_pArrows->empty()) return;
    const auto take = [&](const ArrowPoint& a, int f) {
        const CGline& g = (*m_pArrows)[a.arrow];
        const Pnt3* bary = a.slot < 2 ? &g.endBary[a.slot]
                           : a.slot >= 4 && a.index < int(g.partBary[a.slot - 4].size()) ? &g.partBary[a.slot - 4][a.index]
                                                                                           : nullptr;
        const Pnt3* stored = a.slot < 4 ? &g.endPts[a.slot]
                             : a.index < int(g.partPts[a.slot - 4].size()) ? &g.partPts[a.slot - 4][a.index]
                                                                           : nullptr;
        if (bary && Usable(*bary)) out.push_back({a, m_pMesh->GetVertexBy3DBaryInfo(f, *bary), f});
        else if (stored) out.push_back({a, *stored, f});
    };
    for (int f : faces) {
        if (f < 0 || f >= GetFSize()) continue;
        if (m_EraseDepth > 0) {
            const auto found = m_ArrowOnFace.find(f);
            if (found == m_ArrowOnFace.end()) continue;
            // Entries of points moved elsewhere since are stale; one that came back is listed twice.
            std::vector<ArrowPoint>& list = found->second;
            std::erase_if(list, [&](const ArrowPoint& a) { return ArrowFaceOf(a) != f; });
            const auto key = [](const ArrowPoint& a) { return std::tie(a.arrow, a.slot, a.index); };
            std::sort(list.begin(), list.end(), [&](const ArrowPoint& a, const ArrowPoint& b) { return key(a) < key(b); });
            list.erase(std::unique(list.begin(), list.end(), [&](const ArrowPoint& a, const ArrowPoint& b) { return key(a) == key(b); }),
                       list.end());
            for (const ArrowPoint& a : list) take(a, f);
            continue;
        }
        // Outside an erase pass there is no index: the few arrows are walked.
        for (int i = 0; i < int(m_pArrows->size()); ++i) {
            const CGline& g = (*m_pArrows)[i];
            for (int s = 0; s < 4; ++s)
                if (g.endFaces[s] == f) take({i, s, 0}, f);
            for (int s = 0; s < 4; ++s)
                for (int j = 0; j < int(g.partFaces[s].size()); ++j)
                    if (g.partFaces[s][j] == f) take({i, 4 + s, j}, f);
        }
    }
}

void CUnwrapMesh::PutArrowPoints(const std::vector<PlacedArrowPoint>& points, const cvector<int>& candidates) {
    for (const PlacedArrowPoint& p : points) {
        int face = -1;
        Pnt3 at;
        double best = 1e300;
        for (int f : candidates) {
            if (f < 0 || f >= GetFSize() || GetF(f).deleted == 1) continue;
            const Pnt3 q = NearestPointOnTriangle(p.position, Corner(*m_pMesh, f, 0), Corner(*m_pMesh, f, 1), Corner(*m_pMesh, f, 2));
            const double d = (q - p.position).GetLength();
            if (d < best) {
                best = d;
                face = f;
                at = q;
            }
        }
        if (face < 0) continue;
        ArrowFaceOf(p.at) = face;
        CGline& g = (*m_pArrows)[p.at.arrow];
        Pnt3* bary = p.at.slot < 2 ? &g.endBary[p.at.slot]
                     : p.at.slot >= 4 && p.at.index < int(g.partBary[p.at.slot - 4].size()) ? &g.partBary[p.at.slot - 4][p.at.index]
                                                                                             : nullptr;
        if (bary) *bary = GetBaryCoordInTriangle(at, Corner(*m_pMesh, face, 0), Corner(*m_pMesh, face, 1), Corner(*m_pMesh, face, 2));
        // The stored position follows, so that it stays on the face it names.
        if (p.at.slot < 4) g.endPts[p.at.slot] = at;
        else if (p.at.index < int(g.partPts[p.at.slot - 4].size())) g.partPts[p.at.slot - 4][p.at.index] = at;
        // The index lists it under its face already when it stays there.
        if (m_EraseDepth > 0 && face != p.from) m_ArrowOnFace[face].push_back(p.at);
    }
}

}  // namespace qorb
