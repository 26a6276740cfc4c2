#pragma once
// The rules shared by the network's crossing computation and its face queries: the pieces of a line
// inside one face, the crossing test of two pieces in the plane of a face, and the layer rules.
#include <cmath>

#include "core/geometry/Distance.h"
#include "core/geometry/Intersect.h"
#include "core/lines/C3DLine.h"
#include "core/mesh/ZBaseMesh.h"

namespace qorb::seamcross {

// 0.001 as the single-precision constant the tests have always used.
inline constexpr double kShort = double(0.001f);

// The face both edges border, -1 when none or when an id is not an edge.
inline int SharedFace(const ZBaseMesh& m, int e1, int e2) {
    if (e1 < 0 || e2 < 0 || e1 >= m.GetESize() || e2 >= m.GetESize()) return -1;
    return m.GetEdgeIdByEdge(e1, e2);
}

// Where a-b crosses s-e in the plane of a face with normal n. testA: pieces with a squared length
// below 1e-8 are too short; otherwise (test B) pieces shorter than 0.001.
inline bool FaceCross(const Pnt3& a, const Pnt3& b, const Pnt3& s, const Pnt3& e, const Pnt3& n, bool testA,
                      Pnt3& J) {
    if (testA && ((b - a).SquareMagnitude() < 1e-8 || (e - s).SquareMagnitude() < 1e-8)) return false;
    if (!Is2LinesIntersectOnFace(a, b, s, e, n)) return false;
    J = GetLineFaceIntersectPnt(a, b, s, n.Cross(e - s));
    if (!testA && ((b - a).GetLength() < kShort || (e - s).GetLength() < kShort)) return false;
    const Pnt3 u = (b - a).Normalize(), v = (e - s).Normalize();
    const double al = (a - J).dotmultiple(u), be = (b - J).dotmultiple(u);
    const double ga = (s - J).dotmultiple(v), de = (e - J).dotmultiple(v);
    const bool onAB = al * be <= 0 || std::fabs(al) < kShort || std::fabs(be) < kShort;
    const bool onSE = ga * de <= 0 || std::fabs(ga) < kShort || std::fabs(de) < kShort;
    return onAB && onSE;
}

// The crossing candidate of piece a-b with piece s-e: an end of a-b touching s-e's ends, or the
// face test's point (only when the face is known).
inline bool Candidate(const Pnt3& a, const Pnt3& b, const Pnt3& s, const Pnt3& e, const Pnt3& n, bool faceOk,
                      bool testA, Pnt3& J) {
    if (Is2PtsVeryNear(a, s) || Is2PtsVeryNear(a, e)) {
        J = a;
        return true;
    }
    if (Is2PtsVeryNear(b, s) || Is2PtsVeryNear(b, e)) {
        J = b;
        return true;
    }
    return faceOk && FaceCross(a, b, s, e, n, testA, J);
}

// Whether the line already records a crossing with that line id within 1e-5 of x.
inline bool HasCrossing(const C3DLine& l, int id, const Pnt3& x) {
    const unsigned m = l.interp.size() < l.interClineIds.size() ? l.interp.size() : l.interClineIds.size();
    for (unsigned k = 0; k < m; ++k)
        if (l.interClineIds[k] == id && (l.interp[k] - x).GetLength() < 1e-5) return true;
    return false;
}

inline void Record(C3DLine& l, const Pnt3& x, int id, int face) {
    if (HasCrossing(l, id, x)) return;
    l.interp.push_back(x);
    l.interClineIds.push_back(id);
    l.interpInFIds.push_back(face);
}

// Which pairs of lines get crossings with each other when a line's crossings are recomputed.
inline bool LayersMeet(const C3DLine& line, const C3DLine& D) {
    if (line.type == C3DLine::kCentral || D.type == C3DLine::kCentral) return false;
    if (line.layer == -1 || D.layer == -1 || D.id == line.id) return false;
    const bool lb = line.type == C3DLine::kBoundary, db = D.type == C3DLine::kBoundary;
    if (line.layer != D.layer && !lb && !db) return false;
    return !(lb && db);
}

// Piece `slot` of p (-1 the whole line in one face, 0 the first piece, 1 the last, 2 + k the piece
// after edge point k) when it lies in face by the line's own face list.
inline bool PieceInFace(const C3DLine& p, int slot, int face, Pnt3& s, Pnt3& e) {
    const bool one = p.IsInOneFace();
    const unsigned n = p.ipts.size();
    if (slot == -1) {
        if (!one || p.cf[0] != face) return false;
        s = p.cpt[0];
        e = p.cpt[1];
        return true;
    }
    if (one || n == 0) return false;
    if (slot == 0) {
        if (p.cf[0] != face) return false;
        s = p.cpt[0];
        e = p.ipts[0];
        return true;
    }
    if (slot == 1) {
        if (p.cf[1] != face) return false;
        s = p.ipts[n - 1];
        e = p.cpt[1];
        return true;
    }
    const unsigned k = unsigned(slot - 2);
    if (k + 1 >= n || k >= p.ifs.size() || p.ifs[k] != face) return false;
    s = p.ipts[k];
    e = p.ipts[k + 1];
    return true;
}

// The same with the middle pieces placed by the face their two edges share, and never in the
// line's end faces.
inline bool PieceByEdges(const ZBaseMesh& m, const C3DLine& p, int slot, int face, Pnt3& s, Pnt3& e) {
    if (slot < 2) return PieceInFace(p, slot, face, s, e);
    const unsigned n = p.ipts.size();
    const unsigned k = unsigned(slot - 2);
    if (p.IsInOneFace() || k + 1 >= n || k + 1 >= p.edges.size()) return false;
    if (face == p.cf[0] || face == p.cf[1] || SharedFace(m, p.edges[k], p.edges[k + 1]) != face) return false;
    s = p.ipts[k];
    e = p.ipts[k + 1];
    return true;
}

}  // namespace qorb::seamcross
