#pragma once
// The crossing lists of a cut line (ids, points, faces) run in parallel and shrink together.
#include <algorithm>

#include "core/lines/C3DLine.h"

namespace qorb {

// Takes every crossing with the line of id out of the three lists; entries beyond the id list (a
// damaged record) stay behind the kept ones. False when the line listed none.
inline bool DropCrossingsWith(C3DLine& c, int id) {
    const unsigned n = c.interClineIds.size(), np = c.interp.size(), nf = c.interpInFIds.size();
    unsigned kept = 0;
    for (unsigned k = 0; k < n; ++k) {
        if (c.interClineIds[k] == id) continue;
        if (kept != k) {
            c.interClineIds[kept] = c.interClineIds[k];
            if (k < np) c.interp[kept] = c.interp[k];
            if (k < nf) c.interpInFIds[kept] = c.interpInFIds[k];
        }
        ++kept;
    }
    if (kept == n) return false;
    auto shrink = [&](auto& list, unsigned size) {
        unsigned to = std::min(kept, size);
        for (unsigned k = n; k < size; ++k) list[to++] = list[k];
        list.resize(to);
    };
    shrink(c.interp, np);
    shrink(c.interpInFIds, nf);
    c.interClineIds.resize(kept);
    return true;
}

} // namespace qorb
