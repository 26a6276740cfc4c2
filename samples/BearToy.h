#pragma once
// The sample bear, built in code: a body of revolution with a head and two ears, its cut lines on the
// model mesh, the pieces cut along them and flattened, each with the records a design of the system
// keeps (its own lines along its border, their traces, its vertices' places on the model), its
// outline, seam allowance, notches, grain line and name. Everything is computed from fixed numbers,
// so two runs give the same design.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/lines/C3DSpline.h"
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

// The whole surface as a mesh, its vertices and faces numbered as they are.
qorb::ZBaseMesh ModelMesh(const TriMesh& m);

// The mesh of the listed faces with their vertices renumbered, edges and normals built; with
// withSource each face names the face of the unsplit surface it came from. vertexOf, when given,
// receives the vertex of m that each vertex of the mesh is.
qorb::ZBaseMesh ExtractFaces(const TriMesh& m, const std::vector<int>& faces, bool withSource,
                             std::vector<int>* vertexOf = nullptr);

// The cut lines on the model mesh: the neck as the two halves of its plane section, the ear rims as
// closed curves of the curve tool (fit splines, whose lines join the network), the centre seams of
// the torso and the head as geodesic lines. partOf gives the part of each model face. Empty string
// on success, else what failed.
std::string MakeCutLines(const qorb::ZBaseMesh& model, const std::vector<int>& partOf, const Shape& s,
                         qorb::CSeamLine& lines, std::vector<qorb::C3DSpline>& splines);

// The surface refined along the cut lines: every stretch of a line runs along edges of it, and
// each face names the face of the surface it lies in.
struct SeamMesh {
    TriMesh mesh;
    std::vector<int> modelVertex;              // per vertex: the surface's (the model's) vertex, -1 for a line's point
    std::map<std::pair<int, int>, int> seams;  // an edge along a line (smaller vertex first): the line's index
    // The index of the line the edge a-b runs along, -1 when none.
    int SeamOf(int a, int b) const;
    // The faces of each part of the surface the lines enclose.
    std::vector<std::vector<int>> Pieces() const;
};
// Empty string on success, else what failed.
std::string SplitAlongLines(const TriMesh& surface, const qorb::CSeamLine& lines, SeamMesh& out);

// The records a piece cut from the model keeps: each vertex's model vertex and its place on the
// model, its own copy of each line along its border (descended from the model's line) and the trace
// of each in its mesh. vertexOf gives the split mesh's vertex of each piece vertex. Empty string on
// success, else what failed.
std::string MakePieceRecords(qorb::CToyMesh& piece, const SeamMesh& split, const std::vector<int>& vertexOf,
                             qorb::ZBaseMesh& model, const qorb::CSeamLine& lines);

// Flattens a piece (a topological disc) into its 2D positions: least-squares conformal map, scaled to
// keep the piece's area, turned so that the model's up direction points up in the pattern and the
// outline runs counter-clockwise. Empty string on success, else what failed.
std::string FlattenPiece(qorb::ZBaseMesh& piece);

// Outline splines and lines from the piece's traces, seam allowance, notches, grain line and the
// name label of a flattened piece. Empty string on success, else what failed.
std::string MakePattern(qorb::CToyMesh& piece, const std::string& name, double seamWidth);

struct Toy {
    Shape shape;
    qorb::ZBaseMesh model;
    qorb::CSeamLine cutLines;
    std::vector<qorb::C3DSpline> splines;  // the fit splines of the curve tool
    std::vector<qorb::CToyMesh> pieces;
    std::vector<std::string> names;
};

// The whole toy; throws std::runtime_error naming the step that failed.
Toy BuildToy();

// Gives the network the largest id a read of it leaves: above every line's id.
void KeepIdsAsRead(qorb::CSeamLine& net);

// The design model of the toy: its model mesh, cut lines and fit splines, each piece with its refined
// mesh (the piece itself) and one pattern per piece laid out in a row.
std::unique_ptr<qorb::ZModel> MakeModel(const Toy& toy);

// Writes the design through the document and the system manager's design-file road, as the
// program's "save as" does. Empty string on success, else what failed.
std::string SaveDesign(std::unique_ptr<qorb::ZModel> model, const std::string& path);

// Writes the sample bear to path.
std::string WriteSample(const std::string& path);

}  // namespace bear
