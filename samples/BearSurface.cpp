// The bear's surface: a profile of two spheres blended at the neck, turned about the z axis, and two
// flat ellipsoid ears; face extraction for the model and the pieces.
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "samples/BearToy.h"

namespace bear {

using qorb::Pnt3;

namespace {

// Squared radius of the profile at height z: the larger of the two spheres' squared radii, blended
// so that the neck is round.
double ProfileR2(const Shape& s, double z) {
    const double a = s.bodyRadius * s.bodyRadius - (z - s.bodyCentre) * (z - s.bodyCentre);
    const double b = s.headRadius * s.headRadius - (z - s.headCentre) * (z - s.headCentre);
    return 0.5 * (a + b + std::sqrt((a - b) * (a - b) + s.blend * s.blend));
}

// The height in [lo, hi] where the squared radius changes sign (it is negative at lo when rising).
double ProfileZero(const Shape& s, double lo, double hi) {
    const bool rising = ProfileR2(s, lo) < 0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        if ((ProfileR2(s, mid) < 0) == rising)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

// Signed volume of a closed part: positive when its faces turn outward.
double SignedVolume(const TriMesh& m, int part) {
    double v = 0;
    for (size_t i = 0; i < m.f.size(); ++i) {
        if (m.part[i] != part) continue;
        const Pnt3 &a = m.v[m.f[i][0]], &b = m.v[m.f[i][1]], &c = m.v[m.f[i][2]];
        v += a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
    }
    return v / 6;
}

// Rings of a closed surface between two poles: ring k (1 .. rings-1) holds `sectors` points from
// point(k, j); the poles come first and last. Faces turn outward (checked by the volume).
void AddPolarSurface(TriMesh& m, int part, int rings, int sectors, const Pnt3& southPole, const Pnt3& northPole,
                     const std::function<Pnt3(int, int)>& point) {
    const int base = int(m.v.size());
    m.v.push_back(southPole);
    for (int k = 1; k < rings; ++k)
        for (int j = 0; j < sectors; ++j) m.v.push_back(point(k, j));
    m.v.push_back(northPole);
    const int north = int(m.v.size()) - 1;
    auto at = [&](int k, int j) { return base + 1 + (k - 1) * sectors + (j % sectors); };
    const size_t first = m.f.size();
    for (int j = 0; j < sectors; ++j) m.f.push_back({base, at(1, j + 1), at(1, j)});
    for (int k = 1; k + 1 < rings; ++k)
        for (int j = 0; j < sectors; ++j) {
            m.f.push_back({at(k, j), at(k, j + 1), at(k + 1, j + 1)});
            m.f.push_back({at(k, j), at(k + 1, j + 1), at(k + 1, j)});
        }
    for (int j = 0; j < sectors; ++j) m.f.push_back({north, at(rings - 1, j), at(rings - 1, j + 1)});
    m.part.resize(m.f.size(), part);
    for (size_t i = m.source.size(); i < m.f.size(); ++i) m.source.push_back(int(i));
    if (SignedVolume(m, part) < 0)
        for (size_t i = first; i < m.f.size(); ++i) std::swap(m.f[i][1], m.f[i][2]);
}

}  // namespace

double Shape::Neck() const {
    // Where the two spheres' squared radii are equal.
    const double r1 = bodyRadius * bodyRadius - bodyCentre * bodyCentre;
    const double r2 = headRadius * headRadius - headCentre * headCentre;
    return (r2 - r1) / (2 * (bodyCentre - headCentre));
}

TriMesh BuildSurface(const Shape& s) {
    TriMesh m;
    // The profile sampled densely, then resampled at equal arc lengths.
    const double z0 = ProfileZero(s, s.bodyCentre - 2 * s.bodyRadius, s.bodyCentre);
    const double z1 = ProfileZero(s, s.headCentre + 2 * s.headRadius, s.headCentre);
    constexpr int kDense = 20000;
    std::vector<double> zs(kDense + 1), rs(kDense + 1), len(kDense + 1, 0.0);
    for (int i = 0; i <= kDense; ++i) {
        zs[i] = z0 + (z1 - z0) * i / kDense;
        rs[i] = (i == 0 || i == kDense) ? 0.0 : std::sqrt(std::max(0.0, ProfileR2(s, zs[i])));
        if (i > 0) len[i] = len[i - 1] + std::hypot(zs[i] - zs[i - 1], rs[i] - rs[i - 1]);
    }
    std::vector<double> ringZ(s.rings), ringR(s.rings);
    for (int k = 1; k < s.rings; ++k) {
        const double target = len[kDense] * k / s.rings;
        const int i = int(std::lower_bound(len.begin(), len.end(), target) - len.begin());
        const double t = (target - len[i - 1]) / (len[i] - len[i - 1]);
        ringZ[k] = zs[i - 1] + (zs[i] - zs[i - 1]) * t;
        ringR[k] = rs[i - 1] + (rs[i] - rs[i - 1]) * t;
    }
    // Sectors start half a step off the x axis, so that no vertex but the poles lies on x = 0.
    const double step = 2 * M_PI / s.sectors;
    AddPolarSurface(m, kTorso, s.rings, s.sectors, Pnt3(0, 0, z0), Pnt3(0, 0, z1), [&](int k, int j) {
        const double a = (j + 0.5) * step;
        return Pnt3(ringR[k] * std::cos(a), ringR[k] * std::sin(a), ringZ[k]);
    });

    // Ears: poles front and back (on the y axis), an odd ring count keeps the plane y = 0 clear.
    for (int side : {-1, 1}) {
        const double cx = side * s.earX;
        const double earStep = 2 * M_PI / s.earSectors;
        AddPolarSurface(m, side < 0 ? kLeftEar : kRightEar, s.earRings, s.earSectors, Pnt3(cx, s.earB, s.earZ),
                        Pnt3(cx, -s.earB, s.earZ), [&](int k, int j) {
                            const double phi = M_PI * k / s.earRings, a = (j + 0.25) * earStep;
                            return Pnt3(cx + s.earA * std::sin(phi) * std::cos(a), s.earB * std::cos(phi),
                                        s.earZ + s.earC * std::sin(phi) * std::sin(a));
                        });
    }
    return m;
}

namespace {

// The mesh of the listed faces over the listed vertices of m, in that order; edges and normals built.
qorb::ZBaseMesh MeshOf(const TriMesh& m, const std::vector<int>& faces, const std::vector<int>& vertices,
                       bool withSource) {
    qorb::ZBaseMesh out;
    std::vector<int> index(m.v.size(), -1);
    for (int v : vertices) {
        index[size_t(v)] = out.GetVSize();
        qorb::ZVert vert;
        vert.Co3d() = m.v[size_t(v)];
        out.SetV(vert);
    }
    for (int fi : faces) {
        qorb::ZFace face;
        face.SetVertex(index[size_t(m.f[size_t(fi)][0])], index[size_t(m.f[size_t(fi)][1])], index[size_t(m.f[size_t(fi)][2])]);
        if (withSource) face.sourceFaceId = m.source[size_t(fi)];
        out.SetF(face);
    }
    out.CreateEdgeInfoOfMesh();
    out.ComputeNormals(false, true);
    return out;
}

}  // namespace

qorb::ZBaseMesh ModelMesh(const TriMesh& m) {
    std::vector<int> faces(m.f.size()), vertices(m.v.size());
    for (size_t i = 0; i < faces.size(); ++i) faces[i] = int(i);
    for (size_t i = 0; i < vertices.size(); ++i) vertices[i] = int(i);
    return MeshOf(m, faces, vertices, false);
}

qorb::ZBaseMesh ExtractFaces(const TriMesh& m, const std::vector<int>& faces, bool withSource,
                             std::vector<int>* vertexOf) {
    // The vertices in the order the faces first use them.
    std::vector<int> vertices;
    std::vector<bool> used(m.v.size(), false);
    for (int fi : faces)
        for (int v : m.f[size_t(fi)])
            if (!used[size_t(v)]) {
                used[size_t(v)] = true;
                vertices.push_back(v);
            }
    if (vertexOf) *vertexOf = vertices;
    return MeshOf(m, faces, vertices, withSource);
}

}  // namespace bear
