#pragma once
// A triangle mesh as Wavefront OBJ text: a comment line, "v" per vertex with its coordinates divided
// by the mesh scale (so the file is in millimetres), "vt" per vertex when the mesh has texture
// coordinates, then "f" per face, counted from 1. Numbers in the shortest form that reads back to the
// same double, "." whatever the locale; LF line ends.
#include <string>

namespace qorb {
class CToyMesh;
}

namespace lumvane {

// scale: model units per millimetre (> 0).
std::string WriteObjText(const qorb::CToyMesh& mesh, double scale);

}  // namespace lumvane
