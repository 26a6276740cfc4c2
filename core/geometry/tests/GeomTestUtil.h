/*
 * Builds a cvector from a brace list and compares points axis by axis, so tol bounds each
 * coordinate's difference rather than the distance between the points.
 */
#pragma once
// Small helpers the geometry tests share.
#include <gtest/gtest.h>

#include <initializer_list>

#include "qorb/Pnt.h"
#include "qorb/cvector.h"

namespace geomtest {

template <class T>
qorb::cvector<T> List(std::initializer_list<T> pts) {
    qorb::cvector<T> v;
    for (const T& p : pts) v.push_back(p);
    return v;
}

inline void ExpectNear(const qorb::Pnt3& a, const qorb::Pnt3& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

} // namespace geomtest
