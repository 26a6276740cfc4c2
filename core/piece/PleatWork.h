#pragma once
// What the two halves of the pleat insertion (CToyMeshPleatCut.cpp, CToyMeshPleatSpread.cpp) hand
// each other: the crossings of the fold lines with the outline and the outline pieces kept between
// neighbouring fold lines.
#include "core/piece/LineRecords.h"
#include "qorb/Pnt.h"
#include "qorb/Spline.h"
#include "qorb/cvector.h"

namespace qorb {

class CToyMesh;
class CWrinkle;

namespace pleat {

// The spline and line lists of a piece, kept in step.
struct Lists {
    cvector<CSpline> spl;
    cvector<CLineArray2D> lines;
};

// Matching tolerance of outline ends and crossings.
constexpr double kEndTolerance = 0.001;

struct KeptPiece {
    int spline = -1;
    bool forwards = true;  // its first control point lies at the lower crossing
};

struct Work {
    int count = 0;              // fold lines
    cvector<Pnt3> x, y;         // crossings: x on the A side, y on the B side
    cvector<KeptPiece> keptA;   // kind 3: the piece between crossings i and i + 1 of each side
    cvector<KeptPiece> keptB;
    cvector<bool> outer;        // per spline: part of the outer outline when the parts were marked
};

// rot(phi) v in the plane, z unchanged.
inline Pnt3 Rot(const Pnt3& v, double phi) {
    const double c = std::cos(phi), s = std::sin(phi);
    return Pnt3(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

// The second half: spreads the parts, records the folded lines, rebuilds the pleat area. It cannot
// fail; the piece's splines and lines carry the marks of the first half.
void Spread(CToyMesh& piece, CWrinkle& wrinkle, Work& work, float length, bool addNotches);

}  // namespace pleat
}  // namespace qorb
