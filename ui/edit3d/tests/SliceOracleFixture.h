#pragma once
// A CGAL demo mesh opened in the design window seen from the front, with CGAL's Polygon_mesh_slicer
// as the oracle of the plane sections that lines on it follow.
#include <CGAL/Polygon_mesh_slicer.h>

#include <string>
#include <vector>

#include "ui/edit3d/tests/DemoToyMesh.h"
#include "ui/edit3d/tests/LineMakingFixture.h"
#include "ui/edit3d/tests/SlicePolyline.h"

namespace sliceoracle {

using corvane::testing::DemoKernel;
using corvane::testing::DemoMesh;
using corvane::testing::slice::Polyline;
using qorb::Pnt3;

class SliceOracle : public linetest::LineMaking {
protected:
    void SetUp() override {}
    bool Load(const std::string& name, DemoMesh& sm) {
        qorb::CToyMesh mesh;
        if (!ReadCgalDemoToyMesh(home.path(), name, kSize, sm, mesh) || mesh.GetFSize() != int(sm.number_of_faces()))
            return false;
        Open(mesh);
        return true;
    }
    // The surface point under a window point; false off the model.
    bool Surface(CPoint at, Pnt3& p, int& face) {
        face = E().PickModelFace(at, true, 0.001);
        if (face < 0) return false;
        E().GetPickedPointOnFace(p, at.x, at.y, face);
        return true;
    }
    // The section polyline of the plane through A with normal n that passes nearest to A.
    Polyline Section(const DemoMesh& sm, const Pnt3& A, const Pnt3& n) {
        CGAL::Polygon_mesh_slicer<DemoMesh, DemoKernel> slicer(sm);
        std::vector<Polyline> lines;
        slicer(DemoKernel::Plane_3(n.x, n.y, n.z, -n.dotmultiple(A)), std::back_inserter(lines));
        Polyline best;
        double d = 1e300;
        for (const Polyline& pl : lines)
            if (const double e = corvane::testing::slice::OnPolyline(pl, A); e < d) d = e, best = pl;
        return best;
    }
    static constexpr double kSize = 300;
};

}  // namespace sliceoracle
