#pragma once
// Closed loops and point sets: convex outline, quarter arcs of a loop of constant y, outward offset,
// flounce spiral, arc through three points, area barycentre, extreme points, enclosing circle.
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

void MakeConvex(qorb::cvector<qorb::Pnt3>& pts, qorb::Pnt3 normal);
// Loops of constant y, handled in x and z around the centre C.
void DivedeLoopByDistance(const qorb::cvector<qorb::Pnt3>& loop, qorb::cvector<qorb::Pnt3>& out, qorb::Pnt3 C,
                          int count);
// Arc 1 is divided again at x = C.x + dist and arc 2 at x = C.x - dist.
void DivedeLoopByDistance(const qorb::cvector<qorb::Pnt3>& loop, qorb::cvector<qorb::Pnt3>& out, qorb::Pnt3 C,
                          double dist, int count);
void DivedeLoopByDistance(const qorb::cvector<qorb::Pnt3>& loop, qorb::cvector<qorb::Pnt3>& out, qorb::Pnt3 C,
                          const qorb::cvector<int>& counts, bool reverse);
void OffsetLine(qorb::cvector<qorb::Pnt3>& loop, double d);
bool GetFlouncePoints(qorb::Pnt3 C, float r0, float pitch, float angle, qorb::cvector<qorb::Pnt3>& out);
bool GetArcCenter(qorb::Pnt3 P1, qorb::Pnt3 P2, qorb::Pnt3 P3, qorb::Pnt3& centre, qorb::cvector<qorb::Pnt3>& arc);
qorb::Pnt3 GetBarycenter(const qorb::cvector<qorb::Pnt3>& pts);
bool GetExtremValue(const qorb::cvector<qorb::Pnt3>& pts, qorb::cvector<qorb::Pnt3>& out);
bool GetPtsCenter(qorb::cvector<qorb::Pnt2> pts, qorb::Pnt2& centre, float& radius);
