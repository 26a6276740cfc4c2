// The direction arrows of a piece: their 2D arrows in the pattern, the list edits, the older written
// form of the list, the normal of a 2D line segment, and the boundary path checks and extension.
#include <algorithm>
#include <cmath>

#include "core/mesh/GeoAngles.h"
#include "core/piece/CToyMesh.h"
#include "qorb/Stream.h"

namespace qorb {

namespace {

constexpr double kBarbAngle = 0.2617993877991494;      // 15 degrees
constexpr double kPi = 3.141592653589793;
constexpr double kStraightEnough = 2.356194490192345;  // 3 pi / 4
constexpr double kQuarterPi = 0.7853981633974483;
constexpr double kWalkOn = 0.13962634015954636;        // 8 degrees
constexpr double kOneStep = 0.20943951023931956;       // 12 degrees

// v turned about z in the drawing plane.
Pnt3 Turn(const Pnt3& v, double a) {
    const double c = std::cos(a), s = std::sin(a);
    return Pnt3(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

}  // namespace

void CToyMesh::CreateOneArrow2D(const Pnt3& a, const Pnt3& b, int head, cvector<Pnt3>& out) const {
    out.clear();
    const Pnt3 d = (a - b).Normalize() * m_ArrowLen;
    auto headAt = [&](const Pnt3& tip, const Pnt3& dir, Pnt3& h1, Pnt3& h2) {
        h1 = tip + Turn(dir, kBarbAngle);
        h2 = tip + Turn(dir, -kBarbAngle);
    };
    Pnt3 h1, h2;
    switch (head) {
        case 0:
        case 2:
            headAt(b, d, h1, h2);
            for (const Pnt3& p : {a, b, b, h1, b, h2, h1, h2}) out.push_back(p);
            if (head == 2) {
                headAt(a, d * -1.0, h1, h2);
                for (const Pnt3& p : {a, h1, a, h2, h1, h2}) out.push_back(p);
            }
            break;
        case 1:
            headAt(a, d * -1.0, h1, h2);
            for (const Pnt3& p : {a, b, a, h1, a, h2, h1, h2}) out.push_back(p);
            break;
        default:
            break;
    }
}

void CToyMesh::CreateDirOfArrow2D() {
    const int F = GetFSize();
    auto inPattern = [&](int f, const Pnt3& w) {
        const ZFace& face = GetF(f);
        return GetV(face.p(0)).Co2d() * w.x + GetV(face.p(1)).Co2d() * w.y + GetV(face.p(2)).Co2d() * w.z;
    };
    for (CGline& arrow : m_Arrows) {
        // End faces come from files: any id that names no face ends the pass.
        const int f0 = arrow.endFaces[0], f1 = arrow.endFaces[1];
        if (f0 < 0 || f0 >= F || f1 < 0 || f1 >= F) return;
        CreateOneArrow2D(inPattern(f0, arrow.endBary[0]), inPattern(f1, arrow.endBary[1]), arrow.headPlacement,
                         arrow.seg2D);
    }
}

void CToyMesh::GetPtsOfArrow2D(cvector<Pnt3>& out, int& head) const {
    out.clear();
    for (const CGline& arrow : m_Arrows) {
        head = arrow.headPlacement;
        for (const Pnt3& p : arrow.seg2D) out.push_back(p);
    }
}

void CToyMesh::ClearArrow() {
    for (CGline& arrow : m_Arrows) arrow.Clear();
}

void CToyMesh::DeleteOneGrainLine(int i) {
    if (i < 0 || i >= int(m_Arrows.size())) return;
    m_Arrows.erase(m_Arrows.begin() + i);
}

bool CToyMesh::SaveArrow(CStreamBaseO& os) const {
    if (m_Arrows.size() == 0) {
        os << "END!";
        return false;
    }
    os << "FLAG" << m_bAdjDirExist << "SIZE" << int(m_Arrows.size());
    for (const CGline& arrow : m_Arrows) arrow.Save(os);
    os << "AEND";
    return true;
}

bool CToyMesh::GetDirOfLine(Pnt3& dir, int i, int j) const {
    if (i < 0 || i >= GetLineSize()) return false;
    const CLineArray2D& line = m_LineArr[i];
    if (j < 0 || j >= int(line.segments.size()) || line.direction == -1) return false;
    const Pnt4& s = line.segments[j];
    const double dx = s.z - s.x, dy = s.w - s.y;
    dir = (line.direction != 0 ? Pnt3(-dy, dx, 0) : Pnt3(dy, -dx, 0)).Normalize();
    return true;
}

bool CToyMesh::IsBoundaryGLineCorrect(const cvector<int>& ids) {
    const int n = int(ids.size());
    if (n < 3) return true;
    for (int v : ids)
        if (v < 0 || v >= GetVSize()) return false;
    for (int k = 1; k + 1 < n; ++k) {
        const int v = ids[k];
        if (Compute3DAngleOfOneVert(v) < kStraightEnough) return false;
        int e1 = -1, e2 = -1;
        if (GetBoundaryEdgeIdOnVert(v, e1, e2)) {
            const Pnt3& p = GetV(v).Co3d();
            const Pnt3 a = GetV(GetE(e1).Other(v)).Co3d() - p;
            const Pnt3 b = GetV(GetE(e2).Other(v)).Co3d() - p;
            if (a.GetLength() >= 0.0001 && b.GetLength() >= 0.0001 && ComputeAngleOf2Vectors(a, b) < kStraightEnough)
                return false;
        }
    }
    int boundary = 0;
    for (int v = 0; v < GetVSize(); ++v)
        if (GetV(v).GetAdjESize() != GetV(v).GetAdjFSize()) ++boundary;
    if (boundary < 2 * n) return false;
    const Pnt3& m = GetV(ids[n / 2]).Co3d();
    const double angle = ComputeAngleOf2Vectors(GetV(ids[0]).Co3d() - m, GetV(ids[n - 1]).Co3d() - m);
    return std::fabs(angle - kPi) <= kQuarterPi;
}

void CToyMesh::GetBoundaryFitPointsByGLine(CGline arrow, cvector<int>& out) {
    out.clear();
    if (!arrow.IsBoundaryArrow() || arrow.boundVerts.size() == 0) return;
    for (int v : arrow.boundVerts)
        if (v < 0 || v >= GetVSize()) return;
    if (!IsAngleInitialized()) InitializeAllFaceAngles();
    if (!IsBoundaryFlagSet()) SetBoundaryFlag(0, 0, 0);
    if (!m_edgeLengthsInitialised) InitializeEdgeLength();

    std::vector<bool> onArrow(unsigned(GetVSize()), false), used(unsigned(GetESize()), false);
    for (int v : arrow.boundVerts) onArrow[unsigned(v)] = true;
    for (int e = 0; e < GetESize(); ++e) {
        const ZEdge& edge = GetE(e);
        const int a = edge.p(0), b = edge.p(1);
        if (a >= 0 && b >= 0 && a < GetVSize() && b < GetVSize() && onArrow[unsigned(a)] && onArrow[unsigned(b)])
            used[unsigned(e)] = true;
    }

    auto bend = [&](int v) { return std::fabs(GetTotalAngleOfOneVert(v) - kPi); };
    // The first boundary edge at v not used yet (and, byFace, one of the edges of face).
    auto nextEdge = [&](int v, bool byFace, int face) {
        for (int e : GetV(v).AdjE()) {
            if (e < 0 || e >= GetESize() || used[unsigned(e)] || !GetE(e).IsBoundary()) continue;
            if (byFace && GetE(e).GetFIdx(0) != face && GetE(e).GetFIdx(1) != face) continue;
            return e;
        }
        return -1;
    };
    auto extend = [&](int v, int trunkFace) {
        cvector<int> ext;
        const double g = bend(v);
        if (g <= kWalkOn) {
            do {
                const int e = nextEdge(v, false, -1);
                if (e < 0) break;
                used[unsigned(e)] = true;
                v = GetE(e).Other(v);
                ext.push_back(v);
            } while (bend(v) <= kWalkOn);
        } else if (g < kOneStep) {
            const int e = trunkFace < 0 ? -1 : nextEdge(v, true, trunkFace);
            if (e >= 0) ext.push_back(GetE(e).Other(v));
        }
        return ext;
    };
    const cvector<int>& trunk = arrow.partFaces[0];
    const cvector<int> before = extend(arrow.boundVerts[0], trunk.size() > 0 ? trunk[0] : -1);
    const cvector<int> after = extend(arrow.boundVerts.back(), trunk.size() > 0 ? trunk.back() : -1);
    for (int k = int(before.size()) - 1; k >= 0; --k) out.push_back(before[k]);
    for (int v : arrow.boundVerts) out.push_back(v);
    for (int v : after) out.push_back(v);
}

}  // namespace qorb
