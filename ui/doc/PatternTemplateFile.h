#pragma once
// The pattern template file (".ptn"): a line "PATN <scale>", one piece's template record (its 2D
// splines, their flags and its 2D lines) and the four bytes "FEND" at the very end. The scale is the
// model units per millimetre of the design the template came from; a reader that finds it brings the
// template to the scale of the design it goes into, so the piece keeps its size in millimetres.
#include <string>

#include "platform/CString.h"

namespace qorb {
class CStreamBaseO;
class C3DScene;
class CToyMesh;
}  // namespace qorb

// Writes the template of piece into out (set to binary). The stream raises qorb::IOException when its
// sink fails.
bool WritePatternTemplate(qorb::CStreamBaseO& out, const qorb::CToyMesh& piece, qorb::C3DScene& scene,
                          double meshScale);

// Reads the template file at path into piece. version is handed to the record reader; meshScale is the
// receiving design's scale. False when the file cannot be opened, does not end with "FEND", or its
// record cannot be read; piece is then unchanged. On success piece holds only the template (as the
// piece's template reader leaves it).
bool ReadPatternTemplate(const std::string& path, qorb::CToyMesh& piece, qorb::C3DScene& scene, float version,
                         double meshScale);
