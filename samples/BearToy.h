#pragma once
// The sample bear, built in code: a body of revolution with a head and two ears, its cut lines on the
// model mesh, the pieces cut along them and flattened, each with its outline, seam allowance, notches,
// grain line and name. Everything is computed from fixed numbers, so two runs give the same design.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/lines/CSeamLine.h"
#include "core/mesh/ZBaseMesh.h"
#include "core/piece/CToyMesh.h"
#include "qorb/Pnt.h"

namespace qorb {
class ZModel;
}

namespace bear {

// A triangle list with the part each face belongs to (0 body and head, 1 left ear, 2 right ear) and
// the face of the unsplit surface it lies in.
struct TriMesh {
    std::vector<qorb::Pnt3> v;
    std::vector<std::array<int, 3>> f;
    std::vector<int> part;
    std::vector<int> source;
};

enum Part { kTorso = 0, kLeftEar = 1, kRightEar = 2 };

// The measures of the toy (millimetres).
struct Shape {
    double bodyRadius = 55, bodyCentre = 55;    // lower sphere of the profile
    double headRadius = 40, headCentre = 140;   // upper sphere
    double blend = 1000;                        // rounding of the neck (squared millimetres)
    int rings = 44, sectors = 48;               // torso tessellation
    double earX = 25, earZ = 178;               // centre of the right ear (the left one mirrored)
    double earA = 14, earB = 5, earC = 13;      // ear semi-axes along x, y, z
    int earRings = 15, earSectors = 24;
    double Neck() const;                        // height of the neck plane
};

// The closed model surface: torso and the two ears, faces turned outward. No vertex lies on the
// cutting planes (neck plane, x = 0 and the ears' y = 0), so plane sections stay clear of vertices.
TriMesh BuildSurface(const Shape& s);

// The faces for which cut(face) holds that cross the plane dot(n, p) = d are split along it; the
// others stay. Points within 1e-9 of the plane count as on it. Orientation and parts are kept.
TriMesh SplitByPlane(const TriMesh& m, const qorb::Pnt3& n, double d, const std::function<bool(int)>& cut);

// The mesh of the listed faces with their vertices renumbered, edges and normals built; with
// withSource each face names the face of the unsplit surface it came from.
qorb::ZBaseMesh ExtractFaces(const TriMesh& m, const std::vector<int>& faces, bool withSource);

// The cut lines on the model mesh: the neck and the two ear rims as plane sections, the centre seams
// of the torso and the head as geodesic lines. Empty string on success, else what failed.
std::string MakeCutLines(const qorb::ZBaseMesh& model, const Shape& s, qorb::CSeamLine& lines);

// Flattens a piece (a topological disc) into its 2D positions: least-squares conformal map, scaled to
// keep the piece's area, turned so that the model's up direction points up in the pattern and the
// outline runs counter-clockwise. Empty string on success, else what failed.
std::string FlattenPiece(qorb::ZBaseMesh& piece);

// Outline splines and lines, seam allowance, notches, grain line and the name label of a flattened
// piece. Empty string on success, else what failed.
std::string MakePattern(qorb::CToyMesh& piece, const std::string& name, double seamWidth);

struct Toy {
    Shape shape;
    qorb::ZBaseMesh model;
    qorb::CSeamLine cutLines;
    std::vector<qorb::CToyMesh> pieces;
    std::vector<std::string> names;
};

// The whole toy; throws std::runtime_error naming the step that failed.
Toy BuildToy();

// The design model of the toy: its model mesh and cut lines, each piece with its refined mesh (the
// piece itself) and one pattern per piece laid out in a row.
std::unique_ptr<qorb::ZModel> MakeModel(const Toy& toy);

// Writes the design through the document and the system manager's design-file road, as the
// program's "save as" does. Empty string on success, else what failed.
std::string SaveDesign(std::unique_ptr<qorb::ZModel> model, const std::string& path);

// Writes the sample bear to path.
std::string WriteSample(const std::string& path);

}  // namespace bear
