#pragma once
// Small records held whole by a toy mesh piece: the strain label of a flattened piece and the working
// data of its flattening.
#include <cstdint>

#include "qorb/Pnt.h"
#include "qorb/String.h"
#include "qorb/cvector.h"

namespace qorb {

// Strain statistics of a flattened piece and where its label sits.
struct _ToyMeshAttrib {
    double minStrain = 0;
    double maxStrain = 0;
    String label;      // "min% ~ +max%"
    int faceId = -1;   // face holding the label
    Pnt3 bary;         // label position in that face
    bool valid = false;
};

// An outline spline with an end that meets no other spline's end (or shrunk to a point).
struct _UnlinkedSplEnd {
    int spline = -1;
    bool startUnlinked = false;
    bool endUnlinked = false;
};

// Working record of the flattening; never written to a file.
struct _ToyMeshAuxData {
    int32_t values[5] = {0, 0, 0, 0, 0};
    Pnt3 point;
    double value = 0;
    cvector<Pnt3> points;
    cvector<int> list1;
    cvector<int> list2;
    cvector<cvector<int>> lists1;
    cvector<cvector<int>> lists2;
};

}  // namespace qorb
