#pragma once
// A point list that receives a list of points by assignment.
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

namespace qorb {

class Pnt3Array : public cvector<Pnt3> {
public:
    Pnt3Array() = default;
    Pnt3Array(const cvector<Pnt3>& pts) : cvector<Pnt3>(pts) {}
    Pnt3Array(const Pnt3Array&) = default;
    Pnt3Array(Pnt3Array&&) = default;
    Pnt3Array& operator=(const cvector<Pnt3>& pts) {
        cvector<Pnt3>::operator=(pts);
        return *this;
    }
    Pnt3Array& operator=(const Pnt3Array& pts) {
        cvector<Pnt3>::operator=(pts);
        return *this;
    }
    Pnt3Array& operator=(Pnt3Array&&) = default;
};

} // namespace qorb
