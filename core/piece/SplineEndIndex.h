#pragma once
// The first and last control points of a list of splines, bucketed on a grid whose cells are as wide
// as the matching distance, so that the ends near a point are found without visiting every spline.
// Candidates come from the point's cell and its 26 neighbours; callers apply their exact test.
#include <cstdint>
#include <vector>

#include "qorb/Pnt.h"
#include "qorb/Spline.h"
#include "qorb/cvector.h"

namespace qorb {

class SplineEndIndex {
public:
    // reach: the largest distance at which callers will call two ends near (must be positive). The
    // cells are a little wider, so rounding never puts two such ends two cells apart.
    template <class SplineT>
    SplineEndIndex(const cvector<SplineT>& splines, double reach) : m_cell(reach * 1.01) {
        m_ends.reserve(splines.size() * 2);
        for (unsigned i = 0; i < splines.size(); ++i) {
            const CSpline& s = splines[int(i)];
            if (s.GetCtrlPtCount() == 0) continue;
            Add(s.p(0), int(i), 0);
            Add(s.pBack(), int(i), 1);
        }
        Sort();
    }

    struct End {
        int spline;
        int which;  // 0 the first control point, 1 the last
        Pnt3 pt;
    };

    // Every indexed end that may lie within reach of p (each at most once), in no set order.
    template <class F>
    void ForEachNear(const Pnt3& p, F&& f) const {
        Key k;
        if (!KeyOf(p, k)) return;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    const Key c{k.x + dx, k.y + dy, k.z + dz};
                    for (auto it = Lower(c); it != m_ends.end() && it->key == c; ++it) f(it->end);
                }
    }

private:
    struct Key {
        std::int64_t x, y, z;
        bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
        bool operator<(const Key& o) const { return x != o.x ? x < o.x : y != o.y ? y < o.y : z < o.z; }
    };
    struct Entry {
        Key key;
        End end;
    };

    bool KeyOf(const Pnt3& p, Key& k) const;
    void Add(const Pnt3& p, int spline, int which);
    void Sort();
    std::vector<Entry>::const_iterator Lower(const Key& k) const;

    double m_cell;
    std::vector<Entry> m_ends;
};

}  // namespace qorb
