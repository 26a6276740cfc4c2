#pragma once
// Pieces and oracles for the flattening tests: flat meshes built in code (grids, an annulus, two
// islands), the public OFF meshes of CGAL's demo data, a projection of a mesh onto its mean plane,
// and a runner for Python checks with shapely (python3-shapely).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/flatten/CUnwrapMesh.h"
#include "core/mesh/tests/MeshFixtures.h"
#include "core/piece/tests/AnalysisFixtures.h"
#include "testsupport/TestHome.h"

// The engine's private members, for the tests only.
struct CUnwrapMeshTestAccess {
    using E = qorb::CUnwrapMesh;
    static qorb::cvector<qorb::ZVertX>& VertX(E& u) { return u.m_VertX; }
    static qorb::cvector<qorb::ZEdgeEx>& EdgeEx(E& u) { return u.m_EdgeEx; }
    static qorb::cvector<qorb::ZFaceEx>& FaceEx(E& u) { return u.m_FaceEx; }
    static qorb::cvector<int>& Band(E& u) { return u.m_FstTriBand; }
    static qorb::cvector<qorb::_clineInformIn2D>& Traces(E& u) { return u.m_ClineTraces; }
    static qorb::cvector<unsigned char>& EdgeLocks(E& u) { return u.m_EdgeLocks; }
    static qorb::cvector<int>& UnwrappedFaces(E& u) { return u.m_UnwrappedFaces; }
    static qorb::CToyMesh* Piece(E& u) { return u.m_pMesh; }
    static double SpringConstant(E& u) { return u.m_SpringConstant; }
    static double Damping(E& u) { return u.m_Damping; }
    static int Iterations(E& u) { return u.m_IterationCount; }
    static double GetRotateAngle(E& u) { return u.GetRotateAngle(); }
    static void InitializeLengthOfCrossSpring(E& u) { u.InitializeLengthOfCrossSpring(); }
    static void SetAdjPtIdxOfEdge(E& u) { u.SetAdjPtIdxOfEdge(); }
    static bool IsAdjFaceVisited(E& u, int f, int v) { return u.IsAdjFaceVisited(f, v); }
};

namespace flatfix {

using namespace qorb;
using meshfix::Soup;

// A piece of the soup with edges, normals and boundary flags.
inline CToyMesh Piece(const Soup& s) { return CToyMesh(meshfix::Build(s)); }

// Every face turned the other way.
inline Soup Flipped(Soup s) {
    for (auto& t : s.tris) std::swap(t[1], t[2]);
    return s;
}

// n x m unit squares in z = 0 (two triangles each); the 2D positions equal the 3D ones.
inline Soup GridSoup(int n, int m) {
    Soup s;
    for (int j = 0; j <= m; ++j)
        for (int i = 0; i <= n; ++i) s.pts.push_back(Pnt3(i, j, 0));
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i, c = a + n + 2;
            s.tris.push_back({a, a + 1, c});
            s.tris.push_back({a, c, c - 1});
        }
    return s;
}

// A flat ring of n sectors between radii r1 and r2 about the origin, in z = 0.
inline Soup Annulus(int n, double r1, double r2) {
    Soup s;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n;
        s.pts.push_back(Pnt3(r1 * std::cos(t), r1 * std::sin(t), 0));
        s.pts.push_back(Pnt3(r2 * std::cos(t), r2 * std::sin(t), 0));
    }
    for (int i = 0; i < n; ++i) {
        const int a = 2 * i, b = 2 * i + 1, c = 2 * ((i + 1) % n), d = c + 1;
        s.tris.push_back({a, b, d});
        s.tris.push_back({a, d, c});
    }
    return s;
}

// Every vertex's 2D position becomes its 3D one.
inline void FlatPattern(CToyMesh& t) {
    for (int v = 0; v < t.GetVSize(); ++v) t.GetV(v).Co2d() = Pnt3(t.GetV(v).Co3d().x, t.GetV(v).Co3d().y, 0);
}

// The 2D positions become the 3D positions projected onto the plane through the origin across the
// mesh's mean face normal (x and y of an orthonormal frame of that plane, z = 0).
inline void ProjectOntoMeanPlane(CToyMesh& t) {
    Pnt3 n(0, 0, 0);
    for (int f = 0; f < t.GetFSize(); ++f) {
        const Pnt3& a = t.GetV(t.GetF(f).p(0)).Co3d();
        n = n + (t.GetV(t.GetF(f).p(1)).Co3d() - a).Cross(t.GetV(t.GetF(f).p(2)).Co3d() - a);
    }
    n = n / n.GetLength();
    Pnt3 u = std::fabs(n.x) < 0.9 ? Pnt3(1, 0, 0).Cross(n) : Pnt3(0, 1, 0).Cross(n);
    u = u / u.GetLength();
    const Pnt3 w = n.Cross(u);
    for (int v = 0; v < t.GetVSize(); ++v) {
        const Pnt3& p = t.GetV(v).Co3d();
        t.GetV(v).Co2d() = Pnt3(p.x * u.x + p.y * u.y + p.z * u.z, p.x * w.x + p.y * w.y + p.z * w.z, 0);
    }
}

// The soup scaled so that its bounding box diagonal is to (300: millimetres of a toy).
inline meshfix::Soup Scaled(meshfix::Soup s, double to) {
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (const Pnt3& p : s.pts) {
        lo[0] = std::min(lo[0], p.x), lo[1] = std::min(lo[1], p.y), lo[2] = std::min(lo[2], p.z);
        hi[0] = std::max(hi[0], p.x), hi[1] = std::max(hi[1], p.y), hi[2] = std::max(hi[2], p.z);
    }
    const double d = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) + (hi[2] - lo[2]) * (hi[2] - lo[2]));
    for (Pnt3& p : s.pts) p = p * (to / d);
    return s;
}

inline double Len2D(const Pnt3& a, const Pnt3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Runs the Python script on the input text and returns what it printed; "" when it failed.
inline std::string RunPython(const std::string& script, const std::string& input) {
    corvane::testing::ScopedHome home;
    const std::filesystem::path dir = home.path();
    std::ofstream(dir / "check.py") << script;
    std::ofstream(dir / "in.txt") << input;
    const std::string cmd = "/usr/bin/python3 " + (dir / "check.py").string() + " " + (dir / "in.txt").string() +
                            " > " + (dir / "out.txt").string();
    if (std::system(cmd.c_str()) != 0) return "";
    std::ifstream out(dir / "out.txt");
    std::stringstream text;
    text << out.rdbuf();
    return text.str();
}

inline bool HaveShapely() { return std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null") == 0; }

}  // namespace flatfix
