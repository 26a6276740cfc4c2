#pragma once
// A list of a piece's records (notches, button holes, ...) as the design file holds them, to compare a
// list before and after an undo byte for byte.
#include <string>

#include "qorb/Stream.h"
#include "qorb/cvector.h"

namespace view2dtest {

template <class T>
std::string SavedRecords(const qorb::cvector<T>& list) {
    qorb::CmemStream s;
    for (const T& r : list) r.SaveV100(s);
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

}  // namespace view2dtest
