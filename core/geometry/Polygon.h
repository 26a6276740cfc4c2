#pragma once
// A closed 2D outline and the test whether it is simple.
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

namespace qorb {

class CPolygon {
public:
    // A last point within 1e-4 of the first closes the outline and is dropped.
    explicit CPolygon(cvector<Pnt2> points);
    CPolygon(const CPolygon&) = default;
    CPolygon& operator=(const CPolygon&) = default;
    virtual ~CPolygon() = default;

    const cvector<Pnt2>& GetPoints() const { return m_points; }

    // True when no two edges share a point other than the vertex between neighbouring edges, and no
    // neighbouring edges fold back over each other. Shamos-Hoey sweep, O(n log n).
    bool IsSimplePolygon() const;

private:
    cvector<Pnt2> m_points;
};

} // namespace qorb
