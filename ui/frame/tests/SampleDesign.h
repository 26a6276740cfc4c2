#pragma once
// The sample design the frame tests open.
#include <string>

namespace frametest {

inline const std::string kSample = std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy";

} // namespace frametest
