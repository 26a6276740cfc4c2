#pragma once
// A number as the dialogs' edit boxes show it: two decimals.
#include <cstdio>

#include "platform/CString.h"

inline CString Fixed2(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return CString(buf);
}
