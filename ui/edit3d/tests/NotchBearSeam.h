#pragma once
// CGAL's demo bear (optionally Loop-subdivided) cut in two by a plane with our plane cut, the two
// halves its pieces along that seam, in a 3D view seen from the front; and the window point of the
// seam nearest to the viewer, where a notch click goes.
#include <memory>

#include "core/flatten/tests/BearSection.h"
#include "ui/edit3d/PickDrawing.h"
#include "ui/edit3d/ScreenProjection.h"
#include "ui/edit3d/tests/NotchSeamFixture.h"
#include "ui/view3d/ModelView.h"

namespace notchfix {

// The design of the cut bear; null when the demo data is missing or no plane qualifies.
inline std::unique_ptr<qorb::ZModel> MakeBearSeamModel(const std::filesystem::path& dir, int loopSteps,
                                                       bearfix::BearSection& section) {
    if (!bearfix::MakeBearSection(dir, loopSteps, section)) return nullptr;
    auto model = std::make_unique<qorb::ZModel>();
    model->SetZModelMesh(section.mesh);
    model->Get3DMesh().ComputeNormals(false, true);
    model->GetCutLine() = section.network;
    // The plane's second axis: any direction across its normal.
    const Pnt3 U = (std::fabs(section.N.x) < 0.9 ? Pnt3(1, 0, 0) : Pnt3(0, 1, 0)).Cross(section.N).Normalize();
    AddSeamPieces(*model, {section.P, section.N, U, 400}, model->GetCutLine().GetCLine(0), 1);
    return model;
}

// The middle of a stretch of the line that faces the viewer and lies nearest to it, in the window.
inline bool SeamClickPoint(CModelView& view, const qorb::C3DLine& line, const qorb::ZBaseMesh& mesh, CPoint& at,
                           Pnt3& point) {
    CScreenProjection proj;
    if (!proj.Capture(&view)) return false;
    const Pnt3 d = view.GetViewDirection();
    const std::vector<Pnt3> pts = Polyline(line);
    double best = -1e300;
    bool found = false;
    for (size_t k = 0; k + 1 < pts.size(); ++k) {
        const int face = k == 0 ? line.cf[0] : (k + 2 < pts.size() && k - 1 < line.ifs.size() ? line.ifs[k - 1] : line.cf[1]);
        if (!pickdraw::FacesDir(mesh, face, d)) continue;
        const Pnt3 p = (pts[k] + pts[k + 1]) * 0.5;
        double x = 0, y = 0, depth = 0;
        if (!proj.Project(p, x, y, depth) || p.dotmultiple(d) <= best) continue;
        best = p.dotmultiple(d);
        at = CPoint(int(x), int(y));
        point = p;
        found = true;
    }
    return found;
}

}  // namespace notchfix
