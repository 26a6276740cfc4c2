#pragma once
// Where two triangle meshes pass through each other: box trees find the face pairs whose boxes
// overlap, each pair's triangles are cut along the line of their planes, and the segments filed
// under the faces of one mesh are walked into a chain of cut lines on that mesh.
#include "core/lines/C3DLine.h"
#include "core/mesh/ZBaseMesh.h"
#include "core/slice/BBoxTree.h"

// One intersection segment filed under one face (the owning face) of one mesh.
struct InterLineSeg {
    int partner = -1;  // the face of the other mesh that produced it
    qorb::Pnt3 start;  // at the smaller parameter along the planes' line
    qorb::Pnt3 end;
    int startEdge = -1;  // local edge (0..2) of the owning face that bounds the segment there, else -1
    int endEdge = -1;
    int startCorner = -1;  // local corner of the owning face at that end, else -1
    int endCorner = -1;
    bool used = false;  // consumed by a walk
};

// One list per face of a mesh.
using InterLineSegLists = qorb::cvector<qorb::cvector<InterLineSeg>>;

// The text the caller shows when two meshes have no overlapping faces.
extern const char* const kNoMeshIntersectionText;  // shown through platform::Tr

// Clips the unbounded line to the face; low and high are its parameters (low > high: empty), seg
// gets the face's edges or corners at the two ends.
bool IntersectPolyWithLine2d(const qorb::ZBaseMesh* mesh, int face, const TLine3& line, const TPlane3& plane,
                             double& low, double& high, InterLineSeg& seg);
// Files the segments of every overlapping face pair under both faces (note the order of the lists).
void BuildSplitGroup(const qorb::ZBaseMesh& meshA, const qorb::ZBaseMesh& meshB, const TBBoxTree& treeA,
                     const TBBoxTree& treeB, InterLineSegLists& segsB, InterLineSegLists& segsA);
// Entry of a boolean union: files the segments and returns an empty mesh.
qorb::ZBaseMesh BuildUnion(const qorb::ZBaseMesh& meshA, const qorb::ZBaseMesh& meshB, bool flag);
// Walks one closed intersection curve on meshA from its first unused segment and appends its cut
// lines to lines. False when the curve meets a border, misses a segment or does not close.
bool GetIntersect3DClines(qorb::ZBaseMesh& meshA, qorb::ZBaseMesh& meshB, InterLineSegLists& segsA,
                          InterLineSegLists& segsB, qorb::cvector<qorb::C3DLine>& lines);
// The intersection curve as cut lines on each mesh, appended to linesA and linesB. False when the
// meshes do not meet (noOverlap, when given, is then set and both lists are unchanged) or a walk fails.
// Shows nothing: the caller tells the user (kNoMeshIntersectionText).
bool MeshInterClines(qorb::ZBaseMesh& meshA, qorb::ZBaseMesh& meshB, qorb::cvector<qorb::C3DLine>& linesA,
                     qorb::cvector<qorb::C3DLine>& linesB, bool* noOverlap = nullptr);
