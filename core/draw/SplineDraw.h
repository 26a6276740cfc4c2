#pragma once
// The base library's spline turned into what the views and the piece code use: OpenGL lines,
// polylines, a spline through a point list, a spline fitted between two points, one spline joined
// from several, and a self-crossing test. A spline of mode 4 is closed, any other mode is open.
#include "qorb/Pnt.h"
#include "qorb/Pnt3Array.h"
#include "qorb/Spline.h"
#include "qorb/cvector.h"

// The spline shifted by offset as GL_LINES pieces (a current context is expected). Two control
// points give one straight line, fewer give nothing. Every segment gets a number of pieces that
// grows with its share of the control polygon's length.
void DrawSpline(const qorb::CSpline& spl, qorb::Pnt3 offset);
// The points whose consecutive pairs DrawSpline draws without offset (the pick passes that draw only
// part of a curve draw these pieces).
void SampleDrawnSpline(const qorb::CSpline& spl, qorb::cvector<qorb::Pnt3>& pts);

// One polyline per segment, running from its first control point to its second (consecutive
// polylines share their joint point); two control points give the one polyline [P0, P1].
void ConvertSplineToPolyLines(const qorb::CSpline& spl, qorb::cvector<qorb::cvector<qorb::Pnt3>>& lines);

// One polyline through the whole spline at parameter steps of 0.1 per segment, without points that
// repeat their predecessor. Fewer than two control points leave pts as it was.
void ConvertSpline2Polyline(const qorb::CSpline& spl, qorb::cvector<qorb::Pnt3>& pts);
void ConvertSpline2Polyline(const qorb::CSpline& spl, qorb::Pnt3Array& arr);

// An open spline through the points; closed (the last point dropped) when the first and the last
// point are closer than 0.1.
qorb::CSpline Generate3DSpline(const qorb::cvector<qorb::Pnt3>& pts);

// Scales, turns (about z) and moves the spline so that its ends lie on A and B, placing it reversed
// (first control point on B) when that needs the smaller turn. A spline with fewer than two control
// points or with coinciding end points is left unchanged.
void AdjustCurve2Pts(qorb::CSpline& spl, qorb::Pnt3 A, qorb::Pnt3 B);

// The index of the control point nearest to y in its y coordinate, never skip: the first one closer
// than 0.01, else the nearest (lowest index on a tie); -1 when there is none.
int GetSplIdxByYValue(const qorb::CSpline& spl, double y, int skip);

// Whether the spline's polyline crosses itself in plane view 0 (x, y), 1 (x, z) or 2 (z, y); any
// other plane value gives true.
bool IsSplineSelfIntersect(const qorb::CSpline& spl, int plane);

// Joins open splines that meet end to end (closer than 0.01) into one open spline whose points are
// appended to out (mode 1). False, with out unchanged, when the list is empty, holds a closed spline,
// branches, or does not form one chain. The int argument has no effect.
bool ConvertMulti2DSplinesToSingle(const qorb::cvector<qorb::CSpline>& spls, int mode, qorb::CSpline& out);
