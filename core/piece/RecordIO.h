#pragma once
// Value helpers shared by the piece records: "b" is one blank, "n" one line end after a value.
#include <string>

#include "qorb/Pnt.h"
#include "qorb/Stream.h"
#include "qorb/TaggedRecord.h"
#include "qorb/cvector.h"

namespace qorb::piecerec {

// x b y b z n
inline void PutPoint(CStreamBaseO& os, const Pnt3& p) { os << p.x << " " << p.y << " " << p.z << "\n"; }

inline Pnt3 GetPoint(TagReader& r) {
    Pnt3 p;
    r.value(p.x);
    r.value(p.y);
    r.value(p.z);
    return p;
}

// Each id followed by a blank.
inline void PutIds(CStreamBaseO& os, const cvector<int>& v) {
    for (int x : v) os << x << " ";
}

// An index into a mesh or list read from a file: -1 (none) or above; anything below is damage.
inline int CheckedId(TagReader& r, int v) {
    if (v < -1) {
        std::string m = "id " + std::to_string(v) + " after " + std::string(r.tag()) + " (damaged data)";
        r.stream().throw_exception(m.c_str());
    }
    return v;
}

// A counted id list (count as int).
inline void ReadIds(TagReader& r, cvector<int>& out, bool checked = true) {
    out.resize(r.count<int>(4));
    for (int& id : out) {
        id = r.value<int>();
        if (checked) CheckedId(r, id);
    }
}

// A counted point list (count as int), x y z each.
inline void ReadPoints(TagReader& r, cvector<Pnt3>& out) {
    out.resize(r.count<int>(24, 3));
    for (Pnt3& p : out) p = GetPoint(r);
}

// Every id of the list is -1 (none) or below size.
inline bool IdsIn(const cvector<int>& ids, int size) {
    for (int id : ids)
        if (id < -1 || id >= size) return false;
    return true;
}

}  // namespace qorb::piecerec
