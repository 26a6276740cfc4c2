/*
 * Keeps a line on a mesh as the path cpt[0], ipts, cpt[1], with cf, ifs and edges naming the faces
 * and edges it passes. Length queries walk that path in order. To follow a mesh whose vertices
 * move, points are stored as face coordinates and later rebuilt from them:
 * CalulateBaryCenterCoorOfPoints pairs with RecalPtsFromBaryInfo, and ComupteRelateInfo with
 * UpdateByRelatedInfo. The first of each pair must run before the vertices move, and the face ids
 * must stay the same in between.
 */
#include "core/lines/C3DLine.h"

#include "core/mesh/ZBaseMesh.h"

namespace qorb {

C3DLine::C3DLine() {
    // ClearCline leaves layer, id, cf and measureLine alone, so they are set here; a line cleared
    // later keeps them, along with its end points.
    ClearCline();
    layer = -1;
    id = -1;
    cf[0] = cf[1] = -1;
    measureLine = false;
}

void C3DLine::ClearCline() {
    edges.clear();
    ipts.clear();
    ifs.clear();
    interp.clear();
    interClineIds.clear();
    interpInFIds.clear();
    lnSegments.clear();
    baryCenterCoors.clear();
    for (int e = 0; e < 2; ++e) {
        cptOnCline[e] = false;
        cptOnClineIds[e].clear();
        cptOnClineRatios[e].clear();
    }
    fatherId = type = sourceType = lpid = pickedEnd = -1;
    mode = 0;
    symLine = false;
}

void C3DLine::ClearInterInfo() {
    interp.clear();
    interClineIds.clear();
    interpInFIds.clear();
}

// Removes the entry from edges alone. GetEdgeInterPoint reads edges[k] and ipts[k] as a pair, so
// dropping a crossing takes DelOneIPt with the same index too.
void C3DLine::Deleteedge(int i) {
    if (!edges.empty() && i >= 0 && unsigned(i) < edges.size()) edges.erase(edges.begin() + i);
}

void C3DLine::DelOneIPt(int i) {
    if (i >= 0 && unsigned(i) < ipts.size()) ipts.erase(ipts.begin() + i);
}

void C3DLine::Deleteifs(int i) {
    if (!ifs.empty() && i >= 0 && unsigned(i) < ifs.size()) ifs.erase(ifs.begin() + i);
}

namespace {

bool FaceOk(const ZBaseMesh& mesh, int f) { return f >= 0 && f < mesh.GetFSize(); }

// Coordinates of p in face f; zero for a face the mesh does not have.
Pnt3 Bary(const ZBaseMesh& mesh, const Pnt3& p, int f) {
    Pnt3 w(0, 0, 0);
    if (FaceOk(mesh, f)) mesh.Get3DBaryInfo(p, f, w.x, w.y, w.z);
    return w;
}

// The point that w gives in face f; p stays where it is for a face the mesh does not have.
void FromBary(const ZBaseMesh& mesh, Pnt3& p, int f, const Pnt3& w) {
    if (FaceOk(mesh, f)) p = mesh.GetVertexBy3DBaryInfo(f, w);
}

// Face of edge point k's coordinates: ifs[k] before the last edge point, cf[1] for the last.
int IptFace(const C3DLine& l, unsigned k) {
    unsigned n = l.ipts.size();
    // With three edge points and ifs = {4, 9}, k = 0 gives 4, k = 1 gives 9 and k = 2 gives cf[1].
    // An ifs that is too short falls back on cf[1] as well.
    if (k + 1 < n && k < l.ifs.size()) return l.ifs[k];
    return l.cf[1];
}

// The point at arc length s >= 0 and the face of its stretch; false when s is beyond the end.
bool PointAtLength(const C3DLine& l, double s, Pnt3& p, int& face) {
    const cvector<Pnt3>& ipts = l.ipts;
    int n = int(ipts.size());
    // A zero-length stretch gives its start point instead of 0/0.
    auto along = [](const Pnt3& a, const Pnt3& b, double t) { return a * (1 - t) + b * t; };
    double l0 = n == 0 ? l.GetLength() : (ipts[0] - l.cpt[0]).GetLength();
    if (s <= l0 + 0.00001) {
        p = along(l.cpt[0], n == 0 ? l.cpt[1] : ipts[0], l0 > 0 ? s / l0 : 0);
        face = l.cf[0];
        return true;
    }
    // Running sums in the same order as GetLength (k), so the comparisons see the same values.
    double lk = l0;
    // Stretch k runs from ipts[k] to the next point, the last one to cpt[1]. With ends at x = 0
    // and 10, one edge point at 3 and s = 5: l0 = 3, next = 10, so the share is 2 / 7 and p.x = 5,
    // in face cf[1].
    for (int k = 0; k < n; ++k) {
        const Pnt3& q = k == n - 1 ? l.cpt[1] : ipts[k + 1];
        double next = lk + (q - ipts[k]).GetLength();
        if (lk <= s && s <= next + 0.00001) {
            double d = next - lk;
            p = along(ipts[k], q, d > 0 ? (s - lk) / d : 0);
            if (k == n - 1)
                face = l.cf[1];
            else
                face = unsigned(k) < l.ifs.size() ? l.ifs[k] : -1;
            return true;
        }
        lk = next;
    }
    return false;
}

}  // namespace

bool C3DLine::IsInOneFace() const {
    return cf[0] == cf[1] && ipts.empty() && ifs.empty() && edges.empty();
}

Pnt3 C3DLine::GetCptNeighborVert(int i) const {
    if (ipts.empty()) return i == 0 ? cpt[1] : cpt[0];
    return i == 0 ? ipts.front() : ipts.back();
}

bool C3DLine::GetEdgeInterPoint(Pnt3& p, int edge) const {
    // CheckMeshIds lets -1 stand in edges, so a search for -1 must not match such an entry.
    if (edge == -1) return false;
    for (unsigned k = 0; k < edges.size(); ++k) {
        if (edges[k] != edge) continue;
        if (k >= ipts.size()) return false;
        p = ipts[k];
        return true;
    }
    return false;
}

int C3DLine::GetFaceInterEdge(const ZBaseMesh& mesh, int face) const {
    if (edges.empty()) return -2;
    if (!FaceOk(mesh, face)) return -1;
    const ZFace& f = mesh.GetF(face);
    // Searches from the back, so of several sides of the face found in edges the last one is
    // returned. -2 means the line has no edges at all, -1 an unknown face or no side crossed.
    for (unsigned k = edges.size(); k-- > 0;) {
        int e = edges[k];
        if (e == f.GetEdgeRef(0) || e == f.GetEdgeRef(1) || e == f.GetEdgeRef(2)) return e;
    }
    return -1;
}

double C3DLine::GetLength() const {
    if (ipts.empty()) return (cpt[1] - cpt[0]).GetLength();
    double len = (ipts[0] - cpt[0]).GetLength();
    for (unsigned k = 1; k < ipts.size(); ++k) len += (ipts[k] - ipts[k - 1]).GetLength();
    return len + (cpt[1] - ipts.back()).GetLength();
}

double C3DLine::GetLength(int k) const {
    if (k < 0) return 0;
    int n = int(ipts.size());
    // Also catches an empty ipts before ipts[0] is read. With path points at x = 0, 3, 7 and 10, k
    // = 1 gives 7 and k = 2 gives 10.
    if (k >= n) return GetLength();
    double len = (ipts[0] - cpt[0]).GetLength();
    for (int m = 1; m <= k; ++m) len += (ipts[m] - ipts[m - 1]).GetLength();
    return len;
}

bool C3DLine::GetPointByLength(double s, Pnt3& p) const {
    int face = -1;
    if (s < 0) return false;
    return PointAtLength(*this, s, p, face);
}

bool C3DLine::GetCtrlPtsAndFaceIdUsingLength(double s, Pnt3& p, int& face) const {
    face = -1;
    if (s < 0) return false;
    // p may already be set when this returns false, as happens when ifs is too short to name the
    // face.
    return PointAtLength(*this, s, p, face) && face != -1;
}

void C3DLine::CalulateBaryCenterCoorOfPoints(const ZBaseMesh& mesh) {
    baryCenterCoors.clear();
    baryCenterCoors.push_back(Bary(mesh, cpt[0], cf[0]));
    unsigned n = ipts.size();
    // Without ifs only a single edge point is given a face, cf[1]. For two or more none is stored,
    // the list stays at 2 entries, and RecalPtsFromBaryInfo, which wants n + 2, moves nothing.
    if (!ifs.empty()) {
        for (unsigned k = 0; k < n; ++k) baryCenterCoors.push_back(Bary(mesh, ipts[k], IptFace(*this, k)));
    } else if (n == 1) {
        baryCenterCoors.push_back(Bary(mesh, ipts[0], cf[1]));
    }
    baryCenterCoors.push_back(Bary(mesh, cpt[1], cf[1]));
}

void C3DLine::RecalPtsFromBaryInfo(const ZBaseMesh& mesh) {
    unsigned n = ipts.size();
    if (baryCenterCoors.size() != n + 2) return;
    FromBary(mesh, cpt[0], cf[0], baryCenterCoors[0]);
    for (unsigned k = 0; k < n; ++k) FromBary(mesh, ipts[k], IptFace(*this, k), baryCenterCoors[k + 1]);
    FromBary(mesh, cpt[1], cf[1], baryCenterCoors[n + 1]);
}

void C3DLine::ComupteRelateInfo(const ZBaseMesh& mesh) {
    // A face the mesh does not have gives zero coordinates; FromBary skips such a face, so the
    // zeros are not turned into a point.
    for (int i = 0; i < 2; ++i) cptBary[i] = Bary(mesh, cpt[i], cf[i]);
    unsigned n = ipts.size();
    iptBary.resize(n);
    for (unsigned k = 0; k < n; ++k) iptBary[k] = Bary(mesh, ipts[k], IptFace(*this, k));
    if (!interp.empty()) {
        interpBary.resize(interp.size());
        for (unsigned i = 0; i < interp.size(); ++i)
            interpBary[i] = Bary(mesh, interp[i], i < interpInFIds.size() ? interpInFIds[i] : -1);
    }
}

void C3DLine::UpdateByRelatedInfo(const ZBaseMesh& mesh) {
    for (int i = 0; i < 2; ++i) FromBary(mesh, cpt[i], cf[i], cptBary[i]);
    unsigned n = ipts.size();
    for (unsigned k = 0; k < n && k < iptBary.size(); ++k) FromBary(mesh, ipts[k], IptFace(*this, k), iptBary[k]);
    if (!interp.empty() && interpBary.size() == interp.size()) {
        for (unsigned i = 0; i < interp.size(); ++i)
            FromBary(mesh, interp[i], i < interpInFIds.size() ? interpInFIds[i] : -1, interpBary[i]);
    }
}

bool C3DLine::CheckMeshIds(const ZBaseMesh& mesh) const {
    // -1 passes as "no face", the value the constructor gives cf; with 10 faces, -1 to 9 pass.
    // Only id ranges are checked, not whether the lists match in length.
    auto face = [&](int f) { return f >= -1 && f < mesh.GetFSize(); };
    auto edge = [&](int e) { return e >= -1 && e < mesh.GetESize(); };
    if (!face(cf[0]) || !face(cf[1])) return false;
    for (int f : ifs)
        if (!face(f)) return false;
    for (int f : interpInFIds)
        if (!face(f)) return false;
    for (int e : edges)
        if (!edge(e)) return false;
    return true;
}

}  // namespace qorb
