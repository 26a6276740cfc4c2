#pragma once
// Free functions of the geometry library: angles between vectors, directions of 2D vectors,
// rotations about the axes and the trackball mapping. Angles are in radians.
#include "qorb/Math.h"

// acos of the normalised dot product in [0, pi]; pi/2 when |a|·|b| is below 1e-6.
double ComputeAngleOf2Vectors(const qorb::Pnt3& a, const qorb::Pnt3& b);
// 0 when either vector is shorter than 1e-6.
double GetAngle(const qorb::Pnt3& a, const qorb::Pnt3& b);
// As GetAngle; when signed, negative when b lies clockwise from a.
double GetAngle2D(const qorb::Pnt2& a, const qorb::Pnt2& b, bool isSigned);
double ComputeCosValOfAngleAOB(const qorb::Pnt3& A, const qorb::Pnt3& O, const qorb::Pnt3& B);
double ComputeSinValOfAngleAOB(const qorb::Pnt3& A, const qorb::Pnt3& O, const qorb::Pnt3& B);
double ComputeAngleBetweenVectorAndPlane(qorb::Pnt3 v, qorb::Pnt3 n);
bool IsSharpAngleOf2Vectors(const qorb::Pnt3& a, const qorb::Pnt3& b);

// Direction from the +x axis, in (-pi/2, 3pi/2], with a tolerance of 0.001 per component.
double ComputeAngleBetweenVectorAndXAxis(qorb::Pnt2 v);
// Sweep from a to b: dir 1 counter-clockwise, -1 clockwise, anything else 0.
double ComputeAngleOf2Vectors2D(qorb::Pnt2 a, qorb::Pnt2 b, int dir);
// Direction of (x1 - x0, y1 - y0) in [0, 2pi), in single precision.
float CalculateAngleOfAVector(float x0, float y0, float x1, float y1);

qorb::Pnt3 RotateX(qorb::Pnt3 p, double angle);
qorb::Pnt3 RotateY(qorb::Pnt3 p, double angle);
qorb::Pnt3 RotateZ(qorb::Pnt3 p, double angle);
void Get3rdPtByAngle(const qorb::Pnt3& A, const qorb::Pnt3& B, double len, double angle, qorb::Pnt3& P1,
                     qorb::Pnt3& P2);
void GetPerpendicularDir(qorb::Pnt3 v, qorb::Pnt3& P1, qorb::Pnt3& P2);
// Virtual trackball: a ball of radius 0.99 joined to a hyperbolic sheet.
void GetMapPtOnSphere(float x, float y, qorb::Pnt3& P);
