// Arrows of a piece, the arrow block of the older piece form, notches placed at the nearest outline
// line of the flattened piece, and the mesh part rebuilt from a general mesh.
#include <cmath>
#include <cstring>

#include "core/geometry/Distance.h"
#include "core/geometry/Polyline.h"
#include "core/piece/CToyMesh.h"
#include "core/piece/CToyMeshRecordIO.h"
#include "qorb/Stream.h"
#include "qorb/TaggedRecord.h"

namespace qorb {

namespace {

constexpr double kNotchHalfAngle = 0.2617993877991494;  // 15 degrees

Pnt3 Sub(const Pnt3& a, const Pnt3& b) { return Pnt3(a.x - b.x, a.y - b.y, a.z - b.z); }
Pnt3 Add(const Pnt3& a, const Pnt3& b) { return Pnt3(a.x + b.x, a.y + b.y, a.z + b.z); }
double Dot(const Pnt3& a, const Pnt3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Len(const Pnt3& a) { return std::sqrt(Dot(a, a)); }
// The unit vector along a, or zero for a zero vector.
Pnt3 UnitOrZero(const Pnt3& a) {
    double l = Len(a);
    return l > 0 ? Pnt3(a.x / l, a.y / l, a.z / l) : Pnt3(0, 0, 0);
}
Pnt3 RotZ(const Pnt3& v, double a) {
    return Pnt3(std::cos(a) * v.x - std::sin(a) * v.y, std::sin(a) * v.x + std::cos(a) * v.y, v.z);
}

Pnt3 SegStart(const Pnt4& s) { return Pnt3(s.x, s.y, 0); }
Pnt3 SegEnd(const Pnt4& s) { return Pnt3(s.z, s.w, 0); }

// The nearest segment of a line to p: its index and foot, the distance (start 1000000; a later
// segment wins only when strictly nearer).
struct Nearest {
    int line = -1;
    int seg = -1;
    Pnt3 foot;
    double dist = 1000000;
};

Nearest NearestOnLine(const CLineArray2D& line, int lineIdx, const Pnt3& p) {
    Nearest best;
    for (int s = 0; s < int(line.segments.size()); ++s) {
        Pnt3 foot = MapPtToSegment(p, SegStart(line.segments[s]), SegEnd(line.segments[s]));
        double d = Len(Sub(foot, p));
        if (d < best.dist) best = {lineIdx, s, foot, d};
    }
    return best;
}

// The outward normal of segment seg: its direction turned right (direction flag 0) or left.
Pnt3 SegmentNormal(const CLineArray2D& line, int seg) {
    Pnt3 d = UnitOrZero(Sub(SegEnd(line.segments[seg]), SegStart(line.segments[seg])));
    return line.direction == 0 ? Pnt3(d.y, -d.x, 0) : Pnt3(-d.y, d.x, 0);
}

// w turned against the notch's own direction; n unchanged when w is zero (a straight run).
Pnt3 OrientedBisector(const Pnt3& w, const Pnt3& d, const Pnt3& n) {
    if (Len(w) == 0) return n;
    return Dot(d, w) <= 0 ? w : Pnt3(-w.x, -w.y, -w.z);
}

}  // namespace

void CToyMesh::AddAnArrow(CGline arrow) { m_Arrows.push_back(arrow); }

bool CToyMesh::LoadArrow(CStreamBaseI& is) {
    const piecerec::ArrowBlockEnd end = piecerec::ReadArrowBlock(*this, is);
    if (end == piecerec::ArrowBlockEnd::Damaged) m_bRecordDamaged = true;
    return end == piecerec::ArrowBlockEnd::Arrows;
}

namespace piecerec {

ArrowBlockEnd ReadArrowBlock(CToyMesh& m, CStreamBaseI& is) try {
    // Tags are four raw bytes with nothing after them; the last one may end the stream.
    char tag[4];
    auto is_tag = [&](const char* t) { return std::memcmp(tag, t, 4) == 0; };
    while (!is.eof()) {
        if (is.read(tag, 4) != 4) return ArrowBlockEnd::Damaged;
        if (is_tag("FLAG")) {
            is >> m.m_bAdjDirExist;
        } else if (is_tag("SIZE")) {
            unsigned n = 0;
            is >> n;
            // An arrow takes at least its tags: a count that cannot fit is damage.
            CheckCount(is, n, 16, "arrows");
            // A half-read arrow (no trunk method, parts missing) is not kept; those before it are.
            cvector<CGline> read;
            for (unsigned i = 0; i < n; ++i) {
                CGline arrow;
                bool ok = false;
                try {
                    ok = arrow.Load(is);
                } catch (const IOException&) {
                }
                if (!ok) {
                    m.m_Arrows = std::move(read);
                    return ArrowBlockEnd::Damaged;
                }
                read.push_back(arrow);
            }
            m.m_Arrows = std::move(read);
        } else if (is_tag("END!")) {
            return ArrowBlockEnd::NoArrows;
        } else {
            return is_tag("AEND") ? ArrowBlockEnd::Arrows : ArrowBlockEnd::Damaged;
        }
    }
    return ArrowBlockEnd::Damaged;
} catch (const IOException&) {
    // A value cut off by the end of the block, or a damaged count (before any arrow changed).
    return ArrowBlockEnd::Damaged;
}

}  // namespace piecerec

bool CToyMesh::Create2DNotchUsingNearEdge(CNotch3D& notch, cvector<int>& lines) {
    for (int f : notch.faces)
        if (f < 0 || f >= GetFSize()) return false;
    for (int i : lines)
        if (i < 0 || i >= GetLineSize()) return false;

    Pnt3 corner[3];
    for (int k = 0; k < 3; ++k) corner[k] = GetVertexBy2DBaryInfo(notch.faces[k], notch.bary[k]);
    const Pnt3 mid((corner[1].x + corner[2].x) / 2, (corner[1].y + corner[2].y) / 2, (corner[1].z + corner[2].z) / 2);
    const Pnt3 d = UnitOrZero(Sub(corner[0], mid));
    const double size = notch.length;

    Nearest best;
    if (lines.size() == 0) {
        for (int i = 0; i < GetLineSize(); ++i) {
            if (m_LineArr[i].clineId != -1) continue;
            Nearest n = NearestOnLine(m_LineArr[i], i, corner[0]);
            if (n.dist < best.dist) best = n;
        }
        if (best.line < 0 || best.dist > 2 * size) return false;
    } else {
        // On an outline line (type 2) a line is taken only where it opens away from the notch.
        const bool outline = m_LineArr[lines[0]].lineType == 2;
        for (int i : lines) {
            Nearest n = NearestOnLine(m_LineArr[i], i, corner[0]);
            if (n.line < 0 || !(n.dist < best.dist)) continue;
            if (outline && Dot(d, SegmentNormal(m_LineArr[i], n.seg)) > 0) continue;
            best = n;
        }
        if (best.line < 0) return false;
    }

    const CLineArray2D& line = m_LineArr[best.line];
    double before = 0, total = 0;
    for (int s = 0; s < int(line.segments.size()); ++s) {
        double l = Len(Sub(SegEnd(line.segments[s]), SegStart(line.segments[s])));
        if (s < best.seg) before += l;
        total += l;
    }
    double ratio = total > 0 ? (before + Len(Sub(best.foot, SegStart(line.segments[best.seg])))) / total : 0;
    Pnt3 F = best.foot;
    Pnt3 n = SegmentNormal(line, best.seg);

    if (notch.flag && best.line < GetSplineSize() && m_SplineVarray[best.line].size() >= 2) {
        const CSpline& S = m_SplineVarray[best.line];
        const int c = S.size();
        if (std::fabs(ratio) <= 0.001 || std::fabs(ratio - 1) <= 0.001) {
            // At a line end: between this spline and the one meeting it there.
            const bool atFirst = ratio < 0.5;
            F = atFirst ? S.p(0) : S.p(c - 1);
            const Pnt3 A = atFirst ? S.p(1) : S.p(c - 2);
            bool found = false;
            Pnt3 B;
            if (GetSplineSize() == 1) {
                B = atFirst ? S.p(c - 2) : S.p(1);
                found = true;
            } else {
                for (int k = 0; k < GetSplineSize() && !found; ++k) {
                    const CSpline& o = m_SplineVarray[k];
                    if (k == best.line || o.size() < 2) continue;
                    if (Is2PtsVeryNear(o.p(0), F)) {
                        B = o.p(1);
                        found = true;
                    } else if (Is2PtsVeryNear(o.pBack(), F)) {
                        B = o.p(o.size() - 2);
                        found = true;
                    }
                }
            }
            if (found) n = OrientedBisector(UnitOrZero(Add(UnitOrZero(Sub(A, F)), UnitOrZero(Sub(B, F)))), d, n);
        } else {
            for (int k = 0; k < c; ++k) {
                if (Len(Sub(S.p(k), F)) > 0.1) continue;
                F = S.p(k);
                if (k == 0) {
                    ratio = 0;
                } else if (k == c - 1) {
                    ratio = 1;
                } else {
                    Pnt3 w = UnitOrZero(Add(UnitOrZero(Sub(S.p(k - 1), F)), UnitOrZero(Sub(S.p(k + 1), F))));
                    n = OrientedBisector(w, d, n);
                }
                break;
            }
        }
    }

    notch.ratio = ratio;
    notch.id2D = best.line;
    notch.pts2D[0] = F;
    const Pnt3 n1 = RotZ(n, kNotchHalfAngle), n2 = RotZ(n, -kNotchHalfAngle);
    notch.pts2D[1] = Pnt3(F.x + size * n1.x, F.y + size * n1.y, F.z + size * n.z);
    notch.pts2D[2] = Pnt3(F.x + size * n2.x, F.y + size * n2.y, F.z + size * n.z);
    for (int k = 0; k < 3; ++k) {
        double w0, w1, w2;
        Get2DBaryInfo(notch.pts2D[k], notch.faces[k], w0, w1, w2);
        notch.bary[k] = Pnt3(w0, w1, w2);
    }
    return true;
}

bool CToyMesh::CreateMark2D(CNotch3D& notch, cvector<int>& lines, int segCount) {
    return Create2DNotchUsingRatio(notch, lines, segCount) || Create2DNotchUsingNearEdge(notch, lines);
}

void CToyMesh::CreateSimplifiedMesh(const CGenMesh* mesh) {
    if (!mesh) return;
    const int nv = mesh->GetVSize();
    for (const CGenMeshFace& f : mesh->m_Faces)
        for (int v : f.v)
            if (v < 0 || v >= nv) return;
    ZBaseMesh rebuilt;
    rebuilt.SetVSize(nv);
    rebuilt.SetFSize(mesh->GetFSize());
    for (int i = 0; i < nv; ++i) rebuilt.GetV(i).Co3d() = mesh->m_Vertices[i];
    for (int i = 0; i < mesh->GetFSize(); ++i) {
        const CGenMeshFace& g = mesh->m_Faces[i];
        ZFace& f = rebuilt.GetF(i);
        f.SetVertex(g.v[0], g.v[1], g.v[2]);
        f.GetSubMeshID() = g.group;
        f.GetVisible() = (g.color >> 24) != 0;
    }
    rebuilt.CreateEdgeInfoOfMesh();
    clear();
    m_vertices = std::move(rebuilt.m_vertices);
    m_edges = std::move(rebuilt.m_edges);
    m_faces = std::move(rebuilt.m_faces);
    MarkGeometryChanged();
    ComputeNormals(false, true);
}

}  // namespace qorb
