#pragma once
// Frames of a 3D view read back as pixels, and a design whose piece is one half of a model mesh: the
// faces on one side of x = 0, each piece vertex on the model face it came from.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "model/ZModel.h"
#include "platform/ui/GLSurface.h"
#include "testsupport/GLFrameProbe.h"
#include "ui/view3d/ModelView.h"

namespace piecetest {

struct Frame {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;  // RGBA, top row first
    const std::uint8_t* At(int x, int y) const { return &px[(std::size_t(y) * w + std::size_t(x)) * 4]; }
    bool Same(const Frame& o, int x, int y) const {
        const std::uint8_t *a = At(x, y), *b = o.At(x, y);
        return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
    }
};

inline Frame Grab(CModelView& view) {
    view.Render();
    CRect r;
    view.GetClientRect(&r);
    Frame f{r.Width(), r.Height(), view.GetGL().GetSurface()->ReadPixels()};
    return f;
}

// The view's matrices as its frame sets them, for projecting model points to the window.
inline corvane::testing::GLFrameProbe ProbeOf(CModelView& view) {
    view.GetGL().BeginScene();
    view.SetProjection();
    view.SetModelView();
    view.RotAxis();
    corvane::testing::GLFrameProbe probe;
    probe.Read();
    view.GetGL().EndScene();
    return probe;
}

// The faces of model that keep says to keep (given the face's centroid) as a piece.
template <class Keep>
qorb::CToyMesh PieceOfFaces(const qorb::CToyMesh& model, Keep keep) {
    qorb::CToyMesh piece;
    std::unordered_map<int, int> index;
    for (int f = 0; f < model.GetFSize(); ++f) {
        const qorb::ZFace& mf = model.GetF(f);
        const qorb::Pnt3 c = (model.GetV(mf.p(0)).Co3d() + model.GetV(mf.p(1)).Co3d() + model.GetV(mf.p(2)).Co3d()) * (1.0 / 3);
        if (!keep(c)) continue;
        int corner[3];
        for (int k = 0; k < 3; ++k) {
            auto [it, added] = index.emplace(mf.p(k), piece.GetVSize());
            if (added) {
                qorb::ZVert v;
                v.Co3d() = model.GetV(mf.p(k)).Co3d();
                v.Co2d() = qorb::Pnt3(v.Co3d().x, v.Co3d().y, 0);
                v.parentFaceId = f;
                piece.SetV(v);
            }
            corner[k] = it->second;
        }
        qorb::ZFace pf;
        pf.SetVertex(corner[0], corner[1], corner[2]);
        piece.SetF(pf);
    }
    piece.CreateEdgeInfoOfMesh();
    piece.ComputeNormals(true, true);
    piece.SetBoundaryFlag(0, 0, 0);
    return piece;
}

// The faces on the negative (left) or positive side of x = 0.
inline qorb::CToyMesh HalfPiece(const qorb::CToyMesh& model, bool left) {
    return PieceOfFaces(model, [left](const qorb::Pnt3& c) { return (c.x < 0) == left; });
}

// The model mesh with its left half (and, with both, its right half) as pieces.
inline std::unique_ptr<qorb::ZModel> HalvesDesign(const qorb::CToyMesh& mesh, bool both) {
    auto model = std::make_unique<qorb::ZModel>();
    model->SetZModelMesh(mesh);
    model->Get3DMesh().ComputeNormals(true, true);
    model->InsertOneUnwrappedMesh(model->GetUnwrappedMeshSize() - 1, new qorb::CToyMesh(HalfPiece(mesh, true)));
    if (both)
        model->InsertOneUnwrappedMesh(model->GetUnwrappedMeshSize() - 1, new qorb::CToyMesh(HalfPiece(mesh, false)));
    for (int i = 0; i + 1 < model->GetUnwrappedMeshSize(); ++i) model->GetUnwrappedMesh(i)->m_MeshId = i;
    return model;
}

}  // namespace piecetest
