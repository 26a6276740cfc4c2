#pragma once
// A small design for the document's tests: a tetrahedron as the model mesh and one flat piece with
// two 2D splines, a 2D line and a cut line on the model.
#include <memory>
#include <string>

#include "model/ZModel.h"

namespace doctest {

inline void AddTriangleMesh(qorb::ZBaseMesh& mesh, const qorb::Pnt3* pts, int nPts, const int (*faces)[3], int nFaces) {
    for (int i = 0; i < nPts; ++i) {
        qorb::ZVert v;
        v.Co3d() = pts[i];
        v.Co2d() = qorb::Pnt3(pts[i].x, pts[i].y, 0);
        mesh.SetV(v);
    }
    for (int f = 0; f < nFaces; ++f) {
        qorb::ZFace face;
        face.SetVertex(faces[f][0], faces[f][1], faces[f][2]);
        mesh.SetF(face);
    }
    mesh.CreateEdgeInfoOfMesh();
}

inline std::unique_ptr<qorb::ZModel> SmallDesign() {
    auto model = std::make_unique<qorb::ZModel>();
    const qorb::Pnt3 tet[4] = {{0, 0, 0}, {40, 0, 0}, {0, 40, 0}, {0, 0, 40}};
    const int tetFaces[4][3] = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};
    AddTriangleMesh(model->m_Model, tet, 4, tetFaces, 4);
    // As the mesh reader leaves it, so that a design read back writes the same bytes.
    model->m_Model.ComputeNormals(false, true);

    auto* piece = new qorb::CToyMesh;
    const qorb::Pnt3 tri[3] = {{0, 0, 0}, {40, 0, 0}, {0, 40, 0}};
    const int triFace[1][3] = {{0, 1, 2}};
    AddTriangleMesh(*piece, tri, 3, triFace, 1);
    piece->ComputeNormals(false, true);
    piece->SetUnwrappedFlag(true);
    piece->m_MeshId = 1;
    qorb::CSpline a, b;
    a.AddCtrlPt(qorb::Pnt3(0, 0, 0));
    a.AddCtrlPt(qorb::Pnt3(40, 0, 0));
    a.AddCtrlPt(qorb::Pnt3(0, 40, 0));
    a.AddTangent(qorb::Pnt3(1, 0, 0), 10, 12);
    a.m_dStartSeamWidth = 4;
    a.m_dEndSeamWidth = 4;
    b.AddCtrlPt(qorb::Pnt3(0, 40, 0));
    b.AddCtrlPt(qorb::Pnt3(0, 0, 0));
    piece->m_SplineVarray.push_back(a);
    piece->m_SplineVarray.push_back(b);
    piece->m_SplBoundFlags.push_back(true);
    piece->m_SplBoundFlags.push_back(false);
    qorb::CLineArray2D line;
    line.segments.push_back(qorb::Pnt4(5, 5, 20, 5));
    piece->m_LineArr.push_back(line);
    // Pieces go in front of the work slot.
    model->InsertOneRefinedMesh(model->GetRefinedMeshSize() - 1, new qorb::CToyMesh(*piece));
    model->InsertOneUnwrappedMesh(model->GetUnwrappedMeshSize() - 1, piece);
    return model;
}

}  // namespace doctest
