#pragma once
// A notch record that carries only its two keys, as the notch tests put them on pieces.
#include "core/piece/Annotations.h"

inline qorb::CNotch3D Notch(int markId, int groupId) {
    qorb::CNotch3D n;
    n.markId = markId;
    n.groupId = groupId;
    return n;
}
