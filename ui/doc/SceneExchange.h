#pragma once
// The body of a scene exchange file (".kq"), as the container leaves it in its work file: plain header
// lines up to the line "HEND" (the version on a line "VER <number>", the body's text flag on an
// optional line "ASCI <0|1>"), then six-letter tags, each followed by one separator byte:
//   "KQUNIT" int unit; "TEXWTH", "BLKWTH" int texture and block widths;
//   "KQCMRA", "KQGMTR" a scene node (camera, geometry root), read and dropped;
//   "TOYMSH" one piece ("TYMSID" ... "MSEND "), the first being the model mesh;
//   "FILEND" the end.
// Any other tag ("KQMATR", "TEXCOR", or one we do not know), and a node that fails to read, is passed
// over by scanning for the next "TOYMSH" or "FILEND". Pieces come in as read: no edges or normals.
//
// Refused with the reason in error: a version of 12000 or more (its coordinate and corner orders are
// not known here, and a guess would scramble every vertex), a piece that fails to read, a body without
// its "FILEND" (a cut-short file), a body without a piece.
#include <string>
#include <vector>

#include "core/piece/CToyMesh.h"

namespace qorb {
class C3DScene;
class CStreamBaseI;
}  // namespace qorb

namespace lumvane {

struct ExchangeScene {
    int version = 0;
    int unit = -1;  // -1 when the file gives none
    int textureWidth = 0, blockWidth = 0;
    std::vector<qorb::CToyMesh> meshes;
    int passedOver = 0;  // tags and nodes passed over by the scan
};

// Paint images of the pieces become new textures of scene (texture 0 is the scene's own).
bool ReadSceneExchange(qorb::CStreamBaseI& in, qorb::C3DScene& scene, const CString& name, ExchangeScene& out,
                       std::string& error);

}  // namespace lumvane
