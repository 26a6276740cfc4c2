// The sample bear as a design model.
#include <algorithm>

#include "model/ZModel.h"
#include "samples/BearToy.h"

namespace bear {

std::unique_ptr<qorb::ZModel> MakeModel(const Toy& toy) {
    auto model = std::make_unique<qorb::ZModel>();
    model->SetZModelMesh(toy.model);
    qorb::CToyMesh& mesh = model->Get3DMesh();
    mesh.CreateEdgeInfoOfMesh();
    mesh.ComputeNormals(false, true);
    mesh.DetectAndAdjustNormal(false, nullptr);
    model->GetCutLine() = toy.cutLines;
    // The largest id as a read leaves it: above every line's id.
    qorb::CSeamLine& net = model->GetCutLine();
    int largest = 0;
    for (unsigned i = 0; i < net.GetCLineSize(); ++i) largest = std::max(largest, net.GetCLine(i).id);
    if (net.GetMaxId() <= largest) net.SetMaxId(largest + 1);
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
