#pragma once
// CGAL's demo bear after one Loop subdivision (110 592 faces) as the benchmarks' model mesh, and
// networks of random plane-section lines on it.
#include <filesystem>
#include <random>

#include "model/ZModel.h"
#include "testsupport/CgalDemoObj.h"
#include "ui/doc/CDataIO.h"

namespace benchbear {

using qorb::C3DLine;
using qorb::Pnt3;

// The bear read through the program's OBJ importer (made in a scratch folder of that name).
inline Pnt3 Centre(const qorb::ZBaseMesh& m, int f) {
    const qorb::ZFace& F = m.GetF(f);
    return (m.GetV(F.GetIndex(0)).Co3d() + m.GetV(F.GetIndex(1)).Co3d() + m.GetV(F.GetIndex(2)).Co3d()) * (1.0 / 3);
}

inline bool LoadBear(qorb::CToyMesh& mesh, const char* scratch) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / scratch;
    std::filesystem::create_directories(dir);
    corvane::testing::DemoMesh sm;
    std::filesystem::path obj;
    const bool ok = corvane::testing::MakeCgalDemoObj(dir, "bear.off", 1, 300, sm, obj) &&
                    CDataIO::GetInstance()->ReadObj(CString(obj.c_str()), mesh);
    std::filesystem::remove_all(dir);
    return ok;
}

// Plane sections between a random face and another some length to twice that away, each with its
// crossings on the network, as the line tool adds them.
inline void AddSections(qorb::ZModel& model, int count, double length, std::mt19937& rng) {
    const qorb::CToyMesh& mesh = model.Get3DMesh();
    qorb::CSeamLine& net = model.GetCutLine();
    std::uniform_int_distribution<int> face(0, mesh.GetFSize() - 1);
    int made = 0;
    while (made < count) {
        const int fa = face(rng);
        const Pnt3 a = Centre(mesh, fa);
        int fb = -1;
        for (int tries = 0; tries < 200 && fb < 0; ++tries) {
            const int f = face(rng);
            const double d = (Centre(mesh, f) - a).GetLength();
            if (d > length && d < 2 * length) fb = f;
        }
        if (fb < 0) continue;
        const Pnt3 b = Centre(mesh, fb);
        C3DLine line;
        if (!line.Create(&mesh, unsigned(fa), a, unsigned(fb), b, mesh.GetIntersectingPlaneNormal(a, fa, b, fb), 0, 0))
            continue;
        line.id = net.GetNewId();
        net.ComputeInterPointsWith(line, &mesh, true);
        net.AddCLine(line);
        ++made;
    }
}

}  // namespace benchbear
