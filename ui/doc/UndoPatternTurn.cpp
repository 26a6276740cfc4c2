/*
 * Copies the 2D pattern state of a mesh into a record that carries the mesh id, and writes such a
 * record back without using it up, so that one record serves repeated undo and redo.
 */
#include "ui/doc/UndoPatternTurn.h"

#include "core/piece/CToyMesh.h"

namespace undo {

_PatternTurnState TakePatternTurn(const qorb::CToyMesh& mesh, bool refined) {
    _PatternTurnState s;
    s.meshId = mesh.m_MeshId;
    s.refined = refined;
    s.vertices2D.reserve(mesh.m_vertices.size());
    for (const qorb::ZVert& v : mesh.m_vertices) s.vertices2D.push_back(v.Co2d());
    s.splines = mesh.m_SplineVarray;
    s.lines = mesh.m_LineArr;
    s.grainLines2D = mesh.m_GLines2D;
    s.grainPoints2D = mesh.m_GLine2DPts;
    s.pencilLines = mesh.m_PencilLines;
    s.notches = mesh.m_Notch3D;
    return s;
}

void PutPatternTurn(qorb::CToyMesh& mesh, const _PatternTurnState& s) {
    if (s.vertices2D.size() == mesh.m_vertices.size()) {
        for (unsigned i = 0; i < s.vertices2D.size(); ++i) mesh.m_vertices[i].Co2d() = s.vertices2D[i];
        // Both calls need the new positions, so they follow the loop.
        mesh.MarkGeometryChanged();
        mesh.Initialize2DNormal();
    }
    // The lists go back even when the vertex count did not fit.
    mesh.m_SplineVarray = s.splines;
    mesh.m_LineArr = s.lines;
    mesh.m_GLines2D = s.grainLines2D;
    mesh.m_GLine2DPts = s.grainPoints2D;
    mesh.m_PencilLines = s.pencilLines;
    mesh.m_Notch3D = s.notches;
}

}  // namespace undo
