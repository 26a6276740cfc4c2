#pragma once
// The maths primitives of the base library: points, index tuples, matrices, box, quaternion shell,
// point list, and the static helpers.
#include "qorb/Box.h"
#include "qorb/MatX.h"
#include "qorb/Pnt.h"
#include "qorb/Pnt3Array.h"
#include "qorb/Quat.h"
#include "qorb/cvector.h"

namespace qorb {

class Math {
public:
    static double Deg2Rad(double x) { return x * 0.017453292519943295; }
    static double Rad2Deg(double x) { return x * 57.29577951308232; }
    // A value in [0, 1] from the C library's generator (not seeded here). Only its low 15 bits are
    // used, as the generator of the original platform gave, so the range holds whatever RAND_MAX is.
    static double Random();
};

} // namespace qorb
