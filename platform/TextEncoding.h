#pragma once
// GB18030 <-> UTF-8: in memory every text is UTF-8; where a file
// format stores a text its bytes are GB18030, which reads every GBK file unchanged and holds any
// character. The conversion is ICU's full GB18030 mapping (glibc's iconv lacks some private-use
// characters). ASCII passes through unchanged.
//
// Records of our file formats use qorb/DiskText.h (ToDisk/FromDisk), which is built on these.
#include <string>
#include <string_view>

namespace platform {

bool IsAscii(std::string_view bytes);
// Well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF). NUL bytes are allowed.
bool IsValidUtf8(std::string_view bytes);

// Strict forms: false (and out holds the part converted before the fault) when the input is not
// well-formed in its encoding.
bool Utf8ToGB18030(std::string_view utf8, std::string& out);
bool GB18030ToUtf8(std::string_view gb18030, std::string& out);

// Lenient forms, for texts that must get through whatever they hold: a malformed byte becomes '?'
// (to GB18030) or U+FFFD (to UTF-8) and the conversion goes on with the next byte. Every well-formed
// character converts; none is replaced.
std::string ToGB18030(std::string_view utf8);
std::string FromGB18030(std::string_view gb18030);

}  // namespace platform
