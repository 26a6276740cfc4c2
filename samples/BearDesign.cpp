// The sample bear as a design model.
#include <algorithm>

#include "model/ZModel.h"
#include "samples/BearToy.h"

namespace bear {

// Raises the network's next free id above the id of each line in it, so that a line added later
// cannot take an id already in use. A line with id 7 in a network whose maximum is 5 lifts it to
// 8; a maximum already higher stays.
void KeepIdsAsRead(qorb::CSeamLine& net) {
    for (const qorb::C3DLine& l : net.clines)
        if (l.id >= net.GetMaxId()) net.SetMaxId(l.id + 1);
}

std::unique_ptr<qorb::ZModel> MakeModel(const Toy& toy) {
    auto model = std::make_unique<qorb::ZModel>();
    model->SetZModelMesh(toy.model);
    qorb::CToyMesh& mesh = model->Get3DMesh();
    mesh.CreateEdgeInfoOfMesh();
    mesh.ComputeNormals(false, true);
    mesh.DetectAndAdjustNormal(false, nullptr);
    model->GetCutLine() = toy.cutLines;
    KeepIdsAsRead(model->GetCutLine());
    // Each spline is taken by value because its id is replaced by one from this model; the toy's
    // own splines keep theirs.
    for (qorb::C3DSpline spline : toy.splines) {
        spline.SetID(model->GetNewFitSplineID());
        model->AddA3DSpline(spline);
    }
    for (const qorb::CToyMesh& piece : toy.pieces) {
        // In front of the work slots, which stay last.
        model->InsertOneUnwrappedMesh(model->GetUnwrappedMeshSize() - 1, new qorb::CToyMesh(piece));
        model->InsertOneRefinedMesh(model->GetRefinedMeshSize() - 1, new qorb::CToyMesh(piece));
    }
    model->GetNewMeshId();
    model->DeleteXPattern(0);
    model->AdjustXPatPosition();
    return model;
}

}  // namespace bear
