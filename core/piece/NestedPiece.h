#pragma once
// Reading a piece nested in a larger record (a model, a design template).
#include <functional>

namespace qorb {

class CStreamBaseI;
class CToyMesh;

// One piece of a list, read by read. A piece that fails is not kept half read, its ids naming parts
// it lacks (what it would write could not be read again): an empty piece takes its place. That, or a
// piece that read damaged, marks the stream damaged. False when the piece failed.
bool ReadNestedPiece(CToyMesh& piece, CStreamBaseI& is, const std::function<bool(CToyMesh&)>& read);

}  // namespace qorb
