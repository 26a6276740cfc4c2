#pragma once
// The pattern side of a piece that an arrow drag re-orients: taken before and after the drag into the
// document's pending undo data, and put back by undo and redo of code 11.
#include "ui/doc/DocState.h"

namespace undo {

_PatternTurnState TakePatternTurn(const qorb::CToyMesh& mesh, bool refined);
// A vertex list that does not fit the mesh is not applied; the 2D face normals follow the vertices.
void PutPatternTurn(qorb::CToyMesh& mesh, const _PatternTurnState& state);

}  // namespace undo
