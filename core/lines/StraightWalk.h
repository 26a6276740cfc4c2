#pragma once
// The plane walk over the faces shared by the straight lines and the plane cuts.
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

namespace qorb {

class ZBaseMesh;

namespace walk {

// Whether the plane through s with normal n crosses edge e (an edge lying in the plane is not
// crossed; one touching it at a vertex is), and where.
bool EdgeCrossed(const ZBaseMesh& mesh, int e, const Pnt3& n, const Pnt3& s, Pnt3& q);
// The face on the other side of edge e from face f; -1 on an open boundary.
int FaceAcross(const ZBaseMesh& mesh, int e, int f);
// Moves s along n so that the plane cuts face f strictly when it only touches it.
Pnt3 NudgeStart(const ZBaseMesh& mesh, int f, const Pnt3& s, const Pnt3& n);
// Appends the crossed edges of face f in stored order (at most limit of them when limit > 0);
// returns the number of points in P.
int StartCrossings(const ZBaseMesh& mesh, int f, const Pnt3& n, const Pnt3& s, cvector<Pnt3>& P, cvector<int>& E,
                   int limit);
// The first crossed edge of face f other than lastEdge, appended to P and E; -1 when none.
int StepThrough(const ZBaseMesh& mesh, int f, int lastEdge, const Pnt3& n, const Pnt3& s, cvector<Pnt3>& P,
                cvector<int>& E);

}  // namespace walk
}  // namespace qorb
