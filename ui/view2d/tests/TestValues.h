#pragma once
// Small conversions the 2D view's tests compare with, white as the view's colours hold it, and a unit
// set on the document as the unit command sets it.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "qorb/Pnt.h"
#include "qorb/cvector.h"
#include "ui/doc/CWyDoc.h"

namespace view2dtest {

constexpr std::uint32_t kWhite = 0xFFFFFF;

inline std::array<double, 3> A(const qorb::Pnt3& p) { return {p.x, p.y, p.z}; }
inline std::vector<int> V(const qorb::cvector<int>& v) { return std::vector<int>(v.begin(), v.end()); }
inline qorb::cvector<int> CV(std::initializer_list<int> l) {
    qorb::cvector<int> v;
    for (int i : l) v.push_back(i);
    return v;
}

inline void SetUnit(CWyDoc& doc, int unit) {
    doc.unit = unit;
    doc.State().m_UnitFactor = UnitFactorOf(unit);
}

} // namespace view2dtest
