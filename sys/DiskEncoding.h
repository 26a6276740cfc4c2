#pragma once
// The text of the configuration files as it stands on disk (GB18030) and in memory (UTF-8).
#include <string>
#include <string_view>

namespace hemrin {

// Well-formed UTF-8 without NUL bytes.
bool IsCleanUtf8(std::string_view text);

// Disk bytes to UTF-8. Bytes that already form UTF-8 with non-ASCII characters (a file edited in a
// UTF-8 editor) are taken as they are; anything else must be GB18030. False when neither reads.
bool DiskToUtf8(std::string_view bytes, std::string& text);

// UTF-8 to GB18030; false for text that is not clean UTF-8.
bool Utf8ToDisk(std::string_view text, std::string& bytes);

} // namespace hemrin
