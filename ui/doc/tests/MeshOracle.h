#pragma once
// What the mesh exchange tests compare with: the outside tools (assimp's library and its command line
// program, the Debian CGAL demo meshes, the npm registry's Stanford bunny) and the measures of a
// triangle soup.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "core/piece/CToyMesh.h"

namespace meshoracle {

namespace fs = std::filesystem;

struct Measures {
    long triangles = 0;
    double area = 0, volume = 0;
};

inline void AddTriangle(Measures& m, const std::array<double, 3>& a, const std::array<double, 3>& b,
                        const std::array<double, 3>& c) {
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    m.area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Signed volume of the tetrahedron with the origin.
    m.volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                 a[2] * (b[0] * c[1] - b[1] * c[0])) / 6.0;
    ++m.triangles;
}

// asFloat: with the coordinates rounded to single precision first, as assimp holds them, so that a
// comparison with assimp measures the triangles and not the rounding.
inline Measures Of(const qorb::CToyMesh& mesh, bool asFloat = false) {
    Measures m;
    auto r = [asFloat](double v) { return asFloat ? double(float(v)) : v; };
    for (int f = 0; f < mesh.GetFSize(); ++f) {
        std::array<double, 3> p[3];
        for (int k = 0; k < 3; ++k) {
            const qorb::Pnt3& q = mesh.GetV(mesh.GetF(f).GetIndex(k)).Co3d();
            p[k] = {r(q.x), r(q.y), r(q.z)};
        }
        AddTriangle(m, p[0], p[1], p[2]);
    }
    return m;
}

// Triangles of every mesh of the file as assimp reads it (polygons triangulated by assimp).
inline bool AssimpMeasures(const fs::path& file, Measures& m, std::string& error) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(file.string(), aiProcess_Triangulate);
    if (!scene) {
        error = importer.GetErrorString();
        return false;
    }
    m = Measures();
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        const aiMesh* mesh = scene->mMeshes[i];
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            if (face.mNumIndices != 3) continue;  // points and lines have no area
            std::array<double, 3> p[3];
            for (int k = 0; k < 3; ++k) {
                const aiVector3D& v = mesh->mVertices[face.mIndices[k]];
                p[k] = {v.x, v.y, v.z};
            }
            AddTriangle(m, p[0], p[1], p[2]);
        }
    }
    return true;
}

// assimp's triangles of the file measured on the positions of our mesh: each of assimp's vertices
// stands for our vertex at the same place (assimp parses numbers to single precision in its own way),
// so that the comparison is of the triangles alone. False when a vertex of assimp's has no match.
inline bool AssimpTrianglesOnOurVertices(const fs::path& file, const qorb::CToyMesh& ours, Measures& m,
                                         std::string& error) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(file.string(), aiProcess_Triangulate);
    if (!scene) {
        error = importer.GetErrorString();
        return false;
    }
    // Our vertices by the cell of a 1e-4 grid their position falls in.
    auto cell = [](double x, double y, double z) {
        return std::array<long long, 3>{std::llround(x * 1e4), std::llround(y * 1e4), std::llround(z * 1e4)};
    };
    std::map<std::array<long long, 3>, std::vector<int>> cells;
    for (int i = 0; i < ours.GetVSize(); ++i) {
        const qorb::Pnt3& q = ours.GetV(i).Co3d();
        cells[cell(q.x, q.y, q.z)].push_back(i);
    }
    auto match = [&](const aiVector3D& v, std::array<double, 3>& out) {
        const auto c = cell(v.x, v.y, v.z);
        double best = 1e-5;
        bool found = false;
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy)
                for (long long dz = -1; dz <= 1; ++dz) {
                    const auto it = cells.find({c[0] + dx, c[1] + dy, c[2] + dz});
                    if (it == cells.end()) continue;
                    for (int i : it->second) {
                        const qorb::Pnt3& q = ours.GetV(i).Co3d();
                        const double d = std::fabs(q.x - v.x) + std::fabs(q.y - v.y) + std::fabs(q.z - v.z);
                        if (d <= best) best = d, out = {q.x, q.y, q.z}, found = true;
                    }
                }
        return found;
    };
    m = Measures();
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        const aiMesh* mesh = scene->mMeshes[i];
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            if (face.mNumIndices != 3) continue;
            std::array<double, 3> p[3];
            for (int k = 0; k < 3; ++k)
                if (!match(mesh->mVertices[face.mIndices[k]], p[k])) {
                    error = "an assimp vertex has no vertex of ours at its place";
                    return false;
                }
            AddTriangle(m, p[0], p[1], p[2]);
        }
    }
    return true;
}

// Output and exit status of a shell command.
inline int Run(const std::string& command, std::string* output = nullptr) {
    std::FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return -1;
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int status = pclose(p);
    if (output) *output = out;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// The number after "label:" in the text, or -1.
inline long NumberAfter(const std::string& text, const std::string& label) {
    const auto at = text.find(label);
    if (at == std::string::npos) return -1;
    return std::strtol(text.c_str() + at + label.size(), nullptr, 10);
}

inline bool Near(double a, double b, double rel) { return std::fabs(a - b) <= rel * std::max(std::fabs(a), std::fabs(b)); }

}  // namespace meshoracle
