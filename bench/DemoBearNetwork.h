#pragma once
// A CGAL demo mesh imported from OBJ for the benchmarks, and a network of plane-section cut lines on
// it: each from a random face to one some 40 steps away over its neighbours, in the plane of both
// and of their mean normal.
#include <cstdlib>
#include <filesystem>

#include "core/lines/CSeamLine.h"
#include "testsupport/CgalDemoObj.h"
#include "ui/doc/CDataIO.h"

namespace benchtime {

inline bool LoadDemoMesh(const char* name, int loopSteps, qorb::CToyMesh& mesh) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "corvane-bench-picking";
    std::filesystem::create_directories(dir);
    corvane::testing::DemoMesh sm;
    std::filesystem::path obj;
    const bool ok = corvane::testing::MakeCgalDemoObj(dir, name, loopSteps, 300, sm, obj) &&
                    CDataIO::GetInstance()->ReadObj(CString(obj.c_str()), mesh);
    std::filesystem::remove_all(dir);
    return ok;
}

// Adds lines until the network holds count of them (or the tries run out); std::rand drives it.
inline void AddRandomSectionLines(const qorb::ZBaseMesh& model, qorb::CSeamLine& net, unsigned count) {
    const int F = model.GetFSize();
    auto centre = [&](int f) {
        const qorb::ZFace& face = model.GetF(f);
        return (model.GetV(face.GetIndex(0)).Co3d() + model.GetV(face.GetIndex(1)).Co3d() +
                model.GetV(face.GetIndex(2)).Co3d()) *
               (1.0 / 3.0);
    };
    for (unsigned tries = 0; net.GetCLineSize() < count && tries < 20 * count; ++tries) {
        const int f1 = std::rand() % F;
        int f2 = f1;
        for (int step = 0; step < 40; ++step) {
            const int next = model.GetF(f2).GetAdjacent(std::rand() % 3);
            if (next >= 0) f2 = next;
        }
        const qorb::Pnt3 a = centre(f1), b = centre(f2);
        qorb::Pnt3 n = (b - a).Cross(model.GetF(f1).Normal() + model.GetF(f2).Normal());
        if (f1 == f2 || !(n.GetLength() > 1e-9)) continue;
        n = n * (1.0 / n.GetLength());
        qorb::C3DLine line;
        if (!line.Create(&model, unsigned(f1), a, unsigned(f2), b, n, qorb::C3DLine::kCuttingLine, 0)) continue;
        line.SetId(int(net.GetCLineSize()));
        net.AddCLine(line);
    }
}

}  // namespace benchtime
